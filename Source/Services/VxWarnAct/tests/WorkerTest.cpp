// The queue worker base and the sound worker it carries for the module and the
// companion window.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "SoundPlayer.h"
#include "SoundThreadProc.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using Texts = std::vector<std::string>;

// Takes jobs in order; the first one blocks until released.
class BlockingWorker : public CQueueThreadProc<tagWARN_MSG_JOB> {
 public:
  ~BlockingWorker() override {
    Release();
    StopWorker();
  }
  int Init() override { return 1; }
  void Release() {
    std::lock_guard<std::mutex> l(m_);
    released_ = true;
    cv_.notify_all();
  }
  Texts Taken() {
    std::lock_guard<std::mutex> l(m_);
    return taken_;
  }

 protected:
  void OnJob(std::unique_ptr<tagWARN_MSG_JOB> job) override {
    std::unique_lock<std::mutex> l(m_);
    taken_.push_back(job->szText);
    cv_.wait(l, [this] { return released_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool released_ = false;
  Texts taken_;
};

TEST(QueueWorker, BusyWorkerKeepsTheNewestTwentyJobs) {
  BlockingWorker worker;
  worker.Enqueue(NewWarnMsgJob("", "first"));  // resumes the worker, which blocks on it
  ASSERT_TRUE(wtest::WaitFor([&] { return worker.Taken().size() == 1; }));
  for (int i = 0; i < 25; ++i) worker.Enqueue(NewWarnMsgJob("", std::to_string(i)));
  EXPECT_EQ(worker.Waiting(), 20u);
  worker.Release();
  ASSERT_TRUE(wtest::WaitFor([&] { return worker.Taken().size() == 21; }));
  Texts expected{"first"};
  for (int i = 5; i < 25; ++i) expected.push_back(std::to_string(i));  // the five oldest went
  EXPECT_EQ(worker.Taken(), expected);
}

class Player : public vxwarn::ISoundPlayer {
 public:
  bool Play(const std::string& path, const std::atomic<bool>& stop, std::string*) override {
    {
      std::lock_guard<std::mutex> l(m);
      played.push_back(path);
    }
    while (blocking && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return !stop;
  }
  Texts Played() {
    std::lock_guard<std::mutex> l(m);
    return played;
  }
  std::atomic<bool> blocking{false};
  std::mutex m;
  Texts played;
};

class SoundWorker : public wtest::ProgramFolderTest {
 protected:
  SoundWorker() { folder_.WriteFile(vxp::ExecutableName() + "_VxDebug.ini", "[Companion]\r\nLEVEL=100\r\n"); }
  void SetUp() override { vxwarn::SetSoundPlayer(player_); }
  void TearDown() override { vxwarn::SetSoundPlayer(nullptr); }
  std::shared_ptr<Player> player_ = std::make_shared<Player>();
  wtest::WatchCapture watch_;
};

TEST_F(SoundWorker, PlaysWhileItsSwitchIsOn) {
  std::atomic<bool> on{true};
  // The companion's form: its own switch, its watch log and a line for a job it drops.
  CSoundThreadProc worker({[&] { return on.load(); }, "Companion", "\nEMail device do not init!"});
  ASSERT_EQ(worker.Init(), 1);
  const std::string wave = folder_.File("Number/1.wav");
  worker.Enqueue(NewWarnMsgJob("", wave));
  ASSERT_TRUE(wtest::WaitFor([&] { return watch_.Contains("send info sound alert succeed!"); }));
  EXPECT_EQ(player_->Played(), Texts{wave});
  on = false;
  worker.Enqueue(NewWarnMsgJob("", wave));
  ASSERT_TRUE(wtest::WaitFor([&] { return watch_.Contains("EMail device do not init!"); }));
  EXPECT_EQ(player_->Played().size(), 1u);
}

TEST_F(SoundWorker, DestructorStopsASoundBeingPlayed) {
  player_->blocking = true;
  auto worker = std::make_unique<CSoundThreadProc>(tagSOUND_WORKER{[] { return true; }, "Companion"});
  ASSERT_EQ(worker->Init(), 1);
  worker->Enqueue(NewWarnMsgJob("", folder_.File("sound/long.wav")));
  ASSERT_TRUE(wtest::WaitFor([&] { return player_->Played().size() == 1; }));
  auto gone = std::async(std::launch::async, [&] { worker.reset(); });
  EXPECT_EQ(gone.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

}  // namespace
