// The model side of the Map workspace: which map is shown and its last
// compiled form, what can be picked on a map and how a pick ties to its
// entry in map.toml, an entry's cell and footprint, and the problem marks
// laid over the map.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "pack/diag/diag.h"
#include "pack/map/map.h"
#include "studio/build.h"
#include "studio/edit.h"
#include "studio/geometry.h"

namespace pack::load {
struct Package;
}

namespace studio {
class Workspace;
}

namespace studio::map {

// What is picked on the map.
struct Hero {
    bool operator==(const Hero&) const = default;
};
struct Building {
    std::string id;
    bool operator==(const Building&) const = default;
};
struct Army {
    std::string id;
    bool operator==(const Army&) const = default;
};
struct Point {
    std::size_t index = 0;
    bool operator==(const Point&) const = default;
};
struct Object {
    std::size_t index = 0;
    bool operator==(const Object&) const = default;
};
using Selection = std::variant<Hero, Building, Army, Point, Object>;

// One problem mark on the map canvas.
struct Mark {
    Selection target;
    std::string message;
    bool warning = false;
    bool operator==(const Mark&) const = default;
};

// The id of the map a package path lies under ("maps/<id>/…").
std::optional<std::string_view> map_of_file(std::string_view path);
// The package's map ids in byte order.
std::vector<std::string> map_ids(const pack::load::Package& package);
// The map of the file being edited when the package has it, else the first.
std::optional<std::string> choose_map(const pack::load::Package& package, std::string_view path);

std::optional<edit::Locator> locator_of(const std::string& file, const pack::map::MapFile& map,
                                        const Selection& pick);
// As `locator_of`, checked against the file's current entry spans: a
// building or army only while an entry of its kind has its id, a point or
// object only while the file holds as many of its kind as `map`.
std::optional<edit::Locator> locator_now(const Workspace& ws, const std::string& file,
                                         const pack::map::MapFile& map, const Selection& pick);
std::optional<Selection> selection_of(const edit::Locator& locator);
// Whether the picked entry stands among a map file's entry spans: the hero
// always, a building or army by its id, a point or object while its index
// is within the entries of its kind.
bool in_spans(const std::vector<edit::Span>& spans, const Selection& pick);
std::optional<pack::map::Cell> cell_of(const pack::map::MapFile& map, const Selection& pick);
std::optional<std::pair<float, float>> centre_of(const pack::map::MapFile& map,
                                                 const Selection& pick);

// The rows of a building's footprint, top first, each one CellRect.
std::vector<geometry::CellRect> footprint_rects(std::int32_t x, std::int32_t y, std::int32_t w,
                                                std::int32_t h);
// Every footprint cell of every building, building by building in scenario
// order, each building's rows top first.
std::vector<std::pair<std::int32_t, std::int32_t>> footprint_cells_of(
    const ka::kam::Scenario& scenario);

// The entry under a cell: an army on it, else a building covering it, else
// the hero on it. An army or building whose number has no id stops the
// search with none. Points and objects are never hit.
std::optional<Selection> hit(const build::Compiled& compiled, const pack::map::MapFile& map,
                             std::int32_t x, std::int32_t y);
// The rectangles drawn around a pick; empty when it is not found.
std::vector<geometry::CellRect> outline_of(const build::Compiled& compiled,
                                           const pack::map::MapFile& map, const Selection& pick);

// The picks a diagnostic points at on the map file.
std::vector<Selection> targets(const pack::diag::Diagnostic& d, const std::string& file,
                               std::string_view text, std::span<const edit::Span> spans);
std::vector<Mark> marks(const std::string& file, std::string_view text,
                        std::span<const edit::Span> spans,
                        std::span<const pack::diag::Diagnostic> diagnostics);

// The shown map and the last good compile of it.
struct View {
    std::string map;
    build::Compiled compiled;
    std::pair<std::uint64_t, std::uint64_t> revision{0, 0};
};

// One cell's new terrain code.
struct TerrainCell {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::uint8_t code = 0;
    bool operator==(const TerrainCell&) const = default;
};

class MapView {
  public:
    // True when the shown map changed.
    bool show(const std::string& map);
    const std::optional<std::string>& shown() const { return shown_; }
    // Writes terrain codes into the compiled view at once, for cells inside
    // the compiled map (x below its width and y below its height), raising
    // only the first revision counter; false, changing nothing, when no view
    // is shown or no cell lies inside.
    bool patch_terrain(std::span<const TerrainCell> cells);
    // The compiled view when it belongs to the shown map.
    const View* current() const;
    // Takes in a compile of `map`: the compiler's problems when it refused
    // (the old view stays), else none; a compile of another map is dropped.
    std::vector<pack::diag::Diagnostic> install(const std::string& map,
                                                build::CompileResult result);
    // Applies object edits of the shown map's map.toml to its compiled view,
    // made from `before`, without a rebuild; false, changing nothing, when
    // the view was made from another text or an edit cannot be applied.
    bool patch_objects(std::string_view before, std::string_view after,
                       std::span<const edit::Edit> edits);

  private:
    std::optional<std::string> shown_;
    std::optional<View> view_;
    std::pair<std::uint64_t, std::uint64_t> counters_{0, 0};
};

}  // namespace studio::map

namespace studio::objects {

// Object edits (adds, deletes and moves of `[[object]]` tables of `file`)
// applied to a compiled map's object list and the file's object order; both
// stay as they were unless every edit applies. A sorted list stays sorted by
// (y, x), and a move onto an occupied cell of it fails.
bool apply(std::vector<ka::kam::Object>& objects, pack::compile::ObjectOrder& order,
           std::string_view file, std::span<const edit::Edit> edits);

}  // namespace studio::objects
