#pragma once
// The command key table of the target executable and the per-command records the
// editors work on: one record per code, each with a primary and a secondary key slot.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/command_names.h"

namespace vxq::keyboard {

inline constexpr char kKeyboardAreaId[] = "KEYBOARD INSTALL_1.06 AREA";
inline constexpr int kTableMax = 2048;         // table bytes the area can hold
inline constexpr size_t kAreaReadSize = 2050;  // Len and the 2048 table bytes
inline constexpr size_t kMaxKeyBytes = 6;
inline constexpr size_t kNameMax = 26;
inline constexpr int kLastWrittenCode = 252;  // 253 and 254 never go back into the table

struct KeySlot {
  bool changed = false;
  bool conflict = false;
  std::string sequence;  // raw key bytes, at most six
  uint8_t first_col = 0;
  uint8_t last_col = 0;
  bool operator==(const KeySlot&) const = default;
};

struct CommandRecord {
  std::string name;
  KeySlot primary;
  KeySlot secondary;
  bool operator==(const CommandRecord&) const = default;
};

using CommandRecords = std::array<CommandRecord, kCommandCount>;
// The 2048 table bytes and one zero, so a walk always meets a zero length byte.
using TableBuffer = std::array<uint8_t, kTableMax + 1>;

// Names from the name table, flags clear, sequences empty, columns 31-52 and 57-79.
void InitRecords(CommandRecords& records);

// An entry of the table that no slot holds: a table rebuilt from the slots loses it.
struct DroppedEntry {
  int code = 0;
  std::string sequence;
  std::string warning;  // the warning DecodeTable gave for it
};

// Fills the slots from the table bytes; returns the warnings, in order, for entries that
// had to be dropped, and the entries themselves in dropped when it is given.
std::vector<std::string> DecodeTable(const TableBuffer& table, CommandRecords& records,
                                     std::vector<DroppedEntry>* dropped = nullptr);

// The rebuilt table: entries in code order (primary before secondary), codes 0 to 252,
// then four zero bytes. Its size is the table's used size.
std::vector<uint8_t> EncodeTable(const CommandRecords& records);

// The rebuilt table laid into the buffer, zero-filled; nullopt when its used size exceeds
// len, so a table that does not fit is never cut or written past the area.
std::optional<TableBuffer> EncodeForArea(const CommandRecords& records, int len);

}  // namespace vxq::keyboard
