// The view: its plug-in table from t_ambrel_type with real plug-in libraries, the
// modes of ShowDevView, user changes, the tab bars and the context menu.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QResizeEvent>
#include <QTabBar>
#include <filesystem>
#include <fstream>

#include "MonitorIds.h"
#include "TabBars.h"
#include "ViewRig.h"
#include "VxDB.h"
#include "WattloreSEView.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/Screenshot.h"

namespace {

using mtest::FakeAreaPage;
using mtest::FakeRecordPage;

class ViewTest : public wtest::ProgramFolderTest {
 protected:
  bool Connect(const wtest::TestDatabase& server, wtest::SchemaDatabase& db) {
    return cvx.Connect(db.Name().c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()) != 0;
  }
  // A test plug-in under the name the database gives (relative to the folder).
  void Install(const std::string& plug, const std::string& as) {
    std::filesystem::path to = folder_.File(as);
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(std::string(WATTLORE_TEST_PLUG_DIR) + "TestPlug" + plug + ".so", to);
  }
  std::vector<std::string> PlugLog() {
    std::vector<std::string> lines;
    std::ifstream in(folder_.File("plug.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void ClearPlugLog() { std::filesystem::remove(folder_.File("plug.log")); }
  static bool Loaded(const std::string& path) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
  }
  ViewLinks Links(bool withPages = true) {
    ViewLinks links;
    links.mainWnd = main.Handle();
    links.db = &cvx;
    links.areas = &areas;
    links.devices = &devices;
    links.points = &points;
    links.currentValues = &values;
    links.startDone = [this] { ++startDone; };
    links.execMenu = [this](QMenu* menu, QPoint) -> QAction* {
      shownMenu = menu;
      for (QAction* a : menu->actions())
        if (a->data().toUInt() == menuAnswer) return a;
      return nullptr;
    };
    if (withPages) {
      links.createAreaStatus = [this](QWidget* p) { return new FakeAreaPage(p, "area", &pages, "区域状态 Area status"); };
      links.createHistory = [this](QWidget* p) {
        return new FakeRecordPage<IHistoryPage>(p, "history", &pages, "历史记录 History records");
      };
      links.createHisEvent = [this](QWidget* p) {
        return new FakeRecordPage<IHisEventPage>(p, "event", &pages, "历史事件 History events");
      };
    } else {
      // Libraries that give no page.
      links.createAreaStatus = [](QWidget*) -> IAreaStatusPage* { return nullptr; };
      links.createHistory = [](QWidget*) -> IHistoryPage* { return nullptr; };
      links.createHisEvent = [](QWidget*) -> IHisEventPage* { return nullptr; };
    }
    return links;
  }

  wtest::AnsweringPrompt prompt;
  mtest::RecordingMainWnd main;
  CVxDB cvx;
  AreaArray areas;
  DeviceArray devices;
  TreePointMap points;
  CVxkDataGroup values;
  std::vector<std::string> pages;
  int startDone = 0;
  UINT menuAnswer = 0;
  QMenu* shownMenu = nullptr;
};

TEST(PlugLibraryPathTest, BareNamesOnly) {
  struct Case {
    const char* name;
    const char* path;  // null: refused
  } cases[] = {
      {"Wtx_UPS.dll", "/p/Wtx_UPS.so"},  {"Wtx_ThreeUPS.DLL", "/p/Wtx_ThreeUPS.so"}, {"Plain", "/p/Plain.so"},
      {"../x", nullptr},                 {"/tmp/x", nullptr},                        {"a\\b", nullptr},
      {"..Good.dll", nullptr},           {".dll", nullptr},                          {"", nullptr},
  };
  for (const Case& c : cases) {
    auto path = PlugLibraryPath("/p/", c.name);
    if (c.path)
      EXPECT_EQ(path.value_or("(refused)"), c.path) << c.name;
    else
      EXPECT_FALSE(path) << c.name;
  }
}

TEST_F(ViewTest, LoadTableKeepsGoodPlugInsAndClosesEveryOtherLibrary) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_EQ(db.Execute("update t_ambrel_type set ab_t_enable=0 where ab_t_id<>1;"
                       "insert into t_ambrel_type (ab_t_id, ab_t_name, ab_t_enable, ab_t_dllname) values "
                       "(-1,'n',1,'Wtx_UPS.dll'),(0,'z',1,'Wtx_UPS.dll'),(20,'i',1,'InitFail.dll'),"
                       "(21,'e',1,'NoExport.dll'),(22,'o',1,'NullObject.dll'),(23,'d',1,'..Good.dll'),"
                       "(24,'s',1,'sub/Good.dll'),(25,'b',1,'a\\\\b.dll'),(26,'h',1,'Shared.dll'),"
                       "(27,'h',1,'Shared.dll'),(30,'off',0,'Wtx_UPS.dll')"),
            "");
  ASSERT_TRUE(Connect(server, db));
  Install("Good", "Wtx_UPS.so");
  Install("InitFail", "InitFail.so");
  Install("NoExport", "NoExport.so");
  Install("NullObject", "NullObject.so");
  Install("Good", "..Good.so");     // would load if the name were taken as it is
  Install("Good", "sub/Good.so");
  Install("Good", "a\\b.so");
  Install("Shared", "Shared.so");
  values.Add(1, 0x00150001);
  values.Add(2, 0x00150002);

  CWattloreSEView view;
  view.resize(800, 500);
  view.OnInitialUpdate(Links());
  std::string f = folder_.Path();
  EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{
                                "Load Plug:" + f + "InitFail.so FAiled", "Load Plug:" + f + "NoExport.so FAiled",
                                "Load Plug:" + f + "NullObject.so FAiled", "Load Plug:" + f + "..Good.dll FAiled",
                                "Load Plug:" + f + "sub/Good.dll FAiled", "Load Plug:" + f + "a\\b.dll FAiled"}));
  for (const auto& box : prompt.Boxes()) {
    EXPECT_EQ(box.caption, "system information");
    EXPECT_EQ(box.type & 0xF0, static_cast<UINT>(MB_ICONEXCLAMATION));
  }
  // Skipped rows, refused names and the disabled row never reach a library.
  EXPECT_EQ(PlugLog(), (std::vector<std::string>{
                           "Good Create", "Good Init 1 view", "Good Resize", "Good SetData 2",
                           "InitFail Create", "InitFail Init 20 view", "InitFail Release",
                           "NullObject Create",
                           "Shared Create", "Shared Init 26 view", "Shared Resize", "Shared SetData 2",
                           "Shared Create", "Shared Init 27 view", "Shared Resize", "Shared SetData 2"}));
  EXPECT_EQ(values.GetSize(), 2);
  EXPECT_EQ(startDone, 1);
  ASSERT_EQ(view.m_arrPlug.size(), 3u);
  EXPECT_EQ(view.m_arrPlug[0].nTypeID, 1);
  EXPECT_EQ(view.m_arrPlug[1].nTypeID, 26);
  EXPECT_EQ(view.m_arrPlug[2].nTypeID, 27);
  EXPECT_EQ(view.m_arrPlug[1].pObj, view.m_arrPlug[2].pObj);  // one shared, counted object
  EXPECT_TRUE(Loaded(f + "Wtx_UPS.so"));
  EXPECT_TRUE(Loaded(f + "Shared.so"));
  for (const char* closed : {"InitFail.so", "NoExport.so", "NullObject.so"}) EXPECT_FALSE(Loaded(f + closed)) << closed;
  for (const char* never : {"..Good.so", "sub/Good.so", "a\\b.so"}) EXPECT_FALSE(Loaded(f + never)) << never;

