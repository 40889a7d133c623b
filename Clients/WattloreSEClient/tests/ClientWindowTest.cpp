// The settings window with its links, in one process: the monitor's client library,
// simulated adapters on loopback and the crisis library on the client's channel.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QValidator>
#include <atomic>
#include <mutex>

#include "ClientApp.h"
#include "ClientMainDlg.h"
#include "ClientTray.h"
#include "GradientButton.h"
#include "VxClientManage.h"
#include "VxCrisis/CrisisChannel.h"
#include "VxCrisis/CrisisTesting.h"
#include "VxGUI/IPAddressCtrl.h"
#include "VxPlatform/Profile.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/RecordingPower.h"
#include "WattloreTesting/SimAdapter.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using wtest::Bytes;

class FakeTray : public CTrayBackend {
 public:
  explicit FakeTray(bool available) : available_(available) {}
  bool Available() override { return available_; }
  bool Show(const QIcon&, const QString&) override { return available_; }
  void Hide() override {}

 private:
  bool available_;
};

// Every message on the client's crisis channel.
class Listener : public CVxLMsg {
 public:
  Listener() { InitEngine(CRISIS_CHANNEL_CLIENT, {}, nullptr, 0, CRISIS_CHANNEL_SLOTS, CRISIS_CHANNEL_SLOT_SIZE); }
  ~Listener() override { StopEngine(); }
  void OnReceive(CVxkDataGroup* g, UINT) override {
    std::lock_guard<std::mutex> l(m_);
    for (int i = 0; i < g->GetSize(); ++i) seen_.push_back({g->GetID(i), g->GetAt(i).Get_long()});
  }
  // The crisis triggers and cancels seen so far, in order.
  std::vector<std::pair<UINT, long>> Triggers() {
    std::lock_guard<std::mutex> l(m_);
    std::vector<std::pair<UINT, long>> out;
    for (auto& e : seen_)
      if (e.first >= MSGID_CRISIS_CANCEL && e.first <= MSGID_CRISIS_UPS_OFF) out.push_back(e);
    return out;
  }
  bool Saw(UINT id, long value) {
    std::lock_guard<std::mutex> l(m_);
    for (auto& [i, v] : seen_)
      if (i == id && v == value) return true;
    return false;
  }

 private:
  std::mutex m_;
  std::vector<std::pair<UINT, long>> seen_;
};

bool SendFrom(const std::string& from, const Bytes& data, uint16_t port) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &a.sin_addr);
  bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  a.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  ok = ok && sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) == ssize_t(data.size());
  if (fd >= 0) close(fd);
  return ok;
}

class ClientWindow : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    UseTray(true);
    timing_.adapterLocalPort = wtest::FreeLoopbackPort(SOCK_DGRAM);
    timing_.adapterPort = wtest::FreeLoopbackPort(SOCK_DGRAM);
    timing_.configPort = wtest::FreeLoopbackPort(SOCK_DGRAM);
    timing_.serverPort = wtest::FreeLoopbackPort(SOCK_DGRAM);
    timing_.queryMs = 20;
    timing_.reportMs = 200;
    timing_.trayMs = 1000;
    timing_.managedReportDelayMs = 20;
    Ini("Server", "Server_IP", "127.0.0.1");
    vxp::ini::WriteInt(folder_.File("WattloreSE.ini"), "BASE", "Serve_Port", timing_.serverPort);
    vxp::ini::WriteInt(folder_.File("WattloreSE.ini"), "BASE", "Client_Port", timing_.configPort);
  }
  void TearDown() override {
    dlg_.reset();
    CVxSysTray::SetBackendFactory(nullptr);
  }
  void UseTray(bool available) {
    CVxSysTray::SetBackendFactory([available] { return std::make_unique<FakeTray>(available); });
  }
  void Ini(const char* section, const char* key, const std::string& value) {
    vxp::ini::WriteString(folder_.File("WattloreSEClient.ini"), section, key, value);
  }
  std::string IniValue(const char* key) {
    return vxp::ini::ReadString(folder_.File("WattloreSEClient.ini"), "CRISISMANAGE", key, "-");
  }
  void Adapters(const std::vector<std::string>& list) {
    Ini("Server", "UPSServ_Count", std::to_string(list.size()));
    for (size_t i = 0; i < list.size(); ++i) Ini("Server", ("UPSServ_IP" + std::to_string(i + 1)).c_str(), list[i]);
  }
  CClientMainDlg& Start() {
    dlg_ = std::make_unique<CClientMainDlg>(timing_);
    dlg_->SetCrisisHook([this](CVxCrisis& c) {
      CrisisTestAccess::SetClock(c, [this] { return base_ + std::chrono::seconds(seconds_.load()); });
    });
    dlg_->Initialize();
    return *dlg_;
  }
  template <typename T>
  T* Get(int id) {
    return dynamic_cast<T*>(dlg_->Control(id));
  }
  QLineEdit* Edit(int id) { return Get<QLineEdit>(id); }
  QCheckBox* Check(int id) { return Get<QCheckBox>(id); }

  wtest::RecordingPower power_{folder_};
  wtest::AnsweringPrompt prompt_;
  ClientTiming timing_;
  std::unique_ptr<CClientMainDlg> dlg_;
  std::chrono::steady_clock::time_point base_ = std::chrono::steady_clock::now();
  std::atomic<int> seconds_{0};
};

