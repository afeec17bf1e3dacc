// Whole keyboard-installation runs on fixture reader directories: the files afterwards,
// the messages, and every fatal end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "fixtures/keyboard_fixture.h"
#include "fixtures/reader_dir.h"
#include "keyboard/help_learning.h"
#include "keyboard/help_update.h"
#include "keyboard/keyboard_installer.h"
#include "platform/fatal.h"
#include "platform/little_endian.h"
#include "platform/scripted_console.h"
#include "support/screen_text.h"

namespace vxq::keyboard {
namespace {

using fixtures::KeyAssignment;
using platform::CharKey;
using platform::CtrlKey;
namespace keys = platform::keys;
using testing::AttrAt;
using testing::RectText;
using testing::TextAt;

constexpr size_t kKeyboardOffset = 12000;  // the text's length byte in BuildExe
constexpr size_t kTableStart = kKeyboardOffset + 1 + 26 + 2;

struct ReaderDir {
  fixtures::TempDir dir;
  fixtures::ExeSpec spec;
  std::vector<uint8_t> exe, help;
  std::string refs;
  explicit ReaderDir(
      std::vector<uint8_t> table = fixtures::CommandTableBytes(fixtures::DemoKeyAssignments()),
      int16_t len = 2048) {
    spec.keyboard_table = std::move(table);
    spec.keyboard_len = len;
    exe = fixtures::BuildExe(spec);
    help = fixtures::BuildReaderHelpFile(fixtures::DemoKeyAssignments());
    refs = fixtures::HelpReferencesText();
    Write();
  }
  void Write() {
    fixtures::WriteFile(Exe(), exe);
    fixtures::WriteFile(dir / "VX.HLP", help);
    fixtures::WriteFile(dir / "VX.HLP.REF", std::vector<uint8_t>(refs.begin(), refs.end()));
  }
  std::string Exe() const { return dir / "VX.EXE"; }
};

struct Rig {
  platform::TextScreen screen;
  platform::ScriptedConsole con{screen};
  KeyboardInstaller inst{screen, con};
  Rig() { inst.InitScreen(); }
  // The fatal line, or empty when the run returned.
  std::string Run(const std::string& target) {
    try {
      inst.Run(target);
    } catch (const platform::FatalExit& e) {
      EXPECT_TRUE(e.blank_line_first);
      EXPECT_EQ(e.exit_code, 1);
      return e.line;
    }
    return {};
  }
};

// No fast entry; the primary of "Character right" becomes Ctrl K Ctrl B; Esc; then letter.
void ScriptNewPrimary(platform::ScriptedConsole& con, char letter) {
  con.Keys({keys::kEnter, keys::kDown, keys::kEnter, CharKey('c'), CtrlKey('k'), CtrlKey('b'),
            keys::kEnter, keys::kEsc, CharKey(static_cast<uint8_t>(letter))});
}

// What the table must look like after a write-back: code order, 253 and 254 gone.
std::vector<uint8_t> ExpectedTable(std::vector<KeyAssignment> a) {
  std::stable_sort(a.begin(), a.end(),
                   [](const auto& x, const auto& y) { return x.code < y.code; });
  a.erase(std::remove_if(a.begin(), a.end(), [](const auto& x) { return x.code >= 253; }), a.end());
  std::vector<uint8_t> t = fixtures::CommandTableBytes(a);
  t.resize(2048, 0);
  return t;
}

TEST(KeyboardRun, WriteStoresTheSortedTableAndUpdatesTheHelpFile) {
  ReaderDir d;
  Rig rig;
  ScriptNewPrimary(rig.con, 'w');
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_EQ(rig.con.Remaining(), 0u);

  std::vector<KeyAssignment> a = fixtures::DemoKeyAssignments();
  for (auto& k : a)
    if (k.code == 1) k.primary = "\x0B\x02";
  std::vector<uint8_t> want = d.exe;
  std::vector<uint8_t> table = ExpectedTable(a);
  std::copy(table.begin(), table.end(), want.begin() + kTableStart);
  EXPECT_EQ(fixtures::ReadFile(d.Exe()), want);

  std::vector<uint8_t> help = d.help;
  const std::string field = "\x02<CtrlK><CtrlB>\x03\xFF\xFF\xFF\xFF";
  const fixtures::HelpLayout layout = fixtures::DemoHelpLayout();
  ASSERT_FALSE(layout.positions[0][1].empty());
  for (uint32_t pos : layout.positions[0][1])
    std::copy(field.begin(), field.end(), help.begin() + pos);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), help);
  // The run ends on the normal screen.
  EXPECT_TRUE(testing::AllAttr(rig.screen, platform::Rect{1, 1, 25, 80}, 0x07));
}

