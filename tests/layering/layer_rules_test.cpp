// The layer checks over a small tree of their own: a clean tree passes, and each way of
// crossing the layers (an include, a link line, a source built into the wrong library, the
// table itself) is found and named.
#include "layering/layer_rules.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>

namespace vxq::layering {
namespace {
namespace fs = std::filesystem;

// The table covers the parser's edge cases as well as the layers: text between heading and table,
// a blank last cell for a layer that stands on nothing, and a second table under a later heading.
// Were not_a_layer read as a row, the clean tree would fail, as nothing builds it. The entry
// src/mid/record puts two files of the src/mid folder into vxq_mid_data, since a name without an
// extension beats the folder.
constexpr char kTable[] = R"(# Where to change what

## Layers

Text before the table.

| library | files | stands on |
|---|---|---|
| `vxq_low` | `src/low/` | |
| `vxq_mid_data` | `src/mid/record` | `vxq_low` |
| `vxq_mid` | `src/mid/` | `vxq_mid_data`, `vxq_low` |
| `vxq_side` | `src/side/` | `vxq_low` |
| `vxq_top` | `src/top/` | `vxq_mid`, `vxq_side` |
| `prog` | `src/main.cpp` | `vxq_top` |
| `vxq_tool` | `tools/tool/` | `vxq_mid_data` |

## The folders

| `not_a_layer` | `src/` | |
)";

// A tree that keeps to kTable: top reaches low only through mid and side.
const std::map<std::string, std::string> kCleanTree = {
    {"docs/architecture.md", kTable},
    {"CMakeLists.txt",
     "# the program\nadd_executable(prog src/main.cpp)\n"
     "target_link_libraries(prog PRIVATE vxq_top)\n"},
    {"src/main.cpp", "#include \"top/top.h\"\n#include <vector>\n"},
    {"src/low/CMakeLists.txt", "vxq_library(vxq_low PkgConfig::NCURSESW)\n"},
    {"src/low/low.h", "#pragma once\n"},
    {"src/low/low.cpp", "#include \"low/low.h\"\n"},
    {"src/mid/CMakeLists.txt",
     "vxq_data_library(vxq_mid_data SOURCES record.cpp LINKS vxq_low)\n"
     "vxq_library(\n    vxq_mid vxq_mid_data vxq_low)\n"},
    {"src/mid/record.h", "#include \"low/low.h\"\n"},
    {"src/mid/record.cpp", "#include \"mid/record.h\"\n"},
    {"src/mid/screen.h", "#include \"mid/record.h\"\n"},
    {"src/mid/screen.cpp", "#include \"mid/screen.h\"\n  #  include \"low/low.h\"\n"},
    {"src/side/CMakeLists.txt", "vxq_library(vxq_side vxq_low)\n"},
    {"src/side/side.h", "#pragma once\n"},
    {"src/side/side.cpp", "#include \"side/side.h\"\n#include \"low/low.h\"\n"},
    {"src/top/CMakeLists.txt", "vxq_library(vxq_top vxq_mid vxq_side)  # the screens\n"},
    {"src/top/top.h", "#pragma once\n"},
    // The include beside the file finds top.h.
    {"src/top/top.cpp",
     "#include \"top.h\"\n#include \"mid/screen.h\"\n#include \"side/side.h\"\n"},
    {"tools/CMakeLists.txt",
     "add_library(vxq_tool STATIC tool/tool.cpp)\n"
     "target_link_libraries(vxq_tool PUBLIC vxq_mid_data)\n"},
    {"tools/tool/tool.cpp", "#include \"mid/record.h\"\n"},
};

// Gives each test its own copy of the clean tree on disk, because the checks read real files. A
// test changes it through Write and reads the outcome through Problems, which runs the whole of
// CheckTree, so a change meant for one check is seen by the others too.
class LayerTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so it needs a buffer it may change.
    std::string name = (fs::temp_directory_path() / "vxqlayers.XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    root_ = name;
    for (const auto& [path, text] : kCleanTree) Write(path, text);
  }
  void TearDown() override { fs::remove_all(root_); }
  void Write(const std::string& path, const std::string& text) {
    // Lets a case add a file in a folder the clean tree lacks, such as src/new/new.cpp.
    fs::create_directories((root_ / path).parent_path());
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before a check reads it.
    std::ofstream(root_ / path, std::ios::binary | std::ios::trunc) << text;
  }
  std::string Problems() {
    std::string out;
    for (const std::string& p : CheckTree(root_)) out += p + "\n";
    return out;
  }
  fs::path root_;
};

