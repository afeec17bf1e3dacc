#pragma once
// The installer's help file in its indexed format: a header, the expansion table,
// the topic names (stored with inverted bits), the topic index and the topic records
// with their packed texts. Creation loads everything but the texts; a topic's record
// and packed text are read each time the topic is shown.
//
// Every size, count, offset and position comes from outside and is checked against
// the file before use: a damaged file yields what can be shown or a status code,
// never a read beyond the data.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vxq::helpfile {

// Creation gives a file operation's result: 0 (kHelpOk), the host's errno,
// platform::kShortTransfer when the file ends before what its header promises, or
// kNotHelpFile. The shell turns them into its start-up lines.
constexpr int kHelpOk = 0;
constexpr int kNotHelpFile = 1101;  // not the signature "OPH1"

constexpr size_t kHelpHeaderSize = 34;
constexpr uint32_t kAbsentTopic = 0xFFFFFFFF;
constexpr uint16_t kNoName = 0xFFFF;

using ExpansionTable = std::array<uint8_t, 16>;

struct HelpHeader {
  uint16_t topics = 0;          // N, topics 1..N
  uint16_t buffer_size = 0;     // largest expanded topic text
  uint16_t index_count = 0;     // entries of the topic index
  uint16_t name_area_size = 0;  // bytes of the name area
  uint8_t index_width = 0;      // longest topic name
  uint8_t window_rows = 0;      // rows of the help window when the caller gives none
  ExpansionTable table{};
};

// Where the bytes come from: the open file, or memory (tests and fuzzing).
class HelpSource {
 public:
  virtual ~HelpSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly len bytes at pos into out; false when they are not all there.
  virtual bool ReadAt(uint64_t pos, size_t len, std::vector<uint8_t>& out) = 0;
};

// Expands packed text: four-bit codes, low half of each byte first; 0-14 stand for
// table entries, 15 takes the next two codes as one literal byte (low four bits
// first). An escape cut off by the end of the data gives nothing. The result stops
// at limit bytes.
std::vector<uint8_t> ExpandPacked(std::span<const uint8_t> packed, const ExpansionTable& table,
                                  size_t limit);

class HelpFile {
 public:
  // Opens the file for reading and loads the header, names and index. Returns a
  // result code; on kHelpOk *out holds the help file, which keeps the file open.
  static int Open(const std::string& path, std::unique_ptr<HelpFile>* out);
  static int FromBytes(std::vector<uint8_t> bytes, std::unique_ptr<HelpFile>* out);
  static int FromSource(std::unique_ptr<HelpSource> source, std::unique_ptr<HelpFile>* out);

  const HelpHeader& Header() const { return header_; }
  int HighestTopic() const { return header_.topics; }
  // The topic's name; empty when it has none. A name reaching past the name area is
  // cut at its end.
  std::string Name(int topic) const;
  // Topic numbers in index order; entries naming a topic above the highest are dropped.
  const std::vector<uint16_t>& Index() const { return index_; }
  // True when the topic is within 1..N and its record does not mark it absent.
  bool Exists(int topic);
  // The expanded text of the topic, at most the topic buffer size; nullopt when the
  // topic is absent, above the highest, or its text lies beyond the end of the file.
  std::optional<std::vector<uint8_t>> TopicText(int topic);

 private:
  struct Record {
    uint32_t position;
    uint16_t length;
  };
  std::optional<Record> ReadRecord(int topic);

  std::unique_ptr<HelpSource> source_;
  HelpHeader header_;
  std::vector<uint16_t> name_offsets_;
  std::vector<uint8_t> names_;
  std::vector<uint16_t> index_;
  uint64_t records_position_ = 0;
};

}  // namespace vxq::helpfile
