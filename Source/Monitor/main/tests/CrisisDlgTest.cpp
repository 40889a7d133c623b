#include <signal.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "CrisisDlg.h"
#include "MonitorEnv.h"
#include "MonitorFixture.h"
#include "VxDB.h"
#include "VxGUI/SpinButtonCtrl.h"
#include "VxLMsg.h"
#include "VxPlatform/Profile.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

template <class W>
W* Control(QWidget& dlg, int id) {
  return dlg.findChild<W*>(QString::number(id));
}

class CrisisDlgTest : public mtest::MonitorTest {
 protected:
  // Adapters 3 and 7 beside the fixtures' 1 and 2 (4 is removed), 4095 at the top of
  // the range; every change of ab_crisis is recorded in order.
  void Prepare(const wtest::TestDatabase& server, wtest::SchemaDatabase& db, const std::string& marked = "") {
    ASSERT_EQ(db.Execute("delete from t_ambrel where ab_id=3;"
                         "insert into t_ambrel (ab_id, ab_name, ab_t_id, ab_ip, ab_enable) values"
                         " (3, 'UPS-C', 1, '10.1.0.3', 1), (7, 'UPS-G', 10, '10.1.0.7', 1),"
                         " (4095, 'UPS-Z', 1, '10.1.15.255', 1), (9, 'Disabled type', 99, '10.1.0.9', 1);"
                         "create table t_crisis_log (n int auto_increment primary key, ab_id int, crisis int);"
                         "create trigger tr_crisis after update on t_ambrel for each row"
                         " insert into t_crisis_log (ab_id, crisis) values (NEW.ab_id, NEW.ab_crisis)"),
              "");
    if (!marked.empty()) {
      ASSERT_EQ(db.Execute("update t_ambrel set ab_crisis=1 where ab_id in (" + marked + ")"), "");
    }
    ASSERT_EQ(db.Execute("delete from t_crisis_log"), "");
    ASSERT_TRUE(m_db.Connect(db.Name().c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()));
  }
  std::unique_ptr<CCrisisDlg> Open() {
    auto dlg = std::make_unique<CCrisisDlg>();
    dlg->m_pDB = &m_db;
    dlg->show();
    return dlg;
  }
  static void Choose(CCrisisDlg& dlg, int id) {
    auto* combo = Control<QComboBox>(dlg, CCrisisDlg::IDC_COMBO);
    int index = combo->findData(id);
    ASSERT_GE(index, 0) << id;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  static void SetSwitch(CCrisisDlg& dlg, int id, bool on) {
    auto* check = Control<QCheckBox>(dlg, id);
    if (check->isChecked() != on) check->click();
  }
  static void Type(CCrisisDlg& dlg, int id, const char* text) { Control<QLineEdit>(dlg, id)->setText(text); }
  static void PressOK(CCrisisDlg& dlg) { Control<QPushButton>(dlg, IDOK)->click(); }
  std::string Ini(const char* key) {
    return vxp::ini::ReadString(folder_.File("WattloreSE.ini"), "ServiceCrisis", key, "<none>");
  }
  std::string Log(wtest::SchemaDatabase& db) {
    return db.Scalar("select group_concat(concat(ab_id, '=', crisis) order by n) from t_crisis_log").value_or("");
  }
  std::vector<UINT> Ids(const CVxkDataGroup& g) {
    std::vector<UINT> ids;
    for (int i = 0; i < g.GetSize(); ++i) ids.push_back(g.GetID(i));
    return ids;
  }
  std::vector<int> Types(const CVxkDataGroup& g) {
    std::vector<int> types;
    for (int i = 0; i < g.GetSize(); ++i) types.push_back(g.GetAt(i).GetType());
    return types;
  }
  // Whether the controls of the settings group can be used.
  std::vector<bool> Enabled(CCrisisDlg& dlg) {
    std::vector<bool> on;
    for (int id : std::initializer_list<int>{CCrisisDlg::IDC_RADIO_SHUTDOWN, CCrisisDlg::IDC_RADIO_HIBERNATE, CCrisisDlg::IDC_CHECK_AC,
                   CCrisisDlg::IDC_CHECK_BAT, CCrisisDlg::IDC_CHECK_UPS, CCrisisDlg::IDC_AUTOSAVE,
                   CCrisisDlg::IDC_EDIT_AC, CCrisisDlg::IDC_SPIN_AC, CCrisisDlg::IDC_EDIT_BAT, CCrisisDlg::IDC_SPIN_BAT,
                   CCrisisDlg::IDC_EDIT_UPS, CCrisisDlg::IDC_SPIN_UPS})
      on.push_back(dlg.findChild<QWidget*>(QString::number(id))->isEnabled());
    return on;
  }

  CVxDB m_db;
};

TEST_F(CrisisDlgTest, WithoutACrisisAdapterTheSettingsWaitForOne) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Prepare(server, db);
  folder_.WriteFile("WattloreSE.ini", "[ServiceCrisis]\r\nbIsBatVolLow=1\r\nBatVolLowTime=45\r\n");
  auto dlg = Open();
  auto* combo = Control<QComboBox>(*dlg, CCrisisDlg::IDC_COMBO);
  std::vector<std::pair<std::string, int>> items;
  for (int i = 0; i < combo->count(); ++i) items.emplace_back(combo->itemText(i).toStdString(), combo->itemData(i).toInt());
  EXPECT_EQ(items, (std::vector<std::pair<std::string, int>>{{"Unable to crisis processing", 0},
                                                             {"127.0.0.11", 1},
                                                             {"127.0.0.12", 2},
                                                             {"10.1.0.3", 3},
                                                             {"10.1.0.7", 7},
                                                             {"10.1.15.255", 4095}}));
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(dlg->CrisisAdapter(), 0);
  EXPECT_EQ(Enabled(*dlg), std::vector<bool>(12, false));
  // This dialog's defaults: 120 seconds for every delay.
  EXPECT_EQ(Control<QLineEdit>(*dlg, CCrisisDlg::IDC_EDIT_AC)->text(), "120");
  EXPECT_EQ(Control<QLineEdit>(*dlg, CCrisisDlg::IDC_EDIT_BAT)->text(), "45");
  EXPECT_EQ(Control<QLineEdit>(*dlg, CCrisisDlg::IDC_EDIT_UPS)->text(), "120");
  EXPECT_TRUE(Control<QRadioButton>(*dlg, CCrisisDlg::IDC_RADIO_SHUTDOWN)->isChecked());

