#include "keyboard/help_update.h"

#include <algorithm>

#include "keyboard/key_text.h"
#include "keyboard/target_file.h"
#include "platform/files.h"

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

namespace {

bool PutField(std::string& help, uint32_t pos, const std::string& field) {
  if (static_cast<uint64_t>(pos) + kFieldSize > help.size()) return false;
  help.replace(pos, kFieldSize, field);
  return true;
}

}  // namespace

bool ApplyHelpReferences(std::string& help, const HelpReferences& refs,
                         const CommandRecords& records) {
  for (int code = 0; code < kReferencedCodes; ++code) {
    const CommandRecord& r = records[static_cast<size_t>(code)];
    const auto& runs = refs.positions[static_cast<size_t>(code)];
    if (runs[0].empty() && runs[1].empty()) continue;
    const KeySlot* slots[2] = {&r.primary, &r.secondary};
    for (size_t s = 0; s < 2; ++s) {
      if (!slots[s]->changed) continue;
      const std::string field = KeyReferenceField(slots[s]->sequence);
      for (uint32_t pos : runs[s])
        if (!PutField(help, pos, field)) return false;
    }
  }
  if (refs.function_keys.empty()) return true;  // a data file without the page leaves it be
  for (uint8_t scan : kFunctionKeyOrder) {
    std::optional<uint32_t> pos = refs.FunctionKeyPosition(scan);
    if (!pos || !PutField(help, *pos, FunctionKeyField(FunctionKeyCommandName(records, scan))))
      return false;
  }
  return true;
}

std::string_view FunctionKeyCommandName(const CommandRecords& records, uint8_t scan) {
  const std::string key{'\0', static_cast<char>(scan)};
  for (const CommandRecord& r : records)
    if (r.primary.sequence == key || r.secondary.sequence == key) return r.name;
  return "(None)";
}

HelpUpdate PrepareHelpUpdate(const std::string& target_path, const CommandRecords& records,
                             const HelpReferences* learned) {
  HelpUpdate u;
  const std::string wanted = HelpFilePath(target_path);
  u.path = platform::ResolveDosName(wanted).value_or(wanted);
  {
    platform::DosFile probe;
    if (!OpenTest(u.path, probe)) return u.Failed(wanted + " help file not found");
  }
  std::optional<std::vector<uint8_t>> help_bytes = platform::ReadWholeFile(u.path);
  if (!help_bytes) return u.Failed(wanted + " help file not found");

  std::optional<HelpReferences> from_file;
  if (learned == nullptr) {
    const std::string ref_wanted = HelpReferencesName(u.path);
    const std::optional<std::string> ref_path = platform::ResolveDosName(ref_wanted);
    std::optional<std::vector<uint8_t>> ref_bytes;
    if (ref_path) ref_bytes = platform::ReadWholeFile(*ref_path);
    if (!ref_bytes) return u.Failed("Installation data file not found");
    HelpReferencesParse parsed = ParseHelpReferences(
        std::string_view(reinterpret_cast<const char*>(ref_bytes->data()), ref_bytes->size()),
        help_bytes->size());
    if (!parsed.refs) {
      return u.Failed("Installation data file not found\n" + *ref_path + ", " + parsed.Sentence());
    }
    from_file = std::move(parsed.refs);
  }
  const HelpReferences& refs = learned != nullptr ? *learned : *from_file;

  u.prepared = true;
  u.help.assign(help_bytes->begin(), help_bytes->end());
  // Every field is laid into a copy first, so a failure leaves the file as it was.
  if (!ApplyHelpReferences(u.help, refs, records)) return u.Failed("Error writing help file");
  return u;
}

bool WriteHelpUpdate(const HelpUpdate& update) {
  return platform::ReplaceFileContents(
             update.path, std::vector<uint8_t>(update.help.begin(), update.help.end())) == 0;
}

void UpdateHelpFile(KbdScreen& screen, KbdPrompts& prompts, const std::string& target_path,
                    const CommandRecords& records, const HelpReferences* learned) {
  HelpUpdate u = PrepareHelpUpdate(target_path, records, learned);
  if (!u.prepared) FatalError(screen, u.error);
  screen.ClearRow(1, 1, screen.Attr().normal);
  screen.WriteAt("Updating Help file...", 1, 1, screen.Attr().normal);
  prompts.Show();
  if (!u.error.empty() || !WriteHelpUpdate(u)) FatalError(screen, "Error writing help file");
}

}  // namespace vxq::keyboard
