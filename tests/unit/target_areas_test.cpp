/*
 * Runs the start-up that finds an executable and reads two records out of it, on files built in a
 * temporary directory. A test alters the spec in ReaderDir, writes the file and calls StartUp,
 * which runs LocateTarget and then ReadAreas on one Installer. The checks look at the Installer,
 * the printed lines or the fatal line. A separate table covers how control characters are made
 * visible.
 */
#include "areas/target_areas.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "areas/visible_text.h"
#include "fixtures/process_env.h"
#include "fixtures/reader_dir.h"
#include "platform/fatal.h"
#include "support/start_up.h"

namespace vxq::areas {
namespace {

namespace fs = std::filesystem;

// The bytes climb and wrap after 255, so a record read from a position slightly off does not
// compare equal. With start 200, index 55 holds 255 and index 56 holds 0.
std::vector<uint8_t> Counting(size_t n, uint8_t start) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(start + i);
  return v;
}

struct ReaderDir {
  ReaderDir() : cwd(dir.path()), path("PATH", dir / "path") {
    spec.main_record = Counting(842, 1);
    spec.screen_record = Counting(63, 200);
  }
  void Write() { fixtures::WriteFile(dir / "VX.EXE", fixtures::BuildExe(spec)); }
  // Start-up up to the records; the fatal line, or "" when it got through.
  std::string StartUp() {
    // inst and out outlive the call, so a second StartUp in one test starts from what the first
    // left in them.
    try {
      testing::OrFatal(LocateTarget(inst, out));
      testing::OrFatal(ReadAreas(inst));
    } catch (const platform::FatalExit& e) {
      EXPECT_EQ(e.exit_code, 1);
      return e.line;
    }
    return "";
  }
  // Has to stay ahead of cwd and path: both are initialised from it, and members are built in the
  // order they are declared.
  fixtures::TempDir dir;
  fixtures::ScopedCwd cwd;
  fixtures::ScopedEnv path;
  fixtures::ExeSpec spec;
  Installer inst;
  std::ostringstream out;
};

TEST(LocateTarget, ReadsBothRecords) {
  ReaderDir r;
  r.spec.main_offset = 100;  // in the first bytes, and the screen area near the end
  r.spec.screen_offset = 24000;
  r.spec.size = 24100;
  r.Write();
  EXPECT_EQ(r.StartUp(), "");
  EXPECT_EQ(r.out.str(), "Locating VX.EXE...\nInitializing ...\n");
  // The record starts 23 bytes behind main_offset, one more than the 22 characters of the main ID
  // string. For the screen area it is 25, with 24 characters.
  EXPECT_EQ(r.inst.main_data_position, 100 + 23);
  EXPECT_EQ(r.inst.screen_data_position, 24000 + 25);
  EXPECT_EQ(std::vector<uint8_t>(r.inst.main_record.begin(), r.inst.main_record.end()),
            r.spec.main_record);
  EXPECT_EQ(std::vector<uint8_t>(r.inst.screen_record.begin(), r.inst.screen_record.end()),
            r.spec.screen_record);
}

// A lock file that takes no process id is no reason to stop: the start-up lines say so.
TEST(LocateTarget, ALockWithoutItsProcessIdIsToldAmongTheStartUpLines) {
  ReaderDir r;
  r.Write();
  EXPECT_EQ(fixtures::RunInChild([&] {
              // The limit comes after r.Write(), since with a limit of 0 no file can grow, and it
              // is set in a child so that later tests are not bound by it. Exit code 2 means a
              // fatal line, 3 different output.
              fixtures::LimitFileSize(0);
              if (r.StartUp() != "") return 2;
              const std::string said =
                  "Locating VX.EXE...\nThe process id of this run could not be written into "
                  ".vxqinst.lock: " +
                  std::string(std::strerror(EFBIG)) + "\nInitializing ...\n";
              return r.out.str() == said ? 0 : 3;
            }),
            0);
}

TEST(LocateTarget, BadExecutables) {
  struct Case {
    const char* name;
    void (*change)(fixtures::ExeSpec&);
    std::string line;
  } cases[] = {
      {"no main area", [](fixtures::ExeSpec& s) { s.with_main = false; },
       "ID string (MAIN INST_05_TION AREA) not found\nVX.EXE does not contain it"},
      {"no screen area", [](fixtures::ExeSpec& s) { s.with_screen = false; },
       "ID string (SCREEN INSTAL_1.01_ AREA) not found\nVX.EXE does not contain it"},
      {"neither area",
       [](fixtures::ExeSpec& s) {
         s.with_main = false;
         s.with_screen = false;
       },
       "ID string (MAIN INST_05_TION AREA) not found\nVX.EXE does not contain it"},
      {"main record cut short",
       [](fixtures::ExeSpec& s) {
         s.with_keyboard = false;
         s.screen_offset = 100;
         s.main_offset = 20000;
         s.main_record.resize(500);
         // The file ends 500 bytes into a main record of 842, while the screen area at 100 is
         // whole.
         s.size = 20000 + 23 + 500;
       },
       "Error reading from VX.EXE"},
      {"screen record cut short",
       [](fixtures::ExeSpec& s) {
         s.with_keyboard = false;
         s.screen_offset = 20000;
         s.screen_record.resize(62);
         // Ends the file one byte short of the 63 that the screen record needs.
         s.size = 20000 + 25 + 62;
       },
       "Error reading from VX.EXE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderDir r;
    c.change(r.spec);
    r.Write();
    EXPECT_EQ(r.StartUp(), c.line);
  }
}

TEST(LocateTarget, MissingOrNotAFile) {
  ReaderDir r;
  EXPECT_EQ(r.StartUp(), "VX.EXE not found");
  EXPECT_EQ(r.out.str(), "Locating VX.EXE...\n");
  fs::create_directory(r.dir / "VX.EXE");
  r.inst.target_name = "VX.EXE";
  EXPECT_EQ(r.StartUp(), "VX.EXE not found");
}

TEST(LocateTarget, FoundOnThePathUnderItsFullName) {
  ReaderDir r;
  fs::create_directory(r.dir / "path");
  // The file name is in lower case, yet the search for VX.EXE has to find it.
  fixtures::WriteFile(r.dir / "path/vx.exe", fixtures::BuildExe(r.spec));
  EXPECT_EQ(r.StartUp(), "");
  EXPECT_EQ(r.inst.target_name, r.dir / "path/vx.exe");
}

TEST(LocateTarget, ControlCharactersInTheNameAreShownNotSent) {
  ReaderDir r;
  std::string odd = r.dir / "a\x1b[2Jb";
  fs::create_directory(odd);
  // The main area cut short, so the failure line names the file.
  r.spec.with_keyboard = false;
  r.spec.screen_offset = 100;
  r.spec.main_offset = 20000;
  r.spec.main_record.resize(10);
  r.spec.size = 20000 + 23 + 10;
  fixtures::WriteFile(odd + "/VX.EXE", fixtures::BuildExe(r.spec));
  fixtures::ScopedEnv path("PATH", odd);
  EXPECT_EQ(r.StartUp(), "Error reading from " + (r.dir / "a^[[2Jb/VX.EXE"));
  EXPECT_EQ(r.inst.target_name, odd + "/VX.EXE");  // kept as found, for later use
}

TEST(LocateTarget, ReadOnlyExecutableCannotBeOpened) {
  ReaderDir r;
  r.Write();
  ::chmod((r.dir / "VX.EXE").c_str(), 0444);
  fixtures::OpenToAll(r.dir.path());
  // Root may write to a file of mode 0444, so the check needs a process without privileges. Code 2
  // means a wrong line or output, 3 that LocateTarget did not fail.
  int rc = fixtures::RunUnprivileged([&] {
    Installer inst;
    std::ostringstream out;
    try {
      testing::OrFatal(LocateTarget(inst, out));
    } catch (const platform::FatalExit& e) {
      return e.line == "Unable to open VX.EXE: the file is read-only" &&
                     out.str() == "Locating VX.EXE...\n"
                 ? 0
                 : 2;
    }
    return 3;
  });
  EXPECT_EQ(rc, 0);
}

TEST(VisibleText, ControlCharactersAreShown) {
  // A 7-bit control byte becomes ^ and the byte with bit 0x40 flipped: 0x1B gives [ and 0x7F gives
  // ?. Bytes that form no printable UTF-8 text appear as \x and two hex digits. Some literals are
  // split before "2J" because a hex escape would otherwise take in the 2 as well.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"VX.EXE", "VX.EXE"},
      {"a\x1b[31mb", "a^[[31mb"},
      {std::string("x\0y", 3), "x^@y"},
      {"tab\there\n", "tab^Ihere^J"},
      {"del\x7f", "del^?"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},  // UTF-8 text passes
      {"c1\xC2\x9B"
       "2J",
       "c1\\xC2\\x9B2J"},  // a C1 control in UTF-8 form
      {"raw\x9b"
       "2J",
       "raw\\x9B2J"},                    // a lone 8-bit control byte
      {"cut\xE2\x82", "cut\\xE2\\x82"},  // a sequence cut short
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vxq::areas
