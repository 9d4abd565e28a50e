// Whether an event is due and whether its conditions hold; the events one
// pass considers, the hall entries and the meeting marks.
#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "base/panic.h"
#include "rules/events/engine.h"

namespace rules::events {

namespace {

// Keeps the low byte and reads it as signed: 254 becomes -2 and 300 becomes 44.
std::int8_t s8(std::uint32_t v) {
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(v));
}
// Caps at the largest signed value, so the timing code can subtract and get negative results
// without a large clock turning negative itself.
std::int64_t clamp_i64(std::uint64_t v) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(v, INT64_MAX));
}

// The reasons stand in the order `not_due` tests them, and only the first that applies is
// reported. Due means no reason was found.
enum class NotDue : std::uint8_t { Due, Chain, Guard, Window, Once, Class };

// The first reason the event is not due, and the clock it read.
NotDue not_due(const EventEngine& engine, std::uint16_t n, EventWorld& world,
               std::uint64_t& now_read) {
    // `n` counts from 1 and is not checked here; the callers must have made sure that it is within
    // the map's events.
    const ka::kam::Event& e = engine.events[n - 1u];
    const EventState& s = engine.saved.state[n - 1u];
    if (e.subordinate != 0) return NotDue::Chain;
    const std::uint64_t now_u = world.now();
    // Written only after the chain test, so a Chain result leaves the caller's value as it was.
    now_read = now_u;
    const std::int64_t now = clamp_i64(now_u);
    const std::int64_t last = clamp_i64(s.last_fired.value_or(0));
    // With a duration, only a last firing later than the clock guards the event. Without one, a
    // firing in the last 60 minutes does, the 60th included. An event that has not fired counts as
    // fired at minute 0, so without a duration it is guarded up to minute 60.
    if (e.duration != 0 ? last > now : last >= now - 60) return NotDue::Guard;

    // A start saved with the game's state takes precedence over the event's own. The event's value
    // is read as a signed 32-bit number, and a negative one is lifted to 0 below.
    const std::int64_t start =
        s.start ? clamp_i64(*s.start) : std::int64_t{static_cast<std::int32_t>(e.start_time)};
    const std::int64_t from = std::max<std::int64_t>(start, 0);
    // The duration is multiplied by 60 to match the clock's minutes. A duration of 0 counts as 1,
    // so the window is at least 60 minutes long.
    const std::int64_t span = std::max<std::int64_t>(e.duration, 1) * 60;
    bool open = false;
    if (now >= from) {
        if (e.repeat != 0) {
            // Days are counted from the event's start, not from midnight. With from = 600,
            // duration 2 and repeat 2880, the span is 120 and the period 2: minute 3500 is in day
            // 2, which began at 3480, so the window is open; minute 2100 is in day 1 and closed.
            const std::int64_t days = (now - from) / 1440;
            const std::int64_t day_start = from + days * 1440;
            // A repeat shorter than a day is treated as daily, which also keeps the remainder
            // below from dividing by zero.
            const std::int64_t period = std::max<std::int64_t>(e.repeat / 1440, 1);
            open = now <= day_start + span && days % period == 0;
        } else {
            // An event with no duration that has not fired stays open for good once its start is
            // reached. Otherwise the window closes after the span.
            open = (s.times == 0 && e.duration == 0) || now <= from + span;
        }
    }
    if (!open) return NotDue::Window;
    if (s.times != 0 && e.once != 0) return NotDue::Once;
    // Archetype 0 suits any hero.
    if (e.archetype != 0 && e.archetype != world.hero_archetype()) return NotDue::Class;
    return NotDue::Due;
}

// For callers that want only yes or no; the clock that `not_due` reports is dropped.
bool due(const EventEngine& engine, std::uint16_t n, EventWorld& world) {
    std::uint64_t now = 0;
    return not_due(engine, n, world, now) == NotDue::Due;
}

// A Blocked result rules out a meeting mark, while a Waiting one does not; `meeting_holds` relies
// on the difference, so a new test must choose its kind with care.
CheckResult blocked(std::string_view label) {
    return {false, CheckKind::Blocked, label};
}
CheckResult waiting(std::string_view label) {
    return {false, CheckKind::Waiting, label};
}

// A threshold t on x: 0 no test, above 0 at least t, below 0 at most −t.
bool meets(std::int64_t x, std::int64_t t) {
    // Since 0 means no test, "at most 0" cannot be asked for. A threshold of -5 accepts 5 and
    // anything below.
    if (t > 0) return x >= t;
    if (t < 0) return x <= -t;
    return true;
}

