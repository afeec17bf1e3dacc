#pragma once
// The input side of the machine and the hand-over to a real display. A console is
// bound to the TextScreen it shows; ReadKey shows the screen before it waits.

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "platform/text_screen.h"

namespace vxq::platform {

class Console {
 public:
  explicit Console(TextScreen& screen) : screen_(screen) {}
  virtual ~Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  TextScreen& Screen() { return screen_; }

  // Shows the screen and waits for one key or mouse button.
  virtual KeyEvent ReadKey() = 0;
  // Shows the screen and waits up to timeout_ms for input; true when a key is waiting.
  // Waits that must notice a Scroll Lock change poll with this.
  virtual bool WaitForKey(int timeout_ms) = 0;
  // True when a key is waiting; never blocks.
  virtual bool KeyPending() = 0;
  // Scroll Lock state: the real one where the platform can tell it, else the substitute's.
  virtual bool ScrollLock() = 0;
  // The 700 Hz, 100 ms beep.
  virtual void Bell() = 0;
  // Shows the current screen.
  virtual void Flush() = 0;
  virtual bool HasMouse() const = 0;
  // True where the display can really show the palette registers.
  virtual bool CanChangePalette() const = 0;
  // The screen rows (25, 43 or 50) the display's height calls for now; a screen drawn from
  // scratch takes them (TextScreen::SetRows). A display that cannot change says the screen's.
  virtual int PreferredRows() { return screen_.Rows(); }

  // Whether ending now would drop changes the user made: any query that says so. The shell
  // answers for the records for the whole run; a screen that holds edits of its own answers
  // for them while it runs (see UnsavedWhile).
  void AddUnsavedQuery(const void* owner, std::function<bool()> query) {
    unsaved_.emplace_back(owner, std::move(query));
  }
  void RemoveUnsavedQuery(const void* owner) {
    unsaved_.erase(std::remove_if(unsaved_.begin(), unsaved_.end(),
                                  [owner](const auto& q) { return q.first == owner; }),
                   unsaved_.end());
  }
  bool Unsaved() const {
    return std::any_of(unsaved_.begin(), unsaved_.end(), [](const auto& q) { return q.second(); });
  }

 protected:
  TextScreen& screen_;

 private:
  std::vector<std::pair<const void*, std::function<bool()>>> unsaved_;
};

// A screen's own unsaved edits, answered for as long as the screen runs.
class UnsavedWhile {
 public:
  UnsavedWhile(Console& console, std::function<bool()> query) : console_(console) {
    console_.AddUnsavedQuery(this, std::move(query));
  }
  ~UnsavedWhile() { console_.RemoveUnsavedQuery(this); }
  UnsavedWhile(const UnsavedWhile&) = delete;
  UnsavedWhile& operator=(const UnsavedWhile&) = delete;

 private:
  Console& console_;
};

}  // namespace vxq::platform
