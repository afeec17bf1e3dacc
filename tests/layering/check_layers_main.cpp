// Checks the tree at ROOT against the layer table of its docs/architecture.md: prints
// every include and link line that crosses the layers, and fails when there is one.
#include <cstdio>
#include <filesystem>

#include "layering/layer_rules.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ROOT\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  if (!std::filesystem::is_regular_file(root / "docs/architecture.md")) {
    std::fprintf(stderr, "%s: no docs/architecture.md under %s\n", argv[0], argv[1]);
    return 2;
  }
  const auto problems = vxq::layering::CheckTree(root);
  for (const auto& problem : problems) std::printf("%s\n", problem.c_str());
  if (!problems.empty()) return 1;
  std::printf("every include and link line keeps to the layers\n");
  return 0;
}