// Unit claims of the named-squads test: (army, slot), the squad as army 0;
// three entries, a fourth claim replacing the third.
struct Claims {
    // Empty entries never compare equal to a pair, so `has` can search the whole array.
    std::array<std::optional<std::pair<std::size_t, std::size_t>>, 3> entries;
    bool has(std::size_t army, std::size_t slot) const {
        return std::find(entries.begin(), entries.end(), std::pair{army, slot}) != entries.end();
    }
    void add(std::size_t army, std::size_t slot) {
        for (auto& e : entries) {
            if (!e) {
                e = std::pair{army, slot};
                return;
            }
        }
        // One faction condition may claim a unit in several armies, so three entries can run out.
        // The overwritten unit counts as unclaimed again.
        entries[2] = std::pair{army, slot};
    }
};

// Without a name the kind must match; with one, an equal name is enough and the code is ignored.
// In the squad, code 255 also accepts an unnamed unit whose `added` is set.
bool unit_matches(const UnitRecord& u, std::uint8_t code, std::uint8_t name, bool in_squad) {
    if (name == 0 && u.kind == code) return true;
    if (u.named != 0 && u.named == name) return true;
    return in_squad && code == 255 && u.named == 0 && u.added != 0;
}

bool units_hold(const ka::kam::EventConditions& c, EventWorld& world) {
    const std::vector<UnitRecord> squad = world.player_units();
    Claims claims;
    // Finds the first squad unit that is alive, matches and is not yet claimed by an earlier
    // condition.
    auto squad_unit = [&](std::uint8_t u, std::uint8_t name) -> std::optional<std::size_t> {
        for (std::size_t slot = 0; slot < squad.size(); ++slot) {
            const UnitRecord& r = squad[slot];
            if (!claims.has(0, slot) && r.hp != 0 && unit_matches(r, u, name, true)) return slot;
        }
        return std::nullopt;
    };
    for (std::size_t k = 0; k < 3; ++k) {
        const std::uint8_t u = c.units[k];
        const std::uint8_t name = c.units_named[k];
        const std::uint8_t o = c.units_owner[k];
        if (u == 0) continue;
        // Owner 1 demands a unit in the squad and claims it, so two conditions for the same kind
        // need two units.
        if (o == 1) {
            const auto slot = squad_unit(u, name);
            if (!slot) return false;
            claims.add(0, *slot);
        } else if (o == 6) {
            if (squad_unit(u, name)) return false;
        } else if (o >= 2 && o <= 5) {
            // Owners 2 to 5 stand for factions 1 to 4. One match in any of the faction's armies is
            // enough, but every army with a match has one unit claimed, as the inner break leaves
            // only that army.
            const auto armies = world.faction_units(static_cast<std::uint8_t>(o - 1));
            bool any = false;
            for (std::size_t a = 0; a < armies.size(); ++a) {
                for (std::size_t slot = 0; slot < armies[a].size(); ++slot) {
                    if (!claims.has(a + 1, slot) && unit_matches(armies[a][slot], u, name, false)) {
                        claims.add(a + 1, slot);
                        any = true;
                        break;
                    }
                }
            }
            // An unknown owner code, 0 included, fails the whole test through the branch below.
            if (!any) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool opcode_21_holds(const ka::kam::EventConditions& c, EventWorld& world) {
    const std::vector<UnitRecord> squad = world.player_units();
    // The names and owners are laid end to end so that a window of four can slide over them. For k
    // = 2 it covers the third name and the three owners, which is index 5 at most.
    const std::array<std::uint8_t, 6> l = {c.units_named[0], c.units_named[1], c.units_named[2],
                                           c.units_owner[0], c.units_owner[1], c.units_owner[2]};
    for (std::size_t k = 0; k < 3; ++k) {
        // A slot is skipped only when its whole window is zero. With a name of 0 but another value
        // in the window, the test still runs and looks for an unnamed unit.
        if (l[k] == 0 && l[k + 1] == 0 && l[k + 2] == 0 && l[k + 3] == 0) continue;
        const auto it = std::find_if(squad.begin(), squad.end(), [&](const UnitRecord& u) {
            return u.named == c.units_named[k];
        });
        // The condition stores one less than the unit's kind, so kind 8 matches a stored 7. A
        // named unit missing from the squad does not fail the test.
        if (it != squad.end() && std::int64_t{it->kind} - 1 != std::int64_t{c.units[k]}) {
            return false;
        }
    }
    return true;
}

// Takes the first `item` out of `list`.
bool consume(std::vector<std::uint8_t>& list, std::uint8_t item) {
    const auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    // One copy goes per call, so two conditions for the same item need two copies.
    list.erase(it);
    return true;
}

bool artifacts_hold(const ka::kam::EventConditions& c, EventWorld& world) {
    // A working copy: items are taken out of it as conditions are met, and the world's own
    // inventory is not touched.
    PlayerItems mine = world.player_items();
    // Each faction's worn items are fetched at first use and kept for all three conditions, so an
    // item consumed by one is gone for the next.
    std::map<std::uint8_t, std::vector<std::uint8_t>> colours;
    // Returns a reference so that `consume` changes the stored list. A std::map keeps such
    // references valid when other factions are added.
    auto colour = [&](std::uint8_t faction) -> std::vector<std::uint8_t>& {
        auto it = colours.find(faction);
        if (it == colours.end())
            it = colours.emplace(faction, world.faction_worn_items(faction)).first;
        return it->second;
    };
    for (std::size_t k = 0; k < 3; ++k) {
        const std::uint8_t a = c.artifacts[k];
        const std::uint8_t o = c.artifacts_owner[k];
        if (a == 0) continue;
        if (o == 0) return false;
        if (o == 1) {
            // The pack is used up before the worn items, and colour 0's worn items serve as the
            // last source.
            if (consume(mine.pack, a) || consume(mine.worn, a)) continue;
            if (!consume(colour(0), a)) return false;
        } else if (o == 6) {
            // Owner 6 asks that the player lacks the item. If the player has it, a copy worn by
            // colour 5 still satisfies the condition and is used up.
            const bool has = std::find(mine.pack.begin(), mine.pack.end(), a) != mine.pack.end() ||
                             std::find(mine.worn.begin(), mine.worn.end(), a) != mine.worn.end();
            if (has && !consume(colour(5), a)) return false;
        } else if (!consume(colour(static_cast<std::uint8_t>(o - 1)), a)) {
            return false;
        }
    }
    return true;
}

// Owner codes are one above the colour, so 3 needs colour 2. Codes 1 and 6 also look at `owned`: 1
// accepts a building that is owned or has colour 0, 6 one that is not owned or has colour 5.
bool building_owner_passes(std::uint8_t o, const BuildingState& b) {
    if (o == 1) return b.owned || b.colour == 0;
    if (o == 6) return !b.owned || b.colour == 5;
    return b.colour + 1 == o;
}

}  // namespace

std::optional<std::int8_t> EventEngine::opcode(std::uint16_t event) const {
    if (event == 0 || event > count()) return std::nullopt;
    const auto& x = events[event - 1u].results;
    // `patrol_delta` serves as an opcode only when `no_meeting` is exactly 1; 0 means there is
    // none. An event number out of range gives nullopt here, while `is_due`, `eligible` and
    // `check` panic.
    if (x.no_meeting != 1 || x.patrol_delta == 0) return std::nullopt;
    return x.patrol_delta;
}

bool EventEngine::is_due(std::uint16_t event, EventWorld& world) const {
    // Must precede `due`, which indexes with the number minus one and would wrap around for 0.
    if (event == 0 || event > count()) base::panic("an event number beyond the map's events");
    return due(*this, event, world);
}

// Puts the first reason from `not_due` into words, or returns nullopt when the event is due. It
// covers timing, repetition and hero class only; the event's conditions are the business of
// `check`.
std::optional<std::string> EventEngine::eligible(std::uint16_t event, EventWorld& world) const {
    if (event == 0 || event > count()) base::panic("an event number beyond the map's events");
    std::uint64_t now = 0;
    switch (not_due(*this, event, world, now)) {
        case NotDue::Due:
            return std::nullopt;
        case NotDue::Chain:
            return "done: fires only through a chain";
        case NotDue::Guard:
            return "firing guard";
        case NotDue::Window: {
            const auto& s = saved.state[event - 1u];
            // The start is shown as stored, without the lift to 0 that `not_due` applies to its
            // own copy.
            const std::uint64_t start = s.start ? *s.start : events[event - 1u].start_time;
            return "window closed (start " + std::to_string(start) + ", now " +
                   std::to_string(now) + ")";
        }
        case NotDue::Once:
            return "done (once, fired)";
        case NotDue::Class:
            return "class";
    }
    return std::nullopt;
}

// Runs the tests in a fixed order and returns the first failure. The Blocked tests all come before
// the Waiting ones, so a Waiting result proves that nothing blocks; `meeting_holds` depends on
// that. Timing is not tested, so callers pair this with `due`.
CheckResult EventEngine::check(std::uint16_t n, EventWorld& world, bool meeting,
                               std::uint8_t met_army) const {
    if (n == 0 || n > count()) base::panic("an event number beyond the map's events");
    const ka::kam::Event& e = events[n - 1u];
    const auto& c = e.conditions;
    const auto& x = e.results;
    const std::size_t total = count();

    // The groups have a switch of their own: with it at 0, the listed numbers are ignored. Within
    // a group, an entry of 0 is an unused place.
    if (c.defeated_check != 0) {
        for (const std::uint8_t a : c.defeated_armies) {
            if (a != 0 && !world.player_defeated(a)) return blocked("defeated by the player");
        }
    }
    if (c.happened_yes_check != 0) {
        for (const std::uint16_t m : c.happened_yes) {
            if (m == 0) continue;
            // An event must have fired and its answer must not be 1. A number beyond the map's
            // events can never have happened, so it blocks.
            if (m > total || saved.state[m - 1u].times == 0 || effective_answer(m) == 1) {
                return blocked("happened with Yes");
            }
        }
    }
    if (c.happened_no_check != 0) {
        for (const std::uint16_t m : c.happened_no) {
            if (m == 0) continue;
            // Here an answer of 0 blocks. The firing count is not looked at in this loop, unlike
            // the Yes list.
            if (m > total || effective_answer(m) == 0) return blocked("happened with No");
        }
    }
    if (c.not_happened_check != 0) {
        for (const std::uint16_t m : c.not_happened) {
            // A number beyond the map's events is passed over here, since an event that does not
            // exist has not happened.
            if (m != 0 && m <= total && saved.state[m - 1u].times > 0) {
                return blocked("not happened");
            }
        }
    }
    if (c.army_active != 0 && !world.army_active(c.army_active)) return blocked("army active");
    if (c.army_inactive != 0 && !world.army_inactive(c.army_inactive)) {
        return blocked("army inactive");
    }
    if (c.beaten_check != 0) {
        for (const std::uint8_t a : c.beaten_armies) {
            if (a != 0 && !world.army_beaten_by_anyone(a)) return blocked("beaten by anyone");
        }
    }
    // Passes only during a meeting with this very army. `meeting_holds` feeds in the event's own
    // army to get past this test.
    if (c.meet_army != 0 && (!meeting || met_army != c.meet_army)) return blocked("meet army");
    if (x.hero_one_hp != 0 && world.hero_hp() != 1) return waiting("hero at 1 HP");
    if (c.army_at_home != 0 && !world.army_at_home(c.army_at_home)) return waiting("army at home");

    // The extended opcode; 16 to 21 only while `build` is off.
    const std::optional<std::int8_t> op = opcode(n);
    bool honoured = false;
    // True implies that `op` has a value, so the tests below may read *op once they have checked
    // `honoured`.
    if (op) honoured = *op < 16 || *op > 21 || !world.build();

    if (honoured && *op == 14) {
        // Opcode 14 borrows result fields as its operands: `experience` names the army, `gold` the
        // slot and `spells_learned` the spells asked for.
        const auto ref = army_ref(x.experience);
        if (!ref) return waiting("opcode 14");
        std::vector<std::uint8_t> spells;
        for (const std::uint8_t s : x.spells_learned) {
            if (s != 0) spells.push_back(s);
        }
        const std::uint16_t v = x.gold;
        // With `build` on, only the low byte counts and is signed: 255 becomes -1 and 300 becomes
        // 44. With it off, the full value is used.
        const std::int32_t slot = world.build() ? std::int32_t{s8(v)} : std::int32_t{v};
        if (!world.has_spells(*ref, v < 256, slot, spells)) return waiting("opcode 14");
    }

    // With `patrol_delta` set and a positive squad count, the thresholds are skipped: an honoured
    // opcode reads those same fields as its second EditRecord further down.
    if (c.stats_check != 0 && (x.patrol_delta == 0 || c.squad_count <= 0)) {
        if (!meets(world.hero_level(), c.level)) return waiting("level");
        const std::uint8_t at_army = static_cast<std::uint8_t>(c.army_strength);
        // In this form `gold` and `holiness_mana` are handed over as the army's cell, so they must
        // not be tested as thresholds too. The level test above applies either way.
        if (x.no_meeting == 1 && at_army != 0 && x.patrol_delta <= 19 && !world.build()) {
            if (!world.army_at(at_army, c.gold, c.holiness_mana)) {
                return waiting("army at the cell");
            }
        } else {
            if (!meets(world.gold(), c.gold)) return waiting("gold / mana");
            if (!meets(world.mana(), c.holiness_mana)) return waiting("gold / mana");
            if (!meets(world.squad_count(), c.squad_count)) {
                return waiting("squad count / army strength");
            }
            // Testing for 0 first spares the call to the world when no strength is asked for;
            // `meets` alone would give the same answer.
            if (c.army_strength != 0 && !meets(world.army_strength(), c.army_strength)) {
                return waiting("squad count / army strength");
            }
        }
    }

    if (honoured) {
        // One event can carry two edit records, the first in its results and the second in its
        // condition fields. Only operations 3 to 5 are comparisons; other operations are ignored
        // here.
        const std::array<EditRecord, 2> records = {
            EditRecord{*op, x.experience, x.gold, x.mana},
            EditRecord{s8(c.squad_count), c.gold, c.level, c.holiness_mana}};
        for (const EditRecord& r : records) {
            if (r.operation >= 3 && r.operation <= 5 && !byte_compare(n, r)) {
                return waiting("opcode compare");
            }
        }
    }

    if (c.buildings_check != 0) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint8_t b = c.buildings[k];
            const std::uint8_t o = c.buildings_owner[k];
            // Both the building and its owner must be given, otherwise the pair is no condition. A
            // building the world does not report counts as not yet fulfilled.
            if (b == 0 || o == 0) continue;
            const auto state = world.building_state(b);
            if (!state || !building_owner_passes(o, *state)) return waiting("buildings");
        }
    }

    // Opcode 21 gives the unit fields another meaning, so its test replaces the usual one and runs
    // even when `units_check` is 0.
    if (honoured && *op == 21) {
        if (!opcode_21_holds(c, world)) return waiting("named units");
    } else if (c.units_check != 0 && !units_hold(c, world)) {
        return waiting("named units");
    }

    if (c.artifacts_check != 0 && !artifacts_hold(c, world)) return waiting("artifacts");

    // Compared with the saved flags, so the outcome can change as other events alter them.
    if (e.flag_script && !flag_test(saved.flags, ka::kam::flag_test(*e.flag_script))) {
        return waiting("flag test");
    }
    // Every test passed; callers read `holds` from this default result.
    return {};
}

