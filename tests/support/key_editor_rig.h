#pragma once
// The keyboard installation's editors over a scripted console, with fresh command records.

#include "keyboard/key_editor.h"
#include "platform/scripted_console.h"

namespace vxq::testing {

struct KeyEditorRig {
  platform::TextScreen screen;
  platform::ScriptedConsole con{screen};
  keyboard::KbdScreen kbd{screen};
  keyboard::KbdPrompts prompts{kbd, con};
  keyboard::CommandRecords working, defaults;
  keyboard::KeyEditor editor{kbd, prompts, con, working, defaults};
  KeyEditorRig() {
    kbd.Init();
    keyboard::InitRecords(working);
  }
};

}  // namespace vxq::testing
