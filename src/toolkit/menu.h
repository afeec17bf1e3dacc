#pragma once
// The vertical menu: one framed column of items with a shadow. Each item has a key that
// names it to the caller and to context help, and a description for the current-item hook.
// Disabled items show in the protected colours and cannot become current or be selected.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_screen.h"
#include "toolkit/ui.h"

namespace vxq::toolkit {

struct MenuItem {
  std::string label;
  int key = 0;
  std::string description;
  bool enabled = true;
};

class Menu {
 public:
  // Help topics of the items are their keys plus this.
  static constexpr int kHelpTopicBase = 300;
  // Error codes the menu hands to its error hook.
  static constexpr int kErrorNoItems = 1;
  static constexpr int kErrorOffScreen = 2;

  // The interior starts at (top, left) and is width columns wide; one row per item.
  Menu(int top, int left, int width);

  void AddItem(std::string label, int key, std::string description);
  // Disabling the current item moves the selection to the next enabled item.
  void SetEnabled(int key, bool enabled);
  bool IsEnabled(int key) const;

  // Called with the item each time the current item changes, and when the menu is entered.
  void SetCurrentItemHook(std::function<void(const MenuItem&)> hook) {
    on_current_ = std::move(hook);
  }
  // Called with one of the error codes above when the menu cannot be shown or worked.
  void SetErrorHook(std::function<void(int code)> hook) { on_error_ = std::move(hook); }

  // The interior rectangle (frame and shadow lie outside it).
  platform::Rect Interior() const;

  // Shows the menu and works it until it returns a command: cmd::kSelect (Enter, an item's
  // first letter, a left click on an item), cmd::kQuit (Escape, the right button) or
  // cmd::kError. F1 shows help on the current item and the menu goes on. The wheel moves
  // to the next enabled item, without going round from the last to the first.
  int Process(Ui& ui);
  // The key of the current item (the selected one after kSelect); 0 when there is none.
  int CurrentKey() const;
  // Puts back what the menu covered when it was first shown.
  void Erase(platform::TextScreen& screen);
  // Redraws frame, shadow and items.
  void Draw(platform::TextScreen& screen) const;

 private:
  std::optional<size_t> NextEnabled(size_t from, int direction) const;
  void SetCurrent(size_t index);

  int top_, left_, width_;
  std::vector<MenuItem> items_;
  size_t current_ = 0;
  std::function<void(const MenuItem&)> on_current_;
  std::function<void(int code)> on_error_;
  std::optional<platform::SavedRect> beneath_;
};

}  // namespace vxq::toolkit
