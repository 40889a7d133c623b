// Watch-log helpers for tests of libraries that report through the watch log. The
// test executable links VxAPI.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "VxAPI.h"
#include "VxPlatform/ProgramFolder.h"
#include "WattloreTesting/TestSupport.h"

namespace wtest {

// Collects every watch message that reaches the debugger output while it lives.
class WatchCapture {
 public:
  WatchCapture() {
    vxapi::SetDebugOutputSink([this](std::string_view s) {
      std::lock_guard<std::mutex> g(m_);
      lines_.emplace_back(s);
    });
  }
  ~WatchCapture() { vxapi::SetDebugOutputSink({}); }
  WatchCapture(const WatchCapture&) = delete;
  WatchCapture& operator=(const WatchCapture&) = delete;

  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> g(m_);
    return lines_;
  }
  // Number of messages that contain `text`.
  size_t Count(std::string_view text) const {
    std::lock_guard<std::mutex> g(m_);
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(),
                                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  bool Contains(std::string_view text) const { return Count(text) > 0; }
  // True when an assertion report was written.
  bool Reported() const { return Contains("-----WATCH_ERROR_BEGIN-----"); }
  void Clear() {
    std::lock_guard<std::mutex> g(m_);
    lines_.clear();
  }

 private:
  mutable std::mutex m_;
  std::vector<std::string> lines_;
};

// One program folder for the whole test process whose watch configuration writes the
// given modules from `level` up. The watch log caches a module's level for the life
// of the process, so the level is read before the first test runs.
class WatchLevelEnvironment : public ::testing::Environment {
 public:
  WatchLevelEnvironment(std::initializer_list<const char*> modules, int level)
      : modules_(modules.begin(), modules.end()), level_(level) {}
  void SetUp() override {
    folder_ = std::make_unique<TempProgramFolder>();
    std::string ini;
    for (const auto& m : modules_) ini += "[" + m + "]\r\nLEVEL=" + std::to_string(level_) + "\r\n";
    std::string exe = vxp::ExecutableName();
    folder_->WriteFile(exe + "_VxDebug.ini", ini);
    // The first message of the process fixes the levels; a test's own program folder
    // holds no configuration, so read it now. Level 0 writes nothing.
    for (const auto& m : modules_) {
      InitWatch(m.c_str(), 0);
      Watch("%s", "");
    }
  }
  void TearDown() override { folder_.reset(); }

 private:
  std::vector<std::string> modules_;
  int level_;
  std::unique_ptr<TempProgramFolder> folder_;
};

}  // namespace wtest
