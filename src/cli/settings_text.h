#pragma once
// The settings file: one "name = value" a line, "#" comments and blank lines ignored.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plain_text.h"

namespace vxq::cli {

// Where a value came from: a file and its line, or the command line and the argument's
// number among the assignments.
struct Origin {
  std::string file;
  int line = 0;
};

// The file name of the assignments given with --set; their line is the argument's number.
inline constexpr char kSetOrigin[] = "--set";

struct Assignment {
  std::string name;
  std::string value;
  Origin origin;
};

// A refusal of no single line of an input: the sentence is the command's whole answer.
inline platform::Refusal Refused(std::string sentence) { return {0, std::move(sentence)}; }

// "FILE:LINE: reason": what the input called file refused at a line (for --set, the
// argument's number).
std::string FormatRefusal(const std::string& file, const platform::Refusal& r);

// Each line of text as a line of out, shown as glyphs: sentences name files and values from
// outside.
void PrintLines(std::ostream& out, std::string_view text);

struct ParsedText {
  std::string file;  // the assignments' origin, which the errors are the lines of
  std::vector<Assignment> assignments;
  std::vector<platform::Refusal> errors;
};

// "name = value" as the export writes it; "name =" for an empty value, so that no line
// ends in a blank.
std::string AssignmentLine(std::string_view name, std::string_view value);

// Splits the text into assignments; a line that is none is an error of its own.
ParsedText ParseSettingsText(std::string_view text, const std::string& file);
// One "NAME=VALUE" argument; origin names it.
ParsedText ParseAssignment(std::string_view text, const Origin& origin);

}  // namespace vxq::cli
