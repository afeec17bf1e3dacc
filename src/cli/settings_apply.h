#pragma once
// Checking and applying assignments: each value by the rules of its screen (pictures and
// ranges, the choice words, text lengths, the dependency rules, the key conflict check),
// every error with the place it came from, and every change the write will make.

#include <string>
#include <vector>

#include "cli/reader_settings.h"
#include "cli/settings_text.h"
#include "keyboard/conflict_check.h"

namespace vxq::cli {

// One change of the write, values as the export writes them.
struct SettingChange {
  std::string name;  // the setting, or the table entry that no setting names
  std::string from, to;
  std::string reason;  // why, for a change the input did not ask for; empty when it did
  // "name: from -> to", with the reason in brackets behind a change nobody asked for.
  std::string Line() const;
};

struct ApplyResult {
  // The reader could not be read (VX.EXE, the key table): nothing else is said.
  std::optional<platform::Refusal> failed;
  // By the line of their origins; any: nothing is written.
  std::vector<platform::Refusal> errors;
  std::vector<SettingChange> changes;  // in the order of the export
  // Values the reader stores otherwise than they were given, with why: the export shows
  // the stored value.
  std::vector<std::string> notes;
  // What the command says besides the errors: the changes nobody asked for, then the notes.
  std::vector<std::string> Remarks() const;
};

// Reads what the assignments need, checks them and applies those that change a value; a
// value equal to what the reader holds changes nothing and is never refused. Every error
// of the input is found in one run.
ApplyResult ApplyAssignments(ReaderSettings& reader, const std::vector<Assignment>& assignments);

// A key slot by its setting's name; the slots of codes 253 and 254 by their code.
std::string KeySlotName(int code, bool secondary);
// The slots the conflict check found slot clashing with (equal, or one the beginning of
// the other), as "name (<key>)" each, comma-separated; empty when none.
std::string ClashPartners(const keyboard::CommandRecords& keys,
                          const std::vector<keyboard::Clash>& clashes, keyboard::SlotRef slot);

// The value as the change lines show it: an empty key or text is "(none)".
std::string ChangeValueText(const Setting& s, const Value& v);

}  // namespace vxq::cli