  // The pages got the frame's records; the size rule reaches every plug-in.
  EXPECT_EQ(pages, (std::vector<std::string>{"area SetDB 1", "area SetInfo 3000 1 1 1", "history SetDB 1",
                                             "history SetInfo 3000 1 1", "event SetDB 1", "event SetInfo 0 1 1"}));
  ClearPlugLog();
  view.resize(640, 400);
  QResizeEvent resized(QSize(640, 400), QSize(800, 500));  // a hidden widget gets it on show
  QCoreApplication::sendEvent(&view, &resized);
  EXPECT_EQ(PlugLog(), (std::vector<std::string>{"Good Resize", "Shared Resize", "Shared Resize"}));
  EXPECT_EQ(view.m_pAreaStatusDlg->Widget()->geometry(), QRect(0, 0, 640, 376));
  EXPECT_EQ(view.m_pDevTab->geometry(), QRect(0, 376, 640, 24));

  // The end: one Release per entry in table order; the shared object goes with the last.
  ClearPlugLog();
  view.OnDestroy();
  EXPECT_EQ(PlugLog(), (std::vector<std::string>{"Good Release", "Shared Release", "Shared Release"}));
  EXPECT_TRUE(view.m_arrPlug.empty());
  EXPECT_EQ(view.m_pAreaStatusDlg, nullptr);
  EXPECT_EQ(view.m_pDevTab, nullptr);
}

