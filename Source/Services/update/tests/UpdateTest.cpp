#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>

#include "UpdateScan.h"
#include "VxPlatform/Profile.h"
#include "WattloreTesting/LocalHttpServer.h"
#include "WattloreTesting/TestCertificate.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

namespace ini = vxp::ini;
using namespace std::chrono_literals;

TEST(UpdatePeriod, TenthsOfADayAndAtLeastOne) {
  struct Case {
    int n;
    long long ms;
  } cases[] = {{-3, 8640000}, {0, 8640000}, {1, 8640000}, {10, 86400000}};
  for (const Case& c : cases) EXPECT_EQ(vxupdate::UpdatePeriod(c.n).count(), c.ms) << c.n;
}

TEST(ProgressCounter, RisesByAtMostOneTenthPerBlock) {
  struct Case {
    long long total;
    std::vector<size_t> blocks;
    std::vector<int> positions;
  } cases[] = {
      {100000, {16384, 16384, 16384, 16384, 16384, 16384, 1696}, {10, 20, 30, 40, 50, 60, 70}},
      {1000, {1000}, {10}},
      // No announced length: the bar fills but never passes 100.
      {-1, std::vector<size_t>(12, 10), {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100, 100}},
  };
  for (const Case& c : cases) {
    vxupdate::ProgressCounter counter(c.total);
    std::vector<int> seen;
    for (size_t b : c.blocks) seen.push_back(counter.Block(b));
    EXPECT_EQ(seen, c.positions) << c.total;
  }
}

class CompareTest : public wtest::ProgramFolderTest {};

TEST_F(CompareTest, NewerAsDecimalNumbersAndOnlyPlainFileNames) {
  folder_.WriteFile("local.ini", "[FileList]\na.dll=1.9\nc.dll=3.0\n");
  folder_.WriteFile("update.ini",
                    "[FileList]\na.dll=1.10\nb.dll=2.0\nc.dll=3.0\n../evil=9\nsub/x.so=9\nsub\\y.so=9\nd.so=3.5\n");
  std::vector<std::string> newer = vxupdate::CompareFileLists(folder_.File("local.ini"), folder_.File("update.ini"));
  // 1.10 is below 1.9 as a number; a missing entry counts as 0.0.
  EXPECT_EQ(newer, (std::vector<std::string>{"b.dll", "d.so"}));
  EXPECT_EQ(ini::Keys(folder_.File("local.ini"), "FileNeedUpdate"), (std::vector<std::string>{"b.dll", "d.so"}));
  EXPECT_EQ(ini::ReadString(folder_.File("local.ini"), "FileNeedUpdate", "b.dll"), "2.0");
  EXPECT_FALSE(std::filesystem::exists(folder_.File("update.ini")));
}

// Records what the scanner shows.
struct RecordingProgress : IUpdateProgress {
  std::mutex m;
  std::vector<std::string> events;
  void ShowProgress() override { Add("show"); }
  void Progress(const std::string& name, int position) override { Add(name + " " + std::to_string(position)); }
  void HideProgress() override { Add("hide"); }
  void Add(const std::string& e) {
    std::lock_guard<std::mutex> g(m);
    events.push_back(e);
  }
};

// A program folder with local.ini pointing at a local https server, a stub updater and
// an owner window on the test thread.
class ScannerTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    cert_ = wtest::MakeTestCertificate(folder_.Path());
    server_ = std::make_unique<wtest::LocalHttpServer>(folder_.Path() + "server/",
                                                       wtest::LocalHttpServer::Options{&cert_});
    WriteLocal("https://" + server_->Authority() + "/up/check.asp", "");
    folder_.WriteFile("updateexe", "#!/bin/sh\necho ran > \"$PWD/updater-ran\"\n");
    chmod(folder_.File("updateexe").c_str(), 0755);
    owner_ = vxp::CreateMessageWindow(nullptr, "owner", [this](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
      if (msg == WM_CLOSE) closes_.push_back(w);
      return msg == WM_CLOSE ? 0 : DefWindowProc(h, msg, w, l);
    });
    task_.exeName = "WattloreService";
    task_.program = "WattloreService";
    task_.postText = "who=me";
    task_.owner = owner_;
    SetUpdateProgress(&progress_);
  }
  void TearDown() override {
    SetUpdateProgress(nullptr);
    DestroyWindow(owner_);
  }
  void WriteLocal(const std::string& address, const std::string& extra) {
    folder_.WriteFile("local.ini", "[Http_Down_Address]\nAddress=" + address + "\nCaFile=" + cert_.certFile + "\n" +
                                       extra + "[FileList]\nold.so=1.0\n");
  }
  std::vector<WPARAM> Closes() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    return closes_;
  }
  std::string Local(const std::string& section, const std::string& key) {
    return ini::ReadString(folder_.File("local.ini"), section, key);
  }

  wtest::TestCertificate cert_;
  std::unique_ptr<wtest::LocalHttpServer> server_;
  HWND owner_ = nullptr;
  std::vector<WPARAM> closes_;
  vxupdate::ScanTask task_;
  RecordingProgress progress_;
};

