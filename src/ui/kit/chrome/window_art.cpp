/*
 * Finds window pictures in an install, decodes them, changes them if asked and caches the textures
 * by key. set_install comes first: it replaces the cache and queues the pictures that warm later
 * uploads within a time budget. The single-picture functions meet in lookup and the lists of
 * frames in sheet_lookup; both load on a miss, so warming only moves that work earlier. A changed
 * window generation empties the textures before the next lookup. Decoded pictures come from the
 * preloader, which is separate from the texture cache.
 */
#include "ui/kit/chrome/window_art.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <system_error>

#include "base/text_case.h"
#include "gfx/window.h"
#include "ka/install/lookup.h"
#include "ka/preload.h"
#include "ka/stored.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "ui/core/switches.h"
#include "ui/text/ka_font.h"

namespace ui::chrome {

Chrome::Chrome() noexcept = default;
Chrome::Chrome(Chrome&&) noexcept = default;
Chrome& Chrome::operator=(Chrome&&) noexcept = default;
Chrome::~Chrome() = default;

// Order matters: set_install queues these names first and in this order, and only they are
// preloaded at once. The size in the type must follow the list, since a missing entry would leave
// an empty name at the end.
const std::array<std::string_view, 116> KNOWN_ART{
    "Windows/Win-paper.lit",
    "Windows/Win-marble.lit",
    "Windows/Win-red.lit",
    "Windows/Win2a.lit",
    "Windows/Castle.lit",
    "Windows/TitleFlame_RUS.lit",
    "Windows/MenuFlame.lit",
    "Windows/S_Exit_RUS.lit",
    "Windows/Title_RUS.ugs",
    "Windows/SMText_RUS.lit",
    "Windows/Cursor-Normal.lit",
    "Windows/Cursor-Denied.lit",
    "Windows/Selection-0.lit",
    "Windows/Selection-1.lit",
    "Windows/SanSerif.lit",
    "Windows/SanSerif_Shadow.lit",
    "Windows/SanSerif_Bold.lit",
    "Windows/SanSerif_Bold_Shadow.lit",
    "Windows/Benguiat.lit",
    "Windows/Benguiat_Shadow.lit",
    "Windows/SteelLine.lit",
    "Windows/Corner-Left.lit",
    "Windows/Corner-Right.lit",
    "Windows/DownCorner.lit",
    "Windows/Corner_Frame-LU.lit",
    "Windows/Corner_Frame-RU.lit",
    "Windows/Corner_Frame-LD.lit",
    "Windows/Corner_Frame-RD.lit",
    "Windows/Big_Frame_1a.lit",
    "Windows/Big_Frame_2a.lit",
    "Windows/VSTexture.lit",
    "Windows/VSlider.lit",
    "Windows/VArrowUp.lit",
    "Windows/VArrowDown.lit",
    "Windows/LSign-Delete.lit",
    "Windows/LSign-Load.lit",
    "Windows/CloseButtonGreen-Up.lit",
    "Windows/CloseButtonRed-Up.lit",
    "Windows/load-button-1.lit",
    "Windows/load-button-2.lit",
    "Windows/Btn1Up.lit",
    "Windows/Btn1Down.lit",
    "Windows/Btn2Up.lit",
    "Windows/Btn2Down.lit",
    "Windows/Btn3Up.lit",
    "Windows/Btn3Down.lit",
    "Windows/MLBtn1Up.lit",
    "Windows/MLBtn2Up.lit",
    "Windows/MLBtn2Down.lit",
    "Windows/MRBtn1Up.lit",
    "Windows/MRBtn2Up.lit",
    "Windows/GP-ButtonLeft.lit",
    "Windows/GP-Button-Alpha.lit",
    "Windows/GP-ButtonCenter.lit",
    "Windows/GP-ButtonCenter-Alpha.lit",
    "Windows/GP-ButtonRight.lit",
    "Windows/button-icon-1.lit",
    "Windows/button-icon-2.lit",
    "Windows/button-icon-3.lit",
    "Windows/button-icon-4.lit",
    "Windows/button-icon-5.lit",
    "Windows/button-icon-6.lit",
    "Windows/button-icon-7.lit",
    "Windows/button-icon-8.lit",
    "Windows/Res-Magic.lit",
    "Windows/Res-Money.lit",
    "Windows/Res-Income.lit",
    "Windows/Res-Payment.lit",
    "Windows/res0.lit",
    "Windows/res1.lit",
    "Windows/Shadow-Empty.lit",
    "Windows/Shadow-Unit.lit",
    "Windows/wb1.lit",
    "Windows/wb2.lit",
    "Windows/wb3.lit",
    "Windows/Swords.ugs",
    "Windows/Way_Arrows.ugs",
    "Windows/Clock.ugs",
    "Windows/mb2.ugs",
    "Windows/Bonus4.lit",
    "Windows/Bonus5.lit",
    "Windows/Bonus7.lit",
    "Windows/Bonus12.lit",
    "Windows/Bonus-2Row.lit",
    "Windows/Bonus-InCastle.lit",
    "Windows/HeroBonus1.lit",
    "Windows/sign-curse.lit",
    "Windows/army-1.lit",
    "Windows/army-3.lit",
    "Windows/army-5.lit",
    "Windows/army-alpha.lit",
    "Windows/exp.lit",
    "Windows/exp-hole.lit",
    "Battle/--PAR.ugs",
    "Battle/--KUSKI.ugs",
    "Battle/--KUSKIBIG.ugs",
    "Objects/Persones.ugs",
    "Windows/UnitFrame.lit",
    "Windows/Inventory.lit",
    "Windows/UpgradeTree.lit",
    "Objects/Icons.ugs",
    "Objects/Items.ugs",
    "Windows/S_Save.lit",
    "Windows/HintFrame.lit",
    "Windows/TB-1_RUS.lit",
    "Windows/TB-2_RUS.lit",
    "Windows/TB-3_RUS.lit",
    "Windows/TB-4_RUS.lit",
    "Windows/TB-5_RUS.lit",
    "Windows/TB-6_RUS.lit",
    "Windows/TBd1_RUS.lit",
    "Windows/TBd2_RUS.lit",
    "Windows/TBd3_RUS.lit",
    "Windows/TBd4_RUS.lit",
    "Windows/TBd5_RUS.lit",
    "Windows/TBd6_RUS.lit",
};

namespace detail {

// A preloader set in the slot takes the place of the shared store, for holding and releasing files
// as well as for decoding.
ka::preload::Preloader& preloader() {
    ka::preload::Preloader* p = PRELOADER.slot();
    return p ? *p : ka::preload::STORE();
}

bool snapshot() {
    // A value set in the slot wins even when it is false; the switch is read only when the slot is
    // empty.
    if (const std::optional<bool> set = SNAPSHOT.slot()) return *set;
    return ui::clock::fixed::SNAPSHOT.get();
}

}  // namespace detail

namespace {

// Cache keys leave out the "Graphics/" folder, so it has to be added wherever a key becomes a file
// path.
std::string graphics(std::string_view relative) {
    std::string path = "Graphics/";
    path.append(relative);
    return path;
}

// Returns the preloader's shared pictures, which callers may read but must not change. A missing
// file and a failed decode are both logged under the key and give an empty result.
std::optional<ka::preload::Pictures> decoded(const Path& root, std::string_view key) {
    auto found = ka::stored::find_file(root, graphics(key));
    if (!found) {
        log_art(key, found.error().message());
        return std::nullopt;
    }
    auto pictures = detail::preloader().decode_shared(found->path);
    if (!pictures) {
        log_art(key, pictures.error().message());
        return std::nullopt;
    }
    return *pictures;
}

// Like decoded, but the frames belong to the caller, so masked can move one out and write into it.
std::optional<std::vector<ka::gfx::Image>> decoded_copy(const Path& root, std::string_view key) {
    auto found = ka::stored::find_file(root, graphics(key));
    if (!found) {
        log_art(key, found.error().message());
        return std::nullopt;
    }
    auto pictures = detail::preloader().decode_file(found->path);
    if (!pictures) {
        log_art(key, pictures.error().message());
        return std::nullopt;
    }
    return std::move(*pictures);
}

// A marker type that tells load at compile time that no change is wanted, which saves copying the
// frame.
struct Unchanged {};

// The texture of the first frame of `source`, changed by `change` on a copy.
template <class Change>
std::optional<gfx::Texture> load(const Path& root, std::string_view source, const Change& change) {
    const std::optional<ka::preload::Pictures> pictures = decoded(root, source);
    if (!pictures || !*pictures || (*pictures)->empty()) return std::nullopt;
    const ka::gfx::Image& frame = (**pictures)[0];
    if constexpr (std::is_same_v<Change, Unchanged>) {
        return texture_of(frame);
    } else {
        // The decoded frame is shared, so a change made directly on it would show up in later
        // loads of the same picture.
        ka::gfx::Image copy = frame;
        change(copy);
        return texture_of(copy);
    }
}

// The art entry whose key `write_key` writes, slot `slot`; on a miss loaded
// from the key's part before any "#". With `index`, the entry is also found
// and remembered there by `name`.
template <class WriteKey, class Change>
std::optional<gfx::Texture> lookup(const WriteKey& write_key, std::size_t slot,
                                   const Change& change, KeyMap<ArtSlots*> Chrome::*index = nullptr,
                                   std::string_view name = {}) {
    // Runs before the borrow below, because it takes a borrow of its own, and before the search,
    // so that no texture from an earlier window is returned.
    follow_window();
    auto chrome = CHROME.slot().borrow();
    if (!chrome->has_value()) [[unlikely]]
        return std::nullopt;
    Chrome& c = **chrome;
    if (index) {
        const auto& by_name = c.*index;
        // The short way: a hit by name needs no key to be built. An entry may be known while this
        // slot is still unfilled, for example after win has loaded a picture and win_fx asks for
        // effect 3; then the full path runs.
        if (auto at = by_name.find(name); at != by_name.end() && (*at->second)[slot]) [[likely]]
            return *(*at->second)[slot];
    }
    // One string is reused for all keys, so nothing that runs before the emplace below may start
    // another lookup.
    std::string& key = c.scratch;
    key.clear();
    write_key(key);
    auto it = c.art.find(key);
    if (it == c.art.end() || !it->second[slot]) {
        const std::string_view whole = key;
        // The part after "#" only tells variants apart. "Windows/exp.lit#[1024, 1024, 1024][-250,
        // -30, -30]" reads the file of "Windows/exp.lit"; without a "#" the whole key is the
        // source.
        const std::string_view source = whole.substr(0, whole.find('#'));
        std::optional<gfx::Texture> made = frame_probe::time(
            frame_probe::Stage::ScreenTextures, [&] { return load(c.root, source, change); });
        if (it == c.art.end()) it = c.art.emplace(key, ArtSlots{}).first;
        // The result is stored even when loading failed, so a missing picture is searched for and
        // logged once instead of at each draw. The return below relies on this and does not test
        // the slot.
        it->second[slot] = std::move(made);
    }
    // The index holds a pointer to the entry inside art. It stays valid only while art keeps its
    // entries in place, and both must be emptied together.
    if (index) (c.*index).emplace(std::string(name), &it->second);
    return *it->second[slot];
}

// Writes "Windows/" + name + ext.
struct WindowsKey {
    std::string_view name;
    std::string_view ext;
    void operator()(std::string& key) const {
        using namespace std::string_view_literals;
        key.append("Windows/"sv);
        key.append(name);
        key.append(ext);
    }
};

// Fills the same entry that win and win_ugs reach later, because they write the same key and also
// use slot 0. It has no name index, so their first call still builds the key once.
std::optional<gfx::Texture> lookup_plain(std::string_view key) {
    return lookup([key](std::string& k) { k.append(key); }, 0, Unchanged{});
}

// A cached list of textures under `key`, made by `make` on a miss.
template <class Make>
std::optional<std::vector<gfx::Texture>> sheet_lookup(std::string_view key, const Make& make) {
    follow_window();
    auto chrome = CHROME.slot().borrow();
    if (!chrome->has_value()) return std::nullopt;
    Chrome& c = **chrome;
    auto it = c.sheets.find(key);
    // An empty result is a hit too: a list that could not be made is not tried again until the
    // cache is emptied.
    if (it != c.sheets.end()) return it->second;
    // Runs while the cache is borrowed, so `make` gets the root as an argument and must not look
    // up art itself.
    std::optional<std::vector<gfx::Texture>> made = make(c.root);
    c.sheets.emplace(std::string(key), made);
    return made;
}

std::optional<std::vector<gfx::Texture>> textures_of(const std::vector<ka::gfx::Image>& frames) {
    std::vector<gfx::Texture> out;
    out.reserve(frames.size());
    for (const ka::gfx::Image& frame : frames) {
        std::optional<gfx::Texture> t = texture_of(frame);
        // One frame without a texture drops the whole list, so a position in a returned list
        // always matches the frame number in the file.
        if (!t) return std::nullopt;
        out.push_back(std::move(*t));
    }
    return out;
}

std::optional<std::vector<gfx::Texture>> sheet_at(std::string_view key, std::string_view path) {
    return sheet_lookup(key, [&](const Path& root) -> std::optional<std::vector<gfx::Texture>> {
        std::optional<std::vector<ka::gfx::Image>> frames = decoded_copy(root, path);
        if (!frames) return std::nullopt;
        return textures_of(*frames);
    });
}

bool ends_with_lit(std::string_view name) {
    // Short names must leave here, or the subtraction below would wrap round. The comparison
    // ignores case, so ".LIT" counts as well.
    if (name.size() < 4) return false;
    return base::ascii::lower(name.substr(name.size() - 4)) == ".lit";
}

}  // namespace

void log_art(std::string_view key, std::string_view error) {
    diag::log(fmt::format("Kovendar Ages art: {}: {}", key, error));
}

std::optional<gfx::Texture> texture_of(const ka::gfx::Image& frame) {
    // Either side above 65535 gives no texture.
    if (frame.width > 65535 || frame.height > 65535) return std::nullopt;
    return gfx::Texture::make(frame.width, frame.height, frame.rgba, gfx::Filter::Nearest);
}

// The index goes by the bare name, so .lit and .ugs pictures need one each; a name may exist with
// both endings.
std::optional<gfx::Texture> win(std::string_view name) {
    return lookup(WindowsKey{name, ".lit"}, 0, Unchanged{}, &Chrome::by_lit, name);
}

std::optional<gfx::Texture> win_fx(std::string_view name, std::uint8_t effect) {
    if (effect == 0) return win(name);
    // Effect numbers double as slot numbers, so anything from 12 up must stop here. The caller
    // gets no texture for it, whereas transform would have left the frame as it was.
    if (effect >= EFFECTS) return std::nullopt;
    return lookup(
        WindowsKey{name, ".lit"}, effect,
        [effect](ka::gfx::Image& frame) { transform(frame, effect); }, &Chrome::by_lit, name);
}

std::optional<gfx::Texture> win_ugs(std::string_view name) {
    return lookup(WindowsKey{name, ".ugs"}, 0, Unchanged{}, &Chrome::by_ugs, name);
}

// Has to stay letter for letter the key that win_scaled writes, down to the spaces after the
// commas, or it names a different entry.
std::string scaled_key(std::string_view name, const std::array<std::int32_t, 3>& mul,
                       const std::array<std::int32_t, 3>& add) {
    return fmt::format("Windows/{}.lit#[{}, {}, {}][{}, {}, {}]", name, mul[0], mul[1], mul[2],
                       add[0], add[1], add[2]);
}

// Each set of numbers makes an entry of its own that stays until the cache is emptied, so values
// that change from frame to frame would keep adding textures.
std::optional<gfx::Texture> win_scaled(std::string_view name,
                                       const std::array<std::int32_t, 3>& mul,
                                       const std::array<std::int32_t, 3>& add) {
    return lookup(
        [&](std::string& key) {
            fmt::format_to(std::back_inserter(key), "Windows/{}.lit#[{}, {}, {}][{}, {}, {}]", name,
                           mul[0], mul[1], mul[2], add[0], add[1], add[2]);
        },
        0, [&](ka::gfx::Image& frame) { scale_channels(frame, mul, add); });
}

// Only the name and `tag` tell results apart. A second call with the same two gets the first
// texture back and its `adjust` is not run, so each different adjustment needs its own tag.
// `adjust` runs in the middle of a lookup and must not ask for art.
std::optional<gfx::Texture> win_adjusted(std::string_view name, std::string_view tag,
                                         const std::function<void(ka::gfx::Image&)>& adjust) {
    return lookup(
        [&](std::string& key) {
            WindowsKey{name, ".lit#"}(key);
            key.append(tag);
        },
        0,
        [&](ka::gfx::Image& frame) {
            if (adjust) adjust(frame);
        });
}

std::optional<ka::gfx::Image> image(std::string_view path) {
    Path root;
    {
        // The root is copied and the borrow ends with this block, so the cache is free again while
        // the file is found and decoded.
        auto chrome = CHROME.slot().borrow();
        if (!chrome->has_value()) return std::nullopt;
        root = (*chrome)->root;
    }
    const std::optional<ka::preload::Pictures> pictures = decoded(root, path);
    if (!pictures || !*pictures || (*pictures)->empty()) return std::nullopt;
    // Hands out a copy of the first frame, which the caller may change. Nothing is stored in the
    // texture cache.
    return (**pictures)[0];
}

std::optional<std::vector<gfx::Texture>> sheet(std::string_view path) {
    return sheet_at(path, path);
}

std::optional<std::vector<gfx::Texture>> battle_sheet(std::string_view name) {
    // The path serves as the cache key, so sheet called with the same full path shares this entry.
    const std::string key = fmt::format("Battle/{}.ugs", name);
    return sheet_at(key, key);
}

// Builds a list of one texture whose colour comes from one picture and whose alpha comes from
// another. `key` alone identifies the result, so a key used again with other pictures returns the
// first pair.
std::optional<std::vector<gfx::Texture>> masked(std::string_view key, std::string_view name,
                                                std::string_view mask) {
    return sheet_lookup(key, [&](const Path& root) -> std::optional<std::vector<gfx::Texture>> {
        const auto first = [&](std::string_view base) -> std::optional<ka::gfx::Image> {
            std::optional<std::vector<ka::gfx::Image>> frames =
                decoded_copy(root, fmt::format("Windows/{}.lit", base));
            if (!frames || frames->empty()) return std::nullopt;
            return std::move(frames->front());
        };
        std::optional<ka::gfx::Image> picture = first(name);
        const std::optional<ka::gfx::Image> alpha = first(mask);
        // The pixels are matched by byte position, so both pictures must agree in width, height
        // and data size.
        if (!picture || !alpha || picture->width != alpha->width ||
            picture->height != alpha->height || picture->rgba.size() != alpha->rgba.size()) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i + 3 < picture->rgba.size(); i += 4) {
            // The mask's brightest channel replaces the alpha: a mask pixel (10, 200, 30) makes
            // the picture's pixel 200 opaque, whatever alpha it had before.
            picture->rgba[i + 3] =
                std::max({alpha->rgba[i], alpha->rgba[i + 1], alpha->rgba[i + 2]});
        }
        std::optional<gfx::Texture> t = texture_of(*picture);
        if (!t) return std::nullopt;
        return std::vector<gfx::Texture>{std::move(*t)};
    });
}