  Choose(*dlg, 7);
  EXPECT_EQ(Enabled(*dlg),
            (std::vector<bool>{true, true, true, true, true, true, false, false, true, true, false, false}));
  SetSwitch(*dlg, CCrisisDlg::IDC_CHECK_AC, true);
  EXPECT_TRUE(Control<QLineEdit>(*dlg, CCrisisDlg::IDC_EDIT_AC)->isEnabled());
  Choose(*dlg, 0);
  EXPECT_EQ(Enabled(*dlg), std::vector<bool>(12, false));
}

TEST_F(CrisisDlgTest, AdaptersThatCannotBeReadLeaveTheStartValues) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Prepare(server, db, "3");
  ASSERT_EQ(db.Execute("drop table t_ambrel_type"), "");
  folder_.WriteFile("WattloreSE.ini", "[ServiceCrisis]\r\nACTime=500\r\n");
  CCrisisDlg dlg;
  dlg.m_pDB = &m_db;
  EXPECT_EQ(dlg.OnInitDialog(), 0);
  EXPECT_EQ(Control<QComboBox>(dlg, CCrisisDlg::IDC_COMBO)->count(), 0);
  EXPECT_EQ(dlg.CrisisAdapter(), 0);
  for (auto [id, text] : {std::pair{CCrisisDlg::IDC_EDIT_AC, "120"}, {CCrisisDlg::IDC_EDIT_BAT, "30"},
                          {CCrisisDlg::IDC_EDIT_UPS, "30"}})
    EXPECT_EQ(Control<QLineEdit>(dlg, id)->text(), text) << id;
}

