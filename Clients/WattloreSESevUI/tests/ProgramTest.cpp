// The program shell: the owner of the parts, and the program itself as a process.
#include <gtest/gtest.h>
#include <signal.h>

#include <QTableWidget>
#include <filesystem>

#include "SevUITestSupport.h"
#include "VxCrisis/CrisisChannel.h"
#include "VxPlatform/NamedObject.h"
#include "VxPlatform/Process.h"
#include "VxPlatform/Profile.h"
#include "WarnRowModel.h"
#include "WattloreSESevUIDlg.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/SchemaDatabase.h"

namespace {

constexpr const char* kServiceChannel = "Wattlore2004";

void PointDatabaseAt(const wtest::TempProgramFolder& folder, const std::string& name, const std::string& host,
                     const std::string& user, const std::string& password) {
  const std::string ini = folder.File("WattloreSE.ini");
  vxp::ini::WriteString(ini, "DATABASE", "DB_NAME", name);
  vxp::ini::WriteString(ini, "DATABASE", "DB_HOST", host);
  vxp::ini::WriteString(ini, "DATABASE", "DB_USER", user);
  vxp::ini::WriteString(ini, "DATABASE", "DB_PASS", password);
}

using CompanionOwner = wtest::ProgramFolderTest;

TEST_F(CompanionOwner, CountdownRunsWithoutTheDatabaseAndTheAlarmPartsComeOnceItConnects) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, schema, wtest::SchemaDatabase::kSchemaAndFixtures);
  PointDatabaseAt(folder_, schema.Name(), "127.0.0.1:1", server.user, server.password);  // refused
  vxp::ini::WriteInt(folder_.File("WattloreSE.ini"), "BASE", "IsWarnWnd", 1);
  sevtest::Peer crisisPeer;
  ASSERT_TRUE(crisisPeer.Open(CRISIS_CHANNEL_SERVICE));

  CWattloreSESevUIDlg dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  ASSERT_NE(dlg.Crisis(), nullptr);
  EXPECT_EQ(dlg.WarnWindow(), nullptr);
  EXPECT_EQ(dlg.MsgEngine(), nullptr);
  EXPECT_TRUE(dlg.RetryActive());

  // The countdown takes triggers and its button cancels.
  CVxkDataGroup trigger;
  trigger.Add(static_cast<unsigned char>(1), MSGID_CRISIS_AC_FAIL);
  ASSERT_EQ(crisisPeer.SendMsg(trigger, 0), 1);
  ASSERT_TRUE(wtest::WaitFor([&] { return dlg.Crisis()->Handled() == 1; }));
  EXPECT_EQ(dlg.Crisis()->Dialog()->Countdown(CShutdownDlg::TYPE_AC), 60);
  dlg.Crisis()->Dialog()->OnDontShutdown();
  EXPECT_TRUE(crisisPeer.WaitFor(MSGID_CRISIS_USER_CANCEL));

  EXPECT_FALSE(dlg.RetryConnect());  // still refused
  EXPECT_EQ(dlg.WarnWindow(), nullptr);
  PointDatabaseAt(folder_, schema.Name(), server.Server(), server.user, server.password);
  ASSERT_TRUE(dlg.RetryConnect());
  EXPECT_FALSE(dlg.RetryActive());
  ASSERT_NE(dlg.WarnWindow(), nullptr);
  ASSERT_NE(dlg.MsgEngine(), nullptr);
  EXPECT_FALSE(dlg.WarnWindow()->isVisible());

  // An alarm of the service pops the alarm window up with its row.
  sevtest::Peer service;
  ASSERT_TRUE(service.Open(kServiceChannel));
  CVxkDataGroup alarm;
  alarm.Add(1, VxSystemID(1, 6));
  ASSERT_EQ(service.SendMsg(alarm, 0), 1);
  ASSERT_TRUE(wtest::SpinUntil([&] { return dlg.WarnWindow()->Table()->rowCount() == 1; }));
  EXPECT_TRUE(dlg.WarnWindow()->isVisible());
  EXPECT_EQ(dlg.WarnWindow()->Table()->item(0, WARN_COL_NAME)->text(), "UPS-A");
  dlg.WarnWindow()->resize(760, 240);
  sevtest::SaveScreenshot(*dlg.WarnWindow(), "SevUI-WndWarn");

  std::vector<std::string> deleted;
  dlg.SetDeleteObserver([&](const char* name) { deleted.push_back(name); });
  dlg.DestroyWindow();
  EXPECT_EQ(deleted, (std::vector<std::string>{"m_pMsg", "m_pCrisis", "m_pWndMsg", "m_pDB"}));
  EXPECT_EQ(FindWindow(nullptr, "Window Warning Message"), nullptr);
}

// A started program that the test ends when it fails.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ > 0 && !Wait(std::chrono::milliseconds(0))) {
      kill(pid_, SIGKILL);
      vxp::WaitProcess(pid_);
    }
  }
  std::optional<int> Wait(std::chrono::milliseconds timeout) {
    if (done_) return code_;
    std::optional<int> code = vxp::WaitProcess(pid_, timeout);
    if (code) done_ = true, code_ = code;
    return code;
  }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_;
  bool done_ = false;
  std::optional<int> code_;
};

// The program beside the test executable.
std::string ProgramPath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "WattloreSESevUI").string();
}

using CompanionProgram = wtest::ProgramFolderTest;

TEST_F(CompanionProgram, SecondStartEndsSilentlyAndQuitEndsTheFirst) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, schema, wtest::SchemaDatabase::kSchemaAndFixtures);
  PointDatabaseAt(folder_, schema.Name(), server.Server(), server.user, server.password);
  Child first(vxp::SpawnProcess({ProgramPath()}));
  ASSERT_GT(first.Pid(), 0);
  ASSERT_TRUE(wtest::WaitFor([] { return vxp::NamedObjectExists("Global\\WattloreSESevUIRun"); }));

  Child second(vxp::SpawnProcess({ProgramPath()}));
  ASSERT_GT(second.Pid(), 0);
  EXPECT_EQ(second.Wait(std::chrono::seconds(30)), 0);
  EXPECT_FALSE(first.Wait(std::chrono::milliseconds(0)).has_value());  // untouched

  // The quit command counts once the engine has started; it is sent until then.
  sevtest::Peer service;
  ASSERT_TRUE(service.Open(kServiceChannel));
  CVxkDataGroup quit;
  quit.Add(0L, VxSystemID(0, 0x1080));
  std::optional<int> code;
  for (int i = 0; i < 150 && !code; ++i) {
    ASSERT_EQ(service.SendMsg(quit, 0), 1);
    code = first.Wait(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(vxp::NamedObjectExists("Global\\WattloreSESevUIRun"));
}

}  // namespace
