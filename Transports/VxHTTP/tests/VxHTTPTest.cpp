// The HTTP client against a local server: what is requested, what is stored, and
// which answers count as success.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "VxHTTP.h"
#include "WattloreTesting/LocalHttpServer.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

[[maybe_unused]] auto* const kWatchEnv =
    ::testing::AddGlobalTestEnvironment(new wtest::WatchLevelEnvironment({"VxHTTP.dll"}, WATCH_INFO));

class VxHTTPTest : public wtest::ProgramFolderTest {
 protected:
  VxHTTPTest() { setenv("no_proxy", "127.0.0.1", 1); }
  std::string Url(const std::string& path) { return "http://" + server_.Authority() + path; }
  bool Exists(const std::string& name) { return std::filesystem::exists(folder_.File(name)); }

  wtest::LocalHttpServer server_{folder_.Path()};
  CVxHTTP client_;
  wtest::WatchCapture watch_;
};

TEST_F(VxHTTPTest, GetStoresTheBodyAsTextLines) {
  server_.Respond(200, "first\r\nsecond\nthird\r\rlast");
  EXPECT_EQ(client_.GetHttp(Url("/histevent.xml").c_str(), folder_.File("events.xml").c_str()), 1);
  EXPECT_EQ(folder_.ReadFile("events.xml"), "first\nsecond\nthird\r\rlast\n");
  EXPECT_EQ(server_.Requests(1).at(0).line, "GET /histevent.xml HTTP/1.1");
  EXPECT_TRUE(watch_.Contains("下载完毕，正在导入..."));
}

TEST_F(VxHTTPTest, GetWithoutFileNameWritesTempHtmInTheProgramFolder) {
  server_.Respond(200, "<html></html>\n");
  EXPECT_EQ(client_.GetHttp(Url("/").c_str(), ""), 1);
  EXPECT_EQ(folder_.ReadFile("temp.htm"), "<html></html>\n");
  // An empty body still gives the (empty) file.
  server_.Respond(204);
  EXPECT_EQ(client_.GetHttp(Url("/").c_str(), "empty.htm"), 1);
  EXPECT_TRUE(Exists("empty.htm"));
  EXPECT_EQ(folder_.ReadFile("empty.htm"), "");
}

TEST_F(VxHTTPTest, GetFailureKeepsTheOldFile) {
  folder_.WriteFile("page.htm", "old");
  struct Case {
    int status;
    const char* line;
  } cases[] = {{404, "网上没有该网址"}, {500, "网上没有该网址"}, {302, "网上没有该网址"}};
  for (const Case& c : cases) {
    server_.Respond(c.status, "error page", {"Location: " + Url("/moved")});
    watch_.Clear();
    EXPECT_EQ(client_.GetHttp(Url("/page").c_str(), "page.htm"), 0) << c.status;
    EXPECT_TRUE(watch_.Contains(c.line)) << c.status;
    EXPECT_EQ(folder_.ReadFile("page.htm"), "old") << c.status;
  }
  EXPECT_EQ(server_.Requests(0).size(), 3u) << "a redirect was followed";
  for (const auto& e : std::filesystem::directory_iterator(folder_.Path()))
    EXPECT_EQ(e.path().filename().string().find("page.htm."), std::string::npos) << "temporary file left behind";
}

TEST_F(VxHTTPTest, GetIntoAFolderThatCannotBeWrittenFails) {
  server_.Respond(200, "body");
  EXPECT_EQ(client_.GetHttp(Url("/").c_str(), "no/such/folder/page.htm"), 0);
  EXPECT_TRUE(watch_.Contains("请检查您的硬盘是否没有空间。"));
}

TEST_F(VxHTTPTest, PostSendsExactlyTheFormAndItsHeaders) {
  server_.Respond(200, "result=0\r\nok\r\n");
  const char* form = "user=ops&psw=s3cret&phone=13800000000&sms=UPS%20on%20battery&Ext=";
  EXPECT_EQ(client_.PostHttp(Url("/sms/post.asp").c_str(), form), 1);
  auto r = server_.Requests(1).at(0);
  EXPECT_EQ(r.line, "POST /sms/post.asp HTTP/1.0");
  EXPECT_EQ(r.headers, (std::vector<std::string>{"Host: 127.0.0.1", "Accept-Language: zh-cn",
                                                 "Content-Type: application/x-www-form-urlencoded",
                                                 "Content-Length: " + std::to_string(strlen(form)),
                                                 "Pragma: no-cache"}));
  EXPECT_EQ(r.body, form);
  EXPECT_TRUE(watch_.Contains("result=0ok 提交完毕"));
  EXPECT_FALSE(watch_.Contains("s3cret")) << "the form was logged";
}

TEST_F(VxHTTPTest, PostSucceedsOnlyOn2xx) {
  struct Case {
    int status;
    int result;
  } cases[] = {{200, 1}, {204, 1}, {299, 1}, {302, 0}, {404, 0}, {500, 0}};
  for (const Case& c : cases) {
    server_.Respond(c.status, "answer", {"Location: " + Url("/moved")});
    watch_.Clear();
    EXPECT_EQ(client_.PostHttp(Url("/post").c_str(), "a=1"), c.result) << c.status;
    EXPECT_EQ(watch_.Contains("提交失败"), c.result == 0) << c.status;
  }
  EXPECT_EQ(server_.Requests(0).size(), std::size(cases)) << "a redirect was followed";
}

TEST_F(VxHTTPTest, UnreachableServerAndBadUrlsFail) {
  std::string gone;
  {
    wtest::LocalHttpServer old(folder_.Path() + "old/");
    gone = "http://ops:s3cret@" + old.Authority() + "/x?pwd=s3cret";
  }
  EXPECT_EQ(client_.GetHttp(gone.c_str(), "x.htm"), 0);
  EXPECT_TRUE(watch_.Contains("网络不通，请检查你的网络连接情况。"));
  EXPECT_EQ(client_.PostHttp(gone.c_str(), "psw=s3cret"), 0);
  EXPECT_TRUE(watch_.Contains("Err:7"));  // could not connect

  EXPECT_EQ(client_.GetHttp("file:///etc/passwd", "copy.txt"), 0);
  EXPECT_EQ(client_.GetHttp(nullptr, "copy.txt"), 0);
  EXPECT_EQ(client_.PostHttp("file:///etc/passwd", "a=1"), 0);
  EXPECT_FALSE(Exists("copy.txt"));
  EXPECT_TRUE(watch_.Contains("地址无效或者网络不通！"));
  EXPECT_FALSE(watch_.Contains("s3cret")) << "a password reached the log";
}

TEST_F(VxHTTPTest, StopEndsTheTransfer) {
  server_.Hang();
  std::thread stopper([&] {
    server_.Requests(1);
    client_.Stop();
  });
  EXPECT_EQ(client_.PostHttp(Url("/post").c_str(), "a=1"), 0);
  stopper.join();
  EXPECT_EQ(client_.GetHttp(Url("/").c_str(), "x.htm"), 0);
  EXPECT_EQ(server_.Requests(0).size(), 1u);
  // A copy is not stopped.
  CVxHTTP copy(client_);
  std::filesystem::remove(folder_.File("http/response/hang"));
  server_.Respond(200, "ok");
  EXPECT_EQ(copy.GetHttp(Url("/").c_str(), "x.htm"), 1);
}

}  // namespace
