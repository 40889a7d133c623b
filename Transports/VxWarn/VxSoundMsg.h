// Sound sender of the alarm actions: plays a wave file a number of times, each time to
// its end (see SoundPlayer.h for the player).
#pragma once

#include <atomic>

class CVxSoundMsg {
 public:
  CVxSoundMsg();
  virtual ~CVxSoundMsg();
  CVxSoundMsg(const CVxSoundMsg&) = delete;
  CVxSoundMsg& operator=(const CVxSoundMsg&) = delete;

  // Plays `waveFile` `count` times in a row. A relative name is taken in the program
  // folder; a name with a ".." part is refused. count - 1 when every play succeeded,
  // -1 when count < 1 (nothing played) or a play failed.
  int SendMsg(const char* waveFile, int count);
  // May be called from any thread: the sound playing ends, and every later one fails.
  void Stop();

 private:
  std::atomic<bool> m_bStop{false};
};
