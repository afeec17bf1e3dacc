/*
 * Holds the options page as constant tables, so adding or moving an option is mainly a change of
 * data. Headings and fields lie in separate tables but share one row numbering, and each field's
 * kind decides which stepping rule and texts apply to it. Code that needs one particular field
 * looks it up by label through OptionFieldId and uses the result as an index into kOptionFields.
 * Inserting an entry shifts the IDs of all entries behind it, so an ID should come from the lookup
 * and not be written as a number.
 */
#pragma once
// The fields of the options screen in the order they are built (the ID is the index):
// page row, the label that binds it to its place in the main configuration record, how
// it is edited, and its status-line prompt. Offsets, widths and ranges come from the
// record's own field table.

#include <array>
#include <string_view>

namespace vxq::options {

// The kind carries the editing rule, so fields of one kind behave alike. The three-way kinds share
// the same cycle and differ only in their third text. A new kind with a list of texts also needs a
// case in ChoicesOf; without one it falls to the default there and gets an empty list, with no
// error to point at it.
enum class OptionKind {
  kPath,  // text of 64, 32 shown
  kText12,
  kText3,
  kText20,
  kYesNo,
  kNumber99,
  kNumber999,
  kNumber9999,
  kNoYesAsk,  // three-way group shown as No/Yes/Ask
  kNoYesAll,  // three-way group shown as No/Yes/All
  // The two sort kinds store values from 1, while the printer port starts at 0. A stored 0 is
  // therefore "LPT1" for the port but has no text for a sort order.
  kConferenceSort,
  kThreadSort,
  kPrinterPort,
};

// The entries are built by position, so the order of these members must match the table's columns.
// The string views point at literals, which live as long as the program.
struct OptionField {
  // Rows have gaps where headings stand, so a row is not an ID: row 3 is ID 0, row 40 is ID 37,
  // but row 44 is ID 38.
  int row;
  // Serves as the lookup key as well as a text, so rewording one breaks each lookup that still
  // uses the old wording. kQuotePrefixLabel must stay equal to its entry in the table.
  std::string_view label;
  OptionKind kind;
  // Should agree with the kind: the list kinds name <+>, <-> and <Space> because they step both
  // ways, while the three-way kinds name only <Space>, since either direction moves them the same
  // way.
  std::string_view prompt;
};

// Has no kind or ID, because a heading takes no input; it only occupies a row.
struct Heading {
  int row;
  std::string_view text;
};

// Equals the row of the last heading, "End of Options", so a longer page needs both changed
// together.
inline constexpr int kPageRows = 97;
inline constexpr int kLabelColumn = 2;
// From column 2 to this one there is room for 33 characters. The longest label, "Min. RAM free
// before smart swap", has 31 and ends in column 32. A path showing 32 characters from here ends in
// column 66.
inline constexpr int kFieldColumn = 35;
// The quote prefix keeps its blanks: they are part of what the reader writes.
inline constexpr std::string_view kQuotePrefixLabel = "Quote prefix";

// No row here may also appear in kOptionFields. Each heading between two groups has a free row on
// both sides: fields end at 40, the heading stands at 42, and the next field is at 44.
inline constexpr auto kHeadings = std::to_array<Heading>({
    {1, "General Configuration Options"},
    {42, "Display Configuration Options"},
    {57, "General Editing Options"},
    {71, "External Files Editing Options"},
    {87, "Operating System Shell Options"},
    {97, "End of Options"},
});

using K = OptionKind;
// clang-format off
inline constexpr auto kOptionFields = std::to_array<OptionField>({
    {3, "Support path", K::kPath, "Enter Drive:Path to support files - VX.EXE, VX.HLP, VX.MAC, etc."},
    {4, "Work path", K::kPath, "Enter Drive:Path to use for mail packets"},
    {5, "Folder path / name", K::kPath, "Enter Drive:Path to use for mail folders"},
    {6, "Upload directory", K::kPath, "Enter Drive:Path for your UPLOAD directory"},
    {7, "Download directory", K::kPath, "Enter Drive:Path for your DOWNLOAD directory"},
    {8, "Mail packet search spec", K::kText12, "Enter the search spec for mail packets"},
    {9, "Decompression program filespec", K::kPath, "Enter the Drive:Path and full filename for your decompression program"},
    {10, "Compression program filespec", K::kPath, "Enter the Drive:Path and full filename for your compression program"},
    {11, "Include VXKs in saved QWKs", K::kNoYesAsk, "Press <Space> to select"},
    {12, "Include REPs in saved QWKs", K::kNoYesAsk, "Press <Space> to select"},
    {13, "Auto save QWK packet", K::kNoYesAsk, "Press <Space> to select"},
    {14, "Auto save replies", K::kNoYesAsk, "Press <Space> to select"},
    {15, "Auto import replies", K::kNoYesAsk, "Press <Space> to select"},
    {16, "Delete QWK packet", K::kNoYesAsk, "Press <Space> to select"},
    {17, "Clean work area", K::kNoYesAsk, "Press <Space> to select"},
    {18, "Re-read messages", K::kNoYesAsk, "Press <Space> to select"},
    {19, "Beep on personal", K::kNoYesAll, "Press <Space> to select"},
    {20, "Conference sort order", K::kConferenceSort, "Press <+>, <->, or <Space> to select"},
    {21, "Thread sort order", K::kThreadSort, "Press <+>, <->, or <Space> to select"},
    {22, "Use tag lines", K::kYesNo, "Use tag lines in messages you write?"},
    {23, "Printer config file", K::kPath, "Enter printer configuration file name"},
    {24, "Printer output file", K::kPath, "Enter default printer output file name"},
    {25, "Printer port", K::kPrinterPort, "Press <+>, <->, or <Space> to select"},
    {26, "Force print to file", K::kYesNo, "Allow printing only to a disk file?"},
    {27, "Run auto macros", K::kYesNo, "Enable VX's Auto-Macros?"},
    {28, "Column block mode", K::kYesNo, "Default to column mode blocking?"},
    {29, "Use EMS for overlays", K::kYesNo, "Attempt to use EMS for overlay buffer?"},
    {30, "RAM buff size (no EMS)", K::kNumber999, "Enter size of low RAM buffer when EMS is not used"},
    {31, "RAM buff size (EMS)", K::kNumber999, "Enter size of low RAM buffer when EMS is used"},
    {32, "Emulate Enhanced Kbd.", K::kYesNo, "Allow use / emulation of enhanced keyboard?"},
    {33, "Copy message", K::kYesNo, "Default to copy message when replying?"},
    {34, "Quote prefix", K::kText20, "Enter default quote prefix"},
    {35, "Use Auto routing", K::kYesNo, "Default for PCRelay auto routing?"},
    {36, "Use external editor", K::kYesNo, "Default for use of external editor?"},
    {37, "Display log screens", K::kYesNo, "Display welcome and goodbye screens automatically?"},
    {38, "Mouse horizontal resolution", K::kNumber999, "Increase to slow mouse, decrease speed up"},
    {39, "Mouse vertical resolution", K::kNumber999, "Increase to slow mouse, decrease speed up"},
    {40, "Mouse menu multiplier", K::kNumber999, "Increase to slow mouse, decrease speed up"},
    {44, "Use custom fonts (EGA/VGA)", K::kYesNo, "Allow use of VX's custom fonts?"},
    {45, "Disable snow check (CGA)", K::kYesNo, "Disable \"snow\" checking?"},
    {46, "43 / 50 line mode (EGA / VGA)", K::kYesNo, "Use 43 / 50 line mode with EGA /VGA?"},
    {47, "Force window zoom", K::kYesNo, "Automatic full screen zoom on all windows?"},
    {48, "Use solid cursor", K::kYesNo, "Use solid cursor?"},
    {49, "Key help in menus", K::kYesNo, "Display keystroke help in menus?"},
    {50, "From field first", K::kYesNo, "From field over To field?"},
    {51, "Use highlighted background", K::kYesNo, "Disable blinking attributes?"},
    {52, "Use custom pallet", K::kYesNo, "Allow use of custom pallet?"},
    {53, "Keep custom fonts on exit", K::kYesNo, "Keep custom fonts when exiting VX?"},
    {54, "Keep no blink on exit", K::kYesNo, "Keep custom blink setting when exiting VX?"},
    {55, "Keep custom pallet on exit", K::kYesNo, "Keep custom color pallet when exiting VX?"},
    {59, "Default insert on", K::kYesNo, "Default to insert mode ON?"},
    {60, "Default indent on", K::kYesNo, "Auto-indent when starting a new line?"},
    {61, "Default word wrap on", K::kYesNo, "Enable word wrap at right margin?"},
    {62, "Default compress wrap on", K::kYesNo, "Compress lines before wrapping?"},
    {63, "Default right justify", K::kYesNo, "Default to right justification ON?"},
    {64, "Fixed tab size", K::kNumber99, "Enter size for fixed tabs"},
    {65, "Fixed tabs", K::kYesNo, "Use fixed tabs rather than smart tabs?"},
    {66, "Display tab line", K::kYesNo, "Display tab line?"},
    {67, "Lines to keep in undo buffer", K::kNumber9999, "Enter number of lines to retain in undo queue"},
    {68, "Left margin", K::kNumber999, "Enter left margin for word wrap"},
    {69, "Right margin", K::kNumber999, "Enter right margin for word wrap"},
    {73, "Default extension", K::kText3, "Enter default file extension"},
    {74, "Top print margin", K::kNumber99, "Enter length of top margin for printing"},
    {75, "Bottom print margin", K::kNumber99, "Enter length of bottom margin for printing"},
    {76, "Page length", K::kNumber999, "Enter length of page for printing"},
    {77, "Expand tabs", K::kYesNo, "Expand tabs when displaying files?"},
    {78, "Compress tabs", K::kYesNo, "Compressed spaces to tabs on file writes?"},
    {79, "Format printed documents", K::kYesNo, "Format printed documents?"},
    {80, "Strip hi bit", K::kYesNo, "Strip high bits when displaying files?"},
    {81, "Display page breaks", K::kYesNo, "Display page breaks?"},
    {82, "Display kW text attributes", K::kYesNo, "Display attributes saved to file?"},
    {83, "Make backup files", K::kYesNo, "Make backup files when saving?"},
    {84, "Use kW place markers", K::kYesNo, "Save place in edited files?"},
    {85, "Update place markers only", K::kYesNo, "Save place in edited files only if a kW place marker found?"},
    {89, "Allow disk shell swap", K::kYesNo, "Allow swapping of RAM when using OS shell?"},
    {90, "Enable smart shell swapping", K::kYesNo, "Use smart swapping to determine if disk swap is needed?"},
    {91, "Min. RAM free before smart swap", K::kNumber999, "Enter minimum free ram before smart swap"},
    {92, "Maximum RAM to free", K::kNumber999, "Enter amount of RAM to free in a swap"},
    {93, "Use EMS for swap if possible", K::kYesNo, "Use EMS for swapping if possible?"},
    {94, "Disk swap path / file name", K::kPath, "Enter path and name for swap files"},
});
// clang-format on

// The field's ID (its index in the table) from its label; -1 for no such field.
constexpr int OptionFieldId(std::string_view label) {
  // Compares whole labels with case and blanks counted, and the first match wins, so labels must
  // stay unique. "Quote prefix" gives 31. Being constexpr, a lookup of a fixed label can be
  // settled at compile time.
  for (size_t id = 0; id < kOptionFields.size(); ++id)
    if (kOptionFields[id].label == label) return static_cast<int>(id);
  // Callers must test for this before indexing, since a cast to size_t would turn it into a huge
  // index.
  return -1;
}

}  // namespace vxq::options
