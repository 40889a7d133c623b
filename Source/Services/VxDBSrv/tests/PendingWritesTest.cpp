#include <sstream>
#include <string>
#include <vector>

#include "PendingWrites.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

class PendingWritesTest : public wtest::ProgramFolderTest {};

// A script of words: "H<n>", "E<n>", "C<n>" run a history row, an event or a clean-up
// write; "away" and "back" switch the database; "flush" writes what is kept.
TEST_F(PendingWritesTest, KeepsInOrderAndDropsTheOldestHistoryRowsPastTheBound) {
  struct Case {
    const char* what;
    size_t bound;
    const char* script;
    const char* written;   // in the order the database got them
    const char* dropLine;  // the watch line's count, or "" for no such line
  } cases[] = {
      {"database there: written at once", 3, "H1 E1 H2", "H1 E1 H2", ""},
      {"kept and written in order once back", 3, "away H1 E1 back flush", "H1 E1", ""},
      {"a new write goes after the kept ones", 3, "away E1 H1 back E2", "E1 H1 E2", ""},
      {"nothing written while still away", 3, "away E1 flush H1 flush back flush", "E1 H1", ""},
      {"oldest history rows make room", 3, "away H1 E1 H2 H3 E2 back flush", "E1 H3 E2", "2 history rows"},
      {"events pass the bound, never dropped", 2, "away E1 E2 E3 back flush", "E1 E2 E3", ""},
      {"a history row with no room is dropped", 2, "away E1 C1 H1 back flush", "E1 C1", "1 history rows"},
      {"the clean-up is kept like an event", 2, "away C1 H1 H2 back flush", "C1 H2", "1 history rows"},
      {"two outages, each counted alone", 1, "away H1 H2 back flush away H3 H4 H5 back flush", "H2 H5",
       "1 history rows|2 history rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wtest::WatchCapture watch;
    bool away = false;
    std::vector<std::string> written;
    {
      CPendingWrites queue(c.bound);
      std::istringstream words(c.script);
      for (std::string w; words >> w;) {
        if (w == "away" || w == "back") {
          away = w == "away";
        } else if (w == "flush") {
          EXPECT_EQ(queue.Flush(), !away) << w;
        } else {
          CPendingWrites::Kind kind = w[0] == 'H'   ? CPendingWrites::kHistory
                                      : w[0] == 'E' ? CPendingWrites::kEvent
                                                    : CPendingWrites::kCleanUp;
          queue.Run(kind, [&, w] {
            if (away) return false;
            written.push_back(w);
            return true;
          });
        }
      }
      EXPECT_EQ(queue.Size(), 0u) << "every script ends with the database back";
    }
    std::string got;
    for (const auto& w : written) got += (got.empty() ? "" : " ") + w;
    EXPECT_EQ(got, c.written);
    std::string drops;
    for (const auto& line : watch.Lines())
      if (auto at = line.find(" history rows of the outage dropped"); at != std::string::npos) {
        size_t start = line.rfind(' ', at - 1) + 1;
        drops += (drops.empty() ? "" : "|") + line.substr(start, at - start) + " history rows";
      }
    EXPECT_EQ(drops, c.dropLine);
  }
}

TEST_F(PendingWritesTest, WritesLeftAtTheEndAreReported) {
  wtest::WatchCapture watch;
  {
    CPendingWrites queue(5);
    queue.Run(CPendingWrites::kEvent, [] { return false; });
    queue.Run(CPendingWrites::kHistory, [] { return false; });
    EXPECT_TRUE(watch.Contains("database away"));
  }
  EXPECT_TRUE(watch.Contains("2 kept writes are not written"));
}

}  // namespace
