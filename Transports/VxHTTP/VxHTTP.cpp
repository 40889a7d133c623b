#include "VxHTTP.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "VxAPI.h"
#include "VxPlatform/Internet.h"
#include "VxPlatform/ProgramFolder.h"

namespace http = vxp::http;

namespace {

constexpr const char* kModule = "VxHTTP.dll";
constexpr const char* kUnreachable = "网络不通，请检查你的网络连接情况。";
// Bounds the answer kept for the log; the rest is read and dropped.
constexpr size_t kMaxLoggedAnswer = 16384;

void Log(int level, const char* format, const char* text = "") {
  InitWatch(kModule, level);
  Watch(format, text);
}

std::string Text(const char* s) { return s ? s : ""; }

// The download goes to a temporary file beside the target, renamed over it only when
// the whole body has arrived; line ends become "\n" and the last line gets one too.
class TextFileWriter {
 public:
  explicit TextFileWriter(std::string path) : path_(std::move(path)) {}
  ~TextFileWriter() {
    if (fd_ >= 0) {
      close(fd_);
      unlink(temp_.c_str());
    }
  }
  bool Open() {
    if (fd_ >= 0) return true;
    if (failed_) return false;
    temp_ = path_ + ".XXXXXX";
    fd_ = mkstemp(temp_.data());
    if (fd_ < 0 || fchmod(fd_, 0660) != 0) return Fail();
    return true;
  }
  bool Write(std::string_view piece) {
    if (!Open()) return false;
    std::string out;
    out.reserve(piece.size() + 1);
    for (char c : piece) {
      if (pendingCr_) {
        pendingCr_ = false;
        if (c != '\n') out += '\r';
      }
      if (c == '\r') {
        pendingCr_ = true;
        continue;
      }
      out += c;
    }
    if (!out.empty()) lastChar_ = out.back();
    return Put(out);
  }
  // Ends the last line and puts the file in place.
  bool Commit() {
    if (!Open()) return false;
    if (pendingCr_ || (lastChar_ && lastChar_ != '\n')) {
      if (!Put("\n")) return false;
    }
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 || rename(temp_.c_str(), path_.c_str()) != 0) {
      unlink(temp_.c_str());
      return Fail();
    }
    return true;
  }
  bool Failed() const { return failed_; }

 private:
  bool Put(std::string_view data) {
    while (!data.empty()) {
      ssize_t n = write(fd_, data.data(), data.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Fail();
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  bool Fail() {
    failed_ = true;
    return false;
  }

  std::string path_, temp_;
  int fd_ = -1;
  bool failed_ = false;
  bool pendingCr_ = false;
  char lastChar_ = 0;
};

}  // namespace

CVxHTTP::CVxHTTP() : m_pStop(std::make_unique<http::StopSignal>()) {}
CVxHTTP::~CVxHTTP() = default;
CVxHTTP::CVxHTTP(const CVxHTTP&) : CVxHTTP() {}
CVxHTTP& CVxHTTP::operator=(const CVxHTTP&) { return *this; }

void CVxHTTP::Stop() { m_pStop->Stop(); }

long CVxHTTP::DisableAutoDial() { return 0; }

int CVxHTTP::GetHttp(const char* url, const char* localFile) {
  DisableAutoDial();
  std::string address = Text(url);
  if (!http::SplitUrl(address)) {
    Log(WATCH_ERROR, "%s地址无效或者网络不通！", http::LoggableUrl(address).c_str());
    return 0;
  }
  std::string file = Text(localFile);
  if (file.empty()) file = "temp.htm";
  file = vxp::ResolveInProgramFolder(file);

  TextFileWriter writer(file);
  http::Request request;
  request.url = address;
  request.onBody = [&](long status, std::string_view piece) {
    return status < 200 || status > 299 || writer.Write(piece);
  };
  http::Result result = http::Perform(request, m_pStop.get());
  if (result.status == 0) {
    Log(WATCH_WARNING, kUnreachable);
    return 0;
  }
  if (result.status < 200 || result.status > 299) {
    Log(WATCH_ERROR, "网上没有该网址");
    return 0;
  }
  if (writer.Failed() || (result.completed && !writer.Commit())) {
    Log(WATCH_WARNING, "本地文件%s打开出错\n请检查您的硬盘是否没有空间。", file.c_str());
    return 0;
  }
  if (!result.completed) {
    Log(WATCH_WARNING, kUnreachable);
    return 0;
  }
  Log(WATCH_INFO, "下载完毕，正在导入...");
  return 1;
}

int CVxHTTP::PostHttp(const char* url, const char* formData) {
  std::string address = Text(url);
  std::string form = Text(formData);
  auto parts = http::SplitUrl(address);
  http::Request request;
  request.url = address;
  request.post = true;
  request.http10 = true;
  request.body = form;
  request.headers = {"Accept-Language: zh-cn", "Content-Type: application/x-www-form-urlencoded",
                     "Host: " + (parts ? parts->host : std::string()),
                     "Content-Length: " + std::to_string(form.size()), "Pragma: no-cache"};
  std::string lines;
  for (const std::string& h : request.headers) lines += h + "\r\n";
  Log(WATCH_INFO, "\n%s\n", lines.c_str());
  request.headers.push_back("Accept:");  // libcurl's own default
  DisableAutoDial();

  std::string answer;
  request.onBody = [&](long, std::string_view piece) {
    for (char c : piece)
      if (c != '\r' && c != '\n' && answer.size() < kMaxLoggedAnswer) answer += c;
    return true;
  };
  http::Result result = http::Perform(request, m_pStop.get());
  if (result.status == 0) {
    InitWatch(kModule, WATCH_ERROR);
    Watch("Err:%d\n", result.code);
    Log(WATCH_ERROR, kUnreachable);
    return 0;
  }
  if (!result.Success()) {
    Log(WATCH_WARNING, "\n提交失败\n");
    InitWatch(kModule, WATCH_WARNING);
    Watch("HTTP %ld: %s\n", result.status, answer.c_str());
    return 0;
  }
  Log(WATCH_INFO, "\n******************%s 提交完毕\n**************", answer.c_str());
  return 1;
}
