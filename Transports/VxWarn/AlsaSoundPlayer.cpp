#include <alsa/asoundlib.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "SoundPlayer.h"

namespace vxwarn {
namespace {

// Larger files are refused rather than read whole into memory.
constexpr std::streamoff kMaxFile = 64 << 20;

// ALSA prints its own complaints on standard error; the caller reports the failure.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

snd_pcm_format_t Format(const WaveSound& s) {
  if (s.isFloat) return SND_PCM_FORMAT_FLOAT_LE;
  switch (s.bits) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    default: return SND_PCM_FORMAT_S32_LE;
  }
}

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

struct PcmCloser {
  void operator()(snd_pcm_t* p) const { snd_pcm_close(p); }
};

std::mutex g_playerLock;
std::shared_ptr<ISoundPlayer> g_player;

}  // namespace

void SetSoundPlayer(std::shared_ptr<ISoundPlayer> player) {
  std::lock_guard<std::mutex> g(g_playerLock);
  g_player = std::move(player);
}

std::shared_ptr<ISoundPlayer> GetSoundPlayer() {
  std::lock_guard<std::mutex> g(g_playerLock);
  if (!g_player) g_player = std::make_shared<CAlsaSoundPlayer>();
  return g_player;
}

CAlsaSoundPlayer::CAlsaSoundPlayer(std::string device) : m_device(std::move(device)) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { snd_lib_error_set_handler(Quiet); });
}

bool CAlsaSoundPlayer::Play(const std::string& path, const std::atomic<bool>& stop, std::string* error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return Fail(error, "cannot open the file");
  if (in.tellg() > kMaxFile) return Fail(error, "the file is too large");
  in.seekg(0);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return Fail(error, "cannot read the file");
  std::string file = bytes.str();
  std::optional<WaveSound> sound = ParseWave(file, error);
  if (!sound) return false;

  snd_pcm_t* raw = nullptr;
  int rc = snd_pcm_open(&raw, m_device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (rc < 0) return Fail(error, "sound device " + m_device + ": " + snd_strerror(rc));
  std::unique_ptr<snd_pcm_t, PcmCloser> pcm(raw);
  rc = snd_pcm_set_params(raw, Format(*sound), SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(sound->channels),
                          static_cast<unsigned>(sound->rate), 1, 200000);
  if (rc < 0) return Fail(error, std::string("sound format refused: ") + snd_strerror(rc));

  // Pieces of about 50 ms, so a stop request is noticed quickly.
  const size_t frameBytes = static_cast<size_t>(sound->FrameBytes());
  const snd_pcm_uframes_t piece = static_cast<snd_pcm_uframes_t>(std::max(1, sound->rate / 20));
  const char* data = sound->samples.data();
  snd_pcm_uframes_t left = sound->samples.size() / frameBytes;
  while (left > 0) {
    if (stop) {
      snd_pcm_drop(raw);
      return Fail(error, "stopped");
    }
    snd_pcm_sframes_t n = snd_pcm_writei(raw, data, std::min(left, piece));
    if (n < 0) n = snd_pcm_recover(raw, static_cast<int>(n), 1);
    if (n < 0) return Fail(error, std::string("sound output failed: ") + snd_strerror(static_cast<int>(n)));
    data += static_cast<size_t>(n) * frameBytes;
    left -= static_cast<snd_pcm_uframes_t>(n);
  }
  rc = snd_pcm_drain(raw);
  if (rc < 0) return Fail(error, std::string("sound output failed: ") + snd_strerror(rc));
  return true;
}

}  // namespace vxwarn
