// The dialog with the service modules that read its notices, on one channel as an
// installation runs them: the alarm action module with recording workers and the
// adapter link with a simulated adapter.
#include <sys/socket.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include "BasicPage.h"
#include "ConfigRig.h"
#include "NetCommTesting.h"
#include "RecordingWorkers.h"
#include "VxNetComm.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/Registry.h"
#include "VxSecret/VxSecret.h"
#include "VxSettings/CommonUtil.h"
#include "VxWarnAct.h"
#include "WarnActTesting.h"
#include "WarnDefinePage.h"
#include "WarnEditDlg.h"
#include "WattloreTesting/LoopbackPort.h"
#include "WattloreTesting/SimAdapter.h"

using namespace cfgtest;
using wtxconfig::Ctrl;

namespace {

class EndToEnd : public ConfigTest {
 protected:
  void SetUp() override {
    // One channel for the monitor's side and the service's.
    ASSERT_TRUE(vxp::reg::WriteString(vxp::reg::kSuiteKey, "ServiceMsgName", "Wattlore2004"));
    ASSERT_TRUE(vxp::reg::WriteString(vxp::reg::kSuiteKey, "ClientMsgName", "Wattlore2004"));
    ConfigTest::SetUp();
    port_ = wtest::FreeLoopbackPort(SOCK_DGRAM);
  }
  void TearDown() override {
    link_.reset();
    act_.reset();
    WarnActTestAccess::SetWorkerFactory(nullptr);
    ConfigTest::TearDown();
  }

  // The settings file with the database of the modules, SMS through the gateway and
  // the adapters' port.
  void WriteSettings(const wtest::TestDatabase& server, const std::string& name) {
    std::string ini = kFixtureIni;
    ini.replace(ini.find("IsSms=0"), 7, "IsSms=1");
    ini.replace(ini.find("Port=7001"), 9, "Port=" + std::to_string(port_));
    folder_.WriteFile("WattloreSE.ini", ini);
    const std::string file = folder_.File("WattloreSE.ini");
    vxp::ini::WriteString(file, "DATABASE", "DB_NAME", name);
    vxp::ini::WriteString(file, "DATABASE", "DB_HOST", server.Server());
    vxp::ini::WriteString(file, "DATABASE", "DB_USER", server.user);
    vxp::ini::WriteString(file, "DATABASE", "DB_PASS", server.password);
  }

  void StartAlarmActions() {
    WarnActTestAccess::SetWorkerFactory(std::make_shared<warntest::RecordingFactory>(rec_));
    act_ = std::make_unique<CVxWarnAct>();
    ASSERT_EQ(act_->InitWarnAct(), 1);
    engine_ = WarnActTestAccess::Engine(*act_);
    ASSERT_NE(engine_, nullptr);
    ASSERT_TRUE(wtest::WaitFor([&] { return WarnActTestAccess::Handled(*engine_) >= 1; }));
  }

  void StartLink() {
    netcomm::NetCommTiming timing;
    timing.startWaitMs = timing.rebindWaitMs = timing.pacingMs = 0;
    timing.pollThread = false;
    link_ = std::make_unique<CVxNetComm>();
    NetCommTestAccess::SetTiming(*link_, timing);
    ASSERT_EQ(link_->Run(), 1);
    ASSERT_EQ(link_->SetReceiveSockt(), 1);
  }

  uint16_t port_ = 0;
  std::shared_ptr<warntest::Recorder> rec_ = std::make_shared<warntest::Recorder>();
  std::unique_ptr<CVxWarnAct> act_;
  warnact::CMsgEngine* engine_ = nullptr;
  std::unique_ptr<CVxNetComm> link_;
};

}  // namespace