TEST_F(ClientWindow, HiddenAtStartConfigureShowsCancelSavesNothing) {
  Ini("CRISISMANAGE", "ACDelayTime", "45");
  Start();
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_TRUE(dlg_->HasTray());
  const std::string before = folder_.ReadFile("WattloreSEClient.ini");

  dlg_->OnCommand(ID_CLIENT_CONFIGURE);
  EXPECT_TRUE(dlg_->isVisible());
  EXPECT_EQ(Edit(1005)->text(), "45");
  Edit(1005)->setText("99");
  Check(1003)->setChecked(false);
  dlg_->OnCancel();
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_EQ(folder_.ReadFile("WattloreSEClient.ini"), before);

  // The close box hides as well.
  dlg_->OnCommand(ID_CLIENT_CONFIGURE);
  dlg_->close();
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_TRUE(prompt_.Boxes().empty());
}

TEST_F(ClientWindow, WithoutNotificationAreaTheWindowStaysReachable) {
  UseTray(false);
  Start();
  EXPECT_FALSE(dlg_->HasTray());
  EXPECT_TRUE(dlg_->isVisible());
  dlg_->OnCancel();
  EXPECT_TRUE(dlg_->isVisible());  // minimised, not hidden
  EXPECT_TRUE(dlg_->isMinimized());
}

TEST_F(ClientWindow, TrayMenuKeepsItsCommandsByPosition) {
  Start();
  dlg_->Tray()->RebuildMenu();
  std::vector<QVariant> ids;
  for (QAction* a : dlg_->Tray()->Popup()->actions()) ids.push_back(a->isSeparator() ? QVariant() : a->data());
  ASSERT_EQ(ids.size(), 7u);
  EXPECT_EQ(ids[0].toUInt(), ID_CLIENT_CONFIGURE);
  EXPECT_EQ(ids[2].toUInt(), ID_CLIENT_VIEW_FILES);
  EXPECT_EQ(ids[4].toUInt(), ID_CLIENT_ABOUT);
  EXPECT_EQ(ids[6].toUInt(), ID_CLIENT_EXIT);
  // The base double click runs the first command.
  dlg_->Tray()->OnLButtonDblClk(IDR_CLIENT_TRAY, {});
  EXPECT_TRUE(dlg_->isVisible());
}

TEST_F(ClientWindow, MissingViewerIsReported) {
  Start();
  dlg_->OnCommand(ID_CLIENT_VIEW_FILES);
  ASSERT_EQ(prompt_.Boxes().size(), 1u);
  EXPECT_NE(prompt_.Boxes()[0].text.find(folder_.File("AppInfo")), std::string::npos);
}

