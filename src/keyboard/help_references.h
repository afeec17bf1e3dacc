#pragma once
// The positions of the key fields in one build of the reader's help file, read from the
// plain-text data file that ships beside it (format in docs/help-references.md).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plain_text.h"

namespace vxq::keyboard {

inline constexpr int kReferencedCodes = 254;  // codes 0 to 253 may have references
inline constexpr int kMaxRunLength = 4;
inline constexpr size_t kFieldSize = 20;
inline constexpr int kFunctionKeyCount = 48;

// The function keys in the order the function-key page is rewritten.
extern const std::array<uint8_t, kFunctionKeyCount> kFunctionKeyOrder;

struct HelpReferences {
  // positions[code][0] for the primary sequence, [1] for the secondary; empty: none.
  std::array<std::array<std::vector<uint32_t>, 2>, kReferencedCodes> positions;
  // Scan code and field position of each function key, in the data file's order.
  std::vector<std::pair<uint8_t, uint32_t>> function_keys;
  std::optional<uint32_t> FunctionKeyPosition(uint8_t scan) const;
};

// The refusal's line is one past the last line for a missing key.
struct HelpReferencesParse : platform::Refusal {
  std::optional<HelpReferences> refs;  // there when nothing was refused
};

// Checks every line against the help file's size: a position must lie inside the file.
HelpReferencesParse ParseHelpReferences(std::string_view text, uint64_t help_size);

// The data file's name beside a help file: the help file's name with ".REF" added.
std::string HelpReferencesName(const std::string& help_name);

}  // namespace vxq::keyboard
