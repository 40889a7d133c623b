#include "VxLMsg.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "LMsgTesting.h"
#include "MsgPump.h"
#include "VxAPI.h"
#include "VxPlatform/NamedMutex.h"
#include "VxPlatform/NamedObject.h"

namespace {

constexpr const char* kModule = "VxMsgEng.dll";
constexpr int kBackPressureTries = 6;
constexpr size_t kSlotData = LMSG_SLOT_SIZE - LMSG_SLOT_HEAD;
// A reader woken this soon after it fell asleep is in a burst of messages, and looks
// for the next one this long before it sleeps again.
constexpr auto kBurstGap = std::chrono::microseconds(30);
constexpr auto kBurstSpin = std::chrono::microseconds(30);

// Password items (the adapters' verify code among them) travel on the channel but are
// never kept in its table, which every engine can read for as long as the channel lives.
constexpr UINT kSecretCodes[] = {0x1032, 0x1038, 0x102F, 0x100A};

bool IsSecret(UINT id) {
  if (VxDataKind(id) != DATA_KIND_SYSTEM) return false;
  for (UINT code : kSecretCodes)
    if (VxDataCode(id) == code) return true;
  return false;
}

// What a late reader must find: alarm states (codes 1 to 999), alarm counts and link
// states. They take the slot of another id when the table is full.
bool MustKeep(UINT id) {
  if (VxDataKind(id) != DATA_KIND_SYSTEM) return false;
  const UINT code = VxDataCode(id);
  return (code >= 1 && code <= 999) || code == 0x1000 || code == 0x1005;
}

#define LMSG_WATCH(level, ...) (InitWatch(kModule, (level)), Watch(__VA_ARGS__))
#define LMSG_REPORT(text) VX_WATCH_ERROR(kModule, (text))

// Header fields of the region, as 32-bit words.
enum : size_t { kMaxSizeWord = 0, kDataSizeWord = 1, kWriteWord = 2, kReadWord = 3, kBeatWord = 35 };
static_assert(kReadWord * 4 == LMSG_OFF_READ && kBeatWord * 4 == LMSG_OFF_HEARTBEAT);
static_assert(LMSG_OFF_HEARTBEAT + LMSG_ARR_SIZE * 4 == LMSG_OFF_RING && LMSG_OFF_TABLE == 4194572);

int Ring(int v) { return ((v % LMSG_ARR_SIZE) + LMSG_ARR_SIZE) % LMSG_ARR_SIZE; }

// A reader sleeps in the wake group of its slot: a sender wakes only the readers with
// something to read. Without a slot, every group.
static_assert(LMSG_ARR_SIZE <= 32);
uint32_t ReaderBit(int reader) {
  return reader >= 0 && reader < LMSG_ARR_SIZE ? 1u << reader : vxp::NamedMutex::kAllWaiters;
}

// A group's archive form, in the sending thread's scratch buffer (as large as a ring
// slot's data; it grows in pages only as far as messages reach). Valid until that
// thread encodes the next group.
struct Encoded {
  const BYTE* bytes;
  size_t size;
  bool fits;  // false: larger than a ring slot
};

// Out of line, so the caller looks the thread's buffer up once.
[[gnu::noinline]] BYTE* ThreadScratch() {
  thread_local std::unique_ptr<BYTE[]> scratch = std::make_unique_for_overwrite<BYTE[]>(kSlotData);
  return scratch.get();
}

Encoded Encode(const CVxkDataGroup& group, BYTE* scratch) {
  CArchive ar(CArchive::store, scratch, kSlotData);
  // Storing does not change the group.
  const_cast<CVxkDataGroup&>(group).Serialize(ar);
  return Encoded{scratch, ar.GetPosition(), !ar.IsFailed()};
}

uint32_t CurrentThreadTag() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

}  // namespace

int32_t LMsgHeartbeatNow() {
  timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int32_t>(ts.tv_sec);
}

class CVxkLocalMsgThread;

// The engines of this process on one channel. A sender of this process moves one past
// a message it does not take (a plain engine with no window and no subscription list
// takes none) instead of waking it, and makes no wake call for one that is not asleep.
struct CPassOver {
  std::mutex lock;
  std::vector<CVxkLocalMsgThread*> engines;
  static std::shared_ptr<CPassOver> Of(const std::string& region) {
    static std::mutex mapLock;
    static auto* regions = new std::unordered_map<std::string, std::weak_ptr<CPassOver>>;
    std::lock_guard<std::mutex> g(mapLock);
    std::weak_ptr<CPassOver>& slot = (*regions)[region];
    std::shared_ptr<CPassOver> found = slot.lock();
    if (!found) slot = found = std::make_shared<CPassOver>();
    return found;
  }
};

// The engine thread object: the attached channel, the reader slot and the thread that
// delivers messages.
class CVxkLocalMsgThread {
 public:
  explicit CVxkLocalMsgThread(CVxLMsg* owner) : m_pOwner(owner) {}
  ~CVxkLocalMsgThread();

  int Attach(const char* name, const std::vector<UINT>& ids, HWND window, UINT message, int maxSize, int dataSize);
  void Stop();
  int Send(const CVxkDataGroup& group, UINT param);
  int GetData(CVxkDataGroup& group);

