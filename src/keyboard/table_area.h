#pragma once
// The keyboard installation area of the open target: reading the command table out of it
// and writing a rebuilt one back, for the keyboard installation and for programs without
// its screens alike.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "keyboard/command_table.h"
#include "keyboard/target_file.h"

namespace vxq::keyboard {

struct TableArea {
  uint32_t table_pos = 0;  // file offset of the first table byte
  int len = 0;             // table bytes the area holds
  TableBuffer buffer{};
};

// Finds the area and reads its table. Not finding it, or a length beyond the area, is a
// failure of the target's run (nullopt); show_length gets the length line of the second
// before the failure is reported.
std::optional<TableArea> ReadTableArea(TargetFile& target,
                                       const std::function<void(const std::string&)>& show_length);

// Lays the encoded table into edit (a patched copy of the target), with the check that the
// area's text still stands in front of it; the table as laid, or nullopt (edit untouched)
// when it does not fit. Lets other changes to the same file go into the same write.
std::optional<TableBuffer> PutTable(const TableArea& area, const CommandRecords& records,
                                    platform::FileEdit& edit);

enum class TableWrite { kWritten, kTooLarge, kFailed };

// Encodes the records into the area and writes them, as one safe write of a patched copy
// of the file that was read, with the area's text still in front of the table. A table
// that does not fit writes nothing (kTooLarge); a write that fails (the file changed
// underneath among them) writes nothing and is a failure of the target's run (kFailed).
TableWrite WriteTableArea(TargetFile& target, TableArea& area, const CommandRecords& records,
                          platform::WriteSession& session);

}  // namespace vxq::keyboard
