// The whole shell over a scripted console, in a fixture reader directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "areas/main_record.h"
#include "colours/colour_screen.h"
#include "fixtures/process_env.h"
#include "fixtures/reader_dir.h"
#include "platform/fatal.h"
#include "platform/scripted_console.h"
#include "shell/shell.h"
#include "support/help_fixture.h"
#include "support/screen_text.h"

namespace vxq::shell {
namespace {

using platform::CharKey;
using platform::Rect;
using platform::ScriptedConsole;
using platform::TextScreen;
using testing::AttrAt;
using testing::CharAt;
using testing::TextAt;
namespace keys = platform::keys;

std::vector<uint8_t> ScreenRecordBytes(uint8_t seed) {
  std::vector<uint8_t> rec(63);
  for (size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<uint8_t>(seed + i);
  return rec;
}

struct Stamp {
  timespec t;
  bool operator==(const Stamp& o) const {
    return t.tv_sec == o.t.tv_sec && t.tv_nsec == o.t.tv_nsec;
  }
};
Stamp Mtime(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return Stamp{st.st_mtim};
}

using testing::Padded;

// A reader directory with VX.EXE, the shell's state over it, and a help hook that records
// the topics asked for. PATH and the installer's own directory lead nowhere unless a test
// puts files there.
struct ShellRun {
  explicit ShellRun(const std::string& work = "C:\\VX\\WORK", const std::string& support = "C:\\VX",
                    int rows = 25, int mode = 3)
      : screen(rows, mode), console(screen), cwd(dir.path()), path("PATH", dir / "path") {
    spec.main_record = fixtures::ConfiguredMainRecord(work, support);
    spec.screen_record = ScreenRecordBytes(0x40);
    inst.own_directory = dir / "own";
    // Start-up needs the installer's help file; a small one in its own directory.
    std::filesystem::create_directories(inst.own_directory);
    fixtures::WriteFile(inst.own_directory + "/VXQINST.HLP",
                        testing::CompileHelp(":topic 1 Overview\nHelp.\n"));
  }
  void WriteExe() {
    exe_bytes = fixtures::BuildExe(spec);
    fixtures::WriteFile(dir / "VX.EXE", exe_bytes);
    exe_mtime = Mtime(dir / "VX.EXE");
  }
  int Run() {
    WriteExe();
    Shell shell(inst, ui, out);
    shell.StartUp();
    // The help window gives way to a hook that records the topics asked for.
    ui.help = [this](int topic) { topics.push_back(topic); };
    return shell.RunMainMenu();
  }

  fixtures::TempDir dir;
  TextScreen screen;
  ScriptedConsole console;
  toolkit::Ui ui{screen, console, {}};
  areas::Installer inst;
  std::ostringstream out;
  std::vector<int> topics;
  fixtures::ExeSpec spec;
  std::vector<uint8_t> exe_bytes;
  Stamp exe_mtime{};
  fixtures::ScopedCwd cwd;
  fixtures::ScopedEnv path;
};

// Rows 7 to 18, columns 28 to 52: the menu's frame (interior columns 31 to 47 from row 9),
// its shadow one row below and two columns right, which changes only the attributes, and
// the shaded background around it.
constexpr Rect kMenuArea{7, 28, 18, 52};
constexpr char kMenuGlyphs[] =
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒\n"
    "▒▒╒═════════════════╕▒▒▒▒\n"
    "▒▒│ Load            │▒▒▒▒\n"
    "▒▒│ Store           │▒▒▒▒\n"
    "▒▒│ Colors          │▒▒▒▒\n"
    "▒▒│ Editor          │▒▒▒▒\n"
    "▒▒│ Keyboard        │▒▒▒▒\n"
    "▒▒│ Options         │▒▒▒▒\n"
    "▒▒│ Quit            │▒▒▒▒\n"
    "▒▒╘═════════════════╛▒▒▒▒\n"
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒\n"
    "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒";

struct MenuLook {
  int mode;
  uint8_t status;                  // title rows and status line
  std::map<uint8_t, char> legend;  // . background, f frame and items, k item letters,
                                   // p protected, c current, s shadow
  const char* attrs;
};

const MenuLook kMenuLooks[] = {
    {3,
     0x1F,
     {{0x07, '.'}, {0x1F, 'f'}, {0x1E, 'k'}, {0x17, 'p'}, {0x2F, 'c'}, {0x08, 's'}},
     ".........................\n"
     "..fffffffffffffffffff....\n"
     "..fpppppppppppppppppfss..\n"
     "..fcccccccccccccccccfss..\n"
     "..ffkffffffffffffffffss..\n"
     "..ffkffffffffffffffffss..\n"
     "..ffkffffffffffffffffss..\n"
     "..ffkffffffffffffffffss..\n"
     "..ffkffffffffffffffffss..\n"
     "..fffffffffffffffffffss..\n"
     "....sssssssssssssssssss..\n"
     "........................."},
    // Monochrome: protected items look like the background, the shadow like the frame.
    {7,
     0x70,
     {{0x07, '.'}, {0x0F, 'f'}, {0x70, 'c'}},
     ".........................\n"
     "..fffffffffffffffffff....\n"
     "..f.................fff..\n"
     "..fcccccccccccccccccfff..\n"
     "..fffffffffffffffffffff..\n"
     "..fffffffffffffffffffff..\n"
     "..fffffffffffffffffffff..\n"
     "..fffffffffffffffffffff..\n"
     "..fffffffffffffffffffff..\n"
     "..fffffffffffffffffffff..\n"
     "....fffffffffffffffffff..\n"
     "........................."},
};

TEST(MainMenu, GeometryFrameShadowAndTitleRows) {
  for (const MenuLook& look : kMenuLooks) {
    SCOPED_TRACE(look.mode);
    ShellRun run("C:\\VX\\WORK", "C:\\VX", 25, look.mode);
    run.console.Then([&](TextScreen& s) {
      EXPECT_EQ(s.Text(1), Padded("Vexmail Installation Program 1.06"));
      EXPECT_EQ(s.Text(2), Padded("Press <F1> at any time for help."));
      EXPECT_TRUE(testing::AllAttr(s, Rect{1, 1, 2, 80}, look.status));
      EXPECT_TRUE(testing::AllAttr(s, Rect{25, 1, 25, 80}, look.status));
      // No VXMAIN.CFG: "Load" is protected and "Store" is current.
      EXPECT_EQ(testing::GlyphBlock(s, kMenuArea), kMenuGlyphs);
      EXPECT_EQ(testing::AttrBlock(s, kMenuArea, look.legend), look.attrs);
      EXPECT_EQ(s.Text(25), Padded("Save configuration to VXMAIN.CFG"));
      // Shaded background elsewhere.
      EXPECT_EQ(CharAt(s, 3, 1), 177);
      EXPECT_EQ(AttrAt(s, 24, 80), 0x07);
    });
    run.console.Key(CharKey('Q'));
    EXPECT_EQ(run.Run(), 0);
    // Shutdown: blanks in the attribute the program started with.
    EXPECT_EQ(run.screen.Text(9), std::string(80, ' '));
    EXPECT_TRUE(testing::AllAttr(run.screen, Rect{1, 1, 25, 80}, 0x07));
    EXPECT_FALSE(run.screen.MouseCursorShown());
  }
}

// The attribute and cursor the program found come back at the end, whatever the menu used.
TEST(MainMenu, ShutdownRestoresTheStartingAttributeAndTheNormalCursor) {
  ShellRun run;
  run.screen.SetTextAttr(0x1E);
  run.screen.SetCursorShape(platform::CursorShape::kHidden);
  run.console.Key(CharKey('Q'));
  EXPECT_EQ(run.Run(), 0);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(run.screen.Text(row), std::string(80, ' '));
  EXPECT_TRUE(testing::AllAttr(run.screen, Rect{1, 1, 25, 80}, 0x1E));
  EXPECT_EQ(run.screen.TextAttr(), 0x1E);
  EXPECT_EQ(run.screen.GetCursorShape(), platform::CursorShape::kNormal);
}

TEST(MainMenu, StartUpPrintsProgressLines) {
  ShellRun run;
  run.console.Key(CharKey('q'));
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.out.str(), "Locating VX.EXE...\nInitializing ...\n");
  EXPECT_EQ(run.inst.target_name, "VX.EXE");
  EXPECT_EQ(std::vector<uint8_t>(run.inst.screen_record.begin(), run.inst.screen_record.end()),
            run.spec.screen_record);
  EXPECT_EQ(std::vector<uint8_t>(run.inst.main_record.begin(), run.inst.main_record.end()),
            run.spec.main_record);
}

TEST(MainMenu, StatusLineFollowsTheCurrentItem) {
  ShellRun run;
  fixtures::WriteFile(run.dir / "VXMAIN.CFG", std::vector<uint8_t>(905, 0));
  static const char* const descriptions[] = {
      "Read configuration from VXMAIN.CFG",
      "Save configuration to VXMAIN.CFG",
      "Choose your favorite colors",
      "Set up external editor",
      "Customize key assignments",
      "Edit configuration options",
      "Save changes and quit",
  };
  for (int i = 0; i < 7; ++i) {
    run.console.Then([&, i](TextScreen& s) {
      EXPECT_EQ(s.Text(25), Padded(descriptions[i]));
      EXPECT_EQ(AttrAt(s, 9 + i, 40), 0x2F);
    });
    run.console.Key(keys::kDown);
  }
  // Down from the last item wraps to the first; Up goes back.
  run.console.Then([](TextScreen& s) { EXPECT_EQ(s.Text(25), Padded(descriptions[0])); });
  run.console.Key(keys::kUp);
  run.console.Then([](TextScreen& s) { EXPECT_EQ(s.Text(25), Padded(descriptions[6])); });
  run.console.Key(keys::kEnter);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.console.Remaining(), 0u);
}

// A terminal resized while a screen is open: that screen keeps its rows, and the height the
// display now calls for takes effect when the main menu comes round again.
TEST(MainMenu, ANewHeightTakesEffectAtTheNextPass) {
  ShellRun run;
  int rows_in_options = 0;
  run.console.Key(CharKey('O'));
  run.console.Then([&](TextScreen& s) {
    rows_in_options = s.Rows();
    run.console.SetPreferredRows(43);
  });
  run.console.Key(keys::kEsc);
  run.console.Then([](TextScreen& s) {
    ASSERT_EQ(s.Rows(), 43);
    EXPECT_EQ(s.Text(43), Padded("Edit configuration options"));
    EXPECT_EQ(CharAt(s, 42, 1), 177);  // the shaded background reaches the new rows
    EXPECT_EQ(TextAt(s, 14, 31, 9), " Options ");
    EXPECT_EQ(s.Window(), (Rect{1, 1, 43, 80}));
  });
  run.console.Key(CharKey('Q'));
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(rows_in_options, 25);
  EXPECT_EQ(run.console.Remaining(), 0u);
}

TEST(MainMenu, EnablingRules) {
  struct Case {
    const char* name;
    std::string work, support;
    bool config_file;
    bool load, store, options;
  } cases[] = {
      {"all set", "W", "S", true, true, true, true},
      {"no config file", "W", "S", false, false, true, true},
      {"empty work path", "", "S", true, true, false, false},
      {"empty support path only", "W", "", false, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShellRun run(c.work, c.support);
    if (c.config_file) fixtures::WriteFile(run.dir / "VXMAIN.CFG", std::vector<uint8_t>(905, 1));
    run.console.Then([&](TextScreen& s) {
      auto enabled = [&](int row) { return AttrAt(s, row, 40) != 0x17; };
      EXPECT_EQ(enabled(9), c.load);
      EXPECT_EQ(enabled(10), c.store);
      EXPECT_EQ(enabled(14), c.options);
      for (int row : {11, 12, 13, 15}) EXPECT_TRUE(enabled(row));
    });
    // The letters of disabled items do nothing; "Colors" always answers (Esc leaves it).
    if (!c.load) run.console.Key(CharKey('l'));
    if (!c.store) run.console.Key(CharKey('s'));
    if (!c.options) run.console.Key(CharKey('o'));
    run.console.Key(CharKey('c')).Key(platform::keys::kEsc);
    run.console.Then(
        [](TextScreen& s) { EXPECT_EQ(s.Text(25), Padded("Choose your favorite colors")); });
    run.console.Key(CharKey('Q'));
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.console.Remaining(), 0u);
  }
}

TEST(MainMenu, CursorKeysSkipDisabledItems) {
  ShellRun run("", "");  // "Load", "Store" and "Options" disabled
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    run.console.Then([&](TextScreen& s) { seen.push_back(s.Text(25, 1, 30)); });
    run.console.Key(keys::kDown);
  }
  run.console.Key(CharKey('Q'));
  EXPECT_EQ(run.Run(), 0);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].substr(0, 27), "Choose your favorite colors");
  EXPECT_EQ(seen[1].substr(0, 22), "Set up external editor");
  EXPECT_EQ(seen[2].substr(0, 25), "Customize key assignments");
  EXPECT_EQ(seen[3].substr(0, 21), "Save changes and quit");
  EXPECT_EQ(seen[4].substr(0, 27), "Choose your favorite colors");
}

