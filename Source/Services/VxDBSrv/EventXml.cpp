#include "EventXml.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// atoi with the result kept inside int (and one above its minimum, so that the
// calendar arithmetic below never overflows).
int DecimalValue(std::string_view text) {
  std::string s(text);
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(v, INT_MIN + 1LL, INT_MAX));
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The text of an element as the document object model gives it: all its text, nested
// included, in document order. Walked without recursion: the nesting of a file from
// the network is bounded only by its size.
std::string ElementText(const pugi::xml_node& node) {
  std::string out;
  pugi::xml_node n = node.first_child();
  while (n) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      out += n.value();
    } else if (n.type() == pugi::node_element && n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (!n.next_sibling()) {
      n = n.parent();
      if (n == node) return out;
    }
    n = n.next_sibling();
  }
  return out;
}

constexpr const char* kPrefixes[] = {"T00", "A00", "C00", "DES00"};

// The item number an element name stands for under `prefix` ("%03d" of n >= 1), or 0.
int ItemNumberOf(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) return 0;
  std::string_view digits = name.substr(prefix.size());
  if (digits.size() < 3 || digits.size() > 9) return 0;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  if (digits.size() > 3 && digits.front() == '0') return 0;
  int n = DecimalValue(digits);
  return n >= 1 ? n : 0;
}

}  // namespace

std::time_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

std::string FormatEventTime(std::time_t time) {
  std::tm t{};
  localtime_r(&time, &t);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
  return text;
}

std::time_t ParseEventTime(const char* text) {
  const std::time_t fallback = MakeLocalTime(1970, 1, 1, 12, 0, 0);
  if (!text) return fallback;
  std::string_view s = Trim(text);
  int year = DecimalValue(s.substr(0, 4));
  if (year < 1970) year = 1970;
  size_t d1 = s.find('-');
  if (d1 == std::string_view::npos) return fallback;
  size_t d2 = s.find('-', d1 + 1);
  if (d2 == std::string_view::npos) return fallback;
  size_t blank = s.find(' ', d2 + 1);
  if (blank == std::string_view::npos) return fallback;
  size_t c1 = s.find(':', blank + 1);
  if (c1 == std::string_view::npos) return fallback;
  size_t c2 = s.find(':', c1 + 1);
  if (c2 == std::string_view::npos) return fallback;
  int month = DecimalValue(s.substr(d1 + 1, d2 - d1 - 1));
  if (month < 1 && year == 1970) month = 1;
  int day = DecimalValue(s.substr(d2 + 1, blank - d2 - 1));
  if (day < 1 && year == 1970 && month == 1) day = 1;
  int hour = DecimalValue(s.substr(blank + 1, c1 - blank - 1));
  if (hour < 1 && year == 1970 && month == 1 && day == 1) hour = 12;
  int minute = DecimalValue(s.substr(c1 + 1, c2 - c1 - 1));
  int second = DecimalValue(s.substr(c2 + 1));
  return MakeLocalTime(year, month, day, hour, minute, second);
}

bool CEventXml::Load(const char* path) {
  m_root = pugi::xml_node();
  m_texts.clear();
  m_items.clear();
  m_nCount = -1;
  m_nCursor = 0;
  if (!path) return false;
  // Whitespace inside texts is kept; a document type is skipped, never applied.
  pugi::xml_parse_result r = m_doc.load_file(path, pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!r) return false;
  m_root = m_doc.document_element();
  if (!m_root) return false;
  for (pugi::xml_node n = m_root.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_element) m_texts.try_emplace(n.name(), ElementText(n));
  if (auto it = m_texts.find("AlarmTolCount"); it != m_texts.end()) m_nCount = DecimalValue(it->second);
  for (const auto& [name, text] : m_texts)
    for (const char* prefix : kPrefixes)
      if (int n = ItemNumberOf(name, prefix); n >= 1 && n <= m_nCount) m_items.push_back(n);
  std::sort(m_items.begin(), m_items.end());
  m_items.erase(std::unique(m_items.begin(), m_items.end()), m_items.end());
  return true;
}

void CEventXml::First() { m_nCursor = 0; }
void CEventXml::Next() { ++m_nCursor; }
bool CEventXml::IsAtEnd() const { return m_nCount < 1 || m_nCursor >= m_items.size(); }

int CEventXml::GetItemNumber() const { return m_nCursor < m_items.size() ? m_items[m_nCursor] : 0; }

const std::string* CEventXml::ItemText(const char* prefix) const {
  char name[32];
  std::snprintf(name, sizeof name, "%s%03d", prefix, GetItemNumber());
  auto it = m_texts.find(name);
  return it == m_texts.end() ? nullptr : &it->second;
}

std::time_t CEventXml::GetItemTime() const {
  const std::string* t = ItemText("T00");
  return ParseEventTime(t ? t->c_str() : nullptr);
}

int CEventXml::GetItemParameter() const {
  const std::string* t = ItemText("A00");
  if (!t) return -1;
  return static_cast<int>(std::min<long long>(static_cast<long long>(DecimalValue(*t)) + 0x8000, INT_MAX));
}

int CEventXml::GetItemValue() const {
  const std::string* t = ItemText("C00");
  return t ? DecimalValue(*t) : -1;
}

std::string CEventXml::GetItemDescription() const {
  const std::string* t = ItemText("DES00");
  return t ? *t : std::string();
}
