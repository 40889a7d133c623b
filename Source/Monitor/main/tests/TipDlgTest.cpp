#include <QCheckBox>
#include <QLabel>

#include "MonitorFixture.h"
#include "MonitorResources.h"
#include "TipDlg.h"
#include "VxPlatform/Profile.h"
#include "WattloreTesting/Screenshot.h"

namespace {

const char* kTips = "Tip one\n; a comment\n\tindented\n Tip with a blank\nTip two\n\nTip three\n";

class TipDlgTest : public mtest::MonitorTest {
 protected:
  std::string Tip(const char* key) { return vxp::ini::ReadString(folder_.File("tip.ini"), "Tip", key, "<none>"); }
  void SetTip(const char* key, const std::string& value) {
    vxp::ini::WriteString(folder_.File("tip.ini"), "Tip", key, value);
  }
  // The tips shown by one opening and `next` presses of Next Tip.
  std::vector<std::string> Show(int next) {
    CTipDlg dlg;
    std::vector<std::string> shown{dlg.m_strTip};
    for (int i = 0; i < next; ++i) {
      dlg.OnNextTip();
      shown.push_back(dlg.m_strTip);
    }
    return shown;
  }
};

TEST_F(TipDlgTest, ShowsEachTipInTurnAndWrapsAround) {
  folder_.WriteFile("tips.txt", kTips);
  EXPECT_EQ(Show(3), (std::vector<std::string>{"Tip one\n", "Tip two\n", "Tip three\n", "Tip one\n"}));
  // The next opening goes on where the last one stopped.
  EXPECT_EQ(Tip("FilePos"), "8");
  EXPECT_EQ(Show(1), (std::vector<std::string>{"Tip two\n", "Tip three\n"}));
  EXPECT_EQ(Show(0), (std::vector<std::string>{"Tip one\n"}));
}

TEST_F(TipDlgTest, PositionIsUsedOnlyForTheSameFile) {
  folder_.WriteFile("tips.txt", kTips);
  Show(0);
  std::string stamp = Tip("TimeStamp");
  ASSERT_NE(stamp, "<none>");
  struct {
    const char* name;
    std::string stamp, pos;
    const char* first;
  } cases[] = {{"same file", stamp, "48", "Tip two\n"},
               {"changed file", "Thu Jan  1 00:00:00 1970", "48", "Tip one\n"},
               {"negative position", stamp, "-5", "Tip one\n"},
               {"not a number", stamp, "12abc", "Tip one\n"},
               {"past the end", stamp, "100000", "Tip one\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetTip("TimeStamp", c.stamp);
    SetTip("FilePos", c.pos);
    EXPECT_EQ(Show(0)[0], c.first);
    EXPECT_EQ(Tip("TimeStamp"), stamp);
  }
}

TEST_F(TipDlgTest, StartUpIsWrittenOnlyByClose) {
  folder_.WriteFile("tips.txt", kTips);
  {
    CTipDlg dlg;
    EXPECT_FALSE(dlg.m_bStartup);
    dlg.findChild<QCheckBox*>(QString::number(CTipDlg::IDC_STARTUP))->setChecked(true);
    dlg.reject();  // Escape or the title bar
  }
  EXPECT_EQ(Tip("StartUp"), "<none>");
  {
    CTipDlg dlg;
    dlg.findChild<QCheckBox*>(QString::number(CTipDlg::IDC_STARTUP))->setChecked(true);
    dlg.accept();
  }
  EXPECT_EQ(Tip("StartUp"), "1");
  {
    CTipDlg dlg;
    EXPECT_TRUE(dlg.m_bStartup);
    EXPECT_TRUE(dlg.findChild<QCheckBox*>(QString::number(CTipDlg::IDC_STARTUP))->isChecked());
    dlg.findChild<QCheckBox*>(QString::number(CTipDlg::IDC_STARTUP))->setChecked(false);
    dlg.accept();
  }
  EXPECT_EQ(Tip("StartUp"), "0");
}

TEST_F(TipDlgTest, FilesWithoutATipEndWithAMessage) {
  struct {
    const char* name;
    const char* content;  // null: no file
    UINT message;
  } cases[] = {{"no file", nullptr, monitor::IDS_FILE_ABSENT},
               {"only skipped lines", "; one\n\n two\n\tthree\n;", monitor::IDP_FILE_CORRUPT},
               {"empty file", "", monitor::IDP_FILE_CORRUPT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(folder_.File("tips.txt").c_str());
    std::remove(folder_.File("tip.ini").c_str());
    if (c.content) folder_.WriteFile("tips.txt", c.content);
    {
      CTipDlg dlg;
      EXPECT_EQ(dlg.m_strTip, monitor::StringResource(c.message));
      EXPECT_FALSE(dlg.NextTipEnabled());
      dlg.OnNextTip();  // ends at once
      EXPECT_EQ(dlg.m_strTip, monitor::StringResource(c.message));
    }
    if (!c.content) {
      EXPECT_EQ(Tip("FilePos"), "<none>");
    }
  }
}

TEST_F(TipDlgTest, LongLinesAreCutBetweenCharacters) {
  std::string longLine(998, 'a');
  folder_.WriteFile("tips.txt", longLine + "中文\nShort\n");
  EXPECT_EQ(Show(2), (std::vector<std::string>{longLine, "中文\n", "Short\n"}));
}

TEST_F(TipDlgTest, Screenshot) {
  folder_.WriteFile("tips.txt",
                    "You can hide the main window with its close button; the tray icon's Status... brings it back. "
                    "关闭按钮只隐藏主窗口。\n");
  CTipDlg dlg;
  dlg.resize(430, 270);
  dlg.show();
  EXPECT_EQ(dlg.findChild<QLabel*>(QString::number(CTipDlg::IDC_TIPSTRING))->text().left(12), "You can hide");
  EXPECT_TRUE(wtest::SaveScreenshot(dlg, "TipDlg"));
}

}  // namespace
