#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "HistoryFixture.h"
#include "VxSettings/CommonUtil.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using htest::HistoryTest;
using htest::kMeterEntry;
using htest::kUpsBoardEntry;
using htest::kUpsEntry;

const char* kDateMessage = "Setting time error, the end time must be later than the Start time!";

std::string Status(int p, int n, int total) {
  return "(Current " + std::to_string(p) + "/" + std::to_string(n) + " Page  " + std::to_string(total) +
         " records in total)";
}

std::string Buttons(CHistoryDlg& page) {
  std::string b;
  for (int id : {CHistoryDlg::IDC_FIRST, CHistoryDlg::IDC_PRIOR, CHistoryDlg::IDC_NEXT, CHistoryDlg::IDC_LAST})
    b += page.findChild<QPushButton*>(QString::number(id))->isEnabled() ? '1' : '0';
  return b;
}

TEST_F(HistoryTest, NewestRowsMasksDecideTheColumns) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  // An older row reports Vout too; the newest rows do not.
  ASSERT_EQ(db.Execute(UpsRows(7, 1, QDateTime(QDate(2026, 12, 19), QTime(9, 0)), 3)), "");
  ASSERT_EQ(db.Execute(UpsRows(7, 3, QDateTime(QDate(2026, 12, 20), QTime(10, 0, 1)))), "");
  ASSERT_EQ(db.Execute(UpsRows(9, 2, QDateTime(QDate(2026, 12, 20), QTime(11, 0)))), "");
  auto page = Page();
  ShowEntry(*page, 7, kUpsEntry);
  EXPECT_EQ(page->Path(), "-->一号机房-->UPS-7");
  std::vector<std::string> entries;
  for (int i = 0; i < page->TypeCombo()->count(); ++i)
    entries.push_back(page->TypeCombo()->itemText(i).toStdString() + ":" +
                      std::to_string(page->TypeCombo()->itemData(i).toInt()));
  EXPECT_EQ(entries, (std::vector<std::string>{"Test meter:51", "Signal Collecting Board:-1", "测试 UPS:50",
                                               "Signal Collecting Board:-1"}));
  EXPECT_EQ(page->HistoryType(), 50);
  EXPECT_EQ(page->PresenceFlag(), 1);
  EXPECT_EQ(Headers(page->List()), (std::vector<std::string>{"Record time", "Device name", "Input voltage", "State"}));
  EXPECT_EQ(Column(page->List(), 0), (std::vector<std::string>{"2026-12-20 10:0:3", "2026-12-20 10:0:2",
                                                               "2026-12-20 10:0:1", "2026-12-19 9:0:0"}));
  EXPECT_EQ(Column(page->List(), 1), std::vector<std::string>(4, "UPS-7"));
  EXPECT_EQ(Column(page->List(), 2), (std::vector<std::string>{"220.53", "220.52", "220.51", "220.51"}));
  EXPECT_EQ(Column(page->List(), 3), (std::vector<std::string>{"1", "0", "1", "1"}));
  QTreeWidgetItem* top = page->List()->topLevelItem(0);
  EXPECT_EQ(top->data(0, CCommonUtil::kItemDataRole).toInt(), 7);
  EXPECT_EQ(top->data(0, CHistoryDlg::kRecordTimeRole).toString().toStdString(), "2026-12-20 10:00:03");
  EXPECT_EQ(page->PageText(), Status(1, 1, 4));
  EXPECT_EQ(page->findChild<QLabel*>(QString::number(CHistoryDlg::IDC_PAGE_TEXT))->text().toStdString(),
            Status(1, 1, 4));
}