TEST_F(ClientWindow, AdapterListRules) {
  Adapters({"127.0.0.2"});
  Start();
  auto* entry = Get<CIPAddressCtrl>(1001);
  auto* list = Get<QListWidget>(1044);
  auto* add = dlg_->Control(1041);
  enum Op { ADD, DEL, EDIT, SELECT, UNSELECT };
  const struct {
    const char* name;
    Op op;
    const char* address;  // typed into 1001 first (null: left as it is)
    int row;              // for SELECT
    std::vector<std::string> list;
    bool addEnabled;
    const char* entryAfter;
  } steps[] = {
      {"add a new address", ADD, "127.0.0.3", 0, {"127.0.0.2", "127.0.0.3"}, true, ""},
      {"0.0.0.0 is not added", ADD, "0.0.0.0", 0, {"127.0.0.2", "127.0.0.3"}, true, "0.0.0.0"},
      {"a blank field is not added", ADD, "", 0, {"127.0.0.2", "127.0.0.3"}, true, ""},
      {"a duplicate is not added", ADD, "127.0.0.2", 0, {"127.0.0.2", "127.0.0.3"}, true, "127.0.0.2"},
      {"selecting fills the field", SELECT, nullptr, 0, {"127.0.0.2", "127.0.0.3"}, true, "127.0.0.2"},
      {"edit replaces in place", EDIT, "127.0.0.9", 0, {"127.0.0.9", "127.0.0.3"}, true, ""},
      {"edit without selection does nothing", UNSELECT, "127.0.0.8", 0, {"127.0.0.9", "127.0.0.3"}, true, "127.0.0.8"},
      {"add up to eight", ADD, "127.0.0.10", 0, {"127.0.0.9", "127.0.0.3", "127.0.0.10"}, true, ""},
      {"", ADD, "127.0.0.11", 0, {"127.0.0.9", "127.0.0.3", "127.0.0.10", "127.0.0.11"}, true, ""},
      {"", ADD, "127.0.0.12", 0, {"127.0.0.9", "127.0.0.3", "127.0.0.10", "127.0.0.11", "127.0.0.12"}, true, ""},
      {"", ADD, "127.0.0.13", 0,
       {"127.0.0.9", "127.0.0.3", "127.0.0.10", "127.0.0.11", "127.0.0.12", "127.0.0.13"}, true, ""},
      {"", ADD, "127.0.0.14", 0,
       {"127.0.0.9", "127.0.0.3", "127.0.0.10", "127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14"}, true, ""},
      {"the eighth disables Add", ADD, "127.0.0.15", 0,
       {"127.0.0.9", "127.0.0.3", "127.0.0.10", "127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14", "127.0.0.15"},
       false, ""},
      {"no ninth", ADD, "127.0.0.16", 0,
       {"127.0.0.9", "127.0.0.3", "127.0.0.10", "127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14", "127.0.0.15"},
       false, "127.0.0.16"},
      {"select the second", SELECT, nullptr, 1,
       {"127.0.0.9", "127.0.0.3", "127.0.0.10", "127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14", "127.0.0.15"},
       false, "127.0.0.3"},
      {"delete enables Add again", DEL, nullptr, 0,
       {"127.0.0.9", "127.0.0.10", "127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14", "127.0.0.15"}, true, ""},
      {"delete without selection does nothing", DEL, nullptr, 0,
       {"127.0.0.9", "127.0.0.10", "127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14", "127.0.0.15"}, true, ""},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.op == SELECT) list->setCurrentRow(s.row);
    if (s.op == UNSELECT) list->clearSelection();
    if (s.address) {
      if (!*s.address)
        entry->ClearAddress();
      else
        entry->SetAddressText(s.address);
    }
    if (s.op == ADD) dlg_->OnAdd();
    if (s.op == DEL) dlg_->OnDelete();
    if (s.op == EDIT || s.op == UNSELECT) dlg_->OnEdit();
    EXPECT_EQ(dlg_->StoredList(), s.list);
    ASSERT_EQ(list->count(), int(s.list.size()));
    for (int i = 0; i < list->count(); ++i)
      EXPECT_EQ(list->item(i)->text().toStdString(), PaddedAddress(s.list[size_t(i)]));
    EXPECT_EQ(add->isEnabled(), s.addEnabled);
    EXPECT_EQ(entry->AddressText(), s.entryAfter);
  }
  EXPECT_EQ(PaddedAddress("127.0.0.15"), " 127.   0.   0.  15");
  // Nothing reached the file before "ok".
  EXPECT_EQ(vxp::ini::ReadString(folder_.File("WattloreSEClient.ini"), "Server", "UPSServ_Count", ""), "1");
  ASSERT_TRUE(dlg_->OnOk());
  EXPECT_EQ(vxp::ini::ReadString(folder_.File("WattloreSEClient.ini"), "Server", "UPSServ_Count", ""), "7");
  EXPECT_EQ(vxp::ini::ReadString(folder_.File("WattloreSEClient.ini"), "Server", "UPSServ_IP7", ""), "127.0.0.15");
}

