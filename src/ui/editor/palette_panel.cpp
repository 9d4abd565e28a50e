/*
 * Draws the editor's palette column and handles its clicks in the same pass, so the result of a
 * click is known as soon as the control is drawn. tool_panel lays out the family buttons, finds
 * the family of the current tool and hands the space below to that family's section. A section
 * writes the user's choice into PaletteState and returns whether anything changed; only then does
 * choose build a new tool from that state and store it in ToolState. The object and building
 * sections share sprite_grid and a single scroll value, which is clamped on each draw.
 */
#include "ui/editor/palette_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "editor/palette.h"
#include "runtime/i18n.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/display.h"
#include "ui/editor/canvas.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/input/touch_probe.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/map/scene/ground_draw.h"
#include "ui/map/scene/objects.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::editor::palette_panel {

namespace {

namespace tool = ::editor::tools::tool;
using ::editor::palette::Palette;

constexpr gfx::Color PANEL{0.1f, 0.095f, 0.09f, 1.0f};
constexpr gfx::Color LABEL{0.65f, 0.62f, 0.55f, 1.0f};
constexpr gfx::Color BRIGHT{0.93f, 0.9f, 0.82f, 1.0f};
constexpr gfx::Color GOLD{0.95f, 0.78f, 0.3f, 1.0f};

// The position is the terrain code: surface_name indexes this array, and the swatches of
// terrain_section use the same numbers. Moving an entry would give a surface the wrong name.
constexpr std::array<std::string_view, 16> SURFACES = {
    "Shallows, fords", "Coastal water", "Deep sea",   "Lava fields",   "Road",
    "Grass lowland",   "Grass plain",   "Dry plain",  "Marsh",         "Impassable swamp",
    "Sand and dunes",  "Clay soil",     "Stony soil", "Scorched land", "Snowy ground",
    "Impassable snow"};

// Must stay in the order of Family, because tool_panel casts the loop index straight to a Family
// and compares it with the current one.
constexpr std::array<std::string_view, 7> BUTTONS = {"Select (V)", "Terrain (T)",  "Objects (O)",
                                                     "Erase (E)",  "Building (B)", "Army (A)",
                                                     "Point (P)"};

// size_buttons divides its width for exactly four entries, so a fifth size would run past the
// right edge.
constexpr std::array<std::uint32_t, 4> SIZES = {1, 3, 5, 9};

// The lower bound of 1 means a small text setting never shrinks the buttons below their base
// height of 26.
float scale() {
    return std::max(display::TEXT_SIZE.load(), 1.0f);
}

float native(float size) {
    return ka_font::native_size(ka_font::FACE.slot(), size);
}

void heading(std::string_view text, float x, float y) {
    widgets::text_exact(i18n::tr(text), x, y, native(17.0f), GOLD);
}

// The wheel over a rectangle, when nothing else holds the pointer.
float wheel_over(gfx::Rect rect) {
    // The wheel is ignored while a popup is open, input is blocked or something is held, so the
    // grid does not scroll beneath them.
    if (!widgets::mouse_in(rect) || widgets::POPUP.slot() || widgets::BLOCKED.slot() ||
        input::HELD.slot()) {
        return 0.0f;
    }
    return input::mouse_wheel().y;
}

// Copies the objects of one class in palette order. Positions in this list are the item indexes
// that objects_section gives to sprite_grid and gets back from a click.
std::vector<::editor::palette::ObjectPicture> sprites_of(const Palette& palette,
                                                         std::uint8_t object_class) {
    std::vector<::editor::palette::ObjectPicture> out;
    for (const auto& o : palette.objects) {
        if (o.object_class == object_class) out.push_back(o);
    }
    return out;
}

// Does for building pictures what sprites_of does for objects: the palette order is kept, and a
// position in the result is a grid index.
std::vector<::editor::palette::BuildingPicture> pictures_of(const Palette& palette,
                                                            std::uint8_t type) {
    std::vector<::editor::palette::BuildingPicture> out;
    for (const auto& b : palette.buildings) {
        if (b.picture_type == type) out.push_back(b);
    }
    return out;
}

}  // namespace

