// The spell records the rest of the rules share: an effect as older saves
// kept it, what a world-map spell was cast on, how the cast ended, and a
// spell being read.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "record/fwd.h"
#include "record/names.h"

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
