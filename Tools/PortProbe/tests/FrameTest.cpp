#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "ProbeFrame.h"
#include "ProbeTestSupport.h"
#include "VxDes/StandardDes.h"
#include "VxPlatform/Archive.h"

namespace {

using probe::CProbeFrames;
using probetest::MakeReply;
using probetest::TraceLines;

TEST(ProbeFrame, LayoutAndSizes) {
  struct Case {
    size_t dataLength;
    uint8_t flags;
    size_t frameLength;
  };
  const Case cases[] = {{0, 0, 15}, {24, 0, 39}, {40, 1, 55}, {4104, 1, 4119}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataLength);
    CProbeFrames f;
    probetest::SetKeys(f);
    f.m_dwSequence = 0x12345678;
    std::vector<uint8_t> data(c.dataLength);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    const uint8_t params[3] = {0x21, 0x32, 0x43};
    std::vector<uint8_t> frame(probe::kReplyBufferSize);
    ASSERT_EQ(f.BuildProbeFrame(frame.data(), frame.size(), c.flags, 3, params, data.data(), data.size()),
              c.frameLength);
    const size_t b = c.frameLength - 7;
    EXPECT_EQ(frame[0], 0x5A);
    EXPECT_EQ(frame[1], c.flags);
    EXPECT_EQ(ReadLE16(&frame[2]), b + 3);
    EXPECT_EQ(frame[6 + b], 0xA5);
    EXPECT_EQ(ReadLE16(&frame[4 + b]), probe::FrameChecksum(&frame[4], b / 2)) << "over the enciphered block";
    std::vector<uint8_t> block(frame.begin() + 4, frame.begin() + 4 + static_cast<long>(b));
    TripleDesDecrypt(block.data(), static_cast<int>(b), c.flags ? probetest::kUpdateKey : probetest::kFrameKey);
    EXPECT_EQ(block[0], 3);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 1, block.begin() + 4), std::vector<uint8_t>(params, params + 3));
    EXPECT_EQ(ReadLE32(&block[4]), 0x12345678u);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 8, block.begin() + 8 + static_cast<long>(c.dataLength)), data);
    for (size_t i = 8 + c.dataLength; i < b; ++i) EXPECT_EQ(block[i], 0) << i;
  }
  CProbeFrames f;
  uint8_t small[20];
  const uint8_t data[16] = {};
  EXPECT_EQ(f.BuildProbeFrame(small, sizeof small, 0, 0, nullptr, data, sizeof data), 0u) << "does not fit";
}

TEST(ProbeFrame, ChecksumIsTheXorOfLittleEndianWords) {
  const uint8_t words[] = {0x01, 0x02, 0x10, 0x20, 0xFF, 0x00};
  EXPECT_EQ(probe::FrameChecksum(words, 3), 0x0201 ^ 0x2010 ^ 0x00FF);
  EXPECT_EQ(probe::FrameChecksum(words, 0), 0);
}

TEST(ProbeFrame, CipherFollowsTheChoiceOrTheBootRevision) {
  struct Case {
    const char* name;
    probe::BlockCipher chosen;
    uint32_t bootRevision;
    bool tripleDes;
  };
  const Case cases[] = {
      {"none chosen, revision 562", nullptr, 562, false},
      {"none chosen, revision 563", nullptr, 563, true},
      {"none chosen, revision 0", nullptr, 0, false},
      {"DES chosen, revision 700", probe::DesEncipher, 700, false},
      {"triple DES chosen, revision 100", TripleDesEncrypt, 100, true},
  };
  uint8_t plain[16];
  for (int i = 0; i < 16; ++i) plain[i] = static_cast<uint8_t>(i * 17);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProbeFrames f;
    f.m_dwBootRevision = c.bootRevision;
    f.m_pEncipher = c.chosen;
    f.m_pDecipher = c.chosen == probe::DesEncipher ? probe::DesDecipher : c.chosen ? TripleDesDecrypt : nullptr;
    uint8_t got[16], want[16];
    std::memcpy(got, plain, 16);
    std::memcpy(want, plain, 16);
    f.EncipherBlock(got, 16, probetest::kUpdateKey);
    if (c.tripleDes)
      TripleDesEncrypt(want, 16, probetest::kUpdateKey);
    else
      DesEncryptEcb(want, 16, probetest::kUpdateKey);
    EXPECT_EQ(std::memcmp(got, want, 16), 0);
    f.DecipherBlock(got, 16, probetest::kUpdateKey);
    EXPECT_EQ(std::memcmp(got, plain, 16), 0);
  }
}

