// The module's channel workers against real peers: a modem on a pseudo-terminal and a
// web gateway on loopback.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <future>

#include "ChannelWorkers.h"
#include "WattloreTesting/FakeModem.h"
#include "WattloreTesting/LocalHttpServer.h"
#include "WattloreTesting/LocalSmtpServer.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

constexpr int kPort = 7;
constexpr const char* kSent = "*******************Send SMS Succes!";
constexpr const char* kFailed = "*******************Send SMS Fail!";
constexpr const char* kFreed = "SMS delete lpWarn!";

// Descriptors of this process open on `path` (the modem keeps one of its own).
int OpenCount(const std::string& path) {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  if (!d) return -1;
  while (dirent* e = readdir(d)) {
    char target[512];
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    const ssize_t len = readlink(link.c_str(), target, sizeof target - 1);
    if (len > 0 && std::string(target, static_cast<size_t>(len)) == path) ++n;
  }
  closedir(d);
  return n;
}

std::unique_ptr<tagWARN_SMS_JOB> SmsJob(const char* target, const char* text) {
  auto job = NewWarnJob<tagWARN_SMS_JOB>();
  CopyWarnField(job->szTarget, target);
  CopyWarnField(job->szText, text, kWarnSmsTextMax);
  job->byCoding = 1;
  return job;
}

class ChannelWorkerTest : public wtest::ProgramFolderTest {
 public:  // the case tables reach the peers
  ChannelWorkerTest() {
    setenv("no_proxy", "127.0.0.1", 1);
    folder_.WriteFile(vxp::ExecutableName() + "_VxDebug.ini", "[VxWarnAct.dll]\r\nLEVEL=100\r\n");
    folder_.WriteFile("WattloreSE.ini", "[COMPORTS]\nCOM7=" + modem_.PortPath() + "\n[Email]\nSmtpPort=" +
                                            std::to_string(smtp_.Port()) + "\n");
    config_.bIsSms = 1;
    config_.nGsmModemCom = kPort;
    config_.nBaud = 9600;
    config_.nFreeTimes = 1000000;  // the port stays open unless a test says otherwise
    config_.SetText(WARN_TEXT_GATEWAY, http_.Authority());
    config_.SetText(WARN_TEXT_LOGINUSER, "ops");
    config_.SetText(WARN_TEXT_LOGINPASS, "pw");
  }
  size_t ModemSends() const {
    size_t n = 0;
    for (const std::string& c : modem_.Commands()) n += c.rfind("AT+CMGS=", 0) == 0;
    return n;
  }

  wtest::WatchCapture watch_;
  wtest::FakeModem modem_;
  wtest::LocalHttpServer http_{folder_.Path()};
  wtest::LocalSmtpServer smtp_{folder_.Path()};
  tagWARN_CONFIG config_;
};

TEST_F(ChannelWorkerTest, SmsGoesTheWayByGsmSays) {
  struct Case {
    int byGsm;
    size_t modemSends, gatewayRequests;
  } cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byGsm);
    wtest::FakeModem modem;
    folder_.WriteFile("WattloreSE.ini", "[COMPORTS]\nCOM7=" + modem.PortPath() + "\n");
    const std::string records = folder_.File("gateway" + std::to_string(c.byGsm) + "/");
    ASSERT_EQ(mkdir(records.c_str(), 0700), 0);
    wtest::LocalHttpServer http(records);
    config_.SetText(WARN_TEXT_GATEWAY, http.Authority());
    config_.nByGSM = c.byGsm;
    const size_t freed = watch_.Count(kFreed);
    {
      CSMSThreadProc worker(config_);
      ASSERT_EQ(worker.Init(), 1);
      worker.Enqueue(SmsJob("13800", "UPS on battery"));
      ASSERT_TRUE(wtest::WaitFor([&] { return watch_.Count(kFreed) > freed; }));
    }
    size_t sends = 0;
    for (const std::string& line : modem.Commands()) sends += line.rfind("AT+CMGS=", 0) == 0;
    EXPECT_EQ(sends, c.modemSends);
    auto requests = http.Requests(0, {});
    ASSERT_EQ(requests.size(), c.gatewayRequests);
    if (!requests.empty()) {
      const auto& p = requests[0].params;
      EXPECT_NE(std::find(p.begin(), p.end(), std::pair<std::string, std::string>{"msg", ":UPS on battery"}), p.end());
    }
  }
}

