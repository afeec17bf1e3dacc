#pragma once
// VXEXTED.CFG: the external editor record, 269 bytes and nothing else, and where the
// file lies (beside the target executable).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "areas/installer.h"

namespace vxq::exted {

constexpr size_t kExtedRecordSize = 269;
using ExtedRecord = std::array<uint8_t, kExtedRecordSize>;

constexpr size_t kTwoNamesOffset = 0;
constexpr size_t kOptionsOffset = 1;
constexpr size_t kReferOffset = 66;
constexpr size_t kMessageOffset = 131;
constexpr size_t kEdSpecOffset = 196;
constexpr size_t kSwappingOffset = 261;
constexpr size_t kSmartSwapOffset = 262;
constexpr size_t kEmsSwapOffset = 263;
constexpr size_t kMinRamFreeOffset = 264;
constexpr size_t kRamToFreeOffset = 266;
constexpr size_t kAddressFirstOffset = 268;
constexpr size_t kStringChars = 64;

inline constexpr char kExtedFileName[] = "VXEXTED.CFG";

// The record of a new file: zeros, the two file names built from the Work path (joined
// directly, the Work path is expected to end in its separator) and the swap settings
// of the main record.
ExtedRecord NewExtedRecord(const areas::MainRecord& main);

// VXEXTED.CFG in the directory of the target executable's name (host "/" separator; a
// name without a directory gives the current directory). No cut to a length: a cut
// host path would name some other file.
std::string ExtedFileName(const std::string& target_name);

}  // namespace vxq::exted
