#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <chrono>
#include <clocale>
#include <cstring>
#include <functional>

#include "ContainerMaker.h"
#include "FakeDevices.h"
#include "PortProbeDlg.h"
#include "ProbeTestSupport.h"
#include "VxGUI/WindowBridge.h"
#include "VxPlatform/Profile.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using namespace probe;

std::string Hex(const uint8_t* key) {
  char out[33];
  for (int i = 0; i < 16; ++i) std::snprintf(out + 2 * i, 3, "%02X", key[i]);
  return out;
}

// Runs Qt's loop (which pumps the window's messages) until `cond` holds; the limit is
// an upper bound only.
bool RunUntil(const std::function<bool()>& cond) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class ProbeWindow : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    // No test reads or contacts the default device address.
    Ini("PROBECOM_CONFIG", "IPADDR", "127.0.0.2");
  }
  void Ini(const char* section, const char* key, const std::string& value) {
    ASSERT_TRUE(vxp::ini::WriteString(folder_.File("ProbeCom.ini"), section, key, value));
  }
  std::string IniValue(const char* key) {
    return vxp::ini::ReadString(folder_.File("ProbeCom.ini"), "PROBECOM_CONFIG", key, "<none>");
  }
  void WriteKeys() {
    folder_.WriteFile(kProbeKeysFile, "[KEYS]\nFrameKey=" + Hex(probetest::kFrameKey) +
                                          "\nContainerKey=" + Hex(probetest::kContainerKey) + "\n");
    chmod(folder_.File(kProbeKeysFile).c_str(), 0600);
  }
  std::string WriteContainer(uint32_t revision = 700) {
    const auto file = probetest::MakeContainer(probetest::MakeImage(4396, 0, revision));
    folder_.WriteFile("AP_V575.bin", std::string(file.begin(), file.end()));
    return folder_.File("AP_V575.bin");
  }
  std::unique_ptr<CPortProbeDlg> Window() {
    CPortProbeDlg::Environment env;
    env.engine.timings.networkBootWaitMs = 0;
    env.engine.timings.replyWaitMs = 200;
    return std::make_unique<CPortProbeDlg>(env);
  }
  template <class W>
  static W* Find(CPortProbeDlg& dlg, int id) {
    return dlg.findChild<W*>(QString::number(id));
  }
  static void Select(QComboBox* list, const QString& text) {
    const int i = list->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    list->setCurrentIndex(i);
  }
  static void Report(CPortProbeDlg& dlg, uint32_t kind, uint32_t value, uint32_t value2 = 0,
                     const char* text = nullptr) {
    ProbeCmdRecord r {};
    r.command = PROBE_CMD_UPDATE;
    r.reportKind = kind;
    r.reportValue = value;
    r.reportValue2 = value2;
    r.reportData2 = text;
    std::strcpy(r.path, "/opt/wattlore/AP_V575.bin");
    r.pathLength = 26;
    SendMessage(dlg.Handle(), WM_PROBE_REPORT, reinterpret_cast<WPARAM>(&r), reinterpret_cast<LPARAM>(&r));
  }
  // One update against the fake on UDP; true when it ended and the engine is gone.
  bool RunUpdate(CPortProbeDlg& dlg, probetest::UdpBootLoader& device) {
    Ini("PROBECOM_CONFIG", "NETPORT", std::to_string(device.Port()));
    dlg.OnExec();
    return dlg.HasEngine() && RunUntil([&] { return !dlg.HasEngine(); });
  }
  wtest::AnsweringPrompt prompt_;
};

