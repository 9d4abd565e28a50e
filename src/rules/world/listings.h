// Lists of the content's units and items for screens, rules and reports:
// the custom-battle unit picker, the item picker's type filter and price
// order, the items a market may stock, the costs of goods an army can
// afford, the recruit nature test, the rules harness's pack, goods and
// recruits records and the hero's squad as army troops. All of them only
// read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ka/data/items.h"
#include "ka/data/units.h"
#include "record/fwd.h"
#include "rules/content/content.h"
#include "runtime/search.h"

namespace rules::units {
struct Unit;
}  // namespace rules::units

namespace rules::world {
enum class LocationKind : std::uint8_t;
struct Recruit;
struct Troop;
}  // namespace rules::world

namespace rules::listings {

using content::ItemId;
using content::UnitId;

// One row of a custom-battle picker: a unit kind or an item, and where the
// search query hit its name (byte offsets; none when no query word occurs
// in the name).
struct PickerEntry {
    std::uint32_t id = 0;
    std::optional<search::Range> name_hit;
    bool operator==(const PickerEntry&) const = default;
};

// The content's units whose base "Hits" is above 0, in list order (an id
// the list holds twice comes twice), whose name matches the query.
std::vector<PickerEntry> unit_list(const content::Content& content, std::string_view query);

// The item picker's type filter, one byte: 0 All (every type but potions
// and trade goods), 1 Weapons, 2 Armour, 3 Helms, 4 Shields, 5 Rings,
// 6 Amulets. Any other value keeps what All keeps.
struct SlotGroup {
    std::uint8_t value = 0;

    bool keeps(ka::data::ArtefactType type) const;
    // The toggle button's label in English; translated where shown.
    std::string_view label() const;
};

// The item picker's price order, one byte: 0 as listed, 1 lowest first,
// 2 (and above) highest first.
inline constexpr std::uint8_t PRICE_ANY = 0;
inline constexpr std::uint8_t PRICE_UP = 1;
inline constexpr std::uint8_t PRICE_DOWN = 2;

// "Price: any", "Price ↑", "Price ↓" in English; translated where shown.
std::string_view price_label(std::uint8_t sort);

// Sorts item entries by their cost (0 when not above 0 or when the content
// lacks the item), stably, as the sort mode says.
void sort_by_price(const content::Content& content, std::vector<PickerEntry>& items,
                   std::uint8_t sort);

// The ids of the pool, in pool order, that a location of that kind may
// stock in the price band [lowest, highest]: the kind allows the item's
// type, Towns and Churches take no death magic, Markets no amulet of cost
// 150, and the cost is 0 or more and within the band. Stops the program for
// an id the content does not hold.
std::vector<ItemId> market_band(const content::Content& content, std::span<const ItemId> pool,
                                world::LocationKind kind, std::int32_t lowest,
                                std::int32_t highest);

// For each good in order, the absolute cost of its item when that is within
// the budget; goods whose item the content lacks are skipped.
std::vector<std::int32_t> affordable(const content::Content& content, std::span<const ItemId> goods,
                                     std::int32_t budget);

// Whether the content holds the recruit's unit kind with that nature.
bool recruit_has_nature(const content::Content& content, UnitId recruit, ka::data::Nature nature);

// The rules harness's records of the hero's pack and of the goods on offer.
struct PackRecord {
    std::uint32_t id = 0;
    std::string name;        // empty when the content lacks the item
    std::uint32_t slot = 0;  // occupied cells before this one
    bool operator==(const PackRecord&) const = default;
};

struct GoodsRecord {
    std::uint32_t id = 0;
    std::string name;  // empty when the content lacks the item
    std::int32_t price = 0;
    std::uint32_t slot = 0;  // position among the goods on offer
    bool operator==(const GoodsRecord&) const = default;
};

struct RecruitRecord {
    std::string name;        // the unit kind's name
    std::int32_t price = 0;  // the kind's cost, 0 when negative
    std::uint32_t slot = 0;  // the recruit's place in its building
    std::uint32_t type = 0;  // the unit kind
    bool operator==(const RecruitRecord&) const = default;
};

// Keys in byte order: "id", "name", "slot".
void to_json(record::Writer& out, const PackRecord& v);
// Keys in byte order: "id", "name", "price", "slot".
void to_json(record::Writer& out, const GoodsRecord& v);
// Keys in byte order: "name", "price", "slot", "type".
void to_json(record::Writer& out, const RecruitRecord& v);

std::vector<PackRecord> pack_records(const content::Content& content,
                                     std::span<const std::optional<ItemId>> cells);
// `price` gives what the hero pays for an item at his place.
std::vector<GoodsRecord> goods_records(const content::Content& content,
                                       std::span<const ItemId> offered,
                                       const std::function<std::int32_t(ItemId)>& price);
// The recruits in list order, leaving out those whose stock is 0 (no stock
// means no limit). Stops the program for a unit kind the content does not
// hold.
std::vector<RecruitRecord> recruit_records(const content::Content& content,
                                           std::span<const world::Recruit> recruits);

// The hero's squad as army troops, one per unit in squad order: kind,
// level, slot and the hit points lost below the current maximum carry
// over; experience, worn items and spell effects do not. Dead units and
// units that sit out battles are converted like the others.
std::vector<world::Troop> squad_troops(const content::Content& content,
                                       std::span<const units::Unit> squad);

}  // namespace rules::listings
