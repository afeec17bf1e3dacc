// The searches of the start-up pass done together: the same answers as each search on its
// own (the window-by-window backward scan for the areas, the first place for the keyboard
// text), and each byte of the file read once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "areas/patch_file.h"
#include "fixtures/reader_dir.h"
#include "platform/files.h"
#include "support/process_io.h"
#include "support/window_scan.h"

namespace vxq::areas {
namespace {

const std::string kMain = std::string(1, '\x16') + fixtures::kMainId;
const std::string kScreen = std::string(1, '\x18') + fixtures::kScreenId;
const std::string kKeyboard = fixtures::kKeyboardId;
constexpr size_t kBlock = PatchFile::kReadBlock;

void Put(std::vector<uint8_t>& bytes, size_t at, const std::string& text) {
  if (at + text.size() <= bytes.size()) std::memcpy(bytes.data() + at, text.data(), text.size());
}

std::optional<int64_t> FirstOf(const std::string& path, const std::string& text) {
  platform::DosFile file;
  if (file.Open(path, platform::OpenMode::kRead) != 0) return std::nullopt;
  return platform::FindFirst(file, text);
}

// Compares the one pass with the searches it stands for on one file.
void ExpectSameAsEachSearch(const std::string& path, const std::vector<std::string>& last,
                            const std::string& first) {
  PatchFile f;
  ASSERT_TRUE(f.Open(path));
  std::vector<std::string_view> views(last.begin(), last.end());
  PatchFile::Found found;
  ASSERT_TRUE(f.FindStrings(views, first, &found));
  EXPECT_EQ(f.TakeError(), 0);
  ASSERT_EQ(found.last.size(), last.size());
  for (size_t i = 0; i < last.size(); ++i) {
    SCOPED_TRACE(i);
    std::optional<int64_t> want = testing::WindowScan(
        path, reinterpret_cast<const uint8_t*>(last[i].data()), last[i].size(), 0);
    EXPECT_EQ(found.last[i].has_value(), want.has_value());
    if (want && found.last[i]) {
      EXPECT_EQ(*found.last[i], *want);
    }
  }
  EXPECT_EQ(found.first, first.empty() ? std::nullopt : FirstOf(path, first));
}

// Files of up to a few read blocks, the texts put on and beside the blocks' edges (counted
// from the end, where the backward searches start), near either end, or anywhere. Some files
// hold two byte values only, with short texts, so that texts occur all over.
TEST(PatchFileFindStrings, SameAnswersAsEachSearchOnItsOwn) {
  std::mt19937 rng(24);
  auto below = [&](size_t n) { return n == 0 ? size_t{0} : rng() % n; };
  fixtures::TempDir dir;
  const std::string path = dir / "VX.EXE";
  for (int i = 0; i < 60; ++i) {
    const size_t size = i % 10 == 0 ? below(9000) : below(3 * kBlock + 20000);
    std::vector<uint8_t> bytes = fixtures::Filler(size, static_cast<uint32_t>(i));
    std::vector<std::string> last = {kMain, kScreen};
    std::string first = kKeyboard;
    if (i % 6 == 5) {
      for (uint8_t& b : bytes) b &= 1;
      for (std::string* text : {&last[0], &last[1], &first}) {
        text->assign(10 + below(20), '\0');
        for (char& c : *text) c = static_cast<char>(rng() & 1);
      }
    }
    auto place = [&](const std::string& text) {
      const size_t l = text.size();
      switch (rng() % 4) {
        case 0: {  // across or beside the edge of a read block
          const size_t back = (1 + below(3)) * kBlock;
          if (back < size)
            Put(bytes, size - back + 40 - std::min(size - back + 40, below(80)), text);
          break;
        }
        case 1:
          Put(bytes, below(20000), text);
          break;
        case 2:
          Put(bytes, size - std::min(size, l + below(20000)), text);
          break;
        default:
          Put(bytes, below(size + 1), text);
      }
    };
    for (const std::string& text : {last[0], last[1], first})
      for (size_t n = below(4); n > 0; --n) place(text);
    SCOPED_TRACE(::testing::Message() << "case " << i << ", size " << size);
    fixtures::WriteFile(path, bytes);
    ExpectSameAsEachSearch(path, last, first);
    ExpectSameAsEachSearch(path, {last[1]}, first);
    ExpectSameAsEachSearch(path, {}, first);
    ExpectSameAsEachSearch(path, last, "");
  }
}

// The keyboard text across the edges of the blocks the backward searches read: the lower
// edge of the last block read (where the forward search takes over) and the edge between
// two blocks (where one block's end must overlap the other by the text's length, even when
// the next window of a backward search starts right at the edge).
TEST(PatchFileFindStrings, KeyboardTextAcrossTheEdgesOfTheBlocks) {
  const size_t size = 3 * kBlock;
  const size_t edge1 = size - kBlock;
  // The second block ends where the window that did not fit in the first one ends.
  size_t end2 = edge1 + kKeyboard.size() - 1;
  for (size_t l : {kMain.size(), kScreen.size()}) {
    size_t pos = size - PatchFile::kBufferSize, prev = pos;
    while (pos >= edge1) {
      prev = pos;
      pos -= PatchFile::kBufferSize - l;
    }
    end2 = std::max(end2, prev + l);
  }
  const size_t edge2 = end2 - kBlock;
  // Windows of a 16-byte text step back 4080 bytes, and 256 steps from the last window
  // reach the first block's edge exactly: the next window ends 16 bytes into that block.
  static_assert((kBlock - PatchFile::kBufferSize) % (PatchFile::kBufferSize - 16) == 0);
  const std::string sixteen = "\x0f" + std::string("AREA SIXTEEN _") + "!";
  struct Case {
    const char* name;
    std::vector<std::string> last;  // put at 100, 4100, ...
    size_t last_at;
    size_t edge;
  } cases[] = {
      {"areas in the last block, text at its lower edge", {kMain, kScreen}, size - 9000, edge1},
      {"areas at the start, text at the lower edge of the first block",
       {kMain, kScreen},
       100,
       edge1},
      {"areas at the start, text at the lower edge of the second block",
       {kMain, kScreen},
       100,
       edge2},
      {"a window that starts at the first block's edge", {sixteen}, 100, edge1},
  };
  fixtures::TempDir dir;
  const std::string path = dir / "VX.EXE";
  const std::vector<uint8_t> filler = fixtures::Filler(size, 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string_view> ids(c.last.begin(), c.last.end());
    for (size_t at = c.edge - kKeyboard.size() - 1; at <= c.edge + 1; ++at) {
      SCOPED_TRACE(at);
      std::vector<uint8_t> bytes = filler;
      for (size_t i = 0; i < c.last.size(); ++i) Put(bytes, c.last_at + 4000 * i, c.last[i]);
      Put(bytes, at, kKeyboard);
      Put(bytes, size - 500, kKeyboard);  // a later one, which must not win
      fixtures::WriteFile(path, bytes);
      PatchFile f;
      ASSERT_TRUE(f.Open(path));
      PatchFile::Found found;
      ASSERT_TRUE(f.FindStrings(ids, kKeyboard, &found));
      EXPECT_EQ(found.first, std::optional<int64_t>(at));
      EXPECT_EQ(found.last[0], static_cast<int32_t>(c.last_at));
    }
  }
}

// Where the areas and the keyboard text stand, the pass reads the file once: at the end
// (little to read backwards, the front read forwards for the keyboard text), at the start
// (the backward searches read it all and the keyboard text is among what they read), or
// apart.
TEST(PatchFileFindStrings, ReadsEachByteOnce) {
  constexpr size_t kSize = 8 * kBlock;
  struct Case {
    const char* name;
    size_t main_at, screen_at, keyboard_at;
  } cases[] = {
      {"all near the end", kSize - 30000, kSize - 20000, kSize - 10000},
      {"all near the start", 5000, 9000, 12000},
      {"areas at the end, keyboard at the start", kSize - 30000, kSize - 20000, 100},
      {"areas at the start, keyboard at the end", 5000, 9000, kSize - 100},
      {"areas apart", 100, kSize - 100, kSize / 2},
      {"no keyboard text", kSize - 30000, kSize - 20000, kSize},
  };
  fixtures::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = fixtures::Filler(kSize, 3);
    Put(bytes, c.main_at, kMain);
    Put(bytes, c.screen_at, kScreen);
    Put(bytes, c.keyboard_at, kKeyboard);
    fixtures::WriteFile(dir / "VX.EXE", bytes);
    PatchFile f;
    ASSERT_TRUE(f.Open(dir / "VX.EXE"));
    const std::string_view ids[] = {kMain, kScreen};
    PatchFile::Found found;
    const int64_t before = testing::ProcessIo().read;
    ASSERT_TRUE(f.FindStrings(ids, kKeyboard, &found));
    const int64_t read = testing::ProcessIo().read - before;
    EXPECT_EQ(found.last[0], static_cast<int32_t>(c.main_at));
    EXPECT_EQ(found.last[1], static_cast<int32_t>(c.screen_at));
    EXPECT_EQ(found.first,
              c.keyboard_at < kSize ? std::optional<int64_t>(c.keyboard_at) : std::nullopt);
    // Neighbouring blocks share at most a window of the backward searches.
    EXPECT_LE(read, static_cast<int64_t>(kSize + kSize / 100));
  }
}

}  // namespace
}  // namespace vxq::areas
