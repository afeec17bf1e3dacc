/*
 * Reads an indexed help file through a HelpSource, which serves byte ranges from an open file or
 * from memory and refuses a range that runs past the end. Open and FromBytes wrap their input and
 * meet in FromSource, which loads the header, name offsets, names and index and keeps the source.
 * After that Name works from memory, while Exists and TopicText go back to the source through
 * ReadRecord, and TopicText expands what it reads with the header's table.
 */
#include "helpfile/help_file.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/little_endian.h"

namespace vxq::helpfile {

namespace {

using platform::LoadLe16;

class MemorySource : public HelpSource {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(uint64_t pos, size_t len, std::vector<uint8_t>& out) override {
    // pos is tested first so that the subtraction cannot wrap; a test of pos + len could overflow
    // for a huge pos.
    if (pos > bytes_.size() || len > bytes_.size() - pos) return false;
    out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(pos),
               bytes_.begin() + static_cast<std::ptrdiff_t>(pos + len));
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
};

class FileSource : public HelpSource {
 public:
  FileSource(platform::DosFile file, uint64_t size) : file_(std::move(file)), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t pos, size_t len, std::vector<uint8_t>& out) override {
    if (pos > size_ || len > size_ - pos) return false;
    out.resize(len);
    // Every read seeks first, so topics can be read in any order. out already has its new size
    // here, so its contents mean nothing when this fails.
    if (file_.Seek(static_cast<int64_t>(pos)) != 0) return false;
    return len == 0 || file_.ReadExact(out.data(), len) == 0;
  }

 private:
  platform::DosFile file_;
  uint64_t size_;
};

}  // namespace

// The bytes 1F F4 hold the codes 15, 1, 4, 15: the escape joins 1 and 4 to the literal 41h, and
// the last 15 has no codes after it and ends the loop.
std::vector<uint8_t> ExpandPacked(std::span<const uint8_t> packed, const ExpansionTable& table,
                                  size_t limit) {
  std::vector<uint8_t> out;
  // A code gives at most one byte, so twice the packed size is enough room.
  out.reserve(std::min(limit, packed.size() * 2));
  size_t codes = packed.size() * 2;
  auto code_at = [&](size_t i) -> uint8_t {
    uint8_t b = packed[i / 2];
    return (i % 2 == 0) ? (b & 0x0F) : static_cast<uint8_t>(b >> 4);
  };
  for (size_t i = 0; i < codes && out.size() < limit;) {
    uint8_t c = code_at(i++);
    if (c < 15) {
      out.push_back(table[c]);
      continue;
    }
    // A literal needs two more codes; the last byte's spare half is often an escape
    // used as padding, which gives nothing.
    if (codes - i < 2) break;
    uint8_t low = code_at(i++);
    uint8_t high = code_at(i++);
    out.push_back(static_cast<uint8_t>(low | (high << 4)));
  }
  return out;
}

int HelpFile::Open(const std::string& path, std::unique_ptr<HelpFile>* out) {
  platform::DosFile file;
  int rc = file.Open(path, platform::OpenMode::kRead);
  if (rc != 0) return rc;
  int64_t size = 0;
  if (file.Size(&size) != 0 || size < 0) return platform::kShortTransfer;
  return FromSource(std::make_unique<FileSource>(std::move(file), static_cast<uint64_t>(size)),
                    out);
}

int HelpFile::FromBytes(std::vector<uint8_t> bytes, std::unique_ptr<HelpFile>* out) {
  return FromSource(std::make_unique<MemorySource>(std::move(bytes)), out);
}

