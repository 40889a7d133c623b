// The text gateway against a local web server: the query it sends, the templates it
// takes, and the answers that count as sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "TextGateway.h"
#include "VxSecret/VxSecret.h"
#include "WattloreTesting/LocalHttpServer.h"
#include "WattloreTesting/TestCertificate.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class TextGatewayTest : public wtest::ProgramFolderTest {
 protected:
  TextGatewayTest() { setenv("no_proxy", "127.0.0.1", 1); }
  int Send(CTextGateway& g, const char* text = "UPS on battery") { return g.SendMsg("13800000000", text, 0, 120, 1); }
  // The target of the last request ("/path?query"), empty when there was none.
  std::string Target() {
    auto r = server_.Requests(0);
    if (r.empty()) return {};
    const std::string& line = r.back().line;
    size_t a = line.find(' '), b = line.rfind(' ');
    return line.substr(a + 1, b - a - 1);
  }

  wtest::LocalHttpServer server_{folder_.Path()};
};

TEST_F(TextGatewayTest, DefaultLayoutCarriesTheSevenParametersInOrder) {
  CTextGateway g(server_.Authority().c_str(), "ops", "pw 1", nullptr);
  EXPECT_EQ(Send(g), 1);
  auto r = server_.Requests(1).at(0);
  EXPECT_EQ(r.line.substr(0, 4), "GET ");
  EXPECT_EQ(Target(),
            "/smssend.asp?user=ops&pwd=pw%201&msg=UPS%20on%20battery&ack=0&sendsp=120&sendmax=1&telnum=13800000000");
  EXPECT_EQ(r.params, (Pairs{{"user", "ops"}, {"pwd", "pw 1"}, {"msg", "UPS on battery"}, {"ack", "0"},
                             {"sendsp", "120"}, {"sendmax", "1"}, {"telnum", "13800000000"}}));
  EXPECT_EQ(r.Header("Host"), server_.Authority());
}

TEST_F(TextGatewayTest, TextsArriveUnchangedAfterDecoding) {
  CTextGateway g(server_.Authority().c_str(), "a&b=c", nullptr, nullptr);
  const char* texts[] = {"A&B #1 =2+3", "100%s %d done", "市电中断", "line\r\nnext?x=1&y=2"};
  for (const char* text : texts) {
    ASSERT_EQ(g.SendMsg("+86 138#", text, 0, 120, 1), 1) << text;
    auto r = server_.Requests(0).back();
    ASSERT_EQ(r.params.size(), 7u) << text;
    EXPECT_EQ(r.params[0], (std::pair<std::string, std::string>{"user", "a&b=c"}));
    EXPECT_EQ(r.params[1].second, "");  // a null password is empty
    EXPECT_EQ(r.params[2].second, text);
    EXPECT_EQ(r.params[6].second, "+86 138#");
  }
}