void follow_window(Chrome& c) {
    const std::uint64_t now = gfx::window_generation();
    // Generation 0 leaves the cache as it is, and so does the one already recorded.
    if (now == 0 || now == c.window) return;
    c.art.clear();
    // Both indexes point into art, so they must be emptied along with it; a name left behind would
    // lead to a destroyed entry.
    c.by_lit.clear();
    c.by_ugs.clear();
    c.surfaces.clear();
    c.sheets.clear();
    c.window = now;
}

void follow_window() {
    auto chrome = CHROME.slot().borrow();
    if (chrome->has_value()) follow_window(**chrome);
}

// Switches to another install: queues its pictures for warming, moves the preloader's holds from
// the old queue to the new one and starts with an empty cache under the new root. Known names that
// the install lacks are left out without a log line.
void set_install(const Path& root) {
    ++INSTALL_GENERATION.slot();
    std::deque<WarmEntry> list;
    for (std::string_view key : KNOWN_ART) {
        auto found = ka::stored::find_file(root, graphics(key));
        if (found) list.push_back({found->path, std::string(key)});
    }
    // Marks where the known pictures end, before the extra ones join the list; only this first
    // part is preloaded below.
    const std::size_t known = list.size();
    if (auto folder = ka::install::find_path(root, "Graphics/Windows")) {
        std::error_code ec;
        if (std::filesystem::is_directory(*folder, ec)) {
            std::vector<std::string> extra;
            for ([[maybe_unused]] const auto& [name, stored] : ka::stored::list(*folder)) {
                if (!ends_with_lit(name)) continue;
                std::string key = "Windows/" + name;
                // Known names are already in the list and must not be queued twice.
                if (std::find(KNOWN_ART.begin(), KNOWN_ART.end(), key) != KNOWN_ART.end()) continue;
                extra.push_back(std::move(key));
            }
            // Sorting makes the warming order independent of the order in which the folder is
            // listed.
            std::sort(extra.begin(), extra.end());
            for (std::string& key : extra) {
                auto found = ka::stored::find_file(root, graphics(key));
                if (found) list.push_back({found->path, std::move(key)});
            }
        }
    }
    std::vector<Path> all;
    all.reserve(list.size());
    for (const WarmEntry& e : list) all.push_back(e.path);
    ka::preload::Preloader& store = detail::preloader();
    // The new files are held before the old queue is released, so a file in both never goes
    // without a hold in between. Known and extra files are both held, although only the known ones
    // are preloaded.
    store.hold(all);
    store.preload(std::span<const Path>(all.data(), known));
    std::deque<WarmEntry> old = std::exchange(WARM.slot(), std::move(list));
    for (const WarmEntry& e : old) store.release(e.path);
    // A fresh object drops all cached results at once, including the failures remembered for the
    // previous root.
    Chrome fresh;
    fresh.root = root;
    *CHROME.slot().borrow() = std::move(fresh);
    // The bitmap faces read their sheets from this install's pictures.
    ka_font::SHEETS.slot() = [](std::string_view path) { return image(path); };
}

