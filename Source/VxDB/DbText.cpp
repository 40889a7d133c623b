#include "DbText.h"

#include <cctype>
#include <climits>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "VxAPI.h"

namespace vxdb {
namespace {

std::string_view SkipSpace(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  return s;
}

// Up to `maxDigits` digits at the front of `s` as a number; false without any.
bool TakeNumber(std::string_view& s, int maxDigits, int& value) {
  int n = 0;
  value = 0;
  while (!s.empty() && n < maxDigits && std::isdigit(static_cast<unsigned char>(s.front()))) {
    value = value * 10 + (s.front() - '0');
    s.remove_prefix(1);
    ++n;
  }
  return n > 0;
}

bool TakeChar(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// 0 = Sunday (Sakamoto's method).
int DayOfWeek(int y, int m, int d) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

}  // namespace

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  s = SkipSpace(s);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

void Log(int level, const char* format, ...) {
  // Formatted only when the module's level asks for it: every value read is traced.
  InitWatch(kModule, level);
  va_list ap;
  va_start(ap, format);
  WatchV(format, ap);
  va_end(ap);
}

const char* LoggedStatement(const char* sql, VxSqlLog log) {
  if (log == VX_SQL_SECRET) return "(statement with credentials)";
  return sql ? sql : "";
}

float LeadingFloat(std::string_view text) {
  std::string_view s = SkipSpace(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) return s.front() == '-' ? -HUGE_VALF : HUGE_VALF;
  if (r.ec != std::errc()) return 0.0f;
  return static_cast<float>(v);
}

bool WholeNumber(std::string_view text, double& out) {
  std::string_view s = Trim(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

SYSTEMTIME MakeDate(int year, int month, int day) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wDayOfWeek = static_cast<WORD>(DayOfWeek(year, month, day));
  return st;
}

bool ParseDateTime(std::string_view text, SYSTEMTIME& out) {
  std::string_view s = Trim(text);
  int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
  if (!TakeNumber(s, 4, y)) return false;
  char sep = s.empty() ? 0 : s.front();
  if (sep != '-' && sep != '/') return false;
  s.remove_prefix(1);
  if (!TakeNumber(s, 2, mo) || !TakeChar(s, sep) || !TakeNumber(s, 2, d)) return false;
  if (!s.empty()) {
    if (s.front() != ' ' && s.front() != 'T') return false;
    s = SkipSpace(s.substr(1));
    if (!TakeNumber(s, 2, h) || !TakeChar(s, ':') || !TakeNumber(s, 2, mi)) return false;
    if (TakeChar(s, ':')) {
      if (!TakeNumber(s, 2, sec)) return false;
      if (TakeChar(s, '.')) {
        int frac = 0, digits = 0;
        while (!s.empty() && std::isdigit(static_cast<unsigned char>(s.front()))) {
          if (digits < 3) frac = frac * 10 + (s.front() - '0');
          ++digits;
          s.remove_prefix(1);
        }
        if (digits == 0) return false;
        for (int i = digits; i < 3; ++i) frac *= 10;
        ms = frac;
      }
    }
    if (!s.empty()) return false;
  }
  if (y < 100) y += y < 30 ? 2000 : 1900;
  if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || sec > 59) return false;
  out = MakeDate(y, mo, d);
  out.wHour = static_cast<WORD>(h);
  out.wMinute = static_cast<WORD>(mi);
  out.wSecond = static_cast<WORD>(sec);
  out.wMilliseconds = static_cast<WORD>(ms);
  return true;
}

void ColumnIndex::Add(std::string_view name) {
  map_.emplace(Lower(name), count_++);  // the first of two equal names wins
}

int ColumnIndex::Find(const char* name) const {
  if (!name) return -1;
  auto it = map_.find(Lower(name));
  return it == map_.end() ? -1 : it->second;
}

int StatementResult(unsigned long long insertId, unsigned long long affectedRows) {
  if (insertId > 0) return insertId > INT_MAX ? INT_MAX : static_cast<int>(insertId);
  if (affectedRows > 0 && affectedRows != static_cast<unsigned long long>(-1))
    return affectedRows > INT_MAX ? INT_MAX : static_cast<int>(affectedRows);
  return 1;
}

std::optional<std::string_view> ConnectionStringValue(std::string_view text, std::string_view key) {
  while (!text.empty()) {
    size_t semi = text.find(';');
    std::string_view part = text.substr(0, semi);
    text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
    size_t eq = part.find('=');
    if (eq != std::string_view::npos && Lower(Trim(part.substr(0, eq))) == key) return Trim(part.substr(eq + 1));
  }
  return std::nullopt;
}

}  // namespace vxdb
