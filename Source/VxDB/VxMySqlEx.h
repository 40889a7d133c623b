// The server back-end of CVxDB over MySQL++.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DbText.h"
#include "VxDB.h"

namespace mysqlpp {
class Connection;
class StoreQueryResult;
}  // namespace mysqlpp

namespace vxdb {
class CBoundConnection;
}

class CVxMySqlEx {
 public:
  CVxMySqlEx();
  ~CVxMySqlEx();
  CVxMySqlEx(const CVxMySqlEx&) = delete;
  CVxMySqlEx& operator=(const CVxMySqlEx&) = delete;

  int Connect(const char* lpDbName, const char* lpHost, const char* lpUser, const char* lpPassword);
  int Open(const char* lpSQLString, VxSqlLog log);
  int MoveFirst();
  int MoveNext();
  int IsEof() const;
  int GetRecordCount() const;
  // The column of the current row (NULL reads as ""); nothing without a row or column.
  std::optional<std::string_view> GetText(const char* lpFieldName) const;
  int ExecuteSQL(const char* lpSQLString, VxSqlLog log);
  // A statement with a '?' for each of `values`, run as a prepared statement.
  int ExecuteSQL(const char* lpSQLString, const std::vector<std::string>& values, VxSqlLog log);
  std::string Escape(std::string_view text) const;
  void DropResult();
  bool ConnectionLost() const { return m_bLost; }

 private:
  struct Failure {
    bool query = false;  // the server refused the statement (not a library fault)
    int errnum = 0;
    std::string text;
  };
  // A text and a connection to run it on; logs what is missing.
  bool CanRun(const char* lpSQLString);
  bool OpenConnection(std::string& error);
  void CloseConnection();
  // Runs the statement, keeping its rows in `rows` when given. A lost connection is
  // opened again once and the statement repeated once.
  bool Run(const char* sql, mysqlpp::StoreQueryResult* rows, Failure& failure);

  std::unique_ptr<mysqlpp::Connection> m_pConnection;
  std::string m_strDb, m_strHost, m_strUser, m_strPassword;
  std::unique_ptr<vxdb::CBoundConnection> m_pBound;  // opened at the first bound statement
  std::unique_ptr<mysqlpp::StoreQueryResult> m_pResult;
  vxdb::ColumnIndex m_columns;
  size_t m_nPos = 0;
  bool m_bLost = false;  // the last statement failed for want of a connection
};