TEST_F(ProbeWindow, AFreshIniGivesTheDefaults) {
  auto dlg = Window();
  auto& d = *dlg;
  EXPECT_EQ(Find<QComboBox>(d, 1011)->currentText(), "Network");
  EXPECT_EQ(Find<QComboBox>(d, 1011)->currentData().toInt(), kLinkNetwork);
  EXPECT_EQ(Find<QComboBox>(d, 1012)->currentText(), "115200");
  EXPECT_EQ(Find<QComboBox>(d, 1012)->currentData().toInt(), 115200);
  EXPECT_EQ(Find<QComboBox>(d, 1014)->currentText(), "Update Firmware");
  EXPECT_EQ(Find<QComboBox>(d, 1014)->count(), 2);
  EXPECT_EQ(Find<QComboBox>(d, 1014)->itemData(0).toInt(), 2);
  EXPECT_EQ(Find<QComboBox>(d, 1014)->itemData(1).toInt(), 4);
  EXPECT_EQ(Find<QComboBox>(d, 1011)->itemText(1), "USB");
  EXPECT_EQ(Find<QComboBox>(d, 1011)->itemData(1).toInt(), kLinkUsb);
  EXPECT_EQ(Find<QLineEdit>(d, 1015)->text(), "00:00:00:00:00:00");
  EXPECT_FALSE(Find<QCheckBox>(d, 1016)->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(d, 1017)->isChecked());
  EXPECT_FALSE(Find<QPushButton>(d, 1)->isHidden());
  EXPECT_TRUE(Find<QPushButton>(d, 2)->isHidden());
  EXPECT_TRUE(d.windowTitle().startsWith("PortProbe-"));
  EXPECT_TRUE(d.windowTitle().endsWith("-$Rev: 575 $"));
  EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
  // The menu's commands by id: the languages, and the about item in Help.
  std::vector<std::pair<int, QString>> commands;
  for (QAction* menu : d.findChild<QMenuBar*>("131")->actions())
    for (QAction* a : menu->menu()->actions()) commands.push_back({a->data().toInt(), menu->text() + "/" + a->text()});
  EXPECT_EQ(commands, (std::vector<std::pair<int, QString>> {{32775, "Language/English"},
                                                             {32773, "Language/Chinese"},
                                                             {16, QString::fromUtf8("Help/关于 PortProbe(&A)...")}}));
}

