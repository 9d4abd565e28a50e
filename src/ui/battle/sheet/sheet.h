// The unit sheet: the tall parchment that shows one unit with its figure,
// worn items, name, level, experience, stat lines, the kind's description
// and its traits, the traits scrolling when the content's rule shows them
// all at once. A drawing step of one frame from a record the caller fills;
// it keeps only each sheet's list scroll between frames. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "rules/content/content.h"
#include "runtime/local.h"
#include "ui/battle/sheet/lines.h"
#include "ui/battle/sheet/record.h"
#include "ui/draw/sharp_cell.h"

namespace ui::assets {
class Assets;
}

namespace ui::unit_sheet {

// The trait list's scroll offset in pixels per sheet key; an insertion that
// finds more than TRAIT_SCROLL_KEEP keys empties it first.
inline constexpr std::size_t TRAIT_SCROLL_KEEP = 32;
inline constinit local::Local<sharp::Cell<std::map<std::string, float>>> TRAIT_SCROLL{
    [] { return sharp::Cell<std::map<std::string, float>>{}; }};
// A one-shot offset for the next sheet band (a staged scene sets it).
inline constinit local::Local<std::optional<float>> SCENE_TRAIT_SCROLL{
    [] { return std::optional<float>{}; }};

// The worn cell clicked or dropped on.
struct CellHit {
    std::size_t index = 0;
    gfx::Rect rect;
    bool operator==(const CellHit&) const = default;
};

// Names one sheet on screen: its place, unit, name, abilities and worn cells.
std::string sheet_key(gfx::Rect area, const Sheet& sheet);
// Stores an offset under a key, emptying a full map first.
void store_scroll(const std::string& key, float offset);

// Scrolls a list of rows 14 u high with the wheel (42 u a notch) and its
// bar; the offset after this frame's input, stored under the key.
float scroll_list(const std::string& key, float stored, gfx::Rect box, gfx::Rect bar, float u,
                  std::size_t hidden);

// The text behind the six-space indent wrapped at the width and size; an
// empty text gives one empty row.
std::vector<std::string> list_rows(std::string_view text, float width, float size);

// A figure of flat shapes in the box.
void silhouette(gfx::Rect box);
// "Level", "XP" on one row, then each stat line and each of the sheet's
// own lines, `step` apart.
void stat_block(const Sheet& sheet, const std::vector<StatLine>& lines, float x_left, float x_right,
                float y_level, float y_lines, float body, float bold, float step,
                bool values_follow);
// The six worn cells of `c` pixels in a sheet `width` wide at `area`'s top
// left, `inset` in from its sides and top: two columns of three, in cell
// order (left, left below, right, right below, then the third row).
std::array<gfx::Rect, 6> worn_cells(gfx::Rect area, float width, float inset, float c);
// The worn cells (four, six with `six_cells`) in cell order; `hovered` is
// set to an item under the pointer and never cleared here.
std::optional<CellHit> worn_slots(const assets::Assets& assets, bool six_cells,
                                  const std::array<gfx::Rect, 6>& cells, const Sheet& sheet,
                                  bool interactive, std::optional<std::uint32_t>& hovered);

// The whole sheet in the current face: the parchment in `frame`, the rest
// laid out in `area`. Interactive cells are buttons and drop targets.
std::optional<CellHit> draw_in_face(const assets::Assets& assets,
                                    const rules::content::Content& content, gfx::Rect area,
                                    gfx::Rect frame, const Sheet& sheet, bool interactive,
                                    std::optional<std::uint32_t>& hovered);
// draw_in_face in face 0 with the area as its frame.
std::optional<CellHit> draw(const assets::Assets& assets, const rules::content::Content& content,
                            gfx::Rect area, const Sheet& sheet, bool interactive,
                            std::optional<std::uint32_t>& hovered);

}  // namespace ui::unit_sheet
