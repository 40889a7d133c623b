#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "HistoryDeleteDlg.h"
#include "HistoryFilterDlg.h"
#include "HistoryFixture.h"
#include "HistoryWidgets.h"
#include "OneTimeInfo.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using htest::HistoryTest;
using htest::kMeterEntry;
using htest::kUpsEntry;

std::vector<std::string> Offered(CHistoryFilterDlg& dlg, int column = 0) {
  std::vector<std::string> v;
  for (int r = 0; r < dlg.ParamList()->topLevelItemCount(); ++r)
    v.push_back(dlg.ParamList()->topLevelItem(r)->text(column).toStdString());
  return v;
}

void Tick(CHistoryFilterDlg& dlg, const std::string& p_id) {
  for (int r = 0; r < dlg.ParamList()->topLevelItemCount(); ++r)
    if (dlg.ParamList()->topLevelItem(r)->text(0).toStdString() == p_id)
      dlg.ParamList()->topLevelItem(r)->setCheckState(0, Qt::Checked);
}

TEST_F(HistoryTest, FilterOffersWhatTheDeviceReportsAndReplacesTheColumns) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  ASSERT_EQ(db.Execute(UpsRows(7, 3, QDateTime(QDate(2026, 12, 20), QTime(10, 0)))), "");
  auto page = Page();
  ShowEntry(*page, 7, kUpsEntry);
  const std::vector<std::string> full{"Record time", "Device name", "Input voltage", "State"};
  ASSERT_EQ(Headers(page->List()), full);

  // Presence flag set: Vout's bit is clear, the mask words' bits too; 29441 never.
  std::vector<std::string> offered;
  std::string tick;
  drive = [&](QDialog& d) {
    auto& dlg = dynamic_cast<CHistoryFilterDlg&>(d);
    dlg.OnInitDialog();
    offered = Offered(dlg);
    if (!tick.empty()) Tick(dlg, tick);
    dlg.OnOK();
    return dlg.result();
  };
  page->OnButtonFilter();
  EXPECT_EQ(offered, (std::vector<std::string>{"1", "33"}));
  // Nothing ticked: the columns stay.
  EXPECT_EQ(Headers(page->List()), full);
  EXPECT_EQ(page->List()->topLevelItemCount(), 3);

  tick = "33";
  page->OnButtonFilter();
  EXPECT_EQ(Headers(page->List()), (std::vector<std::string>{"Record time", "Device name", "State"}));
  EXPECT_EQ(Column(page->List(), 2), (std::vector<std::string>{"1", "0", "1"}));
  EXPECT_EQ(page->List()->columnWidth(2), 120);
  // Paging keeps the filtered columns; a rebuild restores the full set.
  page->ShowDlgWindow(7, 5, 1);
  page->TypeCombo()->setCurrentIndex(kUpsEntry);
  page->OnButtonQuery();
  EXPECT_EQ(Headers(page->List()), full);

  // Cancel changes nothing.
  drive = [](QDialog&) { return int(QDialog::Rejected); };
  page->OnButtonFilter();
  EXPECT_EQ(Headers(page->List()), full);
}

