#pragma once
// The settings file: one "name = value" a line, "#" comments and blank lines ignored.

#include <string>
#include <string_view>
#include <vector>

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

struct Diagnostic {
  Origin origin;
  std::string sentence;
};

// "FILE:LINE: sentence".
std::string FormatDiagnostic(const Diagnostic& d);

struct ParsedText {
  std::vector<Assignment> assignments;
  std::vector<Diagnostic> errors;
};

// "name = value" as the export writes it; "name =" for an empty value, so that no line
// ends in a blank.
std::string AssignmentLine(std::string_view name, std::string_view value);

// Splits the text into assignments; a line that is none is an error of its own.
ParsedText ParseSettingsText(std::string_view text, const std::string& file);
// One "NAME=VALUE" argument; origin names it.
ParsedText ParseAssignment(std::string_view text, const Origin& origin);

}  // namespace vxq::cli
