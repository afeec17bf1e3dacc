#pragma once
// Whether the editor named in the external editor record can be found, so that a
// mistyped name is pointed out. The name is upper case (the screen forces it) and
// usually a DOS path for the reader, which this host cannot look up.

#include <string>

namespace vxq::exted {

enum class SpecCheck {
  kFound,
  kNotFound,
  kCannotTell,  // a DOS path (drive letter or backslash): say nothing
};

// Host paths are matched ignoring case, one component at a time, because the screen
// upper-cases them. A name without any directory is looked for in the current
// directory and then along PATH. Only a regular file counts.
SpecCheck CheckEditorSpec(const std::string& spec);

}  // namespace vxq::exted
