#include "VxSettings/RegSetting.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "VxPlatform/Profile.h"
#include "VxPlatform/Registry.h"

namespace {

namespace reg = vxp::reg;

// A stored text longer than this counts as missing.
constexpr size_t kMaxValueBytes = 80;

struct Setting {
  const char* name;
  const char* def;
};
constexpr Setting kMsgSize{"MsgSize", "40"}, kDevMax{"DevMax", "25"}, kServiceMsgName{"ServiceMsgName", "Wattlore2004"},
    kClientMsgName{"ClientMsgName", "Wattlore2004_Client"}, kCutTime{"CutTime", "2"},
    kItinerantTime{"ItinerantTime", "2"};
constexpr Setting kAll[] = {kMsgSize, kDevMax, kServiceMsgName, kClientMsgName, kCutTime, kItinerantTime};

enum class Store { Readable, Missing, Unreadable };

Store StoreState() {
  int fd = open(reg::StorePath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Store::Missing : Store::Unreadable;
  char c;
  ssize_t n = read(fd, &c, 1);
  close(fd);
  return n < 0 ? Store::Unreadable : Store::Readable;
}

std::string Read(const Setting& s) {
  switch (StoreState()) {
    case Store::Unreadable:
      // Values that cannot be read are not known to be missing: nothing is written.
      return s.def;
    case Store::Missing:
      CRegSetting().CreateDefaults();
      return s.def;
    case Store::Readable:
      break;
  }
  if (!reg::KeyExists(reg::kSuiteKey)) {
    CRegSetting().CreateDefaults();
    return s.def;
  }
  std::optional<std::string> v = reg::ReadString(reg::kSuiteKey, s.name);
  if (v && v->size() <= kMaxValueBytes) return *v;
  // Only this value gets its default; a store that cannot be written still gives it.
  reg::WriteString(reg::kSuiteKey, s.name, s.def);
  return s.def;
}

int ReadNumber(const Setting& s) { return vxp::ini::ParseLeadingInt(Read(s)); }

}  // namespace

BOOL CRegSetting::CreateDefaults() {
  bool ok = true;
  for (const Setting& s : kAll) ok = reg::WriteString(reg::kSuiteKey, s.name, s.def) && ok;
  return ok ? TRUE : FALSE;
}

int CRegSetting::GetMsgSize() { return ReadNumber(kMsgSize); }
int CRegSetting::GetDevMax() { return ReadNumber(kDevMax); }
std::string CRegSetting::GetServiceMsgName() { return Read(kServiceMsgName); }
std::string CRegSetting::GetClientMsgName() { return Read(kClientMsgName); }
int CRegSetting::GetCutTime() { return ReadNumber(kCutTime); }
int CRegSetting::GetItinerantTime() { return ReadNumber(kItinerantTime); }
