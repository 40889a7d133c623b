#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <clocale>

#include "GridCtrl.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/PdfPages.h"
#include "WattloreTesting/Screenshot.h"

namespace {

// A record list as the pages fill it: captions in the fixed row (word break), the
// record time in the fixed column, values right-aligned on one line.
void Fill(CGridCtrl& grid, int records, int columns) {
  grid.DeleteAllItems();
  grid.SetRowCount(records + 1);
  grid.SetColumnCount(columns);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  grid.SetItemText(0, 0, "Record time");
  grid.SetItemFormat(0, 0, DT_WORDBREAK);
  grid.SetItemText(0, 1, "设备名称");
  grid.SetItemFormat(0, 1, DT_WORDBREAK);
  for (int c = 2; c < columns; ++c) {
    grid.SetItemText(0, c, "输入电压V" + std::to_string(c));
    grid.SetItemFormat(0, c, DT_WORDBREAK);
  }
  for (int r = 1; r <= records; ++r) {
    char time[32];
    std::snprintf(time, sizeof time, "2026-12-%d 8:%d:0", 1 + (r - 1) / 60, (r - 1) % 60);
    grid.SetItemText(r, 0, time);
    // Numbers alone: digits that follow a letter do not come back out of the PDF's text.
    grid.SetItemText(r, 1, std::to_string(1000 + r));
    for (int c = 2; c < columns; ++c) grid.SetItemText(r, c, std::to_string(220 + r % 7) + ".5");
    for (int c = 0; c < columns; ++c) grid.SetItemFormat(r, c, 0x8026);
  }
  grid.AutoSize();
}

TEST(GridCtrl, CellsCountsAndFormats) {
  CGridCtrl grid;
  grid.SetRowCount(3);
  grid.SetColumnCount(2);
  ASSERT_TRUE(grid.SetItemText(2, 1, "kept"));
  ASSERT_TRUE(grid.SetItemFormat(2, 1, DT_WORDBREAK));
  struct Case {
    int row, col;
    bool inside;
  } cells[] = {{0, 0, true}, {2, 1, true}, {3, 0, false}, {0, 2, false}, {-1, 0, false}, {0, -1, false}};
  for (const Case& c : cells) {
    EXPECT_EQ(grid.SetItemText(c.row, c.col, grid.GetItemText(c.row, c.col)), c.inside) << c.row << "," << c.col;
    EXPECT_EQ(grid.SetItemFormat(c.row, c.col, grid.GetItemFormat(c.row, c.col)), c.inside) << c.row << "," << c.col;
  }
  EXPECT_EQ(grid.GetItemFormat(0, 0), CGridCtrl::kDefaultFormat);

  // Growing keeps the cells; shrinking drops the cut ones and the fixed counts follow.
  grid.SetColumnCount(4);
  EXPECT_EQ(grid.GetItemText(2, 1), "kept");
  EXPECT_EQ(grid.GetItemFormat(2, 1), UINT{DT_WORDBREAK});
  EXPECT_EQ(grid.GetItemText(2, 3), "");
  grid.SetFixedRowCount(5);
  EXPECT_EQ(grid.GetFixedRowCount(), 3);
  grid.SetRowCount(2);
  EXPECT_EQ(grid.GetFixedRowCount(), 2);
  EXPECT_EQ(grid.GetItemText(2, 1), "");
  grid.SetRowCount(3);
  EXPECT_EQ(grid.GetItemText(2, 1), "");

  grid.SetFixedColumnCount(1);
  grid.DeleteAllItems();
  EXPECT_EQ(grid.GetRowCount(), 0);
  EXPECT_EQ(grid.GetColumnCount(), 0);
  EXPECT_EQ(grid.GetFixedRowCount(), 0);
  EXPECT_EQ(grid.GetFixedColumnCount(), 0);
  EXPECT_EQ(grid.GetItemText(0, 0), "");
}

TEST(GridCtrl, AutoSizeFitsTheTexts) {
  CGridCtrl grid;
  grid.SetRowCount(3);
  grid.SetColumnCount(2);
  const std::string wide = "2026-12-27 23:59:59 三相不间断电源";
  grid.SetItemText(0, 0, "Short");
  grid.SetItemText(1, 0, wide);
  grid.SetItemText(0, 1, "two\nlines");
  grid.SetItemFormat(0, 1, DT_WORDBREAK);
  grid.SetItemText(1, 1, "x");
  grid.SetItemText(2, 1, "single\nline");  // a single-line cell keeps its row one line high
  grid.AutoSize();
  QFontMetrics fm(grid.font());
  EXPECT_GT(grid.GetColumnWidth(0), fm.horizontalAdvance(QString::fromStdString(wide)));
  EXPECT_LT(grid.GetColumnWidth(0), fm.horizontalAdvance(QString::fromStdString(wide)) + 20);
  EXPECT_GE(grid.GetRowHeight(0), 2 * fm.height());
  EXPECT_LT(grid.GetRowHeight(1), 2 * fm.height());
  EXPECT_EQ(grid.GetRowHeight(2), grid.GetRowHeight(1));
}

class GridPrintTest : public ::testing::Test {
 protected:
  wtest::AnsweringPrompt prompt;
  QTemporaryDir dir;
  std::string Pdf(const char* name) { return dir.filePath(name).toStdString(); }
};

TEST_F(GridPrintTest, HundredTwentyRowsRepeatTheHeaderOnEveryPage) {
  CGridCtrl grid;
  Fill(grid, 120, 5);
  const std::string pdf = Pdf("grid.pdf");
  prompt.AnswerPrint(pdf);
  ASSERT_TRUE(grid.Print());
  EXPECT_EQ(prompt.PrintDialogs(), 1);
  const int pages = wtest::PdfPageCount(pdf);
  ASSERT_GE(pages, 2);

  std::vector<std::string> records;  // the device names (numbers) in print order
  std::vector<int> perPage;
  for (int page = 1; page <= pages; ++page) {
    auto words = wtest::PdfWords(pdf, page);
    ASSERT_GE(words.size(), 3u) << page;
    EXPECT_EQ(words[0].text, "Record") << page;  // the fixed row heads each page
    EXPECT_EQ(words[1].text, "time") << page;
    int n = 0;
    for (const wtest::PdfWord& w : words)
      if (w.text.size() == 4 && w.text.find_first_not_of("0123456789") == std::string::npos) {
        records.push_back(w.text);
        ++n;
      }
    perPage.push_back(n);
  }
  ASSERT_EQ(records.size(), 120u);
  for (int r = 1; r <= 120; ++r) EXPECT_EQ(records[size_t(r - 1)], std::to_string(1000 + r));
  // Every page but the last is full, and the page count follows from it.
  for (int i = 0; i + 1 < pages; ++i) EXPECT_EQ(perPage[size_t(i)], perPage[0]);
  EXPECT_GT(perPage.back(), 0);
  EXPECT_EQ(pages, (120 + perPage[0] - 1) / perPage[0]);
  std::string text = wtest::PdfPageText(pdf, 1);
  EXPECT_NE(text.find("设备名称"), std::string::npos);
  EXPECT_NE(text.find("2026-12-1 8:0:0"), std::string::npos);

  std::string shot = wtest::ScreenshotFolder() + "/GridCtrlPrintPage";
  wtest::PdfPageToPng(pdf, 1, shot);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(shot + ".png")));
}

