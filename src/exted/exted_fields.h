#pragma once
// The fields of the external editor setup in the order the screen builds them (the ID is
// the index): where each stands, the label that names it, what it edits and its prompt.

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "exted/exted_record.h"

namespace vxq::exted {

enum class ExtedKind { kYesNo, kText, kNumber };

struct ExtedField {
  int label_row, label_col;
  std::string_view label;  // without the padding and colon the screen adds
  int col;
  ExtedKind kind;
  size_t offset;
  int help;
  std::string_view prompt;
};

inline constexpr int kNumberMin = 0;
inline constexpr int kNumberMax = 600;

// Checked against the host's files when it is left.
inline constexpr std::string_view kEdSpecLabel = "Ed. spec";

// The swap fields share the help topics of the matching options fields.
inline constexpr ExtedField kExtedFields[] = {
    {2, 2, "Use 2 file names", 21, ExtedKind::kYesNo, kTwoNamesOffset, 201,
     "Does your editor accept 2 file names on the command line?"},
    {3, 2, kEdSpecLabel, 13, ExtedKind::kText, kEdSpecOffset, 202,
     "Enter the full file spec (including extension) for your editor"},
    {4, 2, "Refer", 13, ExtedKind::kText, kReferOffset, 203,
     "File spec to use for referenced message when replying and using 2 file names"},
    {5, 2, "Message", 13, ExtedKind::kText, kMessageOffset, 204,
     "File spec for the message that YOU write"},
    {6, 2, "Options", 13, ExtedKind::kText, kOptionsOffset, 205,
     "Command line options to add for your editor (if any)"},
    {7, 2, "Address first", 21, ExtedKind::kYesNo, kAddressFirstOffset, 206,
     "Complete address information before invoking editor?"},
    {8, 2, "RAM to make free in shell swap", 36, ExtedKind::kNumber, kRamToFreeOffset, 92,
     "Enter amount (in K bytes) to make free in O/S shell for editor"},
    {9, 2, "Min. RAM free before smart swap", 36, ExtedKind::kNumber, kMinRamFreeOffset, 91,
     "Enter amount (in K bytes) before smart shell swap"},
    {10, 2, "Swapping shell", 21, ExtedKind::kYesNo, kSwappingOffset, 89,
     "Allow VX to swap RAM for O/S shell for editor?"},
    {11, 2, "Smart swap shell", 21, ExtedKind::kYesNo, kSmartSwapOffset, 90,
     "Swap only if RAM available is less than Min. RAM free?"},
    {12, 2, "Use EMS for swap", 21, ExtedKind::kYesNo, kEmsSwapOffset, 93,
     "Try to use EMS for O/S shell for editor?"},
};

// Each label, a blank and its colon fit before the blank that precedes the field.
static_assert(std::ranges::all_of(kExtedFields, [](const ExtedField& f) {
  return f.label_col + static_cast<int>(f.label.size()) + 3 <= f.col;
}));

// The label as the screen shows it: blanks up to a colon two columns before the field, so
// the colons of the fields of one column line up.
std::string ShownLabel(const ExtedField& field);

// The ID of the field with that label in fields; -1 for none.
constexpr int ExtedFieldId(std::span<const ExtedField> fields, std::string_view label) {
  for (size_t id = 0; id < fields.size(); ++id)
    if (fields[id].label == label) return static_cast<int>(id);
  return -1;
}

}  // namespace vxq::exted
