// The event page's operations: confirm, clear, export and print.
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <set>

#include "EventFixture.h"
#include "GridCtrl.h"
#include "RepairMemoDlg.h"
#include "VxSettings/RegSetting.h"
#include "WattloreTesting/ChannelCapture.h"
#include "WattloreTesting/PdfPages.h"
#include "WattloreTesting/Screenshot.h"

namespace evtest {
namespace {

constexpr UINT kConfirmCode = 0xF1046;

SYSTEMTIME FixedNow() {
  SYSTEMTIME st{};
  st.wYear = 2026;
  st.wMonth = 12;
  st.wDay = 21;
  st.wHour = 7;
  st.wMinute = 5;
  st.wSecond = 3;
  return st;
}

class EventOperations : public EventPageTest {
 protected:
  void SetUp() override {
    EventPageTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    channel_ = CRegSetting().GetClientMsgName();
    capture_ = std::make_unique<wtest::ChannelCapture>(channel_);
    ASSERT_TRUE(capture_->Opened());
  }
  // A page whose memo dialog answers `answer` with `memo`, and counts its runs.
  std::unique_ptr<CHisEventDlg> MemoPage(int id, int user, int answer = IDOK, const std::string& memo = "") {
    auto page = Page(id, user);
    page->now = FixedNow;
    page->runMemo = [this, answer, memo](CRepairMemoDlg& dlg) {
      ++memoRuns_;
      memoDevice_ = dlg.m_strDevName;
      dlg.OnInitDialog();
      dlg.MemoEdit()->setPlainText(QString::fromStdString(memo));
      if (answer == IDOK) dlg.OnOK();
      return answer;
    };
    return page;
  }
  static void Select(CHisEventDlg& page, int row) { page.List()->topLevelItem(row)->setSelected(true); }
  // Waits until the capture holds `n` groups; a confirmation sends one group.
  bool Captured(size_t n) {
    return wtest::WaitFor([&] { return capture_->Groups().size() >= n; });
  }
  std::string Field(int elId, const char* column) {
    return db_->Scalar(std::string("select ") + column + " from t_eventlist where el_id=" + std::to_string(elId))
        .value_or("<null>");
  }

