#include "BoundStatement.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <cstring>
#include <memory>

namespace vxdb {

namespace {

constexpr unsigned kConnectTimeoutSeconds = 10;

bool ConnectionLost(int errnum) {
  return errnum == CR_SERVER_GONE_ERROR || errnum == CR_SERVER_LOST || errnum == ER_CONNECTION_KILLED;
}

// "host", "host:port" or a socket path, as the query layer takes them.
void SplitHost(const std::string& text, std::string& host, unsigned& port, std::string& socket) {
  host.clear();
  socket.clear();
  port = 0;
  if (!text.empty() && text.front() == '/') {
    socket = text;
    return;
  }
  size_t colon = text.rfind(':');
  if (colon != std::string::npos && colon + 1 < text.size() &&
      text.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
    host = text.substr(0, colon);
    port = static_cast<unsigned>(std::stoul(text.substr(colon + 1)));
  } else {
    host = text;
  }
}

struct StmtCloser {
  void operator()(MYSQL_STMT* s) const { mysql_stmt_close(s); }
};

}  // namespace

CBoundConnection::CBoundConnection(std::string db, std::string host, std::string user, std::string password)
    : m_db(std::move(db)), m_host(std::move(host)), m_user(std::move(user)), m_password(std::move(password)) {}

CBoundConnection::~CBoundConnection() { Close(); }

void CBoundConnection::Close() {
  if (m_mysql) mysql_close(m_mysql);
  m_mysql = nullptr;
}

bool CBoundConnection::Open(Result& r) {
  Close();
  MYSQL* m = mysql_init(nullptr);
  if (!m) {
    r.error = "out of memory";
    return false;
  }
  unsigned timeout = kConnectTimeoutSeconds;
  mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  std::string host, socket;
  unsigned port = 0;
  SplitHost(m_host, host, port, socket);
  if (!mysql_real_connect(m, socket.empty() ? host.c_str() : nullptr, m_user.c_str(), m_password.c_str(),
                          m_db.c_str(), port, socket.empty() ? nullptr : socket.c_str(), 0)) {
    r.errnum = static_cast<int>(mysql_errno(m));
    r.error = mysql_error(m);
    mysql_close(m);  // a failed connect frees what mysql_init made
    return false;
  }
  m_mysql = m;
  return true;
}

CBoundConnection::Result CBoundConnection::Execute(const char* sql, const std::vector<std::string>& values) {
  Result r;
  if (!m_mysql && !Open(r)) return r;
  r = Run(sql, values);
  if (r.ok || !ConnectionLost(r.errnum)) return r;
  Result again;
  if (!Open(again)) return again;
  return Run(sql, values);
}

CBoundConnection::Result CBoundConnection::Run(const char* sql, const std::vector<std::string>& values) {
  Result r;
  std::unique_ptr<MYSQL_STMT, StmtCloser> stmt(mysql_stmt_init(m_mysql));
  auto fail = [&](bool query) {
    r.query = query;
    r.errnum = static_cast<int>(stmt ? mysql_stmt_errno(stmt.get()) : mysql_errno(m_mysql));
    r.error = stmt ? mysql_stmt_error(stmt.get()) : mysql_error(m_mysql);
    return r;
  };
  if (!stmt) return fail(false);
  if (mysql_stmt_prepare(stmt.get(), sql, std::strlen(sql)) != 0) return fail(true);
  if (mysql_stmt_param_count(stmt.get()) != values.size()) {
    r.query = true;
    r.error = "the statement takes " + std::to_string(mysql_stmt_param_count(stmt.get())) + " values, " +
              std::to_string(values.size()) + " given";
    return r;
  }
  std::vector<MYSQL_BIND> binds(values.size());
  std::vector<unsigned long> lengths(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    lengths[i] = values[i].size();
    binds[i] = MYSQL_BIND{};
    binds[i].buffer_type = MYSQL_TYPE_STRING;
    binds[i].buffer = const_cast<char*>(values[i].data());
    binds[i].buffer_length = lengths[i];
    binds[i].length = &lengths[i];
  }
  if (!binds.empty() && mysql_stmt_bind_param(stmt.get(), binds.data())) return fail(true);
  if (mysql_stmt_execute(stmt.get()) != 0) return fail(!ConnectionLost(static_cast<int>(mysql_stmt_errno(stmt.get()))));
  r.ok = true;
  r.insertId = mysql_stmt_insert_id(stmt.get());
  r.affectedRows = mysql_stmt_affected_rows(stmt.get());
  return r;
}

}  // namespace vxdb