TEST_F(HistoryTest, FilterOfferingsByEntryAndType) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  ASSERT_EQ(db.Execute("insert into t_devsignalparam (ab_id,ab_t_id,p_id,s_use,s_way,s_type,s_name) values "
                       "(7,50,36736,1,1,0,'市电告警')"),
            "");
  std::map<int, std::string> names{{36736, "市电告警"}};
  struct {
    int type, sel, signalExe, presenceFlag;
    std::vector<std::string> ids, captions;
  } cases[] = {
      // A battery monitor offers its bank values 1 to 8 only (the seeded per-battery
      // parameters 129 and up are not offered).
      {12, 12, 0, 0, {"1", "2", "3", "4"}, {"Total voltage", "Total current", "Bank date", "Battery count"}},
      // The signal board: the inputs without their mask words.
      {50, -1, 0, 0, {"3969", "36736"}, {"Board input 1", "Signal 1"}},
      {50, -1, 1, 0, {"36736"}, {"市电告警"}},
      // No presence flag: every value and mask word but 29441.
      {50, 50, 0, 0, {"1", "2", "33", "29442", "29565", "30589"}, {}},
      // The flag with an empty table: nothing.
      {50, 50, 0, 1, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.sel) + " " + std::to_string(c.signalExe));
    std::array<int, wtxrecord::kPresenceWords> presence{};
    CHistoryFilterDlg dlg;
    dlg.SetInfo(&m_db, 7, c.type, presence.data(), c.presenceFlag, c.sel, c.signalExe, &names);
    dlg.OnInitDialog();
    EXPECT_EQ(Offered(dlg), c.ids);
    if (!c.captions.empty()) {
      EXPECT_EQ(Offered(dlg, 1), c.captions);
    }
    // Choose all, cancel all, then choose all: OK gives every row in order.
    dlg.OnChooseAll();
    dlg.OnCancelAll();
    dlg.OnChooseAll();
    dlg.OnOK();
    std::vector<std::string> chosen;
    for (const auto& f : dlg.Chosen()) chosen.push_back(std::to_string(f.p_id));
    EXPECT_EQ(chosen, c.ids);
    if (!c.captions.empty()) {
      std::vector<std::string> captions;
      for (const auto& f : dlg.Chosen()) captions.push_back(f.caption);
      EXPECT_EQ(captions, c.captions);
    }
  }
}

TEST_F(HistoryTest, ExportWritesTheListedPage) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  ASSERT_EQ(db.Execute(UpsRows(7, 2, QDateTime(QDate(2026, 12, 20), QTime(10, 0)))), "");
  ASSERT_EQ(db.Execute("update t_param set p_fielddesc='输入电压' where p_index=9001"), "");
  QTemporaryDir dir;
  auto page = Page();
  ShowEntry(*page, 7, kUpsEntry);
  std::string path = dir.filePath("page").toStdString();
  prompt.AnswerFile(path);
  page->OnButtonExport();
  EXPECT_EQ(wtest::ReadWholeFile(path + ".csv"),
            "Record time,Device name,输入电压,State\r\n"
            "2026-12-20 10:0:1,UPS-7,220.52,0\r\n"
            "2026-12-20 10:0:0,UPS-7,220.51,1\r\n");
  // An empty list asks for no file.
  ShowEntry(*page, 7, kMeterEntry);
  ASSERT_EQ(page->List()->topLevelItemCount(), 0);
  std::string unused = dir.filePath("empty.csv").toStdString();
  prompt.AnswerFile(unused);
  page->OnButtonExport();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(unused)));
}

// Rows of device 7 around 2026-12-10, one of device 9, and battery rows of both.
const char* kDeleteRows =
    "insert into t_test_history (ab_id,h_datetime,Vin,Mask0,Mask1) values (7,'2026-12-09 23:59:59',1,1,1),"
    " (7,'2026-12-10 00:00:00',2,1,1),(7,'2026-12-10 23:59:59',3,1,1),(7,'2026-12-11 00:00:00',4,1,1),"
    " (9,'2026-12-10 12:00:00',5,1,1);"
    "insert into t_battery_history (ab_id,h_datetime,batterynumber,BVol) values (7,'2026-12-10 12:00:00',1,100),"
    " (8,'2026-12-10 12:00:00',1,100)";