  std::string channel_;
  std::unique_ptr<wtest::ChannelCapture> capture_;
  int memoRuns_ = 0;
  std::string memoDevice_;
};

TEST_F(EventOperations, ConfirmNeedsARowAndAnOperator) {
  Write({{1, 6, 1}});
  struct Case {
    const char* what;
    int user;
    bool select, doubleClick;
  } cases[] = {
      {"no row selected", 7, false, false},
      {"nobody logged in", 0, true, false},
      {"nobody logged in, double-click", 0, true, true},
  };
  for (const Case& c : cases) {
    auto page = MemoPage(1, c.user);
    if (c.select) Select(*page, 0);
    if (c.doubleClick) page->OnDblclkListHisevent();
    else EXPECT_EQ(page->DoOperate(CHisEventDlg::IDC_BUTTON_AFFIRM), 0) << c.what;
    EXPECT_EQ(memoRuns_, 0) << c.what;
    EXPECT_EQ(Field(1, "el_isaffirm"), "0") << c.what;
    EXPECT_EQ(Row(*page, 0)[4], "N") << c.what;
  }
  EXPECT_TRUE(prompt_.Boxes().empty());
}

TEST_F(EventOperations, ReturnsAndConfirmedEventsAreNotConfirmedAgain) {
  Write({{1, 6, 0}, {1, 6, 1, "2026-12-20 08:05:09", 1, 12, "2026-12-20 09:03:04", "new battery"}});
  auto page = MemoPage(1, 7);
  struct Case {
    int row;
    std::string caption, text;
  } cases[] = {
      {0, "You have already confirmed",
       "Confirmed man:Night operator,Confirmed time:2026-12-20 9:3:4\nConfirmed content:new battery"},
      {1, "WattloreSE", "The alarm is cancel warning"},  // the program's own caption
  };
  for (const Case& c : cases) {
    prompt_.Clear();
    page->List()->clearSelection();
    Select(*page, c.row);
    EXPECT_EQ(page->DoOperate(CHisEventDlg::IDC_BUTTON_AFFIRM), 0);
    ASSERT_EQ(prompt_.Boxes().size(), 1u) << c.row;
    EXPECT_EQ(prompt_.Boxes()[0].text, c.text);
    EXPECT_EQ(prompt_.Boxes()[0].caption, c.caption);
  }
  EXPECT_EQ(memoRuns_, 0);
  EXPECT_TRUE(capture_->Groups().empty());
}

TEST_F(EventOperations, ConfirmStoresTheMemoAndTellsTheService) {
  Write({{7, 25, 1}, {1, 6, 1}});
  const std::string memo = "It's \"odd\": C:\\ups\\log; 'x' \\' -- done";
  auto page = MemoPage(3000, 12, IDOK, memo);
  Select(*page, 1);  // device 7, alarm 25 (el_id 1)
  EXPECT_EQ(page->DoOperate(CHisEventDlg::IDC_BUTTON_AFFIRM), 1);
  EXPECT_EQ(memoDevice_, "UPS-7");
  EXPECT_EQ(Field(1, "el_isaffirm"), "1");
  EXPECT_EQ(Field(1, "u_id"), "12");
  EXPECT_EQ(Field(1, "el_affirmtime"), "2026-12-21 07:05:03");
  EXPECT_EQ(Field(1, "el_memo"), memo);
  EXPECT_EQ(Field(2, "el_isaffirm"), "0");
  EXPECT_EQ(Row(*page, 1), (std::vector<std::string>{"UPS-7", "Overload", "Warning", "2026-12-20 8:0:0", "Y",
                                                     "Night operator", "2026-12-21 07:05:03", memo}));
  EXPECT_EQ(Row(*page, 0)[4], "N");

  ASSERT_TRUE(Captured(1));
  auto groups = capture_->Groups();
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(groups[0].GetSize(), 1);
  EXPECT_EQ(groups[0].GetID(0), (7u << 20) | kConfirmCode);
  const CVxkData& item = groups[0][(7u << 20) | kConfirmCode];
  EXPECT_EQ(item.GetType(), 5);  // int
  EXPECT_EQ(item.Get_int(), 25);

  // After the next query the time shows in the list's own form, the memo unchanged.
  page->ShowDlgWindow(3000, 5, 12);
  EXPECT_EQ(Row(*page, 1)[6], "2026-12-21 7:5:3");
  EXPECT_EQ(Row(*page, 1)[7], memo);
}

TEST_F(EventOperations, ConfirmWithoutTheOperatorsRowStillTellsTheService) {
  Write({{1, 6, 1}});
  auto page = MemoPage(1, 9, IDOK, "checked");  // operator 9 has no t_user row
  Select(*page, 0);
  EXPECT_EQ(page->DoOperate(CHisEventDlg::IDC_BUTTON_AFFIRM), 1);
  EXPECT_EQ(Row(*page, 0), (std::vector<std::string>{"UPS-A", "Mains failure", "Alarm", "2026-12-20 8:0:0", "Y", "",
                                                     "2026-12-21 07:05:03", "checked"}));
  ASSERT_TRUE(Captured(1));
  EXPECT_EQ(capture_->Items((1u << 20) | kConfirmCode).at(0).Get_int(), 6);
}

TEST_F(EventOperations, CancelledOrFailedConfirmationChangesNothing) {
  Write({{1, 6, 1}});
  {
    auto page = MemoPage(1, 7, IDCANCEL, "not sent");
    Select(*page, 0);
    EXPECT_EQ(page->DoOperate(CHisEventDlg::IDC_BUTTON_AFFIRM), 0);
    EXPECT_EQ(memoRuns_, 1);
    EXPECT_EQ(Field(1, "el_isaffirm"), "0");
    EXPECT_EQ(Row(*page, 0)[4], "N");
  }
  auto page = MemoPage(1, 7, IDOK, "lost");
  Select(*page, 0);
  ASSERT_EQ(Sql("ALTER TABLE t_eventlist RENAME COLUMN el_memo TO el_note"), "");
  EXPECT_EQ(page->DoOperate(CHisEventDlg::IDC_BUTTON_AFFIRM), 0);
  EXPECT_EQ(Field(1, "el_isaffirm"), "0");
  EXPECT_EQ(Row(*page, 0), (std::vector<std::string>{"UPS-A", "Mains failure", "Alarm", "2026-12-20 8:0:0", "N", "",
                                                     "", ""}));
  // Anything sent would have arrived by the time a later group does.
  CVxLMsg marker;
  ASSERT_EQ(marker.InitEngine(channel_.c_str(), {}, nullptr, 0, 1000, 128), 1);
  CVxkDataGroup g;
  g.Add(1, 0xF0FFFu);
  ASSERT_EQ(marker.SendMsg(g, 0), 1);
  ASSERT_TRUE(Captured(1));
  EXPECT_FALSE(capture_->Has((1u << 20) | kConfirmCode));
}

TEST_F(EventOperations, ClearDeletesThePageAndLogsIt) {
  WriteMany(30);
  auto page = Page(1, 7);
  prompt_.Answer(IDOK);
  EXPECT_EQ(page->DoOperate(CHisEventDlg::IDC_BUTTON_CLEAR), 1);
  ASSERT_EQ(prompt_.Boxes().size(), 1u);
  EXPECT_EQ(prompt_.Boxes()[0].text, "Are you sure for deleting?");
  EXPECT_EQ(prompt_.Boxes()[0].caption, "system information");
  EXPECT_EQ(prompt_.Boxes()[0].type, UINT(MB_OKCANCEL | MB_ICONQUESTION));
  EXPECT_EQ(page->List()->topLevelItemCount(), 0);
  EXPECT_EQ(db_->Scalar("select group_concat(el_id order by el_id) from t_eventlist"), "1,2,3,4,5");
  EXPECT_EQ(db_->Scalar("select count(*) from t_systemlog"), "1");
  EXPECT_EQ(db_->Scalar("select concat(sl_objectid,'/',u_id,'/',sl_memo) from t_systemlog"),
            "1/7/Delete device:UPS-Aevent");
}

TEST_F(EventOperations, ClearOfAnEmptyPageAsksNothingAndLogs) {
  auto page = Page(3001, 7);
  EXPECT_EQ(page->DoOperate(CHisEventDlg::IDC_BUTTON_CLEAR), 1);
  EXPECT_TRUE(prompt_.Boxes().empty());
  EXPECT_EQ(db_->Scalar("select concat(sl_objectid,'/',sl_memo) from t_systemlog"),
            "3001/Delete Area:-->Server roomevent");
}

TEST_F(EventOperations, ClearIsRefusedOrCancelled) {
  WriteMany(3);
  struct Case {
    const char* what;
    int user, answer;
    size_t boxes;
  } cases[] = {{"nobody logged in", 0, IDOK, 0}, {"cancelled", 7, IDCANCEL, 1}};
  for (const Case& c : cases) {
    prompt_.Clear();
    auto page = Page(1, c.user);
    if (c.boxes) prompt_.Answer(c.answer);
    EXPECT_EQ(page->DoOperate(CHisEventDlg::IDC_BUTTON_CLEAR), 0) << c.what;
    EXPECT_EQ(prompt_.Boxes().size(), c.boxes) << c.what;
    EXPECT_EQ(page->List()->topLevelItemCount(), 3) << c.what;
    EXPECT_EQ(db_->Scalar("select count(*) from t_eventlist"), "3") << c.what;
    EXPECT_EQ(db_->Scalar("select count(*) from t_systemlog"), "0") << c.what;
  }
}

TEST_F(EventOperations, AFailedDeleteStopsTheClear) {
  // Events 1 and 2 of device 7 (alarm 25) under three of device 1: the list holds
  // 5, 4, 3 (device 1) then 2, 1 (device 7); a reference holds event 3.
  Write({{7, 25, 1}, {7, 25, 1}, {1, 6, 1}, {1, 6, 1}, {1, 6, 1}});
  ASSERT_EQ(Sql("CREATE TABLE t_hold (el_id INT, FOREIGN KEY (el_id) REFERENCES t_eventlist (el_id)) ENGINE=InnoDB;"
                "INSERT INTO t_hold VALUES (3)"),
            "");
  auto page = MemoPage(3000, 7, IDOK, "after the clear");
  EXPECT_EQ(page->DoOperate(CHisEventDlg::IDC_BUTTON_CLEAR), 0);
  EXPECT_EQ(Ids(*page), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(db_->Scalar("select group_concat(el_id order by el_id) from t_eventlist"), "1,2,3");
  EXPECT_EQ(db_->Scalar("select count(*) from t_systemlog"), "0");
  // The remaining rows keep their own devices and alarms.
  Select(*page, 1);
  EXPECT_EQ(page->DoOperate(CHisEventDlg::IDC_BUTTON_AFFIRM), 1);
  ASSERT_TRUE(Captured(1));
  EXPECT_EQ(capture_->Items((7u << 20) | kConfirmCode).at(0).Get_int(), 25);
}

TEST_F(EventOperations, ExportWritesTheListedRows) {
  Write({{1, 6, 1, "2026-12-20 08:01:00"},
         {2, 20, 0, "2026-12-20 08:02:03"},
         {1, 25, 1, "2026-12-20 09:00:00", 1, 12, "2026-12-20 09:10:11", "fan, replaced"}});
  QTemporaryDir dir;
  auto page = Page(3000, 0);
  const std::string chosen = dir.filePath("events").toStdString();
  prompt_.AnswerFile(chosen);
  EXPECT_EQ(page->DoOperate(CHisEventDlg::IDC_BUTTON_EDUCE), 1);
  EXPECT_EQ(wtest::ReadWholeFile(chosen + ".csv"),
            "Device name,Event name,Event class,Alarm time,Confirm status,Confirm person,Confirm time,Memo\r\n"
            "UPS-A,Overload,Warning,2026-12-20 9:0:0,Y,Night operator,2026-12-20 9:10:11,fan, replaced\r\n"
            "UPS-B,Battery normal,Information,2026-12-20 8:2:3,,,,\r\n"
            "UPS-A,Mains failure,Alarm,2026-12-20 8:1:0,N,,,\r\n");

  // A cancelled dialog writes nothing; an empty list asks for no file.
  EXPECT_EQ(page->DoOperate(CHisEventDlg::IDC_BUTTON_EDUCE), 1);
  page->ShowDlgWindow(3003, 5, 0);
  prompt_.AnswerFile(dir.filePath("none.csv").toStdString());
  EXPECT_EQ(page->DoOperate(CHisEventDlg::IDC_BUTTON_EDUCE), 1);
  EXPECT_FALSE(QFile::exists(dir.filePath("none.csv")));
}

TEST_F(EventOperations, PrintTakesTheWholeQuery) {
  WriteMany(60);
  QTemporaryDir dir;
  auto page = Page(1, 0);
  ASSERT_EQ(page->List()->topLevelItemCount(), 25);
  int previews = 0, previewPages = 0;
  page->m_gridPrint->runPreview = [&](QPrintPreviewDialog& dlg) {
    ++previews;
    dlg.show();
    QApplication::processEvents();
    if (auto* view = dlg.findChild<QPrintPreviewWidget*>()) {
      view->updatePreview();
      previewPages = view->pageCount();
    }
    dlg.hide();
    return 0;
  };
  // An event written after the count is printed too.
  WriteMany(1);
  EXPECT_EQ(page->DoOperate(CHisEventDlg::IDC_BUTTON_PRINT), 1);
  EXPECT_EQ(previews, 1);
  CGridCtrl& grid = *page->m_gridPrint;
  ASSERT_EQ(grid.GetRowCount(), 62);
  EXPECT_EQ(grid.GetColumnCount(), 8);
  EXPECT_EQ(grid.GetFixedRowCount(), 1);
  EXPECT_EQ(grid.GetFixedColumnCount(), 1);
  EXPECT_EQ(grid.GetItemText(0, 3), "Alarm time");
  EXPECT_EQ(grid.GetItemFormat(0, 3), UINT(DT_WORDBREAK));
  EXPECT_EQ(grid.GetItemText(1, 7), "event 1");  // the newest: el_id 61
  EXPECT_EQ(grid.GetItemText(61, 7), "event 1");
  EXPECT_EQ(grid.GetItemText(60, 7), "event 2");
  EXPECT_EQ(grid.GetItemText(2, 7), "event 60");
  EXPECT_EQ(grid.GetItemFormat(2, 1), UINT(0x8026));

  const std::string pdf = dir.filePath("events.pdf").toStdString();
  prompt_.AnswerPrint(pdf);
  page->DataPrint();
  EXPECT_EQ(prompt_.PrintDialogs(), 1);
  const int pages = wtest::PdfPageCount(pdf);
  EXPECT_EQ(pages, previewPages);
  // Every event reaches the paper: its alarm time (8:01 to 9:00, one a minute) is
  // printed, on whichever page.
  std::set<std::string> words;
  for (int p = 1; p <= pages; ++p)
    for (const auto& w : wtest::PdfWords(pdf, p)) words.insert(w.text);
  for (int i = 1; i <= 60; ++i) {
    QTime t = QTime(8, 0).addSecs(60 * i);
    const std::string time = std::to_string(t.hour()) + ":" + std::to_string(t.minute()) + ":0";
    EXPECT_TRUE(words.count(time)) << time;
  }
  EXPECT_GE(pages, 2);

  const std::string png = dir.filePath("page").toStdString();
  wtest::RunTool("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", QString::fromStdString(pdf),
                              QString::fromStdString(png)});
  QDir out(QString::fromStdString(wtest::ScreenshotFolder()));
  QFile::remove(out.filePath("HisEventPrintPage.png"));
  const QStringList made = QDir(dir.path()).entryList({"page*.png"});
  ASSERT_EQ(made.size(), 1);
  EXPECT_TRUE(QFile::copy(QDir(dir.path()).filePath(made[0]), out.filePath("HisEventPrintPage.png")));
}

TEST_F(EventOperations, NothingToPrint) {
  auto page = Page(1, 0);
  int previews = 0;
  page->m_gridPrint->runPreview = [&](QPrintPreviewDialog&) { return ++previews, 0; };
  // Before any print command the surface is empty.
  page->DataPrint();
  EXPECT_EQ(prompt_.PrintDialogs(), 1);
  EXPECT_EQ(page->m_gridPrint->GetRowCount(), 0);
  EXPECT_EQ(page->DoOperate(CHisEventDlg::IDC_BUTTON_PRINT), 1);
  EXPECT_EQ(previews, 0);
  EXPECT_EQ(page->DoOperate(12345), 0);
}

TEST_F(EventOperations, MemoDialog) {
  CRepairMemoDlg dlg;
  dlg.m_strDevName = "机房 UPS-A";
  dlg.OnInitDialog();
  EXPECT_EQ(dlg.windowTitle().toStdString(), "For device:机房 UPS-ATo send on a modify information");
  EXPECT_EQ(dlg.m_strMemo, "");
  const std::string longMemo(5000, 'm');
  dlg.MemoEdit()->setPlainText(QString::fromStdString(longMemo));
  dlg.OnOK();
  EXPECT_EQ(dlg.m_strMemo, longMemo);
  EXPECT_EQ(dlg.result(), IDOK);

  CRepairMemoDlg shown;
  shown.m_strDevName = "机房 UPS-A";
  shown.OnInitDialog();
  shown.MemoEdit()->setPlainText("更换电池，检查风扇");
  EXPECT_TRUE(wtest::SaveScreenshot(shown, "RepairMemoDlg"));
}

}  // namespace
}  // namespace evtest