TEST_F(HistoryTest, EachEntryListsOneTypeWithItsColumns) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  ASSERT_EQ(db.Execute(UpsRows(7, 2, QDateTime(QDate(2026, 12, 20), QTime(10, 0)))), "");
  ASSERT_EQ(db.Execute(MeterRows(3)), "");
  ASSERT_EQ(db.Execute("insert into t_devsignalparam (ab_id,ab_t_id,p_id,s_use,s_way,s_type,s_name) values "
                       "(7,50,36736,1,1,0,'市电告警'),(7,50,3969,1,1,2,'继电器')"),
            "");
  struct {
    int signalExe, entry, type, rows;
    std::vector<std::string> headers;
  } cases[] = {
      {0, kMeterEntry, 51, 3, {"Record time", "Device name", "Load"}},
      {0, kUpsEntry, 50, 2, {"Record time", "Device name", "Input voltage", "State"}},
      {0, kUpsBoardEntry, 50, 2, {"Record time", "Device name", "Board input 1", "Signal 1"}},
      // Only signals in use that are not control outputs, under their names.
      {1, kUpsBoardEntry, 50, 2, {"Record time", "Device name", "市电告警"}},
      {1, kUpsEntry, 50, 2, {"Record time", "Device name", "Input voltage", "State"}},
      {1, kMeterEntry, 51, 3, {"Record time", "Device name", "Load"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.signalExe) + " " + std::to_string(c.entry));
    auto page = Page(c.signalExe);
    ShowEntry(*page, 7, c.entry);
    EXPECT_EQ(page->HistoryType(), c.type);
    EXPECT_EQ(Headers(page->List()), c.headers);
    EXPECT_EQ(page->List()->topLevelItemCount(), c.rows);
  }
  // The meter rows' values under the meter's columns.
  auto page = Page();
  ShowEntry(*page, 7, kMeterEntry);
  EXPECT_EQ(Column(page->List(), 2), (std::vector<std::string>{"0.03", "0.02", "0.01"}));
  ShowEntry(*page, 7, kUpsBoardEntry);
  EXPECT_EQ(Column(page->List(), 2), (std::vector<std::string>{"2.00", "1.00"}));
}

TEST_F(HistoryTest, PagesOfTwentyFive) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  struct {
    int records, pages, rows;
    const char* buttons;
  } counts[] = {{0, 0, 0, "0000"}, {25, 1, 25, "0000"}, {26, 2, 25, "0011"}};
  for (const auto& c : counts) {
    SCOPED_TRACE(c.records);
    ASSERT_EQ(db.Execute("delete from t_test2_history"), "");
    ASSERT_EQ(db.Execute(MeterRows(c.records)), "");
    auto page = Page();
    ShowEntry(*page, 7, kMeterEntry);
    EXPECT_EQ(page->RecordCount(), c.records);
    EXPECT_EQ(page->PageText(), Status(c.records ? 1 : 0, c.pages, c.records));
    EXPECT_EQ(page->GotoEdit()->text().toStdString(), c.records ? "1" : "0");
    EXPECT_EQ(page->List()->topLevelItemCount(), c.rows);
    EXPECT_EQ(Buttons(*page), c.buttons);
    // Nothing to page to without records.
    if (c.records == 0) {
      EXPECT_FALSE(page->OnCommand(CHistoryDlg::IDC_LAST));
    }
  }

  ASSERT_EQ(db.Execute("delete from t_test2_history"), "");
  ASSERT_EQ(db.Execute(MeterRows(60)), "");
  auto page = Page();
  ShowEntry(*page, 7, kMeterEntry);
  struct {
    int command;
    const char* typed;
    bool handled;
    int page;
    const char* newest;
    int rows;
    const char* buttons;
  } steps[] = {
      {CHistoryDlg::IDC_PRIOR, "", false, 1, "0.60", 25, "0011"},
      {CHistoryDlg::IDC_NEXT, "", true, 2, "0.35", 25, "1111"},
      {CHistoryDlg::IDC_LAST, "", true, 3, "0.10", 10, "1100"},
      {CHistoryDlg::IDC_NEXT, "", false, 3, "0.10", 10, "1100"},
      {CHistoryDlg::IDC_FIRST, "", true, 1, "0.60", 25, "0011"},
      {CHistoryDlg::IDC_GOTO, "2", true, 2, "0.35", 25, "1111"},
      {CHistoryDlg::IDC_GOTO, "2", false, 2, "0.35", 25, "1111"},  // the current page
      {CHistoryDlg::IDC_GOTO, "99", true, 3, "0.10", 10, "1100"},
      {CHistoryDlg::IDC_GOTO, "0", true, 1, "0.60", 25, "0011"},
      {CHistoryDlg::IDC_LAST, "", true, 3, "0.10", 10, "1100"},
      {CHistoryDlg::IDC_GOTO, "-3", true, 1, "0.60", 25, "0011"},
      {CHistoryDlg::IDC_PRIOR, "", false, 1, "0.60", 25, "0011"},
      {CHistoryDlg::IDC_GOTO, "x", true, 1, "0.60", 25, "0011"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s.command) + " " + s.typed);
    if (*s.typed) page->GotoEdit()->setText(s.typed);
    EXPECT_EQ(page->OnCommand(s.command), s.handled);
    EXPECT_EQ(page->CurrentPage(), s.page);
    EXPECT_EQ(page->PageText(), Status(s.page, 3, 60));
    EXPECT_EQ(page->List()->topLevelItemCount(), s.rows);
    if (page->List()->topLevelItemCount()) {
      EXPECT_EQ(page->List()->topLevelItem(0)->text(2).toStdString(), s.newest);
    }
    EXPECT_EQ(Buttons(*page), s.buttons);
  }
  // Only "x" asked: it is not a number.
  EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"Please enter an integer."}));
  // Another command is not the page's.
  EXPECT_FALSE(page->OnCommand(CHistoryDlg::IDC_BUTTON_EXPORT));
}

