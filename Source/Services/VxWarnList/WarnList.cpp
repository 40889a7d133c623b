#include "WarnList.h"

#include "VxSettings/DBSetting.h"
#include "VxTranslate/VxTranslate.h"

CWarnList::CWarnList(CVxDB* db, size_t maxRows) : m_pDB(db), m_model(maxRows) {}

CWarnList::~CWarnList() = default;

std::string CWarnList::Title() { return GetTranslateText(kWarnWindowTitle); }

int CWarnList::InitList() {
  if (!m_pDB) {
    m_pOwnDB = std::make_unique<CVxDB>();
    if (!m_pOwnDB->Connect(GetDBName().c_str(), GetDBHost().c_str(), GetDBUser().c_str(), GetDBPass().c_str()))
      return 0;
  }
  m_model.LoadCaches(*Database());
  return 1;
}

bool CWarnList::OnNotice(WPARAM wParam, LPARAM lParam) {
  CVxDB* db = Database();
  if (!db) return false;
  SYSTEMTIME now;
  GetLocalTime(&now);
  return m_model.AddNotice(*db, wParam, lParam, now);
}

CWarnListWindow::~CWarnListWindow() {
  if (m_hWnd) DestroyWindow(m_hWnd);
}

int CWarnListWindow::Create() {
  InitList();
  if (!m_hWnd) {
    m_hWnd = vxp::CreateMessageWindow(nullptr, Title().c_str(), [this](HWND h, UINT msg, WPARAM w, LPARAM l) {
      if (msg == WM_WARN_NOTICE) {
        OnNotice(w, l);
        return LRESULT{0};
      }
      return DefWindowProc(h, msg, w, l);
    });
  }
  return m_hWnd ? 1 : 0;
}
