#include "ui/shell/app/en_pack.h"

#include "base/thread.h"
#include "hub/jobs.h"
#include "runtime/diag.h"
#include "ui/core/clock.h"
#include "ui/core/saves_move_busy.h"
#include "ui/games/scenarios.h"
#include "ui/install/game_import.h"
#include "ui/install/launch.h"
#include "ui/shell/app/app.h"
#include "ui/shell/app/holiday_start.h"

namespace ui {

void App::en_pack_tick() {
    // 1: the language followed; a switch to English runs the check again.
    if (!maps_lang || *maps_lang != lang) {
        if (lang == i18n::Lang::En) english_maps_tried = false;
        maps_lang = lang;
    }
    // 2: the worker's answer, taken without waiting.
    if (english_maps_rx) {
        auto got = english_maps_rx->try_recv();
        if (!got && !english_maps_rx->closed()) return;
        // A value sent just before the close is still taken.
        if (!got) got = english_maps_rx->try_recv();
        if (!got) {
            diag::log("english maps: the worker ended without a result");
        } else if (!*got) {
            diag::log("english maps: the pack could not be installed (" + got->error() +
                      "); tried again on the next launch or switch to English");
        } else if (**got) {
            scenarios = scenarios_of(install_present() ? &assets.art->install : nullptr);
        }
        english_maps_rx.reset();
        en_pack::RUNNING = false;
        return;
    }
    // 3: whether the check may start now.
    if (lang != i18n::Lang::En || english_maps_tried) return;
    if (clock::fixed_step()) return;
    if (!screen.is<screens::MainMenu>()) return;
    if (game_import::MODAL.slot() || game_import::JOB.slot() || game_import::PICKER.slot() ||
        !install_present())
        return;
    const launch::Cells& cells = launch::cells();
    if (cells.STARTED.load(std::memory_order_acquire) && !cells.CATALOG.is_set()) return;
    if (mod_switch || saves_move::busy() || holiday_start::files_busy()) return;
    if (!cells.SETTLED.load(std::memory_order_acquire) && !launch::fresh()) return;
    // 4: the hub folder and the fresh catalogue.
    const auto dir = hub::local_dir();
    english_maps_tried = true;
    if (!dir) return;
    if (!launch::fresh()) {
        diag::log(
            "english maps: no catalog this launch; tried on the next launch or switch to "
            "English");
        return;
    }
    auto channel = base::make_channel<base::Result<bool, std::string>>();
    auto thread = base::try_spawn("english-maps", [tx = channel, dir = *dir]() mutable {
        // The cells are written once: the catalogue read here stays as it is.
        std::optional<hub::Catalog> catalog;
        if (const auto fresh = launch::fresh()) catalog = *fresh->first;
        hub::jobs::english_maps(std::move(tx), std::move(dir), std::move(catalog));
    });
    if (!thread) return;
    thread->detach();
    english_maps_rx = std::move(channel);
    en_pack::RUNNING = true;
}

}  // namespace ui