TEST_F(ProbeWindow, StoredIndexesOutsideTheListsGiveTheirFirstEntries) {
  const struct {
    const char *operation, *link, *baud;
    const char *wantOperation, *wantLink, *wantBaud;
  } cases[] = {
      {"5", "0", "7", "Update Firmware", "Network", "115200"},
      {"2", "99", "8", "Update Firmware", "Network", "1200"},
      {"1", "1", "3", "ISP Firmware", "USB", "9600"},
      {"-1", "-4", "-1", "Update Firmware", "Network", "1200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    Ini("PROBECOM_CONFIG", "SETTINGCMDINDEX", c.operation);
    Ini("PROBECOM_CONFIG", "COMMUNICATION_SERIAL_PORT", c.link);
    Ini("PROBECOM_CONFIG", "COMMUNICATION_BAUD", c.baud);
    auto dlg = Window();
    EXPECT_EQ(Find<QComboBox>(*dlg, 1014)->currentText(), c.wantOperation);
    EXPECT_EQ(Find<QComboBox>(*dlg, 1011)->currentText(), c.wantLink);
    EXPECT_EQ(Find<QComboBox>(*dlg, 1012)->currentText(), c.wantBaud);
  }
}

TEST_F(ProbeWindow, TheNetworkLinkHidesTheMacStep) {
  auto dlg = Window();
  auto* link = Find<QComboBox>(*dlg, 1011);
  EXPECT_TRUE(Find<QCheckBox>(*dlg, 1016)->isHidden());
  EXPECT_TRUE(Find<QLineEdit>(*dlg, 1015)->isHidden());
  Select(link, "USB");
  EXPECT_FALSE(Find<QCheckBox>(*dlg, 1016)->isHidden());
  EXPECT_FALSE(Find<QLineEdit>(*dlg, 1015)->isHidden());
  Select(link, "Network");
  EXPECT_TRUE(Find<QCheckBox>(*dlg, 1016)->isHidden());
}

TEST_F(ProbeWindow, AWrittenMacCountsUpAndIsSaved) {
  Ini("PROBECOM_CONFIG", "MACADDR", "1A2B3C4DFF");
  auto dlg = Window();
  EXPECT_EQ(Find<QLineEdit>(*dlg, 1015)->text(), "00:1A:2B:3C:4D:FF");
  Report(*dlg, PROBE_REPORT_MAC, 0);  // failed: no count
  EXPECT_EQ(Find<QLineEdit>(*dlg, 1015)->text(), "00:1A:2B:3C:4D:FF");
  Report(*dlg, PROBE_REPORT_MAC, 1);
  EXPECT_EQ(Find<QLineEdit>(*dlg, 1015)->text(), "00:1A:2B:3C:4E:00");
  bool finished = false;
  QObject::connect(dlg.get(), &QDialog::finished, [&] { finished = true; });
  dlg->OnOK();
  EXPECT_TRUE(finished);
  EXPECT_EQ(IniValue("MACADDR"), "1A2B3C4E00");
  EXPECT_EQ(IniValue("IPADDR"), "127.0.0.2");
  EXPECT_EQ(IniValue("COMMUNICATION_BAUD"), "7");
  EXPECT_EQ(IniValue("SETMAC"), "0");
  EXPECT_EQ(vxp::ini::ReadString(folder_.File("ProbeCom.ini"), "Language", "LocalLang", ""), "English");
}

TEST_F(ProbeWindow, EscapeClosesWithoutSaving) {
  auto dlg = Window();
  Find<QCheckBox>(*dlg, 1017)->setChecked(true);
  dlg->reject();
  EXPECT_EQ(IniValue("SETDATETIME"), "<none>");
}

TEST_F(ProbeWindow, ACloseRequestIsIgnored) {
  auto dlg = Window();
  bool finished = false;
  QObject::connect(dlg.get(), &QDialog::finished, [&] { finished = true; });
  EXPECT_FALSE(dlg->close());
  EXPECT_FALSE(finished);
}

TEST_F(ProbeWindow, AnUnwritableIniKeepsTheWindowOpen) {
  auto dlg = Window();
  unlink(folder_.File("ProbeCom.ini").c_str());
  mkdir(folder_.File("ProbeCom.ini").c_str(), 0755);  // a folder in its place
  bool finished = false;
  QObject::connect(dlg.get(), &QDialog::finished, [&] { finished = true; });
  dlg->OnOK();
  EXPECT_FALSE(finished);
  ASSERT_EQ(prompt_.Boxes().size(), 1u);
  EXPECT_NE(prompt_.Boxes()[0].text.find(folder_.File("ProbeCom.ini")), std::string::npos);
  rmdir(folder_.File("ProbeCom.ini").c_str());
}

TEST_F(ProbeWindow, ReportsBecomeLogTexts) {
  auto dlg = Window();
  const struct {
    uint32_t kind, value, value2;
    const char* data;
    std::string want;
  } cases[] = {
      {0, 0, 2500, nullptr, "Update firmware sucess used 2.500 second update file:\r\n[/opt/wattlore/AP_V575.bin]\r\n"},
      {0, 1, 10, nullptr, "Errcode:1-0X1-[Open file fail]"},
      {0, 3, 10, nullptr, "Errcode:3-0X3-[File format error]"},
      {0, 4, 10, nullptr, "Errcode:4-0X4-[Dev not reply or Key error]"},
      {0, 6, 10, nullptr, "Errcode:6-0X6-[Dev reply error]"},
      {0, 9, 10, nullptr, "Errcode:9-0X9-[Undefine ErrCode] Used 0.010 Second"},
      {2, 0, 0, "VxBoot $Rev: 600 $ APPROM:$Rev: 1234 $-VxEXV:1F",
       "ISP firmware version:[VxBoot $Rev: 600 $ ]\r\nAPP firmware version:[$Rev: 1234 $-VxEXV:1F]\r\n"},
      {2, 0, 0, "VxBoot $Rev: 600 $", "ISP firmware version:[VxBoot $Rev: 600 $]\r\n"},
      {257, 600, 0, nullptr, "HWVersion:600 Same as Updatefile!\r\n"},
      {1, 0, 9, nullptr, ""},
      {300, 1, 1, nullptr, ""},
  };
  for (const auto& c : cases) {
    ProbeCmdRecord r {};
    r.command = PROBE_CMD_UPDATE;
    r.reportKind = c.kind;
    r.reportValue = c.value;
    r.reportValue2 = c.value2;
    r.reportData2 = c.data;
    std::strcpy(r.path, "/opt/wattlore/AP_V575.bin");
    r.pathLength = 26;
    const std::string text = dlg->FormatReport(r);
    if (c.want.empty())
      EXPECT_EQ(text, "") << c.kind;
    else
      EXPECT_NE(text.find(c.want), std::string::npos) << text;
  }
  EXPECT_EQ(Find<QProgressBar>(*dlg, 1010)->maximum(), 9);
}

TEST_F(ProbeWindow, TheNewestLogEntryIsFirst) {
  auto dlg = Window();
  dlg->OnCls();
  dlg->AppendLog("one\r\n");
  dlg->AppendLog("two\r\n");
  const std::string log = dlg->LogText();
  ASSERT_LT(log.find("two"), log.find("one"));
  EXPECT_EQ(log.rfind("***************************[", 0), 0u);
  EXPECT_NE(log.find("]***************************\r\ntwo\r\n***"), std::string::npos);
  dlg->OnCls();
  EXPECT_EQ(dlg->LogText(), "");
}

TEST_F(ProbeWindow, KeepComboItemsKeepsTheSelectedIndexes) {
  const struct {
    const char* text;
    int items;
    std::vector<int> kept;
  } cases[] = {
      {"2,4", 5, {2, 4}},
      {"0-2", 5, {0, 1, 2}},
      {"1-3,0", 6, {0, 1, 2, 3}},
      {"200", 5, {}},
      {"", 3, {}},
      {"126-200", 130, {126, 127, 128, 129}},  // above 127 nothing is selected or removed
  };
  for (const auto& c : cases) {
    QComboBox list;
    for (int i = 0; i < c.items; ++i) list.addItem(QString("item %1").arg(i));
    CPortProbeDlg::KeepComboItems(&list, c.text);
    std::vector<int> kept;
    for (int i = 0; i < list.count(); ++i) {
      kept.push_back(list.itemData(i).toInt());
      EXPECT_EQ(list.itemText(i), QString("item %1").arg(kept.back()));
    }
    EXPECT_EQ(kept, c.kept) << c.text;
  }
}

TEST_F(ProbeWindow, ADropTakesTheFirstExistingFile) {
  folder_.WriteFile("second.bin", "x");
  folder_.WriteFile("third.bin", "y");
  mkdir(folder_.File("folder.bin").c_str(), 0755);
  auto dlg = Window();
  auto* edit = Find<CDragFileEdit>(*dlg, 1006);
  ASSERT_NE(edit, nullptr);
  probetest::TraceLines trace;
  auto name = [&](const char* n) { return QString::fromStdString(folder_.File(n)); };
  EXPECT_TRUE(edit->OnDropFiles({name("missing.bin"), name("folder.bin"), name("second.bin"), name("third.bin")}));
  EXPECT_EQ(edit->text().toStdString(), folder_.File("second.bin"));
  EXPECT_TRUE(trace.Has(10, "OnDropFiles-->[" + folder_.File("second.bin") + "]\r\n"));
  rmdir(folder_.File("folder.bin").c_str());
}

TEST_F(ProbeWindow, RefusedKeyOrLoaderFilesStartNothing) {
  const struct {
    const char* operation;
    bool keys;
    const char* want;
  } cases[] = {
      {"Update Firmware", false, "Key file error!\r\n"},
      {"ISP Firmware", true, "Loader file error!\r\nCouldn't locate driver binary"},
  };
  for (const auto& c : cases) {
    if (c.keys) WriteKeys();
    Ini("PROBECOM_CONFIG", "SETTINGPARAMSTRING", WriteContainer());
    auto dlg = Window();
    Select(Find<QComboBox>(*dlg, 1014), c.operation);
    dlg->OnExec();
    EXPECT_FALSE(dlg->HasEngine());
    EXPECT_TRUE(Find<QPushButton>(*dlg, 1008)->isEnabled());
    EXPECT_NE(dlg->LogText().find(c.want), std::string::npos) << dlg->LogText();
  }
}

TEST_F(ProbeWindow, AnUnreadablePathOffersTheFileDialog) {
  WriteKeys();
  auto dlg = Window();
  Find<QLineEdit>(*dlg, 1006)->setText(QString::fromStdString(folder_.File("gone.bin")));
  prompt_.AnswerFile(std::nullopt);  // cancelled: nothing happens
  dlg->OnExec();
  EXPECT_FALSE(dlg->HasEngine());
  EXPECT_TRUE(Find<QPushButton>(*dlg, 1008)->isEnabled());
}

TEST_F(ProbeWindow, AnUpdateOverTheNetworkIsLogged) {
  WriteKeys();
  probetest::UdpBootLoader device;
  Ini("PROBECOM_CONFIG", "NETPORT", std::to_string(device.Port()));
  Ini("PROBECOM_CONFIG", "SETTINGPARAMSTRING", WriteContainer());
  Ini("PROBECOM_CONFIG", "SETDATETIME", "1");
  auto dlg = Window();
  dlg->OnCls();
  dlg->OnExec();
  ASSERT_TRUE(dlg->HasEngine());
  EXPECT_FALSE(Find<QPushButton>(*dlg, 1008)->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(*dlg, 1)->isEnabled());
  ASSERT_TRUE(RunUntil([&] { return !dlg->HasEngine(); }));
  EXPECT_TRUE(Find<QPushButton>(*dlg, 1008)->isEnabled());
  const std::string log = dlg->LogText();
  EXPECT_NE(log.find("Update firmware sucess used"), std::string::npos) << log;
  EXPECT_NE(log.find("[" + folder_.File("AP_V575.bin") + "]"), std::string::npos);
  EXPECT_NE(log.find("APP firmware version:[$Rev: 1234 $-VxEXV:1F]"), std::string::npos);
  EXPECT_LT(log.find("sucess"), log.find("ISP firmware version"));  // newest first
  const auto ids = device.device.Ids();
  EXPECT_EQ(ids.back(), PROBE_CMD_FINISH);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), PROBE_CMD_WRITE_MEMORY), 1);  // the clock, asked by the box
  dlg->setWindowTitle("PortProbe-Dec 27 2026 19:30:00-$Rev: 575 $");  // a stable title for the picture
  EXPECT_TRUE(wtest::SaveScreenshot(*dlg, "PortProbe"));
}

