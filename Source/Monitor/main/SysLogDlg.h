// "System Log": the entries of t_systemlog in a date range, newest first, 25 to a
// page; export of the page shown, printing of the whole range through the list print
// preview, and deleting the whole log for the administrator.
#pragma once

#include <QDialog>
#include <functional>
#include <initializer_list>
#include <string>

#include "PrintPreviewDlg.h"
#include "VxPlatform/WinTypes.h"

class CVxDB;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CSysLogDlg : public QDialog {
 public:
  enum : int {
    IDD = 23003,
    IDC_START_LABEL = 1005,
    IDC_END_LABEL = 1006,
    IDC_OPERATOR_LABEL = 1007,
    IDC_PRINT_LIST = 1042,
    IDC_START = 23016,
    IDC_END = 23017,
    IDC_DELETE = 23018,
    IDC_EXPORT = 23019,
    IDC_LOG_LIST = 23020,
    IDC_CLEAR_ALL = 23021,
    IDC_PRINT = 23022,
    IDC_FILTER = 23033,
    IDC_OPERATOR = 23034,
    IDC_FIRST = 21018,
    IDC_PRIOR = 21019,
    IDC_NEXT = 21020,
    IDC_LAST = 21021,
    IDC_GOTO = 21022,
    IDC_PAGE_LABEL = 21023,
    IDC_GOTO_PAGE = 21024,
    IDC_PAGE_STATUS = 21025,
    IDC_EXIT = 2,
    PAGE_ROWS = 25,
  };

  explicit CSysLogDlg(QWidget* pParent = nullptr);
  ~CSysLogDlg() override;

  // Set by the main frame before the dialog opens.
  CVxDB* m_pDB = nullptr;
  int m_nUserID = 0;

  BOOL OnInitDialog();
  int exec() override;
  void done(int result) override;
  // Empties the log list (the window goes with the dialog).
  void DestroyWindow();

  void OnFilter();
  void OnExport();
  void OnClearAll();
  void OnPrint();
  // Paging commands 21018 to 21022; FALSE for other ids.
  BOOL OnCommand(int nID);

  // The page renderer handed to the print preview.
  static void DrawPrintPage(QPainter* pDC, tag_print_info info);
  // Runs the print preview (tests drive it here).
  std::function<int(CPrintPreviewDlg&)> runPreview;

  int CurrentPage() const { return m_nCurPage; }
  int PageCount() const { return m_nPageCount; }
  int Total() const { return m_nTotal; }
  const std::string& PageStatus() const { return m_strPageStatus; }
  QTreeWidget* LogList() const { return m_logList; }
  QTreeWidget* PrintList() const { return m_printList; }
  QDateEdit* StartDate() const { return m_startDate; }
  QDateEdit* EndDate() const { return m_endDate; }
  QLineEdit* GotoEdit() const { return m_gotoEdit; }

 private:
  void Query();
  // Reads page m_nCurPage into the log list; false when its statement failed.
  bool LoadPage();
  void SetPageStatus();
  void UpdatePagingButtons();
  void UpdateData(bool save);
  std::string PageStatement(int offset) const;
  void SetUpList(QTreeWidget* list);
  static void FitColumns(QTreeWidget* list);

  QTreeWidget* m_printList = nullptr;
  QComboBox* m_operators = nullptr;
  QTreeWidget* m_logList = nullptr;
  QDateEdit* m_endDate = nullptr;
  QDateEdit* m_startDate = nullptr;
  QLabel* m_statusLabel = nullptr;
  QLineEdit* m_gotoEdit = nullptr;
  QPushButton* m_first = nullptr;
  QPushButton* m_prior = nullptr;
  QPushButton* m_next = nullptr;
  QPushButton* m_last = nullptr;
  QPushButton* m_clearAll = nullptr;
  QPushButton* m_delete = nullptr;

  std::string m_strPageStatus;
  int m_nGotoPage = 0;
  int m_nCurPage = 1;
  int m_nPageCount = 0;
  int m_nTotal = 0;
  std::string m_strStatusFormat;
  std::string m_strClause;  // the statement without its leading "select "
  std::string m_strWhere;   // its where clause, for the count and the pages
  int m_nLastOperator = 0;
  int m_bStartChanged = 0, m_bEndChanged = 0;
  BOOL m_bAdministrator = FALSE;
  bool m_bInit = false;
  std::string m_texts[5];  // the four column titles and "All the persons", translated
};

// `format` with its %d and %i conversions replaced by `values` in order and, when a
// text is given, its first %s by it; every other '%' stays as it is (translations are
// not formats).
std::string FillConversions(const std::string& format, std::initializer_list<long long> values,
                            const std::string* text = nullptr);
