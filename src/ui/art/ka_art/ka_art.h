// The art holder of one install: every texture and atlas made from the older
// game's terrain, unit, item and map-object art, filled lazily on the UI
// thread, its pictures taken from the preloader and its uploads spread over
// frames. Broken or missing art is logged once and kept as missing for the
// holder's life.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "depth/work.h"
#include "gfx/texture.h"
#include "ka/gfx.h"
#include "ka/install.h"
#include "ka/lights.h"
#include "ka/preload.h"
#include "ui/art/ka_art/holiday.h"
#include "ui/draw/upload.h"

namespace gfx {
class TextureFactory;
}
namespace ui::terrain {
class TerrainLayer;
}

namespace ui::ka_art {

using Path = std::filesystem::path;
using Pictures = ka::preload::Pictures;
using OptTexture = std::optional<gfx::Texture>;
using Triple = depth::queue::Triple;
using TripleHash = depth::queue::TripleHash;
using Cards = depth::Cards;

// No texture side is ever above this.
inline constexpr std::uint32_t MAX_SIDE = 65535;
// The width of the map-object atlas.
inline constexpr std::uint32_t ATLAS_WIDTH = 2048;

// The key of the texture cache: a kind and its payload.
struct TexKey {
    enum class Kind : std::uint8_t {
        Portrait = 0,
        LockedPortrait = 1,
        Figure = 2,
        ItemIcon = 3,
        Terrain = 4,
        Decoration = 5,
    };
    Kind kind = Kind::Portrait;
    std::uint32_t a = 0;  // the id, the terrain code or the first code
    std::uint32_t b = 0;  // the second code of a decoration

    static TexKey portrait(std::uint32_t id) { return {Kind::Portrait, id, 0}; }
    static TexKey locked_portrait(std::uint32_t id) { return {Kind::LockedPortrait, id, 0}; }
    static TexKey figure(std::uint32_t id) { return {Kind::Figure, id, 0}; }
    static TexKey item_icon(std::uint32_t id) { return {Kind::ItemIcon, id, 0}; }
    static TexKey terrain(std::uint8_t code) { return {Kind::Terrain, code, 0}; }
    static TexKey decoration(std::uint8_t first, std::uint8_t second) {
        return {Kind::Decoration, first, second};
    }
    bool operator==(const TexKey&) const = default;
};
struct TexKeyHash {
    std::size_t operator()(const TexKey& key) const noexcept;
};

// Why a queued file is warmed.
struct Warm {
    enum class Kind : std::uint8_t { Terrain = 0, Portrait = 1, ItemIcon = 2 };
    Kind kind = Kind::Terrain;
    std::uint32_t id = 0;  // the terrain code, unit picture id or artefact id

    static Warm terrain(std::uint8_t code) { return {Kind::Terrain, code}; }
    static Warm portrait(std::uint32_t id) { return {Kind::Portrait, id}; }
    static Warm item_icon(std::uint32_t id) { return {Kind::ItemIcon, id}; }
    bool operator==(const Warm&) const = default;
};

struct WarmEntry {
    Path path;
    Warm warm;
    bool operator==(const WarmEntry&) const = default;
};

// The place of one picture in an atlas. Drawing units are the full-size
// picture's pixels.
struct Slot {
    std::array<float, 4> src{};         // the visible box, atlas pixels
    std::array<float, 2> offset{};      // the visible box inside the picture, drawing units
    std::array<float, 2> size{};        // the visible box's size, drawing units
    std::array<float, 2> origin{};      // the whole picture in the atlas, atlas pixels
    std::array<float, 2> full_size{};   // the whole picture, drawing units
    std::array<float, 2> atlas_size{};  // the whole picture, atlas pixels
    bool operator==(const Slot&) const = default;
};
using SlotPair = std::pair<Slot, Slot>;  // half size, quarter size

inline constexpr std::size_t RECT_SLOTS = 131072;  // 2 kinds x 256 x 256

// The sprite's triple.
Triple triple_of(const ka::gfx::ObjectSprite& sprite);

// A dense table by sprite triple: kind x 65536 + first code x 256 + second
// code, kinds 0 and 1 and codes 0 to 255; allocated once on the heap.
template <class T>
class RectTable {
  public:
    RectTable() : entries_(std::make_unique<std::optional<T>[]>(RECT_SLOTS)) {}
    RectTable(RectTable&&) noexcept = default;
    RectTable& operator=(RectTable&&) noexcept = default;

    static std::optional<std::size_t> index(const Triple& t) {
        if (t.kind >= 2 || t.a >= 256 || t.b >= 256) return std::nullopt;
        return std::size_t{t.kind} * 65536 + std::size_t{t.a} * 256 + t.b;
    }
    // Pairs in order, the later of two with one triple winning; triples out
    // of the table skipped.
    static RectTable from_entries(std::span<const std::pair<Triple, T>> entries) {
        RectTable table;
        for (const auto& [triple, value] : entries) {
            if (auto i = index(triple)) table.entries_[*i] = value;
        }
        return table;
    }
    const T* get(const Triple& t) const {
        const auto i = index(t);
        if (!i || !entries_[*i]) return nullptr;
        return &*entries_[*i];
    }
    std::size_t slots() const { return slots_; }

