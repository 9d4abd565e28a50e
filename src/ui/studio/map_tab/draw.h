// The map drawing's caches: the sorted list of the entries in view, kept
// while its key holds, and the minimap picture brought up to the compiled
// terrain cell by cell with at most one upload a frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "ka/kam.h"
#include "studio/geometry.h"
#include "ui/studio/map_tab/canvas.h"

namespace gfx {
class TextureFactory;
}
namespace ka::install {
struct KaInstall;
}
namespace pack::load {
struct Package;
}

namespace ui::studio::map_tab {

// Draws the shown map under the studio's GUI, where the Map tab laid out
// the canvas this frame (nothing while it was not shown): the studio
// screen calls it after the GUI's layout and before the GUI's draw lists.
void draw(Canvas& canvas, const ::studio::map::MapView& view, const pack::load::Package* package,
          const std::optional<::studio::map::Selection>& selection,
          const ka::install::KaInstall* install);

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
