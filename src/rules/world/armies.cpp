// Armies, troops, walks and owners: their saved forms and small queries.
#include <array>
#include <cstddef>

#include "base/num.h"

#include "record/record.h"
#include "rules/ai/wear.h"
#include "rules/content/worn.h"
#include "rules/map/map.h"
#include "rules/world/army.h"
#include "rules/world/codec.h"
#include "rules/world/respawn.h"

namespace rules::world {

namespace {

// A figure number is the index into this array, so the order must agree with the FIGURE_
// constants: entry 3 is FIGURE_HERO_SHIP and entry 12 is FIGURE_SHIP_PIRATE. Army saves the
// number, not the name, so moving an entry would change how armies in existing saves are drawn.
constexpr std::array<std::string_view, 13> FIGURES = {
    "Hero-Knight", "Hero-Mage",     "Hero-Ranger", "Hero-Ship-Vesla", "Rogue",
    "Peasant",     "Knight",        "Necromant",   "Zombie",          "Ghost",
    "Mage",        "Ship-Merchant", "Ship-Pirat"};

bool read_minutes(record::Reader& in, std::vector<float>& v) {
    return in.read(v);
}
void write_minutes(record::Writer& out, const std::vector<float>& v) {
    out.begin_array();
    // A NaN goes out as 0 and an infinity as the largest float of its sign, so the array keeps one
    // number for each step and read_minutes can take it back.
    for (const float m : v) out.write_f32(codec::finite(m));
    out.end_array();
}

bool read_points(record::Reader& in, std::vector<Point>& v) {
    return in.read(v);
}
void write_points(record::Writer& out, const std::vector<Point>& v) {
    out.begin_array();
    // Each point becomes an [x, y] pair with both coordinates made finite, the shape that
    // read_points expects.
    for (const Point& p : v) codec::write_point(out, p);
    out.end_array();
}

// Serves both reading and writing, so the two cannot drift apart. The key strings are the save
// format: renaming one cuts off older saves. Keys marked or_default may be absent; unit, level and
// slot carry no such mark. A new field should have it if older saves are still to load.
constexpr auto TROOP = record::table<Troop>(
    "Troop", record::key("unit", &Troop::unit).with(codec::read_unit, codec::write_unit),
    record::key("level", &Troop::level), record::key("slot", &Troop::slot),
    record::key("hurt", &Troop::hurt).or_default(), record::key("xp", &Troop::xp).or_default(),
    record::key("worn", &Troop::worn)
        .or_default()
        .with(items::deserialize_cells, items::serialize_cells),
    record::key("died_at", &Troop::died_at).or_default(),
    record::key("kept_death", &Troop::kept_death).or_default(),
    record::key("unpaid", &Troop::unpaid).or_default(),
    record::key("last_paid", &Troop::last_paid).or_default(),
    record::key("kind", &Troop::kind).or_default(),
    record::key("spells", &Troop::spells).or_default(),
    record::key("drain", &Troop::drain).or_default(),
    record::key("carry", &Troop::carry).or_default().with(codec::read_f32, codec::write_f32),
    record::key("named", &Troop::named).or_default(),
    record::key("personal", &Troop::personal).or_default());

// All three keys are required. ARMY has no key for Army::walk, so saving an army does not save its
// walk.
constexpr auto WALK = record::table<Walk>(
    "Walk", record::key("points", &Walk::points).with(read_points, write_points),
    record::key("minutes", &Walk::minutes).with(read_minutes, write_minutes),
    record::key("banked", &Walk::banked).with(codec::read_f32, codec::write_f32));

// A field without a key here, such as name, walk, contact or step_kinds, is not restored by
// loading and has to be filled again afterwards. The float and double fields go through the codec
// functions, which keep non-finite values from being written as null. The read_only keys are
// accepted from a save but left out when writing.
constexpr auto ARMY = record::table<Army>(
    "Army", record::key("id", &Army::id), record::key("uid", &Army::uid),
    record::key("model", &Army::model), record::key("figure", &Army::figure).or_default(),
    record::key("pos", &Army::pos).with(codec::read_point, codec::write_point),
    record::key("home", &Army::home).or_default(), record::key("post", &Army::post),
    record::key("box_centre", &Army::box_centre).or_default(),
    record::key("patrols", &Army::patrols), record::key("patrol_radius", &Army::patrol_radius),
    record::key("troops", &Army::troops), record::key("faction", &Army::faction),
    record::key("attitude", &Army::attitude), record::key("gold", &Army::gold),
    record::key("items", &Army::items), record::key("speed", &Army::speed).or_default(),
    record::key("budget", &Army::budget).or_default().with(codec::read_f32, codec::write_f32),
    record::key("path", &Army::path), record::key("chasing", &Army::chasing),
    record::key("ignore_until", &Army::ignore_until).with(codec::read_f64, codec::write_f64),
    record::key("talk", &Army::talk).or_default(),
    record::key("rest_until", &Army::rest_until).with(codec::read_f64, codec::write_f64),
    record::key("ship", &Army::ship).or_default(),
    record::key("ship_marker", &Army::ship_marker).or_default(),
    record::key("ai", &Army::ai).or_default(), record::key("mind", &Army::mind).or_default(),
    record::key("named", &Army::named).or_default().read_only(),
    record::key("effects", &Army::effects).or_default().read_only());

constexpr auto RESPAWN = record::table<ai::Respawn>(
    "Respawn", record::key("due", &ai::Respawn::due).with(codec::read_f64, codec::write_f64),
    record::key("army", &ai::Respawn::army));

}  // namespace

std::string_view figure_sprite(std::uint8_t figure) {
    // Figures 0 to 12 pass the test; 13 and UNSET_FIGURE (255) give an empty view. The names are
    // string literals, so a returned view stays valid for the whole run.
    return figure < FIGURES.size() ? FIGURES[figure] : std::string_view{};
}

// Written as the bare number, which becomes the n in {"Army": n} when the owner is saved as an
// Owner.
void to_json(record::Writer& out, const ArmyOwner& v) {
    out.write(v.id);
}
bool from_json(record::Reader& in, ArmyOwner& v) {
    return in.read(v.id);
}

std::optional<std::int32_t> Troop::gain_of(const content::Content& content, ItemId item,
                                           std::int32_t defence) const {
    // The trial is made on a copy, because ai::wear changes the troop it is given.
    Troop copy = *this;
    if (!ai::wear(content, copy, item)) return std::nullopt;
    // Both ratings come from one call on the copy, after the item has been put on.
    const auto [bare, now] = ai::tactical_modes(content, copy, defence);
    // The subtraction is done in 64 bits, since the difference of two large ratings may not fit in
    // 32: 2000000000 less -2000000000 is 4000000000, which is then held at 2147483647. A worse
    // rating gives a negative gain, which is distinct from the empty result for an item that
    // cannot be worn.
    return base::sat_narrow<std::int32_t>(std::int64_t{now} - bare);
}

// Makes the same ai::wear call as gain_of, but on this troop itself, so the change stays.
bool Troop::wear_item(const content::Content& content, ItemId item) {
    return ai::wear(content, *this, item);
}

void to_json(record::Writer& out, const Troop& v) {
    TROOP.write(out, v);
}
bool from_json(record::Reader& in, Troop& v) {
    return TROOP.read(in, v);
}

void to_json(record::Writer& out, const Walk& v) {
    WALK.write(out, v);
}
bool from_json(record::Reader& in, Walk& v) {
    return WALK.read(in, v);
}

map::Tile Army::tile(const map::TileMap& map) const {
    return map.tile_at(pos.first, pos.second);
}

// The view points into `name`, so it must not be kept past a change to the name or the life of the
// army.
std::string_view Army::shown_name() const {
    return shown_part(name);
}

void to_json(record::Writer& out, const Army& v) {
    ARMY.write(out, v);
}
bool from_json(record::Reader& in, Army& v) {
    return ARMY.read(in, v);
}

}  // namespace rules::world

namespace rules::ai {

// These two stand in rules::ai because argument-dependent lookup searches the namespace of
// Respawn; the table itself stays in rules::world beside the codec it uses.
void to_json(record::Writer& out, const Respawn& v) {
    world::RESPAWN.write(out, v);
}
bool from_json(record::Reader& in, Respawn& v) {
    return world::RESPAWN.read(in, v);
}

}  // namespace rules::ai
