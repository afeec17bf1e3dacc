// The terminal console glued from its parts: the session takes the terminal and gives it
// back, the renderer shows the screen (through a view where the terminal is shorter), the
// input reads keys; the terminal too small for any view gets its sentence, and only the keys
// that leave it count.
#include "platform/terminal_console.h"

#include <signal.h>

#include <chrono>
#include <optional>
#include <utility>

#include "platform/fatal.h"
#include "platform/signal_hold.h"
#include "platform/terminal_parts.h"
#include "platform/terminal_too_small.h"
#include "platform/tmux_status.h"

namespace vxq::platform {

struct TerminalConsole::Impl {
  Impl(const Console& c, TextScreen& s, TerminalOptions o)
      : owner(c), screen(s), session(std::move(o)), render(s), input(session.Options()) {}

  const Console& owner;
  TextScreen& screen;
  TerminalSession session;
  TerminalRenderer render;
  TerminalInput input;
  TooSmallKeys small_keys;
  bool leaving = false;  // the user left at the sentence: it stays as it was
  int view_top = 1;      // the screen row the terminal's first row shows
  // Rows the tmux status line takes, asked for when the sentence first needs it after a
  // resize (setting the status line off resizes the window).
  std::optional<int> tmux_rows;

  void Start() {
    if (session.Started()) return;
    leaving = false;
    std::string typed;
    session.Open(screen.IsColour(), screen.Rows(), typed);
    input.Attach(session.InFd());
    input.AddTerminalKeys();
    render.Invalidate(true);
    input.Feed(typed);
  }

  void Stop() {
    if (!session.Started()) return;
    // A terminal without a second screen keeps what was drawn last: make that the cleared
    // screen of the end, not the menu it replaced. The handlers are still on here, so a
    // terminal that stopped reading cannot hold an ending signal in this flush.
    Flush();
    // A signal that would end the program waits until the terminal is given back; it then
    // takes its default course with nothing left to restore.
    SignalHold held(/*stop_too=*/true);
    session.Close();
  }

  TooSmallFacts SmallFacts() {
    if (!tmux_rows) tmux_rows = TmuxStatusRows();
    return TooSmallNow(session.Rows(), session.Cols(), *tmux_rows, owner.Unsaved(),
                       small_keys.AskedAgain());
  }

  // What the signal handlers noted: a new size, a return from a stop.
  void TakeEvents() {
    const TerminalSession::Events ev = session.TakeEvents();
    if (ev.resized || ev.resumed) render.Invalidate(ev.resumed);
    if (ev.resumed) render.Resumed();
    if (ev.resized) tmux_rows.reset();
  }

  void ChooseView() {
    ViewFacts f;
    f.screen_rows = screen.Rows();
    f.view_rows = session.Rows();
    f.previous_top = view_top;
    if (screen.GetCursorShape() != CursorShape::kHidden &&
        screen.InRange(screen.CursorRow(), screen.CursorCol()))
      f.cursor_row = screen.CursorRow();
    f.attention = screen.AttentionRows();
    f.hint_row = screen.HintRow();
    view_top = ChooseViewTop(f);
    input.SetViewTop(view_top);
  }

  void Flush() {
    if (!session.Started() || leaving) return;
    TakeEvents();
    std::vector<std::string> sentence;
    if (render.TooSmall(session)) {
      sentence = TooSmallSentence(SmallFacts());
    } else {
      small_keys.Reset();
      ChooseView();
      // A console output hold is released before we write.
      if (input.Lock().Real()) input.Lock().Get();
    }
    render.Flush(session, view_top, input.PointerRow(), input.PointerCol(), sentence);
  }

  // While the terminal shows the sentence, keys would act on a screen the user cannot see:
  // only those that leave count, the rest are dropped.
  void SieveKeysAtSentence() {
    if (!render.ShowingSentence()) return;
    const bool asked = small_keys.AskedAgain();
    std::deque<KeyEvent>& keys = input.Keys();
    while (!keys.empty()) {
      const KeyEvent k = keys.front();
      keys.pop_front();
      if (small_keys.Take(k.key, owner.Unsaved()) == TooSmallKeys::Outcome::kLeave) {
        const std::string farewell = TooSmallFarewell(SmallFacts());
        leaving = true;
        Fatal(farewell);
      }
    }
    if (small_keys.AskedAgain() != asked) Flush();
  }
};

TerminalConsole::TerminalConsole(TextScreen& screen)
    : TerminalConsole(screen, [] {
        TerminalOptions o;
        o.utf8 = LocaleIsUtf8();
        return o;
      }()) {}

TerminalConsole::TerminalConsole(TextScreen& screen, TerminalOptions options)
    : Console(screen), impl_(std::make_unique<Impl>(*this, screen, std::move(options))) {}

TerminalConsole::~TerminalConsole() { Stop(); }

void TerminalConsole::Start() { impl_->Start(); }
void TerminalConsole::Stop() { impl_->Stop(); }

KeyEvent TerminalConsole::ReadKey() {
  std::deque<KeyEvent>& keys = impl_->input.Keys();
  for (;;) {
    Flush();
    impl_->SieveKeysAtSentence();
    if (!keys.empty()) {
      KeyEvent k = keys.front();
      keys.pop_front();
      return k;
    }
    if (!impl_->session.Started()) return KeyEvent{keys::kEsc};  // nothing to read from
    impl_->input.Pump(impl_->session, -1);
  }
}

bool TerminalConsole::WaitForKey(int timeout_ms) {
  using Steady = std::chrono::steady_clock;
  const auto until = Steady::now() + std::chrono::milliseconds(timeout_ms);
  TerminalInput& input = impl_->input;
  input.ClearToggled();
  for (;;) {
    Flush();
    impl_->SieveKeysAtSentence();
    if (!input.Keys().empty()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Steady::now()).count();
    if (left <= 0 || !impl_->session.Started()) return false;
    input.Pump(impl_->session, static_cast<int>(left));
    if (input.Toggled()) return !input.Keys().empty();  // let the caller look at it
  }
}

bool TerminalConsole::KeyPending() {
  impl_->input.Pump(impl_->session, 0);
  // A key reported here must be one ReadKey returns at once. Where the terminal has become
  // too small since the last drawing (or nothing was drawn yet), the sentence that ReadKey
  // would show first is shown now, so the keys it would drop are dropped here too.
  if (!impl_->input.Keys().empty() && !impl_->render.ShowingSentence()) Flush();
  impl_->SieveKeysAtSentence();
  return !impl_->input.Keys().empty();
}

bool TerminalConsole::ScrollLock() { return impl_->input.Lock().Get(); }

void TerminalConsole::Bell() {
  if (impl_->session.Started()) impl_->render.Bell();
}

void TerminalConsole::Flush() { impl_->Flush(); }

bool TerminalConsole::HasMouse() const { return impl_->session.Caps().has_mouse; }

bool TerminalConsole::CanChangePalette() const { return impl_->session.Caps().palette_ok; }

int TerminalConsole::PreferredRows() {
  if (!impl_->session.Started()) return Console::PreferredRows();
  impl_->TakeEvents();
  return ScreenRowsFor(impl_->session.Rows());
}

int TerminalConsole::PointerRow() const {
  const int row = impl_->input.PointerRow();
  return row > 0 ? row + impl_->view_top - 1 : 0;
}
int TerminalConsole::PointerCol() const { return impl_->input.PointerCol(); }

}  // namespace vxq::platform