TEST(MainMenu, EditorAndOptionsNeedTheirPaths) {
  struct Case {
    const char* name;
    std::string work, support;
    platform::Key key;
  } cases[] = {
      {"editor without work path", "", "S", CharKey('E')},
      {"options without support path", "W", "", CharKey('O')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShellRun run(c.work, c.support);
    std::string shown;
    int cursor_col = 0;
    run.console.Key(c.key);
    run.console.Then([&](TextScreen& s) {
      shown = s.Text(25);
      cursor_col = s.CursorCol();
    });
    run.console.Key(keys::kEsc);  // the key the message waits for
    run.console.Key(keys::kEsc);  // Escape in the menu only redisplays it
    run.console.Then([&](TextScreen& s) { EXPECT_EQ(s.Text(1, 1, 7), "Vexmail"); });
    run.console.Key(CharKey('Q'));
    EXPECT_EQ(run.Run(), 0);
    const std::string text = "Configure VX before using VXQINST. Press any key...";
    EXPECT_EQ(shown, Padded(text));
    EXPECT_EQ(cursor_col, static_cast<int>(text.size()) + 2);
    EXPECT_EQ(run.console.Bells(), 1);
    EXPECT_EQ(run.console.Remaining(), 0u);
  }
}

TEST(MainMenu, F1AsksForTheCurrentItemsTopic) {
  ShellRun run;
  fixtures::WriteFile(run.dir / "VXMAIN.CFG", std::vector<uint8_t>(905, 0));
  for (int i = 0; i < 7; ++i) run.console.Keys({keys::kF1, keys::kDown});
  run.console.Keys({keys::kEnd, keys::kF1, CharKey('Q')});
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.topics, (std::vector<int>{301, 302, 303, 304, 305, 306, 308, 308}));
}

