// The terminal console glued from its parts: the session takes the terminal and gives it
// back, the renderer shows the screen, the input reads keys; the terminal too small for the
// screen gets its sentence, and only the keys that leave it count.
#include "platform/terminal_console.h"

#include <signal.h>

#include <chrono>
#include <utility>

#include "platform/fatal.h"
#include "platform/signal_hold.h"
#include "platform/terminal_parts.h"
#include "platform/terminal_too_small.h"

namespace vxq::platform {

struct TerminalConsole::Impl {
  Impl(const Console& c, TextScreen& s, TerminalOptions o)
      : owner(c), screen(s), session(std::move(o)), render(s) {}

  const Console& owner;
  TextScreen& screen;
  TerminalSession session;
  TerminalRenderer render;
  TerminalInput input;
  TooSmallKeys small_keys;
  bool leaving = false;  // the user left at the sentence: it stays as it was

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

  TooSmallFacts SmallFacts() const {
    return TooSmallNow(session.Rows(), session.Cols(), screen.Rows(), owner.Unsaved(),
                       small_keys.AskedAgain());
  }

  void Flush() {
    if (!session.Started() || leaving) return;
    const TerminalSession::Events ev = session.TakeEvents();
    if (ev.resized || ev.resumed) render.Invalidate(ev.resumed);
    if (ev.resumed) render.Resumed();
    std::vector<std::string> sentence;
    if (render.TooSmall(session)) {
      sentence = TooSmallSentence(SmallFacts());
    } else {
      small_keys.Reset();
      // A console output hold is released before we write.
      if (input.Lock().Real()) input.Lock().Get();
    }
    render.Flush(session, input.PointerRow(), input.PointerCol(), sentence);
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
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  TerminalInput& input = impl_->input;
  input.ClearToggled();
  for (;;) {
    Flush();
    impl_->SieveKeysAtSentence();
    if (!input.Keys().empty()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0 || !impl_->session.Started()) return false;
    input.Pump(impl_->session, static_cast<int>(left));
    if (input.Toggled()) return !input.Keys().empty();  // let the caller look at it
  }
}

bool TerminalConsole::KeyPending() {
  impl_->input.Pump(impl_->session, 0);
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

int TerminalConsole::PointerRow() const { return impl_->input.PointerRow(); }
int TerminalConsole::PointerCol() const { return impl_->input.PointerCol(); }

}  // namespace vxq::platform
