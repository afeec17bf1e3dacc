#include "cli/settings_table.h"

#include <array>
#include <functional>
#include <stdexcept>
#include <utility>

#include "areas/main_record_fields.h"
#include "cli/setting_names.h"
#include "cli/settings_sections.h"
#include "colours/screen_record.h"
#include "exted/exted_fields.h"
#include "keyboard/command_names.h"
#include "keyboard/command_table.h"
#include "options/option_fields.h"
#include "platform/text.h"

namespace vxq::cli {

namespace {

// The settings and the characters of their names. Every command looks at least one setting
// up, so the table is made once with one buffer for all names instead of a string each;
// the comments, which only the export shows, are made when asked for.
struct Table {
  std::string names;
  std::vector<Setting> settings;
  // Imports look up every line, so names are found through an open-addressed hash of the
  // settings' positions (0 for a free slot, else position + 1): one array, no node to
  // allocate for each name.
  static constexpr size_t kSlots = 2048;
  std::array<uint16_t, kSlots> index{};

  static size_t Slot(std::string_view name) {
    return std::hash<std::string_view>{}(name) & (kSlots - 1);
  }
  void Index() {
    // Kept at most half full, so that a probe ends soon at a free slot.
    if (settings.size() * 2 > kSlots) throw std::logic_error("the settings outgrow their index");
    for (size_t i = 0; i < settings.size(); ++i) {
      const std::string_view name = settings[i].name;
      if (name.empty()) continue;
      size_t slot = Slot(name);
      // The first of two settings of one name is the one found.
      while (index[slot] != 0 && settings[index[slot] - 1].name != name)
        slot = (slot + 1) & (kSlots - 1);
      if (index[slot] == 0) index[slot] = static_cast<uint16_t>(i + 1);
    }
  }
  const Setting* Find(std::string_view name) const {
    for (size_t slot = Slot(name); index[slot] != 0; slot = (slot + 1) & (kSlots - 1))
      if (settings[index[slot] - 1].name == name) return &settings[index[slot] - 1];
    return nullptr;
  }
};

class Builder {
 public:
  explicit Builder(Table& table) : table_(table) {
    table_.settings.reserve(600);
    table_.names.reserve(600 * 32);
    for (const KeyNameRow& row : kKeyNames) key_words_[row.code] = row.name;
  }

  // A row missing from the name column leaves the setting without a name: nothing finds
  // it, and the test of the whole list shows it.
  Setting& Add(Section section, Kind kind, std::string_view word, std::string_view suffix = {}) {
    const size_t begin = table_.names.size();
    if (!word.empty()) {
      table_.names += SectionName(section);
      table_.names += '.';
      table_.names += word;
      table_.names += suffix;
    }
    spans_.push_back({begin, table_.names.size() - begin});
    Setting& s = table_.settings.emplace_back();
    s.section = section;
    s.kind = kind;
    return s;
  }

  std::string_view KeyWord(int code) const { return key_words_[static_cast<uint8_t>(code)]; }

  // The names' views once the buffer no longer grows.
  void Finish() {
    const std::string_view all = table_.names;
    for (size_t i = 0; i < spans_.size(); ++i)
      table_.settings[i].name = all.substr(spans_[i].first, spans_[i].second);
  }

 private:
  Table& table_;
  std::vector<std::pair<size_t, size_t>> spans_;
  std::array<std::string_view, 256> key_words_{};
};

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

void AddOptions(Builder& out) {
  for (const options::OptionField& of : options::kOptionFields) {
    const areas::MainField mf = *areas::FindMainField(of.label);
    Setting& s = out.Add(Section::kOptions, Kind::kText, OptionWord(mf));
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
  }
}

void AddEditor(Builder& out) {
  for (const exted::ExtedField& ef : exted::kExtedFields) {
    Setting& s = out.Add(Section::kEditor, Kind::kText, EditorWord(ef.offset));
    s.offset = ef.offset;
    s.label = ef.label;
    s.prompt = ef.prompt;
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
  }
}

void AddColours(Builder& out) {
  // The colour set first: it is the one most displays use.
  for (size_t set : {colours::kColourSetOffset, colours::kMonoSetOffset}) {
    const bool mono = set == colours::kMonoSetOffset;
    for (size_t role = 0; role < colours::kShownRoles; ++role) {
      Setting& s =
          out.Add(Section::kColours, Kind::kAttribute, kRoleNames[role], mono ? kMonoSuffix : "");
      s.offset = set + role;
      s.label = colours::kRoleLabels[role];
    }
  }
}

void AddPalette(Builder& out) {
  for (size_t r = 0; r < colours::kPaletteRegisters; ++r) {
    Setting& s = out.Add(Section::kPalette, Kind::kRegister, kRegisterNames[r]);
    s.offset = colours::kPaletteOffset + r;
    s.label = colours::kColourNames[r];
    s.max = 63;
  }
  Setting& border = out.Add(Section::kPalette, Kind::kRegister, kBorderName);
  border.offset = colours::kBorderOffset;
  border.label = "Border";
  border.max = 63;
}

void AddKey(Builder& out, int code) {
  const std::string_view word = out.KeyWord(code);
  for (bool secondary : {false, true}) {
    Setting& s = out.Add(Section::kKeys, Kind::kKey, word, secondary ? ".secondary" : ".primary");
    s.offset = static_cast<size_t>(code);
    s.label = keyboard::kCommandNames[static_cast<size_t>(code)];
    s.secondary = secondary;
  }
}

void AddKeys(Builder& out) {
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

Table BuildTable() {
  Table table;
  Builder out(table);
  AddOptions(out);
  AddEditor(out);
  AddColours(out);
  AddPalette(out);
  AddKeys(out);
  out.Finish();
  table.Index();
  return table;
}

const Table& TheTable() {
  static const Table table = BuildTable();
  return table;
}

}  // namespace

const std::vector<Setting>& AllSettings() { return TheTable().settings; }

std::string SettingComment(const Setting& s) {
  std::string text;
  switch (s.section) {
    case Section::kOptions:
    case Section::kEditor:
      text = std::string(s.label) + ": " + std::string(s.prompt);
      if (!s.choices.texts.empty()) {
        text += " (";
        for (size_t i = 0; i < s.choices.texts.size(); ++i) {
          if (i) text += ", ";
          text += s.choices.texts[i];
        }
        text += ")";
      }
      break;
    case Section::kColours:
      text = std::string(platform::Trim(s.label)) +
             (s.offset < colours::kColourSetOffset ? ", monochrome set" : ", colour set");
      break;
    case Section::kPalette:
      if (s.offset == colours::kBorderOffset) {
        text = "Border (overscan) register, 0-63";
      } else {
        text = "Palette register " + std::to_string(s.offset - colours::kPaletteOffset) + " (" +
               std::string(platform::Trim(s.label)) + "), 0-63";
      }
      break;
    case Section::kKeys:
      text = std::string(s.label) + (s.secondary ? ", secondary" : ", primary");
      break;
  }
  return text;
}

const Setting* FindSettingNamed(std::string_view name, std::span<const SettingAlias> renamed) {
  const Table& table = TheTable();
  if (const Setting* s = table.Find(name)) return s;
  return table.Find(CurrentSettingName(name, renamed));
}

const Setting* FindSetting(std::string_view name) {
  return FindSettingNamed(name, kRenamedSettings);
}

std::string_view SectionName(Section section) { return SectionOf(section).name; }

}  // namespace vxq::cli
