// The map records' fields as the editor reads them.
//
// The codec (`ka/kam.h`) keeps every field at its stored width and
// signedness, and names some of them otherwise than the editor does:
//
//   Header:   start_time = clock_start, relations = attitudes,
//             named_character_slots = named_slots, carry_over = keep_gold,
//             keep_favour, keep_fame, keep_experience, keep_artefacts,
//             keep_inventory, keep_army; scenario_picture_index =
//             picture_number; a class's start cell = start_x, start_y
//   Building: goods = items, garrison = gar, relations = rel,
//             random_goods = random, gold_income = gold, mana_income = mana
//   Army:     map_model = model, style = behaviour, patrol_radius = radius,
//             exp_correction = exp, garrison_level = garrison,
//             relations = rel, exp_like_player = xp_like,
//             hire_bonus_exp = hire_xp, player_only = hunts,
//             no_talk = no_social, target_model = target,
//             respawn_days = respawn, leader_level = leader_level_minus_one
//   Point:    model = kind
//   NamedCharacter: unit = unit_kind
//
// The fields below are bytes the codec carries unnamed, values stored
// unsigned that are signed, and pairs packed into one wider field
// (little-endian: the first entry in the low bits).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ka/kam.h"

namespace editor::fields {

constexpr std::int16_t s16(std::uint16_t v) {
    return static_cast<std::int16_t>(v);
}
constexpr std::uint16_t u16(std::int16_t v) {
    return static_cast<std::uint16_t>(v);
}
constexpr std::int8_t s8(std::uint8_t v) {
    return static_cast<std::int8_t>(v);
}
constexpr std::uint8_t u8(std::int8_t v) {
    return static_cast<std::uint8_t>(v);
}

// --- Record numbers and the bytes the editor gives meaning to ---------------

// The army's and the point's own number (byte 4), equal to its place.
inline std::uint8_t& id(ka::kam::Army& a) {
    return a.unknown_4;
}
inline std::uint8_t id(const ka::kam::Army& a) {
    return a.unknown_4;
}
inline std::uint8_t& id(ka::kam::Point& p) {
    return p.unknown_4;
}
inline std::uint8_t id(const ka::kam::Point& p) {
    return p.unknown_4;
}

// The point's running number (bytes 6 and 7, signed).
inline std::int16_t serial(const ka::kam::Point& p) {
    return s16(p.unknown_6);
}
inline void set_serial(ka::kam::Point& p, std::int16_t v) {
    p.unknown_6 = u16(v);
}

// The values the older game's own editor stored in an army (bytes 6 and 74).
inline std::uint16_t editor_value_a(const ka::kam::Army& a) {
    return a.unknown_6;
}
inline std::uint16_t editor_value_b(const ka::kam::Army& a) {
    return a.unknown_74;
}

// A building's start for the knight, archmage and ranger (bytes 353 to 355):
// nonzero when it starts as the player's for that hero class.
inline std::uint8_t start_for(const ka::kam::Building& b, std::size_t hero_class) {
    if (hero_class == 2) return b.unknown_355;
    return static_cast<std::uint8_t>(b.unknown_353 >> (8 * hero_class));
}
inline void set_start_for(ka::kam::Building& b, std::size_t hero_class, std::uint8_t v) {
    if (hero_class == 2) {
        b.unknown_355 = v;
        return;
    }
    const unsigned shift = 8u * static_cast<unsigned>(hero_class);
    b.unknown_353 =
        static_cast<std::uint16_t>((b.unknown_353 & ~(0xFFu << shift)) | (unsigned{v} << shift));
}

// --- Signed values ------------------------------------------------------------

inline std::int8_t speed(const ka::kam::Army& a) {
    return s8(a.speed);
}
inline std::int8_t aggression(const ka::kam::Army& a) {
    return s8(a.aggression);
}
inline std::int8_t patrol_delta(const ka::kam::EventResults& r) {
    return r.patrol_delta;
}

// --- Pairs and lanterns -------------------------------------------------------

// Entry i (0 or 1) of two event numbers: `happened_yes`, `not_happened`,
// `happened_no`.
constexpr std::uint16_t event_at(const std::array<std::uint16_t, 2>& pair, std::size_t i) {
    return pair[i];
}
constexpr void set_event_at(std::array<std::uint16_t, 2>& pair, std::size_t i, std::uint16_t v) {
    pair[i] = v;
}

// Entry i (0 or 1) of two army numbers: `defeated_armies`, `beaten_armies`,
// `activate_armies`.
constexpr std::uint8_t army_at(const std::array<std::uint8_t, 2>& pair, std::size_t i) {
    return pair[i];
}
constexpr void set_army_at(std::array<std::uint8_t, 2>& pair, std::size_t i, std::uint8_t v) {
    pair[i] = v;
}

// Entry i (0 to 3) of the four point numbers of `light_lanterns`.
inline constexpr std::size_t LANTERNS = 4;
inline std::uint16_t lantern(const ka::kam::EventResults& r, std::size_t i) {
    return r.light_lanterns[i];
}
inline void set_lantern(ka::kam::EventResults& r, std::size_t i, std::uint16_t v) {
    r.light_lanterns[i] = v;
}

// A Hearth Update opcode event: `no_meeting` 1 and `patrol_delta` 1 to 20.
inline bool is_opcode_event(const ka::kam::Event& e) {
    const std::int8_t op = patrol_delta(e.results);
    return e.results.no_meeting == 1 && op >= 1 && op <= 20;
}

}  // namespace editor::fields