std::string_view surface_name(std::uint8_t code) {
    // The remainder keeps the index inside the array for any code: 17 reads entry 1, "Coastal
    // water".
    return i18n::tr(SURFACES[code % 16]);
}

// Keeps a remembered choice that the palette still has. Otherwise it takes the first entry of the
// same class or type, and failing that the first entry of all. With class 9 and sprite 0
// remembered and only sprite 4 present in class 9, the result is 9 and 4. An empty list leaves its
// half of the state untouched.
void PaletteState::fit(const Palette& palette) {
    if (!palette.objects.empty() && !palette.has_object(object_class, object_sprite)) {
        const auto same = std::find_if(palette.objects.begin(), palette.objects.end(),
                                       [&](const ::editor::palette::ObjectPicture& o) {
                                           return o.object_class == object_class;
                                       });
        // front() is valid here because the outer condition has already ruled out an empty list.
        const auto& pick = same != palette.objects.end() ? *same : palette.objects.front();
        object_class = pick.object_class;
        object_sprite = pick.sprite;
    }
    if (!palette.buildings.empty() && !palette.picture(building_kind, building_variant)) {
        const auto same = std::find_if(palette.buildings.begin(), palette.buildings.end(),
                                       [&](const ::editor::palette::BuildingPicture& b) {
                                           return b.picture_type == building_kind;
                                       });
        const auto& pick = same != palette.buildings.end() ? *same : palette.buildings.front();
        building_kind = pick.picture_type;
        building_variant = pick.variant;
    }
}

::editor::tools::Tool PaletteState::tool(Family family) const {
    using ::editor::command::EraseFilter;
    using ::editor::tools::TerrainMode;
    // Mode and filter numbers without a case of their own fall back to Brush and Everything, so
    // each stored value gives a usable tool.
    switch (family) {
        case Family::Terrain:
            return tool::Terrain{terrain_mode == 1   ? TerrainMode::Fill
                                 : terrain_mode == 2 ? TerrainMode::Rectangle
                                                     : TerrainMode::Brush,
                                 brush, surface};
        case Family::Objects:
            return tool::Objects{object_brush, object_class, object_sprite};
        case Family::Erase:
            return tool::Erase{erase_brush, erase_filter == 1   ? EraseFilter::Massifs
                                            : erase_filter == 2 ? EraseFilter::Vegetation
                                                                : EraseFilter::Everything};
        case Family::Building:
            // The kind is passed for the first two values, and the variant follows.
            return tool::Building{building_kind, building_kind, building_variant};
        case Family::Army:
            return tool::Army{};
        case Family::Point:
            return tool::Point{lantern != 0};
        case Family::Select:
            // Select has no settings; it leaves the switch and gets the Pick tool below.
            break;
    }
    return tool::Pick{};
}

Family family_of(const ::editor::tools::Tool& t) {
    // The numbers are positions of the alternatives in the Tool variant, not Family values:
    // Objects is index 2 here and also 2 in Family, but Terrain is 0 here and 1 there. Reordering
    // the variant would light the wrong button without a compile error, so change both together.
    switch (t.index()) {
        case 0:
            return Family::Terrain;
        case 2:
            return Family::Objects;
        case 3:
            return Family::Erase;
        case 4:
            return Family::Building;
        case 5:
            return Family::Army;
        case 6:
            return Family::Point;
        default:
            return Family::Select;  // Pick and the hero start
    }
}

// Replaces the tool even when the family stays the same, which is how a changed setting reaches
// the map. The drag goes back to Idle so that one begun with the previous tool is not carried on
// with the new one.
void choose(PaletteState& state, ::editor::tools::ToolState& tools, Family family) {
    tools.tool = state.tool(family);
    tools.drag = ::editor::tools::drag::Idle{};
}

// --- Parts --------------------------------------------------------------------------

