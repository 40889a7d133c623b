// What the companion's tests share: access to the engine's insides, a channel peer
// that records what it receives, and the screenshot helper.
#pragma once

#include <QDir>
#include <QWidget>
#include <cstdlib>

#include "WattloreTesting/Screenshot.h"
#include <mutex>
#include <vector>

#include "MsgEngine.h"
#include "VxLMsg.h"
#include "WattloreTesting/TestSupport.h"

struct SevUITestAccess {
  static int Handled(sevui::CMsgEngine& e) { return e.m_nHandled; }
  static bool HasSoundWorker(sevui::CMsgEngine& e) {
    std::lock_guard<std::mutex> l(e.m_csSound);
    return e.m_pSoundThreadProc != nullptr;
  }
  static size_t SoundsWaiting(sevui::CMsgEngine& e) {
    std::lock_guard<std::mutex> l(e.m_csSound);
    return e.m_pSoundThreadProc ? e.m_pSoundThreadProc->Waiting() : 0;
  }
};

namespace sevtest {

// A peer on a channel: sends groups and keeps every item it receives.
class Peer : public CVxLMsg {
 public:
  ~Peer() override { StopEngine(); }
  bool Open(const char* channel, int slotCount = 1024) { return InitEngine(channel, {}, nullptr, 0, slotCount, 128) != 0; }
  void OnReceive(CVxkDataGroup* group, UINT) override {
    std::lock_guard<std::mutex> l(m_);
    for (int i = 0; i < group->GetSize(); ++i) items_.push_back(group->GetAt(i));
  }
  // Items received with that id.
  int Count(UINT id) {
    std::lock_guard<std::mutex> l(m_);
    int n = 0;
    for (const auto& d : items_) n += d.GetID() == id;
    return n;
  }
  bool WaitFor(UINT id, int count = 1) {
    return wtest::WaitFor([&] { return Count(id) >= count; });
  }

 private:
  std::mutex m_;
  std::vector<CVxkData> items_;
};

using wtest::SaveScreenshot;

}  // namespace sevtest