TEST_F(HistoryTest, DeleteModesAroundDayBoundaries) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  struct {
    int mode;
    const char* remaining;  // device 7's times left, oldest first
    const char* pageText;
  } cases[] = {
      {CHistoryDeleteDlg::kRange, "2026-12-09 23:59:59,2026-12-11 00:00:00", "(Current 1/1 Page  2 records in total)"},
      {CHistoryDeleteDlg::kBefore, "2026-12-11 00:00:00", "(Current 1/1 Page  1 records in total)"},
      {CHistoryDeleteDlg::kAll, "", "(Current 0/0 Page  0 records in total)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(db.Execute("delete from t_test_history; delete from t_battery_history; delete from t_systemlog"), "");
    ASSERT_EQ(db.Execute(kDeleteRows), "");
    auto page = Page();
    ShowEntry(*page, 7, kUpsEntry, 4);
    ASSERT_EQ(page->RecordCount(), 4);
    bool enabled[3] = {};
    drive = [&](QDialog& d) {
      auto& dlg = dynamic_cast<CHistoryDeleteDlg&>(d);
      dlg.OnInitDialog();
      dlg.OnMode(c.mode);
      enabled[0] = dlg.FromDate()->isEnabled();
      enabled[1] = dlg.ToDate()->isEnabled();
      enabled[2] = dlg.BeforeDate()->isEnabled();
      dlg.FromDate()->setDate(QDate(2026, 12, 10));
      dlg.ToDate()->setDate(QDate(2026, 12, 10));
      dlg.BeforeDate()->setDate(QDate(2026, 12, 10));
      dlg.OnOK();
      return dlg.result();
    };
    page->OnButtonDelete();
    EXPECT_EQ(enabled[0], c.mode == CHistoryDeleteDlg::kRange);
    EXPECT_EQ(enabled[1], c.mode == CHistoryDeleteDlg::kRange);
    EXPECT_EQ(enabled[2], c.mode == CHistoryDeleteDlg::kBefore);
    EXPECT_EQ(prompt.Boxes().back().text, "Are you sure for deleting?");
    EXPECT_EQ(prompt.Boxes().back().caption, "Delete Data");
    EXPECT_EQ(
        db.Scalar("select group_concat(h_datetime order by h_datetime) from t_test_history where ab_id=7").value_or(""),
        c.remaining);
    EXPECT_EQ(db.Scalar("select count(*) from t_test_history where ab_id=9"), "1");
    // Not a battery monitor: its battery rows stay.
    EXPECT_EQ(db.Scalar("select count(*) from t_battery_history"), "2");
    EXPECT_EQ(page->PageText(), c.pageText);
    EXPECT_EQ(db.Scalar("select concat(sl_objectid,' ',u_id,' ',sl_memo) from t_systemlog"),
              "7 4 Delete device:UPS-7History data");
  }
}

TEST_F(HistoryTest, DeleteOfABatteryMonitorTakesItsBatteryRows) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  ASSERT_EQ(db.Execute(kDeleteRows), "");
  ASSERT_EQ(db.Execute("insert into t_batterymonitor_history (ab_id,h_datetime,TotalVoltage) values "
                       "(8,'2026-12-10 12:00:00',5000)"),
            "");
  auto page = Page();
  ShowEntry(*page, 8, 0);
  ASSERT_EQ(page->HistoryType(), 12);
  ASSERT_EQ(page->RecordCount(), 1);
  drive = [&](QDialog& d) {
    auto& dlg = dynamic_cast<CHistoryDeleteDlg&>(d);
    dlg.OnInitDialog();
    dlg.OnMode(CHistoryDeleteDlg::kAll);
    dlg.OnOK();
    return dlg.result();
  };
  page->OnButtonDelete();
  EXPECT_EQ(db.Scalar("select count(*) from t_batterymonitor_history"), "0");
  EXPECT_EQ(db.Scalar("select group_concat(ab_id) from t_battery_history"), "7");
  EXPECT_EQ(page->RecordCount(), 0);
}

TEST_F(HistoryTest, DeleteThatFailsOrIsNotAllowed) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  ASSERT_EQ(db.Execute(kDeleteRows), "");
  auto page = Page();
  drive = [&](QDialog& d) {
    auto& dlg = dynamic_cast<CHistoryDeleteDlg&>(d);
    dlg.OnInitDialog();
    dlg.OnMode(CHistoryDeleteDlg::kAll);
    dlg.OnOK();
    return dlg.result();
  };
  // Nobody logged in: no dialog, nothing deleted.
  ShowEntry(*page, 7, kUpsEntry, 0);
  page->OnButtonDelete();
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(db.Scalar("select count(*) from t_test_history"), "5");

  // Cancel in the confirmation returns to the dialog; the dialog's Cancel ends it.
  ShowEntry(*page, 7, kUpsEntry, 1);
  prompt.Answer(IDCANCEL);
  page->OnButtonDelete();
  EXPECT_EQ(db.Scalar("select count(*) from t_test_history"), "5");
  EXPECT_EQ(db.Scalar("select count(*) from t_systemlog"), "0");

  // The statement fails: the operator is told, and no log row claims it was done.
  wtest::WatchCapture watch;
  ASSERT_EQ(db.Execute("rename table t_test_history to t_test_history_gone"), "");
  prompt.Clear();
  page->OnButtonDelete();
  EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"Are you sure for deleting?", "Delete history data fail!"}));
  EXPECT_TRUE(watch.Contains("m_pDB->ExecuteSQL(szSQL)"));
  EXPECT_EQ(db.Scalar("select count(*) from t_systemlog"), "0");
  EXPECT_EQ(page->List()->topLevelItemCount(), 0);
}

