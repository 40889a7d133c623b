#include "PlugCore/WtxStatus.h"

#include <exception>

#include "VxAPI.h"

namespace plugcore {

namespace {
// The diagram form's one object of this library.
CWtxStatus* gShared = nullptr;
}  // namespace

CWtxStatus::CWtxStatus(WtxStatusParams params) : m_params(std::move(params)) {}

CWtxStatus::~CWtxStatus() {
  DropContainer();
  if (gShared == this) gShared = nullptr;
}

void CWtxStatus::DropContainer() {
  if (!m_pContainer) return;
  m_pContainer->DestroyWindow();
  delete m_pContainer;
  m_pContainer = nullptr;
}

BOOL CWtxStatus::Init(QWidget* pParent, int nTypeID) {
  // The shared object serves the type it was made for: a second type row naming the
  // library must not tear down the pages the first one shows.
  if (m_params.shared && m_pContainer) {
    InitWatch(m_params.module.c_str(), WATCH_ERROR);
    Watch("already init,don't support reinit\n");
    return FALSE;
  }
  m_pParent = pParent;
  try {
    DropContainer();
    m_pContainer = m_params.createContainer ? m_params.createContainer(pParent) : nullptr;
    if (!m_pContainer) {
      InitWatch(m_params.module.c_str(), WATCH_WARNING);
      Watch("m_pPlugDlg = new CPlugDlg---------------fail!");
      if (!m_params.initTrueUnlessException) {
        InitWatch(m_params.module.c_str(), WATCH_ERROR);
        Watch("初始化CWtxStatus失败！");
        return FALSE;
      }
      m_nTypeID = nTypeID;
      return TRUE;
    }
    m_pContainer->Show(0, 0, 0, 0);
    BOOL ok = m_pContainer->Init(pParent, nTypeID);
    if (!ok && !m_params.initTrueUnlessException) {
      InitWatch(m_params.module.c_str(), WATCH_ERROR);
      Watch("初始化CWtxStatus失败！");
      return FALSE;
    }
    m_nTypeID = nTypeID;
    return TRUE;
  } catch (const std::exception&) {
  } catch (...) {
  }
  InitWatch(m_params.module.c_str(), WATCH_ERROR);
  Watch("初始化CWtxStatus失败！");
  return FALSE;
}

void CWtxStatus::Resize() {
  if (!m_pContainer || !m_pParent) return;
  m_pContainer->MoveWindow(QRect(0, 0, m_pParent->width(), m_pParent->height() - 24));
}

void CWtxStatus::Show(int nTypeID, int nUserID, int nDevID, int nView, int nCmdShow) {
  if (nTypeID != m_nTypeID || !m_pContainer) return;
  m_pContainer->Show(nUserID, nDevID, nView, nCmdShow);
}

void CWtxStatus::OnDeviceChange(int nDevID, int nReason) {
  if (m_pContainer) m_pContainer->OnDeviceChange(nDevID, nReason);
}

void CWtxStatus::Release() {
  if (--m_nRefs <= 0) delete this;
}

QWidget* CWtxStatus::GetStatusWnd() { return m_pContainer ? m_pContainer->GetStatusPage() : nullptr; }

void CWtxStatus::SetData(CVxkDataGroup group) {
  if (m_pContainer) m_pContainer->SetData(std::move(group));
}

int CreateWtxStatus(CPlugObject** ppObj, const WtxStatusParams& params) {
  if (!ppObj) return 0;
  if (params.shared) {
    if (gShared) gShared->AddRef();
    else gShared = new CWtxStatus(params);
    *ppObj = gShared;
    return 1;
  }
  *ppObj = new CWtxStatus(params);
  return 1;
}

}  // namespace plugcore