TEST(MainMenu, MouseSelectsAndRightButtonOnlyRedisplays) {
  ShellRun run("", "S");           // "Store" disabled
  run.console.Click(10, 35);       // a disabled item: nothing
  run.console.Click(5, 35);        // outside the menu: nothing
  run.console.RightClick(20, 70);  // quit: the menu comes back
  run.console.Then(
      [](TextScreen& s) { EXPECT_EQ(s.Text(25), Padded("Choose your favorite colors")); });
  run.console.Click(12, 31);  // "Editor": refused for the empty Work path
  run.console.Then(
      [](TextScreen& s) { EXPECT_EQ(s.Text(25, 1, 33), "Configure VX before using VXQINST"); });
  run.console.Click(1, 1);  // the message takes any button
  run.console.Click(15, 47);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.console.Remaining(), 0u);
}

TEST(MainMenu, StoreThenLoadIsEnabledAndQuitAsks) {
  ShellRun run;
  run.console.Then([](TextScreen& s) { EXPECT_EQ(AttrAt(s, 9, 40), 0x17); });
  run.console.Keys({CharKey('S')});
  run.console.Then(
      [](TextScreen& s) { EXPECT_EQ(s.Text(25), Padded("Save changes to VXMAIN.CFG? [Y]")); });
  run.console.Key(keys::kEnter);
  // Next pass: the file exists, so "Load" can be chosen.
  run.console.Then([](TextScreen& s) { EXPECT_NE(AttrAt(s, 9, 40), 0x17); });
  run.console.Key(CharKey('L'));
  run.console.Key(CharKey('Y'));
  run.console.Key(CharKey('Q'));
  run.console.Then([](TextScreen& s) {
    EXPECT_EQ(s.Text(25), Padded("Save changes to VX.EXE? [Y]"));
    EXPECT_EQ(s.CursorRow(), 25);
    EXPECT_EQ(s.CursorCol(), 29);
  });
  run.console.Key(CharKey('N'));
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.console.Remaining(), 0u);
  EXPECT_TRUE(run.inst.records_changed);
  // The file is the two records byte for byte; the answer N left VX.EXE as it was.
  std::vector<uint8_t> expect = run.spec.main_record;
  expect.insert(expect.end(), run.spec.screen_record.begin(), run.spec.screen_record.end());
  EXPECT_EQ(fixtures::ReadFile(run.dir / "VXMAIN.CFG"), expect);
  EXPECT_EQ(fixtures::ReadFile(run.dir / "VX.EXE"), run.exe_bytes);
  EXPECT_EQ(Mtime(run.dir / "VX.EXE"), run.exe_mtime);
}