TEST_F(GridPrintTest, WideGridIsScaledOntoThePage) {
  CGridCtrl grid;
  Fill(grid, 3, 30);
  grid.SetItemText(1, 29, "LASTCOL");
  const std::string pdf = Pdf("wide.pdf");
  prompt.AnswerPrint(pdf);
  ASSERT_TRUE(grid.Print());
  EXPECT_EQ(wtest::PdfPageCount(pdf), 1);
  auto words = wtest::PdfWords(pdf, 1);
  auto last = std::find_if(words.begin(), words.end(), [](const wtest::PdfWord& w) { return w.text == "LASTCOL"; });
  ASSERT_NE(last, words.end());
  EXPECT_LE(last->xMax, 595.0 - 28.0);  // inside the right margin of an A4 sheet
}

TEST_F(GridPrintTest, CancelledDialogPrintsNothing) {
  CGridCtrl grid;
  Fill(grid, 3, 3);
  prompt.AnswerPrint(std::nullopt);
  EXPECT_FALSE(grid.Print());
  EXPECT_EQ(prompt.PrintDialogs(), 1);
  // An empty grid still prints one (empty) page.
  CGridCtrl empty;
  const std::string pdf = Pdf("empty.pdf");
  prompt.AnswerPrint(pdf);
  EXPECT_TRUE(empty.Print());
  EXPECT_EQ(wtest::PdfPageCount(pdf), 1);
}

TEST_F(GridPrintTest, PreviewShowsThePrintedPages) {
  CGridCtrl grid;
  Fill(grid, 120, 5);
  const std::string pdf = Pdf("same.pdf");
  prompt.AnswerPrint(pdf);
  ASSERT_TRUE(grid.Print());
  int previewPages = -1;
  grid.runPreview = [&](QPrintPreviewDialog& dlg) {
    dlg.show();
    QApplication::processEvents();
    auto* view = dlg.findChild<QPrintPreviewWidget*>();
    if (view) {
      view->updatePreview();
      previewPages = view->pageCount();
    }
    dlg.hide();
    return 0;
  };
  grid.PrintPreview();
  EXPECT_EQ(previewPages, wtest::PdfPageCount(pdf));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
