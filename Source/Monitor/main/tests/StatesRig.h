// Recording stand-ins for the device tree, the view and the output bar, and the alarm
// definitions the alarm-state tests share.
#pragma once

#include <string>
#include <vector>

#include "IDeviceTree.h"
#include "IMonitorView.h"
#include "WarnStates.h"

namespace mtest {

struct RecordingTree : IDeviceTree {
  void UpdateTreeItem(int state, int cmd, int id, int level, const std::string& text) override {
    calls.push_back(std::to_string(state) + "," + std::to_string(cmd) + "," + std::to_string(id) + "," +
                    std::to_string(level) + "," + text);
  }
  int SelectItemByID(int id) override {
    selected.push_back(id);
    return id == known ? id : 0;
  }
  void EnableMenus(int user) override { menus.push_back(user); }
  std::vector<std::string> calls;
  std::vector<int> selected, menus;
  int known = 0;
};

struct RecordingView : IMonitorView {
  // "sel,mode,user,type,view" per call.
  void ShowDevView(int sel, int mode, int user, int type, int view) override {
    shows.push_back(std::to_string(sel) + "," + std::to_string(mode) + "," + std::to_string(user) + "," +
                    std::to_string(type) + "," + std::to_string(view));
  }
  void ChangeUserID(int user) override { users.push_back(user); }
  void NotifyPlugDevice(int dev, int type, int change) override {
    notices.push_back(std::to_string(dev) + "," + std::to_string(type) + "," + std::to_string(change));
  }
  void UpdateStatusItem(int dev, int level) override { items.push_back({dev, level}); }
  std::vector<std::string> notices, shows;
  std::vector<std::pair<int, int>> items;
  std::vector<int> users;
};

struct RecordingBar : IAlarmBar {
  struct Row {
    int dev, wd, level;
    std::string text, time;
  };
  void AddAlarmInfo(int dev, int wd, int level, const std::string& text, const std::string& time) override {
    rows.push_back({dev, wd, level, text, time});
  }
  void OnDeviceNotify(int dev, int type, int cmd) override {
    notices.push_back(std::to_string(dev) + "," + std::to_string(type) + "," + std::to_string(cmd));
  }
  std::vector<Row> rows;
  std::vector<std::string> notices;
};

// Type 1: 5 and 7 plain, 8 a continue alarm, 9 named by a signal row of device 1, 11 a
// name that looks like a format, 999 the alarm that hides the others; 7 of device 1
// has an open interval. Type 12: 3 names kind 3 ("1" is the battery), 10 is kind 3 of
// battery 2.
inline constexpr const char* kStateDefinitions =
    "INSERT INTO t_warndefine (wd_index, wd_id, ab_t_id, wd_name, wd_level, wd_warnfirst, wd_continue) VALUES "
    "(10, 5, 1, 'N5', 2, 3, 0), (11, 7, 1, 'N7', 4, 1, 0), (12, 8, 1, 'Cont', 4, 4, 1), (13, 9, 1, 'Input 1', 3, 2, 0), "
    "(14, 11, 1, '%s%n', 2, 1, 0), (15, 999, 1, 'Bypass', 3, 9, 0), (16, 3, 12, 'Battery 1 voltage high', 3, 5, 0), "
    "(17, 10, 12, 'Battery 2 voltage high', 3, 5, 0);"
    "INSERT INTO t_warnevent (wd_id, ab_id, we_occurtime, we_canceltime) VALUES "
    "(7, 1, '2024-03-05 01:00:00', '2024-03-05 02:00:00'), (7, 1, '2024-03-06 07:03:09', '0000-01-01 00:00:00');"
    "INSERT INTO t_devsignalparam (ab_id, ab_t_id, wd_id, p_id, s_use, s_type, s_warn) VALUES "
    "(1, 1, 9, 36736, 1, 0, 'Door open'), (1, 1, 9, 36737, 0, 0, 'unused row');";

}  // namespace mtest
