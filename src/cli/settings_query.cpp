/*
 * Resolves names or prefixes typed on the command line to entries of the settings table and prints
 * them as names, values or a description. Names are settled first. LoadFor then loads the sections
 * those settings lie in, and only when it succeeds is a value fetched from the reader. Listing
 * stops at the table and needs no reader. Text is built in full before it goes to PrintOutput,
 * whose 0 or 1 becomes the command's result.
 */
#include "cli/settings_query.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>

#include "cli/reader_settings.h"
#include "cli/setting_names.h"
#include "cli/setting_suggestions.h"
#include "cli/setting_values.h"
#include "cli/settings_sections.h"
#include "cli/settings_text.h"
#include "keyboard/command_table.h"
#include "platform/text.h"

namespace vxq::cli {

namespace {

void PrintError(std::ostream& err, const char* option, int number, const std::string& sentence) {
  err << FormatRefusal(option, {number, sentence}) << "\n";
}

// The pointers lead into the table behind AllSettings(), which lasts for the whole run, so callers
// may keep and compare them. A prefix that matches nothing gives an empty vector and no message;
// the caller reports it.
std::vector<const Setting*> WithPrefix(std::string_view prefix) {
  std::string current = CurrentSettingName(prefix, kRenamedSettings);
  // "color" or "colors", as the menu spells it, is that section before its dot is typed.
  for (const SectionAlias& a : kSectionAliases) {
    const std::string typed = std::string(a.typed) + ".";
    // "colo" also begins "colours", so it stays an ordinary prefix; "color" does not, so it is
    // replaced by "colours.".
    if (!prefix.empty() && typed.starts_with(prefix) && !a.section.starts_with(prefix))
      current = std::string(a.section) + ".";
  }
  std::vector<const Setting*> found;
  for (const Setting& s : AllSettings())
    if (s.name.starts_with(current)) found.push_back(&s);
  return found;
}

// Reads what the settings need; false, said on err, when it could not. A file the reader may
// be without is an error of the option; without the rest, its sentence is the whole answer.
bool LoadFor(ReaderSettings& reader, const std::vector<const Setting*>& settings,
             const char* option, std::ostream& err) {
  // Indexed by Section value, which is also the row's place. Asking for a colour alone marks
  // places 0 and 2, so an editor file that is missing, place 1, does not matter.
  std::vector<bool> needed(Sections().size());
  needed[static_cast<size_t>(Section::kOptions)] = true;  // VX.EXE is always looked for
  for (const Setting* s : settings) needed[static_cast<size_t>(s->section)] = true;
  for (const SectionRow& row : Sections()) {
    if (!needed[static_cast<size_t>(row.section)]) continue;
    std::optional<platform::Refusal> problem = (reader.*row.load)();
    if (problem && !row.present) {
      PrintLines(err, problem->reason);
      return false;
    }
    // A load can succeed although the file is not there. The row's present function tells that
    // case apart, and the sentence is put together here from the file's name and what its absence
    // means.
    if (!problem && row.present && !(reader.*row.present)())
      problem = platform::Refusal{
          0, (reader.*row.file)() + " does not exist: " + std::string(row.absent)};
    if (problem) {
      // The number is 1 whichever item needed the section, since several items may share it.
      PrintError(err, option, 1, problem->reason);
      return false;
    }
  }
  return true;
}

std::string Choices(const Setting& s) {
  std::string text;
  for (size_t i = 0; i < s.choices.texts.size(); ++i)
    text += (i == 0 ? "" : ", ") + std::string(s.choices.texts[i]);
  return text;
}

// Key sequences are described after the switch, so a Kind added without a case of its own would be
// described as one.
std::string TypeText(const Setting& s) {
  switch (s.kind) {
    case Kind::kText:
      return "text of at most " + std::to_string(s.chars) + " characters, in double quotes" +
             (s.trim ? "; blanks at either end are dropped" : "; blanks are kept");
    case Kind::kYesNo:
      return "yes or no (y and n will do)";
    case Kind::kGroup:
    case Kind::kChoice:
      return "one of " + Choices(s);
    case Kind::kNumber:
      return "whole number from " + std::to_string(s.min) + " to " + std::to_string(s.max);
    case Kind::kAttribute:
      return "colour attribute: 0xHH, a number from 0 to 255, or FOREGROUND on BACKGROUND "
             "in the palette's colour names (white on blue, Intense White on Normal Blue)";
    case Kind::kRegister:
      return "palette register: a number from 0 to " + std::to_string(s.max);
    case Kind::kKey:
      break;
  }
  return "key sequence of at most " + std::to_string(keyboard::kMaxKeyBytes) +
         " bytes as the key editor shows it (<CtrlK><CtrlB>, <F1>, \\xHH); empty for none";
}

// The offset counts bytes within the setting's record, except for a key, where it is the command
// code. Keys are handled after the switch.
std::string WhereText(const Setting& s) {
  const std::string byte = "byte " + std::to_string(s.offset);
  switch (s.section) {
    case Section::kOptions:
      return "VX.EXE, " + byte + " of the main configuration record (VXMAIN.CFG keeps a copy)";
    case Section::kEditor:
      return "VXEXTED.CFG, " + byte;
    case Section::kColours:
    case Section::kPalette:
      return "VX.EXE, " + byte + " of the screen record (VXMAIN.CFG keeps a copy)";
    case Section::kKeys:
      break;
  }
  return "VX.EXE, command table, command code " + std::to_string(s.offset) +
         "; VX.HLP names the key";
}

// Pads the field and its colon to 8 columns so that the texts line up: "name:" gets three blanks,
// "prompt:" one. A field may have at most 7 letters, because resize would cut a longer one.
std::string Line(std::string_view field, const std::string& text) {
  std::string line(field);
  line += ":";
  line.resize(8, ' ');
  return line + text + "\n";
}

// For a description only: "(none)" makes an empty value visible, whereas --get prints it empty.
std::string ValueText(const Setting& s, const Value& v) {
  std::string text = FormatValue(s, v);
  if (s.kind == Kind::kAttribute)
    text += " (" + AttributeColours(static_cast<uint8_t>(v.number)) + ")";
  return text.empty() ? "(none)" : text;
}

}  // namespace

int ListSettings(std::string_view prefix, std::ostream& out, std::ostream& err) {
  const std::vector<const Setting*> found = WithPrefix(prefix);
  if (found.empty()) {
    PrintError(err, "--list", 1, UnknownPrefixSentence(prefix));
    return 1;
  }
  std::string text;
  for (const Setting* s : found) (text += s->name) += "\n";
  return PrintOutput(out, err, text);
}

// Works in two passes: every item is looked up before anything is loaded, so all unknown names are
// reported in one run, and a single one is enough to keep any value from being printed.
int GetSettings(ReaderSettings& reader, const std::vector<std::string>& items, std::ostream& out,
                std::ostream& err) {
  std::vector<const Setting*> settings;
  // A setting named twice, or by name and again through its prefix, is printed once, at the place
  // of its first mention.
  std::set<const Setting*> seen;
  bool failed = false;
  int number = 0;
  for (const std::string& item : items) {
    // Counted from 1, so that a refusal points at the item as typed.
    ++number;
    std::vector<const Setting*> these;
    if (item.ends_with('.')) {
      these = WithPrefix(item);
      if (these.empty()) {
        PrintError(err, "--get", number, UnknownPrefixSentence(item));
        failed = true;
      }
    } else if (const Setting* s = FindSetting(item)) {
      these.push_back(s);
    } else {
      PrintError(err, "--get", number, UnknownSettingSentence(item));
      failed = true;
    }
    for (const Setting* s : these)
      if (seen.insert(s).second) settings.push_back(s);
  }
  if (failed) return 1;
  if (!LoadFor(reader, settings, "--get", err)) return 1;
  // A script that asks for one value wants the value alone, as it always had it.
  const bool bare = items.size() == 1 && !items.front().ends_with('.');
  std::string text;
  for (const Setting* s : settings) {
    const std::string value = FormatValue(*s, reader.Get(*s));
    text += (bare ? value : AssignmentLine(s->name, value)) + "\n";
  }
  return PrintOutput(out, err, text);
}

std::string DescriptionText(const Setting& s) {
  std::string text = Line("name", std::string(s.name));
  // Any blanks and colon around the screen's label come off, as Line sets its own colon after the
  // field.
  if (!s.label.empty()) text += Line("label", std::string(platform::Trim(s.label, " :")));
  if (!s.prompt.empty()) text += Line("prompt", std::string(s.prompt));
  text += Line("type", TypeText(s));
  return text + Line("where", WhereText(s));
}

int DescribeSetting(ReaderSettings& reader, std::string_view name, std::ostream& out,
                    std::ostream& err) {
  const Setting* s = FindSetting(name);
  if (!s) {
    PrintError(err, "--describe", 1, UnknownSettingSentence(name));
    return 1;
  }
  // What it takes is worth showing even when the reader cannot be read.
  if (PrintOutput(out, err, DescriptionText(*s)) != 0) return 1;
  // A failed load returns 1 even though the description has already been written.
  if (!LoadFor(reader, {s}, "--describe", err)) return 1;
  return PrintOutput(out, err, Line("value", ValueText(*s, reader.Get(*s))));
}

// The text reached its reader: a full disk or a closed pipe is a failure, never a quiet
// exit 0. errno is read right after the write that failed, before anything else can set it.
int PrintOutput(std::ostream& out, std::ostream& err, const std::string& text) {
  // Library calls do not clear errno when they succeed, so an old value would otherwise be printed
  // as the cause.
  errno = 0;
  out << text;
  // Without the flush, text could sit in the buffer and its failure would show only after 0 was
  // returned.
  out.flush();
  if (out) return 0;
  const int cause = errno;
  err << "Error writing standard output" << (cause ? std::string(": ") + std::strerror(cause) : "")
      << "\n";
  return 1;
}

}  // namespace vxq::cli