TEST_F(ChannelWorkerTest, SmsLineTellsWhatTheSendGave) {
  config_.nByGSM = 1;
  CSMSThreadProc worker(config_);
  ASSERT_EQ(worker.Init(), 1);
  http_.Respond(500, "no credit");
  worker.Enqueue(SmsJob("13800", "a"));
  ASSERT_TRUE(wtest::WaitFor([&] { return watch_.Contains(kFreed); }));
  EXPECT_TRUE(watch_.Contains(kFailed));
  EXPECT_FALSE(watch_.Contains(kSent)) << "a refused message was logged as sent";
  http_.Respond(200, "ok");
  worker.Enqueue(SmsJob("13800", "b"));
  ASSERT_TRUE(wtest::WaitFor([&] { return watch_.Count(kFreed) == 2; }));
  EXPECT_TRUE(watch_.Contains(kSent));
}

// The modem port is held while jobs follow each other and released FreeTimes idle
// passes after the last one; the next job opens it again.
TEST_F(ChannelWorkerTest, ModemPortReleasedAfterTheIdlePasses) {
  const std::string port = modem_.PortPath();
  const int own = OpenCount(port);
  config_.nByGSM = 0;
  config_.nFreeTimes = 3;
  CSMSThreadProc worker(config_);
  ASSERT_EQ(worker.Init(), 1);
  // Right after Init the idle count is 0: the first pass releases what Init opened.
  ASSERT_TRUE(wtest::WaitFor([&] { return OpenCount(port) == own; }));
  worker.Enqueue(SmsJob("13800", "a"));
  ASSERT_TRUE(wtest::WaitFor([&] { return watch_.Count(kFreed) == 1; }));
  EXPECT_EQ(ModemSends(), 1u);
  ASSERT_TRUE(wtest::WaitFor([&] { return OpenCount(port) == own; })) << "the idle port was kept";
  worker.Enqueue(SmsJob("13800", "b"));
  ASSERT_TRUE(wtest::WaitFor([&] { return watch_.Count(kFreed) == 2; }));
  EXPECT_EQ(ModemSends(), 2u) << "the released port was not opened again";
  EXPECT_TRUE(watch_.Contains(kSent));
}

TEST_F(ChannelWorkerTest, ModemPortKeptWhileIdlePassesRemain) {
  config_.nByGSM = 0;
  const std::string port = modem_.PortPath();
  const int own = OpenCount(port);
  CSMSThreadProc worker(config_);
  ASSERT_EQ(worker.Init(), 1);
  worker.Enqueue(SmsJob("13800", "a"));
  ASSERT_TRUE(wtest::WaitFor([&] { return watch_.Count(kFreed) == 1; }));
  EXPECT_EQ(OpenCount(port), own + 1);
}

