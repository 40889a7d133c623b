// The rows of the alarm window: one per alarm notice, newest first, built from the
// window's own caches of alarm definitions and classes and a device query per notice.
// No widget here: the service keeps the rows without a desktop, the companion's
// widget shows them.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "VxDB.h"
#include "VxPlatform/SystemTime.h"
#include "VxPlatform/Window.h"

// Posted by the dispatcher: first parameter the device, second (status << 16) | wd_id.
inline constexpr UINT WM_WARN_NOTICE = 5024;

// The columns, in the window's order.
enum WARN_COLUMN : int {
  WARN_COL_CODE,
  WARN_COL_NAME,
  WARN_COL_TIME,
  WARN_COL_AREA,
  WARN_COL_CLASS,
  WARN_COL_TEXT,
  WARN_COL_COUNT,
};

struct tagWARN_ROW {
  std::string text[WARN_COL_COUNT];
};

// The text of a signal input's alarm (wd_id 971 to 986) on one device: s_warn for a
// raise, s_cancelwarn for a cancel; empty when no used signal row matches.
std::string QuerySignalText(CVxDB& db, int abId, int abTypeId, int wdId, int status);
constexpr bool IsSignalAlarm(int wdId) { return wdId >= 971 && wdId <= 986; }

class CWarnRowModel {
 public:
  // A long-running service must not grow without end: the oldest rows go.
  static constexpr size_t kMaxRows = 1000;
  explicit CWarnRowModel(size_t maxRows = kMaxRows) : m_nMaxRows(maxRows) {}

  // Fills the definition and class caches anew; 1 when both queries opened.
  int LoadCaches(CVxDB& db);
  // The row of one notice on top. False (nothing added) when the device query fails.
  bool AddNotice(CVxDB& db, WPARAM wParam, LPARAM lParam, const SYSTEMTIME& now);
  void Clear() { m_rows.clear(); }

  const std::deque<tagWARN_ROW>& Rows() const { return m_rows; }
  size_t MaxRows() const { return m_nMaxRows; }

 private:
  struct Define {
    std::string name, cancelName;
    int level = 0, cancelLevel = 0;
  };

  size_t m_nMaxRows;
  std::map<UINT, Define> m_defines;  // (wd_id << 16) | (ab_t_id & 0xFFFF)
  std::map<int, std::string> m_classes;
  std::deque<tagWARN_ROW> m_rows;
};

// "%d-%d-%d %d:%d:%d", no leading zeros.
std::string FormatWarnTime(const SYSTEMTIME& t);
