#include "cli/settings_text.h"

#include "areas/visible_text.h"
#include "platform/plain_text.h"
#include "platform/text.h"

namespace vxq::cli {

namespace {

// Settings files are typed by hand, so a tab is a blank as much as a space is.
constexpr std::string_view kBlanks = platform::kSpacesAndTabs;

void TakeLine(std::string_view line, const Origin& origin, ParsedText& out) {
  const size_t eq = line.find('=');
  const std::string_view name = platform::Trim(line.substr(0, eq), kBlanks);
  if (eq == std::string_view::npos || name.empty()) {
    // Quoted, so that a stray blank or a lost = is seen in what was typed.
    const char* what = origin.file == kSetOrigin ? "argument '" : "line '";
    out.errors.push_back(
        {origin.line, what + std::string(line) + "' refused: a setting is written NAME = VALUE"});
    return;
  }
  out.assignments.push_back(
      {std::string(name), std::string(platform::Trim(line.substr(eq + 1), kBlanks)), origin});
}

}  // namespace

std::string FormatRefusal(const std::string& file, const platform::Refusal& r) {
  // Names and values come from outside: shown as glyphs, never as control bytes.
  return areas::VisibleText(file) + ":" + std::to_string(r.line) + ": " +
         areas::VisibleText(r.reason);
}

void PrintLines(std::ostream& out, std::string_view text) {
  for (std::string_view line : platform::SplitLines(text))
    out << areas::VisibleText(std::string(line)) << "\n";
}

std::string AssignmentLine(std::string_view name, std::string_view value) {
  std::string line(name);
  line += " =";
  if (!value.empty()) line += " " + std::string(value);
  return line;
}

ParsedText ParseSettingsText(std::string_view text, const std::string& file) {
  ParsedText out;
  out.file = file;
  int number = 0;
  // Editors on some systems start UTF-8 text with a byte order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (std::string_view line : platform::SplitLines(text, platform::CarriageReturns::kDrop)) {
    ++number;
    line = platform::Trim(line, kBlanks);
    if (line.empty() || line.front() == '#') continue;
    TakeLine(line, {file, number}, out);
  }
  return out;
}

ParsedText ParseAssignment(std::string_view text, const Origin& origin) {
  ParsedText out;
  out.file = origin.file;
  TakeLine(platform::Trim(text, kBlanks), origin, out);
  return out;
}

}  // namespace vxq::cli
