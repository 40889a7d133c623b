// The frame's command table: enabling, rights, views, selections, print, tips.
#include "CommandRig.h"
#include "ISysConfigDialog.h"
#include "VxTranslate/VxTranslate.h"

namespace {

using mtest::CommandTest;

constexpr int kUser = 1;

// The settings dialog as the frame sees it: what it was given and whether it ran.
struct FakeSysConfig : ISysConfigDialog {
  explicit FakeSysConfig(std::vector<std::string>* log) : log_(log) {}
  void SetDB(CVxDB* db) override { log_->push_back(db ? "SetDB" : "SetDB null"); }
  int DoModal() override {
    log_->push_back("DoModal");
    return IDOK;
  }
  std::vector<std::string>* log_;
};

class FrameCommandsTest : public CommandTest {
 protected:
  void UseFakeSysConfig() {
    frame->SetSysConfigFactory([this]() -> ISysConfigDialog* {
      sysConfig.push_back("Create");
      return new FakeSysConfig(&sysConfig);
    });
  }
  std::vector<std::string> sysConfig;
};

// 'L' logged in, 'A' logged in with an area, 'D' logged in with a device, 'n' no
// device, 'd' a device, '1' always, '0' never.
struct Rule {
  UINT id;
  char rule;
};
const Rule kRules[] = {
    {ID_SYS_SETTING, 'L'},     {ID_SERVER_CRISIS, 'L'}, {ID_CLIENT_CRISIS, 'L'}, {ID_SYS_PASSWORD, 'L'},
    {ID_DEV_ADD, 'L'},         {ID_AREA_ADD, 'L'},      {ID_AREA_MODIFY, 'A'},   {ID_AREA_DELETE, 'A'},
    {ID_DEV_MODIFY, 'D'},      {ID_DEV_DELETE, 'D'},    {ID_CTRL_TESTING, 'D'},  {ID_CTRL_TURNOFF, 'D'},
    {ID_CTRL_SIGNAL, 'D'},     {ID_VIEW_AREASTATUS, 'n'}, {ID_VIEW_STATUS, 'd'}, {ID_VIEW_CURVE, 'd'},
    {ID_VIEW_LIST, 'd'},       {ID_VIEW_INFO, 'd'},     {ID_REC_HISRECORD, 'd'}, {ID_SYS_LOGIN, '1'},
    {ID_REC_HISEVENT, '1'},    {ID_VIEW_SUPERIOR, '1'}, {ID_HELP_UPDATE, '1'},   {ID_TRAY_SAVEDFILES, '1'},
    {ID_REC_SYSLOG, '1'},      {ID_TRAY_STATUS, '1'},   {ID_APP_ABOUT, '1'},     {ID_APP_EXIT, '1'},
    {ID_SHOW_TIPS, '1'},       {ID_HELP_TOPICS, '0'},
};

bool Expected(char rule, bool logged, char kind) {
  switch (rule) {
    case 'L': return logged;
    case 'A': return logged && kind == 'a';
    case 'D': return logged && kind == 'd';
    case 'n': return kind != 'd';
    case 'd': return kind == 'd';
    case '1': return true;
    default: return false;
  }
}

TEST_F(FrameCommandsTest, ItemsFollowTheLoginAndTheSelection) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  StartFrame(server, db, "[envi_signal]\r\nsignal_exe=1\r\n");
  struct {
    int id, type;
    char kind;
  } selections[] = {{3000, 0, 'r'}, {3001, 0, 'a'}, {1, 1, 'd'}};
  for (bool logged : {false, true}) {
    if (logged) LogIn();
    for (const auto& s : selections) {
      Select(s.id, s.type);
      ASSERT_EQ(frame->SelectedKind(), s.kind);
      for (const Rule& r : kRules) {
        SCOPED_TRACE(std::to_string(r.id) + (logged ? " logged in, " : " nobody, ") + s.kind);
        bool want = Expected(r.rule, logged, s.kind);
        EXPECT_EQ(frame->IsCommandEnabled(r.id), want);
        std::vector<QAction*> items = Actions(r.id);
        EXPECT_FALSE(items.empty()) << "no item shows the command";
        for (QAction* a : items) EXPECT_EQ(a->isEnabled(), want) << a->text().toStdString();
      }
    }
  }
  // The login item changes with the login, by its id.
  ASSERT_EQ(Actions(ID_SYS_LOGIN).size(), 2u);  // menu and tool bar
  EXPECT_EQ(Actions(ID_SYS_LOGIN)[0]->text(), "logout");
}

