#include "WattloreTesting/SchemaDatabase.h"

#include <mysql.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <random>

namespace wtest {
namespace {

MYSQL* M(void* p) { return static_cast<MYSQL*>(p); }

// Runs statements and drains every result; the first error ends the run.
std::string RunAll(MYSQL* m, const std::string& sql) {
  if (mysql_real_query(m, sql.data(), sql.size()) != 0) return mysql_error(m);
  for (;;) {
    if (MYSQL_RES* r = mysql_store_result(m))
      mysql_free_result(r);
    else if (mysql_field_count(m) != 0)
      return mysql_error(m);
    int next = mysql_next_result(m);
    if (next > 0) return mysql_error(m);
    if (next < 0) return {};
  }
}

}  // namespace

std::string SqlScript(const std::string& name) { return ReadWholeFile(std::string(WATTLORE_SQL_DIR) + "/" + name); }

SchemaDatabase::SchemaDatabase(const TestDatabase& server, Contents contents) {
  static std::atomic<int> counter{0};
  std::random_device rd;
  name_ = "wt_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(rd() % 100000);
  MYSQL* m = mysql_init(nullptr);
  conn_ = m;
  unsigned int timeout = 10;
  mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (!mysql_real_connect(m, server.host.c_str(), server.user.c_str(), server.password.c_str(), nullptr,
                          static_cast<unsigned>(server.port), nullptr, CLIENT_MULTI_STATEMENTS)) {
    error_ = mysql_error(m);
    return;
  }
  error_ = RunAll(m, "CREATE DATABASE `" + name_ + "` CHARACTER SET utf8mb4; USE `" + name_ + "`");
  if (!error_.empty() || contents == kEmpty) return;
  std::string schema = SqlScript("wattlore.sql");
  if (schema.empty()) error_ = "schema script missing";
  if (error_.empty()) error_ = RunAll(m, schema);
  if (error_.empty() && contents == kSchemaAndFixtures) error_ = RunAll(m, SqlScript("fixtures.sql"));
}

SchemaDatabase::~SchemaDatabase() {
  if (!conn_) return;
  RunAll(M(conn_), "DROP DATABASE IF EXISTS `" + name_ + "`");
  mysql_close(M(conn_));
}

std::string SchemaDatabase::Execute(const std::string& sql) { return RunAll(M(conn_), sql); }

std::optional<std::string> SchemaDatabase::Scalar(const std::string& sql) {
  MYSQL* m = M(conn_);
  if (mysql_real_query(m, sql.data(), sql.size()) != 0) return std::nullopt;
  MYSQL_RES* r = mysql_store_result(m);
  if (!r) return std::nullopt;
  std::optional<std::string> out;
  MYSQL_ROW row = mysql_fetch_row(r);
  unsigned long* lengths = mysql_fetch_lengths(r);
  if (row && row[0]) out = std::string(row[0], lengths[0]);
  mysql_free_result(r);
  while (mysql_next_result(m) == 0) {
    if (MYSQL_RES* more = mysql_store_result(m)) mysql_free_result(more);
  }
  return out;
}

std::string ApplyToFile(const std::string& file, const std::string& script) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    std::string e = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return e;
  }
  char* err = nullptr;
  std::string out;
  if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &err) != SQLITE_OK) out = err ? err : "failed";
  sqlite3_free(err);
  sqlite3_close(db);
  return out;
}

}  // namespace wtest
