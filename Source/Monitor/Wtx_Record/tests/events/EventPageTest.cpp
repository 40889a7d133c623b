// The event page's listing: scope, filters, row texts and paging.
#include <QComboBox>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "EventFixture.h"
#include "WattloreTesting/Screenshot.h"

namespace evtest {
namespace {

const char* kFormat = "(Current %d/%d Page  %d records in total)";

std::string PageInfo(int page, int pages, int records) {
  char text[128];
  std::snprintf(text, sizeof text, kFormat, page, pages, records);
  return text;
}

class EventList : public EventPageTest {};

TEST_F(EventList, ScopeClassAndTypeSelectTheRows) {
  // el_id: device, alarm id, value. Class 4/3/2 alarms return with class 1 (alarms 6
  // and 20 and the communication alarm 995) or 2 (alarm 25).
  Write({{1, 6, 1}, {1, 6, 0}, {2, 20, 1}, {2, 20, 0}, {3, 995, 1}, {3, 995, 0}, {1, 25, 1}, {1, 25, 0},
         {4, 6, 1},                                        // a device outside the monitor's arrays
         {1, 20, 1, "2026-12-10 08:00:00"},                // before the range
         {2, 995, 1, "2026-12-22 23:59:59"}});             // the end day's last second
  struct Scope {
    const char* name;
    int id;
  } scopes[] = {{"device 1", 1}, {"area 3001", 3001}, {"all devices", 3000}};
  struct Filter {
    int classIndex, typeIndex;
    std::vector<int> device1, area3001, all;
  } filters[] = {
      // class index 0 all, 1 "Information" (value 1), 3 "Serious warning" (value 3);
      // type index 0 all, 1 communication, 2 device events.
      {0, 0, {8, 7, 2, 1}, {11, 8, 7, 4, 3, 2, 1}, {11, 8, 7, 6, 5, 4, 3, 2, 1}},
      {0, 1, {}, {11}, {11, 6, 5}},
      {0, 2, {8, 7, 2, 1}, {8, 7, 4, 3, 2, 1}, {8, 7, 4, 3, 2, 1}},
      {1, 0, {2}, {4, 2}, {6, 4, 2}},
      {1, 1, {}, {}, {6}},
      {1, 2, {2}, {4, 2}, {4, 2}},
      {3, 0, {}, {11, 3}, {11, 5, 3}},
      {3, 1, {}, {11}, {11, 5}},
      {3, 2, {}, {3}, {3}},
  };
  auto page = Page(1);
  ASSERT_EQ(page->ClassCombo()->itemData(1).toInt(), 1);
  ASSERT_EQ(page->ClassCombo()->itemData(3).toInt(), 3);
  for (const Filter& f : filters) {
    const std::vector<int>* expected[] = {&f.device1, &f.area3001, &f.all};
    for (int s = 0; s < 3; ++s) {
      page->ClassCombo()->setCurrentIndex(f.classIndex);
      page->TypeCombo()->setCurrentIndex(f.typeIndex);
      page->ShowDlgWindow(scopes[s].id, 5, 7);
      EXPECT_EQ(Ids(*page), *expected[s]) << scopes[s].name << ", class " << f.classIndex << ", type " << f.typeIndex;
      EXPECT_EQ(page->m_nRecordCount, int(expected[s]->size())) << scopes[s].name;
    }
  }
}

TEST_F(EventList, AScopeWithoutDevicesRunsNoQuery) {
  WriteMany(30);
  auto page = Page(1);
  ASSERT_EQ(page->m_nPageCount, 2);
  struct Case {
    const char* name;
    int id;
    bool emptyArray;
  } cases[] = {{"area without devices", 3003, false}, {"all devices of an empty array", 3000, true}};
  for (const Case& c : cases) {
    page->ShowDlgWindow(1, 5, 7);
    ASSERT_EQ(page->List()->topLevelItemCount(), 25);
    DeviceArray none;
    page->SetInfo(0, &areas_, c.emptyArray ? &none : &devices_);
    const int before = Opens();
    page->ShowDlgWindow(c.id, 5, 7);
    EXPECT_EQ(Opens(), before) << c.name;
    EXPECT_EQ(page->List()->topLevelItemCount(), 0) << c.name;
    EXPECT_EQ(page->m_strPageInfo, PageInfo(0, 0, 0)) << c.name;
    // Paging finds nothing, although the scope before had two pages.
    page->OnCommand(CHisEventDlg::IDC_BUTTON_NEXT);
    page->OnCommand(CHisEventDlg::IDC_BUTTON_LAST);
    EXPECT_EQ(Opens(), before) << c.name;
    EXPECT_EQ(page->List()->topLevelItemCount(), 0) << c.name;
    page->SetInfo(0, &areas_, &devices_);
  }
}

TEST_F(EventList, RowTexts) {
  ASSERT_EQ(Sql("INSERT INTO t_devsignalparam (ab_id, wd_id, s_use, s_name, s_warn, s_cancelwarn) VALUES "
                "(1, 975, 1, 'Door', 'Door open', 'Door closed'), (2, 975, 0, 'Smoke', 'Smoke', 'No smoke')"),
            "");
  Write({{1, 6, 1},
         {1, 6, 1, "2026-12-20 08:05:09", 1, 12, "2026-12-20 09:03:04", "new battery"},
         {1, 6, 0},
         {1, 975, 1},
         {1, 975, 0},
         {2, 975, 1},   // its board text is not in use
         {2, 975, 0},
         {1, 6, 1, "2026-12-20 10:00:00", 1, 99, "2026-12-20 10:01:00", "gone"}});  // operator removed since
  auto page = Page(3000);
  using Texts = std::vector<std::string>;
  const std::vector<Texts> expected = {
      {"UPS-A", "Mains failure", "Alarm", "2026-12-20 10:0:0", "Y", "", "2026-12-20 10:1:0", "gone"},
      {"UPS-B", "Input 5 normal", "Information", "2026-12-20 8:0:0", "", "", "", ""},
      {"UPS-B", "Input 5 alarm", "Warning", "2026-12-20 8:0:0", "N", "", "", ""},
      {"UPS-A", "Door closed", "Warning", "2026-12-20 8:0:0", "", "", "", ""},
      {"UPS-A", "Door open", "Warning", "2026-12-20 8:0:0", "N", "", "", ""},
      {"UPS-A", "Mains restored", "Information", "2026-12-20 8:0:0", "", "", "", ""},
      {"UPS-A", "Mains failure", "Alarm", "2026-12-20 8:5:9", "Y", "Night operator", "2026-12-20 9:3:4", "new battery"},
      {"UPS-A", "Mains failure", "Alarm", "2026-12-20 8:0:0", "N", "", "", ""},
  };
  ASSERT_EQ(page->List()->topLevelItemCount(), int(expected.size()));
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(Row(*page, int(r)), expected[r]) << "row " << r;
  // Each row's device and alarm, for the confirmation notice.
  EXPECT_EQ(page->m_arrRowKey[1], (975 << 16) | 2);
  EXPECT_EQ(page->m_arrRowKey[7], (6 << 16) | 1);
  EXPECT_EQ(page->GetSignalDesc(1, 975, 1), "Door open");
  EXPECT_EQ(page->GetSignalDesc(2, 975, 1), "");
}

TEST_F(EventList, TitleBandTexts) {
  struct Case {
    int id;
    std::string path, scope, devName;
  } cases[] = {
      {1, "-->Server room-->UPS-A", "Show all the records for the device", "UPS-A"},
      {3002, "-->Office", "Show all the records for the devices in the current area", ""},
      {3000, "All Devices", "Show all the history for all the devices", ""},
      {55, "", "Show all the records for the device", ""},  // not in the monitor's array
  };
  auto page = Page(1);
  for (const Case& c : cases) {
    page->ShowDlgWindow(c.id, 5, 7);
    EXPECT_EQ(page->m_strAreaPath, c.path) << c.id;
    EXPECT_EQ(page->m_strScope, c.scope) << c.id;
    EXPECT_EQ(page->m_strDevName, c.devName) << c.id;
  }
}

TEST_F(EventList, PagesOfTwentyFive) {
  struct Case {
    int events;
    int pages, rowsShown;
    bool next;
  } cases[] = {{0, 0, 0, false}, {25, 1, 25, false}, {26, 2, 25, true}};
  for (const Case& c : cases) {
    ASSERT_EQ(Sql("TRUNCATE TABLE t_eventlist"), "");
    WriteMany(c.events);
    auto page = Page(1);
    const int first = c.events > 0 ? 1 : 0;
    EXPECT_EQ(page->m_nPageCount, c.pages) << c.events;
    EXPECT_EQ(page->List()->topLevelItemCount(), c.rowsShown) << c.events;
    EXPECT_EQ(page->PageLabel()->text().toStdString(), PageInfo(first, c.pages, c.events)) << c.events;
    EXPECT_EQ(page->GotoEdit()->text().toStdString(), std::to_string(first)) << c.events;
    EXPECT_FALSE(page->Button(CHisEventDlg::IDC_BUTTON_FIRST)->isEnabled()) << c.events;
    EXPECT_FALSE(page->Button(CHisEventDlg::IDC_BUTTON_PRIOR)->isEnabled()) << c.events;
    EXPECT_EQ(page->Button(CHisEventDlg::IDC_BUTTON_NEXT)->isEnabled(), c.next) << c.events;
    EXPECT_EQ(page->Button(CHisEventDlg::IDC_BUTTON_LAST)->isEnabled(), c.next) << c.events;
  }
  // The second page of 26 holds the oldest event alone.
  auto page = Page(1);
  page->OnCommand(CHisEventDlg::IDC_BUTTON_NEXT);
  EXPECT_EQ(Ids(*page), std::vector<int>{1});
  EXPECT_EQ(page->PageLabel()->text().toStdString(), PageInfo(2, 2, 26));
  EXPECT_TRUE(page->Button(CHisEventDlg::IDC_BUTTON_PRIOR)->isEnabled());
  EXPECT_FALSE(page->Button(CHisEventDlg::IDC_BUTTON_NEXT)->isEnabled());
}

TEST_F(EventList, AnEventOfTwoDefinitionsIsListedTwice) {
  // Alarm 6 defined for the device's own type as well as for every type.
  ASSERT_EQ(Sql("INSERT INTO t_warndefine (wd_index, wd_id, ab_t_id, wd_name, wd_cancelname, wd_level, wd_cancellevel)"
                " VALUES (106, 6, 1, 'UPS mains failure', 'UPS mains restored', 4, 1)"),
            "");
  WriteMany(13);
  for (int scope : {1, 3000}) {
    auto page = Page(scope);
    EXPECT_EQ(page->m_nRecordCount, 26) << scope;
    std::vector<std::string> names;
    for (int r = 0; r < 25; ++r) names.push_back(Row(*page, r)[1]);
    page->OnCommand(CHisEventDlg::IDC_BUTTON_NEXT);
    ASSERT_EQ(page->List()->topLevelItemCount(), 1) << scope;
    names.push_back(Row(*page, 0)[1]);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Mains failure"), 13) << scope;
    EXPECT_EQ(std::count(names.begin(), names.end(), "UPS mains failure"), 13) << scope;
    EXPECT_EQ(Ids(*page), std::vector<int>{1}) << scope;
  }
}

TEST_F(EventList, PagingCommands) {
  WriteMany(60);  // pages: 60..36, 35..11, 10..1
  auto page = Page(1);
  struct Case {
    const char* what;
    int from;  // page shown before
    int id;
    const char* typed;
    int page;
    bool queries;
  } cases[] = {
      {"next", 1, CHisEventDlg::IDC_BUTTON_NEXT, nullptr, 2, true},
      {"last", 1, CHisEventDlg::IDC_BUTTON_LAST, nullptr, 3, true},
      {"next on the last", 3, CHisEventDlg::IDC_BUTTON_NEXT, nullptr, 3, false},
      {"prior", 3, CHisEventDlg::IDC_BUTTON_PRIOR, nullptr, 2, true},
      {"first", 3, CHisEventDlg::IDC_BUTTON_FIRST, nullptr, 1, true},
      {"first on the first", 1, CHisEventDlg::IDC_BUTTON_FIRST, nullptr, 1, false},
      {"go to 0", 2, CHisEventDlg::IDC_BUTTON_GOTO, "0", 1, true},
      {"go to -3", 3, CHisEventDlg::IDC_BUTTON_GOTO, "-3", 1, true},
      {"go to past the count", 1, CHisEventDlg::IDC_BUTTON_GOTO, "99", 3, true},
      {"go to the current page", 2, CHisEventDlg::IDC_BUTTON_GOTO, "2", 2, false},
      {"go to 2", 1, CHisEventDlg::IDC_BUTTON_GOTO, " 2 ", 2, true},
  };
  const std::vector<int> pages[] = {{}, Descending(60, 25), Descending(35, 25), Descending(10, 10)};
  for (const Case& c : cases) {
    page->GotoEdit()->setText(QString::number(c.from));
    page->OnCommand(CHisEventDlg::IDC_BUTTON_GOTO);
    ASSERT_EQ(page->m_nCurPage, c.from) << c.what;
    if (c.typed) page->GotoEdit()->setText(c.typed);
    const int before = Opens();
    page->OnCommand(c.id);
    EXPECT_EQ(Opens() > before, c.queries) << c.what;
    EXPECT_EQ(page->m_nCurPage, c.page) << c.what;
    EXPECT_EQ(Ids(*page), pages[c.page]) << c.what;
    EXPECT_EQ(page->GotoEdit()->text().toStdString(), std::to_string(c.page)) << c.what;
    EXPECT_EQ(page->PageLabel()->text().toStdString(), PageInfo(c.page, 3, 60)) << c.what;
  }
  EXPECT_TRUE(prompt_.Boxes().empty());

  // Text that is no number: the exchange message, and the page stays.
  page->GotoEdit()->setText("two");
  const int before = Opens();
  page->OnCommand(CHisEventDlg::IDC_BUTTON_GOTO);
  EXPECT_EQ(prompt_.Texts(), std::vector<std::string>{"Please enter an integer."});
  EXPECT_EQ(Opens(), before);
  EXPECT_EQ(page->m_nCurPage, 2);
}

TEST_F(EventList, AFailedPageQueryLeavesThePageShown) {
  WriteMany(60);
  auto page = Page(1);
  page->OnCommand(CHisEventDlg::IDC_BUTTON_NEXT);
  ASSERT_EQ(page->m_nCurPage, 2);
  ASSERT_EQ(Sql("ALTER TABLE t_eventlist RENAME COLUMN el_memo TO el_note"), "");
  page->OnCommand(CHisEventDlg::IDC_BUTTON_LAST);
  EXPECT_EQ(page->m_nCurPage, 2);
  EXPECT_EQ(page->GotoEdit()->text().toStdString(), "2");
  EXPECT_EQ(page->PageLabel()->text().toStdString(), PageInfo(2, 3, 60));
  EXPECT_EQ(Ids(*page), Descending(35, 25));
}

TEST_F(EventList, FilterQueriesOnlyAfterAChange) {
  WriteMany(3);
  auto page = Page(1);
  struct Step {
    const char* what;
    std::function<void()> change;
    bool queries;
  } steps[] = {
      {"nothing changed", [] {}, false},
      {"class changed", [&] { page->ClassCombo()->setCurrentIndex(2); }, true},
      {"pressed again", [] {}, false},
      {"type changed", [&] { page->TypeCombo()->setCurrentIndex(0); }, true},
      {"start picker closed", [&] { page->OnCloseupEventDtStart(); }, true},
      {"pressed again", [] {}, false},
      {"end picker closed", [&] { page->OnCloseupEventDtEnd(); }, true},
      {"a date changed without closing", [&] {
         page->EndPicker()->setDate(kEnd.addDays(1));
         page->OnDatetimechangeEnd();
       }, false},
  };
  for (const Step& s : steps) {
    s.change();
    const int before = Opens();
    page->OnButtonFilterEvent();
    EXPECT_EQ(Opens() > before, s.queries) << s.what;
  }
}

TEST_F(EventList, AStartAfterTheEndQueriesNothing) {
  WriteMany(3);
  auto page = Page(1);
  const std::string error = "Setting time error, the end time must be later than the Start time!";
  page->StartPicker()->setDate(kEnd.addDays(1));
  page->OnCloseupEventDtStart();
  EXPECT_FALSE(page->m_bStartChanged);
  int before = Opens();
  page->OnButtonFilterEvent();
  EXPECT_EQ(Opens(), before);
  EXPECT_EQ(prompt_.Texts(), (std::vector<std::string>{error, error}));
  EXPECT_EQ(page->List()->topLevelItemCount(), 3);  // the filter leaves the list

  // A scope change with that range: the list empties, the counters are 0.
  prompt_.Clear();
  page->ShowDlgWindow(1, 5, 7);
  EXPECT_EQ(prompt_.Texts(), std::vector<std::string>{error});
  EXPECT_EQ(page->List()->topLevelItemCount(), 0);
  EXPECT_EQ(page->m_strPageInfo, PageInfo(0, 0, 0));
  EXPECT_EQ(page->m_strQuery, "");
}

TEST_F(EventList, RightsFollowTheOperator) {
  auto page = Page(1, 0);
  for (int user : {0, 1, 12, 0}) {
    page->ChangUserID(user);
    EXPECT_EQ(page->Button(CHisEventDlg::IDC_BUTTON_AFFIRM)->isEnabled(), user >= 1) << user;
    EXPECT_EQ(page->Button(CHisEventDlg::IDC_BUTTON_CLEAR)->isEnabled(), user >= 1) << user;
    EXPECT_TRUE(page->Button(CHisEventDlg::IDC_BUTTON_EDUCE)->isEnabled());
    EXPECT_TRUE(page->Button(CHisEventDlg::IDC_BUTTON_PRINT)->isEnabled());
  }
}

TEST_F(EventList, FitsItsParentAndLaysOut) {
  QWidget view;
  view.resize(1000, 624);
  auto* page = new CHisEventDlg(&view);
  page->SetDB(&m_db);
  page->SetInfo(0, &areas_, &devices_);
  page->ShowDlgWindow(1, 5, 7);
  EXPECT_EQ(page->geometry(), QRect(0, 0, 1000, 600));
  EXPECT_EQ(page->List()->geometry(), QRect(0, 80, 1000, 470));
  EXPECT_EQ(page->Button(CHisEventDlg::IDC_BUTTON_AFFIRM)->geometry(), QRect(680, 560, 75, 20));
  EXPECT_EQ(page->Button(CHisEventDlg::IDC_BUTTON_PRINT)->geometry(), QRect(920, 560, 75, 20));
  EXPECT_EQ(page->Button(CHisEventDlg::IDC_BUTTON_GOTO)->geometry(), QRect(190, 570, 40, 20));
  EXPECT_EQ(page->GotoEdit()->geometry(), QRect(230, 570, 30, 20));
  EXPECT_EQ(page->List()->palette().color(QPalette::Text), QColor(85, 29, 88));
  // The view deletes its pages through their interface.
  delete static_cast<IHisEventPage*>(page);
}

TEST_F(EventList, Screenshot) {
  ASSERT_EQ(Sql("UPDATE t_ambrel SET ab_name = '机房 UPS-A' WHERE ab_id = 1;"
                "UPDATE t_ambrel SET ab_name = '办公室 UPS-B' WHERE ab_id = 2;"
                "UPDATE t_warndefine SET wd_name = '市电故障', wd_cancelname = '市电恢复' WHERE wd_id = 6;"
                "UPDATE t_warndefine SET wd_name = '电池电压低', wd_cancelname = '电池电压正常' WHERE wd_id = 20"),
            "");
  std::vector<Event> events;
  for (int i = 0; i < 30; ++i) {
    Event e{1 + i % 2, i % 3 == 0 ? 20 : 6, i % 4 == 3 ? 0 : 1};
    e.time = QDateTime(QDate(2026, 12, 20), QTime(7, 0)).addSecs(397 * i).toString("yyyy-MM-dd HH:mm:ss").toStdString();
    if (i % 5 == 1 && e.value == 1) {
      e.affirm = 1;
      e.u_id = 12;
      e.affirmTime = "2026-12-20 09:30:00";
      e.memo = "已派修：更换电池";
    }
    events.push_back(e);
  }
  Write(events);
  devices_[0].ab_name = "机房 UPS-A";
  QWidget view;
  view.resize(1000, 624);
  auto* page = new CHisEventDlg(&view);
  page->SetDB(&m_db);
  page->SetInfo(0, &areas_, &devices_);
  page->OnInitDialog();
  page->StartPicker()->setDate(kStart);
  page->EndPicker()->setDate(kEnd);
  page->ShowDlgWindow(3001, 5, 7);
  EXPECT_TRUE(wtest::SaveScreenshot(*page, "HisEventDlg"));
  delete static_cast<IHisEventPage*>(page);
}

}  // namespace
}  // namespace evtest
