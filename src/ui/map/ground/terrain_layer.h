// The terrain layer: the ground renderer of the world map, the map editor
// and the studio's map tab. It owns every texture and material the terrain
// shader reads (the atlas of the sixteen surfaces, the water frames, the
// noise table, the snow share of each code) and, for the last map drawn, the
// seven map textures made from its cell bytes. It draws the ground quad of a
// view in one of five passes and keeps the screen-sized ground cache the
// world map redraws only water and border fog over. UI thread only.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "gfx/material.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "ka/gfx.h"
#include "rules/map/flow.h"
#include "ui/draw/sharp_cell.h"
#include "ui/map/ground/cell_texels.h"
#include "ui/map/ground/natural.h"
#include "ui/map/ground/shader.h"
#include "ui/map/sky/weather_masks.h"

namespace gfx {
class TextureFactory;
}
namespace ui::ka_art {
class KaArt;
}

namespace ui::terrain {

// The codes' fallback colours (r | g << 8 | b << 16 | a << 24, alpha 255)
// and snow shares, by code.
extern const std::array<std::uint32_t, 16> FALLBACK_COLOURS;
extern const std::array<std::uint8_t, 16> SNOW_BY_CODE;

// What a map brings besides its cells: its flow field (one vector a cell,
// or empty) and the world view's map key (none in the editors).
struct MapExtras {
    std::span<const rules::flow::Dir> flow;
    std::optional<std::uint64_t> key;
};

// The seven textures of one map; copies share them.
struct MapTextures {
    gfx::Texture cells;
    gfx::Texture neighbours;
    gfx::Texture flow;
    gfx::Texture bank;
    gfx::Texture paths;
    gfx::Texture weather;
    gfx::Texture lowland;
    std::uint64_t weather_seed = 0;
    weather::MaskBoxes boxes;
    bool path_bake = false;
};

// What the weather takes of a map's textures.
struct WeatherMasks {
    gfx::Texture weather;
    gfx::Texture lowland;
    std::uint64_t seed = 0;
    weather::MaskBoxes boxes;
};

// The cached entry of the last map.
struct CellTextures {
    std::optional<std::uint64_t> key;
    std::vector<std::uint8_t> cells;     // empty with a key
    std::vector<rules::flow::Dir> flow;  // empty with a key
    MapTextures textures;
    std::size_t flow_len = 0;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    bool holiday = false;
};

enum class TerrainPass : std::uint8_t {
    Full = 0,
    Ground = 1,
    Cached = 2,
    Overlay = 3,
    WaterPicture = 4
};

// What the ground cache's picture was drawn with.
struct GroundLook {
    bool cheap = false;
    NatTune tune;
    NatBlocks blocks;
    bool holiday = false;
    bool holiday_cheap = false;
    bool operator==(const GroundLook&) const = default;
};

using Scroll = std::array<std::int32_t, 2>;

// A screen rectangle in pixels.
struct Strip {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    bool operator==(const Strip&) const = default;
};

enum class PlanKind : std::uint8_t { Scroll, Moving, Fill, Refresh, Copy };

// The ground cache's state between frames.
struct GroundCache {
    std::array<std::optional<gfx::RenderTarget>, 2> targets;
    std::uint32_t w = 0;  // the pair's size; 0 without a pair
    std::uint32_t h = 0;
    std::uint32_t current = 0;
    bool valid = false;
    std::uint64_t key = 0;
    Scroll scroll{};
    std::optional<std::uint32_t> baked;  // the water frame baked into the picture
    bool seen = false;                   // a previous frame exists
    std::uint64_t prev_key = 0;
    std::optional<Scroll> prev_scroll;
    gfx::Vec2 shift{};  // screen pixels, set by the world view
    std::optional<GroundLook> look;
};

// One frame's answer of the planner: what to do and with which of the pair.
struct PlanStep {
    PlanKind kind = PlanKind::Moving;
    std::array<std::int32_t, 2> shift{};         // Scroll: the copy offset
    std::array<std::optional<Strip>, 4> strips;  // left, right, top, bottom
    bool refresh = false;                        // Scroll: redraw the water too
    bool new_pair = false;                       // the pair is to be (re)made at W x H
    bool look_changed = false;                   // drop both water pictures
};

// The planner of `ground_target` without the targets: steps 1 to 7 on the
// state for a W x H screen; none past 1 to 8192 pixels either way.
std::optional<PlanStep> plan_ground(GroundCache& cache, std::int32_t width, std::int32_t height,
                                    const GroundLook& look, std::uint64_t view_key,
                                    std::optional<Scroll> scroll, bool water_baked,
                                    std::uint32_t water_frame);

// `ground_target`'s answer.
struct GroundPlan {
    PlanKind kind = PlanKind::Moving;
    gfx::RenderTarget target;
    gfx::RenderTarget old;  // Scroll only
    std::array<std::int32_t, 2> shift{};
    std::array<std::optional<Strip>, 4> strips;
    bool refresh = false;
};

// Counted whenever `ground_target` answers Fill, Moving or Scroll.
extern std::atomic<std::uint64_t> GROUND_FILLS;
extern std::atomic<std::uint64_t> GROUND_MOVING;
extern std::atomic<std::uint64_t> GROUND_SCROLLS;

// The animation clock's value for `ms` of map animation time (the `Clock`
// uniform): whole periods are taken off in integers first, so the water
// never steps coarser than the float allows below one period.
float clock_value(std::int64_t ms, bool holiday);

// The water pictures' state.
struct WaterPictures {
    std::array<std::optional<gfx::RenderTarget>, 2> targets;
    std::uint32_t current = 0;
    std::array<std::uint32_t, 2> size{};
    std::uint64_t key = 0;
    double t_prev = 0.0;
    double t_cur = 0.0;
    double now = 0.0;
    std::uint32_t skipped = 0;
    float scale = 1.0f;
    bool has_picture = false;
    bool crossfade = false;
    bool on = false;
};

// One variant: its key, material (none when it failed) and last frame.
struct Variant {
    std::uint16_t key = 0;
    std::optional<gfx::Material> material;
    std::uint64_t frame = 0;
};

// The variants held at most.
inline constexpr std::size_t VARIANTS = 6;

// The shaders the layer compiles; the real ones by default.
struct Shaders {
    std::function<MaterialResult(std::uint16_t)> variant = make_variant;
    std::function<MaterialResult()> old = make_old;
    std::function<MaterialResult()> ground_copy = make_ground_copy;
    std::function<MaterialResult()> crossfade = make_crossfade;
};

// What a layer is made with.
struct LayerPorts {
    gfx::TextureFactory* textures = nullptr;  // required
    std::int64_t limit = 16384;               // the largest texture side
    Shaders shaders;
    std::optional<Options> options;  // none: the process's
};

using Surfaces = std::array<std::optional<ka::gfx::Image>, 16>;

// The screen quad and the map rectangle under it.
struct DrawView {
    gfx::Rect dest;                   // pixels
    std::array<float, 4> view{};      // x0, y0, x1, y1 in cells
    gfx::Vec2 cell_px{32.0f, 32.0f};  // land-texture pixels a cell
    bool animated = false;
    std::int64_t time_ms = 0;
    bool edge = false;
};

class TerrainLayer {
  public:
    // None when no surface is present or the shader in use does not compile.
    static std::unique_ptr<TerrainLayer> make(LayerPorts ports, const Surfaces& surfaces,
                                              const std::array<std::uint32_t, 16>& fallback,
                                              std::span<const ka::gfx::Image> water_frames);

