// The battery window against the suite's database and the monitor channel: a program
// folder whose WattloreSE.ini names the test database, and a publisher on the channel
// the window's client reads.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VxLMsg.h"
#include "VxSettings/RegSetting.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/TestSupport.h"

namespace WtxBattery {

class BatteryChannelTest : public wtest::ProgramFolderTest {
 protected:
  bool Prepare(const wtest::TestDatabase& server, const std::string& dbName) {
    folder_.WriteFile("WattloreSE.ini", "[DATABASE]\r\nDB_NAME=" + dbName + "\r\nDB_HOST=" + server.Server() +
                                            "\r\nDB_USER=" + server.user + "\r\nDB_PASS=" + server.password + "\r\n");
    CRegSetting reg;
    publisher = std::make_unique<CVxLMsg>();
    return publisher->InitEngine(reg.GetClientMsgName().c_str(), {}, nullptr, 0, reg.GetChannelSize(), 128) == 1;
  }
  void TearDown() override { publisher.reset(); }
  void Send(const std::vector<CVxkData>& items) {
    CVxkDataGroup g;
    for (const CVxkData& item : items) g.Add(item);
    ASSERT_EQ(publisher->SendMsg(g, 0), 1);
  }
  static CVxkData L(int dev, UINT kind, UINT code, long v) { return CVxkData(v, VxMakeDataID(dev, kind, code)); }
  // The presence words of a bank whose every cell reading and flag of cells 1..128 is
  // present, with the signal board.
  static std::vector<CVxkData> CellPresence(int dev) {
    std::vector<CVxkData> words;
    const long all = static_cast<long>(0xFFFFFFFFu);
    words.push_back(L(dev, 6, 29441, all));
    for (int w = 4; w <= 37; ++w) words.push_back(L(dev, 6, static_cast<UINT>(29441 + w), all));
    for (int w = 1028; w <= 1059; ++w) words.push_back(L(dev, 6, static_cast<UINT>(29441 + w), all));
    words.push_back(L(dev, 6, 29441 + 1148, static_cast<long>(0x80000000u)));
    return words;
  }
  // Flag `d` of cell `c`: 0 current failure, 2 voltage low, 4 bad, 5 offline (0: online),
  // 6 discharging.
  static CVxkData CellFlag(int dev, int c, int d, short v) {
    const UINT base = static_cast<UINT>(32896 + 128 * ((c - 1) / 16) + 8 * ((c - 1) % 16));
    return CVxkData(v, VxMakeDataID(dev, 6, base + static_cast<UINT>(d)));
  }

  wtest::AnsweringPrompt prompt;
  std::unique_ptr<CVxLMsg> publisher;
};

}  // namespace WtxBattery
