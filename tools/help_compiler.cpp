// The help compiler: turns the plain-text help source into the installer's help file,
// and with --dump prints a help file back as source.
//
//   vxq_help_compiler SOURCE OUTPUT
//   vxq_help_compiler --dump HELPFILE
#include <cstdio>
#include <string>

#include "helpfile/help_file.h"
#include "helpfile/help_source.h"
#include "platform/files.h"

namespace {

// The result becomes the exit status: 2 marks a wrong command line, while a file that fails to
// read, build or write gives 1.
int Usage() {
  std::fprintf(stderr,
               "usage: vxq_help_compiler SOURCE OUTPUT\n"
               "       vxq_help_compiler --dump HELPFILE\n");
  return 2;
}

int Dump(const std::string& path) {
  std::unique_ptr<vxq::helpfile::HelpFile> file;
  int rc = vxq::helpfile::HelpFile::Open(path, &file);
  if (rc != vxq::helpfile::kHelpOk) {
    std::fprintf(stderr, "%s: cannot be read as a help file (code %d)\n", path.c_str(), rc);
    return 1;
  }
  std::string source = vxq::helpfile::DumpHelpFile(*file);
  // Written by length, so a zero byte in the text would not cut the output short.
  std::fwrite(source.data(), 1, source.size(), stdout);
  return 0;
}

// The output path is touched only after parsing and building have both succeeded, so a faulty
// source leaves an earlier help file as it was.
int Compile(const std::string& source_path, const std::string& output_path) {
  auto bytes = vxq::platform::ReadWholeFile(source_path);
  if (!bytes) {
    std::fprintf(stderr, "%s: cannot be read\n", source_path.c_str());
    return 1;
  }
  std::string source(bytes->begin(), bytes->end());
  vxq::helpfile::HelpSourceParse parsed = vxq::helpfile::ParseHelpSource(source);
  vxq::helpfile::HelpFileBuild built;
  // After a failed parse, built keeps its default state, so the check below covers both stages and
  // parsed.doc tells whose Sentence() to print.
  if (parsed.doc) built = vxq::helpfile::BuildIndexedHelpFile(*parsed.doc);
  if (!built.bytes) {
    const std::string why = parsed.doc ? built.Sentence() : parsed.Sentence();
    std::fprintf(stderr, "%s: %s\n", source_path.c_str(), why.c_str());
    return 1;
  }
  if (vxq::platform::ReplaceFileContents(output_path, *built.bytes) != 0) {
    std::fprintf(stderr, "%s: cannot be written\n", output_path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // argc counts the program name, so both forms need exactly two arguments; "--dump" alone gives 2
  // and ends in Usage().
  if (argc != 3) return Usage();
  std::string first = argv[1];
  if (first == "--dump") return Dump(argv[2]);
  return Compile(first, argv[2]);
}