TEST_F(EndToEnd, ASavedSmsChangeRecreatesTheSmsSender) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  WriteSettings(server, db.Name());
  StartAlarmActions();
  ASSERT_EQ(rec_->created[warntest::SMS], 1);
  const int handled = WarnActTestAccess::Handled(*engine_);

  auto dlg = Open();
  dlg->m_tab->setCurrentIndex(2);
  Ctrl<QLineEdit>(dlg->m_pSmsPage, CSmsPage::IDC_EDIT_USER)->setText("alarm2");
  Ctrl<QLineEdit>(dlg->m_pSmsPage, CSmsPage::IDC_EDIT_PASS)->setText("新密码");
  dlg->OnOK();
  ASSERT_EQ(dlg->result(), QDialog::Accepted);

  ASSERT_TRUE(wtest::WaitFor([&] { return WarnActTestAccess::Handled(*engine_) > handled; }));
  ASSERT_TRUE(wtest::WaitFor([&] { return rec_->created[warntest::SMS] == 2; }));
  const tagWARN_CONFIG& config = WarnActTestAccess::Config(*engine_);
  EXPECT_EQ(config.GetText(WARN_TEXT_LOGINUSER), "alarm2");
  EXPECT_EQ(UnprotectSecret(config.GetText(WARN_TEXT_LOGINPASS)).value_or("?"), "新密码");
  EXPECT_TRUE(WarnActTestAccess::HasSms(*engine_));
}

TEST_F(EndToEnd, AnEditUpdatesTheCachedDefinition) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  WriteSettings(server, db.Name());
  StartAlarmActions();
  ASSERT_TRUE(WarnActTestAccess::Define(*engine_, 1, 6).has_value());
  EXPECT_EQ(WarnActTestAccess::Define(*engine_, 1, 6)->wd_bpwarn, 0);

  auto dlg = Open();
  QTreeWidget* list = dlg->m_pWarnDefinePage->List();
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if ((list->topLevelItem(i)->data(0, CCommonUtil::kItemDataRole).toUInt() & 0xFFFF) == 1006)
      list->topLevelItem(i)->setSelected(true);
  wtxconfig::SetModalRunner([](QDialog& d) {
    auto* edit = dynamic_cast<CWarnEditDlg*>(&d);
    if (!edit) return int(QDialog::Rejected);
    edit->OnInitDialog();
    Ctrl<QLineEdit>(edit, CWarnEditDlg::IDC_EDIT_CODE)->setText("77");
    Ctrl<QLineEdit>(edit, CWarnEditDlg::IDC_EDIT_TIMES)->setText("9");
    edit->OnOK();
    return edit->result();
  });
  dlg->m_pWarnDefinePage->OnModify();
  EXPECT_TRUE(wtest::WaitFor([&] {
    auto d = WarnActTestAccess::Define(*engine_, 1, 6);
    return d && d->wd_bpwarn == 77 && d->wd_warntime == 9;
  }));
}

TEST_F(EndToEnd, ASavedPortChangeRebindsTheAdapterLink) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  WriteSettings(server, db.Name());
  StartLink();
  wtest::SimAdapter sim;
  sim.SetItems(NET_CMD_QUERY_DATA, {wtest::SimItem::Long(1, 1)});
  {
    // The adapter as the device dialog announces it.
    CVxLMsg sender;
    ASSERT_EQ(sender.InitEngine("Wattlore2004", {}, nullptr, 0, 1000, 128), 1);
    CVxkDataGroup g;
    g.Add(3001, VxMakeDataID(7, DATA_KIND_SYSTEM, 0x100C));
    g.Add(sim.Address().c_str(), VxMakeDataID(7, DATA_KIND_SYSTEM, 0x1006));
    g.Add(10, VxMakeDataID(7, DATA_KIND_SYSTEM, 0x1007));
    g.Add(int(sim.Port()), VxMakeDataID(7, DATA_KIND_SYSTEM, 0x1008));
    g.Add(20, VxMakeDataID(7, DATA_KIND_SYSTEM, 0x1009));
    g.Add("abc", VxMakeDataID(7, DATA_KIND_SYSTEM, 0x100A));
    g.Add("", VxMakeDataID(7, DATA_KIND_SYSTEM, 0x100B));
    g.Add(0, VxMakeDataID(7, DATA_KIND_SYSTEM, 0x1015));
    ASSERT_EQ(sender.SendMsg(g, 0), 1);
  }
  ASSERT_TRUE(sim.WaitReceived(2));
  EXPECT_EQ(sim.Received()[0].fromPort, port_);

  const uint16_t newPort = wtest::FreeLoopbackPort(SOCK_DGRAM);
  auto dlg = Open();
  Ctrl<QLineEdit>(dlg->m_pBasicPage, CBasicPage::IDC_EDIT_PORT)->setText(QString::number(newPort));
  dlg->OnOK();
  ASSERT_EQ(dlg->result(), QDialog::Accepted);
  ASSERT_TRUE(sim.WaitReceived(4));
  EXPECT_EQ(sim.Received()[2].fromPort, newPort);
}