Clicked size_buttons(float x, float y, float width, std::optional<std::uint32_t> current) {
    // Four buttons with three gaps of 4 between them, hence 12. A width of 200 gives buttons of 47
    // starting at offsets 0, 51, 102 and 153, and the last ends exactly at 200.
    const float w = (width - 12.0f) / 4.0f;
    const float h = 26.0f * scale();
    Clicked out;
    for (std::size_t k = 0; k < SIZES.size(); ++k) {
        const std::string label = std::to_string(SIZES[k]) + "x" + std::to_string(SIZES[k]);
        // An empty current equals none of the sizes, so no button lights; terrain_section uses
        // this for fill and rectangle.
        if (widgets::toggle_button(x + static_cast<float>(k) * (w + 4.0f), y, w, h, label,
                                   current == SIZES[k])) {
            out = {true, SIZES[k]};
        }
    }
    return out;
}

GridClick sprite_grid(gfx::Rect rect, std::size_t count, float cell, std::uint64_t& scroll,
                      std::optional<std::size_t> selected,
                      const std::function<void(std::size_t, gfx::Rect)>& drawer) {
    // The last column needs no gap after it, so 4 is added to the width before dividing. A width
    // of 260 with cells of 62 gives 264 / 66 = 4 columns, where 260 / 66 would give only 3. The
    // minimum of 1 also prevents a division by zero below when the area is narrower than a cell.
    const auto columns =
        static_cast<std::size_t>(std::max(std::floor((rect.w + 4.0f) / (cell + 4.0f)), 1.0f));
    const auto rows =
        static_cast<std::size_t>(std::max(std::floor((rect.h + 4.0f) / (cell + 4.0f)), 1.0f));
    // Rounds up so that a partly filled last row counts: 10 items in 4 columns need 3 rows, and no
    // items need 0.
    const std::size_t needed = (count + columns - 1) / columns;
    const float amount = wheel_over(rect);
    // The offset is unsigned, so going up from 0 has to be stopped here or it would wrap to a huge
    // number. One call moves by one row, whatever the size of the wheel step.
    if (amount > 0.0f) scroll = scroll > 0 ? scroll - 1 : 0;
    if (amount < 0.0f) ++scroll;
    // Limits the step down just made, and also pulls back an offset left over from a longer list
    // or a smaller area. If everything fits, the offset returns to 0.
    scroll = std::min<std::uint64_t>(scroll, needed > rows ? needed - rows : 0);

    GridClick out;
    const std::size_t first = columns * static_cast<std::size_t>(scroll);
    // With 4 columns, 2 rows, an offset of 1 and 10 items, the loop runs from 4 up to min(12, 10),
    // which draws items 4 to 9.
    const std::size_t last = std::min(columns * (rows + static_cast<std::size_t>(scroll)), count);
    for (std::size_t i = first; i < last; ++i) {
        // The place within the visible part sets the position, while the drawer and the click
        // result get the index in the whole list.
        const std::size_t at = i - first;
        const gfx::Rect r{rect.x + static_cast<float>(at % columns) * (cell + 4.0f),
                          rect.y + static_cast<float>(at / columns) * (cell + 4.0f), cell, cell};
        const bool under = widgets::mouse_in(r);
        paint::fill(
            r, under ? gfx::Color{0.3f, 0.26f, 0.2f, 1.0f} : gfx::Color{0.16f, 0.15f, 0.13f, 1.0f});
        // Drawn between the background and the outline, so the selection border stays visible over
        // the picture.
        drawer(i, r);
        if (selected == i) {
            paint::outline(r, 2.5f, GOLD);
        } else {
            paint::outline(r, 1.0f, LABEL);
        }
        if (under && widgets::clicked()) out = {true, i};
    }
    // The numbers count scroll positions, not full screens: 10 rows with 4 visible show 1/7 at the
    // top and 7/7 at the end. The line sits below the rectangle, so the caller must leave room for
    // it.
    if (needed > rows) {
        const std::string text = i18n::fill(i18n::tr("wheel: more ({page}/{pages})"),
                                            {{"page", scroll + 1}, {"pages", needed - rows + 1}});
        widgets::text_exact(text, rect.x, rect.y + rect.h + 14.0f, native(14.0f), LABEL);
    }
    return out;
}

