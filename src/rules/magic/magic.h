// World-map magic: the records the rest of the rules share.
#pragma once

#include <cstdint>
#include <optional>

#include "record/fwd.h"

namespace rules::magic {

// A spell effect in the form older saves kept it, on a whole army or game;
// only read, never written.
struct ActiveSpell {
    std::uint32_t spell = 0;             // the spell's id in the content
    bool leader = false;                 // only the hero
    std::optional<std::uint64_t> until;  // the game minute it ends

    bool operator==(const ActiveSpell&) const = default;
};

void to_json(record::Writer& out, const ActiveSpell& v);
bool from_json(record::Reader& in, ActiveSpell& v);

}  // namespace rules::magic