  CVxLMsg::Timing m_timing;
  std::function<bool(const CVxkDataGroup&)> m_takes;  // empty: every message
  bool m_bInitCalled = false;

  // Called by the process's heartbeat: refreshes the heartbeat of an engine that waits
  // idle for messages. A busy engine beats for itself at every message, and one that is
  // stuck in a delivery must look stalled to senders, so it is left alone.
  void IdleBeat();

  // Test hooks.
  void SetPaused(bool paused);
  int ReaderSlot() const { return m_nReader; }
  int BackPressureWaits() const { return m_nBackPressureWaits; }
  bool CaughtUp() {
    if (!m_pShareMem || !Locked(Lock())) return false;
    // The reader keeps a delivered message's slot until its next pass.
    const bool done = m_nReader >= 0 && ReadPtr(m_nReader) == Ring(Word(kWriteWord));
    m_hMutex->Unlock();
    return done;
  }
  void (*beforeWaitForTests)() = nullptr;

 private:
  int32_t& Word(size_t index) const { return reinterpret_cast<int32_t*>(m_pShareMem)[index]; }
  int32_t& ReadPtr(int reader) const { return Word(kReadWord + reader); }
  int32_t& Beat(int reader) const { return Word(kBeatWord + reader); }
  BYTE* RingSlot(int slot) const { return m_pShareMem + LMSG_OFF_RING + size_t(slot) * LMSG_SLOT_SIZE; }
  BYTE* TableSlot(int slot) const { return m_pShareMem + LMSG_OFF_TABLE + size_t(slot) * m_nDataSize; }
  UINT TableId(int slot) const {
    UINT id;
    std::memcpy(&id, TableSlot(slot), sizeof id);
    return id;
  }
  bool ReadTableItem(int slot, CVxkData& item) const {
    CArchive ar(TableSlot(slot), size_t(m_nDataSize));
    item.Serialize(ar);
    return !ar.IsFailed() && item.GetID() != 0;
  }
  vxp::NamedMutex::LockResult Lock() { return m_hMutex->Lock(m_timing.mutexWait); }
  static bool Locked(vxp::NamedMutex::LockResult r) {
    return r == vxp::NamedMutex::LockResult::Acquired || r == vxp::NamedMutex::LockResult::Abandoned;
  }
  void WaitLine(int error) {
    LMSG_WATCH(400, "等待信号[%ld]失败:error=[%d]\n", reinterpret_cast<long>(m_hMutex.get()), error);
  }
  bool Subscribed(UINT id) const { return m_subscribed.count(id) != 0; }
  // The table slot of `id`, or of the first free slot; -1 when the table is full.
  // Called with the mutex held.
  int FindTableSlot(UINT id);
  // Scans the table from m_nScanned on, learning where ids sit; stops at `id` or at the
  // first free slot. Returns that slot, or -1 at the end of the table.
  int ScanTable(UINT id);
  // A slot for an id that must be kept, taken from an id that need not; -1 if none.
  int TakeOverSlot(UINT id);
  void TableFullLine();
  int32_t Now() const { return m_timing.clock ? m_timing.clock() : LMsgHeartbeatNow(); }
  bool HeaderSound(size_t regionSize) const;
  // A live reader the next write would overrun. Called with the mutex held.
  bool ReaderFull() const;
  bool Attached() const;
  int TakeReaderSlot(int32_t now);
  void Run();
  void Deliver(int slot);
  // Moves our read pointer past a delivered slot; a sender that found us 31 behind has
  // done so already. Called with the mutex held.
  void StepPast(int slot) {
    if (ReadPtr(m_nReader) == slot) ReadPtr(m_nReader) = Ring(slot + 1);
  }
  bool ParkIfPaused();
  // Watches the change counter for at most kBurstSpin; true when it moved.
  bool SpinForChange(uint32_t seen) const {
    const auto until = std::chrono::steady_clock::now() + kBurstSpin;
    do {
      for (int i = 0; i < 64; ++i) {
        if (m_hMutex->ChangeCount() != seen) return true;
        vxp::CpuRelax();
      }
    } while (std::chrono::steady_clock::now() < until);
    return m_hMutex->ChangeCount() != seen;
  }
  bool PauseRequested() {
    std::lock_guard<std::mutex> g(m_pauseLock);
    return m_bPaused;
  }

  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bEnded{false};
  std::atomic<bool> m_bWaiting{false};  // the engine thread sleeps until a change
  std::unique_ptr<vxp::NamedObject> m_hFileMapping;
  std::unique_ptr<vxp::NamedMutex> m_hMutex;
  HWND m_hWnd = nullptr;
  UINT m_uMsg = 0;
  CVxLMsg* m_pOwner;
  BYTE* m_pShareMem = nullptr;
  int m_nReader = -1;
  std::vector<BYTE> m_message;  // engine thread only: the message being delivered
  CVxkDataGroup m_received;     // engine thread only: its group, storage kept for the next
  std::mutex m_cacheLock;       // the cache is shared by the engine thread and the caller
  CVxkDataGroup m_cache;
  bool m_bInit = false;
  int m_nMaxSize = 0;
  int m_nDataSize = 0;
  std::unordered_set<UINT> m_subscribed;  // the subscription list; empty: every id
  // Table slots already found, under the mutex. Slots are taken in order and never
  // given back while the region lives, so the used slots are a prefix and a slot keeps
  // its id, unless an alarm or link state took it over from another id in a full table.
  // Every slot below m_nScanned is in the map.
  std::unordered_map<UINT, int> m_tableSlots;
  int m_nScanned = 0;
  int m_nTakeOver = -1;  // next slot to look at for a take-over, from the end down
  bool m_bFullLine = false;
  uint32_t m_nTag = 0;  // sender tag: the engine thread's id
  std::thread m_thread;

