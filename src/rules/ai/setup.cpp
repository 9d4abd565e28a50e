// The world AI's set-up before the first slice, and the army-list
// operations it relies on.
#include <cmath>
#include <cstdint>
#include <optional>
#include <variant>

#include "base/num.h"
#include "rules/ai/ai.h"
#include "rules/ai/pool/window.h"
#include "rules/ai/scores.h"
#include "rules/ai/sim.h"
#include "rules/game/game.h"

namespace rules::ai {

namespace {

// A goal in mind overrides a zero patrol radius. ai_init leaves armies at their post out of the
// army scoring, both as scorer and as target.
bool holds_its_post(const world::Army& a) {
    return a.patrols && a.patrol_radius == 0 && !a.mind.goal;
}

std::optional<std::uint64_t> standing_of(const game::Game& g, const world::Army& a) {
    const auto covering = g.world.location_covering(a.tile(g.world.map));
    if (!covering) return std::nullopt;
    return static_cast<std::uint64_t>(*covering);
}

std::int32_t garrison_defence_of(const game::Game& g, std::optional<std::uint64_t> location) {
    if (!location || *location >= g.world.locations.size()) return 0;
    return g.world.locations[*location].garrison_defence;
}

// The style's number is the index, so Style must keep the order Feudal, Rogue, Peasant that
// scan_ranges uses.
std::int32_t scan_range_of(const content::Content& c, Style style) {
    return scan_ranges(c)[static_cast<std::size_t>(style)];
}

// A mind as an inactive army of a new game starts with.
void fresh_mind(game::Game& g, world::Army& a, double now) {
    AiMind m;
    m.standing = standing_of(g, a);
    m.defence = garrison_defence_of(g, m.standing);
    m.buildings.assign(g.world.locations.size(), 0);
    m.wander = {};
    m.next_noon = next_noon(now);
    m.income = a.ai.extra_income;
    m.village_avg = 50;
    m.village_today = 50;
    m.no_path = true;
    a.mind = std::move(m);
    // Asked only after the move, because the test reads the goal of the mind now in place.
    const bool still = holds_its_post(a);
    a.mind.stand_facing = still ? std::nullopt : std::optional<Tile>(Tile{0, 1});
    a.mind.facing_none = still;
    a.idle_offset = 0;
    a.idle_redraws = 0;
    a.battle_mark = false;
    a.contact = 2;
}

}  // namespace

// Days have 1440 minutes and noon is at 720. Minute 2000 gives 1440 + 720 = 2160; minute 2200 is
// past that and gives 3600. Exactly at noon the same minute comes back.
double next_noon(double minutes) {
    const double n = std::floor(minutes / 1440.0) * 1440.0 + 720.0;
    return n < minutes ? n + 1440.0 : n;
}

// Runs in order: where each active army stands, each enabled army's own state and building scores,
// the new-game defaults, and last the scores of armies against each other. A loaded game skips the
// defaults and keeps its saved values, but has its scores worked out again.
void ai_init(game::Game& g, bool loaded) {
    const content::Content& c = *g.content;
    auto& armies = g.world.armies;
    const double now = g.clock.minutes;

    for (auto& a : armies) a.mind.standing = standing_of(g, a);

    std::vector<std::size_t> ai_list;
    for (std::size_t i = 0; i < armies.size(); ++i) {
        if (armies[i].ai.enabled) ai_list.push_back(i);
    }

    for (const std::size_t i : ai_list) {
        world::Army& a = armies[i];
        a.mind.standing = standing_of(g, a);
        // Defence 0 will do here, since totals uses it for strength alone and just the wages are
        // read.
        const std::int32_t wages = totals(c, a.troops, 0).wages;
        a.mind.clean.clear();
        if (loaded) {
            a.mind.strength_bd = a.mind.defence;
            if (a.mind.wage_bill == 0) a.mind.wage_bill = wages;
            rescore_buildings(g, i);
            continue;
        }
        // Income and village_avg stand at 0 while rescore_buildings runs and get their starting
        // values after it.
        a.mind.strength_bd = 0;
        a.mind.wage_bill = wages;
        a.mind.income = 0;
        a.mind.village_avg = 0;
        rescore_buildings(g, i);
        world::Army& b = armies[i];
        b.mind.defence = garrison_defence_of(g, b.mind.standing);
        b.mind.idle = 0;
        b.mind.walked = 0;
        b.mind.no_path = true;
        b.budget = 0.0f;
        b.mind.next_noon = next_noon(now);
        b.mind.income = b.ai.extra_income;
        b.mind.village_avg = 50;
        b.mind.village_today = 50;
        if (holds_its_post(b)) {
            b.mind.facing_none = true;
        } else {
            b.mind.stand_facing = Tile{0, 1};
        }
    }

    if (!loaded) {
        // Must precede the income loop: fresh_mind sets income back to extra_income and would wipe
        // out rates already added.
        for (auto& a : g.world.inactive) fresh_mind(g, a, now);

        // The owned castles' and forts' rates. A loaded game's income already
        // holds them, so only a new game counts them in.
        for (const auto& l : g.world.locations) {
            if (l.kind != world::LocationKind::Castle && l.kind != world::LocationKind::Fort) {
                continue;
            }
            const auto* owner = std::get_if<world::ArmyOwner>(&l.owner);
            if (!owner) continue;
            world::Army* earner = nullptr;
            // Active armies are searched before inactive ones and the first match ends the search,
            // so a location's rate goes to one army at most. An owner without an enabled AI earns
            // nothing here.
            for (auto& a : armies) {
                if (a.id == owner->id && a.ai.enabled) {
                    earner = &a;
                    break;
                }
            }
            if (!earner) {
                for (auto& a : g.world.inactive) {
                    if (a.id == owner->id && a.ai.enabled) {
                        earner = &a;
                        break;
                    }
                }
            }
            if (earner) {
                earner->mind.income = base::saturating_add(earner->mind.income, l.gold_income);
            }
        }
    }

    // A loaded game keeps the meeting counters it saved.
    if (!loaded) {
        const auto reset_talk = [](world::Army& a) {
            a.talk = 0;
            a.mind.talk.clear();
        };
        for (auto& a : armies) reset_talk(a);
        for (auto& a : g.world.inactive) reset_talk(a);
    }

    if (!loaded) {
        const auto paid_at = base::sat_cast<std::uint64_t>(now);
        const auto pay = [&](world::Army& a) {
            for (auto& t : a.troops) {
                if (t.last_paid == 0) t.last_paid = paid_at;
            }
        };
        for (auto& a : armies) pay(a);
        for (auto& a : g.world.inactive) pay(a);
    }

    const map::Grid grid = g.world.map.grid;
    for (const std::size_t i : ai_list) {
        // Built on the first target within range and reused for the rest, so an army with nobody
        // near costs no army_side call.
        std::optional<Side> own;
        for (const std::size_t j : ai_list) {
            if (i == j || holds_its_post(armies[i]) || holds_its_post(armies[j])) continue;
            const std::int64_t d =
                tile_distance(grid, armies[i].tile(g.world.map), armies[j].tile(g.world.map));
            // The range is the scorer's, so one army may score another without being scored in
            // return.
            if (d > scan_range_of(c, armies[i].ai.style)) continue;
            if (!own) own = army_side(g, i, true);
            const std::int32_t score = army_score_of(g, i, true, j, *own);
            const std::uint32_t uid = armies[j].uid;
            // Keyed by uid, as an index would shift when insert_army adds an army.
            armies[i].mind.scores[uid] = score;
            armies[i].mind.clean.insert(uid);
        }
    }
}

void insert_army(game::Game& g, world::Army army) {
    auto& armies = g.world.armies;
    std::size_t p = 0;
    while (p < armies.size() && armies[p].id <= army.id) ++p;
    if (g.foe) {
        // The foe is held by index, so one at or behind the new place moves up by one to name the
        // same army.
        if (auto* foe = std::get_if<game::Army>(&*g.foe); foe && foe->army >= p) ++foe->army;
    }
    armies.insert(armies.begin() + static_cast<std::ptrdiff_t>(p), std::move(army));
}

void set_idle_offsets(game::Game& g, const std::vector<std::int32_t>& values) {
    const auto give = [&](world::Army& a) {
        // Army id n takes values[n - 1]; id 0 and ids beyond the list keep the offset they have.
        if (a.id != 0 && a.id - 1u < values.size()) a.idle_offset = values[a.id - 1u];
    };
    for (auto& a : g.world.armies) give(a);
    for (auto& a : g.world.inactive) give(a);
    for (auto& r : g.world.respawns) give(r.army);
}

}  // namespace rules::ai
