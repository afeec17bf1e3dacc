#include "areas/visible_text.h"

#include <cstdint>
#include <cstdio>

namespace vxq::areas {

namespace {

void AppendHex(std::string& out, uint8_t b) {
  char buf[5];
  std::snprintf(buf, sizeof buf, "\\x%02X", b);
  out += buf;
}

// Length of the valid UTF-8 sequence at text[i] (0 when it is not one), and its code point.
size_t Utf8Length(std::string_view text, size_t i, uint32_t* cp) {
  auto b = static_cast<uint8_t>(text[i]);
  size_t len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (len == 0 || i + len > text.size()) return 0;
  uint32_t c = b & (0x7F >> len);
  for (size_t j = 1; j < len; ++j) {
    auto cb = static_cast<uint8_t>(text[i + j]);
    if ((cb & 0xC0) != 0x80) return 0;
    c = (c << 6) | (cb & 0x3F);
  }
  // Overlong forms, surrogates and values past the last code point are no text.
  if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  *cp = c;
  return len;
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x20) {
      out.push_back('^');
      out.push_back(static_cast<char>(b + 0x40));
      ++i;
    } else if (b == 0x7F) {
      out += "^?";
      ++i;
    } else if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
    } else {
      uint32_t cp = 0;
      size_t len = Utf8Length(text, i, &cp);
      if (len == 0 || (cp >= 0x80 && cp <= 0x9F)) {
        // A C1 control would act on the terminal just like its 7-bit form.
        size_t bad = len == 0 ? 1 : len;
        for (size_t j = 0; j < bad; ++j) AppendHex(out, static_cast<uint8_t>(text[i + j]));
        i += bad;
      } else {
        out.append(text.substr(i, len));
        i += len;
      }
    }
  }
  return out;
}

}  // namespace vxq::areas