TEST_F(FrameCommandsTest, CommandsOfAnOperatorAreRefusedWhileNobodyIsLoggedIn) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  StartFrame(server, db, "[envi_signal]\r\nsignal_exe=1\r\n");
  UseFakeSysConfig();
  // From a library or a plug-in, whatever the menus show.
  Select(1, 1);
  for (UINT id : {ID_SYS_SETTING, ID_DEV_MODIFY, ID_DEV_ADD, ID_CTRL_TESTING, ID_CTRL_TURNOFF, ID_CTRL_SIGNAL,
                  ID_SYS_PASSWORD, ID_CLIENT_CRISIS, ID_SERVER_CRISIS}) {
    WhenModal(CloseDialog);
    EXPECT_TRUE(SendMessage(frame->Handle(), WM_COMMAND, id, 0)) << id;
    wtest::SpinUntil([] { return false; }, 30);
  }
  EXPECT_TRUE(sysConfig.empty());
  EXPECT_TRUE(view.shows.empty());
  EXPECT_EQ(met, std::vector<std::string>(9, ""));

  LogIn();
  // A logged-in operator still needs the right kind of item.
  SendMessage(frame->Handle(), WM_COMMAND, ID_AREA_MODIFY, 0);
  EXPECT_TRUE(view.shows.empty());
  SendMessage(frame->Handle(), WM_COMMAND, ID_DEV_MODIFY, 0);
  EXPECT_EQ(view.shows, std::vector<std::string>{"1,-30,1,1,2"});
  SendMessage(frame->Handle(), WM_COMMAND, ID_SYS_SETTING, 0);
  EXPECT_EQ(sysConfig, (std::vector<std::string>{"Create", "SetDB", "DoModal"}));
  // Without the settings library nothing opens.
  frame->SetSysConfigFactory([] { return nullptr; });
  EXPECT_TRUE(frame->OnCommand(ID_SYS_SETTING, 0));
}

struct CommandCase {
  const char* name;
  int selId, selType;  // selected before the command
  WPARAM wParam;
  LPARAM lParam;
  const char* show;  // the view's call, "" for none
  int mode, page;    // view mode and plug-in page afterwards
  UINT button;       // the view button afterwards
  int cur;           // the current item afterwards
};

class CommandTableTest : public FrameCommandsTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTableTest, CommandGivesItsViewCall) {
  const CommandCase& c = GetParam();
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  StartFrame(server, db, "[envi_signal]\r\nsignal_exe=1\r\n");
  LogIn();
  Select(c.selId, c.selType);
  view.shows.clear();
  tree.selected.clear();
  SendMessage(frame->Handle(), WM_COMMAND, c.wParam, c.lParam);
  EXPECT_EQ(view.shows, *c.show ? std::vector<std::string>{c.show} : std::vector<std::string>{});
  EXPECT_EQ(frame->ViewMode(), c.mode);
  EXPECT_EQ(frame->PlugPage(), c.page);
  EXPECT_EQ(frame->ViewButton(), c.button);
  EXPECT_EQ(frame->CurrentID(), c.cur);
  // Only the view button is shown pressed (the charts have none on the tool bar).
  std::vector<UINT> pressed = PressedButtons();
  if (c.button == ID_VIEW_AREASTATUS || c.button == ID_REC_HISEVENT || c.button == ID_REC_HISRECORD)
    EXPECT_EQ(pressed, std::vector<UINT>{c.button});
  else
    EXPECT_TRUE(pressed.empty());
  // A page's command selects its device in the tree too.
  if ((c.wParam >> 16) == 2) {
    EXPECT_EQ(tree.selected, std::vector<int>{c.cur});
  }
}

