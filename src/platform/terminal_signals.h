#pragma once
// Gives the terminal back on every way out the program does not control: SIGINT, SIGTERM,
// SIGHUP, SIGQUIT and the fatal signals restore it and end the program as the signal
// would have; SIGTSTP gives the terminal back while stopped and takes it again on
// SIGCONT; SIGWINCH is noted for the console. Signal handlers cannot reach an object, so
// this is the program's one piece of global state: the bytes and modes to restore, set up
// before the terminal is taken and cleared when it is given back.

#include <termios.h>

#include <string>

namespace vxq::platform {

class TerminalSignals {
 public:
  // Installs the handlers, doing nothing yet: installed before the terminal library starts,
  // they keep it from installing handlers of its own.
  TerminalSignals();
  ~TerminalSignals();  // puts the handlers that were there before back
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // From here on the handlers give the terminal back. saved: the modes to restore;
  // running: the program's own, taken again after a stop; leave: the bytes that give the
  // terminal back (mouse off, palette reset, cursor, normal screen); enter: the bytes that
  // take it again after a stop.
  void Activate(int tty_fd, const termios& saved, const termios& running, const std::string& leave,
                const std::string& enter);
  // A file descriptor that becomes readable when a signal wants the console's attention.
  int WakeFd() const;
  // Takes the pending notes; each true once per event.
  bool TakeResized();
  bool TakeResumed();
  // The console gives the terminal back itself from here on: handlers do nothing more.
  void Deactivate();
};

// Writes all n bytes, going on after interruptions; safe inside a signal handler, so the
// console and the handlers give the terminal its bytes the same way.
void WriteAll(int fd, const char* p, size_t n);

// Reads and drops what the terminal still sends (mouse reports, answers to queries), so it
// does not land in the shell.
void DrainTerminalReplies(int fd);

}  // namespace vxq::platform
