#include "areas/target_areas.h"

#include <climits>
#include <optional>
#include <vector>

#include "areas/find_on_path.h"
#include "areas/visible_text.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/little_endian.h"
#include "platform/safe_write.h"

namespace vxq::areas {

namespace {

// The identification string as it stands in the file: its length byte, then its characters.
std::string IdPattern(const std::string& id) {
  std::string pattern(1, static_cast<char>(id.size()));
  return pattern + id;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The area is not in the file called name, which the next line names: it was searched to
// its end, or a read error (read_error) cut the search off and is told as the cause.
std::string AreaNotFound(const std::string& id, int read_error, const std::string& name) {
  const std::string line = "ID string (" + id + ") not found\n";
  if (read_error == 0) return line + VisibleText(name) + " does not contain it";
  return line + platform::FileMessage("Error reading from " + VisibleText(name), read_error, name);
}

}  // namespace

int32_t FindArea(PatchFile& file, const std::string& id, const std::string& name) {
  const std::string pattern = IdPattern(id);
  if (!file.FindString(reinterpret_cast<const uint8_t*>(pattern.data()), pattern.size(), 0))
    platform::Fatal(AreaNotFound(id, file.TakeError(), name));
  return file.Position() + static_cast<int32_t>(pattern.size());
}

std::optional<std::string> LocateTarget(Installer& inst, platform::LineOut out,
                                        platform::OpenMode mode, std::string_view keyboard_id) {
  out.Line("Locating " + VisibleText(inst.target_name) + "...");
  int look_error = 0;
  if (!FindOnPath(inst.target_name, inst.own_directory, &look_error))
    return look_error != 0
               ? platform::FileMessage("Unable to look for " + VisibleText(inst.target_name),
                                       look_error, inst.target_name)
               : VisibleText(inst.target_name) + " not found";
  // Two runs on one reader would interleave their saves: the second one stops here. A run
  // that only reads takes no lock: every save replaces whole files, so it sees the old file
  // or the new one.
  pid_t holder = 0;
  std::string refusal;
  if (mode == platform::OpenMode::kReadWrite &&
      !inst.lock.Take(inst.target_name, &holder, &refusal)) {
    if (!refusal.empty())
      return VisibleText(inst.target_name) + " cannot be locked: " + VisibleText(refusal);
    std::string who = holder > 0 ? " (process id " + std::to_string(holder) + ")" : "";
    return VisibleText(inst.target_name) + " is being configured by another VXQINST" + who;
  }
  // The lock holds without the process id; the start-up lines say what was left out.
  if (!inst.lock.Notice().empty()) out.Line(VisibleText(inst.lock.Notice()));
  inst.target = std::make_unique<PatchFile>();
  if (!inst.target->Open(inst.target_name, mode)) {
    const int rc = inst.target->OpenError();
    inst.target.reset();
    // A read-only file has no errno of its own: the failure's sentence names it.
    return platform::FileFailure{rc, inst.target_name,
                                 "Unable to open " + VisibleText(inst.target_name)}
        .Sentence();
  }
  // Positions in the reader's formats have 32 bits; beyond them no area can be addressed.
  if (inst.target->Size() > INT32_MAX)
    return VisibleText(inst.target_name) + " is too large: " + std::to_string(inst.target->Size()) +
           " bytes, more than its 32-bit positions reach";
  out.Line("Initializing ...");
  const std::string main_id = IdPattern(kMainAreaId), screen_id = IdPattern(kScreenAreaId);
  const std::string_view ids[] = {main_id, screen_id};
  PatchFile::Found found;
  const bool read = inst.target->FindStrings(ids, keyboard_id, &found);
  const int read_error = inst.target->TakeError();
  if (!read || !found.last[0]) return AreaNotFound(kMainAreaId, read_error, inst.target_name);
  inst.main_data_position = *found.last[0] + static_cast<int32_t>(main_id.size());
  if (!found.last[1]) return AreaNotFound(kScreenAreaId, read_error, inst.target_name);
  inst.screen_data_position = *found.last[1] + static_cast<int32_t>(screen_id.size());
  inst.keyboard_searched = !keyboard_id.empty();
  inst.keyboard_text_at = found.first.value_or(-1);
  return std::nullopt;
}

std::optional<std::string> ReadAreas(Installer& inst) {
  PatchFile& f = *inst.target;
  // Read into copies, so the records keep their values whatever a failed read left.
  MainRecord main{};
  ScreenRecord screen{};
  const std::string& name = inst.target_name;
  f.ReadAt(inst.main_data_position, main.data(), main.size());
  if (int rc = f.TakeError())
    return platform::FileMessage("Error reading from " + VisibleText(name), rc, name);
  f.ReadAt(inst.screen_data_position, screen.data(), screen.size());
  if (int rc = f.TakeError())
    return platform::FileMessage("Error reading from " + VisibleText(name), rc, name);
  // A save in place (where the directory takes no new file) changes the bytes under a read:
  // records read across it could mix old and new settings.
  if (f.ChangedSinceOpen())
    return VisibleText(name) +
           " changed while it was read (another program is writing it); try again";
  inst.main_record = main;
  inst.screen_record = screen;
  inst.main_as_read = main;
  inst.screen_as_read = screen;
  return std::nullopt;
}

namespace {

struct Span {
  const char* name;
  int64_t from, to;  // [from, to): the identification string and the data behind it
};

bool Overlap(const Span& a, const Span& b) { return a.from < b.to && b.from < a.to; }

}  // namespace

std::optional<std::string> CheckAreasApart(Installer& inst, const std::string& keyboard_id) {
  const auto main_len = static_cast<int64_t>(IdPattern(kMainAreaId).size());
  const auto screen_len = static_cast<int64_t>(IdPattern(kScreenAreaId).size());
  std::vector<Span> spans = {
      {"main installation area", inst.main_data_position - main_len,
       inst.main_data_position + static_cast<int64_t>(kMainRecordSize)},
      {"screen installation area", inst.screen_data_position - screen_len,
       inst.screen_data_position + static_cast<int64_t>(kScreenRecordSize)},
  };
  // The keyboard area as its own run finds it: the first occurrence of its text, then the
  // length word and the table it counts (just the length word when that is out of range,
  // since such a table is never written).
  // The start-up pass may have found it already, in the file still open.
  const bool known = inst.keyboard_searched && TargetOpen(inst);
  platform::DosFile file;
  std::optional<int64_t> at;
  if (known) {
    if (inst.keyboard_text_at >= 0) at = inst.keyboard_text_at;
  } else if (file.Open(inst.target_name, platform::OpenMode::kRead) == 0) {
    at = platform::FindFirst(file, keyboard_id);
  }
  if (at) {
    const int64_t start = *at + static_cast<int64_t>(keyboard_id.size());
    uint8_t len_bytes[2] = {0, 0};
    bool read = false;
    if (known) {
      inst.target->ReadAt(static_cast<int32_t>(start), len_bytes, 2);
      read = inst.target->TakeError() == 0;
    } else {
      read = file.Seek(start) == 0 && file.ReadExact(len_bytes, 2) == 0;
    }
    int64_t len = read ? static_cast<int16_t>(platform::LoadLe16(len_bytes, 0)) : 0;
    if (len < 0 || len > 2048) len = 0;
    spans.push_back({"keyboard installation area", *at, start + 2 + len});
  }
  for (size_t i = 0; i < spans.size(); ++i)
    for (size_t j = i + 1; j < spans.size(); ++j)
      if (Overlap(spans[i], spans[j]))
        return VisibleText(inst.target_name) + ": the " + spans[j].name + " overlaps the " +
               spans[i].name;
  return std::nullopt;
}

std::optional<std::string> LoadTarget(Installer& inst, platform::LineOut out,
                                      platform::OpenMode mode, const std::string& keyboard_id) {
  if (std::optional<std::string> failed = LocateTarget(inst, out, mode, keyboard_id)) return failed;
  if (std::optional<std::string> failed = ReadAreas(inst)) return failed;
  return CheckAreasApart(inst, keyboard_id);
}

std::vector<std::string> ChangedParts(const Installer& inst) {
  std::vector<std::string> parts;
  if (inst.main_record != inst.main_as_read) parts.push_back("options");
  if (inst.screen_record != inst.screen_as_read) parts.push_back("colours");
  return parts;
}

bool TargetOpen(const Installer& inst) { return inst.target && inst.target->IsOpen(); }

void PutRecords(const Installer& inst, platform::FileEdit& edit) {
  // Both records in one patched copy: the reader gets both or neither. The areas must still
  // be where they were found, in the file that was opened (or in what this run's own
  // keyboard write put in its place).
  const std::string main_id = IdPattern(kMainAreaId);
  const std::string screen_id = IdPattern(kScreenAreaId);
  edit.Put(inst.main_data_position, {inst.main_record.begin(), inst.main_record.end()})
      .Put(inst.screen_data_position, {inst.screen_record.begin(), inst.screen_record.end()})
      .Expect(inst.main_data_position - static_cast<int64_t>(main_id.size()), Bytes(main_id))
      .Expect(inst.screen_data_position - static_cast<int64_t>(screen_id.size()), Bytes(screen_id))
      .ExpectIdentity(inst.target->OpenIdentity())
      .StampTodayWithTimeOf(inst.target->OpenStamp());
  for (const std::string& part : ChangedParts(inst)) edit.Part(part);
}

FileResult WriteRecordsToTarget(Installer& inst) {
  const std::string kWriteError = "Error writing to EXE file";
  if (!TargetOpen(inst)) return {Outcome::kFailed, {kWriteError}};
  PatchFile& f = *inst.target;
  platform::FileEdit edit = platform::FileEdit::OfOldFile();
  PutRecords(inst, edit);
  const int rc = platform::SafeWrite(inst.target_name, edit, &inst.writes);
  // The file is closed whatever the write came to.
  f.Close();
  f.TakeError();
  if (rc != 0)
    return {Outcome::kFailed, {platform::FileMessage(kWriteError, rc, inst.target_name)}};
  return {};
}

}  // namespace vxq::areas
