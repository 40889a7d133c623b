// Shared pieces of the agent's tests: a clock the test moves, recording scripts, a
// captured trace and a private folder.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "WattloreTesting/SimAdapter.h"
#include "WattloreTesting/TestSupport.h"
#include "ups_tendrel.h"

namespace ttest {

// Starts on Thu Aug 30 11:27:45 2012 UTC; sleeping moves it on without waiting.
class ManualClock : public ITendrelClock {
 public:
  time_t t = 1346326065;
  std::vector<long> sleeps;
  time_t Now() override { return t; }
  void Sleep(std::chrono::milliseconds d) override {
    sleeps.push_back(long(d.count()));
    t += (d.count() + 999) / 1000;
  }
};

// The trace with every level the agent uses on, echoed without stamps into memory.
class CapturedTrace {
 public:
  CapturedTrace() {
    m_pOut = open_memstream(&m_pBuf, &m_nSize);
    trace.SetEcho(m_pOut);
    trace.VxTParamInit("e0-10;aS;AT");
  }
  ~CapturedTrace() {
    trace.SetEcho(nullptr);
    std::fclose(m_pOut);
    std::free(m_pBuf);
  }
  std::string Text() {
    std::fflush(m_pOut);
    return std::string(m_pBuf, m_nSize);
  }
  CDezTrace trace;

 private:
  FILE* m_pOut = nullptr;
  char* m_pBuf = nullptr;
  size_t m_nSize = 0;
};

inline void WriteScript(const wtest::TempProgramFolder& folder, const std::string& name, const std::string& body) {
  folder.WriteFile(name, "#!/bin/sh\n" + body);
  chmod(folder.File(name).c_str(), 0755);
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// An agent in a private folder with recording scripts: SendMSG.sh appends its one
// argument to SendMSG.calls, shutdown.sh appends its argument count to shutdown.calls.
class AgentFixture : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    WriteScript(folder_, "SendMSG.sh", "printf '%s\\n' \"$1\" >> SendMSG.calls\n");
    WriteScript(folder_, "shutdown.sh", "printf '%s\\n' \"$#\" >> shutdown.calls\n");
    std::memset(&cfg, 0, sizeof cfg);
    SetDefaultValue(&cfg);
    std::snprintf(cfg.cUpsIPAddress, sizeof cfg.cUpsIPAddress, "%s", sim.Address().c_str());
  }
  void TearDown() override {
    agent.reset();
    CShmSem(TendrelShmKey()).delete_shm();
  }

  void WriteCfg() { ASSERT_TRUE(WriteConfiguration(cfg, folder_.File("TimeCfg.conf"))); }

  TendrelOptions Options(std::chrono::milliseconds window = std::chrono::milliseconds(150)) {
    TendrelOptions o;
    o.strFolder = folder_.Path();
    o.nAdapterPort = sim.Port();
    o.timing.nReceiveWindow = window;
    o.pClock = &clock;
    o.bRoot = geteuid() == 0;
    return o;
  }

  // Writes the configuration and starts the agent; it is then ready for its passes.
  void Start(std::chrono::milliseconds window = std::chrono::milliseconds(150)) {
    WriteCfg();
    agent = std::make_unique<CTendrel>(log.trace, Options(window));
    ASSERT_EQ(agent->Startup({}), -1);
  }

  // Runs passes, the clock moving `step` seconds before each; the number run before
  // the loop ended (or n).
  int Passes(int n, int step = 10) {
    for (int i = 0; i < n; ++i) {
      clock.t += step;
      if (!agent->Pass()) return i + 1;
    }
    return n;
  }

  std::vector<std::string> Calls(const char* script) { return Lines(folder_.ReadFile(std::string(script) + ".calls")); }
  std::string EventLog() { return folder_.ReadFile(EventLogName(clock.t)); }
  UPS_DATA_Status Shared() {
    UPS_DATA_Status r{};
    CShmSem(TendrelShmKey()).read_shm(&r);
    return r;
  }

  ManualClock clock;
  CapturedTrace log;
  wtest::SimAdapter sim;
  CfgData cfg{};
  std::unique_ptr<CTendrel> agent;
};

}  // namespace ttest