TEST(MainMenu, QuitAfterLoadWritesBothRecordsIntoTheExecutable) {
  ShellRun run;
  std::vector<uint8_t> cfg(905);
  for (size_t i = 0; i < cfg.size(); ++i) cfg[i] = static_cast<uint8_t>(i * 7 + 3);
  fixtures::WriteFile(run.dir / "VXMAIN.CFG", cfg);
  run.console.Keys({CharKey('L'), keys::kEnter, CharKey('Q')});
  run.console.Then(
      [](TextScreen& s) { EXPECT_EQ(s.Text(25), Padded("Save changes to VX.EXE? [Y]")); });
  run.console.Key(keys::kEnter);
  EXPECT_EQ(run.Run(), 0);
  std::vector<uint8_t> expect = run.exe_bytes;
  size_t main_data = run.spec.main_offset + 23, screen_data = run.spec.screen_offset + 25;
  std::copy(cfg.begin(), cfg.begin() + 842, expect.begin() + static_cast<long>(main_data));
  std::copy(cfg.begin() + 842, cfg.end(), expect.begin() + static_cast<long>(screen_data));
  EXPECT_EQ(fixtures::ReadFile(run.dir / "VX.EXE"), expect);
}

TEST(MainMenu, QuitWithNothingChangedAsksNothing) {
  ShellRun run;
  run.console.Key(CharKey('Q'));
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.console.Remaining(), 0u);  // no question waited for an answer
  EXPECT_EQ(fixtures::ReadFile(run.dir / "VX.EXE"), run.exe_bytes);
}

