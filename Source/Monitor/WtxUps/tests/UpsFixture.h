// A program folder with the suite's database and channel, the service's engine on
// that channel, and pages that record what the container tells them.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "PlugDlg.h"
#include "VxLMsg.h"
#include "VxSettings/RegSetting.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/ChannelCapture.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/TestSupport.h"

namespace upstest {

using WtxUps::Variant;

inline std::string P(const DWORD* p) { return p ? "P" : "-"; }

// Each call as "<page> <call> <args>".
template <class Base>
class RecPage : public Base {
 public:
  RecPage(QWidget* parent, std::string name, std::vector<std::string>* log) : Base(parent), name_(name), log_(log) {}
  void OnDeviceData(int nParaId, const CVxkData& value) override {
    Log("OnDeviceData " + std::to_string(nParaId) + " " + std::to_string(VxDataKind(value.GetID())));
  }
  void Log(const std::string& s) { log_->push_back(name_ + " " + s); }

 protected:
  std::string name_;
  std::vector<std::string>* log_;
};

class RecStatus : public RecPage<WtxUps::CStatusPageBase> {
 public:
  using RecPage::RecPage;
  void UpdatePresence(int a, int b, const DWORD* p) override {
    Log("UpdatePresence " + std::to_string(a) + " " + std::to_string(b) + " " + P(p));
  }
  void UpdatePresence(const DWORD* p) override { Log("UpdatePresence " + P(p)); }
  void SetDevice(int u, int d, const std::string& n, const DWORD* p) override {
    Log("SetDevice " + std::to_string(u) + " " + std::to_string(d) + " " + n + " " + P(p));
  }
  void SetBatteryRating(float r) override { Log("SetBatteryRating " + std::to_string(r)); }
};
class RecLamps : public RecPage<WtxUps::CLampPageBase> {
 public:
  using RecPage::RecPage;
  void SetDevice(int d) override { Log("SetDevice " + std::to_string(d)); }
};
class RecList : public RecPage<WtxUps::CListPageBase> {
 public:
  using RecPage::RecPage;
  void SetType(int t) override { Log("SetType " + std::to_string(t)); }
  void SetValuePtrs(const int* a, const int* b, const int* c, const DWORD* p) override {
    Log(std::string("SetValuePtrs ") + (a && b && c ? "ok" : "null") + " " + P(p));
  }
  void SetDevice(int d, const DWORD* p) override { Log("SetDevice " + std::to_string(d) + " " + P(p)); }
  void Rebuild() override { Log("Rebuild"); }
};
class RecCurve : public RecPage<WtxUps::CCurvePageBase> {
 public:
  using RecPage::RecPage;
  void SetDevice(const DWORD* p) override { Log("SetDevice " + P(p)); }
};
class RecInfo : public RecPage<WtxUps::CInfoPageBase> {
 public:
  using RecPage::RecPage;
  void SetDevice(int d, const std::string& a) override { Log("SetDevice " + std::to_string(d) + " " + a); }
};
class RecEnvi : public RecPage<WtxUps::CEnviPageBase> {
 public:
  using RecPage::RecPage;
  void SetDevice(int d, const DWORD* p) override { Log("SetDevice " + std::to_string(d) + " " + P(p)); }
};

class UpsTest : public wtest::ProgramFolderTest {
 protected:
  // The database, WattloreSE.ini with its credentials and the board switch, and the
  // service's engine on the monitor channel.
  bool Prepare(const wtest::TestDatabase& server, const std::string& dbName, int signalExe) {
    folder_.WriteFile("WattloreSE.ini", "[DATABASE]\r\nDB_NAME=" + dbName + "\r\nDB_HOST=" + server.Server() +
                                            "\r\nDB_USER=" + server.user + "\r\nDB_PASS=" + server.password +
                                            "\r\n[envi_signal]\r\nsignal_exe=" + std::to_string(signalExe) + "\r\n");
    CRegSetting reg;
    service = std::make_unique<CVxLMsg>();
    return service->InitEngine(reg.GetClientMsgName().c_str(), {}, nullptr, 0, reg.GetChannelSize(), 128) == 1;
  }
  void TearDown() override { service.reset(); }

  WtxUps::PlugDlgEnv RecordingEnv() {
    WtxUps::PlugDlgEnv env;
    env.tick = [this] { return now; };
    env.startSettle = [this](int ms) { settles.push_back(ms); };
    env.pages.status = [this](QWidget* p, const WtxUps::PageContext&) { return new RecStatus(p, "status", &log); };
    env.pages.lamps = [this](QWidget* p, const WtxUps::PageContext&) { return new RecLamps(p, "lamps", &log); };
    env.pages.list = [this](QWidget* p, const WtxUps::PageContext&) { return new RecList(p, "list", &log); };
    env.pages.curve = [this](QWidget* p, const WtxUps::PageContext&) { return new RecCurve(p, "curve", &log); };
    env.pages.info = [this](QWidget* p, const WtxUps::PageContext&) { return new RecInfo(p, "info", &log); };
    env.pages.envi = [this](QWidget* p, const WtxUps::PageContext&) { return new RecEnvi(p, "envi", &log); };
    return env;
  }

  // Sends a group as the service does and waits until the container handled it: the
  // whole group arrives in one call on this thread, so one new line means all.
  void SendAndWait(const CVxkDataGroup& group) {
    size_t before = log.size();
    ASSERT_EQ(service->SendMsg(group, 0), 1);
    ASSERT_TRUE(wtest::SpinUntil([&] { return log.size() > before; }));
  }
  std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }

  wtest::AnsweringPrompt prompt;
  std::unique_ptr<CVxLMsg> service;
  std::vector<std::string> log;
  std::vector<int> settles;
  DWORD now = 100000;
};

inline UINT Id(int dev, UINT kind, UINT code) { return VxMakeDataID(dev, kind, code); }

// The groups that reached `capture` before a marker the service sends after them; the
// capture is emptied. `counter` numbers the markers.
inline std::vector<CVxkDataGroup> SentBefore(CVxLMsg& service, wtest::ChannelCapture& capture, long& counter) {
  const UINT marker = VxMakeDataID(0, 0xF, 0x7777);
  const long mark = ++counter;
  CVxkDataGroup g;
  g.Add(CVxkData(mark, marker));
  EXPECT_EQ(service.SendMsg(g, 0), 1);
  std::vector<CVxkDataGroup> out;
  EXPECT_TRUE(wtest::SpinUntil([&] {
    out = capture.Groups();
    return !out.empty() && out.back().GetIndex(marker) >= 0 && out.back()[marker].Get_long() == mark;
  }));
  capture.Clear();
  if (!out.empty()) out.pop_back();
  return out;
}

}  // namespace upstest
