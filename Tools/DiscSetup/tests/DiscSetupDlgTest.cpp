#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/prctl.h>

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "DiscSetupDlg.h"
#include "DiscSupport.h"
#include "Screenshot.h"
#include "WattloreTesting/TestSupport.h"

namespace {

namespace fs = std::filesystem;

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

std::string Gb18030(const std::string& utf8) {
  iconv_t cd = iconv_open("GB18030", "UTF-8");
  std::string out(utf8.size() * 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size(), outLeft = out.size();
  char* o = out.data();
  iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// `text` as RTF \u escapes (every character), so the files stay ASCII.
std::string RtfUnicode(const QString& text) {
  std::string out;
  for (QChar c : text) {
    if (c.unicode() < 0x80) out += c.toLatin1();
    else out += "\\u" + std::to_string(static_cast<short>(c.unicode())) + "?";
  }
  return out;
}

int CountPixels(const QImage& img, const QRect& r, QColor c) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (img.pixelColor(x, y) == c) ++n;
  return n;
}

struct Box {
  QString text, caption;
};

class LauncherTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    old_ = discsetup::SetMessageBoxHandler(
        [this](QWidget*, const QString& text, const QString& caption) { boxes_.push_back({text, caption}); });
    UseFolder(folder_.Path());
  }
  void TearDown() override { discsetup::SetMessageBoxHandler(old_); }

  // The launcher's program folder (it may differ from the fixture's, to hold a space).
  void UseFolder(const std::string& path) {
    dir_ = path;
    fs::create_directories(dir_ + "inf");
    setenv("WATTLORE_HOME", dir_.c_str(), 1);
  }
  void Write(const std::string& name, const std::string& content) {
    fs::create_directories(fs::path(dir_ + name).parent_path());
    std::ofstream(dir_ + name, std::ios::binary | std::ios::trunc) << content;
  }
  // A background of the launcher's size: dark, with light fields under the texts.
  void WriteBackground(const std::string& name = "inf/background.bmp") {
    QImage img(500, 376, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 500, 376);
    g.setColorAt(0, QColor(0x1c, 0x34, 0x60));
    g.setColorAt(1, QColor(0x3c, 0x6a, 0xa8));
    p.fillRect(img.rect(), g);
    p.fillRect(QRect(112, 52, 376, 266), QColor(0xf4, 0xf1, 0xe8));
    p.fillRect(QRect(0, 350, 372, 26), QColor(0xd8, 0xe2, 0xf0));  // under the product identifier
    p.setPen(QColor(0xf0, 0xc0, 0x40));
    QFont f("DejaVu Sans", 20, QFont::Bold);
    p.setFont(f);
    p.drawText(QRect(15, 8, 470, 40), Qt::AlignLeft | Qt::AlignVCenter, "Wattlore 2004");
    p.end();
    img.save(QString::fromStdString(dir_ + name), "BMP");
  }
  QString Folder() const { return QString::fromStdString(dir_); }

  std::string dir_;
  std::vector<Box> boxes_;
  discsetup::MessageBoxHandler old_;
};

