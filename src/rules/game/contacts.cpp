/*
 * Settles what happens when the hero meets the armies and places of the world, both when he walks
 * into them and when they reach him. Both lookups leave the game unchanged and answer with a
 * position in the world's army or location list, so an answer holds only while those lists stay as
 * they are. Code that reveals fog or draws from the rng opens an action scope first.
 */
#include "rules/game/contacts.h"

#include "rules/game/action.h"
#include "rules/game/routes.h"

#include <algorithm>
#include <cstdlib>
#include <variant>

namespace rules::game {

namespace {

using world::LocationKind;

bool is_bridge(LocationKind k) {
    return k == LocationKind::StoneBridge || k == LocationKind::WoodenBridge;
}

// The army's feeling towards the hero's faction: above 0 friendly.
std::int8_t hero_relation(const world::Army& a) {
    return world::signed_byte(a.ai.relations[0]);
}

}  // namespace

// Works in two stages: the first army on the cell may settle the result, otherwise the place
// covering it does. A friendly army in a village falls through the first stage; the step is then
// plain if the last army whose standing names that village is friendly, and a capture if none is
// standing there.
std::pair<ContactKind, std::uint64_t> step_contact(const Game& game, map::Tile cell) {
    constexpr std::pair<ContactKind, std::uint64_t> plain{ContactKind::PlainStep, 0};
    const world::World& w = game.world;
    const std::optional<std::size_t> at = w.location_covering(cell);
    const world::Location* place = at ? &w.locations[*at] : nullptr;

    for (std::size_t i = 0; i < w.armies.size(); ++i) {
        const world::Army& a = w.armies[i];
        if (a.tile(w.map) != cell) continue;
        bool passed_over = false;
        if (place) {
            switch (place->kind) {
                case LocationKind::Town:
                case LocationKind::Tavern:
                case LocationKind::Market:
                case LocationKind::Church:
                case LocationKind::Smithy:
                case LocationKind::Shipyard:
                case LocationKind::Altar:
                    // An army here is ignored even when hostile, and since these kinds are absent
                    // from the second switch, the step comes out plain.
                    passed_over = true;
                    break;
                default:
                    break;
            }
        }
        if (!passed_over) {
            if (hero_relation(a) <= 0) return {ContactKind::ArmyContact, i};
            if (!place || is_bridge(place->kind)) return {ContactKind::ArmyContact, i};
        }
        break;  // the first army on the cell decides
    }
    if (!place) return plain;
    const LocationKind k = place->kind;
    switch (k) {
        case LocationKind::Village:
        case LocationKind::Castle:
        case LocationKind::Fort:
        case LocationKind::Ruins:
        case LocationKind::StoneBridge:
        case LocationKind::WoodenBridge:
        case LocationKind::Camp:
            break;
        default:
            return plain;
    }
    // The test runs before the decrement, so the unsigned index goes from the last army down to 0
    // and an empty list is skipped.
    for (std::size_t i = w.armies.size(); i-- > 0;) {
        const world::Army& s = w.armies[i];
        if (s.mind.standing != std::optional<std::uint64_t>(*at)) continue;
        if (is_bridge(k)) return {ContactKind::ArmyContact, i};
        if (hero_relation(s) > 0) return plain;
        return {ContactKind::ArmyContact, i};
    }
    // A cleared place counts as unguarded whatever its garrison holds, and attitude 0 is already
    // hostile: an uncleared fort with a garrison at attitude 0 is guarded, and once cleared it is
    // there to capture.
    const bool guarded = !place->cleared && !place->garrison.empty();
    const bool hostile = place->attitude <= 0;
    switch (k) {
        case LocationKind::Ruins:
            return {guarded ? ContactKind::GuardedPlace : ContactKind::PlaceToCapture, *at};
        case LocationKind::Castle:
        case LocationKind::Fort:
            if (!hostile) return plain;
            return {guarded ? ContactKind::GuardedPlace : ContactKind::PlaceToCapture, *at};
        case LocationKind::Camp:
            return guarded && hostile ? std::pair{ContactKind::GuardedPlace, std::uint64_t{*at}}
                                      : plain;
        case LocationKind::Village:
            return {ContactKind::PlaceToCapture, *at};
        default:
            return plain;
    }
}

std::optional<Event> contact_army(const Game& game) {
    if (game.foe) return std::nullopt;
    const world::World& w = game.world;
    // This pass ends before any fight is considered, so a meeting army at index 0 wins over a
    // fighting one at index 5.
    for (std::size_t i = w.armies.size(); i-- > 0;) {
        const world::Army& a = w.armies[i];
        if (a.ai.enabled && a.contact == 1) return Event{Met{i}};
    }
    const map::Tile h = tile(game);
    // The flag silences just the roaming armies below; world-AI armies with contact 0 are still
    // reported.
    bool ai_only = game.cheats.peace;
    if (const auto at = w.location_covering(h)) {
        const world::Location& l = w.locations[*at];
        ai_only =
            ai_only || (!is_bridge(l.kind) && !std::holds_alternative<world::PlayerOwner>(l.owner));
    }
    const double now = game.clock.minutes;
    for (std::size_t i = w.armies.size(); i-- > 0;) {
        const world::Army& a = w.armies[i];
        bool counts = false;
        if (a.ai.enabled) {
            counts = a.contact == 0 && now >= a.ignore_until;
        } else if (!ai_only && a.stepped && a.attitude < 0 && now >= a.ignore_until) {
            const map::Tile t = a.tile(w.map);
            // Diagonals and the hero's own cell count: with him at 10,10 an army at 11,9 is near
            // and one at 12,10 is not. The 64-bit widening keeps the subtraction from overflowing.
            counts = std::llabs(std::int64_t{t.x} - h.x) <= 1 &&
                     std::llabs(std::int64_t{t.y} - h.y) <= 1;
        }
        if (counts) return Event{Encounter{i}};
    }
    return std::nullopt;
}

std::uint32_t look_around(Game& game) {
    ActionScope scope(game, recording::actions::LookAround{});
    const map::Tile t = tile(game);
    const std::int32_t r = look_radius(game.archetype);
    // The fog tells only whether something changed: count the cells of the
    // disc's bounding box before and after.
    auto explored = [&] {
        std::uint32_t n = 0;
        for (std::int64_t y = std::int64_t{t.y} - r; y <= std::int64_t{t.y} + r; ++y) {
            for (std::int64_t x = std::int64_t{t.x} - r; x <= std::int64_t{t.x} + r; ++x) {
                if (x < 0 || y < 0 || x >= game.fog.width || y >= game.fog.height) continue;
                n += game.fog.explored(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            }
        }
        return n;
    };
    const std::uint32_t before = game.fog.enabled ? explored() : 0;
    game.fog.reveal(t.x, t.y, r);
    // With the fog disabled the result is 0, though the reveal has still been made.
    return game.fog.enabled ? explored() - before : 0;
}

std::int32_t look_radius(std::uint8_t archetype) {
    switch (archetype) {
        case 2:
            return 8;
        case 3:
            return 10;
        default:
            return 9;
    }
}

std::uint8_t event_chord(Game& game) {
    ActionScope scope(game, recording::actions::EventChord{});
    // Each call advances the game's rng, so one call more or less shifts the draws that follow.
    return static_cast<std::uint8_t>(game.rng.random(3));
}

void refresh_meeting_marks(Game& game) {
    // Without an engine the list is set but empty, so meeting_marked answers false from it and no
    // longer takes its direct path.
    game.meeting_marks =
        game.script ? events::meeting_marks(**game.script, game) : std::vector<std::uint8_t>{};
}

bool meeting_marked(const Game& game, std::uint8_t army) {
    if (!game.meeting_marks) {
        return game.script && army != 0 && events::meeting_waiting(**game.script, game, army);
    }
    const auto& marks = *game.meeting_marks;
    return std::find(marks.begin(), marks.end(), army) != marks.end();
}

}  // namespace rules::game