int HelpFile::FromSource(std::unique_ptr<HelpSource> source, std::unique_ptr<HelpFile>* out) {
  std::vector<uint8_t> head;
  uint64_t size = source->Size();
  // Under four bytes there is no signature to compare, so the result is kNotHelpFile; a right
  // signature with fewer than 34 bytes gives kShortTransfer below.
  if (size < 4 || !source->ReadAt(0, 4, head) || std::memcmp(head.data(), "OPH1", 4) != 0)
    return kNotHelpFile;
  if (!source->ReadAt(0, kHelpHeaderSize, head)) return platform::kShortTransfer;

  auto help = std::unique_ptr<HelpFile>(new HelpFile());
  HelpHeader& h = help->header_;
  h.topics = LoadLe16(head, 4);
  h.buffer_size = LoadLe16(head, 6);
  h.index_count = LoadLe16(head, 8);
  h.name_area_size = LoadLe16(head, 10);
  h.index_width = head[13];
  h.window_rows = head[14];
  std::copy(head.begin() + 18, head.begin() + 34, h.table.begin());

  // The tables must all lie inside the file before any of them is trusted.
  uint64_t offsets_at = kHelpHeaderSize;
  // The sums are 64 bits wide, so the 16-bit counts cannot overflow them. With 3 topics, 20 name
  // bytes and 4 index entries the names start at 40, the index at 60, the records at 68, and the
  // tables end at 86.
  uint64_t names_at = offsets_at + 2ull * h.topics;
  uint64_t index_at = names_at + h.name_area_size;
  uint64_t records_at = index_at + 2ull * h.index_count;
  uint64_t end = records_at + 6ull * h.topics;
  if (end > size) return platform::kShortTransfer;

  std::vector<uint8_t> bytes;
  if (!source->ReadAt(offsets_at, 2ull * h.topics, bytes)) return platform::kShortTransfer;
  help->name_offsets_.resize(h.topics);
  for (size_t t = 0; t < h.topics; ++t) help->name_offsets_[t] = LoadLe16(bytes, 2 * t);
  if (!source->ReadAt(names_at, h.name_area_size, help->names_)) return platform::kShortTransfer;
  if (!source->ReadAt(index_at, 2ull * h.index_count, bytes)) return platform::kShortTransfer;
  for (size_t i = 0; i < h.index_count; ++i) {
    uint16_t topic = LoadLe16(bytes, 2 * i);
    // A 0 passes this test too and stays in the list as a separator.
    if (topic <= h.topics) help->index_.push_back(topic);
  }
  help->records_position_ = records_at;
  // The source is handed over only after every load has succeeded; on any failure *out keeps what
  // it held.
  help->source_ = std::move(source);
  *out = std::move(help);
  return kHelpOk;
}

std::string HelpFile::Name(int topic) const {
  if (topic < 1 || topic > header_.topics) return {};
  uint16_t offset = name_offsets_[static_cast<size_t>(topic - 1)];
  if (offset == kNoName || offset >= names_.size()) return {};
  // The length byte is inverted like the characters, so FAh means 5. Only its low seven bits
  // count, which limits a name to 127 characters.
  size_t length = static_cast<uint8_t>(~names_[offset]) & 0x7F;
  size_t first = size_t{offset} + 1;
  // offset is below names_.size(), so first is at most that size and the subtraction cannot wrap.
  length = std::min(length, names_.size() - first);
  std::string name(length, ' ');
  for (size_t i = 0; i < length; ++i) name[i] = static_cast<char>(~names_[first + i]);
  return name;
}

std::optional<HelpFile::Record> HelpFile::ReadRecord(int topic) {
  if (topic < 1 || topic > header_.topics) return std::nullopt;
  std::vector<uint8_t> rec;
  // A record is a 32-bit position and a 16-bit length, so topic 3 has its record 12 bytes after
  // the first one.
  if (!source_->ReadAt(records_position_ + 6ull * static_cast<uint64_t>(topic - 1), 6, rec))
    return std::nullopt;
  uint32_t position = platform::LoadLe32(rec, 0);
  if (position == kAbsentTopic) return std::nullopt;
  return Record{position, LoadLe16(rec, 4)};
}

bool HelpFile::Exists(int topic) {
  auto rec = ReadRecord(topic);
  // Also false when the packed text would run past the end of the source. The position is compared
  // first to keep the subtraction from wrapping.
  return rec && rec->position <= source_->Size() && rec->length <= source_->Size() - rec->position;
}

std::optional<std::vector<uint8_t>> HelpFile::TopicText(int topic) {
  auto rec = ReadRecord(topic);
  if (!rec) return std::nullopt;
  std::vector<uint8_t> packed;
  if (!source_->ReadAt(rec->position, rec->length, packed)) return std::nullopt;
  return ExpandPacked(packed, header_.table, header_.buffer_size);
}

}  // namespace vxq::helpfile
