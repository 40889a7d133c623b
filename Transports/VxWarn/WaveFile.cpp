#include <cstring>

#include "SoundPlayer.h"

namespace vxwarn {
namespace {

uint32_t U32(std::string_view s, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(std::string_view s, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

std::optional<WaveSound> Refuse(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

}  // namespace

std::optional<WaveSound> ParseWave(std::string_view file, std::string* error) {
  if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0)
    return Refuse(error, "not a wave file");
  WaveSound sound;
  bool haveFormat = false, haveData = false;
  size_t at = 12;
  while (at + 8 <= file.size() && !haveData) {
    std::string_view id = file.substr(at, 4);
    size_t size = U32(file, at + 4);
    size_t body = at + 8;
    size_t available = file.size() - body;
    if (id == "fmt ") {
      if (size < 16 || size > available) return Refuse(error, "damaged format chunk");
      uint16_t tag = U16(file, body);
      sound.channels = U16(file, body + 2);
      sound.rate = static_cast<int>(U32(file, body + 4));
      sound.bits = U16(file, body + 14);
      if (tag == kExtensible) {
        if (size < 40) return Refuse(error, "damaged format chunk");
        tag = U16(file, body + 24);  // the first two bytes of the sub-format identifier
      }
      if (tag != kPcm && tag != kFloat) return Refuse(error, "not PCM samples");
      sound.isFloat = tag == kFloat;
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return Refuse(error, "samples before the format");
      sound.samples = std::string(file.substr(body, std::min(size, available)));
      haveData = true;
    }
    if (size > available) break;
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  if (!haveFormat || !haveData) return Refuse(error, "no format or no samples");
  bool known = sound.isFloat ? sound.bits == 32 : (sound.bits == 8 || sound.bits == 16 || sound.bits == 24 || sound.bits == 32);
  if (!known) return Refuse(error, "unsupported sample size");
  if (sound.channels < 1 || sound.channels > 8 || sound.rate < 1000 || sound.rate > 384000)
    return Refuse(error, "unsupported channels or rate");
  sound.samples.resize(sound.samples.size() - sound.samples.size() % sound.FrameBytes());
  return sound;
}

}  // namespace vxwarn
