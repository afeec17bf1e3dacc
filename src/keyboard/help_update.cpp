#include "keyboard/help_update.h"

#include <algorithm>

#include "keyboard/key_text.h"
#include "keyboard/target_file.h"
#include "platform/files.h"

namespace vxq::keyboard {
namespace {

// The shipped data file is some 20 KiB; anything far larger is not one.
constexpr size_t kMaxReferencesFile = 1 << 20;

}  // namespace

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

std::optional<std::vector<HelpField>> HelpFields(const HelpReferences& refs,
                                                 const CommandRecords& records) {
  std::vector<HelpField> fields;
  for (int code = 0; code < kReferencedCodes; ++code) {
    const CommandRecord& r = records[static_cast<size_t>(code)];
    const auto& runs = refs.positions[static_cast<size_t>(code)];
    const KeySlot* slots[2] = {&r.primary, &r.secondary};
    // Every referenced slot, changed or not: a help file left behind by an interrupted run,
    // or by the conflict check emptying a secondary, is put right by the next write.
    for (size_t s = 0; s < 2; ++s) {
      if (runs[s].empty()) continue;
      const std::string field = KeyReferenceField(slots[s]->sequence);
      for (uint32_t pos : runs[s]) fields.push_back({pos, field});
    }
  }
  for (uint8_t scan : kFunctionKeyOrder) {
    const std::string key{'\0', static_cast<char>(scan)};
    std::string_view name = "(None)";
    for (int code = 0; code < kCommandCount; ++code) {
      const CommandRecord& r = records[static_cast<size_t>(code)];
      if (r.primary.sequence == key || r.secondary.sequence == key) {
        name = r.name;
        break;
      }
    }
    std::optional<uint32_t> pos = refs.FunctionKeyPosition(scan);
    if (!pos) return std::nullopt;
    fields.push_back({*pos, FunctionKeyField(name)});
  }
  return fields;
}

bool FieldsFit(const std::vector<HelpField>& fields, uint64_t help_size) {
  return std::all_of(fields.begin(), fields.end(), [&](const HelpField& f) {
    return static_cast<uint64_t>(f.pos) + f.bytes.size() <= help_size;
  });
}

bool ApplyHelpReferences(std::string& help, const HelpReferences& refs,
                         const CommandRecords& records) {
  std::optional<std::vector<HelpField>> fields = HelpFields(refs, records);
  if (!fields || !FieldsFit(*fields, help.size())) return false;
  for (const HelpField& f : *fields) help.replace(f.pos, f.bytes.size(), f.bytes);
  return true;
}

void UpdateHelpFile(KbdScreen& screen, const std::string& target_path,
                    const CommandRecords& records) {
  const std::string wanted = HelpFilePath(target_path);
  const std::string path = platform::ResolveDosName(wanted).value_or(wanted);
  int64_t help_size = 0;
  {
    platform::DosFile probe;
    if (!OpenTest(path, probe) || probe.Size(&help_size) != 0)
      FatalError(screen, wanted + " help file not found");
  }

  const std::string ref_wanted = HelpReferencesName(path);
  const std::optional<std::string> ref_path = platform::ResolveDosName(ref_wanted);
  std::optional<std::vector<uint8_t>> ref_bytes;
  if (ref_path) ref_bytes = platform::ReadWholeFile(*ref_path, kMaxReferencesFile);
  if (!ref_bytes) FatalError(screen, "Installation data file not found");
  const HelpReferencesParse parsed = ParseHelpReferences(
      std::string_view(reinterpret_cast<const char*>(ref_bytes->data()), ref_bytes->size()),
      static_cast<uint64_t>(help_size));
  if (!parsed.refs) {
    FatalError(screen, "Installation data file not found\n" + *ref_path + ", line " +
                           std::to_string(parsed.line) + ": " + parsed.reason);
  }
  // A field past the end would be a short write: refused before anything is written.
  std::optional<std::vector<HelpField>> fields = HelpFields(*parsed.refs, records);
  if (!fields || !FieldsFit(*fields, static_cast<uint64_t>(help_size)))
    FatalError(screen, "Error writing help file");

  screen.ClearRow(1, 1, screen.Attr().normal);
  screen.WriteAt("Updating Help file...", 1, 1, screen.Attr().normal);
  std::optional<std::vector<uint8_t>> help_bytes = platform::ReadWholeFile(path);
  if (!help_bytes) FatalError(screen, "Error writing help file");
  for (const HelpField& f : *fields)
    std::copy(f.bytes.begin(), f.bytes.end(), help_bytes->begin() + f.pos);
  if (platform::ReplaceFileContents(path, *help_bytes) != 0)
    FatalError(screen, "Error writing help file");
}

}  // namespace vxq::keyboard
