#pragma once
// Help files for tests, compiled from source text with the help compiler's own code.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "helpfile/help_source.h"
#include "platform/little_endian.h"

namespace vxq::testing {

inline std::vector<uint8_t> CompileHelp(std::string_view source) {
  helpfile::HelpSourceParse parsed = helpfile::ParseHelpSource(source);
  if (!parsed.doc) throw std::runtime_error("help source: " + parsed.Sentence());
  helpfile::HelpFileBuild built = helpfile::BuildIndexedHelpFile(*parsed.doc);
  if (!built.bytes) throw std::runtime_error("help source: " + built.Sentence());
  return *std::move(built.bytes);
}

// Bounds-checked, as tests point these at offsets they compute.
inline void CheckWord(const std::vector<uint8_t>& b, size_t at) {
  if (at >= b.size() || b.size() - at < 2) throw std::out_of_range("help file word");
}
inline void Set16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  CheckWord(b, at);
  platform::StoreLe16(b, at, v);
}
inline uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
  CheckWord(b, at);
  return platform::LoadLe16(b, at);
}

// Where the tables of a help file start, from its header.
struct HelpLayoutOffsets {
  size_t names, index, records;
};
inline HelpLayoutOffsets OffsetsOf(const std::vector<uint8_t>& b) {
  size_t n = Get16(b, 4);
  size_t names = 34 + 2 * n;
  size_t index = names + Get16(b, 10);
  return {names, index, index + 2 * size_t{Get16(b, 8)}};
}

}  // namespace vxq::testing
