#pragma once
// After a write-back: the reader's help file gets the new key texts at its reference
// positions and a rewritten function-key page.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/command_table.h"
#include "keyboard/help_references.h"
#include "keyboard/kbd_screen.h"

namespace vxq::keyboard {

// 02h, the sequence's text, 03h, cut to 20 and filled with FFh; "(None)" when empty.
std::string KeyReferenceField(std::string_view sequence);
// The command's name padded to 26 and cut to 20.
std::string FunctionKeyField(std::string_view name);

// The help file beside the target: its directory, its name without extension, ".HLP".
std::string HelpFilePath(const std::string& target_path);

// One field to lay over the help file.
struct HelpField {
  uint32_t pos;
  std::string bytes;
};

// The fields of an update in the order they are written: the key text of every slot that
// has references, then the function-key page. nullopt when a function key has no position.
std::optional<std::vector<HelpField>> HelpFields(const HelpReferences& refs,
                                                 const CommandRecords& records);
// True when every field lies wholly inside a help file of that size.
bool FieldsFit(const std::vector<HelpField>& fields, uint64_t help_size);

// Applies the referenced slots and the function-key page to the help file's bytes; false
// when a field would run past the end of the file (the write would come up short).
bool ApplyHelpReferences(std::string& help, const HelpReferences& refs,
                         const CommandRecords& records);

// The whole update; every failure is a fatal error.
void UpdateHelpFile(KbdScreen& screen, const std::string& target_path,
                    const CommandRecords& records);

}  // namespace vxq::keyboard
