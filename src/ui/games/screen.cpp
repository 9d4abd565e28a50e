#include "ui/games/screen.h"

#include <variant>

#include "rules/battle/battle.h"
#include "rules/content/content.h"
#include "rules/events/engine.h"
#include "rules/game/game.h"
#include "rules/game/settings.h"
#include "rules/save/load.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_context.h"
#include "ui/core/frame_state.h"
#include "ui/core/game_slot.h"
#include "ui/games/entry_map.h"
#include "ui/games/game_ends.h"
#include "ui/games/game_start.h"
#include "ui/games/new_game/class_select.h"
#include "ui/games/new_game/screen.h"
#include "ui/games/new_game/tutorial.h"
#include "ui/games/save_window.h"
#include "ui/games/saves/battle_entry.h"
#include "ui/games/saves/exit_dialog.h"
#include "ui/games/saves/load_screen.h"
#include "ui/games/summary.h"
#include "ui/games/victory.h"
#include "ui/games/watch/watch.h"
#include "ui/install/map_import.h"
#include "ui/menu/screen.h"
#include "ui/session/app_load.h"
#include "ui/session/session.h"

namespace ui::games {

std::optional<Screen> frame(AppContext& app, FrameContext&, screens::ScenarioSelect& state,
                            new_game::BarPort& bar) {
    const bool portrait =
        display::DP.load() > 0 && frame_state::screen_w() < frame_state::screen_h();
    float top = 0.0f;
    auto answer = new_game::scenario_select_screen(app.scenarios, app.calls.install() != nullptr,
                                                   app.installed_mods, app.active_mod,
                                                   app.calls.mod_switching(), portrait, bar, &top);
    // The app's notice (what a mod chosen here came to) shows above the list's
    // window where there is room for it, clear of its buttons.
    main_menu::notice_toast(app, state.notice, top);
    return answer;
}

std::optional<Screen> frame(AppContext& app, FrameContext&, screens::TutorialOffer&) {
    return new_game::tutorial_offer(app.scenarios);
}

std::optional<Screen> frame(AppContext& app, FrameContext&, screens::ClassSelect& state) {
    const ScenarioEntry* entry = nullptr;
    if (state.scenario) {
        if (*state.scenario >= app.scenarios.size()) return Screen(screens::ScenarioSelect{});
        entry = &app.scenarios[*state.scenario];
    }
    // A map plays on the install's content, else on the built-in one, as the
    // editor's test play does; one naming what that content lacks is refused
    // in a window that stays over the list. Only a mod in use can have lost
    // files that the map needs; otherwise the map needs a mod.
    const screens::ContentRef& content = app.content ? app.content : app.builtin;
    const map_import::Lacks lacks =
        app.content && app.active_mod ? map_import::Lacks::Install : map_import::Lacks::Game;
    if (entry && !entry->scenario) return Screen(screens::ScenarioSelect{});
    // The map is read for its game once, when the screen opens; bytes that
    // no longer read as a map are refused as well.
    if (entry && (!state.map || state.map->name != entry->name)) {
        auto read = read_game_map(*entry);
        if (!read) {
            map_import::damaged_refused(entry->name, entry->scenario->title, read.error());
            return Screen(screens::ScenarioSelect{});
        }
        state.map = std::make_shared<const GameMap>(std::move(*read));
    }
    const GameMap* map = entry ? state.map.get() : nullptr;
    if (map &&
        map_import::refused(map->name, map->scenario->title, *map->scenario, *content, lacks))
        return Screen(screens::ScenarioSelect{});
    return new_game::class_select(app.game, app.builtin, map, content, app.assets);
}

std::optional<Screen> frame(AppContext& app, FrameContext&, screens::Load& state,
                            saves::Cloud& cloud) {
    if (!state.view)
        state.view = std::make_shared<saves::LoadView>(saves::LoadView::make(!state.from_game));
    saves::LoadBehind behind{cloud};
    behind.game = app.game ? &*app.game : nullptr;
    behind.map_backdrop = [&app] { app.calls.load_backdrop(); };
    behind.content = app.content;
    behind.builtin = app.builtin;
    // The view stays alive through the frame even when Record sets it aside.
    const std::shared_ptr<saves::LoadView> view = state.view;
    return saves::load_screen(behind, *view, app.load_request, app.load_error, app.lacking);
}

std::optional<Screen> frame(AppContext& app, FrameContext&, screens::Victory&) {
    return screens::victory(app.game, app.scenarios, app.content);
}

std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::Summary&) {
    summary::frame(app, ctx);
    return std::nullopt;
}