TEST(KeyboardRun, QuitLeavesBothFilesAsTheyWere) {
  ReaderDir d;
  Rig rig;
  ScriptNewPrimary(rig.con, 'q');
  rig.con.Key(keys::kEnter);  // left over: nothing reads a key after Q
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_EQ(rig.con.Remaining(), 1u);
  EXPECT_EQ(fixtures::ReadFile(d.Exe()), d.exe);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), d.help);
}

// Assignments changed and not yet written are unsaved for the console (a terminal that
// becomes too small must not drop them on one key); the run's end takes the answer away.
TEST(KeyboardRun, ChangedAssignmentsAreUnsavedWhileTheRunLasts) {
  ReaderDir d;
  Rig rig;
  rig.con.Key(keys::kEnter).Then([&](platform::TextScreen&) {
    EXPECT_FALSE(rig.con.Unsaved()) << "nothing changed yet";
  });
  rig.con.Keys({keys::kDown, keys::kEnter, CharKey('c'), CtrlKey('k'), CtrlKey('b'), keys::kEnter})
      .Then([&](platform::TextScreen&) { EXPECT_TRUE(rig.con.Unsaved()); });
  rig.con.Keys({keys::kEsc, CharKey('q')});
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_EQ(rig.con.Remaining(), 0u);
  EXPECT_FALSE(rig.con.Unsaved()) << "the run's question outlived the run";
}

TEST(KeyboardRun, ScreensOfARun) {
  ReaderDir d;
  Rig rig;
  const KbdAttributes a = kColourAttributes;
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 1, 31, 20), " Installing: VX.EXE ");
    const std::string q = "Perform fast entry of fully reconfigured keyboard? (Y/N/<Enter> for N) ";
    EXPECT_EQ(TextAt(s, 3, 1, static_cast<int>(q.size())), q);
  });
  rig.con.Key(keys::kEnter);
  rig.con.Then([&](platform::TextScreen& s) { EXPECT_EQ(TextAt(s, 4, 1, 14), "Character left"); });
  rig.con.Key(keys::kEsc);
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 1, 1, 66),
              "W to update VX.EXE and VX.HLP files, Q to quit without writing:   ");
    EXPECT_EQ(TextAt(s, 2, 1, 80), std::string(80, ' '));
    EXPECT_EQ(AttrAt(s, 2, 1), a.normal);
  });
  rig.con.Keys({keys::kPgDn, CharKey('x'), CharKey('Q')});
  EXPECT_EQ(rig.Run(d.Exe()), "");
}

TEST(KeyboardRun, ConflictSendsTheUserBackWithMarks) {
  ReaderDir d;
  Rig rig;
  const KbdAttributes a = kColourAttributes;
  // "Character right" gets Ctrl S, the secondary of "Character left".
  rig.con.Keys({keys::kEnter, keys::kDown, keys::kEnter, CharKey('c'), CtrlKey('s'), keys::kEnter,
                keys::kEsc, CharKey('w')});
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 1, 1, 61), "Command conflicts found and marked. Press a key to correct...");
    EXPECT_TRUE(testing::AllAttr(s, platform::Rect{1, 1, 1, 80}, a.edit));
  });
  rig.con.Key(keys::kSpace);
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 1, 31, 20), " Installing: VX.EXE ");
    EXPECT_EQ(AttrAt(s, 4, 57), a.conflict);  // Character left, secondary
    EXPECT_EQ(AttrAt(s, 5, 31), a.conflict);  // Character right, primary
    EXPECT_EQ(AttrAt(s, 4, 31), a.normal);
  });
  // Changing the marked slot clears its mark but not the other one.
  rig.con.Keys({keys::kDown, keys::kEnter, CharKey('c'), CtrlKey('k'), CtrlKey('b'), keys::kEnter});
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(AttrAt(s, 5, 31), a.changed);
    EXPECT_EQ(AttrAt(s, 4, 57), a.conflict);
  });
  rig.con.Keys({keys::kEsc, CharKey('w')});
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_EQ(rig.con.Remaining(), 0u);
  EXPECT_NE(fixtures::ReadFile(d.Exe()), d.exe);
  EXPECT_EQ(rig.inst.Working()[1].primary.sequence, "\x0B\x02");
}

