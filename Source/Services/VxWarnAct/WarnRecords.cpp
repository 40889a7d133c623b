#include "WarnRecords.h"

#include "VxAPI.h"
#include "VxDB.h"

const char* const kWarnDeviceQuery =
    "select ab_id,ab_name,a_id,ab_t_id,ab_code, ab_ip from t_ambrel where ab_delflag = 0 order by ab_id";
const char* const kWarnDefineQuery =
    "select wd_index, wd_id, ab_t_id, wd_enable, wd_cancelenable, wd_programenable, wd_cancelproenable, "
    "wd_warncontent, wd_warncontent2, wd_bpwarn, wd_bpcancelwarn, wd_soundfile, wd_soundfile2, wd_propath, "
    "wd_propath2, wd_warntime, wd_spacetime, wd_confirm from t_warndefine";

tagWARN_DEVICE ReadWarnDevice(const CVxkDataGroup& group, UINT triggerId) {
  const UINT device = VxDataDevice(triggerId);
  const UINT kind = VxDataKind(triggerId);
  auto item = [&](UINT code) -> const CVxkData* {
    const int i = group.GetIndex(VxMakeDataID(device, kind, code));
    return i < 0 ? nullptr : &group.GetAt(i);
  };
  auto text = [](const CVxkData* d) { return d && d->Get_string() ? std::string(d->Get_string()) : std::string(); };
  tagWARN_DEVICE rec;
  rec.ab_id = static_cast<int>(device);
  if (const CVxkData* d = item(MSGID_DEV_TYPE)) rec.ab_t_id = d->Get_int();
  if (const CVxkData* d = item(MSGID_DEV_AREA)) rec.a_id = d->Get_int();
  if (const CVxkData* d = item(MSGID_DEV_CODE)) rec.ab_code = std::to_string(d->Get_int());
  rec.ab_name = text(item(MSGID_DEV_NAME));
  rec.ab_ip = text(item(MSGID_DEV_IP));
  return rec;
}

namespace {

bool OpenOrReport(CVxDB& db, const std::string& sql, const char* module) {
  if (db.Open(sql.c_str())) return true;
  InitWatch(module, WATCH_ERROR);
  Watch("Open t_ambrel Fail!,SQL:%s", sql.c_str());
  return false;
}

}  // namespace

int LoadWarnDevices(CVxDB& db, WarnDeviceMap& devices, const char* module) {
  if (!OpenOrReport(db, kWarnDeviceQuery, module)) return 0;
  for (; !db.IsEof(); db.MoveNext()) {
    tagWARN_DEVICE rec;
    rec.ab_id = db.GetIntValue("ab_id");
    rec.ab_name = db.GetStringValue("ab_name");
    rec.a_id = db.GetIntValue("a_id");
    rec.ab_t_id = db.GetIntValue("ab_t_id");
    rec.ab_code = db.GetStringValue("ab_code");
    rec.ab_ip = db.GetStringValue("ab_ip");
    devices[rec.ab_id] = std::move(rec);
  }
  return 1;
}

tagWARN_DEFINE ReadWarnDefineRow(CVxDB& db) {
  tagWARN_DEFINE d;
  d.wd_index = db.GetIntValue("wd_index");
  d.wd_id = db.GetIntValue("wd_id");
  d.ab_t_id = db.GetIntValue("ab_t_id");
  d.wd_enable = db.GetIntValue("wd_enable");
  d.wd_cancelenable = db.GetIntValue("wd_cancelenable");
  d.wd_programenable = db.GetIntValue("wd_programenable");
  d.wd_cancelproenable = db.GetIntValue("wd_cancelproenable");
  d.wd_warncontent = db.GetStringValue("wd_warncontent");
  d.wd_warncontent2 = db.GetStringValue("wd_warncontent2");
  d.wd_bpwarn = db.GetIntValue("wd_bpwarn");
  d.wd_bpcancelwarn = db.GetIntValue("wd_bpcancelwarn");
  d.wd_soundfile = db.GetStringValue("wd_soundfile");
  d.wd_soundfile2 = db.GetStringValue("wd_soundfile2");
  d.wd_propath = db.GetStringValue("wd_propath");
  d.wd_propath2 = db.GetStringValue("wd_propath2");
  d.wd_warntime = db.GetIntValue("wd_warntime");
  d.wd_spacetime = db.GetIntValue("wd_spacetime");
  d.wd_confirm = db.GetIntValue("wd_confirm");
  return d;
}

int LoadWarnDefines(CVxDB& db, WarnDefineMap& defines, const char* module, const char* where) {
  std::string sql = kWarnDefineQuery;
  if (where) sql += std::string(" where ") + where;
  if (!OpenOrReport(db, sql, module)) return 0;
  for (; !db.IsEof(); db.MoveNext()) {
    tagWARN_DEFINE d = ReadWarnDefineRow(db);
    defines[WarnDefineKey(d.ab_t_id, d.wd_id)] = std::move(d);
  }
  return 1;
}

namespace {

bool LeavesFolder(std::string_view name) {
  return name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
         name.find("..") != std::string_view::npos;
}

// Length of the UTF-8 sequence that starts with `lead` (a stray byte counts as one).
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::vector<std::string> WarnSoundPaths(const std::string& folder, std::string_view code, std::string_view soundFile) {
  std::vector<std::string> paths{folder + "Number/device.wav"};
  for (size_t i = 0; i < code.size();) {
    const size_t n = std::min(SequenceLength(static_cast<unsigned char>(code[i])), code.size() - i);
    std::string_view c = code.substr(i, n);
    i += n;
    if (!LeavesFolder(c)) paths.push_back(folder + "Number/" + std::string(c) + ".wav");
  }
  if (!LeavesFolder(soundFile)) paths.push_back(folder + "sound/" + std::string(soundFile));
  return paths;
}