TEST_F(CrisisDlgTest, ChangingTheAdapterClearsTheOldOneFirst) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  struct {
    const char* name;
    std::string marked;
    int choose;
    const char* log;
    int current;
  } cases[] = {
      {"3 to 7", "3", 7, "3=0,7=1", 7},
      {"3 to none", "3", 0, "3=0", 0},
      {"none to 4095", "", 4095, "4095=1", 4095},
      {"unchanged", "7", 7, nullptr, 7},
  };
  Prepare(server, db);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(db.Execute("update t_ambrel set ab_crisis=0"), "");
    if (!c.marked.empty()) {
      ASSERT_EQ(db.Execute("update t_ambrel set ab_crisis=1 where ab_id=" + c.marked), "");
    }
    ASSERT_EQ(db.Execute("delete from t_crisis_log"), "");
    auto dlg = Open();
    EXPECT_EQ(dlg->CrisisAdapter(), c.marked.empty() ? 0 : std::stoi(c.marked));
    Choose(*dlg, c.choose);
    PressOK(*dlg);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(Log(db), c.log ? c.log : "");
    EXPECT_EQ(dlg->CrisisAdapter(), c.current);
    EXPECT_EQ(Ini("DevID"), std::to_string(c.current));
  }
}

TEST_F(CrisisDlgTest, OkStoresTheSettingsAndSendsThemInOneGroup) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Prepare(server, db, "3");
  wtest::ChannelCapture capture(Channel(), MonitorChannelSize());
  ASSERT_TRUE(capture.Opened());
  struct {
    const char* name;
    bool ac, bat, ups;
    std::vector<UINT> ids;
  } cases[] = {
      {"all switches on", true, true, true,
       {0xF1066, 0xF1068, 0xF1070, 0xF1072, 0xF1067, 0xF1069, 0xF1071, 0xF1073, 0x7F1065}},
      {"battery low off", true, false, true, {0xF1066, 0xF1068, 0xF1072, 0xF1067, 0xF1069, 0xF1071, 0xF1073, 0x7F1065}},
      {"all off", false, false, false, {0xF1066, 0xF1067, 0xF1069, 0xF1071, 0xF1073, 0x7F1065}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    capture.Clear();
    auto dlg = Open();
    ASSERT_TRUE(dlg->SenderOpen());
    Choose(*dlg, 7);
    Control<QRadioButton>(*dlg, CCrisisDlg::IDC_RADIO_HIBERNATE)->click();
    SetSwitch(*dlg, CCrisisDlg::IDC_CHECK_AC, c.ac);
    SetSwitch(*dlg, CCrisisDlg::IDC_CHECK_BAT, c.bat);
    SetSwitch(*dlg, CCrisisDlg::IDC_CHECK_UPS, c.ups);
    SetSwitch(*dlg, CCrisisDlg::IDC_AUTOSAVE, true);
    Type(*dlg, CCrisisDlg::IDC_EDIT_AC, "300");
    Type(*dlg, CCrisisDlg::IDC_EDIT_BAT, "999999999");
    Type(*dlg, CCrisisDlg::IDC_EDIT_UPS, "5000");
    PressOK(*dlg);
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(dlg->SenderOpen());  // the sender went with the window
    ASSERT_TRUE(wtest::WaitFor([&] { return !capture.Groups().empty(); }));
    CVxkDataGroup g = capture.Groups()[0];
    EXPECT_EQ(Ids(g), c.ids);
    for (int i = 0; i < g.GetSize(); ++i) {
      UINT id = g.GetID(i);
      int type = id == 0x7F1065 ? RD_string : (id == 0xF1068 || id == 0xF1070 || id == 0xF1072) ? RD_long : RD_int;
      EXPECT_EQ(g.GetAt(i).GetType(), type) << std::hex << id;
    }
    EXPECT_EQ(g[0xF1066].Get_int(), 1);
    EXPECT_EQ(g[0xF1067].Get_int(), c.ac ? 1 : 0);
    EXPECT_EQ(g[0xF1069].Get_int(), c.bat ? 1 : 0);
    EXPECT_EQ(g[0xF1073].Get_int(), 1);
    if (c.ac) {
      EXPECT_EQ(g[0xF1068].Get_long(), 300);
    }
    if (c.bat) {
      EXPECT_EQ(g[0xF1070].Get_long(), 999999999);
    }
    if (c.ups) {
      EXPECT_EQ(g[0xF1072].Get_long(), 5000);
    }
    EXPECT_STREQ(g[0x7F1065].Get_string(), "10.1.0.7");

    const std::pair<const char*, std::string> ini[] = {
        {"UPS_address", "10.1.0.7"}, {"DevID", "7"},          {"shutdown_type", "1"},
        {"bIsAC", c.ac ? "1" : "0"}, {"ACTime", "300"},       {"bIsBatVolLow", c.bat ? "1" : "0"},
        {"BatVolLowTime", "999999999"}, {"bIsShutUPS", c.ups ? "1" : "0"}, {"ShutUPSTime", "5000"},
        {"bIsAutoSave", "1"}};
    for (const auto& [key, value] : ini) EXPECT_EQ(Ini(key), value) << key;
  }
  EXPECT_EQ(db.Scalar("select group_concat(ab_id) from t_ambrel where ab_crisis=1"), "7");
}

