// The alarm list without a widget: its database connection, its caches and rows, and
// the handling of WM_WARN_NOTICE. The service's hidden alarm window and the
// companion's widget are both built on it.
#pragma once

#include <memory>
#include <string>

#include "WarnRowModel.h"

inline constexpr const char* kWarnWindowTitle = "Window Warning Message";

class CWarnList {
 public:
  // `db`: the owner's connection, which outlives the list; none: the list connects one
  // of its own by WattloreSE.ini [DATABASE].
  explicit CWarnList(CVxDB* db = nullptr, size_t maxRows = CWarnRowModel::kMaxRows);
  virtual ~CWarnList();
  CWarnList(const CWarnList&) = delete;
  CWarnList& operator=(const CWarnList&) = delete;

  // Connects (own connection) and fills the caches. 0 when the connection fails: the
  // list then has no caches and its rows carry what the device query gives.
  int InitList();
  // One notice: a row on top; false when nothing was added.
  bool OnNotice(WPARAM wParam, LPARAM lParam);

  CWarnRowModel& Model() { return m_model; }
  // The translated title by which the dispatcher finds the window.
  static std::string Title();

 private:
  CVxDB* Database() { return m_pDB ? m_pDB : m_pOwnDB.get(); }

  CVxDB* m_pDB;
  std::unique_ptr<CVxDB> m_pOwnDB;
  CWarnRowModel m_model;
};

// The service's alarm window: a message window found by the title, never shown (a
// service has no desktop). Create and delete it on a thread that handles messages.
class CWarnListWindow : public CWarnList {
 public:
  using CWarnList::CWarnList;
  ~CWarnListWindow() override;
  // 1 when the window exists; its caches are filled when the database answers.
  int Create();
  HWND Handle() const { return m_hWnd; }

 private:
  HWND m_hWnd = nullptr;
};
