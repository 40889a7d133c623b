// Statements with bound values on the database server: the text holds a '?' for each
// value, and the values travel apart from it as a prepared statement, so no value can
// change what the statement does. They run on a connection of their own (opened at the
// first use with the same settings), since the query layer does not hand out its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct st_mysql MYSQL;

namespace vxdb {

class CBoundConnection {
 public:
  struct Result {
    bool ok = false;
    bool query = false;  // the server refused the statement (not a connection fault)
    int errnum = 0;
    std::string error;
    uint64_t insertId = 0, affectedRows = 0;
  };

  CBoundConnection(std::string db, std::string host, std::string user, std::string password);
  ~CBoundConnection();
  CBoundConnection(const CBoundConnection&) = delete;
  CBoundConnection& operator=(const CBoundConnection&) = delete;

  // Prepares `sql`, binds `values` as texts in order and runs it. A lost connection is
  // opened again once and the statement repeated once.
  Result Execute(const char* sql, const std::vector<std::string>& values);

 private:
  bool Open(Result& r);
  void Close();
  Result Run(const char* sql, const std::vector<std::string>& values);

  std::string m_db, m_host, m_user, m_password;
  MYSQL* m_mysql = nullptr;
};

}  // namespace vxdb