TEST(MainMenu, ConfigFileOnThePathIsUsedUnderItsFullName) {
  ShellRun run;
  std::filesystem::create_directory(run.dir / "path");
  std::vector<uint8_t> cfg(849, 0xAB);
  fixtures::WriteFile(run.dir / "path/vxmain.cfg", cfg);
  run.console.Keys(
      {CharKey('L'), CharKey('y'), CharKey('S'), CharKey('y'), CharKey('Q'), CharKey('n')});
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.inst.config_name, run.dir / "path/vxmain.cfg");
  EXPECT_EQ(fixtures::ReadFile(run.dir / "path/vxmain.cfg").size(), 905u);
  EXPECT_FALSE(std::filesystem::exists(run.dir / "VXMAIN.CFG"));
}

TEST(MainMenu, TallScreenKeepsTheStatusLineLast) {
  ShellRun run("W", "S", 50);
  run.console.Then([](TextScreen& s) {
    EXPECT_EQ(s.Text(50), Padded("Save configuration to VXMAIN.CFG"));
    EXPECT_EQ(CharAt(s, 25, 1), 177);
  });
  run.console.Key(CharKey('K'));
  // The keyboard installation works in rows 1 to 25 only; the rows below keep the menu's screen.
  run.console.Then([](TextScreen& s) {
    EXPECT_EQ(CharAt(s, 30, 1), 177);
    EXPECT_EQ(AttrAt(s, 30, 1), 0x07);
    EXPECT_EQ(s.Text(50), Padded("Customize key assignments"));
  });
  // No fast entry, leave the key editor, quit without writing.
  run.console.Key(CharKey('N')).Key(platform::keys::kEsc).Key(CharKey('Q'));
  // The keyboard window gave back what it covered.
  run.console.Then([](TextScreen& s) {
    EXPECT_EQ(CharAt(s, 8, 30), 213);
    EXPECT_EQ(CharAt(s, 20, 1), 177);
    EXPECT_EQ(s.Window().bottom, 50);
  });
  run.console.Key(CharKey('Q'));
  EXPECT_EQ(run.Run(), 0);
}

TEST(MainMenu, ColorsLeavesTheMenuFramedAgain) {
  ShellRun run;
  run.console.Key(CharKey('C')).Key(keys::kEsc);
  run.console.Then([](TextScreen& s) {
    EXPECT_EQ(CharAt(s, 8, 30), 213);
    EXPECT_EQ(CharAt(s, 16, 48), 190);
    EXPECT_EQ(TextAt(s, 11, 31, 7), " Colors");
    EXPECT_EQ(AttrAt(s, 11, 35), 0x2F);
    EXPECT_EQ(AttrAt(s, 17, 40), 0x08);
    EXPECT_EQ(s.Text(1), Padded("Vexmail Installation Program 1.06"));
    EXPECT_EQ(s.Text(25), Padded("Choose your favorite colors"));
  });
  run.console.Key(CharKey('Q'));
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.console.Remaining(), 0u);
}

TEST(MainMenu, MissingTargetEndsAtStartUp) {
  ShellRun run;
  Shell shell(run.inst, run.ui, run.out);
  try {
    shell.StartUp();
    FAIL() << "start-up went on without VX.EXE";
  } catch (const platform::FatalExit& e) {
    EXPECT_EQ(e.line, "VX.EXE not found");
    EXPECT_EQ(e.exit_code, 1);
  }
  EXPECT_EQ(run.out.str(), "Locating VX.EXE...\n");
}

}  // namespace
}  // namespace vxq::shell
