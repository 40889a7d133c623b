// A database with the schema and fixtures, a signal row for alarm 975 on device 1, and
// a connection to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "VxDB.h"
#include "VxPlatform/Window.h"
#include "WattloreTesting/SchemaDatabase.h"

#define WARN_REQUIRE_LIST_DATABASE(server, schema, db)                                                     \
  WTEST_REQUIRE_SCHEMA_DATABASE(server, schema, ::wtest::SchemaDatabase::kSchemaAndFixtures);             \
  ASSERT_EQ(schema.Execute("INSERT INTO t_devsignalparam (ab_id, ab_t_id, wd_id, p_id, s_use, s_type, s_name, " \
                           "s_warn, s_cancelwarn) VALUES (1, 1, 975, 2, 1, 0, 'Door', 'Door open', 'Door shut'), " \
                           "(1, 1, 975, 1, 0, 0, 'Unused', 'unused open', 'unused shut')"),               \
            "");                                                                                            \
  CVxDB db;                                                                                                 \
  ASSERT_TRUE(db.Connect(schema.Name().c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()))

inline LPARAM WarnNotice(int status, int wdId) { return (static_cast<LPARAM>(status) << 16) | (wdId & 0xFFFF); }
