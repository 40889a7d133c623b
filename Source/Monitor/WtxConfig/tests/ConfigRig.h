// What the configuration tests share: a program folder with a settings file, the
// suite's database, a capture on the monitor's channel, an answering prompt, a main
// window that records its window messages, and the machine's serial ports as given.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "ConfigKit.h"
#include "ReceiverPages.h"
#include "SysConfigDlg.h"
#include "VxDB.h"
#include "VxGUI/MainWindow.h"
#include "VxGUI/WindowBridge.h"
#include "VxLMsg.h"
#include "VxSettings/RegSetting.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/ChannelCapture.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/TestSupport.h"

namespace cfgtest {

inline constexpr UINT N(UINT code) { return wtxconfig::NoticeId(code); }

// A settings file as an installation holds it, a key the dialog never writes included.
inline const char* kFixtureIni =
    "[DATABASE]\n"
    "Name=wattlore\n"
    "\n"
    "[BASE]\n"
    "IsWarnWnd=1\n"
    "IsNetSend=0\n"
    "IsSound=1\n"
    "Port=7001\n"
    "Serve_Port=7002\n"
    "Client_Port=7003\n"
    "FreeTimes=10\n"
    "\n"
    "[BP]\n"
    "IsBp=0\n"
    "BpCom=1\n"
    "\n"
    "[SMS]\n"
    "IsSms=0\n"
    "ByGSM=1\n"
    "GsmModemCom=2\n"
    "Baud=9600\n"
    "SmsCenter=+8613800100500\n"
    "GateWay=sms.example.invalid/send\n"
    "LoginUser=alarm\n"
    "LoginPass=gatepass\n"
    "bIsURL=0\n"
    "LoginExt=\n"
    "bIsDefaul=0\n"
    "IsAutoDail=1\n"
    "\n"
    "[Voice]\n"
    "IsVoice=0\n"
    "ModemNum=1\n"
    "\n"
    "[Email]\n"
    "IsEmail=1\n"
    "Smtp=mail.example.invalid\n"
    "SendMailBox=ups@example.invalid\n"
    "IsConfirn=1\n"
    "User=ups\n"
    "Pass=mailpass\n"
    "AllowPlainAuth=1\n";

struct FrameMessage {
  UINT msg;
  WPARAM w;
  LPARAM l;
};

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteFile("WattloreSE.ini", kFixtureIni);
    channel_ = CRegSetting().GetClientMsgName();
    capture_ = std::make_unique<wtest::ChannelCapture>(channel_);
    ASSERT_TRUE(capture_->Opened());
    SetPorts({1, 2, 3, 4});
    main_ = std::make_unique<QWidget>();
    bridge_ = new vxgui::WindowBridge(main_.get(), [this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
      frame_.push_back({msg, w, l});
      return 0;
    });
    vxgui::SetMainWindow(main_.get(), bridge_->Handle());
  }
  void TearDown() override {
    vxgui::SetMainWindow(nullptr, nullptr);
    wtxconfig::SetModalRunner(nullptr);
    CReceiverPage::SetPortLister(nullptr);
    capture_.reset();
  }

  static void SetPorts(std::vector<UINT> ports) {
    CReceiverPage::SetPortLister([ports](std::vector<UINT>& out) { out = ports; });
  }

  void Connect(const wtest::TestDatabase& server, const std::string& name) {
    ASSERT_TRUE(db_.Connect(name.c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()));
  }

  // Waits until every group sent so far has arrived: the groups received before a
  // marker sent now.
  std::vector<CVxkDataGroup> Settle() {
    constexpr UINT kMarker = 0xF1FFF;
    CVxLMsg marker;
    EXPECT_EQ(marker.InitEngine(channel_.c_str(), {}, nullptr, 0, 1000, 128), 1);
    CVxkDataGroup g;
    g.Add(++markers_, kMarker);
    EXPECT_EQ(marker.SendMsg(g, 0), 1);
    const int want = markers_;
    EXPECT_TRUE(wtest::WaitFor([&] {
      for (const auto& item : capture_->Items(kMarker))
        if (item.Get_int() == want) return true;
      return false;
    }));
    std::vector<CVxkDataGroup> groups;
    for (auto& group : capture_->Groups())
      if (group.GetIndex(kMarker) < 0) groups.push_back(group);
    capture_->Clear();
    return groups;
  }

  // A dialog opened on the database as the monitor opens it, without showing it.
  std::unique_ptr<CSysConfigDlg> Open() {
    auto dlg = std::make_unique<CSysConfigDlg>();
    dlg->SetInfo(&db_);
    EXPECT_TRUE(dlg->OnInitDialog());
    return dlg;
  }

  std::string Ini() const { return folder_.ReadFile("WattloreSE.ini"); }

  wtest::TempProgramFolder folder_;
  std::string channel_;
  std::unique_ptr<wtest::ChannelCapture> capture_;
  wtest::AnsweringPrompt prompt_;
  CVxDB db_;
  std::unique_ptr<QWidget> main_;
  vxgui::WindowBridge* bridge_ = nullptr;
  std::vector<FrameMessage> frame_;
  int markers_ = 0;
};

// One item of a notice as the tests expect it.
struct Item {
  UINT code;
  BYTE type;
  std::string value;  // ints and floats as text, "*" for any
};

inline std::string ValueText(const CVxkData& d) {
  switch (d.GetType()) {
    case RD_int: return std::to_string(d.Get_int());
    case RD_float: {
      char t[32];
      std::snprintf(t, sizeof t, "%.1f", d.Get_float());
      return t;
    }
    case RD_string: return d.Get_string() ? d.Get_string() : "";
    default: return "?";
  }
}

inline std::vector<Item> Items(const CVxkDataGroup& g) {
  std::vector<Item> items;
  for (int i = 0; i < g.GetSize(); ++i) items.push_back({g.GetID(i), g.GetAt(i).GetType(), ValueText(g.GetAt(i))});
  return items;
}

inline std::string Describe(const std::vector<Item>& items) {
  std::string s;
  for (const auto& i : items) {
    char t[48];
    std::snprintf(t, sizeof t, "%05X/%d=", i.code, i.type);
    s += t + i.value + "; ";
  }
  return s;
}

// The group matches the expected items, in order ("*" matches any value).
inline void ExpectGroup(const CVxkDataGroup& g, const std::vector<Item>& want) {
  auto got = Items(g);
  bool same = got.size() == want.size();
  for (size_t i = 0; same && i < got.size(); ++i)
    same = got[i].code == want[i].code && got[i].type == want[i].type &&
           (want[i].value == "*" || got[i].value == want[i].value);
  EXPECT_TRUE(same) << "got:  " << Describe(got) << "\nwant: " << Describe(want);
}

}  // namespace cfgtest