TEST_F(TextGatewayTest, TemplatesNeedFourPercentSAndNoPercentD) {
  struct Case {
    const char* templ;
    int accepted;
  } cases[] = {
      {"send?u=%s&p=%s&to=%s&t=%s", 1},
      {"%s%s%s%s", 1},
      {"send?u=%s&p=%s&to=%s", 0},
      {"send?u=%s&p=%s&to=%s&t=%s&x=%s", 0},
      {"send?n=%d&u=%s&p=%s&to=%s&t=%s", 0},
      {"send?u=%s&p=%s&to=%s&t=%s&n=%d", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    CTextGateway g;
    EXPECT_EQ(g.InitGateway(server_.Authority().c_str(), "ops", "pw", c.templ), c.accepted) << c.templ;
  }
}

TEST_F(TextGatewayTest, TemplateGetsTheFourValuesEncodedAndKeepsItsOwnText) {
  CTextGateway g;
  ASSERT_EQ(g.InitGateway(server_.Authority().c_str(), "ops", "p&w", "api/send?to=%s&m=%s&u=%s&k=%s&rate=100%25&sig=Site A&f=%x%n"), 1);
  EXPECT_EQ(Send(g, "A&B"), 1);
  // The four values go in the order user, password, phone, text whatever the names.
  EXPECT_EQ(Target(), "/api/send?to=ops&m=p%26w&u=13800000000&k=A%26B&rate=100%25&sig=Site%20A&f=%x%n");
}

TEST_F(TextGatewayTest, RejectedTemplateChangesNothing) {
  CTextGateway fresh;
  EXPECT_EQ(fresh.InitGateway(server_.Authority().c_str(), "ops", "pw", "bad=%s"), 0);
  EXPECT_EQ(Send(fresh), 0) << "a rejected set-up left a host behind";
  EXPECT_TRUE(Target().empty());

  CTextGateway g(server_.Authority().c_str(), "ops", "pw", "a?u=%s&p=%s&n=%s&t=%s");
  EXPECT_EQ(g.InitGateway("127.0.0.2:1", "other", "other", "b?%s"), 0);
  EXPECT_EQ(Send(g), 1);
  EXPECT_EQ(Target(), "/a?u=ops&p=pw&n=13800000000&t=UPS%20on%20battery");
  // An empty host is refused the same way.
  EXPECT_EQ(g.InitGateway("", "other", "other", nullptr), 0);
  EXPECT_EQ(Send(g), 1);
  EXPECT_EQ(Target().substr(0, 3), "/a?");
  // A null template goes back to the built-in layout.
  EXPECT_EQ(g.InitGateway(server_.Authority().c_str(), "ops", "pw", nullptr), 1);
  EXPECT_EQ(Send(g), 1);
  EXPECT_EQ(Target().substr(0, 13), "/smssend.asp?");
}

TEST_F(TextGatewayTest, ProtectedPasswordIsSentInClear) {
  std::optional<std::string> stored = ProtectSecret("pw 1");
  ASSERT_TRUE(stored);
  CTextGateway g;
  ASSERT_EQ(g.InitGateway(server_.Authority().c_str(), "ops", stored->c_str(), nullptr), 1);
  EXPECT_EQ(Send(g), 1);
  EXPECT_EQ(server_.Requests(1).at(0).params.at(1), (std::pair<std::string, std::string>{"pwd", "pw 1"}));
  // A damaged value is refused and the password stored before stays.
  std::string damaged = *stored;
  damaged.back() = damaged.back() == 'A' ? 'B' : 'A';
  EXPECT_EQ(g.InitGateway(server_.Authority().c_str(), "other", damaged.c_str(), nullptr), 0);
  EXPECT_EQ(Send(g), 1);
  EXPECT_EQ(server_.Requests(2).at(1).params.at(0).second, "ops");
}

TEST_F(TextGatewayTest, OnlyA2xxAnswerCountsAsSent) {
  CTextGateway g(server_.Authority().c_str(), "ops", "pw", nullptr);
  struct Case {
    int status;
    int result;
  } cases[] = {{200, 1}, {204, 1}, {404, 0}, {500, 0}, {301, 0}, {302, 0}};
  for (const Case& c : cases) {
    server_.Respond(c.status, "answer", {"Location: http://" + server_.Authority() + "/moved"});
    EXPECT_EQ(Send(g), c.result) << c.status;
  }
  EXPECT_EQ(server_.Requests(0).size(), std::size(cases)) << "a redirect was followed";
}

TEST_F(TextGatewayTest, NothingIsRequestedWithoutPhoneTextOrHost) {
  CTextGateway g(server_.Authority().c_str(), "ops", "pw", nullptr);
  EXPECT_EQ(g.SendMsg("", "text", 0, 120, 1), 0);
  EXPECT_EQ(g.SendMsg(nullptr, "text", 0, 120, 1), 0);
  EXPECT_EQ(g.SendMsg("138", "", 0, 120, 1), 0);
  EXPECT_EQ(g.SendMsg("138", nullptr, 0, 120, 1), 0);
  CTextGateway unset;
  EXPECT_EQ(Send(unset), 0);
  CTextGateway bad("bad host", "ops", "pw", nullptr);
  EXPECT_EQ(Send(bad), 0);
  EXPECT_TRUE(server_.Requests(0).empty());
}

TEST_F(TextGatewayTest, CopyKeepsTheSettingsAndOutlivesTheOriginal) {
  auto original = std::make_unique<CTextGateway>(server_.Authority().c_str(), "ops", "pw", "t?%s%s%s%s");
  CTextGateway copy(*original);
  CTextGateway assigned;
  assigned = *original;
  original.reset();
  EXPECT_EQ(Send(copy), 1);
  EXPECT_EQ(Send(assigned), 1);
  EXPECT_EQ(Target(), "/t?opspw13800000000UPS%20on%20battery");
}

TEST_F(TextGatewayTest, HttpsGatewayMustHaveATrustedCertificate) {
  wtest::TestCertificate cert = wtest::MakeTestCertificate(folder_.Path());
  wtest::LocalHttpServer tls(folder_.Path() + "tls/", {&cert});
  CTextGateway g(("https://" + tls.Authority()).c_str(), "ops", "pw", nullptr);
  EXPECT_EQ(Send(g), 0);
  EXPECT_TRUE(tls.Requests(0).empty()) << "the password went to a server that was not verified";
}

TEST_F(TextGatewayTest, StopEndsARequestInProgress) {
  server_.Hang();
  CTextGateway g(server_.Authority().c_str(), "ops", "pw", nullptr);
  std::thread stopper([&] {
    server_.Requests(1);
    g.Stop();
  });
  EXPECT_EQ(Send(g), 0);
  stopper.join();
}

}  // namespace
