// A program folder with the suite's database holding one diagram device type (20) and
// its device 7, the monitor channel with the service's engine on it, and the display
// control libraries registered, so the pages get their real controls.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ControlKit/ControlRegistry.h"
#include "ControlLibraries.h"
#include "Pages.h"
#include "PlugDlg.h"
#include "VxLMsg.h"
#include "VxSettings/RegSetting.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"

namespace diagtest {

inline constexpr int kType = 20;
inline constexpr int kDev = 7;

inline UINT Id(int dev, UINT kind, UINT code) { return VxMakeDataID(dev, kind, code); }
inline CVxkData Long(UINT code, long v, UINT kind = 6, int dev = kDev) { return CVxkData(v, Id(dev, kind, code)); }
inline CVxkData Short(UINT code, short v, UINT kind = 6, int dev = kDev) { return CVxkData(v, Id(dev, kind, code)); }

// The presence words that mark `codes` present, as the adapter sends them.
inline std::vector<CVxkData> Presence(const std::vector<int>& codes, int dev = kDev) {
  std::map<int, DWORD> words;
  for (int n : codes) {
    const int b = (n >= 1 && n <= 32767) ? n - 1 : n;
    words[b / 32] |= 1u << (b % 32);
  }
  std::vector<CVxkData> out;
  for (auto [w, v] : words) out.emplace_back(static_cast<long>(static_cast<int32_t>(v)), Id(dev, 6, 29441 + w));
  return out;
}

inline const char* kDiagramRows =
    "INSERT INTO t_ambrel_type (ab_t_id, ab_t_name, ab_t_enable, ab_t_dllname) VALUES (20, '图形 UPS', 1, "
    "'Wtx_PemticPW');"
    "UPDATE t_area SET a_name='一号机房' WHERE a_id=3001;"
    "INSERT INTO t_ambrel (ab_id, ab_name, ab_code, ab_t_id, a_id, ab_ip, ab_mac, ab_port, ab_clock, ab_pwd,"
    " ab_savetime, ab_enable, ab_memo, ab_dischargetime, ab_measurement) VALUES"
    " (7, '主机房 UPS-C', 107, 20, 3001, '127.0.0.17', '00-11-22-33-44-07', 7001, 10, 'verify03', 5, 1,"
    " '二楼配电间，2024 年更换电池', 12.75, 20);"
    "INSERT INTO t_listshowtype (ls_id, ab_t_id, ls_name, ls_type) VALUES"
    " (2001, 20, '输入', 1), (2002, 20, '告警', 2), (2003, 20, '额定值', 4);"
    "INSERT INTO t_param (p_index, p_id, p_cmdup, ab_t_id, ls_type, p_fielddesc, p_unit, p_memo, p_adjustk,"
    " p_listshow) VALUES"
    " (9001, 5165, 6, 20, 1, '输入频率', 'Hz', '', 0.01, 1),"
    " (9002, 5166, 6, 20, 1, '输入电压 1', 'V', 'A 相', 0.1, 1),"
    " (9003, 5167, 6, 20, 1, '输入电压 2', 'V', 'B 相', 0.1, 1),"
    " (9004, 5157, 6, 20, 1, '旁路电压', 'V', '', 0.1, 1),"
    " (9005, 5154, 6, 20, 1, '电池容量', '%', '', 0.1, 1),"
    " (9006, 5155, 6, 20, 1, '电池电压', 'V', '', 0.1, 1),"
    " (9007, 5174, 6, 20, 1, '输出电压', 'V', '', 0.1, 1),"
    " (9008, 5169, 6, 20, 1, '输出负载', '%', '', 1, 1),"
    " (9009, 5169, 5, 20, 1, '额定负载', '%', '', 9, 0),"
    " (9010, 5189, 6, 20, 1, '旁路电流 2', 'A', '', 0.5, 1),"
    " (9011, 5190, 6, 20, 1, '旁路电流 3', 'A', '', 2, 1),"
    " (9012, 127, 6, 20, 1, '环境温度 1', '℃', '', 0.1, 0),"
    " (9013, 37892, 6, 20, 2, '电池故障', '', '', 1, 1),"
    " (9014, 38144, 6, 20, 2, '充电状态', '', '', 1, 1),"
    " (9015, 4, 5, 20, 4, '额定电压', 'V', '', 1, 1),"
    " (9016, 5166, 5, 20, 1, '额定输入电压', 'V', '', 1, 1),"
    " (9017, 6, 6, 20, 9, '没有分组', 'V', '', 1, 1),"
    " (9018, 5166, 6, -1, 1, '所有类型', 'V', '', 7, 1);"
    "INSERT INTO t_status (ab_t_id, p_id, s_value1, s_mask, s_name, s_level) VALUES"
    " (20, 37892, 1, 5, '故障', 2), (20, 37892, 0, 5, '正常', 0),"
    " (20, 38144, 2.5, 5, '半充', 0), (20, 38144, 1, 2, '充电', 2)";

class DiagramTest : public wtest::ProgramFolderTest {
 protected:
  void TearDown() override {
    plug.reset();
    service.reset();
  }
  // The folder's settings, the channel and the pipe library.
  void Prepare(const wtest::TestDatabase& server, const std::string& dbName) {
    folder_.WriteFile("WattloreSE.ini", "[DATABASE]\r\nDB_NAME=" + dbName + "\r\nDB_HOST=" + server.Server() +
                                            "\r\nDB_USER=" + server.user + "\r\nDB_PASS=" + server.password + "\r\n");
    ASSERT_TRUE(InstallControlLibraries(CONTROL_MODULES, folder_.Path()));
    CRegSetting reg;
    service = std::make_unique<CVxLMsg>();
    ASSERT_EQ(service->InitEngine(reg.GetClientMsgName().c_str(), {}, nullptr, 0, reg.GetChannelSize(), 128), 1);
  }
  // An initialised container in `view`, showing device 7 on `nView`.
  void Open(int nView = 1) {
    view.resize(1000, 664);
    plug = std::make_unique<WtxPemtic::CPlugDlg>(&view);
    ASSERT_TRUE(plug->Init(&view, kType));
    plug->MoveWindow(QRect(0, 0, 1000, 640));
    view.show();
    plug->Show(0, kDev, nView, 5);
  }
  void Feed(const std::vector<CVxkData>& items) {
    for (const CVxkData& d : items) plug->OnData(d);
  }

  wtest::AnsweringPrompt prompt;
  std::unique_ptr<CVxLMsg> service;
  QWidget view;
  std::unique_ptr<WtxPemtic::CPlugDlg> plug;
};

#define DIAGRAM_DATABASE(server, db)                                         \
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures); \
  ASSERT_EQ(db.Execute(diagtest::kDiagramRows), "")

}  // namespace diagtest