TEST_F(LauncherTest, ShowsTheRichIntroductionWithItsColoursAtStart) {
  Write("inf/install.ini",
        "[SYSTEM]\ncrTextColor=0\nintroduce=intro\nreadme=readme\nabout=about\ninstallfile=setup.sh\n"
        "[PRODUCT]\nProductID=WL-2004-0417-SE\n");
  WriteBackground();
  const QString body = QString::fromUtf8(
      "欢迎使用 Wattlore 2004 不间断电源监控软件。本光盘包含监控程序、服务程序、网络关机客户端和说明文档。");
  Write("inf/intro.RTF",
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
        "{\\colortbl ;\\red192\\green0\\blue0;\\red0\\green64\\blue128;}"
        "\\qc\\b\\fs36\\cf1 Wattlore 2004\\par\\pard\\b0\\fs20\\cf2 " + RtfUnicode(body) +
        "\\par\\par\\cf0 " + RtfUnicode(QString::fromUtf8("请点击左侧的“安装”按钮开始安装。")) + "\\par}");
  CDiscSetupDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  Settle();
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(dlg.RichEdit()->isVisible());
  EXPECT_FALSE(dlg.TextStatic()->isVisible());
  EXPECT_TRUE(dlg.RichEdit()->toPlainText().startsWith("Wattlore 2004\n" + body));
  EXPECT_EQ(static_cast<QLabel*>(dlg.Control(CDiscSetupDlg::IDC_PRODUCTID))->text(), "WL-2004-0417-SE");
  EXPECT_EQ(dlg.size(), QSize(500, 376));
  QImage shot = dlg.grab().toImage();
  EXPECT_GT(CountPixels(shot, QRect(120, 60, 360, 40), QColor(192, 0, 0)), 20);   // title
  EXPECT_GT(CountPixels(shot, QRect(120, 100, 360, 60), QColor(0, 64, 128)), 20);  // body
  const QImage background(Folder() + "inf/background.bmp");
  for (QPoint at : {QPoint(300, 5), QPoint(490, 300)}) EXPECT_EQ(shot.pixelColor(at), background.pixelColor(at));
  disctest::SaveScreenshot(&dlg, "DiscSetup-rtf");
}

TEST_F(LauncherTest, PlainTextFallbackShowsTheFirst10240BytesInTheTextColour) {
  Write("inf/install.ini", "[SYSTEM]\ncrTextColor=255\nintroduce=intro\nreadme=readme\n[PRODUCT]\nProductID=WL-2004-0417-SE\n");
  WriteBackground();
  std::string text;
  for (int i = 1; text.size() < 20000; ++i)
    text += "Readme " + std::to_string(i) + ": copy the disc folder to a local drive before installing.\r\n";
  text.resize(20000);
  Write("inf/readme.TXT", text);
  CDiscSetupDlg dlg;
  ASSERT_EQ(boxes_.size(), 1u);  // no introduction at start
  EXPECT_EQ(boxes_[0].caption, Folder() + "inf/intro.RTF");
  EXPECT_EQ(boxes_[0].text, "Open File failed\n");
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  dlg.DoCommand(CDiscSetupDlg::IDC_README);
  Settle();
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_TRUE(dlg.TextStatic()->isVisible());
  EXPECT_FALSE(dlg.RichEdit()->isVisible());
  EXPECT_EQ(dlg.TextStatic()->text(), QString::fromStdString(text.substr(0, 10240)));
  QImage shot = dlg.grab().toImage();
  EXPECT_GT(CountPixels(shot, QRect(120, 60, 360, 250), QColor(255, 0, 0)), 100);
  disctest::SaveScreenshot(&dlg, "DiscSetup-txt");
}

TEST_F(LauncherTest, Gb18030TextShowsItsCharacters) {
  const std::string utf8 = "安装说明：请先关闭所有正在运行的程序，然后运行安装程序。";
  Write("inf/install.ini", "[SYSTEM]\nintroduce=intro\n");
  Write("inf/intro.TXT", Gb18030(utf8));
  CDiscSetupDlg dlg;
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(dlg.TextStatic()->text(), QString::fromStdString(utf8));
}

TEST(DecodeText, ChoosesUtf8OrGb18030AndNeverEndsInACutCharacter) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QString text;
  };
  const QByteArray e = "\xC3\xA9";
  const Case cases[] = {
      {"utf8", "Caf\xC3\xA9", QString::fromUtf8("Café")},
      {"bom dropped", "\xEF\xBB\xBFok", "ok"},
      {"utf8 cut at the end", QByteArray("a") + e + e.left(1), QString::fromUtf8("aé")},
      {"gb18030", "\xC4\xE3\xBA\xC3", QString::fromUtf8("你好")},
      {"gb18030 cut at the end", "\xC4\xE3\xBA", QString::fromUtf8("你")},
      {"ends at a nul", QByteArray("ab\0cd", 5), "ab"},
      {"10240-byte cut", (QByteArray("a") + e.repeated(6000)).left(10240), "a" + QString::fromUtf8("é").repeated(5119)},
  };
  for (const Case& c : cases) EXPECT_EQ(discsetup::DecodeText(c.bytes), c.text) << c.name;
}

