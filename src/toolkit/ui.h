#pragma once
// What every screen of the installer works with: the text screen, the console that
// shows it and reads keys, and the context-help hook (topic number; 0 shows nothing).

#include <functional>

#include "platform/console.h"
#include "platform/text_screen.h"

namespace vxq::toolkit {

struct Ui {
  platform::TextScreen& screen;
  platform::Console& console;
  std::function<void(int topic)> help;

  void Help(int topic) {
    if (topic != 0 && help) help(topic);
  }
  int StatusRow() const { return screen.Rows(); }
};

// Command codes shared by menus and data-entry screens.
namespace cmd {
constexpr int kSelect = 3;
constexpr int kQuit = 4;
constexpr int kError = 5;
constexpr int kHelp = 31;
constexpr int kDone = 47;
}  // namespace cmd

}  // namespace vxq::toolkit
