#pragma once
// After a write-back: the reader's help file gets the new key texts at its reference
// positions and a rewritten function-key page.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/command_table.h"
#include "keyboard/help_references.h"
#include "keyboard/kbd_prompts.h"
#include "keyboard/kbd_screen.h"
#include "platform/safe_write.h"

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

// What a field of the help file shows: a slot's key, or the command of a function key.
struct HelpField {
  int code = -1;  // the command whose key it shows; -1 for the function-key page
  bool secondary = false;
  uint8_t scan = 0;  // the function key, on the function-key page
};

// The fields of every slot that has references and of the function-key page, in the order they are
// written, for a help file of help_size bytes; nullopt when a field would run past its end
// (the write would come up short) or a function key has no position. fields, when given,
// gets what each patch shows.
std::optional<std::vector<platform::FileEdit::Patch>> HelpPatches(
    uint64_t help_size, const HelpReferences& refs, const CommandRecords& records,
    std::vector<HelpField>* fields = nullptr);
// The same fields laid over the help file's bytes; false where HelpPatches refuses.
bool ApplyHelpReferences(std::string& help, const HelpReferences& refs,
                         const CommandRecords& records);

// The help file's new content, worked out before anything is written: the fields to lay
// into a copy of the file as it was read, only those whose bytes differ (none: the file is
// in step and is not written). prepared is false when the file or its reference
// table cannot be had, or the file cannot be written; error then holds the fatal line. A
// prepared update with an error could not lay every field into the file. `learned` stands
// in for the data file beside the help file when it is given.
struct HelpUpdate {
  std::string path;
  std::vector<platform::FileEdit::Patch> patches;
  std::vector<HelpField> fields;                // what each patch shows
  std::vector<std::vector<uint8_t>> old_bytes;  // what each patch's place holds now
  platform::FileIdentity identity{};            // the file the fields were checked against
  bool prepared = false;
  std::string error;
  HelpUpdate& Failed(std::string line) {
    error = std::move(line);
    return *this;
  }
  // The error as one sentence for a caller without a screen: a second line (the file and
  // its cause, a data file's faulty line) follows the first after a colon.
  std::string ErrorSentence() const {
    std::string sentence = error;
    for (size_t nl = sentence.find('\n'); nl != std::string::npos; nl = sentence.find('\n', nl))
      sentence.replace(nl, 1, ": ");
    return sentence;
  }
};
HelpUpdate PrepareHelpUpdate(const std::string& target_path, const CommandRecords& records,
                             const HelpReferences* learned = nullptr);
// The prepared update as a patched copy of the file it was checked against.
platform::FileEdit HelpUpdateEdit(const HelpUpdate& update);
// Puts a prepared update into the help file through the safe write: no failure, or the file
// layer's code of it (the file changed since it was prepared among them) with the help file
// and "Error writing help file". An update with no patch writes nothing.
platform::FileFailure WriteHelpUpdate(const HelpUpdate& update,
                                      platform::WriteSession* session = nullptr);

// The update made ready before the command table is written, so the table never changes
// without its help file: the help file writable, its data file read and parsed (or
// `learned` in its place), every field laid out. Every failure is a fatal error.
HelpUpdate PrepareHelpFile(KbdScreen& screen, const std::string& target_path,
                           const CommandRecords& records, const HelpReferences* learned = nullptr);
// Puts a prepared update into the help file; a failure is a fatal error. The progress text
// shows before the file is written.
void WriteHelpFile(KbdScreen& screen, KbdPrompts& prompts, const HelpUpdate& update,
                   platform::WriteSession* session = nullptr);
// Both at once, for a help file updated on its own.
void UpdateHelpFile(KbdScreen& screen, KbdPrompts& prompts, const std::string& target_path,
                    const CommandRecords& records, const HelpReferences* learned = nullptr,
                    platform::WriteSession* session = nullptr);

}  // namespace vxq::keyboard