  std::mutex m_pauseLock;
  std::condition_variable m_pauseChanged;
  bool m_bPaused = false;
  bool m_bParked = false;
  std::atomic<int> m_nBackPressureWaits{0};

  // This process's engines on the channel; set once attached. An engine is in the list
  // from its attach until its stop.
  std::shared_ptr<CPassOver> m_pPassOver;
  bool m_bDeaf = false;  // takes nothing
  // The last sleep was short: messages come in a burst (engine thread only).
  bool m_bBurst = false;
  bool Takes(const CVxkDataGroup& group) const { return !m_bDeaf && (!m_takes || m_takes(group)); }
};

// One thread per process refreshes the heartbeat of every engine that waits idle for
// messages, so an engine's own thread sleeps until a message or a stop comes, and a
// quiet process wakes once per heartbeat period instead of once per engine.
class CHeartbeat {
 public:
  using Clock = std::chrono::steady_clock;
  // Lives as long as the process; its thread starts with the first engine.
  static CHeartbeat& Get() {
    static CHeartbeat* h = [] {
      auto* made = new CHeartbeat;
      pthread_atfork([] { Get().m_lock.lock(); }, [] { Get().m_lock.unlock(); }, [] { Get().AfterFork(); });
      return made;
    }();
    return *h;
  }
  void Add(CVxkLocalMsgThread* engine, std::chrono::milliseconds every) {
    if (every <= std::chrono::milliseconds::zero()) every = std::chrono::seconds(1);
    std::lock_guard<std::mutex> g(m_lock);
    m_entries.push_back({engine, every, Clock::now() + every});
    if (!m_bRunning) {
      m_bRunning = true;
      std::thread([this] {
        pthread_setname_np(pthread_self(), "lmsg-heartbeat");
        Run();
      }).detach();
    }
    m_changed.notify_all();
  }
  // Once it returns, no beat on `engine` is under way and none will start.
  void Remove(CVxkLocalMsgThread* engine) {
    std::unique_lock<std::mutex> g(m_lock);
    std::erase_if(m_entries, [&](const Entry& e) { return e.engine == engine; });
    m_changed.wait(g, [&] { return m_pBeating != engine; });
  }

 private:
  struct Entry {
    CVxkLocalMsgThread* engine;
    std::chrono::milliseconds every;
    Clock::time_point due;
  };

  void Run() {
    std::unique_lock<std::mutex> g(m_lock);
    std::vector<CVxkLocalMsgThread*> due;
    for (;;) {
      if (m_entries.empty()) {
        m_changed.wait(g);
        continue;
      }
      const Clock::time_point now = Clock::now();
      Clock::time_point next = m_entries.front().due;
      for (const Entry& e : m_entries) next = std::min(next, e.due);
      if (next > now) {
        m_changed.wait_until(g, next);
        continue;
      }
      // What is due within half its period beats now too: engines of one period share
      // a wake-up from then on, and none goes longer than its period without a beat.
      due.clear();
      for (Entry& e : m_entries) {
        if (e.due - now > e.every / 2) continue;
        e.due = now + e.every;
        due.push_back(e.engine);
      }
      for (CVxkLocalMsgThread* engine : due) {
        if (std::none_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.engine == engine; }))
          continue;  // removed meanwhile
        m_pBeating = engine;
        g.unlock();
        engine->IdleBeat();
        g.lock();
        m_pBeating = nullptr;
        m_changed.notify_all();
      }
    }
  }
  // The child of a fork has none of the parent's threads or engines.
  void AfterFork() {
    m_entries.clear();
    m_pBeating = nullptr;
    m_bRunning = false;
    m_lock.unlock();
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Entry> m_entries;
  CVxkLocalMsgThread* m_pBeating = nullptr;
  bool m_bRunning = false;
};

CVxkLocalMsgThread::~CVxkLocalMsgThread() {
  Stop();
  if (m_nReader >= 0) LMSG_WATCH(400, "非正常退出 \n");
}

bool CVxkLocalMsgThread::HeaderSound(size_t regionSize) const {
  int32_t maxSize = Word(kMaxSizeWord), dataSize = Word(kDataSizeWord);
  return maxSize > 0 && dataSize > 0 &&
         LMSG_OFF_TABLE + uint64_t(maxSize) * uint64_t(dataSize) <= uint64_t(regionSize);
}

