#include "cli/settings_apply.h"

#include <algorithm>
#include <map>
#include <set>

#include "cli/setting_suggestions.h"
#include "cli/settings_sections.h"
#include "keyboard/command_names.h"
#include "keyboard/conflict_check.h"
#include "platform/text.h"

namespace vxq::cli {

namespace {

struct Change {
  const Setting* setting;
  const Assignment* assignment;
};

// The assignment that names each setting, kept by the setting's place in the table: an
// import asks this for every line, and a tree would allocate a node for each.
class NamedSettings {
 public:
  NamedSettings() : by_place_(AllSettings().size(), nullptr) {}
  const Assignment*& operator[](const Setting* s) {
    return by_place_[static_cast<size_t>(s - AllSettings().data())];
  }
  bool Has(const Setting* s) const {
    return by_place_[static_cast<size_t>(s - AllSettings().data())] != nullptr;
  }

 private:
  std::vector<const Assignment*> by_place_;
};

std::string Described(const Origin& o) {
  return o.file == kSetOrigin ? "in argument " + std::to_string(o.line)
                              : "on line " + std::to_string(o.line);
}

// The screen's checks on a new value; an empty sentence when it passes.
std::string CheckValue(const Setting& s, const Value& v) {
  switch (s.kind) {
    case Kind::kText:
      if (v.bytes.size() > s.chars) {
        return "is " + std::to_string(v.bytes.size()) + " characters long; the field holds " +
               std::to_string(s.chars);
      }
      break;
    case Kind::kKey:
      if (v.bytes.size() > keyboard::kMaxKeyBytes) {
        return "is " + std::to_string(v.bytes.size()) +
               " bytes long; a key sequence holds at most 6";
      }
      break;
    case Kind::kNumber:
    case Kind::kRegister:
      if (v.number < s.min || v.number > s.max) {
        return "Value not in valid range (" + std::to_string(s.min) + " to " +
               std::to_string(s.max) + ")";
      }
      break;
    default:
      break;
  }
  return {};
}

const Setting* SettingByLabel(Section section, std::string_view label) {
  for (const Setting& s : AllSettings())
    if (s.section == section && s.label == label) return &s;
  return nullptr;
}

std::string YesNo(bool on) { return on ? "yes" : "no"; }

// The dependency rules of the screens, as checks: a new value whose rule would switch
// another setting is refused, so that only the settings named change. Where the input names
// that other setting too, both values are taken as given: a whole configuration copied
// from a reader whose record breaks a chain comes across as it was.
void CheckRules(const ReaderSettings& reader, const std::vector<Change>& changes,
                const NamedSettings& named, std::vector<platform::Refusal>& errors) {
  for (const Change& c : changes) {
    const Setting& s = *c.setting;
    if (s.kind != Kind::kYesNo) continue;
    const bool value = reader.Get(s).number != 0;
    auto require = [&](const Setting& target, bool on) {
      if (named.Has(&target) || (reader.Get(target).number != 0) == on) return;
      errors.push_back({c.assignment->origin.line, std::string(s.name) + " = " + YesNo(value) +
                                                       " needs " + std::string(target.name) +
                                                       " = " + YesNo(on) + "; set it as well"});
    };
    areas::ApplyFieldRules(SectionOf(s.section).rules, s.label, value,
                           [&](std::string_view label, bool on) {
                             if (const Setting* target = SettingByLabel(s.section, label))
                               require(*target, on);
                           });
  }
}

const Setting* KeySetting(int code, bool secondary) {
  for (const Setting& s : AllSettings())
    if (s.kind == Kind::kKey && static_cast<int>(s.offset) == code && s.secondary == secondary)
      return &s;
  return nullptr;
}

std::string SlotName(int code, bool secondary) {
  if (const Setting* s = KeySetting(code, secondary)) return std::string(s->name);
  return std::string("the ") + (secondary ? "secondary" : "primary") + " key of command code " +
         std::to_string(code);
}

// The key editor's conflict check over the changed table; each changed sequence that
// clashes is named with every sequence it clashes with.
void CheckKeys(ReaderSettings& reader, const std::vector<Change>& changes,
               std::vector<platform::Refusal>& errors) {
  if (!reader.MarkKeyChanges()) return;
  keyboard::CommandRecords& keys = reader.Keys();
  size_t before = errors.size();
  for (const Change& c : changes) {
    if (c.setting->kind != Kind::kKey) continue;
    const keyboard::CommandRecord& r = keys[c.setting->offset];
    if (!r.primary.sequence.empty() && r.primary.sequence == r.secondary.sequence) {
      errors.push_back({c.assignment->origin.line,
                        std::string(c.setting->name) + " is the same as " +
                            SlotName(static_cast<int>(c.setting->offset), !c.setting->secondary)});
    }
  }
  if (errors.size() != before) return;
  std::vector<keyboard::Clash> clashes;
  if (!keyboard::CheckConflicts(keys, reader.KeysRead(), {}, &clashes)) {
    // The check looks at both keys of a changed command, as the key editor does: the key
    // that was not named can be the one that clashes.
    std::set<std::pair<int, bool>> told;
    for (const Change& c : changes) {
      if (c.setting->kind != Kind::kKey) continue;
      const int code = static_cast<int>(c.setting->offset);
      for (bool slot : {c.setting->secondary, !c.setting->secondary}) {
        const keyboard::KeySlot& a =
            slot ? keys[c.setting->offset].secondary : keys[c.setting->offset].primary;
        if (!a.conflict || a.sequence.empty() || !told.emplace(code, slot).second) continue;
        const std::string with = ClashPartners(keys, clashes, {code, slot});
        errors.push_back(
            {c.assignment->origin.line,
             SlotName(code, slot) + " = " + KeyValueText(a.sequence) + " clashes with " + with});
      }
    }
    // Never write past a failed check, even where no clash could be named.
    if (errors.size() == before) {
      for (const Change& c : changes) {
        if (c.setting->kind != Kind::kKey) continue;
        errors.push_back({c.assignment->origin.line,
                          std::string(c.setting->name) + ": the key table has clashes"});
        break;
      }
    }
    return;
  }
}

// The key a table entry no setting names belongs to, as the change lines show it.
std::string EntryName(int code) {
  if (code >= keyboard::kCommandCount) return "a key of unknown command " + std::to_string(code);
  return "a further key of " + std::string(keyboard::CommandName(code));
}

}  // namespace

std::string KeySlotName(int code, bool secondary) { return SlotName(code, secondary); }

std::string ClashPartners(const keyboard::CommandRecords& keys,
                          const std::vector<keyboard::Clash>& clashes, keyboard::SlotRef slot) {
  std::string with;
  for (const keyboard::SlotRef& p : keyboard::ClashPartners(clashes, slot)) {
    const keyboard::CommandRecord& r = keys[static_cast<size_t>(p.code)];
    const std::string& b = p.secondary ? r.secondary.sequence : r.primary.sequence;
    with +=
        (with.empty() ? "" : ", ") + SlotName(p.code, p.secondary) + " (" + KeyValueText(b) + ")";
  }
  return with;
}

std::string SettingChange::Line() const {
  std::string line = name + ": " + from + " -> " + to;
  if (!reason.empty()) line += " (" + reason + ")";
  return line;
}

std::vector<std::string> ApplyResult::Remarks() const {
  std::vector<std::string> lines;
  for (const SettingChange& c : changes)
    if (!c.reason.empty()) lines.push_back(c.Line());
  lines.insert(lines.end(), notes.begin(), notes.end());
  return lines;
}

std::string ChangeValueText(const Setting& s, const Value& v) {
  if (s.kind == Kind::kKey && v.bytes.empty()) return "(none)";
  return FormatValue(s, v);
}

namespace {

std::string KeyText(const std::string& sequence) {
  return sequence.empty() ? "(none)" : KeyValueText(sequence);
}

// The table as it will be written, and what that does beyond the input: every slot of
// another command that changes, each entry the rewritten table loses, each named slot
// stored otherwise than given. A table with no room or a help file that cannot follow is
// an error.
void SettleKeys(ReaderSettings& reader, const keyboard::CommandRecords& requested,
                const std::vector<Change>& changes, const NamedSettings& named,
                std::map<const Setting*, std::string>& reasons, ApplyResult& result) {
  for (const ReaderSettings::KeyOutcome& o : reader.SettleKeys(requested)) {
    if (o.entry) {
      result.changes.push_back({EntryName(o.code), KeyText(o.from), "(none)", o.reason});
      continue;
    }
    const Setting* s = KeySetting(o.code, o.secondary);
    if (s && named.Has(s)) {
      result.notes.push_back(std::string(s->name) + " = " + KeyText(o.from) + " is stored as " +
                             KeyText(o.to) + " (" + o.reason + ")");
    } else if (s) {
      reasons[s] = o.reason;  // shown among the settings, in their order
    } else {
      result.changes.push_back(
          {SlotName(o.code, o.secondary) + " (" + std::string(keyboard::CommandName(o.code)) + ")",
           KeyText(o.from), KeyText(o.to), o.reason});
    }
  }
  if (std::optional<platform::Refusal> problem = reader.KeyWriteProblem()) {
    for (const Change& c : changes) {
      if (c.setting->kind != Kind::kKey) continue;
      result.errors.push_back({c.assignment->origin.line, problem->reason});
      return;
    }
    result.errors.push_back({0, problem->reason});
  }
}

}  // namespace

ApplyResult ApplyAssignments(ReaderSettings& reader, const std::vector<Assignment>& assignments) {
  ApplyResult result;
  std::vector<platform::Refusal>& errors = result.errors;
  std::vector<std::pair<const Setting*, const Assignment*>> named;
  // By the setting, not the spelling: colors.X and colours.X, or an old name and the new
  // one, are the same bytes, and the later value would win unsaid.
  NamedSettings first;
  for (const Assignment& a : assignments) {
    const Setting* s = FindSetting(a.name);
    if (!s) {
      errors.push_back({a.origin.line, UnknownSettingSentence(a.name)});
      continue;
    }
    const Assignment*& earlier = first[s];
    if (earlier) {
      const std::string spelled = a.name == s->name ? "" : " (here as " + a.name + ")";
      errors.push_back({a.origin.line, std::string(s->name) + " is set twice" + spelled +
                                           "; first " + Described(earlier->origin)});
      continue;
    }
    earlier = &a;
    named.emplace_back(s, &a);
  }

  // Each section the input names is read once. A file the reader may be without costs its
  // own settings, refused at the first that names it; without the rest nothing can be done.
  std::vector<bool> loaded(Sections().size()), failed(Sections().size());
  bool keys_named = false;
  for (const auto& [s, a] : named) {
    const auto place = static_cast<size_t>(s->section);
    keys_named = keys_named || s->section == Section::kKeys;
    if (loaded[place]) continue;
    loaded[place] = true;
    const SectionRow& row = SectionOf(s->section);
    if (std::optional<platform::Refusal> problem = (reader.*row.load)()) {
      if (!row.present) {
        result.failed = std::move(problem);
        return result;
      }
      errors.push_back({a->origin.line, problem->reason});
      failed[place] = true;
    }
  }
  if (keys_named) reader.FollowHelp();
  const bool editor_failed = failed[static_cast<size_t>(Section::kEditor)];

  std::vector<Change> changes;
  for (const auto& [s, a] : named) {
    if (failed[static_cast<size_t>(s->section)]) continue;
    ParsedValue parsed = ParseValue(*s, a->value);
    const Value current = reader.Get(*s);
    if (!parsed.value) {
      std::string sentence = std::string(s->name) + ": " + parsed.error;
      // --set NAME="TEXT" typed as it reads loses its quotes to the shell before we see it.
      if (s->kind == Kind::kText && a->origin.file == kSetOrigin && !a->value.starts_with('"'))
        sentence += "; the shell takes them off unless the whole argument is quoted: '" +
                    std::string(s->name) + "=\"" + a->value + "\"'";
      errors.push_back({a->origin.line, sentence});
      continue;
    }
    Value v = *parsed.value;
    if (v == current) continue;
    if (parsed.raw) {
      errors.push_back({a->origin.line, std::string(s->name) + ": " + parsed.error});
      continue;
    }
    if (s->kind == Kind::kText && s->trim) {
      const Value given = v;
      v.bytes = std::string(platform::Trim(v.bytes));
      if (v != given) {
        result.notes.push_back(std::string(s->name) + " = " + FormatValue(*s, given) +
                               " is stored as " + FormatValue(*s, v) +
                               " (the screen keeps no blanks around it)");
      }
      if (v == current) continue;
    }
    if (std::string problem = CheckValue(*s, v); !problem.empty()) {
      errors.push_back({a->origin.line,
                        std::string(s->name) + ": " + RefusalSentence(a->value, problem, false)});
      continue;
    }
    reader.Put(*s, v);
    changes.push_back({s, a});
  }
  // A new editor file is written even when every value it was given is its default.
  if (!editor_failed)
    for (const auto& [s, a] : named)
      if (s->section == Section::kEditor && !reader.EditorExists()) reader.Put(*s, reader.Get(*s));

  const NamedSettings& named_settings = first;
  // Every check runs, so one run reports every error of the input.
  CheckRules(reader, changes, named_settings, errors);
  std::map<const Setting*, std::string> reasons;
  if (keys_named) {
    const keyboard::CommandRecords requested = reader.Keys();
    const size_t before = errors.size();
    CheckKeys(reader, changes, errors);
    if (errors.size() == before)
      SettleKeys(reader, requested, changes, named_settings, reasons, result);
  }
  std::stable_sort(
      errors.begin(), errors.end(),
      [](const platform::Refusal& x, const platform::Refusal& y) { return x.line < y.line; });
  if (!errors.empty()) return result;

  for (const Setting& s : AllSettings()) {
    const Value was = reader.GetAsRead(s), now = reader.Get(s);
    if (was == now) continue;
    std::string reason;
    if (!named_settings.Has(&s)) {
      auto it = reasons.find(&s);
      reason = it != reasons.end() ? it->second : "follows from the other settings";
    }
    result.changes.push_back(
        {std::string(s.name), ChangeValueText(s, was), ChangeValueText(s, now), reason});
  }
  // The entries no setting names go last, as the table holds them.
  std::stable_partition(result.changes.begin(), result.changes.end(),
                        [](const SettingChange& c) { return FindSetting(c.name) != nullptr; });
  return result;
}

}  // namespace vxq::cli