// Returns the height so that a caller can stack the next text below: three lines take 54, and an
// empty text takes 0 and draws nothing.
float note(std::string_view text, float x, float y, float width, gfx::Color colour) {
    if (text.empty()) return 0.0f;
    const std::vector<std::string> lines = widgets::wrap_cached(text, width, 15.0f);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        widgets::text_exact(lines[i], x, y + 16.0f + 18.0f * static_cast<float>(i), native(15.0f),
                            colour);
    }
    return 18.0f * static_cast<float>(lines.size());
}

void draw_item(const ka_art::Atlas& atlas, const ka_art::Slot& s, gfx::Rect cell) {
    // At least 1, so an empty frame size cannot cause a division by zero in the scale.
    const float fw = std::max(s.full_size[0], 1.0f);
    const float fh = std::max(s.full_size[1], 1.0f);
    // Leaves a margin of 2 on each side and keeps the proportions by taking the smallest factor. A
    // frame of 40 by 116 in a cell of 62 gives min(1.45, 0.5, 1.5) = 0.5.
    const float k = std::min({(cell.w - 4.0f) / fw, (cell.h - 4.0f) / fh, 1.5f});
    // The full frame is what gets centred, and the stored piece is then shifted by its scaled
    // offset. Centring the piece itself would lose its place within the frame.
    paint::image(
        atlas.texture, {s.src[0], s.src[1], s.src[2], s.src[3]},
        {cell.x + (cell.w - fw * k) / 2.0f + s.offset[0] * k,
         cell.y + (cell.h - fh * k) / 2.0f + s.offset[1] * k, s.size[0] * k, s.size[1] * k},
        {1, 1, 1, 1});
}

// --- The panel ------------------------------------------------------------------------

