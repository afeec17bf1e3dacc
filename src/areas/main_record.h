#pragma once
// The main configuration record: 842 bytes of the reader's general options.
// (The field table arrives with the options work; these are the accessors others use.)

#include <cstdint>
#include <string>

#include "areas/installer.h"

namespace vxq::areas {

constexpr size_t kSupportPathOffset = 199;
constexpr size_t kWorkPathOffset = 264;

// The record as the installer holds it before the executable's record replaces it.
MainRecord BuiltInMainRecord();

// A string field: length byte, then its characters.
std::string ReadString(const MainRecord& r, size_t offset);
inline bool StringEmpty(const MainRecord& r, size_t offset) { return r[offset] == 0; }

}  // namespace vxq::areas
