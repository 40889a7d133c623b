// How CVxSoundMsg plays a wave file: through ALSA by default, through any player a
// test installs otherwise.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vxwarn {

class ISoundPlayer {
 public:
  virtual ~ISoundPlayer() = default;
  // Plays the file to its end and returns then; false (and the reason in *error) when
  // it cannot be read or played. Ends early, with false, once `stop` is set.
  virtual bool Play(const std::string& path, const std::atomic<bool>& stop, std::string* error) = 0;
};

// The player of every CVxSoundMsg; null brings the ALSA player back.
void SetSoundPlayer(std::shared_ptr<ISoundPlayer> player);
std::shared_ptr<ISoundPlayer> GetSoundPlayer();

// PCM wave files: 8-bit unsigned, 16-, 24- and 32-bit signed or 32-bit float samples.
struct WaveSound {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  bool isFloat = false;
  std::string samples;  // interleaved frames, little-endian
  int FrameBytes() const { return channels * bits / 8; }
};
// Reads the bytes of a wave file; nothing (and the reason) for anything it cannot play.
// A data chunk that claims more than the file holds is cut to what is there.
std::optional<WaveSound> ParseWave(std::string_view file, std::string* error);

// Plays on the ALSA device `device` ("default": the system's sound output).
class CAlsaSoundPlayer : public ISoundPlayer {
 public:
  explicit CAlsaSoundPlayer(std::string device = "default");
  bool Play(const std::string& path, const std::atomic<bool>& stop, std::string* error) override;

 private:
  std::string m_device;
};

}  // namespace vxwarn
