/*
 * Joins the hub view to the rest of the program: it opens and steps the screen, offers mod and map
 * queries as plain functions, and registers the hub's answers with the install loader and
 * telemetry. The view lives behind a shared pointer in screens::Hub; frame() steps it and copies
 * the outcome into that struct when the view is done. The queries read the hub folder they are
 * given and need no open screen.
 */
#include "ui/hub/screen.h"

#include <algorithm>
#include <memory>

#include "hub/installed.h"
#include "hub/mods/prepare.h"
#include "hub/mods/store.h"
#include "hub/repair.h"
#include "hub/source.h"
#include "ka/install/startup.h"
#include "runtime/i18n.h"
#include "telemetry/hub.h"
#include "ui/hub/frame.h"
#include "ui/hub/view.h"

namespace ui::hub_view {

namespace {

namespace fs = std::filesystem;

// The install loader's questions, answered from the hub folder.
class ModStore : public ka::install::ModStore {
  public:
    std::optional<fs::path> hub_dir() const override { return hub::local_dir(); }
    bool install_waits_for_conversion(const fs::path& hub, const fs::path& install) const override {
        return hub::mods::install_waits_for_conversion(hub, install);
    }
    // The folder is passed on as the optional it is, so the case of no hub folder is left to the
    // called function.
    fs::path active_install_dir(const fs::path& install) const override {
        return hub::mods::active_install_dir(hub::local_dir(), install);
    }
};

}  // namespace

screens::Hub open(bool on_mods) {
    screens::Hub h;
    h.on_mods = on_mods;
    h.view = std::make_shared<HubView>(on_mods ? HubView::on_mods() : HubView::make());
    return h;
}

void frame(AppContext&, FrameContext&, screens::Hub& hub) {
    // A screen that arrives without a view gets one on its first frame. The whole struct is
    // replaced, so apart from on_mods its fields go back to their defaults.
    if (!hub.view) hub = open(hub.on_mods);
    if (!frame(*hub.view)) return;
    hub.closed = true;
    // The ids are moved out, which leaves emptied strings behind; the clear drops them so they
    // can't be handed over again.
    for (auto& id : hub.view->updated) hub.updated.push_back(std::move(id));
    hub.view->updated.clear();
    hub.changed = hub.view->mods_changed;
}

ui::Screen stage(std::uint64_t tab, std::optional<std::string> pick,
                 std::optional<std::string> search) {
    screens::Hub h = open(false);
    h.view->stage(tab, std::move(pick));
    if (search) h.view->search_for_snapshot(std::move(*search));
    return ui::Screen(std::move(h));
}

// Returns the check without running it. The caller can run it on another thread, as it holds its
// own folder and source.
std::function<MapRepair()> map_check(const std::filesystem::path& folder) {
    // The hub's addresses are read here, on the thread that asks.
    return [folder, source = hub::Source::from_env()] {
        // The local named hub does not hide the namespace: before `::` the language looks up only
        // namespaces, types and templates, so hub::damaged_map_files still resolves.
        const hub::Hub hub{folder, source};
        const auto before = hub::damaged_map_files(folder);
        const hub::MapRepair repair = hub.repair_maps();
        const auto after = hub::damaged_map_files(folder);
        MapRepair out;
        // Restored means damaged before and no longer damaged after: a, b and c before with b
        // after gives a and c. This goes by the files themselves, not by what the repair reports.
        for (const auto& path : before) {
            if (std::find(after.begin(), after.end(), path) == after.end())
                out.restored.push_back(path.string());
        }
        for (const auto& line : repair.failed) {
            if (!out.failure.empty()) out.failure += "; ";
            out.failure += line;
        }
        return out;
    };
}

// Titles are fixed in the language of the moment, so the list has to be asked for again after a
// language change.
std::vector<std::pair<std::string, std::string>> installed_mods(const std::filesystem::path& hub) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [id, title] : hub::mods::installed_mods(hub))
        out.emplace_back(id, std::string(title.get(i18n::lang())));
    return out;
}

std::optional<std::string> active_mod(const std::filesystem::path& hub) {
    return hub::mods::active_mod(hub);
}

// The map_check member hands back a function as well, so calling it reads the addresses but
// repairs nothing yet.
Port own_port() {
    return {.local_dir = [] { return hub::local_dir(); },
            .installed_mods = [](const std::filesystem::path& hub) { return installed_mods(hub); },
            .active_mod = [](const std::filesystem::path& hub) { return active_mod(hub); },
            .map_check = [](const std::filesystem::path& hub) { return map_check(hub); }};
}

// Neither registration keeps a folder: both ask hub::local_dir() each time they are called, so a
// hub folder that appears later is found without registering again.
void use_mod_store() {
    ka::install::set_mod_store(std::make_shared<const ModStore>());
    // Reports name the game the active mod makes.
    telemetry::set_active_mod_lookup([]() -> std::optional<std::string> {
        const auto hub = hub::local_dir();
        if (!hub) return std::nullopt;
        return hub::mods::active_mod(*hub);
    });
}

}  // namespace ui::hub_view
