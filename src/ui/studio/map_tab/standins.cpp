/*
 * Finds what stands on a map cell and orders labels for a search. Both work from their arguments
 * alone; hit looks through the compiled scenario and turns the position it finds into a name with
 * id_of.
 */
#include "ui/studio/map_tab/standins.h"

#include <algorithm>
#include <utility>

#include "runtime/search.h"

namespace ui::studio::map_tab::standins {

namespace {

// Searches by value, since the table runs from id to number; cmp_equal compares correctly even
// when the signedness differs.
template <class Table, class Number>
std::optional<std::string> id_of(const Table& table, Number number) {
    for (const auto& [id, n] : table)
        if (std::cmp_equal(n, number)) return id;
    return std::nullopt;
}

}  // namespace

// Armies come before buildings and buildings before the hero, and the first match decides. An
// object without a name ends the search with none instead of revealing what lies beneath.
std::optional<::studio::map::Selection> hit(const ::studio::build::Compiled& compiled,
                                            const pack::map::MapFile& map, std::int32_t x,
                                            std::int32_t y) {
    namespace m = ::studio::map;
    const auto& s = compiled.scenario;
    for (std::size_t i = 0; i < s.armies.size(); ++i) {
        if (s.armies[i].x != x || s.armies[i].y != y) continue;
        // Names are numbered from 1, so armies[0] is looked up as 1.
        auto id = id_of(compiled.names.armies, i + 1);
        if (!id) return std::nullopt;
        return m::Army{*id};
    }
    for (std::size_t i = 0; i < s.buildings.size(); ++i) {
        const auto& b = s.buildings[i];
        bool covers = false;
        // A size of zero or less counts as 1, and the rectangles include their right and bottom
        // edges.
        for (const auto& r : m::footprint_rects(b.x, b.y, std::max<std::int32_t>(b.size_x, 1),
                                                std::max<std::int32_t>(b.size_y, 1)))
            covers = covers || (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom);
        if (!covers) continue;
        auto id = id_of(compiled.names.buildings, i + 1);
        if (!id) return std::nullopt;
        return m::Building{*id};
    }
    // Without the sign tests, -1 would turn into 4294967295 in the cast.
    if (x >= 0 && y >= 0 && map.hero.cell.x == std::uint32_t(x) &&
        map.hero.cell.y == std::uint32_t(y))
        return m::Hero{};
    return std::nullopt;
}

bool patch_objects(::studio::map::MapView&, std::string_view, std::string_view,
                   std::span<const ::studio::edit::Edit>) {
    return false;
}

// Labels that begin with the match come first, each group in its original order: "to" in {"market
// tower", "town"} gives {1, 0}.
std::vector<std::size_t> rank(std::string_view query, std::span<const std::string> labels) {
    std::vector<std::size_t> first, later;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const auto range = search::find(labels[i], query);
        if (!range) continue;
        (range->start == 0 ? first : later).push_back(i);
    }
    first.insert(first.end(), later.begin(), later.end());
    return first;
}

}  // namespace ui::studio::map_tab::standins
