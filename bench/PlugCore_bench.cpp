// The UPS plug-ins' value cache and container: storing adapter replies, the memory per
// cached value, a shown device's first reply until the window is idle, a view switch
// that replays the cache, and a channel carrying 2999 adapters' replies at 1000 a
// second to the plug-in's client. The container figures need the test database
// (WATTLORE_TEST_DB_*, scripts/test-db); they are skipped without it.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <atomic>
#include <chrono>
#include <clocale>
#include <fstream>
#include <memory>
#include <thread>

#include "PlugCore/PlugMsgClient.h"
#include "PlugDlg.h"
#include "VxAPI.h"
#include "VxGUI/WindowBridge.h"
#include "VxSettings/RegSetting.h"
#include "WattloreTesting/SchemaDatabase.h"

namespace {

constexpr int kDevices = 25, kItems = 300;

// One adapter reply: longs and floats, every tenth item a text.
CVxkDataGroup Reply(int dev, int items, long seed) {
  CVxkDataGroup g;
  for (int i = 1; i <= items; ++i) {
    UINT id = VxMakeDataID(UINT(dev), 6, UINT(i));
    if (i % 10 == 0) g.Add(("v" + std::to_string(seed % 7)).c_str(), id);
    else if (i % 2) g.Add(static_cast<long>(seed + i), id);
    else g.Add(static_cast<float>(seed * 0.5f + i), id);
  }
  return g;
}

// 25 devices of 300 items; each round a tenth of every reply changes.
void BM_StoreReplies(benchmark::State& state) {
  plugcore::CPlugMsgClient client("Wtx_UPS.dll");
  std::vector<CVxkDataGroup> replies;
  for (int d = 1; d <= kDevices; ++d) replies.push_back(Reply(d, kItems, 0));
  for (auto& r : replies) client.OnReceive(&r, 0);
  long round = 0;
  for (auto _ : state) {
    ++round;
    state.PauseTiming();
    for (auto& r : replies)
      for (int i = int(round % 10); i < kItems; i += 10) {
        CVxkData item = r.GetAt(i);
        if (item.GetType() == RD_long) item = static_cast<long>(round * 1000 + i);
        else if (item.GetType() == RD_float) item = static_cast<float>(round + i * 0.25f);
        else item = ("t" + std::to_string(round)).c_str();
        r.SetAt(i, item);
      }
    state.ResumeTiming();
    for (auto& r : replies) client.OnReceive(&r, 0);
  }
  state.SetItemsProcessed(state.iterations() * kDevices * kItems);
}
BENCHMARK(BM_StoreReplies)->Unit(benchmark::kMicrosecond);

void BM_BytesPerCachedItem(benchmark::State& state) {
  for (auto _ : state) {
    size_t before = mallinfo2().uordblks;
    auto client = std::make_unique<plugcore::CPlugMsgClient>("Wtx_UPS.dll");
    for (int d = 1; d <= kDevices; ++d) {
      CVxkDataGroup r = Reply(d, kItems, 0);
      client->SetData(r);
    }
    size_t after = mallinfo2().uordblks;
    state.counters["bytes_per_item"] = double(after - before) / (kDevices * kItems);
  }
}
BENCHMARK(BM_BytesPerCachedItem)->Iterations(1);

// ---- with the container ----

std::unique_ptr<wtest::SchemaDatabase> g_schema;
std::string g_home;

bool PrepareDatabase() {
  if (g_schema) return g_schema->Error().empty();
  auto server = wtest::FindTestDatabase();
  if (!server) return false;
  g_schema = std::make_unique<wtest::SchemaDatabase>(*server);
  if (!g_schema->Error().empty()) return false;
  std::ofstream(g_home + "/WattloreSE.ini") << "[DATABASE]\r\nDB_NAME=" << g_schema->Name() << "\r\nDB_HOST="
                                            << server->Server() << "\r\nDB_USER=" << server->user
                                            << "\r\nDB_PASS=" << server->password << "\r\n";
  return true;
}

// A container of the three-phase plug-in on device 2 with the service's engine.
struct Rig {
  QWidget parent;
  std::unique_ptr<WtxUps::CPlugDlg> dlg;
  CVxLMsg service;
  bool ok = false;
  Rig() {
    parent.resize(1000, 700);
    dlg = std::make_unique<WtxUps::CPlugDlg>(&parent, WtxUps::Variant::ThreePhase);
    CRegSetting reg;
    ok = dlg->Init(&parent, 10) &&
         service.InitEngine(reg.GetClientMsgName().c_str(), {}, nullptr, 0, reg.GetChannelSize(), 128) == 1;
    parent.show();
  }
};

// Waits until the container has the item: it took the whole forwarded group then.
bool SpinUntilCached(plugcore::CPlugMsgClient* client, UINT id, long value) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  CVxkData v;
  while (std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (client->GetValue(2, id, v) && v.Get_long() == value) return true;
  }
  return false;
}

