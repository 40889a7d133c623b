#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "MsgCenter.h"
#include "NPipeServer.h"
#include "NamedPipe.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// A client of the pipe: one seqpacket socket.
class Client {
 public:
  explicit Client(const std::string& name) {
    std::string path = CNamedPipe::PipePath(name);
    fd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Client() { Close(); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool Connected() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  bool Send(const std::string& message) {
    return send(fd_, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size());
  }
  // The next message; nothing when the centre closed the connection or none came.
  std::optional<std::string> Receive(std::chrono::milliseconds timeout = 10s) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) != 1) return std::nullopt;
    std::string buffer(70000, '\0');
    ssize_t n = recv(fd_, buffer.data(), buffer.size(), 0);
    if (n <= 0) return std::nullopt;
    buffer.resize(static_cast<size_t>(n));
    return buffer;
  }
  // True once the centre has closed this connection (pending messages are skipped).
  bool WaitClosedByCentre() {
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 10000) != 1) return false;
      char b[70000];
      if (recv(fd_, b, sizeof b, 0) <= 0) return true;
    }
  }

 private:
  int fd_ = -1;
};

class PipeTest : public wtest::ProgramFolderTest {
 protected:
  PipeTest() { setenv("WATTLORE_RUN_DIR", (folder_.Path() + "run").c_str(), 1); }
  ~PipeTest() override { unsetenv("WATTLORE_RUN_DIR"); }
};

// Runs the program on a thread, with checks that the test hands out one at a time.
class CentreRun {
 public:
  explicit CentreRun(const std::string& folder, std::vector<std::string> argv) : outPath_(folder + "out.txt") {
    out_ = fopen(outPath_.c_str(), "w");
    argv_ = std::move(argv);
    thread_ = std::thread([this] {
      std::vector<const char*> a;
      for (const auto& s : argv_) a.push_back(s.c_str());
      CCmdLineArgs args(static_cast<int>(a.size()), a.data());
      MsgCenterOptions options;
      options.out = out_;
      options.waitCheck = [this] { return WaitCheck(); };
      int rc = MsgCenterMain(args, options);
      std::lock_guard<std::mutex> g(m_);
      result_ = rc;
      cv_.notify_all();
    });
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [this] { return waiting_ > released_ || result_; });  // started, or ended at once
  }
  ~CentreRun() {
    {
      std::lock_guard<std::mutex> g(m_);
      stop_ = true;
      cv_.notify_all();
    }
    thread_.join();
    fclose(out_);
  }

  // Lets one check run; returns when the program waits for the next or has ended.
  void Check() {
    std::unique_lock<std::mutex> l(m_);
    ++released_;
    cv_.notify_all();
    cv_.wait(l, [this] { return waiting_ > released_ || result_; });
  }
  // Runs checks until the output after offset `from` shows `text`, at most `limit` of them.
  bool CheckUntil(const std::string& text, size_t from = 0, int limit = 2000) {
    auto shown = [&] { return Output().find(text, from) != std::string::npos; };
    for (int i = 0; i < limit && !Ended(); ++i) {
      if (shown()) return true;
      std::this_thread::sleep_for(2ms);
      Check();
    }
    return shown();
  }
  bool Ended() {
    std::lock_guard<std::mutex> g(m_);
    return result_.has_value();
  }
  std::optional<int> Result() {
    std::lock_guard<std::mutex> g(m_);
    return result_;
  }
  std::string Output() { return wtest::ReadWholeFile(outPath_); }

 private:
  bool WaitCheck() {
    std::unique_lock<std::mutex> l(m_);
    ++waiting_;
    cv_.notify_all();
    cv_.wait(l, [this] { return released_ >= waiting_ || stop_; });
    return !stop_;
  }

  std::string outPath_;
  FILE* out_;
  std::vector<std::string> argv_;
  std::mutex m_;
  std::condition_variable cv_;
  int waiting_ = 0, released_ = 0;
  bool stop_ = false;
  std::optional<int> result_;
  std::thread thread_;
};

std::string Idle(int n) { return "idle count: " + std::to_string(n) + " "; }

