/*
 * Works out where a help file shows key texts, by comparing its fields with the texts the current
 * records would produce. LearnHelpReferences feeds the bytes block by block to a Learner, which
 * looks for the function-key page and ties a field to a slot when exactly one key has that text. A
 * "(None)" field names no key, so it waits until the following field is seen and takes its command
 * from a neighbour. Last field, waiting field and results carry over between blocks, so blocks
 * must arrive in file order and Finish must come last.
 */
#include "keyboard/help_learning.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "keyboard/help_update.h"
#include "platform/files.h"
#include "platform/keys.h"

namespace vxq::keyboard {

// The page's blocks are the function keys plain, with Shift, with Ctrl and with Alt.
uint8_t PageKeyScan(int block, int key) { return platform::FunctionKeyScan(key, block); }

namespace {

// Positions the data file can hold: 32-bit offsets of a whole field.
constexpr uint64_t kMaxPosition = 0xFFFFFFFFull - kFieldSize;
// Bytes a field or a page needs to be judged: its own and those up to its neighbour.
constexpr size_t kLookahead = kPageSpan + kMaxFieldGap + 1;

// A key text holds no control byte: control keys are spelt out as "<CtrlX>".
bool IsTextByte(uint8_t b) { return b >= 32 && b != 127; }

// 02h, a key text, 03h and FFh bytes to 20; or 02h and 19 characters of a longer text.
bool HasFieldShape(const uint8_t* p, size_t avail) {
  if (avail < kFieldSize || p[0] != 0x02) return false;
  size_t i = 1;
  while (i < kFieldSize && IsTextByte(p[i])) ++i;
  // i reaches kFieldSize only when text bytes fill everything after the 02h, a text too long to
  // leave room for the 03h. Below, i == 1 would be a field with no text, which is refused.
  if (i == kFieldSize) return true;
  if (i == 1 || p[i] != 0x03) return false;
  for (size_t j = i + 1; j < kFieldSize; ++j)
    if (p[j] != 0xFF) return false;
  return true;
}

std::string FieldText(std::string_view field) {
  // For the bytes 02h, F, 1, 03h the 03h is at index 3, so two characters are taken from index 1.
  // A cut text has no 03h and gives everything after the 02h.
  const size_t end = field.find('\x03');
  return std::string(field.substr(1, end == std::string_view::npos ? field.npos : end - 1));
}

// Holds the records by reference, so they must outlive the learner and stay unchanged while it
// scans, as by_field_ is built from them once.
class Learner {
 public:
  explicit Learner(const CommandRecords& records) : records_(records) {
    for (int code = 0; code < kCommandCount; ++code)
      for (int s = 0; s < 2; ++s) {
        const std::string& seq = Slot(code * 2 + s).sequence;
        // Slot numbers pack code and key together: the secondary of code 40 is 40 * 2 + 1 = 81.
        // Several slots may share one field text, so each text keeps a list and Found can refuse
        // the ambiguous ones.
        if (!seq.empty()) by_field_[KeyReferenceField(seq)].push_back(code * 2 + s);
      }
    for (int b = 0; b < 4; ++b)
      for (int k = 1; k <= 12; ++k)
        page_fields_.push_back(
            FunctionKeyField(FunctionKeyCommandName(records, PageKeyScan(b, k))));
  }

  // Judges every field and page that starts in buf[0, starts); avail bytes are valid.
  void Scan(uint64_t base, const uint8_t* buf, size_t starts, size_t avail) {
    if (!result_.page) FindPage(base, buf, starts, avail);
    size_t i = 0;
    while (i < starts) {
      const void* hit = std::memchr(buf + i, 0x02, starts - i);
      if (hit == nullptr) break;
      i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - buf);
      const uint64_t pos = base + i;
      if (pos <= kMaxPosition && HasFieldShape(buf + i, avail - i)) {
        Found(pos, Reach(pos, buf + i, avail - i),
              std::string_view(reinterpret_cast<const char*>(buf + i), kFieldSize));
        i += kFieldSize;  // no 02h byte stands inside a field
      } else {
        ++i;
      }
    }
  }

