// Databases with the suite's schema for tests: a fresh database on the test server
// (dropped again at the end), and the same scripts applied to a file database.
#pragma once

#include <optional>
#include <string>

#include "WattloreTesting/TestSupport.h"

namespace wtest {

// A script of the schema folder ("wattlore.sql", "fixtures.sql"), read whole.
std::string SqlScript(const std::string& name);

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