// The tree's start left the area status of all devices (mode -10, button 32804).
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandTableTest,
    ::testing::Values(
        CommandCase{"AddDevice", 3001, 0, ID_DEV_ADD, 0, "3001,-30,1,0,1", -10, 1, ID_VIEW_AREASTATUS, 3001},
        CommandCase{"ModifyDevice", 1, 1, ID_DEV_MODIFY, 0, "1,-30,1,1,2", -10, 1, ID_VIEW_AREASTATUS, 1},
        CommandCase{"DeleteDevice", 3, 12, ID_DEV_DELETE, 0, "3,-30,1,12,3", -10, 1, ID_VIEW_AREASTATUS, 3},
        CommandCase{"AddArea", 3000, 0, ID_AREA_ADD, 0, "3000,-30,1,0,4", -10, 1, ID_VIEW_AREASTATUS, 3000},
        CommandCase{"ModifyArea", 3002, 0, ID_AREA_MODIFY, 0, "3002,-30,1,0,5", -10, 1, ID_VIEW_AREASTATUS, 3002},
        CommandCase{"DeleteArea", 3002, 0, ID_AREA_DELETE, 0, "3002,-30,1,0,6", -10, 1, ID_VIEW_AREASTATUS, 3002},
        CommandCase{"Testing", 1, 1, ID_CTRL_TESTING, 0, "1,-18,1,1,0", -10, 1, ID_VIEW_AREASTATUS, 1},
        CommandCase{"TurnOff", 1, 1, ID_CTRL_TURNOFF, 0, "1,-19,1,1,0", -10, 1, ID_VIEW_AREASTATUS, 1},
        CommandCase{"SignalBoard", 1, 1, ID_CTRL_SIGNAL, 0, "1,-20,1,1,0", -10, 1, ID_VIEW_AREASTATUS, 1},
        CommandCase{"AreaStatus", 3001, 0, ID_VIEW_AREASTATUS, 0, "3001,-10,1,0,0", -10, 1, ID_VIEW_AREASTATUS, 3001},
        CommandCase{"StatusChart", 1, 1, ID_VIEW_STATUS, 0, "1,-13,1,1,1", -13, 1, ID_VIEW_STATUS, 1},
        CommandCase{"OpenFromAreaPage", 3001, 0, 0x2FFFE, (12 << 16) | 3, "3,-13,1,12,1", -13, 1, ID_VIEW_STATUS, 3},
        CommandCase{"CurveChart", 1, 1, ID_VIEW_CURVE, 0, "1,-13,1,1,2", -13, 2, ID_VIEW_CURVE, 1},
        CommandCase{"ListChart", 1, 1, ID_VIEW_LIST, 0, "1,-13,1,1,3", -13, 3, ID_VIEW_LIST, 1},
        CommandCase{"Information", 1, 1, ID_VIEW_INFO, 0, "1,-13,1,1,4", -13, 4, ID_VIEW_INFO, 1},
        CommandCase{"HistoryEvent", 3001, 0, ID_REC_HISEVENT, 0, "3001,-11,1,0,0", -11, 1, ID_REC_HISEVENT, 3001},
        CommandCase{"EventsFromAreaPage", 3001, 0, 0x2FFFB, (1 << 16) | 1, "1,-11,1,0,0", -11, 1, ID_REC_HISEVENT, 1},
        CommandCase{"HistoryRecord", 1, 1, ID_REC_HISRECORD, 0, "1,-14,1,0,0", -14, 1, ID_REC_HISRECORD, 1},
        CommandCase{"RecordsFromAreaPage", 3001, 0, 0x2FFFC, (1 << 16) | 1, "1,-14,1,0,0", -14, 1, ID_REC_HISRECORD, 1},
        // Outside the table: nothing.
        CommandCase{"UnknownCommand", 1, 1, 4242, 0, "", -10, 1, ID_VIEW_AREASTATUS, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameCommandsTest, CtrlPPrintsOnlyAHistoryPage) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  StartFrame(server, db);
  QAction* print = nullptr;
  for (QAction* a : frame->actions())
    if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_P)) print = a;
  ASSERT_NE(print, nullptr);
  Select(1, 1);
  struct {
    UINT view;
    const char* printed;
  } cases[] = {{ID_REC_HISEVENT, "-11,-31,0,1,0"}, {ID_REC_HISRECORD, "-14,-31,0,1,0"}, {ID_VIEW_AREASTATUS, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    frame->OnCommand(c.view, 0);
    view.shows.clear();
    print->trigger();
    EXPECT_EQ(view.shows, *c.printed ? std::vector<std::string>{c.printed} : std::vector<std::string>{});
  }
}

struct TreeCase {
  const char* name;
  UINT viewBefore;  // view command run on the start item first (0: none)
  int startId, startType;
  WPARAM wParam;  // 0xFFFD with the notification code
  int id, type;
  const char* show;
  int mode;
  UINT button;
  char kind;
  int selType;
};