  LearnedReferences Finish() {
    // A "(None)" field that is the last in the file has no next neighbour and can only be tied
    // through the one before it. result_ is moved out, so call this once.
    if (waiting_) Decide(*waiting_, nullptr);
    waiting_.reset();
    return std::move(result_);
  }

 private:
  struct Field {
    uint64_t pos = 0;
    uint64_t reach = 0;  // a field that starts before this stands beside this one
    int tied = -1;       // slot (code * 2 + 0 primary, 1 secondary) tied by its text
  };
  struct Waiting {  // a "(None)" field, decided once its next neighbour is known
    Field field;
    int from_prev = -1;
  };

  const KeySlot& Slot(int slot) const {
    const CommandRecord& r = records_[static_cast<size_t>(slot / 2)];
    return slot % 2 == 0 ? r.primary : r.secondary;
  }

  static uint64_t Reach(uint64_t pos, const uint8_t* p, size_t avail) {
    // The next field counts as a neighbour while at most kMaxFieldGap bytes lie between the two on
    // the same line. The extra 1 makes the limit exclusive, matching the tests against reach, and
    // a line break inside the gap pulls it nearer.
    const size_t limit = std::min(avail, kFieldSize + kMaxFieldGap + 1);
    for (size_t j = kFieldSize; j < limit; ++j)
      if (p[j] == '\r' || p[j] == '\n') return pos + j;
    return pos + kFieldSize + kMaxFieldGap + 1;
  }

  void FindPage(uint64_t base, const uint8_t* buf, size_t starts, size_t avail) {
    const auto first = static_cast<uint8_t>(page_fields_[0][0]);
    size_t i = 0;
    while (i < starts && i + kPageSpan <= avail && base + i + kPageSpan <= kMaxPosition) {
      const void* hit = std::memchr(buf + i, first, starts - i);
      if (hit == nullptr) return;
      i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - buf);
      // The first byte may turn up near the end of the buffer, so the room for a whole page is
      // tested again before PageAt reads that far.
      if (i + kPageSpan > avail || base + i + kPageSpan > kMaxPosition) return;
      if (PageAt(buf + i)) {
        result_.page = base + i;
        // The pairs are stored in the sequence of kFunctionKeyOrder, not in page order; the inner
        // loops only look for the block and key that carry this scan code.
        for (uint8_t scan : kFunctionKeyOrder)
          for (int b = 0; b < 4; ++b)
            for (int k = 1; k <= 12; ++k)
              if (PageKeyScan(b, k) == scan)
                result_.refs.function_keys.emplace_back(
                    scan, static_cast<uint32_t>(base + i + Offset(b, k)));
        return;
      }
      ++i;
    }
  }

  static uint64_t Offset(int block, int key) {
    return kPageBlockStride * static_cast<uint64_t>(block) +
           kPageLineStride * static_cast<uint64_t>(key - 1);
  }

  bool PageAt(const uint8_t* p) const {
    for (int b = 0; b < 4; ++b)
      for (int k = 1; k <= 12; ++k) {
        const std::string& want = page_fields_[static_cast<size_t>(b * 12 + k - 1)];
        if (std::memcmp(p + Offset(b, k), want.data(), kFieldSize) != 0) return false;
      }
    return true;
  }

  void Found(uint64_t pos, uint64_t reach, std::string_view bytes) {
    Field f{pos, reach, -1};
    const bool none = bytes == none_field_;
    std::string why;
    if (!none) {
      auto it = by_field_.find(std::string(bytes));
      if (it == by_field_.end()) {
        why = "the text of no key in the table";
      } else if (it->second.size() > 1) {
        why = "the text of " + std::to_string(it->second.size()) + " keys (";
        for (size_t k = 0; k < it->second.size() && k < 4; ++k)
          why += std::string(k > 0 ? ", " : "") +
                 (it->second[k] % 2 == 0 ? "primary " : "secondary ") +
                 std::to_string(it->second[k] / 2);
        why += it->second.size() > 4 ? ", ...)" : ")";
      } else {
        why = Tie(it->second[0], pos);
        if (why.empty()) f.tied = it->second[0];
      }
    }
    // By now f.tied is set, which Decide needs to use f as the next neighbour. Deciding the
    // waiting field before f is listed or put in its place also keeps the untied list in file
    // order and never leaves two fields waiting.
    if (waiting_) Decide(*waiting_, &f);
    waiting_.reset();
    if (none) {
      Waiting w{f, -1};
      // After a tied primary: the secondary of the same command, when that is empty.
      if (last_.tied >= 0 && last_.tied % 2 == 0 && pos < last_.reach &&
          Slot(last_.tied + 1).sequence.empty())
        w.from_prev = last_.tied + 1;
      waiting_ = w;
    } else if (!why.empty()) {
      Untie(pos, FieldText(bytes), why);
    }
    // A "(None)" field is stored with tied = -1 even if Decide ties it later, so of two in a row
    // only the first can belong to the primary before them.
    last_ = f;
  }

