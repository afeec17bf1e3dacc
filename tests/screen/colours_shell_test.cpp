// "Colors" from the main menu through to the bytes "Quit" writes into VX.EXE.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "areas/patch_file.h"
#include "fixtures/colours_fixture.h"
#include "fixtures/process_env.h"
#include "fixtures/reader_dir.h"
#include "platform/scripted_console.h"
#include "shell/shell.h"
#include "support/help_fixture.h"
#include "support/screen_text.h"

namespace vxq::colours {
namespace {

using platform::CharKey;
using platform::CtrlKey;
using platform::TextScreen;
namespace keys = platform::keys;
using Bytes = std::vector<uint8_t>;

// The whole key script is queued before the shell starts, because RunMainMenu keeps reading keys
// until it quits. Each case builds a fresh VX.EXE with a known screen record, changes one colour
// through the menu and then compares the file on disk.
TEST(ColoursFromTheMenu, SavedRoleReachesTheExecutable) {
  struct Case {
    const char* name;
    int mode;
    size_t changed;  // screen record byte of role 0 in the active set
    // In the "not saved" case 0x50 is what the record already holds at byte 23, so the expected
    // file equals the original; the saved case ends one higher, at 0x51.
    uint8_t value;
    bool save;
  } cases[] = {
      {"colour display", 3, 23, 0x51, true},
      {"monochrome display", 7, 0, 0x21, true},
      {"not saved", 3, 23, 0x50, false},
  };
  for (const auto& c : cases) {
    fixtures::TempDir dir;
    fixtures::ScopedCwd cwd(dir.path());
    fixtures::ScopedEnv path("PATH", dir / "path");
    std::filesystem::create_directories(dir / "own");
    fixtures::WriteFile(dir / "own/VXQINST.HLP",
                        testing::CompileHelp(":topic 1 Overview\nHelp.\n"));
    fixtures::ExeSpec spec;
    auto record = fixtures::ColourScreenRig::DistinctRecord();
    spec.screen_record.assign(record.begin(), record.end());
    const Bytes before = fixtures::BuildExe(spec);
    fixtures::WriteFile(dir / "VX.EXE", before);

    TextScreen screen(25, c.mode);
    platform::ScriptedConsole console(screen);
    toolkit::Ui ui{screen, console, {}};
    areas::Installer inst;
    inst.own_directory = dir / "own";
    std::ostringstream out;
    console.Key(CharKey('c'));
    console.Then([&](TextScreen& s) {
      EXPECT_EQ(testing::TextAt(s, 20, 29, 22), "Current color set name") << c.name;
    });
    // The keys are the same in each case; just the last one, y or n, decides whether the changed
    // byte is kept.
    console.Keys({CtrlKey('e'), keys::kEnter, keys::kRight, keys::kEnter, keys::kEsc, keys::kEnter,
                  CharKey(c.save ? 'y' : 'n')});
    console.Then([&](TextScreen& s) {
      EXPECT_NE(s.Text(11).find("Colors"), std::string::npos) << c.name;  // the menu is back
    });
    console.Key(CharKey('q'));
    if (c.save) {
      console.Then([&](TextScreen& s) {
        EXPECT_EQ(testing::TextAt(s, 25, 1, 27), "Save changes to VX.EXE? [Y]") << c.name;
      });
      console.Key(CharKey('y'));
    }
    shell::Shell shell(inst, ui, out);
    shell.StartUp();
    EXPECT_EQ(shell.RunMainMenu(), 0) << c.name;
    // A step left over would mean that a prompt did not appear or that the shell quit early.
    EXPECT_EQ(console.Remaining(), 0u) << c.name;
    inst.target.reset();  // closes VX.EXE

    Bytes want = before;
    // The record's data starts after one byte and the characters of kScreenId; sizeof also counts
    // the terminating zero, hence the - 1.
    size_t screen_data = spec.screen_offset + 1 + sizeof(fixtures::kScreenId) - 1;
    want[screen_data + c.changed] = c.value;
    EXPECT_EQ(fixtures::ReadFile(dir / "VX.EXE"), want) << c.name;
  }
}

}  // namespace
}  // namespace vxq::colours
