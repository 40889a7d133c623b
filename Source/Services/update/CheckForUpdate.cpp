#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "UpdateScan.h"
#include "VxAPI.h"
#include "VxPlatform/Process.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"

namespace vxupdate {
namespace {

namespace http = vxp::http;
namespace ini = vxp::ini;

constexpr const char* kAddressSection = "Http_Down_Address";

void WatchLine(int level, const char* text) {
  InitWatch(kModule, level);
  Watch("%s", text);
}

struct FileCloser {
  void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// How this installation reaches its update server.
struct ServerSettings {
  std::string address;
  http::Url url;
  std::chrono::milliseconds connectTimeout{5000};
  std::string caFile;
};

std::optional<ServerSettings> ReadServerSettings(const std::string& localIni) {
  ServerSettings s;
  s.address = std::string(vxp::Utf8Prefix(ini::ReadString(localIni, kAddressSection, "Address"), 255));
  if (s.address.empty()) return std::nullopt;
  auto url = http::SplitUrl(s.address);
  if (!url) return std::nullopt;
  // The files fetched here are run as the updater: only a verified server may name them.
  if (url->scheme != "https" && ini::ReadInt(localIni, kAddressSection, "AllowPlainHttp", 0) != 1) {
    WatchLine(WATCH_WARNING, "update address is not https and AllowPlainHttp is not set: no check");
    return std::nullopt;
  }
  s.url = *url;
  s.connectTimeout = std::chrono::seconds(std::max(1, ini::ReadInt(localIni, kAddressSection, "ConnectTimeout", 5)));
  s.caFile = ini::ReadString(localIni, kAddressSection, "CaFile");
  return s;
}

http::Request BaseRequest(const ServerSettings& s, const std::string& url) {
  http::Request r;
  r.url = url;
  r.http10 = true;
  r.connectTimeout = s.connectTimeout;
  r.caFile = s.caFile;
  r.headers = {"Pragma: no-cache"};
  return r;
}

bool Is2xx(long status) { return status >= 200 && status <= 299; }

// One line for each request that failed: where, without the user part and the query
// (they may hold passwords), and why.
void WatchFailed(const char* what, const std::string& url, const http::Result& r) {
  std::string why;
  if (r.status != 0 && !Is2xx(r.status))
    why = "HTTP status " + std::to_string(r.status);
  else if (r.stopped)
    why = "stopped";
  else if (r.code != 0)
    why = "curl error " + std::to_string(r.code) + " (" + r.error + ")";
  else
    why = r.error.empty() ? "incomplete answer" : r.error;
  InitWatch(kModule, WATCH_ERROR);
  Watch("update %s of %s failed: %s", what, http::LoggableUrl(url).c_str(), why.c_str());
}

// The server's list into update.ini; a partly written file is removed.
bool FetchList(const ServerSettings& s, const std::string& updateIni, http::StopSignal* stop) {
  File f(fopen(updateIni.c_str(), "wb"));
  if (!f) {
    WatchLine(WATCH_ERROR, ("cannot write " + updateIni).c_str());
    return false;
  }
  bool written = true;
  http::Request r = BaseRequest(s, s.address);
  r.onHeaders = [](long status, long long) { return Is2xx(status); };
  r.onBody = [&](long, std::string_view piece) {
    return written = written && fwrite(piece.data(), 1, piece.size(), f.get()) == piece.size();
  };
  const http::Result result = http::Perform(r, stop);
  written = fclose(f.release()) == 0 && written;
  if (!written)
    WatchLine(WATCH_ERROR, ("cannot write " + updateIni).c_str());
  else if (!result.Success())
    WatchFailed("list", s.address, result);
  const bool ok = written && result.Success();
  if (!ok) std::filesystem::remove(updateIni);
  return ok;
}

// Every listed file into the update folder, or nothing counts: a failed file ends the
// download and is removed.
bool DownloadFiles(const ServerSettings& s, const std::vector<std::string>& names, http::StopSignal* stop) {
  IUpdateProgress* progress = CurrentProgress();
  if (progress) progress->ShowProgress();
  struct Hide {
    IUpdateProgress* p;
    ~Hide() {
      if (p) p->HideProgress();
    }
  } hide{progress};

  std::string folder = vxp::ProgramFolder() + "update/";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::string path = s.url.object.substr(0, s.url.object.find('?'));
  std::string base = s.url.scheme + "://" + s.url.host + ":" + std::to_string(s.url.port) +
                     path.substr(0, path.rfind('/') + 1);
  for (const std::string& name : names) {
    std::string local = folder + name;
    File f(fopen(local.c_str(), "wb"));
    if (!f) {
      WatchLine(WATCH_ERROR, ("cannot write " + local).c_str());
      return false;
    }
    std::unique_ptr<ProgressCounter> counter;
    std::string block;
    bool written = true;
    auto flush = [&] {
      int position = counter->Block(block.size());
      if (progress) progress->Progress(name, position);
      written = written && fwrite(block.data(), 1, block.size(), f.get()) == block.size();
      block.clear();
    };
    const std::string url = base + http::PercentEncode(name);
    http::Request r = BaseRequest(s, url);
    r.onHeaders = [&](long status, long long length) {
      counter = std::make_unique<ProgressCounter>(length);
      return Is2xx(status);
    };
    r.onBody = [&](long, std::string_view piece) {
      while (!piece.empty()) {
        size_t take = std::min(piece.size(), kBlockSize - block.size());
        block.append(piece.substr(0, take));
        piece.remove_prefix(take);
        if (block.size() == kBlockSize) flush();
      }
      return written;
    };
    http::Result result = http::Perform(r, stop);
    if (result.Success() && !block.empty()) flush();
    written = fclose(f.release()) == 0 && written;
    if (!written)
      WatchLine(WATCH_ERROR, ("cannot write " + local).c_str());
    else if (!result.Success())
      WatchFailed("download", url, result);
    if (!written || !result.Success()) {
      std::filesystem::remove(local, ec);
      return false;
    }
  }
  return true;
}

}  // namespace

ScanTask MakeTask(const tagUPDATESCAN& scan) {
  auto text = [](const char* field, size_t size) { return std::string(field, strnlen(field, size)); };
  ScanTask t;
  std::string exe = vxp::NormalizePath(text(scan.szExePath, sizeof scan.szExePath));
  size_t slash = exe.rfind('/');
  t.exeName = slash == std::string::npos ? exe : exe.substr(slash + 1);
  t.exeFolder = slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
  t.program = text(scan.szProgram, sizeof scan.szProgram);
  t.postText = text(scan.szPostText, sizeof scan.szPostText);
  t.postText3 = text(scan.szPostText3, sizeof scan.szPostText3);
  t.postText2 = text(scan.szPostText2, sizeof scan.szPostText2);
  t.owner = scan.hOwner;
  return t;
}

std::chrono::milliseconds UpdatePeriod(int n) { return std::chrono::milliseconds(std::max(n, 1) * 8640000LL); }

int ProgressCounter::Block(size_t size) {
  received_ += static_cast<long long>(size);
  if (tenths_ < 10 && (tenths_ + 1) * total_ * 0.1 <= static_cast<double>(received_)) ++tenths_;
  return tenths_ * 10;
}

bool IsSafeFileName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

std::vector<std::string> CompareFileLists(const std::string& localIni, const std::string& updateIni) {
  std::vector<std::string> newer;
  for (const std::string& name : ini::Keys(updateIni, "FileList")) {
    if (!IsSafeFileName(name)) {
      WatchLine(WATCH_WARNING, "update.ini names a file outside the update folder: refused");
      continue;
    }
    auto version = [&](const std::string& file) {
      return std::string(vxp::Utf8Prefix(ini::ReadString(file, "FileList", name, "0.0"), 50));
    };
    std::string offered = version(updateIni);
    // Compared as decimal numbers, as the stored lists have always been.
    if (std::strtod(offered.c_str(), nullptr) > std::strtod(version(localIni).c_str(), nullptr)) {
      newer.push_back(name);
      ini::WriteString(localIni, "FileNeedUpdate", name, offered);
    }
  }
  std::error_code ec;
  std::filesystem::remove(updateIni, ec);
  return newer;
}

int CheckForUpdate(const ScanTask& task, http::StopSignal* stop) {
  std::string folder = vxp::ProgramFolder();
  std::string localIni = folder + "local.ini";
  std::string updateIni = folder + "update.ini";
  auto settings = ReadServerSettings(localIni);
  if (!settings) return 0;

  http::Request check = BaseRequest(*settings, settings->address);
  check.post = true;
  check.body = task.postText;
  check.headers.insert(check.headers.end(),
                       {"Accept-Language: zh-cn", "Content-Type: application/x-www-form-urlencoded"});
  const http::Result checked = http::Perform(check, stop);
  if (!checked.Success()) {
    WatchFailed("check", settings->address, checked);
    return 0;
  }
  if (!FetchList(*settings, updateIni, stop)) return 0;

  std::vector<std::string> newer = CompareFileLists(localIni, updateIni);
  if (newer.empty()) return 1;
  bool downloaded = DownloadFiles(*settings, newer, stop);
  if (downloaded)
    for (const std::string& name : newer)
      ini::WriteString(localIni, "FileList", name, ini::ReadString(localIni, "FileNeedUpdate", name, "1.0"));
  ini::DeleteSection(localIni, "FileNeedUpdate");
  if (!downloaded) return 0;
  if (!task.owner) return 1;

  // Only a started updater may replace the files: without one the caller keeps running.
  pid_t pid = vxp::SpawnProcess({folder + "updateexe"}, {.detach = true, .workingDirectory = folder});
  if (pid < 0) {
    WatchLine(WATCH_ERROR, "cannot start updateexe: the program is not closed");
    return 1;
  }
  PostMessage(task.owner, WM_CLOSE, 1, 0);
  return 1;
}

}  // namespace vxupdate
