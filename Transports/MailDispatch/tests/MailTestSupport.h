// Checks shared by the mail tests.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace mailtest {

// "Www, DD Mmm YYYY HH:MM:SS ZONE" with English day and month names.
inline bool IsMailDate(std::string_view date) {
  const std::string_view pattern = "Aaa, 00 Aaa 0000 00:00:00 ";
  if (date.size() <= pattern.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(date[i]);
    if (pattern[i] == '0' ? !isdigit(c) : isalpha(static_cast<unsigned char>(pattern[i])) ? !isalpha(c) : c != pattern[i])
      return false;
  }
  const std::string_view days = "Mon Tue Wed Thu Fri Sat Sun", months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec";
  return days.find(date.substr(0, 3)) != std::string_view::npos && months.find(date.substr(8, 3)) != std::string_view::npos;
}

// `message` with the value of its Date line replaced by "*"; "<no valid Date line>"
// when the line is missing or not in the mail date form.
inline std::string WithoutDate(const std::string& message) {
  size_t at = message.find("\r\nDate: ");
  if (at == std::string::npos) return "<no valid Date line>";
  size_t start = at + 8, end = message.find("\r\n", start);
  if (end == std::string::npos || !IsMailDate(std::string_view(message).substr(start, end - start)))
    return "<no valid Date line>";
  return message.substr(0, start) + "*" + message.substr(end);
}

}  // namespace mailtest
