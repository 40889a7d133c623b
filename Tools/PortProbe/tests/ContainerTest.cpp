#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "ContainerMaker.h"
#include "ProbeContainer.h"
#include "ProbeTrace.h"
#include "WattloreTesting/TestSupport.h"

namespace {


class ProbeContainerTest : public wtest::ProgramFolderTest {
 protected:
  ~ProbeContainerTest() override { probe::SetTraceObserver({}); }
  std::string Write(const std::vector<uint8_t>& file) {
    const std::string path = folder_.File("firmware.bin");
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(file.data()),
                                                                  static_cast<std::streamsize>(file.size()));
    return path;
  }
  int Read(const std::vector<uint8_t>& file, std::vector<uint8_t>& image,
           const uint8_t* key = probetest::kContainerKey) {
    return probe::ReadProbeContainer(Write(file), key, image);
  }
};

TEST_F(ProbeContainerTest, RoundTripGivesTheImage) {
  for (size_t length : {size_t {256}, size_t {1001}, size_t {64 * 1024}}) {
    SCOPED_TRACE(length);
    const auto image = probetest::MakeImage(length, 0x10000, 600);
    std::vector<uint8_t> got;
    ASSERT_EQ(Read(probetest::MakeContainer(image), got), probe::kContainerOk);
    EXPECT_EQ(got, image);
    uint32_t revision = 0;
    EXPECT_EQ(probe::CheckImage(got.data(), got.size(), revision), 1);
    EXPECT_EQ(revision, 600u);
  }
}

TEST_F(ProbeContainerTest, MalformedAndCorruptContainersGiveTheirResult) {
  const auto image = probetest::MakeImage(4096, 0, 563);
  const auto good = probetest::MakeContainer(image);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int result;
  };
  std::vector<Case> cases;
  auto with = [&](const char* name, int result, auto change) {
    std::vector<uint8_t> f = good;
    change(f);
    cases.push_back({name, std::move(f), result});
  };
  with("header size equals the file size", 2, [](auto& f) {
    WriteLE32(&f[0], static_cast<uint32_t>(f.size()));
    probetest::Redigest(f);
  });
  with("header size past the file", 2, [](auto& f) { WriteLE32(&f[0], 0xFFFFFFF0u); });
  with("header size below the fixed header", 2, [](auto& f) {
    WriteLE32(&f[0], 40);
    probetest::Redigest(f);
  });
  with("file shorter than the fixed header", 2, [](auto& f) { f.resize(50); });
  with("empty file", 2, [](auto& f) { f.clear(); });
  with("wrong magic", 2, [](auto& f) {
    f[6] = 'x';
    probetest::Redigest(f);
  });
  with("plain size above the flash", 2, [](auto& f) {
    WriteLE32(&f[probe::container::kPlainSizeOffset], 600 * 1024);
    probetest::Redigest(f);
  });
  with("one payload byte changed", 3, [](auto& f) { f[300] ^= 0x01; });
  with("one filler byte changed", 3, [](auto& f) { f[100] ^= 0x80; });
  with("plain size smaller than the image", 3, [](auto& f) {
    WriteLE32(&f[probe::container::kPlainSizeOffset], 4000);
    probetest::Redigest(f);
  });
  cases.push_back({"payload is no zlib stream", probetest::MakeContainerFromStream(std::vector<uint8_t>(800, 0x5C), 4096), 3});
  {
    probetest::ContainerLayout other;
    const uint8_t wrong[16] = {1, 2, 3};
    other.containerKey = wrong;
    cases.push_back({"made under another container key", probetest::MakeContainer(image, other), 3});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> got = {1, 2, 3};
    EXPECT_EQ(Read(c.file, got), c.result);
    EXPECT_TRUE(got.empty());
  }
}

