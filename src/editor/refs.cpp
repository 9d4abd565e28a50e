/*
 * Takes one record out of a scenario and repairs the numbers that named it or a later record. A
 * removal checks the 1-based number, erases the record, then passes the references held elsewhere
 * in the scenario through renumber or a variant of it. Those helpers expect numbers from before
 * the removal, so a stored reference must go through them once and no more. Event offsets are
 * relative, so remove_event adjusts them before it erases anything.
 */
#include "editor/refs.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <span>

#include "editor/fields.h"

namespace editor::refs {

namespace {

using fields::s16;
using fields::u16;

// One stored reference after record n was removed, compared as whole
// numbers: cleared when it named n, one lower when it named a later record.
template <std::unsigned_integral T>
void renumber(T& v, std::uint32_t n) {
    // Comparing in 32 bits keeps a narrow field from matching a large n: with n 300, an 8-bit 44
    // stays 44 instead of equalling 300 cut to a byte. Removing record 3 turns 3 into 0 and 5 into
    // 4, and leaves 2 alone.
    const std::uint32_t wide = v;
    if (wide == 0) return;
    if (wide == n) {
        v = 0;
    } else if (wide > n) {
        v = static_cast<T>(wide - 1);
    }
}

template <std::unsigned_integral T, std::size_t N>
void renumber_all(std::array<T, N>& values, std::uint32_t n) {
    for (T& v : values) renumber(v, n);
}

// A building's owner, where 255 as well as 0 names none.
void renumber_owner(std::uint8_t& owner, std::uint32_t n) {
    // 255 has to be let through before the comparison, or it would be lowered to 254 and name an
    // army. With army 4 removed, owner 4 becomes 255 and owner 6 becomes 5.
    if (owner == 0 || owner == 255) return;
    if (owner == n) {
        owner = 255;
    } else if (owner > n) {
        --owner;
    }
}

// Each half is copied out, renumbered and put back through the matching accessors, so nothing here
// depends on how the pair is laid out.
void renumber_army_pair(std::array<std::uint8_t, 2>& pair, std::uint32_t n) {
    for (std::size_t i = 0; i < 2; ++i) {
        std::uint8_t a = fields::army_at(pair, i);
        renumber(a, n);
        fields::set_army_at(pair, i, a);
    }
}

void renumber_event_pair(std::array<std::uint16_t, 2>& pair, std::uint32_t n) {
    for (std::size_t i = 0; i < 2; ++i) {
        std::uint16_t e = fields::event_at(pair, i);
        renumber(e, n);
        fields::set_event_at(pair, i, e);
    }
}

// The number is 1-based and must lie between 1 and the list's size; the callers check that first.
template <class T>
void erase_at(std::vector<T>& list, std::size_t number) {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(number - 1));
}

// An event list of `slots` with `count` used entries (a larger count counts
// as all slots): every occurrence of n in the used part is taken out, the
// later entries closing up and the count dropping by one each time, then the
// entries of the part used before that are renumbered. Returns that part's
// length.
template <std::size_t N>
std::size_t remove_from_list(std::array<std::uint16_t, N>& slots, std::uint8_t& count,
                             std::uint16_t n) {
    const std::size_t before = std::min<std::size_t>(count, N);
    std::size_t used = before;
    // i stays put after a removal, because the next entry has moved into its slot and may be n as
    // well. Removing 2 from {4, 2, 2, 7} with count 4 closes up to {4, 7, 0, 0} with count 2, then
    // renumbers to {3, 6, 0, 0} and returns 4.
    for (std::size_t i = 0; i < used;) {
        if (slots[i] != n) {
            ++i;
            continue;
        }
        std::copy(slots.begin() + static_cast<std::ptrdiff_t>(i + 1),
                  slots.begin() + static_cast<std::ptrdiff_t>(used),
                  slots.begin() + static_cast<std::ptrdiff_t>(i));
        slots[--used] = 0;
        --count;
    }
    for (std::size_t i = 0; i < before; ++i) {
        if (slots[i] > n) --slots[i];
    }
    return before;
}

// A Hearth edit offset d of event i, whose target i + d is to stay named
// when event n goes: the offset follows both numbers' shifts. An offset
// naming n itself, or nothing, is left as it is.
void adjust_offset(std::int16_t& stored, std::int64_t i, std::int64_t n, std::int64_t count) {
    const std::int64_t d = stored;
    if (d == 0) return;
    const std::int64_t t = i + d;
    if (t == n || t < 1 || t > count) return;
    // Each end drops by one when it lies past n, so the offset gains one for its own event's shift
    // and loses one for its target's. Event 5 with offset -3 targets event 2; when event 3 goes,
    // it becomes event 4 with offset -2.
    const std::int64_t moved = d + (i > n ? 1 : 0) - (t > n ? 1 : 0);
    stored = static_cast<std::int16_t>(std::clamp<std::int64_t>(moved, -32768, 32767));
}

// Tells the events whose experience field holds an offset to another event; in the others that
// field must not be shifted.
bool is_edit_event(const ka::kam::Event& e) {
    const std::int8_t op = fields::patrol_delta(e.results);
    return e.results.no_meeting == 1 && op >= 1 && op <= 5;
}

}  // namespace