// "Word left" is given Ctrl S, which "Character left" holds as its secondary; the slot is
// then opened again and accepted as it stands, which takes its changed flag away. The key
// is still new in this run, so W must go on refusing it.
struct ReacceptedClash {
  const char* name;
  std::vector<platform::Key> keys;  // up to the W that must be refused
};

class KeyboardReacceptedClash : public ::testing::TestWithParam<ReacceptedClash> {};

TEST_P(KeyboardReacceptedClash, IsStillRefused) {
  ReaderDir d;
  Rig rig;
  const KbdAttributes a = kColourAttributes;
  for (platform::Key k : GetParam().keys) rig.con.Key(k);
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 1, 1, 61), "Command conflicts found and marked. Press a key to correct...");
  });
  rig.con.Key(keys::kSpace);
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 6, 31, 7), "<CtrlS>");
    EXPECT_EQ(AttrAt(s, 6, 31), a.conflict);  // Word left, primary
    EXPECT_EQ(AttrAt(s, 4, 57), a.conflict);  // Character left, secondary
  });
  rig.con.Keys({keys::kEsc, CharKey('q')});
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_EQ(rig.con.Remaining(), 0u);
  EXPECT_EQ(fixtures::ReadFile(d.Exe()), d.exe);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), d.help);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, KeyboardReacceptedClash,
    ::testing::Values(ReacceptedClash{"after_a_refused_w",
                                      {keys::kEnter, keys::kDown, keys::kDown, keys::kEnter,
                                       CharKey('c'), CtrlKey('s'), keys::kEnter, keys::kEsc,
                                       CharKey('w'), keys::kSpace, keys::kDown, keys::kDown,
                                       keys::kEnter, keys::kEnter, keys::kEsc, CharKey('w')}},
                      ReacceptedClash{"without_a_w_between",
                                      {keys::kEnter, keys::kDown, keys::kDown, keys::kEnter,
                                       CharKey('c'), CtrlKey('s'), keys::kEnter, keys::kEnter,
                                       keys::kEnter, keys::kEsc, CharKey('w')}},
                      // Keeps the first two commands' keys, types Ctrl S for "Word left" and ends
                      // the pass at its secondary.
                      ReacceptedClash{
                          "through_the_fast_entry",
                          {CharKey('y'), keys::kEnter, keys::kEnter, keys::kEnter, keys::kEnter,
                           CtrlKey('s'), keys::kEnter, keys::kEsc, keys::kSpace, keys::kDown,
                           keys::kDown, keys::kEnter, keys::kEnter, keys::kEsc, CharKey('w')}}),
    [](const auto& p) { return std::string(p.param.name); });

struct BadInput {
  const char* name;
  std::function<void(ReaderDir&)> setup;  // changes the files before the run
  bool write;                             // W (a changed primary) rather than Q
  std::string fatal;                      // "{dir}" stands for the directory
  bool exe_written;
  bool help_written;
};

std::string Subst(std::string s, const std::string& dir) {
  for (size_t at; (at = s.find("{dir}")) != std::string::npos;) s.replace(at, 5, dir);
  return s;
}

void SetLen(ReaderDir& d, int16_t len) {
  platform::StoreLe16(d.exe, kTableStart - 2, static_cast<uint16_t>(len));
}

class KeyboardBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(KeyboardBadInput, EndsAsItShouldAndTouchesNothingMore) {
  const BadInput& c = GetParam();
  ReaderDir d;
  c.setup(d);
  const std::vector<uint8_t> exe_before =
      std::filesystem::exists(d.Exe()) ? fixtures::ReadFile(d.Exe()) : std::vector<uint8_t>{};
  const std::vector<uint8_t> help_before = std::filesystem::exists(d.dir / "VX.HLP")
                                               ? fixtures::ReadFile(d.dir / "VX.HLP")
                                               : std::vector<uint8_t>{};
  Rig rig;
  ScriptNewPrimary(rig.con, c.write ? 'w' : 'q');
  const std::string line = rig.Run(d.Exe());
  EXPECT_EQ(line, Subst(c.fatal, d.dir.path()));
  if (!exe_before.empty()) {
    EXPECT_EQ(fixtures::ReadFile(d.Exe()) != exe_before, c.exe_written);
  }
  if (!help_before.empty()) {
    EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP") != help_before, c.help_written);
  }
  // A file left as it was has no backup beside it either.
  EXPECT_EQ(std::filesystem::exists(d.dir / "VX.EXE.bak"), c.exe_written);
  EXPECT_EQ(std::filesystem::exists(d.dir / "VX.HLP.bak"), c.help_written);
  if (!line.empty()) {
    // A fatal end leaves the normal screen behind it.
    EXPECT_EQ(TextAt(rig.screen, 1, 1, 80), std::string(80, ' '));
    EXPECT_TRUE(testing::AllAttr(rig.screen, platform::Rect{1, 1, 25, 80}, 0x07));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, KeyboardBadInput,
    ::testing::Values(
        BadInput{"no_target", [](ReaderDir& d) { std::filesystem::remove(d.Exe()); }, false,
                 "Executable file {dir}/VX.EXE not found", false, false},
        BadInput{"no_identification_text",
                 [](ReaderDir& d) {
                   d.exe[kKeyboardOffset + 1] = 'k';
                   d.Write();
                 },
                 false, "Unable to locate keyboard installation area", false, false},
        BadInput{"len_above_2048",
                 [](ReaderDir& d) {
                   SetLen(d, 2049);
                   d.Write();
                 },
                 false, "Command list is too large. VX.EXE may be corrupted.", false, false},
        BadInput{"negative_len",
                 [](ReaderDir& d) {
                   SetLen(d, -2);
                   d.Write();
                 },
                 false, "Command list is too large. VX.EXE may be corrupted.", false, false},
        BadInput{"file_ends_inside_the_area",
                 [](ReaderDir& d) {
                   d.exe.resize(kTableStart + 1000);
                   d.Write();
                 },
                 false, "I/O error reading from {dir}/VX.EXE", false, false},
        BadInput{"target_read_only", [](ReaderDir& d) { ::chmod(d.Exe().c_str(), 0444); }, false,
                 "Executable file {dir}/VX.EXE not found\n{dir}/VX.EXE: the file is read-only",
                 false, false},
        BadInput{"help_file_missing",
                 [](ReaderDir& d) { std::filesystem::remove(d.dir / "VX.HLP"); }, true,
                 "{dir}/VX.HLP help file not found", false, false},
        // There but not to be written: the seed line stays, the cause follows it.
        BadInput{"help_file_read_only",
                 [](ReaderDir& d) { ::chmod((d.dir / "VX.HLP").c_str(), 0444); }, true,
                 "{dir}/VX.HLP help file not found\n{dir}/VX.HLP: the file is read-only", false,
                 false},
        BadInput{"data_file_malformed",
                 [](ReaderDir& d) {
                   d.refs = "primary 0 1\nprimary 300 5\n";
                   d.Write();
                 },
                 true,
                 "Installation data file not found\n{dir}/VX.HLP.REF, line 2: unknown command code",
                 false, false},
        BadInput{"data_file_a_fifo",
                 [](ReaderDir& d) {
                   std::filesystem::remove(d.dir / "VX.HLP.REF");
                   ASSERT_EQ(::mkfifo((d.dir / "VX.HLP.REF").c_str(), 0644), 0);
                 },
                 true,
                 "Installation data file not found\n{dir}/VX.HLP.REF: a FIFO (named pipe), not a "
                 "regular file",
                 false, false},
        BadInput{"data_file_over_1_mib",
                 [](ReaderDir& d) {
                   d.refs += std::string((1 << 20) - d.refs.size() + 1, '#');
                   d.Write();
                 },
                 true, "Installation data file not found\n{dir}/VX.HLP.REF: File too large", false,
                 false},
        BadInput{"help_file_shorter_than_a_field",
                 [](ReaderDir& d) {
                   // The last field of the function-key page (Alt F12) starts inside the
                   // file but runs past its end.
                   d.help.resize(fixtures::DemoHelpLayout().FunctionKeyPosition(3, 12) + 10);
                   d.Write();
                 },
                 true, "Error writing help file\n{dir}/VX.HLP ends before a key field", false,
                 false},
        BadInput{"names_found_ignoring_case",
                 [](ReaderDir& d) {
                   std::filesystem::rename(d.dir / "VX.HLP", d.dir / "vx.hlp");
                   std::filesystem::rename(d.dir / "VX.HLP.REF", d.dir / "Vx.Hlp.Ref");
                 },
                 true, "", true, false}),
    [](const auto& p) { return std::string(p.param.name); });

// Keeps what the screen showed at each flush.
class RecordingConsole : public platform::ScriptedConsole {
 public:
  using ScriptedConsole::ScriptedConsole;
  void Flush() override {
    ScriptedConsole::Flush();
    shown.push_back(RectText(screen_, platform::Rect{1, 1, 25, 80}));
  }
  std::vector<std::string> shown;
};

TEST(KeyboardRun, LenAboveTheAreaShowsItsLineBeforeTheFatalError) {
  for (int len : {2049, 32767, -1}) {
    SCOPED_TRACE(len);
    ReaderDir d(fixtures::CommandTableBytes(fixtures::DemoKeyAssignments()),
                static_cast<int16_t>(len));
    platform::TextScreen screen;
    RecordingConsole con(screen);
    KeyboardInstaller inst(screen, con);
    inst.InitScreen();
    try {
      inst.Run(d.Exe());
      ADD_FAILURE() << "no fatal error";
    } catch (const platform::FatalExit& e) {
      EXPECT_EQ(e.line, "Command list is too large. VX.EXE may be corrupted.");
    }
    ASSERT_FALSE(con.shown.empty());
    const std::string want = "TR^.Len = " + std::to_string(len) + " max is 2048";
    EXPECT_EQ(con.shown.back().substr(2 * 81, want.size()), want);  // row 3, under the header
    EXPECT_EQ(fixtures::ReadFile(d.Exe()), d.exe);
  }
}

TEST(KeyboardRun, CaseInsensitiveHelpFileIsTheOneUpdated) {
  ReaderDir d;
  std::filesystem::rename(d.dir / "VX.HLP", d.dir / "vx.hlp");
  Rig rig;
  ScriptNewPrimary(rig.con, 'w');
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_NE(fixtures::ReadFile(d.dir / "vx.hlp"), d.help);
  EXPECT_FALSE(std::filesystem::exists(d.dir / "VX.HLP"));
}

TEST(KeyboardRun, ThirdDefinitionWarnsOnRowOneAndIsDropped) {
  std::vector<uint8_t> table = fixtures::CommandTableBytes(fixtures::DemoKeyAssignments());
  table.insert(table.begin(), {1, 0x1A, 0, 0});  // a third entry for "Character left"... first
  ReaderDir d(table);
  Rig rig;
  rig.con.Then([](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 1, 1, 59), "Warning: more than 2 definitions for command Character left");
    EXPECT_EQ(AttrAt(s, 1, 1), kColourAttributes.normal);
  });
  rig.con.Keys({keys::kEnter, keys::kEsc, CharKey('w')});
  EXPECT_EQ(rig.Run(d.Exe()), "");
  // The first entry read took the primary slot; the demo's secondary <CtrlS> was the third.
  EXPECT_EQ(rig.inst.Working()[0].primary.sequence, "\x1A");
  EXPECT_EQ(rig.inst.Working()[0].secondary.sequence, std::string("\0\x4B", 2));
  std::vector<uint8_t> exe = fixtures::ReadFile(d.Exe());
  EXPECT_EQ(std::vector<uint8_t>(exe.begin() + kTableStart, exe.begin() + kTableStart + 9),
            (std::vector<uint8_t>{1, 0x1A, 0, 0, 2, 0, 0x4B, 0, 0}));
}