bool EventEngine::byte_compare(std::uint16_t n, const EditRecord& record) const {
    // The records are addressed as one run of bytes, so a field past the end of a record reaches
    // into the next. From event 5 with target 0, field RECORD_SIZE + 2 gives 5 * RECORD_SIZE + 2,
    // which is byte 2 of event 6.
    const std::int32_t a =
        (std::int32_t{n} - 1 + record.target) * std::int32_t{RECORD_SIZE} + record.field;
    // Rounds down, not towards zero: an address just below the first record gives event 0 and is
    // refused, whereas truncation would turn it into event 1.
    const std::int32_t target = floor_div(a, RECORD_SIZE) + 1;
    // An address outside the map's events, or a byte that cannot be read, lets the comparison pass
    // instead of holding the event back.
    if (target <= 0 || target > 65535 || static_cast<std::size_t>(target) > count()) return true;
    const auto byte = record_byte(static_cast<std::uint16_t>(target),
                                  static_cast<std::uint16_t>(floor_mod(a, RECORD_SIZE)));
    if (!byte) return true;
    // Both sides are compared as signed bytes, so a stored 200 counts as -56 and is less than 1.
    const std::int8_t have = s8(*byte);
    const std::int8_t want = s8(static_cast<std::uint16_t>(record.value));
    switch (record.operation) {
        case 3:
            return have < want;
        case 4:
            return have == want;
        case 5:
            return have > want;
        default:
            return true;
    }
}

