#pragma once
// Fuzz bodies for the installation areas of VX.EXE: the search for an area, start-up's
// LocateTarget and ReadAreas, Quit's WriteAreas, and the keyboard installation's whole run
// from reading its area to writing the table and the help file. Each runs the real code
// over a real VX.EXE in a directory of its own.

#include <sstream>

#include "areas/installer.h"
#include "areas/patch_file.h"
#include "areas/target_areas.h"
#include "fixtures/keyboard_fixture.h"
#include "fixtures/reader_dir.h"
#include "fuzz/fuzz_support.h"
#include "keyboard/command_table.h"
#include "keyboard/keyboard_installer.h"
#include "platform/fatal.h"
#include "platform/scripted_console.h"
#include "platform/text_screen.h"
#include "shell/file_actions.h"
#include "support/start_up.h"
#include "toolkit/ui.h"

namespace vxq::testing::fuzz {

// The length byte and the characters, as the areas are stored.
inline std::string AreaPattern(std::string_view id) {
  return std::string(1, static_cast<char>(id.size())) + std::string(id);
}

// What FindArea must give for id in the file: nothing when the pattern is nowhere, else a
// data position right behind an occurrence, with no occurrence a whole search window or
// more nearer the end.
inline void CheckAreaPosition(const Bytes& file, std::string_view id, std::optional<int32_t> got) {
  const std::string pattern = AreaPattern(id);
  bool anywhere = false;
  for (size_t s = 0; !anywhere && s + pattern.size() <= file.size(); ++s)
    anywhere = OccursAt(file, s, pattern);
  if (!anywhere) {
    VXQ_FUZZ_CHECK(!got);
    return;
  }
  VXQ_FUZZ_CHECK(got.has_value());
  VXQ_FUZZ_CHECK(*got >= static_cast<int32_t>(pattern.size()));
  const size_t at = static_cast<size_t>(*got) - pattern.size();
  VXQ_FUZZ_CHECK(OccursAt(file, at, pattern));
  for (size_t s = at + areas::PatchFile::kBufferSize; s + pattern.size() <= file.size(); ++s)
    VXQ_FUZZ_CHECK(!OccursAt(file, s, pattern));
}

// FindArea over a file for an identification string of the input's choosing (the same
// layout as the searches: length, string, two bytes not used here, the file): the data
// position behind the string, or the end of the program with "ID string (...) not found".
inline int FuzzFindArea(const uint8_t* data, size_t size) {
  SearchInput in;
  if (!SplitSearchInput(data, size, in)) return 0;
  const std::string& id = in.pattern;
  const Bytes& file = in.file;
  const std::string path = FreshDir("area") + "/VX.EXE";
  WriteBytes(path, file);
  areas::PatchFile pf;
  if (!pf.Open(path)) std::abort();
  std::optional<int32_t> got;
  try {
    got = areas::FindArea(pf, id);
  } catch (const platform::FatalExit& e) {
    VXQ_FUZZ_CHECK(e.line == "ID string (" + id + ") not found\nVX.EXE does not contain it");
  }
  pf.Close();
  CheckAreaPosition(file, id, got);
  return 0;
}

// Start-up over a VX.EXE of these bytes: LocateTarget prints its two lines and finds both
// areas (or ends with the line of the first one missing), then ReadAreas takes both records
// from the file, or ends with "Error reading from" when one runs past the end. The records
// keep their values when the program ends.
inline int FuzzLocateTarget(const uint8_t* data, size_t size) {
  const Bytes file(data, data + size);
  const std::string path = FreshDir("locate") + "/VX.EXE";
  WriteBytes(path, file);
  areas::Installer inst;
  inst.target_name = path;
  inst.own_directory = ScratchDir();
  inst.main_record.fill(0x5A);
  inst.screen_record.fill(0xA5);
  std::ostringstream out;
  std::optional<std::string> fatal;
  try {
    testing::OrFatal(areas::LocateTarget(inst, out));
  } catch (const platform::FatalExit& e) {
    fatal = e.line;
  }
  VXQ_FUZZ_CHECK(out.str().rfind("Locating " + path + "...\n", 0) == 0);
  std::optional<int32_t> main_pos, screen_pos;
  const std::string absent = ") not found\n" + path + " does not contain it";
  if (!fatal || *fatal == "ID string (" + std::string(areas::kScreenAreaId) + absent) {
    main_pos = inst.main_data_position;
  } else {
    VXQ_FUZZ_CHECK(*fatal == "ID string (" + std::string(areas::kMainAreaId) + absent);
  }
  if (!fatal) screen_pos = inst.screen_data_position;
  CheckAreaPosition(file, areas::kMainAreaId, main_pos);
  if (main_pos) CheckAreaPosition(file, areas::kScreenAreaId, screen_pos);
  if (fatal) return 0;
  VXQ_FUZZ_CHECK(out.str() == "Locating " + path + "...\nInitializing ...\n");

  auto fits = [&](int32_t pos, size_t count) {
    return static_cast<size_t>(pos) + count <= file.size();
  };
  const bool readable =
      fits(*main_pos, areas::kMainRecordSize) && fits(*screen_pos, areas::kScreenRecordSize);
  try {
    testing::OrFatal(areas::ReadAreas(inst));
  } catch (const platform::FatalExit& e) {
    VXQ_FUZZ_CHECK(!readable && e.line == "Error reading from " + path);
    VXQ_FUZZ_CHECK(std::all_of(inst.main_record.begin(), inst.main_record.end(),
                               [](uint8_t b) { return b == 0x5A; }));
    VXQ_FUZZ_CHECK(std::all_of(inst.screen_record.begin(), inst.screen_record.end(),
                               [](uint8_t b) { return b == 0xA5; }));
    return 0;
  }
  VXQ_FUZZ_CHECK(readable);
  VXQ_FUZZ_CHECK(
      std::equal(inst.main_record.begin(), inst.main_record.end(), file.begin() + *main_pos));
  VXQ_FUZZ_CHECK(
      std::equal(inst.screen_record.begin(), inst.screen_record.end(), file.begin() + *screen_pos));
  return 0;
}

// Quit over a VX.EXE of these bytes after a good start-up: the first byte answers "Save
// changes to VX.EXE?" (Y, N, Enter, or a click, which takes the default), the records are
// changed in every byte. Yes writes the main record and then the screen record at their
// data positions, which may overlap, and nothing else; no leaves the file as it was.
inline int FuzzWriteAreas(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Bytes file(data + 1, data + size);
  const std::string path = FreshDir("write") + "/VX.EXE";
  WriteBytes(path, file);
  areas::Installer inst;
  inst.target_name = path;
  inst.own_directory = ScratchDir();
  std::ostringstream out;
  try {
    testing::OrFatal(areas::LocateTarget(inst, out));
    testing::OrFatal(areas::ReadAreas(inst));
  } catch (const platform::FatalExit&) {
    return 0;  // the start-up target covers these
  }
  for (uint8_t& b : inst.main_record) b = static_cast<uint8_t>(b + 1);
  for (uint8_t& b : inst.screen_record) b = static_cast<uint8_t>(b + 2);
  inst.records_changed = true;

  platform::TextScreen screen;
  platform::ScriptedConsole console(screen);
  bool yes = true;
  switch (data[0] % 4) {
    case 0:
      console.Type("Y");
      break;
    case 1:
      console.Type("n");
      yes = false;
      break;
    case 2:
      console.Key(platform::keys::kEnter);
      break;
    default:
      console.Click(data[0] % 25 + 1, data[0] % 80 + 1);
      break;
  }
  console.Key(platform::keys::kEnter).Key(platform::keys::kEnter);  // any message
  toolkit::Ui ui{screen, console, nullptr};
  try {
    shell::WriteAreas(inst, ui);
  } catch (const platform::ScriptExhausted&) {
  }
  Bytes expected = file;
  if (yes) {
    std::copy(inst.main_record.begin(), inst.main_record.end(),
              expected.begin() + inst.main_data_position);
    std::copy(inst.screen_record.begin(), inst.screen_record.end(),
              expected.begin() + inst.screen_data_position);
  }
  inst.target.reset();  // closed, as the program ends
  std::optional<Bytes> after = ReadBytes(path);
  VXQ_FUZZ_CHECK(after.has_value() && *after == expected);
  return 0;
}

// --- the keyboard installation --------------------------------------------------------

constexpr size_t kKeyboardAreaBytes = 2050;  // Len and the 2048 table bytes

// Where the area stands in the executable the body builds: filler, the length-prefixed
// text, the area.
inline Bytes KeyboardExe(const uint8_t* area, size_t size) {
  Bytes exe = fixtures::Filler(500, 7);
  const std::string pattern = AreaPattern(fixtures::kKeyboardId);
  exe.insert(exe.end(), pattern.begin(), pattern.end());
  exe.insert(exe.end(), area, area + size);
  if (size >= kKeyboardAreaBytes) {
    Bytes tail = fixtures::Filler(300, 9);
    exe.insert(exe.end(), tail.begin(), tail.end());
  }
  return exe;
}

// One keyboard installation over an area of the input's bytes: the first 2050 bytes are the
// area behind the identification text (`Len`, then the table), the rest drive the full
// screen key editor; then Esc and W (and Q after conflicts). An area cut short or a `Len`
// above 2048 or below 0 ends the program with nothing written. Otherwise nothing outside the
// `Len` table bytes of VX.EXE changes, what is written there is the encoded table of the
// records the run ended with, the help file keeps its size, and every slot holds at most
// six key bytes.
inline int FuzzKeyboardArea(const uint8_t* data, size_t size) {
  const size_t area_size = std::min(size, kKeyboardAreaBytes);
  const std::string dir = FreshDir("keyboard");
  const Bytes exe = KeyboardExe(data, area_size);
  WriteBytes(dir + "/VX.EXE", exe);
  // The demo VX.HLP and its data file, built once.
  static const std::pair<Bytes, Bytes> help_files = [] {
    const std::string made = FreshDir("keyboard-help");
    fixtures::WriteKeyboardHelpFiles(made);
    return std::make_pair(*ReadBytes(made + "/VX.HLP"), *ReadBytes(made + "/VX.HLP.REF"));
  }();
  WriteBytes(dir + "/VX.HLP", help_files.first);
  WriteBytes(dir + "/VX.HLP.REF", help_files.second);
  const std::optional<Bytes> help_before = help_files.first;
  const size_t table_pos = 500 + 1 + std::strlen(fixtures::kKeyboardId) + 2;
  const int len = area_size >= 2 ? static_cast<int16_t>(data[0] | data[1] << 8) : 0;

  platform::TextScreen screen;
  platform::ScriptedConsole console(screen);
  namespace keys = platform::keys;
  console.Type("N");
  if (size > kKeyboardAreaBytes)
    ScriptFromBytes(console, data + kKeyboardAreaBytes, size - kKeyboardAreaBytes, 200);
  console.Keys({keys::kEsc, keys::kEsc}).Type("W");
  console.Keys({keys::kEnter, keys::kEsc, keys::kEsc}).Type("Q");
  keyboard::KeyboardInstaller installer(screen, console);
  installer.InitScreen();
  std::optional<std::string> fatal;
  try {
    installer.Run(dir + "/VX.EXE");
  } catch (const platform::FatalExit& e) {
    fatal = e.line;
  } catch (const platform::ScriptExhausted&) {
  }
  const std::optional<Bytes> exe_after = ReadBytes(dir + "/VX.EXE");
  const std::optional<Bytes> help_after = ReadBytes(dir + "/VX.HLP");
  VXQ_FUZZ_CHECK(exe_after && help_after && help_before);
  VXQ_FUZZ_CHECK(help_after->size() == help_before->size());
  if (area_size < kKeyboardAreaBytes || len > keyboard::kTableMax || len < 0) {
    VXQ_FUZZ_CHECK(fatal.has_value());
    if (area_size >= kKeyboardAreaBytes)
      VXQ_FUZZ_CHECK(fatal->find("Command list is too large. VX.EXE may be corrupted.") !=
                     std::string::npos);
    VXQ_FUZZ_CHECK(*exe_after == exe && *help_after == *help_before);
    return 0;
  }
  for (const keyboard::CommandRecord& r : installer.Working()) {
    VXQ_FUZZ_CHECK(r.primary.sequence.size() <= keyboard::kMaxKeyBytes);
    VXQ_FUZZ_CHECK(r.secondary.sequence.size() <= keyboard::kMaxKeyBytes);
  }
  const size_t end = table_pos + static_cast<size_t>(len);
  VXQ_FUZZ_CHECK(
      DiffersOnlyWhere(exe, *exe_after, [&](size_t i) { return i >= table_pos && i < end; }));
  if (*exe_after != exe) {
    std::optional<keyboard::TableBuffer> table = keyboard::EncodeForArea(installer.Working(), len);
    VXQ_FUZZ_CHECK(table.has_value());
    VXQ_FUZZ_CHECK(std::equal(table->begin(), table->begin() + len,
                              exe_after->begin() + static_cast<std::ptrdiff_t>(table_pos)));
  }
  if (fatal) VXQ_FUZZ_CHECK(*help_after == *help_before);  // a failed update keeps the old file
  return 0;
}

}  // namespace vxq::testing::fuzz