bool remove_building(ka::kam::Scenario& scenario, std::uint16_t number) {
    if (number == 0 || number > scenario.buildings.size()) return false;
    erase_at(scenario.buildings, number);
    for (ka::kam::Army& a : scenario.armies) renumber(a.home, number);
    for (ka::kam::Building& b : scenario.buildings) renumber(b.linked, number);
    for (ka::kam::HeroClass& c : scenario.header.classes) renumber(c.start_building, number);
    for (ka::kam::Event& e : scenario.events) renumber_all(e.conditions.buildings, number);
    return true;
}

bool remove_army(ka::kam::Scenario& scenario, std::uint8_t number) {
    if (number == 0 || number > scenario.armies.size()) return false;
    erase_at(scenario.armies, number);
    // The ids are written afresh from the positions, so they match the list whatever they held
    // before.
    for (std::size_t i = 0; i < scenario.armies.size(); ++i) {
        fields::id(scenario.armies[i]) = static_cast<std::uint8_t>(i + 1);
    }
    for (ka::kam::Building& b : scenario.buildings) renumber_owner(b.owner, number);
    for (ka::kam::Event& e : scenario.events) {
        auto& r = e.results;
        auto& c = e.conditions;
        renumber_army_pair(r.activate_armies, number);
        if (!fields::is_opcode_event(e)) renumber(r.patrol_army, number);
        renumber(r.deactivate_army, number);
        renumber(r.removed_units_to_army, number);
        renumber(r.units_from_army, number);
        renumber(r.show_army, number);
        renumber(r.start_battle_with, number);
        renumber_army_pair(c.defeated_armies, number);
        renumber_army_pair(c.beaten_armies, number);
        renumber(c.army_inactive, number);
        renumber(c.meet_army, number);
        renumber(c.army_active, number);
        renumber(c.army_at_home, number);
    }
    return true;
}

bool remove_point(ka::kam::Scenario& scenario, std::uint8_t number) {
    if (number == 0 || number > scenario.points.size()) return false;
    erase_at(scenario.points, number);
    for (std::size_t i = 0; i < scenario.points.size(); ++i) {
        fields::id(scenario.points[i]) = static_cast<std::uint8_t>(i + 1);
    }
    for (ka::kam::Event& e : scenario.events) {
        for (std::size_t i = 0; i < fields::LANTERNS; ++i) {
            std::uint16_t p = fields::lantern(e.results, i);
            renumber(p, number);
            fields::set_lantern(e.results, i, p);
        }
    }
    return true;
}

bool remove_event(ka::kam::Scenario& scenario, std::uint16_t number) {
    auto& events = scenario.events;
    if (number == 0 || number > events.size()) return false;

    const auto count = static_cast<std::int64_t>(events.size());
    // This pass works in the old numbering: i, number and count must all describe the list before
    // the erase below. The event being removed is skipped, as its offsets go with it.
    for (std::size_t k = 0; k < events.size(); ++k) {
        const auto i = static_cast<std::int64_t>(k + 1);
        ka::kam::Event& e = events[k];
        if (i == number || !is_edit_event(e)) continue;
        adjust_offset(e.results.experience, i, number, count);
        const std::int16_t squads = e.conditions.squad_count;
        // The gold field counts as a second offset only with a squad count of 1 to 5; otherwise it
        // keeps its value.
        if (squads >= 1 && squads <= 5) adjust_offset(e.conditions.gold, i, number, count);
    }

    erase_at(events, number);
    for (ka::kam::Event& e : events) {
        renumber_event_pair(e.conditions.happened_yes, number);
        renumber_event_pair(e.conditions.not_happened, number);
        renumber_event_pair(e.conditions.happened_no, number);
        renumber(e.results.relative_event, number);
        renumber(e.results.completes_quest, number);
        renumber(e.results.chained_event, number);
    }
    for (ka::kam::Building& b : scenario.buildings) {
        remove_from_list(b.local_events, b.local_event_count, number);
    }
    for (ka::kam::Point& p : scenario.points) {
        const std::size_t used = remove_from_list(p.events, p.event_count, number);
        // Starting at the used length from before the removal avoids lowering entries a second
        // time. A slot here that names the event is cleared in place, without closing up.
        for (std::size_t i = used; i < p.events.size(); ++i) renumber(p.events[i], number);
    }
    renumber(scenario.header.victory_event, number);
    renumber(scenario.header.defeat_event, number);
    return true;
}

bool remove_named_character(ka::kam::Scenario& scenario, std::uint8_t number) {
    if (number == 0 || number > scenario.named_characters.size()) return false;
    erase_at(scenario.named_characters, number);
    auto& slots = scenario.header.named_slots;
    // Slots belong to characters by position, so the later ones slide down one place and the last
    // is cleared. Removing character 3 copies index 3 onwards to index 2 onwards. A character
    // numbered past the slots has none to move.
    if (number <= slots.size()) {
        std::copy(slots.begin() + number, slots.end(), slots.begin() + (number - 1));
        slots.back() = 0;
    }
    for (ka::kam::Army& a : scenario.armies) renumber(a.named, number);
    for (ka::kam::Event& e : scenario.events) {
        renumber_all(e.results.units_add_named, number);
        renumber_all(e.results.units_remove_named, number);
        renumber_all(e.conditions.units_named, number);
    }
    return true;
}

}  // namespace editor::refs