TEST_F(HistoryTest, BatteryDetailsOfARecordTime) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  ASSERT_EQ(db.Execute("insert into t_batterymonitor_history (ab_id,h_datetime,TotalVoltage,BankDate) values "
                       "(8,'2008-03-02 09:05:03',5432,658188),(8,'2008-03-02 09:06:03',5430,658188);"
                       "insert into t_battery_history (ab_id,h_datetime,batterynumber,BVol,BCur,BTemp,BCurAbnormity,"
                       "BTempAbnormity,BVolLower,BVolAbnormity,BInjure,BCommStatus,BCurSign) values "
                       "(8,'2008-03-02 09:05:03',1,1234,-250,2510,0,0,1,0,0,0,1),"
                       "(8,'2008-03-02 09:05:03',2,1236,-251,2490,0,1,0,0,0,0,1),"
                       "(8,'2008-03-02 09:05:04',1,9999,0,0,0,0,0,0,0,0,0)"),
            "");
  auto page = Page();
  page->StartDate()->setDate(QDate(2008, 3, 1));
  page->EndDate()->setDate(QDate(2008, 3, 3));
  ShowEntry(*page, 8, 0);
  ASSERT_EQ(page->HistoryType(), 12);
  EXPECT_EQ(Column(page->List(), 0), (std::vector<std::string>{"2008-3-2 9:6:3", "2008-3-2 9:5:3"}));
  // Parameter 3 of a battery monitor shows its three bytes.
  EXPECT_EQ(Headers(page->List())[4], "Bank date");
  EXPECT_EQ(Column(page->List(), 4), (std::vector<std::string>{"0a/0b/0c", "0a/0b/0c"}));

  std::string title;
  std::vector<std::string> headers, first;
  int rows = -1;
  drive = [&](QDialog& d) {
    auto& dlg = dynamic_cast<COneTimeInfo&>(d);
    dlg.OnInitDialog();
    title = dlg.windowTitle().toStdString();
    headers = Headers(dlg.List());
    rows = dlg.List()->topLevelItemCount();
    if (rows > 0) first = wtxrecord::RowTexts(dlg.List(), 0, 12);
    return 0;
  };
  // Nothing selected: nothing opens.
  page->OnDblclkListHis();
  EXPECT_EQ(dialogs, 0);
  page->List()->setCurrentItem(page->List()->topLevelItem(1));
  page->OnDblclkListHis();
  ASSERT_EQ(dialogs, 1);
  EXPECT_EQ(title, "Bank-8");
  EXPECT_EQ(headers, (std::vector<std::string>{"Record time", "Battery", "Voltage", "Current", "Temperature",
                                               "Current status", "Temperature status", "Voltage low", "Voltage status",
                                               "Bad status", "Network status", "Current direction"}));
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(first, (std::vector<std::string>{"2008-3-2 9:5:3", "1", "12.34", "-2.50", "25.10", "0", "0", "1", "0", "0",
                                             "0", "1"}));
  // A record time without battery rows: an empty list.
  page->List()->setCurrentItem(page->List()->topLevelItem(0));
  page->OnDblclkListHis();
  EXPECT_EQ(rows, 0);

  // Another history type opens nothing.
  ASSERT_EQ(db.Execute(UpsRows(7, 1, QDateTime(QDate(2008, 3, 2), QTime(9, 5, 3)))), "");
  ShowEntry(*page, 7, kUpsEntry);
  ASSERT_EQ(page->List()->topLevelItemCount(), 1);
  page->List()->setCurrentItem(page->List()->topLevelItem(0));
  page->OnDblclkListHis();
  EXPECT_EQ(dialogs, 2);
}

