/*
 * Queues scripted steps in one deque and plays them from the front. The builder calls append and
 * return the console, so they chain. ReadKey and WaitForKey go through SettleFront, which uses up
 * checks and Scroll Lock changes until a key is in front; only ReadKey takes the key out.
 */
#include "platform/scripted_console.h"

namespace vxq::platform {

ScriptedConsole& ScriptedConsole::Key(platform::Key k) {
  script_.push_back(Step{Step::kKey, KeyEvent{k, 0, 0}, false, {}});
  return *this;
}

ScriptedConsole& ScriptedConsole::Keys(std::initializer_list<platform::Key> ks) {
  for (platform::Key k : ks) Key(k);
  return *this;
}

ScriptedConsole& ScriptedConsole::Type(std::string_view text) {
  for (char c : text) Key(CharKey(static_cast<uint8_t>(c)));
  return *this;
}

ScriptedConsole& ScriptedConsole::Click(int row, int col) {
  script_.push_back(Step{Step::kKey, KeyEvent{keys::kMouseLeft, row, col}, false, {}});
  return *this;
}

ScriptedConsole& ScriptedConsole::RightClick(int row, int col) {
  script_.push_back(Step{Step::kKey, KeyEvent{keys::kMouseRight, row, col}, false, {}});
  return *this;
}

ScriptedConsole& ScriptedConsole::SetScrollLock(bool on) {
  script_.push_back(Step{Step::kScroll, {}, on, {}});
  return *this;
}

ScriptedConsole& ScriptedConsole::Then(std::function<void(TextScreen&)> check) {
  script_.push_back(Step{Step::kCheck, {}, false, std::move(check)});
  return *this;
}

bool ScriptedConsole::SettleFront(bool stop_at_scroll) {
  while (!script_.empty()) {
    Step& front = script_.front();
    if (front.kind == Step::kKey) return true;
    if (front.kind == Step::kCheck) {
      // Moved out and popped before it runs: front dangles after the pop, and a check that adds
      // steps or reads keys must find the script already past it.
      auto check = std::move(front.check);
      script_.pop_front();
      check(screen_);
      continue;
    }
    scroll_lock_ = front.scroll;
    script_.pop_front();
    // A waiting screen gets the chance to notice the change before the next key.
    if (stop_at_scroll) return false;
  }
  return false;
}

KeyEvent ScriptedConsole::ReadKey() {
  Flush();
  if (!SettleFront(false)) throw ScriptExhausted();
  KeyEvent e = script_.front().event;
  script_.pop_front();
  ++keys_read_;
  return e;
}

bool ScriptedConsole::WaitForKey(int /*timeout_ms*/) {
  Flush();
  // A script holding just a check does not throw here: the check runs, the result is false, and
  // the next call throws.
  if (script_.empty()) throw ScriptExhausted();
  return SettleFront(true);
}

bool ScriptedConsole::KeyPending() {
  // Plays nothing, so a check or Scroll Lock change in front hides the keys behind it.
  return !script_.empty() && script_.front().kind == Step::kKey;
}

}  // namespace vxq::platform