TEST_F(PipeTest, MessageReachesEveryClientButItsSender) {
  CentreRun centre(folder_.Path(), {"VxMsgCenter", "relay"});
  Client a("relay"), b("relay"), c("relay");
  ASSERT_TRUE(a.Connected() && b.Connected() && c.Connected());
  ASSERT_TRUE(centre.CheckUntil("Client: 4,"));  // three clients and the listening end

  ASSERT_TRUE(a.Send("from a"));
  EXPECT_EQ(b.Receive(), "from a");
  EXPECT_EQ(c.Receive(), "from a");
  ASSERT_TRUE(b.Send("from b"));
  EXPECT_EQ(a.Receive(), "from b");  // the first A gets: its own never came back
  EXPECT_EQ(c.Receive(), "from b");
  EXPECT_TRUE(centre.CheckUntil("Data: 12 ,"));
}

TEST_F(PipeTest, LongestMessageArrivesWholeALongerOneDropsItsSender) {
  CentreRun centre(folder_.Path(), {"VxMsgCenter", "big"});
  Client a("big"), b("big"), c("big");
  ASSERT_TRUE(centre.CheckUntil("Client: 4,"));

  std::string longest(65536, '\0');
  for (size_t i = 0; i < longest.size(); ++i) longest[i] = static_cast<char>(i * 7 + i / 256);
  ASSERT_TRUE(a.Send(longest));
  EXPECT_EQ(b.Receive(), longest);
  EXPECT_EQ(c.Receive(), longest);

  ASSERT_TRUE(a.Send(std::string(65537, 'x')));
  EXPECT_TRUE(a.WaitClosedByCentre());
  ASSERT_TRUE(c.Send("after"));
  EXPECT_EQ(b.Receive(), "after");  // nothing of the refused message came first
}

TEST_F(PipeTest, EndsAfterSixIdleChecks) {
  // The count of connections is below two with no client, and also when no listening
  // end could be made (no room for any client).
  for (const char* maxClients : {"32", "0", "none"}) {
    SCOPED_TRACE(maxClients);
    CentreRun centre(folder_.Path(), {"VxMsgCenter", "idle", maxClients});
    for (int i = 1; i <= 5; ++i) centre.Check();
    EXPECT_FALSE(centre.Ended());
    EXPECT_NE(centre.Output().find(Idle(5) + "...after 0 second exit"), std::string::npos);
    centre.Check();
    EXPECT_EQ(centre.Result(), 0);
    EXPECT_EQ(centre.Output().find(Idle(7)), std::string::npos);
  }
}

TEST_F(PipeTest, AClientResetsTheIdleCount) {
  CentreRun centre(folder_.Path(), {"VxMsgCenter", "busy"});
  for (int i = 1; i <= 4; ++i) centre.Check();
  {
    Client a("busy");
    ASSERT_TRUE(centre.CheckUntil("Client: 2,"));
    for (int i = 1; i <= 10; ++i) centre.Check();
    EXPECT_FALSE(centre.Ended());
  }
  ASSERT_TRUE(centre.CheckUntil(Idle(1), centre.Output().size()));
  for (int i = 2; i <= 5; ++i) centre.Check();
  EXPECT_FALSE(centre.Ended());
  centre.Check();
  EXPECT_EQ(centre.Result(), 0);
}

TEST_F(PipeTest, FullCentreRefusesClientsUntilOneLeaves) {
  CentreRun centre(folder_.Path(), {"VxMsgCenter", "full", "2"});
  auto a = std::make_unique<Client>("full");
  Client b("full");
  ASSERT_TRUE(a->Connected() && b.Connected());
  // Full: no listening end is left, so the count is the two clients.
  const std::string path = CNamedPipe::PipePath("full");
  ASSERT_TRUE(wtest::WaitFor([&] { return access(path.c_str(), F_OK) != 0; }));
  EXPECT_FALSE(Client("full").Connected());
  a.reset();
  ASSERT_TRUE(wtest::WaitFor([&] { return access(path.c_str(), F_OK) == 0; }));
  Client c("full");
  ASSERT_TRUE(c.Connected());
  ASSERT_TRUE(centre.CheckUntil("Client: 2,"));
  ASSERT_TRUE(c.Send("hello"));
  EXPECT_EQ(b.Receive(), "hello");
}

TEST_F(PipeTest, RefusesNamesThatCannotBeASocket) {
  for (const char* name : {"a/b", "..", ".", "back\\slash", ""}) {
    SCOPED_TRACE(name);
    CentreRun centre(folder_.Path(), {"VxMsgCenter", name});
    EXPECT_EQ(centre.Result(), 1);
    EXPECT_NE(centre.Output().find("Invalid server name"), std::string::npos);
  }
}

