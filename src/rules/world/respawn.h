// A beaten army waiting to come back to the map.
#pragma once

#include "record/fwd.h"
#include "rules/world/army.h"

namespace rules::ai {

struct Respawn {
    double due = 0;  // the game minute it comes back; the largest double for never
    world::Army army;

    bool operator==(const Respawn&) const = default;
};

void to_json(record::Writer& out, const Respawn& v);
bool from_json(record::Reader& in, Respawn& v);

}  // namespace rules::ai
