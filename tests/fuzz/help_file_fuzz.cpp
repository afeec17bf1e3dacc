// Feeds arbitrary bytes to the help file reader as a whole file, then shows every topic
// it offers through the layout and the dump: nothing may read or write out of bounds,
// and nothing may loop.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/help_file.h"
#include "toolkit/help_source.h"
#include "toolkit/help_topic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vxq::toolkit;
  std::unique_ptr<HelpFile> file;
  if (HelpFile::FromBytes(std::vector<uint8_t>(data, data + size), &file) != kHelpOk) return 0;
  for (uint16_t t : file->Index()) (void)file->Name(t);
  int last = std::min(file->HighestTopic(), 64);
  for (int t = 0; t <= last + 1; ++t) {
    (void)file->Name(t);
    (void)file->Exists(t);
    if (auto text = file->TopicText(t)) {
      HelpLayout layout = LayoutTopic(*text, kHelpTextWidth, kHelpWindowRows);
      for (const auto& x : layout.xrefs)
        if (x.row < 0 || static_cast<size_t>(x.row) >= layout.rows.size()) __builtin_trap();
    }
  }
  if (file->HighestTopic() <= 64) (void)DumpHelpFile(*file);
  return 0;
}
