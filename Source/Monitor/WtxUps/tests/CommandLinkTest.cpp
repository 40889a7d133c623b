// The three-phase plug-in and the service's adapter link on one channel, with a
// simulated three-phase adapter: its status words reach the status page's lamps, and
// a restart chosen on the page becomes the adapter's control datagram.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <sys/socket.h>

#include "NetCommCore.h"
#include "NetCommTesting.h"
#include "UpsFixture.h"
#include "UpsStatusDlg.h"
#include "VxNetComm.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/Registry.h"
#include "WattloreTesting/HexBytes.h"
#include "WattloreTesting/SimAdapter.h"

namespace upstest {
namespace {

using namespace netcomm;

TEST_F(UpsTest, StatusWordsReachTheLampsAndARestartReachesTheAdapter) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  const std::string channel = "WtxUpsLink" + std::to_string(::getpid());
  ASSERT_TRUE(vxp::reg::WriteString(vxp::reg::kSuiteKey, "ServiceMsgName", channel));
  ASSERT_TRUE(vxp::reg::WriteString(vxp::reg::kSuiteKey, "ClientMsgName", channel));
  const uint16_t port = wtest::FreeLoopbackPort(SOCK_DGRAM);
  ASSERT_TRUE(Prepare(server, db.Name(), 0));
  const std::string ini = folder_.File("WattloreSE.ini");
  vxp::ini::WriteString(ini, "BASE", "Port", std::to_string(port));
  vxp::ini::WriteString(ini, "CONTROL", "Control_shut_three", "1");

  QWidget parent;
  parent.resize(900, 640);
  auto dlg = std::make_unique<WtxUps::CPlugDlg>(&parent, Variant::ThreePhase);
  dlg->resize(900, 600);
  ASSERT_TRUE(dlg->Init(&parent, 10));
  auto* page = dynamic_cast<WtxUps::UPSStatusDlg*>(dlg->GetStatusPage());
  ASSERT_NE(page, nullptr);

  NetCommTiming timing;
  timing.startWaitMs = timing.rebindWaitMs = timing.pacingMs = 0;
  timing.pollThread = false;
  auto link = std::make_unique<CVxNetComm>();
  NetCommTestAccess::SetTiming(*link, timing);
  ASSERT_EQ(link->Run(), 1);
  ASSERT_EQ(link->SetReceiveSockt(), 1);

  // Device 2 reports input bad and output good; its presence word 1024 covers them.
  wtest::SimAdapter sim;
  sim.SetItems(NET_CMD_QUERY_DATA, {wtest::SimItem::Long(WORD(plugcore::kPresenceFirst + 1024), -1),
                                    wtest::SimItem::Short(0x8011, 1), wtest::SimItem::Short(0x8012, 0)});
  dlg->Show(1, 2, 1, 5);
  CVxkDataGroup g;
  auto sys = [](UINT code) { return VxMakeDataID(2, DATA_KIND_SYSTEM, code); };
  g.Add(3001, sys(MSGID_DEV_AREA));
  g.Add(sim.Address().c_str(), sys(MSGID_DEV_IP));
  g.Add(10, sys(MSGID_DEV_TYPE));
  g.Add(int(sim.Port()), sys(MSGID_DEV_PORT));
  g.Add(20, sys(MSGID_DEV_INTERVAL));
  g.Add("abc", sys(MSGID_DEV_PWD));
  g.Add("", sys(MSGID_DEV_MAC));
  g.Add(0, sys(MSGID_DEV_ADD));
  ASSERT_EQ(service->SendMsg(g, 0), 1);
  ASSERT_TRUE(wtest::SpinUntil([&] {
    return page->LampOf(7004) == WtxUps::kLampFault && page->LampOf(7005) == WtxUps::kLampNormal;
  }));

  // The operator logs in and chooses a turn-off in 2 minutes with a restart after 30.
  ASSERT_EQ(SendMessage(page->Handle(), 9104, 1, 1), 0);
  page->Commander().runDialog = [](QDialog& d) {
    d.findChild<QRadioButton*>("16021")->click();
    d.findChild<QLineEdit*>("16017")->setText("2");
    d.findChild<QLineEdit*>("16019")->setText("30");
    d.findChild<QPushButton*>("1")->click();
    return d.result();
  };
  const size_t before = sim.ReceivedCount();
  SendMessage(page->Handle(), 9114, 0, 0);
  std::vector<BYTE> control;
  ASSERT_TRUE(wtest::SpinUntil([&] {
    for (const auto& d : sim.Received())
      if (d.Pdu().HeadValid() && d.Pdu().Head().CommandId == NET_CMD_CONTROL) control = d.data;
    return !control.empty();
  }));
  EXPECT_GE(sim.ReceivedCount(), before + 1);
  EXPECT_EQ(ToHex(control),
            ToHex(Hex("D7 09 D7 09 1F 00 12 00 00 00 10 0A 00 04 00 02 00 00 00 61 62 63 00*13 "
                                    "03 00 07 04 78 00 00 00 04 00 07 04 08 07 00 00 FF FF 00 00")));
  dlg->DestroyWindow();
  dlg.reset();
  link.reset();
}

}  // namespace
}  // namespace upstest
