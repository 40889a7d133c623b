// The sound sender with a recording player, and the ALSA player on ALSA's null device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "SoundPlayer.h"
#include "VxSoundMsg.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using namespace std::string_literals;

class RecordingPlayer : public vxwarn::ISoundPlayer {
 public:
  bool Play(const std::string& path, const std::atomic<bool>& stop, std::string* error) override {
    std::lock_guard<std::mutex> g(m);
    played.push_back(path);
    if (stop || path == failing) {
      *error = "refused by the test";
      return false;
    }
    return true;
  }
  std::mutex m;
  std::vector<std::string> played;
  std::string failing;
};

class SoundMsgTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override { vxwarn::SetSoundPlayer(player_); }
  void TearDown() override { vxwarn::SetSoundPlayer(nullptr); }
  std::shared_ptr<RecordingPlayer> player_ = std::make_shared<RecordingPlayer>();
  CVxSoundMsg sound_;
};

TEST_F(SoundMsgTest, PlaysTheFileCountTimes) {
  struct Case {
    int count;
    int result;
    size_t plays;
  } cases[] = {{0, -1, 0}, {-2, -1, 0}, {1, 0, 1}, {3, 2, 3}};
  std::string file = folder_.File("sound/alarm.wav");
  for (const Case& c : cases) {
    player_->played.clear();
    EXPECT_EQ(sound_.SendMsg(file.c_str(), c.count), c.result) << c.count;
    EXPECT_EQ(player_->played, std::vector<std::string>(c.plays, file)) << c.count;
  }
}

TEST_F(SoundMsgTest, NamesAreTakenInTheProgramFolderAndMayNotLeaveIt) {
  struct Case {
    const char* name;
    const char* played;  // null: refused
  } cases[] = {
      {"Number\\device.wav", "Number/device.wav"},
      {"sound\\a..b.wav", "sound/a..b.wav"},
      {"sound\\..\\..\\etc\\x.wav", nullptr},
      {"sound/../x.wav", nullptr},
      {"..", nullptr},
  };
  for (const Case& c : cases) {
    player_->played.clear();
    wtest::WatchCapture watch;
    EXPECT_EQ(sound_.SendMsg(c.name, 1), c.played ? 0 : -1) << c.name;
    if (c.played) {
      EXPECT_EQ(player_->played, std::vector<std::string>{folder_.File(c.played)}) << c.name;
    } else {
      EXPECT_TRUE(player_->played.empty()) << c.name;
      EXPECT_TRUE(watch.Contains("sound file refused")) << c.name;
    }
  }
}

TEST_F(SoundMsgTest, AFailedPlayIsReportedAndEndsTheSeries) {
  player_->failing = folder_.File("missing.wav");
  wtest::WatchCapture watch;
  EXPECT_EQ(sound_.SendMsg("missing.wav", 3), -1);
  EXPECT_EQ(player_->played.size(), 1u);
  EXPECT_TRUE(watch.Contains("refused by the test"));
}

TEST_F(SoundMsgTest, StopEndsPlayingForGood) {
  sound_.Stop();
  EXPECT_EQ(sound_.SendMsg("alarm.wav", 2), -1);
}

// A little-endian wave file image.
std::string Wave(int tag, int channels, int rate, int bits, const std::string& samples, uint32_t dataSize = 0xFFFFFFFF,
                 const std::string& extra = "") {
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
  int block = channels * bits / 8;
  std::string fmt = u16(tag) + u16(channels) + u32(rate) + u32(rate * block) + u16(block) + u16(bits);
  std::string body = "WAVE" + extra + "fmt " + u32(16) + fmt + "data" +
                     u32(dataSize == 0xFFFFFFFF ? samples.size() : dataSize) + samples;
  return "RIFF" + u32(body.size()) + body;
}