TEST_F(LauncherTest, MissingFilesShowTheBoxAndKeepTheShownText) {
  Write("inf/install.ini", "[SYSTEM]\nintroduce=intro\nreadme=readme\n");
  Write("inf/intro.RTF", "{\\rtf1 Introduction}");
  CDiscSetupDlg dlg;
  ASSERT_TRUE(boxes_.empty());
  struct Case {
    UINT id;
    std::string expectedCaption;
  };
  for (const Case& c : {Case{CDiscSetupDlg::IDC_README, "inf/readme.RTF"}, Case{CDiscSetupDlg::IDC_ABOUT, "inf/unknown.RTF"}}) {
    boxes_.clear();
    dlg.DoCommand(c.id);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Open File failed\n");
    EXPECT_EQ(boxes_[0].caption, Folder() + QString::fromStdString(c.expectedCaption));
    EXPECT_EQ(dlg.RichEdit()->toPlainText(), "Introduction");
  }
}

TEST_F(LauncherTest, FindsFilesWhoseCaseTheDiscChanged) {
  fs::remove(dir_ + "inf");
  Write("INF/INSTALL.INI", "[SYSTEM]\nintroduce=intro\n");
  Write("INF/intro.rtf", "{\\rtf1 Lower-case introduction}");
  WriteBackground("INF/Background.BMP");
  CDiscSetupDlg dlg;
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(dlg.RichEdit()->toPlainText(), "Lower-case introduction");
  EXPECT_EQ(dlg.grab().toImage().pixelColor(2, 370), QImage(Folder() + "INF/Background.BMP").pixelColor(2, 370));
}

