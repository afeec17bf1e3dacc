/*
 * Finds, creates, reads and extends a file of fixed-size records, of which record 0 is a header
 * and record n is entry n. Step and Insert both go through Open, which looks the file up again,
 * checks its signature and recounts the entries, so a file changed between two calls is seen as it
 * is now. Open leaves the file open on success and its caller closes it, Insert before it saves.
 * The free functions convert between a record and its name, colours and palette.
 */
#include "colours/colour_library.h"

#include <algorithm>

#include "areas/find_on_path.h"
#include "platform/files.h"

namespace vxq::colours {

namespace {

constexpr int64_t kRecord = static_cast<int64_t>(kLibraryRecordSize);
constexpr int64_t kMaxEntries = 32767;  // entries are counted in 16 bits

class DosLibraryFile : public LibraryFile {
 public:
  explicit DosLibraryFile(platform::WriteSession* session) : session_(session) {}
  int Open(const std::string& path) override {
    return file_.Open(path, platform::OpenMode::kReadWrite);
  }
  int Size(int64_t* bytes) override { return file_.Size(bytes); }
  int ReadAt(int64_t offset, LibraryRecord& record) override {
    int rc = file_.Seek(offset);
    return rc != 0 ? rc : file_.ReadExact(record.data(), record.size());
  }
  void Close() override { file_.Close(); }
  int Save(const std::string& path, const platform::FileEdit& edit) override {
    return platform::SafeWrite(path, edit, session_);
  }

