/*
 * Locates the command table behind an identifying text in the target, checks its stored length,
 * and puts a rebuilt table back in the same place. ReadTableArea comes first, because both write
 * paths rely on the position and length it leaves in TableArea. PutTable only lays the change into
 * an edit, while WriteTableArea also commits that edit through the target.
 */
#include "keyboard/table_area.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/little_endian.h"

namespace vxq::keyboard {

std::optional<TableArea> ReadTableArea(TargetFile& target,
                                       const std::function<void(const std::string&)>& show_length) {
  std::array<uint8_t, kAreaReadSize> raw{};
  const uint32_t start = target.Search(std::string_view(kKeyboardAreaId), raw.data(), raw.size());
  if (start == 0) {
    target.Fail("Unable to locate keyboard installation area");
    return std::nullopt;
  }
  TableArea area;
  // The stored length is a signed 16-bit value: bytes FF FF give -1, not 65535.
  area.len = static_cast<int16_t>(platform::LoadLe16(raw, 0));
  // A negative length would pass the size test and then ask for a huge write.
  if (area.len > kTableMax || area.len < 0) {
    if (show_length)
      show_length("TR^.Len = " + std::to_string(area.len) + " max is " + std::to_string(kTableMax));
    target.Fail("Command list is too large. VX.EXE may be corrupted.");
    return std::nullopt;
  }
  // Copies kTableMax bytes whatever len says, skipping the two length bytes; the zero after them
  // ends even a full table.
  std::memcpy(area.buffer.data(), raw.data() + 2, kTableMax);
  area.buffer[kTableMax] = 0;
  // The search returns the offset of the length word, so a start of 1000 puts the table at 1002.
  area.table_pos = start + 2;
  return area;
}

TableWrite WriteTableArea(TargetFile& target, TableArea& area, const CommandRecords& records,
                          platform::WriteSession& session) {
  platform::FileEdit edit = platform::FileEdit::OfOldFile();
  std::optional<TableBuffer> table = PutTable(area, records, edit);
  if (!table) return TableWrite::kTooLarge;
  if (int rc = target.Replace(edit, session)) {
    target.Fail(
        FatalFileMessage("Error writing to keyboard installation area", rc, target.FullPath()));
    return TableWrite::kFailed;
  }
  // Updated only after a successful write, so a failed one leaves the old table in area.
  area.buffer = *table;
  return TableWrite::kWritten;
}

std::optional<TableBuffer> PutTable(const TableArea& area, const CommandRecords& records,
                                    platform::FileEdit& edit) {
  std::optional<TableBuffer> table = EncodeForArea(records, area.len);
  if (!table) return std::nullopt;
  const std::string_view id(kKeyboardAreaId);
  // The text ends right before the length word: with table_pos 1002 and a 20-character text, it is
  // expected at 980.
  edit.Put(area.table_pos, {table->begin(), table->begin() + area.len})
      .Expect(int64_t{area.table_pos} - 2 - static_cast<int64_t>(id.size()), {id.begin(), id.end()})
      .Part("keys");
  return table;
}

}  // namespace vxq::keyboard
