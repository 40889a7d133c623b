#include "UPSListDlg.h"

#include <QContextMenuEvent>

#include "PlugCore/PlugMsgClient.h"
#include "VxGUI/Prompt.h"

namespace WtxUps {

CUPSListDlg::CUPSListDlg(QWidget* parent, const PageContext& ctx)
    : CListPageBase(parent), m_variant(ctx.variant), m_pDB(ctx.db), m_pClient(ctx.client) {
  if (m_variant == Variant::SinglePhase) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
  }
  m_bInit = true;
}

void CUPSListDlg::SetType(int nTypeID) {
  auto* list = m_variant == Variant::ThreePhase ? static_cast<CUpsParamList*>(new CThreeupsListCtrl)
                                                : static_cast<CUpsParamList*>(new CUPSListCtrl);
  if (!list->Create(this, QRect(0, 0, 800, 600), 256)) {
    delete list;
    vxgui::MessageBox("CreateListDialog Error");
    return;
  }
  m_pList = list;
  m_pList->SetDB(m_pDB, nTypeID);
  m_nTypeID = nTypeID;
  if (m_bInit) m_pList->setGeometry(0, 0, width(), std::max(0, height() - 2));
  update();
}

void CUPSListDlg::SetValuePtrs(const int* p33, const int* p48, const int* p62, const DWORD* pPresence) {
  m_p33 = p33, m_p48 = p48, m_p62 = p62;
  m_pPresence = pPresence;
  if (m_pList) m_pList->SetValuePtrs(p33, p48, p62, pPresence);
}

CUPSListDlg::Basis CUPSListDlg::Current() const {
  Basis b;
  int i = 0;
  for (const int* p : {m_p33, m_p48, m_p62}) b.counts[static_cast<size_t>(i++)] = p ? *p : -1;
  if (m_pPresence) b.presence.assign(m_pPresence, m_pPresence + plugcore::kPresenceWords);
  return b;
}

void CUPSListDlg::SetDevice(int nDevID, const DWORD* pPresence) {
  m_nDevID = nDevID;
  if (m_variant == Variant::SinglePhase) m_pPresence = pPresence;
  m_built = Current();
  if (!m_pList) return;
  if (m_variant == Variant::ThreePhase) m_pList->LoadDevice(m_nTypeID, nDevID);
  else m_pList->LoadDevice(pPresence, nDevID);
}

void CUPSListDlg::Rebuild() {
  // Only what the rows are made of matters; other values are already in their cells.
  if (!m_pList || Current() == m_built) return;
  SetDevice(m_nDevID, m_pPresence);
  if (!m_pClient) return;
  CVxkDataGroup group;
  if (!m_pClient->GetGroup(group, m_nDevID)) return;
  for (int i = 0; i < group.GetSize(); ++i) {
    const CVxkData& v = group.GetAt(i);
    const UINT kind = VxDataKind(v.GetID());
    if (static_cast<int>(v.GetID() >> 20) == m_nDevID && (kind == 6 || kind == 15))
      OnDeviceData(static_cast<int>(VxDataCode(v.GetID())), v);
  }
}

void CUPSListDlg::OnDeviceData(int nParaId, const CVxkData& value) {
  (void)nParaId;
  if (m_pList) m_pList->OnDeviceData(value);
}

void CUPSListDlg::ShowPage(int nCmdShow) {
  if (nCmdShow != 0 && m_bInit) {
    if (QWidget* p = parentWidget()) setGeometry(0, 40, p->width(), p->height() - 40);
  }
  setVisible(nCmdShow != 0);
}

void CUPSListDlg::resizeEvent(QResizeEvent* event) {
  CListPageBase::resizeEvent(event);
  if (m_bInit && m_pList) m_pList->setGeometry(0, 0, width(), std::max(0, height() - 2));
}

void CUPSListDlg::contextMenuEvent(QContextMenuEvent* event) {
  // Three-phase: the container opens the device menu; single-phase: nothing.
  if (m_variant == Variant::ThreePhase) event->ignore();
  else event->accept();
}

}  // namespace WtxUps
