#pragma once
// Synthetic reader executables for the demo and the tests: a small VX.EXE made of filler
// bytes with the identification strings and their areas. Nothing here comes from any
// existing program.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vxq::demo {

inline constexpr char kMainId[] = "MAIN INST_05_TION AREA";
inline constexpr char kScreenId[] = "SCREEN INSTAL_1.01_ AREA";
inline constexpr char kKeyboardId[] = "KEYBOARD INSTALL_1.06 AREA";

// Deterministic filler that never contains an identification string.
std::vector<uint8_t> Filler(size_t size, uint32_t seed = 1);

// Puts a length-prefixed identification string at offset and the data right behind it.
void PlaceArea(std::vector<uint8_t>& exe, size_t offset, const std::string& id,
               const std::vector<uint8_t>& data);

struct ExeSpec {
  size_t size = 24576;
  size_t main_offset = 5000;  // where the main area's length byte stands
  size_t screen_offset = 9000;
  size_t keyboard_offset = 12000;      // length byte of the keyboard text
  std::vector<uint8_t> main_record;    // 842 bytes; empty: 842 zero bytes
  std::vector<uint8_t> screen_record;  // 63 bytes; empty: 63 zero bytes
  // Len and the table bytes that follow the keyboard text; empty: a default table.
  std::optional<int16_t> keyboard_len;
  std::vector<uint8_t> keyboard_table;
  bool with_main = true, with_screen = true, with_keyboard = true;
};

std::vector<uint8_t> BuildExe(const ExeSpec& spec);

// The main record of a reader that has been set up once: the built-in values with a
// Support path and a Work path, so that every menu entry can be chosen.
inline constexpr char kConfiguredWorkPath[] = "C:\\VX\\WORK\\";
inline constexpr char kConfiguredSupportPath[] = "C:\\VX\\";
std::vector<uint8_t> ConfiguredMainRecord(const std::string& work = kConfiguredWorkPath,
                                          const std::string& support = kConfiguredSupportPath);
// A spec whose two records hold the installer's built-in values.
ExeSpec BuiltInRecordsSpec();
// The same with the main record of ConfiguredMainRecord().
ExeSpec ConfiguredReaderSpec();
// Writes the bytes to path, replacing what was there; throws when it cannot.
void WriteFile(const std::string& path, const std::vector<uint8_t>& data);

}  // namespace vxq::demo