TEST_F(CrisisDlgTest, RefusedDelayKeepsTheDialogOpenAndChangesNothing) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Prepare(server, db, "3");
  wtest::ChannelCapture capture(Channel(), MonitorChannelSize());
  struct {
    int edit;
    const char* typed;
    const char* box;
  } cases[] = {
      {CCrisisDlg::IDC_EDIT_AC, "999999999", "Please enter an integer between 0 and 99999999."},
      {CCrisisDlg::IDC_EDIT_UPS, "-1", "Please enter an integer between 0 and 99999999."},
      {CCrisisDlg::IDC_EDIT_BAT, "1000000000", "Please enter an integer between 0 and 999999999."},
      {CCrisisDlg::IDC_EDIT_BAT, "12 secs", "Please enter an integer."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    prompt.Clear();
    auto dlg = Open();
    Choose(*dlg, 7);
    Type(*dlg, c.edit, c.typed);
    PressOK(*dlg);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(prompt.Texts(), std::vector<std::string>{c.box});
    EXPECT_EQ(Control<QLineEdit>(*dlg, c.edit)->text(), c.typed);
    EXPECT_EQ(Ini("DevID"), "<none>");
    EXPECT_EQ(Log(db), "");
  }
  // Nothing arrives: a group sent by another engine afterwards is the first one seen.
  CVxLMsg marker;
  ASSERT_EQ(marker.InitEngine(Channel().c_str(), {}, nullptr, 0, MonitorChannelSize(), 128), 1);
  CVxkDataGroup last;
  last.Add(1, 0xF0001);
  ASSERT_EQ(marker.SendMsg(last, 0), 1);
  ASSERT_TRUE(wtest::WaitFor([&] { return !capture.Groups().empty(); }));
  EXPECT_EQ(Ids(capture.Groups()[0]), std::vector<UINT>{0xF0001});
}

TEST_F(CrisisDlgTest, FailedUpdateStopsOkAndOkAgainRepairsIt) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Prepare(server, db, "3");
  // Marking an adapter fails; clearing one works.
  ASSERT_EQ(db.Execute("create trigger tr_refuse before update on t_ambrel for each row"
                       " set NEW.ab_crisis = if(NEW.ab_crisis = 1, NULL, NEW.ab_crisis)"),
            "");
  wtest::ChannelCapture capture(Channel(), MonitorChannelSize());
  auto dlg = Open();
  Choose(*dlg, 7);
  PressOK(*dlg);
  const std::string box = "ExecuteSQL update t_ambrel set ab_crisis=1 where ab_id=7 -------------->fail!";
  EXPECT_EQ(prompt.Texts(), std::vector<std::string>{box});
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(Log(db), "3=0");  // the first statement stays in force
  EXPECT_EQ(Ini("DevID"), "<none>");

  ASSERT_EQ(db.Execute("drop trigger tr_refuse"), "");
  PressOK(*dlg);
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(Log(db), "3=0,7=1");
  EXPECT_EQ(Ini("DevID"), "7");
  ASSERT_TRUE(wtest::WaitFor([&] { return capture.Groups().size() == 1; }));
}

