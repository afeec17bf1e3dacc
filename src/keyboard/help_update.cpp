#include "keyboard/help_update.h"

#include <algorithm>
#include <cerrno>

#include "keyboard/key_text.h"
#include "keyboard/target_file.h"
#include "platform/files.h"
#include "platform/resource_errors.h"

namespace vxq::keyboard {

std::string KeyReferenceField(std::string_view sequence) {
  std::string field = "\x02";
  field += sequence.empty() ? std::string("(None)") : KeySequenceText(sequence);
  field += '\x03';
  field.resize(kFieldSize, '\xFF');
  return field;
}

std::string FunctionKeyField(std::string_view name) {
  return RightPad(name, 26).substr(0, kFieldSize);
}

std::string HelpFilePath(const std::string& target_path) {
  const size_t slash = target_path.rfind('/');
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = target_path.rfind('.');
  if (dot == std::string::npos || dot < name_start) dot = target_path.size();
  return target_path.substr(0, dot) + ".HLP";
}

std::optional<std::vector<platform::FileEdit::Patch>> HelpPatches(uint64_t help_size,
                                                                  const HelpReferences& refs,
                                                                  const CommandRecords& records,
                                                                  std::vector<HelpField>* fields) {
  std::vector<platform::FileEdit::Patch> patches;
  HelpField shows;
  auto put = [&](uint32_t pos, const std::string& field) {
    if (static_cast<uint64_t>(pos) + kFieldSize > help_size) return false;
    patches.push_back({pos, std::vector<uint8_t>(field.begin(), field.end())});
    if (fields) fields->push_back(shows);
    return true;
  };
  for (int code = 0; code < kReferencedCodes; ++code) {
    const CommandRecord& r = records[static_cast<size_t>(code)];
    const auto& runs = refs.positions[static_cast<size_t>(code)];
    const KeySlot* slots[2] = {&r.primary, &r.secondary};
    // Every referenced slot, changed or not: a help file left behind by an interrupted run,
    // or by the conflict check emptying a secondary, is put right by the next write.
    for (size_t s = 0; s < 2; ++s) {
      shows = {code, s == 1, 0};
      const std::string field = KeyReferenceField(slots[s]->sequence);
      for (uint32_t pos : runs[s])
        if (!put(pos, field)) return std::nullopt;
    }
  }
  if (refs.function_keys.empty()) return patches;  // a data file without the page leaves it be
  for (uint8_t scan : kFunctionKeyOrder) {
    shows = {-1, false, scan};
    std::optional<uint32_t> pos = refs.FunctionKeyPosition(scan);
    if (!pos || !put(*pos, FunctionKeyField(FunctionKeyCommandName(records, scan))))
      return std::nullopt;
  }
  return patches;
}

bool ApplyHelpReferences(std::string& help, const HelpReferences& refs,
                         const CommandRecords& records) {
  auto patches = HelpPatches(help.size(), refs, records);
  if (!patches) return false;
  for (const auto& p : *patches) std::copy(p.bytes.begin(), p.bytes.end(), help.begin() + p.offset);
  return true;
}

std::string_view FunctionKeyCommandName(const CommandRecords& records, uint8_t scan) {
  const std::string key{'\0', static_cast<char>(scan)};
  for (const CommandRecord& r : records)
    if (r.primary.sequence == key || r.secondary.sequence == key) return r.name;
  return "(None)";
}

namespace {

// The shipped data file is some 20 KiB; anything far larger is not one.
constexpr size_t kMaxReferencesFile = 1 << 20;

std::string HelpPath(const std::string& target_path, int* look_error = nullptr) {
  const std::string wanted = HelpFilePath(target_path);
  return platform::ResolveDosName(wanted, look_error).value_or(wanted);
}

// The help file's open test, as the directory's owner may: "" when it can be updated,
// else the fatal line.
std::string HelpFileProblem(const std::string& target_path) {
  const std::string wanted = HelpFilePath(target_path);
  int look_error = 0;
  const std::string path = HelpPath(target_path, &look_error);
  platform::DosFile probe;
  int rc = path.size() > 80 ? ENAMETOOLONG : probe.Open(path, platform::OpenMode::kReadWrite);
  if (rc == 0) rc = platform::CheckWritable(path);
  if (rc == 0) return "";
  // Out of descriptors, the help file may well be there: it is never called missing.
  if (look_error != 0)
    return platform::FileMessage("Unable to look for " + wanted, look_error, wanted);
  if (platform::IsResourceError(rc))
    return platform::FileMessage("Unable to open " + path, rc, path);
  return FatalFileMessage(wanted + " help file not found", rc, path);
}

}  // namespace

HelpUpdate PrepareHelpUpdate(const std::string& target_path, const CommandRecords& records,
                             const HelpReferences* learned) {
  HelpUpdate u;
  const std::string wanted = HelpFilePath(target_path);
  u.path = HelpPath(target_path);
  if (std::string problem = HelpFileProblem(target_path); !problem.empty())
    return u.Failed(problem);
  // The fields go into a patched copy; only their old bytes are read, to leave out those
  // already in step.
  platform::DosFile file;
  int open_rc = file.Open(u.path, platform::OpenMode::kRead);
  if (open_rc == 0) open_rc = file.Identity(&u.identity);
  if (platform::IsResourceError(open_rc))
    return u.Failed(platform::FileMessage("Unable to open " + u.path, open_rc, u.path));
  if (open_rc != 0)
    return u.Failed(FatalFileMessage(wanted + " help file not found", open_rc, u.path));
  const auto help_size = static_cast<uint64_t>(u.identity.size);

  std::optional<HelpReferences> from_file;
  if (learned == nullptr) {
    const std::string ref_wanted = HelpReferencesName(u.path);
    const std::optional<std::string> ref_path = platform::ResolveDosName(ref_wanted);
    std::optional<std::vector<uint8_t>> ref_bytes;
    int read_code = ENOENT;
    if (ref_path) ref_bytes = platform::ReadWholeFile(*ref_path, kMaxReferencesFile, &read_code);
    // The seed line stays; what kept the file out follows on the next line.
    if (!ref_bytes)
      return u.Failed(FatalFileMessage("Installation data file not found", read_code,
                                       ref_path.value_or(ref_wanted)));
    HelpReferencesParse parsed = ParseHelpReferences(
        std::string_view(reinterpret_cast<const char*>(ref_bytes->data()), ref_bytes->size()),
        help_size);
    if (!parsed.refs) {
      return u.Failed("Installation data file not found\n" + *ref_path + ", " + parsed.Sentence());
    }
    from_file = std::move(parsed.refs);
  }
  const HelpReferences& refs = learned != nullptr ? *learned : *from_file;

  u.prepared = true;
  // Every field is checked against the file first, so a failure leaves the file as it was.
  std::vector<HelpField> fields;
  auto patches = HelpPatches(help_size, refs, records, &fields);
  // The seed line stays; why no field could be written follows it.
  if (!patches) return u.Failed("Error writing help file\n" + u.path + " ends before a key field");
  // A field that already holds its bytes is left out, so a help file in step is not
  // written at all (no new file, no backup). The span the fields cover is read at once.
  int64_t lo = 0, hi = 0;
  for (const auto& p : *patches) {
    lo = hi == 0 ? p.offset : std::min(lo, p.offset);
    hi = std::max(hi, p.offset + static_cast<int64_t>(p.bytes.size()));
  }
  std::vector<uint8_t> span(static_cast<size_t>(hi - lo));
  int rc = span.empty() ? 0 : file.Seek(lo);
  if (rc == 0 && !span.empty()) rc = file.ReadExact(span.data(), span.size());
  if (rc != 0) {
    u.prepared = false;
    return u.Failed(FatalFileMessage("Error reading " + wanted, rc, u.path));
  }
  for (size_t i = 0; i < patches->size(); ++i) {
    platform::FileEdit::Patch& p = (*patches)[i];
    const auto from = span.begin() + (p.offset - lo);
    std::vector<uint8_t> now(from, from + static_cast<std::ptrdiff_t>(p.bytes.size()));
    if (now == p.bytes) continue;
    u.patches.push_back(std::move(p));
    u.fields.push_back(fields[i]);
    u.old_bytes.push_back(std::move(now));
  }
  return u;
}

platform::FileEdit HelpUpdateEdit(const HelpUpdate& update) {
  platform::FileEdit edit = platform::FileEdit::OfOldFile();
  for (const auto& p : update.patches) edit.Put(p.offset, p.bytes);
  // The size the positions were checked against must still hold.
  edit.ExpectIdentity(update.identity);
  return edit;
}

platform::FileFailure WriteHelpUpdate(const HelpUpdate& update, platform::WriteSession* session) {
  if (update.patches.empty()) return {};
  return {platform::SafeWrite(update.path, HelpUpdateEdit(update), session), update.path,
          "Error writing help file"};
}

HelpUpdate PrepareHelpFile(KbdScreen& screen, const std::string& target_path,
                           const CommandRecords& records, const HelpReferences* learned) {
  HelpUpdate u = PrepareHelpUpdate(target_path, records, learned);
  if (!u.error.empty()) FatalError(screen, u.error);
  return u;
}

void WriteHelpFile(KbdScreen& screen, KbdPrompts& prompts, const HelpUpdate& update,
                   platform::WriteSession* session) {
  screen.ClearRow(1, 1, screen.Attr().normal);
  screen.WriteAt("Updating Help file...", 1, 1, screen.Attr().normal);
  prompts.Show();
  if (const platform::FileFailure failed = WriteHelpUpdate(update, session))
    FatalError(screen, FatalFileMessage(failed.step, failed.code, failed.path));
}

void UpdateHelpFile(KbdScreen& screen, KbdPrompts& prompts, const std::string& target_path,
                    const CommandRecords& records, const HelpReferences* learned,
                    platform::WriteSession* session) {
  WriteHelpFile(screen, prompts, PrepareHelpFile(screen, target_path, records, learned), session);
}

}  // namespace vxq::keyboard
