#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "VxPlatform/NamedMutex.h"
#include "VxPlatform/NamedObject.h"
#include "VxPlatform/RunFolder.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using namespace std::chrono_literals;
using wtest::ProgramFolderTest;

TEST_F(ProgramFolderTest, NamesDropSessionPrefixAndStayInShm) {
  EXPECT_EQ(vxp::ObjectPath("Global\\X"), vxp::ObjectPath("X"));
  EXPECT_EQ(vxp::ObjectPath("Local\\X"), vxp::ObjectPath("X"));
  std::string p = vxp::ObjectPath("../a/b\\c");
  EXPECT_EQ(p.rfind('/'), std::string("/dev/shm").size());
  EXPECT_NE(p.find(getenv("WATTLORE_IPC_PREFIX")), std::string::npos);
}

TEST_F(ProgramFolderTest, SecondHolderSharesTheRegion) {
  auto a = vxp::NamedObject::Create("Global\\Region", 4096);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->IsNew());
  strcpy(static_cast<char*>(a->Data()), "hello");
  auto b = vxp::NamedObject::Create("Region", 4096);
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->IsNew());
  EXPECT_STREQ(static_cast<char*>(b->Data()), "hello");
  auto c = vxp::NamedObject::OpenExisting("Region");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Size(), 4096u);
  // An existing object smaller than asked for is refused.
  EXPECT_FALSE(vxp::NamedObject::Create("Region", 8192));
}