class TreeSelectTest : public FrameCommandsTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(TreeSelectTest, TreeSelectionFollowsTheViewMode) {
  const TreeCase& c = GetParam();
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  StartFrame(server, db);
  Select(c.startId, c.startType);
  if (c.viewBefore) frame->OnCommand(c.viewBefore, 0);
  int modeBefore = frame->ViewMode();
  view.shows.clear();
  frame->OnCommand(c.wParam, (c.type << 16) | c.id);
  EXPECT_EQ(view.shows, *c.show ? std::vector<std::string>{c.show} : std::vector<std::string>{});
  EXPECT_EQ(frame->ViewMode(), c.mode ? c.mode : modeBefore);
  EXPECT_EQ(frame->ViewButton(), c.button);
  EXPECT_EQ(frame->SelectedKind(), c.kind);
  EXPECT_EQ(frame->SelectedType(), c.selType);
  EXPECT_EQ(frame->CurrentID(), c.id);
  EXPECT_EQ(frame->SelectedID(), frame->CurrentID());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TreeSelectTest,
    ::testing::Values(
        // The current item again: only its type is taken.
        TreeCase{"CurrentItemOnlyTakesTheType", ID_VIEW_STATUS, 1, 1, 0xFFFD, 1, 9, "", 0, ID_VIEW_STATUS, 'd', 9},
        TreeCase{"SelectOnlyChangesNoView", ID_VIEW_AREASTATUS, 3001, 0, 0x2FFFD, 3, 12, "", 0, ID_VIEW_AREASTATUS,
                 'd', 12},
        TreeCase{"DeviceInAreaStatusOpensItsStatusChart", ID_VIEW_AREASTATUS, 3001, 0, 0xFFFD, 3, 12, "3,-13,0,12,1",
                 -13, ID_VIEW_STATUS, 'd', 12},
        TreeCase{"DeviceKeepsTheHistoryEvents", ID_REC_HISEVENT, 3001, 0, 0xFFFD, 1, 1, "1,-11,0,1,1", -11,
                 ID_REC_HISEVENT, 'd', 1},
        TreeCase{"DeviceKeepsTheChartPage", ID_VIEW_LIST, 1, 1, 0xFFFD, 3, 12, "3,-13,0,12,3", -13, ID_VIEW_LIST, 'd',
                 12},
        TreeCase{"AreaFromAChartShowsTheAreaStatus", ID_VIEW_CURVE, 1, 1, 0xFFFD, 3002, 0, "3002,-10,0,0,0", -10,
                 ID_VIEW_AREASTATUS, 'a', 0},
        TreeCase{"AreaFromHistoryRecordsShowsTheAreaStatus", ID_REC_HISRECORD, 1, 1, 0xFFFD, 3000, 0,
                 "3000,-10,0,0,0", -10, ID_VIEW_AREASTATUS, 'r', 0},
        TreeCase{"AreaKeepsTheHistoryEvents", ID_REC_HISEVENT, 1, 1, 0xFFFD, 3001, 0, "3001,-11,0,0,1", -11,
                 ID_REC_HISEVENT, 'a', 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameCommandsTest, SuperiorGoesOneLevelUp) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  StartFrame(server, db);
  struct {
    int from, type;
    UINT viewBefore;
    const char* show;
    int to, mode;
  } cases[] = {
      {1, 1, ID_VIEW_STATUS, "3001,-10,0,0,0", 3001, -10},    // device 1 is in the server room
      {3, 12, ID_REC_HISRECORD, "3002,-10,0,0,0", 3002, -10},  // device 3 in the office
      {3, 12, ID_REC_HISEVENT, "3002,-11,0,0,0", 3002, -11},
      {3001, 0, ID_REC_HISEVENT, "3000,-11,0,0,0", 3000, -11},
      {3000, 0, ID_VIEW_AREASTATUS, "", 3000, -10},  // the root has none
      {9, 1, ID_VIEW_AREASTATUS, "", 9, -10},        // a device without a record has none either
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    Select(c.from, c.type);
    frame->OnCommand(c.viewBefore, 0);
    view.shows.clear();
    tree.selected.clear();
    frame->OnCommand(ID_VIEW_SUPERIOR, 0);
    EXPECT_EQ(view.shows, *c.show ? std::vector<std::string>{c.show} : std::vector<std::string>{});
    EXPECT_EQ(frame->CurrentID(), c.to);
    EXPECT_EQ(frame->SelectedID(), c.to);
    EXPECT_EQ(frame->SelectedKind(), c.to == 3000 ? 'r' : c.to > 3000 ? 'a' : 'd');
    EXPECT_EQ(frame->ViewMode(), c.mode);
    EXPECT_EQ(tree.selected, *c.show ? std::vector<int>{c.to} : std::vector<int>{});
  }
}

TEST_F(FrameCommandsTest, LoginAndLogoutReachTheViewAndTheTree) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  StartFrame(server, db);
  LogIn();
  EXPECT_EQ(view.users, std::vector<int>{kUser});
  EXPECT_EQ(tree.menus, std::vector<int>{kUser});
  EXPECT_TRUE(frame->IsCommandEnabled(ID_SYS_SETTING));
  // Cancel keeps the operator.
  prompt.Answer(IDCANCEL);
  frame->OnCommand(ID_SYS_LOGIN, 0);
  EXPECT_EQ(frame->CurrentUser(), kUser);
  EXPECT_EQ(Actions(ID_SYS_LOGIN)[0]->text(), "logout");
  EXPECT_EQ(view.users.size(), 1u);
  prompt.Answer(IDOK);
  frame->OnCommand(ID_SYS_LOGIN, 0);
  ASSERT_EQ(prompt.Boxes().size(), 2u);
  EXPECT_EQ(prompt.Boxes()[1].text, "Are you sure to log out the administration?");
  EXPECT_EQ(prompt.Boxes()[1].caption, "system information");
  EXPECT_EQ(prompt.Boxes()[1].type & 0xF0, static_cast<UINT>(MB_ICONQUESTION));
  EXPECT_EQ(frame->CurrentUser(), 0);
  EXPECT_FALSE(frame->LoggedIn());
  EXPECT_EQ(Actions(ID_SYS_LOGIN)[0]->text(), "Logging in");
  EXPECT_EQ(view.users, (std::vector<int>{kUser, 0}));
  EXPECT_EQ(tree.menus, (std::vector<int>{kUser, 0}));
  EXPECT_FALSE(Actions(ID_SYS_SETTING)[0]->isEnabled());
  // A login that is cancelled changes nothing.
  WhenModal(CloseDialog);
  frame->OnCommand(ID_SYS_LOGIN, 0);
  EXPECT_EQ(frame->CurrentUser(), 0);
  EXPECT_EQ(view.users.size(), 2u);
}