namespace {

// Calls f(n) for each candidate of one pass in order until it returns true;
// the place is read before any candidate is looked at.
template <class F>
void visit_candidates(const EventEngine& engine, EventWorld& world, F&& f) {
    const std::size_t total = engine.count();
    const std::optional<Place> point = world.point();
    const std::optional<Place> place = world.place();
    for (std::size_t i = 0; i < total; ++i) {
        // Kind 1 events come first, in number order and wherever the hero is. The sources are not
        // compared with one another, so an event that two of them list is visited twice.
        if (engine.events[i].kind == 1 && f(static_cast<std::uint16_t>(i + 1))) return;
    }
    if (point && std::holds_alternative<Point>(*point)) {
        for (const std::uint16_t n : engine.events_at(*point)) {
            if (f(n)) return;
        }
    }
    // Building events are offered only while the visit is marked as fresh. An entry building
    // offers its events of any kind, another building only those of kind 2; kinds 3 and 4 are left
    // to `hall`.
    if (place && engine.saved.fresh_visit) {
        if (const auto* b = std::get_if<Building>(&*place)) {
            const bool entry = engine.entry_buildings.contains(b->number);
            for (const std::uint16_t n : engine.events_at(*place)) {
                if (n > total) continue;
                if ((entry || engine.events[n - 1u].kind == 2) && f(n)) return;
            }
        }
    }
}

}  // namespace

