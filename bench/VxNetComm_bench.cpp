// Adapter link against simulated adapters on loopback: 200-value replies decoded and
// published per second, and full poll cycles of 2999 adapters (time, replies lost,
// channel overload lines). A second engine on the channel plays the other modules and
// counts what reaches them.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "NetCommTesting.h"
#include "VxAPI.h"
#include "VxPlatform/ProgramFolder.h"
#include "WattloreTesting/SimAdapter.h"

namespace {

using namespace netcomm;

using Clock = std::chrono::steady_clock;
using wtest::SimAdapter;
using wtest::SimItem;

constexpr const char* kChannel = "Wattlore2004";
constexpr int kDevices = 2999;
constexpr int kAdapters = 12;  // simulated adapters the devices are spread over

// A private program folder and IPC prefix for one run.
class Folder {
 public:
  Folder() {
    char t[] = "/tmp/wattlore-bench-XXXXXX";
    path_ = std::string(mkdtemp(t)) + "/";
    setenv("WATTLORE_HOME", path_.c_str(), 1);
    setenv("WATTLORE_IPC_PREFIX", ("b" + std::to_string(getpid()) + "_" + std::to_string(++runs_) + ".").c_str(), 1);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  void Write(const std::string& name, const std::string& text) const { std::ofstream(path_ + name) << text; }

 private:
  std::string path_;
  static inline int runs_ = 0;
};

// What reaches the other modules: reply groups (they carry link state 0) and groups.
struct Counts {
  std::atomic<long> replies{0}, groups{0}, overLoad{0};
};

class Receiver : public CVxLMsg {
 public:
  explicit Receiver(Counts& c) : c_(c) {}
  ~Receiver() override { StopEngine(); }
  void OnReceive(CVxkDataGroup* g, UINT) override {
    ++c_.groups;
    for (int i = 0; i < g->GetSize(); ++i)
      if (VxDataCode(g->GetID(i)) == MSGID_LINK_STATE && VxDataKind(g->GetID(i)) == DATA_KIND_SYSTEM &&
          g->GetAt(i).Get_int() == 0) {
        ++c_.replies;
        break;
      }
  }

 private:
  Counts& c_;
};

std::vector<SimItem> Measurements() {
  std::vector<SimItem> items;
  for (int i = 1; i <= 200; ++i) items.push_back(SimItem::Long(WORD(i), 1000 + i));
  return items;
}

std::vector<SimItem> Ratings() {
  std::vector<SimItem> items;
  for (int i = 1; i <= 7; ++i) items.push_back(SimItem::Text(WORD(i), "rating " + std::to_string(i)));
  return items;
}

// The link with its program folder, a peer engine and the overload count.
class Rig {
 public:
  explicit Rig(const NetCommTiming& timing) : port_(wtest::FreeLoopbackPort(SOCK_DGRAM)), receiver_(counts_) {
    folder_.Write("WattloreSE.ini", "[BASE]\r\nPort=" + std::to_string(port_) + "\r\n");
    folder_.Write(vxp::ExecutableName() + "_VxDebug.ini", "[VxMsgEng.dll]\r\nLEVEL=300\r\n");
    vxapi::SetDebugOutputSink([this](std::string_view s) {
      if (s.find("OVER LOAD") != std::string_view::npos) ++counts_.overLoad;
    });
    ok_ = receiver_.InitEngine(kChannel, {}, nullptr, 0, 1000, 128) == 1;
    link_ = std::make_unique<CVxNetComm>();
    NetCommTestAccess::SetTiming(*link_, timing);
    ok_ = ok_ && link_->Run() == 1 && link_->SetReceiveSockt() == 1;
  }
  ~Rig() {
    link_.reset();
    vxapi::SetDebugOutputSink({});
  }

  bool Ok() const { return ok_; }
  CDataProcess& Process() { return *NetCommTestAccess::Process(*link_); }
  CVxNetComm& Link() { return *link_; }
  uint16_t Port() const { return port_; }
  Counts& Seen() { return counts_; }

  void Record(int dev, const SimAdapter& sim) {
    auto id = [&](UINT code) { return VxMakeDataID(UINT(dev), DATA_KIND_SYSTEM, code); };
    CVxkDataGroup g;
    g.Add(sim.Address().c_str(), id(MSGID_DEV_IP));
    g.Add(10, id(MSGID_DEV_TYPE));
    g.Add(int(sim.Port()), id(MSGID_DEV_PORT));
    g.Add(20, id(MSGID_DEV_INTERVAL));
    g.Add("abc", id(MSGID_DEV_PWD));
    g.Add(0, id(MSGID_DEV_ADD));
    receiver_.SendMsg(g, 0);
  }