// Reports what a channel operation lacks.
bool CVxkLocalMsgThread::Attached() const {
  const char* missing = !m_pShareMem ? "m_pShareMem" : !m_hMutex ? "m_hMutex" : !m_bInit ? "m_bInit" : nullptr;
  if (missing) LMSG_REPORT(missing);
  return !missing;
}

// Called with the mutex held on an existing region.
int CVxkLocalMsgThread::TakeReaderSlot(int32_t now) {
  const int64_t age = m_timing.reclaimAge.count();
  for (int i = 0; i < LMSG_ARR_SIZE; ++i) {
    if (ReadPtr(i) != -1 && int64_t(now) - Beat(i) > age) {
      ReadPtr(i) = -1;
      Beat(i) = 0;
      LMSG_WATCH(400, "回收资源  readptr %d\n", i);
    }
  }
  for (int i = 0; i < LMSG_ARR_SIZE; ++i) {
    if (ReadPtr(i) != -1) continue;
    ReadPtr(i) = Ring(Word(kWriteWord));  // a newcomer starts with nothing unread
    Beat(i) = now;
    return i;
  }
  return -1;
}

int CVxkLocalMsgThread::Attach(const char* name, const std::vector<UINT>& ids, HWND window, UINT message, int maxSize,
                               int dataSize) {
  if (!name) {
    LMSG_REPORT("lpszEngineName && pVxkLMsg");
    return 0;
  }
  if (dataSize <= 0) {
    LMSG_REPORT("nDataSize > 0");
    return 0;
  }
  if (maxSize <= 0) {
    LMSG_REPORT("nMaxSize > 0");
    return 0;
  }
  if (window && message) {
    m_hWnd = window;
    m_uMsg = message;
  }
  m_subscribed.insert(ids.begin(), ids.end());

  m_hMutex = vxp::NamedMutex::Create(std::string(name) + "_BBB");
  if (!m_hMutex) {
    LMSG_REPORT("m_hMutex");
    return 0;
  }
  auto locked = Lock();
  if (!Locked(locked)) {
    WaitLine(locked == vxp::NamedMutex::LockResult::Timeout ? ETIMEDOUT : errno);
    return 0;
  }
  const size_t size = LMSG_OFF_TABLE + size_t(maxSize) * size_t(dataSize);
  // Every opener takes the mutex first, so the region cannot appear between the two.
  m_hFileMapping = vxp::NamedObject::OpenExisting(name);
  if (!m_hFileMapping) m_hFileMapping = vxp::NamedObject::Create(name, size);
  if (!m_hFileMapping) {
    LMSG_REPORT("m_hFileMapping");
    m_hMutex->Unlock();
    return 0;
  }
  m_pShareMem = static_cast<BYTE*>(m_hFileMapping->Data());
  const int32_t now = Now();

  if (m_hFileMapping->IsNew()) {
    for (int i = 0; i < LMSG_ARR_SIZE; ++i) ReadPtr(i) = -1;
    m_nReader = 0;
    ReadPtr(0) = 0;
    Beat(0) = now;  // with no heartbeat the next engine would take this slot over
    Word(kDataSizeWord) = dataSize;
    Word(kMaxSizeWord) = maxSize;
  } else {
    if (!HeaderSound(m_hFileMapping->Size())) {
      LMSG_REPORT("m_pShareMem");
      m_hMutex->Unlock();
      m_pShareMem = nullptr;
      m_hFileMapping.reset();
      return 0;
    }
    m_nReader = TakeReaderSlot(now);
    if (m_nReader < 0) {
      // A library has no message box: the line goes to the watch log and standard error.
      LMSG_WATCH(400, "消息引擎申请不到可用的共享资源\n");
      std::fprintf(stderr, "%s: 消息引擎申请不到可用的共享资源 (%s)\n", kModule, name);
      m_hMutex->Unlock();
      return 0;
    }
  }
  m_nMaxSize = Word(kMaxSizeWord);
  m_nDataSize = Word(kDataSizeWord);
  if (!m_subscribed.empty()) {
    if (m_nDataSize < LMSG_MIN_DATA_SIZE) {
      LMSG_REPORT("m_nDataSize >= 128");
    } else {
      std::lock_guard<std::mutex> g(m_cacheLock);
      for (int i = 0; i < m_nMaxSize && TableId(i) != 0; ++i) {
        CVxkData item;
        if (ReadTableItem(i, item) && Subscribed(item.GetID())) m_cache.Add(item);
      }
    }
  }
  m_hMutex->Unlock();
  m_bInit = true;

  std::promise<uint32_t> tag;
  auto started = tag.get_future();
  m_thread = std::thread([this, &tag] {
    tag.set_value(CurrentThreadTag());
    pthread_setname_np(pthread_self(), "lmsg-engine");
    Run();
  });
  m_nTag = started.get();
  CHeartbeat::Get().Add(this, m_timing.idleWake);
  m_pPassOver = CPassOver::Of(m_hFileMapping->Path());  // one region, one list
  // Its deliveries change nothing, so skipping them is the same as making them.
  m_bDeaf = !m_hWnd && m_subscribed.empty() && typeid(*m_pOwner) == typeid(CVxLMsg);
  {
    std::lock_guard<std::mutex> g(m_pPassOver->lock);
    m_pPassOver->engines.push_back(this);
  }
  LMSG_WATCH(200, "初始化成功本地引擎,EngName=[%s],hWnd=[%ld],uMsg=[%u]\n", name, reinterpret_cast<long>(m_hWnd),
             m_uMsg);
  return 1;
}