// 2300 items (three messages, the largest the channel carries) of the shown device on
// the curve page, from the service's send until the window has nothing left to do.
void BM_FirstReplyUntilIdle(benchmark::State& state) {
  if (!PrepareDatabase()) return state.SkipWithError("no test database");
  Rig rig;
  if (!rig.ok) return state.SkipWithError("container init failed");
  long round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rig.dlg->OnDeviceChange(2, -1);
    rig.dlg->Show(0, 2, 2, 5);
    ++round;
    std::vector<CVxkDataGroup> parts;
    for (int from = 0; from < 2300; from += 1000) {
      CVxkDataGroup g;
      for (int i = from; i < std::min(2300, from + 1000); ++i) g.Add(static_cast<long>(round), VxMakeDataID(2, 6, UINT(i + 1)));
      parts.push_back(std::move(g));
    }
    state.ResumeTiming();
    for (auto& g : parts) rig.service.SendMsg(g, 0);
    if (!SpinUntilCached(rig.dlg->Client(), VxMakeDataID(2, 6, 2300), round)) return state.SkipWithError("lost");
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_FirstReplyUntilIdle)->Unit(benchmark::kMillisecond)->Iterations(20);

// A view switch that feeds 200 cached values to the page on view.
void BM_SwitchViewReplay(benchmark::State& state) {
  if (!PrepareDatabase()) return state.SkipWithError("no test database");
  Rig rig;
  if (!rig.ok) return state.SkipWithError("container init failed");
  CVxkDataGroup start;
  for (int i = 1; i <= 200; ++i) start.Add(static_cast<float>(i), VxMakeDataID(2, 6, UINT(i)));
  rig.dlg->SetData(start);
  rig.dlg->Show(0, 2, 2, 5);
  int view = 2;
  for (auto _ : state) {
    view = view == 2 ? 3 : 2;
    rig.dlg->SwitchView(view);
  }
}
BENCHMARK(BM_SwitchViewReplay)->Unit(benchmark::kMicrosecond);

// The status page on view: a three-phase first reply of 252 values and the 2048
// presence words (all set), from the service's send until the window is idle.
void BM_StatusFirstReplyUntilIdle(benchmark::State& state) {
  if (!PrepareDatabase()) return state.SkipWithError("no test database");
  Rig rig;
  if (!rig.ok) return state.SkipWithError("container init failed");
  long round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rig.dlg->OnDeviceChange(2, -1);
    rig.dlg->Show(0, 2, 1, 5);
    ++round;
    std::vector<UINT> ids;
    for (int i = 0; i < plugcore::kPresenceWords; ++i) ids.push_back(VxMakeDataID(2, 6, UINT(plugcore::kPresenceFirst + i)));
    for (int i = 1; i <= 2300 - plugcore::kPresenceWords; ++i) ids.push_back(VxMakeDataID(2, 6, UINT(i)));
    std::vector<CVxkDataGroup> parts;
    for (size_t from = 0; from < ids.size(); from += 1000) {
      CVxkDataGroup g;
      for (size_t i = from; i < std::min(ids.size(), from + 1000); ++i) {
        const bool word = plugcore::IsPresenceId(int(VxDataCode(ids[i])));
        g.Add(word ? static_cast<long>(0xFFFFFFFF) : round * 10 + 2000, ids[i]);
      }
      parts.push_back(std::move(g));
    }
    const UINT last = ids.back();
    state.ResumeTiming();
    for (auto& g : parts) rig.service.SendMsg(g, 0);
    if (!SpinUntilCached(rig.dlg->Client(), last, round * 10 + 2000)) return state.SkipWithError("lost");
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_StatusFirstReplyUntilIdle)->Unit(benchmark::kMillisecond)->Iterations(20);