TEST_F(ViewTest, WithoutDatabaseOrMainWindowTheViewStaysEmpty) {
  for (bool noDb : {true, false}) {
    CWattloreSEView view;
    ViewLinks links = Links();
    if (noDb)
      links.db = nullptr;
    else
      links.mainWnd = nullptr;
    view.OnInitialUpdate(links);
    EXPECT_EQ(view.m_pDevTab, nullptr);
    EXPECT_EQ(view.m_pAreaStatusDlg, nullptr);
    view.ShowDevView(5, -13, 1, 1, 1);
    view.ShowDevView(0, -30, 1, 0, 2);
    view.ChangeUserID(1);
    view.UpdateStatusItem(5, 4);
    EXPECT_TRUE(pages.empty());
    EXPECT_TRUE(prompt.Boxes().empty());
    EXPECT_EQ(startDone, 0);
  }
}

TEST_F(ViewTest, FailedQueryIsShownAndLoadsNothing) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_EQ(db.Execute("drop table t_ambrel_type"), "");
  ASSERT_TRUE(Connect(server, db));
  CWattloreSEView view;
  view.OnInitialUpdate(Links());
  EXPECT_EQ(prompt.Texts(), std::vector<std::string>{
                                "pDB->Open(select ab_t_id,ab_t_dllname from t_ambrel_type where ab_t_id>0 and "
                                "ab_t_enable=1 order by ab_t_id)----->Fail!"});
  EXPECT_TRUE(view.m_arrPlug.empty());
  EXPECT_EQ(startDone, 0);  // the frame closes the splash itself
  EXPECT_NE(view.m_pAreaStatusDlg, nullptr);  // the pages work without plug-ins
}

TEST_F(ViewTest, PlugInWithoutStatusPageGetsNoMessages) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_EQ(db.Execute("update t_ambrel_type set ab_t_enable=0"), "");
  ASSERT_TRUE(Connect(server, db));
  Install("NoStatus", "NoStatus.so");
  CWattloreSEView view;
  view.OnInitialUpdate(Links());
  ASSERT_TRUE(view.LoadPlug(10, folder_.File("NoStatus.so")));
  ClearPlugLog();
  for (int mode : {-18, -19, -20}) view.ShowDevView(5, mode, 1, 10, 0);
  view.ChangeUserID(3);
  EXPECT_TRUE(PlugLog().empty());
  EXPECT_FALSE(view.LoadPlug(11, folder_.File("Missing.so")));
}

class ViewModesTest : public ViewTest {
 protected:
  void Start(const wtest::TestDatabase& server, wtest::SchemaDatabase& db, bool withPages = true) {
    ASSERT_EQ(db.Execute("update t_ambrel_type set ab_t_enable=(ab_t_id=1)"), "");
    ASSERT_TRUE(Connect(server, db));
    Install("Good", "Wtx_UPS.so");
    view = std::make_unique<CWattloreSEView>();
    view->resize(800, 500);
    view->OnInitialUpdate(Links(withPages));
    ASSERT_EQ(view->m_arrPlug.size(), 1u);
    pages.clear();
    ClearPlugLog();
  }
  std::unique_ptr<CWattloreSEView> view;
};

