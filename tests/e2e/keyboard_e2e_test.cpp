// The real binary: "Keyboard", a new key sequence for one command, and the files afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "fixtures/keyboard_fixture.h"
#include "fixtures/reader_dir.h"
#include "keyboard/help_learning.h"
#include "support/demo_reader.h"
#include "support/pty_harness.h"
#include "support/save_drives.h"

namespace vxq::testing {
namespace {

namespace keys = platform::keys;

constexpr size_t kTableStart = 12000 + 1 + 26 + 2;  // the demo's keyboard area
constexpr char kConflictsLine[] = "Command conflicts found and marked. Press a key to correct...";

// The demo reader, with its help file and that file's data as written.
struct Demo : DemoReader {
  std::vector<uint8_t> help = fixtures::ReadFile(dir / "VX.HLP");
  std::vector<uint8_t> refs = fixtures::ReadFile(dir / "VX.HLP.REF");
};

// Keyboard, no fast entry, "Character right" gets Ctrl K Ctrl B, Esc, then the letter;
// back in the menu, Quit.
// From the main menu into the full screen key editor, without the fast entry.
// `on_start` sees the run once the keyboard installation has been asked for.
void OpenKeyEditor(PtyRun& run, const std::function<void(PtyRun&)>& on_start = nullptr) {
  EXPECT_TRUE(run.WaitForText("Keyboard"));
  run.Settle();
  run.Send("K");
  if (on_start) on_start(run);
  EXPECT_TRUE(run.WaitForText("Perform fast entry of fully reconfigured keyboard?"));
  run.SendKey(keys::kEnter);
  EXPECT_TRUE(run.WaitForTextAt(4, 1, "Character left"));
}

// At the question whether to write: the answer, then Quit from the main menu; the exit code.
int AnswerAndQuit(PtyRun& run, const char* answer) {
  run.Send(answer);
  EXPECT_TRUE(run.WaitForText("Customize key assignments"));
  run.Settle();
  run.Send("Q");
  return run.WaitExit();
}

int Session(const Demo& d, const char* letter,
            const std::function<void(PtyRun&)>& on_start = nullptr) {
  PtyRun run(d.Options());
  OpenKeyEditor(run, on_start);
  EXPECT_TRUE(run.WaitForTextAt(5, 1, "Character right"));
  EXPECT_TRUE(run.WaitForTextAt(5, 31, "<Rgt>"));
  save_drives::CharacterRightGetsCtrlKCtrlB(run);
  return AnswerAndQuit(run, letter);
}

// VX.EXE after the session: the table as the installer must rebuild it, code order,
// primary first, 253 and 254 gone, zeros up to the 2048 bytes of the area.
std::vector<uint8_t> ExeWithNewPrimary(const Demo& d) {
  std::vector<fixtures::KeyAssignment> a = fixtures::DemoKeyAssignments();
  std::stable_sort(a.begin(), a.end(),
                   [](const auto& x, const auto& y) { return x.code < y.code; });
  a.erase(std::remove_if(a.begin(), a.end(), [](const auto& x) { return x.code >= 253; }), a.end());
  for (auto& k : a)
    if (k.code == 1) k.primary = "\x0B\x02";
  std::vector<uint8_t> table = fixtures::CommandTableBytes(a);
  table.resize(2048, 0);
  std::vector<uint8_t> exe = d.exe;
  std::copy(table.begin(), table.end(), exe.begin() + kTableStart);
  return exe;
}

// VX.HLP after the session: only the command's primary fields changed; the function-key
// page came out the same.
std::vector<uint8_t> HelpWithNewPrimary(const Demo& d) {
  std::vector<uint8_t> help = d.help;
  const std::string field = "\x02<CtrlK><CtrlB>\x03\xFF\xFF\xFF\xFF";
  const fixtures::HelpLayout layout = fixtures::DemoHelpLayout();
  for (uint32_t pos : layout.positions[0][1])
    std::copy(field.begin(), field.end(), help.begin() + pos);
  return help;
}

TEST(KeyboardEndToEnd, NewSequenceWrittenIntoTheTableAndTheHelpFile) {
  Demo d;
  EXPECT_EQ(Session(d, "w"), 0);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.EXE"), ExeWithNewPrimary(d));
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), HelpWithNewPrimary(d));
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP.REF"), d.refs);
}

