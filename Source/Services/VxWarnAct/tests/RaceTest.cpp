#include <gtest/gtest.h>

#include <thread>

#include "WarnActTestSupport.h"

namespace warntest {
namespace {

using WorkerRace = ModuleTest;

// Settings messages replace and delete workers on the engine thread while this thread,
// as the scheduler's, dispatches alarms to them. Run under the sanitizers, a job queued
// to a deleted worker is a use-after-free.
TEST_F(WorkerRace, SettingsFlipWhileAlarmsAreDispatched) {
  ASSERT_EQ(Sql("UPDATE t_warndefine SET wd_cancelenable = 1, wd_warntime = 0, wd_spacetime = 1 WHERE wd_index = 1;"
                "INSERT INTO t_userwarn (uw_id, wt_id, uw_target) VALUES (2, 5, '13800001111'), (3, 4, '5551234')"),
            "");
  Start();
  std::atomic<bool> done{false};
  std::thread flipper([&] {
    const UINT codes[] = {MSGID_SET_ISSMS, MSGID_SET_ISBP, MSGID_SET_ISEMAIL, MSGID_SET_ISSOUND, MSGID_SET_ISNETSEND};
    for (int i = 0; i < 400; ++i) {
      CVxkDataGroup g;
      for (UINT code : codes) g.Add((i + static_cast<int>(code)) % 2, VxSystemID(0, code));
      g.Add(0, VxSystemID(0, MSGID_SET_SMS_RESET));
      g.Add(i % 2, VxSystemID(1, 6));  // alarm states too: the engine thread dispatches as well
      const int before = WarnActTestAccess::Handled(*engine_);
      if (sender_.SendMsg(g, 0) != 1) break;
      if (!wtest::WaitFor([&] { return WarnActTestAccess::Handled(*engine_) > before; })) break;
    }
    done = true;
  });
  int steps = 0;
  while (!done) {
    engine_->ExecuteWarn(1, 6, steps % 2);
    engine_->Scheduler()->RepeatPass();
    ++steps;
  }
  flipper.join();
  EXPECT_GE(WarnActTestAccess::Handled(*engine_), 401);
  EXPECT_GT(steps, 0);
  EXPECT_GT(rec_->Sms().size() + rec_->Bp().size(), 0u);
}

}  // namespace
}  // namespace warntest
