// The history record page: the rows the history writer stored for one device in the
// table of one of its history types, in a date range, newest first, 25 to a page, in
// the columns of the parameters the device reports; with the column filter, export,
// print preview and delete, and the battery details of a battery monitor's row.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "HistoryRecords.h"
#include "IRecordPages.h"
#include "VxPlatform/WinTypes.h"

class CGridCtrl;
class CVxDB;
class QComboBox;
class QDateEdit;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CHistoryDlg : public QWidget, public IHistoryPage {
 public:
  enum : int {
    IDD = 142,
    IDC_LIST_HIS = 14028,
    IDC_COMBO_TYPE = 21012,
    IDC_DATE_START = 21010,
    IDC_DATE_END = 21011,
    IDC_STATIC_DATE = 14000,
    IDC_STATIC_TYPE = 14002,
    IDC_BUTTON_QUERY = 21013,
    IDC_BUTTON_FILTER = 1028,
    IDC_BUTTON_DELETE = 1027,
    IDC_BUTTON_EXPORT = 14023,
    IDC_BUTTON_PRINT = 14024,
    IDC_FIRST = 21018,
    IDC_PRIOR = 21019,
    IDC_NEXT = 21020,
    IDC_LAST = 21021,
    IDC_GOTO = 21022,
    IDC_PAGE_LABEL = 21023,
    IDC_GOTO_PAGE = 21024,
    IDC_PAGE_TEXT = 21025,
    IDC_GRID = 14027,
    BAND_HEIGHT = 35,
  };
  // A list row's stored record time ("%04d-%02d-%02d %02d:%02d:%02d"), beside its item
  // data (CCommonUtil::kItemDataRole).
  enum : int { kRecordTimeRole = 0x0102 };

  explicit CHistoryDlg(QWidget* pParent = nullptr);
  ~CHistoryDlg() override;

  // IHistoryPage
  QWidget* Widget() override { return this; }
  void SetDB(CVxDB* pDB) override;
  void SetInfo(int nCurID, AreaArray* pAreas, DeviceArray* pDevices) override;
  void ShowDlgWindow(int nID, int nCmdShow, int nUserID) override;
  void ChangUserID(int nUserID) override;
  void DataPrint() override;

  void DeleteAllData();

  // Buttons.
  void OnButtonQuery();
  void OnButtonFilter();
  void OnButtonExport();
  void OnButtonHisPrintView();
  void OnButtonDelete();
  // Closing the start (true) or end date's drop-down.
  void OnCloseupDate(bool start);
  // A double click on the list: the battery details of the selected row.
  void OnDblclkListHis();
  // Paging 21018 to 21022; false for other ids and for a go-to of the current page.
  bool OnCommand(int nID);

  // Runs a modal dialog of the page (tests drive them here); QDialog::exec by default.
  std::function<int(QDialog&)> runDialog;

  // What the page shows (tests).
  QTreeWidget* List() const { return m_list; }
  QComboBox* TypeCombo() const { return m_combo; }
  QDateEdit* StartDate() const { return m_startDate; }
  QDateEdit* EndDate() const { return m_endDate; }
  QLineEdit* GotoEdit() const { return m_gotoEdit; }
  CGridCtrl* Grid() const { return m_grid; }
  int CurrentPage() const { return m_nCurPage; }
  int PageCount() const { return m_nPageCount; }
  int RecordCount() const { return m_nRecordCount; }
  const std::string& PageText() const { return m_strPageText; }
  const std::string& Path() const { return m_strPath; }
  int HistoryType() const { return m_nDevTypeID; }
  const std::string& HistoryTable() const { return m_strTable; }
  int PresenceFlag() const { return m_bPresence; }
  const int* Presence() const { return m_presence.data(); }
  const std::vector<tag_his_field>& Fields() const { return m_fields; }
  bool StartChanged() const { return m_bStartChanged; }
  bool EndChanged() const { return m_bEndChanged; }

 protected:
  void LoadData(int nID);
  // Lists combo entry nIndex: entry 2i lists history type i, entry 2i + 1 its signal
  // board columns.
  void ListDataOperate(int nIndex);
  void OneDevTypeOperate(const std::string& strTable, int nDevTypeID, int nDevID);
  void UpdateListData();
  void FindAreaName(int nAreaID, BOOL bReset);
  void EnableWindowPage();
  void InitUIText();

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void InitDevAdjustk();
  float GetDevAdjustk(int p_index) const;
  void Display(BOOL bEnable);
  void OnSize();
  // Reads the page at row offset `offset` into the list; false when its query failed.
  bool LoadPage(int offset);
  // The cells of the current result row as the list shows them.
  std::vector<std::string> RowTexts() const;
  void WritePageControls();
  void ResetColumns();
  void AddColumn(const std::string& caption, int width);
  std::string SelectList() const;
  std::string FromClause() const;

  // Controls.
  QTreeWidget* m_list = nullptr;
  QComboBox* m_combo = nullptr;
  QDateEdit* m_startDate = nullptr;
  QDateEdit* m_endDate = nullptr;
  QLabel* m_pageTextLabel = nullptr;
  QLineEdit* m_gotoEdit = nullptr;
  QPushButton* m_first = nullptr;
  QPushButton* m_prior = nullptr;
  QPushButton* m_next = nullptr;
  QPushButton* m_last = nullptr;
  QPushButton* m_filter = nullptr;
  QPushButton* m_delete = nullptr;
  std::vector<std::pair<QWidget*, QRect>> m_fixed;  // controls at fixed places

  CGridCtrl* m_grid = nullptr;  // the print surface, hidden
  std::string m_strPageText;
  int m_nGotoPage = 0;
  std::string m_texts[5];  // "Record time", "Device name" translated
  int m_nCurPage = 0, m_nPageCount = 0, m_nRecordCount = 0;
  std::string m_strPageFormat;
  std::string m_strFromWhere;  // the current query's from and where clauses
  int m_bPresence = 0;
  int m_nAbTypeID = 0;
  int m_nDevTypeID = 0;
  std::string m_strPath, m_strDevName;
  int m_nUserID = 0;
  bool m_bInit = false;
  std::string m_strTable;
  CVxDB* m_pDB = nullptr;
  int m_nCurID = 0;
  int m_bDelRight = 0;
  std::vector<tag_his_type> m_hisTypes;
  AreaArray* m_pAreas = nullptr;
  DeviceArray* m_pDevices = nullptr;
  std::vector<tag_his_adjust> m_adjusts;
  int m_nSignalExe = 0;
  std::map<int, std::string> m_signalNames;
  bool m_bEndChanged = false, m_bStartChanged = false;
  int m_bListLoaded = 0;
  int m_nLastSel = 0;
  std::vector<tag_his_field> m_fields;
  std::array<int, wtxrecord::kPresenceWords> m_presence{};
};
