/*
 * Walks a raw key sequence byte by byte, turning a zero byte and its follower into one bracketed
 * key name and each other byte into a tag or the character itself.
 */
#include "keyboard/key_text.h"

#include "keyboard/command_names.h"
#include "platform/keys.h"

namespace vxq::keyboard {

std::string BracketedKeyName(uint8_t scan) {
  std::string out = "<";
  out += KeyName(scan);
  out += '>';
  return out;
}

std::string KeySequenceText(std::string_view sequence) {
  std::string out;
  for (size_t i = 0; i < sequence.size(); ++i) {
    auto b = static_cast<uint8_t>(sequence[i]);
    if (b == 0) {
      // A zero in last place has no scan byte behind it, so this test keeps ++i inside the
      // sequence.
      if (i + 1 == sequence.size()) {
        out += "<Null>";
      } else {
        out += BracketedKeyName(static_cast<uint8_t>(sequence[++i]));
      }
    } else if (b == platform::chars::kEsc) {
      out += "<Esc>";
    } else if (b < 32) {
      out += "<Ctrl";
      // Adding 64 maps 1 to 'A' and 26 to 'Z', so byte 3 gives "<CtrlC>".
      out += static_cast<char>(b + 64);
      out += '>';
    } else if (b == platform::chars::kCtrlBackspace) {
      out += "<CtrlBks>";
    } else {
      out += static_cast<char>(b);
    }
  }
  // The cut counts characters, not keys, so it can fall inside a tag.
  if (out.size() > 80) out.resize(80);
  return out;
}

}  // namespace vxq::keyboard