std::optional<Screen> frame(AppContext& app, FrameContext&, screens::Watch& state) {
    const float dt =
        clock::fixed_step() ? static_cast<float>(clock::STEP.load()) : clock::frame_dt();
    if (state.view && state.view->frame(dt, app.assets)) state.finished = true;
    if (!state.finished) return std::nullopt;
    if (state.next) {
        Screen back = std::move(*state.next);
        state.next.reset();
        return back;
    }
    return Screen(screens::WorldMap{});
}

std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::Save& state,
                            saves::Cloud& cloud) {
    return save_window::frame(app, ctx, state, cloud);
}

std::optional<Screen> frame(AppContext& app, FrameContext& ctx, screens::CustomBattleSetup&) {
    if (!app.setup) app.setup = CustomSetup{ctx.content};
    const std::uint8_t answer = custom_setup(app, app.assets);
    if (answer == 2) return std::nullopt;
    if (answer % 2 == 1) return Screen(screens::MainMenu{});
    ctx.custom_round = true;
    return std::nullopt;
}

std::optional<ExitAnswer> exit_dialog(screens::Menu& menu, std::string_view title,
                                      std::string_view warning) {
    const auto [choice, closed] =
        saves::exit_dialog(title, warning, menu.restart, false, true, false);
    if (choice) return static_cast<ExitAnswer>(*choice);
    if (closed) return ExitAnswer::Dismissed;
    return std::nullopt;
}

bool tutorial_offered(const AppContext& app) {
    return new_game::tutorial_map(app.scenarios).has_value();
}

base::Result<Screen, std::string> open_record(AppContext& app, std::unique_ptr<Screen>& back) {
    // The content in play: a demo game's is the built-in one, as its saves
    // load; any other game's the install's, else the built-in one.
    const bool demo = app.game && app.game->origin &&
                      std::holds_alternative<rules::save::Demo>(*app.game->origin);
    return watch::open_record(demo || !app.content ? app.builtin : app.content, nullptr, back,
                              app.game ? &*app.game : nullptr);
}

void restart_battle(AppContext& app, BattleStart start) {
    // The start record is the battle autosave's bytes; their own header is
    // the metadata the battle kept.
    const std::string_view bytes(reinterpret_cast<const char*>(start.bytes.data()),
                                 start.bytes.size());
    auto decoded = rules::save::decode(bytes);
    const rules::save::SaveMeta meta = decoded ? decoded->first : rules::save::SaveMeta{};
    ui::restart_battle(app, meta, bytes);
}

std::optional<rules::game::Game> start_with_rules(AppContext& app, const rules::game::Game& old) {
    const auto cls = rules::content::HeroClass::of_unit(rules::game::hero(old).def);
    if (!cls) return std::nullopt;
    const auto rules = old.content ? old.content->rules() : new_game::EXPERIMENTAL.slot();
    // The demo, which every content plays.
    auto started = screens::start_game_with_rules(app.builtin, nullptr, app.content,
                                                  static_cast<std::uint8_t>(*cls),
                                                  old.hero_name.value_or(std::string()), rules);
    if (!started) return std::nullopt;
    return std::move(*started);
}

std::uint8_t story_end(const AppContext& app) {
    if (!app.game) return 0;
    const rules::game::Game& g = *app.game;
    const rules::events::EngineState* engine = g.script ? &(*g.script)->saved : nullptr;
    if (!g.triggers.ended && !(engine && engine->ended)) return 0;
    if (!g.held.empty() || !g.finished_events.empty() || !g.pending.empty()) return 0;
    if (g.triggers.ended) return *g.triggers.ended == rules::triggers::Ending::Victory ? 1 : 2;
    // The map's own events ended it; the last event's window or question is
    // read first.
    if (engine->window || engine->pending) return 0;
    return std::holds_alternative<rules::events::Victory>(*engine->ended) ? 1 : 2;
}

std::optional<Screen> battle(AppContext& app, bool keeper) {
    if (!app.game) return std::nullopt;
    saves::SaveNow save_now;
    if (keeper) save_now = [&app](const rules::game::Game& game) { app.session.save_now(game); };
    return saves::battle(
        *app.game, save_now,
        [&app](screens::Battle& shown, rules::battle::Battle&& battle, bool retreat) {
            app.calls.unbegun_battle(shown, std::move(battle), retreat);
        });
}

std::optional<Screen> battle(AppContext& app) {
    return battle(app, !app.test_play);
}

std::optional<Screen> summary(AppContext& app, bool defeat) {
    if (!app.game) return std::nullopt;
    if (defeat) return summary::open(*app.game, summary::DefeatEnd{}, true);
    return summary::open(*app.game, summary::VictoryEnd{}, false);
}

std::optional<rules::game::Game> hand_over(AppContext& app) {
    return screens::hand_over(app.game, app.scenarios, app.content);
}

}  // namespace ui::games