// A channel switched off after its worker was made sends nothing; switched on again,
// the same worker sends, the pager dialling the number, ",0," and the code.
TEST_F(ChannelWorkerTest, SwitchedOffChannelSendsNothing) {
  using Sent = std::vector<std::string>;
  struct Worker {
    std::unique_ptr<CVxThread> thread;
    std::function<void(bool on)> enqueue;  // a job of its own while on and while off
  };
  struct Case {
    const char* name;
    const char* off;   // the line of a job dropped while off
    const char* sent;  // the line of a job sent
    std::function<void(ChannelWorkerTest&, int)> turn;
    std::function<Worker(ChannelWorkerTest&)> start;
    std::function<Sent(ChannelWorkerTest&)> peer;  // what reached the peer so far
    Sent expected;                                 // after the job sent while on
  } cases[] = {
      {"pager", "BP device do not init!", "send bp alert succeed!",
       [](ChannelWorkerTest& t, int on) { t.config_.bIsBp = on; },
       [](ChannelWorkerTest& t) {
         t.config_.nBpCom = kPort;
         t.modem_.Answer("ATD", "NO CARRIER\r\n");
         auto w = std::make_unique<CBpThreadProc>(t.config_);
         EXPECT_EQ(w->Init(), 1);
         CBpThreadProc* p = w.get();
         return Worker{std::move(w), [p](bool on) {
                         auto job = NewWarnJob<tagWARN_BP_JOB>();
                         CopyWarnField(job->szTarget, on ? "5551234" : "5550000");
                         CopyWarnField(job->szMessage, on ? "4711" : "1111");
                         p->Enqueue(std::move(job));
                       }};
       },
       [](ChannelWorkerTest& t) {
         Sent dials;
         for (const std::string& c : t.modem_.Commands())
           if (c.rfind("ATD", 0) == 0) dials.push_back(c);
         return dials;
       },
       {"ATDT5551234,0,4711\r"}},
      {"SMS", "GSM device do not init!", kSent, [](ChannelWorkerTest& t, int on) { t.config_.bIsSms = on; },
       [](ChannelWorkerTest& t) {
         t.config_.nByGSM = 1;
         auto w = std::make_unique<CSMSThreadProc>(t.config_);
         EXPECT_EQ(w->Init(), 1);
         CSMSThreadProc* p = w.get();
         return Worker{std::move(w), [p](bool on) { p->Enqueue(SmsJob(on ? "13800" : "13900", "a")); }};
       },
       [](ChannelWorkerTest& t) {
         Sent to;
         for (const auto& r : t.http_.Requests(0, {}))
           for (const auto& [k, v] : r.params)
             if (k == "telnum") to.push_back(v);
         return to;
       },
       {"13800"}},
      {"mail", "EMail device do not init!", "send email alert succeed!",
       [](ChannelWorkerTest& t, int on) { t.config_.bIsEmail = on; },
       [](ChannelWorkerTest& t) {
         t.config_.SetText(WARN_TEXT_SMTP, "127.0.0.1");
         t.config_.SetText(WARN_TEXT_SENDMAILBOX, "alarm@site.test");
         auto w = std::make_unique<CEmailThreadProc>(t.config_);
         EXPECT_EQ(w->Init(), 1);
         CEmailThreadProc* p = w.get();
         return Worker{std::move(w), [p](bool on) {
                         auto job = NewWarnJob<tagWARN_EMAIL_JOB>();
                         CopyWarnField(job->szTarget, on ? "ops@site.test" : "off@site.test");
                         CopyWarnField(job->szSubject, "Mains failure");
                         CopyWarnField(job->szBody, "UPS-A");
                         p->Enqueue(std::move(job));
                       }};
       },
       [](ChannelWorkerTest& t) {
         Sent to;
         for (const auto& m : t.smtp_.Messages(0, {})) to.insert(to.end(), m.rcptTo.begin(), m.rcptTo.end());
         return to;
       },
       {"ops@site.test"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.turn(*this, 1);
    Worker w = c.start(*this);
    c.turn(*this, 0);
    w.enqueue(false);
    ASSERT_TRUE(wtest::WaitFor([&] { return watch_.Contains(c.off); }));
    // Jobs are taken in order: a dropped job that still went out reaches the peer first.
    c.turn(*this, 1);
    w.enqueue(true);
    ASSERT_TRUE(wtest::WaitFor([&] { return watch_.Contains(c.sent); }));
    EXPECT_EQ(c.peer(*this), c.expected);
  }
}

// A destructor during a send that would block for long stops it and returns well
// within the thread's stop bound.
TEST_F(ChannelWorkerTest, DestructorStopsALongSend) {
  struct Case {
    const char* name;
    std::function<void(ChannelWorkerTest&)> block;
    std::function<std::unique_ptr<CVxThread>(ChannelWorkerTest&)> start;
    std::function<bool(ChannelWorkerTest&)> sending;
    const char* result;  // the line the stopped send leaves
  } cases[] = {
      {"gateway that never answers",
       [](ChannelWorkerTest& t) { t.http_.Hang(); },
       [](ChannelWorkerTest& t) -> std::unique_ptr<CVxThread> {
         t.config_.nByGSM = 1;
         auto w = std::make_unique<CSMSThreadProc>(t.config_);
         EXPECT_EQ(w->Init(), 1);
         w->Enqueue(SmsJob("13800", "a"));
         return w;
       },
       [](ChannelWorkerTest& t) { return !t.http_.Requests(0, {}).empty(); }, kFailed},
      {"pager dial that is never answered",
       [](ChannelWorkerTest& t) { t.modem_.Answer("ATD", ""); },
       [](ChannelWorkerTest& t) -> std::unique_ptr<CVxThread> {
         t.config_.bIsBp = 1;
         t.config_.nBpCom = kPort;
         auto w = std::make_unique<CBpThreadProc>(t.config_);  // the real 30 s answer wait
         EXPECT_EQ(w->Init(), 1);
         auto job = NewWarnJob<tagWARN_BP_JOB>();
         CopyWarnField(job->szTarget, "123");
         CopyWarnField(job->szMessage, "4");
         w->Enqueue(std::move(job));
         return w;
       },
       // after the pause that follows the hang-up: in the answer wait of the dial
       [](ChannelWorkerTest& t) { return t.modem_.Received().find("ATDT") != std::string::npos; },
       "send alert data fail"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t logged = watch_.Count(c.result);
    c.block(*this);
    std::unique_ptr<CVxThread> worker = c.start(*this);
    worker->SetStopTimeout(60000);  // a send that is not stopped shows as a late return
    ASSERT_TRUE(wtest::WaitFor([&] { return c.sending(*this); }));
    EXPECT_EQ(watch_.Count(c.result), logged) << "the result was logged before the send ended";
    auto gone = std::async(std::launch::async, [&] { worker.reset(); });
    EXPECT_EQ(gone.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    gone.wait();
    EXPECT_EQ(watch_.Count(c.result), logged + 1);
  }
}

}  // namespace