TEST_F(ViewModesTest, EveryModeOfShowDevView) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Start(server, db);
  const std::string hide = "Good Show 1 2 3000 0 0";
  struct Case {
    int sel, mode, type, view;
    std::vector<std::string> plug, pages, boxes;
    int devTab, areaTab;  // 1 shown, 0 hidden, -1 as before
    int curTab = -1;      // of the bar shown
  } cases[] = {
      // A type without a plug-in hides everything but still switches the bars.
      {5, -13, 7, 1, {hide}, {}, {}, 1, 0},
      {5, -13, 1, 2, {"Good Show 1 2 5 0 0", "Good Show 1 2 5 2 5"}, {}, {}, 1, 0, 1},
      {3000, -10, 0, 0, {"Good Show 1 2 5 0 0"}, {"area ShowDlgWindow 3000 5 2"}, {}, 0, 1, 0},
      {3001, -11, 0, 0, {"Good Show 1 2 3000 0 0"}, {"event ShowDlgWindow 3001 5 2"}, {}, 0, 1, 1},
      {5, -14, 0, 0, {"Good Show 1 2 3001 0 0"}, {"history ShowDlgWindow 5 5 2"}, {}, 1, 0, 4},
      {5, -11, 0, 0, {"Good Show 1 2 5 0 0"}, {"event ShowDlgWindow 5 5 2"}, {}, 1, 0, 5},
      {0, -12, 0, 0, {"Good Show 1 2 5 0 0"}, {}, {}, -1, -1},
      {0, -30, 0, 2, {}, {}, {"Please select the mode before you operating"}, -1, -1},
      {0, -30, 0, 3, {}, {}, {"Please select the mode before you operating"}, -1, -1},
      {0, -30, 0, 5, {}, {}, {"Please select the mode before you operating"}, -1, -1},
      {0, -30, 0, 6, {}, {}, {"Please select the mode before you operating"}, -1, -1},
      {0, -30, 0, 1, {}, {"area ManagerAreaORDev 0 1"}, {}, -1, -1},
      {0, -30, 0, 4, {}, {"area ManagerAreaORDev 0 4"}, {}, -1, -1},
      {7, -30, 0, 3, {}, {"area ManagerAreaORDev 7 3"}, {}, -1, -1},
      {-11, -31, 0, 0, {}, {"event DataPrint"}, {}, -1, -1},
      {-14, -31, 0, 0, {}, {"history DataPrint"}, {}, -1, -1},
      {-12, -31, 0, 0, {}, {}, {}, -1, -1},
      {5, -18, 1, 0, {"Good Message 9104 0 0"}, {}, {}, -1, -1},
      {5, -19, 1, 0, {"Good Message 9114 0 0"}, {}, {}, -1, -1},
      {5, -20, 1, 0, {"Good Message 9094 0 0"}, {}, {}, -1, -1},
      {5, -20, 7, 0, {}, {}, {}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sel) + " mode " + std::to_string(c.mode) + " view " + std::to_string(c.view));
    bool devBefore = !view->m_pDevTab->isHidden(), areaBefore = !view->m_pAreaTab->isHidden();
    view->ShowDevView(c.sel, c.mode, 2, c.type, c.view);
    EXPECT_EQ(PlugLog(), c.plug);
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(prompt.Texts(), c.boxes);
    EXPECT_EQ(!view->m_pDevTab->isHidden(), c.devTab < 0 ? devBefore : c.devTab == 1);
    EXPECT_EQ(!view->m_pAreaTab->isHidden(), c.areaTab < 0 ? areaBefore : c.areaTab == 1);
    if (c.curTab >= 0) {
      EXPECT_EQ((c.devTab == 1 ? static_cast<CTabBarDlg*>(view->m_pDevTab) : view->m_pAreaTab)->CurTab(), c.curTab);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Showing a page or a bar never sends a command.
    EXPECT_TRUE(main.commands.empty());
    ClearPlugLog();
    pages.clear();
    prompt.Clear();
  }
  // Only the page made visible last is shown.
  EXPECT_TRUE(view->m_pHisEventDlg->Widget()->isHidden());
  view->ShowDevView(3000, -10, 0, 0, 0);
  EXPECT_EQ(view->m_pCurPage, view->m_pAreaStatusDlg->Widget());
  view->ShowDevView(5, -14, 0, 0, 0);
  EXPECT_TRUE(view->m_pAreaStatusDlg->Widget()->isHidden());
  EXPECT_FALSE(view->m_pHistoryDlg->Widget()->isHidden());
}

TEST_F(ViewModesTest, MissingPagesShowNothing) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Start(server, db, false);
  for (int mode : {-10, -11, -14}) {
    view->ShowDevView(3000, mode, 0, 0, 0);
    EXPECT_EQ(view->m_pCurPage, nullptr);
  }
  view->ShowDevView(-11, -31, 0, 0, 0);
  view->ShowDevView(0, -30, 0, 0, 1);
  view->ChangeUserID(3);
  view->UpdateStatusItem(5, 4);
  EXPECT_TRUE(prompt.Boxes().empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ViewModesTest, UserChangeTellsTheFirstVisiblePageAndEveryPlugIn) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Start(server, db);
  view->ShowDevView(5, -14, 0, 0, 0);
  pages.clear();
  ClearPlugLog();
  view->ChangeUserID(7);
  EXPECT_EQ(pages, std::vector<std::string>{"history ChangUserID 7"});
  EXPECT_EQ(PlugLog(), std::vector<std::string>{"Good Message 9104 1 7"});

  view->ShowDevView(3000, -10, 0, 0, 0);
  pages.clear();
  view->ChangeUserID(0);
  EXPECT_EQ(pages, std::vector<std::string>{"area ChaneUserID 0"});

  // Device changes: -2 to the plug-ins of the type, -1 to all; state updates to the page.
  ClearPlugLog();
  view->NotifyPlugDevice(5, 1, 0);
  view->NotifyPlugDevice(6, 7, 0);
  view->NotifyPlugDevice(8, 7, 2);
  view->NotifyPlugDevice(9, 1, 1);
  EXPECT_EQ(PlugLog(), (std::vector<std::string>{"Good OnDeviceChange 5 -2", "Good OnDeviceChange 8 -1"}));
  pages.clear();
  view->UpdateStatusItem(5, 4);
  EXPECT_EQ(pages, std::vector<std::string>{"area UpdateItem 5 4"});
}