namespace {

// Measurements shared by the sections, filled in by tool_panel: left edge, usable width, button
// height, top of the section and bottom of the panel.
struct Layout {
    float x0 = 0;
    float v = 0;
    float h = 0;
    float m = 0;
    float bottom = 0;
};

// Draws the surface swatches, the brush sizes and the two area modes. The art may be null, in
// which case the swatches are plain colours.
bool terrain_section(PaletteState& st, const ka_art::KaArt* art, const Layout& l) {
    bool changed = false;
    heading("Surface", l.x0, l.m + 14.0f);
    const float q = (l.v - 12.0f) / 4.0f;
    for (std::uint8_t k = 0; k < 16; ++k) {
        // Four per row with a row step of 40: code 6 lands in column 2 of row 1, counting from 0.
        const gfx::Rect r{l.x0 + static_cast<float>(k % 4) * (q + 4.0f),
                          l.m + 22.0f + static_cast<float>(k / 4) * 40.0f, q, 36.0f};
        const std::optional<gfx::Texture> picture =
            art != nullptr ? art->terrain(k) : std::optional<gfx::Texture>{};
        // A missing or zero-sized texture falls back to the canvas colour for that code, so the
        // swatch can still be seen and clicked.
        if (picture && picture->width() > 0 && picture->height() > 0) {
            world_view::draw_wrapped(*picture, r, 0.0f, 0.0f, q, 36.0f);
        } else {
            paint::fill(r, canvas::terrain_colour(k));
        }
        // Named in the layout records by their order: the swatches show no text.
        touch_probe::record("surface", r, st.surface == k ? 1 : 0);
        const bool under = widgets::mouse_in(r);
        if (st.surface == k) {
            paint::outline(r, 3.0f, GOLD);
        } else {
            paint::outline(r, 1.0f, under ? BRIGHT : LABEL);
        }
        if (under && widgets::clicked()) {
            st.surface = k;
            changed = true;
        }
    }
    // The four swatch rows take 160, and the rest is spacing before the name.
    const float name_y = l.m + 22.0f + 162.0f + 14.0f;
    widgets::text_fit(surface_name(st.surface), l.x0, name_y, l.v, 17.0f, BRIGHT);
    const float brush_y = name_y + 26.0f;
    heading("Brush", l.x0, brush_y);
    const float sizes_y = brush_y + 22.0f - 14.0f;
    const Clicked size = size_buttons(
        l.x0, sizes_y, l.v, st.terrain_mode == 0 ? std::optional(st.brush) : std::nullopt);
    // Picking a size also leaves fill or rectangle mode, since a size has meaning only for the
    // brush. The size itself is kept while another mode is active, so it is still there on return.
    if (size.clicked) {
        st.terrain_mode = 0;
        st.brush = size.value;
        changed = true;
    }
    const float ty = sizes_y + l.h + 4.0f;
    const float half = (l.v - 4.0f) / 2.0f;
    if (widgets::toggle_button(l.x0, ty, half, l.h, i18n::tr("Flood fill"), st.terrain_mode == 1)) {
        st.terrain_mode = 1;
        changed = true;
    }
    if (widgets::toggle_button(l.x0 + half + 4.0f, ty, half, l.h, i18n::tr("Rectangle"),
                               st.terrain_mode == 2)) {
        st.terrain_mode = 2;
        changed = true;
    }
    return changed;
}

bool objects_section(PaletteState& st, const Palette& palette, const ka_art::Atlas* atlas,
                     const Layout& l) {
    bool changed = false;
    std::vector<widgets::PopupItem> classes;
    for (const std::uint8_t c : palette.classes()) {
        classes.push_back({c, ::editor::palette::object_class_label(c)});
    }
    const widgets::Choice c =
        widgets::dropdown("palette:class", l.x0, l.m, l.v, st.object_class, classes);
    // The range check comes before the narrowing cast; a value outside 0 to 255 would otherwise
    // turn into some other class.
    if (c.changed && c.value >= 0 && c.value <= 255) {
        st.object_class = static_cast<std::uint8_t>(c.value);
        // The offset belonged to the previous class's list, so the new one starts at its top row.
        st.scroll = 0;
        const auto sprites = sprites_of(palette, st.object_class);
        // Sprite numbers belong to a class, so the first one of the new class replaces the old. If
        // the class has no sprites, the old number stays.
        if (!sprites.empty()) st.object_sprite = sprites.front().sprite;
        changed = true;
    }
    widgets::text_fit(i18n::tr("Brush"), l.x0, l.m + 30.0f + 14.0f, 56.0f, 16.0f, LABEL);
    const Clicked size = size_buttons(l.x0 + 60.0f, l.m + 30.0f, l.v - 60.0f, st.object_brush);
    if (size.clicked) {
        st.object_brush = size.value;
        changed = true;
    }
    // Read again after the dropdown, so a class chosen in this call is already the one shown in
    // the grid.
    const auto sprites = sprites_of(palette, st.object_class);
    const float gy = l.m + 30.0f + l.h + 4.0f + 2.0f;
    std::optional<std::size_t> selected;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        if (sprites[i].sprite == st.object_sprite) {
            selected = i;
            break;
        }
    }
    // The 40 kept free at the bottom holds two lines: the scroll hint 26 above the panel's bottom
    // edge and the caption 10 above it.
    const GridClick click = sprite_grid(
        {l.x0, gy, l.v, l.bottom - gy - 40.0f}, sprites.size(), 62.0f, st.scroll, selected,
        [&](std::size_t i, gfx::Rect cell) {
            const auto& o = sprites[i];
            // Object pictures have 0 as the first part of their atlas key, and building pictures
            // have 1. Without an atlas or an entry in it, the cell shows the sprite number
            // instead.
            const ka_art::Slot* slot =
                atlas != nullptr ? atlas->rects.get(ka_art::Triple{0, o.object_class, o.sprite})
                                 : nullptr;
            if (slot != nullptr) {
                draw_item(*atlas, *slot, cell);
            } else {
                widgets::text_centered(std::to_string(o.sprite), cell.x + cell.w / 2.0f,
                                       cell.y + cell.h / 2.0f + 6.0f, 16.0f, BRIGHT);
            }
        });
    if (click.clicked) {
        // The index is valid because the grid was drawn from this same list.
        st.object_sprite = sprites[click.index].sprite;
        changed = true;
    }
    const std::string caption = ::editor::palette::object_class_label(st.object_class) + " " +
                                std::to_string(st.object_sprite);
    widgets::text_exact(caption, l.x0, l.bottom - 10.0f, native(16.0f), BRIGHT);
    return changed;
}

