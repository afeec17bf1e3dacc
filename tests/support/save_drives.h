#pragma once
// Every save of the installer as the real binary makes it in a pseudo-terminal over a
// ReaderRig: the keys that lead to it, the key that starts it, and the keys that end the run
// afterwards. The crash-point, size-limit, flush and memory tests drive the same saves.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"

namespace vxq::testing {

struct SaveDrive {
  const char* name;
  // The files the save writes; the first is also what the save reads its values from.
  std::vector<std::string> files;
  // From the start of the run to the moment the save waits for its last key.
  std::function<void(PtyRun&)> lead_in;
  // The key that starts the save.
  std::string start;
  // Waits, sending nothing, until the screen shows that the save is over (nothing for a save
  // that ends the program).
  std::function<void(PtyRun&)> done;
  // The keys that end the run from there.
  std::function<void(PtyRun&)> end;
  // The save is the last thing the run does: it is over when the program has ended.
  bool ends_run = false;
};

// Test names and failure lines show the save by its name.
inline void PrintTo(const SaveDrive& save, std::ostream* os) { *os << save.name; }

namespace save_drives {

namespace keys = platform::keys;

inline void Menu(PtyRun& run) {
  ASSERT_TRUE(run.WaitForText("Quit            ", 30s)) << run.ScreenText();
  run.Settle();
}

// The waits are long enough for a save that copies a file of a gibibyte.
inline void Wait(PtyRun& run, std::string_view text) {
  ASSERT_TRUE(run.WaitForText(text, 30s)) << run.ScreenText();
  run.Settle();
}

// Waits until the text has left the screen.
inline void WaitGone(PtyRun& run, std::string_view text) {
  run.WaitUntil([&] { return run.ScreenText().find(text) == std::string::npos; }, 30s);
  ASSERT_EQ(run.ScreenText().find(text), std::string::npos) << run.ScreenText();
  run.Settle();
}

inline void QuitFromMenu(PtyRun& run) {
  Menu(run);
  run.Send("q");
}

// From the keyboard's question about the fast entry into the key editor, without it.
inline void IntoKeyEditor(PtyRun& run) {
  Wait(run, "Perform fast entry of fully reconfigured keyboard?");
  run.SendKey(keys::kEnter);
  ASSERT_TRUE(run.WaitForTextAt(5, 1, "Character right", 30s)) << run.ScreenText();
  run.Settle();
}

// In the key editor, a slot open for editing: cleared, given the typed keys, which the
// row shows from column 31, accepted; then out of the editor to the question whether to
// write.
inline void TypeIntoSlotAndLeave(PtyRun& run, std::string_view typed, int row,
                                 std::string_view shown) {
  run.Send("c");
  for (char key : typed) run.Send(std::string(1, key));
  ASSERT_TRUE(run.WaitForTextAt(row, 31, shown, 30s)) << run.ScreenText();
  run.SendKey(keys::kEnter);
  Wait(run, "R-restore defaults");
  run.SendKey(keys::kEsc);
  Wait(run, "W to update VX.EXE and VX.HLP files, Q to quit without writing:");
}

// In the key editor, on its first row: "Character right", the row below, gets Ctrl K
// Ctrl B; then the question whether to write.
inline void CharacterRightGetsCtrlKCtrlB(PtyRun& run) {
  run.SendKey(keys::kDown);
  run.SendKey(keys::kEnter);
  Wait(run, "accept edit");
  TypeIntoSlotAndLeave(run, "\x0B\x02", 5, "<CtrlK><CtrlB>");
}

// Load puts VXMAIN.CFG's values (other options and colours) into the records, so Quit has
// them to write; then Quit asks.
inline void LoadAndQuit(PtyRun& run) {
  Menu(run);
  run.Send("l");
  Wait(run, "Read VXMAIN.CFG?");
  run.Send("y");
  Menu(run);
  run.Send("q");
  Wait(run, "Save changes to VX.EXE?");
}

inline SaveDrive QuitWritesVxExe() {
  return {"QuitWritesVxExe", {"VX.EXE"}, LoadAndQuit, "y", [](PtyRun&) {}, [](PtyRun&) {},
          /*ends_run=*/true};
}

inline SaveDrive StoreWritesVxMainCfg() {
  return {"StoreWritesVxMainCfg",
          {"VXMAIN.CFG"},
          [](PtyRun& run) {
            Menu(run);
            run.Send("s");
            Wait(run, "Save changes to VXMAIN.CFG?");
          },
          "y",
          [](PtyRun& run) { WaitGone(run, "Save changes to VXMAIN.CFG?"); },
          QuitFromMenu};
}

inline SaveDrive EditorSavesVxExtedCfg() {
  return {"EditorSavesVxExtedCfg",
          {"VXEXTED.CFG"},
          [](PtyRun& run) {
            Menu(run);
            run.Send("e");
            Wait(run, "Edit configuration for external editor? [Y]");
            run.Send("y");
            Wait(run, " External editor setup ");
            run.Send("n");  // Use 2 file names
            run.SendKey(keys::kEsc);
            run.Settle();
            // The editor named in the file is not on this machine: the note, then the question.
            if (run.ScreenText().find("not found.") != std::string::npos) run.SendKey(keys::kEnter);
            Wait(run, "Save this information? [Y]");
          },
          "y",
          [](PtyRun& run) { WaitGone(run, " External editor setup "); },
          QuitFromMenu};
}

// "Character right" gets Ctrl K Ctrl B; W writes the table and the help file.
inline SaveDrive KeyboardWritesTableAndHelp() {
  return {"KeyboardWritesTableAndHelp",
          {"VX.EXE", "VX.HLP"},
          [](PtyRun& run) {
            Menu(run);
            run.Send("k");
            IntoKeyEditor(run);
            CharacterRightGetsCtrlKCtrlB(run);
          },
          "w",
          [](PtyRun& run) { Wait(run, "Customize key assignments"); },
          QuitFromMenu};
}

// The colour screen's current colours go into the library under a new name.
inline SaveDrive ColourInsertAppendsToLibrary() {
  return {"ColourInsertAppendsToLibrary",
          {"VXCOLORS.LIB"},
          [](PtyRun& run) {
            Menu(run);
            run.Send("c");
            Wait(run, "Current color set name");
            run.Send("\t");  // Ctrl I: name the set and insert it
            run.Send("abc");
            run.Settle();
          },
          "\r",
          [](PtyRun& run) {
            const std::string centred = std::string(9, ' ') + "ABC" + std::string(16, ' ');
            ASSERT_TRUE(run.WaitForTextAt(21, 26, centred, 30s)) << run.ScreenText();
            run.Settle();
          },
          [](PtyRun& run) {
            run.SendKey(keys::kEsc);
            run.Settle();
            if (run.ScreenText().find("Abandon your changes?") != std::string::npos) run.Send("y");
            QuitFromMenu(run);
          }};
}

inline std::vector<SaveDrive> AllSaves() {
  return {QuitWritesVxExe(), StoreWritesVxMainCfg(), EditorSavesVxExtedCfg(),
          KeyboardWritesTableAndHelp(), ColourInsertAppendsToLibrary()};
}

}  // namespace save_drives

// A run in the rig's directory, where PATH names no directory that exists.
inline RunOptions InRig(const ReaderRig& rig, std::vector<std::string> extra = {}) {
  return InDirectory(rig.dir.path(), std::move(extra));
}

// A directory that takes no new file, with files its owner may write: saves fall back to
// writing in place. Root may create files anywhere, so as root the directory and its files
// belong to another user, whose identity the installer takes for them.
inline void DirectoryTakesNoFile(ReaderRig& rig) {
  if (geteuid() == 0) {
    for (const auto& e : std::filesystem::directory_iterator(rig.dir.path()))
      ASSERT_EQ(chown(e.path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(rig.dir.path().c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(chmod(rig.dir.path().c_str(), 0555), 0);
}

// The save driven from the start of the run to its starting key, sent.
inline void StartSave(PtyRun& run, const SaveDrive& save) {
  save.lead_in(run);
  run.Send(save.start);
}

// The save driven from the start of the run to the keys that end it.
inline void DriveWholeSave(PtyRun& run, const SaveDrive& save) {
  StartSave(run, save);
  save.done(run);
  save.end(run);
}

// A whole save, from start to end, with no fault; the exit code.
inline int CleanSave(const SaveDrive& save, const ReaderRig& rig,
                     std::vector<std::string> env = {}) {
  PtyRun run(InRig(rig, std::move(env)));
  DriveWholeSave(run, save);
  return run.WaitExit();
}
}  // namespace vxq::testing