  // A "(None)" field before a tied secondary is the empty primary of the same command.
  void Decide(const Waiting& w, const Field* next) {
    // When set, from_prev is an empty secondary and so odd, while from_next is an empty primary
    // and so even; if both are set they belong to different commands and the field is refused.
    // With one set, the other is -1 and std::max picks the real slot.
    int from_next = -1;
    if (next != nullptr && next->tied >= 0 && next->tied % 2 == 1 && next->pos < w.field.reach &&
        Slot(next->tied - 1).sequence.empty())
      from_next = next->tied - 1;
    std::string why;
    if (w.from_prev < 0 && from_next < 0)
      why = "no field of a command with that key empty beside it";
    else if (w.from_prev >= 0 && from_next >= 0 && w.from_prev != from_next)
      why = "beside fields of two commands";
    else
      why = Tie(std::max(w.from_prev, from_next), w.field.pos);
    if (!why.empty()) Untie(w.field.pos, "(None)", why);
  }

  std::string Tie(int slot, uint64_t pos) {
    const int code = slot / 2;
    // The returned text is the reason for a refusal; an empty one means the position was added.
    if (code >= kReferencedCodes)
      return "a key of code " + std::to_string(code) + ", which has no fields";
    auto& run = result_.refs.positions[static_cast<size_t>(code)][static_cast<size_t>(slot % 2)];
    if (run.size() >= static_cast<size_t>(kMaxRunLength))
      return "its key has " + std::to_string(kMaxRunLength) + " fields already";
    run.push_back(static_cast<uint32_t>(pos));
    ++result_.tied;
    return {};
  }

  void Untie(uint64_t pos, std::string text, std::string why) {
    // Counts each one, while the list stops at kListedUntied; the difference becomes the "and ...
    // more" line of the text.
    ++result_.untied;
    if (result_.untied_listed.size() < kListedUntied)
      result_.untied_listed.push_back({pos, std::move(text), std::move(why)});
  }

  const CommandRecords& records_;
  std::map<std::string, std::vector<int>> by_field_;  // a slot's field bytes -> the slots
  std::vector<std::string> page_fields_;              // block by block, F1 to F12
  const std::string none_field_ = KeyReferenceField("");
  LearnedReferences result_;
  Field last_;
  std::optional<Waiting> waiting_;
};

}  // namespace

std::optional<LearnedReferences> LearnHelpReferences(const HelpReader& read,
                                                     const CommandRecords& records, size_t block) {
  Learner learner(records);
  // Forces a block larger than the lookahead, so a pass with a full buffer judges block bytes,
  // moves on by that much and carries kLookahead bytes over.
  block = std::max(block, kLookahead + 1);
  std::vector<uint8_t> buf(block + kLookahead);
  size_t valid = 0;
  uint64_t base = 0;
  bool end = false;
  for (;;) {
    while (!end && valid < buf.size()) {
      std::optional<size_t> got = read(buf.data() + valid, buf.size() - valid);
      if (!got) return std::nullopt;
      // A short read is not the end; only a count of zero is, so the loop goes on until the buffer
      // is full.
      if (*got == 0) end = true;
      valid += *got;
    }
    // A field or page starting in the last kLookahead bytes waits for the next block.
    const size_t starts = end ? valid : valid - kLookahead;
    learner.Scan(base, buf.data(), starts, valid);
    // Nothing past the positions a data file can hold is of use.
    if (end || base + starts > kMaxPosition) break;
    std::memmove(buf.data(), buf.data() + starts, valid - starts);
    base += starts;
    valid -= starts;
  }
  return learner.Finish();
}

