#pragma once
// VXCOLORS.LIB: a header record and any number of named colour sets, 93 bytes each, read
// by their position and only ever appended to.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "colours/screen_record.h"
#include "platform/safe_write.h"
#include "platform/text_screen.h"

namespace vxq::colours {

inline constexpr char kLibraryName[] = "VXCOLORS.LIB";
inline constexpr std::string_view kLibrarySignature = "VXCOLOR101";
constexpr size_t kLibraryRecordSize = 93;
constexpr size_t kEntryNameOffset = 0;  // length byte, then 28 character positions
constexpr size_t kEntryNameLength = 28;
constexpr size_t kEntryFlagOffset = 29;
constexpr size_t kEntryColoursOffset = 30;  // monochrome set, then colour set
constexpr size_t kEntryPaletteOffset = 76;  // registers 0-15, then the border

using LibraryRecord = std::array<uint8_t, kLibraryRecordSize>;

LibraryRecord MakeLibraryHeader();
bool HasLibrarySignature(const LibraryRecord& header);
// name is taken as 28 bytes (cut or padded with blanks).
LibraryRecord MakeLibraryEntry(std::string_view name, const ColourPart& colours,
                               const platform::TextScreen::Palette& palette);
// The name's bytes; a length byte above 28 counts as 28.
std::string EntryName(const LibraryRecord& entry);
ColourPart EntryColours(const LibraryRecord& entry);
platform::TextScreen::Palette EntryPalette(const LibraryRecord& entry);

// The few file operations the library needs, each returning 0 or an error code.
class LibraryFile {
 public:
  virtual ~LibraryFile() = default;
  virtual int Open(const std::string& path) = 0;  // an existing file, for reading and writing
  virtual int Size(int64_t* bytes) = 0;
  virtual int ReadAt(int64_t offset, LibraryRecord& record) = 0;
  virtual void Close() = 0;
  // Every change, creation included, is one safe write of the closed file.
  virtual int Save(const std::string& path, const platform::FileEdit& edit) = 0;
};

// session: the run's writes (backups); null writes without one.
std::unique_ptr<LibraryFile> MakeLibraryFile(platform::WriteSession* session = nullptr);

// The library as one visit of the colour screen sees it: where the file is, how many
// entries it had when last opened and which entry was shown last.
class ColourLibrary {
 public:
  // confirm_create asks whether to create the library when it is found nowhere.
  ColourLibrary(std::string own_directory, std::function<bool()> confirm_create,
                std::unique_ptr<LibraryFile> file = MakeLibraryFile());

  // The next (+1) or previous (-1) entry, wrapping at both ends; the first step shows
  // entry 1. Nothing when the library is refused, empty or the entry cannot be read.
  std::optional<LibraryRecord> Step(int direction);
  // Appends the entry; false when nothing was written, with Failure() saying why (empty
  // when the user chose not to create the library).
  bool Insert(const LibraryRecord& entry);
  const std::string& Failure() const { return failure_; }

  int16_t EntryCount() const { return entry_count_; }
  int16_t EntryPosition() const { return entry_position_; }
  // The file last opened or created.
  const std::string& Path() const { return path_; }

 private:
  bool Open();

  std::string own_directory_;
  std::function<bool()> confirm_create_;
  std::unique_ptr<LibraryFile> file_;
  std::string path_;
  int16_t entry_count_ = 0;
  int16_t entry_position_ = 0;
  std::string failure_;  // the sentence of the last failed open or write
};

}  // namespace vxq::colours
