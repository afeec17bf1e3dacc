#include "areas/patch_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>

#include "fixtures/reader_dir.h"
#include "platform/files.h"
#include "support/window_scan.h"

namespace vxq::areas {
namespace {

const std::string kPattern = std::string(1, '\x16') + "MAIN INST_05_TION AREA";  // 23 bytes

std::vector<uint8_t> FileWith(size_t size, const std::vector<size_t>& offsets) {
  std::vector<uint8_t> bytes = fixtures::Filler(size, 7);
  for (size_t at : offsets) std::memcpy(bytes.data() + at, kPattern.data(), kPattern.size());
  return bytes;
}

// Windows of the scan for a 20000-byte file: [15904, 20000), [11831, 15927), [7758, 11854), ...
// (4096 bytes each, stepping back 4096 - 23 bytes).
struct Layout {
  const char* name;
  size_t size;
  std::vector<size_t> offsets;
  bool found;
  int32_t position;
};
const Layout kLayouts[] = {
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

TEST(PatchFileFindString, Layouts) {
  for (const Layout& c : kLayouts) {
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

// The search reads large blocks and looks at the same windows in memory; its answer must be
// the window-by-window scan's in every case. Checks one file and pattern against it.
void ExpectSameAsWindowScan(const std::string& path, const std::string& pattern, size_t skip) {
  const auto* pat = reinterpret_cast<const uint8_t*>(pattern.data());
  std::optional<int64_t> want = testing::WindowScan(path, pat, pattern.size(), skip);
  PatchFile f;
  ASSERT_TRUE(f.Open(path));
  EXPECT_EQ(f.FindString(pat, pattern.size(), skip), want.has_value());
  EXPECT_EQ(f.TakeError(), 0);
  if (want) {
    EXPECT_EQ(f.Position(), *want);
  }
}

TEST(PatchFileFindString, SameAnswerAsTheWindowScanOnTheTestLayouts) {
  for (const Layout& c : kLayouts) {
    SCOPED_TRACE(c.name);
    fixtures::TempDir dir;
    fixtures::WriteFile(dir / "VX.EXE", FileWith(c.size, c.offsets));
    ExpectSameAsWindowScan(dir / "VX.EXE", kPattern, 0);
    ExpectSameAsWindowScan(dir / "VX.EXE", kPattern, 100);
    ExpectSameAsWindowScan(dir / "VX.EXE", kPattern.substr(0, 5), 0);
  }
  // The reader directories the start-up tests build, searched for both areas.
  const std::string screen_pattern = std::string(1, '\x18') + fixtures::kScreenId;
  struct Exe {
    size_t size, main_offset, screen_offset;
  } exes[] = {{24576, 5000, 9000},
              {24100, 100, 24000},
              {20000 + 23 + 500, 20000, 100},
              {20000 + 25 + 62, 100, 20000},
              {20000 + 23 + 10, 20000, 100}};
  for (const Exe& e : exes) {
    SCOPED_TRACE(e.size);
    fixtures::ExeSpec spec;
    spec.size = e.size;
    spec.main_offset = e.main_offset;
    spec.screen_offset = e.screen_offset;
    fixtures::TempDir dir;
    fixtures::WriteFile(dir / "VX.EXE", fixtures::BuildExe(spec));
    ExpectSameAsWindowScan(dir / "VX.EXE", kPattern, 0);
    ExpectSameAsWindowScan(dir / "VX.EXE", screen_pattern, 0);
  }
}

// Random files, patterns and skips, with matches put on and beside the seams between the
// windows, anywhere at all, or (files of two values a byte) wherever they fall.
TEST(PatchFileFindString, SameAnswerAsTheWindowScanAtTheSeams) {
  std::mt19937 rng(16);
  auto below = [&](size_t n) { return n == 0 ? 0 : rng() % n; };
  fixtures::TempDir dir;
  for (int i = 0; i < 400; ++i) {
    const size_t size = below(40000);
    const bool two_values = i % 4 == 3;
    const size_t length = two_values    ? 8 + below(9)
                          : i % 50 == 0 ? 4000 + below(95)
                                        : 1 + below(40);
    std::vector<uint8_t> bytes = fixtures::Filler(size, static_cast<uint32_t>(i));
    std::string pattern(length, '\0');
    for (char& c : pattern) c = static_cast<char>(rng() % 256);
    if (two_values) {
      for (uint8_t& b : bytes) b &= 1;
      for (char& c : pattern) c = static_cast<char>(c & 1);
    }
    const size_t skip = i % 3 == 0 ? 0 : i % 3 == 1 ? below(size) : size + below(100);
    // The window starts of the scan.
    std::vector<size_t> seams;
    const size_t step = PatchFile::kBufferSize - length;
    size_t start = size > skip + PatchFile::kBufferSize ? size - skip - PatchFile::kBufferSize : 0;
    for (;; start -= step) {
      seams.push_back(start);
      if (start < step) break;
    }
    for (size_t n = below(4); n > 0; --n) {
      size_t at = below(size + 1);
      if (rng() % 3 != 0) {
        const size_t seam = seams[below(seams.size())] + (rng() % 2 ? 0 : PatchFile::kBufferSize);
        at = seam + 2 - std::min(seam + 2, 1 + below(length + 3));
      }
      if (at + length <= size)
        std::copy(pattern.begin(), pattern.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    SCOPED_TRACE(::testing::Message() << "case " << i << ": size " << size << ", pattern length "
                                      << length << ", skip " << skip);
    fixtures::WriteFile(dir / "VX.EXE", bytes);
    ExpectSameAsWindowScan(dir / "VX.EXE", pattern, skip);
  }
}

// A file of several read blocks: matches on and around the edges of the blocks and of the
// windows beside them.
TEST(PatchFileFindString, SameAnswerAsTheWindowScanAcrossReadBlocks) {
  constexpr size_t kBlock = PatchFile::kReadBlock, kWindow = PatchFile::kBufferSize;
  const size_t size = 2 * kBlock + 12345;
  fixtures::TempDir dir;
  const std::string path = dir / "VX.EXE";
  fixtures::WriteFile(path, fixtures::Filler(size, 5));
  platform::DosFile raw;
  ASSERT_EQ(raw.Open(path, platform::OpenMode::kReadWrite), 0);
  auto put = [&](size_t at, const std::string& bytes) {
    ASSERT_EQ(raw.Seek(static_cast<int64_t>(at)), 0);
    ASSERT_EQ(raw.WriteExact(bytes.data(), bytes.size()), 0);
  };
  const std::vector<uint8_t> filler = fixtures::Filler(size, 5);
  auto clear = [&](size_t at) {
    put(at, std::string(filler.begin() + static_cast<std::ptrdiff_t>(at),
                        filler.begin() + static_cast<std::ptrdiff_t>(at + kPattern.size())));
  };
  // Window starts near the first block's lower edge: the window that no longer fits in the
  // first block, and its neighbours.
  const size_t step = kWindow - kPattern.size();
  const size_t edge = size - kBlock;
  std::vector<size_t> offsets;
  for (size_t start = size - kWindow; start + 2 * step > edge; start -= step) {
    if (start > edge + 2 * step) continue;
    for (size_t at : {start - 23, start - 22, start - 1, start, start + 1}) offsets.push_back(at);
  }
  for (size_t at : {edge - 23, edge - 22, edge - 12, edge - 1, edge, edge + 1})
    offsets.push_back(at);
  for (size_t at = edge - 5000; at < edge + 2000; at += 499) offsets.push_back(at);
  for (size_t i = 0; i < offsets.size(); ++i) {
    const size_t at = offsets[i];
    SCOPED_TRACE(at);
    put(at, kPattern);
    ExpectSameAsWindowScan(path, kPattern, 0);
    // And a second match lower down, within the same window or the one before it.
    const size_t lower = at - (i % 2 ? 300 : 4000);
    put(lower, kPattern);
    ExpectSameAsWindowScan(path, kPattern, 0);
    clear(lower);
    clear(at);
  }
  // Random pairs all over, some searched with a skip.
  std::mt19937 rng(7);
  for (int i = 0; i < 12; ++i) {
    size_t a = rng() % (size - kPattern.size()), b = rng() % (size - kPattern.size());
    size_t skip = i % 2 ? rng() % kBlock : 0;
    SCOPED_TRACE(::testing::Message() << a << " and " << b << ", skip " << skip);
    put(a, kPattern);
    put(b, kPattern);
    ExpectSameAsWindowScan(path, kPattern, skip);
    clear(a);
    clear(b);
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
  EXPECT_EQ(f.TakeError(), platform::kShortTransfer);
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

// A save in place by another run changes the bytes under the open file without a new
// name; a rename of a new file over the name does not touch the open one.
TEST(PatchFile, ChangedSinceOpenSeesAWriteInPlaceOnly) {
  fixtures::TempDir dir;
  fixtures::WriteFile(dir / "VX.EXE", FileWith(1000, {500}));
  struct Case {
    const char* name;
    std::function<void()> change;
    bool changed;
  } cases[] = {
      {"nothing", [] {}, false},
      {"a byte written in place",
       [&] {
         int fd = ::open((dir / "VX.EXE").c_str(), O_WRONLY);
         ASSERT_EQ(::pwrite(fd, "x", 1, 10), 1);
         ::close(fd);
       },
       true},
      {"a new file renamed over the name",
       [&] {
         fixtures::WriteFile(dir / "new", FileWith(1000, {500}));
         std::filesystem::rename(dir / "new", dir / "VX.EXE");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PatchFile f;
    ASSERT_TRUE(f.Open(dir / "VX.EXE", platform::OpenMode::kRead));
    // The modification time has a coarse clock on some file systems.
    ::usleep(20000);
    c.change();
    EXPECT_EQ(f.ChangedSinceOpen(), c.changed);
  }
}

}  // namespace
}  // namespace vxq::areas