TEST(KeyboardRun, LenZeroReadsTheEntriesButWritesNothing) {
  ReaderDir d(fixtures::CommandTableBytes(fixtures::DemoKeyAssignments()), 0);
  Rig rig;
  rig.con.Key(keys::kEnter);
  rig.con.Then([](platform::TextScreen& s) { EXPECT_EQ(TextAt(s, 4, 31, 5), "<Lft>"); });
  rig.con.Keys({keys::kEsc, CharKey('w')});
  rig.con.Then([](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 1, 1, 72),
              "New command table: 1383 bytes, VX.EXE has room for 0. Nothing written.  ");
  });
  rig.con.Key(keys::kEnter);
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_EQ(fixtures::ReadFile(d.Exe()), d.exe);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), d.help);
}

TEST(KeyboardRun, TableThatOutgrowsLenIsRefusedWhole) {
  // Room for exactly the demo table as it will be rebuilt, then one more key makes it too big.
  ReaderDir d(fixtures::CommandTableBytes(fixtures::DemoKeyAssignments()), 1383);
  Rig rig;
  rig.con.Keys({keys::kEnter, keys::kDown, keys::kEnter, CtrlKey('k'), keys::kEnter, keys::kEsc,
                CharKey('w')});
  rig.con.Then([](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 1, 1, 74),
              "New command table: 1384 bytes, VX.EXE has room for 1383. Nothing written. ");
    EXPECT_EQ(TextAt(s, 2, 1, 15), " Press a key...");
  });
  rig.con.Key(keys::kEnter);
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_EQ(fixtures::ReadFile(d.Exe()), d.exe);
}

