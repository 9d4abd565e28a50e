// The program's own embedded faces, as the package check asks them whether
// a character can be drawn without a system font.
#pragma once

#include <cstddef>

#include "pack/check/check.h"

namespace ui::text {

// The seven embedded faces (the four slot faces, the main face, Noto Sans and
// Noto Sans Devanagari), parsed on first use and kept for the process; safe
// to ask from any thread.
const pack::check::Glyphs& own_glyphs();

// How many faces have been parsed so far in this process.
std::size_t own_faces_parsed();

}  // namespace ui::text