TEST_F(ViewModesTest, TabsAndContextMenuSendCommandsToTheMainWindow) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Start(server, db);
  view->ShowDevView(5, -13, 0, 1, 1);
  view->m_pDevTab->SetCurTab(3);
  view->m_pAreaTab->SetCurTab(1);
  EXPECT_TRUE(main.commands.empty());
  struct Case {
    CTabBarDlg* bar;
    int tab;
    WPARAM command;
  } cases[] = {
      {view->m_pDevTab, 0, ID_VIEW_STATUS},    {view->m_pDevTab, 1, ID_VIEW_CURVE},
      {view->m_pDevTab, 2, ID_VIEW_LIST},      {view->m_pDevTab, 3, ID_VIEW_INFO},
      {view->m_pDevTab, 4, ID_REC_HISRECORD},  {view->m_pDevTab, 5, ID_REC_HISEVENT},
      {view->m_pAreaTab, 0, ID_VIEW_AREASTATUS}, {view->m_pAreaTab, 1, ID_REC_HISEVENT},
  };
  for (const Case& c : cases) {
    main.commands.clear();
    c.bar->SetCurTab(c.tab == 0 ? 1 : 0);
    c.bar->TabControl()->setCurrentIndex(c.tab);  // as a click does
    EXPECT_EQ(main.commands, (std::vector<std::pair<WPARAM, LPARAM>>{{c.command, 0}})) << c.tab;
  }
  EXPECT_EQ(view->m_pDevTab->TabControl()->tabText(4), "History Record");

  // The device menu: only below 3000; a chosen item goes to the main window.
  main.commands.clear();
  menuAnswer = ID_VIEW_INFO;
  view->OnContextMenu(QPoint(10, 10));
  ASSERT_NE(shownMenu, nullptr);
  EXPECT_EQ(main.commands, (std::vector<std::pair<WPARAM, LPARAM>>{{ID_VIEW_INFO, 0}}));
  std::vector<UINT> ids;
  for (QAction* a : shownMenu->actions()) ids.push_back(a->data().toUInt());
  EXPECT_EQ(ids, (std::vector<UINT>{ID_VIEW_STATUS, ID_VIEW_CURVE, ID_VIEW_LIST, ID_VIEW_INFO, 0, ID_REC_HISRECORD,
                                    ID_REC_HISEVENT}));
  view->ShowDevView(3000, -10, 0, 0, 0);
  shownMenu = nullptr;
  main.commands.clear();
  SendMessage(view->Handle(), WM_CONTEXTMENU, 0, 0);  // from a plug-in's container
  EXPECT_EQ(shownMenu, nullptr);
  SendMessage(view->Handle(), WM_COMMAND, ID_VIEW_CURVE, 9);
  EXPECT_EQ(main.commands, (std::vector<std::pair<WPARAM, LPARAM>>{{ID_VIEW_CURVE, 9}}));
}

TEST_F(ViewModesTest, Screenshot) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Start(server, db);
  // Both bars: the area bar under the area page, the device bar under a device's history.
  QWidget both;
  both.resize(1000, 300);
  view->setParent(&both);
  view->setGeometry(0, 0, 495, 300);
  view->ShowDevView(3001, -11, 0, 0, 0);
  CWattloreSEView second(&both);
  second.setGeometry(505, 0, 495, 300);
  ViewLinks links = Links();
  second.OnInitialUpdate(links);
  second.ShowDevView(5, -14, 0, 0, 0);
  EXPECT_TRUE(wtest::SaveScreenshot(both, "MonitorView"));
  second.OnDestroy();
  view->OnDestroy();
  view->setParent(nullptr);
}

}  // namespace
