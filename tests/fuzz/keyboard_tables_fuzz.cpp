// The keyboard installation's readers of outside input: the command table bytes of the
// target executable and the help reference data file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "keyboard/command_table.h"
#include "keyboard/help_references.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vxq::keyboard;
  TableBuffer table{};
  for (size_t i = 0; i < size && i < static_cast<size_t>(kTableMax); ++i) table[i] = data[i];
  CommandRecords records;
  InitRecords(records);
  DecodeTable(table, records);
  for (const CommandRecord& r : records)
    if (r.primary.sequence.size() > kMaxKeyBytes || r.secondary.sequence.size() > kMaxKeyBytes)
      std::abort();
  // Whatever was read, a rebuilt table never outgrows the area it is written to.
  if (auto rebuilt = EncodeForArea(records, kTableMax); rebuilt && rebuilt->size() != table.size())
    std::abort();

  std::string_view text(reinterpret_cast<const char*>(data), size);
  HelpReferencesParse parsed = ParseHelpReferences(text, 100000);
  if (parsed.refs) {
    for (const auto& slots : parsed.refs->positions)
      for (const auto& run : slots)
        for (uint32_t pos : run)
          if (pos >= 100000 || run.size() > 4) std::abort();
    if (parsed.refs->function_keys.size() != static_cast<size_t>(kFunctionKeyCount)) std::abort();
  }
  return 0;
}
