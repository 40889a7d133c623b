// Inside the update scanner: one check and its pieces, visible to the tests.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "VxPlatform/Internet.h"
#include "update/Update.h"

namespace vxupdate {

inline constexpr const char* kModule = "update.dll";
inline constexpr size_t kBlockSize = 16384;

// What a check needs of the caller's record.
struct ScanTask {
  std::string exeName;    // after the last '/' of the program path
  std::string exeFolder;  // up to and including it
  std::string program;
  std::string postText;
  std::string postText3, postText2;  // kept, never sent
  HWND owner = nullptr;
};
ScanTask MakeTask(const tagUPDATESCAN& scan);

// n tenths of a day, at least one.
std::chrono::milliseconds UpdatePeriod(int n);

// The bar position after each block of a download: it rises by at most one tenth per
// block, and never beyond 100.
class ProgressCounter {
 public:
  explicit ProgressCounter(long long total) : total_(total < 0 ? 0 : total) {}
  int Block(size_t size);

 private:
  long long total_;
  long long received_ = 0;
  int tenths_ = 0;
};

// A name from the server's list that may become a file in the update folder.
bool IsSafeFileName(const std::string& name);

// Compares the server's list with the installed versions; the newer names, in the
// list's order, are returned and noted in local.ini [FileNeedUpdate]. update.ini is
// deleted afterwards.
std::vector<std::string> CompareFileLists(const std::string& localIni, const std::string& updateIni);

// The display set with SetUpdateProgress, or null.
IUpdateProgress* CurrentProgress();

// One check. 1 when it ran to its end (with or without an update), 0 when it failed.
int CheckForUpdate(const ScanTask& task, vxp::http::StopSignal* stop);

}  // namespace vxupdate
