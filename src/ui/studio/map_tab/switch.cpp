/*
 * Answers what stands on a map cell, moves the view to another map, and turns picks, terrain codes
 * and forest families into text. A lookup asks the compiled map's hit test first and then scans
 * the map file's own points and objects; the resulting Selection holds an id or a list index and
 * is what sel_name puts into words. The functions keep nothing between calls and work on what the
 * caller passes in.
 */
#include "ui/studio/map_tab/switch.h"

#include <algorithm>

#include "runtime/i18n.h"
#include "studio/paint.h"
#include "studio/workspace.h"
#include "ui/studio/selection.h"

namespace ui::studio::map_tab {

namespace m = ::studio::map;

namespace {

// Cells are unsigned and the asked position is signed, so negatives are refused before the cast;
// otherwise -1 would become 4294967295 and could equal a stored coordinate.
bool on(const pack::map::Cell& c, std::int32_t x, std::int32_t y) {
    return x >= 0 && y >= 0 && c.x == static_cast<std::uint32_t>(x) &&
           c.y == static_cast<std::uint32_t>(y);
}

// The first point on the cell wins. The answer is its index in the list, so it holds only until
// points are inserted or removed before it.
std::optional<m::Selection> point_on(const pack::map::MapFile& map, std::int32_t x,
                                     std::int32_t y) {
    for (std::size_t i = 0; i < map.point.size(); ++i)
        if (on(map.point[i].value.cell, x, y)) return m::Point{i};
    return std::nullopt;
}

std::optional<m::Selection> object_on(const pack::map::MapFile& map, std::int32_t x,
                                      std::int32_t y) {
    for (std::size_t i = 0; i < map.object.size(); ++i)
        if (on(map.object[i].value.cell, x, y)) return m::Object{i};
    return std::nullopt;
}

}  // namespace

bool switch_map(m::MapView& view, Canvas& canvas, std::optional<m::Selection>& studio_selection,
                const std::string& map_id) {
    // When show refuses, the function leaves before touching the canvas, so the user's selection
    // and gesture survive.
    if (!view.show(map_id)) return false;
    canvas.fit_request = true;
    canvas.hover.reset();
    canvas.grab = {};
    canvas.drop_gesture();
    selection::set_selection(canvas, std::nullopt);
    canvas.shape_preview.reset();
    canvas.lasso.clear();
    canvas.paste_armed = false;
    canvas.paste_once = false;
    canvas.marks.clear();
    canvas.sites.clear();
    studio_selection.reset();
    return true;
}

std::optional<m::Selection> pick_any(const ::studio::build::Compiled& compiled,
                                     const pack::map::MapFile& map, std::int32_t x,
                                     std::int32_t y) {
    // Stops at the first find, so a point or object under an army or building isn't reported;
    // stack_at lists those as well.
    if (auto h = ::studio::map::hit(compiled, map, x, y)) return h;
    if (auto p = point_on(map, x, y)) return p;
    return object_on(map, x, y);
}

// Keeps the order of pick_any, so the first element is what pick_any would return. There are at
// most three, and none on an empty cell.
std::vector<m::Selection> stack_at(const ::studio::build::Compiled& compiled,
                                   const pack::map::MapFile& map, std::int32_t x, std::int32_t y) {
    std::vector<m::Selection> out;
    if (auto h = ::studio::map::hit(compiled, map, x, y)) out.push_back(*h);
    if (auto p = point_on(map, x, y)) out.push_back(*p);
    if (auto o = object_on(map, x, y)) out.push_back(*o);
    return out;
}

// Points and objects are counted from 1 for the reader: index 0 reads "point #1". std::visit needs
// an overload here for each kind a Selection can hold.
std::string sel_name(const m::Selection& pick) {
    struct Name {
        std::string operator()(const m::Hero&) const { return "hero"; }
        std::string operator()(const m::Building& b) const { return "building " + b.id; }
        std::string operator()(const m::Army& a) const { return "army " + a.id; }
        std::string operator()(const m::Point& p) const {
            return "point #" + std::to_string(p.index + 1);
        }
        std::string operator()(const m::Object& o) const {
            return "object #" + std::to_string(o.index + 1);
        }
    };
    return std::visit(Name{}, pick);
}

std::vector<BuildingAt> buildings_of(const ::studio::build::Compiled& compiled) {
    std::vector<BuildingAt> out;
    const auto& list = compiled.scenario.buildings;
    for (const auto& [id, number] : compiled.names.buildings) {
        // Widened first: a 16-bit 0 would wrap to the largest index.
        const std::int64_t index = std::int64_t{number} - 1;
        // Numbers count from 1, so 3 means list[2], while 0 gives -1 and is skipped.
        if (index < 0 || index >= static_cast<std::int64_t>(list.size())) continue;
        const auto& b = list[static_cast<std::size_t>(index)];
        out.push_back({id,
                       {b.x, b.y},
                       {std::max<std::int32_t>(b.size_x, 1), std::max<std::int32_t>(b.size_y, 1)}});
    }
    return out;
}

void show_objects(::studio::Workspace& ws, m::MapView& view,
                  const std::optional<std::string>& before,
                  std::span<const ::studio::edit::Edit> edits) {
    if (!before || edits.empty()) return;
    // The file is taken from the first edit alone, so all edits of one call must belong to the
    // same file, the one the text before came from.
    const std::string& file = std::visit(
        [](const auto& e) -> const std::string& { return e.locator.file; }, edits.front().change);
    const auto after = ws.text_of(file);
    if (!after) return;
    (void)view.patch_objects(*before, *after, edits);
}

std::string terrain_title(std::uint8_t code) {
    return std::string(i18n::tr(::studio::paint::terrain_title(code)));
}

// The family number counts only for trees; a thicket has the same label whatever its family.
std::string forest_label(bool thicket, std::uint8_t family) {
    if (thicket) return std::string(i18n::tr("Thicket"));
    return std::string(i18n::tr("Family")) + " " + std::to_string(family);
}

}  // namespace ui::studio::map_tab
