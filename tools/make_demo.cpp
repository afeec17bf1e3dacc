// Writes the demo reader directory that `make run` starts the installer in.
#include <cstdio>
#include <filesystem>
#include <string>

#include "demo/demo_dir.h"

int main(int argc, char** argv) {
  const std::string usage = std::string("usage: ") + argv[0] + " DIRECTORY\n";
  // An option is never taken for a directory to write into (./--help would be made).
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(usage.c_str(), stdout);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(usage.c_str(), stderr);
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  vxq::demo::WriteDemoReaderDir(argv[1]);
  std::printf("demo reader directory written to %s\n", argv[1]);
  return 0;
}