TEST(ProbeFrame, ReplyChecksInOrder) {
  auto good = [] { return MakeReply(1, 5, 0, 0xCAFE0001, {'V', '1', 0}); };
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    size_t received;  // 0: the whole frame
    int ok;
    const char* trace;
  };
  const Case cases[] = {
      {"good, enciphered", good, 0, 1, ""},
      {"good, sent without the flag", [] { return MakeReply(0, 5, 0, 0xCAFE0001); }, 0, 1, ""},
      {"L = 10 is refused before anything else",
       [&] {
         auto r = good();
         r[2] = 10;
         r[3] = 0;
         r.back() = 0;  // the end byte is wrong too: the length is named
         return r;
       },
       0, 0, "数据包长度错误\n"},
      {"L = 15 leaves half a cipher block",
       [&] {
         auto r = good();
         r[2] = 15;
         return r;
       },
       0, 0, "数据包长度错误\n"},
      {"L past the reply buffer",
       [&] {
         auto r = good();
         r[2] = 4147 & 0xFF;
         r[3] = 4147 >> 8;
         return r;
       },
       0, 0, "数据包长度错误\n"},
      {"L past what was received", good, 20, 0, "数据包长度错误\n"},
      {"bad end byte",
       [&] {
         auto r = good();
         r.back() = 0xA4;
         return r;
       },
       0, 0, "无效的结束标志\n"},
      {"bad checksum",
       [&] {
         auto r = good();
         r[6] ^= 0x40;
         return r;
       },
       0, 0, "数据校验错误\n"},
      {"another command's reply", [] { return MakeReply(1, 4, 0, 0xCAFE0001); }, 0, 0,
       "应答命令ID不匹配或者下位机执行错误命令ID:5 应答ID:4 应答结果:0\n"},
      {"device reports result 2", [] { return MakeReply(1, 5, 2, 0xCAFE0001); }, 0, 0,
       "应答命令ID不匹配或者下位机执行错误命令ID:5 应答ID:5 应答结果:2\n"},
      {"fewer than four bytes", good, 3, 0, "数据包长度错误\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceLines trace;
    CProbeFrames f;
    probetest::SetKeys(f);
    f.m_dwSequence = 7;
    std::vector<uint8_t> reply = c.make();
    const size_t received = c.received ? c.received : reply.size();
    reply.resize(probe::kReplyBufferSize);
    EXPECT_EQ(f.CheckReply(reply.data(), received, 5), c.ok);
    EXPECT_EQ(trace.First(0), c.trace);
    if (c.ok) {
      EXPECT_EQ(f.m_dwSequence, 0xCAFE0001u);
      EXPECT_TRUE(trace.Has(11, "应答顺序号:CAFE0001\n"));
      EXPECT_EQ(reply[4], 5) << "the block is left deciphered";
    } else {
      EXPECT_EQ(f.m_dwSequence, 7u);
    }
  }
}

// Random replies, whole and cut, never read outside the buffer (the sanitizers watch).
TEST(ProbeFrame, RandomRepliesAreSurvived) {
  std::mt19937 rng(20261227);
  CProbeFrames f;
  probetest::SetKeys(f);
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> reply(probe::kReplyBufferSize);
    const size_t received = rng() % (probe::kReplyBufferSize + 1);
    for (size_t i = 0; i < received; ++i) reply[i] = static_cast<uint8_t>(rng());
    if (round % 3 == 0 && received >= 4) {  // a plausible head, so the later checks run too
      const size_t l = 8 * (1 + rng() % 520) + 3;
      reply[0] = 0x5A;
      reply[2] = static_cast<uint8_t>(l);
      reply[3] = static_cast<uint8_t>(l >> 8);
    }
    accepted += f.CheckReply(reply.data(), received, static_cast<uint8_t>(rng() % 9));
  }
  EXPECT_EQ(accepted, 0) << "random bytes never pass the end byte and checksum together";
}

