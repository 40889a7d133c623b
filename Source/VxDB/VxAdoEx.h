// The connection-string back-end of CVxDB: a local file database on SQLite 3. The
// process holds one connection, shared by every connected object with a reference
// count; results are read whole, so the record count and the cursor are static.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DbText.h"
#include "VxDB.h"

class CVxAdoEx {
 public:
  CVxAdoEx();
  ~CVxAdoEx();
  CVxAdoEx(const CVxAdoEx&) = delete;
  CVxAdoEx& operator=(const CVxAdoEx&) = delete;

  int Connect(const char* lpConnectString);
  int Open(const char* lpSQLString, VxSqlLog log);
  int MoveFirst();
  int MoveNext();
  int IsEof();
  int GetRecordCount();
  int GetIntValue(const char* lpFieldName);
  float GetFloatValue(const char* lpFieldName);
  std::string GetStringValue(const char* lpFieldName);
  SYSTEMTIME GetDateTimeValue(const char* lpFieldName);
  int ExecuteSQL(const char* lpSQLString, VxSqlLog log);
  // A statement with a '?' for each of `values`, bound as texts.
  int ExecuteSQL(const char* lpSQLString, const std::vector<std::string>& values, VxSqlLog log);
  static std::string Escape(std::string_view text);

  // The file named by "Data Source=" (relative: in the program folder); empty when
  // the string names none.
  static std::string DataSource(const char* lpConnectString);

 private:
  struct Cell {
    enum Kind { Null, Integer, Real, Text } kind = Null;
    int64_t integer = 0;
    double real = 0;
    std::string text;
  };
  struct RecordSet {
    vxdb::ColumnIndex columns;
    std::vector<std::vector<Cell>> rows;
  };
  // The current record's column, or null (after the failure line `what`).
  const Cell* Field(const char* lpFieldName, const char* what);
  bool Disconnected();

  bool m_bConnected = false;
  std::optional<RecordSet> m_recordSet;
  size_t m_nPos = 0;
};