    // Brings the cell cache up to date for this map and answers a copy of
    // its textures; none when the bytes are not w x h or a texture of the
    // map would pass the GPU's limit.
    std::optional<MapTextures> cells(std::span<const std::uint8_t> cells, std::uint32_t w,
                                     std::uint32_t h, const MapExtras& extras);
    // Writes changed cells into the cached `Cells` and `Neighbours`; false
    // (nothing changed) when the patch does not apply.
    bool patch_codes(std::span<const std::uint8_t> cells, std::uint32_t w, std::uint32_t h,
                     std::span<const std::array<std::int32_t, 2>> changed);
    void invalidate_cells();

    // The water picture to draw this frame, or none.
    std::optional<gfx::RenderTarget> water_picture_prepare(std::span<const std::uint8_t> cells,
                                                           std::uint32_t w, std::uint32_t h,
                                                           const MapExtras& extras,
                                                           std::optional<std::int64_t> time_ms,
                                                           std::uint64_t view_key);

    // Draws the ground of a view; nothing for bad cell data.
    void draw(std::span<const std::uint8_t> cells, std::uint32_t w, std::uint32_t h,
              const DrawView& view, TerrainPass pass, const MapExtras& extras);

    // The ground cache's plan for this frame, or none without a usable target.
    std::optional<GroundPlan> ground_target(std::uint64_t view_key, std::optional<Scroll> scroll,
                                            bool water_baked, std::uint32_t water_frame);
    // The cache shift in screen pixels, set by the world view's ground drawing.
    void set_cache_shift(gfx::Vec2 shift);

