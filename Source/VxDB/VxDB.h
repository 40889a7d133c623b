// Database access for every program of the suite: connect, run a query and walk its
// rows, read columns of the current row by name, run statements without rows.
//
// Two back-ends: the suite's MariaDB database (four-text Connect, or the one-text
// Connect with a Jet provider string, which names the suite's database of
// WattloreSE.ini [DATABASE]) and a local file database named by any other connection
// string ("Data Source=<file>"), which one connection per process serves. Every failure is a result (0, empty text,
// the default date) and a line in the "VxDB.dll" watch log; no exception leaves here.
// An object is for one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VxPlatform/SystemTime.h"
#include "VxPlatform/WinTypes.h"

class CVxAdoEx;
class CVxMySqlEx;

// How a statement appears in the watch log: a statement that carries credentials
// (password digests) is logged as "(statement with credentials)".
enum VxSqlLog : int { VX_SQL_PLAIN = 0, VX_SQL_SECRET = 1 };

class CVxDB {
 public:
  enum : BYTE { DB_ADO = 1, DB_MYSQL = 2 };

  CVxDB();
  virtual ~CVxDB();
  CVxDB(const CVxDB&) = delete;
  CVxDB& operator=(const CVxDB&) = delete;

  // "Provider=Microsoft.Jet.OLEDB.4.0;..." (any case and spacing): the suite's database
  // server of WattloreSE.ini [DATABASE] in the program folder; its Data Source is not
  // opened. Any other string opens a file database: "Data Source=<file>[;Provider=...]",
  // a relative file taken from the program folder; the process shares that one
  // connection, so while it is open further objects join it whatever their string
  // says. 1 connected, 0 failed.
  int Connect(const char* lpConnectString);
  // Whether a connection string names the Jet provider.
  static bool IsJetConnectString(const char* lpConnectString);
  // Database server: name, host ("host", "host:port" or a socket path), user,
  // password. An empty name or host fails without contacting a server. A second call
  // replaces the connection. 1 connected, 0 failed.
  int Connect(const char* lpDbName, const char* lpHost, const char* lpUser, const char* lpPassword);

  // Runs a query and keeps its rows; the cursor stands on the first row. A failed
  // query leaves no result. 1/0.
  int Open(const char* lpSQLString, VxSqlLog log = VX_SQL_PLAIN);
  int MoveFirst();
  // 1 when the cursor moved onto a row, 0 at the end.
  int MoveNext();
  int IsEof();
  // Rows of the current result; on the server back-end -1 without a result.
  int GetRecordCount();

  // Columns of the current row by name (the server back-end ignores case). Without
  // a row or column: 0, 0.0, "" and 2000-01-01 00:00:00.
  int GetIntValue(const char* lpFieldName);
  float GetFloatValue(const char* lpFieldName);
  // Valid until the next GetStringValue on this object.
  const char* GetStringValue(const char* lpFieldName);
  SYSTEMTIME GetDateTimeValue(const char* lpFieldName);

  // Runs a statement without rows. Server: the new auto-increment id, else the number
  // of changed rows when above 0, else 1. File database: 1. 0 on failure.
  int ExecuteSQL(const char* lpSQLString, VxSqlLog log = VX_SQL_PLAIN);
  // The same for a statement with a '?' for each of `values`: the values are bound
  // (a prepared statement on the server), never spliced into the text, and never logged.
  int ExecuteSQL(const char* lpSQLString, const std::vector<std::string>& values, VxSqlLog log = VX_SQL_PLAIN);

  // Open and ExecuteSQL calls made on this object so far, whatever their outcome.
  struct StatementCounts {
    int open = 0;
    int execute = 0;
  };
  StatementCounts GetStatementCounts() const { return m_counts; }

  // `text` escaped for a quoted SQL literal of the back-end in use (connect first).
  std::string EscapeString(std::string_view text) const;
  // A table or column name taken from the database, backtick-quoted; nothing when it
  // is not made of [A-Za-z0-9_] alone.
  static std::optional<std::string> QuoteIdentifier(std::string_view name);
  // A number for SQL text in the C locale with `precision` decimals ("%f" is 6);
  // NaN and infinities become NULL.
  static std::string SqlNumber(double value, int precision = 6);

  // True when the last Open or ExecuteSQL on the server back-end failed because the
  // connection to the server is gone and opening it again failed too, rather than
  // because the server refused the statement; such a call may succeed later.
  bool ConnectionLost() const;

  BYTE GetDBType() const { return m_nDBType; }

 private:
  bool HaveBackEnd();

  std::unique_ptr<CVxAdoEx> m_pVxAdoEx;
  std::unique_ptr<CVxMySqlEx> m_pVxMySqlEx;
  BYTE m_nDBType = DB_ADO;
  std::string m_strLastValue;
  StatementCounts m_counts;
};
