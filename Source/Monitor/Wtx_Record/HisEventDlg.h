// "History Event": the alarm and return-to-normal events of a device, an area or all
// devices in a date range, filtered by alarm class and event type, 25 rows a page,
// newest first; confirming an alarm with a repair memo (and telling the service),
// clearing the page, exporting it and printing the whole query.
#pragma once

#include <QDate>
#include <QDialog>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "IRecordPages.h"
#include "VxPlatform/SystemTime.h"
#include "VxPlatform/WinTypes.h"
#include "WtxPageKit/SendNotice.h"

class CGridCtrl;
class CRepairMemoDlg;
class CVxDB;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CHisEventDlg : public QDialog, public IHisEventPage {
 public:
  enum : int {
    IDD = 21001,
    IDC_EVENT_DTSTART = 21002,
    IDC_EVENT_DTEND = 21003,
    IDC_COMBO_ECLASS = 21004,
    IDC_LIST_HISEVENT = 21005,
    IDC_BUTTON_CLEAR = 21007,
    IDC_BUTTON_EDUCE = 21008,
    IDC_BUTTON_AFFIRM = 21009,
    IDC_BUTTON_PRINT = 21010,
    IDC_BUTTON_FILTER = 21014,
    IDC_COMBO_ETYPE = 21015,
    IDC_STATIC_START = 14009,
    IDC_STATIC_END = 14010,
    IDC_STATIC_GRADING = 14011,
    IDC_STATIC_TYPE = 14012,
    IDC_STATIC_PAGEINFO = 14015,
    IDC_BUTTON_FIRST = 14016,
    IDC_BUTTON_PRIOR = 14017,
    IDC_BUTTON_NEXT = 14018,
    IDC_BUTTON_LAST = 14019,
    IDC_BUTTON_GOTO = 14020,
    IDC_EDIT_GOTO = 14021,
    IDC_BUTTON_PAGE = 14022,
    IDC_GRID_PRINT = 14037,
    PAGE_ROWS = 25,
    COLUMNS = 8,
  };
  // The scope ids: below it a device, above it an area.
  static constexpr int kAllDevices = 3000;

  // One signal-board input's texts of a device.
  struct SignalText {
    std::string s_name, s_warn, s_cancelwarn;
  };

  explicit CHisEventDlg(QWidget* pParent = nullptr);
  ~CHisEventDlg() override;

  // The monitor's view drives these.
  QWidget* Widget() override { return this; }
  void SetDB(CVxDB* pDB) override;
  void SetInfo(int nCurID, AreaArray* pAreas, DeviceArray* pDevices) override;
  void ShowDlgWindow(int nID, int nCmdShow, int nUserID) override;
  void ChangUserID(int nUserID) override;
  // Prints the print surface as the last print command left it (empty before any).
  void DataPrint() override;
  // Deletes the page's engine first.
  BOOL DestroyWindow();

  // Reads the class and user names and opens the engine; the first show runs it when
  // nobody has (the view lends the connection after creating the page).
  BOOL OnInitDialog();
  BOOL InitData();
  BOOL UpDateListData();
  void FindAreaName(int nAreaID, BOOL bReset);
  void LoadWarnLevel();
  void loadUserName();
  std::string GetSignalDesc(int nDevID, int nWarnID, int nValue);
  void EnableWindowPage();
  void InitUIText();
  // Paging and the four operation buttons; FALSE for any other id.
  BOOL OnCommand(int nID);
  // 21009 confirm, 21007 clear, 21008 export, 21010 print: 1 when the command ran to
  // its end, 0 when it stopped early; any other id 0.
  int DoOperate(int nID);

  void OnButtonFilterEvent();
  void OnCloseupEventDtStart();
  void OnCloseupEventDtEnd();
  void OnDatetimechangeStart() {}
  void OnDatetimechangeEnd() {}
  void OnSelendokComboEclass() {}
  void OnDblclkListHisevent();
  // The members to the controls (false) or the controls to the members (true).
  void UpdateData(bool bSave);

  // Runs the memo dialog; its exec by default (tests answer it here).
  std::function<int(CRepairMemoDlg&)> runMemo;
  // The local time of a confirmation (tests fix it).
  std::function<SYSTEMTIME()> now;

  QTreeWidget* List() const { return m_list; }
  QDateEdit* StartPicker() const { return m_pickStart; }
  QDateEdit* EndPicker() const { return m_pickEnd; }
  QComboBox* ClassCombo() const { return m_comboClass; }
  QComboBox* TypeCombo() const { return m_comboType; }
  QLineEdit* GotoEdit() const { return m_editGoto; }
  QPushButton* Button(int nID) const;
  QLabel* PageLabel() const { return m_labelPage; }

  CVxDB* m_pDB = nullptr;
  wtxkit::NoticeEngine m_sent;  // m_pSentMsg: the send-only engine and its lock
  AreaArray* m_pAreaArray = nullptr;
  DeviceArray* m_pDevArray = nullptr;
  int m_nCurID = 0;
  int m_nUserID = 0;
  QDate m_dtStart, m_dtEnd;
  int m_nGotoPage = 0;
  std::string m_strPageInfo;
  std::string m_strPageFormat;
  int m_nCurPage = 0, m_nPageCount = 0, m_nRecordCount = 0;
  std::string m_strQuery;  // what follows "select" in the event query
  std::string m_strAreaPath, m_strDevName, m_strScope;
  DeviceArray m_arrAreaDev;
  std::array<std::string, 10> m_arrTitle;
  // Names by id, any id (operators' ids grow past 9 with auto-increment).
  std::map<int, std::string> m_arrLevelName;
  std::map<int, std::string> m_arrUserName;
  std::array<int, 200> m_arrRowKey{};
  std::map<UINT, SignalText> m_mapSignal;
  int m_nLastLevelSel = 0, m_nLastTypeSel = 2;
  bool m_bStartChanged = false, m_bEndChanged = false;
  bool m_bInit = false;
  CGridCtrl* m_gridPrint = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override {}  // Esc does nothing
  void accept() override {}  // nor Enter

 private:
  void OnSize(int cx, int cy);
  void FitToParent();
  void SetPageInfo();
  // The current result row by the row rule: the eight texts, its el_id and its key.
  void ReadRow(std::array<std::string, COLUMNS>& cells, int& elId, int& key);
  // Lists the rows of the current result; false without any.
  bool FillList();
  // Reads page `page` (1-based); false when its statement failed or found no rows.
  bool LoadPage(int page);
  // The rows of the last query from `offset` on, 25 at most.
  std::string PageStatement(int offset) const;
  int Confirm();
  int Clear();
  int Export();
  int Print();

  QTreeWidget* m_list = nullptr;
  QDateEdit* m_pickStart = nullptr;
  QDateEdit* m_pickEnd = nullptr;
  QComboBox* m_comboClass = nullptr;
  QComboBox* m_comboType = nullptr;
  QLineEdit* m_editGoto = nullptr;
  QLabel* m_labelPage = nullptr;
  std::string m_strCount;            // the count statement of the last query
  std::string m_strPageKeys;         // from and where of the page's key query
};
