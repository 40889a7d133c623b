// What the database tests share: a program folder, the watch lines of the library,
// and a connection to a fresh database of the test server.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VxAPI.h"
#include "VxDB.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

class DbTest : public wtest::ProgramFolderTest {
 protected:
  // Every line of the library from now on, information included.
  void WatchEverything() { folder_.WriteFile("VxDB_tests_VxDebug.ini", "[VxDB.dll]\nLEVEL=100\n"); }
  std::vector<std::string> Lines() { return watch_.Lines(); }
  bool Logged(const std::string& part) { return watch_.Contains(part); }

  static bool ConnectTo(CVxDB& db, const wtest::TestDatabase& server, const std::string& name) {
    return db.Connect(name.c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()) == 1;
  }

 private:
  wtest::WatchCapture watch_;
};

inline std::string DateText(const SYSTEMTIME& t) {
  char buf[64];
  snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
           t.wSecond, t.wMilliseconds);
  return buf;
}
