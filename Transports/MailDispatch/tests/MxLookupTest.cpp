// The mail exchanger look-up against a scripted DNS server over TCP.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "MailDispatch.h"
#include "MxLookup.h"
#include "WattloreTesting/ScriptedPeer.h"
#include "WattloreTesting/TestSupport.h"

namespace {

const char* const kDnsAddress = "127.0.0.2";
const char* const kPrevious = "previous.test";

std::string U16(unsigned v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

std::string Wire(const std::string& dotted) {
  std::string out;
  size_t pos = 0;
  while (pos < dotted.size()) {
    size_t dot = dotted.find('.', pos);
    if (dot == std::string::npos) dot = dotted.size();
    out += static_cast<char>(dot - pos);
    out += dotted.substr(pos, dot - pos);
    pos = dot + 1;
  }
  return out + '\0';
}

std::string Header(unsigned answers, unsigned id = 0x4646, unsigned flags = 0x8180) {
  return U16(id) + U16(flags) + U16(1) + U16(answers) + U16(0) + U16(0);
}
const std::string kQuestion = Wire("example.test") + U16(15) + U16(1);

std::string Answer(const std::string& owner, unsigned type, const std::string& data) {
  return owner + U16(type) + U16(1) + std::string("\0\0\x0e\x10", 4) + U16(static_cast<unsigned>(data.size())) + data;
}
std::string Mx(unsigned preference, const std::string& exchangerWire) {
  return Answer(Wire("example.test"), 15, U16(preference) + exchangerWire);
}
std::string Reply(const std::vector<std::string>& answers, unsigned id = 0x4646, unsigned flags = 0x8180) {
  std::string r = Header(static_cast<unsigned>(answers.size()), id, flags) + kQuestion;
  for (const std::string& a : answers) r += a;
  return r;
}

class MxLookupTest : public wtest::ProgramFolderTest {
 protected:
  // A DNS server that answers one query with `reply`, framed with `length` (default:
  // the reply's own length).
  void Serve(std::string reply, int length = -1) {
    peer_.reset();  // its session may still read the old reply
    reply_ = std::move(reply);
    length_ = length < 0 ? static_cast<unsigned>(reply_.size()) : static_cast<unsigned>(length);
    peer_ = std::make_unique<wtest::ScriptedPeer>(
        [this](wtest::PeerConnection& c) {
          auto size = c.Read(2);
          if (!size) return;
          auto query = c.Read(static_cast<unsigned char>((*size)[0]) << 8 | static_cast<unsigned char>((*size)[1]));
          if (!query) return;
          c.Send(U16(length_) + reply_);
        },
        kDnsAddress);
    folder_.WriteFile("WattloreSE.ini", "[Email]\r\nDnsPort=" + std::to_string(peer_->Port()) + "\r\n");
    mail_.SetSmtpServer(kPrevious, nullptr, nullptr);
  }
  std::string LookUp(const char* email = "ops@example.test") { return mail_.QuarySmtpServer(email, kDnsAddress); }

  std::string reply_;
  unsigned length_ = 0;
  std::unique_ptr<wtest::ScriptedPeer> peer_;
  CMailDispatch mail_{"alarm@site.test"};
};

TEST_F(MxLookupTest, QueryAsksForTheDomainOfTheAddress) {
  const std::string expected = std::string("\x00\x1e\x46\x46\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 14) +
                               "\x07" "example\x04test" + std::string("\x00\x00\x0f\x00\x01", 5);
  for (const char* email : {"ops@example.test", "example.test"}) {
    SCOPED_TRACE(email);
    Serve(Reply({Mx(10, Wire("mx.example.test"))}));
    EXPECT_EQ(LookUp(email), "mx.example.test");
    auto t = peer_->Transcripts(1);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0], expected);
  }
  for (const char* email : {"ops@", "ops@example..test", "ops@.example.test", "ops@example.test."}) {
    SCOPED_TRACE(email);
    Serve(Reply({}));
    EXPECT_EQ(LookUp(email), kPrevious);
    EXPECT_EQ(peer_->Accepted(), 0u);
  }
}

TEST_F(MxLookupTest, ChoosesTheExchanger) {
  std::vector<std::string> many;
  for (int i = 1; i <= 25; ++i) many.push_back(Mx(i <= 20 ? 50 : 1, Wire("mx" + std::to_string(i) + ".example.test")));
  struct Row {
    const char* name;
    std::vector<std::string> answers;
    std::string server;
  };
  const Row rows[] = {
      {"lowest preference", {Mx(20, Wire("mx20.example.test")), Mx(10, Wire("mx10.example.test"))}, "mx10.example.test"},
      {"equal preference: the later", {Mx(10, Wire("first.example.test")), Mx(10, Wire("second.example.test"))},
       "second.example.test"},
      {"all above 100: the first", {Mx(200, Wire("first.example.test")), Mx(300, Wire("second.example.test"))},
       "first.example.test"},
      {"only twenty entries count", many, "mx20.example.test"},
      {"compressed name", {Mx(5, "\x02mx\xc0\x0c")}, "mx.example.test"},
      {"other answer types skipped",
       {Answer(Wire("example.test"), 5, Wire("alias.example.test")), Answer(Wire("example.test"), 1, "\x7f\0\0\x01"),
        Mx(30, Wire("mx30.example.test"))},
       "mx30.example.test"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Serve(Reply(row.answers));
    EXPECT_EQ(LookUp(), row.server);
  }
}

TEST_F(MxLookupTest, NothingFoundKeepsTheServer) {
  const size_t ownerAt = Header(1).size() + kQuestion.size();
  const std::string selfPointer = {static_cast<char>(0xC0), static_cast<char>(ownerAt)};
  const std::string longName = Wire(std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') +
                                    "." + std::string(63, 'd') + ".test");
  const std::string good = Reply({Mx(10, Wire("mx.example.test"))});
  struct Row {
    const char* name;
    std::string reply;
    int length;  // -1: the reply's own
  };
  const Row rows[] = {
      {"error code", Reply({Mx(10, Wire("mx.example.test"))}, 0x4646, 0x8183), -1},
      {"not our query", Reply({Mx(10, Wire("mx.example.test"))}, 0x1234), -1},
      {"not a response", Reply({Mx(10, Wire("mx.example.test"))}, 0x4646, 0x0100), -1},
      {"no answers", Reply({}), -1},
      {"no MX among the answers",
       {Reply({Answer(Wire("example.test"), 5, Wire("alias.example.test")),
               Answer(Wire("example.test"), 1, "\x7f\0\0\x01")})},
       -1},
      {"null MX", Reply({Mx(0, Wire(""))}), -1},
      {"compression loop", Reply({Answer(selfPointer, 15, U16(10) + Wire("mx.example.test"))}), -1},
      {"pointer past the end", Reply({Mx(10, "\x02mx\xff\xff")}), -1},
      {"name over 255 bytes", Reply({Mx(10, longName)}), -1},
      {"exchanger too long for the server field",
       Reply({Mx(10, Wire(std::string(63, 'a') + "." + std::string(63, 'b') + ".test"))}), -1},
      {"label that is not a host name", Reply({Mx(10, Wire("m x.example.test"))}), -1},
      {"data length past the end", good.substr(0, good.size() - 5), -1},
      {"more announced than sent", good, static_cast<int>(good.size()) + 50},
      {"data length beside the name", Reply({Answer(Wire("example.test"), 15, U16(10) + Wire("mx.example.test") + "xx")}),
       -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Serve(row.reply, row.length);
    EXPECT_EQ(LookUp(), kPrevious);
  }
}

}  // namespace

namespace {

// The reply reader on its own: every cut of a good reply is refused, and damaged replies
// never give a name that is not a host name.
TEST(MxReplyReaderTest, SurvivesTruncatedAndDamagedReplies) {
  const std::string good = Reply({Answer(Wire("example.test"), 5, Wire("alias.example.test")),
                                  Mx(10, "\x02mx\xc0\x0c"), Mx(20, Wire("backup.example.test"))});
  ASSERT_TRUE(maildispatch::ParseMxReply(good).has_value());
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(maildispatch::ParseMxReply(good.substr(0, n)).has_value()) << n;

  std::mt19937 random(14);
  for (int round = 0; round < 20000; ++round) {
    std::string damaged = good;
    for (int k = 1 + static_cast<int>(random() % 4); k > 0; --k)
      damaged[random() % damaged.size()] = static_cast<char>(random());
    auto entries = maildispatch::ParseMxReply(damaged);
    if (!entries) continue;
    for (const auto& e : *entries) {
      EXPECT_LE(e.exchanger.size(), 253u);
      EXPECT_EQ(e.exchanger.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_."),
                std::string::npos);
    }
  }
}

}  // namespace
