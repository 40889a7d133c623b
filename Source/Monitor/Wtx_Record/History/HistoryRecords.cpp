#include "HistoryRecords.h"

#include <QDate>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace wtxrecord {

int PresenceIndex(int p_id) {
  if (p_id <= 0) return -1;
  return p_id < 32768 ? p_id - 1 : p_id;
}

bool PresenceBitAt(const int* table, int bit) {
  if (!table || bit < 0 || bit >= kPresenceWords * 32) return false;
  return (static_cast<uint32_t>(table[bit / 32]) >> (bit % 32)) & 1u;
}

bool PresenceBit(const int* table, int p_id) { return PresenceBitAt(table, PresenceIndex(p_id)); }

namespace {

// The leading number of a stored text (a NULL column reads as ""): 0 when none.
double Number(const std::string& text) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  return (end == text.c_str() || !std::isfinite(v)) ? 0.0 : v;
}

// The integer a stored text reads as, as the database layer reads ints: its leading
// digits.
long long Whole(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

}  // namespace

std::string ParamCondition(int nDevTypeID, bool board, bool forFilter) {
  if (board)
    return std::string("p_cmdup=6 and ((p_id>=3969 and p_id<=3976) or (p_id>=36736 and p_id<=36767)") +
           (forFilter ? ")" : " or p_id=29565 or p_id=30589)");
  if (nDevTypeID == kBatteryType)
    return std::string("(p_cmdup=6 and ((p_id>=1 and p_id<=") + (forFilter ? "8" : "73") +
           ") or (p_id>=29441 and p_id<=32799))) or p_cmdup=15";
  return "(p_cmdup=6 and ((p_id>0 and p_id<3969) or (p_id>3976 and p_id<36736) or p_id>36767)) or p_cmdup=15";
}

std::string FormatHistoryValue(const std::string& text, int p_fieldtype, int p_id, int historyType, float factor) {
  char buf[64];
  if (p_fieldtype == 3) {
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(Whole(text)));
  } else if (historyType == kBatteryType && p_id == 3) {
    double scaled = static_cast<double>(static_cast<int>(Whole(text))) * factor;
    long long n = std::isfinite(scaled) ? static_cast<long long>(scaled) : 0;
    std::snprintf(buf, sizeof buf, "%02x/%02x/%02x", static_cast<unsigned>((n >> 16) & 0xFF),
                  static_cast<unsigned>((n >> 8) & 0xFF), static_cast<unsigned>(n & 0xFF));
  } else {
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<float>(Number(text)) * factor);
  }
  return buf;
}

int MaskWord(const std::string& text) {
  // All 32 bits: a word with bit 31 set is stored as a number above INT_MAX.
  double v = Number(text);
  if (v < 0) return static_cast<int>(static_cast<int64_t>(v));
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v) & 0xFFFFFFFFu));
}

std::string DayStart(const QDate& day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", day.year(), day.month(), day.day());
  return buf;
}

std::string DayEnd(const QDate& day) { return DayStart(day) + " 23:59:59"; }

std::string DayRange(const std::string& column, const QDate& start, const QDate& end) {
  return " ((" + column + ">='" + DayStart(start) + "') and (" + column + "<='" + DayEnd(end) + "'))";
}

std::string StoredTime(const SYSTEMTIME& st) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                st.wSecond);
  return buf;
}

std::string FillNumbers(const std::string& format, std::initializer_list<long long> values) {
  std::string out;
  auto next = values.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd' && next != values.end()) {
      out += std::to_string(*next++);
      ++i;
      continue;
    }
    out += format[i];
  }
  return out;
}

}  // namespace wtxrecord