TEST_F(ClientWindow, DelaysTakeDigitsUpToTheLargestInt) {
  Start();
  dlg_->OnCommand(ID_CLIENT_CONFIGURE);
  QString typed = "12s";
  int pos = 0;
  EXPECT_EQ(Edit(1004)->validator()->validate(typed, pos), QValidator::Invalid);
  const std::string before = folder_.ReadFile("WattloreSEClient.ini");
  Edit(1004)->setText("2147483648");
  EXPECT_FALSE(dlg_->OnOk());
  ASSERT_EQ(prompt_.Boxes().size(), 1u);
  EXPECT_EQ(prompt_.Boxes()[0].text, "Please enter an integer between 0 and 2147483647.");
  EXPECT_TRUE(dlg_->isVisible());
  EXPECT_EQ(Edit(1004)->text(), "2147483648");
  EXPECT_EQ(folder_.ReadFile("WattloreSEClient.ini"), before);
  Edit(1004)->setText("2147483647");
  EXPECT_TRUE(dlg_->OnOk());
  EXPECT_TRUE(wtest::SpinUntil([&] { return IniValue("BatDelayTime") == "2147483647"; }));
}

TEST_F(ClientWindow, UnwritableSettingsFileKeepsTheWindowOpen) {
  Start();
  dlg_->OnCommand(ID_CLIENT_CONFIGURE);
  // A folder where the file should be: every write fails.
  ASSERT_EQ(::unlink(folder_.File("WattloreSEClient.ini").c_str()), 0);
  ASSERT_EQ(::mkdir(folder_.File("WattloreSEClient.ini").c_str(), 0755), 0);
  Edit(1005)->setText("321");
  EXPECT_FALSE(dlg_->OnOk());
  ASSERT_EQ(prompt_.Boxes().size(), 1u);
  EXPECT_NE(prompt_.Boxes()[0].text.find(folder_.File("WattloreSEClient.ini")), std::string::npos);
  EXPECT_NE(prompt_.Boxes()[0].text.find(":\n"), std::string::npos);
  EXPECT_TRUE(dlg_->isVisible());
  EXPECT_EQ(Edit(1005)->text(), "321");
}

