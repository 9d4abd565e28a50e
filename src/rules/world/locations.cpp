// Locations: kinds and labels, the saved form, tile look-ups, shown names and
// hiring.
#include <array>
#include <string_view>

#include "record/record.h"
#include "rules/world/codec.h"
#include "rules/world/world.h"
#include "runtime/i18n.h"

namespace rules::world {

namespace {

// Indexed by the numeric value of LocationKind, so the order here must follow the enum's. A new
// kind needs its label at the same position, or the labels after it shift.
constexpr std::array<std::string_view, 17> LABELS = {
    "Palace", "Town",         "Village",       "Castle",   "Fort",       "Tavern",
    "Market", "Church",       "Smithy",        "Shipyard", "Altar",      "Dungeon entrance",
    "Ruins",  "Stone bridge", "Wooden bridge", "Obelisk",  "Bandit camp"};

bool is_bridge(LocationKind k) {
    return k == LocationKind::StoneBridge || k == LocationKind::WoodenBridge;
}

// A save without "relations" or "strengths_bare" still loads, with the defaults for those two. The
// treasure goes through its own codec functions. Location::name has no key here, so this table
// neither writes nor reads it.
constexpr auto LOCATION = record::table<Location>(
    "Location", record::key("id", &Location::id), record::key("kind", &Location::kind),
    record::key("tile", &Location::tile), record::key("anchor", &Location::anchor),
    record::key("size", &Location::size), record::key("picture", &Location::picture),
    record::key("owner", &Location::owner), record::key("faction", &Location::faction),
    record::key("attitude", &Location::attitude),
    record::key("relations", &Location::relations).or_default(),
    record::key("gold_income", &Location::gold_income),
    record::key("gold_max", &Location::gold_max),
    record::key("mana_income", &Location::mana_income),
    record::key("mana_max", &Location::mana_max),
    record::key("tribute_gold", &Location::tribute_gold),
    record::key("tribute_mana", &Location::tribute_mana),
    record::key("garrison", &Location::garrison),
    record::key("garrison_defence", &Location::garrison_defence),
    record::key("strengths_bare", &Location::strengths_bare).or_default(),
    record::key("stationed", &Location::stationed), record::key("recruits", &Location::recruits),
    record::key("recruit_all_types", &Location::recruit_all_types),
    record::key("shop", &Location::shop), record::key("treasure_gold", &Location::treasure_gold),
    record::key("treasure", &Location::treasure).with(codec::read_items, codec::write_items),
    record::key("loot_rolls", &Location::loot_rolls), record::key("spells", &Location::spells),
    record::key("events", &Location::events), record::key("linked", &Location::linked),
    record::key("cleared", &Location::cleared));

}  // namespace

std::string_view to_string(LocationKind kind) {
    return record::to_string(kind);
}

std::string_view label_en(LocationKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    // A value past the table gives an empty label instead of reading beyond its end.
    return i < LABELS.size() ? LABELS[i] : std::string_view{};
}

std::string_view label(LocationKind kind) {
    return i18n::tr(label_en(kind));
}

std::string_view shown_part(std::string_view text) {
    // Without a '#', find returns npos and substr keeps the whole text. "Old Mill #2" is cut to
    // "Old Mill " and then loses its trailing space. The result is a view into the caller's text
    // and must not outlive it.
    text = text.substr(0, text.find('#'));
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string_view Location::shown_name() const {
    // Points into `name`, so it is valid only while the location lives and its name is unchanged.
    return shown_part(name);
}

bool Location::hires(const content::Content& content) const {
    // These kinds do not hire, whatever recruits they hold, so the kind is tested before the list.
    switch (kind) {
        case LocationKind::Village:
        case LocationKind::Shipyard:
        case LocationKind::StoneBridge:
        case LocationKind::WoodenBridge:
        case LocationKind::Obelisk:
        case LocationKind::Camp:
            return false;
        default:
            break;
    }
    if (recruits.empty()) return false;
    // The flag skips the checks below, so neither unknown unit kinds nor other natures matter
    // then.
    if (recruit_all_types) return true;
    // One recruit is enough to refuse for the whole location: each must be a known unit kind of
    // nature Normal or People.
    for (const Recruit& r : recruits) {
        const ka::data::UnitDef* def = content.try_unit(r.unit);
        if (def == nullptr) return false;
        if (def->nature != ka::data::Nature::Normal && def->nature != ka::data::Nature::People) {
            return false;
        }
    }
    return true;
}

void to_json(record::Writer& out, const Location& v) {
    LOCATION.write(out, v);
}
bool from_json(record::Reader& in, Location& v) {
    return LOCATION.read(in, v);
}

std::optional<std::size_t> World::location_covering(map::Tile tile) const {
    // The map holds an index into `locations`, not a pointer, so the entries must be kept in step
    // when that list is reordered.
    const auto it = covering.find(tile);
    if (it == covering.end()) return std::nullopt;
    return it->second;
}

std::optional<std::size_t> World::location_at(map::Tile tile) const {
    const auto i = location_covering(tile);
    // The index is checked against the list before it is used. A tile covered by a bridge yields
    // nothing here, though location_covering still reports it.
    if (!i || *i >= locations.size() || is_bridge(locations[*i].kind)) return std::nullopt;
    return i;
}

}  // namespace rules::world
