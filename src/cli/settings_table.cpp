#include "cli/settings_table.h"

#include <unordered_map>

#include "areas/main_record_fields.h"
#include "cli/setting_names.h"
#include "colours/screen_record.h"
#include "exted/exted_fields.h"
#include "keyboard/command_names.h"
#include "keyboard/command_table.h"
#include "options/option_fields.h"

namespace vxq::cli {

namespace {

std::string Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

Setting Make(std::string name, std::string comment, Section section, Kind kind) {
  Setting s;
  s.name = std::move(name);
  s.comment = std::move(comment);
  s.section = section;
  s.kind = kind;
  return s;
}

std::string Name(Section section, std::string_view word) {
  // A row missing from the name column leaves the setting without a name: nothing finds
  // it, and the test of the whole list shows it.
  if (word.empty()) return {};
  return std::string(SectionName(section)) + "." + std::string(word);
}

std::string_view OptionWord(const areas::MainField& mf) {
  for (const OptionNameRow& row : kOptionNames)
    if (row.offset == mf.offset && row.group == mf.group) return row.name;
  return {};
}

std::string_view EditorWord(size_t offset) {
  for (const EditorNameRow& row : kEditorNames)
    if (row.offset == offset) return row.name;
  return {};
}

std::string_view KeyWord(int code) {
  for (const KeyNameRow& row : kKeyNames)
    if (row.code == code) return row.name;
  return {};
}

void AddOptions(std::vector<Setting>& out) {
  for (const options::OptionField& of : options::kOptionFields) {
    const areas::MainField mf = *areas::FindMainField(of.label);
    Setting s =
        Make(Name(Section::kOptions, OptionWord(mf)),
             std::string(of.label) + ": " + std::string(of.prompt), Section::kOptions, Kind::kText);
    s.offset = mf.offset;
    s.label = of.label;
    s.prompt = of.prompt;
    switch (mf.type) {
      case areas::FieldType::kString:
        s.chars = static_cast<size_t>(mf.max);
        s.trim = of.label != options::kQuotePrefixLabel;
        break;
      case areas::FieldType::kYesNo:
        s.kind = Kind::kYesNo;
        break;
      case areas::FieldType::kInt16:
      case areas::FieldType::kInt32:
        s.kind = Kind::kNumber;
        s.bytes = mf.width;
        s.min = mf.min;
        s.max = mf.max;
        break;
      case areas::FieldType::kGroup:
        s.kind = Kind::kGroup;
        s.group = mf.group;
        s.choices = options::ChoicesOf(of.kind);
        break;
      default:
        s.kind = Kind::kChoice;
        s.choices = options::ChoicesOf(of.kind);
        break;
    }
    if (!s.choices.texts.empty()) {
      s.comment += " (";
      for (size_t i = 0; i < s.choices.texts.size(); ++i)
        s.comment += (i ? ", " : "") + std::string(s.choices.texts[i]);
      s.comment += ")";
    }
    out.push_back(std::move(s));
  }
}

void AddEditor(std::vector<Setting>& out) {
  int id = 0;
  for (const exted::ExtedField& ef : exted::kExtedFields) {
    Setting s =
        Make(Name(Section::kEditor, EditorWord(ef.offset)),
             Trimmed(ef.label.substr(0, ef.label.find(':'))) + ": " + std::string(ef.prompt),
             Section::kEditor, Kind::kText);
    s.offset = ef.offset;
    s.label = ef.label;
    s.prompt = ef.prompt;
    s.editor_id = id++;
    switch (ef.kind) {
      case exted::ExtedKind::kText:
        s.chars = exted::kStringChars;
        s.trim = true;
        break;
      case exted::ExtedKind::kYesNo:
        s.kind = Kind::kYesNo;
        break;
      case exted::ExtedKind::kNumber:
        s.kind = Kind::kNumber;
        s.bytes = 2;
        s.min = exted::kNumberMin;
        s.max = exted::kNumberMax;
        break;
    }
    out.push_back(std::move(s));
  }
}

void AddColours(std::vector<Setting>& out) {
  // The colour set first: it is the one most displays use.
  for (size_t set : {colours::kColourSetOffset, colours::kMonoSetOffset}) {
    const bool mono = set == colours::kMonoSetOffset;
    for (size_t role = 0; role < colours::kShownRoles; ++role) {
      std::string_view label = colours::kRoleLabels[role];
      Setting s = Make(Name(Section::kColours, kRoleNames[role]) + (mono ? kMonoSuffix : ""),
                       Trimmed(label) + (mono ? ", monochrome set" : ", colour set"),
                       Section::kColours, Kind::kAttribute);
      s.offset = set + role;
      s.label = label;
      out.push_back(std::move(s));
    }
  }
}

void AddPalette(std::vector<Setting>& out) {
  for (size_t r = 0; r < colours::kPaletteRegisters; ++r) {
    std::string_view colour = colours::kColourNames[r];
    Setting s = Make(Name(Section::kPalette, kRegisterNames[r]),
                     "Palette register " + std::to_string(r) + " (" + Trimmed(colour) + "), 0-63",
                     Section::kPalette, Kind::kRegister);
    s.offset = colours::kPaletteOffset + r;
    s.label = colour;
    s.max = 63;
    out.push_back(std::move(s));
  }
  Setting border = Make(Name(Section::kPalette, kBorderName), "Border (overscan) register, 0-63",
                        Section::kPalette, Kind::kRegister);
  border.offset = colours::kBorderOffset;
  border.label = "Border";
  border.max = 63;
  out.push_back(std::move(border));
}

void AddKey(std::vector<Setting>& out, int code) {
  std::string_view name = keyboard::kCommandNames[static_cast<size_t>(code)];
  for (bool secondary : {false, true}) {
    Setting s = Make(Name(Section::kKeys, KeyWord(code)) + (secondary ? ".secondary" : ".primary"),
                     std::string(name) + (secondary ? ", secondary" : ", primary"), Section::kKeys,
                     Kind::kKey);
    s.offset = static_cast<size_t>(code);
    s.label = name;
    s.secondary = secondary;
    out.push_back(std::move(s));
  }
}

void AddKeys(std::vector<Setting>& out) {
  // In the editor's order first, then the named commands it does not list; codes 253 and
  // 254 never go back into the table, so they are not settings.
  bool listed[keyboard::kCommandCount] = {};
  for (uint8_t code : keyboard::kDisplayList) {
    if (code == keyboard::kSeparator) continue;
    listed[code] = true;
    AddKey(out, code);
  }
  for (int code = 0; code <= keyboard::kLastWrittenCode; ++code)
    if (!listed[code] && !keyboard::kCommandNames[static_cast<size_t>(code)].empty())
      AddKey(out, code);
}

std::vector<Setting> BuildSettings() {
  std::vector<Setting> out;
  AddOptions(out);
  AddEditor(out);
  AddColours(out);
  AddPalette(out);
  AddKeys(out);
  return out;
}

}  // namespace

const std::vector<Setting>& AllSettings() {
  static const std::vector<Setting> settings = BuildSettings();
  return settings;
}

const Setting* FindSettingNamed(std::string_view name, std::span<const SettingAlias> renamed) {
  // Imports look up every line; an index keeps that from growing with the square of it.
  static const std::unordered_map<std::string_view, const Setting*> index = [] {
    std::unordered_map<std::string_view, const Setting*> m;
    for (const Setting& s : AllSettings())
      if (!s.name.empty()) m.emplace(s.name, &s);
    return m;
  }();
  auto it = index.find(name);
  if (it != index.end()) return it->second;
  it = index.find(CurrentSettingName(name, renamed));
  return it == index.end() ? nullptr : it->second;
}

const Setting* FindSetting(std::string_view name) {
  return FindSettingNamed(name, kRenamedSettings);
}

std::string_view SectionName(Section section) {
  switch (section) {
    case Section::kOptions:
      return "options";
    case Section::kEditor:
      return "editor";
    case Section::kColours:
      return "colours";
    case Section::kPalette:
      return "palette";
    case Section::kKeys:
      break;
  }
  return "keys";
}

}  // namespace vxq::cli