TEST_F(ProgramFolderTest, ObjectIsCreatedForOwnerAndGroupOnly) {
  auto a = vxp::NamedObject::Create("Modes", 64);
  ASSERT_TRUE(a);
  struct stat st {};
  ASSERT_EQ(stat(a->Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  EXPECT_EQ(a->OwnerUid(), geteuid());
  auto b = vxp::NamedObject::Create("Private", 64, 0600);
  ASSERT_EQ(stat(b->Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Shared objects and the run folder take the program folder's group, so the suite's
// desktop programs can open what the root service makes; a folder that was there
// already is left as it is.
TEST_F(ProgramFolderTest, SharedFilesTakeTheProgramFolderGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the program folder a group of its own";
  constexpr gid_t kSuite = 4242;
  ASSERT_EQ(chown(folder_.Path().c_str(), static_cast<uid_t>(-1), kSuite), 0);
  const std::string fresh = folder_.File("run-fresh"), kept = folder_.File("run-kept");
  ASSERT_EQ(mkdir(kept.c_str(), 0700), 0);
  auto object = vxp::NamedObject::Create("Grouped", 64);
  ASSERT_TRUE(object);
  const struct {
    std::string path;
    gid_t group;
    mode_t mode;
  } cases[] = {
      {object->Path(), kSuite, 0660},
      {object->Path() + ".lock", kSuite, 0660},
      {fresh, kSuite, 0770},
      {kept, 0, 0700},
  };
  for (const std::string& dir : {fresh, kept}) {
    setenv("WATTLORE_RUN_DIR", dir.c_str(), 1);
    EXPECT_EQ(vxp::RunFolder(), dir + "/");
  }
  unsetenv("WATTLORE_RUN_DIR");
  for (const auto& c : cases) {
    struct stat st {};
    ASSERT_EQ(stat(c.path.c_str(), &st), 0) << c.path;
    EXPECT_EQ(st.st_gid, c.group) << c.path;
    EXPECT_EQ(st.st_mode & 0777, c.mode) << c.path;
  }
}

TEST_F(ProgramFolderTest, RegionIsFreshOnceAllHoldersAreGone) {
  {
    auto a = vxp::NamedObject::Create("Fresh", 64);
    strcpy(static_cast<char*>(a->Data()), "old");
  }
  EXPECT_FALSE(vxp::NamedObjectExists("Fresh"));
  auto b = vxp::NamedObject::Create("Fresh", 64);
  EXPECT_TRUE(b->IsNew());
  EXPECT_EQ(static_cast<char*>(b->Data())[0], 0);
  EXPECT_FALSE(vxp::NamedObject::OpenExisting("Nothing"));
}

TEST_F(ProgramFolderTest, KilledHolderReleasesTheRegion) {
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t child = wtest::ForkChild([&] {
    auto a = vxp::NamedObject::Create("Killed", 64);
    strcpy(static_cast<char*>(a->Data()), "child");
    char ok = 1;
    (void)!write(pipefd[1], &ok, 1);
    pause();
    return 0;
  });
  char ok = 0;
  ASSERT_EQ(read(pipefd[0], &ok, 1), 1);
  EXPECT_TRUE(vxp::NamedObjectExists("Killed"));
  {
    auto seen = vxp::NamedObject::OpenExisting("Killed");
    ASSERT_TRUE(seen);
    EXPECT_STREQ(static_cast<char*>(seen->Data()), "child");
  }
  kill(child, SIGKILL);
  EXPECT_EQ(wtest::WaitChild(child), 128 + SIGKILL);
  EXPECT_FALSE(vxp::NamedObjectExists("Killed"));
  auto b = vxp::NamedObject::Create("Killed", 64);
  EXPECT_TRUE(b->IsNew());
  EXPECT_EQ(static_cast<char*>(b->Data())[0], 0);
}

TEST_F(ProgramFolderTest, ExistenceTestNeitherCreatesNorTakes) {
  EXPECT_FALSE(vxp::NamedObjectExists("Mark"));
  EXPECT_FALSE(vxp::NamedObjectExists("Mark"));
  auto create = vxp::NamedObject::Create("Mark", 16);
  EXPECT_TRUE(create->IsNew());  // the test left nothing behind
  EXPECT_TRUE(vxp::NamedObjectExists("Mark"));
  create.reset();
  // The test did not become a holder: the mark is gone with its only holder.
  EXPECT_FALSE(vxp::NamedObjectExists("Mark"));
}

TEST_F(ProgramFolderTest, ConcurrentOpenersNeverReinitialiseAHeldRegion) {
  auto held = vxp::NamedObject::Create("Race", 64);
  ASSERT_TRUE(held);
  auto* counter = static_cast<std::atomic<int>*>(held->Data());
  std::vector<pid_t> kids;
  for (int i = 0; i < 8; ++i)
    kids.push_back(wtest::ForkChild([] {
      for (int k = 0; k < 50; ++k) {
        auto o = vxp::NamedObject::Create("Race", 64);
        if (!o) return 2;
        if (o->IsNew()) return 3;
        static_cast<std::atomic<int>*>(o->Data())->fetch_add(1);
      }
      return 0;
    }));
  for (pid_t k : kids) EXPECT_EQ(wtest::WaitChild(k), 0);
  EXPECT_EQ(counter->load(), 400);
}

TEST_F(ProgramFolderTest, MutexTimedWaitTimesOut) {
  auto m = vxp::NamedMutex::Create("Global\\M_BBB");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->Lock(1000ms), vxp::NamedMutex::LockResult::Acquired);
  std::thread other([] {
    auto m2 = vxp::NamedMutex::Create("M_BBB");
    ASSERT_TRUE(m2);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(m2->Lock(50ms), vxp::NamedMutex::LockResult::Timeout);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 50ms);
  });
  other.join();
  // Recursive for its owner, like a Windows mutex.
  EXPECT_EQ(m->Lock(0ms), vxp::NamedMutex::LockResult::Acquired);
  m->Unlock();
  m->Unlock();
}

TEST_F(ProgramFolderTest, MutexOfKilledHolderIsRecovered) {
  auto m = vxp::NamedMutex::Create("Dead_BBB");
  ASSERT_TRUE(m);
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t child = wtest::ForkChild([&] {
    auto mc = vxp::NamedMutex::Create("Dead_BBB");
    if (mc->Lock(1000ms) != vxp::NamedMutex::LockResult::Acquired) return 3;
    char ok = 1;
    (void)!write(pipefd[1], &ok, 1);
    pause();
    return 0;
  });
  char ok = 0;
  ASSERT_EQ(read(pipefd[0], &ok, 1), 1);
  EXPECT_EQ(m->Lock(20ms), vxp::NamedMutex::LockResult::Timeout);
  kill(child, SIGKILL);
  wtest::WaitChild(child);
  EXPECT_EQ(m->Lock(1000ms), vxp::NamedMutex::LockResult::Abandoned);
  m->Unlock();
  EXPECT_EQ(m->Lock(1000ms), vxp::NamedMutex::LockResult::Acquired);
  m->Unlock();
}

// A waiter in another process wakes on Notify, with a time limit and without one.
TEST_F(ProgramFolderTest, MutexWakesWaitersOfOtherProcesses) {
  for (std::chrono::milliseconds limit : {std::chrono::milliseconds(20s), std::chrono::milliseconds(-1)}) {
    SCOPED_TRACE(limit.count());
    auto m = vxp::NamedMutex::Create("Wake_BBB");
    ASSERT_TRUE(m);
    const uint32_t seen = m->ChangeCount();
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    pid_t child = wtest::ForkChild([&] {
      auto mc = vxp::NamedMutex::Create("Wake_BBB");
      char ok = 1;
      (void)!write(pipefd[1], &ok, 1);
      return mc->WaitChange(seen, limit) ? 0 : 1;
    });
    char ok = 0;
    EXPECT_EQ(read(pipefd[0], &ok, 1), 1);
    close(pipefd[0]);
    close(pipefd[1]);
    m->Notify();
    const int code = wtest::WaitChild(child);
    if (code == -1) {
      kill(child, SIGKILL);  // never woken: it must not outlive the test
      wtest::WaitChild(child);
    }
    EXPECT_EQ(code, 0);
    EXPECT_NE(m->ChangeCount(), seen);
    EXPECT_FALSE(m->WaitChange(m->ChangeCount(), 20ms));
  }
}

// Notify skips the wake call when nobody waits, so a waiter must count before its last
// look: one that another process's Notify catches between that look and its sleep, and
// one already asleep, both wake.
TEST_F(ProgramFolderTest, MutexWakesAWaiterAboutToSleepAndOneAsleep) {
  for (bool asleep : {false, true}) {
    SCOPED_TRACE(asleep ? "asleep" : "between its look and its sleep");
    auto m = vxp::NamedMutex::Create("Doze_BBB");
    ASSERT_TRUE(m);
    const uint32_t seen = m->ChangeCount();
    static int held[2], go[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(go), 0);
    static bool hold;
    hold = !asleep;
    pid_t child = wtest::ForkChild([&] {
      auto mc = vxp::NamedMutex::Create("Doze_BBB");
      vxp::NamedMutex::beforeSleepForTests = [] {
        char c = 'h';
        (void)!write(held[1], &c, 1);
        if (hold) (void)!read(go[0], &c, 1);
      };
      // Without a limit: a wait that times out would also find the counter moved.
      return mc->WaitChange(seen, -1ms) ? 0 : 1;
    });
    close(held[1]);  // a child that dies early ends the read below
    close(go[0]);
    char c = 0;
    EXPECT_EQ(read(held[0], &c, 1), 1);
    if (asleep) {
      // The child's only thread blocks in the futex wait next.
      EXPECT_TRUE(wtest::WaitFor([&] {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        const size_t end = text.rfind(')');
        return end != std::string::npos && text.compare(end + 1, 3, " S ") == 0;
      }));
    }
    m->Notify();
    if (!asleep) (void)!write(go[1], &c, 1);
    const int code = wtest::WaitChild(child);
    if (code == -1) {
      kill(child, SIGKILL);  // never woken: it must not outlive the test
      wtest::WaitChild(child);
    }
    EXPECT_EQ(code, 0);
    close(held[0]);
    close(go[1]);
  }
}

// A waiter sleeps in the wake groups it names: a Notify for other groups leaves it
// asleep (although the counter moved), one for its group wakes it.
TEST_F(ProgramFolderTest, MutexWakesOnlyTheNamedGroups) {
  auto m = vxp::NamedMutex::Create("Groups_BBB");
  ASSERT_TRUE(m);
  const uint32_t seen = m->ChangeCount();
  pid_t child = wtest::ForkChild([&] {
    auto mc = vxp::NamedMutex::Create("Groups_BBB");
    return mc->WaitChange(seen, -1ms, 1u << 3) ? 0 : 1;
  });
  auto asleep = [&] {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const size_t end = text.rfind(')');
    return end != std::string::npos && text.compare(end + 1, 3, " S ") == 0;
  };
  EXPECT_TRUE(wtest::WaitFor(asleep));
  m->Notify((1u << 5) | (1u << 2));
  m->Notify(0);  // no group: nobody to wake
  // A woken child would find the counter moved and end at once.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0);
  EXPECT_NE(m->ChangeCount(), seen);
  m->Notify(1u << 3);
  const int code = wtest::WaitChild(child);
  if (code == -1) {
    kill(child, SIGKILL);  // never woken: it must not outlive the test
    wtest::WaitChild(child);
  }
  EXPECT_EQ(code, 0);
}

}  // namespace