TEST_F(ScannerTest, NewerFileIsFetchedRecordedAndTheUpdaterStarted) {
  std::string content(100000, 'x');
  server_->RespondAt("/up/check.asp", 200, "[FileList]\nold.so=1.0\nnew.so=2.5\n");
  server_->RespondAt("/up/new.so", 200, content);

  EXPECT_EQ(vxupdate::CheckForUpdate(task_, nullptr), 1);

  auto requests = server_->Requests(3);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].line, "POST /up/check.asp HTTP/1.0");
  EXPECT_EQ(requests[0].body, "who=me");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[1].line, "GET /up/check.asp HTTP/1.0");
  EXPECT_EQ(requests[2].line, "GET /up/new.so HTTP/1.0");

  EXPECT_EQ(Local("FileList", "new.so"), "2.5");
  EXPECT_TRUE(ini::Keys(folder_.File("local.ini"), "FileNeedUpdate").empty());
  EXPECT_EQ(wtest::ReadWholeFile(folder_.File("update/new.so")), content);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("update.ini")));
  EXPECT_TRUE(wtest::WaitFor([&] { return std::filesystem::exists(folder_.File("updater-ran")); }));
  EXPECT_EQ(Closes(), std::vector<WPARAM>{1});
  EXPECT_EQ(progress_.events, (std::vector<std::string>{"show", "new.so 10", "new.so 20", "new.so 30", "new.so 40",
                                                        "new.so 50", "new.so 60", "new.so 70", "hide"}));
}

TEST_F(ScannerTest, WithoutAnOwnerNothingIsStartedOrClosed) {
  task_.owner = nullptr;
  server_->RespondAt("/up/check.asp", 200, "[FileList]\nnew.so=2.5\n");
  server_->RespondAt("/up/new.so", 200, "data");
  EXPECT_EQ(vxupdate::CheckForUpdate(task_, nullptr), 1);
  EXPECT_EQ(wtest::ReadWholeFile(folder_.File("update/new.so")), "data");
  EXPECT_EQ(Local("FileList", "new.so"), "2.5");
  EXPECT_TRUE(Closes().empty());
  EXPECT_FALSE(std::filesystem::exists(folder_.File("updater-ran")));
}

