#include "VxCrisis/VxCrisis.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "CrisisCore.h"
#include "VxAPI.h"
#include "VxCrisis/CrisisChannel.h"
#include "VxLMsg.h"

namespace {

constexpr const char* kModule = "VxCrisis.dll";

// What the reader's engine thread touches lives in a base listed before CVxLMsg, so it
// outlives that thread, which runs until CVxLMsg's destructor.
struct CCrisisReaderLink {
  std::shared_ptr<CCrisisCore> core;
};

class CCrisisReader : private CCrisisReaderLink, public CVxLMsg {
 public:
  explicit CCrisisReader(std::shared_ptr<CCrisisCore> c) { core = std::move(c); }
  ~CCrisisReader() override { StopEngine(); }
  void OnReceive(CVxkDataGroup* group, UINT) override {
    if (group) core->OnMessage(*group);
  }
};

}  // namespace

class CVxCrisisImpl {
 public:
  CVxCrisisImpl() : m_pCore(std::make_shared<CCrisisCore>()) {}

  ~CVxCrisisImpl() {
    {
      std::lock_guard<std::mutex> l(m_csWake);
      m_bStop = true;
    }
    m_cvWake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    m_pReader.reset();
  }

  int Open(const char* channel) {
    if (m_pReader) return 1;
    m_pCore->LoadPowerCommands();
    m_pCore->SetWake([this] {
      {
        std::lock_guard<std::mutex> l(m_csWake);
        m_bWake = true;
      }
      m_cvWake.notify_all();
    });
    auto reader = std::make_unique<CCrisisReader>(m_pCore);
    if (!reader->InitEngine(channel, {}, nullptr, 0, CRISIS_CHANNEL_SLOTS, CRISIS_CHANNEL_SLOT_SIZE)) {
      InitWatch(kModule, WATCH_ERROR);
      Watch("crisis channel %s cannot be opened\n", channel);
      return 0;
    }
    // The settings sent before we came; the triggers among the latest values are old.
    CVxkDataGroup current;
    if (reader->GetData(current)) m_pCore->TakeSettings(current);
    // The reader lives until this object has stopped its thread, and its engine
    // thread ends in its destructor: no announcement outlives it.
    CCrisisReader* sender = reader.get();
    m_pCore->SetAnnounce([sender](const CVxkDataGroup& g) { sender->SendMsg(g, 0); });
    // No countdown of ours runs: a start time left from an earlier run is void.
    sender->SendMsg(CrisisNoneStarted(), 0);
    m_pReader = std::move(reader);
    m_thread = std::thread([this] { Loop(); });
    return 1;
  }

  CCrisisCore& Core() { return *m_pCore; }

 private:
  // Waits for the end of the nearest countdown, or without limit while none runs, or
  // for a wake from a message (which is what starts a countdown), then carries out what
  // is due.
  void Loop() {
    for (;;) {
      const auto timeout = m_pCore->TimeToNextDue();
      {
        std::unique_lock<std::mutex> l(m_csWake);
        const auto woken = [this] { return m_bWake || m_bStop; };
        if (timeout)
          m_cvWake.wait_for(l, *timeout, woken);
        else
          m_cvWake.wait(l, woken);
        if (m_bStop) return;
        m_bWake = false;
      }
      m_pCore->Evaluate();
    }
  }

  std::shared_ptr<CCrisisCore> m_pCore;
  std::unique_ptr<CCrisisReader> m_pReader;
  std::thread m_thread;
  std::mutex m_csWake;
  std::condition_variable m_cvWake;
  bool m_bStop = false;
  bool m_bWake = false;
};

CVxCrisis::CVxCrisis() : m_pImpl(std::make_unique<CVxCrisisImpl>()) {}
CVxCrisis::~CVxCrisis() = default;

int CVxCrisis::Initalize(int) { return Open(CRISIS_CHANNEL_SERVICE); }
int CVxCrisis::Initalize() { return Open(CRISIS_CHANNEL_CLIENT); }
int CVxCrisis::Open(const char* channel) { return m_pImpl->Open(channel); }

#include "VxCrisis/CrisisTesting.h"

void CrisisTestAccess::SetClock(CVxCrisis& crisis, Clock clock) { crisis.m_pImpl->Core().SetClock(std::move(clock)); }
void CrisisTestAccess::SetTimeOfDay(CVxCrisis& crisis, std::function<int()> timeOfDay) {
  crisis.m_pImpl->Core().SetTimeOfDay(std::move(timeOfDay));
}
void CrisisTestAccess::Tick(CVxCrisis& crisis) { crisis.m_pImpl->Core().Evaluate(); }
int CrisisTestAccess::Received(CVxCrisis& crisis) { return crisis.m_pImpl->Core().Received(); }
int CrisisTestAccess::ActType(CVxCrisis& crisis) { return crisis.m_pImpl->Core().Settings().byActType; }
unsigned CrisisTestAccess::Delay(CVxCrisis& crisis, int cause) {
  return crisis.m_pImpl->Core().Settings().nDelay.at(static_cast<size_t>(cause));
}
bool CrisisTestAccess::Pending(CVxCrisis& crisis, int cause) { return crisis.m_pImpl->Core().Pending(cause); }
std::optional<std::chrono::milliseconds> CrisisTestAccess::TimeToNextDue(CVxCrisis& crisis) {
  return crisis.m_pImpl->Core().TimeToNextDue();
}