LearnedReferences LearnHelpReferences(std::string_view help, const CommandRecords& records,
                                      size_t block) {
  size_t at = 0;
  // This reader cannot fail, so the optional holds a value and may be dereferenced; once all of
  // help is copied, n is 0 and that ends the reading.
  return *LearnHelpReferences(
      [&](uint8_t* dest, size_t max) -> std::optional<size_t> {
        const size_t n = std::min(max, help.size() - at);
        std::memcpy(dest, help.data() + at, n);
        at += n;
        return n;
      },
      records, block);
}

std::optional<LearnedReferences> LearnHelpFile(const std::string& path,
                                               const CommandRecords& records) {
  platform::DosFile file;
  if (file.Open(path, platform::OpenMode::kRead) != 0) return std::nullopt;
  return LearnHelpReferences(
      [&](uint8_t* dest, size_t max) -> std::optional<size_t> {
        size_t got = 0;
        // A read error gives up the whole run, so positions learned from part of a file are not
        // returned.
        if (file.Read(dest, max, &got) != 0) return std::nullopt;
        return got;
      },
      records);
}

namespace {

// Bytes from the help file stay inside their comment line and readable.
std::string Printable(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    // char may be signed, and a negative value shifted by 4 would index before kHex. Byte E9h
    // comes out as \xE9; a backslash is escaped too, as \x5C, so it can't be mistaken for the
    // start of an escape.
    const auto b = static_cast<uint8_t>(c);
    if (b >= 32 && b < 127 && b != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

}  // namespace

std::string LearnedReferencesText(const LearnedReferences& learned, const CommandRecords& records,
                                  std::string_view help_name) {
  const std::string name = Printable(help_name);
  std::string out = "# Key field positions of " + name +
                    ", learned by VXQINST from the file itself: a field\n"
                    "# that shows the key text of exactly one key of the command table belongs "
                    "to\n"
                    "# that key (format: docs/help-references.md). Correct or add lines where "
                    "you\n"
                    "# know better; VXQINST uses this file as it stands and never overwrites "
                    "it.\n";
  out += "# " + std::to_string(learned.tied) + " key fields tied, " +
         std::to_string(learned.untied) + " left untied; ";
  out += learned.page ? "the function-key page at " + std::to_string(*learned.page) + ".\n"
                      : "no function-key page found.\n";
  for (int code = 0; code < kReferencedCodes; ++code) {
    const auto& runs = learned.refs.positions[static_cast<size_t>(code)];
    if (runs[0].empty() && runs[1].empty()) continue;
    const std::string& command = records[static_cast<size_t>(code)].name;
    out += "\n# code " + std::to_string(code) + " " +
           (command.empty() ? std::string("(no name)") : "\"" + command + "\"") + "\n";
    for (size_t s = 0; s < 2; ++s) {
      if (runs[s].empty()) continue;
      out += s == 0 ? "primary " : "secondary ";
      out += std::to_string(code);
      for (uint32_t pos : runs[s]) out += " " + std::to_string(pos);
      out += "\n";
    }
  }
  if (learned.page) {
    out += "\n# The function-key page: four blocks (plain, Shift, Ctrl, Alt) of F1 to F12.\n";
    for (const auto& [scan, pos] : learned.refs.function_keys)
      out += "fkey " + std::to_string(scan) + " " + std::to_string(pos) + "\n";
  } else {
    out +=
        "\n# No function-key page: no place in the file shows the names this table gives the\n"
        "# 48 function keys in the page's layout, so the update leaves the page as it is.\n";
  }
  if (learned.untied > 0) {
    out += "\n# Fields left untied (position, text, why):\n";
    for (const UntiedField& u : learned.untied_listed)
      out += "# " + std::to_string(u.pos) + " \"" + Printable(u.text) + "\": " + u.reason + "\n";
    if (learned.untied > learned.untied_listed.size())
      out += "# and " + std::to_string(learned.untied - learned.untied_listed.size()) + " more\n";
  }
  return out;
}

}  // namespace vxq::keyboard
