// The settings commands through the real binary: streams, exit codes and every byte of
// every file afterwards, with the terminal never taken over.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/keyboard_fixture.h"
#include "keyboard/help_update.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"
#include "support/run_to_end.h"

namespace vxq::testing {
namespace {

// A reader in root/reader, runs started from root/elsewhere with DIR ../reader.
struct ReaderRun {
  // The reader is moved, not copied, so rig.dir.path() names nothing while a ReaderRun lives;
  // tests reach the files through root / "reader". What rig keeps in memory, such as the offset
  // from MainDataPos(), stays usable. Both members exist before this body runs, so their order
  // below does not matter here.
  ReaderRun() {
    std::filesystem::create_directory(root / "elsewhere");
    std::filesystem::rename(rig.dir.path(), root / "reader");
  }
  // This body runs before the members are destroyed, so the directory is back under the path
  // rig.dir holds by the time rig and root are torn down.
  ~ReaderRun() { std::filesystem::rename(root / "reader", rig.dir.path()); }
  using Result = RunResult;
  // Relative names in args resolve from root/elsewhere: "../settings.txt" is root/settings.txt,
  // beside the reader and not in it.
  Result Run(std::vector<std::string> args) {
    RunOptions o;
    o.dir = root / "elsewhere";
    // This directory is never created, so VX.EXE cannot be found along PATH and the run depends on
    // its DIR argument alone.
    o.env = {"PATH=" + (root / "nowhere")};
    o.args = std::move(args);
    // DIR goes last, after however many names or assignments the command takes: {"--get", "x"}
    // runs as --get x ../reader.
    o.args.push_back("../reader");
    return RunToEnd(o);
  }
  // Only root/reader is covered, so files a test puts in root or root/elsewhere never show up as
  // changes.
  std::map<std::string, Bytes> Reader() const { return SnapshotDir(root / "reader"); }

