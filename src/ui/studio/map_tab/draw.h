// The studio's map drawing: the Minimap tab's picture and the Map tab's
// canvas with its ground, entries and tool overlays, painted under the GUI
// once a frame. Beside it its caches: the ground renderer patched while few
// cells change, the sorted list of the entries in view, kept while its key
// holds, and the minimap picture brought up to the compiled terrain cell by
// cell with at most one upload a frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ka/kam.h"
#include "studio/geometry.h"
#include "studio/map.h"
#include "ui/studio/map_tab/canvas.h"

namespace gfx {
class TextureFactory;
}
namespace pack::load {
struct Package;
}
namespace ui::ka_art {
class KaArt;
struct Atlas;
}  // namespace ui::ka_art
namespace ui::terrain {
class TerrainLayer;
}

namespace ui::studio::map_tab {

class MapPainter;

// What the drawing takes of the older game's art; each part may be missing.
class MapArt {
  public:
    virtual ~MapArt() = default;
    // The ground renderer, made on first use; null when none could be.
    virtual terrain::TerrainLayer* ground() = 0;
    virtual std::optional<gfx::Texture> terrain(std::uint8_t code) = 0;
    virtual std::optional<gfx::Texture> figure_sheet(std::string_view name) = 0;
    // The sprite atlas, made on first use; null when none could be.
    virtual const ka_art::Atlas* atlas() = 0;
};

// The parts of an install's art holder.
class KaMapArt final : public MapArt {
  public:
    explicit KaMapArt(const ka_art::KaArt& art) : art_(art) {}
    terrain::TerrainLayer* ground() override;
    std::optional<gfx::Texture> terrain(std::uint8_t code) override;
    std::optional<gfx::Texture> figure_sheet(std::string_view name) override;
    const ka_art::Atlas* atlas() override;

  private:
    const ka_art::KaArt& art_;
};

// The tool state the overlays show, copied before the canvas is painted.
struct Preview {
    std::string army_kind;
    std::string building_kind;
    std::optional<Cell32> hover;
    std::uint32_t brush_size = 1;
    std::uint8_t brush_shape = 0;
    bool paste_armed = false;
    Tool tool = Tool::Select;

    static Preview of(const Canvas& canvas);
};

// What one frame paints with: the painter, the maker of the minimap's
// texture and the time of the frame.
struct DrawPorts {
    MapPainter& painter;
    gfx::TextureFactory& textures;
    Instant now;
};

// The building title of a building type ("Unknown building" past 15), in
// English.
std::string_view building_title(std::uint8_t type);
// The figure sheet of an army's figure kind.
std::string_view figure_sheet_of(std::uint8_t kind);

// Paints the shown map: the ground upkeep and the minimap picture, the
// minimap, then (with a camera and a laid-out canvas) the ground, the
// entries in depth order and the overlays under the canvas's scissor, which
// is off again on return. Nothing without a compiled view. `package` is the
// last successful load, `selection` the studio's pick, `art` none without
// the older game's install.
void draw(Canvas& canvas, const ::studio::map::MapView& view, const pack::load::Package* package,
          const ::studio::map::Selection* selection, MapArt* art, const DrawPorts& ports);

// The overview colour of a terrain code (15 and above alike).
std::array<std::uint8_t, 3> overview_colour(std::uint8_t code);

// The entries whose cell (buildings: footprint) meets the window, objects
// then buildings then armies in scenario order, sorted stably by depth:
// objects y, buildings y + 0.01 (bridges y − 1000), armies y + 0.02.
// Objects are left out far away on maps of 20000 objects or more.
std::vector<DrawEntry> draw_list(const ka::kam::Scenario& scenario,
                                 const ::studio::geometry::CellRect& window, bool far, bool objects,
                                 bool buildings, bool armies);
// The cached list for the key, rebuilt when the key changed.
const std::vector<DrawEntry>& entries_for(Canvas& canvas, const ka::kam::Scenario& scenario,
                                          const DrawKey& key);

// Brings the minimap picture up to the terrain of `revision`: in place when
// its size holds (changed cells only, one upload), else remade; nothing
// when the terrain does not hold w × h codes. True when it uploaded.
bool update_overview(canvas::Overview& overview, std::span<const std::uint8_t> terrain,
                     std::uint32_t w, std::uint32_t h, std::uint64_t revision,
                     gfx::TextureFactory& textures);

}  // namespace ui::studio::map_tab
