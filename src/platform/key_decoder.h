#pragma once
// Turns the bytes a terminal sends into BIOS keystroke words and mouse events. A pure
// class: fed one byte at a time, with a separate call for "no byte came within the Escape
// delay", so every rule can be tested without a terminal or a clock.
//
// Terminals send one byte for two keys in places; these are the choices made:
//   127 (DEL, what xterm, tmux and the Linux console send for Backspace) is Backspace 0E08h;
//   8 (BS, what they send for Ctrl Backspace, and for Ctrl H) is Ctrl Backspace 0E7Fh;
//   13 is Enter, 10 (Ctrl J, Ctrl Enter on most terminals) is Ctrl Enter 1C0Ah;
//   9 is Tab; 27 is Esc once the Escape delay has passed with nothing behind it.
// ESC followed by a key that is already waiting is Alt with that key, except ESC Tab, which
// is the Linux console's Shift Tab.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keys.h"

namespace vxq::platform {

struct InputEvent {
  enum class Kind {
    kKey,               // a key, or a mouse button press with its cell
    kPointer,           // the pointer moved or a button was let go: only its cell
    kScrollLockToggle,  // the Scroll Lock substitute key (Ctrl Shift F12)
  };
  Kind kind = Kind::kKey;
  KeyEvent key;
  bool operator==(const InputEvent& o) const {
    return kind == o.kind && key.key == o.key.key && key.row == o.key.row && key.col == o.key.col;
  }
};

class KeyDecoder {
 public:
  // How long a lone ESC waits for the rest of a sequence before it counts as Esc.
  static constexpr int kEscapeDelayMs = 20;

  void Feed(uint8_t byte);
  void Feed(std::string_view bytes) {
    for (char c : bytes) Feed(static_cast<uint8_t>(c));
  }
  // No byte came within the Escape delay: whatever waits is decided now.
  void Timeout();
  // True while bytes wait for the rest of a sequence (the caller then waits at most the
  // Escape delay before it calls Timeout).
  bool Waiting() const { return !pending_.empty(); }
  bool Pop(InputEvent& out);

  // A sequence the terminal's own description names, for keys the built-in table lacks.
  void AddFallback(std::string bytes, Key key);

 private:
  // What the bytes at the front decide: wait for more, or drop length bytes with the event
  // they make, if any (noise and sequences cut short make none).
  struct Result {
    bool need_more = true;
    size_t length = 0;
    std::optional<InputEvent> event;
    static Result NeedMore() { return {}; }
    static Result Done(size_t length, std::optional<InputEvent> event = std::nullopt) {
      return {false, length, event};
    }
  };
  Result Parse(std::string_view buf, bool at_timeout) const;
  Result ParseUtf8(std::string_view buf, bool at_timeout) const;
  Result ParseCsi(std::string_view buf) const;
  Result ParseSs3(std::string_view buf) const;
  Result Fallback(std::string_view buf, size_t length) const;
  void Drain(bool at_timeout);

  std::string pending_;
  std::deque<InputEvent> out_;
  std::vector<std::pair<std::string, Key>> fallbacks_;
};

// The key a byte stands for when it arrives alone (see the choices above).
Key KeyOfByte(uint8_t byte);
// Alt with the key, as the BIOS reports it; keys without an Alt form come back unchanged.
Key AltOf(Key key);

}  // namespace vxq::platform
