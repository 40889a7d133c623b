#include "VxAdoEx.h"

#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <functional>
#include <mutex>

#include "VxAPI.h"
#include "VxPlatform/ProgramFolder.h"

using vxdb::Log;

namespace {

constexpr int kBusyTimeoutMs = 2000;

// The process's one connection; guarded by `lock` with its count.
struct Shared {
  std::mutex lock;
  sqlite3* db = nullptr;
  int refs = 0;
};

Shared& S() {
  static Shared* s = new Shared;  // objects may be destroyed after static destructors ran
  return *s;
}

using vxdb::Lower;
using vxdb::Trim;

// RunStatement's result for text after the first statement.
constexpr int kExtraStatement = -1;

std::string ErrorText(sqlite3* db, int code, VxSqlLog log) {
  if (code == kExtraStatement) return "only one statement can be run at a time";
  // The engine's text may quote the statement.
  if (log == VX_SQL_SECRET) return "error " + std::to_string(code);
  const char* text = db && code != SQLITE_MISUSE ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  if (text && *text) return text;
  char buf[48];
  std::snprintf(buf, sizeof buf, "Unknown error 0x%0lX", static_cast<unsigned long>(code));
  return buf;
}

// Rounds half to even, as the variant conversions of the suite's file database did.
bool ToInt(double v, int& out) {
  double r = std::nearbyint(v);
  if (!std::isfinite(r) || r < INT_MIN || r > INT_MAX) return false;
  out = static_cast<int>(r);
  return true;
}

const SYSTEMTIME kBadDate = vxdb::MakeDate(1973, 10, 20);

}  // namespace

CVxAdoEx::CVxAdoEx() = default;

CVxAdoEx::~CVxAdoEx() {
  if (!m_bConnected) return;
  Shared& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (--s.refs == 0) {
    if (sqlite3_close(s.db) != SQLITE_OK) Log(WATCH_INFO, "CVxAdoEx destruct error!");
    s.db = nullptr;
  }
}

std::string CVxAdoEx::DataSource(const char* lpConnectString) {
  std::optional<std::string_view> found = vxdb::ConnectionStringValue(lpConnectString ? lpConnectString : "", "data source");
  if (!found) return {};
  std::string_view value = *found;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (value.empty()) return {};
  return vxp::ResolveInProgramFolder(vxp::NormalizePath(value));
}

int CVxAdoEx::Connect(const char* lpConnectString) {
  Shared& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (m_bConnected) return 1;  // already counted once
  if (s.db) {
    ++s.refs;
    m_bConnected = true;
    return 1;
  }
  std::string file = DataSource(lpConnectString);
  if (file.empty()) {
    Log(WATCH_WARNING, "Expect Error @ OPEN..........\n");
    return 0;
  }
  sqlite3* db = nullptr;
  // An existing file only: a mistyped name must not create an empty database.
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    Log(WATCH_WARNING, "数据库打开出错!\r\n错误信息:%s", ErrorText(db, rc, VX_SQL_PLAIN).c_str());
    sqlite3_close(db);
    return 0;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  s.db = db;
  s.refs = 1;
  m_bConnected = true;
  return 1;
}

bool CVxAdoEx::Disconnected() {
  if (m_bConnected) return false;
  Log(WATCH_ERROR, "database disconnect!");
  return true;
}