TEST_F(HistoryTest, BatteryDetailsShowThePresentValues) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  ASSERT_EQ(db.Execute("insert into t_battery_history (ab_id,h_datetime,batterynumber,BVol,BCur,BTemp,BCurSign) "
                       "values (8,'2008-03-02 09:05:03',3,1234,100,2000,1)"),
            "");
  std::array<int, wtxrecord::kPresenceWords> presence{};
  presence[4] = 0x7;  // bits 128 to 130: parameters 129 to 131
  struct {
    int flag;
    size_t columns;
  } cases[] = {{1, 5}, {0, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    COneTimeInfo dlg;
    dlg.SetInfo(8, "Bank-8", "2008-3-2 9:5:3", &m_db, c.flag, presence.data(), "2008-03-02 09:05:03");
    dlg.OnInitDialog();
    std::vector<std::string> headers = Headers(dlg.List());
    ASSERT_EQ(headers.size(), c.columns);
    EXPECT_EQ(std::vector<std::string>(headers.begin(), headers.begin() + 5),
              (std::vector<std::string>{"Record time", "Battery", "Voltage", "Current", "Temperature"}));
    EXPECT_EQ(wtxrecord::RowTexts(dlg.List(), 0, 5),
              (std::vector<std::string>{"2008-3-2 9:5:3", "3", "12.34", "1.00", "20.00"}));
    if (c.flag == 0) {
      EXPECT_EQ(dlg.List()->topLevelItem(0)->text(11).toStdString(), "1");
    }
    // Its export: the listed rows under the shown captions.
    QTemporaryDir dir;
    std::string path = dir.filePath("bank.CSV").toStdString();
    prompt.AnswerFile(path);
    dlg.OnEduce();
    std::string csv = wtest::ReadWholeFile(path);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), c.flag ? "Record time,Battery,Voltage,Current,Temperature"
                                                      : "Record time,Battery,Voltage,Current,Temperature,Current "
                                                        "status,Temperature status,Voltage low,Voltage status,Bad "
                                                        "status,Network status,Current direction");
    EXPECT_EQ(csv.substr(csv.find("\r\n") + 2, 36),
              "2008-3-2 9:5:3,3,12.34,1.00,20.00" + std::string(c.flag ? "\r\n" : ",0,"));
  }
}

TEST_F(HistoryTest, ScreenshotsOfTheDialogs) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  ASSERT_EQ(db.Execute("update t_param set p_fielddesc='输入电压' where p_index=9001;"
                       "update t_param set p_fielddesc='输出电压' where p_index=9002;"
                       "update t_param set p_fielddesc='运行状态' where p_index=9003;"
                       "insert into t_battery_history (ab_id,h_datetime,batterynumber,BVol,BCur,BTemp,BCurAbnormity,"
                       "BTempAbnormity,BVolLower,BVolAbnormity,BInjure,BCommStatus,BCurSign) values "
                       "(8,'2026-12-20 10:00:00',1,1352,-210,2530,0,0,0,0,0,0,1),"
                       "(8,'2026-12-20 10:00:00',2,1348,-212,2550,0,0,0,0,0,0,1),"
                       "(8,'2026-12-20 10:00:00',3,1296,-209,2610,0,1,1,0,0,0,1),"
                       "(8,'2026-12-20 10:00:00',4,1351,-210,2540,0,0,0,0,0,0,1)"),
            "");
  std::array<int, wtxrecord::kPresenceWords> presence{};
  CHistoryFilterDlg filter;
  filter.SetInfo(&m_db, 7, 50, presence.data(), 0, 50, 0, nullptr);
  filter.OnInitDialog();
  filter.ParamList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(wtest::SaveScreenshot(filter, "HistoryFilterDlg"));

  CHistoryDeleteDlg del(nullptr, QDate(2026, 12, 27));
  del.SetInfo(&m_db, 7, "t_test_history", 50);
  del.OnInitDialog();
  EXPECT_TRUE(wtest::SaveScreenshot(del, "HistoryDeleteDlg"));

  COneTimeInfo info;
  info.SetInfo(8, "二号电池组", "2026-12-20 10:0:0", &m_db, 0, presence.data(), "2026-12-20 10:00:00");
  info.OnInitDialog();
  EXPECT_EQ(info.List()->topLevelItemCount(), 4);
  EXPECT_TRUE(wtest::SaveScreenshot(info, "OneTimeInfo"));
}

}  // namespace
