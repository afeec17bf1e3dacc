#pragma once
// The installer's state for one run: the two records, the file names and the
// records-changed flag. It exists once; the shell owns it and passes it by reference.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/directory_lock.h"
#include "platform/safe_write.h"

namespace vxq::areas {

constexpr size_t kMainRecordSize = 842;
constexpr size_t kScreenRecordSize = 63;

using MainRecord = std::array<uint8_t, kMainRecordSize>;
using ScreenRecord = std::array<uint8_t, kScreenRecordSize>;

class PatchFile;  // the open target executable (areas/patch_file.h)

struct Installer {
  Installer();
  ~Installer();
  Installer(const Installer&) = delete;
  Installer& operator=(const Installer&) = delete;

  MainRecord main_record{};
  ScreenRecord screen_record{};
  std::string target_name = "VX.EXE";      // the full name once found
  std::string config_name = "VXMAIN.CFG";  // the full name once found
  bool records_changed = false;
  // The records as VX.EXE held them at start-up: what a change to them is measured against.
  MainRecord main_as_read{};
  ScreenRecord screen_as_read{};

  // Where the installer's own files are looked for after the current directory; the
  // running binary's directory in the program, a fixture directory in tests.
  std::string own_directory;

  // What this run has written: backups taken, files replaced by its own writes.
  platform::WriteSession writes;
  // Held from start-up to the end: one installer per reader directory.
  platform::DirectoryLock lock;

  std::unique_ptr<PatchFile> target;  // open from start-up until "Quit" writes
  int32_t main_data_position = 0;
  int32_t screen_data_position = 0;
  // The first place of the keyboard area's text, when the start-up pass was asked to find
  // it along with the areas (keyboard_searched), so that no later search reads the file
  // again; -1 when the file does not hold it.
  bool keyboard_searched = false;
  int64_t keyboard_text_at = -1;
};

}  // namespace vxq::areas
