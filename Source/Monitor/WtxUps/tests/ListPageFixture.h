// The parameter list's dictionary: groups, parameters of every value type, signal
// rows and status texts of the three-phase type 10 (adapter 2) and the single-phase
// type 1 (adapter 1).
#pragma once

#include <array>
#include <string>

#include "PlugCore/Presence.h"

// Ends a test whose fixture found no test database: a failure in CI, else a skip.
#define NEED_TEST_DB(found)                                        \
  do {                                                             \
    if (!(found)) {                                                \
      if (wtest::RunningInCI()) FAIL() << "test database missing"; \
      GTEST_SKIP() << "no test database";                          \
    }                                                              \
  } while (0)

namespace upstest {

inline const char* kListSql =
    "DELETE FROM t_listshowtype;"
    "DELETE FROM t_param;"
    "DELETE FROM t_status WHERE ab_t_id IN (1, 10);"
    "INSERT INTO t_listshowtype (ls_id, ab_t_id, ls_name, ls_type) VALUES "
    "(1, 10, '输入输出', 1), (2, 10, '运行状态', 4), (3, 10, '信号输入', 7), (4, 10, '空组', 2),"
    "(5, 1, '输入输出', 1), (6, 1, '运行状态', 4);"
    "INSERT INTO t_param (p_index, p_id, p_cmdup, ab_t_id, ls_type, p_fielddesc, p_unit, p_memo, p_adjustk, "
    "p_listshow) VALUES "
    "(101, 33, 6, 10, 1, '输入相数', '', '', 1, 1),"
    "(102, 34, 6, 10, 1, 'A相输入电压', 'V', '', 0.1, 1), (103, 38, 6, 10, 1, 'B相输入电压', 'V', '', 0.1, 1),"
    "(104, 42, 6, 10, 1, 'C相输入电压', 'V', '', 0.1, 1), (105, 45, 6, 10, 1, '输入中线电流', 'A', '', 0.1, 1),"
    "(106, 49, 6, 10, 1, 'A相输出电压', 'V', '', 0.1, 1), (107, 53, 6, 10, 1, 'B相输出电压', 'V', '', 0.1, 1),"
    "(108, 57, 6, 10, 1, 'C相输出电压', 'V', '', 0.1, 1), (109, 60, 6, 10, 1, '输出中线电流', 'A', '', 0.1, 1),"
    "(110, 63, 6, 10, 1, 'A相旁路电压', 'V', '', 0.1, 1), (111, 66, 6, 10, 1, 'B相旁路电压', 'V', '', 0.1, 1),"
    "(112, 69, 6, 10, 1, 'C相旁路电压', 'V', '', 0.1, 1), (113, 71, 6, 10, 1, '旁路频率', 'Hz', '', 0.1, 1),"
    "(120, 21, 6, 10, 4, '电池状态', '', '', 1, 1), (121, 100, 6, 10, 1, '输出功率', 'kW', '总有功', 0.01, 1),"
    "(122, 32, 6, 10, 1, '输出相数', '', '', 1, 1), (123, 5, 6, 10, 1, '输入频率', 'Hz', '', 0.1, 1),"
    "(124, 6, 6, 10, 4, '负载等级', '%', '', 1, 1), (125, 7, 6, 10, 4, '型号', '', '', 1, 1),"
    "(126, 8, 6, 10, 4, '运行模式', '', '', 1, 1), (127, 9, 6, 10, 4, '告警字', '', '', 1, 1),"
    "(128, 101, 6, 10, 1, '旁路电压', 'V', '', 1, 1), (129, 200, 6, 10, 7, '输入1', '', '', 1, 1),"
    "(130, 201, 6, 10, 7, '输入2', '', '', 1, 1), (131, 300, 6, -1, 1, '公共参数', '', '', 1, 1),"
    "(132, 21, 5, 10, 1, '额定电压', 'V', '', 1, 1), (133, 22, 6, 10, 4, '逆变次数', '', '', 1, 1),"
    "(134, 23, 6, 10, 4, '运行时间', 'h', '', 1, 1),"
    "(201, 1, 6, 1, 1, '输入电压', 'V', '', 0.1, 1), (202, 2, 6, 1, 1, '输出电压', 'V', '', 0.1, 0),"
    "(203, 3, 6, 1, 4, 'UPS状态', '', '', 1, 1), (204, 4, 6, -1, 1, '公共参数', '', '', 1, 1),"
    "(205, 42, 6, 1, 1, '电池电压', 'V', '', 0.1, 1);"
    "INSERT INTO t_devsignalparam (ab_id, ab_t_id, p_id, s_use, s_name, s_warn, s_cancelwarn) VALUES "
    "(2, 10, 200, 1, '市电检测', '市电中断', '市电正常'), (2, 10, 201, 0, '不用', '', '');"
    "INSERT INTO t_status (ab_t_id, p_id, s_value1, s_mask, s_name, s_level) VALUES "
    "(10, 6, 0, 2, '负载正常', 0), (10, 6, 50, 2, '负载偏高', 2), (10, 6, 80, 2, '负载过高', 3),"
    "(10, 21, 1, 5, '电池放电', 3), (10, 21, 0, 5, '电池正常', 0), (10, 21, 1, 3, '从不匹配', 3),"
    "(1, 3, 1, 5, '逆变供电', 0), (1, 3, 2, 5, '旁路供电', 3)";

// Every ParaId of the dictionary but 101.
inline void SetPresent(std::array<DWORD, plugcore::kPresenceWords>& words, int p, bool on = true) {
  const int k = p >= 1 && p < 32768 ? p - 1 : p;
  if (on) words[static_cast<size_t>(k / 32)] |= 1u << (k % 32);
  else words[static_cast<size_t>(k / 32)] &= ~(1u << (k % 32));
}
inline void PresentAll(std::array<DWORD, plugcore::kPresenceWords>& words) {
  for (int p : {1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 22, 23, 32, 33, 34, 38, 42, 45, 49, 53, 57, 60, 63, 66, 69, 71, 100,
                200, 201, 300})
    SetPresent(words, p);
}

}  // namespace upstest
