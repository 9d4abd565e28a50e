// Restoring a saved world: what a save leaves out is taken from a world
// freshly built from the same map.
#include <map>
#include <string>

#include "rules/world/world.h"
#include "runtime/i18n.h"

namespace rules::world {

namespace {

// A saved army of a map id at or above this was made in play and is kept as
// saved even when the map lacks it.
constexpr std::uint8_t FIRST_FREE_ID = 200;

}  // namespace

// Fills this world in place and moves parts out of `fresh`, which is used up. Checks and changes
// alternate, so after an error some buildings or armies may already be altered and the world is
// not fit for play.
base::Result<void, std::string> World::restore_statics(World fresh) {
    // Buildings are paired by index, so the counts must agree before any is touched; the check
    // below then confirms that each pair is the same building.
    if (locations.size() != fresh.locations.size()) {
        return base::err(std::to_string(locations.size()) + " buildings saved, the map has " +
                         std::to_string(fresh.locations.size()));
    }
    for (std::size_t i = 0; i < locations.size(); ++i) {
        Location& l = locations[i];
        Location& f = fresh.locations[i];
        if (l.id != f.id || l.kind != f.kind || l.anchor != f.anchor) {
            return base::err("building " + std::to_string(l.id) + " does not match the map");
        }
        l.name = std::move(f.name);
        l.owner_name = std::move(f.owner_name);
        l.description = std::move(f.description);
        l.has_barracks = f.has_barracks;
        l.raw_treasure = std::move(f.raw_treasure);
        // Only the slot comes from the map; the rest of a saved recruit stays. The shorter list
        // sets the limit.
        const std::size_t n = std::min(l.recruits.size(), f.recruits.size());
        for (std::size_t r = 0; r < n; ++r) l.recruits[r].slot = f.recruits[r].slot;
        if (l.linked && *l.linked >= locations.size()) {
            return base::err("building " + std::to_string(l.id) + " links to location " +
                             std::to_string(*l.linked) + ", the map has " +
                             std::to_string(locations.size()) + " buildings");
        }
        // A save without relations still has the attitude, which becomes the first entry; the map
        // supplies the other three.
        if (l.relations == UNSET_RELATIONS) {
            l.relations = {static_cast<std::uint8_t>(l.attitude), f.relations[1], f.relations[2],
                           f.relations[3]};
        }
    }

    // The pointers lead into `fresh`, so its army lists must stay in place until all armies are
    // restored. An inactive army replaces an active one of the same id.
    std::map<std::uint8_t, const Army*> by_id;
    for (const Army& a : fresh.armies) by_id[a.id] = &a;
    for (const Army& a : fresh.inactive) by_id[a.id] = &a;

    // Location indices the save holds must name locations of the map.
    const auto bad_index = [&](const Army& a, const std::optional<std::uint64_t>& index,
                               std::string_view what) -> std::optional<std::string> {
        // No index is fine. With 12 buildings, 11 passes and 12 is refused.
        if (!index || *index < locations.size()) return std::nullopt;
        return "army " + std::to_string(a.id) + " " + std::string(what) + " location " +
               std::to_string(*index) + ", the map has " + std::to_string(locations.size()) +
               " buildings";
    };
    const auto restore = [&](Army& a) -> base::Result<void, std::string> {
        if (auto e = bad_index(a, a.home, "has its home at")) return base::err(std::move(*e));
        if (auto e = bad_index(a, a.mind.standing, "stands in")) return base::err(std::move(*e));
        if (const auto it = by_id.find(a.id); it != by_id.end()) {
            const Army& m = *it->second;
            // A speed of 0 counts as not saved.
            if (a.speed == 0) a.speed = m.speed;
            if (a.figure == UNSET_FIGURE) a.figure = m.figure;
            // Copied, not moved, because several saved armies may share one id and each needs the
            // texts.
            a.name = m.name;
            a.leader_name = m.leader_name;
            a.description = m.description;
            // A disabled profile is replaced whole; an enabled one keeps its saved values and gets
            // at most the garrison level.
            if (!a.ai.enabled) a.ai = m.ai;
            if (a.ai.garrison_level < 0) a.ai.garrison_level = m.ai.garrison_level;
        } else if (a.id == 0) {
            // Reached only when the map itself has no army 0, since the lookup comes first.
            a.name = std::string(i18n::tr("Bandit gang"));
            if (a.figure == UNSET_FIGURE) a.figure = FIGURE_ROGUE;
            if (a.speed == 0) a.speed = 6;
        } else if (a.id < FIRST_FREE_ID) {
            // Ids 1 to 199 must be on the map; from 200 on, the army stays as saved.
            return base::err("army " + std::to_string(a.id) + " is not on the map");
        }
        return {};
    };
    for (Army& a : armies) {
        if (auto r = restore(a); !r) return r;
    }
    for (Army& a : inactive) {
        if (auto r = restore(a); !r) return r;
    }
    // Waiting armies need the same repair, or they would return without their names.
    for (ai::Respawn& r : respawns) {
        if (auto e = restore(r.army); !e) return e;
    }

    // Moved last, once nothing can fail any more.
    title = std::move(fresh.title);
    map = std::move(fresh.map);
    event_infos = std::move(fresh.event_infos);
    points = std::move(fresh.points);
    character_names = std::move(fresh.character_names);
    leader_names = std::move(fresh.leader_names);
    covering = std::move(fresh.covering);
    sea_cells = std::move(fresh.sea_cells);
    regions = std::move(fresh.regions);
    return {};
}

}  // namespace rules::world
