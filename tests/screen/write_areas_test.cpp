// "Quit" with changed records: the question, the write-back and its failures.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "areas/patch_file.h"
#include "areas/target_areas.h"
#include "fixtures/process_env.h"
#include "fixtures/reader_dir.h"
#include "platform/scripted_console.h"
#include "shell/file_actions.h"
#include "support/screen_text.h"
#include "support/start_up.h"

namespace vxq::areas {
namespace {

using platform::CharKey;
using platform::ScriptedConsole;
using platform::TextScreen;
using shell::WriteAreas;
namespace keys = platform::keys;

using testing::Padded;

// A fixture that puts a fresh VX.EXE in its own directory, locates and reads it, then changes both
// records in memory, so each test starts at the point where there is something to save.
struct Target {
  explicit Target(size_t main_offset = 5000, size_t screen_offset = 9000)
      : console(screen), cwd(dir.path()) {
    spec.main_offset = main_offset;
    spec.screen_offset = screen_offset;
    spec.size = 24576;
    spec.keyboard_offset = 12000;
    exe = fixtures::BuildExe(spec);
    fixtures::WriteFile(dir / "VX.EXE", exe);
    std::ostringstream out;
    testing::OrFatal(LocateTarget(inst, out));
    testing::OrFatal(ReadAreas(inst));
    // Filled after ReadAreas, so the file's own contents can't replace them. Two different bytes
    // make swapped records show up in the comparison.
    inst.main_record.fill(0xA5);
    inst.screen_record.fill(0x5A);
  }
  // VX.EXE as it must read after both records were written.
  std::vector<uint8_t> Written(bool main_part, bool screen_part) const {
    std::vector<uint8_t> e = exe;
    // With the default offset of 5000 this covers bytes 5023 to 5864; the screen part, from 9000,
    // covers 9025 to 9087. All else stays as built, so a stray write fails the comparison too.
    if (main_part) std::fill_n(e.begin() + static_cast<long>(spec.main_offset + 23), 842, 0xA5);
    if (screen_part) std::fill_n(e.begin() + static_cast<long>(spec.screen_offset + 25), 63, 0x5A);
    return e;
  }
  // Members are built in this order: dir must exist before cwd enters it, and screen before the
  // console and ui that refer to it.
  fixtures::TempDir dir;
  TextScreen screen;
  ScriptedConsole console;
  toolkit::Ui ui{screen, console, {}};
  fixtures::ScopedCwd cwd;
  fixtures::ExeSpec spec;
  std::vector<uint8_t> exe;
  Installer inst;
};

TEST(WriteAreas, YesWritesBothRecordsAndCloses) {
  Target t;
  // Runs before Enter is delivered, while the question is still on row 25. Enter then takes the
  // default, Y.
  t.console.Then(
      [](TextScreen& s) { EXPECT_EQ(s.Text(25), Padded("Save changes to VX.EXE? [Y]")); });
  t.console.Key(keys::kEnter);
  WriteAreas(t.inst, t.ui);
  EXPECT_EQ(fixtures::ReadFile(t.dir / "VX.EXE"), t.Written(true, true));
  EXPECT_EQ(t.screen.Text(25), Padded("Storing new defaults..."));
  EXPECT_EQ(t.console.Bells(), 0);
  EXPECT_FALSE(t.inst.target->IsOpen());
}

TEST(WriteAreas, NoWritesNothingAndKeepsTheFileOpen) {
  Target t;
  t.console.Key(CharKey('n'));
  WriteAreas(t.inst, t.ui);
  EXPECT_EQ(fixtures::ReadFile(t.dir / "VX.EXE"), t.exe);
  EXPECT_TRUE(t.inst.target->IsOpen());
}

// Writes past a file size limit fail, which stands in for a full disk. Both records go into
// one new copy of the file, so whichever area lies beyond the limit, neither is written.
TEST(WriteAreas, FailedWritesAreReported) {
  struct Case {
    const char* name;
    size_t main_offset, screen_offset;
    bool main_written, screen_written;
  } cases[] = {
      {"both areas beyond the limit", 15000, 16000, false, false},
      {"only the main area beyond it", 15000, 1000, false, false},
      {"only the screen area beyond it", 1000, 15000, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Target t(c.main_offset, c.screen_offset);
    // The size limit stays in the child, so the checks there come back as an exit code: 2 for a
    // wrong message, 3 for the bell count or a file left open.
    int rc = fixtures::RunInChild([&] {
      // The whole file is 24576 bytes, so a full copy can't fit even when one area ends well below
      // 10000.
      fixtures::LimitFileSize(10000);
      std::string shown;
      t.console.Key(CharKey('Y'));
      // Captures the message before the next key dismisses it.
      t.console.Then([&](TextScreen& s) { shown = s.Text(25); });
      t.console.Key(keys::kEnter);
      WriteAreas(t.inst, t.ui);
      if (shown != Padded("Error writing to EXE file: " + std::string(std::strerror(EFBIG)) +
                          ". Press any key..."))
        return 2;
      if (t.console.Bells() != 1 || t.inst.target->IsOpen()) return 3;
      return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(fixtures::ReadFile(t.dir / "VX.EXE"), t.Written(c.main_written, c.screen_written));
  }
}

}  // namespace
}  // namespace vxq::areas
