// The main menu's promo: the search over the promo roots (the program's own
// copy of the catalogue's promo first), its cached result, and the once-a-
// launch copy of the catalogue's promo on the "ad-copy" worker.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "gfx/image.h"
#include "gfx/texture.h"
#include "hub/catalog.h"
#include "runtime/local.h"

namespace ui::ads {

// What one "ad.ini" gives.
struct AdText {
    std::optional<std::string> url;
    std::optional<std::string> image;
    std::string caption_ru;
    std::string caption_en;
    bool operator==(const AdText&) const = default;
};

// The promo shown.
struct Promo {
    std::string url;
    std::string tag;  // reported with a followed link
    std::string caption_ru;
    std::string caption_en;
    gfx::Texture picture;
};

// Whether a search has run and what it found (none: null).
struct Slot {
    bool searched = false;
    std::shared_ptr<const Promo> promo;
};
inline constinit local::Local<Slot> PROMO{[] { return Slot{}; }};

// The copy's state: not started, waiting for the worker, finished.
using CopyRx = std::shared_ptr<base::Channel<base::Result<bool, std::string>>>;
struct NotStarted {};
struct Waiting {
    CopyRx rx;
};
struct Finished {};
using Sync = std::variant<NotStarted, Waiting, Finished>;
inline constinit local::Local<Sync> SYNC{[] { return Sync{NotStarted{}}; }};

// "key=value" lines: byte-order marks at a line's start and spaces around
// dropped, "#" and ";" lines comments, a later key winning.
AdText parse_ad_ini(std::string_view text);
// A link of http or https and a plain picture name.
bool usable(const AdText& text);
// The folder name in lower case, spaces and "_" as "-", nothing but ASCII
// letters, digits and "-", at most 32 characters; "ad" when nothing is left.
std::string promo_tag(std::string_view folder_name);

// MORVEK_ADS_DIR when set and not empty; else "ads" in the program's
// configuration folder, beside the running program and in the older game's
// folder, each that is known.
std::vector<std::filesystem::path> promo_roots();

// A usable promo folder's contents, the picture decoded.
struct Found {
    std::string url;
    std::string tag;
    std::string caption_ru;
    std::string caption_en;
    gfx::Image image;
};
// The first usable folder of the roots in order, each root's subfolders in
// ascending path order.
std::optional<Found> first_promo(const std::vector<std::filesystem::path>& roots);

// The promo to show, its picture a texture (UI thread).
std::optional<Promo> find_promo();
// The cached search, run when `PROMO` says none has.
std::shared_ptr<const Promo> shown_promo();

// The launch catalogue's outcome (`ui::launch::CATALOG`), none while unknown.
using Outcome = base::Result<hub::Catalog, std::string>;
// Follows the copy once a frame: starts it once the catalogue is known, then
// polls the worker without blocking.
void sync_tick(const Outcome* catalog);

}  // namespace ui::ads