// Lists the numbers without testing whether they are due or hold. Returning false keeps the visit
// going to the end.
std::vector<std::uint16_t> EventEngine::candidates(EventWorld& world) const {
    std::vector<std::uint16_t> out;
    visit_candidates(*this, world, [&](std::uint16_t n) {
        out.push_back(n);
        return false;
    });
    return out;
}

std::optional<std::uint16_t> EventEngine::first_candidate(EventWorld& world) const {
    const bool meeting = saved.meeting.has_value();
    const std::uint8_t met = saved.meeting.value_or(0);
    std::optional<std::uint16_t> found;
    visit_candidates(*this, world, [&](std::uint16_t n) {
        // The visitor passes on numbers from the point's list unchecked, so they are filtered
        // here: `due` would index with them and `check` would panic.
        if (n == 0 || n > count()) return false;
        // Timing comes first, as `check` does not look at it. The first event to pass both wins,
        // so the visiting order is also the order of precedence.
        if (!due(*this, n, world) || !check(n, world, meeting, met).holds) return false;
        found = n;
        return true;
    });
    return found;
}

std::vector<std::uint16_t> EventEngine::hall(EventWorld& world) const {
    std::vector<std::uint16_t> out;
    const auto p = world.place();
    const auto* b = p ? std::get_if<Building>(&*p) : nullptr;
    // Entry buildings have no hall entries, because their events already come up as candidates on
    // a fresh visit.
    if (!b || entry_buildings.contains(b->number)) return out;
    const std::size_t total = count();
    for (const std::uint16_t n : events_at(*p)) {
        if (n > total) continue;
        const std::uint8_t kind = events[n - 1u].kind;
        if (kind != 3 && kind != 4) continue;
        if (!due(*this, n, world)) continue;
        // Without a meeting, army 0 is passed, and an event that asks for an army is then left
        // out. Waiting is not enough here, unlike for the meeting marks.
        if (check(n, world, saved.meeting.has_value(), saved.meeting.value_or(0)).holds) {
            out.push_back(n);
        }
    }
    return out;
}

