#pragma once
// The keyboard part of a synthetic reader directory: a command table of our own making
// for VX.EXE, and a VX.HLP with key fields at the positions its data file lists.

#include <cstdint>
#include <string>
#include <vector>

#include "keyboard/command_table.h"

namespace vxq::demo {

struct KeyAssignment {
  uint8_t code;
  std::string primary;    // raw key bytes; empty: none
  std::string secondary;  // raw key bytes; empty: none
};

// A primary sequence for every listed command and a secondary for many, plus entries for
// the unlisted codes 220, 253 and 254. No two sequences of different commands clash.
std::vector<KeyAssignment> DemoKeyAssignments();

// The records a keyboard run decodes from the table of the assignments.
keyboard::CommandRecords DecodedRecords(const std::vector<KeyAssignment>& assignments);

// Table entries (n, bytes, code, 0) for the assignments; the entries for 253 and 254 come
// first, so a write-back visibly reorders and drops them.
std::vector<uint8_t> CommandTableBytes(const std::vector<KeyAssignment>& assignments);

// Where the demo help file's function-key page starts.
inline constexpr uint32_t kFunctionKeyPage = 95707;

// The reference positions of the demo help file, by code and slot (0 primary, 1 secondary).
struct HelpLayout {
  std::vector<std::vector<uint32_t>> positions[2];          // indexed by code 0..253
  uint32_t FunctionKeyPosition(int block, int key) const {  // block 0..3, key 1..12
    return kFunctionKeyPage + 556u * static_cast<uint32_t>(block) +
           41u * static_cast<uint32_t>(key - 1);
  }
  size_t size = 0;  // bytes in the help file
  size_t positions_total = 0;
};
HelpLayout DemoHelpLayout();

// The help file whose fields show the assignments, and the text of its data file.
std::vector<uint8_t> BuildReaderHelpFile(const std::vector<KeyAssignment>& assignments);
std::string HelpReferencesText();

// VX.HLP and VX.HLP.REF for the demo assignments in dir.
void WriteKeyboardHelpFiles(const std::string& dir);

struct ExeSpec;
// The demo command table into the executable's ExeSpec, and the help files into dir.
void AddKeyboardDemo(ExeSpec& spec, const std::string& dir);

}  // namespace vxq::demo
