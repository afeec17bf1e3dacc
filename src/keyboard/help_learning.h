#pragma once
// The key field positions of a help file learned from the file itself, for a reader
// directory that came with VX.EXE and VX.HLP only. Every key field still shows the key text
// the command table had when the field was last written, so a field whose text belongs to
// one slot of the current table is that slot's field. The file is read in blocks, so its
// size does not decide the memory the learning takes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/command_table.h"
#include "keyboard/help_references.h"

namespace vxq::keyboard {

// Two fields stand side by side when at most this many bytes, none of them a line break,
// lie between them (the shipped file has 7 and 27).
inline constexpr size_t kMaxFieldGap = 32;
// The function-key page: four blocks (plain, Shift, Ctrl, Alt) of twelve lines, F1 to F12.
inline constexpr uint64_t kPageLineStride = 41;
inline constexpr uint64_t kPageBlockStride = 556;
inline constexpr uint64_t kPageSpan = 3 * kPageBlockStride + 11 * kPageLineStride + kFieldSize;
// The untied fields named one by one in the written data file; the rest are counted.
inline constexpr size_t kListedUntied = 100;
inline constexpr size_t kLearnBlock = size_t{1} << 20;

// Scan code of key k (1..12) of block b (0..3) of the function-key page.
uint8_t PageKeyScan(int block, int key);

struct UntiedField {
  uint64_t pos = 0;
  std::string text;    // the field's text as it stands, without 02h, 03h and the FFh bytes
  std::string reason;  // why it was left untied, a short phrase
};

struct LearnedReferences {
  HelpReferences refs;                     // function_keys empty: no function-key page was found
  size_t tied = 0;                         // key fields tied to a slot (the page not counted)
  size_t untied = 0;                       // fields of the key field's shape left untied
  std::optional<uint64_t> page;            // where the function-key page starts
  std::vector<UntiedField> untied_listed;  // the first kListedUntied of them, in file order
  bool Learned() const { return tied > 0 || page.has_value(); }
};

// Fills up to max bytes; 0 at the end of the file, nullopt on a read error.
using HelpReader = std::function<std::optional<size_t>(uint8_t* dest, size_t max)>;

// The learning over a help file read through `read`, against the slots of `records` (the
// table just read from the executable). nullopt when reading failed.
std::optional<LearnedReferences> LearnHelpReferences(const HelpReader& read,
                                                     const CommandRecords& records,
                                                     size_t block = kLearnBlock);
LearnedReferences LearnHelpReferences(std::string_view help, const CommandRecords& records,
                                      size_t block = kLearnBlock);
// nullopt when the file cannot be opened or read.
std::optional<LearnedReferences> LearnHelpFile(const std::string& path,
                                               const CommandRecords& records);

// The data file for what was learned: a comment above each command's runs, the page, and
// the fields left untied with the reason for each.
std::string LearnedReferencesText(const LearnedReferences& learned, const CommandRecords& records,
                                  std::string_view help_name);

}  // namespace vxq::keyboard
