// The hero's ship.
#pragma once

#include "record/fwd.h"
#include "rules/map.h"

namespace rules::ships {

// A ship that is not aboard lies moored at its tile.
struct Ship {
    map::Tile tile{0, 0};
    bool aboard = false;
    bool operator==(const Ship&) const = default;
};

// {"tile":[c,r],"aboard":b}
void to_json(record::Writer& out, const Ship& v);
bool from_json(record::Reader& in, Ship& v);

}  // namespace rules::ships
