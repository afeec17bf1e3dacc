#pragma once
// Little-endian integers inside byte buffers: every file format of the reader and of
// the installer stores its numbers this way. Callers check the bounds first.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vxq::platform {

constexpr uint16_t LoadLe16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

constexpr uint32_t LoadLe32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(LoadLe16(b, at)) |
         (static_cast<uint32_t>(LoadLe16(b, at + 2)) << 16);
}

constexpr void StoreLe16(std::span<uint8_t> b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

constexpr void StoreLe32(std::span<uint8_t> b, size_t at, uint32_t v) {
  StoreLe16(b, at, static_cast<uint16_t>(v & 0xFFFF));
  StoreLe16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

inline void AppendLe16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace vxq::platform
