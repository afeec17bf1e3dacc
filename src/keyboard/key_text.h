#pragma once
// Readable text for key sequences, as the editors and the reader's help file show them.

#include <cstdint>
#include <string>
#include <string_view>

namespace vxq::keyboard {

// "<" + key name + ">".
std::string BracketedKeyName(uint8_t scan);
// The text of a raw key sequence: control bytes as "<CtrlX>", extended keys by name;
// cut at 80 characters.
std::string KeySequenceText(std::string_view sequence);

}  // namespace vxq::keyboard
