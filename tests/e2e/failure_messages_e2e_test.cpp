// What the real binary says when a file operation fails: the cause, never a false "not found",
// and never silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "support/file_calls.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"
#include "support/save_drives.h"

namespace vxq::testing {
namespace {

namespace keys = platform::keys;

// The colour insert's scratch copy is cut short by the file size limit: the write error stands
// on the status line until a key is pressed, and the library is as it was.
TEST(FailureMessagesEndToEnd, AFailedColourInsertShowsItsWriteError) {
  ReaderRig rig;
  RunOptions o = InRig(rig);
  o.file_size_limit = rig.library.size() + 10;  // the new copy is one record longer
  o.file_size_signal_ignored = true;
  PtyRun run(o);
  const SaveDrive insert = save_drives::ColourInsertAppendsToLibrary();
  StartSave(run, insert);
  ASSERT_TRUE(
      run.WaitForTextAt(25, 1,
                        platform::FileMessage("Error writing VXCOLORS.LIB", EFBIG, "VXCOLORS.LIB") +
                            ". Press any key"))
      << run.ScreenText();
  EXPECT_NE(run.RowText(25).find("Press any key..."), std::string::npos) << run.RowText(25);
  run.Settle();
  EXPECT_NE(run.RowText(25).find("Error writing VXCOLORS.LIB"), std::string::npos)
      << "the message must wait for its key";
  run.SendKey(keys::kEnter);
  run.SendKey(keys::kEsc);
  run.Settle();
  if (run.ScreenText().find("Abandon your changes?") != std::string::npos) run.Send("y");
  save_drives::QuitFromMenu(run);
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_EQ(fixtures::ReadFile(rig / "VXCOLORS.LIB"), rig.library);
}

// Every open of VX.HLP answers EMFILE, as when the descriptors run out just there: the
// keyboard's W ends the run with that cause, never with "VX.HLP help file not found", and
// before the table is written.
TEST(FailureMessagesEndToEnd, NoDescriptorForTheHelpFileIsNoMissingHelpFile) {
  ReaderRig rig;
  CallCounter counter;
  RunOptions o = InRig(rig, counter.Env(rig.dir.path()));
  o.env.insert(o.env.end(), {"VXQ_FAIL_CALL=open,openat", "VXQ_FAIL_PATH=/VX.HLP",
                             "VXQ_FAIL_ERRNO=" + std::to_string(EMFILE)});
  const SaveDrive w = save_drives::KeyboardWritesTableAndHelp();
  PtyRun run(o);
  StartSave(run, w);
  EXPECT_EQ(run.WaitExit(), 1);
  EXPECT_EQ(run.ScreenText().find("not found"), std::string::npos) << run.ScreenText();
  EXPECT_NE(
      run.ScreenText().find(platform::FileMessage("Unable to look for VX.HLP", EMFILE, "VX.HLP")),
      std::string::npos)
      << run.ScreenText();
  EXPECT_EQ(fixtures::ReadFile(rig / "VX.EXE"), rig.exe);
}

// Whichever open of VX.HLP is refused, from its first look before the table is written
// to the opens of its save, a run that ends for it names the cause: a help file that is
// there is never called missing without it.
TEST(FailureMessagesEndToEnd, EveryRefusedOpenOfTheHelpFileNamesItsCause) {
  int ended = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE(at);
    ReaderRig rig;
    CallCounter counter;
    RunOptions o = InRig(rig, counter.Env(rig.dir.path()));
    o.env.insert(o.env.end(),
                 {"VXQ_FAIL_CALL=open,openat", "VXQ_FAIL_PATH=/VX.HLP",
                  "VXQ_FAIL_AT=" + std::to_string(at), "VXQ_FAIL_ERRNO=" + std::to_string(EACCES)});
    const SaveDrive w = save_drives::KeyboardWritesTableAndHelp();
    PtyRun run(o);
    StartSave(run, w);
    // The run either ends or goes back to the menu with both files written.
    ASSERT_TRUE(run.WaitUntil(
        [&] { return !run.Running() || fixtures::ReadFile(rig / "VX.HLP") != rig.help; }, 30s));
    if (!run.Running()) {
      ++ended;
      EXPECT_EQ(run.WaitExit(), 1);
      EXPECT_NE(run.ScreenText().find(std::strerror(EACCES)), std::string::npos)
          << run.ScreenText();
      continue;
    }
    save_drives::QuitFromMenu(run);
    EXPECT_EQ(run.WaitExit(), 0);
    const std::vector<FileCall> calls = counter.Parse();
    const auto opens = std::count_if(calls.begin(), calls.end(), [](const FileCall& c) {
      return (c.name == "open" || c.name == "openat") && c.path.ends_with("/VX.HLP");
    });
    if (opens < at) break;  // no open was refused: every one has had its turn
  }
  EXPECT_GT(ended, 0);
}

// Under small open-file limits, at whatever step the descriptors run out, no message calls
// VX.EXE or VX.HLP missing, and the runs that get as far as the keyboard's W say what ran out.
// It runs the release build: in a sanitized one, UBSan's own check of a polymorphic object
// opens a pipe, and under the limit that check fails before the program's message is made.
TEST(FailureMessagesEndToEnd, NoFileIsMissingUnderASmallOpenFileLimit) {
  bool menu_seen = false, cause_seen = false;
  for (int limit = 6; limit <= 24 && !cause_seen; ++limit) {
    ReaderRig rig;
    RunOptions o = InRig(rig);
    o.binary = VXQ_RELEASE_BINARY;
    o.open_file_limit = limit;
    PtyRun run(o);
    if (run.WaitForText("Quit            ", 2s)) {
      menu_seen = true;
      run.Settle();
      run.Send("k");
      if (run.WaitForText("Perform fast entry", 2s)) {
        run.Settle();
        run.SendKey(keys::kEnter);
        if (run.WaitForTextAt(5, 1, "Character right", 2s)) {
          run.Settle();
          run.SendKey(keys::kDown);
          run.SendKey(keys::kEnter);
          run.Send("c\x0B\x02");
          run.SendKey(keys::kEnter);
          run.SendKey(keys::kEsc);
          if (run.WaitForText("W to update VX.EXE and VX.HLP files", 2s)) {
            run.Settle();
            run.Send("w");
          }
        }
      }
      run.Settle();
      run.Send("q");
    }
    run.WaitExit(5s);
    const std::string said = run.ScreenText();
    EXPECT_EQ(said.find("not found"), std::string::npos) << "limit " << limit << ":\n" << said;
    cause_seen = said.find(std::strerror(EMFILE)) != std::string::npos && menu_seen;
  }
  EXPECT_TRUE(menu_seen);
  EXPECT_TRUE(cause_seen);
}

}  // namespace
}  // namespace vxq::testing