// Uploads queued pictures until the budget is used up and returns the milliseconds spent. In
// snapshot mode it does nothing and returns 0, so textures are then made only when a lookup asks
// for them.
double warm(double budget_ms) {
    if (detail::snapshot()) return 0.0;
    return frame_probe::time(frame_probe::Stage::TextureWarm, [&] {
        const upload::Now& now = detail::NOW.slot();
        const upload::Instant start = now();
        // The queue is taken out of the slot while it is worked on, so entries queued in the
        // meantime cannot disturb the one being walked.
        std::deque<WarmEntry> queue = std::exchange(WARM.slot(), {});
        // The texture itself is discarded here; the call matters because lookup leaves it in the
        // cache.
        const upload::Maker<WarmEntry> maker{[](const WarmEntry& e) { lookup_plain(e.key); },
                                             [](const WarmEntry& e) { return graphics(e.key); }};
        upload::upload_within_budget(queue, start, budget_ms, maker, detail::preloader(), now);
        std::deque<WarmEntry>& slot = WARM.slot();
        // Whatever reached the slot meanwhile goes behind the entries left over, and the joined
        // queue returns to the slot for the next call.
        for (WarmEntry& e : slot) queue.push_back(std::move(e));
        slot = std::move(queue);
        return upload::ms_between(start, now());
    });
}

}  // namespace ui::chrome
