// A program folder with the monitor's settings, a recording environment (sleeps,
// service starts, spawned programs), an answering prompt and the channel capture.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainFrm.h"
#include "MonitorEnv.h"
#include "VxGUI/VxSysTray.h"
#include "VxPlatform/NamedObject.h"
#include "VxSettings/RegSetting.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/ChannelCapture.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/SchemaDatabase.h"

namespace mtest {

inline constexpr UINT kQuit = 0xF1080;
inline constexpr const char* kServiceMark = "Global\\WattloreServiceSE";

// A desktop whose notification area takes the icon; clicks are made by the test.
class FakeTray : public CTrayBackend {
 public:
  static FakeTray* last;
  FakeTray() { last = this; }
  ~FakeTray() override {
    if (last == this) last = nullptr;
  }
  bool Available() override { return true; }
  bool Show(const QIcon&, const QString&) override { return shown = true; }
  void Hide() override { shown = false; }
  bool shown = false;
};
inline FakeTray* FakeTray::last = nullptr;

class MonitorTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    saved_ = MonitorEnv();
    MonitorEnv().sleep = [this](std::chrono::milliseconds ms) {
      sleeps.push_back(static_cast<int>(ms.count()));
      if (onSleep) onSleep(static_cast<int>(sleeps.size()));
    };
    MonitorEnv().startService = [this] {
      ++serviceStarts;
      if (starterCreatesMark) TakeServiceMark();
    };
    MonitorEnv().spawnDetached = [this](const std::string& path) { spawned.push_back(path); };
    MonitorEnv().createClientManage = [] { return nullptr; };
    MonitorEnv().screenSize = [] { return QSize(1024, 768); };
    MonitorEnv().now = [] { return time_t(45296); };  // 12:34:56 UTC
    CVxSysTray::SetBackendFactory({});
  }
  void TearDown() override {
    CVxSysTray::SetBackendFactory({});
    MonitorEnv() = saved_;
  }

  // The service is running: its mark exists.
  void TakeServiceMark() { serviceMark = vxp::NamedObject::Create(kServiceMark, 128); }
  void UseFakeTray() {
    CVxSysTray::SetBackendFactory([] { return std::make_unique<FakeTray>(); });
  }
  std::string Channel() { return CRegSetting().GetClientMsgName(); }

  // WattloreSE.ini with the database and further lines.
  void WriteSettings(const wtest::TestDatabase& server, const std::string& dbName, const std::string& more = "") {
    folder_.WriteFile("WattloreSE.ini", "[DATABASE]\r\nDB_NAME=" + dbName + "\r\nDB_HOST=" + server.Server() +
                                            "\r\nDB_USER=" + server.user + "\r\nDB_PASS=" + server.password +
                                            "\r\n" + more);
  }
  // A database server that refuses every connection.
  void WriteUnreachableDatabase() {
    folder_.WriteFile("WattloreSE.ini", "[DATABASE]\r\nDB_NAME=wattlore\r\nDB_HOST=127.0.0.1:1\r\nDB_USER=u\r\nDB_PASS=p\r\n");
  }

  // What the frame asked, but the boxes of the plug-ins the seeded schema names and
  // the test folder lacks.
  static std::vector<std::string> FrameBoxTexts(const wtest::AnsweringPrompt& p) {
    std::vector<std::string> texts;
    for (const auto& box : p.Boxes())
      if (box.text.rfind("Load Plug:", 0) != 0) texts.push_back(box.text);
    return texts;
  }
  std::vector<std::string> FrameBoxTexts() const { return FrameBoxTexts(prompt); }

  std::vector<int> sleeps;
  std::function<void(int)> onSleep;
  int serviceStarts = 0;
  bool starterCreatesMark = true;
  std::vector<std::string> spawned;
  std::unique_ptr<vxp::NamedObject> serviceMark;
  wtest::AnsweringPrompt prompt;

 private:
  MonitorEnvironment saved_;
};

}  // namespace mtest