TEST_F(CrisisDlgTest, AdapterNumberFillsTheTwelveDeviceBits) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Prepare(server, db);
  wtest::ChannelCapture capture(Channel(), MonitorChannelSize());
  struct {
    int choose;
    UINT id;
    const char* text;
  } cases[] = {{4095, 0xFFFF1065u, "10.1.15.255"}, {0, 0xF1065u, "Unable to crisis processing"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choose);
    capture.Clear();
    auto dlg = Open();
    Choose(*dlg, c.choose);
    PressOK(*dlg);
    ASSERT_TRUE(wtest::WaitFor([&] { return !capture.Groups().empty(); }));
    CVxkDataGroup g = capture.Groups()[0];
    ASSERT_GE(g.GetIndex(c.id), 0);
    EXPECT_STREQ(g[c.id].Get_string(), c.text);
    EXPECT_EQ(Ini("UPS_address"), c.text);
  }
}

TEST_F(CrisisDlgTest, WithoutAChannelSlotOkStillStoresTheSettings) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Prepare(server, db, "3");
  // A second process holds every reader slot of the channel until told to go.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  std::string channel = Channel();
  int size = MonitorChannelSize();
  pid_t child = wtest::ForkChild([&] {
    close(ready[0]);
    close(go[1]);
    std::vector<std::unique_ptr<CVxLMsg>> engines;
    for (int i = 0; i < LMSG_ARR_SIZE; ++i) {
      auto e = std::make_unique<CVxLMsg>();
      if (e->InitEngine(channel.c_str(), {}, nullptr, 0, size, 128) != 1) break;
      engines.push_back(std::move(e));
    }
    char n = static_cast<char>(engines.size());
    if (write(ready[1], &n, 1) != 1) return 2;
    char c;
    while (read(go[0], &c, 1) > 0) {
    }
    return 0;
  });
  close(ready[1]);
  close(go[0]);
  struct Reap {
    pid_t pid;
    int fd;
    ~Reap() {
      close(fd);
      if (wtest::WaitChild(pid) < 0) kill(pid, SIGKILL), wtest::WaitChild(pid);
    }
  } reap{child, go[1]};
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  ASSERT_EQ(held, LMSG_ARR_SIZE);

  wtest::WatchCapture watch;
  auto dlg = Open();
  EXPECT_FALSE(dlg->SenderOpen());
  EXPECT_TRUE(watch.Contains("m_pSentMsg->InitEngine(" + channel + ",arrID,0,nMaxSize*nMsgSize)-----------fail!"));
  Choose(*dlg, 7);
  Type(*dlg, CCrisisDlg::IDC_EDIT_AC, "240");
  PressOK(*dlg);
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(Log(db), "3=0,7=1");
  EXPECT_EQ(Ini("DevID"), "7");
  EXPECT_EQ(Ini("ACTime"), "240");
}

TEST_F(CrisisDlgTest, Screenshot) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Prepare(server, db, "7");
  folder_.WriteFile("WattloreSE.ini",
                    "[ServiceCrisis]\r\nshutdown_type=0\r\nbIsAC=1\r\nACTime=300\r\nbIsBatVolLow=1\r\nBatVolLowTime=60\r\n"
                    "bIsShutUPS=0\r\nShutUPSTime=120\r\nbIsAutoSave=1\r\n");
  auto dlg = Open();
  EXPECT_TRUE(wtest::SaveScreenshot(*dlg, "CrisisDlg"));
}

}  // namespace