TEST_F(HistoryTest, DatesBoundTheListing) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  ASSERT_EQ(db.Execute("insert into t_test2_history (ab_id,h_datetime,Load1) values (7,'2026-12-19 23:59:59',1),"
                       "(7,'2026-12-20 00:00:00',2),(7,'2026-12-20 23:59:59',3),(7,'2026-12-21 00:00:00',4)"),
            "");
  auto page = Page();
  ShowEntry(*page, 7, kMeterEntry);
  EXPECT_EQ(page->RecordCount(), 4);

  // One day: the whole day, nothing of its neighbours.
  page->StartDate()->setDate(QDate(2026, 12, 20));
  page->EndDate()->setDate(QDate(2026, 12, 20));
  page->OnCloseupDate(true);
  EXPECT_TRUE(page->StartChanged());
  page->OnButtonQuery();
  EXPECT_FALSE(page->StartChanged());
  EXPECT_EQ(Column(page->List(), 2), (std::vector<std::string>{"0.03", "0.02"}));

  // Nothing changed: "Filter..." runs no query, so a row stored meanwhile is not seen.
  ASSERT_EQ(db.Execute("insert into t_test2_history (ab_id,h_datetime,Load1) values (7,'2026-12-20 12:00:00',5)"), "");
  page->OnButtonQuery();
  EXPECT_EQ(page->RecordCount(), 2);
  page->OnCloseupDate(false);
  EXPECT_TRUE(page->EndChanged());
  page->OnButtonQuery();
  EXPECT_EQ(page->RecordCount(), 3);

  // A start after the end: the message, and neither the flag nor a query.
  page->StartDate()->setDate(QDate(2026, 12, 22));
  page->OnCloseupDate(true);
  EXPECT_FALSE(page->StartChanged());
  page->OnButtonQuery();
  EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{kDateMessage, kDateMessage}));
  EXPECT_EQ(page->List()->topLevelItemCount(), 3);
  // A rebuild with such dates lists nothing and says why.
  prompt.Clear();
  page->ShowDlgWindow(7, 5, 1);
  EXPECT_EQ(page->List()->topLevelItemCount(), 0);
  EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{kDateMessage}));
}

TEST_F(HistoryTest, DeviceWithoutRowsOrOutsideTheTablesListsNothing) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  ASSERT_EQ(db.Execute(UpsRows(7, 30, QDateTime(QDate(2026, 12, 20), QTime(10, 0)))), "");
  auto page = Page();
  ShowEntry(*page, 7, kUpsEntry);
  EXPECT_EQ(page->RecordCount(), 30);
  // Device 9 has no row: no presence masks, so only the two leading columns, and the
  // counters of device 7 are gone.
  ShowEntry(*page, 9, kUpsEntry);
  EXPECT_EQ(Headers(page->List()), (std::vector<std::string>{"Record time", "Device name"}));
  EXPECT_EQ(page->List()->topLevelItemCount(), 0);
  EXPECT_EQ(page->PageText(), Status(0, 0, 0));
  EXPECT_EQ(Buttons(*page), "0000");
  // All devices, an area, a number that names no device: no history type of an
  // adapter type, nothing listed.
  for (int id : {3000, 3001, 77}) {
    SCOPED_TRACE(id);
    page->ShowDlgWindow(id, 5, 1);
    EXPECT_EQ(page->TypeCombo()->count(), 0);
    EXPECT_EQ(page->List()->topLevelItemCount(), 0);
    EXPECT_EQ(page->Path(), "");
  }
}

