#pragma once
// The sections of the settings, one row each: the file kinds the command line reads and
// writes. A new kind of file is a row here and the code its row names.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "areas/field_rules.h"
#include "cli/reader_settings.h"
#include "cli/settings_table.h"
#include "platform/plain_text.h"

namespace vxq::cli {

struct SectionRow {
  Section section;
  std::string_view name;     // the first word of its settings' names
  std::string_view heading;  // the export's heading
  // Reads what its settings live in, once; why it could not.
  std::optional<platform::Refusal> (ReaderSettings::*load)();
  // Whether the reader has it: a reader may be without this file (nullptr: always has it).
  // A file that is missing or cannot be read costs this section only.
  bool (ReaderSettings::*present)() const = nullptr;
  std::string_view absent = {};                        // what a reader without the file lacks
  const std::string& (ReaderSettings::*file)() const;  // the file it is read from, as found
  ReaderSettings::Record record;                       // where its settings' bytes are
  // The dependency rules of its screen, which name its fields by label.
  std::span<const areas::FieldRule> rules = {};
  // Adds its changes to the write; why they cannot be written. Sections of one record share
  // their writer, which runs once.
  std::optional<platform::Refusal> (ReaderSettings::*write)(ReaderSettings::WritePlan&);
};

// In the order of the export; a row's place is its Section's value.
std::span<const SectionRow> Sections();
const SectionRow& SectionOf(Section section);

}  // namespace vxq::cli
