// The forward search through the target executable's fixed window.
#include <gtest/gtest.h>

#include <cstring>

#include "fixtures/reader_dir.h"
#include "keyboard/target_file.h"

namespace vxq::keyboard {
namespace {

using fixtures::Filler;
using fixtures::TempDir;

const std::string kText = "KEYBOARD INSTALL_1.06 AREA";
constexpr size_t kL = 26;

// What the file routines reported: the keyboard installation would end there, a caller
// without a screen goes on.
struct Failures {
  std::vector<std::string> lines;
  FailureReport Report() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

struct Layout {
  const char* name;
  size_t file_size;
  std::vector<size_t> text_at;  // where copies of the text start (first wins)
  size_t count;                 // bytes asked for behind the text
  uint32_t expected;            // 0: absent
};

class SearchTest : public ::testing::TestWithParam<Layout> {};

TEST_P(SearchTest, FindsTextAndCopiesTheBytesBehindIt) {
  const Layout& l = GetParam();
  TempDir dir;
  std::vector<uint8_t> file = Filler(l.file_size, 7);
  for (size_t at : l.text_at) std::memcpy(file.data() + at, kText.data(), kL);
  fixtures::WriteFile(dir / "VX.EXE", file);

  Failures failures;
  TargetFile target(failures.Report());
  target.Open(dir / "VX.EXE");
  std::vector<uint8_t> dest(l.count, 0xAA);
  const uint32_t got = target.Search(kText, dest.data(), dest.size());
  EXPECT_EQ(got, l.expected);
  if (l.expected != 0) {
    std::vector<uint8_t> want(file.begin() + l.expected, file.begin() + l.expected + l.count);
    EXPECT_EQ(dest, want);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SearchTest,
    ::testing::Values(
        Layout{"near_start", 20000, {100}, 2050, 100 + kL},
        Layout{"at_offset_zero", 4000, {0}, 16, kL}, Layout{"absent_small_file", 3000, {}, 10, 0},
        Layout{"absent_over_several_windows", 200000, {}, 10, 0},
        Layout{"file_shorter_than_text", 10, {}, 10, 0},
        // Cut by the first window's end: found only because the tail is carried over.
        Layout{
            "straddles_first_window", 140000, {kSearchWindow - 10}, 2050, kSearchWindow - 10 + kL},
        Layout{"straddles_second_window",
               200000,
               {2 * kSearchWindow - 27 - 13},
               64,
               2 * kSearchWindow - 27 - 13 + kL},
        // Whole in the window, but its 2050 bytes run past the window's end.
        Layout{"bytes_partly_beyond_window",
               140000,
               {kSearchWindow - kL - 5},
               2050,
               kSearchWindow - 5},
        Layout{"last_byte_of_window_is_text_end", 140000, {kSearchWindow - kL}, 8, kSearchWindow},
        Layout{"deep_in_third_window", 200000, {150000}, 2050, 150000 + kL},
        Layout{"first_of_two_copies", 200000, {120000, 500}, 4, 500 + kL},
        Layout{"at_end_of_file_with_nothing_asked", 70000, {70000 - kL}, 0, 70000}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Search, FileEndingInsideTheWantedBytesIsAReadError) {
  TempDir dir;
  std::vector<uint8_t> file = Filler(5000, 3);
  std::memcpy(file.data() + 4000, kText.data(), kL);
  fixtures::WriteFile(dir / "VX.EXE", file);
  Failures failures;
  TargetFile target(failures.Report());
  target.Open(dir / "VX.EXE");
  std::vector<uint8_t> dest(2050);
  EXPECT_EQ(target.Search(kText, dest.data(), dest.size()), 0u);
  EXPECT_TRUE(target.Failed());
  // The run on the file is over: a later search reads nothing and reports nothing more.
  EXPECT_EQ(target.Search(kText, dest.data(), 4), 0u);
  EXPECT_EQ(failures.lines, std::vector<std::string>{"I/O error reading from " + (dir / "VX.EXE")});
}

TEST(Search, LaterSearchesLookInTheLoadedWindowThenRereadFromTheStart) {
  TempDir dir;
  std::vector<uint8_t> file = Filler(150000, 5);
  const std::string other = "SCREEN INSTAL_1.01_ AREA";
  std::memcpy(file.data() + 100000, kText.data(), kL);          // second window
  std::memcpy(file.data() + 1000, other.data(), other.size());  // first window
  fixtures::WriteFile(dir / "VX.EXE", file);
  Failures failures;
  TargetFile target(failures.Report());
  target.Open(dir / "VX.EXE");
  uint8_t b[4];
  EXPECT_EQ(target.Search(kText, b, 4), 100000 + kL);
  EXPECT_EQ(std::memcmp(b, file.data() + 100000 + kL, 4), 0);
  // Not in the window that stays loaded, so found by reading from offset 0 again.
  EXPECT_EQ(target.Search(other, b, 4), 1000 + other.size());
  EXPECT_EQ(std::memcmp(b, file.data() + 1000 + other.size(), 4), 0);
  EXPECT_EQ(target.Search(other, b, 4), 1000 + other.size());
}

// A place found by an earlier pass stands in for the search, for that text in that file
// only. The place given is not where the text is, so it shows whether it was taken.
TEST(Search, APlaceFoundBeforeIsTakenOnlyForItsTextAndFile) {
  TempDir dir;
  std::vector<uint8_t> file = Filler(150000, 6);
  std::memcpy(file.data() + 100000, kText.data(), kL);
  fixtures::WriteFile(dir / "VX.EXE", file);
  fixtures::WriteFile(dir / "OTHER.EXE", file);
  platform::FileIdentity same{}, other{};
  for (auto [name, id] : {std::pair{"VX.EXE", &same}, std::pair{"OTHER.EXE", &other}}) {
    platform::DosFile f;
    ASSERT_EQ(f.Open(dir / name, platform::OpenMode::kRead), 0);
    ASSERT_EQ(f.Identity(id), 0);
  }
  struct Case {
    const char* name;
    std::string text;
    int64_t at;
    const platform::FileIdentity* of;
    uint32_t expected;
  } cases[] = {
      {"taken", kText, 5000, &same, 5000 + kL},
      {"absent, as the pass found", kText, -1, &same, 0},
      {"found in another file", kText, 5000, &other, 100000 + kL},
      {"another text", kText.substr(0, 20), 5000, &same, 100000 + 20},
  };
  Failures failures;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TargetFile target(failures.Report());
    target.Open(dir / "VX.EXE");
    target.KnowFirst(kText, c.at, *c.of);
    uint8_t b[4] = {};
    ASSERT_EQ(target.Search(c.text, b, 4), c.expected);
    if (c.expected != 0) {
      EXPECT_EQ(std::memcmp(b, file.data() + c.expected, 4), 0);
    }
  }
}

TEST(TargetOpen, MissingFileIsAFailure) {
  TempDir dir;
  Failures failures;
  TargetFile target(failures.Report());
  EXPECT_FALSE(target.Open(dir / "VX.EXE"));
  EXPECT_EQ(failures.lines,
            std::vector<std::string>{"Executable file " + (dir / "VX.EXE") + " not found"});
  uint8_t b[4];
  EXPECT_EQ(target.Search(kText, b, 4), 0u);
  EXPECT_EQ(failures.lines.size(), 1u);
}

TEST(TargetWrite, WritesExactlyAtTheOffset) {
  TempDir dir;
  std::vector<uint8_t> file = Filler(1000, 2);
  fixtures::WriteFile(dir / "VX.EXE", file);
  Failures failures;
  TargetFile target(failures.Report());
  target.Open(dir / "VX.EXE");
  const uint8_t bytes[3] = {1, 2, 3};
  EXPECT_TRUE(target.WriteAt(500, bytes, 3));
  EXPECT_TRUE(target.WriteAt(600, bytes, 0));
  target.Close();
  std::memcpy(file.data() + 500, bytes, 3);
  EXPECT_EQ(fixtures::ReadFile(dir / "VX.EXE"), file);
}

}  // namespace
}  // namespace vxq::keyboard