namespace {

// A meeting event holds when it is due and its conditions, met at its own
// army, hold or only wait.
bool meeting_holds(const EventEngine& engine, std::uint16_t n, EventWorld& world) {
    if (!due(engine, n, world)) return false;
    // Pretends that the army the event asks for is being met, so the remaining tests decide.
    const CheckResult r = engine.check(n, world, true, engine.events[n - 1u].conditions.meet_army);
    return r.holds || r.kind == CheckKind::Waiting;
}

}  // namespace

std::vector<std::uint8_t> EventEngine::meeting_marks(EventWorld& world) const {
    std::vector<std::uint8_t> out;
    const std::size_t total = count();
    for (std::size_t i = 0; i < total; ++i) {
        const std::uint8_t army = events[i].conditions.meet_army;
        // An army already marked is skipped, so the result has no duplicates. One whose event
        // failed is not in the list yet and gets another chance with a later event.
        if (army == 0 || std::find(out.begin(), out.end(), army) != out.end()) continue;
        if (meeting_holds(*this, static_cast<std::uint16_t>(i + 1), world)) out.push_back(army);
    }
    return out;
}

bool EventEngine::meeting_waiting(EventWorld& world, std::uint8_t army) const {
    // Army 0 means that an event asks for no meeting; without this test such events would match
    // it.
    if (army == 0) return false;
    const std::size_t total = count();
    for (std::size_t i = 0; i < total; ++i) {
        if (events[i].conditions.meet_army != army) continue;
        // Stops at the first event that holds, using the same test as `meeting_marks`, so the two
        // agree on an army while the world stays the same.
        if (meeting_holds(*this, static_cast<std::uint16_t>(i + 1), world)) return true;
    }
    return false;
}

}  // namespace rules::events
