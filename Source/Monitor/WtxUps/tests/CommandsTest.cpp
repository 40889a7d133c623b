// The control commands end to end on a real channel: the dialogs filled and accepted,
// the groups a second engine receives, and the t_systemlog rows read back.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "PlugCore/PlugMsgClient.h"
#include "UpsCommands.h"
#include "UpsFixture.h"
#include "VxDB.h"
#include "VxGUI/SpinButtonCtrl.h"
#include "VxTranslate/VxTranslate.h"
#include "WattloreTesting/ChannelCapture.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/WatchCapture.h"

namespace upstest {
namespace {

using WtxUps::CommandItems;

// What the operator does in a dialog: radio ids to click and field texts to type.
struct Fill {
  std::vector<int> clicks;
  std::vector<std::pair<int, std::string>> texts;
  bool ok = true;
};

void Apply(QDialog& dlg, const Fill& f) {
  for (int id : f.clicks) dlg.findChild<QRadioButton*>(QString::number(id))->click();
  for (const auto& [id, text] : f.texts) dlg.findChild<QLineEdit*>(QString::number(id))->setText(QString::fromStdString(text));
  dlg.findChild<QPushButton*>(f.ok ? "1" : "2")->click();
}

class CommandsTest : public UpsTest {
 protected:
  bool Make() {
    auto server = wtest::FindTestDatabase();
    if (!server) return false;
    db_ = std::make_unique<wtest::SchemaDatabase>(*server);
    if (!db_->Error().empty()) return false;
    if (!Prepare(*server, db_->Name(), 0)) return false;
    CRegSetting reg;
    capture_ = std::make_unique<wtest::ChannelCapture>(reg.GetClientMsgName(), reg.GetChannelSize());
    client_ = std::make_unique<plugcore::CPlugMsgClient>("Wtx_ThreeUPS.dll");
    if (!capture_->Opened() ||
        !client_->InitEngine(reg.GetClientMsgName().c_str(), {}, nullptr, 8024, reg.GetChannelSize(), 128))
      return false;
    pdb_ = std::make_unique<CVxDB>();
    if (!pdb_->Connect(db_->Name().c_str(), server->Server().c_str(), server->user.c_str(), server->password.c_str()))
      return false;
    cmd_.m_pDB = pdb_.get();
    cmd_.m_pClient = client_.get();
    cmd_.m_nDevID = 2;
    cmd_.m_strDevName = "UPS-B";
    cmd_.m_nUserID = 1;
    cmd_.runDialog = [this](QDialog& dlg) {
      Apply(dlg, fill_);
      return dlg.result();
    };
    return true;
  }
  void TearDown() override {
    client_.reset();
    capture_.reset();
    UpsTest::TearDown();
  }
  // The groups that reached the channel before a marker sent after them.
  std::vector<CVxkDataGroup> Sent() { return SentBefore(*service, *capture_, markers_); }
  std::string LastMemo() {
    return db_->Scalar("select concat(sl_objectid,' ',u_id,' ',sl_memo) from t_systemlog order by sl_id desc limit 1")
        .value_or("");
  }
  std::string Rows() { return db_->Scalar("select count(*) from t_systemlog").value_or("?"); }

