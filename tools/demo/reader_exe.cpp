/*
 * Builds synthetic executable images in memory for the demo reader and writes them to disk. An
 * ExeSpec says which records go where; BuildExe lays down filler bytes first and then places each
 * record over them, so where areas overlap the later one wins. The spec functions supply the
 * built-in records, with or without configured paths.
 */
#include "demo/reader_exe.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "areas/main_record.h"
#include "colours/screen_record.h"
#include "platform/little_endian.h"

namespace vxq::demo {

// The same size and seed give the same bytes, since unsigned arithmetic wraps. The byte comes from
// bit 16 upwards because the low bits of such a generator repeat after short periods.
std::vector<uint8_t> Filler(size_t size, uint32_t seed) {
  std::vector<uint8_t> out(size);
  uint32_t x = seed * 2654435761u + 12345u;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    // Lower-case letters and digits mixed with other bytes: never a run of capitals.
    uint8_t b = static_cast<uint8_t>(x >> 16);
    if (b >= 'A' && b <= 'Z') b = static_cast<uint8_t>(b + 32);
    out[i] = b;
  }
  return out;
}

// An area is a length byte, the id and then the data. At offset 100 a 4-letter id puts the data at
// 105, and an image too short for it grows.
void PlaceArea(std::vector<uint8_t>& exe, size_t offset, const std::string& id,
               const std::vector<uint8_t>& data) {
  size_t need = offset + 1 + id.size() + data.size();
  if (exe.size() < need) exe.resize(need);
  exe[offset] = static_cast<uint8_t>(id.size());
  std::memcpy(exe.data() + offset + 1, id.data(), id.size());
  if (!data.empty()) std::memcpy(exe.data() + offset + 1 + id.size(), data.data(), data.size());
}

std::vector<uint8_t> BuildExe(const ExeSpec& spec) {
  std::vector<uint8_t> exe = Filler(spec.size);
  // DOS executables start with "MZ"; the reader never checks, but it reads as one.
  if (exe.size() >= 2) {
    exe[0] = 'M';
    exe[1] = 'Z';
  }
  if (spec.with_main) {
    std::vector<uint8_t> rec = spec.main_record;
    // An empty record still places an area, filled with zeros; only the with_main flag leaves it
    // out.
    if (rec.empty()) rec.assign(842, 0);
    PlaceArea(exe, spec.main_offset, kMainId, rec);
  }
  if (spec.with_screen) {
    std::vector<uint8_t> rec = spec.screen_record;
    if (rec.empty()) rec.assign(63, 0);
    PlaceArea(exe, spec.screen_offset, kScreenId, rec);
  }
  if (spec.with_keyboard) {
    std::vector<uint8_t> area;
    // The stored length can be set apart from the table, which is padded or cut to 2048 bytes
    // whatever the length says.
    int16_t len = spec.keyboard_len.value_or(2048);
    platform::AppendLe16(area, static_cast<uint16_t>(len));
    std::vector<uint8_t> table = spec.keyboard_table;
    table.resize(2048, 0);
    area.insert(area.end(), table.begin(), table.end());
    PlaceArea(exe, spec.keyboard_offset, kKeyboardId, area);
  }
  return exe;
}

std::vector<uint8_t> ConfiguredMainRecord(const std::string& work, const std::string& support) {
  areas::MainRecord main = areas::BuiltInMainRecord();
  areas::WriteString(main, areas::kSupportPathOffset, 64, support);
  areas::WriteString(main, areas::kWorkPathOffset, 64, work);
  return std::vector<uint8_t>(main.begin(), main.end());
}

ExeSpec BuiltInRecordsSpec() {
  ExeSpec spec;
  const areas::MainRecord main = areas::BuiltInMainRecord();
  const areas::ScreenRecord screen = colours::BuiltInScreenRecord();
  spec.main_record.assign(main.begin(), main.end());
  spec.screen_record.assign(screen.begin(), screen.end());
  return spec;
}

ExeSpec ConfiguredReaderSpec() {
  ExeSpec spec = BuiltInRecordsSpec();
  spec.main_record = ConfiguredMainRecord();
  return spec;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // A failed open ends here too, as the stream stays in its failed state through the write.
  if (!f) throw std::runtime_error("cannot write " + path);
}

}  // namespace vxq::demo