TEST_F(HistoryTest, TableNameWithAQuoteListsNothing) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  ASSERT_EQ(db.Execute(MeterRows(3)), "");
  ASSERT_EQ(db.Execute("insert into t_devtype (dt_id,dt_name,dt_historytable) values "
                       "(52,'Bad','t_test2_history'' or ''1''=''1');"
                       "insert into t_ambrel_manage (ab_t_id,dt_id,abm_index) values (50,52,3);"
                       "insert into t_param (p_index,p_id,p_cmdup,ab_t_id,dt_id,p_fieldname,p_fieldtype,p_fielddesc) "
                       "values (9030,5,6,50,52,'Load1',7,'Load')"),
            "");
  wtest::WatchCapture watch;
  auto page = Page();
  page->ShowDlgWindow(7, 5, 1);
  ASSERT_EQ(page->TypeCombo()->itemText(0).toStdString(), "Bad");
  EXPECT_EQ(page->List()->topLevelItemCount(), 0);
  EXPECT_EQ(Headers(page->List()), (std::vector<std::string>{"Record time", "Device name"}));
  EXPECT_TRUE(watch.Contains("history table name refused"));
  // A column name that is not a name is left out; the others are listed.
  ASSERT_EQ(db.Execute("update t_param set p_fieldname='Load1`,(select 1)' where p_index=9010;"
                       "insert into t_param (p_index,p_id,p_cmdup,ab_t_id,dt_id,p_fieldname,p_fieldtype,p_fielddesc) "
                       "values (9031,6,6,50,51,'Load1',3,'Load again')"),
            "");
  ShowEntry(*page, 7, kUpsEntry);  // dt 52, 51, then 50: entry 2 is the meter now
  EXPECT_EQ(page->HistoryType(), 51);
  EXPECT_EQ(Headers(page->List()), (std::vector<std::string>{"Record time", "Device name", "Load again"}));
  EXPECT_EQ(Column(page->List(), 2), (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_TRUE(watch.Contains("history column name refused"));
}

TEST_F(HistoryTest, UserRightEnablesDelete) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  ASSERT_EQ(db.Execute(MeterRows(3)), "");
  auto page = Page();
  auto* del = page->findChild<QPushButton*>(QString::number(CHistoryDlg::IDC_BUTTON_DELETE));
  struct {
    int user;
    bool enabled;
  } steps[] = {{1, true}, {0, false}, {5, true}, {-1, false}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.user);
    page->ShowDlgWindow(7, 5, s.user);
    EXPECT_EQ(del->isEnabled(), s.enabled);
    // A later query keeps the right.
    page->TypeCombo()->setCurrentIndex(kUpsEntry);
    page->OnButtonQuery();
    EXPECT_EQ(del->isEnabled(), s.enabled);
  }
  page->ChangUserID(3);
  EXPECT_TRUE(del->isEnabled());
  page->ChangUserID(0);
  EXPECT_FALSE(del->isEnabled());
}

TEST_F(HistoryTest, ScreenshotOfAPage) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  ASSERT_EQ(db.Execute(UpsRows(7, 40, QDateTime(QDate(2026, 12, 20), QTime(10, 0)))), "");
  ASSERT_EQ(db.Execute("update t_ambrel set ab_name='一号机房 UPS 主机' where ab_id=7;"
                       "update t_param set p_fielddesc='输入电压' where p_index=9001;"
                       "update t_param set p_fielddesc='输出电压' where p_index=9002;"
                       "update t_param set p_fielddesc='运行状态' where p_index=9003;"
                       "update t_test_history set Mask0=3"),
            "");
  devices[0].ab_name = "一号机房 UPS 主机";
  auto page = Page();
  page->resize(900, 640);
  ShowEntry(*page, 7, kUpsEntry);
  page->OnCommand(CHistoryDlg::IDC_NEXT);
  EXPECT_EQ(page->List()->topLevelItemCount(), 15);
  EXPECT_TRUE(wtest::SaveScreenshot(*page, "HistoryDlg"));
}

}  // namespace