  std::unique_ptr<wtest::SchemaDatabase> db_;
  std::unique_ptr<CVxDB> pdb_;
  std::unique_ptr<wtest::ChannelCapture> capture_;
  std::unique_ptr<plugcore::CPlugMsgClient> client_;
  WtxUps::CUpsCommander cmd_{"Wtx_ThreeUPS.dll"};
  Fill fill_;
  long markers_ = 0;
};

#define MAKE_OR_SKIP()                                                \
  do {                                                                \
    if (!wtest::FindTestDatabase()) {                                 \
      if (wtest::RunningInCI()) FAIL() << "test database missing";    \
      GTEST_SKIP() << "no test database";                             \
    }                                                                 \
    ASSERT_TRUE(Make());                                              \
  } while (0)

std::string Render(const CVxkDataGroup& g) {
  std::string s;
  for (int i = 0; i < g.GetSize(); ++i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%u:%X=%ld", i ? " " : "", VxDataDevice(g.GetAt(i).GetID()),
                  VxDataCode(g.GetAt(i).GetID()), g.GetAt(i).Get_long());
    s += buf;
  }
  return s;
}

enum Handler { kTest, kOff, kSignal, kAir };

struct CommandCase {
  const char* what;
  Handler handler;
  Fill fill;
  int dev;
  const char* group;  // "" : nothing sent
  const char* memo;   // null: no row
};

TEST_F(CommandsTest, ChoicesBecomeGroupsAndRows) {
  MAKE_OR_SKIP();
  ASSERT_EQ(db_->Execute("insert into t_DevRelayDesc(ab_id,r_id,r_use,r_fielddesc) values"
                         "(2,3,1,'Relay 3'),(2,1,0,'Relay 1'),(2,5,1,'Relay 5'),(4100,2,1,'Far relay')"),
            "");
  const CommandCase cases[] = {
      {"ten seconds", kTest, {{}, {}}, 2, "2:1=10", "2 1 Cortrol:UPS-B,UPS Self-Test for 10 Secs"},
      {"until low", kTest, {{16005}, {}}, 2, "2:1=-1", "2 1 Cortrol:UPS-B,UPS Self-Test Until Battery Low"},
      {"15 minutes", kTest, {{16006}, {{16008, "15"}}}, 2, "2:1=900", "2 1 Cortrol:UPS-B,UPS Self-Test for 15 minute"},
      {"cancel test", kTest, {{16007}, {}}, 2, "2:1=0", "2 1 Cortrol:UPS-B,Cancel UPS Self-Test"},
      {"0 minutes is a cancel", kTest, {{16006}, {{16008, "0"}}}, 2, "2:1=0", "2 1 Cortrol:UPS-B,Cancel UPS Self-Test"},
      {"far device", kTest, {{}, {}}, 4100, "4:1=10", "4100 1 Cortrol:UPS-B,UPS Self-Test for 10 Secs"},
      {"turn off 2", kOff, {{}, {{16015, "2"}}}, 2, "2:2=120", "2 1 Cortrol:UPS-B,Turn off UPS delay 2 Minutes"},
      {"turn off 0 is a cancel", kOff, {{}, {}}, 2, "2:2=0", "2 1 Cortrol:UPS-B,Cancel ups command of turnoff"},
      {"restart",
       kOff,
       {{16021}, {{16017, "2"}, {16019, "30"}}},
       2,
       "2:3=120 2:4=1800",
       "2 1 Cortrol:UPS-B,Turn off UPS delay 2 Minutes and reboot UPS after 30 Minutes"},
      {"cancel turn-off", kOff, {{16013}, {}}, 2, "2:2=0", "2 1 Cortrol:UPS-B,Cancel ups command of turnoff"},
      {"relay high", kSignal, {{3050}, {{3051, "12"}}}, 2, "2:8000=1 2:8001=3 2:8002=12 2:8003=1", nullptr},
      {"empty list", kSignal, {{}, {{3051, "5"}}}, 7, "7:8000=1 7:8001=-1 7:8002=5 7:8003=0", nullptr},
      {"air off", kAir, {{3055}, {}}, 2, "2:8000=255 2:8001=256 2:8002=0 2:8003=1", nullptr},
      {"air on", kAir, {{}, {}}, 2, "2:8000=255 2:8001=256 2:8002=0 2:8003=0", nullptr},
      {"cancelled", kTest, {{16006}, {{16008, "3"}}, false}, 2, "", nullptr},
      {"cancelled turn-off", kOff, {{}, {{16015, "3"}}, false}, 2, "", nullptr},
      {"minutes 901 stay open", kTest, {{16006}, {{16008, "901"}}}, 2, "", nullptr},
      {"off minutes 9001 stay open", kOff, {{}, {{16015, "9001"}}}, 2, "", nullptr},
      {"not a number", kOff, {{16021}, {{16017, "x"}}}, 2, "", nullptr},
      {"time beyond 16 bits", kSignal, {{}, {{3051, "40000"}}}, 2, "", nullptr},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.what);
    fill_ = c.fill;
    cmd_.m_nDevID = c.dev;
    const std::string before = Rows();
    prompt.Clear();
    switch (c.handler) {
      case kTest: cmd_.OnSelfTest(); break;
      case kOff: cmd_.OnTurnOff(); break;
      case kSignal: cmd_.OnSignalControl(); break;
      case kAir: cmd_.OnAirCondition(); break;
    }
    std::vector<CVxkDataGroup> sent = Sent();
    if (*c.group) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(Render(sent[0]), c.group);
    } else {
      EXPECT_TRUE(sent.empty());
    }
    if (c.memo) {
      EXPECT_EQ(LastMemo(), c.memo);
    } else {
      EXPECT_EQ(Rows(), before);
    }
  }
  // The refused fields showed the standard texts.
  std::vector<std::string> texts = prompt.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "Please enter an integer between -32768 and 32767.");
}

