#pragma once
// A keyboard run on a reader directory whose help file came without its data file: the
// positions are learned before anything is written, written beside the help file for the
// user to read and correct, and used for this run's update. A data file that is there is
// used as it stands and never touched.

#include <optional>
#include <string>

#include "keyboard/command_table.h"
#include "keyboard/help_references.h"
#include "keyboard/help_update.h"
#include "keyboard/kbd_prompts.h"
#include "keyboard/kbd_screen.h"
#include "platform/safe_write.h"

namespace vxq::keyboard {

struct HelpSetup {
  bool learning = false;                  // no data file: what was learned stands in for it
  std::optional<HelpReferences> learned;  // empty while learning: nothing could be learned
  std::string help_name;                  // the help file's name as found, for messages
};

// At the start of the run, once the table is decoded: learns when the help file is there and
// its data file is not, tells the user on rows 1 and 2 and waits for a key.
// session: the run's account of what it wrote, which names the new data file.
HelpSetup PrepareHelpReferences(KbdScreen& screen, KbdPrompts& prompts,
                                const std::string& target_path, const CommandRecords& records,
                                platform::WriteSession* session = nullptr);

// Whether the run will update the help file after the table (not when nothing was learned).
inline bool WillUpdateHelp(const HelpSetup& setup) { return !setup.learning || setup.learned; }

// Before the table is written: the help file's update, read and checked; nullopt when the
// run leaves the help file alone. A failure is a fatal error, so the table stays as it was.
std::optional<HelpUpdate> PrepareHelp(KbdScreen& screen, const std::string& target_path,
                                      const CommandRecords& records, const HelpSetup& setup);

// After the table was written: the prepared update, or a sentence on why it is skipped.
void UpdateHelp(KbdScreen& screen, KbdPrompts& prompts, const std::string& target_path,
                const HelpSetup& setup, const std::optional<HelpUpdate>& update,
                platform::WriteSession* session = nullptr);

// Writes a file that must not exist yet, never through a link, flushed to the disk;
// 0 or an errno value. A session only notes the file: a new file has nothing to back up.
int CreateNewFile(const std::string& path, const std::string& data,
                  platform::WriteSession* session = nullptr);

}  // namespace vxq::keyboard
