// Stand-ins for the map model's hit test and object patch until the map
// view over the real compile lands (`studio::map::hit` and
// `MapView::patch_objects`), and for the command palette's ranking until
// the studio screen brings it (`studio::palette::rank`); each goes when its
// real one comes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "studio/map.h"

namespace ui::studio::map_tab::standins {

// The entry under a cell: an army on it, else a building covering it, else
// the hero on it; an army or building without an id stops the search.
std::optional<::studio::map::Selection> hit(const ::studio::build::Compiled& compiled,
                                            const pack::map::MapFile& map, std::int32_t x,
                                            std::int32_t y);
// Object edits into the compiled view without a rebuild; never, yet.
bool patch_objects(::studio::map::MapView& view, std::string_view before, std::string_view after,
                   std::span<const ::studio::edit::Edit> edits);

// The indices of the labels the query matches, those it begins first, each
// kind in label order.
std::vector<std::size_t> rank(std::string_view query, std::span<const std::string> labels);

}  // namespace ui::studio::map_tab::standins
