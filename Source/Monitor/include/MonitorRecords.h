// The records the monitor's frame owns and hands by pointer to its view, tree, output
// bar and the page libraries, which read them live (and the management page changes
// them in place). Read and changed on the GUI thread only.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

// One area; 3000 is the root that stands for all devices.
struct tag_area_info {
  int a_id = 0;
  std::string a_name;
  int a_parent = 0;  // 0 for 3000, else 3000: areas form one level under the root
  int a_state = 0;   // 100 when loaded, added or edited
  std::string a_memo;
};

// One device (adapter).
struct tag_simdev_info {
  int ab_id = 0;  // 1..2999
  std::string ab_name;
  std::string ab_code;  // the decimal text of the device code
  int a_id = 0;         // area of the device
  int dev_state = -3;   // -3 loaded, -2 normal, else the highest wd_warnfirst of its open alarms
  int ab_t_id = 0;      // device type
  int warn_level = 0;   // 0 nothing received, -2 normal, 4 alarm, 2 and 3 warning
  int ab_enable = 0;    // 1: in use (only such devices get a tree item)
};

// The tree state of one device or area, keyed by its id.
struct tag_treepoint {
  int id = 0;
  int aux = 0;  // the tree's handle of the item, 0 = none; never a pointer
  std::string warn_text;  // open alarms' texts, each followed by "; "
  int state = -3;         // -3 when not known
};

// One signal-board signal of a device, a t_devsignalparam row: the device dialog, the
// signal dialog and the management page's writer pass a set of them. A set holds at
// most one record per (s_way, s_type): four alarm inputs and two control outputs.
struct tag_signal_define {
  int s_id = 0;   // the row's order; 0 for a record not yet stored
  int s_use = 0;  // 1 in use
  int p_id = 0;   // 36736 + (n - 1) for alarm input n, 0 for a control output
  int wd_id = 0;  // alarm definition the input raises
  int s_way = 0;  // 1..4 alarm inputs, 1..2 control outputs
  int s_type = 0; // 0 alarm input, 2 control output
  std::string s_name;
  std::string s_warn;        // the name and the translation of " alarm"; empty for outputs
  std::string s_cancelwarn;  // the name and the translation of " natural"; empty for outputs
};

using AreaArray = std::vector<tag_area_info>;
using DeviceArray = std::vector<tag_simdev_info>;
using TreePointMap = std::unordered_map<int, tag_treepoint>;
using SignalArray = std::vector<tag_signal_define>;
