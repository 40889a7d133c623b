#include <QPrintPreviewDialog>
#include <QTemporaryDir>
#include <set>

#include "GridCtrl.h"
#include "HistoryFixture.h"
#include "OneTimeInfo.h"
#include "WattloreTesting/PdfPages.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using htest::HistoryTest;
using htest::kMeterEntry;

// Every word of every page of a printed file.
std::multiset<std::string> PrintedWords(const std::string& pdf) {
  std::multiset<std::string> words;
  int pages = wtest::PdfPageCount(pdf);
  for (int p = 1; p <= pages; ++p)
    for (const auto& w : wtest::PdfWords(pdf, p)) words.insert(w.text);
  return words;
}

TEST_F(HistoryTest, PrintPreviewHoldsEveryRecordOfTheRange) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  auto page = Page();
  int previews = 0;
  page->Grid()->runPreview = [&](QPrintPreviewDialog&) { return ++previews, 0; };

  // Nothing listed: no preview.
  ShowEntry(*page, 7, kMeterEntry);
  page->OnButtonHisPrintView();
  EXPECT_EQ(previews, 0);

  ASSERT_EQ(db.Execute(MeterRows(60)), "");
  ShowEntry(*page, 7, kMeterEntry);
  ASSERT_EQ(page->List()->topLevelItemCount(), 25);
  page->OnButtonHisPrintView();
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(page->Grid()->GetRowCount(), 61);
  // A row stored after the count is printed too.
  ASSERT_EQ(db.Execute("insert into t_test2_history (ab_id,h_datetime,Load1) values (7,'2026-12-20 10:00:00',61)"), "");
  page->OnButtonHisPrintView();
  EXPECT_EQ(previews, 2);
  CGridCtrl& grid = *page->Grid();
  EXPECT_TRUE(grid.isHidden());
  ASSERT_EQ(grid.GetRowCount(), 62);
  ASSERT_EQ(grid.GetColumnCount(), 3);
  EXPECT_EQ(grid.GetFixedRowCount(), 1);
  EXPECT_EQ(grid.GetFixedColumnCount(), 1);
  EXPECT_EQ(grid.GetItemText(0, 2), "Load");
  EXPECT_EQ(grid.GetItemFormat(0, 2), UINT{DT_WORDBREAK});
  EXPECT_EQ(grid.GetItemText(1, 0), "2026-12-20 10:0:0");
  EXPECT_EQ(grid.GetItemText(1, 2), "0.61");
  EXPECT_EQ(grid.GetItemText(61, 0), "2026-12-20 8:1:0");
  EXPECT_EQ(grid.GetItemText(61, 1), "UPS-7");
  EXPECT_EQ(grid.GetItemText(61, 2), "0.01");
  EXPECT_EQ(grid.GetItemFormat(61, 2), UINT{DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS});

  // Printing prints what the preview filled, though the page lists 25.
  QTemporaryDir dir;
  std::string pdf = dir.filePath("history.pdf").toStdString();
  prompt.AnswerPrint(pdf);
  page->DataPrint();
  ASSERT_EQ(prompt.PrintDialogs(), 1);
  std::multiset<std::string> words = PrintedWords(pdf);
  for (int i = 1; i <= 61; ++i) {
    char value[16];
    std::snprintf(value, sizeof value, "%.2f", i / 100.0);
    EXPECT_EQ(words.count(value), 1u) << value;
  }
  wtest::PdfPageToPng(pdf, 1, wtest::ScreenshotFolder() + "/HistoryPrintPage");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(wtest::ScreenshotFolder() + "/HistoryPrintPage.png")));
}

TEST_F(HistoryTest, PrintWithoutAPreviewPrintsAnEmptySurface) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  ASSERT_EQ(db.Execute(MeterRows(3)), "");
  auto page = Page();
  ShowEntry(*page, 7, kMeterEntry);
  QTemporaryDir dir;
  std::string pdf = dir.filePath("empty.pdf").toStdString();
  prompt.AnswerPrint(pdf);
  page->DataPrint();
  EXPECT_EQ(PrintedWords(pdf).count("0.03"), 0u);
  // A failing preview query opens nothing and says so in the watch log.
  wtest::WatchCapture watch;
  int previews = 0;
  page->Grid()->runPreview = [&](QPrintPreviewDialog&) { return ++previews, 0; };
  ASSERT_EQ(db.Execute("alter table t_test2_history drop column Load1"), "");
  page->OnButtonHisPrintView();
  EXPECT_EQ(previews, 0);
  EXPECT_TRUE(watch.Contains("m_pDB->Open(szSQL)"));
}

TEST_F(HistoryTest, BatteryDetailsPrintTheirRows) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  ASSERT_EQ(db.Execute("insert into t_battery_history (ab_id,h_datetime,batterynumber,BVol,BCur,BTemp,BCurSign) "
                       "values (8,'2008-03-02 09:05:03',1,1234,100,2000,1),(8,'2008-03-02 09:05:03',2,1240,90,2010,1)"),
            "");
  std::array<int, wtxrecord::kPresenceWords> presence{};
  presence[4] = 0x7;
  COneTimeInfo dlg;
  int previews = 0;
  dlg.Grid()->runPreview = [&](QPrintPreviewDialog&) { return ++previews, 0; };
  dlg.SetInfo(8, "Bank-8", "2008-3-2 9:5:3", &m_db, 1, presence.data(), "2008-03-02 09:05:03");
  dlg.OnInitDialog();
  dlg.OnPrint();
  EXPECT_EQ(previews, 1);
  CGridCtrl& grid = *dlg.Grid();
  ASSERT_EQ(grid.GetRowCount(), 3);
  ASSERT_EQ(grid.GetColumnCount(), 5);
  EXPECT_EQ(grid.GetItemText(0, 1), "Battery");
  EXPECT_EQ(grid.GetItemText(2, 1), "2");
  EXPECT_EQ(grid.GetItemText(2, 2), "12.40");
  // No rows: no preview.
  COneTimeInfo none;
  none.Grid()->runPreview = [&](QPrintPreviewDialog&) { return ++previews, 0; };
  none.SetInfo(8, "Bank-8", "2008-3-2 9:5:4", &m_db, 1, presence.data(), "2008-03-02 09:05:04");
  none.OnInitDialog();
  none.OnPrint();
  EXPECT_EQ(previews, 1);
}

}  // namespace
