// Network messages to a UDP listener on loopback.
#include <gtest/gtest.h>

#include "VxNetMsg.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/UdpInbox.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using namespace std::string_literals;

class NetMsgTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    ASSERT_NE(inbox_.Port(), 0);
    port_ = inbox_.Port();
    Configure("[NetSend]\nHost=127.0.0.1\nPort=" + std::to_string(port_) + "\n");
  }
  void Configure(const std::string& ini) { folder_.WriteFile("WattloreSE.ini", ini); }
  std::vector<std::string> Received(size_t count) { return inbox_.Received(count); }

  wtest::UdpInbox inbox_;
  int port_ = 0;
  CVxNetMsg net_;
};

TEST_F(NetMsgTest, RecordToANamedHostEndsWithTwoZeros) {
  EXPECT_EQ(net_.SendMsg("SRV1", "UPS on battery", "PC7", 2), 2);
  const std::string record = "SRV1\0PC7\0UPS on battery\0\0"s;
  ASSERT_EQ(record.size(), 25u);
  EXPECT_EQ(Received(2), (std::vector<std::string>{record, record}));
}

TEST_F(NetMsgTest, RecordToEveryComputerNamesStar) {
  EXPECT_EQ(net_.SendMsg("SRV1", "UPS on battery", "", 1), 1);
  EXPECT_EQ(Received(1), std::vector<std::string>{"SRV1\0*\0UPS on battery\0"s});
  EXPECT_EQ(net_.SendMsg("SRV1", "UPS on battery", nullptr, 0), 0);
  EXPECT_TRUE(Received(0).empty());
}

TEST_F(NetMsgTest, LongTextIsCutToTheRecordWithoutSplittingACharacter) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "\xe7\x94\xb5";  // 600 bytes
  EXPECT_EQ(net_.SendMsg("SRV1", text.c_str(), "PC7", 1), 1);
  auto got = Received(1);
  ASSERT_EQ(got.size(), 1u);
  const std::string head = "SRV1\0PC7\0"s;
  ASSERT_LE(got[0].size(), CVxNetMsg::kMaxRecord);
  EXPECT_GT(got[0].size(), CVxNetMsg::kMaxRecord - 3);
  EXPECT_EQ(got[0].substr(0, head.size()), head);
  std::string cut = got[0].substr(head.size(), got[0].size() - head.size() - 2);
  EXPECT_EQ(cut.size() % 3, 0u);
  EXPECT_EQ(cut, text.substr(0, cut.size()));
  EXPECT_EQ(got[0].substr(got[0].size() - 2), "\0\0"s);
}

TEST_F(NetMsgTest, WithoutReceiverOrWithATooLongHostNothingIsSent) {
  std::string port = std::to_string(port_);
  const std::string settings[] = {"", "[NetSend]\nHost=127.0.0.1\n", "[NetSend]\nPort=" + port + "\n",
                                  "[NetSend]\nHost=127.0.0.1\nPort=0\n", "[NetSend]\nHost=127.0.0.1\nPort=70000\n"};
  for (const std::string& ini : settings) {
    Configure(ini);
    wtest::WatchCapture watch;
    EXPECT_EQ(net_.SendMsg("SRV1", "text", "PC7", 1), -1) << ini;
    EXPECT_TRUE(watch.Contains("[NetSend]")) << ini;
  }
  Configure("[NetSend]\nHost=127.0.0.1\nPort=" + port + "\n");
  EXPECT_EQ(net_.SendMsg("SRV1", "text", std::string(45, 'h').c_str(), 1), -1);
  EXPECT_EQ(net_.SendMsg("SRV1", "text", std::string(44, 'h').c_str(), 1), 1);
  EXPECT_EQ(Received(1).size(), 1u);
}

}  // namespace
