// Swapping the install under the app: adopting a loaded or located install,
// the map list after imports and hub changes, the hub's map check, and the
// interrupted session's offer.
#include <fmt/format.h>

#include <algorithm>

#include "hub/source.h"
#include "ka/install/maps.h"
#include "ka/preload.h"
#include "rules/save/folders.h"
#include "rules/save/meta_cache.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "ui/audio/engine.h"
#include "ui/core/requests.h"
#include "ui/core/saves_move_busy.h"
#include "ui/dialogs/dialog_queue.h"
#include "ui/editor/screen.h"
#include "ui/games/scenarios.h"
#include "ui/hub/ads.h"
#include "ui/install/game_import.h"
#include "ui/shell/app/app.h"

namespace ui {

namespace {

// Whether `path` lies under `folder`, compared component by component.
bool lies_under(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // Compared by name only, so symbolic links are not followed. Whole components must match:
    // "/hub/maps2/a" is not under "/hub/maps", though it begins with the same letters, while a
    // path equal to the folder counts as under it.
    const std::filesystem::path p = path.lexically_normal();
    const std::filesystem::path f = folder.lexically_normal();
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty() && std::next(fi) == f.end()) break;  // a trailing separator
        if (pi == p.end() || *pi != *fi) return false;
    }
    return true;
}

}  // namespace

// Makes `art` the running install. The assets take it first, since the audio root, the content and
// the scenarios are all read from `assets.art->install` afterwards. The active mod is not read
// again here; the callers in this file run refresh_mods() after it.
void App::adopt(ka_art::KaArt art) {
    assets.adopt_install(std::move(art));
    if (audio) audio->set_install(assets.art->install.root);
    content = ka_content_of(&assets.art->install, data_prefix, settings.impossible);
    scenarios = scenarios_of(&assets.art->install);
    // An open editor takes the new install; its map stays as it is.
    if (editor_screen) editor_screen->take_install(&*assets.art, content, builtin);
}

// Unlike reload_install(), this takes an install already found and clears continue_checked.
void App::adopt_started_install(ka::install::KaInstall install) {
    ka::preload::forget_ready();
    // The cached promo belongs to the old install's folders.
    ads::PROMO.slot() = {};
    adopt(ka_art::KaArt::load(std::move(install)));
    continue_checked = false;
    refresh_mods();
}

// When from_env() yields nothing, the old install, content and scenarios stay in place, but the
// cached promo is gone and the mods are still read again.
void App::reload_install() {
    ka::preload::forget_ready();
    ads::PROMO.slot() = {};
    if (auto art = ka_art::KaArt::from_env()) adopt(std::move(*art));
    refresh_mods();
}

void App::find_install_for_tool() {
    if (game_import::tool_opened(install_present())) reload_install();
}

// Refreshes the map list after files were added and picks the first of them for a new game. With a
// mod active the whole install is loaded again first.
void App::maps_written(const std::vector<std::string>& names) {
    if (active_mod) reload_install();
    if (install_present()) {
        auto& install = assets.art->install;
        auto listed = ka::install::list_maps(install.root);
        if (listed) {
            install.maps = std::move(*listed);
        } else {
            // The old map list is kept when the folder can't be listed; the scenarios are still
            // rebuilt below.
            diag::log("maps: " + listed.error().message());
        }
    }
    // Built after the new list is in `install.maps`, and without an install from a null pointer.
    scenarios = scenarios_of(install_present() ? &assets.art->install : nullptr);
    if (!names.empty()) {
        const std::string& first = names.front();
        const auto dot = first.rfind('.');
        // Only the last extension is cut: "two.rivers.map" picks "two.rivers", and a name without
        // a dot is taken whole.
        new_game::PICK.slot() = dot == std::string::npos ? first : first.substr(0, dot);
    }
}

// Drops the scenarios stored under the hub's maps folder and appends the hub's present ones, so
// the other entries keep their order and the hub's come last.
void App::replace_hub_entries() {
    if (const auto hub = hub::local_dir()) {
        const std::filesystem::path maps = hub::maps_dir(*hub);
        std::erase_if(scenarios, [&](const ScenarioEntry& e) { return lies_under(e.path, maps); });
    }
    for (ScenarioEntry& e : hub_entries(install_present() ? &assets.art->install : nullptr))
        scenarios.push_back(std::move(e));
}

void App::reload_hub_maps() {
    if (active_mod) reload_install();
    refresh_mods();
    replace_hub_entries();
}

// Runs in two stages that may fall on different frames: the worker's result is moved into
// map_repair, then used once the screen allows it.
void App::poll_map_repair() {
    if (map_repair_rx) {
        auto got = map_repair_rx->try_recv();
        // A result sent just before the close is still taken.
        if (!got && map_repair_rx->closed()) got = map_repair_rx->try_recv();
        // A close without a result also ends the wait, and then map_repair is left as it was.
        if (got || map_repair_rx->closed()) {
            map_repair_rx.reset();
            if (got) map_repair = std::move(*got);
        }
    }
    // On these three screens the result stays in map_repair, so the scenario list is not changed
    // under them; it is used on the first poll after the player leaves.
    const ScreenId id = screen.id();
    if (id == ScreenId::ScenarioSelect || id == ScreenId::TutorialOffer ||
        id == ScreenId::ClassSelect)
        return;
    const std::optional<MapRepair> repair = std::exchange(map_repair, std::nullopt);
    if (!repair) return;
    if (!repair->restored.empty()) {
        replace_hub_entries();
        notice = i18n::tr("The hub's damaged or missing maps were restored.");
    }
    // When some maps were restored and others failed, this notice replaces the one set above.
    if (!repair->failure.empty())
        notice =
            i18n::fill(i18n::tr("A hub map is damaged or missing and could not be restored: {e}."),
                       {{"e", repair->failure}});
}

void App::continue_check() {
    dialog_queue::offer_continue(*this);
}

}  // namespace ui