 private:
  platform::DosFile file_;
  // Not owned; it is only handed on to SafeWrite, and may be null.
  platform::WriteSession* session_;
};

std::vector<uint8_t> Bytes(const LibraryRecord& r) { return {r.begin(), r.end()}; }

}  // namespace

std::unique_ptr<LibraryFile> MakeLibraryFile(platform::WriteSession* session) {
  return std::make_unique<DosLibraryFile>(session);
}

LibraryRecord MakeLibraryHeader() {
  LibraryRecord r{};
  std::copy(kLibrarySignature.begin(), kLibrarySignature.end(), r.begin());
  return r;
}

bool HasLibrarySignature(const LibraryRecord& header) {
  return std::equal(kLibrarySignature.begin(), kLibrarySignature.end(), header.begin());
}

LibraryRecord MakeLibraryEntry(std::string_view name, const ColourPart& colours,
                               const platform::TextScreen::Palette& palette) {
  // The parts fill the record exactly: bytes 0 to 29 hold name and flag, 30 to 75 the colours and
  // 76 to 92 the palette.
  LibraryRecord r{};
  std::string n(name.substr(0, kEntryNameLength));
  n.resize(kEntryNameLength, ' ');
  // 28 even for a short name, so the padding blanks belong to the stored name.
  r[kEntryNameOffset] = static_cast<uint8_t>(kEntryNameLength);
  std::copy(n.begin(), n.end(), r.begin() + kEntryNameOffset + 1);
  r[kEntryFlagOffset] = 1;
  std::copy(colours.begin(), colours.end(), r.begin() + kEntryColoursOffset);
  std::copy(palette.begin(), palette.end(), r.begin() + kEntryPaletteOffset);
  return r;
}

std::string EntryName(const LibraryRecord& entry) {
  // A stray length byte, say 200, would otherwise carry the copy on into the flag and the colours.
  size_t len = std::min<size_t>(entry[kEntryNameOffset], kEntryNameLength);
  auto first = entry.begin() + kEntryNameOffset + 1;
  return std::string(first, first + static_cast<std::ptrdiff_t>(len));
}

ColourPart EntryColours(const LibraryRecord& entry) {
  ColourPart c{};
  std::copy_n(entry.begin() + kEntryColoursOffset, c.size(), c.begin());
  return c;
}

platform::TextScreen::Palette EntryPalette(const LibraryRecord& entry) {
  platform::TextScreen::Palette p{};
  std::copy_n(entry.begin() + kEntryPaletteOffset, p.size(), p.begin());
  return p;
}

ColourLibrary::ColourLibrary(std::string own_directory, std::function<bool()> confirm_create,
                             std::unique_ptr<LibraryFile> file)
    : own_directory_(std::move(own_directory)),
      confirm_create_(std::move(confirm_create)),
      file_(std::move(file)) {}

// True leaves the file open for the caller to close. False leaves failure_ empty when creation was
// not confirmed, and a sentence in the other cases.
bool ColourLibrary::Open() {
  failure_.clear();
  std::string name = kLibraryName;
  int look_error = 0;
  if (areas::FindOnPath(name, own_directory_, &look_error)) {
    // Opened where it was found. An existing library that cannot be opened for writing is
    // refused, never created afresh over its entries.
    path_ = name;
    LibraryRecord header{};
    int64_t size = 0;
    int rc = file_->Open(path_);
    if (rc != 0) {
      failure_ = platform::FileMessage("Unable to open " + path_, rc, path_);
    } else if ((rc = file_->ReadAt(0, header)) != 0 || (rc = file_->Size(&size)) != 0) {
      failure_ = platform::FileMessage("Error reading " + path_, rc, path_);
    } else if (!HasLibrarySignature(header)) {
      failure_ = path_ + " is not a colour library";
    }
    if (!failure_.empty()) {
      file_->Close();
      return false;
    }
    // Whole records less the header: 382 bytes give 382 / 93 = 4, so 3 entries, and the 10 odd
    // bytes are not counted. The cap keeps the result inside int16_t.
    entry_count_ = static_cast<int16_t>(std::min(size / kRecord - 1, kMaxEntries));
    return true;
  }
  // It may be there all the same: never offered for creation then.
  if (look_error != 0) {
    failure_ =
        platform::FileMessage(std::string("Unable to look for ") + kLibraryName, look_error, name);
    return false;
  }
  if (!confirm_create_ || !confirm_create_()) return false;
  path_ = kLibraryName;  // in the current directory
  entry_count_ = -1;
  // The new library appears whole with its header or not at all; never through a link.
  if (int rc = file_->Save(path_, platform::FileEdit::WholeBytes(Bytes(MakeLibraryHeader())))) {
    failure_ = platform::FileMessage("Error writing " + path_, rc, path_);
    return false;
  }
  // Save works on a closed file, so the new one is opened here to leave it as the path above does.
  if (int rc = file_->Open(path_)) {
    failure_ = platform::FileMessage("Unable to open " + path_, rc, path_);
    return false;
  }
  // A position below 1 makes the next successful Step start at entry 1.
  entry_position_ = -1;
  return true;
}

std::optional<LibraryRecord> ColourLibrary::Step(int direction) {
  if (!Open() || entry_count_ < 1) {
    file_->Close();
    return std::nullopt;
  }
  // The sum is an int, so 32767 + 1 does not overflow. With 3 entries, +1 from 3 gives 4 and wraps
  // to 1, and -1 from 1 gives 0 and wraps to 3.
  int position = entry_position_ < 1 ? 1 : entry_position_ + direction;
  if (position > entry_count_) {
    position = 1;
  } else if (position == 0) {
    position = entry_count_;
  }
  LibraryRecord entry{};
  int rc = file_->ReadAt(position * kRecord, entry);
  file_->Close();
  if (rc != 0) return std::nullopt;
  // Moved only after a good read, so a failed one leaves the position where it was.
  entry_position_ = static_cast<int16_t>(position);
  return entry;
}

bool ColourLibrary::Insert(const LibraryRecord& entry) {
  if (!Open()) return false;
  int64_t size = 0;
  int rc = file_->Size(&size);
  file_->Close();
  if (rc != 0) {
    failure_ = platform::FileMessage("Error reading " + path_, rc, path_);
    return false;
  }
  // By record number: a torn record at the end is overwritten, so the new one can be read.
  // The header just checked must still be there.
  platform::FileEdit edit = platform::FileEdit::OfOldFile();
  // A file of 382 bytes is first cut to 372; entry 4 then lands at 4 * 93 = 372, where Step will
  // look for it.
  edit.Resize(size / kRecord * kRecord)
      .Append(Bytes(entry))
      .Expect(0, std::vector<uint8_t>(kLibrarySignature.begin(), kLibrarySignature.end()));
  if ((rc = file_->Save(path_, edit)) != 0) {
    failure_ = platform::FileMessage("Error writing " + path_, rc, path_);
    return false;
  }
  return true;
}

}  // namespace vxq::colours
