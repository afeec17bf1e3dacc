/*
 * Fills the default record by walking the field table and writing its rows through the same
 * accessors that later serve the record. Bytes no row writes stay zero, reserved ranges among
 * them. The group functions load and store their whole word through the 16-bit accessors.
 */
#include "areas/main_record.h"

#include <algorithm>

#include "areas/main_record_fields.h"
#include "platform/little_endian.h"

namespace vxq::areas {

MainRecord BuiltInMainRecord() {
  MainRecord r{};
  for (const MainField& f : kMainFields) {
    switch (f.type) {
      case FieldType::kReserved:
      // The word at 688 starts as 0x0FFF, so groups 0 to 5 read 2 and group 6 reads 0, as their
      // own rows say.
      case FieldType::kGroup:  // the word row carries the groups' bits
        break;
      case FieldType::kYesNo:
      case FieldType::kChoice:
        r[f.offset] = static_cast<uint8_t>(f.initial);
        break;
      case FieldType::kInt16:
      case FieldType::kGroupWord:
        WriteInt16(r, f.offset, static_cast<int16_t>(f.initial));
        break;
      case FieldType::kInt32:
        WriteInt32(r, f.offset, f.initial);
        break;
      case FieldType::kString:
        // The width counts the length byte, so a 65-byte field takes 64 characters.
        WriteString(r, f.offset, static_cast<size_t>(f.width - 1), f.text);
        break;
    }
  }
  return r;
}

int16_t ReadInt16(std::span<const uint8_t> r, size_t offset) {
  return static_cast<int16_t>(platform::LoadLe16(r, offset));
}

void WriteInt16(std::span<uint8_t> r, size_t offset, int16_t v) {
  platform::StoreLe16(r, offset, static_cast<uint16_t>(v));
}

int32_t ReadInt32(std::span<const uint8_t> r, size_t offset) {
  return static_cast<int32_t>(platform::LoadLe32(r, offset));
}

void WriteInt32(std::span<uint8_t> r, size_t offset, int32_t v) {
  platform::StoreLe32(r, offset, static_cast<uint32_t>(v));
}

int ReadGroup(std::span<const uint8_t> r, size_t word_offset, int group) {
  auto word = static_cast<uint16_t>(ReadInt16(r, word_offset));
  bool low = (word >> (2 * group)) & 1;
  bool high = (word >> (2 * group + 1)) & 1;
  if (low && high) return 2;
  return low ? 1 : 0;
}

void WriteGroup(std::span<uint8_t> r, size_t word_offset, int group, int value) {
  auto word = static_cast<uint16_t>(ReadInt16(r, word_offset));
  // Setting group 2 to 1 in 0x0FFF clears mask 0x0030 and adds 0x0010, giving 0x0FDF.
  auto mask = static_cast<uint16_t>(3u << (2 * group));
  uint16_t bits = value == 0 ? 0 : value == 1 ? 1 : 3;
  word = static_cast<uint16_t>((word & ~mask) | (bits << (2 * group)));
  WriteInt16(r, word_offset, static_cast<int16_t>(word));
}

std::string ReadString(std::span<const uint8_t> r, size_t offset) {
  size_t len = r[offset];
  std::string s;
  // The bound is the end of r, not of the field: length 255 at offset 806 of 842 bytes yields 35
  // characters.
  for (size_t i = 0; i < len && offset + 1 + i < r.size(); ++i)
    s.push_back(static_cast<char>(r[offset + 1 + i]));
  return s;
}

void WriteString(std::span<uint8_t> r, size_t offset, size_t max_chars, std::string_view text) {
  // The offset must lie inside r, or the unsigned subtraction wraps; max_chars must not exceed
  // 255, the most a length byte holds.
  size_t len = std::min({text.size(), max_chars, r.size() - offset - 1});
  r[offset] = static_cast<uint8_t>(len);
  std::copy_n(text.begin(), len, r.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

}  // namespace vxq::areas
