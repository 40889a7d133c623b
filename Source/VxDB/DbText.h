// Text conversions and logging shared by the two back-ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "VxDB.h"

namespace vxdb {

inline constexpr const char* kModule = "VxDB.dll";

std::string Lower(std::string_view s);
std::string_view Trim(std::string_view s);

// A watch line of the library's module.
void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The statement as the log may show it.
const char* LoggedStatement(const char* sql, VxSqlLog log);

// The trimmed value of the first "key=value" part of a connection string (parts
// separated by ';', keys compared without case); nothing when no part has that key.
std::optional<std::string_view> ConnectionStringValue(std::string_view text, std::string_view key);

// What a statement without rows returns: the new auto-increment id, else the number
// of changed rows when above 0, else 1.
int StatementResult(unsigned long long insertId, unsigned long long affectedRows);

// The C library's conversion of a column text to a floating number (atof, in the C
// locale); text without a number gives 0.
float LeadingFloat(std::string_view text);
// The whole text as a number (spaces around allowed); false for anything else.
bool WholeNumber(std::string_view text, double& out);

// "Y-M-D[ H:M[:S[.fff]]]" with '-' or '/' between the date fields. A year below 100
// is a two-digit year (00..29 → 2000..2029, 30..99 → 1930..1999), so the open-interval
// markers 0000-01-01 and 0001-01-01 read as 2000-01-01 and 2001-01-01.
bool ParseDateTime(std::string_view text, SYSTEMTIME& out);
SYSTEMTIME MakeDate(int year, int month, int day);

// Column names of a result, found without regard to case.
class ColumnIndex {
 public:
  void Add(std::string_view name);
  // -1 when there is no such column.
  int Find(const char* name) const;

 private:
  std::unordered_map<std::string, int> map_;
  int count_ = 0;
};

}  // namespace vxdb
