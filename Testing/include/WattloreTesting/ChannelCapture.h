// An engine on a test's channel that records every group another engine sends there
// (header only: link VxMsgEng).
#pragma once

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "VxLMsg.h"

namespace wtest {

class ChannelCapture : public CVxLMsg {
 public:
  // Opens `channel` with the given table size (the first opener fixes it).
  explicit ChannelCapture(const std::string& channel, int maxSize = 1000, int dataSize = 128) {
    opened_ = InitEngine(channel.c_str(), {}, nullptr, 0, maxSize, dataSize) == 1;
  }
  ~ChannelCapture() override { StopEngine(); }

  bool Opened() const { return opened_; }

  void OnReceive(CVxkDataGroup* group, UINT) override {
    std::lock_guard<std::mutex> g(m_);
    groups_.push_back(*group);
  }

  std::vector<CVxkDataGroup> Groups() const {
    std::lock_guard<std::mutex> g(m_);
    return groups_;
  }
  // Every received item with that id, in arrival order.
  std::vector<CVxkData> Items(UINT id) const {
    std::lock_guard<std::mutex> g(m_);
    std::vector<CVxkData> items;
    for (const auto& group : groups_)
      if (group.GetIndex(id) >= 0) items.push_back(group[id]);
    return items;
  }
  bool Has(UINT id) const { return !Items(id).empty(); }
  void Clear() {
    std::lock_guard<std::mutex> g(m_);
    groups_.clear();
  }

 private:
  mutable std::mutex m_;
  std::vector<CVxkDataGroup> groups_;
  bool opened_ = false;
};

}  // namespace wtest
