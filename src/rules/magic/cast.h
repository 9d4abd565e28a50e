// What a world-map spell was cast on and how the cast ended, as the game
// reports it in its events.
#pragma once

#include "record/fwd.h"
#include "record/names.h"

#include <cstdint>
#include <variant>

namespace rules::magic {

struct Own {
    bool operator==(const Own&) const = default;
};
struct ArmyTarget {
    std::uint32_t uid = 0;  // the army's uid
    bool operator==(const ArmyTarget&) const = default;
};
using CastTarget = std::variant<Own, ArmyTarget>;
constexpr auto record_names(const CastTarget*) {
    return record::names("CastTarget", "Own", "Army");
}

struct Interrupted {
    bool operator==(const Interrupted&) const = default;
};
struct TargetLost {
    bool operator==(const TargetLost&) const = default;
};
struct Done {
    std::int32_t hits = 0;
    std::uint64_t killed = 0;
    bool destroyed = false;
    bool operator==(const Done&) const = default;
};
using CastOutcome = std::variant<Interrupted, TargetLost, Done>;
constexpr auto record_names(const CastOutcome*) {
    return record::names("CastOutcome", "Interrupted", "TargetLost", "Done");
}

// A world-map spell being read over several hours.
struct Reading {
    std::uint32_t spell = 0;
    CastTarget target;
    bool operator==(const Reading&) const = default;
};

void to_json(record::Writer& out, const ArmyTarget& v);
bool from_json(record::Reader& in, ArmyTarget& v);
void to_json(record::Writer& out, const Done& v);
bool from_json(record::Reader& in, Done& v);
// {"spell":…,"target":…}
void to_json(record::Writer& out, const Reading& v);
bool from_json(record::Reader& in, Reading& v);

}  // namespace rules::magic
