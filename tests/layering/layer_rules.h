#pragma once
// The layers of the program as docs/architecture.md lists them, and the checks of the
// source tree against them: every quoted include reaches only its own layer or one it
// names in its row, and every library's CMake link line names exactly those layers.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxq::layering {

// One row of the table: a library or program, the files that make it, and the libraries
// it stands on directly. A file entry ending in "/" is a folder, one without an extension
// in its last part a header and source of that name, anything else a single file.
struct Layer {
  std::string name;
  std::vector<std::string> files;
  std::vector<std::string> stands_on;
};

struct LayerTable {
  std::vector<Layer> layers;
  // The row of name, or nullptr.
  const Layer* Find(std::string_view name) const;
  // The layer of a file named from the top of the tree ("src/areas/installer.h"): the
  // row whose entry names it most closely; empty when no row does.
  std::string LayerOf(std::string_view path) const;
};

// The table under the heading "## Layers" in the document: its first Markdown table, with
// every name in backquotes. Nothing (and the reason in *error) when there is none.
std::optional<LayerTable> ParseLayerTable(std::string_view doc, std::string* error);

// Every layer under a layer: the ones it stands on and theirs, and so on. Problems of the
// table itself (a name in no row, a circle) go to *problems.
std::vector<std::string> Reachable(const LayerTable& table, const Layer& layer,
                                   std::vector<std::string>* problems);

// The checks over the tree at root. Each problem is one sentence that names the file.
std::vector<std::string> CheckTable(const LayerTable& table);
std::vector<std::string> CheckIncludes(const LayerTable& table, const std::filesystem::path& root);
std::vector<std::string> CheckLinkLines(const LayerTable& table, const std::filesystem::path& root);
// All of them, with the table read from root/docs/architecture.md.
std::vector<std::string> CheckTree(const std::filesystem::path& root);

}  // namespace vxq::layering