TEST_F(CommandsTest, NobodyLoggedInOrNoClientSendsNothing) {
  MAKE_OR_SKIP();
  wtest::WatchCapture watch;
  int runs = 0;
  cmd_.runDialog = [&](QDialog& dlg) {
    ++runs;
    Apply(dlg, fill_);
    return dlg.result();
  };
  const std::string before = Rows();
  cmd_.m_nUserID = 0;
  for (UINT msg : {9084u, 9094u, 9104u, 9114u}) EXPECT_TRUE(cmd_.OnPlugMessage(msg, 0));
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(cmd_.OnPlugMessage(9104, 1));
  cmd_.m_nUserID = 3;
  cmd_.m_pClient = nullptr;
  cmd_.OnSelfTest();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Rows(), before);
  EXPECT_TRUE(watch.Contains("MsgEngine not Init!"));
  EXPECT_TRUE(prompt.Texts().empty());
  // The messages reach the handlers.
  cmd_.m_pClient = client_.get();
  fill_ = {};
  EXPECT_TRUE(cmd_.OnPlugMessage(9114, 0));
  EXPECT_EQ(Render(Sent().at(0)), "2:2=0");
}

TEST_F(CommandsTest, QuotedNameIsStoredUnchanged) {
  MAKE_OR_SKIP();
  cmd_.m_strDevName = "UPS 'B' \\ \"2\"";
  fill_ = {{16006}, {{16008, "1"}}};
  cmd_.OnSelfTest();
  EXPECT_EQ(LastMemo(), "2 1 Cortrol:UPS 'B' \\ \"2\",UPS Self-Test for 1 minute");
}

TEST_F(CommandsTest, BoardOutputsOrRelaysFillTheList) {
  MAKE_OR_SKIP();
  ASSERT_EQ(db_->Execute("insert into t_devsignalparam(s_id,ab_id,p_id,s_use,s_way,s_type,s_name) values"
                         "(9,2,36736,1,7,2,'Fan'),(4,2,36737,1,6,2,'Horn'),(5,2,36738,0,5,2,'Unused'),"
                         "(6,2,36739,1,4,1,'Input'),(7,3,36740,1,3,2,'Other device')"),
            "");
  ASSERT_EQ(db_->Execute("insert into t_DevRelayDesc(ab_id,r_id,r_use,r_fielddesc) values (2,9,1,'Relay 9'),(2,2,1,'Relay 2')"),
            "");
  struct {
    int flag;
    const char* items;
  } cases[] = {{1, "Horn=6 Fan=7"}, {0, "Relay 2=2 Relay 9=9"}, {2, "Relay 2=2 Relay 9=9"}};
  for (const auto& c : cases) {
    WtxUps::CSignalCtrlDlg dlg;
    dlg.SetInfo(pdb_.get(), 2, c.flag);
    std::string items;
    for (int i = 0; i < dlg.Outputs()->count(); ++i)
      items += (i ? " " : "") + dlg.Outputs()->itemText(i).toStdString() + "=" +
               std::to_string(dlg.Outputs()->itemData(i).toInt());
    EXPECT_EQ(items, c.items) << c.flag;
    EXPECT_EQ(dlg.Outputs()->currentIndex(), 0);
  }
  // A failed query leaves the list empty.
  ASSERT_EQ(db_->Execute("drop table t_DevRelayDesc"), "");
  WtxUps::CSignalCtrlDlg dlg;
  dlg.SetInfo(pdb_.get(), 2, 0);
  EXPECT_EQ(dlg.Outputs()->count(), 0);
}

