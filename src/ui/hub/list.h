// The hub screen's list pane: the entries the tab and the search let
// through, visible today, in rating order, rebuilt every frame; and the
// pane itself, scrolled by rows, picking an entry by a tap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "hub/catalog.h"
#include "ui/hub/view.h"

namespace ui::hub_view {

// Whether the tab (0 all, 1 maps, 2 campaigns, 3 and above mods) lets the
// kind through.
bool tab_lets(std::uint64_t tab, ::hub::Kind kind);

// The search's query: trimmed and lower-cased by the full Unicode mapping.
std::string query_of(std::string_view search);

// Whether the lower-cased query is one substring of the entry's title in
// either language, its author, a required id or a required entry's title.
bool matches(const ::hub::Catalog& catalog, const ::hub::Entry& entry, std::string_view query);

// The visible list: catalogue order filtered, then stably by rating.
std::vector<const ::hub::Entry*> visible(const ::hub::Catalog& catalog, std::uint64_t tab,
                                         std::string_view search, const ::hub::Date& today);

// This frame's visible list of the view's catalogue, taken from its cache
// while the tab, search, catalogue and date are those it was built for.
const std::vector<const ::hub::Entry*>& visible_now(HubView& view, const ::hub::Date& today);

// Where the list pane lies and how its rows are measured (the screen
// frame's layout quantities).
struct ListLayout {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    float row = 0;           // the row height
    std::uint64_t rows = 0;  // rows shown
    float u = 1;
    float t = 1;
    float body = 15;   // S
    float small = 13;  // s
    bool mobile = false;
    bool narrow = false;
};

// The width the rows give up to the scrollbar.
float scrollbar_room(std::size_t entries, const ListLayout& layout);

// The row index under a tap at `y`, when it is a row of the list.
std::optional<std::size_t> row_at(float y, const ListLayout& layout, std::uint64_t scroll,
                                  std::size_t entries);

// The tap of a row: the details open, and a new pick with its sound.
void pick(HubView& view, const ::hub::Entry& entry);

// One frame of the pane: scrolling, picking and drawing, or the message in
// its place while no entry can be listed.
void list_pane(HubView& view, const ListLayout& layout);

}  // namespace ui::hub_view
