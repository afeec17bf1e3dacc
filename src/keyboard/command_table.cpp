/*
 * Converts between the raw bytes of the key table and one record per command. InitRecords must run
 * before DecodeTable, which fills the first slot still empty and so treats an old sequence as
 * taken. EncodeTable writes the records back in code order, and EncodeForArea adds the size limit
 * and the zero fill.
 */
#include "keyboard/command_table.h"

#include <algorithm>

namespace vxq::keyboard {

void InitRecords(CommandRecords& records) {
  for (int code = 0; code < kCommandCount; ++code) {
    // Code 125, "Bulk write to default folder", has 28 characters and is stored as "Bulk write to
    // default fold".
    CommandRecord& r = records[static_cast<size_t>(code)];
    // A record holds 26 characters; the one longer name is cut like any other would be.
    r.name = std::string(CommandName(code).substr(0, kNameMax));
    r.primary = KeySlot{false, false, {}, 31, 52};
    r.secondary = KeySlot{false, false, {}, 57, 79};
  }
}

std::vector<std::string> DecodeTable(const TableBuffer& table, CommandRecords& records,
                                     std::vector<DroppedEntry>* dropped) {
  std::vector<std::string> warnings;
  size_t at = 0;
  for (;;) {
    const size_t n = table[at];
    // An entry takes n + 3 bytes: length, keys, code and one more byte. One that ends exactly at
    // 2048 is read, but with at = 2040 a length of 6 would need 2049, so the walk stops there
    // without a warning.
    if (n == 0 || at + n + 3 > static_cast<size_t>(kTableMax)) break;
    const uint8_t code = table[at + n + 1];
    std::string bytes(reinterpret_cast<const char*>(table.data() + at + 1), n);
    at += n + 3;
    if (code < kCommandCount && n <= kMaxKeyBytes) {
      KeySlot* free_slot = records[code].primary.sequence.empty()     ? &records[code].primary
                           : records[code].secondary.sequence.empty() ? &records[code].secondary
                                                                      : nullptr;
      if (free_slot) {
        // Only this path moves bytes away; further down it is still whole for the dropped list.
        free_slot->sequence = std::move(bytes);
        continue;
      }
    }
    if (code >= kCommandCount) {
      // Code 255 has no record to hold it.
      warnings.push_back("Warning: definition for unknown command " + std::to_string(code) +
                         " dropped");
    } else if (n > kMaxKeyBytes) {
      warnings.push_back("Warning: key sequence too long for command " + records[code].name);
    } else {
      warnings.push_back("Warning: more than 2 definitions for command " + records[code].name);
    }
    if (dropped) dropped->push_back({code, std::move(bytes), warnings.back()});
  }
  return warnings;
}

std::vector<uint8_t> EncodeTable(const CommandRecords& records) {
  std::vector<uint8_t> out;
  auto append = [&out](const std::string& seq, int code) {
    if (seq.empty()) return;
    out.push_back(static_cast<uint8_t>(seq.size()));
    out.insert(out.end(), seq.begin(), seq.end());
    out.push_back(static_cast<uint8_t>(code));
    out.push_back(0);
  };
  for (int code = 0; code <= kLastWrittenCode; ++code) {
    append(records[static_cast<size_t>(code)].primary.sequence, code);
    append(records[static_cast<size_t>(code)].secondary.sequence, code);
  }
  // A zero length byte ends the walk in DecodeTable, so records without keys still give a table of
  // four bytes.
  out.insert(out.end(), 4, 0);
  return out;
}

std::optional<TableBuffer> EncodeForArea(const CommandRecords& records, int len) {
  std::vector<uint8_t> table = EncodeTable(records);
  if (len < 0 || table.size() > static_cast<size_t>(len)) return std::nullopt;
  TableBuffer buffer{};
  std::copy(table.begin(), table.end(), buffer.begin());
  return buffer;
}

}  // namespace vxq::keyboard