TEST(CommandMemo, TranslationsWithOtherConversionsFallBackToTheKey) {
  wtest::TempProgramFolder folder;
  const char* key = "Cortrol:%s,Turn off UPS delay %d Minutes and reboot UPS after %d Minutes";
  const char* test = "Cortrol:%s,UPS Self-Test for %d minute";
  const char* cancel = "Cortrol:%s,Cancel UPS Self-Test";
  auto pair = [](const std::string& from, const std::string& to) { return "|" + from + "||" + to + "|"; };
  folder.WriteFile("memo.lng", pair(key, "Control %s: off in %d min, reboot after %d min") + pair(test, "%s%s%n") +
                                   pair(cancel, "100% %s"));
  ASSERT_EQ(SetLocalLang("memo"), 1);
  struct {
    const char* key;
    std::initializer_list<int> numbers;
    const char* memo;
  } cases[] = {
      {key, {2, 30}, "Control UPS %d %s: off in 2 min, reboot after 30 min"},
      {test, {5}, "Cortrol:UPS %d %s,UPS Self-Test for 5 minute"},
      {cancel, {}, "Cortrol:UPS %d %s,Cancel UPS Self-Test"},  // "% %" is a conversion too
  };
  ASSERT_STRNE(GetTranslateText(key), key);
  for (const auto& c : cases) EXPECT_EQ(WtxUps::FillMemo(c.key, "UPS %d %s", c.numbers), c.memo) << c.key;
  // Leave the keys as they were for the other tests of the process.
  folder.WriteFile("memo.lng", pair(key, key) + pair(test, test) + pair(cancel, cancel));
  ASSERT_EQ(SetLocalLang("memo"), 1);
}

TEST(CommandDialogs, ModesEnableTheirFieldsAndScreenshots) {
  struct {
    int click;
    std::vector<bool> enabled;  // self-test: 16008; turn-off: 16015, 16017, 16019
    const char* shot;
  } selfTest[] = {{16004, {false}, "CSelfTestDlg_10s"},
                  {16005, {false}, "CSelfTestDlg_low"},
                  {16006, {true}, "CSelfTestDlg_minutes"},
                  {16007, {false}, "CSelfTestDlg_cancel"}},
    turnOff[] = {{16011, {true, false, false}, "CTurnOffDlg_off"},
                 {16021, {false, true, true}, "CTurnOffDlg_restart"},
                 {16013, {false, false, false}, "CTurnOffDlg_cancel"}};
  for (const auto& c : selfTest) {
    WtxUps::CSelfTestDlg dlg;
    int lo, hi;
    dlg.findChild<vxgui::CSpinButtonCtrl*>("16009")->GetRange(lo, hi);
    EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(1, 1000));
    EXPECT_TRUE(dlg.findChild<QRadioButton*>("16004")->isChecked());
    dlg.findChild<QRadioButton*>(QString::number(c.click))->click();
    if (c.click == 16006) dlg.findChild<QLineEdit*>("16008")->setText("15");
    EXPECT_EQ(dlg.findChild<QLineEdit*>("16008")->isEnabled(), c.enabled[0]) << c.shot;
    EXPECT_TRUE(wtest::SaveScreenshot(dlg, c.shot));
  }
  for (const auto& c : turnOff) {
    WtxUps::CTurnOffDlg dlg;
    dlg.findChild<QRadioButton*>(QString::number(c.click))->click();
    const int edits[3] = {16015, 16017, 16019};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(dlg.findChild<QLineEdit*>(QString::number(edits[i]))->isEnabled(), c.enabled[i]) << c.shot << i;
      EXPECT_EQ(dlg.findChild<QWidget*>(QString::number(edits[i] + 1))->isEnabled(), c.enabled[i]) << c.shot << i;
    }
    if (c.click == 16021) {
      dlg.findChild<QLineEdit*>("16017")->setText("2");
      dlg.findChild<QLineEdit*>("16019")->setText("30");
    }
    EXPECT_TRUE(wtest::SaveScreenshot(dlg, c.shot));
  }
  WtxUps::CSignalCtrlDlg signal;
  signal.Outputs()->addItem("1#继电器 机房报警灯", 1);
  signal.Outputs()->addItem("2#继电器 排风扇", 2);
  signal.findChild<QLineEdit*>("3051")->setText("30");
  signal.findChild<QRadioButton*>("3050")->click();
  EXPECT_TRUE(wtest::SaveScreenshot(signal, "CSignalCtrlDlg"));
  WtxUps::CAirCondDlg air;
  EXPECT_TRUE(air.findChild<QRadioButton*>("3054")->isChecked());
  EXPECT_TRUE(wtest::SaveScreenshot(air, "CAirCondDlg"));
}

}  // namespace
}  // namespace upstest
