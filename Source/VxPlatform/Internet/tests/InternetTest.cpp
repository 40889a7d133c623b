// HTTP requests against a local server: URL handling, no redirects, certificate
// checks and stop requests.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "VxPlatform/Internet.h"
#include "WattloreTesting/LocalHttpServer.h"
#include "WattloreTesting/TestCertificate.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using namespace std::chrono_literals;
namespace http = vxp::http;

TEST(Internet, PercentEncodesAllButUnreserved) {
  struct Case {
    const char* text;
    bool form;
    const char* encoded;
  } cases[] = {
      {"UPS on battery", false, "UPS%20on%20battery"},
      {"UPS on battery", true, "UPS+on+battery"},
      {"a&b=c#d+e", false, "a%26b%3Dc%23d%2Be"},
      {"Az09-._~", false, "Az09-._~"},
      {"%s/?", false, "%25s%2F%3F"},
      {"\xE5\x81\x9C\xE7\x94\xB5", false, "%E5%81%9C%E7%94%B5"},
      {"", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(http::PercentEncode(c.text, c.form), c.encoded) << c.text;
}

TEST(Internet, SplitsOnlyHttpUrls) {
  struct Case {
    const char* url;
    bool valid;
    const char* scheme;
    const char* host;
    int port;
    const char* object;
  } cases[] = {
      {"http://gw.test/smssend.asp?user=a&pwd=b", true, "http", "gw.test", 80, "/smssend.asp?user=a&pwd=b"},
      {"http://gw.test:8080/x", true, "http", "gw.test", 8080, "/x"},
      {"HTTPS://gw.test", true, "https", "gw.test", 443, "/"},
      {"http://127.0.0.1:81/", true, "http", "127.0.0.1", 81, "/"},
      {"ftp://gw.test/x", false, "", "", 0, ""},
      {"file:///etc/passwd", false, "", "", 0, ""},
      {"http:///smssend.asp", false, "", "", 0, ""},
      {"gw.test/x", false, "", "", 0, ""},
      {"", false, "", "", 0, ""},
  };
  for (const Case& c : cases) {
    auto u = http::SplitUrl(c.url);
    ASSERT_EQ(u.has_value(), c.valid) << c.url;
    if (!u) continue;
    EXPECT_EQ(u->scheme, c.scheme) << c.url;
    EXPECT_EQ(u->host, c.host) << c.url;
    EXPECT_EQ(u->port, c.port) << c.url;
    EXPECT_EQ(u->object, c.object) << c.url;
  }
}

TEST(Internet, LoggableUrlDropsUserAndQuery) {
  EXPECT_EQ(http::LoggableUrl("http://ops:s3cret@gw.test:81/send.asp?pwd=s3cret"), "http://gw.test:81/send.asp");
  EXPECT_EQ(http::LoggableUrl("https://gw.test"), "https://gw.test/");
  EXPECT_EQ(http::LoggableUrl("file:///etc/passwd"), "<invalid URL>");
}

class InternetServerTest : public wtest::ProgramFolderTest {
 protected:
  InternetServerTest() { setenv("no_proxy", "127.0.0.1", 1); }
  std::string Url(const std::string& path) { return "http://" + server_.Authority() + path; }
  wtest::LocalHttpServer server_{folder_.Path()};
};

TEST_F(InternetServerTest, DeliversStatusAndBody) {
  server_.Respond(201, "line 1\r\nline 2");
  std::string body;
  http::Request r;
  r.url = Url("/a");
  r.onBody = [&](long status, std::string_view piece) {
    EXPECT_EQ(status, 201);
    body += piece;
    return true;
  };
  http::Result res = http::Perform(r);
  EXPECT_TRUE(res.Success()) << res.error;
  EXPECT_EQ(res.status, 201);
  EXPECT_EQ(body, "line 1\r\nline 2");
  EXPECT_EQ(server_.Requests(1).at(0).line, "GET /a HTTP/1.1");
}

TEST_F(InternetServerTest, RedirectIsNotFollowed) {
  server_.Respond(302, "moved", {"Location: " + Url("/elsewhere")});
  http::Request r;
  r.url = Url("/start");
  http::Result res = http::Perform(r);
  EXPECT_TRUE(res.completed);
  EXPECT_EQ(res.status, 302);
  EXPECT_FALSE(res.Success());
  auto requests = server_.Requests(1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].line, "GET /start HTTP/1.1");
}

TEST_F(InternetServerTest, RefusedBodyFailsTheTransfer) {
  server_.Respond(200, "body");
  http::Request r;
  r.url = Url("/");
  r.onBody = [](long, std::string_view) { return false; };
  http::Result res = http::Perform(r);
  EXPECT_FALSE(res.completed);
  EXPECT_FALSE(res.Success());
  EXPECT_EQ(res.status, 200);
}

TEST_F(InternetServerTest, NothingListeningFails) {
  std::string url;
  {
    wtest::LocalHttpServer gone(folder_.Path() + "gone/");
    url = "http://" + gone.Authority() + "/";
  }
  http::Request r;
  r.url = url;
  http::Result res = http::Perform(r);
  EXPECT_FALSE(res.completed);
  EXPECT_EQ(res.status, 0);
  EXPECT_FALSE(res.error.empty());
  EXPECT_EQ(res.error.find("127.0.0.1:"), std::string::npos) << "the reason names the address: " << res.error;
}

TEST_F(InternetServerTest, StopEndsARequestInProgressAndEveryLaterOne) {
  server_.Hang();
  http::StopSignal stop;
  http::Request r;
  r.url = Url("/hang");
  r.idleTimeout = 3600s;  // only the stop request may end it
  auto pending = std::async(std::launch::async, [&] { return http::Perform(r, &stop); });
  ASSERT_EQ(server_.Requests(1).size(), 1u);
  stop.Stop();
  ASSERT_EQ(pending.wait_for(30s), std::future_status::ready);
  http::Result res = pending.get();
  EXPECT_TRUE(res.stopped);
  EXPECT_FALSE(res.completed);

  server_.Respond(200);
  std::filesystem::remove(folder_.File("http/response/hang"));
  res = http::Perform(r, &stop);
  EXPECT_TRUE(res.stopped);
  EXPECT_EQ(server_.Requests(0).size(), 1u) << "a stopped signal sent another request";
}

TEST_F(InternetServerTest, UntrustedCertificateIsRefused) {
  wtest::TestCertificate cert = wtest::MakeTestCertificate(folder_.Path());
  wtest::LocalHttpServer tls(folder_.Path() + "tls/", {&cert});
  http::Request r;
  r.url = "https://" + tls.Authority() + "/";
  http::Result res = http::Perform(r);
  EXPECT_FALSE(res.completed);
  EXPECT_EQ(res.status, 0);
  EXPECT_TRUE(tls.Requests(0).empty()) << "a request went to a server whose certificate is not trusted";
}

TEST_F(InternetServerTest, NamedCertificateIsTrustedAndTheLengthComesBeforeTheBody) {
  wtest::TestCertificate cert = wtest::MakeTestCertificate(folder_.Path());
  wtest::LocalHttpServer tls(folder_.Path() + "tls/", {&cert});
  tls.Respond(200, "twelve bytes");
  http::Request r;
  r.url = "https://" + tls.Authority() + "/";
  r.caFile = cert.certFile;
  std::vector<std::string> seen;
  r.onHeaders = [&](long status, long long length) {
    seen.push_back("head " + std::to_string(status) + " " + std::to_string(length));
    return true;
  };
  r.onBody = [&](long, std::string_view piece) {
    seen.push_back(std::string(piece));
    return true;
  };
  http::Result res = http::Perform(r);
  EXPECT_TRUE(res.Success()) << res.error;
  EXPECT_EQ(seen, (std::vector<std::string>{"head 200 12", "twelve bytes"}));

  r.onHeaders = [](long, long long) { return false; };
  res = http::Perform(r);
  EXPECT_FALSE(res.completed) << "a refusal in onHeaders did not end the transfer";
}

}  // namespace
