#include <sys/stat.h>

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <atomic>
#include <thread>

#include "MonitorFixture.h"
#include "MonitorIds.h"
#include "VxLMsg.h"
#include "IClientManage.h"
#include "VxPlatform/NamedObject.h"
#include "ColumnSortList.h"
#include "InfoDlg.h"
#include "OutputBar.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/Registry.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using mtest::kQuit;

class FrameTest : public mtest::MonitorTest {
 protected:
  std::string LastLog(wtest::SchemaDatabase& db) {
    return db.Scalar("select sl_memo from t_systemlog order by sl_id desc limit 1").value_or("");
  }
  // Lets the frame's posted messages run.
  void Spin(int ms = 50) {
    wtest::SpinUntil([] { return false; }, ms);
  }
  std::string Ini(const char* section, const char* key) {
    return vxp::ini::ReadString(folder_.File("WattloreSE.ini"), section, key, "<none>");
  }
};

TEST_F(FrameTest, StartsWithDatabaseChannelAndRunningService) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  WriteSettings(server, db.Name(), "[EDITION]\r\nCOMPANY_NAME=Orvane 奥凡电源\r\n");
  TakeServiceMark();
  folder_.WriteFile("WattloreSESevUI", "#!/bin/sh\n");
  chmod(folder_.File("WattloreSESevUI").c_str(), 0755);
  wtest::ChannelCapture capture(Channel());
  CMainFrame frame;
  ASSERT_EQ(frame.Create(), 0);
  EXPECT_FALSE(frame.IsDestroyed());
  EXPECT_TRUE(frame.ServicePresent());
  EXPECT_EQ(serviceStarts, 0);
  EXPECT_TRUE(sleeps.empty());
  EXPECT_TRUE(FrameBoxTexts().empty());
  EXPECT_EQ(frame.geometry(), QRect(20, 20, 819, 499));
  EXPECT_EQ(frame.findChild<QLabel*>(QString::number(ID_INDICATOR_COMPANY))->text(), "Orvane 奥凡电源");
  ASSERT_NE(frame.NavigationBar(), nullptr);
  EXPECT_TRUE(frame.NavigationBar()->isHidden());
  EXPECT_EQ(frame.NavigationBar()->windowTitle(), "Navigation");
  EXPECT_EQ(frame.findChild<QTabWidget*>()->tabText(0), "Area Class");
  EXPECT_FALSE(frame.OutputBar()->isHidden());
  EXPECT_EQ(frame.OutputBar()->windowTitle(), "Output");
  // The bar commands show and hide their bars, from the tool bar or the View menu.
  QAction* navigator = nullptr;
  for (QAction* top : frame.menuBar()->actions())
    for (QAction* a : top->menu()->actions())
      if (a->data().toUInt() == ID_VIEW_NAVIGATOR) navigator = a;
  ASSERT_NE(navigator, nullptr);
  EXPECT_FALSE(navigator->isChecked());
  frame.OnCommand(ID_VIEW_NAVIGATOR, 0);
  EXPECT_FALSE(frame.NavigationBar()->isHidden());
  EXPECT_TRUE(navigator->isChecked());
  navigator->trigger();
  EXPECT_TRUE(frame.NavigationBar()->isHidden());
  EXPECT_FALSE(navigator->isChecked());
  SendMessage(frame.Handle(), WM_COMMAND, ID_VIEW_INFOBAR, 0);
  EXPECT_TRUE(frame.OutputBar()->isHidden());
  SendMessage(frame.Handle(), WM_COMMAND, ID_VIEW_INFOBAR, 0);
  EXPECT_FALSE(frame.OutputBar()->isHidden());

  // The companion starts from the program folder.
  EXPECT_EQ(spawned, std::vector<std::string>{folder_.File("WattloreSESevUI")});
  EXPECT_EQ(vxp::ini::ReadString(folder_.File("local.ini"), "EXEPROPERTY", "ExeMainWndName0", ""), "WattloreSE");
  EXPECT_NE(vxp::ini::ReadString(folder_.File("local.ini"), "EXEPROPERTY", "ExeName0", ""), "");

  // The clock pane shows the local time of each tick.
  setenv("TZ", "UTC", 1);
  tzset();
  SendMessage(frame.Handle(), WM_TIMER, 1, 0);
  EXPECT_EQ(frame.findChild<QLabel*>(QString::number(ID_INDICATOR_CLOCK))->text(), "12:34:56");
  SendMessage(frame.Handle(), WM_TIMER, 7, 0);  // not the clock's timer
  MonitorEnv().now = [] { return time_t(3600); };
  SendMessage(frame.Handle(), WM_TIMER, 7, 0);
  EXPECT_EQ(frame.findChild<QLabel*>(QString::number(ID_INDICATOR_CLOCK))->text(), "12:34:56");

  frame.show();
  frame.OnCommand(ID_VIEW_NAVIGATOR, 0);
  ASSERT_TRUE(navigator->isChecked());
  frame.NavigationBar()->close();  // its own close button
  EXPECT_FALSE(navigator->isChecked());
  EXPECT_TRUE(wtest::SaveScreenshot(frame, "MainFrame"));
  PostMessage(frame.Handle(), WM_CLOSE, CLOSE_QUIETLY, 0);
  ASSERT_TRUE(wtest::SpinUntil([&] { return frame.IsDestroyed(); }));
}

