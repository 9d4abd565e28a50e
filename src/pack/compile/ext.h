// The raw facts of a map imported from the older game: the `ext.kam` tables
// of `map.toml`, read value by value and laid over the compiled records.
//
// Every refusal is a one-error report whose message begins with the map
// file's name and names the field by its path (`heroes[1].gold`,
// `building[0].mana_max`, `point[2]`); an element of an array is named by its
// array. Keys are visited in ascending byte order, so of several wrong keys
// the first in that order is reported.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ka/kam.h"
#include "pack/diag/diag.h"
#include "pack/map/kinds.h"
#include "pack/map/map.h"

namespace toml {
inline namespace v3 {
class node;
}  // namespace v3
}  // namespace toml

namespace pack::compile {

template <class T>
using Outcome = base::Result<T, diag::Report>;

// A report holding one error with the whole text: no file, line, code or hint.
diag::Report one_error(std::string message);

// --- The readers ------------------------------------------------------------

// An integer within lo..=hi.
Outcome<std::int64_t> ext_int(std::string_view file, std::string_view path,
                              const ::toml::node& value, std::int64_t lo, std::int64_t hi);
Outcome<std::string> ext_string(std::string_view file, std::string_view path,
                                const ::toml::node& value);
// Exactly N integers 0..255 (N is 2, 3, 4, 5, 6, 7, 8, 14, 32 or 58).
template <std::size_t N>
Outcome<std::array<std::uint8_t, N>> ext_bytes(std::string_view file, std::string_view path,
                                               const ::toml::node& value);
// Exactly 4 integers -128..127.
Outcome<std::array<std::int8_t, 4>> ext_i8_array(std::string_view file, std::string_view path,
                                                 const ::toml::node& value);
// Exactly N integers 0..65535 (N is 64, 10 or 4).
template <std::size_t N>
Outcome<std::array<std::uint16_t, N>> ext_u16_array(std::string_view file, std::string_view path,
                                                    const ::toml::node& value);
// Exactly six tables of `unit`, `level` and `count`, taken as written: a
// slot's level is not shifted.
Outcome<std::array<ka::kam::TroopSlot, 6>> ext_troop_slots(std::string_view file,
                                                           std::string_view path,
                                                           const ::toml::node& value);
// One whole hero class block from its eleven keys.
Outcome<ka::kam::HeroClass> ext_hero_preset(std::string_view file, std::string_view path,
                                            const ::toml::node& value);

// One entry of the raw list of named characters: a unit id and the text key
// of the name.
struct RawCharacter {
    std::uint8_t unit = 0;
    std::string name;
    bool operator==(const RawCharacter&) const = default;
};
// The `named_characters` value of `[ext.kam]`, in its order.
Outcome<std::vector<RawCharacter>> ext_named_characters(std::string_view file,
                                                        const ::toml::node& value);

extern template Outcome<std::array<std::uint8_t, 2>> ext_bytes<2>(std::string_view,
                                                                  std::string_view,
                                                                  const ::toml::node&);
extern template Outcome<std::array<std::uint8_t, 3>> ext_bytes<3>(std::string_view,
                                                                  std::string_view,
                                                                  const ::toml::node&);
extern template Outcome<std::array<std::uint8_t, 4>> ext_bytes<4>(std::string_view,
                                                                  std::string_view,
                                                                  const ::toml::node&);
extern template Outcome<std::array<std::uint8_t, 5>> ext_bytes<5>(std::string_view,
                                                                  std::string_view,
                                                                  const ::toml::node&);
extern template Outcome<std::array<std::uint8_t, 6>> ext_bytes<6>(std::string_view,
                                                                  std::string_view,
                                                                  const ::toml::node&);
extern template Outcome<std::array<std::uint8_t, 7>> ext_bytes<7>(std::string_view,
                                                                  std::string_view,
                                                                  const ::toml::node&);
extern template Outcome<std::array<std::uint8_t, 8>> ext_bytes<8>(std::string_view,
                                                                  std::string_view,
                                                                  const ::toml::node&);
extern template Outcome<std::array<std::uint8_t, 14>> ext_bytes<14>(std::string_view,
                                                                    std::string_view,
                                                                    const ::toml::node&);
extern template Outcome<std::array<std::uint8_t, 32>> ext_bytes<32>(std::string_view,
                                                                    std::string_view,
                                                                    const ::toml::node&);
extern template Outcome<std::array<std::uint8_t, 58>> ext_bytes<58>(std::string_view,
                                                                    std::string_view,
                                                                    const ::toml::node&);
extern template Outcome<std::array<std::uint16_t, 64>> ext_u16_array<64>(std::string_view,
                                                                         std::string_view,
                                                                         const ::toml::node&);
extern template Outcome<std::array<std::uint16_t, 10>> ext_u16_array<10>(std::string_view,
                                                                         std::string_view,
                                                                         const ::toml::node&);
extern template Outcome<std::array<std::uint16_t, 4>> ext_u16_array<4>(std::string_view,
                                                                       std::string_view,
                                                                       const ::toml::node&);

// --- The key tables -----------------------------------------------------------

// How a key's value is read.
enum class Form : std::uint8_t {
    Int,        // ext_int lo..=hi, stored at `width` bytes
    Array,      // a fixed-length array of `width / element` integers lo..=hi
    Troops,     // ext_troop_slots: exactly six slots, 18 bytes
    FewTroops,  // a hero preset's troops: at most six slots, 18 bytes
    Recruits,   // six barracks slots of `unit`, `start_count`, `max_count`
    Text,       // ext_string into the record's text number `offset`
    Skip,       // read elsewhere
};

// One key: its reader, range and the record bytes it replaces. Multi-byte
// values are little-endian; `element` is the width of one array element.
struct ExtField {
    std::string_view key;
    Form form;
    std::int64_t lo;
    std::int64_t hi;
    std::uint16_t offset;
    std::uint16_t width;
    std::uint8_t element = 1;
};

inline constexpr std::int64_t U8 = 255;
inline constexpr std::int64_t U16 = 65535;
inline constexpr std::int64_t U32 = 4294967295;

// `[ext.kam]`: header offsets; texts 0 (campaign name) and 1 (next map).
inline constexpr std::array<ExtField, 16> HEADER_FIELDS{{
    {"campaign_name", Form::Text, 0, 0, 0, 0},
    {"carry_over", Form::Array, 0, U8, 272, 7},
    {"defeat_event", Form::Int, 0, U16, 216, 2},
    {"generator_seed", Form::Int, 0, U32, 20, 4},
    {"named_character_slots", Form::Array, 0, U8, 239, 32},
    {"named_characters", Form::Skip, 0, 0, 0, 0},
    {"next_map", Form::Text, 0, 0, 1, 0},
    {"scenario_kind", Form::Int, 0, U8, 271, 1},
    {"scenario_picture_index", Form::Int, 0, U8, 288, 1},
    {"start_time", Form::Int, 0, U32, 56, 4},
    {"unknown_0x117", Form::Array, 0, U8, 279, 5},
    {"unknown_0x121", Form::Array, 0, U8, 289, 14},
    {"unknown_0x34", Form::Int, 0, U32, 52, 4},
    {"unknown_0xd4", Form::Array, 0, U8, 212, 4},
    {"unknown_0xda", Form::Array, 0, U8, 218, 4},
    {"victory_event", Form::Int, 0, U16, 210, 2},
}};

// A hero preset: offsets within the 50-byte class block, in the order their
// presence is checked.
inline constexpr std::array<ExtField, 11> PRESET_FIELDS{{
    {"unknown_0", Form::Int, 0, U32, 0, 4},
    {"unknown_4", Form::Int, 0, U32, 4, 4},
    {"gold", Form::Int, 0, U32, 8, 4},
    {"mana", Form::Int, 0, U32, 12, 4},
    {"start_building", Form::Int, 0, U8, 16, 1},
    {"unknown_17", Form::Array, 0, U8, 17, 2},
    {"troops", Form::FewTroops, 0, U8, 19, 18},
    {"x", Form::Int, 0, U16, 37, 2},
    {"y", Form::Int, 0, U16, 39, 2},
    {"artifacts", Form::Array, 0, U8, 41, 3},
    {"spells", Form::Array, 0, U8, 44, 6},
}};

// A building's `ext.kam`: offsets in the 358-byte record; text 1 is the
// owner's name.
inline constexpr std::array<ExtField, 29> BUILDING_FIELDS{{
    {"picture_variant", Form::Int, 0, U8, 4, 1},
    {"picture_type", Form::Int, 0, U8, 5, 1},
    {"unknown_7", Form::Int, 0, U8, 7, 1},
    {"event_slots", Form::Array, 0, U16, 8, 128, 2},
    {"artifact_slots", Form::Array, 0, U16, 136, 128, 2},
    {"barracks", Form::Recruits, 0, U8, 264, 18},
    {"unknown_286", Form::Int, 0, U16, 286, 2},
    {"event_count", Form::Int, 0, U8, 288, 1},
    {"unknown_291", Form::Int, 0, U8, 291, 1},
    {"owner_army", Form::Int, 0, U8, 292, 1},
    {"linked_building", Form::Int, 0, U8, 293, 1},
    {"has_barracks", Form::Int, 0, U8, 294, 1},
    {"random_artifacts_for_sale", Form::Int, 0, U8, 295, 1},
    {"stale_artifacts", Form::Array, 0, U8, 296, 6},
    {"unknown_302", Form::Array, 0, U8, 302, 6},
    {"spells_for_sale", Form::Array, 0, U8, 308, 6},
    {"garrison", Form::Troops, 0, U8, 314, 18},
    {"garrison_extra_defence", Form::Int, 0, U8, 332, 1},
    {"price_min", Form::Int, 0, U16, 333, 2},
    {"price_max", Form::Int, 0, U16, 335, 2},
    {"relations", Form::Array, -128, 127, 338, 4},
    {"unknown_342", Form::Array, 0, U8, 342, 8},
    {"mana_per_day", Form::Int, 0, U8, 350, 1},
    {"mana_max", Form::Int, 0, U8, 351, 1},
    {"unknown_352", Form::Int, 0, U8, 352, 1},
    {"start_for", Form::Array, 0, U8, 353, 3},
    {"recruit_all_types", Form::Int, 0, U8, 356, 1},
    {"garrison_ai_only", Form::Int, 0, U8, 357, 1},
    {"owner_name", Form::Text, 0, 0, 1, 0},
}};

// An army's `ext.kam`: offsets in the 89-byte record; texts 1 (the leader's
// name) and 2 (the description).
inline constexpr std::array<ExtField, 44> ARMY_FIELDS{{
    {"id", Form::Int, 0, U8, 4, 1},
    {"model", Form::Int, 0, U8, 5, 1},
    {"tactical_cost_1", Form::Int, 0, U16, 6, 2},
    {"unknown_8", Form::Int, 0, U8, 8, 1},
    {"unknown_9", Form::Array, 0, U8, 9, 4},
    {"speed_correction", Form::Int, -128, 127, 13, 1},
    {"exp_like_player", Form::Int, 0, U8, 14, 1},
    {"unknown_15", Form::Array, 0, U8, 15, 2},
    {"hire_bonus_exp", Form::Int, 0, U16, 19, 2},
    {"unknown_21", Form::Array, 0, U8, 21, 4},
    {"home_building", Form::Int, 0, U8, 25, 1},
    {"leader_unit", Form::Int, 0, U8, 26, 1},
    {"leader_level", Form::Int, 0, U8, 27, 1},
    {"troops", Form::Troops, 0, U8, 28, 18},
    {"unknown_46", Form::Array, 0, U8, 46, 4},
    {"artifacts", Form::Array, 0, U8, 50, 3},
    {"unknown_53", Form::Array, 0, U8, 53, 5},
    {"named_character", Form::Int, 0, U8, 58, 1},
    {"behaviour", Form::Int, 0, U8, 59, 1},
    {"patrols", Form::Int, 0, U8, 60, 1},
    {"patrol_radius", Form::Int, 0, U8, 61, 1},
    {"no_money", Form::Int, 0, U8, 62, 1},
    {"inactive", Form::Int, 0, U8, 63, 1},
    {"faction", Form::Int, 0, U8, 64, 1},
    {"relations", Form::Array, -128, 127, 65, 4},
    {"aggression", Form::Int, -128, 127, 69, 1},
    {"respawn_days", Form::Int, 0, U8, 70, 1},
    {"exp_correction", Form::Int, 0, U8, 71, 1},
    {"ship", Form::Int, 0, U8, 72, 1},
    {"unknown_73", Form::Int, 0, U8, 73, 1},
    {"tactical_cost_2", Form::Int, 0, U16, 74, 2},
    {"ignored_by_ai", Form::Int, 0, U8, 76, 1},
    {"hunts_player_only", Form::Int, 0, U8, 77, 1},
    {"no_random_targets", Form::Int, 0, U8, 78, 1},
    {"no_socialising", Form::Int, 0, U8, 79, 1},
    {"unknown_80", Form::Int, 0, U8, 80, 1},
    {"no_building_interest", Form::Int, 0, U8, 81, 1},
    {"garrison_strength", Form::Int, 0, U8, 82, 1},
    {"respawn_all", Form::Int, 0, U8, 83, 1},
    {"spell", Form::Int, 0, U8, 84, 1},
    {"target_model", Form::Int, 0, U8, 85, 1},
    {"unknown_86", Form::Array, 0, U8, 86, 3},
    {"leader_name", Form::Text, 0, 0, 1, 0},
    {"description", Form::Text, 0, 0, 2, 0},
}};

// A point's `ext.kam`: offsets in the 99-byte record.
inline constexpr std::array<ExtField, 8> POINT_FIELDS{{
    {"id", Form::Int, 0, U8, 4, 1},
    {"model", Form::Int, 0, U8, 5, 1},
    {"serial", Form::Int, 0, U16, 6, 2},
    {"event_slots", Form::Array, 0, U16, 8, 20, 2},
    {"priorities", Form::Array, 0, U16, 28, 8, 2},
    {"active_duration", Form::Int, 0, U16, 36, 2},
    {"event_count", Form::Int, 0, U8, 39, 1},
    {"unknown_41", Form::Array, 0, U8, 41, 58},
}};

// --- Applying them ------------------------------------------------------------

// Lays `[ext.kam]` (but its `named_characters`) and `[hero.ext.kam]` over
// the header and the two scenario texts.
Outcome<void> apply_ext(std::string_view file, const map::MapFile& map, ka::kam::Header& header,
                        std::string& campaign_name, std::string& next_map);

// Lay a finished record's `ext.kam` over it; `label` is "building[3]" and
// its kin.
Outcome<void> apply_building_ext(std::string_view file, std::string_view label,
                                 const std::optional<map::Ext>& ext, ka::kam::Building& building);
Outcome<void> apply_army_ext(std::string_view file, std::string_view label,
                             const std::optional<map::Ext>& ext, ka::kam::Army& army);
Outcome<void> apply_point_ext(std::string_view file, std::string_view label,
                              const std::optional<map::Ext>& ext, ka::kam::Point& point);

// The object entry of an `[[object]]` of a known kind, written to `out`;
// false, with `out` unchanged, for a raw object or an unknown kind.
inline bool kind_object(const map::ObjectSpec& object, ka::kam::Object& out) {
    if (!object.kind) return false;
    const map::ObjectKind* kind = map::object_kind(*object.kind);
    if (!kind) return false;
    out.x = static_cast<std::uint16_t>(object.cell.x);
    out.y = static_cast<std::uint16_t>(object.cell.y);
    out.picture = object.sprite.value_or(kind->sprite);
    out.object_class = kind->object_class;
    return true;
}
// One `[[object]]` as an object entry: a named kind, or a raw object whose
// class is its `ext.kam` table's `class`.
Outcome<ka::kam::Object> object_of(std::string_view file, const map::ObjectSpec& object);

}  // namespace pack::compile
