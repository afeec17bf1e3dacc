#pragma once
// The names of the settings on the command line. Exports kept in git and scripts depend on
// them, so they are data of their own, keyed by where each setting's bytes live (a record
// offset, a colour role, a palette register, a command code): correcting a label on a screen
// renames nothing. A setting that is renamed all the same keeps its old name in
// kRenamedSettings, so that old exports still import.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vxq::cli {

// The main configuration record's fields: offset, group within a three-way word (0 for
// others), and the name after "options.".
struct OptionNameRow {
  uint16_t offset;
  uint8_t group;
  std::string_view name;
};
extern const std::array<OptionNameRow, 80> kOptionNames;

// VXEXTED.CFG's fields by offset; the name after "editor.".
struct EditorNameRow {
  uint16_t offset;
  std::string_view name;
};
extern const std::array<EditorNameRow, 11> kEditorNames;

// The shown colour roles by index; the monochrome set adds kMonoSuffix.
extern const std::array<std::string_view, 16> kRoleNames;
// The palette registers by number, and the border register.
extern const std::array<std::string_view, 16> kRegisterNames;
inline constexpr std::string_view kBorderName = "border";

// The commands by code; the name between "keys." and ".primary" or ".secondary".
struct KeyNameRow {
  uint8_t code;
  std::string_view name;
};
extern const std::array<KeyNameRow, 221> kKeyNames;

// An old name that still finds its setting.
struct SettingAlias {
  std::string_view old_name;
  std::string_view name;
};
extern const std::span<const SettingAlias> kRenamedSettings;

// The section words the look-up also takes, as people spell them.
struct SectionAlias {
  std::string_view typed;
  std::string_view section;
};
inline constexpr std::array<SectionAlias, 1> kSectionAliases = {{{"colors", "colours"}}};

// The name with a section alias replaced and a renamed setting's old name turned into its
// new one; the name itself otherwise.
std::string CurrentSettingName(std::string_view name, std::span<const SettingAlias> renamed);

// A label as a name's word: lower case, each run of other characters than letters and
// digits one "-". "Use 2 file names :" -> "use-2-file-names". A name typed in the label's
// spelling is looked for this way before the nearest names are suggested.
std::string NameFromLabel(std::string_view label);

}  // namespace vxq::cli
