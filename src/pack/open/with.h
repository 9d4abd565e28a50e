// The compile of a package that is about to be played: checked first.
#pragma once

#include <string_view>

#include "pack/compile/compile.h"

namespace pack::check {
class Glyphs;
}

namespace pack::compile {

// The package check (with its glyph step when `glyphs` is given), then
// compile_map when the check found no error; else the check's whole report,
// warnings included.
Outcome<Compiled> compile_with(const load::Package& package, const KaTables& tables,
                               std::string_view lang, std::string_view map_id,
                               const check::Glyphs* glyphs = nullptr);

}  // namespace pack::compile
