#pragma once
// The main configuration record: 842 bytes of the reader's general options, and the
// accessors every screen uses on it (and on the other records of the same encodings).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "areas/installer.h"
#include "areas/main_record_fields.h"

namespace vxq::areas {

// The fields that other code names one by one.
constexpr size_t kSupportPathOffset = MainFieldOffset("Support path");
constexpr size_t kWorkPathOffset = MainFieldOffset("Work path");
constexpr size_t kAllowDiskSwapOffset = MainFieldOffset("Allow disk shell swap");
constexpr size_t kSmartSwapOffset = MainFieldOffset("Enable smart shell swapping");
constexpr size_t kEmsSwapOffset = MainFieldOffset("Use EMS for swap if possible");
constexpr size_t kMinRamFreeOffset = MainFieldOffset("Min. RAM free before smart swap");
constexpr size_t kMaxRamToFreeOffset = MainFieldOffset("Maximum RAM to free");
constexpr size_t kHighlightedBackgroundOffset = MainFieldOffset("Use highlighted background");
constexpr size_t kCustomPaletteOffset = MainFieldOffset("Use custom pallet");

// The record as the installer holds it before the executable's record replaces it.
MainRecord BuiltInMainRecord();

// Little-endian integers at an offset of any record.
int16_t ReadInt16(std::span<const uint8_t> r, size_t offset);
void WriteInt16(std::span<uint8_t> r, size_t offset, int16_t v);
int32_t ReadInt32(std::span<const uint8_t> r, size_t offset);
void WriteInt32(std::span<uint8_t> r, size_t offset, int32_t v);

// Three-way groups: group k is bit 2k (low) and bit 2k+1 (high) of the 16-bit word.
// Both bits give 2; otherwise the low bit alone decides, so a high bit alone reads 0.
int ReadGroup(std::span<const uint8_t> r, size_t word_offset, int group);
// 0 clears both bits, 1 sets the low bit alone, 2 sets both; no other bit changes.
void WriteGroup(std::span<uint8_t> r, size_t word_offset, int group, int value);

// A string field: length byte, then its characters. A damaged length byte is cut to
// what the record holds.
std::string ReadString(std::span<const uint8_t> r, size_t offset);
// Stores text as the field's value (cut to max_chars); positions beyond the new length
// keep what they held.
void WriteString(std::span<uint8_t> r, size_t offset, size_t max_chars, std::string_view text);
inline bool StringEmpty(const MainRecord& r, size_t offset) { return r[offset] == 0; }

}  // namespace vxq::areas