TEST_F(FrameTest, UnreachableDatabaseIsTried31TimesThenClosesWithoutTellingTheService) {
  WriteUnreachableDatabase();
  TakeServiceMark();
  wtest::ChannelCapture capture(Channel());
  CMainFrame frame;
  ASSERT_EQ(frame.Create(), 0);
  EXPECT_EQ(sleeps, std::vector<int>(30, 1000));
  ASSERT_EQ(prompt.Texts(), std::vector<std::string>{
                                "Connect DB Fail! \r\n Please check if the MySQL has normally started."});
  EXPECT_EQ(frame.Database(), nullptr);
  ASSERT_TRUE(wtest::SpinUntil([&] { return frame.IsDestroyed(); }));
  Spin(200);
  EXPECT_FALSE(capture.Has(kQuit));
}

struct ServiceCase {
  const char* name;
  bool runningAtStart;
  bool starterCreatesMark;
  bool present;  // the start goes on
};

class ServiceStartTest : public FrameTest, public ::testing::WithParamInterface<ServiceCase> {};

TEST_P(ServiceStartTest, MonitorStartsAnAbsentServiceAndClosesWhenItDoesNotCome) {
  const ServiceCase& c = GetParam();
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  WriteSettings(server, db.Name());
  if (c.runningAtStart) TakeServiceMark();
  starterCreatesMark = c.starterCreatesMark;
  wtest::ChannelCapture capture(Channel());
  CMainFrame frame;
  ASSERT_EQ(frame.Create(), 0);
  EXPECT_EQ(serviceStarts, c.runningAtStart ? 0 : 1);
  EXPECT_EQ(sleeps, c.runningAtStart ? std::vector<int>{} : std::vector<int>{3000});
  EXPECT_EQ(frame.ServicePresent(), c.present);
  if (c.present) {
    EXPECT_TRUE(FrameBoxTexts().empty());
    EXPECT_EQ(frame.Devices().size(), 3u);  // the start went on to the devices
    Spin(100);
    EXPECT_FALSE(frame.IsDestroyed());
    EXPECT_FALSE(capture.Has(kQuit));
    return;
  }
  ASSERT_EQ(FrameBoxTexts().size(), 1u);
  EXPECT_EQ(prompt.Boxes()[0].text, "Service Start fail, program will be closed !");
  EXPECT_EQ(prompt.Boxes()[0].caption, "Error");
  EXPECT_EQ(prompt.Boxes()[0].type & 0xF0, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_TRUE(frame.Devices().empty());
  ASSERT_TRUE(wtest::SpinUntil([&] { return frame.IsDestroyed(); }));
  ASSERT_TRUE(wtest::WaitFor([&] { return capture.Has(kQuit); }));
  CVxkData quit = capture.Items(kQuit)[0];
  EXPECT_EQ(quit.GetType(), RD_long);
  EXPECT_EQ(quit.Get_long(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServiceStartTest,
                         ::testing::Values(ServiceCase{"Running", true, true, true},
                                           ServiceCase{"StartedByTheMonitor", false, true, true},
                                           ServiceCase{"DoesNotStart", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct QuitCase {
  const char* name;
  int markGoesDuringSleep;  // 0: the service never ends
  size_t waits;
};

class QuitWaitTest : public FrameTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitWaitTest, QuitWaitsForTheServiceAtMostTenPasses) {
  const QuitCase& c = GetParam();
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  WriteSettings(server, db.Name());
  TakeServiceMark();
  wtest::ChannelCapture capture(Channel());
  CMainFrame frame;
  ASSERT_EQ(frame.Create(), 0);
  ASSERT_TRUE(sleeps.empty());
  onSleep = [&](int n) {
    if (n == c.markGoesDuringSleep) serviceMark.reset();
  };
  frame.WindowProc(WM_CLOSE, CLOSE_QUIT_SERVICE, 0);
  EXPECT_EQ(sleeps, std::vector<int>(c.waits, 1000));
  EXPECT_TRUE(frame.IsDestroyed());
  ASSERT_TRUE(wtest::WaitFor([&] { return capture.Has(kQuit); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, QuitWaitTest,
                         ::testing::Values(QuitCase{"ServiceEndsDuringTheThirdWait", 3, 4},
                                           QuitCase{"ServiceEndsDuringTheFirstWait", 1, 2},
                                           QuitCase{"ServiceNeverEnds", 0, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, LoadsLiveDevicesOfEnabledTypesAndEveryArea) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute("update t_ambrel_type set ab_t_enable=0 where ab_t_id=10"), "");
  WriteSettings(server, db.Name());
  TakeServiceMark();
  CMainFrame frame;
  ASSERT_EQ(frame.Create(), 0);
  // Device 2 has a disabled type, device 4 is deleted.
  ASSERT_EQ(frame.Devices().size(), 2u);
  const tag_simdev_info& ups = frame.Devices()[0];
  EXPECT_EQ(ups.ab_id, 1);
  EXPECT_EQ(ups.ab_name, "UPS-A");
  EXPECT_EQ(ups.ab_code, "101");
  EXPECT_EQ(ups.a_id, 3001);
  EXPECT_EQ(ups.ab_t_id, 1);
  EXPECT_EQ(ups.dev_state, -3);
  EXPECT_EQ(ups.warn_level, 0);
  EXPECT_EQ(ups.ab_enable, 1);
  EXPECT_EQ(frame.Devices()[1].ab_id, 3);
  EXPECT_EQ(frame.Devices()[1].ab_t_id, 12);
  EXPECT_EQ(frame.IdTypes().at(3), 12);
  EXPECT_EQ(frame.IdTypes().count(2), 0u);
  // The highest live adapter, whatever its type.
  EXPECT_EQ(Ini("DEV_AREA_ID", "AmbrelIDmax"), "3");

  ASSERT_EQ(frame.Areas().size(), 3u);
  struct {
    int id, parent;
    const char* name;
    const char* memo;
  } want[] = {{3000, 0, "All Devices", ""}, {3001, 3000, "Server room", ""}, {3002, 3000, "Office", "second floor"}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(want[i].id);
    EXPECT_EQ(frame.Areas()[i].a_id, want[i].id);
    EXPECT_EQ(frame.Areas()[i].a_parent, want[i].parent);
    EXPECT_EQ(frame.Areas()[i].a_name, want[i].name);
    EXPECT_EQ(frame.Areas()[i].a_memo, want[i].memo);
    EXPECT_EQ(frame.Areas()[i].a_state, 100);
  }
  PostMessage(frame.Handle(), WM_CLOSE, CLOSE_QUIETLY, 0);
  ASSERT_TRUE(wtest::SpinUntil([&] { return frame.IsDestroyed(); }));
}

TEST_F(FrameTest, NoLiveAdapterWritesZeroAndStillLoadsTheAreas) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute("update t_ambrel set ab_delflag=1"), "");
  WriteSettings(server, db.Name(), "[DEV_AREA_ID]\r\nAmbrelIDmax=9\r\n");
  TakeServiceMark();
  CMainFrame frame;
  ASSERT_EQ(frame.Create(), 0);
  EXPECT_EQ(Ini("DEV_AREA_ID", "AmbrelIDmax"), "0");
  EXPECT_TRUE(frame.Devices().empty());
  EXPECT_EQ(frame.Areas().size(), 3u);
  EXPECT_EQ(frame.LoadAreaDevice(), 1);
  PostMessage(frame.Handle(), WM_CLOSE, CLOSE_QUIETLY, 0);
  ASSERT_TRUE(wtest::SpinUntil([&] { return frame.IsDestroyed(); }));
}

TEST_F(FrameTest, WithoutTrayIconTheStartStillLoadsEverything) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  WriteSettings(server, db.Name());
  TakeServiceMark();
  wtest::WatchCapture watch;
  CMainFrame frame;  // offscreen: no notification area
  ASSERT_EQ(frame.Create(), 0);
  EXPECT_EQ(frame.Tray(), nullptr);
  EXPECT_TRUE(watch.Contains("system tray create fail!"));
  EXPECT_EQ(frame.Devices().size(), 3u);
  EXPECT_EQ(frame.Areas().size(), 3u);
  // A missing companion is a watch line, not a start.
  EXPECT_TRUE(spawned.empty());
  EXPECT_TRUE(watch.Contains("WattloreSESevUI"));
  PostMessage(frame.Handle(), WM_CLOSE, CLOSE_QUIETLY, 0);
  ASSERT_TRUE(wtest::SpinUntil([&] { return frame.IsDestroyed(); }));
}

struct MenuCase {
  int signalExe, menuUpdate;
  const char* controlLast;
  const char* helpLast;
};

class MenuTest : public FrameTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuTest, SettingsPruneTheSignalBoardAndTheUpdateItems) {
  const MenuCase& c = GetParam();
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  WriteSettings(server, db.Name(),
                "[envi_signal]\r\nsignal_exe=" + std::to_string(c.signalExe) +
                    "\r\n[Menu]\r\nMenu_Update=" + std::to_string(c.menuUpdate) + "\r\n");
  TakeServiceMark();
  CMainFrame frame;
  ASSERT_EQ(frame.Create(), 0);
  QList<QAction*> tops = frame.menuBar()->actions();
  ASSERT_EQ(tops.size(), 6);
  auto last = [](QAction* top) {
    QList<QAction*> items = top->menu()->actions();
    EXPECT_FALSE(items.back()->isSeparator());
    return items.back()->text().toStdString();
  };
  EXPECT_EQ(last(tops[3]), c.controlLast);
  EXPECT_EQ(last(tops[5]), c.helpLast);
  // Every item carries its command id.
  for (QAction* top : tops)
    for (QAction* a : top->menu()->actions())
      if (!a->isSeparator()) {
        EXPECT_NE(a->data().toUInt(), 0u) << a->text().toStdString();
      }
  PostMessage(frame.Handle(), WM_CLOSE, CLOSE_QUIETLY, 0);
  ASSERT_TRUE(wtest::SpinUntil([&] { return frame.IsDestroyed(); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuTest,
                         ::testing::Values(MenuCase{0, 0, "Turn off", "Check for Updates on the web..."},
                                           MenuCase{1, 0, "Signal board", "Check for Updates on the web..."},
                                           MenuCase{0, 1, "Turn off", "Help Topics..."},
                                           MenuCase{1, 1, "Signal board", "Help Topics..."}));

// How each way of closing ends.
struct CloseCase {
  const char* name;
  bool tray;
  std::function<void(CMainFrame&, wtest::AnsweringPrompt&)> act;
  bool destroyed;
  bool quitSent;
  const char* log;  // the newest system-log row, "" for none
};

class CloseTest : public FrameTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, EachCloseEndsAsItShould) {
  const CloseCase& c = GetParam();
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  WriteSettings(server, db.Name());
  TakeServiceMark();
  if (c.tray) UseFakeTray();
  wtest::ChannelCapture capture(Channel());
  CMainFrame frame;
  ASSERT_EQ(frame.Create(), 0);
  prompt.Clear();  // the boxes of the seeded plug-ins, which the test folder lacks
  ASSERT_EQ(frame.Tray() != nullptr, c.tray);
  frame.show();
  c.act(frame, prompt);
  Spin(100);
  EXPECT_EQ(frame.IsDestroyed(), c.destroyed);
  if (c.quitSent) {
    ASSERT_TRUE(wtest::WaitFor([&] { return capture.Has(kQuit); }));
  }
  Spin(100);
  EXPECT_EQ(capture.Items(kQuit).size(), c.quitSent ? 1u : 0u);
  EXPECT_EQ(LastLog(db), c.log);
  if (!c.destroyed) {
    PostMessage(frame.Handle(), WM_CLOSE, CLOSE_QUIETLY, 0);
    ASSERT_TRUE(wtest::SpinUntil([&] { return frame.IsDestroyed(); }));
  }
}

void Exit(CMainFrame& f, wtest::AnsweringPrompt& p, int answer) {
  p.Answer(answer);
  f.OnCommand(ID_APP_EXIT, 0);
  ASSERT_TRUE(wtest::SpinUntil([&] { return !p.Boxes().empty(); }));
  EXPECT_EQ(p.Boxes()[0].text, "Are you sure to quit this monitoring system?");
  EXPECT_EQ(p.Boxes()[0].caption, "log out confirmation");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseTest,
    ::testing::Values(
        CloseCase{"TitleBarHidesWithTray", true,
                  [](CMainFrame& f, wtest::AnsweringPrompt&) {
                    f.close();
                    EXPECT_TRUE(f.isHidden());
                  },
                  false, false, ""},
        CloseCase{"TitleBarMinimisesWithoutTray", false,
                  [](CMainFrame& f, wtest::AnsweringPrompt&) {
                    f.close();
                    EXPECT_FALSE(f.isHidden());
                    EXPECT_TRUE(f.windowState() & Qt::WindowMinimized);
                  },
                  false, false, ""},
        CloseCase{"ExitCancelledKeepsRunning", true,
                  [](CMainFrame& f, wtest::AnsweringPrompt& p) {
                    Exit(f, p, IDCANCEL);
                    EXPECT_TRUE(f.isVisible());
                    // The next title-bar close hides again rather than asking.
                    f.close();
                    EXPECT_TRUE(f.isHidden());
                    EXPECT_EQ(p.Boxes().size(), 1u);
                  },
                  false, false, ""},
        CloseCase{"ExitConfirmedQuits", true,
                  [](CMainFrame& f, wtest::AnsweringPrompt& p) { Exit(f, p, IDOK); }, true, true, "log out"},
        CloseCase{"UpdaterCloseTwiceQuitsOnce", true,
                  [](CMainFrame& f, wtest::AnsweringPrompt&) {
                    // The second request arrives while the first waits for the service.
                    PostMessage(f.Handle(), WM_CLOSE, CLOSE_FROM_UPDATE, 0);
                    PostMessage(f.Handle(), WM_CLOSE, CLOSE_FROM_UPDATE, 0);
                  },
                  true, true, ""},
        CloseCase{"QuietCloseSendsNothing", true,
                  [](CMainFrame& f, wtest::AnsweringPrompt&) { PostMessage(f.Handle(), WM_CLOSE, CLOSE_QUIETLY, 0); },
                  true, false, ""},
        CloseCase{"EndOfSessionLogsOut", true,
                  [](CMainFrame& f, wtest::AnsweringPrompt&) { f.WindowProc(WM_QUERYENDSESSION, 0, 0); }, true,
                  false, "Shutdown, log out!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, SecondUpdaterCloseDuringTheQuitWaitIsIgnored) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  WriteSettings(server, db.Name());
  TakeServiceMark();
  wtest::ChannelCapture capture(Channel());
  CMainFrame frame;
  ASSERT_EQ(frame.Create(), 0);
  LRESULT nested = -1;
  onSleep = [&](int n) {
    if (n == 1) nested = frame.WindowProc(WM_CLOSE, CLOSE_FROM_UPDATE, 0);
  };
  frame.WindowProc(WM_CLOSE, CLOSE_FROM_UPDATE, 0);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(sleeps.size(), 10u);  // one wait of ten passes, not two
  EXPECT_TRUE(frame.IsDestroyed());
  ASSERT_TRUE(wtest::WaitFor([&] { return capture.Has(kQuit); }));
  Spin(100);
  EXPECT_EQ(capture.Items(kQuit).size(), 1u);
}

TEST_F(FrameTest, ExitIsCleanWhileAnotherEngineFloodsStates) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  WriteSettings(server, db.Name());
  TakeServiceMark();
  CMainFrame frame;
  ASSERT_EQ(frame.Create(), 0);
  ASSERT_TRUE(frame.ServicePresent());
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  CVxLMsg flooder;
  ASSERT_EQ(flooder.InitEngine(Channel().c_str(), {}, nullptr, 0, 1000, 128), 1);
  std::thread flood([&] {
    for (int n = 0; !stop; ++n) {
      CVxkDataGroup g;
      // Device 1 keeps its mains failure raised: every group reaches the output bar's
      // class colour query, which reads the frame's database connection.
      g.Add(1, (1u << 20) | 0xF0006);
      for (UINT dev = 2; dev <= 3; ++dev) g.Add(n & 1, (dev << 20) | 0xF0006);
      g.Add(n & 1, (1u << 20) | 0xF1005);
      if (flooder.SendMsg(g, 0)) ++sent;
    }
  });
  // The dispatch runs (the state reaches the record and the bar) until the exit takes
  // the channel down; a database gone before the channel is used after its free.
  auto level = [&] {
    for (const auto& d : frame.Devices())
      if (d.ab_id == 1) return d.warn_level;
    return 0;
  };
  ASSERT_TRUE(wtest::SpinUntil([&] { return sent > 200 && level() == 4; }));
  ASSERT_EQ(frame.OutputBarBody()->InfoDlg()->List(0)->GetItemCount(), 1);
  prompt.Answer(IDOK);
  frame.OnCommand(ID_APP_EXIT, 0);
  EXPECT_TRUE(wtest::SpinUntil([&] { return frame.IsDestroyed(); }));
  EXPECT_EQ(FrameBoxTexts().size(), 1u);
  stop = true;
  flood.join();
  EXPECT_EQ(frame.Database(), nullptr);
}

TEST_F(FrameTest, MenuPromptsAreTranslatedAndWatched) {
  wtest::WatchCapture watch;
  CMainFrame frame;
  EXPECT_EQ(frame.GetMessageString(ID_APP_EXIT), "Quit the application");
  EXPECT_TRUE(watch.Contains("Translate menu's prompt:[Quit the application] -> [Quit the application]"));
  EXPECT_EQ(frame.GetMessageString(4242), "");
}

}  // namespace

namespace {

TEST_F(FrameTest, ChannelThatCannotOpenLeavesTheWindowWithoutTheRest) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  WriteSettings(server, db.Name());
  // A folder stands where the channel's lock file goes: no region can be made.
  const std::string lock = vxp::ObjectPath("Wattlore2004_Client") + ".lock";
  ASSERT_EQ(mkdir(lock.c_str(), 0700), 0);
  struct RemoveLock {
    std::string path;
    ~RemoveLock() { rmdir(path.c_str()); }
  } removeLock{lock};
  UseFakeTray();
  wtest::WatchCapture watch;
  CMainFrame frame;
  ASSERT_EQ(frame.Create(), 0);
  EXPECT_TRUE(watch.Contains("MsgEngin Init fail!(Wattlore2004_Client)"));
  EXPECT_EQ(FrameBoxTexts(), std::vector<std::string>{"CMainFrame::OnCreate MsgEngin Init fail!"});
  EXPECT_EQ(serviceStarts, 0);
  EXPECT_EQ(frame.Tray(), nullptr);
  EXPECT_TRUE(frame.Areas().empty());
  EXPECT_TRUE(spawned.empty());
  Spin(100);
  EXPECT_FALSE(frame.IsDestroyed());
  PostMessage(frame.Handle(), WM_CLOSE, CLOSE_QUIETLY, 0);
  ASSERT_TRUE(wtest::SpinUntil([&] { return frame.IsDestroyed(); }));
}

// The client configuration library as the frame sees it.
class FakeClientManage : public IClientManage {
 public:
  FakeClientManage(int initResult, bool* deleted) : initResult_(initResult), deleted_(deleted) {}
  ~FakeClientManage() override { *deleted_ = true; }
  int Initialize() override { return initResult_; }
  int ChangePort(int, BYTE) override { return 1; }
  int GetAllClient(std::vector<tagCLIENTCFG>&) override { return 1; }
  int CfgClient(tagCLIENTCFG*) override { return 1; }

 private:
  int initResult_;
  bool* deleted_;
};

TEST_F(FrameTest, ClientLibraryFailureIsShownAndTheStartGoesOn) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  WriteSettings(server, db.Name());
  TakeServiceMark();
  struct {
    const char* name;
    bool present;
    int initResult;
    std::vector<std::string> boxes;
  } cases[] = {{"missing library", false, 0, {}},
               {"bind fails", true, 0, {"m_pClientManage->Initialize()-------->Fail!"}},
               {"bound", true, 1, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool deleted = false;
    MonitorEnv().createClientManage = [&]() -> IClientManage* {
      return c.present ? new FakeClientManage(c.initResult, &deleted) : nullptr;
    };
    wtest::AnsweringPrompt boxes;
    {
      CMainFrame frame;
      ASSERT_EQ(frame.Create(), 0);
      EXPECT_EQ(FrameBoxTexts(boxes), c.boxes);
      EXPECT_EQ(frame.ClientManage() != nullptr, c.present);
      EXPECT_EQ(frame.Devices().size(), 3u);
      PostMessage(frame.Handle(), WM_CLOSE, CLOSE_QUIETLY, 0);
      ASSERT_TRUE(wtest::SpinUntil([&] { return frame.IsDestroyed(); }));
      EXPECT_EQ(deleted, c.present);  // the frame's destruction deletes it
    }
  }
}

}  // namespace
