#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "VxCrisis/CrisisChannel.h"
#include "WarnActTestSupport.h"
#include "WarnRowModel.h"
#include "WattloreTesting/RootFiles.h"

namespace warntest {
namespace {

// A window of the test thread with the alarm window's title, which keeps the notices.
class NoticeWindow {
 public:
  NoticeWindow() {
    hwnd_ = vxp::CreateMessageWindow(nullptr, "Window Warning Message", [this](HWND h, UINT m, WPARAM w, LPARAM l) {
      if (m == WM_WARN_NOTICE) notices.push_back({w, l});
      return DefWindowProc(h, m, w, l);
    });
  }
  ~NoticeWindow() { DestroyWindow(hwnd_); }
  // Handles what was posted to the window so far.
  void Pump() {
    MSG msg;
    while (PeekMessage(&msg, hwnd_, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  std::vector<std::pair<WPARAM, LPARAM>> notices;

 private:
  HWND hwnd_;
};

class Dispatch : public ModuleTest {
 protected:
  // Devices and definitions of these tests; the database's own are replaced.
  void PutDevice(int id, int type, const char* code, const char* name = "UPS") {
    tagWARN_DEVICE d;
    d.ab_id = id;
    d.ab_t_id = type;
    d.ab_code = code;
    d.ab_name = name;
    WarnActTestAccess::PutDevice(*engine_, d);
  }
  tagWARN_DEFINE Define(int type, int wdId) {
    tagWARN_DEFINE d;
    d.ab_t_id = type;
    d.wd_id = wdId;
    d.wd_enable = d.wd_cancelenable = 1;
    d.wd_warncontent = "Mains failure";
    d.wd_warncontent2 = "Mains restored";
    d.wd_soundfile = "mains.wav";
    d.wd_soundfile2 = "restored.wav";
    return d;
  }
};

TEST_F(Dispatch, SoundsNoticeAndNetworkMessageOfOneStep) {
  Start();
  NoticeWindow window;
  PutDevice(50, 1, "A7", "UPS-50");
  WarnActTestAccess::PutDefine(*engine_, Define(1, 6));
  engine_->ExecuteWarn(50, 6, 1);
  const std::string f = folder_.Path();
  EXPECT_EQ(rec_->SoundPaths(),
            (std::vector<std::string>{f + "Number/device.wav", f + "Number/A.wav", f + "Number/7.wav", f + "sound/mains.wav"}));
  for (const auto& j : rec_->Sound()) {
    EXPECT_STREQ(j.szFrom, "");
    EXPECT_EQ(j.byCount, 1);
  }
  ASSERT_EQ(rec_->Net().size(), 1u);
  EXPECT_EQ(std::string(rec_->Net()[0].szFrom), "HostName:" + HostName());
  EXPECT_STREQ(rec_->Net()[0].szText, "Device name:UPS-50(Device code:A7) Mains failure");
  window.Pump();
  EXPECT_EQ(window.notices, (std::vector<std::pair<WPARAM, LPARAM>>{{50, (1 << 16) | 6}}));

  // The cancel: its own texts and sound, the same notice with status 0.
  rec_->Clear();
  engine_->ExecuteWarn(50, 6, 0);
  EXPECT_EQ(rec_->SoundPaths().back(), f + "sound/restored.wav");
  EXPECT_STREQ(rec_->Net().at(0).szText, "Device name:UPS-50(Device code:A7) Mains restored");
  window.Pump();
  EXPECT_EQ(window.notices.back(), (std::pair<WPARAM, LPARAM>{50, 6}));

  // Alarm window switched off: no notice, the rest as before.
  Send(One(0, MSGID_SET_ISWARNWND, 0));
  window.notices.clear();
  engine_->ExecuteWarn(50, 6, 1);
  window.Pump();
  EXPECT_TRUE(window.notices.empty());
}

TEST_F(Dispatch, StepsThatDoNothing) {
  Start();
  NoticeWindow window;
  PutDevice(50, 1, "7");
  tagWARN_DEFINE raiseOff = Define(1, 6);
  raiseOff.wd_enable = 0;
  WarnActTestAccess::PutDefine(*engine_, raiseOff);
  tagWARN_DEFINE cancelOff = Define(1, 7);
  cancelOff.wd_cancelenable = 0;
  WarnActTestAccess::PutDefine(*engine_, cancelOff);
  struct Case {
    const char* what;
    int device, wdId, status;
    bool acts;
  } cases[] = {
      {"device not cached", 51, 6, 1, false},
      {"definition not cached for the device's type", 50, 5, 1, false},
      {"raise of a definition switched off", 50, 6, 1, false},
      {"its cancel still runs", 50, 6, 0, true},
      {"cancel switched off", 50, 7, 0, false},
      {"its raise runs", 50, 7, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rec_->Clear();
    window.notices.clear();
    engine_->ExecuteWarn(c.device, c.wdId, c.status);
    window.Pump();
    EXPECT_EQ(rec_->Jobs() > 0, c.acts);
    EXPECT_EQ(window.notices.size(), c.acts ? 1u : 0u);
  }
}

TEST_F(Dispatch, ReceiversGetTheirJobsWithTheSignalText) {
  ASSERT_EQ(Sql("INSERT INTO t_warndefine (wd_index, wd_id, ab_t_id, wd_enable, wd_cancelenable, wd_warncontent, "
                "wd_warncontent2, wd_bpwarn, wd_bpcancelwarn) VALUES (9, 975, 1, 1, 1, 'Signal 5 on', 'Signal 5 off', "
                "9751, 9750);"
                "INSERT INTO t_devsignalparam (ab_id, ab_t_id, wd_id, p_id, s_use, s_type, s_warn, s_cancelwarn) VALUES "
                "(1, 1, 975, 2, 1, 0, 'Door open', 'Door closed'), (1, 1, 975, 1, 0, 0, 'unused', 'unused'),"
                "(1, 1, 975, 3, 1, 0, 'later row', 'later row');"
                "DELETE FROM t_userwarn;"
                "INSERT INTO t_userwarn (uw_id, wt_id, uw_target) VALUES (1, 5, '13800001111'), (2, 4, '5551234'),"
                "(3, 6, 'ops@example.invalid'), (4, 7, '999')"),
            "");
  Start();
  Send(One(0, MSGID_SET_ISBP, 1));
  Send(One(0, MSGID_SET_ISEMAIL, 1));
  // Through the channel and the scheduler, as the alarm evaluation sends it.
  Send(One(1, 975, 1));
  ASSERT_EQ(rec_->Sms().size(), 1u);
  ASSERT_EQ(rec_->Bp().size(), 1u);
  ASSERT_EQ(rec_->Email().size(), 1u);
  const tagWARN_SMS_JOB sms = rec_->Sms()[0];
  EXPECT_STREQ(sms.szTarget, "13800001111");
  EXPECT_EQ(sms.byCoding, 1);
  EXPECT_STREQ(sms.szText, "Device name:UPS-A(Device code:101) Door open");
  EXPECT_STREQ(rec_->Bp()[0].szTarget, "5551234");
  EXPECT_STREQ(rec_->Bp()[0].szMessage, "9751");  // the pager dials the raise code
  EXPECT_STREQ(rec_->Email()[0].szTarget, "ops@example.invalid");
  EXPECT_STREQ(rec_->Email()[0].szSubject, "Door open");
  EXPECT_STREQ(rec_->Email()[0].szBody, "Device name:UPS-A(Device code:101) Door open");
  // The pager line of the watch log hides the number.
  EXPECT_TRUE(watch_.Contains("strTarget = ****234,"));
  EXPECT_FALSE(watch_.Contains("5551234"));

  // The module's own alarm window took the notice (on this thread, which started it).
  CWarnListWindow* window = WarnActTestAccess::AlarmWindow(*act_);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(wtest::WaitFor([&] {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    return !window->Model().Rows().empty();
  }));
  EXPECT_EQ(window->Model().Rows().front().text[WARN_COL_CODE], "101");
  EXPECT_EQ(window->Model().Rows().front().text[WARN_COL_TEXT], "Door open");

  Send(One(1, 975, 0));
  ASSERT_EQ(rec_->Sms().size(), 2u);
  EXPECT_STREQ(rec_->Sms()[1].szText, "Device name:UPS-A(Device code:101) Door closed");
  EXPECT_STREQ(rec_->Bp()[1].szMessage, "9750");
}

TEST_F(Dispatch, PagerDialsTheCodeOfTheStep) {
  Start();
  Send(One(0, MSGID_SET_ISBP, 1));
  PutDevice(50, 1, "7");
  WarnActTestAccess::PutReceiver(*engine_, {1, 4, "5551234"});
  WarnActTestAccess::PutReceiver(*engine_, {2, 4, "5559876"});
  struct Case {
    const char* what;
    int raiseCode, cancelCode, status;
    const char* dialled;  // null: no page, one watch line
  } cases[] = {
      {"raise", 12, 34, 1, "12"},
      {"cancel", 12, 34, 0, "34"},
      {"raise without a code", 0, 34, 1, nullptr},
      {"cancel with a code that has a sign", 12, -5, 0, nullptr},
  };
  int wd = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tagWARN_DEFINE d = Define(1, ++wd);
    d.wd_index = wd + 1000;
    d.wd_warncontent = d.wd_warncontent2 = "Mains failure";  // letters: never dialled
    d.wd_bpwarn = c.raiseCode;
    d.wd_bpcancelwarn = c.cancelCode;
    WarnActTestAccess::PutDefine(*engine_, d);
    rec_->Clear();
    engine_->ExecuteWarn(50, wd, c.status);
    const auto jobs = rec_->Bp();
    const std::string refused = "alarm definition " + std::to_string(wd + 1000) + " (wd_id " + std::to_string(wd) +
                                ", adapter type 1): pager code";
    if (c.dialled) {
      ASSERT_EQ(jobs.size(), 2u);
      for (const auto& j : jobs) EXPECT_STREQ(j.szMessage, c.dialled);
      EXPECT_STREQ(jobs[0].szTarget, "5551234");
      EXPECT_STREQ(jobs[1].szTarget, "5559876");
      EXPECT_FALSE(watch_.Contains(refused));
    } else {
      EXPECT_TRUE(jobs.empty());
      EXPECT_EQ(watch_.Count(refused), 1u) << "one line for the step, not one per receiver";
    }
  }
}

TEST_F(Dispatch, ProgramsRunOnlyAsExecutableFilesWithoutAShell) {
  Start();
  folder_.WriteFile("alarm.sh", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/ran-$(basename \"$0\")\"\n");
  folder_.WriteFile("off.sh", "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran-off.sh\"\n");
  folder_.WriteFile("ALARM.EXE", "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran-ALARM.EXE\"\n");
  chmod(folder_.File("alarm.sh").c_str(), 0755);
  chmod(folder_.File("ALARM.EXE").c_str(), 0755);
  chmod(folder_.File("off.sh").c_str(), 0644);
  PutDevice(50, 1, "1");
  struct Case {
    const char* path;
    const char* marker;  // written when the program ran
    bool runs;
  } cases[] = {
      {"off.sh", "ran-off.sh", false},  // not executable
      {"alarm.sh; touch pwned", "pwned", false},
      {"ALARM.EXE", "ran-ALARM.EXE", true},  // relative to the program folder, any suffix
      {"", "", false},
  };
  int wd = 100;
  for (const Case& c : cases) {
    tagWARN_DEFINE d = Define(1, ++wd);
    d.wd_programenable = 1;
    d.wd_propath = c.path;
    WarnActTestAccess::PutDefine(*engine_, d);
    engine_->ExecuteWarn(50, wd, 1);
  }
  // Absolute, for the cancel; a raise whose program is switched off starts nothing.
  tagWARN_DEFINE d = Define(1, ++wd);
  d.wd_cancelproenable = 1;
  d.wd_propath = folder_.File("alarm.sh");
  d.wd_propath2 = folder_.File("alarm.sh");
  WarnActTestAccess::PutDefine(*engine_, d);
  engine_->ExecuteWarn(50, wd, 1);
  EXPECT_TRUE(wtest::WaitFor([&] { return access(folder_.File("ran-ALARM.EXE").c_str(), F_OK) == 0; }));
  EXPECT_NE(access(folder_.File("ran-alarm.sh").c_str(), F_OK), 0);
  engine_->ExecuteWarn(50, wd, 0);
  EXPECT_TRUE(wtest::WaitFor([&] { return access(folder_.File("ran-alarm.sh").c_str(), F_OK) == 0; }));
  EXPECT_EQ(folder_.ReadFile("ran-alarm.sh"), "\n");  // no arguments
  for (const Case& c : cases)
    if (!c.runs && *c.marker) {
      EXPECT_NE(access(folder_.File(c.marker).c_str(), F_OK), 0) << c.path;
    }
}

// Operators of the suite's group can set the paths and write the program folder: the
// service, as root, runs only what root alone can change.
TEST_F(Dispatch, RootStartsOnlyProgramsRootAloneCanChange) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own and hand over files";
  Start();
  PutDevice(50, 1, "1");
  int wd = 200;
  for (const auto& c : wtest::kRootFileCases) {
    SCOPED_TRACE(c.name);
    const std::string name = "prog" + std::to_string(++wd) + ".sh";
    folder_.WriteFile(name, "#!/bin/sh\ntouch \"$0.ran\"\n");
    ASSERT_EQ(chown(folder_.File(name).c_str(), c.owner, 0), 0);
    ASSERT_EQ(chmod(folder_.File(name).c_str(), c.mode), 0);
    tagWARN_DEFINE d = Define(1, wd);
    d.wd_index = wd + 1000;
    d.wd_cancelproenable = 1;
    d.wd_propath2 = name;  // the cancel's program takes the same check
    WarnActTestAccess::PutDefine(*engine_, d);
    const std::string refused = "alarm definition " + std::to_string(wd + 1000) + " (wd_id " + std::to_string(wd) +
                                ", adapter type 1) refused";
    engine_->ExecuteWarn(50, wd, 0);
    const std::string marker = folder_.File(name + ".ran");
    if (c.runs) {
      EXPECT_TRUE(wtest::WaitFor([&] { return access(marker.c_str(), F_OK) == 0; }));
    } else {
      EXPECT_TRUE(watch_.Contains(refused));
      EXPECT_NE(access(marker.c_str(), F_OK), 0);
    }
    EXPECT_EQ(watch_.Contains(refused), !c.runs);
  }
}

TEST_F(Dispatch, CrisisTriggersOfTheCrisisAdapter) {
  ASSERT_EQ(Sql("UPDATE t_ambrel SET ab_crisis = 1 WHERE ab_id = 1;"
                "UPDATE t_warndefine SET wd_cancelenable = 1 WHERE wd_index = 1;"
                "INSERT INTO t_warndefine (wd_index, wd_id, ab_t_id, wd_enable, wd_cancelenable) VALUES "
                "(2, 5, 1, 1, 1), (3, 1, 1, 1, 1), (4, 2, 10, 1, 1), (5, 6, 10, 1, 1), (6, 9, 1, 1, 1)"),
            "");
  Listener crisis{Listener::kWithoutStartTimes};
  ASSERT_EQ(crisis.InitEngine(CRISIS_CHANNEL_SERVICE, {}, nullptr, 0, CRISIS_CHANNEL_SLOTS, CRISIS_CHANNEL_SLOT_SIZE), 1);
  Start();
  ASSERT_TRUE(crisis.WaitCount(1));  // the settings
  EXPECT_EQ(crisis.Groups()[0].GetSize(), 9);
  struct Case {
    int device, wdId, status;
    UINT id;  // 0: nothing sent
    int value;
  } cases[] = {
      {1, 6, 1, MSGID_CRISIS_AC_FAIL, 1},
      {1, 6, 0, MSGID_CRISIS_CANCEL, 0},
      {1, 5, 1, MSGID_CRISIS_BAT_LOW, 1},
      {1, 5, 0, MSGID_CRISIS_CANCEL, 1},
      {1, 1, 1, MSGID_CRISIS_UPS_OFF, 1},
      {1, 1, 0, MSGID_CRISIS_CANCEL, 2},
      {1, 9, 1, 0, 0},  // not a crisis definition
      {2, 2, 1, 0, 0},  // not the crisis adapter
  };
  size_t seen = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.device << "/" << c.wdId << "/" << c.status);
    engine_->ExecuteWarn(c.device, c.wdId, c.status);
    if (!c.id) continue;
    ASSERT_TRUE(crisis.WaitCount(++seen));
    const CVxkDataGroup g = crisis.Groups()[seen - 1];
    ASSERT_EQ(g.GetSize(), 1);
    EXPECT_EQ(g.GetID(0), c.id);
    EXPECT_EQ(g.GetAt(0).GetType(), RD_int);
    EXPECT_EQ(g.GetAt(0).Get_int(), c.value);
  }

  // The adapter becomes a three-phase unit with another address: it is still the
  // crisis adapter; its mains failure is definition 2, not 6.
  CVxkDataGroup change;
  change.Add(10, VxSystemID(1, MSGID_DEV_TYPE));
  change.Add("127.0.0.011", VxSystemID(1, MSGID_DEV_IP));
  change.Add(0, VxSystemID(1, MSGID_DEV_MODIFY));
  Send(change);
  engine_->ExecuteWarn(1, 6, 1);
  engine_->ExecuteWarn(1, 2, 1);
  ASSERT_TRUE(crisis.WaitCount(++seen));
  const auto groups = crisis.Groups();
  ASSERT_EQ(groups.size(), seen);  // the first of the two sent nothing
  EXPECT_EQ(groups.back().GetID(0), MSGID_CRISIS_AC_FAIL);
}

}  // namespace
}  // namespace warntest

namespace warntest {
namespace {

TEST_F(Dispatch, CrisisAdapterChosenByTheMonitor) {
  ASSERT_EQ(Sql("UPDATE t_ambrel SET ab_crisis = 1 WHERE ab_id = 1;"
                "INSERT INTO t_warndefine (wd_index, wd_id, ab_t_id, wd_enable, wd_cancelenable) VALUES (2, 2, 10, 1, 1)"),
            "");
  Listener crisis{Listener::kWithoutStartTimes};
  ASSERT_EQ(crisis.InitEngine(CRISIS_CHANNEL_SERVICE, {}, nullptr, 0, CRISIS_CHANNEL_SLOTS, CRISIS_CHANNEL_SLOT_SIZE), 1);
  Start();
  ASSERT_TRUE(crisis.WaitCount(1));
  // The dialog's group for adapter 2: its address, its settings (save documents under
  // 0x1073), no mains-failure delay.
  CVxkDataGroup set;
  set.Add(1, MSGID_CRISIS_IS_AC);
  set.Add(1, MSGID_CRISIS_MANAGED);
  set.Add("127.0.0.12", VxSystemID(2, MSGID_CRISIS_SET));
  Send(set);
  ASSERT_TRUE(crisis.WaitCount(2));
  CVxkDataGroup forwarded = crisis.Groups()[1];
  EXPECT_EQ(forwarded[MSGID_CRISIS_MANAGED].Get_int(), 0);
  EXPECT_EQ(forwarded[MSGID_CRISIS_AUTOSAVE].Get_int(), 1);
  EXPECT_EQ(forwarded[MSGID_CRISIS_AC_DELAY].Get_int(), 0);
  EXPECT_EQ(WarnActTestAccess::CrisisDevice(*engine_), 2);
  // Adapter 1 is no longer the crisis adapter; adapter 2 (three-phase) is.
  engine_->ExecuteWarn(1, 6, 1);
  engine_->ExecuteWarn(2, 2, 1);
  ASSERT_TRUE(crisis.WaitCount(3));
  EXPECT_EQ(crisis.Groups().size(), 3u);
  EXPECT_EQ(crisis.Groups()[2].GetID(0), MSGID_CRISIS_AC_FAIL);
  // The module's crisis library took it: mains failure on, no delay, so it shut the
  // computer down at once (by the recording command).
  EXPECT_TRUE(wtest::WaitFor([&] { return power_.Calls() == std::vector<std::string>{"PowerOff"}; }));

  // No adapter chosen: no more triggers, the settings still go on.
  CVxkDataGroup none;
  none.Add(1, MSGID_CRISIS_IS_AC);
  none.Add(0, VxSystemID(0, MSGID_CRISIS_SET));
  Send(none);
  ASSERT_TRUE(crisis.WaitCount(4));
  EXPECT_EQ(WarnActTestAccess::CrisisDevice(*engine_), 0);
  engine_->ExecuteWarn(2, 2, 0);
  engine_->ExecuteWarn(2, 2, 1);
  Send(none);  // what follows on the channel is this group's settings, not a trigger
  ASSERT_TRUE(crisis.WaitCount(5));
  EXPECT_EQ(crisis.Groups().size(), 5u);
  EXPECT_EQ(crisis.Groups()[4].GetSize(), 9);
}

}  // namespace
}  // namespace warntest
