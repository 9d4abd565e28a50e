/*
 * Connects the flow hooks and the options window's services to the program's save, battle, cloud,
 * telemetry and update modules. Most methods forward a single call, while the battle hooks also
 * build the view that a battle screen shows. use_program_hooks registers the hook objects and the
 * main menu's callbacks, and use_program_follow_hooks gives the display code its lookups of
 * environment settings.
 */
#include "ui/shell/program_hooks.h"

#include "net/remote_config/config.h"
#include "net/server_status/status.h"
#include "rules/battle/custom.h"
#include "ui/battle/view.h"
#include "ui/bench/run.h"
#include "ui/cloud/store.h"
#include "ui/cloud_view/dialogs.h"
#include "ui/cloud_view/view.h"
#include "ui/dialogs/item_cards.h"
#include "ui/display/display_follow.h"
#include "ui/games/saves/battle_entry.h"
#include "ui/games/saves/services.h"
#include "ui/games/saves_move/state.h"
#include "ui/map/ground/water.h"
#include "ui/map/living.h"
#include "ui/map/sky/daylight.h"
#include "ui/map/sky/mist.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/staging/staging.h"
#include "ui/telemetry/analytics.h"
#include "ui/telemetry/view.h"
#include "ui/update/update_view.h"
#include "ui/windows/items_view.h"

namespace ui {

std::optional<std::string> ProgramHooks::quick_save_message(const rules::game::Game& game) {
    return saves::quick_save_message(game);
}

std::shared_ptr<const rules::content::Content> ProgramHooks::session_content(
    std::shared_ptr<const rules::content::Content> taken, const rules::game::Game& game) {
    return saves::session_content(std::move(taken), game);
}

void ProgramHooks::map_slot_only(const std::filesystem::path& games, const rules::game::Game& game,
                                 std::string_view title) {
    saves::map_slot_only(games, game, title);
}

std::optional<Screen> ProgramHooks::battle(App& app, bool keeper) {
    if (!app.game) return std::nullopt;
    // Stays empty unless `keeper` is set, so saves::battle gets no way to save through the session
    // otherwise.
    saves::SaveNow save_now;
    if (keeper) save_now = [&app](const rules::game::Game& game) { app.session.save_now(game); };
    return saves::battle(
        *app.game, save_now,
        [&app](screens::Battle& shown, rules::battle::Battle&& battle, bool retreat) {
            // Goes through the registered hooks instead of calling unbegun_battle on this object,
            // so hooks registered in its place get the call.
            flow::hooks().unbegun_battle(app, shown, std::move(battle), retreat);
        });
}

void ProgramHooks::unbegun_battle(App&, screens::Battle& shown, rules::battle::Battle&& battle,
                                  bool can_retreat) {
    // The view is finished, retreat flag included, before it is put on the screen, so the screen
    // does not hold a half-prepared one.
    auto view = std::make_shared<battle_view::BattleView>(
        battle_view::BattleView::unbegun(std::move(battle)));
    view->can_retreat = can_retreat;
    shown.view = std::move(view);
}

void ProgramHooks::custom_battle(App& app, screens::CustomBattle& shown,
                                 rules::battle::Battle&& battle) {
    // Without a setup session the first side is played by hand and the second by the computer. A
    // session's own `by_ai` replaces both entries.
    std::array<bool, 2> ai{false, true};
    if (app.setup && app.setup->session) ai = app.setup->session->setup.by_ai;
    shown.view = std::make_shared<battle_view::BattleView>(
        battle_view::BattleView::custom(std::move(battle), ai));
}

void ProgramHooks::reset_items_view() {
    items_view::reset_pack_view();
}

void ProgramOptions::saves_move_open() {
    saves_move::open_from_settings();
}

void ProgramOptions::bench_open() {
    bench::open_choosing();
}

bool ProgramOptions::language_list_asked() {
    return snapshot::open_language_list();
}

bool ProgramOptions::cloud_allowed() {
    return remote_config::cloud_allowed();
}

bool ProgramOptions::cloud_on() {
    return cloud_view::view().on;
}

bool ProgramOptions::cloud_account() {
    return cloud_view::view().has_account;
}

void ProgramOptions::cloud_toggle() {
    // While the cloud view is staged the switch does nothing, so a staged picture does not change
    // the real cloud setting. cloud_sync_now keeps the same rule.
    if (!cloud_view::staged()) cloud_view::toggle();
}

std::string ProgramOptions::cloud_state_line() {
    // Each of these getters asks for the view anew, so two lines drawn one after the other may
    // come from different states.
    return cloud_view::view().state_text;
}

std::optional<std::string> ProgramOptions::cloud_state_help() {
    return cloud_view::state_help(cloud_view::view().detail);
}

std::string ProgramOptions::cloud_space_line() {
    return cloud_view::view().space_text;
}

void ProgramOptions::cloud_sync_now() {
    if (!cloud_view::staged()) cloud_view::sync_now();
}

void ProgramOptions::cloud_open(std::uint8_t page) {
    cloud_view::open(page);
}

void ProgramOptions::count_hint() {
    // The tracker and the hub are reached only inside the callback, which with_tracker supplies
    // with both.
    analytics::with_tracker(
        [](telemetry::events::Tracker& t, telemetry::Hub& hub) { t.count_hint(hub); });
}

bool ProgramOptions::telemetry_consent() {
    return telemetry_view::consent_yes();
}

void ProgramOptions::telemetry_toggle() {
    telemetry_view::toggle_consent();
}

void ProgramOptions::telemetry_open(std::uint8_t page) {
    telemetry_view::open(page);
}

std::string ProgramOptions::update_status() {
    return update_view::status_label();
}

void ProgramOptions::update_check() {
    update_view::check_by_hand();
}

void use_program_hooks() {
    // Registration below takes plain pointers, so the objects must outlive this function;
    // thread_local keeps them until the calling thread ends. A second call on the same thread
    // registers the same two objects again.
    thread_local ProgramHooks hooks;
    thread_local ProgramOptions options;
    flow::set_hooks(&hooks);
    main_menu::set_services(&options);
    // The cloud client's link code is 0 until it lands.
    main_menu::HOOKS.slot().server_mark = [] {
        // Worked out whenever the menu asks, so a changed telemetry permission or a new cloud
        // account shows up without registering again. When there is no status to show, the mark is
        // 0.
        return main_menu::menu_status(server_status::mark(remote_config::telemetry_allowed(),
                                                          cloud_store::has_account(), 0))
            .value_or(0);
    };
    main_menu::HOOKS.slot().update_line = [] { update_view::title_line(); };
    dialog::use_item_cards();
}

void use_program_follow_hooks() {
    // Must be a reference: the assignments below have to reach the display code's own hooks, and a
    // copy would be lost on return.
    display::FollowHooks& hooks = display::follow_hooks();
    // The lambda reads the setting when the display code calls it, not now, so registering early
    // does not fix its value. The three below work the same way.
    hooks.water_env = [] { return water::ENV_ON.get(); };
    hooks.light_quality_env = [] { return daylight::ENV_QUALITY.get(); };
    hooks.mist_env = [] { return mist::env_mode::ENV.get(); };
    hooks.living_env = [] { return living::ENV_ON.get(); };
}

}  // namespace ui