  ReaderRig rig;
  fixtures::TempDir root;
};

TEST(SettingsEndToEnd, ExportThenImportChangesNoByte) {
  ReaderRun s;
  // Taken ahead of the export, so the comparison after the import covers both commands.
  const auto before = s.Reader();
  ReaderRun::Result exported = s.Run({"--export", "../settings.txt"});
  EXPECT_EQ(exported.exit_code, 0) << exported.err;
  // Joining the three streams checks in one step that each is empty: a successful export to a file
  // is silent.
  EXPECT_EQ(exported.out + exported.err + exported.terminal, "");
  const std::string text = fixtures::ReadText(s.root / "settings.txt");
  // rfind with position 0 is a prefix test. The header has the full path of VX.EXE, although the
  // command was given ../reader.
  EXPECT_EQ(text.rfind(
                "# Settings of " + (s.root / "reader/VX.EXE") + ", exported by vxqinst 1.06.\n", 0),
            0u)
      << text.substr(0, 120);
  ReaderRun::Result imported = s.Run({"--import", "../settings.txt"});
  EXPECT_EQ(imported.exit_code, 0) << imported.err;
  EXPECT_EQ(imported.out + imported.err + imported.terminal, "");
  EXPECT_EQ(ChangedFiles(before, s.Reader()), std::vector<std::string>{});
  // The same text on standard output.
  ReaderRun::Result again = s.Run({"--export", "-"});
  // This export runs after the import, so equal text also shows that the settings came through the
  // round trip unchanged.
  EXPECT_EQ(again.out, text);
}

// A relative FILE is named from where the command was typed, as the README's recipe for
// copying a configuration between two readers needs; the reader's directory gets no file.
TEST(SettingsEndToEnd, RelativeFileIsNamedFromTheStartingDirectory) {
  ReaderRun s;
  const auto before = s.Reader();
  ReaderRun::Result exported = s.Run({"--export", "copy.conf"});
  EXPECT_EQ(exported.exit_code, 0) << exported.err;
  EXPECT_TRUE(std::filesystem::exists(s.root / "elsewhere/copy.conf"));
  EXPECT_EQ(ChangedFiles(before, s.Reader()), std::vector<std::string>{});
  ReaderRun::Result imported = s.Run({"--import", "copy.conf"});
  EXPECT_EQ(imported.exit_code, 0) << imported.err;
  EXPECT_EQ(ChangedFiles(before, s.Reader()), std::vector<std::string>{});
  // Errors still name the file as it was typed.
  fixtures::WriteFile(s.root / "elsewhere/bad.conf", Bytes{'x', '\n'});
  ReaderRun::Result bad = s.Run({"--import", "bad.conf"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.err.rfind("bad.conf:1: ", 0), 0u) << bad.err;
}

TEST(SettingsEndToEnd, SetAndGetAKeyAndAnOption) {
  ReaderRun s;
  ReaderRun::Result set =
      s.Run({"--set", "keys.word-left.secondary=<AltF11>", "options.page-length=66"});
  EXPECT_EQ(set.exit_code, 0) << set.err;
  EXPECT_EQ(set.out + set.terminal, "");
  // The rewritten table loses the keys of codes 253 and 254, and says so.
  EXPECT_EQ(set.err,
            "the primary key of command code 253 (No action): \\x00\\xC8 -> (none) (the table "
            "never keeps keys of codes 253 and 254)\n"
            "the primary key of command code 254 (No action (main)): <CtrlF10> -> (none) (the "
            "table never keeps keys of codes 253 and 254)\n");
  // One full name prints the bare value; several names, or a prefix ending in a dot, print "name =
  // value" lines.
  ReaderRun::Result get = s.Run({"--get", "keys.word-left.secondary"});
  EXPECT_EQ(get.exit_code, 0);
  EXPECT_EQ(get.out, "<AltF11>\n");
  EXPECT_EQ(s.Run({"--get", "options.page-length"}).out, "66\n");

  // The snapshot must stay in a variable, because exe and help below are references into it.
  const auto files = s.Reader();
  const Bytes& exe = files.at("VX.EXE");
  // The page length is a 16-bit number 714 bytes into the main record, low byte first: 66 is
  // stored as 66, 0.
  const size_t page_length = s.rig.MainDataPos() + 714;
  EXPECT_EQ(exe[page_length], 66);
  EXPECT_EQ(exe[page_length + 1], 0);
  // Word left is code 2: its secondary fields show the new key, the function-key page the
  // command on Alt F11.
  const Bytes& help = files.at("VX.HLP");
  const fixtures::HelpLayout layout = fixtures::DemoHelpLayout();
  // The explicit length 2 is needed: the key starts with a zero byte, and without the length the
  // string would end there and be empty.
  const std::string field = keyboard::KeyReferenceField(std::string("\0\x8B", 2));
  // Without this check an empty position list would let the loop below pass with nothing compared.
  ASSERT_FALSE(layout.positions[1][2].empty());
  for (uint32_t pos : layout.positions[1][2])
    EXPECT_EQ(std::string(help.begin() + pos, help.begin() + pos + 20), field) << pos;
  const uint32_t alt_f11 = layout.FunctionKeyPosition(3, 11);
  EXPECT_EQ(std::string(help.begin() + alt_f11, help.begin() + alt_f11 + 20),
            keyboard::FunctionKeyField("Word left"));
}

// Several names at once, the reader's DIR after them, and output that cannot be written.
TEST(SettingsEndToEnd, GetSeveralNamesAndAFullOutput) {
  ReaderRun s;
  ReaderRun::Result get = s.Run({"--get", "palette.border", "keys.word-left."});
  EXPECT_EQ(get.exit_code, 0) << get.err;
  // The output of the inner --get already ends in a newline, so none is added between the two
  // parts. "keys.word-left." with its final dot selects both keys of the command.
  EXPECT_EQ(get.out,
            "palette.border = " + s.Run({"--get", "palette.border"}).out +
                "keys.word-left.primary = <CtrlLft>\nkeys.word-left.secondary = <CtrlA>\n");
  // Run() cannot redirect standard output, so the options are built by hand. The run starts in the
  // reader's own directory and needs no DIR argument.
  RunOptions o;
  o.dir = s.root / "reader";
  o.env = {"PATH=" + (s.root / "nowhere")};
  o.args = {"--get", "options.", "keys."};
  // Linux refuses every write to /dev/full with ENOSPC, which gives the "No space left on device"
  // text expected below.
  o.stdout_path = "/dev/full";
  const RunResult full = RunToEnd(o);
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_EQ(full.err, "Error writing standard output: No space left on device\n");
}

// The export cases give "vxcolors.lib" and expect it to be taken for VXCOLORS.LIB: reader files
// are recognised whatever the case of the letters, and the message repeats the name as typed.
TEST(SettingsEndToEnd, RefusalsAndUsageErrorsChangeNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // 1 means the command was understood but refused or failed; 2 means the command line itself
    // was wrong.
    int exit_code;
    std::string err;  // empty: the usage follows the first line
  } cases[] = {
      {"out of range",
       {"--set", "options.page-length=1000"},
       1,
       "--set:1: options.page-length: value '1000' refused: Value not in valid range (1 to "
       "999)\n"},
      {"unknown setting",
       {"--get", "options.colour"},
       1,
       "--get:1: unknown setting options.colour; vxqinst --list shows every name\n"},
      {"unknown setting of the other spelling",
       {"--get", "colors.normal-txt"},
       1,
       "--get:1: unknown setting colors.normal-txt; did you mean colours.normal-text?\n"},
      {"import with errors",
       {"--import", "../bad.txt"},
       1,
       "../bad.txt:2: options.use-tag-lines: value 'x' refused: must be yes or no (or y, n)\n"
       "../bad.txt:3: palette.border is set twice; first on line 1\n"},
      {"missing file",
       {"--import", "../none.txt"},
       1,
       "Error reading ../none.txt: No such file or directory\n"},
      {"export onto the program",
       {"--export", "../reader/VX.EXE"},
       1,
       "Nothing written: ../reader/VX.EXE is the reader's VX.EXE; give the export another "
       "name\n"},
      {"export onto the help file",
       {"--export", "../reader/VX.HLP"},
       1,
       "Nothing written: ../reader/VX.HLP is the reader's VX.HLP; give the export another "
       "name\n"},
      // Files the reader looks for there and would take as damaged, also before they exist.
      {"export onto a colour library not made yet",
       {"--export", "../reader/vxcolors.lib"},
       1,
       "Nothing written: ../reader/vxcolors.lib is the reader's VXCOLORS.LIB; give the export "
       "another name\n"},
      {"export onto the stored configuration",
       {"--export", "../reader/VXMAIN.CFG"},
       1,
       "Nothing written: ../reader/VXMAIN.CFG is the reader's VXMAIN.CFG; give the export "
       "another name\n"},
      {"two commands",
       {"--export", "-", "--get", "x"},
       2,
       "vxqinst: only one of --export, --import, --get, --set, --list, --describe, --load, "
       "--store, "
       "--check and --restore can be given\n"},
      {"unknown option",
       {"--set", "palette.border=1", "--frobnicate"},
       2,
       "vxqinst: unknown option '--frobnicate'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh reader, so a case that did write something could not affect the next.
    ReaderRun s;
    const std::string bad = "palette.border=1\noptions.use-tag-lines=x\npalette.border=2\n";
    fixtures::WriteFile(s.root / "bad.txt", Bytes(bad.begin(), bad.end()));
    const auto before = s.Reader();
    ReaderRun::Result r = s.Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    if (c.exit_code == 2) {
      // For usage errors only the first line and the start of the usage are compared, so the usage
      // text can grow without breaking this test.
      EXPECT_EQ(r.err.rfind(c.err + "Usage: vxqinst", 0), 0u) << r.err;
    } else {
      EXPECT_EQ(r.err, c.err);
    }
    // The usage after a wrong command line also goes to standard error, so standard output stays
    // empty in every case.
    EXPECT_EQ(r.out + r.terminal, "");
    EXPECT_EQ(ChangedFiles(before, s.Reader()), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace vxq::testing
