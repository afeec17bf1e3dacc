#pragma once
// A console for tests: plays a list of keys, mouse clicks and Scroll Lock changes,
// records bells, and never blocks. Running past the end of the script throws
// ScriptExhausted, so a screen that waits for more input than the test gives fails
// instead of hanging.

#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace vxq::platform {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("script exhausted: the screen wanted another key") {}
};

class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(TextScreen& screen) : Console(screen) {}

  ScriptedConsole& Key(Key k);
  ScriptedConsole& Keys(std::initializer_list<platform::Key> ks);
  // Each byte of the text as the key the BIOS gives for it.
  ScriptedConsole& Type(std::string_view text);
  ScriptedConsole& Click(int row, int col);       // left button
  ScriptedConsole& RightClick(int row, int col);  // right button
  ScriptedConsole& SetScrollLock(bool on);
  // Runs a check on the screen when the script reaches this point (before the next key).
  ScriptedConsole& Then(std::function<void(TextScreen&)> check);

  KeyEvent ReadKey() override;
  bool WaitForKey(int timeout_ms) override;
  bool KeyPending() override;
  bool ScrollLock() override { return scroll_lock_; }
  void Bell() override { ++bells_; }
  void Flush() override { ++flushes_; }
  bool HasMouse() const override { return has_mouse_; }
  bool CanChangePalette() const override { return can_change_palette_; }
  int PreferredRows() override { return preferred_rows_ ? preferred_rows_ : screen_.Rows(); }

  int Bells() const { return bells_; }
  size_t Remaining() const { return script_.size(); }
  int KeysRead() const { return keys_read_; }
  void SetHasMouse(bool m) { has_mouse_ = m; }
  void SetCanChangePalette(bool p) { can_change_palette_ = p; }
  // The rows a display that changed its height would call for; 0: the screen's own.
  void SetPreferredRows(int rows) { preferred_rows_ = rows; }

 private:
  struct Step {
    enum Kind { kKey, kScroll, kCheck } kind;
    KeyEvent event;
    bool scroll = false;
    std::function<void(TextScreen&)> check;
  };
  // Applies Scroll Lock changes and checks at the front; true when a key is next.
  bool SettleFront(bool stop_at_scroll);

  std::deque<Step> script_;
  bool scroll_lock_ = false;
  int bells_ = 0;
  int flushes_ = 0;
  int keys_read_ = 0;
  bool has_mouse_ = true;
  bool can_change_palette_ = true;
  int preferred_rows_ = 0;
};

}  // namespace vxq::platform
