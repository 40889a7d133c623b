// Collects the watch lines that reach the debugger output while it lives (only lines
// at or above each module's configured level get there). Header-only: the test links
// VxAPI itself.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "VxAPI.h"

namespace wtest {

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

  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> g(m_);
    return lines_;
  }
  bool Contains(std::string_view part) {
    for (const std::string& l : Lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  std::mutex m_;
  std::vector<std::string> lines_;
};

}  // namespace wtest
