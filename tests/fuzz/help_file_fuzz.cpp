// Feeds arbitrary bytes to the help file reader as a whole file, then shows its topics
// through the layout, the dump and the help window with a fixed run of keys: nothing
// may read or write out of bounds, and nothing may loop.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scripted_console.h"
#include "toolkit/help_file.h"
#include "toolkit/help_source.h"
#include "toolkit/help_topic.h"
#include "toolkit/help_window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vxq::toolkit;
  std::unique_ptr<HelpFile> file;
  if (HelpFile::FromBytes(std::vector<uint8_t>(data, data + size), &file) != kHelpOk) return 0;
  for (uint16_t t : file->Index()) (void)file->Name(t);
  int last = std::min(file->HighestTopic(), 64);
  for (int t = 0; t <= last + 1; ++t) {
    (void)file->Name(t);
    (void)file->Exists(t);
    if (auto text = file->TopicText(t)) {
      HelpLayout layout = LayoutTopic(*text, kHelpTextWidth, kHelpWindowRows);
      for (const auto& x : layout.xrefs)
        if (x.row < 0 || static_cast<size_t>(x.row) >= layout.rows.size()) __builtin_trap();
    }
  }
  if (file->HighestTopic() <= 64) (void)DumpHelpFile(*file);

  // The window, over every key it knows, ending with Esc; a script that runs out means
  // the window waited for more than it was given, which is fine here.
  namespace keys = vxq::platform::keys;
  HelpWindow window(std::move(file));
  vxq::platform::TextScreen screen;
  vxq::platform::ScriptedConsole console(screen);
  Ui ui{screen, console, {}};
  int first = window.File().Index().empty() ? 1 : window.File().Index().front();
  for (int topic : {1, first, window.File().HighestTopic()}) {
    console.Keys({keys::kPgDn,  keys::kDown,  keys::kEnd,       keys::kTab,   keys::kEnter,
                  keys::kRight, keys::kEnter, keys::kBackspace, keys::kF1,    keys::kPgDn,
                  keys::kEnd,   keys::kPgUp,  keys::kUp,        keys::kEnter, keys::kShiftTab,
                  keys::kEnter, keys::kHome,  keys::kPgUp,      keys::kLeft,  keys::kF1,
                  keys::kEsc,   keys::kEsc,   keys::kEnter,     keys::kEnter, keys::kEsc});
    console.Click(8, 12).Click(10, 30).Key(keys::kEsc).Key(keys::kEsc);
    try {
      ShowHelpTopic(ui, window, topic);
    } catch (const vxq::platform::ScriptExhausted&) {
    }
    while (console.Remaining() > 0) (void)console.ReadKey();
  }
  return 0;
}
