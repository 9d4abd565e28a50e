/*
 * Makes and caches the textures of one install behind a holder whose const methods fill a mutable
 * State on demand. A texture request goes through cached_texture, whose recipe fetches a picture
 * and passes it to make_texture for the size checks and the upload. preload_plan works out which
 * files to decode and which textures to make, preload_all hands these to the preloader and the
 * warm queue, and warm works that queue off through the same request methods, so later requests
 * hit the cache. State is filled without locks, so one thread at a time may use a holder.
 */
#include "ui/art/ka_art/ka_art.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <system_error>
#include <unordered_map>

#include "base/text_case.h"
#include "gfx/texture_factory.h"
#include "ka/atlas.h"
#include "ka/install/lookup.h"
#include "ka/stored.h"
#include "runtime/diag.h"
#include "ui/art/ka_art/state.h"
#include "ui/art/ka_art/thumbs.h"

namespace ui::ka_art {

namespace fs = std::filesystem;

void log_art(std::string_view label, std::string_view error) {
    diag::log(fmt::format("Kovendar Ages art: {}: {}", label, error));
}

Triple triple_of(const ka::gfx::ObjectSprite& sprite) {
    return {sprite.kind, sprite.first_code, sprite.second_code};
}

// Multiplying before each XOR makes the order of the codes count, so decorations (1, 2) and (2, 1)
// do not collide by symmetry. The last shift mixes high bits into the low ones.
std::size_t TexKeyHash::operator()(const TexKey& k) const noexcept {
    std::uint64_t h = static_cast<std::uint64_t>(k.kind);
    h = h * 0x9E3779B97F4A7C15ull ^ k.a;
    h = h * 0x9E3779B97F4A7C15ull ^ k.b;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

KaArt::KaArt(ka::install::KaInstall install, Ports ports)
    : install(std::move(install)), state_(std::make_unique<State>()) {
    // Empty ports get their defaults before the ports are stored, because textures(), depth() and
    // warm() use them without a null check. The store pointer may stay null, as store() falls back
    // to the process-wide one on each call.
    if (!ports.textures) ports.textures = std::make_shared<gfx::GlTextures>();
    if (!ports.now) ports.now = upload::steady_now;
    if (!ports.depth) ports.depth = std::make_shared<DepthPort>();
    if (!ports.building_cards) ports.building_cards = building_cards_switch;
    state_->ports = std::move(ports);
}

std::uint64_t KaArt::next_serial() {
    // One static counter serves all holders, and the atomic step keeps numbers distinct even when
    // holders are made on different threads. The first number is 1.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

// Defaulted here because destroying the unique_ptr needs the complete State type. A moved-from
// holder has a null state_, so it may only be destroyed or assigned to.
KaArt::KaArt(KaArt&&) noexcept = default;
KaArt& KaArt::operator=(KaArt&&) noexcept = default;
KaArt::~KaArt() = default;

KaArt KaArt::load(ka::install::KaInstall install, Ports ports) {
    return KaArt(std::move(install), std::move(ports));
}

std::optional<KaArt> KaArt::from_env() {
    auto install = ka::install::KaInstall::from_env();
    if (!install) {
        diag::log(fmt::format("Kovendar Ages install not usable, using placeholders: {}",
                              install.error().message()));
        return std::nullopt;
    }
    return load(std::move(*install));
}

gfx::TextureFactory& KaArt::textures() const {
    return *state_->ports.textures;
}
ka::preload::Preloader& KaArt::store() const {
    return state_->ports.store ? *state_->ports.store : ka::preload::STORE();
}
DepthPort& KaArt::depth() const {
    return *state_->ports.depth;
}
const std::deque<WarmEntry>& KaArt::warm_queue() const {
    return state_->warm_queue;
}
bool KaArt::has_depth_service() const {
    return state_->depth_service != nullptr;
}

std::int64_t KaArt::texture_limit() const {
    // Only a positive answer is kept. A 0 is returned as 1 for this call alone, so for now
    // make_texture refuses any side above 1.
    if (state_->limit) return *state_->limit;
    const std::int64_t limit = textures().max_texture_size();
    // 0 is no answer (no GL context yet): asked again next time.
    if (limit > 0) state_->limit = limit;
    return std::max<std::int64_t>(limit, 1);
}

OptTexture KaArt::make_texture(std::string_view label, std::uint32_t width, std::uint32_t height,
                               std::span<const std::uint8_t> rgba) const {
    // This cap comes first and refuses without a log line, while the GL limit below logs the label
    // and size. A texture the factory could not make also ends up as none, so a caller has a
    // single failure case to handle.
    if (width > MAX_SIDE || height > MAX_SIDE) return std::nullopt;
    const std::int64_t limit = texture_limit();
    if (width > limit || height > limit) {
        // The upload would fail: no texture rather than one that draws nothing.
        log_art(label, fmt::format("{}x{} passes the GL limit {}", width, height, limit));
        return std::nullopt;
    }
    gfx::Texture texture = textures().make(width, height, rgba, gfx::Filter::Linear);
    if (!texture) return std::nullopt;
    return texture;
}

// Both failures, a path that does not resolve and a file that does not decode, give an empty list
// instead of a null pointer, so callers can ask for its size without a check.
Pictures KaArt::sheet(std::string_view label, std::string_view relative) const {
    auto path = ka::gfx::file(install, relative);
    if (!path) {
        log_art(label, path.error().message());
        return std::make_shared<const std::vector<ka::gfx::Image>>();
    }
    auto pictures = store().decode_shared(*path);
    if (!pictures) {
        log_art(label, pictures.error().message());
        return std::make_shared<const std::vector<ka::gfx::Image>>();
    }
    return *pictures;
}

OptTexture KaArt::cached_texture(const TexKey& key,
                                 const std::function<OptTexture()>& recipe) const {
    {
        const auto it = state_->textures.find(key);
        if (it != state_->textures.end()) return it->second;
    }
    // No reference into the cache is held while the recipe runs: it may
    // re-enter the holder.
    OptTexture made = recipe();
    // An empty result is stored too, so broken art is tried and logged once instead of on every
    // draw. If the recipe itself filled this key by re-entering, the outer result replaces that
    // one.
    state_->textures.insert_or_assign(key, made);
    return made;
}

OptTexture KaArt::terrain(std::uint8_t code) const {
    return cached_texture(TexKey::terrain(code), [&]() -> OptTexture {
        auto picture = ka::atlas::terrain_texture(install, code);
        if (!picture) {
            log_art("terrain texture", picture.error().message());
            return std::nullopt;
        }
        return make_texture("terrain texture", picture->width, picture->height, picture->rgba);
    });
}

OptTexture KaArt::decoration(std::uint8_t first, std::uint8_t second) const {
    return cached_texture(TexKey::decoration(first, second), [&]() -> OptTexture {
        const ka::gfx::ObjectSprite* sprite = object_sprites().decoration(first, second);
        if (!sprite) return std::nullopt;
        const ka::gfx::Image& picture = sprite->image;
        return make_texture("map object decoration", picture.width, picture.height, picture.rgba);
    });
}

// Reads a texture's pixels back and accepts them only if the byte count fits the sides at four
// bytes a pixel: 2 x 3 must give 24 bytes. The product is taken in size_t so large sides do not
// wrap at 32 bits, and a zero side counts as no picture.
std::optional<gfx::Image> read_back(const OptTexture& texture) {
    if (!texture || !texture->current()) return std::nullopt;
    gfx::Image picture = texture->read();
    const std::size_t want = std::size_t{picture.width} * picture.height * 4;
    if (want == 0 || picture.bytes.size() != want) return std::nullopt;
    return picture;
}

// Goes through the holder's own request, so a sheet not yet made is made and kept before it is
// read back.
std::optional<studio::thumbs::Picture> ThumbSource::figure_sheet(std::string_view name) const {
    return read_back(art_->figure_sheet(name));
}

std::optional<studio::thumbs::Picture> ThumbSource::object(std::uint8_t first,
                                                           std::uint8_t second) const {
    return read_back(art_->decoration(first, second));
}

const ka::gfx::ObjectSprites& KaArt::object_sprites() const {
    if (!state_->object_sprites) {
        auto sprites = ka::gfx::map_objects(install);
        if (!sprites) {
            log_art("map objects", sprites.error().message());
            // An empty set is kept on failure, so the load is not repeated and the reference
            // returned below always has something to refer to.
            state_->object_sprites.emplace();
        } else {
            state_->object_sprites = std::move(*sprites);
        }
    }
    return *state_->object_sprites;
}

namespace {

// Lowering the extension first lets names such as "A.LIT" match as well.
bool picture_extension(const Path& path) {
    std::string ext = base::ascii::lower(path.extension().string());
    return ext == ".lit" || ext == ".ugs" || ext == ".spi" || ext == ".bmp";
}

}  // namespace

// Gathers disk entries and stored names of one folder, sorts them together and descends into a
// folder at its place in that order, so a/z.bmp comes before b.lit. A folder that cannot be opened
// adds nothing, and a file found both on disk and in the listing is added twice.
void KaArt::graphics_files(const Path& folder, std::vector<Path>& out) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    // (path, is a file): a folder sorts before a file of the same path.
    std::vector<std::pair<Path, bool>> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code kind_ec;
        // When the type cannot be read this is false, so the entry is treated as a file and still
        // has to pass the extension test.
        const bool dir = it->is_directory(kind_ec);
        entries.emplace_back(it->path(), !dir);
    }
    for (const auto& [name, stored] : ka::stored::list(folder)) {
        (void)stored;
        entries.emplace_back(folder / name, true);
    }
    std::sort(entries.begin(), entries.end(), [](const auto& l, const auto& r) {
        const int c = l.first.compare(r.first);
        if (c != 0) return c < 0;
        return l.second < r.second;
    });
    for (const auto& [path, file] : entries) {
        if (!file) {
            graphics_files(path, out);
        } else if (picture_extension(path)) {
            out.push_back(path);
        }
    }
}

KaArt::PreloadPlan KaArt::preload_plan() const {
    const auto resolve = [&](std::string_view relative) -> std::optional<Path> {
        auto path = ka::gfx::file(install, relative);
        if (!path) return std::nullopt;
        return *path;
    };
    std::vector<Path> list;
    // Indexed by terrain code, so TERRAIN_FILES may hold at most 16 names. A code whose file does
    // not resolve stays empty and is left out of both the list and the queue.
    std::array<std::optional<Path>, 16> terrain_paths;
    for (std::size_t code = 0; code < ka::atlas::TERRAIN_FILES.size(); ++code) {
        terrain_paths[code] =
            resolve(fmt::format("{}/{}", ka::atlas::TEXTURES, ka::atlas::TERRAIN_FILES[code]));
        if (terrain_paths[code]) list.push_back(*terrain_paths[code]);
    }
    for (std::uint32_t i = 0; i < ka::atlas::WATER_FRAMES; ++i) {
        if (auto p = resolve(ka::atlas::water_frame_file(i))) list.push_back(*p);
    }
    if (auto units = ka::install::find_path(install.root, "Graphics/Units")) {
        for (const auto& [name, stored] : ka::stored::list(*units)) {
            (void)stored;
            const std::string low = base::ascii::lower(name);
            if (low.size() >= 4 && low.compare(low.size() - 4, 4, ".ugs") == 0) {
                list.push_back(*units / name);
            }
        }
    }
    static constexpr std::array<std::string_view, 6> FIXED = {
        "Graphics/Objects/Objects.ugs",
        "Graphics/Windows/MM_Icons.ugs",
        "Graphics/Windows/MiniMap_Frame_400x400.lit",
        "Graphics/Objects/Icons.ugs",
        "Graphics/Objects/Persones.ugs",
        "Graphics/Objects/Items.ugs",
    };
    std::optional<Path> icons;
    std::optional<Path> items;
    for (std::string_view relative : FIXED) {
        auto p = resolve(relative);
        if (!p) continue;
        // The two positions tie the array's order to the queue below: moving entries 3 or 5
        // without changing these tests would queue portraits or item icons under the wrong file.
        if (relative == FIXED[3]) icons = p;
        if (relative == FIXED[5]) items = p;
        list.push_back(*p);
    }
    // The whole-folder scan comes last, so the files named above stand ahead of the rest in the
    // list and may appear in it again.
    if (auto graphics = ka::install::find_path(install.root, "Graphics")) {
        graphics_files(*graphics, list);
    }

    std::deque<WarmEntry> queue;
    for (std::size_t code = 0; code < terrain_paths.size(); ++code) {
        if (terrain_paths[code]) {
            queue.push_back({*terrain_paths[code], Warm::terrain(static_cast<std::uint8_t>(code))});
        }
    }
    if (icons) {
        // Each picture id gets its own entry under the same icons path, so 50 ids put that path in
        // the queue 50 times.
        for (const auto& [id, frame] : install.unit_frames) {
            (void)frame;
            queue.push_back({*icons, Warm::portrait(id)});
        }
    }
    if (items) {
        for (const auto& artefact : install.artefacts) {
            queue.push_back({*items, Warm::item_icon(artefact.global_index)});
        }
    }

    return {std::move(list), std::move(queue)};
}

void KaArt::preload_all() const {
    PreloadPlan plan = preload_plan();
    std::vector<Path> held;
    held.reserve(plan.queue.size());
    // One hold is taken per queue entry, repeats included, to match the release per entry below.
    // Holding before preload means the files are already claimed when decoding starts.
    for (const WarmEntry& e : plan.queue) held.push_back(e.path);
    store().hold(held);
    store().preload(plan.list);

    // The old queue is released only after the new holds are in place, so a path found in both
    // queues is never without a hold in between.
    std::deque<WarmEntry> old = std::exchange(state_->warm_queue, std::move(plan.queue));
    for (const WarmEntry& e : old) store().release(e.path);
}

double KaArt::warm(double budget_ms) const {
    // The variable's mere presence counts, whatever its value; the queue is then left untouched.
    if (std::getenv("MORVEK_SNAPSHOT") != nullptr) return 0.0;
    // The queue is moved out of State before any texture is made, so a recipe that queues more
    // entries cannot change the deque being worked on.
    std::deque<WarmEntry> queue = std::exchange(state_->warm_queue, {});
    if (queue.empty()) return 0.0;
    const upload::Instant start = state_->ports.now();
    const upload::Maker<WarmEntry> maker{
        [this](const WarmEntry& e) {
            // The textures are discarded here because making them is the point: each call leaves
            // its result in the holder for later requests. The cast of a terrain id loses nothing,
            // since Warm::terrain takes an 8-bit code.
            switch (e.warm.kind) {
                case Warm::Kind::Terrain:
                    (void)terrain(static_cast<std::uint8_t>(e.warm.id));
                    break;
                case Warm::Kind::Portrait:
                    (void)unit_portrait(e.warm.id);
                    break;
                case Warm::Kind::ItemIcon:
                    (void)item_icon(e.warm.id);
                    break;
            }
        },
        [](const WarmEntry& e) {
            const char* what = e.warm.kind == Warm::Kind::Terrain    ? "terrain"
                               : e.warm.kind == Warm::Kind::Portrait ? "portrait"
                                                                     : "item icon";
            return fmt::format("{} ({})", e.path.string(), what);
        }};
    upload::upload_within_budget(queue, start, budget_ms, maker, store(), state_->ports.now);
    // Whatever a texture's recipe queued meanwhile gives way to the rest.
    state_->warm_queue = std::move(queue);
    return upload::ms_between(start, state_->ports.now());
}

}  // namespace ui::ka_art

namespace ui::ka_art {
namespace {

std::atomic<KaArt::TerrainBuilder> TERRAIN_BUILDER{nullptr};

}  // namespace

void KaArt::set_terrain_builder(TerrainBuilder builder) {
    TERRAIN_BUILDER.store(builder);
}

terrain::TerrainLayer* KaArt::terrain_layer() const {
    // The outer cell records that a builder has run, even if it returned a null layer, so it runs
    // once per holder. With no builder registered nothing is recorded and a later call tries
    // again. A builder must not call terrain_layer() on the same holder, because the cell is still
    // empty then and the call would recurse.
    if (!state_->terrain_layer) {
        const TerrainBuilder build = TERRAIN_BUILDER.load();
        if (!build) return nullptr;
        state_->terrain_layer = build(*this);
    }
    return state_->terrain_layer->get();
}

}  // namespace ui::ka_art