// As the reader is shipped: VX.EXE and VX.HLP, no VX.HLP.REF. The positions are learned,
// shown, written and used.
TEST(KeyboardEndToEnd, WithoutTheDataFileThePositionsAreLearned) {
  Demo d;
  std::remove((d.dir / "VX.HLP.REF").c_str());
  const keyboard::CommandRecords records = fixtures::DecodedRecords(fixtures::DemoKeyAssignments());
  const keyboard::LearnedReferences learned = keyboard::LearnHelpReferences(
      std::string_view(reinterpret_cast<const char*>(d.help.data()), d.help.size()), records);
  EXPECT_EQ(Session(d, "w",
                    [&](PtyRun& run) {
                      const std::string counts =
                          "Learned from VX.HLP: " + std::to_string(learned.tied) +
                          " key fields tied, " + std::to_string(learned.untied) +
                          " left; function-key page found.";
                      EXPECT_TRUE(run.WaitForTextAt(1, 1, counts)) << run.ScreenText();
                      EXPECT_TRUE(run.WaitForTextAt(
                          2, 1, "Written to VX.HLP.REF and used for this run. Press a key..."));
                      run.Settle();
                      EXPECT_TRUE(run.Running());  // waiting for the key
                      run.SendKey(keys::kPgDn);    // a whole extended key
                    }),
            0);

  // Every byte of both files: the new key in each field of its slot, all else as it was.
  const fixtures::HelpLayout layout = fixtures::DemoHelpLayout();
  EXPECT_EQ(learned.refs.positions[1][0], layout.positions[0][1]);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.EXE"), ExeWithNewPrimary(d));
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), HelpWithNewPrimary(d));
  const std::string text = keyboard::LearnedReferencesText(learned, records, "VX.HLP");
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP.REF"),
            std::vector<uint8_t>(text.begin(), text.end()));
}

