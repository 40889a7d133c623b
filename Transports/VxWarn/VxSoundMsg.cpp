#include "VxSoundMsg.h"

#include <string>

#include "SoundPlayer.h"
#include "VxPlatform/ProgramFolder.h"
#include "WarnLog.h"

namespace {

bool HasParentPart(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

CVxSoundMsg::CVxSoundMsg() = default;
CVxSoundMsg::~CVxSoundMsg() = default;

void CVxSoundMsg::Stop() { m_bStop = true; }

int CVxSoundMsg::SendMsg(const char* waveFile, int count) {
  if (count < 1) return -1;
  std::string path = vxp::NormalizePath(waveFile ? waveFile : "");
  if (HasParentPart(path)) {
    InitWatch(vxwarn::kModule, WATCH_WARNING);
    Watch("sound file refused (it leaves its folder): %s", path.c_str());
    return -1;
  }
  path = vxp::ResolveInProgramFolder(path);
  std::shared_ptr<vxwarn::ISoundPlayer> player = vxwarn::GetSoundPlayer();
  for (int i = 0; i < count; ++i) {
    std::string error;
    if (!player->Play(path, m_bStop, &error)) {
      InitWatch(vxwarn::kModule, WATCH_WARNING);
      Watch("cannot play the sound %s: %s", path.c_str(), error.c_str());
      return -1;
    }
  }
  return count - 1;
}