TEST_F(ProbeContainerTest, InflateErrorIsTracedWithItsCode) {
  std::vector<std::string> lines;
  probe::SetTraceObserver([&](int bit, const std::string& text) {
    if (bit == 0) lines.push_back(text);
  });
  std::vector<uint8_t> got;
  ASSERT_EQ(Read(probetest::MakeContainerFromStream(std::vector<uint8_t>(800, 0x5C), 4096), got), 3);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "解压文件出错:-3-FFFFFFFD\n");  // Z_DATA_ERROR
}

TEST_F(ProbeContainerTest, UnreadableAndOversizedFiles) {
  std::vector<uint8_t> got;
  EXPECT_EQ(probe::ReadProbeContainer(folder_.File("none.bin"), probetest::kContainerKey, got), 1);
  EXPECT_EQ(probe::ReadProbeContainer(folder_.Path(), probetest::kContainerKey, got), 1);  // a folder
  const std::string fifo = folder_.File("pipe.bin");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(probe::ReadProbeContainer(fifo, probetest::kContainerKey, got), 1) << "and returns at once";
  // Far larger than any container: refused before it is read into memory.
  const std::string huge = Write(probetest::MakeContainer(probetest::MakeImage(1024, 0, 1)));
  ASSERT_EQ(truncate(huge.c_str(), 17 * 1024 * 1024), 0);
  EXPECT_EQ(probe::ReadProbeContainer(huge, probetest::kContainerKey, got), 2);
}

TEST(ProbeImage, CheckImageTable) {
  using probe::image::kVersionPointerOffset;
  struct Case {
    const char* name;
    size_t length;
    void (*change)(std::vector<uint8_t>&);
    int valid;
    uint32_t revision;
  };
  const Case cases[] = {
      {"good, pointer at the text", 512, [](auto&) {}, 1, 777},
      {"vector sum 1", 512, [](auto& i) { i[28] += 1; }, 0, 0},
      {"first word differs", 512,
       [](auto& i) {
         i[0] ^= 1;
         i[28] -= 1;  // the sum stays 0
       },
       0, 0},
      {"length word is the length", 512, [](auto& i) { WriteLE32(&i[84], 512); }, 0, 0},
      {"pointer misses: the scan takes the last match", 512,
       [](auto& i) {
         WriteLE32(&i[kVersionPointerOffset], 0x1000 + 150);
         std::memcpy(&i[400], "$Rev: 812", 9);
         std::memcpy(&i[450], "$Rev: x", 7);  // no number: does not count
       },
       1, 812},
      {"pointer far outside the image", 512,
       [](auto& i) { WriteLE32(&i[kVersionPointerOffset], 0x0FFF); }, 1, 777},
      {"no revision anywhere", 512,
       [](auto& i) {
         WriteLE32(&i[kVersionPointerOffset], 0);
         i[200] = '#';
       },
       1, 0},
      {"'$Rev: ' cut off by the image's end", 512,
       [](auto& i) {
         WriteLE32(&i[kVersionPointerOffset], 0x1000 + 507);
         i[200] = '#';
         std::memcpy(&i[507], "$Rev:", 5);
       },
       1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = probetest::MakeImage(c.length, 0x1000, 777);
    c.change(image);
    uint32_t revision = 99;
    EXPECT_EQ(probe::CheckImage(image.data(), image.size(), revision), c.valid);
    if (c.valid) {
      EXPECT_EQ(revision, c.revision);
    }
  }
  // Too short to hold the version pointer: refused without reading past its end
  // (exactly sized on the heap, so the sanitizer sees any overread).
  auto full = probetest::MakeImage(256, 0, 1);
  std::vector<uint8_t> shortImage(full.begin(), full.begin() + 100);
  WriteLE32(&shortImage[84], 92);
  uint32_t revision = 5;
  EXPECT_EQ(probe::CheckImage(shortImage.data(), shortImage.size(), revision), 0);
}

TEST(ProbeImage, SameVersionOnlyForABootImage) {
  EXPECT_TRUE(probe::IsSameVersion(563, 563, 0));
  EXPECT_FALSE(probe::IsSameVersion(563, 564, 0));
  EXPECT_FALSE(probe::IsSameVersion(563, 563, 0x10000));
}

}  // namespace
