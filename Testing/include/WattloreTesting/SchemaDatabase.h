// Databases with the suite's schema for tests: a fresh database on the test server
// (dropped again at the end), and the same scripts applied to a file database.
#pragma once

#include <optional>
#include <string>

#include "WattloreTesting/TestSupport.h"

namespace wtest {

// A script of the schema folder ("wattlore.sql", "fixtures.sql"), read whole.
std::string SqlScript(const std::string& name);

// On the fixtures: a mains item (parameter 0x8007 of the UPS type, history column
// MainsFail) whose value 1 raises the fixtures' "Mains failure" (definition 6).
inline constexpr const char* kMainsFailureCondition =
    "ALTER TABLE t_ups_history ADD COLUMN MainsFail DOUBLE NULL DEFAULT NULL;"
    "INSERT INTO t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id, ls_type, p_fieldname, p_fieldtype,"
    " p_fielddesc, p_unit, p_adjustk, p_listshow) VALUES"
    " (23, 32775, 6, 1, 1, 3, 'MainsFail', 3, 'Mains failure', '', 1, 1);"
    "INSERT INTO t_warncond (wd_id, p_index, wc_mask, wc_value1, wc_value2) VALUES (6, 23, 5, 1, 0)";

class SchemaDatabase {
 public:
  // kSchema: what an installation gets (the tables and the seeded configuration);
  // kSchemaAndFixtures: the fixtures' small installation on top, whose dictionary and
  // definitions take the place of the seeded ones.
  enum Contents { kEmpty, kSchema, kSchemaAndFixtures };
  explicit SchemaDatabase(const TestDatabase& server, Contents contents = kSchemaAndFixtures);
  ~SchemaDatabase();
  SchemaDatabase(const SchemaDatabase&) = delete;
  SchemaDatabase& operator=(const SchemaDatabase&) = delete;

  // Why the database could not be made; empty when it is ready.
  const std::string& Error() const { return error_; }
  const std::string& Name() const { return name_; }
  // Runs one or more statements separated by ';'; empty on success, else the error.
  std::string Execute(const std::string& sql);
  // The first column of the first row; nothing for NULL, no row or an error.
  std::optional<std::string> Scalar(const std::string& sql);

 private:
  void* conn_ = nullptr;
  std::string name_, error_;
};

// Runs a whole script on the file database `file` (created when missing); empty on
// success, else the error.
std::string ApplyToFile(const std::string& file, const std::string& script);

}  // namespace wtest

// A fresh database with schema and fixtures (or `contents`), or the test ends.
#define WTEST_REQUIRE_SCHEMA_DATABASE(server, db, contents) \
  WTEST_REQUIRE_DATABASE(server);                           \
  ::wtest::SchemaDatabase db(server, contents);             \
  ASSERT_EQ(db.Error(), "") << "could not make the test database"
