/*
 * Exercises ColourLibrary on real files in temporary directories: stepping through entries,
 * inserting them, creating a missing library and refusing a bad one. A typical test builds a
 * LibraryFixture first, since that sets the current directory and PATH, then writes VXCOLORS.LIB,
 * makes the library and compares both its answers and the bytes left on disk. The fixture counts
 * the questions asked about creating a library and supplies the answer. Failures come from a
 * FailingFile, which forwards to the real file until a flag is set.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "colours/colour_library.h"
#include "fixtures/colours_fixture.h"
#include "fixtures/process_env.h"
#include "fixtures/reader_dir.h"
#include "platform/files.h"

namespace vxq::colours {
namespace {

using fixtures::ColourLibraryEntry;
using fixtures::ColourLibraryFile;
using fixtures::ReadFile;
using fixtures::TempDir;
using fixtures::WriteFile;

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const LibraryRecord& r) { return Bytes(r.begin(), r.end()); }

// A library looked up from a current directory of its own, with PATH and the installer's
// directory pointing at empty directories unless a test says otherwise.
struct LibraryFixture {
  // Declared ahead of cwd and path, whose initialisers read these directories. Members are
  // destroyed in reverse order, so those two also go first, while these objects still live.
  TempDir cwd_dir, own_dir, path_dir;
  fixtures::ScopedCwd cwd{cwd_dir.path()};
  fixtures::ScopedEnv path{"PATH", path_dir.path()};
  // Counts calls of the callback, so a test can prove that nothing was asked as well as that
  // something was.
  int questions = 0;
  bool answer = true;
  std::string Own() const { return own_dir.path(); }
  // The callback captures this, so the fixture must outlive the library it makes. Passing a file
  // replaces the real one, which is how the failure tests get in.
  ColourLibrary Make(std::unique_ptr<LibraryFile> file = MakeLibraryFile()) {
    return ColourLibrary(
        Own(),
        [this] {
          ++questions;
          return answer;
        },
        std::move(file));
  }
};

const std::vector<Bytes>& ThreeEntries() {
  // Entry positions count from 1, so entry n is element n - 1 here.
  static const std::vector<Bytes> kEntries = {ColourLibraryEntry("FIRST", 1),
                                              ColourLibraryEntry("SECOND", 2),
                                              ColourLibraryEntry("THIRD", 3)};
  return kEntries;
}

// A fresh library has no current entry, so the first step shows entry 1 in either direction. From
// there -1 wraps to 3, and +1 from 3 wraps to 1: five steps of -1 show 1, 3, 2, 1, 3.
TEST(ColourLibrary, StepsWrapAtBothEnds) {
  struct Case {
    const char* name;
    std::vector<int> directions;
    // The position expected after the direction at the same index, so both lists need the same
    // length.
    std::vector<int> shown;
  } cases[] = {
      {"plus from the start", {+1, +1, +1, +1}, {1, 2, 3, 1}},
      {"minus from the start", {-1, -1, -1, -1, -1}, {1, 3, 2, 1, 3}},
      {"back and forth", {+1, -1, -1, +1, +1}, {1, 3, 2, 3, 1}},
  };
  for (const auto& c : cases) {
    // Must come before the write below: the bare file name is resolved in the current directory
    // this fixture sets.
    LibraryFixture f;
    WriteFile("VXCOLORS.LIB", ColourLibraryFile(ThreeEntries()));
    ColourLibrary lib = f.Make();
    for (size_t i = 0; i < c.directions.size(); ++i) {
      auto entry = lib.Step(c.directions[i]);
      ASSERT_TRUE(entry) << c.name << " step " << i;
      int want = c.shown[i];
      EXPECT_EQ(lib.EntryPosition(), want) << c.name << " step " << i;
      // Every one of the 93 bytes comes back, indexes 16-22 of both sets included.
      EXPECT_EQ(ToBytes(*entry), ThreeEntries()[static_cast<size_t>(want - 1)])
          << c.name << " step " << i;
    }
    EXPECT_EQ(lib.EntryCount(), 3) << c.name;
    EXPECT_EQ(f.questions, 0) << c.name;
    // Stepping only reads, so the file must still hold the same bytes.
    EXPECT_EQ(ReadFile("VXCOLORS.LIB"), ColourLibraryFile(ThreeEntries())) << c.name;
  }
}

// Pins the layout of a 93-byte record: length byte at 0, name in 1-28, colours in 30-75 (46 bytes)
// and palette in 76-92 (17 bytes).
TEST(ColourLibrary, EntryFieldsSplitAtTheirOffsets) {
  Bytes raw = ColourLibraryEntry("NAME", 2);
  LibraryRecord r{};
  std::copy(raw.begin(), raw.end(), r.begin());
  // Trailing blanks belong to the stored name and are not trimmed: 4 letters and 24 blanks fill
  // the 28 characters.
  EXPECT_EQ(EntryName(r), "NAME" + std::string(24, ' '));
  ColourPart colours = EntryColours(r);
  EXPECT_EQ(Bytes(colours.begin(), colours.end()), Bytes(raw.begin() + 30, raw.begin() + 76));
  auto palette = EntryPalette(r);
  EXPECT_EQ(Bytes(palette.begin(), palette.end()), Bytes(raw.begin() + 76, raw.end()));
  // Written back from its parts, the entry is the same 93 bytes.
  EXPECT_EQ(ToBytes(MakeLibraryEntry(EntryName(r), colours, palette)), raw);
}

// The length byte is clamped to the field: 200 yields the 28 bytes at 1-28 and does not run on
// into the colours.
TEST(ColourLibrary, NameLengthBeyondTheFieldIsCut) {
  LibraryRecord r{};
  r[0] = 200;
  for (size_t i = 1; i < 93; ++i) r[i] = 'A';
  EXPECT_EQ(EntryName(r), std::string(28, 'A'));
  // A length within the field is taken as it is. Control bytes come back unchanged, and the
  // letters left from byte 4 on must not show.
  r[0] = 3;
  r[1] = 0x1B;
  r[2] = 0x07;
  r[3] = 0x0D;
  EXPECT_EQ(EntryName(r), std::string("\x1B\x07\x0D"));
}

TEST(ColourLibrary, CreatedWhenFoundNowhereAndWanted) {
  LibraryFixture f;
  ColourLibrary lib = f.Make();
  EXPECT_FALSE(lib.Step(+1));  // a new library has nothing to show
  EXPECT_EQ(f.questions, 1);
  Bytes header = ColourLibraryFile({});
  EXPECT_EQ(ReadFile(f.cwd_dir / "VXCOLORS.LIB"), header);
  // Creating the file does not count as opening it for entries: the count stays -1, where an
  // existing library with only a header gives 0.
  EXPECT_EQ(lib.EntryCount(), -1);
  EXPECT_EQ(lib.EntryPosition(), -1);

  // The set inserted next is entry 1, and the next step shows it.
  LibraryRecord entry{};
  Bytes raw = ColourLibraryEntry("NEW SET", 4);
  std::copy(raw.begin(), raw.end(), entry.begin());
  EXPECT_TRUE(lib.Insert(entry));
  EXPECT_EQ(ReadFile(f.cwd_dir / "VXCOLORS.LIB"), ColourLibraryFile({raw}));
  auto shown = lib.Step(+1);
  ASSERT_TRUE(shown);
  EXPECT_EQ(ToBytes(*shown), raw);
  EXPECT_EQ(lib.EntryPosition(), 1);
  // Still one question: once the file exists, neither the insert nor the second step has to ask.
  EXPECT_EQ(f.questions, 1);
}

// A refusal is not remembered. The step and the insert each ask, which makes two questions, and
// neither leaves a file behind.
TEST(ColourLibrary, NotCreatedWhenDeclined) {
  LibraryFixture f;
  f.answer = false;
  ColourLibrary lib = f.Make();
  EXPECT_FALSE(lib.Step(+1));
  LibraryRecord entry = MakeLibraryEntry("X", ColourPart{}, platform::TextScreen::Palette{});
  EXPECT_FALSE(lib.Insert(entry));
  EXPECT_EQ(f.questions, 2);
  EXPECT_TRUE(std::filesystem::is_empty(f.cwd_dir.path()));
}

// An insert goes to the file that was found, not to a new one in the current directory. The last
// case shows that a lower-case name on PATH is found too, and that Path() keeps the spelling on
// disk.
TEST(ColourLibrary, OpenedWhereItWasFound) {
  struct Case {
    const char* name;
    bool in_own_directory;  // else on PATH
    const char* file_name;
  } cases[] = {
      {"installer's directory", true, "VXCOLORS.LIB"},
      {"path", false, "VXCOLORS.LIB"},
      {"path, other case", false, "vxcolors.lib"},
  };
  for (const auto& c : cases) {
    LibraryFixture f;
    const TempDir& where = c.in_own_directory ? f.own_dir : f.path_dir;
    WriteFile(where / c.file_name, ColourLibraryFile({ThreeEntries()[0]}));
    ColourLibrary lib = f.Make();
    auto entry = lib.Step(+1);
    ASSERT_TRUE(entry) << c.name;
    EXPECT_EQ(ToBytes(*entry), ThreeEntries()[0]) << c.name;
    EXPECT_TRUE(lib.Insert(*entry)) << c.name;
    EXPECT_EQ(ReadFile(where / c.file_name),
              ColourLibraryFile({ThreeEntries()[0], ThreeEntries()[0]}))
        << c.name;
    EXPECT_EQ(lib.Path(), where / c.file_name) << c.name;
    EXPECT_EQ(f.questions, 0) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(f.cwd_dir.path())) << c.name;
  }
}

// The two files hold different entries, so the entry shown tells which file was opened.
TEST(ColourLibrary, CurrentDirectoryComesFirst) {
  LibraryFixture f;
  WriteFile(f.own_dir / "VXCOLORS.LIB", ColourLibraryFile({ThreeEntries()[0]}));
  WriteFile("VXCOLORS.LIB", ColourLibraryFile({ThreeEntries()[1]}));
  ColourLibrary lib = f.Make();
  auto entry = lib.Step(+1);
  ASSERT_TRUE(entry);
  EXPECT_EQ(ToBytes(*entry), ThreeEntries()[1]);
}

// Files the library refuses: nothing is shown, nothing is asked and nothing is written.
TEST(ColourLibrary, RefusedFilesAreNeverWritten) {
  Bytes wrong = ColourLibraryFile(ThreeEntries());
  // One changed signature byte is enough for a refusal, although the header and the three entries
  // behind it are otherwise whole.
  wrong[9] = '2';
  Bytes torn_header = ColourLibraryFile({});
  torn_header.resize(50);
  struct Case {
    const char* name;
    Bytes content;
  } cases[] = {
      {"wrong signature", wrong},
      {"lower-case signature",
       [] {
         // The signature is compared with regard to case.
         Bytes b = ColourLibraryFile({});
         b[0] = 'v';
         return b;
       }()},
      {"header cut short", torn_header},
      {"empty file", {}},
  };
  for (const auto& c : cases) {
    LibraryFixture f;
    WriteFile("VXCOLORS.LIB", c.content);
    ColourLibrary lib = f.Make();
    EXPECT_FALSE(lib.Step(+1)) << c.name;
    EXPECT_FALSE(lib.Step(-1)) << c.name;
    LibraryRecord entry{};
    EXPECT_FALSE(lib.Insert(entry)) << c.name;
    EXPECT_EQ(ReadFile("VXCOLORS.LIB"), c.content) << c.name;
    // A refused file still counts as found. Asking here would offer to create a library over a
    // file that belongs to something else.
    EXPECT_EQ(f.questions, 0) << c.name;
  }
}

TEST(ColourLibrary, HeaderOnlyShowsNothingButTakesInsertions) {
  LibraryFixture f;
  WriteFile("VXCOLORS.LIB", ColourLibraryFile({}));
  ColourLibrary lib = f.Make();
  EXPECT_FALSE(lib.Step(+1));
  EXPECT_FALSE(lib.Step(-1));
  EXPECT_EQ(lib.EntryCount(), 0);
  EXPECT_EQ(lib.EntryPosition(), 0);
  LibraryRecord entry{};
  Bytes raw = ThreeEntries()[2];
  std::copy(raw.begin(), raw.end(), entry.begin());
  EXPECT_TRUE(lib.Insert(entry));
  // Insertion leaves the count and position as they were; the next open counts again.
  EXPECT_EQ(lib.EntryCount(), 0);
  // Position 0 means no current entry, so even a step back lands on the one entry just inserted.
  auto shown = lib.Step(-1);
  ASSERT_TRUE(shown);
  EXPECT_EQ(ToBytes(*shown), raw);
  EXPECT_EQ(lib.EntryCount(), 1);
}

TEST(ColourLibrary, TornRecordAtTheEnd) {
  LibraryFixture f;
  Bytes content = ColourLibraryFile({ThreeEntries()[0], ThreeEntries()[1]});
  // 40 bytes are less than a 93-byte record, so they cannot count as a third entry.
  Bytes tail(40, 0xAA);
  content.insert(content.end(), tail.begin(), tail.end());
  WriteFile("VXCOLORS.LIB", content);
  ColourLibrary lib = f.Make();
  // Only whole records count: the torn one is never shown.
  std::vector<int> shown;
  for (int i = 0; i < 3; ++i) {
    auto e = lib.Step(+1);
    ASSERT_TRUE(e);
    shown.push_back(lib.EntryPosition());
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 1}));
  // A new set goes in as record 3, over the torn bytes, where the next steps find it.
  LibraryRecord entry{};
  Bytes raw = ThreeEntries()[2];
  std::copy(raw.begin(), raw.end(), entry.begin());
  EXPECT_TRUE(lib.Insert(entry));
  // The new record is longer than the torn tail and covers it completely, so the file equals one
  // that never had a tail.
  EXPECT_EQ(ReadFile("VXCOLORS.LIB"), ColourLibraryFile(ThreeEntries()));
  // The loop ended on entry 1 and the insert did not move the position, so this step goes to 2 and
  // the next one to 3.
  lib.Step(+1);
  auto third = lib.Step(+1);
  ASSERT_TRUE(third);
  EXPECT_EQ(lib.EntryPosition(), 3);
  EXPECT_EQ(ToBytes(*third), raw);
}

// The real file with chosen operations made to fail.
class FailingFile : public LibraryFile {
 public:
  // The flags are read on each call, so a test can switch a failure on and off while the library
  // is in use.
  bool fail_entry_read = false;
  bool fail_header_write = false;
  bool fail_append = false;
  int Open(const std::string& p) override { return inner_->Open(p); }
  int Size(int64_t* b) override { return inner_->Size(b); }
  int ReadAt(int64_t offset, LibraryRecord& r) override {
    // Offset 0 is the header, which stays readable: the library opens normally and only then fails
    // on an entry.
    if (fail_entry_read && offset > 0) return 5;  // EIO
    return inner_->ReadAt(offset, r);
  }
  void Close() override { inner_->Close(); }
  int Save(const std::string& p, const platform::FileEdit& edit) override {
    // A whole edit is how a new library's header is written; an insert into an existing file is a
    // partial edit. That lets the two failures be chosen separately.
    if (fail_header_write && edit.whole()) return 28;  // ENOSPC
    if (fail_append && !edit.whole()) return 28;
    return inner_->Save(p, edit);
  }

 private:
  std::unique_ptr<LibraryFile> inner_ = MakeLibraryFile();
};

TEST(ColourLibrary, UnreadableEntryChangesNothing) {
  LibraryFixture f;
  WriteFile("VXCOLORS.LIB", ColourLibraryFile(ThreeEntries()));
  auto file = std::make_unique<FailingFile>();
  // Kept because ownership moves into the library below. The pointer is valid only as long as lib
  // lives.
  FailingFile* failing = file.get();
  ColourLibrary lib = f.Make(std::move(file));
  ASSERT_TRUE(lib.Step(+1));
  failing->fail_entry_read = true;
  EXPECT_FALSE(lib.Step(+1));
  EXPECT_EQ(lib.EntryPosition(), 1);  // still the entry on show
  failing->fail_entry_read = false;
  // The failed step did not move the position, so the retry shows entry 2 and does not skip to 3.
  ASSERT_TRUE(lib.Step(+1));
  EXPECT_EQ(lib.EntryPosition(), 2);
}

TEST(ColourLibrary, FailedHeaderWriteLeavesNoFile) {
  LibraryFixture f;
  auto file = std::make_unique<FailingFile>();
  // Set before the move, so no pointer to the file has to be kept.
  file->fail_header_write = true;
  ColourLibrary lib = f.Make(std::move(file));
  EXPECT_FALSE(lib.Step(+1));
  EXPECT_EQ(f.questions, 1);
  EXPECT_TRUE(std::filesystem::is_empty(f.cwd_dir.path()));
}

// An insert that writes nothing says why, except when the user declined to create the library.
TEST(ColourLibrary, FailedInsertSaysWhy) {
  Bytes wrong = ColourLibraryFile({});
  wrong[0] = 'W';
  struct Case {
    const char* name;
    // Not the same as empty bytes, which would be an existing file of length 0.
    std::optional<Bytes> content;  // none: no library anywhere
    bool answer = true;
    bool fail_header_write = false;
    bool fail_append = false;
    std::string failure;
  } cases[] = {
      {"not a library", wrong, true, false, false, "VXCOLORS.LIB is not a colour library"},
      {"the append fails", ColourLibraryFile(ThreeEntries()), true, false, true,
       platform::FileMessage("Error writing VXCOLORS.LIB", 28, "VXCOLORS.LIB")},
      {"the new library's header fails", std::nullopt, true, true, false,
       platform::FileMessage("Error writing VXCOLORS.LIB", 28, "VXCOLORS.LIB")},
      {"creation declined", std::nullopt, false, false, false, ""},
  };
  for (const auto& c : cases) {
    LibraryFixture f;
    f.answer = c.answer;
    if (c.content) WriteFile("VXCOLORS.LIB", *c.content);
    auto file = std::make_unique<FailingFile>();
    file->fail_header_write = c.fail_header_write;
    file->fail_append = c.fail_append;
    ColourLibrary lib = f.Make(std::move(file));
    LibraryRecord entry{};
    EXPECT_FALSE(lib.Insert(entry)) << c.name;
    // The empty text for a declined creation lets a caller tell the user's own choice from an
    // error worth reporting.
    EXPECT_EQ(lib.Failure(), c.failure) << c.name;
    if (c.content) {
      EXPECT_EQ(ReadFile("VXCOLORS.LIB"), *c.content) << c.name;
    }
  }
}

TEST(ColourLibrary, ReadOnlyLibraryIsLeftAlone) {
  LibraryFixture f;
  const Bytes content = ColourLibraryFile(ThreeEntries());
  WriteFile("VXCOLORS.LIB", content);
  ASSERT_EQ(::chmod("VXCOLORS.LIB", 0444), 0);
  for (const TempDir* d : {&f.cwd_dir, &f.own_dir, &f.path_dir}) fixtures::OpenToAll(d->path());
  // Set again because OpenToAll has run in between and the file must be read-only when the child
  // starts.
  ASSERT_EQ(::chmod("VXCOLORS.LIB", 0444), 0);
  // Inserting, then asking for an entry: 0 when the library refused both and asked nothing.
  int rc = fixtures::RunUnprivileged([&]() -> int {
    ColourLibrary lib = f.Make();
    LibraryRecord entry{};
    if (lib.Insert(entry)) return 1;
    if (lib.Step(+1)) return 2;
    if (f.questions != 0) return 3;
    return 0;
  });
  // Negative means that the child never ran, which says nothing about the library, so the test is
  // skipped and not failed.
  if (rc < 0) GTEST_SKIP() << "no unprivileged child process can be run on this machine";
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ReadFile(f.cwd_dir / "VXCOLORS.LIB"), content);
}

}  // namespace
}  // namespace vxq::colours
