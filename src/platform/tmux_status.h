#pragma once
// Whether the tmux status line takes rows from the window the program runs in: a terminal
// too small by a row or two can name the setting that gives them back, but only where the
// status line is really on. tmux is asked only where TMUX is set, and never waited for long.

#include <string_view>

namespace vxq::platform {

// The rows a value of the "status" option takes: "on" one, "off" none, "2" to "5" as many.
int TmuxStatusRowsFromValue(std::string_view value);

// Asks tmux (`tmux display-message -p '#{status}'`, found along PATH) for the rows its status
// line takes; 0 where TMUX is unset or empty, where tmux cannot be run or fails, or where
// it has not answered within timeout_ms (it is then killed).
inline constexpr int kTmuxAnswerMs = 300;
int TmuxStatusRows(int timeout_ms = kTmuxAnswerMs);

}  // namespace vxq::platform