bool CVxkLocalMsgThread::ParkIfPaused() {
  std::unique_lock<std::mutex> lk(m_pauseLock);
  if (!m_bPaused) return false;
  m_bParked = true;
  m_pauseChanged.notify_all();
  m_pauseChanged.wait(lk, [&] { return !m_bPaused || m_bStop; });
  m_bParked = false;
  return true;
}

void CVxkLocalMsgThread::SetPaused(bool paused) {
  std::unique_lock<std::mutex> lk(m_pauseLock);
  m_bPaused = paused;
  m_pauseChanged.notify_all();
  if (!paused || !m_thread.joinable()) return;
  lk.unlock();
  m_hMutex->Notify();  // a waiting engine thread must see the request
  lk.lock();
  m_pauseChanged.wait(lk, [&] { return m_bParked || m_bEnded; });
}

void CVxkLocalMsgThread::Run() {
  // Each pass takes the mutex once: it steps past the message delivered last (which
  // holds its ring slot until then, so a full reader is seen as full while it delivers)
  // and reads the next one, or finds nothing unread and sleeps.
  int delivered = -1;
  while (!m_bStop) {
    if (delivered >= 0 && PauseRequested()) {
      // A paused engine holds no slot of a message it has finished with.
      if (Locked(Lock())) {
        StepPast(delivered);
        m_hMutex->Unlock();
      }
      delivered = -1;
    }
    if (ParkIfPaused()) continue;
    // Read the counter before the header: a send after the look wakes the wait below.
    const uint32_t seen = m_hMutex->ChangeCount();
    auto locked = Lock();
    if (!Locked(locked)) {
      LMSG_WATCH(300, "CVxkLocalMsgThread::Run() : error = [%d]\n",
                 locked == vxp::NamedMutex::LockResult::Timeout ? ETIMEDOUT : errno);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (delivered >= 0) StepPast(delivered);
    delivered = -1;
    const int32_t now = Now();
    if (ReadPtr(m_nReader) < 0 || ReadPtr(m_nReader) >= LMSG_ARR_SIZE) {
      // Our slot was reclaimed as dead (or damaged): rejoin with nothing unread.
      m_nReader = TakeReaderSlot(now);
      if (m_nReader < 0) {
        m_hMutex->Unlock();
        LMSG_WATCH(400, "消息引擎申请不到可用的共享资源\n");
        break;
      }
    }
    Beat(m_nReader) = now;
    const int slot = ReadPtr(m_nReader);
    if (slot != Ring(Word(kWriteWord))) {
      Deliver(slot);
      delivered = slot;
      continue;
    }
    m_hMutex->Unlock();
    // A stop or pause request is looked at after the counter was read: one that came
    // before has bumped it, so the wait cannot miss it.
    if (m_bStop || PauseRequested()) continue;
    // In a burst the next message comes within microseconds: a reader whose last sleep
    // was that short looks for it a moment before it sleeps again, which spares the
    // sender its wake call and this thread a wake-up. A quiet reader never spins.
    if (m_bBurst && SpinForChange(seen)) continue;
    if (beforeWaitForTests) beforeWaitForTests();
    m_bWaiting = true;
    // Senders wake the readers a message is for by their slots' bits; stops, pauses
    // and rejoins wake every group.
    const auto asleep = std::chrono::steady_clock::now();
    m_hMutex->WaitChange(seen, std::chrono::milliseconds(-1), ReaderBit(m_nReader));
    m_bWaiting = false;
    m_bBurst = std::chrono::steady_clock::now() - asleep < kBurstGap;
  }
  if (m_nReader >= 0) {
    auto locked = Lock();
    if (Locked(locked)) {
      ReadPtr(m_nReader) = -1;
      Beat(m_nReader) = 0;
      m_nReader = -1;
      m_hMutex->Unlock();
    } else {
      WaitLine(locked == vxp::NamedMutex::LockResult::Timeout ? ETIMEDOUT : errno);
    }
  }
  m_bEnded = true;
}

// Called with the mutex held; releases it. The slot stays ours until the next pass.
void CVxkLocalMsgThread::Deliver(int slot) {
  const BYTE* p = RingSlot(slot);
  uint32_t tag;
  UINT param;
  std::memcpy(&tag, p, sizeof tag);
  std::memcpy(&param, p + 4, sizeof param);
  const bool own = tag == m_nTag;  // our own messages are only stepped over
  // Only the message's bytes are copied under the mutex; senders need not wait while
  // it is parsed. Bytes that would not read whole copy as none and fail the same way.
  const size_t length = own ? 0 : CVxkDataGroup::ArchiveLength(p + LMSG_SLOT_HEAD, kSlotData);
  if (m_message.size() < length) m_message.resize(length);
  if (length) std::memcpy(m_message.data(), p + LMSG_SLOT_HEAD, length);
  Beat(m_nReader) = Now();
  m_hMutex->Unlock();

  CVxkDataGroup& group = m_received;
  group.RemoveAll();
  CArchive ar(m_message.data(), length);
  if (!own) group.Serialize(ar);

  if (!own && VX_WATCH_CHECK(kModule, !ar.IsFailed()) && (!m_takes || m_takes(group))) {
    CVxkDataGroup* delivered = &group;
    CVxkDataGroup subscribed;
    if (!m_subscribed.empty()) {
      group.Trace();
      std::lock_guard<std::mutex> g(m_cacheLock);
      for (int i = 0; i < group.GetSize(); ++i) {
        const CVxkData& item = group.GetAt(i);
        if (!Subscribed(item.GetID())) continue;
        subscribed.Add(item);
        m_cache.Add(item);
      }
      delivered = &subscribed;
    }
    if (m_hWnd && IsWindow(m_hWnd))
      SendMessage(m_hWnd, m_uMsg, reinterpret_cast<WPARAM>(delivered), static_cast<LPARAM>(param));
    m_pOwner->OnReceive(delivered, param);
  }
}

void CVxkLocalMsgThread::IdleBeat() {
  // Under the pause lock: once SetPaused returns, no beat comes any more.
  std::lock_guard<std::mutex> p(m_pauseLock);
  if (m_bPaused || !m_bWaiting || m_bStop) return;
  if (!Locked(Lock())) return;
  // The reader slot changes only under the channel mutex.
  const bool ours = m_nReader >= 0 && ReadPtr(m_nReader) >= 0 && ReadPtr(m_nReader) < LMSG_ARR_SIZE;
  if (ours) Beat(m_nReader) = Now();
  m_hMutex->Unlock();
  if (!ours) m_hMutex->Notify();  // the slot was reclaimed: the engine thread rejoins
}

void CVxkLocalMsgThread::Stop() {
  if (!m_thread.joinable()) return;
  CHeartbeat::Get().Remove(this);
  if (m_pPassOver) {
    // Once out of the list no sender touches this engine any more.
    std::lock_guard<std::mutex> g(m_pPassOver->lock);
    std::erase(m_pPassOver->engines, this);
  }
  m_bStop = true;
  {
    std::lock_guard<std::mutex> g(m_pauseLock);
    m_pauseChanged.notify_all();
  }
  m_hMutex->Notify();
  // The engine thread may be sending a window message to this very thread.
  PumpMessagesUntil([this] { return m_bEnded.load(); });
  m_thread.join();
}

int CVxkLocalMsgThread::Send(const CVxkDataGroup& group, UINT param) {
  if (group.GetSize() > LMSG_MAX_ITEMS) {
    LMSG_WATCH(400, "发送的数据集数量大于1024\n");
    return 0;
  }
  if (group.GetSize() == 0) {
    LMSG_REPORT("hDataGroup.GetSize()");
    return 0;
  }
  if (!Attached()) return 0;
  const Encoded e = Encode(group, ThreadScratch());
  if (!e.fits) {
    LMSG_REPORT("nArchiveSize <= 131064");
    return 0;
  }

  // Back-pressure: give a live reader whose ring is full a moment to catch up. A reader
  // whose heartbeat is stale is dead or stuck; waiting for it would only slow every
  // sender down until its slot is reclaimed. The look and the write share one hold of
  // the mutex unless the sender waits.
  vxp::NamedMutex::LockResult locked{};
  for (int attempt = 0;; ++attempt) {
    locked = Lock();
    if (!Locked(locked) || attempt == kBackPressureTries || !ReaderFull()) break;
    m_hMutex->Unlock();
    ++m_nBackPressureWaits;
    std::this_thread::sleep_for(m_timing.backPressureWait);
  }
  if (!Locked(locked)) {
    WaitLine(locked == vxp::NamedMutex::LockResult::Timeout ? ETIMEDOUT : errno);
    LMSG_REPORT("NULL");
    return 0;
  }
  if (m_nDataSize < LMSG_MIN_DATA_SIZE) {
    LMSG_REPORT("m_nDataSize >= 128");
  } else {
    // A device's ids were met in the order it sends them, so they mostly sit in
    // consecutive slots: the slot after the last one is tried before the look-up.
    int guess = -1;
    const BYTE* item = e.bytes + sizeof(uint32_t);
    const BYTE* const end = e.bytes + e.size;
    for (int i = 0; i < group.GetSize(); ++i) {
      const size_t length = CVxkData::ArchiveLength(item, size_t(end - item));
      if (!length) break;  // an item no reader could take (a text of length 0)
      const BYTE* const from = item;
      item += length;
      const UINT id = ReadLE32(from);
      if (id == 0 || IsSecret(id) || length > size_t(m_nDataSize)) continue;
      const int slot = guess >= 0 && guess < m_nScanned && TableId(guess) == id ? guess : FindTableSlot(id);
      if (slot < 0) continue;  // the table is full: the message still carries it
      guess = slot + 1;
      BYTE* dst = TableSlot(slot);
      // A slot is zero past its item: only what the old item held beyond the new one
      // is cleared (all of the rest when the old one is not of a type senders write,
      // or does not read).
      const size_t old = VxIsDataType(dst[4]) ? CVxkData::ArchiveLength(dst, size_t(m_nDataSize)) : 0;
      const size_t clear = old ? old : size_t(m_nDataSize);
      std::memcpy(dst, from, length);
      if (clear > length) std::memset(dst + length, 0, clear - length);
    }
  }
  if (!m_subscribed.empty()) {
    std::lock_guard<std::mutex> g(m_cacheLock);
    for (int i = 0; i < group.GetSize(); ++i)
      if (Subscribed(group.GetID(i))) m_cache.Add(group.GetAt(i));
  }
  const int slot = Ring(Word(kWriteWord));
  // Our own engine only steps over what we send: when it has read everything, it is
  // moved past this message at once and need not take the mutex for it.
  const bool ownCaughtUp = m_nReader >= 0 && ReadPtr(m_nReader) == slot;
  BYTE* dst = RingSlot(slot);
  std::memcpy(dst, &m_nTag, sizeof m_nTag);
  std::memcpy(dst + 4, &param, sizeof param);
  std::memcpy(dst + LMSG_SLOT_HEAD, e.bytes, e.size);
  const int next = Ring(slot + 1);
  Word(kWriteWord) = next;
  uint32_t wake = 0;  // the readers that have this message to read
  const int32_t now = Now();
  for (int r = 0; r < LMSG_ARR_SIZE; ++r) {
    const int32_t at = ReadPtr(r);
    if (at == -1) continue;  // a free slot
    wake |= ReaderBit(r);    // a damaged place too: its reader rejoins
    if (at < 0 || at >= LMSG_ARR_SIZE) continue;
    // A reader that had read everything is woken by this message: that counts as its
    // poll, so an engine asleep since its last idle beat is not taken for stalled by
    // the senders of a burst that comes before its first pass.
    if (at == slot && r != m_nReader) Beat(r) = now;
    if (at != next) continue;
    ReadPtr(r) = Ring(next + 1);
    LMSG_WATCH(300, "******  OVER LOAD  *******  Detail:Data %d\n", r);
  }
  if (ownCaughtUp) {
    ReadPtr(m_nReader) = next;
    wake &= ~ReaderBit(m_nReader);
  }
  // So are this process's engines that had read everything and do not take this
  // message: moved past it, as their own pass would do (their slots change only under
  // the channel mutex, held here). The others of ours that have it to read are woken
  // only if they sleep; the list lock keeps them alive until that is known.
  std::unique_lock<std::mutex> listLock;
  std::array<std::pair<const CVxkLocalMsgThread*, uint32_t>, LMSG_ARR_SIZE> ours{};  // engine, its group
  int nOurs = 0;
  if (m_pPassOver) {
    listLock = std::unique_lock<std::mutex>(m_pPassOver->lock);
    for (const CVxkLocalMsgThread* other : m_pPassOver->engines) {
      const int r = other->m_nReader;
      if (other == this || r < 0 || r >= LMSG_ARR_SIZE) continue;
      if (ReadPtr(r) == slot && !other->Takes(group)) {
        ReadPtr(r) = next;
        wake &= ~ReaderBit(r);
      } else if (wake & ReaderBit(r)) {
        ours[size_t(nOurs++)] = {other, ReaderBit(r)};
      }
    }
  }
  m_hMutex->Unlock();
  m_hMutex->Bump();
  // After the bump, an engine of ours that does not sleep yet sees the new count when
  // it comes to wait, so it needs no wake call.
  for (int i = 0; i < nOurs; ++i)
    if (!ours[size_t(i)].first->m_bWaiting) wake &= ~ours[size_t(i)].second;
  if (listLock) listLock.unlock();
  m_hMutex->Wake(wake);
  return 1;
}

bool CVxkLocalMsgThread::ReaderFull() const {
  const int next = Ring(Word(kWriteWord) + 1);
  const int64_t now = Now(), stale = m_timing.staleAfter.count();
  for (int r = 0; r < LMSG_ARR_SIZE; ++r)
    if (ReadPtr(r) == next && now - Beat(r) < stale) return true;
  return false;
}

int CVxkLocalMsgThread::ScanTable(UINT id) {
  for (; m_nScanned < m_nMaxSize; ++m_nScanned) {
    const UINT at = TableId(m_nScanned);
    if (at == 0) return m_nScanned;
    m_tableSlots[at] = m_nScanned;
    if (at == id) return m_nScanned++;
  }
  return -1;
}

int CVxkLocalMsgThread::FindTableSlot(UINT id) {
  const auto known = m_tableSlots.find(id);
  if (known != m_tableSlots.end()) {
    if (TableId(known->second) == id) return known->second;
    // Another engine gave the slot to an alarm or link state (or the region was
    // damaged): learn the table again.
    m_tableSlots.clear();
    m_nScanned = 0;
  }
  // Only the slots past those already seen are new to this engine.
  int slot = ScanTable(id);
  if (slot >= 0) return slot;
  if (!MustKeep(id)) {
    TableFullLine();
    return -1;
  }
  // Another engine may have given it a taken-over slot meanwhile.
  m_tableSlots.clear();
  m_nScanned = 0;
  slot = ScanTable(id);
  return slot >= 0 ? slot : TakeOverSlot(id);
}

int CVxkLocalMsgThread::TakeOverSlot(UINT id) {
  TableFullLine();
  if (m_nTakeOver < 0 || m_nTakeOver >= m_nMaxSize) m_nTakeOver = m_nMaxSize - 1;
  // Slots that hold what must be kept stay so: the look-out only moves down.
  while (m_nTakeOver >= 0 && MustKeep(TableId(m_nTakeOver))) --m_nTakeOver;
  if (m_nTakeOver < 0) return -1;
  const int slot = m_nTakeOver--;
  m_tableSlots.erase(TableId(slot));
  m_tableSlots[id] = slot;
  return slot;
}

void CVxkLocalMsgThread::TableFullLine() {
  if (m_bFullLine) return;
  m_bFullLine = true;
  LMSG_WATCH(300,
             "latest-value table full: %d slots of %d bytes; new measurements are not kept, alarm states, alarm "
             "counts and link states take their slots\n",
             m_nMaxSize, m_nDataSize);
}

int CVxkLocalMsgThread::GetData(CVxkDataGroup& group) {
  if (!Attached()) return 0;
  if (!m_subscribed.empty()) {
    std::lock_guard<std::mutex> g(m_cacheLock);
    group = m_cache;
  } else {
    // The used slots are a prefix of the table.
    bool more = true;
    for (int i = 0; i < m_nMaxSize && more; ++i) {
      if (!Locked(Lock())) {
        group.RemoveAll();
        LMSG_WATCH(400, "WAIT_TIMEOUT\n");
        return 0;
      }
      CVxkData item;
      more = TableId(i) != 0;
      bool found = more && ReadTableItem(i, item);
      m_hMutex->Unlock();
      if (found) group.Add(item);
    }
  }
  LMSG_WATCH(200, "取数据完成");
  std::string text(size_t(VXDATA_TEXT_BUFFER), '\0');
  int n = group.Format(text.data(), int(text.size()));
  if (n > 0) {
    text.resize(size_t(n));
    LMSG_WATCH(100, "%s", text.c_str());
  }
  return 1;
}

CVxLMsg::CVxLMsg() { LMSG_WATCH(200, "构造CVxLMsg\n"); }

CVxLMsg::~CVxLMsg() {
  StopEngine();
  LMSG_WATCH(200, "析构CVxLMsg\n");
}

void CVxLMsg::StopEngine() {
  CVxkLocalMsgThread* t = m_pThread;
  m_pThread = nullptr;
  delete t;
}

CVxkLocalMsgThread* CVxLMsg::Thread() {
  if (!m_pThread) m_pThread = new CVxkLocalMsgThread(this);
  return m_pThread;
}

void CVxLMsg::SetTakes(std::function<bool(const CVxkDataGroup&)> takes) {
  if (!Thread()->m_bInitCalled) m_pThread->m_takes = std::move(takes);
}

void CVxLMsg::SetTiming(const Timing& timing) {
  if (!Thread()->m_bInitCalled) m_pThread->m_timing = timing;
}

int CVxLMsg::InitEngine(const char* channelName, const std::vector<UINT>& ids, HWND window, UINT message,
                        int maxSize, int dataSize) {
  CVxkLocalMsgThread* t = Thread();
  if (t->m_bInitCalled) {
    LMSG_WATCH(300, "VxLMsg::InitEngine:已经初始化过了\n");
    return 0;
  }
  t->m_bInitCalled = true;
  return t->Attach(channelName, ids, window, message, maxSize, dataSize);
}

int CVxLMsg::SendMsg(CVxkDataGroup group, UINT param) { return Send(group, param); }

int CVxLMsg::Send(const CVxkDataGroup& group, UINT param) {
  if (!m_pThread || !m_pThread->m_bInitCalled) {
    LMSG_WATCH(300, "本地引擎没有初始化");
    return 0;
  }
  return m_pThread->Send(group, param);
}

int CVxLMsg::GetData(CVxkDataGroup& group) {
  if (!m_pThread || !m_pThread->m_bInitCalled) {
    LMSG_WATCH(300, "本地引擎没有初始化");
    return 0;
  }
  return m_pThread->GetData(group);
}

void CVxLMsg::OnReceive(CVxkDataGroup*, UINT) {}

void LMsgTestAccess::SetPaused(CVxLMsg& engine, bool paused) { engine.Thread()->SetPaused(paused); }
int LMsgTestAccess::ReaderSlot(CVxLMsg& engine) { return engine.Thread()->ReaderSlot(); }
int LMsgTestAccess::BackPressureWaits(CVxLMsg& engine) { return engine.Thread()->BackPressureWaits(); }
void LMsgTestAccess::SetBeforeWait(CVxLMsg& engine, void (*hook)()) { engine.Thread()->beforeWaitForTests = hook; }
bool LMsgTestAccess::CaughtUp(CVxLMsg& engine) { return engine.Thread()->CaughtUp(); }
