// Markets, hiring lists and stationed units.
#include <algorithm>

#include "record/record.h"
#include "rules/world/codec.h"
#include "rules/world/world.h"

namespace rules::world {

namespace {

constexpr auto GOOD = record::table<Good>(
    "Good", record::key("item", &Good::item).with(codec::read_item, codec::write_item),
    record::key("fixed", &Good::fixed));

constexpr auto SHOP = record::table<Shop>(
    "Shop", record::key("places", &Shop::places), record::key("random", &Shop::random),
    record::key("price", &Shop::price), record::key("timer", &Shop::timer));

// The table for reading: it also knows the two old lists, which are read-only and so never written
// back. The optional places and timer let shop() tell a missing value from a stored one.
constexpr auto SHOP_SAVE = record::table<ShopSave>(
    "ShopSave", record::key("places", &ShopSave::places), record::key("random", &ShopSave::random),
    record::key("price", &ShopSave::price), record::key("timer", &ShopSave::timer),
    record::key("fixed", &ShopSave::fixed).or_default().read_only(),
    record::key("stock", &ShopSave::stock).or_default().read_only());

constexpr auto RECRUIT = record::table<Recruit>(
    "Recruit", record::key("unit", &Recruit::unit).with(codec::read_unit, codec::write_unit),
    record::key("stock", &Recruit::stock), record::key("max", &Recruit::max),
    record::key("progress", &Recruit::progress));

constexpr auto STATIONED =
    record::table<Stationed>("Stationed", record::key("unit", &Stationed::unit));

}  // namespace

// Here n counts filled places and is not an index into places. With places (empty, A, empty, B), n
// = 1 passes A, drops to 0 and gives B. take() counts the same way, so one number means the same
// good in both while the shelf is unchanged.
std::optional<Good> Shop::peek(std::size_t n) const {
    for (const auto& place : places) {
        if (!place) continue;
        if (n == 0) return place;
        --n;
    }
    return std::nullopt;
}

std::optional<ItemId> Shop::take(std::size_t n) {
    for (auto& place : places) {
        if (!place) continue;
        if (n == 0) {
            const ItemId item = place->item;
            // Emptying the place instead of erasing it keeps the later places at their index. The
            // filled numbers behind it still drop by one, so numbers got earlier from
            // drawn_goods() no longer fit after a take.
            place.reset();
            return item;
        }
        --n;
    }
    return std::nullopt;
}

std::vector<std::pair<std::size_t, ItemId>> Shop::drawn_goods() const {
    std::vector<std::pair<std::size_t, ItemId>> out;
    std::size_t n = 0;
    for (const auto& place : places) {
        if (!place) continue;
        if (!place->fixed) out.emplace_back(n, place->item);
        // Fixed goods are counted although they are left out, so that the number can be given to
        // peek() or take(). A fixed A, an empty place and a drawn B give just (1, B).
        ++n;
    }
    return out;
}

Shop ShopSave::shop() const {
    Shop s;
    s.timer = timer.value_or(1);
    s.random = random;
    s.price = price;
    // Stored places win even when their list is empty; the old lists are then ignored and nothing
    // is padded.
    if (places) {
        s.places = *places;
        return s;
    }
    std::vector<std::uint32_t> left = fixed;
    for (const std::uint32_t item : stock) {
        const auto it = std::find(left.begin(), left.end(), item);
        const bool is_fixed = it != left.end();
        // Each fixed entry marks one stock entry at most. Stock (5, 5) with fixed (5) gives one
        // fixed good and one drawn good. A fixed item that is not in stock gets no place.
        if (is_fixed) left.erase(it);
        s.places.push_back(Good{ItemId(item), is_fixed});
    }
    while (s.places.size() < SHOP_PLACES) s.places.emplace_back();
    return s;
}

void to_json(record::Writer& out, const Good& v) {
    GOOD.write(out, v);
}
bool from_json(record::Reader& in, Good& v) {
    return GOOD.read(in, v);
}

void to_json(record::Writer& out, const Shop& v) {
    SHOP.write(out, v);
}
bool from_json(record::Reader& in, Shop& v) {
    ShopSave saved;
    if (!SHOP_SAVE.read(in, saved)) return false;
    // Assigned only after a full read, so a failed read leaves v as it was.
    v = saved.shop();
    return true;
}

void to_json(record::Writer& out, const ShopSave& v) {
    SHOP_SAVE.write(out, v);
}
bool from_json(record::Reader& in, ShopSave& v) {
    return SHOP_SAVE.read(in, v);
}

void to_json(record::Writer& out, const Recruit& v) {
    RECRUIT.write(out, v);
}
bool from_json(record::Reader& in, Recruit& v) {
    return RECRUIT.read(in, v);
}

void to_json(record::Writer& out, const Stationed& v) {
    STATIONED.write(out, v);
}
bool from_json(record::Reader& in, Stationed& v) {
    return STATIONED.read(in, v);
}

}  // namespace rules::world
