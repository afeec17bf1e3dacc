#pragma once
// The installer's plain-text inputs (help source, the help references file, messages)
// are read the same way: lines split at line feeds, numbers in decimal. Lists in the
// sentences the installer writes are made one way too.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxq::platform {

// Why a plain-text input was refused: the line at fault (1-based; 0 when the fault is no
// single line's) and a short sentence. A parser's result is this and its value, which is
// there only when nothing was refused.
struct Refusal {
  int line = 0;
  std::string reason;
  // "line L: reason", or the reason alone.
  std::string Sentence() const;
};

enum class CarriageReturns { kKeep, kDrop };

// The lines of text. A line feed ends a line, so a final one adds no empty line: "a\nb\n"
// has two lines and "" none. kDrop takes a carriage return off each line's end, for files
// written with CR LF.
std::vector<std::string_view> SplitLines(std::string_view text,
                                         CarriageReturns cr = CarriageReturns::kKeep);

// The decimal number whose digits start at *pos; *pos moves past them. Nothing when no
// digit stands there or the value exceeds max.
std::optional<uint64_t> ParseDecimal(std::string_view text, size_t* pos, uint64_t max);
// A word that is a decimal number and nothing else, at most max.
std::optional<uint64_t> ParseDecimal(std::string_view word, uint64_t max);

// The items as a sentence lists them: "a", "a and b", "a, b and c"; last_word stands
// between the last two ("or": "a, b or c").
std::string Listed(const std::vector<std::string>& items, std::string_view last_word = "and");

}  // namespace vxq::platform