TEST_F(FrameCommandsTest, TipsAreTranslatedAndCutAt79Characters) {
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "检";
  std::string cut;
  for (int i = 0; i < 79; ++i) cut += "检";
  folder_.WriteFile("tip.lng", "|Check for Updates||" + hundred + "|\r\n|Exit||退出|");
  folder_.WriteFile("untip.lng", "|Check for Updates||Check for Updates|\r\n|Exit||Exit|");
  ASSERT_EQ(SetLocalLang("tip"), 1);
  CMainFrame bare;
  std::string update = bare.OnToolTipText(ID_HELP_UPDATE);
  std::string exit = bare.OnToolTipText(ID_APP_EXIT);
  std::string none = bare.OnToolTipText(0);
  std::string plain = bare.OnToolTipText(ID_VIEW_SUPERIOR);
  SetLocalLang("untip");
  EXPECT_EQ(update, cut);
  EXPECT_EQ(exit, "退出");
  EXPECT_EQ(none, "");
  EXPECT_EQ(plain, "Superior");
}

TEST_F(FrameCommandsTest, StatusShowsAHiddenWindowAndTheBarsOfferNoMenu) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  StartFrame(server, db);
  EXPECT_EQ(frame->createPopupMenu(), nullptr);
  frame->show();
  frame->hide();
  frame->OnCommand(ID_TRAY_STATUS, 0);
  EXPECT_TRUE(frame->isVisible());
  frame->showMinimized();
  frame->OnCommand(ID_TRAY_STATUS, 0);
  EXPECT_FALSE(frame->windowState() & Qt::WindowMinimized);
  // The tool bar's tips are the commands' tips.
  for (QAction* a : frame->ToolBar()->actions())
    if (!a->isSeparator()) {
      EXPECT_EQ(a->toolTip().toStdString(), frame->OnToolTipText(a->data().toUInt()));
    }
}

}  // namespace
