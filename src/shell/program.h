#pragma once
// The whole program behind main: the command line's usage, version and settings commands,
// the change to DIR, and the full-screen run. Returns the exit code; a fatal end is caught
// here, after the terminal has been given back.

namespace vxq::shell {

int RunProgram(int argc, char** argv);

}  // namespace vxq::shell
