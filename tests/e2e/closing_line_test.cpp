// The line a full-screen run leaves on standard output once the terminal is given back: what
// the run wrote, where the old files are, what it dropped; nothing when nothing happened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/files.h"
#include "support/file_calls.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"
#include "support/save_drives.h"

namespace vxq::testing {
namespace {

namespace keys = platform::keys;
using save_drives::LoadAndQuit;
using save_drives::Menu;
using save_drives::Wait;

constexpr char kProgress[] = "Locating VX.EXE...\nInitializing ...\n";

struct ClosingCase {
  const char* name;
  std::function<void(ReaderRig&)> prepare;
  std::function<void(PtyRun&, ReaderRig&)> drive;  // from the start to the end of the run
  std::string line;                                // what follows the progress lines
  int exit_code = 0;
};

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

void NoPreparation(ReaderRig&) {}

void KeyboardWrite(PtyRun& run) {
  const SaveDrive w = save_drives::KeyboardWritesTableAndHelp();
  StartSave(run, w);
  w.done(run);
}

// Without VX.HLP.REF the keyboard run learns the fields, writes the file and waits for a key.
void KeyboardWriteLearning(PtyRun& run) {
  Menu(run);
  run.Send("k");
  Wait(run, "Written to VX.HLP.REF and used for this run. Press a key...");
  run.Send(" ");
  save_drives::IntoKeyEditor(run);
  save_drives::CharacterRightGetsCtrlKCtrlB(run);
  const SaveDrive w = save_drives::KeyboardWritesTableAndHelp();
  run.Send(w.start);
  w.done(run);
}

const ClosingCase kCases[] = {
    {"NothingChanged", NoPreparation,
     [](PtyRun& run, ReaderRig&) { save_drives::QuitFromMenu(run); }, ""},
    {"QuitYes", NoPreparation,
     [](PtyRun& run, ReaderRig&) {
       LoadAndQuit(run);
       run.Send("y");
     },
     "Saved VX.EXE (options, colours); the previous file is VX.EXE.bak. The file as it was "
     "before VXQINST first changed it is kept as VX.EXE.vxqinst-first.\n"},
    {"QuitNo", NoPreparation,
     [](PtyRun& run, ReaderRig&) {
       LoadAndQuit(run);
       run.Send("n");
     },
     "The changes to the options and colours were not saved to VX.EXE.\n"},
    // Esc at the question is No.
    {"QuitEsc", NoPreparation,
     [](PtyRun& run, ReaderRig&) {
       LoadAndQuit(run);
       run.SendKey(keys::kEsc);
     },
     "The changes to the options and colours were not saved to VX.EXE.\n"},
    {"KeyboardWrite", NoPreparation,
     [](PtyRun& run, ReaderRig&) {
       KeyboardWrite(run);
       save_drives::QuitFromMenu(run);
     },
     "Saved VX.EXE (keys) and VX.HLP; the previous files are VX.EXE.bak and VX.HLP.bak. "
     "The files as they were before VXQINST first changed them are kept as "
     "VX.EXE.vxqinst-first and VX.HLP.vxqinst-first.\n"},
    // Two screens wrote VX.EXE: it is named once, with everything they changed in it.
    {"KeyboardWriteThenQuitYes", NoPreparation,
     [](PtyRun& run, ReaderRig&) {
       KeyboardWrite(run);
       LoadAndQuit(run);
       run.Send("y");
     },
     "Saved VX.EXE (keys, options, colours) and VX.HLP; the previous files are VX.EXE.bak and "
     "VX.HLP.bak. The files as they were before VXQINST first changed them are kept as "
     "VX.EXE.vxqinst-first and VX.HLP.vxqinst-first.\n"},
    {"LearnedHelpReferences", [](ReaderRig& rig) { std::filesystem::remove(rig / "VX.HLP.REF"); },
     [](PtyRun& run, ReaderRig&) {
       KeyboardWriteLearning(run);
       save_drives::QuitFromMenu(run);
     },
     "Saved VX.HLP.REF, VX.EXE (keys) and VX.HLP; the previous files are VX.EXE.bak and "
     "VX.HLP.bak. The files as they were before VXQINST first changed them are kept as "
     "VX.EXE.vxqinst-first and VX.HLP.vxqinst-first. VX.HLP.REF is new.\n"},
    {"StoreCreatesTheConfigurationFile",
     [](ReaderRig& rig) { std::filesystem::remove(rig / "VXMAIN.CFG"); },
     [](PtyRun& run, ReaderRig&) { DriveWholeSave(run, save_drives::StoreWritesVxMainCfg()); },
     "Saved VXMAIN.CFG. VXMAIN.CFG is new.\n"},
    {"ColourInsert", NoPreparation,
     [](PtyRun& run, ReaderRig&) {
       DriveWholeSave(run, save_drives::ColourInsertAppendsToLibrary());
     },
     "Saved VXCOLORS.LIB; the previous file is VXCOLORS.LIB.bak. The file as it was before "
     "VXQINST first changed it is kept as VXCOLORS.LIB.vxqinst-first.\n"},
    {"InPlace", [](ReaderRig& rig) { DirectoryTakesNoFile(rig); },
     [](PtyRun& run, ReaderRig&) {
       LoadAndQuit(run);
       run.Send("y");
       run.Settle();
       // The notice that no backup could be made waits for its key.
       if (run.Running()) run.SendKey(keys::kEnter);
     },
     "Saved VX.EXE (options, colours). VX.EXE was written in place and has no backup.\n"},
    // Another program replaces VX.EXE after the keyboard's W: Quit's write is refused, the
    // run ends with 1, and the W is still named as written.
    {"FailedQuitAfterKeyboardWrite", NoPreparation,
     [](PtyRun& run, ReaderRig& rig) {
       KeyboardWrite(run);
       const std::string copy = rig / "other";
       std::filesystem::copy_file(rig / "VX.EXE", copy);
       ASSERT_EQ(::rename(copy.c_str(), (rig / "VX.EXE").c_str()), 0);
       LoadAndQuit(run);
       run.Send("y");
       Wait(run, "VX.EXE was changed by another program");
       run.SendKey(keys::kEnter);
     },
     "Saved VX.EXE (keys) and VX.HLP; the previous files are VX.EXE.bak and VX.HLP.bak. The "
     "files as they were before VXQINST first changed them are kept as VX.EXE.vxqinst-first "
     "and VX.HLP.vxqinst-first. The changes to the options and colours were not saved to "
     "VX.EXE.\n",
     1},
};

class ClosingLine : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingLine, SaysWhatTheRunWroteAndDropped) {
  const ClosingCase& c = GetParam();
  ReaderRig rig;
  c.prepare(rig);
  fixtures::TempDir out;
  RunOptions o = InRig(rig);
  o.stdout_path = out / "stdout";
  PtyRun run(o);
  c.drive(run, rig);
  EXPECT_EQ(run.WaitExit(30s), c.exit_code) << run.ScreenText();
  EXPECT_EQ(fixtures::ReadText(out / "stdout"), kProgress + c.line);
}

INSTANTIATE_TEST_SUITE_P(Runs, ClosingLine, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A write that fails on Quit (the file size limit cuts the new copy short) ends with 1 and
// leaves VX.EXE as it was.
TEST(ClosingLineFailedQuit, EndsWithOneAndSaysTheRecordsWereNotSaved) {
  ReaderRig rig;
  fixtures::TempDir out;
  RunOptions o = InRig(rig);
  o.stdout_path = out / "stdout";
  o.file_size_limit = rig.exe.size() - 1;
  o.file_size_signal_ignored = true;
  PtyRun run(o);
  LoadAndQuit(run);
  run.Send("y");
  Wait(run, platform::FileMessage("Error writing to EXE file", EFBIG, "VX.EXE"));
  run.SendKey(keys::kEnter);
  EXPECT_EQ(run.WaitExit(30s), 1);
  EXPECT_EQ(fixtures::ReadText(out / "stdout"),
            std::string(kProgress) +
                "The changes to the options and colours were not saved to VX.EXE.\n");
  EXPECT_EQ(fixtures::ReadFile(rig / "VX.EXE"), rig.exe);
}

// The keyboard's W writes the table, then the help file's new copy cannot be made (the disk
// full): a fatal end, and after its line the closing line names the table that was written.
TEST(ClosingLineAfterAFatalEnd, NamesWhatEarlierStepsWrote) {
  // Which new copy of the run is VX.HLP's, counted among the opens of new copies.
  long help_copy = 0;
  {
    ReaderRig rig;
    CallCounter counter;
    PtyRun run(InRig(rig, counter.Env(rig.dir.path())));
    KeyboardWrite(run);
    save_drives::QuitFromMenu(run);
    ASSERT_EQ(run.WaitExit(30s), 0);
    help_copy = counter.NewCopyNumber("VX.HLP");
    ASSERT_GT(help_copy, 1) << counter.Text();
  }
  ReaderRig rig;
  CallCounter counter;
  fixtures::TempDir out;
  RunOptions o = InRig(rig, counter.Env(rig.dir.path()));
  const std::vector<std::string> fail = FailNewCopyEnv(help_copy, ENOSPC);
  o.env.insert(o.env.end(), fail.begin(), fail.end());
  o.stdout_path = out / "stdout";
  PtyRun run(o);
  const SaveDrive w = save_drives::KeyboardWritesTableAndHelp();
  StartSave(run, w);
  EXPECT_EQ(run.WaitExit(30s), 1) << run.ScreenText();
  EXPECT_EQ(fixtures::ReadText(out / "stdout"),
            std::string(kProgress) +
                "Saved VX.EXE (keys); the previous file is VX.EXE.bak. The file as it was "
                "before VXQINST first changed it is kept as VX.EXE.vxqinst-first.\n");
  EXPECT_EQ(fixtures::ReadFile(rig / "VX.HLP"), rig.help);
}

}  // namespace
}  // namespace vxq::testing
