// References to content as package files write them: "ka:" and an alias for
// the older game's units, items and spells ("ka:knight", "ka:unit/knight",
// "ka:item/ruby", "ka:spell/healing"), a bare id for the package's own
// content, or a package id, ":" and an id for another package's. The
// reference types and their written form (`to_string`, "ka:unit/knight" is
// written "ka:knight") live with the story types of the rules.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "rules/triggers/pack_story.h"

namespace pack::refs {

// The reference that `text` writes, or the refusal's text.
base::Result<Ref, std::string> parse(std::string_view text);

// One or more of "_", "a" to "z" and "0" to "9" (an alias, an own id or a
// package's content id).
bool is_id(std::string_view s);
// One or more of "-", "a" to "z" and "0" to "9".
bool is_package_id(std::string_view s);

}  // namespace pack::refs
