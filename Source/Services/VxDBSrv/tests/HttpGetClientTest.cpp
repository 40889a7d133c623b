#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "HttpGetClient.h"
#include "WattloreTesting/TestSupport.h"
#include "WebServer.h"

namespace {

class DownloadTest : public wtest::ProgramFolderTest {};

std::string Url(const WebServer& server, const std::string& path = "/histevent.xml") {
  return "http://127.0.0.1:" + std::to_string(server.Port()) + path;
}

TEST(HttpGetClient, SplitsUrls) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    const char* path;
    int port;
  } cases[] = {
      {"http://127.0.0.11/histevent.xml", true, "127.0.0.11", "/histevent.xml", 80},
      {"  HTTP://10.1.2.3:8080/a/b?c  ", true, "10.1.2.3", "/a/b?c", 8080},
      {"http://host:abc/x", true, "host", "/x", 0},
      {"http://host/", true, "host", "/", 80},
      {"ftp://host/x", false, "", "", 0},
      {"http://host", false, "", "", 0},
      {"host/x", false, "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    CHttpGetClient client;
    std::string host = "old", path = "old";
    int port = -1;
    EXPECT_EQ(client.SplitUrl(c.url, host, path, port), c.ok);
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(port, c.port);
  }
}

TEST(HttpGetClient, RequestLines) {
  CHttpGetClient client;
  ASSERT_TRUE(client.BuildRequest("127.0.0.11", 80, "/histevent.xml", "user:pass"));
  EXPECT_STREQ(client.GetRequest(),
               "GET /histevent.xml HTTP/1.0\r\nAccept: */*\r\nHost: 127.0.0.11:80\r\nCatch-control: no-cache\r\n"
               "Authorization: Basic dXNlcjpwYXNz\r\n\r\n");
  // Nothing from a URL may add or break a line of the request.
  EXPECT_FALSE(client.BuildRequest("127.0.0.11", 80, "/a\r\nX-Injected: 1", nullptr));
  EXPECT_FALSE(client.BuildRequest("127.0.0.11", 80, "/a b", nullptr));
  EXPECT_FALSE(client.BuildRequest("h\nX: 1", 80, "/", nullptr));
  EXPECT_FALSE(client.BuildRequest("127.0.0.11", 80, ("/" + std::string(1100, 'a')).c_str(), nullptr));
  EXPECT_STREQ(client.GetRequest(), "");
}

TEST(HttpGetClient, Base64) {
  struct Case {
    const char* text;
    const char* code;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"user:pass", "dXNlcjpwYXNz"},
               {"\xff\xfe", "//4="}};
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(Base64Encode(c.text, out), static_cast<int>(strlen(c.code)));
    EXPECT_EQ(out, c.code);
    EXPECT_EQ(Base64Decode(c.code, out), static_cast<int>(strlen(c.text)));
    EXPECT_EQ(out, c.text);
  }
  std::string out;
  EXPECT_EQ(Base64Decode("Zm9v\r\nY*mFy", out), 6);  // characters outside the alphabet are skipped
  EXPECT_EQ(out, "foobar");
  EXPECT_EQ(Base64Encode(nullptr, out), 0);
}

TEST_F(DownloadTest, DownloadsTheFileAndSendsTheRequest) {
  WebServer server;
  server.SetFile("<histevent/>");
  CHttpGetClient client;
  std::string file = folder_.File("a.xml");
  ASSERT_TRUE(client.Download(Url(server).c_str(), file.c_str()));
  EXPECT_EQ(folder_.ReadFile("a.xml"), "<histevent/>");
  auto t = server.Peer().Transcripts();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0], "GET /histevent.xml HTTP/1.0\r\nAccept: */*\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                      "\r\nCatch-control: no-cache\r\n\r\n");
}

TEST_F(DownloadTest, ResponsesThatAreRefused) {
  // A refused response leaves the file of an earlier download as it was, except one
  // whose body ends early: that file is gone.
  const std::string big(CHttpGetClient::MAX_CONTENT_LENGTH, 'b');
  struct Case {
    const char* what;
    std::string response;
    bool ok;
    const char* fileAfter;  // null: no file
  } cases[] = {
      {"length field as servers write it", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nnew", true, "new"},
      {"length field in lower case", "HTTP/1.1 200 OK\r\ncontent-length:3\r\n\r\nnew", true, "new"},
      {"length field in another case", "HTTP/1.0 200 OK\r\nContent-length:  3  \r\n\r\nnew", true, "new"},
      {"body longer than its length", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nnewer", true, "new"},
      {"any status", "HTTP/1.0 404 Not Found\r\nContent-Length: 3\r\n\r\nnew", true, "new"},
      {"no length field", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nnew", false, "old"},
      {"negative length", "HTTP/1.0 200 OK\r\nContent-Length: -3\r\n\r\nnew", false, "old"},
      {"header never ends", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n", false, "old"},
      {"nothing at all", "", false, "old"},
      {"body too long", "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(big.size() + 1) + "\r\n\r\nb", false,
       "old"},
      {"body ends early", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nnew", false, nullptr},
  };
  WebServer server;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    folder_.WriteFile("a.xml", "old");
    server.SetResponse(c.response);
    CHttpGetClient client;
    client.SetWait(200);
    EXPECT_EQ(client.Download(Url(server).c_str(), folder_.File("a.xml").c_str()), c.ok);
    if (c.fileAfter)
      EXPECT_EQ(folder_.ReadFile("a.xml"), c.fileAfter);
    else
      EXPECT_NE(access(folder_.File("a.xml").c_str(), F_OK), 0);
  }
  // The largest body that is taken.
  server.SetFile(big);
  CHttpGetClient client;
  EXPECT_TRUE(client.Download(Url(server).c_str(), folder_.File("a.xml").c_str()));
  EXPECT_EQ(folder_.ReadFile("a.xml").size(), big.size());
}

TEST_F(DownloadTest, StalledServerFailsAfterTheWait) {
  WebServer server;
  server.SetResponse("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\npart", true);
  CHttpGetClient client;
  client.SetWait(50);
  EXPECT_FALSE(client.Download(Url(server).c_str(), folder_.File("a.xml").c_str()));
  EXPECT_NE(access(folder_.File("a.xml").c_str(), F_OK), 0);
  // A stop request ends the wait as well.
  CHttpGetClient stopped;
  stopped.SetCancel([] { return true; });
  EXPECT_FALSE(stopped.Download(Url(server).c_str(), folder_.File("b.xml").c_str()));
}

TEST(HttpGetClient, ConnectsOnlyToAListeningIPv4Address) {
  WebServer server;
  struct Case {
    const char* host;
    int port;
    bool ok;
  } cases[] = {
      {"127.0.0.1", server.Port(), true},
      {"127.0.0.1", wtest::FreeLoopbackPort(SOCK_STREAM), false},  // refused: writable, but not connected
      {"localhost", server.Port(), false},  // no name is looked up
      {"127.0.0.1", 0, false},
      {"127.0.0.1", 65536 + server.Port(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + ":" + std::to_string(c.port));
    CHttpGetClient client;
    ASSERT_TRUE(client.OpenSocket());
    EXPECT_EQ(client.Connect(c.host, c.port, 10), c.ok);
  }
  CHttpGetClient client;
  EXPECT_EQ(client.CloseSocket(), -1);
}

}  // namespace
