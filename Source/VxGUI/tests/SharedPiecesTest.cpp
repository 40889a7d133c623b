// The pieces the dialogs share: address field, number exchange, edition and links.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "VxGUI/DialogUnits.h"
#include "VxGUI/ResolveFont.h"
#include "VxGUI/Edition.h"
#include "VxGUI/IPAddressCtrl.h"
#include "VxPlatform/Profile.h"
#include "WattloreTesting/TestSupport.h"

namespace {

TEST(IPAddressCtrlTest, BlankDiffersFromZeroAndTextRoundTrips) {
  CIPAddressCtrl ip;
  EXPECT_TRUE(ip.IsBlank());
  EXPECT_EQ(ip.AddressText(), "");
  ip.SetAddress(0, 0, 0, 0);
  EXPECT_FALSE(ip.IsBlank());
  EXPECT_EQ(ip.AddressText(), "0.0.0.0");

  const struct {
    const char* text;
    bool ok;
    const char* shown;
    DWORD value;
  } cases[] = {
      {"192.168.0.12", true, "192.168.0.12", 0xC0A8000C},
      {"10.0.0.255", true, "10.0.0.255", 0x0A0000FF},
      {"256.1.1.1", false, "", 0},
      {"1.2.3", false, "", 0},
      {"host", false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ip.SetAddressText(c.text), c.ok);
    EXPECT_EQ(ip.AddressText(), c.shown);
    DWORD v = 1;
    EXPECT_EQ(ip.GetAddress(v), c.ok ? 4 : 0);
    EXPECT_EQ(v, c.value);
  }
  ip.Field(0)->setText("7");
  DWORD v = 0;
  EXPECT_EQ(ip.GetAddress(v), 1);  // three fields empty: only one counts
  EXPECT_EQ(v, 0x07000000u);
}

TEST(EditionTest, ReadsTheSectionOfTheGivenFile) {
  wtest::TempProgramFolder folder;
  std::string ini = folder.File("Prog.ini");
  vxp::ini::WriteString(ini, "EDITION", "version", "V2.6.0");
  vxp::ini::WriteString(ini, "EDITION", "COMPANY_EMAIL", "support@orvane.example");
  vxp::ini::WriteString(ini, "EDITION", "COMPANY_EMAIL_URL", "0");
  vxp::ini::WriteString(ini, "EDITION", "Copyright", "版权所有 (C) 2004-2026");
  auto e = vxgui::ReadEdition(ini);
  EXPECT_EQ(e.version, "V2.6.0");
  EXPECT_EQ(e.companyEmail, "support@orvane.example");
  EXPECT_EQ(e.companyEmailUrl, 0);
  EXPECT_EQ(e.copyright, "版权所有 (C) 2004-2026");
  EXPECT_EQ(e.companyHttp, "");
  EXPECT_EQ(vxgui::ReadEdition(folder.File("missing.ini")).companyEmailUrl, 1);
}

TEST(EditionTest, LinksOpenOnlyWebAndMail) {
  const struct {
    const char* target;
    const char* safe;
  } cases[] = {
      {"https://www.orvane.example/", "https://www.orvane.example/"},
      {"http://orvane.example", "http://orvane.example"},
      {"www.orvane.example", "http://www.orvane.example"},
      {"support@orvane.example", "mailto:support@orvane.example"},
      {"mailto:support@orvane.example", "mailto:support@orvane.example"},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"smb://host/share", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(vxgui::SafeLinkTarget(c.target), c.safe);
    vxgui::CLinkLabel label;
    label.SetLink("text <b>", c.target);
    EXPECT_EQ(label.Target(), c.safe);
    EXPECT_EQ(label.textFormat(), *c.safe ? Qt::RichText : Qt::PlainText);
  }
}

TEST(DialogUnitsTest, ScaleWithTheFont) {
  QFont small("DejaVu Sans");
  small.setPixelSize(11);
  QFont large = small;
  large.setPixelSize(22);
  vxgui::CDialogUnits a(small), b(large);
  EXPECT_GT(b.BaseX(), a.BaseX());
  EXPECT_GT(b.BaseY(), a.BaseY());
  EXPECT_EQ(a.X(4), a.BaseX());
  EXPECT_EQ(a.Y(8), a.BaseY());
}

TEST(DialogUnitsTest, TemplateFontThroughTheResolver) {
  struct Case {
    const char* family;
    int points, pixels;
  } cases[] = {{"宋体", 9, 12}, {"MS Sans Serif", 8, 11}, {"Tahoma", 10, 13}};
  for (const Case& c : cases) {
    QFont f = vxgui::CDialogUnits::TemplateFont(c.family, c.points);
    EXPECT_EQ(f.family().toStdString(), vxgui::ResolveFontFamily(c.family)) << c.family;
    EXPECT_EQ(f.pixelSize(), c.pixels) << c.family;
    vxgui::CDialogUnits units(c.family, c.points), same(f);
    EXPECT_EQ(units.BaseX(), same.BaseX()) << c.family;
    EXPECT_EQ(units.BaseY(), same.BaseY()) << c.family;
  }
  // A larger template font gives larger units.
  EXPECT_GT(vxgui::CDialogUnits("宋体", 18).BaseY(), vxgui::CDialogUnits("宋体", 9).BaseY());
}

}  // namespace

#include <csignal>

#include "VxGUI/EndOfSession.h"
#include "WattloreTesting/QtTestSupport.h"

namespace {

TEST(EndOfSessionTest, SignalsReachTheGuiThreadThenDefaultsReturn) {
  int calls = 0;
  {
    vxgui::CEndOfSession watch([&] { ++calls; });
    for (int sig : {SIGTERM, SIGHUP}) {
      int before = calls;
      ASSERT_EQ(std::raise(sig), 0);
      EXPECT_TRUE(wtest::SpinUntil([&] { return calls == before + 1; }));
    }
  }
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace

#include <QFormLayout>

#include "WattloreTesting/Screenshot.h"

namespace {

TEST(SharedPiecesPicture, AddressFieldsAndLinks) {
  QWidget host;
  auto* form = new QFormLayout(&host);
  auto* blank = new CIPAddressCtrl(&host);
  auto* filled = new CIPAddressCtrl(&host);
  filled->SetAddressText("192.168.10.21");
  auto* disabled = new CIPAddressCtrl(&host);
  disabled->SetAddressText("192.168.10.5");
  disabled->setEnabled(false);
  auto* link = new vxgui::CLinkLabel(&host);
  link->SetLink("support@orvane.example", "support@orvane.example");
  auto* plain = new vxgui::CLinkLabel(&host);
  plain->SetLink("file:///etc/passwd", "file:///etc/passwd");
  form->addRow("空白:", blank);
  form->addRow("UPS IP:", filled);
  form->addRow("Server IP (disabled):", disabled);
  form->addRow("E-mail:", link);
  form->addRow("Refused link:", plain);
  host.resize(360, 150);
  EXPECT_TRUE(wtest::SaveScreenshot(host, "VxGUI-AddressAndLinks"));
}

}  // namespace
