#pragma once
// Finding, reading and writing VXEXTED.CFG, for the setup screen and for programs without
// a screen alike.

#include <cstdint>
#include <string>
#include <vector>

#include "exted/exted_record.h"

namespace vxq::exted {

struct ExtedLocation {
  std::string name;  // the file's name as found, or where a new one goes
  bool exists;       // something is there under that name, readable or not
};

// VXEXTED.CFG beside the target; an existing file of another case is the file.
ExtedLocation LocateExtedFile(const std::string& target_name);

// Reads the record; a file longer than the record keeps its extra bytes in tail, so a
// save gives them back unchanged. False when the file cannot be read or is too short.
bool ReadExtedFile(const std::string& path, ExtedRecord& rec, std::vector<uint8_t>& tail);
// The record and the tail as the file's new content; false on failure.
bool WriteExtedFile(const std::string& path, const ExtedRecord& rec,
                    const std::vector<uint8_t>& tail);

}  // namespace vxq::exted