 private:
  Folder folder_;
  uint16_t port_;
  Counts counts_;
  Receiver receiver_;
  std::unique_ptr<CVxNetComm> link_;
  bool ok_ = false;
};

NetCommTiming Manual(int pacingMs) {
  NetCommTiming t;
  t.startWaitMs = t.rebindWaitMs = 0;
  t.pacingMs = pacingMs;
  t.pollThread = false;
  return t;
}

// Waits until `value` reaches `target` or stays put for `quiet`; the value reached.
template <typename F>
long WaitReach(F value, long target, std::chrono::milliseconds quiet = std::chrono::seconds(2)) {
  long last = value();
  auto still = Clock::now();
  while (last < target) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    long now = value();
    if (now != last) {
      last = now;
      still = Clock::now();
    } else if (Clock::now() - still > quiet) {
      break;
    }
  }
  return last;
}

// The decoding alone: one 200-value reply into a value group, on this thread.
void BM_DecodeReply200(benchmark::State& state) {
  SimAdapter sim;
  sim.SetItems(NET_CMD_QUERY_DATA, Measurements());
  BYTE query[NETCOMM_SEND_BUFFER];
  tagAmbrelInfo e;
  e.ab_id = 1;
  const size_t n = BuildDataQuery(query, sizeof query, e, 1);
  wtest::SimDatagram q;
  q.data.assign(query, query + n);
  const wtest::Bytes reply = sim.BuildReply(q);
  const CVxPduReader pdu(reply.data(), reply.size());
  for (auto _ : state) {
    CVxkDataGroup g;
    benchmark::DoNotOptimize(DecodeReplyItems(pdu, 1, g));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeReply200);

// Bursts of 200-value replies from one adapter straight into the link.
void BM_RepliesDecodedAndPublished(benchmark::State& state) {
  Rig rig(Manual(0));
  SimAdapter sim;
  sim.SetSilent(true);
  sim.SetItems(NET_CMD_QUERY_DATA, Measurements());
  rig.Record(1, sim);
  if (!rig.Ok() || !sim.WaitReceived(2)) return state.SkipWithError("no link");
  const wtest::Bytes reply = sim.BuildReply(sim.Received().front());
  const long burst = state.range(0);
  long sent = 0;
  const long published0 = rig.Seen().replies.load();
  const long overLoad0 = rig.Seen().overLoad.load(), sendMicros0 = rig.Process().SendMicros();
  for (auto _ : state) {
    const long handled = rig.Process().DatagramsHandled();
    for (long i = 0; i < burst; ++i) sim.SendTo(reply, "127.0.0.1", rig.Port());
    sent += burst;
    WaitReach([&] { return rig.Process().DatagramsHandled(); }, handled + burst);
  }
  WaitReach([&] { return rig.Seen().replies.load(); }, published0 + sent);
  state.SetItemsProcessed(sent);
  state.counters["reply_bytes"] = double(reply.size());
  state.counters["lost"] = double(sent - (rig.Seen().replies.load() - published0));
  state.counters["over_load"] = double(rig.Seen().overLoad.load() - overLoad0);
  // Of each reply's time, what went to the channel (back-pressure waits included).
  state.counters["send_us"] = double(rig.Process().SendMicros() - sendMicros0) / double(std::max(1L, sent));
}
BENCHMARK(BM_RepliesDecodedAndPublished)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One poll cycle of 2999 adapters spread over 12 simulated adapters, paced as the
// service paces it (1 ms) and unpaced (0), until the last reply has been handled.
void BM_PollCycle2999(benchmark::State& state) {
  Rig rig(Manual(int(state.range(0))));
  std::vector<std::unique_ptr<SimAdapter>> sims;
  for (int i = 0; i < kAdapters; ++i) {
    sims.push_back(std::make_unique<SimAdapter>("127.0.0." + std::to_string(2 + i)));
    sims.back()->SetSilent(true);
    sims.back()->SetItems(NET_CMD_QUERY_DATA, Measurements());
    sims.back()->SetItems(NET_CMD_QUERY_RATING, Ratings());
  }
  if (!rig.Ok()) return state.SkipWithError("no link");
  for (int dev = 1; dev <= kDevices; ++dev) {
    rig.Record(dev, *sims[size_t(dev % kAdapters)]);
    if (dev % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WaitReach([&] { return long(rig.Process().Table().size()); }, kDevices) != kDevices)
    return state.SkipWithError("device records lost");
  for (auto& s : sims) s->SetSilent(false);
  auto repliesSent = [&] {
    long n = 0;
    for (auto& s : sims) n += long(s->RepliesSent());
    return n;
  };

  long cycles = 0;
  const long sent00 = repliesSent();
  const long overLoad0 = rig.Seen().overLoad.load(), published0 = rig.Seen().replies.load();
  for (auto _ : state) {
    const long sent0 = repliesSent(), seen0 = rig.Seen().replies.load();
    const auto t0 = Clock::now();
    NetCommTestAccess::RunCycle(rig.Link());
    WaitReach(repliesSent, sent0 + 2 * kDevices);
    WaitReach([&] { return rig.Seen().replies.load(); }, seen0 + 2 * kDevices);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    ++cycles;
  }
  // Replies the adapters sent that never reached the other modules were lost by the
  // link; queries the adapters never saw were lost on their way.
  const long expected = cycles * 2 * kDevices;
  const long published = WaitReach([&] { return rig.Seen().replies.load(); }, published0 + expected) - published0;
  const long answered = repliesSent() - sent00;
  state.counters["replies_per_cycle"] = double(2 * kDevices);
  state.counters["lost_per_cycle"] = double(answered - published) / double(std::max(1L, cycles));
  state.counters["unanswered_per_cycle"] = double(expected - answered) / double(std::max(1L, cycles));
  state.counters["over_load"] = double(rig.Seen().overLoad.load() - overLoad0);
}
BENCHMARK(BM_PollCycle2999)->Arg(1)->Arg(0)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