TEST_F(ProbeWindow, AMacWithFiveGroupsIsLoggedAndTheUpdateRuns) {
  WriteKeys();
  probetest::SerialBootLoader device;
  folder_.WriteFile("WattloreSE.ini", "[COMPORTS]\nCOM4=" + device.Path() + "\n");
  Ini("PROBECOM_CONFIG", "SETTINGPARAMSTRING", WriteContainer());
  Ini("PROBECOM_CONFIG", "SETMAC", "1");
  auto dlg = Window();
  Select(Find<QComboBox>(*dlg, 1011), "COM4");
  Find<QLineEdit>(*dlg, 1015)->setText("00:1A:2B:3C:4D");
  dlg->OnExec();
  EXPECT_NE(dlg->LogText().find("MAC format error!\r\n"), std::string::npos);
  ASSERT_TRUE(dlg->HasEngine());
  ASSERT_TRUE(RunUntil([&] { return !dlg->HasEngine(); }));
  EXPECT_NE(dlg->LogText().find("Update firmware sucess"), std::string::npos);
  const auto ids = device.device.Ids();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), PROBE_CMD_AFTER_MAC), 0);
  EXPECT_EQ(Find<QLineEdit>(*dlg, 1015)->text(), "00:1A:2B:3C:4D");
}