// Root writes through any mode bits, so the refusal is checked as an unprivileged user in a
// child process. Returns the child's fatal line.
std::string RunAsNobody(const std::string& target) {
  int fds[2];
  if (::pipe(fds) != 0) return "(pipe failed)";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string line = "(setuid failed)";
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
      Rig rig;
      ScriptNewPrimary(rig.con, 'w');
      line = rig.Run(target);
    }
    (void)!::write(fds[1], line.data(), line.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

TEST(KeyboardRun, ReadOnlyTargetIsNotOpened) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to uid 65534";
  ReaderDir d;
  ::chmod(d.dir.path().c_str(), 0755);
  ::chmod(d.Exe().c_str(), 0444);
  EXPECT_EQ(RunAsNobody(d.Exe()),
            "Executable file " + d.Exe() + " not found\n" + d.Exe() + ": the file is read-only");
  EXPECT_EQ(fixtures::ReadFile(d.Exe()), d.exe);
}

// The table and its help file belong together: the help file is checked before the table.
TEST(KeyboardRun, ReadOnlyHelpFileStopsTheRunBeforeTheTableIsWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to uid 65534";
  ReaderDir d;
  ::chmod(d.dir.path().c_str(), 0755);
  ::chmod(d.Exe().c_str(), 0666);
  ::chmod((d.dir / "VX.HLP").c_str(), 0444);
  const std::string help = d.dir / "VX.HLP";
  EXPECT_EQ(RunAsNobody(d.Exe()),
            help + " help file not found\n" + help + ": the file is read-only");
  EXPECT_EQ(fixtures::ReadFile(d.Exe()), d.exe);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), d.help);
}