// The positions are learned and written on entering Keyboard, before any key is changed:
// a run that changes nothing and ends with Q keeps the new VX.HLP.REF and leaves the rest.
TEST(KeyboardEndToEnd, LearnedDataFileStaysAfterQ) {
  Demo d;
  std::remove((d.dir / "VX.HLP.REF").c_str());
  PtyRun run(d.Options());
  OpenKeyEditor(run, [](PtyRun& r) {
    EXPECT_TRUE(r.WaitForText("Press a key..."));
    r.SendKey(keys::kSpace);
  });
  run.SendKey(keys::kEsc);
  EXPECT_TRUE(run.WaitForText("W to update VX.EXE and VX.HLP files, Q to quit without writing:"));
  EXPECT_EQ(AnswerAndQuit(run, "q"), 0);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.EXE"), d.exe);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), d.help);
  const keyboard::CommandRecords records = fixtures::DecodedRecords(fixtures::DemoKeyAssignments());
  const std::string text = keyboard::LearnedReferencesText(
      keyboard::LearnHelpReferences(
          std::string_view(reinterpret_cast<const char*>(d.help.data()), d.help.size()), records),
      records, "VX.HLP");
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP.REF"),
            std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(KeyboardEndToEnd, QuitLeavesEveryFileByteIdentical) {
  Demo d;
  EXPECT_EQ(Session(d, "q"), 0);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.EXE"), d.exe);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), d.help);
}

// In the key editor, on "Character left": the slot of "Word left" is opened and accepted as
// it stands; then Esc and W, which must find the clash that slot holds.
void ReacceptWordLeftAndWrite(PtyRun& run) {
  EXPECT_TRUE(run.WaitForText("R-restore defaults"));
  run.SendKey(keys::kDown);
  run.SendKey(keys::kDown);
  run.SendKey(keys::kEnter);
  EXPECT_TRUE(run.WaitForText("accept edit"));
  run.SendKey(keys::kEnter);
  EXPECT_TRUE(run.WaitForText("R-restore defaults"));
  run.SendKey(keys::kEsc);
  EXPECT_TRUE(run.WaitForText("W to update VX.EXE and VX.HLP files, Q to quit without writing:"));
  run.Send("w");
  EXPECT_TRUE(run.WaitForTextAt(1, 1, kConflictsLine)) << run.ScreenText();
}

// A key after the refusal, out of the editor, Q, and Quit from the menu.
int QuitAfterTheRefusal(PtyRun& run) {
  run.SendKey(keys::kSpace);
  EXPECT_TRUE(run.WaitForText("R-restore defaults"));
  run.SendKey(keys::kEsc);
  EXPECT_TRUE(run.WaitForText("W to update VX.EXE and VX.HLP files, Q to quit without writing:"));
  return AnswerAndQuit(run, "q");
}

// "Word left" given Ctrl S, which "Character left" holds, in one of two ways; the run is
// left in the key editor on "Character left".
struct ClashCase {
  const char* name;
  std::function<void(PtyRun&)> clash;
};

void PrintTo(const ClashCase& c, std::ostream* os) { *os << c.name; }

const ClashCase kClashes[] = {
    // Typed in the key editor, and refused at W.
    {"TypedInTheKeyEditor",
     [](PtyRun& run) {
       OpenKeyEditor(run);
       run.SendKey(keys::kDown);
       run.SendKey(keys::kDown);
       run.SendKey(keys::kEnter);
       EXPECT_TRUE(run.WaitForText("accept edit"));
       save_drives::TypeIntoSlotAndLeave(run, "\x13", 6, "<CtrlS>");
       run.Send("w");
       EXPECT_TRUE(run.WaitForTextAt(1, 1, kConflictsLine));
       run.SendKey(keys::kSpace);
     }},
    {"TypedInTheFastEntry",
     [](PtyRun& run) {
       EXPECT_TRUE(run.WaitForText("Keyboard"));
       run.Settle();
       run.Send("K");
       EXPECT_TRUE(run.WaitForText("Perform fast entry of fully reconfigured keyboard?"));
       run.Send("y");
       EXPECT_TRUE(run.WaitForText("Character left            ( Primary ):"));
       for (int i = 0; i < 4; ++i) run.SendKey(keys::kEnter);  // the first two commands kept
       EXPECT_TRUE(run.WaitForText("Word left                 ( Primary ):"));
       run.Send("\x13");
       run.SendKey(keys::kEnter);
       EXPECT_TRUE(run.WaitForText("Word left                 (Secondary):"));
       run.SendKey(keys::kEsc);
       EXPECT_TRUE(run.WaitForText("Press a key to invoke full screen key editor"));
       run.SendKey(keys::kSpace);
       EXPECT_TRUE(run.WaitForTextAt(4, 1, "Character left"));
     }},
};

class ClashAcceptedUnchanged : public ::testing::TestWithParam<ClashCase> {};

// The slot opened again and accepted unchanged is refused at W, and Q leaves every file as
// it was.
TEST_P(ClashAcceptedUnchanged, IsStillRefused) {
  Demo d;
  PtyRun run(d.Options());
  GetParam().clash(run);
  ReacceptWordLeftAndWrite(run);
  EXPECT_EQ(QuitAfterTheRefusal(run), 0);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.EXE"), d.exe);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), d.help);
}

INSTANTIATE_TEST_SUITE_P(KeyboardEndToEnd, ClashAcceptedUnchanged, ::testing::ValuesIn(kClashes),
                         [](const auto& p) { return std::string(p.param.name); });

// The help file is checked before the table is written, so the two never disagree.
TEST(KeyboardEndToEnd, MissingHelpFileEndsWithItsLineBeforeTheTableIsWritten) {
  Demo d;
  std::remove((d.dir / "VX.HLP").c_str());
  PtyRun run(d.Options());
  OpenKeyEditor(run);
  run.SendKey(keys::kEnter);
  EXPECT_TRUE(run.WaitForText("accept edit"));
  run.Send("\x0B");
  run.Send("\x02");
  run.SendKey(keys::kEnter);
  EXPECT_TRUE(run.WaitForText("R-restore defaults"));
  run.SendKey(keys::kEsc);
  EXPECT_TRUE(run.WaitForText("W to update"));
  run.Send("w");
  EXPECT_EQ(run.WaitExit(), 1);
  EXPECT_TRUE(run.WaitForText("VX.HLP help file not found"));
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.EXE"), d.exe);
}

// Into the key editor, out again at once and W: with a malformed data file the run ends
// with exit code 1.
void WriteWithAMalformedDataFile(const Demo& d, PtyRun& run) {
  fixtures::WriteFile(d.dir / "VX.HLP.REF", std::vector<uint8_t>{'b', 'a', 'd', '\n'});
  OpenKeyEditor(run);
  run.SendKey(keys::kEsc);
  EXPECT_TRUE(run.WaitForText("W to update"));
  run.Send("w");
  EXPECT_EQ(run.WaitExit(), 1);
}

// The data file's fault is named on a line of its own, never as a "^J" inside one line.
TEST(KeyboardEndToEnd, MalformedDataFileShowsItsSecondLineOnARowOfItsOwn) {
  Demo d;
  PtyRun run(d.Options());
  WriteWithAMalformedDataFile(d, run);
  // The reader's directory is the current one, so the file is named as found there.
  const std::string second = "VX.HLP.REF, line 1: unknown line: bad";
  EXPECT_TRUE(run.WaitForText(second));
  const std::string screen = run.ScreenText();
  int row = 1;
  while (row < 25 && run.RowText(row).rfind("Installation data file not found", 0) != 0) ++row;
  EXPECT_EQ(run.RowText(row + 1).substr(0, second.size()), second) << screen;
  EXPECT_EQ(screen.find("^J"), std::string::npos) << screen;
}

// The fatal lines, the empty one first, go to standard error once the full screen has
// been given back; the terminal gets none of them.
TEST(KeyboardEndToEnd, FatalLinesGoToStandardError) {
  Demo d;
  fixtures::TempDir streams;
  RunOptions o = d.Options();
  o.stderr_path = streams / "stderr";
  PtyRun run(o);
  WriteWithAMalformedDataFile(d, run);
  EXPECT_FALSE(run.AltScreen());
  EXPECT_EQ(run.Output().find("Installation data file not found"), std::string::npos);
  EXPECT_EQ(fixtures::ReadText(streams / "stderr"),
            "\nInstallation data file not found\nVX.HLP.REF, line 1: unknown line: bad\n");
}

// A data file the run may not use stops W before the command table is written. As root,
// the reader directory belongs to an unprivileged user who planted whatever is there;
// a file root could read anyway is refused to that user by running as them.
TEST(KeyboardEndToEnd, RefusedDataFileLeavesBothFilesAsTheyWere) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving the reader directory to another user needs root";
  constexpr uid_t kOwner = 61001;
  fixtures::TempDir root_only;
  const std::string secret = root_only / "s";
  fixtures::WriteFile(secret, std::vector<uint8_t>(64, 's'));
  ASSERT_EQ(::chmod(root_only.path().c_str(), 0700), 0);
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::function<void(const std::string& ref)> plant;
    bool as_owner;      // run as the directory's owner instead of root
    std::string cause;  // the second line after "VX.HLP.REF"
  } cases[] = {
      {"a link to root's file",
       [&](const std::string& ref) {
         std::filesystem::remove(ref);
         std::filesystem::create_symlink(secret, ref);
       },
       false, " is a link to " + secret},
      {"a FIFO",
       [](const std::string& ref) {
         std::filesystem::remove(ref);
         ASSERT_EQ(::mkfifo(ref.c_str(), 0644), 0);
       },
       false, ": a FIFO (named pipe), not a regular file"},
      {"over 1 MiB",
       [](const std::string& ref) {
         std::filesystem::resize_file(ref, (std::uintmax_t{1} << 20) + 1);
       },
       false, ": File too large"},
      {"mode 000", [](const std::string& ref) { ASSERT_EQ(::chmod(ref.c_str(), 0), 0); }, true,
       ": Permission denied"},
  };
  // The owner runs the program from a directory of its own reach: the build tree may sit in
  // a directory only root may enter (a CI checkout under mktemp -d).
  fixtures::TempDir installer;
  ASSERT_EQ(::chmod(installer.path().c_str(), 0755), 0);
  const std::filesystem::path built(VXQ_BINARY);
  for (const std::filesystem::path& file : {built, built.parent_path() / "VXQINST.HLP"})
    std::filesystem::copy_file(file, installer / file.filename().string());
  const std::string owners_binary = installer / built.filename().string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Demo d;
    c.plant(d.dir / "VX.HLP.REF");
    for (const auto& e : std::filesystem::directory_iterator(d.dir.path()))
      ASSERT_EQ(::lchown(e.path().c_str(), kOwner, kOwner), 0);
    ASSERT_EQ(::chown(d.dir.path().c_str(), kOwner, kOwner), 0);
    ASSERT_EQ(::chmod(d.dir.path().c_str(), 0755), 0);
    auto names = [&d] {
      std::set<std::string> out;
      for (const auto& e : std::filesystem::directory_iterator(d.dir.path()))
        out.insert(e.path().filename());
      out.erase(".vxqinst.lock");  // the run's own lock file stays, as after any run
      return out;
    };
    const std::set<std::string> names_before = names();

    fixtures::TempDir streams;
    RunOptions o = d.Options();
    o.stderr_path = streams / "stderr";
    if (c.as_owner) {
      o.binary = "/usr/bin/setpriv";
      o.args = {"--reuid=" + std::to_string(kOwner), "--regid=" + std::to_string(kOwner),
                "--clear-groups", owners_binary};
    }
    {
      PtyRun run(o);
      OpenKeyEditor(run);
      run.SendKey(keys::kEsc);
      EXPECT_TRUE(run.WaitForText("W to update"));
      run.Send("w");
      EXPECT_EQ(run.WaitExit(), 1) << run.ScreenText();
    }
    // The cause may go on (a link's sentence names its owner): its start is what counts.
    const std::vector<uint8_t> err = fixtures::ReadFile(streams / "stderr");
    const std::string expected = "\nInstallation data file not found\nVX.HLP.REF" + c.cause;
    EXPECT_EQ(std::string(err.begin(), err.end()).substr(0, expected.size()), expected);
    EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.EXE"), d.exe);
    EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), d.help);
    EXPECT_EQ(names(), names_before);  // no backup, no scratch copy left behind
  }
  EXPECT_EQ(fixtures::ReadFile(secret), std::vector<uint8_t>(64, 's'));
}

}  // namespace
}  // namespace vxq::testing