// A view switch back to the status page replaying 200 cached values.
void BM_StatusSwitchViewReplay(benchmark::State& state) {
  if (!PrepareDatabase()) return state.SkipWithError("no test database");
  Rig rig;
  if (!rig.ok) return state.SkipWithError("container init failed");
  CVxkDataGroup start;
  for (int i = 0; i < 8; ++i) start.Add(static_cast<long>(0xFFFFFFFF), VxMakeDataID(2, 6, UINT(plugcore::kPresenceFirst + i)));
  for (int i = 1; i <= 200; ++i) start.Add(static_cast<long>(2000 + i), VxMakeDataID(2, 6, UINT(i)));
  rig.dlg->SetData(start);
  rig.dlg->Show(0, 2, 1, 5);
  int view = 1;
  for (auto _ : state) {
    view = view == 1 ? 3 : 1;
    rig.dlg->SwitchView(view);
  }
}
BENCHMARK(BM_StatusSwitchViewReplay)->Unit(benchmark::kMicrosecond);

// 2999 adapters' 200-value replies at 1000 a second, one adapter on view; the sender's
// OVER LOAD lines count readers that fell behind.
void BM_ChannelAt1000RepliesASecond(benchmark::State& state) {
  std::atomic<int> overloads{0};
  vxapi::SetDebugOutputSink([&](std::string_view s) {
    if (s.find("OVER LOAD") != std::string_view::npos) ++overloads;
  });
  const std::string channel = "PlugCoreBench" + std::to_string(getpid());
  std::atomic<long> forwarded{0};
  // The client's window lives on a thread of its own with the platform's loop.
  std::atomic<HWND> window{nullptr};
  std::thread ui([&] {
    HWND w = vxp::CreateMessageWindow("PlugBench", "", [&](HWND, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == 8024) plugcore::ForEachForwarded(wp, lp, [&](const CVxkData&) { ++forwarded; });
      return 0;
    });
    window = w;
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
  });
  while (!window) std::this_thread::yield();
  for (auto _ : state) {
    plugcore::CPlugMsgClient client("Wtx_UPS.dll");
    CVxLMsg service;
    if (!client.InitEngine(channel.c_str(), {}, window, 8024, 2999 * 220, 128) ||
        service.InitEngine(channel.c_str(), {}, nullptr, 0, 2999 * 220, 128) != 1)
      return state.SkipWithError("channel");
    client.m_nCurDevice = 7;
    auto next = std::chrono::steady_clock::now();
    for (int dev = 1; dev <= 2999; ++dev) {
      CVxkDataGroup g = Reply(dev, 200, state.iterations());
      service.SendMsg(g, 0);
      next += std::chrono::milliseconds(1);
      std::this_thread::sleep_until(next);
    }
    // Until the client has taken the last reply.
    CVxkDataGroup last;
    while (!client.GetGroup(last, 2999)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  PostMessage(window, WM_QUIT, 0, 0);
  ui.join();
  vxapi::SetDebugOutputSink({});
  state.counters["overload_lines"] = overloads.load();
  state.counters["forwarded"] = double(forwarded);
}
BENCHMARK(BM_ChannelAt1000RepliesASecond)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/wattlore-plug-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  g_home = folder;
  setenv("WATTLORE_HOME", folder, 1);
  setenv("WATTLORE_IPC_PREFIX", ("plugbench" + std::to_string(getpid()) + ".").c_str(), 1);
  std::ofstream(g_home + "/PlugCore_bench_VxDebug.ini") << "[VxMsgEng.dll]\r\nLEVEL=100\r\n";
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  vxgui::InstallMessagePump();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_schema.reset();
  return 0;
}