// An unreadable data file stops the run before the table is written, as a user who owns
// the whole reader directory and could otherwise write every file in it.
TEST(KeyboardRun, UnreadableDataFileStopsTheRunBeforeTheTableIsWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to uid 65534";
  struct Case {
    mode_t ref_mode;
    std::string fatal;  // "{dir}" stands for the directory; empty: the run writes both files
  } cases[] = {
      {0644, ""},
      {0000, "Installation data file not found\n{dir}/VX.HLP.REF: Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref_mode);
    ReaderDir d;
    for (const auto& e : std::filesystem::directory_iterator(d.dir.path()))
      ASSERT_EQ(::chown(e.path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(d.dir.path().c_str(), 65534, 65534), 0);
    ::chmod((d.dir / "VX.HLP.REF").c_str(), c.ref_mode);
    EXPECT_EQ(RunAsNobody(d.Exe()), Subst(c.fatal, d.dir.path()));
    const bool written = c.fatal.empty();
    EXPECT_EQ(fixtures::ReadFile(d.Exe()) != d.exe, written);
    EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP") != d.help, written);
    EXPECT_EQ(std::filesystem::exists(d.dir / "VX.EXE.bak"), written);
    EXPECT_EQ(std::filesystem::exists(d.dir / "VX.HLP.bak"), written);
  }
}

// --- a reader directory whose help file came without its data file ----------------------

LearnedReferences LearnedFrom(const ReaderDir& d, const std::vector<KeyAssignment>& table) {
  return LearnHelpReferences(
      std::string_view(reinterpret_cast<const char*>(d.help.data()), d.help.size()),
      fixtures::DecodedRecords(table));
}

// The demo help file after "Character right" got Ctrl K Ctrl B.
std::vector<uint8_t> WithNewPrimary(std::vector<uint8_t> help) {
  const std::string field = KeyReferenceField("\x0B\x02");
  const fixtures::HelpLayout layout = fixtures::DemoHelpLayout();
  for (uint32_t pos : layout.positions[0][1])
    std::copy(field.begin(), field.end(), help.begin() + pos);
  return help;
}

std::string Row(const platform::TextScreen& s, int row) {
  std::string text = TextAt(s, row, 1, 80);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(KeyboardLearning, LearnedPositionsAreShownWrittenAndUsed) {
  ReaderDir d;
  std::filesystem::remove(d.dir / "VX.HLP.REF");
  const LearnedReferences learned = LearnedFrom(d, fixtures::DemoKeyAssignments());
  ASSERT_TRUE(learned.page);
  Rig rig;
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(Row(s, 1), "Learned from VX.HLP: " + std::to_string(learned.tied) +
                             " key fields tied, " + std::to_string(learned.untied) +
                             " left; function-key page found.");
    EXPECT_EQ(Row(s, 2), "Written to VX.HLP.REF and used for this run. Press a key...");
    EXPECT_EQ(AttrAt(s, 1, 1), kColourAttributes.normal);
    // Written before the user has decided anything.
    EXPECT_TRUE(std::filesystem::exists(d.dir / "VX.HLP.REF"));
    EXPECT_EQ(fixtures::ReadFile(d.Exe()), d.exe);
  });
  rig.con.Key(keys::kSpace);
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 1, 31, 20), " Installing: VX.EXE ");
    EXPECT_EQ(Row(s, 2), "");
    EXPECT_EQ(TextAt(s, 3, 1, 50), "Perform fast entry of fully reconfigured keyboard?");
  });
  ScriptNewPrimary(rig.con, 'w');
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_EQ(rig.con.Remaining(), 0u);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), WithNewPrimary(d.help));
  const std::string text = LearnedReferencesText(
      learned, fixtures::DecodedRecords(fixtures::DemoKeyAssignments()), "VX.HLP");
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP.REF"),
            std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(KeyboardLearning, HelpFileOfAnotherBuildIsLeftAloneWithASentence) {
  // A table the demo help file never showed: no field and no line of the page matches.
  const std::vector<KeyAssignment> table = {{0, "\x1C\x1D", ""}, {1, std::string("\0\x85", 2), ""}};
  ReaderDir d(fixtures::CommandTableBytes(table));
  std::filesystem::remove(d.dir / "VX.HLP.REF");
  Rig rig;
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(Row(s, 1), "Learned from VX.HLP: 0 key fields tied, " +
                             std::to_string(LearnedFrom(d, table).untied) +
                             " left; no function-key page found.");
    EXPECT_EQ(Row(s, 2),
              "Nothing learned, nothing written: VX.HLP will not be updated. Press a key...");
  });
  rig.con.Key(keys::kEnter);
  ScriptNewPrimary(rig.con, 'w');
  rig.con.Then([](platform::TextScreen& s) {
    EXPECT_EQ(Row(s, 1),
              "VX.HLP not updated: its key fields match no key of VX.EXE. Press a key...");
  });
  rig.con.Key(keys::kEnter);
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_EQ(rig.con.Remaining(), 0u);
  EXPECT_NE(fixtures::ReadFile(d.Exe()), d.exe);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), d.help);
  EXPECT_FALSE(std::filesystem::exists(d.dir / "VX.HLP.REF"));
  EXPECT_TRUE(testing::AllAttr(rig.screen, platform::Rect{1, 1, 25, 80}, 0x07));
}