bool erase_section(PaletteState& st, const Layout& l) {
    bool changed = false;
    heading("Brush", l.x0, l.m + 14.0f);
    const Clicked size = size_buttons(l.x0, l.m + 22.0f, l.v, st.erase_brush);
    if (size.clicked) {
        st.erase_brush = size.value;
        changed = true;
    }
    const float m2 = l.m + 22.0f + l.h + 8.0f;
    heading("Erase", l.x0, m2 + 14.0f);
    static constexpr std::array<std::string_view, 3> FILTERS = {
        "Everything", "Hills, mountains, stones", "Trees and thickets"};
    // The loop index is stored as the filter, so FILTERS must keep the order that
    // PaletteState::tool reads: 0 everything, 1 massifs, 2 vegetation.
    for (std::uint8_t k = 0; k < 3; ++k) {
        if (widgets::toggle_button(l.x0, m2 + 22.0f + static_cast<float>(k) * (l.h + 4.0f), l.v,
                                   l.h, i18n::tr(FILTERS[k]), st.erase_filter == k)) {
            st.erase_filter = k;
            changed = true;
        }
    }
    note(i18n::tr("Buildings, armies and points: select them and press Delete."), l.x0,
         m2 + 22.0f + 3.0f * (l.h + 4.0f), l.v, LABEL);
    return changed;
}

bool building_section(PaletteState& st, const Palette& palette, const ka_art::Atlas* atlas,
                      const Layout& l) {
    bool changed = false;
    std::vector<widgets::PopupItem> types;
    for (const auto& b : palette.buildings) {
        // Compares only with the last type added, so it relies on buildings of one type standing
        // together in the palette. Types 3, 3, 5 give two entries, but 3, 5, 3 would give three.
        if (types.empty() || types.back().key != b.picture_type) {
            types.push_back({b.picture_type,
                             std::string(::editor::palette::building_type_label(b.picture_type))});
        }
    }
    const widgets::Choice c =
        widgets::dropdown("palette:kind", l.x0, l.m, l.v, st.building_kind, types);
    if (c.changed && c.value >= 0 && c.value <= 255) {
        st.building_kind = static_cast<std::uint8_t>(c.value);
        const auto pictures = pictures_of(palette, st.building_kind);
        // A variant belongs to its type, so it is reset to the first one available, or to 0 when
        // the type has no pictures.
        st.building_variant = pictures.empty() ? 0 : pictures.front().variant;
        st.scroll = 0;
        changed = true;
    }
    const auto pictures = pictures_of(palette, st.building_kind);
    std::optional<std::size_t> selected;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].variant == st.building_variant) {
            selected = i;
            break;
        }
    }
    const float gy = l.m + 32.0f;
    // Uses the same scroll value as the object grid. After a switch of family the offset may be
    // too large for this list, and sprite_grid clamps it.
    const GridClick click = sprite_grid(
        {l.x0, gy, l.v, l.bottom - gy - 40.0f}, pictures.size(), 84.0f, st.scroll, selected,
        [&](std::size_t i, gfx::Rect cell) {
            const auto& p = pictures[i];
            const ka_art::Slot* slot =
                atlas != nullptr ? atlas->rects.get(ka_art::Triple{1, p.picture_type, p.variant})
                                 : nullptr;
            // Without a picture the cell still shows the building's size, which is drawn last so
            // that it lies over the picture.
            if (slot != nullptr) draw_item(*atlas, *slot, cell);
            widgets::text_exact(std::to_string(p.width) + "x" + std::to_string(p.height),
                                cell.x + 3.0f, cell.y + cell.h - 4.0f, native(14.0f), BRIGHT);
        });
    if (click.clicked) {
        st.building_variant = pictures[click.index].variant;
        changed = true;
    }
    widgets::text_fit(i18n::tr("Click: the cell is the bottom-right corner."), l.x0,
                      l.bottom - 10.0f, l.v, 14.0f, LABEL);
    return changed;
}