  private:
    std::unique_ptr<std::optional<T>[]> entries_;
    std::size_t slots_ = RECT_SLOTS;
};

// One flag point drawn as cloth.
struct Cloth {
    std::array<float, 4> box{};
    float phase = 0.0f;  // radians, [0, 2 pi)
    bool side = false;   // the left edge lies farther from the centre line
    bool operator==(const Cloth&) const = default;
};

// The moving parts of one sprite.
struct Living {
    std::vector<std::array<float, 4>> parts;  // chimney boxes
    std::vector<Cloth> cloth;
    // The sprite with its flag boxes cleared, cut to its visible box; only
    // with cloth.
    std::optional<ka::gfx::Image> cleared;
    // Made by its user.
    mutable std::optional<OptTexture> cleared_texture;
};

// The phase and side flag of the point at `position` of a sprite's list.
Cloth cloth_of(std::uint64_t position, const std::array<float, 4>& box, std::uint32_t width);

struct SpriteFlags {
    bool building = false;
    bool known_cards = false;  // built-in cards or the one-card set
    bool cached = false;
    bool operator==(const SpriteFlags&) const = default;
};

// The map-object atlas: every sprite in one texture, with reduced copies
// stacked below when the GPU allows, and the sprites' side tables.
struct Atlas {
    RectTable<Slot> rects;
    std::optional<RectTable<SlotPair>> copies;
    gfx::Texture texture;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::unordered_map<Triple, const Cards*, TripleHash> cards;  // into the built-in set
    std::unordered_map<Triple, Living, TripleHash> living;
    std::unordered_map<Triple, std::vector<holiday::GarlandPoint>, TripleHash> garlands;
    std::vector<SpriteFlags> flags;  // one per sprite
    bool cards_on = false;           // the building-cards switch
    mutable depth::queue::Overlay overlay;
    mutable std::deque<std::size_t> pending;  // sprite indices still without cards

    // The building's cards while building cards are on (the switch as the
    // atlas was built): built in, else computed or cached; valid until the
    // overlay changes.
    const Cards* building_cards(std::uint8_t first, std::uint8_t second) const;
};

// A figure file's frames: 64 squares of one side.
struct FigureFrames {
    std::uint32_t side = 0;
    std::vector<ka::gfx::Image> frames;
};

struct FigureShadow {
    gfx::Texture sharp;
    gfx::Texture soft;
    float frame_side = 0.0f;
};

struct ShadowAtlas {
    RectTable<Slot> rects;
    gfx::Texture sharp;
    gfx::Texture soft;
};

// The depth service as the holder drives it.
class DepthService {
  public:
    virtual ~DepthService() = default;
    virtual bool submit(depth::queue::Job job) = 0;
    virtual std::vector<depth::queue::Done> drain() = 0;
    virtual std::size_t in_flight() const = 0;
    virtual std::size_t limit() const = 0;
    // Whether any worker (or the model's loader) still takes jobs.
    virtual bool alive() const = 0;
};

// The depth parts the holder reaches: the real ones by default.
class DepthPort {
  public:
    virtual ~DepthPort() = default;
    virtual std::optional<Path> model_file();
    virtual std::optional<Path> cache_folder();
    virtual std::unique_ptr<DepthService> start(const Path& model,
                                                std::optional<Path> cache_folder);
    virtual std::optional<Cards> cached(const ka::gfx::Image& picture);
    virtual void set_unknown(std::uint64_t n);
};

// Whether building sprites stand in relief (MORVEK_BUILDING_CARDS, read once).
bool building_cards_switch();

// What a holder is made with; an empty member takes the program's own.
struct Ports {
    std::shared_ptr<gfx::TextureFactory> textures;  // GL
    ka::preload::Preloader* store = nullptr;        // the process-wide preloader
    upload::Now now;                                // the steady clock
    std::shared_ptr<DepthPort> depth;               // the depth service
    std::function<bool()> building_cards;           // `building_cards_switch`
    const ka::lights::LightMap* lights = nullptr;   // the sprites' points; none: built in
};

class KaArt {
  public:
    static KaArt load(ka::install::KaInstall install, Ports ports = {});
    // The environment's install, or none (logged) when it is not usable.
    static std::optional<KaArt> from_env();

    KaArt(KaArt&&) noexcept;
    KaArt& operator=(KaArt&&) noexcept;
    ~KaArt();

    // What `preload_all` hands the preloader and queues: the files to decode
    // (repeats kept) and the new warm queue.
    struct PreloadPlan {
        std::vector<Path> list;
        std::deque<WarmEntry> queue;
    };
    PreloadPlan preload_plan() const;
    // Starts the background decode of the art needed soon and queues the
    // textures to make.
    void preload_all() const;
    // Makes queued textures for about `budget_ms`; the milliseconds spent.
    double warm(double budget_ms) const;
    // The frames of a file of the install; empty (logged) on failure.
    Pictures sheet(std::string_view label, std::string_view relative) const;
    OptTexture terrain(std::uint8_t code) const;
    // The picture files under the folder on disk and in the install's
    // listing, depth first, appended in path order.
    static void graphics_files(const Path& folder, std::vector<Path>& out);

