// The about box's rules and the pictures reviewers look at.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ClientAboutDlg.h"
#include "ClientMainDlg.h"
#include "ClientTray.h"
#include "GradientButton.h"
#include "VxGUI/Edition.h"
#include "VxGUI/IPAddressCtrl.h"
#include "VxPlatform/Profile.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/RecordingPower.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"

namespace {

class FakeTray : public CTrayBackend {
 public:
  bool Available() override { return true; }
  bool Show(const QIcon&, const QString&) override { return true; }
  void Hide() override {}
};

class ClientPictures : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    CVxSysTray::SetBackendFactory([] { return std::make_unique<FakeTray>(); });
    ApplyClientPalette();
  }
  void TearDown() override { CVxSysTray::SetBackendFactory(nullptr); }
  void Edition(const char* key, const std::string& value) {
    vxp::ini::WriteString(folder_.File("WattloreSEClient.ini"), "EDITION", key, value);
  }
  wtest::RecordingPower power_{folder_};  // the window runs the crisis library
  wtest::AnsweringPrompt prompt_;
};

TEST_F(ClientPictures, AboutBoxShowsOnlyTheEditionLinesItHas) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> keys;
    std::vector<int> shown, hidden;
    const char* mailTarget;
  } cases[] = {
      {"no section", {}, {1046, 1032}, {1031, 1047, 1035, 1049, 1034, 1050}, ""},
      {"mail as a link",
       {{"COMPANY_EMAIL", "support@orvane.example"}, {"COMPANY_HTTP", "https://www.orvane.example"}},
       {1035, 1034},
       {1049, 1047, 1050},
       "mailto:support@orvane.example"},
      {"mail as text", {{"COMPANY_EMAIL", "support@orvane.example"}, {"COMPANY_EMAIL_URL", "0"}}, {1049}, {1035}, ""},
      {"logo and copyright", {{"COMPANY_LOGO", "Orvane"}, {"Copyright", "(C) 2004-2026"}}, {1047, 1050}, {1035}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxp::ini::DeleteSection(folder_.File("WattloreSEClient.ini"), "EDITION");
    for (auto [k, v] : c.keys) Edition(k, v);
    CClientAboutDlg about(folder_.File("WattloreSEClient.ini"));
    about.show();
    for (int id : c.shown) EXPECT_TRUE(about.Control(id)->isVisible()) << id;
    for (int id : c.hidden) EXPECT_FALSE(about.Control(id)->isVisible()) << id;
    EXPECT_EQ(static_cast<vxgui::CLinkLabel*>(about.Control(1035))->Target(), c.mailTarget);
    EXPECT_EQ(about.Control(1046)->text(), "");
  }
}

TEST_F(ClientPictures, MainWindowAndAboutBox) {
  // Values as a site would have them; the query period is long enough that nothing is
  // ever sent to these addresses, and the client is not managed.
  ClientTiming timing;
  timing.adapterLocalPort = wtest::FreeLoopbackPort(SOCK_DGRAM);
  timing.configPort = wtest::FreeLoopbackPort(SOCK_DGRAM);
  timing.queryMs = 24 * 3600 * 1000;
  const std::pair<const char*, const char*> server[] = {
      {"Server_IP", "192.168.10.5"}, {"UPSServ_Count", "3"},         {"UPSServ_IP1", "192.168.10.21"},
      {"UPSServ_IP2", "192.168.10.22"}, {"UPSServ_IP3", "192.168.11.8"}};
  for (auto [k, v] : server) vxp::ini::WriteString(folder_.File("WattloreSEClient.ini"), "Server", k, v);
  vxp::ini::WriteString(folder_.File("WattloreSEClient.ini"), "CRISISMANAGE", "ACDelayTime", "300");
  vxp::ini::WriteString(folder_.File("WattloreSEClient.ini"), "CRISISMANAGE", "BatDelayTime", "30");
  vxp::ini::WriteString(folder_.File("WattloreSEClient.ini"), "CRISISMANAGE", "IsUpsTurnoff", "1");
  CClientMainDlg dlg(timing);
  dlg.Initialize();
  dlg.OnCommand(ID_CLIENT_CONFIGURE);
  dynamic_cast<CIPAddressCtrl*>(dlg.Control(1001))->SetAddressText("192.168.11.9");
  EXPECT_TRUE(wtest::SaveScreenshot(dlg, "ClientMainDlg"));

  Edition("version", "WattloreSEClient 网络关机客户端 V2.6.0");
  Edition("COMPANY_LOGO", "奥凡电源科技有限公司");
  Edition("COMPANY_EMAIL", "support@orvane.example");
  Edition("COMPANY_HTTP", "https://www.orvane.example");
  Edition("Copyright", "版权所有 (C) 2004-2026 奥凡电源科技有限公司");
  // Any picture the image readers know will do for the logo.
  ASSERT_TRUE(QFile::copy(":/WattloreSEClient/client_64.png", QString::fromStdString(folder_.File("orvane.gif"))));
  CClientAboutDlg about(folder_.File("WattloreSEClient.ini"));
  about.show();
  EXPECT_TRUE(about.Control(1031)->isVisible());
  EXPECT_TRUE(wtest::SaveScreenshot(about, "ClientAboutDlg"));
}

TEST_F(ClientPictures, GradientButtonStates) {
  QWidget host;
  host.setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(&host);
  auto* other = new QLineEdit(&host);
  auto* button = new CGradientButton("Add", &host);
  button->setMinimumSize(90, 26);
  layout->addWidget(other);
  layout->addWidget(button);
  host.show();
  QApplication::setActiveWindow(&host);
  other->setFocus();
  EXPECT_TRUE(wtest::SaveScreenshot(*button, "GradientButton-normal"));

  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(button, &enter);
  EXPECT_TRUE(button->IsHovered());
  EXPECT_TRUE(wtest::SaveScreenshot(*button, "GradientButton-hover"));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button, &leave);
  EXPECT_FALSE(button->IsHovered());

  button->setFocus();
  EXPECT_TRUE(wtest::SaveScreenshot(*button, "GradientButton-focus"));
}

}  // namespace
