// Writes the demo reader directory that `make run` starts the installer in.
#include <cstdio>
#include <filesystem>
#include <string>

#include "demo/demo_dir.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  vxq::demo::WriteDemoReaderDir(argv[1]);
  std::printf("demo reader directory written to %s\n", argv[1]);
  return 0;
}
