// A small program that shows the platform layer alone, for the end-to-end tests of the
// terminal console: it prints what it learnt of the terminal as a plain line, takes the
// terminal over, draws known cells and shows every key it reads, until Esc.
//
// Row 1: codes 0 to 31; row 2: 127, 176-178, 213, 205, 184; row 3: 'A' in the 16
// foregrounds on blue; row 4: '#' on the 16 backgrounds in white (bit 7 set for 8-15);
// rows 5 and 6: codes 128 to 255; the last cell of the screen holds '*'.
// Keys: Esc ends (exit code 0); b toggles the blink switch; m shows the mouse cursor;
// c steps the cursor shape; u marks changes as unsaved; p loads a palette; g rings the bell; f ends
// as a fatal error does (exit code 1 after the line); a aborts; h moves the highlight bar down a
// row; t and z put the cursor on the first and the last row; w marks row 1 as waiting for the
// user, and takes the mark away again.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fatal.h"
#include "platform/terminal_console.h"
#include "platform/text_screen.h"

using namespace vxq::platform;

namespace {

void Draw(TextScreen& s) {
  s.Clear(0x07);
  for (int i = 0; i < 32; ++i) s.Put(1, i + 1, static_cast<uint8_t>(i), 0x07);
  const uint8_t row2[] = {127, 176, 177, 178, 213, 205, 184};
  for (int i = 0; i < 7; ++i) s.Put(2, i + 1, row2[i], 0x07);
  for (int fg = 0; fg < 16; ++fg) s.Put(3, fg + 1, 'A', static_cast<uint8_t>(0x10 | fg));
  for (int bg = 0; bg < 16; ++bg) s.Put(4, bg + 1, '#', static_cast<uint8_t>((bg << 4) | 0x0F));
  for (int i = 128; i < 256; ++i) {
    const int k = i - 128;
    s.Put(5 + k / 64, 1 + k % 64, static_cast<uint8_t>(i), 0x07);
  }
  s.Put(s.Rows(), 80, '*', 0x07);
}

int Run(TerminalConsole& console, TextScreen& screen, bool& unsaved) {
  int highlight = 0;
  int shape = 0;
  bool waiting = false;
  for (;;) {
    KeyEvent k = console.ReadKey();
    char line[81];
    std::snprintf(line, sizeof line, "key %04X at %d,%d scroll %d mouse %d", k.key, k.row, k.col,
                  console.ScrollLock() ? 1 : 0, console.HasMouse() ? 1 : 0);
    screen.Fill(Rect{10, 1, 10, 80}, ' ', 0x07);
    screen.Write(10, 1, line, 0x07);
    if (k.key == keys::kEsc) break;
    switch (KeyChar(k.key)) {
      case 'b':
        screen.SetBlink(!screen.Blink());
        break;
      case 'm':
        screen.ShowMouseCursor(!screen.MouseCursorShown());
        break;
      case 'c':
        shape = (shape + 1) % 4;
        screen.SetCursorShape(static_cast<CursorShape>(shape));
        break;
      case 'p': {
        TextScreen::Palette p = TextScreen::StandardPalette();
        p[1] = 0x3F;
        screen.LoadPalette(p);
        break;
      }
      case 'u':
        unsaved = true;
        break;
      case 'g':
        console.Bell();
        break;
      case 'f':
        console.Stop();
        std::printf("Unable to open VX.EXE\n");
        return 1;
      case 'a':
        std::abort();
      case 't':
        screen.SetCursor(1, 40);
        break;
      case 'z':
        screen.SetCursor(screen.Rows(), 40);
        break;
      case 'w':
        if (waiting)
          screen.ClearAttention(1);
        else
          screen.MarkAttention(1);
        waiting = !waiting;
        break;
      case 'h':
        screen.FillAttr(Rect{12 + highlight, 1, 12 + highlight, 80}, 0x07);
        highlight = (highlight + 1) % 10;
        screen.FillAttr(Rect{12 + highlight, 1, 12 + highlight, 80}, 0x70);
        break;
      default:
        break;
    }
  }
  console.Stop();
  std::printf("probe: done\n");
  return 0;
}

}  // namespace

int main() {
  TerminalInfo info = ProbeTerminal();
  std::printf("probe: rows %d mode %d colours %d utf8 %d\n", info.rows, info.video_mode,
              info.colours, info.utf8 ? 1 : 0);
  TextScreen screen(info.rows, info.video_mode, info.display_class);
  TerminalConsole console(screen);
  // u: the probe holds unsaved changes from here on.
  bool unsaved = false;
  console.AddUnsavedQuery(&unsaved, [&unsaved] { return unsaved; });
  Draw(screen);
  try {
    console.Start();
    return Run(console, screen, unsaved);
  } catch (const FatalExit& e) {
    console.Stop();
    std::printf("%s\n", e.line.c_str());
    return e.exit_code;
  }
}
