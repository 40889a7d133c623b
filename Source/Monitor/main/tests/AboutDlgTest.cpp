#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "AboutDlg.h"
#include "VxGUI/Edition.h"
#include "VxGUI/Prompt.h"
#include "VxPlatform/Profile.h"
#include "VxTranslate/VxTranslate.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"

namespace {

class AboutDlgTest : public wtest::ProgramFolderTest {
 protected:
  void Edition(const char* key, const std::string& value) {
    vxp::ini::WriteString(folder_.File("WattloreSE.ini"), "EDITION", key, value);
  }
  static std::string Target(CAboutDlg& dlg, int id) { return static_cast<vxgui::CLinkLabel*>(dlg.Control(id))->Target(); }
  static void Key(QWidget* to, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
  }
};

TEST_F(AboutDlgTest, ShowsTheEditionLinesTheSettingsHave) {
  using Keys = std::vector<std::pair<const char*, const char*>>;
  const struct {
    const char* name;
    Keys keys;
    std::vector<int> shown, hidden;
    const char* mail;  // the mail link's target
    const char* web;   // the web link's target
  } cases[] = {
      {"no settings", {}, {1011}, {1009, 1007, 1051, 1006, 1010}, "", ""},
      {"mail as a link when the switch is absent",
       {{"COMPANY_EMAIL", "support@orvane.example"}, {"COMPANY_HTTP", "https://www.orvane.example/"}},
       {1007, 1006},
       {1051, 1009, 1010},
       "mailto:support@orvane.example",
       "https://www.orvane.example/"},
      {"mail as a link", {{"COMPANY_EMAIL", "support@orvane.example"}, {"COMPANY_EMAIL_URL", "1"}}, {1007}, {1051, 1006},
       "mailto:support@orvane.example", ""},
      {"mail as text", {{"COMPANY_EMAIL", "support@orvane.example"}, {"COMPANY_EMAIL_URL", "0"}}, {1051}, {1007}, "", ""},
      {"empty web address keeps the mail",
       {{"COMPANY_EMAIL", "support@orvane.example"}, {"COMPANY_HTTP", ""}},
       {1007},
       {1006},
       "mailto:support@orvane.example",
       ""},
      {"web address without scheme", {{"COMPANY_HTTP", "www.orvane.example"}}, {1006}, {1007}, "", "http://www.orvane.example"},
      {"script is shown but never opened", {{"COMPANY_HTTP", "javascript:x"}}, {1006}, {}, "", ""},
      {"logo, version and copyright",
       {{"COMPANY_LOGO", "奥凡电源"}, {"version", "V2.6.0"}, {"Copyright", "版权所有 (C) 2004-2026"}},
       {1009, 1010, 1011},
       {1007, 1051, 1006},
       "",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxp::ini::DeleteSection(folder_.File("WattloreSE.ini"), "EDITION");
    for (auto [k, v] : c.keys) Edition(k, v);
    CAboutDlg dlg;
    dlg.show();
    for (int id : c.shown) EXPECT_TRUE(dlg.Control(id)->isVisible()) << id;
    for (int id : c.hidden) EXPECT_FALSE(dlg.Control(id)->isVisible()) << id;
    EXPECT_EQ(Target(dlg, 1007), c.mail);
    EXPECT_EQ(Target(dlg, 1006), c.web);
    // A refused target leaves plain text, which opens nothing.
    if (!*c.web) {
      EXPECT_EQ(dlg.Control(1006)->textFormat(), Qt::PlainText);
    }
    // The notice is always there; the picture is not in the folder.
    for (int id : {1004, 23035}) EXPECT_TRUE(dlg.Control(id)->isVisible()) << id;
    EXPECT_FALSE(dlg.Control(1127)->isVisible());
  }
  CAboutDlg bare;
  EXPECT_EQ(bare.Control(1011)->text(), "V2.6.0");
  vxp::ini::DeleteSection(folder_.File("WattloreSE.ini"), "EDITION");
  CAboutDlg empty;
  EXPECT_EQ(empty.Control(1011)->text(), "");
}

TEST_F(AboutDlgTest, PictureShownOnlyWhenItLoads) {
  const struct {
    const char* name;
    bool picture;
  } cases[] = {{"a picture", true}, {"not a picture", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(QString::fromStdString(folder_.File("orvane.gif")));
    if (c.picture)
      ASSERT_TRUE(QFile::copy(":/WattloreSE/mainframe_64.png", QString::fromStdString(folder_.File("orvane.gif"))));
    else
      folder_.WriteFile("orvane.gif", "GIF89a but no more");
    CAboutDlg dlg;
    dlg.show();
    EXPECT_EQ(dlg.Control(1127)->isVisible(), c.picture);
  }
}

TEST_F(AboutDlgTest, TitleAndTextsAreTranslated) {
  folder_.WriteFile("about.lng", "|About WattloreSE||关于 WattloreSE|\r\n|WattloreSE||瓦特监控|\r\n|OK||确定|\r\n"
                                 "|Warning:||警告：|\r\n|Thank you!||谢谢！|\r\n|Orvane||奥凡|");
  folder_.WriteFile("unabout.lng", "|About WattloreSE||About WattloreSE|\r\n|WattloreSE||WattloreSE|\r\n|OK||OK|\r\n"
                                   "|Warning:||Warning:|\r\n|Thank you!||Thank you!|\r\n|Orvane||Orvane|");
  Edition("COMPANY_LOGO", "Orvane");
  ASSERT_EQ(SetLocalLang("about"), 1);
  CAboutDlg dlg;
  SetLocalLang("unabout");
  EXPECT_EQ(dlg.windowTitle(), "关于 瓦特监控");
  EXPECT_EQ(dlg.findChild<QPushButton*>("2")->text(), "确定");
  EXPECT_EQ(dlg.findChild<QWidget*>("1003")->property("title").toString(), "警告：");
  EXPECT_EQ(dlg.Control(1004)->text(), "谢谢！");
  EXPECT_EQ(dlg.Control(1009)->text(), "奥凡");
}

TEST_F(AboutDlgTest, EnterLeavesItOpenEscapeAndOkClose) {
  struct {
    const char* name;
    std::function<void(CAboutDlg&)> act;
    bool closes;
  } cases[] = {
      {"Enter", [](CAboutDlg& d) { Key(&d, Qt::Key_Return); }, false},
      {"Enter on the OK button", [](CAboutDlg& d) { Key(d.findChild<QPushButton*>("2"), Qt::Key_Enter); }, false},
      {"Escape", [](CAboutDlg& d) { Key(&d, Qt::Key_Escape); }, true},
      {"OK", [](CAboutDlg& d) { d.findChild<QPushButton*>("2")->click(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAboutDlg dlg;
    dlg.open();
    QPushButton* ok = dlg.findChild<QPushButton*>("2");
    ASSERT_TRUE(ok->isVisible());
    EXPECT_FALSE(dlg.findChild<QPushButton*>("1")->isVisible());
    ok->setFocus();
    c.act(dlg);
    EXPECT_EQ(dlg.isVisible(), !c.closes);
  }
}

TEST_F(AboutDlgTest, Picture) {
  ASSERT_TRUE(QFile::copy(":/WattloreSE/mainframe_64.png", QString::fromStdString(folder_.File("orvane.gif"))));
  Edition("version", "WattloreSE V2.6.0 (Linux)");
  Edition("COMPANY_LOGO", "奥凡电源科技有限公司");
  Edition("COMPANY_EMAIL", "support@orvane.example");
  Edition("COMPANY_HTTP", "https://www.orvane.example/");
  Edition("Copyright", "版权所有 (C) 2004-2026 奥凡电源");
  CAboutDlg dlg;
  dlg.show();
  EXPECT_TRUE(wtest::SaveScreenshot(dlg, "AboutDlg"));
}

}  // namespace
