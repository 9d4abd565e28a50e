/*
 * Builds filtered, sorted or converted copies of content and world data, leaving its sources
 * unchanged except for the picker list that is sorted in place. Pickers start from a list of
 * entries that hold only an id and a name hit, so names and prices are looked up again from the
 * content when needed. The record builders join world data with names and costs from the content,
 * and the tables further down give those records their JSON keys. Lookups through try_item and
 * try_unit tolerate an unknown id, while those through item and unit require a known one.
 */
#include "rules/world/listings.h"

#include <algorithm>

#include "base/num.h"
#include "record/record.h"
#include "rules/content/units.h"
#include "rules/world/world.h"

namespace rules::listings {
namespace {

using ka::data::ArtefactType;

// The custom-battle price of an item.
std::uint32_t price(const content::Content& content, std::uint32_t id) {
    const auto* item = content.try_item(ItemId(id));
    // Costs of 0 and below end here, so the cast to unsigned cannot turn a negative cost into a
    // huge price.
    if (item == nullptr || item->cost <= 0) return 0;
    return static_cast<std::uint32_t>(item->cost);
}

std::string item_name(const content::Content& content, ItemId id) {
    const auto* item = content.try_item(id);
    return item == nullptr ? std::string() : item->name;
}

}  // namespace

std::vector<PickerEntry> unit_list(const content::Content& content, std::string_view query) {
    std::vector<PickerEntry> out;
    for (const auto& u : content.units()) {
        if (u.hits <= 0) continue;
        // The id, not the list entry, decides the name matched below, so two entries with one id
        // are both matched against the same definition.
        const content::UnitId id(u.global_index);
        // The id's definition in the content: the last one of that id.
        if (const auto m = search::matches(query, content.unit(id).name)) {
            out.push_back(PickerEntry{id.value, m->range});
        }
    }
    return out;
}

bool SlotGroup::keeps(ArtefactType type) const {
    switch (value) {
        case 1:
            return type == ArtefactType::BlowWeapon || type == ArtefactType::ShotWeapon ||
                   type == ArtefactType::Staff;
        case 2:
            return type == ArtefactType::Armor;
        case 3:
            return type == ArtefactType::Helm;
        case 4:
            return type == ArtefactType::Shield;
        case 5:
            return type == ArtefactType::Ring;
        case 6:
            return type == ArtefactType::Amulet;
        // Reached by 0 and by values above 6. label falls back to "All" for the same values, so
        // the button and the filter agree.
        default:
            return type != ArtefactType::Potion && type != ArtefactType::Item;
    }
}

std::string_view SlotGroup::label() const {
    static constexpr std::string_view LABELS[] = {"All",     "Weapons", "Armour", "Helms",
                                                  "Shields", "Rings",   "Amulets"};
    return value < std::size(LABELS) ? LABELS[value] : LABELS[0];
}

std::string_view price_label(std::uint8_t sort) {
    switch (sort) {
        case PRICE_ANY:
            return "Price: any";
        case PRICE_UP:
            return "Price ↑";
        default:
            return "Price ↓";
    }
}

void sort_by_price(const content::Content& content, std::vector<PickerEntry>& items,
                   std::uint8_t sort) {
    if (sort == PRICE_ANY) return;
    const bool up = sort == PRICE_UP;
    // Both directions compare strictly, as the sort requires, so entries of equal price keep their
    // listed order in either one. Prices 30, 0, 30 become 0, 30, 30 going up and 30, 30, 0 going
    // down, with the two 30s in the same order both times.
    std::stable_sort(items.begin(), items.end(), [&](const PickerEntry& a, const PickerEntry& b) {
        const std::uint32_t pa = price(content, a.id);
        const std::uint32_t pb = price(content, b.id);
        return up ? pa < pb : pa > pb;
    });
}

std::vector<ItemId> market_band(const content::Content& content, std::span<const ItemId> pool,
                                world::LocationKind kind, std::int32_t lowest,
                                std::int32_t highest) {
    using world::LocationKind;
    // Kinds other than Town, Market and Church refuse only trade goods, so potions pass there. A
    // Church is the narrowest, with amulets and potions alone.
    const auto type_allowed = [kind](ArtefactType type) {
        switch (kind) {
            case LocationKind::Town:
            case LocationKind::Market:
                return type != ArtefactType::Potion && type != ArtefactType::Item;
            case LocationKind::Church:
                return type == ArtefactType::Amulet || type == ArtefactType::Potion;
            default:
                return type != ArtefactType::Item;
        }
    };
    const bool no_death = kind == LocationKind::Town || kind == LocationKind::Church;
    std::vector<ItemId> out;
    for (ItemId id : pool) {
        const auto& item = content.item(id);
        if (!type_allowed(item.artefact_type)) continue;
        if (no_death && item.magic == ka::data::MagicSchool::Death) continue;
        // Tested apart from the band, because a negative `lowest` would otherwise let negative
        // costs through.
        if (item.cost < 0) continue;
        if (kind == LocationKind::Market && item.artefact_type == ArtefactType::Amulet &&
            item.cost == 150) {
            continue;
        }
        // Both ends belong to the band: with 100 to 500, costs of 100 and 500 are kept. A band
        // whose lowest is above its highest keeps nothing.
        if (item.cost < lowest || item.cost > highest) continue;
        out.push_back(id);
    }
    return out;
}

std::vector<std::int32_t> affordable(const content::Content& content, std::span<const ItemId> goods,
                                     std::int32_t budget) {
    std::vector<std::int32_t> out;
    for (ItemId id : goods) {
        const auto* item = content.try_item(id);
        if (item == nullptr) continue;
        // The absolute value of the most negative cost does not fit: it is
        // above any budget.
        const std::int64_t cost = item->cost < 0 ? -std::int64_t{item->cost} : item->cost;
        // The cast is exact, since the cost is between 0 and an int32 budget here. A negative
        // budget affords nothing, not even a good of cost 0. The result holds costs without ids,
        // and skipped goods leave no gap, so its positions do not match those of `goods`.
        if (cost <= budget) out.push_back(static_cast<std::int32_t>(cost));
    }
    return out;
}

bool recruit_has_nature(const content::Content& content, UnitId recruit, ka::data::Nature nature) {
    const auto* u = content.try_unit(recruit);
    return u != nullptr && u->nature == nature;
}

namespace {

// The tables list their keys in the byte order the header states for each record; a new key
// belongs at its sorted place.
constexpr auto PACK_RECORD = record::table<PackRecord>(
    "PackRecord", record::key("id", &PackRecord::id), record::key("name", &PackRecord::name),
    record::key("slot", &PackRecord::slot));

constexpr auto GOODS_RECORD = record::table<GoodsRecord>(
    "GoodsRecord", record::key("id", &GoodsRecord::id), record::key("name", &GoodsRecord::name),
    record::key("price", &GoodsRecord::price), record::key("slot", &GoodsRecord::slot));

constexpr auto RECRUIT_RECORD = record::table<RecruitRecord>(
    "RecruitRecord", record::key("name", &RecruitRecord::name),
    record::key("price", &RecruitRecord::price), record::key("slot", &RecruitRecord::slot),
    record::key("type", &RecruitRecord::type));

}  // namespace

void to_json(record::Writer& out, const PackRecord& v) {
    PACK_RECORD.write(out, v);
}
void to_json(record::Writer& out, const GoodsRecord& v) {
    GOODS_RECORD.write(out, v);
}
void to_json(record::Writer& out, const RecruitRecord& v) {
    RECRUIT_RECORD.write(out, v);
}

std::vector<PackRecord> pack_records(const content::Content& content,
                                     std::span<const std::optional<ItemId>> cells) {
    std::vector<PackRecord> out;
    std::uint32_t slot = 0;
    for (const auto& cell : cells) {
        // Empty cells do not advance the slot: cells holding A, nothing, B give A slot 0 and B
        // slot 1.
        if (!cell) continue;
        out.push_back(PackRecord{cell->value, item_name(content, *cell), slot++});
    }
    return out;
}

std::vector<GoodsRecord> goods_records(const content::Content& content,
                                       std::span<const ItemId> offered,
                                       const std::function<std::int32_t(ItemId)>& price_of) {
    std::vector<GoodsRecord> out;
    std::uint32_t slot = 0;
    for (ItemId id : offered) {
        // Unlike in pack_records, no entry is left out, so the slot equals the index in `offered`.
        // An item the content lacks still gets its row, with an empty name and whatever price_of
        // returns.
        out.push_back(GoodsRecord{id.value, item_name(content, id), price_of(id), slot++});
    }
    return out;
}

std::vector<RecruitRecord> recruit_records(const content::Content& content,
                                           std::span<const world::Recruit> recruits) {
    std::vector<RecruitRecord> out;
    for (const auto& r : recruits) {
        // Left out before the unit lookup, so a recruit that is sold out does not need a known
        // unit kind. The slot below is the recruit's own, so the slots can have gaps after this.
        if (r.stock == 0) continue;
        const auto& kind = content.unit(r.unit);
        out.push_back(
            RecruitRecord{kind.name, kind.cost < 0 ? 0 : kind.cost, r.slot, r.unit.value});
    }
    return out;
}

std::vector<world::Troop> squad_troops(const content::Content& content,
                                       std::span<const units::Unit> squad) {
    std::vector<world::Troop> out;
    out.reserve(squad.size());
    for (const auto& u : squad) {
        world::Troop t;
        t.unit = u.def;
        t.level = u.level;
        t.slot = u.slot;
        // Hit points far below 0 must not wrap the difference round.
        const std::int64_t lost = std::int64_t{u.max_hp(content)} - u.hp;
        // A maximum of 50 with 35 hit points gives hurt 15. Hit points above the maximum count as
        // unhurt rather than as a negative loss, and a loss too large for 32 bits is capped.
        t.hurt = lost > 0 ? base::sat_narrow<std::int32_t>(lost) : 0;
        out.push_back(t);
    }
    return out;
}

}  // namespace rules::listings
