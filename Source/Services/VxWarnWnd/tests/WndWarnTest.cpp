#include <gtest/gtest.h>

#include <QDir>
#include <QTableWidget>
#include <cstdlib>

#include "WarnFixture.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WndWarn.h"

namespace {

void SaveScreenshot(QWidget& w, const char* name) {
  const char* bin = std::getenv("WATTLORE_TEST_BIN");
  QDir dir(bin ? QString::fromUtf8(bin) + "/../screenshots" : QString("screenshots"));
  dir.mkpath(".");
  w.grab().save(dir.filePath(QString::fromUtf8(name) + ".png"));
}

QString Cell(const CWndWarn& w, int row, int col) {
  const QTableWidgetItem* item = w.Table()->item(row, col);
  return item ? item->text() : QString();
}

TEST(WndWarn, NoticesPopTheWindowUpWithTheNewestRowOnTop) {
  WARN_REQUIRE_LIST_DATABASE(server, schema, db);
  CWndWarn window(tagWNDWARN_PARAMS{&db, true});
  ASSERT_EQ(window.Create(), 1);
  EXPECT_FALSE(window.isVisible());
  ASSERT_EQ(window.Table()->columnCount(), WARN_COL_COUNT);
  EXPECT_EQ(window.Table()->horizontalHeaderItem(WARN_COL_TIME)->text(), "Warn Occur Time");

  HWND hwnd = FindWindow(nullptr, "Window Warning Message");
  ASSERT_EQ(hwnd, window.Handle());
  ASSERT_TRUE(PostMessage(hwnd, WM_WARN_NOTICE, 1, WarnNotice(1, 6)));
  ASSERT_TRUE(wtest::SpinUntil([&] { return window.Table()->rowCount() == 1; }));
  EXPECT_TRUE(window.isVisible());
  window.move(5, 5);  // a shown window is not moved by later notices

  ASSERT_TRUE(PostMessage(hwnd, WM_WARN_NOTICE, 1, WarnNotice(0, 975)));
  ASSERT_TRUE(wtest::SpinUntil([&] { return window.Table()->rowCount() == 2; }));
  EXPECT_EQ(window.pos(), QPoint(5, 5));
  EXPECT_EQ(Cell(window, 0, WARN_COL_TEXT), "Door shut");
  EXPECT_EQ(Cell(window, 1, WARN_COL_TEXT), "Mains failure");
  EXPECT_EQ(Cell(window, 1, WARN_COL_CLASS), "Alarm");
  EXPECT_EQ(Cell(window, 1, WARN_COL_AREA), "Server room");
  SaveScreenshot(window, "WndWarn");

  window.reject();  // Close and Escape only hide it
  EXPECT_FALSE(window.isVisible());
}

TEST(WndWarn, ClearAllAsksFirst) {
  WARN_REQUIRE_LIST_DATABASE(server, schema, db);
  CWndWarn window(tagWNDWARN_PARAMS{&db, false});
  ASSERT_EQ(window.Create(), 1);
  ASSERT_TRUE(PostMessage(window.Handle(), WM_WARN_NOTICE, 2, WarnNotice(1, 40)));
  ASSERT_TRUE(wtest::SpinUntil([&] { return window.Table()->rowCount() == 1; }));
  EXPECT_FALSE(window.isVisible());  // the service's form stays hidden

  bool answer = false;
  int asked = 0;
  window.SetConfirm([&] {
    ++asked;
    return answer;
  });
  window.OnClearAll();
  EXPECT_EQ(window.Table()->rowCount(), 1);
  EXPECT_EQ(window.Model().Rows().size(), 1u);
  answer = true;
  window.OnClearAll();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(window.Table()->rowCount(), 0);
  EXPECT_TRUE(window.Model().Rows().empty());
}

TEST(WndWarn, TableKeepsNoMoreRowsThanTheLimit) {
  WARN_REQUIRE_LIST_DATABASE(server, schema, db);
  tagWNDWARN_PARAMS params{&db, false, 2};
  CWndWarn window(params);
  ASSERT_EQ(window.Create(), 1);
  for (int device : {1, 2, 3}) ASSERT_TRUE(PostMessage(window.Handle(), WM_WARN_NOTICE, device, WarnNotice(1, 6)));
  ASSERT_TRUE(wtest::SpinUntil([&] { return window.Model().Rows().size() == 2 && Cell(window, 0, WARN_COL_CODE) == "103"; }));
  EXPECT_EQ(window.Table()->rowCount(), 2);
  EXPECT_EQ(Cell(window, 1, WARN_COL_CODE), "102");
}

}  // namespace