TEST(WaveFile, ReadsPcmAndRefusesTheRest) {
  const std::string four(4, '\x10');
  struct Case {
    const char* name;
    std::string file;
    bool ok;
    int bits;
    size_t bytes;
  } cases[] = {
      {"16-bit mono", Wave(1, 1, 8000, 16, four), true, 16, 4},
      {"8-bit stereo", Wave(1, 2, 22050, 8, four), true, 8, 4},
      {"float", Wave(3, 1, 48000, 32, four), true, 32, 4},
      {"a chunk before the format, odd sized", Wave(1, 1, 8000, 16, four, 0xFFFFFFFF, "LIST\x03\0\0\0abc\0"s), true, 16, 4},
      {"data size beyond the file", Wave(1, 1, 8000, 16, four, 1000), true, 16, 4},
      {"partial last frame", Wave(1, 2, 8000, 16, "\x01\x02\x03\x04\x05"s), true, 16, 4},
      {"compressed", Wave(2, 1, 8000, 4, four), false, 0, 0},
      {"12-bit", Wave(1, 1, 8000, 12, four), false, 0, 0},
      {"no channels", Wave(1, 0, 8000, 16, four), false, 0, 0},
      {"not RIFF", "RIFX" + Wave(1, 1, 8000, 16, four).substr(4), false, 0, 0},
      {"truncated header", Wave(1, 1, 8000, 16, four).substr(0, 30), false, 0, 0},
      {"empty", "", false, 0, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    auto w = vxwarn::ParseWave(c.file, &error);
    ASSERT_EQ(w.has_value(), c.ok) << c.name << ": " << error;
    if (!w) {
      EXPECT_FALSE(error.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(w->bits, c.bits) << c.name;
    EXPECT_EQ(w->samples.size(), c.bytes) << c.name;
  }
}

TEST(WaveFile, SurvivesDamagedInput) {
  std::string good = Wave(1, 2, 44100, 16, std::string(64, '\x20'));
  uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1103515245 + 12345; };
  for (int i = 0; i < 2000; ++i) {
    std::string f = good.substr(0, next() % (good.size() + 1));
    for (int k = 0; k < 4 && !f.empty(); ++k) {
      size_t at = next() % f.size();
      f[at] = static_cast<char>(next() >> 16);
    }
    auto w = vxwarn::ParseWave(f, nullptr);
    if (w) {
      EXPECT_EQ(w->samples.size() % w->FrameBytes(), 0u);
    }
  }
}

class AlsaPlayerTest : public wtest::ProgramFolderTest {};

TEST_F(AlsaPlayerTest, PlaysOnTheNullDeviceAndReportsFailures) {
  folder_.WriteFile("beep.wav", Wave(1, 1, 8000, 16, std::string(1600, '\0')));  // 0.1 s
  folder_.WriteFile("noise.wav", "not a wave file");
  std::atomic<bool> stop{false};
  std::string error;
  vxwarn::CAlsaSoundPlayer null("null");
  EXPECT_TRUE(null.Play(folder_.File("beep.wav"), stop, &error)) << error;
  EXPECT_FALSE(null.Play(folder_.File("missing.wav"), stop, &error));
  EXPECT_EQ(error, "cannot open the file");
  EXPECT_FALSE(null.Play(folder_.File("noise.wav"), stop, &error));
  EXPECT_EQ(error, "not a wave file");
  vxwarn::CAlsaSoundPlayer nowhere("no_such_device");
  EXPECT_FALSE(nowhere.Play(folder_.File("beep.wav"), stop, &error));
  EXPECT_NE(error.find("no_such_device"), std::string::npos) << error;
  stop = true;
  EXPECT_FALSE(null.Play(folder_.File("beep.wav"), stop, &error));
  EXPECT_EQ(error, "stopped");
}

}  // namespace

namespace {

// The sounds the build generates are the ones an alarm step asks for, and they play.
TEST(ShippedSounds, EveryAlarmSoundIsAPlayableWave) {
  const char* bin = std::getenv("WATTLORE_TEST_BIN");
  ASSERT_NE(bin, nullptr);
  const std::string folder = std::string(bin) + "/";
  std::vector<std::string> files = {"Number/device.wav", "sound/alarm.wav"};
  for (char d = '0'; d <= '9'; ++d) files.push_back("Number/"s + d + ".wav");
  vxwarn::CAlsaSoundPlayer null("null");
  for (const std::string& f : files) {
    std::string error;
    auto w = vxwarn::ParseWave(wtest::ReadWholeFile(folder + f), &error);
    ASSERT_TRUE(w) << f << ": " << error;
    EXPECT_GT(w->samples.size(), static_cast<size_t>(w->rate / 10 * w->FrameBytes())) << f << " is nearly silent";
    std::atomic<bool> stop{false};
    EXPECT_TRUE(null.Play(folder + f, stop, &error)) << f << ": " << error;
  }
}

}  // namespace
