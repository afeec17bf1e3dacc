/*
 * Builds the record a new configuration file starts from, with file names and swap settings taken
 * from the main record, and works out that file's path beside the target.
 */
#include "exted/exted_record.h"

#include "areas/main_record.h"
#include "platform/files.h"

namespace vxq::exted {

ExtedRecord NewExtedRecord(const areas::MainRecord& main) {
  // The editor's file spec and the options are not set below, so their bytes stay zero.
  ExtedRecord r{};
  r[kTwoNamesOffset] = 1;
  std::string work = areas::ReadString(main, areas::kWorkPathOffset);
  areas::WriteString(r, kReferOffset, kStringChars, work + "REFER.TXT");
  areas::WriteString(r, kMessageOffset, kStringChars, work + "MESSAGE.TXT");
  r[kSwappingOffset] = main[areas::kAllowDiskSwapOffset];
  r[kSmartSwapOffset] = main[areas::kSmartSwapOffset];
  r[kEmsSwapOffset] = main[areas::kEmsSwapOffset];
  // Only the low 16 bits of the 32-bit value fit.
  r[kMinRamFreeOffset] = main[areas::kMinRamFreeOffset];
  r[kMinRamFreeOffset + 1] = main[areas::kMinRamFreeOffset + 1];
  // Two bytes are copied here as well, in the order the main record holds them.
  r[kRamToFreeOffset] = main[areas::kMaxRamToFreeOffset];
  r[kRamToFreeOffset + 1] = main[areas::kMaxRamToFreeOffset + 1];
  r[kAddressFirstOffset] = 0;
  return r;
}

std::string ExtedFileName(const std::string& target_name) {
  return platform::JoinPath(platform::DirectoryOf(target_name), kExtedFileName);
}

}  // namespace vxq::exted