// The other tests lean on this one: they look for one expected text among the problems, which
// means something only if the unchanged tree has none. A change to kTable needs its match in
// kCleanTree.
TEST_F(LayerTree, ACleanTreePasses) { EXPECT_EQ(Problems(), ""); }

struct Fault {
  const char* name;
  const char* path;  // written over the clean tree; empty content removes nothing
  const char* text;
  const char* expected;  // the problem the check must name
};

// Each case replaces or adds one file and may cause more problems than the one it names.
// TwoLayersDown also drops the include of side/side.h, so vxq_top is reported for standing on
// vxq_side without using it. In DataSourceInTheFolderLibrary the call that lists record.cpp is
// gone, so the folder's vxq_library takes that file.
const Fault kFaults[] = {
    {"UpwardInclude", "src/low/low.cpp", "#include \"mid/screen.h\"\n",
     "src/low/low.cpp:1: vxq_low includes mid/screen.h of vxq_mid, which it does not stand on"},
    {"SidewaysInclude", "src/side/side.cpp", "#include \"low/low.h\"\n#include \"mid/record.h\"\n",
     "src/side/side.cpp:2: vxq_side includes mid/record.h of vxq_mid_data"},
    // The data half of a folder must not reach the screen half beside it.
    {"DataIncludesItsScreen", "src/mid/record.cpp",
     "#include \"mid/record.h\"\n#include \"mid/screen.h\"\n",
     "src/mid/record.cpp:2: vxq_mid_data includes mid/screen.h of vxq_mid"},
    // Standing on mid is not standing on what mid stands on.
    {"TwoLayersDown", "src/top/top.cpp", "#include \"mid/screen.h\"\n#include \"low/low.h\"\n",
     "src/top/top.cpp:2: vxq_top includes low/low.h of vxq_low, which it does not stand on"},
    {"ProgramPastItsLayer", "src/main.cpp", "#include \"top/top.h\"\n#include \"mid/screen.h\"\n",
     "src/main.cpp:2: prog includes mid/screen.h of vxq_mid"},
    {"ToolIntoTheProgram", "tools/tool/tool.cpp", "#include \"top/top.h\"\n",
     "tools/tool/tool.cpp:1: vxq_tool includes top/top.h of vxq_top"},
    {"IncludeOfNoLayer", "tools/tool/tool.cpp",
     "#include \"mid/record.h\"\n#include \"fixtures/demo.h\"\n",
     "tools/tool/tool.cpp:2: vxq_tool includes fixtures/demo.h, which is in no layer"},
    {"SourceOfNoLayer", "src/new/new.cpp", "", "src/new/new.cpp is in no layer"},
    {"LinksMoreThanTheTable", "src/side/CMakeLists.txt", "vxq_library(vxq_side vxq_low vxq_mid)\n",
     "src/side/CMakeLists.txt: vxq_side links vxq_mid, which the layer table does not say"},
    {"LinksLessThanTheTable", "CMakeLists.txt",
     "add_executable(prog src/main.cpp)\ntarget_link_libraries(prog PRIVATE vxq_side)\n",
     "CMakeLists.txt: prog does not link vxq_top, which the layer table says it stands on"},
    {"DataLinksMore", "src/mid/CMakeLists.txt",
     "vxq_data_library(vxq_mid_data SOURCES record.cpp LINKS vxq_low vxq_side)\n"
     "vxq_library(vxq_mid vxq_mid_data vxq_low)\n",
     "vxq_mid_data links vxq_side"},
    {"LibraryOfNoLayer", "src/side/CMakeLists.txt",
     "vxq_library(vxq_side vxq_low)\nvxq_library(vxq_extra vxq_low)\n",
     "the library vxq_extra is in no layer"},
    {"ScreenSourceInTheDataLibrary", "src/mid/CMakeLists.txt",
     "vxq_data_library(vxq_mid_data SOURCES record.cpp screen.cpp LINKS vxq_low)\n"
     "vxq_library(vxq_mid vxq_mid_data vxq_low)\n",
     "src/mid/screen.cpp is built into vxq_mid_data, but the layer table puts it in vxq_mid"},
    {"DataSourceInTheFolderLibrary", "src/mid/CMakeLists.txt", "vxq_library(vxq_mid vxq_low)\n",
     "src/mid/record.cpp is built into vxq_mid, but the layer table puts it in vxq_mid_data"},
    {"LayerNobodyBuilds", "src/side/CMakeLists.txt", "", "vxq_side is built by no CMakeLists.txt"},
};

