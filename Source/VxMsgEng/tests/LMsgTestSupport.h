// Helpers of the local engine tests: a receiving engine, raw access to a channel's
// region, and captured watch lines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LMsgTesting.h"
#include "VxAPI.h"
#include "VxLMsg.h"
#include "VxPlatform/NamedMutex.h"
#include "VxPlatform/NamedObject.h"
#include "WattloreTesting/TestSupport.h"

namespace lmsgtest {

struct Received {
  UINT param;
  CVxkDataGroup group;
};

// What an engine received. It outlives the engine: the engine thread runs until the
// engine's base destructor.
class Inbox {
 public:
  void Add(const CVxkDataGroup& g, UINT param) {
    std::lock_guard<std::mutex> l(m_);
    got_.push_back({param, g});
  }
  std::vector<Received> Got() {
    std::lock_guard<std::mutex> l(m_);
    return got_;
  }
  std::vector<UINT> Params() {
    std::vector<UINT> p;
    for (const Received& r : Got()) p.push_back(r.param);
    return p;
  }
  size_t Count() {
    std::lock_guard<std::mutex> l(m_);
    return got_.size();
  }
  bool WaitCount(size_t n) {
    return wtest::WaitFor([&] { return Count() >= n; });
  }

 private:
  std::mutex m_;
  std::vector<Received> got_;
};

class Engine : public CVxLMsg {
 public:
  explicit Engine(Inbox& inbox) : inbox_(inbox) {}
  ~Engine() override { StopEngine(); }
  void OnReceive(CVxkDataGroup* group, UINT param) override { inbox_.Add(*group, param); }

 private:
  Inbox& inbox_;
};

inline int Attach(CVxLMsg& e, const char* channel, std::vector<UINT> ids = {}, int maxSize = 1000,
                  int dataSize = 128) {
  return e.InitEngine(channel, ids, nullptr, 0, maxSize, dataSize);
}

inline CVxkDataGroup Ints(std::initializer_list<std::pair<UINT, int>> items) {
  CVxkDataGroup g;
  for (auto [id, v] : items) g.Add(v, id);
  return g;
}

// The channel's region as every program sees it, and its mutex.
class RawRegion {
 public:
  explicit RawRegion(const std::string& channel)
      : object_(vxp::NamedObject::OpenExisting(channel)), mutex_(vxp::NamedMutex::Create(channel + "_BBB")) {}
  bool ok() const { return object_ && mutex_; }
  int32_t Word(size_t offset) {
    vxp::NamedMutexLock g(*mutex_, std::chrono::milliseconds(1000));
    int32_t v;
    std::memcpy(&v, Bytes() + offset, sizeof v);
    return v;
  }
  void SetWord(size_t offset, int32_t v) {
    vxp::NamedMutexLock g(*mutex_, std::chrono::milliseconds(1000));
    std::memcpy(Bytes() + offset, &v, sizeof v);
  }
  int32_t Write() { return Word(8); }
  int32_t Read(int reader) { return Word(12 + 4 * size_t(reader)); }
  int32_t Beat(int reader) { return Word(140 + 4 * size_t(reader)); }
  const BYTE* Bytes() const { return static_cast<const BYTE*>(object_->Data()); }
  BYTE* Bytes() { return static_cast<BYTE*>(object_->Data()); }
  size_t Size() const { return object_->Size(); }
  vxp::NamedMutex& Mutex() { return *mutex_; }

 private:
  std::unique_ptr<vxp::NamedObject> object_;
  std::unique_ptr<vxp::NamedMutex> mutex_;
};

// Every watch line of the engine's module, from level 100 up.
class LMsgTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    folder_.WriteFile("VxMsgEng10_tests_VxDebug.ini", "[VxMsgEng.dll]\r\nLEVEL=100\r\n");
    vxapi::SetDebugOutputSink([this](std::string_view s) {
      std::lock_guard<std::mutex> g(m_);
      lines_.emplace_back(s);
    });
  }
  void TearDown() override { vxapi::SetDebugOutputSink({}); }
  int LinesWith(const std::string& part) {
    std::lock_guard<std::mutex> g(m_);
    int n = 0;
    for (const std::string& l : lines_) n += l.find(part) != std::string::npos;
    return n;
  }
  std::vector<std::string> LinesContaining(const std::string& part) {
    std::lock_guard<std::mutex> g(m_);
    std::vector<std::string> out;
    for (const std::string& l : lines_)
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }

  std::mutex m_;
  std::vector<std::string> lines_;
};

// A pipe between a test and its child: one byte at a time.
class Signal {
 public:
  Signal() {
    if (pipe(fd_) != 0) fd_[0] = fd_[1] = -1;
  }
  ~Signal() {
    close(fd_[0]);
    close(fd_[1]);
  }
  void Send(char c) { (void)!write(fd_[1], &c, 1); }
  char Wait() {
    char c = 0;
    return read(fd_[0], &c, 1) == 1 ? c : 0;
  }

 private:
  int fd_[2];
};

}  // namespace lmsgtest