    std::optional<WeatherMasks> weather_masks(std::span<const std::uint8_t> cells, std::uint32_t w,
                                              std::uint32_t h, const MapExtras& extras);

    // The look the ground cache compares now.
    GroundLook look() const;

    // For tests and probes.
    const Options& options_in_force() const { return options_; }
    const gfx::Texture& atlas() const { return atlas_; }
    const gfx::Texture& noise() const { return noise_; }
    const gfx::Texture& snow_by_code() const { return snow_; }
    const std::vector<gfx::Texture>& water_frames() const { return water_; }
    gfx::Vec2 tile() const { return tile_; }
    gfx::Vec2 slot() const { return slot_; }
    bool has_old_shader() const { return old_.has_value(); }
    bool has_ground_copy() const { return ground_copy_.has_value(); }
    bool has_crossfade() const { return crossfade_.has_value(); }
    // The keys of the variants held, in list order.
    std::vector<std::uint16_t> variant_keys();
    // The cached entry's cell bytes (empty without an unkeyed entry).
    std::vector<std::uint8_t> cached_cells();
    // That entry's size in cells (none without an unkeyed entry).
    std::optional<std::array<std::uint32_t, 2>> cached_size();
    // Counts the map texture builds (for tests of the reuse rules).
    std::uint64_t builds() const { return builds_; }
    // The current ground cache picture.
    std::optional<gfx::RenderTarget> ground_picture();
    // Finds or makes the material of a variant key: none when it fails (the
    // failure logged once and never retried).
    std::optional<gfx::Material> variant(std::uint16_t key);
    // The variant key `draw_layer` uses for a pass.
    std::uint16_t variant_key(TerrainPass pass, bool path_bake, bool edge) const;

    TerrainLayer(const TerrainLayer&) = delete;
    TerrainLayer& operator=(const TerrainLayer&) = delete;
    ~TerrainLayer();

  private:
    TerrainLayer() = default;
    void draw_layer(std::span<const std::uint8_t> cells, std::uint32_t w, std::uint32_t h,
                    const DrawView& view, TerrainPass pass, const MapExtras& extras, float scale);
    std::optional<MapTextures> build(std::span<const std::uint8_t> cells, std::uint32_t w,
                                     std::uint32_t h, const MapExtras& extras, bool holiday);
    gfx::Texture texture(std::uint32_t w, std::uint32_t h, std::span<const std::uint8_t> rgba,
                         gfx::Filter filter);
    bool cheap() const;
    gfx::Vec2 base_size() const;
    gfx::Vec2 cache_shift_uniform(gfx::Vec2 screen, gfx::Vec2 shift) const;

    gfx::TextureFactory* factory_ = nullptr;
    std::int64_t limit_ = 16384;
    Shaders shaders_;
    std::vector<gfx::Texture> water_;
    gfx::Texture atlas_;
    gfx::Texture noise_;
    gfx::Texture snow_;
    std::optional<gfx::Material> old_;
    sharp::Cell<std::vector<Variant>> variants_;
    std::set<std::uint16_t> failed_;  // never evicted, never retried
    std::optional<gfx::Material> ground_copy_;
    gfx::Vec2 tile_{};
    gfx::Vec2 slot_{};
    sharp::Cell<std::optional<CellTextures>> cell_cache_;
    sharp::Cell<GroundCache> ground_;
    sharp::Cell<WaterPictures> pictures_;
    std::optional<gfx::Material> crossfade_;
    Options options_;
    std::uint64_t builds_ = 0;
    bool logged_paths_limit_ = false;
    bool logged_map_limit_ = false;
};

// The layer of an art holder's install: built on first use from the
// install's surfaces and water frames and kept for the holder's life; null
// when building gave none.
TerrainLayer* layer_of(const ka_art::KaArt& art);
// Builds the layer of an art holder (the builder `layer_of` registers).
std::shared_ptr<TerrainLayer> build_for(const ka_art::KaArt& art);

}  // namespace ui::terrain