// A fake boot loader on 127.0.0.2; the probe's socket is bound to any address.
class ProbeNetLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(probe::CreateUdpSocket(probeSocket_, 0, AF_INET, SOCK_DGRAM, 0x24), 1);
    device_ = Bound("127.0.0.2");
    stranger_ = Bound("127.0.0.3");
    ASSERT_GE(device_, 0);
    ASSERT_GE(stranger_, 0);
    sockaddr_in a {};
    socklen_t n = sizeof a;
    getsockname(device_, reinterpret_cast<sockaddr*>(&a), &n);
    probetest::SetKeys(frames_);
    frames_.m_nLinkKind = probe::kLinkNetwork;
    frames_.m_hUdp = probeSocket_;
    frames_.m_link.address = a.sin_addr.s_addr;
    frames_.m_link.port = ntohs(a.sin_port);
    getsockname(probeSocket_, reinterpret_cast<sockaddr*>(&a), &n);
    probePort_ = ntohs(a.sin_port);
  }
  void TearDown() override {
    if (worker_.joinable()) worker_.join();
    for (int fd : {probeSocket_, device_, stranger_})
      if (fd >= 0) close(fd);
  }
  static int Bound(const char* ip) {
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr(ip);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(s);
      return -1;
    }
    return s;
  }
  void SendToProbe(int from, const std::vector<uint8_t>& bytes) {
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    to.sin_port = htons(probePort_);
    sendto(from, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  // The device answers its k-th request with answers(k) (any number of datagrams,
  // each from the device or the stranger) and records every request.
  void RunDevice(int requests, std::function<std::vector<std::pair<int, std::vector<uint8_t>>>(int)> answers) {
    worker_ = std::thread([this, requests, answers] {
      for (int k = 0; k < requests; ++k) {
        pollfd p {device_, POLLIN, 0};
        if (poll(&p, 1, 10000) != 1) return;
        std::vector<uint8_t> buf(8192);
        ssize_t n = recv(device_, buf.data(), buf.size(), 0);
        if (n < 0) return;
        buf.resize(static_cast<size_t>(n));
        requests_.push_back(buf);
        for (auto& [from, bytes] : answers(k)) SendToProbe(from, bytes);
      }
    });
  }

  int probeSocket_ = -1, device_ = -1, stranger_ = -1;
  uint16_t probePort_ = 0;
  CProbeFrames frames_;
  std::thread worker_;
  std::vector<std::vector<uint8_t>> requests_;
};

TEST_F(ProbeNetLink, DeviceErrorResendsTheIdenticalFrame) {
  RunDevice(2, [this](int k) {
    return std::vector<std::pair<int, std::vector<uint8_t>>> {{device_, MakeReply(1, 2, k == 0 ? 2 : 0, 0x500 + k)}};
  });
  std::vector<uint8_t> reply(probe::kReplyBufferSize);
  frames_.m_dwSequence = 0x44;
  const uint8_t params[3] = {1, 27, 0};
  EXPECT_EQ(frames_.SendProbeCmd(1, 2, params, nullptr, 0, reply.data(), 1000, 3), 1);
  worker_.join();
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[0], requests_[1]);
  EXPECT_EQ(frames_.m_dwSequence, 0x501u);
}

TEST_F(ProbeNetLink, StrangersAndBadSyncDoNotUseUpTheAttempt) {
  TraceLines trace;
  RunDevice(1, [this](int) {
    auto foreign = MakeReply(1, 4, 0, 0x999);
    return std::vector<std::pair<int, std::vector<uint8_t>>> {
        {stranger_, foreign}, {device_, {0x11, 0x22, 0x33}}, {device_, MakeReply(1, 4, 0, 0x600)}};
  });
  std::vector<uint8_t> reply(probe::kReplyBufferSize);
  EXPECT_EQ(frames_.SendProbeCmd(4, nullptr, nullptr, 0, reply.data()), 1);  // the table: one send suffices
  worker_.join();
  EXPECT_EQ(requests_.size(), 1u);
  EXPECT_EQ(frames_.m_dwSequence, 0x600u) << "not the stranger's 0x999";
  EXPECT_TRUE(trace.Has(0, "接收数据包同步头错误\n"));
}

TEST_F(ProbeNetLink, SilenceAndOversizedPacketsFailTheAttempt) {
  TraceLines trace;
  RunDevice(2, [this](int k) {
    std::vector<std::pair<int, std::vector<uint8_t>>> out;
    if (k == 0) out.push_back({device_, std::vector<uint8_t>(5000, 0x5A)});
    return out;
  });
  std::vector<uint8_t> reply(probe::kReplyBufferSize);
  EXPECT_EQ(frames_.SendProbeCmd(1, 4, nullptr, nullptr, 0, reply.data(), 100, 2), 0);
  worker_.join();
  EXPECT_EQ(requests_.size(), 2u);
  EXPECT_TRUE(trace.Has(0, "数据包长度错误\n"));
  EXPECT_TRUE(trace.Has(0, "网络没有应答数据返回!\n"));
  EXPECT_TRUE(trace.Has(11, "发送顺序号:00000000\n"));
}

TEST(ProbeCommands, TableOfTimeoutsAndTries) {
  struct Case {
    uint8_t id, flags;
    DWORD timeout;
    int tries;
  };
  const Case cases[] = {{0, 0, 500, 8}, {2, 1, 1000, 3}, {3, 1, 1000, 1}, {4, 1, 500, 3},
                        {5, 1, 500, 3}, {7, 1, 1000, 3}, {8, 1, 1000, 3}};
  for (const Case& c : cases) {
    const probe::ProbeCommand* p = probe::FindProbeCommand(c.id);
    ASSERT_NE(p, nullptr) << int(c.id);
    EXPECT_EQ(p->flags, c.flags);
    EXPECT_EQ(p->timeoutMs, c.timeout);
    EXPECT_EQ(p->tries, c.tries);
  }
  EXPECT_EQ(probe::FindProbeCommand(1), nullptr);
  EXPECT_EQ(probe::FindProbeCommand(6), nullptr);
}

}  // namespace
