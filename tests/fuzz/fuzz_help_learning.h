#pragma once
// The learning of the key field positions over any help file.

#include "fuzz/fuzz_targets.h"
#include "keyboard/help_learning.h"

namespace vxq::testing::fuzz {

// The first two bytes give how many of the next bytes are the command table (the rest is the
// help file; with the top bit set it is repeated, so the learning crosses its blocks).
// Whatever the file, a tied position holds its slot's field and the page its names, so the
// update over every slot gives the file back unchanged; the written data file reads back as
// what was learned; blocks of any size learn the same.
inline int FuzzHelpLearning(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t table_size = std::min<size_t>((data[0] | (data[1] & 0x07) << 8), size - 2);
  keyboard::TableBuffer table{};
  std::copy_n(data + 2, std::min(table_size, static_cast<size_t>(keyboard::kTableMax)),
              table.begin());
  keyboard::CommandRecords records;
  keyboard::InitRecords(records);
  (void)keyboard::DecodeTable(table, records);
  std::string help(reinterpret_cast<const char*>(data + 2 + table_size), size - 2 - table_size);
  if ((data[1] & 0x80) && !help.empty())
    while (help.size() < 9000) help += help;

  const keyboard::LearnedReferences learned = keyboard::LearnHelpReferences(help, records);
  const keyboard::LearnedReferences small = keyboard::LearnHelpReferences(help, records, 1);
  VXQ_FUZZ_CHECK(small.refs.positions == learned.refs.positions);
  VXQ_FUZZ_CHECK(small.refs.function_keys == learned.refs.function_keys);
  VXQ_FUZZ_CHECK(small.untied == learned.untied && small.page == learned.page);
  VXQ_FUZZ_CHECK(learned.untied_listed.size() == std::min(learned.untied, keyboard::kListedUntied));

  size_t tied = 0;
  for (size_t code = 0; code < learned.refs.positions.size(); ++code)
    for (size_t s = 0; s < 2; ++s) {
      const auto& run = learned.refs.positions[code][s];
      VXQ_FUZZ_CHECK(run.size() <= static_cast<size_t>(keyboard::kMaxRunLength));
      const std::string field = keyboard::KeyReferenceField(
          s == 0 ? records[code].primary.sequence : records[code].secondary.sequence);
      for (uint32_t pos : run) {
        VXQ_FUZZ_CHECK(pos + keyboard::kFieldSize <= help.size());
        VXQ_FUZZ_CHECK(help.compare(pos, keyboard::kFieldSize, field) == 0);
        ++tied;
      }
    }
  VXQ_FUZZ_CHECK(tied == learned.tied);
  VXQ_FUZZ_CHECK(learned.refs.function_keys.size() == (learned.page ? 48u : 0u));
  for (const auto& [scan, pos] : learned.refs.function_keys)
    VXQ_FUZZ_CHECK(help.compare(pos, keyboard::kFieldSize,
                                keyboard::FunctionKeyField(
                                    keyboard::FunctionKeyCommandName(records, scan))) == 0);

  keyboard::CommandRecords all = records;
  for (auto& r : all) r.primary.changed = r.secondary.changed = true;
  std::string again = help;
  VXQ_FUZZ_CHECK(keyboard::ApplyHelpReferences(again, learned.refs, all));
  VXQ_FUZZ_CHECK(again == help);

  const std::string text = keyboard::LearnedReferencesText(learned, records, "VX.HLP");
  const keyboard::HelpReferencesParse parsed = keyboard::ParseHelpReferences(text, help.size());
  VXQ_FUZZ_CHECK(parsed.refs.has_value() == learned.Learned());
  if (parsed.refs) {
    VXQ_FUZZ_CHECK(parsed.refs->positions == learned.refs.positions);
    VXQ_FUZZ_CHECK(parsed.refs->function_keys == learned.refs.function_keys);
  }
  return 0;
}

}  // namespace vxq::testing::fuzz