TEST_F(ProbeWindow, AFailedLinkOpeningIsLogged) {
  WriteKeys();
  Ini("PROBECOM_CONFIG", "SETTINGPARAMSTRING", WriteContainer());
  probetest::PtyDevice pty;
  folder_.WriteFile("WattloreSE.ini", "[COMPORTS]\nCOM4=" + pty.Path() + "\n");
  CJexCom holder;  // the port is taken
  ASSERT_EQ(holder.Initialize(4, 9600, 0), 1);
  auto dlg = Window();
  Select(Find<QComboBox>(*dlg, 1011), "COM4");
  dlg->OnExec();
  EXPECT_FALSE(dlg->HasEngine());
  EXPECT_NE(dlg->LogText().find("Open Dev:COM4 fail!\r\n"), std::string::npos);
}

TEST_F(ProbeWindow, ChineseTextsComeFromTheLanguageFile) {
  const std::pair<const char*, const char*> pairs[] = {
      {"Language", "语言"}, {"English", "英文"}, {"Chinese", "中文"}, {"Update Datetime", "更新时间"},
      {"EXEC", "执行"}, {"EXIT", "退出"}, {"CLS", "清除"}, {"BAUD:", "波特率:"}, {"COM:", "端口:"},
      {"PARAM:", "参数:"}, {"SET MAC", "设置MAC"}, {"Help", "帮助"},
      {"Update firmware sucess used %.3f second update file:\r\n[%s]\r\n",
       "升级固件成功,用时%.3f秒 升级文件:\r\n[%s]\r\n"},
      {"ISP firmware version:[%s]\r\n", "引导程序版本:[%s]\r\n"},
      {"APP firmware version:[%s]\r\n", "应用程序版本:[%s]\r\n"},
      {"HWVersion:%u Same as Updatefile!\r\n", "硬件版本:%s 与升级文件相同!\r\n"},
  };
  std::string lng;
  for (const auto& [from, to] : pairs) lng += std::string("|") + from + "||" + to + "|\n";
  folder_.WriteFile("SimplifiedChinese.lng", lng);
  auto dlg = Window();
  QAction* chinese = nullptr;
  for (QAction* menu : dlg->findChild<QMenuBar*>("131")->actions())
    for (QAction* a : menu->menu()->actions())
      if (a->data().toInt() == CPortProbeDlg::ID_LANGUAGE_CHINESE) chinese = a;
  ASSERT_NE(chinese, nullptr);
  chinese->trigger();
  EXPECT_EQ(Find<QPushButton>(*dlg, 1008)->text(), "执行");
  EXPECT_EQ(Find<QComboBox>(*dlg, 1014)->currentText(), "Update Firmware");  // lists keep their texts
  EXPECT_EQ(chinese->text(), "中文");
  dlg->OnCls();
  Report(*dlg, PROBE_REPORT_VERSION, 0, 0, "VxBoot $Rev: 600 $ APPROM:$Rev: 1234 $-VxEXV:1F");
  Report(*dlg, PROBE_REPORT_DONE, 0, 2730);
  Report(*dlg, PROBE_REPORT_SAME_VERSION, 600);
  const std::string log = dlg->LogText();
  EXPECT_NE(log.find("升级固件成功,用时2.730秒"), std::string::npos) << log;
  // A translation asking for other arguments is not used.
  EXPECT_NE(log.find("HWVersion:600 Same as Updatefile!"), std::string::npos);
  RunUntil([&] { return true; });
  dlg->setWindowTitle("PortProbe-Dec 27 2026 19:30:00-$Rev: 575 $");
  EXPECT_TRUE(wtest::SaveScreenshot(*dlg, "PortProbe-Chinese"));
}

TEST_F(ProbeWindow, TheAboutBox) {
  CAboutDlg about;
  EXPECT_EQ(about.windowTitle(), "About PortProbe");
  EXPECT_NE(about.findChild<QPushButton*>("1"), nullptr);
  EXPECT_TRUE(wtest::SaveScreenshot(about, "PortProbe-About"));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  std::setlocale(LC_NUMERIC, "C");
  vxgui::InstallMessagePump();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
