#pragma once
// Every setting the command line knows, in the order of the export: the options, the
// external editor, the two colour sets, the palette and the keys. Each row says where its
// bytes live and which rules of its screen check a new value.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/setting_names.h"
#include "options/option_choices.h"

namespace vxq::cli {

enum class Section { kOptions, kEditor, kColours, kPalette, kKeys };

enum class Kind {
  kText,       // length byte and characters
  kYesNo,      // one byte, 0 or 1
  kGroup,      // a three-way group of a 16-bit word
  kChoice,     // one byte, an index into the screen's list
  kNumber,     // little-endian, 2 or 4 bytes, signed
  kAttribute,  // one attribute byte of a colour set
  kRegister,   // one palette register, 0-63
  kKey,        // a key sequence of a command
};

struct Setting {
  std::string_view name;  // kept by the table for the program's life
  Section section = Section::kOptions;
  Kind kind = Kind::kText;
  size_t offset = 0;  // in its record; for a key, the command code
  size_t chars = 0;   // text: the characters it holds
  size_t bytes = 0;   // number: 2 or 4
  int32_t min = 0, max = 0;
  int group = 0;
  options::ChoiceList choices{};  // group and choice: the words the screen shows
  bool trim = false;              // leading and trailing blanks go
  bool secondary = false;         // key: the secondary sequence
  std::string_view label;   // as its screen names it (options, editor: the one the rules name)
  std::string_view prompt;  // the screen's status-line prompt; empty where it has none
};

// The monochrome set's roles have the colour set's names with this suffix.
inline constexpr char kMonoSuffix[] = "-mono";

const std::vector<Setting>& AllSettings();
// The export's comment line of a setting: the screen's prompt, or the label where the
// screen has none.
std::string SettingComment(const Setting& s);
// nullptr when no setting has that name. "colors." stands for "colours.", and an old name of
// a renamed setting for its new one.
const Setting* FindSetting(std::string_view name);
// The same with another list of renamed settings.
const Setting* FindSettingNamed(std::string_view name, std::span<const SettingAlias> renamed);
std::string_view SectionName(Section section);

}  // namespace vxq::cli