// Each failure is one watch line that says where and why; the address in it has
// neither its user part nor its query, which may carry passwords.
TEST_F(ScannerTest, AFailedStepRecordsNothingAndStartsNothing) {
  struct Case {
    const char* what;
    int check, first, second;
    size_t requests;
    std::string line;  // after "https://<server>"
  } cases[] = {
      {"second file missing", 200, 200, 404, 4, "/up/b.so failed: HTTP status 404"},
      {"second file fails", 200, 200, 500, 4, "/up/b.so failed: HTTP status 500"},
      {"first file fails", 200, 503, 200, 3, "/up/a.so failed: HTTP status 503"},
      {"check refused", 500, 200, 200, 1, "/up/check4.asp failed: HTTP status 500"},
  };
  wtest::WatchCapture watch;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string check = "/up/check" + std::to_string(++n) + ".asp";
    WriteLocal("https://ops:secret@" + server_->Authority() + check + "?key=k1", "");
    const size_t failures = watch.Count(" failed: ");
    server_->RespondAt(check, c.check, "[FileList]\na.so=2\nb.so=2\n");
    server_->RespondAt("/up/a.so", c.first, "first");
    server_->RespondAt("/up/b.so", c.second, "second");
    size_t before = server_->Requests(0).size();

    EXPECT_EQ(vxupdate::CheckForUpdate(task_, nullptr), 0);
    EXPECT_EQ(server_->Requests(0).size() - before, c.requests);
    EXPECT_EQ(Local("FileList", "a.so"), "");
    EXPECT_EQ(Local("FileList", "old.so"), "1.0");
    EXPECT_TRUE(ini::Keys(folder_.File("local.ini"), "FileNeedUpdate").empty());
    EXPECT_FALSE(std::filesystem::exists(folder_.File("update/b.so")));
    EXPECT_TRUE(Closes().empty());
    EXPECT_FALSE(std::filesystem::exists(folder_.File("updater-ran")));
    EXPECT_EQ(watch.Count(" failed: "), failures + 1);
    EXPECT_TRUE(watch.Contains(" of https://" + server_->Authority() + c.line));
  }
  for (const std::string& line : watch.Lines()) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    EXPECT_EQ(line.find("k1"), std::string::npos) << line;
  }
}

TEST_F(ScannerTest, OnlyAVerifiedServerIsAsked) {
  wtest::LocalHttpServer plain(folder_.Path() + "plain/");
  plain.Respond(200, "[FileList]\n");
  struct Case {
    std::string address, extra;
    int result;
    size_t requests;
  } cases[] = {
      {"", "", 0, 0},
      {"not a url", "", 0, 0},
      {"http://" + plain.Authority() + "/check", "", 0, 0},
      {"http://" + plain.Authority() + "/check", "AllowPlainHttp=1\n", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address + " " + c.extra);
    WriteLocal(c.address, c.extra);
    size_t before = plain.Requests(0).size();
    EXPECT_EQ(vxupdate::CheckForUpdate(task_, nullptr), c.result);
    EXPECT_EQ(plain.Requests(0).size() - before, c.requests);
  }
  // The https server with a certificate nobody named is not trusted.
  wtest::WatchCapture watch;
  folder_.WriteFile("local.ini", "[Http_Down_Address]\nAddress=https://" + server_->Authority() + "/up/check.asp\n");
  EXPECT_EQ(vxupdate::CheckForUpdate(task_, nullptr), 0);
  EXPECT_TRUE(server_->Requests(0).empty());
  EXPECT_EQ(watch.Count("update check of https://" + server_->Authority() + "/up/check.asp failed: curl error "), 1u);
}

TEST_F(ScannerTest, RegisteredScansChecksAtOnceAndOnRequest) {
  server_->Respond(200, "[FileList]\n");
  tagUPDATESCAN scan{};
  strcpy(scan.szExePath, (folder_.Path() + "WattloreService").c_str());
  strcpy(scan.szProgram, "WattloreService");
  UINT id = StartupScan(scan);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(StartupScan(scan), 0u) << "a second scan of the same program was registered";
  EXPECT_EQ(server_->Requests(2).size(), 2u) << "no check at the start";
  EXPECT_EQ(UpdateNow(id), 1);
  EXPECT_EQ(server_->Requests(4).size(), 4u) << "UpdateNow did not check";
  EXPECT_EQ(SetUpdateFreq(id, 3), 1);
  EXPECT_EQ(StopScan(id), 1);
  EXPECT_EQ(UpdateNow(id), 0) << "a stopped scan is still registered";

  struct Case {
    const char* call;
    int result, expected;
  } cases[] = {{"StopScan(0)", StopScan(0), 1},         {"StopScan(unknown)", StopScan(id + 100), 1},
               {"UpdateNow(0)", UpdateNow(0), 0},       {"UpdateNow(unknown)", UpdateNow(id + 100), 0},
               {"SetUpdateFreq(0)", SetUpdateFreq(0, 1), 0}};
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.call;

  UINT again = StartupScan(scan);
  EXPECT_NE(again, 0u) << "a stopped program could not register again";
  EXPECT_NE(again, id);
  StopScan(again);
}

}  // namespace
