#include "VxSettings/RegSetting.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

#include "VxDB.h"
#include "VxSettings/DBSetting.h"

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

// Items of an adapter's device record that the channel keeps, and its link state and
// alarm count.
constexpr long long kRecordSlots = 8, kStateSlots = 2;
// 128 MB of 128-byte slots: more than 2999 adapters with 300 values each need.
constexpr long long kMaxChannelSlots = 1LL << 20;

// What the live adapters and areas of the configured database want; 0 without one.
long long LiveAdapterSlots(int msgSize) {
  const std::string name = GetDBName(), host = GetDBHost();
  if (name.empty() || host.empty()) return 0;
  CVxDB db;
  if (!db.Connect(name.c_str(), host.c_str(), GetDBUser().c_str(), GetDBPass().c_str())) return 0;
  long long slots = 0;
  if (db.Open("select r.ab_t_id, count(*) as devices,"
              " (select count(distinct p.p_cmdup, p.p_id) from t_param p"
              "  where p.ab_t_id = r.ab_t_id and p.p_cmdup in (5, 6)) as params,"
              " (select count(distinct w.wd_id) from t_warndefine w where w.ab_t_id = r.ab_t_id) as alarms"
              " from t_ambrel r where r.ab_enable = 1 and r.ab_delflag = 0 group by r.ab_t_id")) {
    for (; !db.IsEof(); db.MoveNext())
      slots += CRegSetting::AdapterSlots(msgSize, db.GetIntValue("devices"), db.GetIntValue("params"),
                                         db.GetIntValue("alarms"));
  }
  if (slots > 0 && db.Open("select count(*) as areas from t_area")) slots += db.GetIntValue("areas");
  return slots;
}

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

int CRegSetting::ChannelSize(int msgSize, int devMax, long long adapterSlots) {
  long long size = static_cast<long long>(msgSize) * devMax;
  if (size <= 0 || size > INT_MAX) size = 1024;
  return static_cast<int>(std::min(std::max(size, adapterSlots), std::max(size, kMaxChannelSlots)));
}

long long CRegSetting::AdapterSlots(int msgSize, long long devices, long long params, long long alarms) {
  return devices * (std::max<long long>(msgSize, params + kRecordSlots) + alarms + kStateSlots);
}

int CRegSetting::GetChannelSize() {
  const int msgSize = GetMsgSize();
  return ChannelSize(msgSize, GetDevMax(), LiveAdapterSlots(msgSize));
}
