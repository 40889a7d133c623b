#include "VxMySqlEx.h"

#include <errmsg.h>
#include <mysql++/dbdriver.h>
#include <mysql++/mysql++.h>
#include <mysqld_error.h>

#include <climits>
#include <cstring>

#include "BoundStatement.h"
#include "VxAPI.h"

using vxdb::Log;

namespace {

constexpr int kConnectTimeoutSeconds = 10;

// Errors after which the connection is gone: the server restarted, killed the
// connection or dropped it after its idle time-out.
bool IsConnectionError(int errnum) {
  return errnum == CR_SERVER_GONE_ERROR || errnum == CR_SERVER_LOST || errnum == ER_CONNECTION_KILLED;
}

// MySQL++ releases the client structure of a connection only when its connect
// succeeded, so every failed try to reach a server that is away would leave one
// behind. The try is therefore made first on a client structure of our own, which
// is always released, and MySQL++ connects only after that worked. Its options are
// set only then too: options of a connection that never came up are not freed either.
class ProbedConnection : public mysqlpp::Connection {
 public:
  ProbedConnection() : mysqlpp::Connection(true) {}

  bool connect(const char* db, const char* server, const char* user, const char* password, unsigned int port) override {
    std::string host, socket;
    unsigned int probePort = port;
    if (!parse_ipc_method(server, host, probePort, socket))
      return mysqlpp::Connection::connect(db, server, user, password, port);
    MYSQL* probe = mysql_init(nullptr);
    if (!probe) throw mysqlpp::ConnectionFailed("out of memory");
    unsigned int timeout = kConnectTimeoutSeconds;
    mysql_options(probe, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    bool reached = mysql_real_connect(probe, host.c_str(), user, password, db, probePort,
                                      socket.empty() ? nullptr : socket.c_str(), 0) != nullptr;
    std::string error = reached ? "" : mysql_error(probe);
    int errnum = reached ? 0 : static_cast<int>(mysql_errno(probe));
    mysql_close(probe);
    if (!reached) throw mysqlpp::ConnectionFailed(error.c_str(), errnum);
    set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
    set_option(new mysqlpp::ConnectTimeoutOption(kConnectTimeoutSeconds));
    return mysqlpp::Connection::connect(db, server, user, password, port);
  }
};

}  // namespace

CVxMySqlEx::CVxMySqlEx() = default;

CVxMySqlEx::~CVxMySqlEx() { CloseConnection(); }

void CVxMySqlEx::CloseConnection() {
  if (!m_pConnection) return;
  try {
    m_pConnection->disconnect();
  } catch (...) {
  }
  m_pConnection.reset();
}

bool CVxMySqlEx::OpenConnection(std::string& error) {
  try {
    std::unique_ptr<mysqlpp::Connection> conn = std::make_unique<ProbedConnection>();
    // No found-rows flag: an update that changes nothing must count 0 affected rows.
    conn->connect(m_strDb.c_str(), m_strHost.c_str(), m_strUser.c_str(), m_strPassword.c_str(), 0);
    CloseConnection();
    m_pConnection = std::move(conn);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown failure";
  }
  return false;
}

int CVxMySqlEx::Connect(const char* lpDbName, const char* lpHost, const char* lpUser, const char* lpPassword) {
  bool haveName = lpDbName && *lpDbName, haveHost = lpHost && *lpHost;
  if (!haveName && !haveHost) VX_WATCH_ERROR(vxdb::kModule, "DbName || host");
  if (!haveName || !haveHost) return 0;
  CloseConnection();
  m_pBound.reset();
  m_strDb = lpDbName;
  m_strHost = lpHost;
  m_strUser = lpUser ? lpUser : "";
  m_strPassword = lpPassword ? lpPassword : "";
  std::string error;
  if (OpenConnection(error)) {
    Log(WATCH_INFO, "connect database success!");
    return 1;
  }
  m_strPassword.clear();
  Log(WATCH_ERROR, "connect database fail!");
  Log(WATCH_ERROR, "%s", error.c_str());
  return 0;
}

bool CVxMySqlEx::Run(const char* sql, mysqlpp::StoreQueryResult* rows, Failure& failure) {
  size_t length = std::strlen(sql);
  m_bLost = false;
  for (int attempt = 0;; ++attempt) {
    try {
      mysqlpp::Query query = m_pConnection->query();
      mysqlpp::StoreQueryResult result = query.store(sql, length);
      if (rows) *rows = std::move(result);
      return true;
    } catch (const mysqlpp::BadQuery& e) {
      failure = {true, e.errnum(), e.what()};
    } catch (const std::exception& e) {
      failure = {false, 0, e.what()};
      return false;
    }
    if (attempt > 0 || !IsConnectionError(failure.errnum)) return false;
    // On failure the dead connection stays, so the next statement tries again.
    std::string error;
    if (!OpenConnection(error)) {
      m_bLost = true;
      Log(WATCH_ERROR, "connection to the database lost (error %d), reconnecting failed: %s", failure.errnum,
          error.c_str());
      return false;
    }
    Log(WATCH_WARNING, "connection to the database lost (error %d), reconnected; running the statement again",
        failure.errnum);
  }
}

void CVxMySqlEx::DropResult() {
  m_pResult.reset();
  m_columns = {};
  m_nPos = 0;
}

bool CVxMySqlEx::CanRun(const char* lpSQLString) {
  m_bLost = false;
  if (!lpSQLString) {
    VX_WATCH_ERROR(vxdb::kModule, "lpSQLString");
    return false;
  }
  if (!m_pConnection) {
    Log(WATCH_ERROR, "Quary before Must Connected,Now Connection is NULL\n");
    return false;
  }
  return true;
}

int CVxMySqlEx::Open(const char* lpSQLString, VxSqlLog log) {
  DropResult();
  if (!CanRun(lpSQLString)) return 0;
  try {
    auto result = std::make_unique<mysqlpp::StoreQueryResult>();
    Failure failure;
    if (!Run(lpSQLString, result.get(), failure)) {
      if (failure.query) Log(WATCH_WARNING, "QueryError %d\n", failure.errnum);
      return 0;
    }
    for (size_t i = 0; i < result->num_fields(); ++i) m_columns.Add(result->field_name(static_cast<int>(i)));
    m_pResult = std::move(result);
  } catch (...) {
    DropResult();
    return 0;
  }
  Log(WATCH_INFO, "%s", vxdb::LoggedStatement(lpSQLString, log));
  return 1;
}

int CVxMySqlEx::MoveFirst() {
  m_nPos = 0;
  return 1;
}

int CVxMySqlEx::MoveNext() {
  if (!m_pResult || m_nPos >= m_pResult->num_rows()) return 0;
  ++m_nPos;
  return m_nPos < m_pResult->num_rows() ? 1 : 0;
}

int CVxMySqlEx::IsEof() const { return !m_pResult || m_nPos >= m_pResult->num_rows() ? 1 : 0; }

int CVxMySqlEx::GetRecordCount() const {
  if (!m_pResult) return -1;
  size_t n = m_pResult->num_rows();
  return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

std::optional<std::string_view> CVxMySqlEx::GetText(const char* lpFieldName) const {
  if (!m_pResult || m_pResult->num_rows() == 0) return std::nullopt;
  int col = m_columns.Find(lpFieldName);
  if (col < 0) return std::nullopt;
  // Past the end the last row stays the current row.
  size_t row = m_nPos < m_pResult->num_rows() ? m_nPos : m_pResult->num_rows() - 1;
  const mysqlpp::String& value = (*m_pResult)[row][static_cast<size_t>(col)];
  if (value.is_null()) return std::string_view();
  return std::string_view(value.data(), value.length());
}

int CVxMySqlEx::ExecuteSQL(const char* lpSQLString, VxSqlLog log) {
  if (!CanRun(lpSQLString)) return 0;
  unsigned long long id = 0, rows = 0;
  try {
    Failure failure;
    if (!Run(lpSQLString, nullptr, failure)) {
      if (!failure.query) return 0;
      // The server's text may quote the statement.
      if (log == VX_SQL_SECRET)
        Log(WATCH_PROGRESS, "statement failed (error %d)", failure.errnum);
      else
        Log(WATCH_PROGRESS, "%s", failure.text.c_str());
      return 0;
    }
    id = m_pConnection->driver()->insert_id();
    rows = m_pConnection->driver()->affected_rows();
  } catch (...) {
    return 0;
  }
  Log(WATCH_INFO, "%s", vxdb::LoggedStatement(lpSQLString, log));
  Log(WATCH_PROGRESS, "Exexcute sql sentence success!");
  return vxdb::StatementResult(id, rows);
}

int CVxMySqlEx::ExecuteSQL(const char* lpSQLString, const std::vector<std::string>& values, VxSqlLog log) {
  if (!CanRun(lpSQLString)) return 0;
  vxdb::CBoundConnection::Result r;
  try {
    if (!m_pBound) m_pBound = std::make_unique<vxdb::CBoundConnection>(m_strDb, m_strHost, m_strUser, m_strPassword);
    r = m_pBound->Execute(lpSQLString, values);
  } catch (...) {
    return 0;
  }
  if (!r.ok) {
    // The values are never logged; the statement only holds its placeholders.
    if (!r.query)
      Log(WATCH_ERROR, "bound statement: no connection to the database (error %d)", r.errnum);
    else if (log == VX_SQL_SECRET)
      Log(WATCH_PROGRESS, "statement failed (error %d)", r.errnum);
    else
      Log(WATCH_PROGRESS, "%s: %s", r.error.c_str(), lpSQLString);
    return 0;
  }
  Log(WATCH_INFO, "%s", vxdb::LoggedStatement(lpSQLString, log));
  return vxdb::StatementResult(r.insertId, r.affectedRows);
}

std::string CVxMySqlEx::Escape(std::string_view text) const {
  std::string out(text.size() * 2 + 1, '\0');
  size_t n;
  if (m_pConnection && m_pConnection->connected())
    n = m_pConnection->driver()->escape_string(out.data(), text.data(), text.size());
  else  // no connection to ask: the client's rules for UTF-8 text
    n = mysqlpp::DBDriver::escape_string_no_conn(out.data(), text.data(), text.size());
  out.resize(n);
  return out;
}
