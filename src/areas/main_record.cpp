#include "areas/main_record.h"

#include <algorithm>

#include "areas/main_record_fields.h"

namespace vxq::areas {

MainRecord BuiltInMainRecord() {
  MainRecord r{};
  for (const MainField& f : kMainFields) {
    switch (f.type) {
      case FieldType::kReserved:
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
        WriteString(r, f.offset, static_cast<size_t>(f.width - 1), f.text);
        break;
    }
  }
  return r;
}

int16_t ReadInt16(std::span<const uint8_t> r, size_t offset) {
  return static_cast<int16_t>(r[offset] | (r[offset + 1] << 8));
}

void WriteInt16(std::span<uint8_t> r, size_t offset, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  r[offset] = static_cast<uint8_t>(u & 0xFF);
  r[offset + 1] = static_cast<uint8_t>(u >> 8);
}

int32_t ReadInt32(std::span<const uint8_t> r, size_t offset) {
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | r[offset + static_cast<size_t>(i)];
  return static_cast<int32_t>(u);
}

void WriteInt32(std::span<uint8_t> r, size_t offset, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (size_t i = 0; i < 4; ++i) r[offset + i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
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
  auto mask = static_cast<uint16_t>(3u << (2 * group));
  uint16_t bits = value == 0 ? 0 : value == 1 ? 1 : 3;
  word = static_cast<uint16_t>((word & ~mask) | (bits << (2 * group)));
  WriteInt16(r, word_offset, static_cast<int16_t>(word));
}

std::string ReadString(std::span<const uint8_t> r, size_t offset) {
  size_t len = r[offset];
  std::string s;
  for (size_t i = 0; i < len && offset + 1 + i < r.size(); ++i)
    s.push_back(static_cast<char>(r[offset + 1 + i]));
  return s;
}

void WriteString(std::span<uint8_t> r, size_t offset, size_t max_chars, std::string_view text) {
  size_t len = std::min({text.size(), max_chars, r.size() - offset - 1});
  r[offset] = static_cast<uint8_t>(len);
  std::copy_n(text.begin(), len, r.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

}  // namespace vxq::areas
