// The alarm window as a dialog: the rows of the alarm list in a table, newest on top,
// with "Clear all" and "Close". Found by its title through its window handle, on
// which the dispatcher posts WM_WARN_NOTICE.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "WarnList.h"

class QTableWidget;
class QPushButton;
namespace vxgui {
class WindowBridge;
}

struct tagWNDWARN_PARAMS {
  CVxDB* pDB = nullptr;        // the owner's connection; none: the window's own
  bool bShowOnNotice = true;   // pop up, topmost, on a notice while hidden
  size_t nMaxRows = CWarnRowModel::kMaxRows;
};

class CWndWarn : public QDialog {
 public:
  enum { IDD = 2002, IDC_LIST = 20000, IDC_CLEAR = 20001, IDC_CLOSE = 2 };

  explicit CWndWarn(const tagWNDWARN_PARAMS& params = {});
  ~CWndWarn() override;

  // Connects, sets the texts and columns and fills the caches; the window stays hidden.
  // A failed connection keeps the bare dialog: no columns, no caches. 1 when connected.
  int Create();
  HWND Handle() const;

  // Asked before "Clear all" deletes the rows; true deletes. Tests answer it.
  void SetConfirm(std::function<bool()> confirm) { m_confirm = std::move(confirm); }
  void OnClearAll();

  CWarnRowModel& Model() { return m_list.Model(); }
  QTableWidget* Table() const { return m_pTable; }

  // Close and Escape hide the window; the dialog is not ended.
  void reject() override;

 private:
  LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void InsertTopRow();
  void PopUp();

  tagWNDWARN_PARAMS m_params;
  CWarnList m_list;
  QTableWidget* m_pTable;
  QPushButton* m_pClear;
  QPushButton* m_pClose;
  std::unique_ptr<vxgui::WindowBridge> m_pBridge;
  std::function<bool()> m_confirm;
};
