// What the database tests share: a program folder, the watch lines of the library,
// and a connection to a fresh database of the test server.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "VxAPI.h"
#include "VxDB.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/TestSupport.h"

class DbTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    vxapi::SetDebugOutputSink([this](std::string_view s) {
      std::lock_guard<std::mutex> g(m_);
      lines_.emplace_back(s);
    });
  }
  void TearDown() override { vxapi::SetDebugOutputSink({}); }

  // Every line of the library from now on, information included.
  void WatchEverything() { folder_.WriteFile("VxDB_tests_VxDebug.ini", "[VxDB.dll]\nLEVEL=100\n"); }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> g(m_);
    return lines_;
  }
  bool Logged(const std::string& part) {
    for (const std::string& l : Lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  static bool ConnectTo(CVxDB& db, const wtest::TestDatabase& server, const std::string& name) {
    return db.Connect(name.c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()) == 1;
  }

 private:
  std::mutex m_;
  std::vector<std::string> lines_;
};

inline std::string DateText(const SYSTEMTIME& t) {
  char buf[64];
  snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
           t.wSecond, t.wMilliseconds);
  return buf;
}
