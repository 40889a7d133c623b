// An adapter's event file: a root element holding "AlarmTolCount" and, for item n,
// the elements T00<n>, A00<n>, C00<n> and DES00<n> (n as "%03d"): time, parameter,
// value and description.
#pragma once

#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

// The local time of an event text "Y-M-D h:m:s"; 1970-01-01 12:00:00 when a separator
// is missing. Years before 1970 count as 1970; a zero month, day or hour of the first
// day of 1970 counts as its first (and 12 o'clock).
std::time_t ParseEventTime(const char* text);
// The local time of a calendar date and time; fields out of range carry over.
std::time_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second);
// "%Y-%m-%d %H:%M:%S" of a time in local time.
std::string FormatEventTime(std::time_t time);

class CEventXml {
 public:
  CEventXml() = default;
  CEventXml(const CEventXml&) = delete;
  CEventXml& operator=(const CEventXml&) = delete;

  // Loads and parses the file (no document type, no entities but the five of XML).
  bool Load(const char* path);

  void First();
  void Next();
  // Past the last item. Items are visited in number order; an item none of whose four
  // elements is in the file is passed over, as it would read as no alarm.
  bool IsAtEnd() const;

  // The "AlarmTolCount" value; -1 when the file has none.
  int GetItemCount() const { return m_nCount; }
  // The item at the cursor. Missing elements: 1970-01-01 12:00:00, -1, -1, "".
  std::time_t GetItemTime() const;
  // The parameter as a p_id: the file's value plus 0x8000.
  int GetItemParameter() const;
  int GetItemValue() const;
  std::string GetItemDescription() const;
  // The number of the item at the cursor (the first is 1).
  int GetItemNumber() const;

 private:
  // The text of the root's first child element `prefix` + item number; null when missing.
  const std::string* ItemText(const char* prefix) const;

  pugi::xml_document m_doc;
  pugi::xml_node m_root;
  int m_nCount = -1;
  std::unordered_map<std::string, std::string> m_texts;  // the first child of each name
  std::vector<int> m_items;                              // numbers of items present, ascending
  size_t m_nCursor = 0;
};