TEST_F(PipeTest, SecondCentreOfOneNameEnds) {
  CentreRun first(folder_.Path(), {"VxMsgCenter", "one"});
  {
    CentreRun second(folder_.Path() + "2", {"VxMsgCenter", "one"});
    EXPECT_EQ(second.Result(), -1);
    EXPECT_EQ(second.Output(), "detect a instance runing.....");
  }
  CentreRun other(folder_.Path() + "3", {"VxMsgCenter", "two"});
  EXPECT_FALSE(other.Ended());
  EXPECT_FALSE(first.Ended());
  Client a("one");
  EXPECT_TRUE(a.Connected());
}

TEST_F(PipeTest, ClientThatStopsReadingIsDroppedOthersGoOn) {
  CNPipeServer server;
  server.SetWriteTimeout(20);
  ASSERT_TRUE(server.Start("slow", 8));
  Client a("slow"), slow("slow"), c("slow");
  ASSERT_TRUE(wtest::WaitFor([&] { return server.GetConnectionCount() == 4; }));
  const std::string message(60000, 'm');
  // The slow client's buffers fill within a few messages; then its write times out.
  for (int i = 0; i < 40 && server.GetConnectionCount() == 4; ++i) {
    ASSERT_TRUE(a.Send(message));
    ASSERT_EQ(c.Receive(), message) << i;
  }
  EXPECT_EQ(server.GetConnectionCount(), 3);
  EXPECT_TRUE(slow.WaitClosedByCentre());
  ASSERT_TRUE(a.Send("still"));
  EXPECT_EQ(c.Receive(), "still");
  server.Stop();
}

// The program itself, for what its process shows: exit codes and console signals.
class ProgramTest : public PipeTest {
 protected:
  pid_t Start(std::vector<std::string> args, const std::string& out) {
    std::string exe = std::string(std::getenv("WATTLORE_TEST_BIN")) + "/VxMsgCenter";
    args.insert(args.begin(), exe);
    return wtest::ForkChild([&] {
      int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 1);
      std::vector<char*> argv;
      for (auto& s : args) argv.push_back(s.data());
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      return 127;
    });
  }
  bool OutputShows(const std::string& out, const std::string& text) {
    return wtest::WaitFor([&] { return wtest::ReadWholeFile(out).find(text) != std::string::npos; });
  }
};

TEST_F(ProgramTest, WithoutANameShowsItsUsage) {
  std::string out = folder_.File("usage.txt");
  EXPECT_EQ(wtest::WaitChild(Start({}, out)), 0);
  EXPECT_EQ(wtest::ReadWholeFile(out), "必须提供命令行参数：服务器名称\n");
}

TEST_F(ProgramTest, SecondCentreExitsWith255) {
  std::string out1 = folder_.File("1.txt"), out2 = folder_.File("2.txt");
  pid_t first = Start({"twice"}, out1);
  ASSERT_TRUE(OutputShows(out1, "Start Success"));
  EXPECT_EQ(wtest::WaitChild(Start({"twice"}, out2)), 255);
  EXPECT_EQ(wtest::ReadWholeFile(out2), "detect a instance runing.....");
  kill(first, SIGTERM);
  EXPECT_EQ(wtest::WaitChild(first), 0);
}

TEST_F(ProgramTest, ConsoleSignals) {
  struct Case {
    int signal;
    const char* text;
    bool stops;
  } cases[] = {
      {SIGINT, "CTRL + C received!", false},
      {SIGQUIT, "CTRL+BREAK received!", false},
      {SIGHUP, "Program being closed!", true},
      {SIGTERM, "User is CTRL_SHUTDOWN_EVENT", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out = folder_.File("signal" + std::to_string(c.signal) + ".txt");
    pid_t pid = Start({"signals"}, out);
    ASSERT_TRUE(OutputShows(out, "Start Success"));
    Client a("signals"), b("signals");
    ASSERT_TRUE(a.Connected() && b.Connected());
    kill(pid, c.signal);
    ASSERT_TRUE(OutputShows(out, c.text));
    if (c.stops) {
      EXPECT_EQ(wtest::WaitChild(pid), 0);
      continue;
    }
    // Still relaying after the signal.
    ASSERT_TRUE(a.Send("ping"));
    EXPECT_EQ(b.Receive(), "ping");
    kill(pid, SIGTERM);
    EXPECT_EQ(wtest::WaitChild(pid), 0);
  }
}

}  // namespace