    // Figures: "Graphics/Units/<name>.ugs".
    std::optional<FigureFrames> figure_frames(std::string_view name) const;
    OptTexture figure_sheet(std::string_view name) const;
    std::optional<FigureShadow> figure_shadow(std::string_view name) const;
    const ShadowAtlas* shadow_atlas() const;

    OptTexture unit_portrait(std::uint32_t id) const;
    OptTexture unit_portrait_locked(std::uint32_t id) const;
    OptTexture unit_figure(std::uint32_t id) const;
    OptTexture item_icon(std::uint32_t id) const;
    std::optional<std::array<std::uint8_t, 3>> minimap_ground(std::uint8_t code, std::int32_t x,
                                                              std::int32_t y) const;
    const OptTexture& building_mask() const;

    const ka::gfx::ObjectSprites& object_sprites() const;
    // The first decoration with these codes as a linear texture of its own;
    // none when there is no such picture or a side is above 65535. Kept
    // either way.
    OptTexture decoration(std::uint8_t first, std::uint8_t second) const;
    // Built on first use; null when it could not be.
    const Atlas* atlas() const;

    // The terrain layer of this install, built on first use by the builder
    // the terrain module registers and kept for the holder's life (a layer or
    // nothing); null while no builder is registered.
    terrain::TerrainLayer* terrain_layer() const;
    using TerrainBuilder = std::shared_ptr<terrain::TerrainLayer> (*)(const KaArt&);
    static void set_terrain_builder(TerrainBuilder builder);

    // Once a drawn frame: starts the depth service, feeds it the waiting
    // buildings and collects its cards.
    void depth_tick(bool wanted) const;

    const std::deque<WarmEntry>& warm_queue() const;
    bool has_depth_service() const;
    bool cards_on() const;
    // The sprites' light and flag points the atlas reads.
    const ka::lights::LightMap& sprite_lights() const;

    // A texture of the holder's factory: none above 65535 or past the GPU's
    // limit (logged under the label).
    OptTexture make_texture(std::string_view label, std::uint32_t width, std::uint32_t height,
                            std::span<const std::uint8_t> rgba) const;
    // The factory's GL_MAX_TEXTURE_SIZE, below 2 counted as 1; kept from
    // the first answer.
    std::int64_t texture_limit() const;
    gfx::TextureFactory& textures() const;
    ka::preload::Preloader& store() const;
    DepthPort& depth() const;

    ka::install::KaInstall install;

    // This holder's number, never given to another holder in the run: keys of
    // caches drawn from the art hold it in place of the holder's address.
    std::uint64_t serial() const { return serial_; }

    struct State;

  private:
    KaArt(ka::install::KaInstall install, Ports ports);
    // The texture cache: a hit, or the recipe's result stored (a miss too).
    OptTexture cached_texture(const TexKey& key, const std::function<OptTexture()>& recipe) const;
    OptTexture frame_texture(const TexKey& key, const Pictures& sheet,
                             std::optional<std::size_t> frame, bool opaque, bool locked,
                             std::string_view label) const;
    Pictures loaded_sheet(std::optional<Pictures>& cell, std::string_view label,
                          std::string_view relative) const;
    std::unique_ptr<State> state_;
    std::uint64_t serial_ = next_serial();
    static std::uint64_t next_serial();
};

// "Kovendar Ages art: <label>: <error>".
void log_art(std::string_view label, std::string_view error);

// Packs the pictures at the width and cuts each to its visible box (the
// mask's non-zero bytes count as visible too); none when they do not fit.
struct Cut {
    ka::gfx::Image picture;
    std::vector<Slot> slots;  // in input order
};
std::optional<Cut> cut_pictures(std::span<const ka::gfx::Image* const> pictures,
                                std::span<const std::optional<std::vector<std::uint8_t>>> masks,
                                std::uint32_t width);

// The picture to upload and, when the copies fit, one (half, quarter) slot
// pair per sprite.
struct Copies {
    ka::gfx::Image picture;
    std::optional<std::vector<SlotPair>> pairs;
};
Copies lod_copies(std::span<const ka::gfx::ObjectSprite> sprites, ka::gfx::Image packed,
                  std::span<const Slot> slots, std::int64_t gl_limit);
// The stacking step of `lod_copies` with the copy pages already cut.
Copies stack_copies(ka::gfx::Image packed, const Cut& half, const Cut& quarter,
                    std::span<const Slot> full, std::int64_t gl_limit);

// Each channel the floor mean of an n x n block (smaller at the edges).
ka::gfx::Image downscale(const ka::gfx::Image& picture, std::uint32_t n);

// A linear texture of the picture with its alpha registered for hit tests.
OptTexture sprite_texture(const KaArt& art, std::string_view label, const ka::gfx::Image& picture);

// The whole build, run by the first `atlas()`.
std::optional<Atlas> build_atlas(const KaArt& art);
std::optional<ShadowAtlas> build_shadow_layout(const KaArt& art);
OptTexture build_building_mask(const KaArt& art);

}  // namespace ui::ka_art
