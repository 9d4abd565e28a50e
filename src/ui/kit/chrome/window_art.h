// The window art cache: which install the chrome reads, and the textures made
// from that install's pictures, per thread. Lookups take a picture's base
// name ("Win-paper") and answer a texture or none; a failure is logged once
// and remembered until the install changes. After an install change `warm`
// makes the window pictures into textures a few at a time, each frame.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gfx/texture.h"
#include "ka/gfx.h"
#include "ka/ini.h"
#include "runtime/local.h"
#include "ui/draw/sharp_cell.h"
#include "ui/draw/upload.h"
#include "ui/kit/chrome/treat.h"

namespace ka::preload {
class Preloader;
}

namespace ui::chrome {

using Path = std::filesystem::path;

// Not tried yet (empty), absent (an empty inner value) or a texture.
using ArtSlot = std::optional<std::optional<gfx::Texture>>;
using ArtSlots = std::array<ArtSlot, EFFECTS>;

// Window texts: not read yet (empty), read and absent, or read.
using Texts = std::optional<std::optional<ka::ini::Ini>>;

struct DataTexts {
    std::string prefix;
    std::optional<ka::ini::Ini> ini;
};

struct SurfaceEntry {
    std::array<float, 4> params{};
    std::optional<gfx::Texture> texture;
};

// Hashing by text view, so that a lookup by a view builds no key.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct KeyEq {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};
template <class V>
using KeyMap = std::unordered_map<std::string, V, KeyHash, KeyEq>;

struct Chrome {
    // Defined in window_art.cpp, once rather than in every file that
    // includes this header.
    Chrome() noexcept;
    Chrome(Chrome&&) noexcept;
    Chrome& operator=(Chrome&&) noexcept;
    ~Chrome();
    // The name indexes point into `art`: a record is moved, never copied.
    Chrome(const Chrome&) = delete;
    Chrome& operator=(const Chrome&) = delete;

    Path root;
    std::optional<DataTexts> data_texts;
    Texts russian;
    Texts english;
    KeyMap<ArtSlots> art;
    KeyMap<SurfaceEntry> surfaces;
    KeyMap<std::optional<ka::gfx::Image>> sources;
    KeyMap<std::optional<std::vector<gfx::Texture>>> sheets;
    // The art map's entries of win (".lit") and win_ugs (".ugs") by base
    // name, so that a hit builds no key (the map never drops an entry).
    KeyMap<ArtSlots*> by_lit;
    KeyMap<ArtSlots*> by_ugs;
    // The key being built for a lookup.
    std::string scratch;
    // The window whose context holds the textures above (gfx::window_generation).
    std::uint64_t window = 0;
};

// Drops the record's textures (art, surfaces, sheets) when they were made for
// a window closed since, so that the window open now makes its own.
void follow_window(Chrome& chrome);

// The chrome record of this thread: empty until the first set_install. A
// borrow while it is borrowed panics.
inline constinit local::Local<sharp::Cell<std::optional<Chrome>>> CHROME{
    [] { return sharp::Cell<std::optional<Chrome>>{}; }};
// Drops this thread's record's textures when they were made for a window
// closed since; called before a texture is looked up. CHROME must not be
// borrowed.
void follow_window();

// Raised by every set_install; caches built from the install compare it.
inline constinit local::Local<std::uint64_t> INSTALL_GENERATION{[] { return std::uint64_t{0}; }};

struct WarmEntry {
    Path path;        // the file found in the install
    std::string key;  // its art key, "Windows/Win-paper.lit"
    bool operator==(const WarmEntry&) const = default;
};
inline constinit local::Local<std::deque<WarmEntry>> WARM{[] { return std::deque<WarmEntry>{}; }};

// The known window art in warming order.
extern const std::array<std::string_view, 116> KNOWN_ART;

// --- lookups ---------------------------------------------------------------------

std::optional<gfx::Texture> win(std::string_view name);
std::optional<gfx::Texture> win_fx(std::string_view name, std::uint8_t effect);
// The first frame of Graphics/Windows/<name>.ugs.
std::optional<gfx::Texture> win_ugs(std::string_view name);
// Recoloured per channel: add + value x mul / 1024, clamped; alpha kept.
std::optional<gfx::Texture> win_scaled(std::string_view name,
                                       const std::array<std::int32_t, 3>& mul,
                                       const std::array<std::int32_t, 3>& add);
// The art key of win_scaled: "Windows/Win-red.lit#[1024, 1024, 1024][-20, -40, -100]".
std::string scaled_key(std::string_view name, const std::array<std::int32_t, 3>& mul,
                       const std::array<std::int32_t, 3>& add);
// Changed by the caller's function, cached under the caller's tag.
std::optional<gfx::Texture> win_adjusted(std::string_view name, std::string_view tag,
                                         const std::function<void(ka::gfx::Image&)>& adjust);
// The first frame of Graphics/<path> (no texture, not cached here).
std::optional<ka::gfx::Image> image(std::string_view path);

// One texture per frame of Graphics/<path>, cached under the path.
std::optional<std::vector<gfx::Texture>> sheet(std::string_view path);
// One texture per frame of Graphics/Battle/<name>.ugs.
std::optional<std::vector<gfx::Texture>> battle_sheet(std::string_view name);
// Graphics/Windows/<name>.lit with each pixel's alpha the largest colour
// channel of the same pixel of <mask>.lit, cached under `key`.
std::optional<std::vector<gfx::Texture>> masked(std::string_view key, std::string_view name,
                                                std::string_view mask);

// A texture of a frame: nearest filtering; none above 65535 on a side.
std::optional<gfx::Texture> texture_of(const ka::gfx::Image& frame);

// --- install and warming -----------------------------------------------------------

// Switches the chrome to the install at `root`: a new generation, a new warm
// queue held at the preloader (the old one released), an empty record.
void set_install(const Path& root);
// Makes queued pictures whose decode is ready into textures while under the
// budget; answers the milliseconds taken.
double warm(double budget_ms);

// The art line: "Kovendar Ages art: {key}: {error}".
void log_art(std::string_view key, std::string_view error);

namespace detail {
// The preloader the chrome decodes through (tests: their own); none: the
// process-wide store.
inline constinit local::Local<ka::preload::Preloader*> PRELOADER{
    [] { return static_cast<ka::preload::Preloader*>(nullptr); }};
ka::preload::Preloader& preloader();
// The clock of warm (tests: a fake one).
inline constinit local::Local<upload::Now> NOW{[] { return upload::Now(upload::steady_now); }};
// Tests: replaces the MORVEK_SNAPSHOT reading.
inline constinit local::Local<std::optional<bool>> SNAPSHOT{[] { return std::optional<bool>{}; }};
bool snapshot();
}  // namespace detail

}  // namespace ui::chrome
