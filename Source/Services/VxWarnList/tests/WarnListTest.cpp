#include <gtest/gtest.h>

#include "WarnFixture.h"
#include "WarnList.h"
#include "WattloreTesting/TestSupport.h"

namespace {

const SYSTEMTIME kNoon{2024, 3, 2, 5, 7, 3, 9, 0};

TEST(WarnRowModel, RowsOfNotices) {
  WARN_REQUIRE_LIST_DATABASE(server, schema, db);
  CWarnRowModel model;
  ASSERT_EQ(model.LoadCaches(db), 1);
  struct Case {
    const char* name;
    int device, status, wdId;
    tagWARN_ROW row;
  };
  const Case cases[] = {
      {"known definition raised", 1, 1, 6, {{"101", "UPS-A", "2024-3-5 7:3:9", "Server room", "Alarm", "Mains failure"}}},
      {"known definition ended", 1, 0, 6, {{"101", "UPS-A", "2024-3-5 7:3:9", "Server room", "Information", "Mains restored"}}},
      {"unknown definition", 2, 1, 40, {{"102", "UPS-B", "2024-3-5 7:3:9", "Server room", "", ""}}},
      {"signal input ended", 1, 0, 975, {{"101", "UPS-A", "2024-3-5 7:3:9", "Server room", "", "Door shut"}}},
      {"signal input raised", 1, 1, 975, {{"101", "UPS-A", "2024-3-5 7:3:9", "Server room", "", "Door open"}}},
      {"device not in the database", 77, 1, 6, {{"", "", "2024-3-5 7:3:9", "", "", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(model.AddNotice(db, c.device, WarnNotice(c.status, c.wdId), kNoon));
    for (int col = 0; col < WARN_COL_COUNT; ++col) EXPECT_EQ(model.Rows().front().text[col], c.row.text[col]) << col;
  }
  EXPECT_EQ(model.Rows().size(), std::size(cases));
}

TEST(WarnRowModel, NewestOnTopAndTheOldestDroppedAtTheLimit) {
  WARN_REQUIRE_LIST_DATABASE(server, schema, db);
  CWarnRowModel model(3);
  model.LoadCaches(db);
  for (int device : {1, 2, 3, 1}) ASSERT_TRUE(model.AddNotice(db, device, WarnNotice(1, 6), kNoon));
  ASSERT_EQ(model.Rows().size(), 3u);
  EXPECT_EQ(model.Rows()[0].text[WARN_COL_NAME], "UPS-A");
  EXPECT_EQ(model.Rows()[1].text[WARN_COL_NAME], "Battery-C");
  EXPECT_EQ(model.Rows()[2].text[WARN_COL_NAME], "UPS-B");
}

TEST(WarnRowModel, AFailedDeviceQueryAddsNothing) {
  WARN_REQUIRE_LIST_DATABASE(server, schema, db);
  CWarnRowModel model;
  model.LoadCaches(db);
  ASSERT_EQ(schema.Execute("DROP TABLE t_area"), "");
  EXPECT_FALSE(model.AddNotice(db, 1, WarnNotice(1, 6), kNoon));
  EXPECT_TRUE(model.Rows().empty());
}

TEST(WarnRowModel, TimeHasNoLeadingZeros) {
  EXPECT_EQ(FormatWarnTime(SYSTEMTIME{2026, 12, 0, 31, 23, 59, 58, 0}), "2026-12-31 23:59:58");
  EXPECT_EQ(FormatWarnTime(kNoon), "2024-3-5 7:3:9");
}

// The service's window is found by its title and takes posted notices on its thread.
TEST(WarnListWindow, FoundByTitleTakesPostedNotices) {
  wtest::TempProgramFolder folder;
  WARN_REQUIRE_LIST_DATABASE(server, schema, db);
  CWarnListWindow window(&db);
  ASSERT_EQ(window.Create(), 1);
  HWND found = FindWindow(nullptr, "Window Warning Message");
  ASSERT_EQ(found, window.Handle());
  ASSERT_TRUE(PostMessage(found, WM_WARN_NOTICE, 1, WarnNotice(1, 6)));
  MSG msg;
  ASSERT_TRUE(vxp::WaitForMessages(std::chrono::seconds(5)));
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  ASSERT_EQ(window.Model().Rows().size(), 1u);
  EXPECT_EQ(window.Model().Rows()[0].text[WARN_COL_TEXT], "Mains failure");
}

}  // namespace
