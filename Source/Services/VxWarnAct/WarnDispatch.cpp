// One step of one alarm: crisis trigger, window notice, sounds, network message,
// program and one job per receiver. Only queues; never waits for a transport.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "MsgEngine.h"
#include "VxCrisis/CrisisChannel.h"
#include "VxPlatform/Process.h"
#include "VxTranslate/VxTranslate.h"
#include "WarnLog.h"
#include "WarnRowModel.h"

namespace warnact {

namespace {

enum : int { WT_BP = 4, WT_SMS = 5, WT_EMAIL = 6 };

std::string Format(const char* format, std::initializer_list<std::string_view> parts) {
  // Every part is a "%s" of `format`, in order.
  std::string out;
  auto it = parts.begin();
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's' && it != parts.end()) {
      out += *it++;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// A receiver number as the watch log may show it: all but its last three characters
// hidden.
std::string MaskTarget(std::string_view target) {
  if (target.size() <= 3) return std::string(target.size(), '*');
  return std::string(target.size() - 3, '*') + std::string(target.substr(target.size() - 3));
}

}  // namespace

void CMsgEngine::ExecuteWarn(int device, int wdId, int status) {
  tagWARN_DEVICE dev;
  {
    std::lock_guard<std::mutex> l(m_csDevice);
    auto it = m_devices.find(device);
    if (it == m_devices.end()) return;
    dev = it->second;
  }
  const UINT key = WarnDefineKey(dev.ab_t_id, wdId);
  tagWARN_DEFINE def;
  {
    std::lock_guard<std::mutex> l(m_csDefine);
    auto it = m_defines.find(key);
    if (it == m_defines.end()) return;
    def = it->second;
  }
  const bool raised = status == 1;
  if (raised ? !def.wd_enable : !def.wd_cancelenable) return;
  const std::string& message = raised ? def.wd_warncontent : def.wd_warncontent2;
  const std::string& soundFile = raised ? def.wd_soundfile : def.wd_soundfile2;
  const std::string& program = raised ? def.wd_propath : def.wd_propath2;
  const std::string sender = Format("%s:%s", {GetTranslateText("HostName"), m_strHostName});
  auto longText = [&](std::string_view text) {
    return Format("%s:%s(%s:%s) %s",
                  {GetTranslateText("Device name"), dev.ab_name, GetTranslateText("Device code"), dev.ab_code, text});
  };

  SendCrisisTrigger(device, key, wdId, status);

  if (m_config.bIsWarnWnd) {
    if (HWND window = FindWindow(nullptr, m_strWindowTitle.c_str()))
      PostMessage(window, WM_WARN_NOTICE, static_cast<WPARAM>(device),
                  static_cast<LPARAM>((static_cast<UINT>(status) << 16) | (static_cast<UINT>(wdId) & 0xFFFFu)));
  }

  if (m_sound.Exists())
    for (const std::string& path : WarnSoundPaths(m_strFolder, dev.ab_code, soundFile))
      m_sound.Enqueue(NewWarnMsgJob("", path));

  if (m_net.Exists()) m_net.Enqueue(NewWarnMsgJob(sender, longText(message)));

  if (raised ? def.wd_programenable : def.wd_cancelproenable) StartProgram(program, def);

  // A pager shows the code dialled after the receiver's number; letters cannot be dialled.
  const int pagerCode = raised ? def.wd_bpwarn : def.wd_bpcancelwarn;
  bool pagerRefused = false;  // written once per step

  std::lock_guard<std::mutex> l(m_csReceiver);
  std::optional<std::string> signal;  // looked up once, for the first receiver that needs it
  for (const auto& [id, r] : m_receivers) {
    std::string text = message;
    if ((r.wt_id == WT_SMS || r.wt_id == WT_EMAIL) && IsSignalAlarm(wdId)) {
      if (!signal) {
        std::lock_guard<std::mutex> q(m_csQuery);
        signal = m_pDB ? QuerySignalText(*m_pDB, dev.ab_id, dev.ab_t_id, wdId, status) : std::string();
      }
      if (!signal->empty()) text = *signal;
    }
    const std::string full = longText(text);
    switch (r.wt_id) {
      case WT_BP: {
        if (!m_bp.Exists()) break;
        // 0 is the column's "no code"; a negative one has a sign no pager dials.
        if (pagerCode <= 0) {
          if (!pagerRefused)
            WARNACT_WATCH(WATCH_WARNING,
                          "alarm definition %d (wd_id %d, adapter type %d): pager code %d of the %s cannot be "
                          "dialled, no page sent\n",
                          def.wd_index, def.wd_id, def.ab_t_id, pagerCode, raised ? "raise" : "cancel");
          pagerRefused = true;
          break;
        }
        const std::string code = std::to_string(pagerCode);
        WARNACT_WATCH(WATCH_ERROR, "WARNTYPEID_BP:strFrom = %s,strTarget = %s,strMessage = %s,strMemo = %s", "",
                      MaskTarget(r.uw_target).c_str(), code.c_str(), full.c_str());
        auto job = NewWarnJob<tagWARN_BP_JOB>();
        CopyWarnField(job->szTarget, r.uw_target);
        CopyWarnField(job->szMessage, code);
        m_bp.Enqueue(std::move(job));
        break;
      }
      case WT_SMS: {
        auto job = NewWarnJob<tagWARN_SMS_JOB>();
        CopyWarnField(job->szTarget, r.uw_target);
        job->byCoding = 1;
        CopyWarnField(job->szText, full, kWarnSmsTextMax);
        m_sms.Enqueue(std::move(job));
        break;
      }
      case WT_EMAIL: {
        auto job = NewWarnJob<tagWARN_EMAIL_JOB>();
        CopyWarnField(job->szTarget, r.uw_target);
        CopyWarnField(job->szSubject, text);
        CopyWarnField(job->szBody, full);
        m_email.Enqueue(std::move(job));
        break;
      }
      default:
        break;
    }
  }
}

void CMsgEngine::SendCrisisTrigger(int device, UINT defineKey, int wdId, int status) {
  std::lock_guard<std::mutex> l(m_csCrisis);
  // The crisis adapter is known by its number: an address may be written differently.
  if (!m_pCrisisSender || m_nCrisisDevice == 0 || device != m_nCrisisDevice || !m_crisisDefines.count(defineKey)) return;
  UINT id;
  int value;
  switch (wdId) {
    case 6:
    case 2:
      id = status == 1 ? MSGID_CRISIS_AC_FAIL : MSGID_CRISIS_CANCEL;
      value = status == 1 ? 1 : CRISIS_CAUSE_AC;
      break;
    case 5:
    case 18:
      id = status == 1 ? MSGID_CRISIS_BAT_LOW : MSGID_CRISIS_CANCEL;
      value = status == 1 ? 1 : CRISIS_CAUSE_BATLOW;
      break;
    case 1:
    case 7:
      id = status == 1 ? MSGID_CRISIS_UPS_OFF : MSGID_CRISIS_CANCEL;
      value = status == 1 ? 1 : CRISIS_CAUSE_UPSOFF;
      break;
    default:
      return;
  }
  CVxkDataGroup group;
  group.Add(value, id);
  m_pCrisisSender->SendMsg(group, 0);
}

// Only an executable regular file is started, without a shell and with no arguments;
// a relative path is taken in the program folder. The program runs in its own session
// and is not our child, so nothing is left to reap. Any operator of the suite's group
// can set these paths and write the program folder: a service running as root starts
// only a program that root alone can change.
void CMsgEngine::StartProgram(const std::string& program, const tagWARN_DEFINE& def) {
  if (program.empty()) return;
  const std::string path = vxp::ResolveInProgramFolder(vxp::NormalizePath(program));
  if (!vxp::IsExecutableFile(path)) {
    WARNACT_WATCH(WATCH_WARNING, "program %s is not an executable file: not started\n", path.c_str());
    return;
  }
  struct stat st {};
  if (geteuid() == 0 && (stat(path.c_str(), &st) != 0 || !vxp::OnlyRootCanChange(st))) {
    WARNACT_WATCH(WATCH_WARNING,
                  "program %s of alarm definition %d (wd_id %d, adapter type %d) refused: it must belong to root "
                  "and be writable by root alone\n",
                  path.c_str(), def.wd_index, def.wd_id, def.ab_t_id);
    return;
  }
  vxp::SpawnOptions options;
  options.detach = true;
  if (vxp::SpawnProcess({path}, options) < 0)
    WARNACT_WATCH(WATCH_WARNING, "program %s cannot be started\n", path.c_str());
}

}  // namespace warnact