TEST_F(ClientWindow, BusyPortsAreReportedAndTheRestRuns) {
  const struct {
    const char* name;
    bool config;
    const char* box;
  } cases[] = {
      {"configuration port", true, "通讯模块初始化失败,请检查UDP端口7003是否被占用"},
      {"adapter port", false, "通讯模块初始化失败,请检查UDP端口7001是否被占用"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wtest::AnsweringPrompt prompt;
    CVxSocket blocker;
    ASSERT_NE(blocker.CreateSocket(c.config ? timing_.configPort : timing_.adapterLocalPort, VXSOCK_UDP, 0), 0);
    Start();
    ASSERT_EQ(prompt.Boxes().size(), 1u);
    EXPECT_EQ(prompt.Boxes()[0].text, c.box);
    EXPECT_EQ(prompt.Boxes()[0].caption, "Error");
    EXPECT_EQ(dlg_->ConfigSocket() == nullptr, c.config);
    EXPECT_EQ(dlg_->AdapterSocket() == nullptr, !c.config);

    // "ok" still stores the settings, in the receiver's spelling.
    dlg_->OnCommand(ID_CLIENT_CONFIGURE);
    Edit(1005)->setText(c.config ? "77" : "78");
    ASSERT_TRUE(dlg_->OnOk());
    EXPECT_TRUE(wtest::SpinUntil([&] { return IniValue("ACDelayTime") == (c.config ? "77" : "78"); }));
    EXPECT_EQ(IniValue("IsACFailed"), "1");
    dlg_.reset();
  }
}

TEST_F(ClientWindow, ManagedClientEndToEnd) {
  Ini("CRISISMANAGE", "ManagedMode", "1");
  Ini("CRISISMANAGE", "IsUpsTurnoff", "0");
  Ini("Server", "CODE", "MAPLEKIT");
  Adapters({"127.0.0.2", "127.0.0.4"});
  wtest::SimAdapter ups2("127.0.0.2", uint16_t(timing_.adapterPort)), ups4("127.0.0.4", uint16_t(timing_.adapterPort));
  for (auto* u : {&ups2, &ups4}) {
    u->SetReplyForm(NET_HEAD_MAC);
    u->SetItems(NET_CMD_QUERY_DATA, wtest::SimUpsData({}));
  }
  Listener listener;
  CVxClientManage library;
  ASSERT_NE(library.Initialize(), 0);
  auto listed = [&](std::vector<tagCLIENTCFG>* out = nullptr) {
    std::vector<tagCLIENTCFG> v;
    library.GetAllClient(v);
    if (out) *out = v;
    return !v.empty() && v[0].strIP == "127.0.0.1";
  };

  Start();
  ASSERT_TRUE(wtest::SpinUntil([&] { return listed(); }));

  // The monitor pushes new settings: all nine keys are written and shown.
  tagCLIENTCFG cfg;
  cfg.strIP = "127.0.0.1";
  cfg.bIsAcFailed = 1;
  cfg.bIsBatLow = 0;
  cfg.bIsUpsTurnoff = 1;
  cfg.byActType = 1;
  cfg.nACDelayTime = 120;
  cfg.nBatDelayTime = 30;
  cfg.nUpsOffDelayTime = 15;
  cfg.bAutoSave = 0;
  ASSERT_EQ(library.CfgClient(&cfg), 1);
  ASSERT_TRUE(wtest::SpinUntil([&] { return Edit(1005)->text() == "120"; }));
  const std::pair<const char*, const char*> keys[] = {
      {"ManagedMode", "1"}, {"IsAcFailed", "1"},        {"IsBatLow", "0"},   {"IsUpsTurnoff", "1"}, {"ACDelayTime", "120"},
      {"BatDelayTime", "30"}, {"UpsOffDelayTime", "15"}, {"ACTTYPE", "1"},   {"IsAutoSave", "0"}};
  for (auto [k, v] : keys) EXPECT_EQ(IniValue(k), v) << k;
  EXPECT_EQ(Edit(1004)->text(), "30");
  EXPECT_FALSE(Check(1006)->isChecked());
  EXPECT_TRUE(Get<QRadioButton>(1008)->isChecked());

  // A configure from another address is dropped.
  BYTE buffer[128];
  size_t n = BuildClientSettingsPdu(buffer, sizeof buffer, NET_CMD_CONTROL, {1, 777, 777, 0, 1, 0, 0, 777});
  ASSERT_TRUE(SendFrom("127.0.0.3", Bytes(buffer, buffer + n), uint16_t(timing_.configPort)));
  cfg.byActType = 0;
  cfg.nACDelayTime = 130;
  cfg.bIsUpsTurnoff = 0;
  ASSERT_EQ(library.CfgClient(&cfg), 1);
  ASSERT_TRUE(wtest::SpinUntil([&] { return Edit(1005)->text() == "130"; }));
  EXPECT_FALSE(listener.Saw(MSGID_CRISIS_AC_DELAY, 777));

  // The next report carries the new settings to the library.
  std::vector<tagCLIENTCFG> clients;
  ASSERT_TRUE(wtest::SpinUntil([&] { return listed(&clients) && clients[0].nACDelayTime == 130; }));

  // Both adapters lose the mains: after the delay the crisis library powers off.
  wtest::SimUpsState failing;
  failing.mainsFailure = true;
  ups2.SetItems(NET_CMD_QUERY_DATA, wtest::SimUpsData(failing));
  ups4.SetItems(NET_CMD_QUERY_DATA, wtest::SimUpsData(failing));
  ASSERT_TRUE(wtest::SpinUntil([&] { return CrisisTestAccess::Pending(*dlg_->Crisis(), CRISIS_CAUSE_AC); }));
  // The crisis channel's engine delivers on its own thread.
  EXPECT_TRUE(wtest::WaitFor([&] { return listener.Saw(MSGID_CRISIS_AC_FAIL, 1); }));
  seconds_ += 129;
  CrisisTestAccess::Tick(*dlg_->Crisis());
  EXPECT_TRUE(power_.Calls().empty());
  seconds_ += 1;
  CrisisTestAccess::Tick(*dlg_->Crisis());
  EXPECT_EQ(power_.Calls(), std::vector<std::string>{"PowerOff"});

  // Managed off: one leave, and the library forgets the client.
  dlg_->OnCommand(ID_CLIENT_CONFIGURE);
  Check(1002)->setChecked(false);
  ASSERT_TRUE(dlg_->OnOk());
  EXPECT_TRUE(wtest::SpinUntil([&] { return !listed(); }));
  EXPECT_FALSE(dlg_->ConfigSocket()->IsManaged());
}

TEST_F(ClientWindow, ExitLeavesFirstWhenManaged) {
  Ini("CRISISMANAGE", "ManagedMode", "1");
  CVxClientManage library;
  ASSERT_NE(library.Initialize(), 0);
  Start();
  auto count = [&] {
    std::vector<tagCLIENTCFG> v;
    library.GetAllClient(v);
    return v.size();
  };
  ASSERT_TRUE(wtest::SpinUntil([&] { return count() == 1; }));
  bool finished = false;
  QObject::connect(dlg_.get(), &QDialog::finished, [&](int code) { finished = code == 1; });
  dlg_->OnCommand(ID_CLIENT_EXIT);
  EXPECT_TRUE(finished);
  EXPECT_EQ(dlg_->ConfigSocket(), nullptr);
  EXPECT_TRUE(wtest::SpinUntil([&] { return count() == 0; }));
}

// Power events as the adapter socket posts them, and what the window puts on the
// crisis channel for them.
TEST_F(ClientWindow, PowerEventsBecomeTriggersOnTheChannel) {
  using Msgs = std::vector<std::pair<UINT, long>>;
  const UINT AC = MSGID_CRISIS_AC_FAIL, LOW = MSGID_CRISIS_BAT_LOW, END = MSGID_CRISIS_CANCEL;
  const struct {
    const char* name;
    const char *isAc, *isBatLow;
    std::vector<std::string> adapters;
    std::vector<std::pair<int, BYTE>> events;  // adapter index, flags
    Msgs expected;
  } cases[] = {
      {"one adapter: failure, return, no repeat", "1", "0", {"127.0.0.2"}, {{0, 1}, {0, 0}, {0, 0}, {0, 1}},
       {{AC, 1}, {END, 0}, {AC, 1}}},
      {"two adapters: one alone only cancels", "1", "0", {"127.0.0.2", "127.0.0.4"}, {{0, 1}, {1, 1}},
       {{END, 0}, {AC, 1}}},
      {"battery low raises both", "1", "1", {"127.0.0.2"}, {{0, 2}}, {{LOW, 1}, {AC, 1}}},
      {"battery low switched off", "1", "0", {"127.0.0.2"}, {{0, 2}, {0, 0}, {0, 1}}, {{AC, 1}, {END, 0}, {AC, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ini("CRISISMANAGE", "IsAcFailed", c.isAc);
    Ini("CRISISMANAGE", "IsBatLow", c.isBatLow);
    Ini("CRISISMANAGE", "IsUpsTurnoff", "0");
    Adapters(c.adapters);
    Listener listener;
    Start();
    for (auto [index, flags] : c.events)
      ASSERT_TRUE(PostMessage(dlg_->Handle(), WM_UPS_POWER_EVENT, (WPARAM(index) << 16) | flags, 0));
    EXPECT_TRUE(wtest::SpinUntil([&] { return listener.Triggers().size() >= c.expected.size(); }));
    EXPECT_EQ(listener.Triggers(), c.expected);
    dlg_.reset();
  }
}

// The configuration socket alone: what it takes from the server and what it drops.
TEST_F(ClientWindow, ConfigureDatagramsTakenOnlyWhole) {
  // Counts the datagrams it has handled, so each case is over before the next begins.
  struct CountingSocket : CServSocket {
    ~CountingSocket() override { StopDispatch(); }
    void OnDataReceived(BYTE* const data, DWORD length, const char* peer, UINT port) override {
      CServSocket::OnDataReceived(data, length, peer, port);
      ++handled;
    }
    std::atomic<int> handled{0};
  };
  Listener listener;
  CountingSocket sock;
  ASSERT_NE(sock.CreateSocket(timing_.configPort, VXSOCK_UDP, 0), 0);
  sock.SetTarget("127.0.0.1", timing_.serverPort);
  ASSERT_TRUE(sock.OpenEngine(folder_.File("WattloreSEClient.ini"), nullptr));
  auto configure = [](int acDelay, WORD command = NET_CMD_CONTROL, size_t cut = 0) {
    Bytes b(128);
    b.resize(BuildClientSettingsPdu(b.data(), b.size(), command, {1, acDelay, 3, 0, 1, 0, 0, 8}));
    if (cut) b.resize(cut);
    return b;
  };
  Bytes wrongMark = configure(5);
  wrongMark[0] = 0;
  const struct {
    const char* name;
    bool managed;
    Bytes data;
  } dropped[] = {
      {"not managed", false, configure(1)},
      {"104 bytes", true, configure(2, NET_CMD_CONTROL, CLIENT_SETTINGS_MIN_LEN - 1)},
      {"a report", true, configure(3, NET_CMD_QUERY_DATA)},
      {"wrong mark", true, wrongMark},
  };
  for (const auto& d : dropped) {
    sock.SetManaged(d.managed);
    const int before = sock.handled;
    ASSERT_TRUE(SendFrom("127.0.0.1", d.data, uint16_t(timing_.configPort))) << d.name;
    ASSERT_TRUE(wtest::WaitFor([&] { return sock.handled == before + 1; })) << d.name;
  }
  sock.SetManaged(true);
  ASSERT_TRUE(SendFrom("127.0.0.1", configure(99, NET_CMD_CONTROL, CLIENT_SETTINGS_MIN_LEN), uint16_t(timing_.configPort)));
  ASSERT_TRUE(wtest::WaitFor([&] { return listener.Saw(MSGID_CRISIS_AC_DELAY, 99); }));
  for (long v : {1, 2, 3, 5}) EXPECT_FALSE(listener.Saw(MSGID_CRISIS_AC_DELAY, v)) << v;
  EXPECT_TRUE(listener.Saw(MSGID_CRISIS_MANAGED, 1));
  sock.Close();
}

TEST_F(ClientWindow, ProgramStart) {
  {
    CClientApp first, second;
    auto dlg = first.Start(timing_);
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(second.Start(timing_), nullptr);  // silently
    EXPECT_TRUE(prompt_.Boxes().empty());
  }
  auto service = vxp::NamedObject::Create(SERVICE_INSTANCE_MARK, 128);
  CClientApp app;
  EXPECT_EQ(app.Start(timing_), nullptr);
  ASSERT_EQ(prompt_.Boxes().size(), 1u);
  EXPECT_NE(prompt_.Boxes()[0].text.find("service runs on this computer"), std::string::npos);
}

}  // namespace
