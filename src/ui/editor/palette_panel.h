// The editor's palette column under the minimap: seven tool buttons, then
// the settings of the current tool's family (surfaces and terrain tools,
// object class and sprites, the erase filter, building types and pictures,
// lantern or event point) and short usage notes. Every choice is kept per
// family in `PaletteState`, so a family comes back as it was left. UI thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "editor/tools.h"
#include "gfx/types.h"

namespace editor::palette {
struct Palette;
}
namespace ui::ka_art {
class KaArt;
struct Atlas;
struct Slot;
}  // namespace ui::ka_art

namespace ui::editor::palette_panel {

// The tool families in the order of their buttons.
enum class Family : std::uint8_t { Select, Terrain, Objects, Erase, Building, Army, Point };

struct PaletteState {
    std::uint32_t terrain_mode = 0;  // 0 brush, 1 fill, 2 rectangle
    std::uint32_t brush = 3;
    std::uint64_t scroll = 0;  // the sprite grid's first row shown
    std::uint32_t object_brush = 1;
    std::uint32_t erase_brush = 1;
    std::uint8_t lantern = 1;
    std::uint8_t erase_filter = 0;
    std::uint8_t surface = 6;
    std::uint8_t object_class = 9;
    std::uint8_t object_sprite = 0;
    std::uint8_t building_kind = 3;
    std::uint8_t building_variant = 0;

    // Makes the remembered object and building exist in the palette.
    void fit(const ::editor::palette::Palette& palette);
    // The family's tool with the remembered settings.
    ::editor::tools::Tool tool(Family family) const;
};

// The family whose button lights for a tool (the hero start lights Select).
Family family_of(const ::editor::tools::Tool& tool);
// Writes the family's tool and leaves any drag.
void choose(PaletteState& state, ::editor::tools::ToolState& tools, Family family);

// The panel in `rect`: draws it and takes its clicks.
void tool_panel(PaletteState& state, ::editor::tools::ToolState& tools,
                const ::editor::palette::Palette& palette, const ka_art::KaArt* art,
                gfx::Rect rect);

// The surface names of terrain codes 0 to 15 (a higher code reads mod 16).
std::string_view surface_name(std::uint8_t code);

struct Clicked {
    bool clicked = false;
    std::uint32_t value = 0;
    bool operator==(const Clicked&) const = default;
};
// The brush sizes 1, 3, 5 and 9 in a row; `current` lights one.
Clicked size_buttons(float x, float y, float width, std::optional<std::uint32_t> current);

// A scrolling grid of square cells: each drawn by `drawer` (item, cell);
// the clicked item's index.
struct GridClick {
    bool clicked = false;
    std::size_t index = 0;
};
GridClick sprite_grid(gfx::Rect rect, std::size_t count, float cell, std::uint64_t& scroll,
                      std::optional<std::size_t> selected,
                      const std::function<void(std::size_t, gfx::Rect)>& drawer);

// A wrapped paragraph at size 15; the height it took.
float note(std::string_view text, float x, float y, float width, gfx::Color colour);

// An atlas picture centred in the cell, its frame enlarged at most 1.5 times.
void draw_item(const ka_art::Atlas& atlas, const ka_art::Slot& slot, gfx::Rect cell);

}  // namespace ui::editor::palette_panel