// A data file that is there, under any case of its name, is used and never rewritten;
// nothing is learned and no key is waited for.
TEST(KeyboardLearning, SuppliedDataFileIsUsedAsItStands) {
  for (const char* name : {"VX.HLP.REF", "vx.hlp.ref"}) {
    SCOPED_TRACE(name);
    ReaderDir d;
    std::filesystem::remove(d.dir / "VX.HLP.REF");
    // Only code 1's primary fields, no page: what the file says is all that is written.
    std::string refs = "# ours\nprimary 1";
    const fixtures::HelpLayout layout = fixtures::DemoHelpLayout();
    for (uint32_t pos : layout.positions[0][1]) refs += " " + std::to_string(pos);
    refs += "\n";
    const std::vector<uint8_t> ref_bytes(refs.begin(), refs.end());
    fixtures::WriteFile(d.dir / name, ref_bytes);
    Rig rig;
    rig.con.Then([](platform::TextScreen& s) {
      EXPECT_EQ(TextAt(s, 1, 31, 20), " Installing: VX.EXE ");
      EXPECT_EQ(Row(s, 2), "");
    });
    ScriptNewPrimary(rig.con, 'w');
    EXPECT_EQ(rig.Run(d.Exe()), "");
    EXPECT_EQ(rig.con.Remaining(), 0u);
    EXPECT_EQ(fixtures::ReadFile(d.dir / name), ref_bytes);
    EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), WithNewPrimary(d.help));
    // Beside the three files only the backups and first copies of the two that were written.
    EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP.bak"), d.help);
    EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP.vxqinst-first"), d.help);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.dir.path()),
                            std::filesystem::directory_iterator()),
              7);
  }
}

// A link in the data file's place is never written through; what was learned still serves
// this run.
TEST(KeyboardLearning, LinkInTheDataFilesPlaceIsNotFollowed) {
  ReaderDir d;
  std::filesystem::remove(d.dir / "VX.HLP.REF");
  std::filesystem::create_symlink(d.dir / "elsewhere", d.dir / "VX.HLP.REF");
  Rig rig;
  rig.con.Then([](platform::TextScreen& s) {
    EXPECT_EQ(Row(s, 2),
              "VX.HLP.REF not written: File exists; used for this run only. Press a key...");
  });
  rig.con.Key(keys::kEnter);
  ScriptNewPrimary(rig.con, 'w');
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_FALSE(std::filesystem::exists(d.dir / "elsewhere"));
  EXPECT_TRUE(std::filesystem::is_symlink(d.dir / "VX.HLP.REF"));
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), WithNewPrimary(d.help));
}

// Run by the administrator in a user's directory, the new data file is the user's.
TEST(KeyboardLearning, DataFileBelongsToTheDirectorysOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to create a file for another user";
  ReaderDir d;
  std::filesystem::remove(d.dir / "VX.HLP.REF");
  // The user's reader: the directory and the files in it.
  for (const auto& e : std::filesystem::directory_iterator(d.dir.path()))
    ASSERT_EQ(::chown(e.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown(d.dir.path().c_str(), 65534, 65534), 0);
  Rig rig;
  rig.con.Key(keys::kEnter);
  ScriptNewPrimary(rig.con, 'q');
  EXPECT_EQ(rig.Run(d.Exe()), "");
  struct stat st {};
  ASSERT_EQ(::stat((d.dir / "VX.HLP.REF").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  // Leaving with Q writes neither VX.EXE nor VX.HLP; the data file was written at the start.
  EXPECT_EQ(fixtures::ReadFile(d.Exe()), d.exe);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), d.help);
}

}  // namespace
}  // namespace vxq::keyboard