class LayerFault : public LayerTree, public ::testing::WithParamInterface<Fault> {};

// Looks for a part of the report, so expected may be the start of a sentence. Problems runs a
// second time only on failure, to print the report.
TEST_P(LayerFault, IsNamed) {
  Write(GetParam().path, GetParam().text);
  EXPECT_NE(Problems().find(GetParam().expected), std::string::npos) << Problems();
}

// The name becomes part of the test's name, so GoogleTest needs it unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, LayerFault, ::testing::ValuesIn(kFaults),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Replaces the first line holding row_start, up to its newline. "| `vxq_low`" also occurs in the
// last cell of later rows, so this relies on a layer's own row coming before the rows that stand
// on it. A row_start that is not in kTable makes replace throw.
std::string WithRow(const std::string& row_start, const std::string& row) {
  std::string doc = kTable;
  const size_t at = doc.find(row_start);
  return doc.replace(at, doc.find('\n', at) - at, row);
}

// Each case swaps only the document and overwrites the one before, so the cases do not add up. In
// the first, vxq_low stands on vxq_top, and the circle is told from vxq_low, the least name. Its
// expected text ends in a newline to pin the end of the sentence.
TEST_F(LayerTree, TheTableItselfIsChecked) {
  const struct {
    std::string doc;
    std::string expected;
  } cases[] = {
      {WithRow("| `vxq_low`", "| `vxq_low` | `src/low/` | `vxq_top` |"),
       "the layers go round in a circle: vxq_low, vxq_top, vxq_mid, vxq_mid_data, vxq_low\n"},
      {WithRow("| `vxq_side`", "| `vxq_side` | `src/side/` | `vxq_lower` |"),
       "vxq_side stands on vxq_lower, which has no row of its own"},
      {WithRow("| `vxq_side`", "| `vxq_side` | `src/side/` | `vxq_low`, `vxq_mid_data` |"),
       "vxq_side stands on vxq_mid_data, but none of its files includes anything of it"},
      {WithRow("| `vxq_side`", "| `vxq_side` | `src/side/`, `src/gone/` | `vxq_low` |"),
       "vxq_side names src/gone/, which is not in the tree"},
      {WithRow("| `vxq_side`", "| `vxq_side` | `src/side/` |"), "is not a name in backquotes"},
      {"# No layers here\n\n| `a` | `src/` | |\n", "no layer table under the heading"},
  };
  for (const auto& c : cases) {
    Write("docs/architecture.md", c.doc);
    EXPECT_NE(Problems().find(c.expected), std::string::npos) << c.expected << "\n" << Problems();
  }
}

// Needs no tree, as LayerOf only compares text. src/x/rec.h matches four entries: src/ scores 4,
// src/x/ 6, the name without extension 100,000 and the file itself 1,000,000, so file wins.
// src/x/record.cpp is not src/x/rec with an extension and falls back to folder.
TEST(LayerOf, TheClosestEntryWins) {
  std::string error;
  const auto table = ParseLayerTable(
      "## Layers\n| a | b | c |\n|-|-|-|\n"
      "| `wide` | `src/` | |\n| `folder` | `src/x/` | |\n| `deeper` | `src/x/y/` | |\n"
      "| `stem` | `src/x/rec` | |\n| `file` | `src/x/rec.h` | |\n",
      &error);
  ASSERT_TRUE(table) << error;
  const std::pair<const char*, const char*> cases[] = {
      {"src/a.cpp", "wide"},       {"src/x/z.cpp", "folder"}, {"src/x/y/z.h", "deeper"},
      {"src/x/rec.cpp", "stem"},   {"src/x/rec.h", "file"},   {"src/x/record.cpp", "folder"},
      {"src/x/rec/z.h", "folder"}, {"tools/a.cpp", ""},       {"srcs/a.cpp", ""},
  };
  for (const auto& [path, layer] : cases) EXPECT_EQ(table->LayerOf(path), layer) << path;
}

}  // namespace
}  // namespace vxq::layering
