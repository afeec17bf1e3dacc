#include "areas/patch_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "fixtures/reader_dir.h"
#include "platform/files.h"

namespace vxq::areas {
namespace {

const std::string kPattern = std::string(1, '\x16') + "MAIN INST_05_TION AREA";  // 23 bytes

std::vector<uint8_t> FileWith(size_t size, std::initializer_list<size_t> offsets) {
  std::vector<uint8_t> bytes = fixtures::Filler(size, 7);
  for (size_t at : offsets) std::memcpy(bytes.data() + at, kPattern.data(), kPattern.size());
  return bytes;
}

// Windows of the scan for a 20000-byte file: [15904, 20000), [11831, 15927), [7758, 11854), ...
// (4096 bytes each, stepping back 4096 - 23 bytes).
TEST(PatchFileFindString, Layouts) {
  struct Case {
    const char* name;
    size_t size;
    std::initializer_list<size_t> offsets;
    bool found;
    int32_t position;
  } cases[] = {
      {"one match in the last window", 20000, {17000}, true, 17000},
      {"one match in an early window", 20000, {3000}, true, 3000},
      {"twice in one window: the lower offset", 20000, {19000, 16000}, true, 16000},
      {"twice in different windows: nearer the end", 20000, {2000, 18000}, true, 18000},
      {"twice in the second window, one in its overlap", 20000, {15900, 12000}, true, 12000},
      {"across the first window boundary", 20000, {15895}, true, 15895},
      {"across the second window boundary", 20000, {11820}, true, 11820},
      {"at the very end", 20000, {20000 - 23}, true, 20000 - 23},
      {"in the first bytes", 20000, {0}, true, 0},
      {"in the first bytes, short last window", 10000, {5}, true, 5},
      {"shorter than one window", 3000, {100}, true, 100},
      {"shorter than one window, twice", 3000, {2500, 100}, true, 100},
      {"the file is the pattern", 23, {0}, true, 0},
      {"exactly one window", 4096, {4096 - 23}, true, 4096 - 23},
      {"absent", 20000, {}, false, 0},
      {"absent, short file", 10, {}, false, 0},
      {"empty file", 0, {}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::TempDir dir;
    fixtures::WriteFile(dir / "VX.EXE", FileWith(c.size, c.offsets));
    PatchFile f;
    ASSERT_TRUE(f.Open(dir / "VX.EXE"));
    EXPECT_EQ(f.FindString(reinterpret_cast<const uint8_t*>(kPattern.data()), kPattern.size(), 0),
              c.found);
    EXPECT_EQ(f.TakeError(), 0);
    if (c.found) {
      EXPECT_EQ(f.Position(), c.position);
    }
  }
}

TEST(PatchFileFindString, PatternCutByTheEndIsNotFound) {
  fixtures::TempDir dir;
  std::vector<uint8_t> bytes = fixtures::Filler(5000, 3);
  std::memcpy(bytes.data() + 5000 - 10, kPattern.data(), 10);
  fixtures::WriteFile(dir / "VX.EXE", bytes);
  PatchFile f;
  ASSERT_TRUE(f.Open(dir / "VX.EXE"));
  EXPECT_FALSE(f.FindString(reinterpret_cast<const uint8_t*>(kPattern.data()), kPattern.size(), 0));
}

TEST(PatchFile, ShortReadIsAnErrorAndPositionReadsZero) {
  fixtures::TempDir dir;
  fixtures::WriteFile(dir / "VX.EXE", FileWith(1000, {500}));
  PatchFile f;
  ASSERT_TRUE(f.Open(dir / "VX.EXE"));
  ASSERT_TRUE(f.FindString(reinterpret_cast<const uint8_t*>(kPattern.data()), kPattern.size(), 0));
  EXPECT_EQ(f.Position(), 500);
  std::vector<uint8_t> buf(842);
  f.ReadAt(523, buf.data(), buf.size());  // only 477 bytes remain
  EXPECT_EQ(f.Position(), 0);
  EXPECT_EQ(f.TakeError(), PatchFile::kIoErrorBase + platform::kShortTransfer);
  EXPECT_EQ(f.TakeError(), 0);  // taken means cleared
  EXPECT_EQ(f.Position(), 500);
  f.ReadAt(523, buf.data(), 477);
  EXPECT_EQ(f.TakeError(), 0);
}

TEST(PatchFile, OpenFailsForMissingFileAndDirectory) {
  fixtures::TempDir dir;
  PatchFile f;
  EXPECT_FALSE(f.Open(dir / "VX.EXE"));
  EXPECT_FALSE(f.Open(dir.path()));
  EXPECT_FALSE(f.IsOpen());
}

}  // namespace
}  // namespace vxq::areas
