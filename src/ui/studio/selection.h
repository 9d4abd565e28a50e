// The Map workspace's cell selection and held clip: setting, extending,
// inverting and selecting all; copying, cutting and deleting the selected
// region; arming and carrying out a paste; saving the selection as a stamp;
// showing the result in the compiled view at once; and the selection's
// border drawn as marching ants.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "gfx/types.h"
#include "studio/layers.h"
#include "studio/map.h"
#include "studio/region.h"
#include "studio/select.h"
#include "ui/studio/map_tab/canvas.h"

namespace studio {
class Workspace;
}

namespace ui::studio::selection {

namespace map = ::studio::map;
namespace region = ::studio::region;
namespace select = ::studio::select;
using map_tab::Canvas;
using ::studio::Workspace;
using ::studio::layers::Set;
using Messages = std::vector<std::string>;

// Stores the mask (none when it selects no cell) and its outline.
void set_selection(Canvas& canvas, std::optional<select::Mask> mask);
void select_all(Canvas& canvas, const map::MapView& view);
void invert(Canvas& canvas, const map::MapView& view);
// A finished selection gesture's mask for a w × h map.
base::Result<select::Mask, std::string> shape_mask(Workspace& ws, const std::string& map_id,
                                                   std::uint32_t w, std::uint32_t h,
                                                   const map_tab::Shape& shape);
void apply_shape(Canvas& canvas, const select::Mask& mask, std::uint8_t mode);

void copy(Workspace& ws, const map::MapView& view, Canvas& canvas, const Set& layers,
          Messages& messages);
bool cut(Workspace& ws, map::MapView& view, Canvas& canvas, const Set& layers, Messages& messages);
// The selection's "delete": its terrain cleared and its entries removed.
bool delete_cells(Workspace& ws, map::MapView& view, Canvas& canvas, const Set& layers,
                  Messages& messages);
void arm_paste(Canvas& canvas, Messages& messages);
// Pastes the held clip with its top-left cell at (x, y).
bool commit(Workspace& ws, map::MapView& view, Canvas& canvas, const Set& layers, std::int64_t x,
            std::int64_t y, Messages& messages);
void save_stamp(Workspace& ws, const map::MapView& view, Canvas& canvas, const Set& layers,
                std::string_view name, Messages& messages);

// The top-left cell of the mask's bounds; (0, 0) for an empty mask.
map_tab::Cell64 origin_of(const select::Mask& mask);
// Every layer that is pickable takes part; no mask.
region::Target target_of(const Set& layers);
// The layer settings kept for the shown map, else the defaults.
Set set_of(const std::map<std::string, Set, std::less<>>& layer_sets,
           const std::optional<std::string>& shown);
void clear_repaint(Workspace& ws, map::MapView& view, const std::string& map_id,
                   const select::Mask& selection, const region::Target& target);
// The cells' current codes of the terrain document written into the
// compiled view.
void repaint_terrain(Workspace& ws, map::MapView& view, const std::string& map_id,
                     std::span<const map_tab::Cell64> cells);

// What the ants are drawn on: dashed lines in points.
class Lines {
  public:
    virtual ~Lines() = default;
    // Dashes of `dash` points with gaps of `gap`, the pattern moved forward
    // by `offset` points along the line from `a` to `b`.
    virtual void dashed(gfx::Vec2 a, gfx::Vec2 b, float dash, float gap, float offset,
                        std::uint32_t rgb, float width) = 0;
};
// The dashes of such a line as (start, end) pairs, in order from `a`.
std::vector<std::pair<gfx::Vec2, gfx::Vec2>> dashes(gfx::Vec2 a, gfx::Vec2 b, float dash, float gap,
                                                    float offset);
// Dashed lines over a toolkit draw list (an `ImDrawList*`).
class DrawListLines final : public Lines {
  public:
    explicit DrawListLines(void* draw_list) : list_(draw_list) {}
    void dashed(gfx::Vec2 a, gfx::Vec2 b, float dash, float gap, float offset, std::uint32_t rgb,
                float width) override;

  private:
    void* list_;
};

inline constexpr std::uint32_t ANT_LIGHT = 0xF4F4F4;
inline constexpr std::uint32_t ANT_DARK = 0x181818;
// The phase of the ants at `time` seconds: (time × 12) mod 8.
float ant_phase(double time);
void draw_ants(Lines& lines, const canvas::Cam& cam, float pixels_per_point,
               std::span<const select::Edge> outline, double time);

}  // namespace ui::studio::selection