bool point_section(PaletteState& st, const Layout& l) {
    bool changed = false;
    // Both buttons show one flag, so exactly one of them is lit; any value other than 0 counts as
    // a lantern.
    if (widgets::toggle_button(l.x0, l.m, l.v, l.h, i18n::tr("Lantern (reveals an area)"),
                               st.lantern != 0)) {
        st.lantern = 1;
        changed = true;
    }
    if (widgets::toggle_button(l.x0, l.m + l.h + 4.0f, l.v, l.h, i18n::tr("Event point"),
                               st.lantern == 0)) {
        st.lantern = 0;
        changed = true;
    }
    note(i18n::tr("Click the map to place one."), l.x0, l.m + 2.0f * (l.h + 4.0f) + 4.0f, l.v,
         LABEL);
    return changed;
}

}  // namespace

void tool_panel(PaletteState& st, ::editor::tools::ToolState& tools, const Palette& palette,
                const ka_art::KaArt* art, gfx::Rect rect) {
    const float s = scale();
    Layout l;
    l.x0 = rect.x + 8.0f;
    l.v = rect.w - 16.0f;
    l.h = 26.0f * s;
    l.bottom = rect.y + rect.h;
    paint::fill(rect, PANEL);

    // Read before the buttons, so the highlight stays on one button for the whole loop even if a
    // click replaces the tool midway.
    const Family current = family_of(tools.tool);
    const float half = (l.v - 4.0f) / 2.0f;
    // Two columns, so the seven buttons fill four rows and the last one stands alone.
    for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
        if (widgets::toggle_button(l.x0 + static_cast<float>(i % 2) * (half + 4.0f),
                                   rect.y + 6.0f + static_cast<float>(i / 2) * (l.h + 4.0f), half,
                                   l.h, i18n::tr(BUTTONS[i]),
                                   static_cast<std::size_t>(current) == i)) {
            choose(st, tools, static_cast<Family>(i));
        }
    }
    // Four button rows plus 6 above and 6 below: with a button height of 26 the line lies 132
    // below the top of the panel.
    const float y1 = rect.y + 12.0f + 4.0f * (l.h + 4.0f);
    paint::line(l.x0, y1, l.x0 + l.v, y1, 1.0f, LABEL);
    l.m = y1 + 8.0f;

    // Read again after the buttons, so a family clicked just now shows its section in this same
    // call.
    const Family family = family_of(tools.tool);
    const ka_art::Atlas* atlas = world_view::atlas_of(art);
    bool changed = false;
    // Must come before the switch, because family_of reports the hero start as Select and its
    // notes would appear instead. The early return leaves the tool as it is. The class number is
    // capped at 2 to stay inside CLASSES.
    if (const auto* start = std::get_if<tool::HeroStart>(&tools.tool)) {
        static constexpr std::array<std::string_view, 3> CLASSES = {"Knight", "Archmage", "Ranger"};
        note(i18n::fill(
                 i18n::tr("Click the start cell of the {class}."),
                 {{"class", i18n::tr(CLASSES[std::min<std::uint8_t>(start->hero_class, 2)])}}),
             l.x0, l.m, l.v, GOLD);
        return;
    }
    switch (family) {
        case Family::Select: {
            // The height returned by the first note places the second one, however many lines the
            // translation wraps to.
            const float used = note(
                i18n::tr("Click a building, army or point to edit it; drag to move it. Delete: "
                         "remove it."),
                l.x0, l.m, l.v, LABEL);
            note(i18n::tr("Wheel: zoom. Right or middle drag, or arrow keys: move the view. G "
                          "grid, H hill cover, R patrols, Home: whole map."),
                 l.x0, l.m + used + 18.0f, l.v, LABEL);
            break;
        }
        case Family::Terrain:
            changed = terrain_section(st, art, l);
            break;
        case Family::Objects:
            changed = objects_section(st, palette, atlas, l);
            break;
        case Family::Erase:
            changed = erase_section(st, l);
            break;
        case Family::Building:
            changed = building_section(st, palette, atlas, l);
            break;
        case Family::Army:
            note(i18n::tr("Click the map to place an army; set it up in its panel."), l.x0, l.m,
                 l.v, LABEL);
            break;
        case Family::Point:
            changed = point_section(st, l);
            break;
    }
    // Runs only after a change. Calling choose on every draw would reset the drag each time, and
    // no drag on the map could last beyond one draw.
    if (changed) choose(st, tools, family);
}

}  // namespace ui::editor::palette_panel
