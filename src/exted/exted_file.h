#pragma once
// Finding, reading and writing VXEXTED.CFG, for the setup screen and for programs without
// a screen alike.

#include <cstdint>
#include <string>
#include <vector>

#include "exted/exted_record.h"
#include "platform/safe_write.h"

namespace vxq::exted {

struct ExtedLocation {
  std::string name;    // the file's name as found, or where a new one goes
  bool exists;         // something is there under that name, readable or not
  int look_error = 0;  // the directory could not be read (files.h): it may be there
};

// VXEXTED.CFG beside the target; an existing file of another case is the file.
ExtedLocation LocateExtedFile(const std::string& target_name);

// Reads the record alone; bytes beyond it stay in the file and a save keeps them (the
// record goes over the front of a copy). Returns the file layer's code.
int ReadExtedFile(const std::string& path, ExtedRecord& rec);
// The record as the file's new content, for a write of its own or one of several.
platform::FileEdit ExtedFileEdit(const ExtedLocation& where, const ExtedRecord& rec);
// The record as the file's new content, through the safe write; 0 or the file layer's code.
int WriteExtedFile(const ExtedLocation& where, const ExtedRecord& rec,
                   platform::WriteSession* session);

}  // namespace vxq::exted