namespace {

// Runs one statement on the shared connection (lock held), collecting its rows.
// Text after the first statement is refused rather than ignored.
int RunStatement(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& onColumns,
                 const std::function<void(sqlite3_stmt*)>& onRow, const std::vector<std::string>* values = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, &tail);
  if (rc != SQLITE_OK) return rc;
  if (!stmt || !Trim(tail ? tail : "").empty()) {
    bool extra = stmt != nullptr;
    sqlite3_finalize(stmt);
    return extra ? kExtraStatement : SQLITE_MISUSE;  // MISUSE: no statement at all
  }
  const size_t wanted = static_cast<size_t>(sqlite3_bind_parameter_count(stmt));
  if (wanted != (values ? values->size() : 0)) {
    sqlite3_finalize(stmt);
    return SQLITE_RANGE;
  }
  for (size_t i = 0; i < wanted; ++i) {
    const std::string& v = (*values)[i];
    rc = sqlite3_bind_text(stmt, static_cast<int>(i + 1), v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return rc;
    }
  }
  if (onColumns) onColumns(stmt);
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
    if (onRow) onRow(stmt);
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

int CVxAdoEx::Open(const char* lpSQLString, VxSqlLog log) {
  m_recordSet.reset();
  m_nPos = 0;
  if (Disconnected()) return 0;
  if (!lpSQLString) {
    VX_WATCH_ERROR(vxdb::kModule, "lpSQLString");
    return 0;
  }
  RecordSet rs;
  std::string error;
  {
    Shared& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    int rc = RunStatement(
        s.db, lpSQLString,
        [&](sqlite3_stmt* st) {
          for (int i = 0; i < sqlite3_column_count(st); ++i) rs.columns.Add(sqlite3_column_name(st, i));
        },
        [&](sqlite3_stmt* st) {
          std::vector<Cell> row(static_cast<size_t>(sqlite3_column_count(st)));
          for (size_t i = 0; i < row.size(); ++i) {
            int c = static_cast<int>(i);
            switch (sqlite3_column_type(st, c)) {
              case SQLITE_INTEGER:
                row[i].kind = Cell::Integer;
                row[i].integer = sqlite3_column_int64(st, c);
                break;
              case SQLITE_FLOAT:
                row[i].kind = Cell::Real;
                row[i].real = sqlite3_column_double(st, c);
                break;
              case SQLITE_NULL:
                break;
              default: {
                row[i].kind = Cell::Text;
                const unsigned char* t = sqlite3_column_text(st, c);
                row[i].text.assign(reinterpret_cast<const char*>(t ? t : reinterpret_cast<const unsigned char*>("")),
                                   static_cast<size_t>(sqlite3_column_bytes(st, c)));
              }
            }
          }
          rs.rows.push_back(std::move(row));
        });
    if (rc != SQLITE_OK) error = ErrorText(s.db, rc, log);
  }
  if (!error.empty()) {
    Log(WATCH_ERROR, "执行命令失败!\r\n错误信息:%s", error.c_str());
    return 0;
  }
  m_recordSet = std::move(rs);
  Log(WATCH_PROGRESS, "SQL sentence commit success!");
  Log(WATCH_PROGRESS, "%s", vxdb::LoggedStatement(lpSQLString, log));
  return 1;
}

int CVxAdoEx::MoveFirst() {
  if (Disconnected() || !m_recordSet) return 0;
  m_nPos = 0;
  return 1;
}

int CVxAdoEx::MoveNext() {
  if (Disconnected() || !m_recordSet || m_nPos >= m_recordSet->rows.size()) return 0;
  ++m_nPos;
  return 1;
}

int CVxAdoEx::IsEof() {
  if (Disconnected()) return 1;  // a read loop must end
  return !m_recordSet || m_nPos >= m_recordSet->rows.size() ? 1 : 0;
}

int CVxAdoEx::GetRecordCount() {
  if (Disconnected() || !m_recordSet) return 0;
  size_t n = m_recordSet->rows.size();
  return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

const CVxAdoEx::Cell* CVxAdoEx::Field(const char* lpFieldName, const char* what) {
  int col = m_recordSet ? m_recordSet->columns.Find(lpFieldName) : -1;
  if (col < 0 || m_nPos >= m_recordSet->rows.size()) {
    Log(WATCH_ERROR, "%s", what);
    return nullptr;
  }
  return &m_recordSet->rows[m_nPos][static_cast<size_t>(col)];
}

int CVxAdoEx::GetIntValue(const char* lpFieldName) {
  if (Disconnected()) return 0;
  const char* what = "GetIntValueEx(LPCSTR lpFieldName) fail!";
  const Cell* c = Field(lpFieldName, what);
  if (!c) return 0;
  int out = 0;
  double d = 0;
  switch (c->kind) {
    case Cell::Null:
      return 0;
    case Cell::Integer:
      return static_cast<int>(static_cast<uint32_t>(c->integer));  // the low 32 bits
    case Cell::Real:
      if (ToInt(c->real, out)) return out;
      break;
    case Cell::Text:
      if (vxdb::WholeNumber(c->text, d) && ToInt(d, out)) return out;
      break;
  }
  Log(WATCH_ERROR, "%s", what);
  return 0;
}

float CVxAdoEx::GetFloatValue(const char* lpFieldName) {
  if (Disconnected()) return 0.0f;
  const char* what = "GetFloatValueEx(LPCSTR lpFieldName) fail!";
  const Cell* c = Field(lpFieldName, what);
  if (!c) return 0.0f;
  double d = 0;
  switch (c->kind) {
    case Cell::Null:
      return 0.0f;
    case Cell::Integer:
      return static_cast<float>(c->integer);
    case Cell::Real:
      return static_cast<float>(c->real);
    case Cell::Text:
      if (vxdb::WholeNumber(c->text, d)) return static_cast<float>(d);
      break;
  }
  Log(WATCH_ERROR, "%s", what);
  return 0.0f;
}

std::string CVxAdoEx::GetStringValue(const char* lpFieldName) {
  if (Disconnected()) return {};
  const Cell* c = Field(lpFieldName, "GetStringValueEx(LPCSTR lpFieldName) fail!");
  if (!c) return {};
  char buf[64];
  switch (c->kind) {
    case Cell::Null:
      return {};
    case Cell::Integer:
      return std::to_string(c->integer);
    case Cell::Real: {
      auto r = std::to_chars(buf, buf + sizeof buf, c->real);
      return std::string(buf, r.ptr);
    }
    case Cell::Text:
      break;
  }
  return c->text;
}

SYSTEMTIME CVxAdoEx::GetDateTimeValue(const char* lpFieldName) {
  if (Disconnected()) return kBadDate;
  const char* what = "GetDateTimeValueEx(LPCSTR lpFieldName) fail!";
  const Cell* c = Field(lpFieldName, what);
  if (!c) return kBadDate;
  SYSTEMTIME st{};
  if (c->kind == Cell::Text && vxdb::ParseDateTime(c->text, st)) return st;
  Log(WATCH_ERROR, "%s", what);
  return kBadDate;
}

int CVxAdoEx::ExecuteSQL(const char* lpSQLString, VxSqlLog log) {
  static const std::vector<std::string> kNone;
  return ExecuteSQL(lpSQLString, kNone, log);
}

int CVxAdoEx::ExecuteSQL(const char* lpSQLString, const std::vector<std::string>& values, VxSqlLog log) {
  if (Disconnected()) return 0;
  if (!lpSQLString) {
    VX_WATCH_ERROR(vxdb::kModule, "lpSQLString");
    return 0;
  }
  Log(WATCH_INFO, "%s", vxdb::LoggedStatement(lpSQLString, log));
  std::string error;
  {
    Shared& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    int rc = RunStatement(s.db, lpSQLString, nullptr, nullptr, &values);
    if (rc != SQLITE_OK) error = ErrorText(s.db, rc, log);
  }
  if (!error.empty()) {
    Log(WATCH_WARNING, "执行命令失败!\r\n错误信息:%s", error.c_str());
    return 0;
  }
  Log(WATCH_PROGRESS, "Execute SQL sentece success! ");
  Log(WATCH_INFO, "%s", vxdb::LoggedStatement(lpSQLString, log));
  return 1;
}

std::string CVxAdoEx::Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out;
}