TEST_F(LauncherTest, InstallStartsTheInstallerFromAFolderWithASpace) {
  UseFolder(folder_.Path() + "disc one/");
  Write("inf/install.ini", "[SYSTEM]\ninstallfile=setup.sh -q \"two words\"\n");
  Write("setup.sh",
        "#!/bin/sh\nd=$(dirname \"$0\")\n{ echo $$; printf '%s\\n' \"$@\"; } > \"$d/ran.tmp\" && mv \"$d/ran.tmp\" \"$d/ran.txt\"\n");
  fs::permissions(dir_ + "setup.sh", fs::perms::owner_all);
  // The detached installer becomes our child, so the test can wait for its end.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  CDiscSetupDlg dlg;
  boxes_.clear();
  dlg.DoCommand(CDiscSetupDlg::IDC_INSTALL);
  EXPECT_TRUE(boxes_.empty());
  bool ran = wtest::WaitFor([&] { return fs::exists(dir_ + "ran.txt"); });
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_TRUE(ran);
  auto lines = wtest::SplitLines(wtest::ReadWholeFile(dir_ + "ran.txt"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(wtest::WaitChild(std::stoi(lines[0])), 0);
  EXPECT_EQ(lines[1], "-q");
  EXPECT_EQ(lines[2], "two words");
}

TEST_F(LauncherTest, InstallerThatDoesNotStartShowsTheBoxAndTheLauncherStays) {
  Write("inf/install.ini", "[SYSTEM]\ninstallfile=missing-setup.sh\n");
  CDiscSetupDlg dlg;
  dlg.show();
  boxes_.clear();
  dlg.DoCommand(CDiscSetupDlg::IDC_INSTALL);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Execute Files of install error!");
  EXPECT_EQ(boxes_[0].caption, Folder() + "missing-setup.sh");
  EXPECT_TRUE(dlg.isVisible());
}

TEST_F(LauncherTest, OnlyTheExitButtonEndsTheLauncher) {
  CDiscSetupDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QTest::keyClick(&dlg, Qt::Key_Escape);
  EXPECT_TRUE(dlg.isVisible());
  dlg.close();
  EXPECT_TRUE(dlg.isVisible());
  static_cast<QAbstractButton*>(dlg.Control(CDiscSetupDlg::IDC_EXIT))->click();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(LauncherTest, DragOnTheBackgroundMovesTheWindowAndAPressOnAButtonPressesIt) {
  Write("inf/install.ini", "[SYSTEM]\nintroduce=intro\n");
  Write("inf/intro.RTF", "{\\rtf1 Text}");
  CDiscSetupDlg dlg;
  dlg.move(100, 100);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QWindow* win = dlg.windowHandle();
  struct Case {
    const char* name;
    QPoint press;
  };
  // The text area lets the mouse through to the background.
  for (const Case& c : {Case{"background", {300, 20}}, Case{"text area", {300, 150}}}) {
    SCOPED_TRACE(c.name);
    const QPoint start = dlg.pos();
    QTest::mousePress(win, Qt::LeftButton, {}, c.press);
    QTest::mouseMove(win, c.press + QPoint(50, 40));
    // The window followed the mouse, so it is over the pressed point again.
    QTest::mouseRelease(win, Qt::LeftButton, {}, c.press);
    Settle();
    EXPECT_EQ(dlg.pos(), start + QPoint(50, 40));
  }
  auto* button = static_cast<QAbstractButton*>(dlg.Control(CDiscSetupDlg::IDC_INTRODUCE));
  const QPoint start = dlg.pos();
  QTest::mousePress(win, Qt::LeftButton, {}, QPoint(60, 95));
  EXPECT_TRUE(button->isDown());
  QTest::mouseRelease(win, Qt::LeftButton, {}, QPoint(60, 95));
  EXPECT_FALSE(button->isDown());
  EXPECT_EQ(dlg.pos(), start);
}

TEST_F(LauncherTest, BackgroundMenuOpensTheAboutBox) {
  CDiscSetupDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QList<QAction*> items = dlg.SystemMenu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_TRUE(items[0]->isSeparator());
  EXPECT_EQ(items[1]->text(), QString::fromUtf8("关于 DiscSetup(&A)..."));
  EXPECT_EQ(items[1]->data().toUInt(), 16u);

  bool shownByContextMenu = false;
  QTimer::singleShot(0, [&] {
    shownByContextMenu = QApplication::activePopupWidget() == dlg.SystemMenu();
    dlg.SystemMenu()->close();
  });
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(300, 20), dlg.mapToGlobal(QPoint(300, 20)));
  QApplication::sendEvent(&dlg, &menuEvent);
  EXPECT_TRUE(shownByContextMenu);

  QString title, line;
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(about, nullptr);
    title = about->windowTitle();
    for (QLabel* l : about->findChildren<QLabel*>())
      if (!l->text().isEmpty()) line = l->text();
    disctest::SaveScreenshot(about, "DiscSetup-about");
    auto* ok = about->findChild<QPushButton*>("1");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QString::fromUtf8("确定"));
    ok->click();
  });
  items[1]->trigger();
  EXPECT_EQ(title, QString::fromUtf8("关于 DiscSetup"));
  EXPECT_EQ(line, QString::fromUtf8("DiscSetup 1.0 版"));
}

TEST(DiscSetupProgram, LinksNoLibraryOfTheSuite) {
  const char* bin = std::getenv("WATTLORE_TEST_BIN");
  ASSERT_TRUE(bin && *bin);
  const std::string program = std::string(bin) + "/DiscSetup";
  ASSERT_TRUE(fs::exists(program));
  std::string out;
  FILE* p = popen(("ldd '" + program + "' 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(pclose(p), 0);
  ASSERT_NE(out.find("libQt6Widgets"), std::string::npos) << out;
  const std::string binDir = fs::canonical(bin).string() + "/";
  for (const std::string& line : wtest::SplitLines(out)) {
    EXPECT_EQ(line.find(binDir), std::string::npos) << line;
    EXPECT_EQ(line.find("not found"), std::string::npos) << line;
  }
  for (const auto& entry : fs::directory_iterator(bin)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("lib") && name.find(".so") != std::string::npos) {
      EXPECT_EQ(out.find(name), std::string::npos) << name;
    }
  }
}

}  // namespace
