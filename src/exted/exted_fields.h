#pragma once
// The fields of the external editor setup in the order the screen builds them (the ID is
// the index): where each stands, what it edits, and the rules between the swap settings.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "exted/exted_record.h"

namespace vxq::exted {

enum class ExtedKind { kYesNo, kText, kNumber };

struct ExtedField {
  int label_row, label_col;
  std::string_view label;
  int col;
  ExtedKind kind;
  size_t offset;
  int help;
  std::string_view prompt;
};

inline constexpr int kNumberMin = 0;
inline constexpr int kNumberMax = 600;

enum : int { kEdSpecId = 1, kSwappingId = 8, kSmartSwapId = 9, kEmsSwapId = 10 };

// The swap fields share the help topics of the matching options fields.
inline constexpr ExtedField kExtedFields[] = {
    {2, 2, "Use 2 file names :", 21, ExtedKind::kYesNo, kTwoNamesOffset, 201,
     "Does your editor accept 2 file names on the command line?"},
    {3, 2, "Ed. spec :", 13, ExtedKind::kText, kEdSpecOffset, 202,
     "Enter the full file spec (including extension) for your editor"},
    {4, 2, "Refer    :", 13, ExtedKind::kText, kReferOffset, 203,
     "File spec to use for referenced message when replying and using 2 file names"},
    {5, 2, "Message  :", 13, ExtedKind::kText, kMessageOffset, 204,
     "File spec for the message that YOU write"},
    {6, 2, "Options  :", 13, ExtedKind::kText, kOptionsOffset, 205,
     "Command line options to add for your editor (if any)"},
    {7, 2, "Address first    :", 21, ExtedKind::kYesNo, kAddressFirstOffset, 206,
     "Complete address information before invoking editor?"},
    {8, 2, "RAM to make free in shell swap  :", 36, ExtedKind::kNumber, kRamToFreeOffset, 92,
     "Enter amount (in K bytes) to make free in O/S shell for editor"},
    {9, 2, "Min. RAM free before smart swap :", 36, ExtedKind::kNumber, kMinRamFreeOffset, 91,
     "Enter amount (in K bytes) before smart shell swap"},
    {10, 2, "Swapping shell   :", 21, ExtedKind::kYesNo, kSwappingOffset, 89,
     "Allow VX to swap RAM for O/S shell for editor?"},
    {11, 2, "Smart swap shell :", 21, ExtedKind::kYesNo, kSmartSwapOffset, 90,
     "Swap only if RAM available is less than Min. RAM free?"},
    {12, 2, "Use EMS for swap :", 21, ExtedKind::kYesNo, kEmsSwapOffset, 93,
     "Try to use EMS for O/S shell for editor?"},
};

struct ExtedRuleEffect {
  int field;
  bool on;
};

// The yes/no fields the rule of field id sets when it is left, given the record.
std::vector<ExtedRuleEffect> ExtedRuleEffects(int id, const ExtedRecord& rec);

}  // namespace vxq::exted
