// Program entry: everything the program does stands on the shell.
#include "shell/program.h"

int main(int argc, char** argv) { return vxq::shell::RunProgram(argc, argv); }
