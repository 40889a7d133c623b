#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "VxGUI/CsvWriter.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/ResolveFont.h"
#include "VxGUI/WaitCursor.h"
#include "WattloreTesting/AnsweringPrompt.h"

namespace {

TEST(ResolveFont, TemplateFamiliesBecomeInstalledOnes) {
  struct {
    const char* family;
    const char* installed;
  } cases[] = {{"Times New Roman", "Liberation Serif"},
               {"宋体", "Noto Serif CJK SC"},
               {"SimSun", "Noto Serif CJK SC"},
               {"Tahoma", "DejaVu Sans"},
               {"DejaVu Serif", "DejaVu Serif"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    EXPECT_EQ(vxgui::ResolveFontFamily(c.family), c.installed);
    QFont font = vxgui::ResolveFont(c.family, -19, 700);
    EXPECT_EQ(QFontInfo(font).family().toStdString(), c.installed);
    EXPECT_EQ(font.pixelSize(), 19);
    EXPECT_EQ(font.weight(), QFont::Bold);
  }
}

TEST(ResolveFont, PositiveHeightIsTheCellHeight) {
  for (int height : {13, 40, 233}) {
    QFont font = vxgui::ResolveFont("Times New Roman", height, 400);
    EXPECT_LE(QFontMetrics(font).height(), height) << height;
    EXPECT_LT(font.pixelSize(), height) << height;
    EXPECT_GE(QFontMetrics(font).height(), height * 9 / 10) << height;
  }
}

TEST(ResolveFont, ZeroHeightKeepsTheDefaultSize) {
  QFont font = vxgui::ResolveFont("Tahoma", 0, 400);
  EXPECT_EQ(font.pixelSize(), -1);
  EXPECT_EQ(font.pointSizeF(), QFont().pointSizeF());
  EXPECT_EQ(font.weight(), QFont::Normal);
}

TEST(CsvWriter, PathsGetTheExtensionUnlessTheyHoldIt) {
  struct {
    const char* chosen;
    const char* written;
  } cases[] = {{"/tmp/log.txt", "/tmp/log.txt.csv"},
               {"/tmp/log", "/tmp/log.csv"},
               {"/tmp/log.csv", "/tmp/log.csv"},
               {"/tmp/LOG.CSV", "/tmp/LOG.CSV"},
               {"/tmp/old.csv/log", "/tmp/old.csv/log"},
               {"/tmp/log.Csv", "/tmp/log.Csv.csv"}};
  wtest::AnsweringPrompt prompt;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    EXPECT_EQ(vxgui::CCsvWriter::WithCsvExtension(c.chosen), c.written);
    prompt.AnswerFile(std::string(c.chosen));
    EXPECT_EQ(vxgui::CCsvWriter::AskFileName("Save"), std::optional<std::string>(c.written));
  }
  prompt.AnswerFile(std::nullopt);
  EXPECT_EQ(vxgui::CCsvWriter::AskFileName("Save"), std::nullopt);
}

TEST(CsvWriter, WritesCellsAsTheyAreInCrlfLinesWithoutBom) {
  QTemporaryDir dir;
  std::string path = dir.filePath("out.csv").toStdString();
  {
    QFile old(QString::fromStdString(path));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older, longer file that must go entirely\r\n");
  }
  std::string big(5000, 'x');
  vxgui::CCsvWriter writer;
  ASSERT_TRUE(writer.Create(path));
  EXPECT_TRUE(writer.WriteLine({"序号", "a,b", "\"q\""}));
  EXPECT_TRUE(writer.WriteLine({big}));
  EXPECT_TRUE(writer.Close());
  EXPECT_FALSE(writer.WriteLine({"after close"}));
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toStdString(), "序号,a,b,\"q\"\r\n" + big + "\r\n");
}

TEST(CsvWriter, FileThatCannotBeCreatedFails) {
  vxgui::CCsvWriter writer;
  EXPECT_FALSE(writer.Create("/nonexistent-folder/x.csv"));
  EXPECT_FALSE(writer.WriteLine({"a"}));

  wtest::AnsweringPrompt prompt;
  EXPECT_FALSE(writer.CreateOrTell("/nonexistent-folder/50%s.csv"));
  EXPECT_EQ(prompt.Texts(), std::vector<std::string>{"Save files:/nonexistent-folder/50%s.csv-->Fail！"});
  QTemporaryDir dir;
  prompt.Clear();
  EXPECT_TRUE(writer.CreateOrTell(dir.filePath("ok.csv").toStdString()));
  EXPECT_TRUE(prompt.Texts().empty());
}

TEST(WaitCursor, ShowsTheHourglassUntilRestored) {
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  {
    vxgui::CWaitCursor wait;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    wait.Restore();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  { vxgui::CWaitCursor wait; }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The real box puts the default on the button asked for.
TEST(Prompt, SecondButtonCanBeTheDefault) {
  struct {
    UINT type;
    QMessageBox::StandardButton expected;
  } cases[] = {{MB_YESNO, QMessageBox::Yes},
               {MB_YESNO | MB_DEFBUTTON2, QMessageBox::No},
               {MB_OKCANCEL | MB_DEFBUTTON2, QMessageBox::Cancel}};
  for (const auto& c : cases) {
    QMessageBox::StandardButton def = QMessageBox::NoButton;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      def = box->standardButton(box->defaultButton());
      box->defaultButton()->click();
    });
    vxgui::CPrompt::Current().MessageBox("Are you sure?", "q", c.type | MB_ICONQUESTION);
    EXPECT_EQ(def, c.expected);
  }
}

// The real print dialog offers neither page ranges nor a selection nor a file, and
// Cancel gives no printer.
TEST(Prompt, PrintDialogWithoutRangesAndCancel) {
  bool ranges = true, selection = true, toFile = true, seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen = true;
    ranges = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
    selection = dialog->testOption(QAbstractPrintDialog::PrintSelection);
    toFile = dialog->testOption(QAbstractPrintDialog::PrintToFile);
    dialog->reject();
  });
  EXPECT_EQ(vxgui::CPrompt::Current().PrintDialog(), nullptr);
  EXPECT_TRUE(seen);
  EXPECT_FALSE(ranges);
  EXPECT_FALSE(selection);
  EXPECT_FALSE(toFile);
}

}  // namespace
