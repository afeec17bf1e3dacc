#pragma once
// After a write-back: the reader's help file gets the new key texts at its reference
// positions and a rewritten function-key page.

#include <string>
#include <string_view>

#include "keyboard/command_table.h"
#include "keyboard/help_references.h"
#include "keyboard/kbd_prompts.h"
#include "keyboard/kbd_screen.h"

namespace vxq::keyboard {

// 02h, the sequence's text, 03h, cut to 20 and filled with FFh; "(None)" when empty.
std::string KeyReferenceField(std::string_view sequence);
// The command's name padded to 26 and cut to 20.
std::string FunctionKeyField(std::string_view name);

// The name the function-key page shows for a key: the first command, primary before
// secondary, whose sequence is exactly that key; "(None)" when none has it.
std::string_view FunctionKeyCommandName(const CommandRecords& records, uint8_t scan);

// The help file beside the target: its directory, its name without extension, ".HLP".
std::string HelpFilePath(const std::string& target_path);

// Applies the changed slots and the function-key page to the help file's bytes; false
// when a field would run past the end of the file (the write would come up short).
bool ApplyHelpReferences(std::string& help, const HelpReferences& refs,
                         const CommandRecords& records);

// The help file's new content, worked out before anything is written. prepared is false
// when the file or its reference table cannot be had; error then holds the fatal line. A
// prepared update with an error could not lay every field into the file. `learned` stands
// in for the data file beside the help file when it is given.
struct HelpUpdate {
  std::string path;
  std::string help;
  bool prepared = false;
  std::string error;
  HelpUpdate& Failed(std::string line) {
    error = std::move(line);
    return *this;
  }
};
HelpUpdate PrepareHelpUpdate(const std::string& target_path, const CommandRecords& records,
                             const HelpReferences* learned = nullptr);
// Puts a prepared update in place of the help file; false on failure.
bool WriteHelpUpdate(const HelpUpdate& update);

// The whole update; every failure is a fatal error. `learned` stands in for the data file
// beside the help file when it is given. The progress text shows before the file is written.
void UpdateHelpFile(KbdScreen& screen, KbdPrompts& prompts, const std::string& target_path,
                    const CommandRecords& records, const HelpReferences* learned = nullptr);

}  // namespace vxq::keyboard
