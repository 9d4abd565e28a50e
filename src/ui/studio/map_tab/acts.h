// The finished acts of the map tools and how they are carried out: each
// checked, turned into map-file edits and terrain changes by the brush
// engine or the selection commands, applied as one undo step and shown in
// the compiled view at once. Also the fill region, the deferred object
// patch of a moved entry and the hover tip of problems on the map.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "studio/edit.h"
#include "studio/layers.h"
#include "studio/map.h"
#include "studio/select.h"
#include "ui/studio/map_tab/canvas.h"
#include "ui/studio/viewer.h"

namespace studio {
class Workspace;
struct CellCode;
}  // namespace studio

namespace ui::studio::map_tab {

struct Act {
    struct Hill {
        Cell64 cell;
        std::uint32_t size = 1;
        bool operator==(const Hill&) const = default;
    };
    struct Forest {
        std::vector<Cell64> cells;
        bool operator==(const Forest&) const = default;
    };
    struct Erase {
        std::vector<Cell64> cells;
        bool operator==(const Erase&) const = default;
    };
    struct DeleteBuilding {
        Cell64 cell;
        bool operator==(const DeleteBuilding&) const = default;
    };
    struct Fill {
        Cell64 cell;
        bool operator==(const Fill&) const = default;
    };
    struct Select {
        Shape shape;
        std::uint8_t mode = 0;
        bool operator==(const Select&) const = default;
    };
    struct Deselect {
        bool operator==(const Deselect&) const = default;
    };
    struct BurnAll {
        bool operator==(const BurnAll&) const = default;
    };
    struct Paste {
        Cell64 cell;
        bool operator==(const Paste&) const = default;
    };
    std::variant<Hill, Forest, Erase, DeleteBuilding, Fill, Select, Deselect, BurnAll, Paste> value;
    bool operator==(const Act&) const = default;
};

// (text before, text after, edits) waiting for `MapView::patch_objects`.
struct Deferred {
    std::string before;
    std::string after;
    std::vector<::studio::edit::Edit> edits;
};

// "maps/<id>/map.toml".
std::string map_file_of(const std::string& map_id);
// The translated text appended to the viewer's messages.
void tell(Viewer& viewer, std::string_view english);

// Carries out the act on the shown map; nothing without a compiled view.
void run(Viewer& viewer, Act act);
// The edits and cell changes as one undo step, then the compiled view
// patched: terrain at once within the compiled map, objects from the text.
void commit(Viewer& viewer, const std::string& label, const std::string& map_id,
            std::vector<::studio::edit::Edit> edits, std::vector<::studio::CellCode> cells);
// The shown map's layer settings, else the defaults.
::studio::layers::Set layer_set(const ::studio::map::MapView& view, const Canvas& canvas);

// The cells a fill at (x, y) with `code` takes: connected cells of the
// clicked cell's code, inside the mask when there is one; none when the
// cell is off the map, already holds `code` or the codes do not match the
// size.
std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> fill_region(
    std::span<const std::uint8_t> codes, std::uint32_t width, std::uint32_t height, std::uint32_t x,
    std::uint32_t y, std::uint8_t code, const ::studio::select::Mask* mask);

// Applies one entry edit at once, queueing its view patch when the file's
// text was read before and after.
std::optional<std::string> apply_deferred(::studio::Workspace& ws, std::vector<Deferred>& deferred,
                                          ::studio::edit::Edit edit);

// The problems of the entry on the cell and, with `show_reach`, the sites
// the hero cannot reach that hold it, one a line; none without a line.
std::optional<std::string> tip_of(std::span<const ::studio::map::Mark> marks, bool show_reach,
                                  std::span<const ::studio::build::Site> sites,
                                  const ::studio::build::Compiled& compiled,
                                  const pack::map::MapFile& map, std::int32_t x, std::int32_t y);

}  // namespace ui::studio::map_tab
