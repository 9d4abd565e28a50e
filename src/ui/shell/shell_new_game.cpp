/*
 * Gives the shell its new-game screens, mostly by passing App's fields to functions in the games
 * folders. It wraps another NewGame seam: some calls go to that one when it is present, with
 * either a fallback of their own or an empty entry drawn in its place. State that must last
 * between frames lives in App or in the screen structs, such as the load view and the lacking
 * state, while this class holds only the wrapped seam.
 */
#include "ui/shell/shell_new_game.h"

#include <variant>

#include "gfx/camera.h"
#include "gfx/draw.h"
#include "hub/save_mod.h"
#include "hub/source.h"
#include "ka/install/locate.h"
#include "rules/battle/custom.h"
#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/game/settings.h"
#include "rules/save/load.h"
#include "ui/core/flow_hooks.h"
#include "ui/core/frame_state.h"
#include "ui/core/saves_move_busy.h"
#include "ui/display/display.h"
#include "ui/games/class_select.h"
#include "ui/games/game_ends.h"
#include "ui/games/new_game/class_select.h"
#include "ui/games/new_game/screen.h"
#include "ui/games/new_game/tutorial.h"
#include "ui/games/saves/exit_dialog.h"
#include "ui/games/saves/lacking.h"
#include "ui/games/saves/load_screen.h"
#include "ui/games/saves_move/windows.h"
#include "ui/games/scenario_list.h"
#include "ui/games/scenarios.h"
#include "ui/games/summary.h"
#include "ui/games/victory.h"
#include "ui/games/watch/watch.h"
#include "ui/session/app_load.h"
#include "ui/shell/app/app.h"

namespace ui {

namespace {

// The window as the empty entry draws into it.
class ScreenHost : public Host {
  public:
    float width() const override { return frame_state::screen_w(); }
    float height() const override { return frame_state::screen_h(); }
    float dpi_scale() const override { return frame_state::SCREEN.slot().dpi; }
    std::string backend() const override { return {}; }
    std::string gl_version() const override { return {}; }
    void clear(Rgba c) override { gfx::clear_background({c.r, c.g, c.b, c.a}); }
    void fill_rect(float x, float y, float w, float h, Rgba c) override {
        gfx::draw_rectangle(x, y, w, h, {c.r, c.g, c.b, c.a});
    }
    Picture read_back() override { return {}; }
    // The frame belongs to the shell, so the calls that would advance, finish or pace one do
    // nothing here, and a close request is never reported.
    void next_frame() override {}
    bool close_requested() const override { return false; }
    Counters take_counters() override { return {}; }
    void finish() override {}
    void set_swap_interval(int) override {}
    std::chrono::steady_clock::time_point opened() const override { return {}; }
};

}  // namespace

// The wrapped seam may be null, so each use of rest_ tests the pointer first.
ShellNewGame::ShellNewGame(std::unique_ptr<seams::NewGame> rest) : rest_(std::move(rest)) {}

// Has a side effect: when the wrapped seam is null or not present, this draws the empty entry
// before returning null. Methods with a fallback of their own, such as battle() and open_record(),
// test rest_ directly so that the empty entry is not drawn.
seams::NewGame* ShellNewGame::rest(const App& app) {
    if (rest_ && rest_->present()) return rest_.get();
    ScreenHost host;
    const_cast<App&>(app).empty_entry(host);
    return nullptr;
}

std::optional<Screen> ShellNewGame::scenario_select(App& app) {
    // Portrait needs a positive DP as well as a window narrower than it is high: 800 by 1200
    // counts when DP is set, 1000 by 1000 does not.
    const bool portrait =
        display::DP.load() > 0 && frame_state::screen_w() < frame_state::screen_h();
    return new_game::scenario_select_screen(app.scenarios, app.install_present(),
                                            app.installed_mods, app.active_mod,
                                            app.mod_switch.has_value(), portrait);
}

std::optional<Screen> ShellNewGame::tutorial_offer(App& app) {
    return new_game::tutorial_offer(app.scenarios);
}

std::optional<Screen> ShellNewGame::class_select(App& app, screens::ClassSelect& state) {
    const ScenarioEntry* entry = nullptr;
    if (state.scenario) {
        // The index is checked on each call because it refers to a list the screen does not own.
        // With 5 scenarios, index 5 leads back to the scenario list. With no index at all, entry
        // stays null and the class choice runs without a scenario.
        if (*state.scenario >= app.scenarios.size()) return Screen(screens::ScenarioSelect{});
        entry = &app.scenarios[*state.scenario];
    }
    return new_game::class_select(app.game, app.builtin, entry, app.content, app.assets);
}

std::optional<Screen> ShellNewGame::load(App& app, screens::Load& state) {
    // Made on the first frame and kept in the screen state, so the view's state carries over to
    // later frames.
    if (!state.view)
        state.view = std::make_shared<saves::LoadView>(saves::LoadView::make(!state.from_game));
    saves::LoadBehind behind;
    // These are borrowed from the app for this one call; the game is null when none is running.
    behind.game = app.game ? &*app.game : nullptr;
    behind.map_backdrop = [&app] { (void)app.seams.world_map->window_backdrop(app, true); };
    behind.content = app.content;
    behind.builtin = app.builtin;
    // The view stays alive through the frame even when Record sets it aside.
    const std::shared_ptr<saves::LoadView> view = state.view;
    return saves::load_screen(behind, *view, app.load_request, app.load_error, app.lacking);
}

bool ShellNewGame::tutorial_offered(App& app) {
    return new_game::tutorial_map(app.scenarios).has_value();
}

void ShellNewGame::stage_lacking(App& app, const std::string& file, const rules::save::SaveError&,
                                 std::string_view offer) {
    // A sample mod of 14.3 MB, titled by a short or a long title.
    const std::string id = "northern-marches";
    const std::string short_title = "Northern Marches";
    const std::string long_title =
        "Northern Marches: The Complete Chronicle of the Seven Winters and the Fall of the "
        "Ironkeep";
    namespace sm = hub::save_mod;
    sm::Offer chosen{sm::Offer::Unknown{}};
    std::string title;
    // Both names stage the same download and differ only in the confirm flag passed to scene()
    // below. A name matched by neither branch keeps the Unknown offer and an empty title.
    if (offer == "confirm" || offer == "downloadable") {
        chosen = {sm::Offer::Download{id, 14'300'000}};
        title = short_title;
    } else if (offer == "installed" || offer == "installed-long") {
        chosen = {sm::Offer::UseInstalled{id}};
        title = offer == "installed" ? short_title : long_title;
    }
    app.lacking_state = lacking::Lacking::scene(file, std::move(chosen), title, offer == "confirm");
    // The box is built from lacking_state, so the state has to be set first.
    app.lacking = app.lacking_box_now();
}

void ShellNewGame::stage_mod_busy(App& app) {
    app.mod_switch = ModSwitch{base::make_channel<ModBuilt>(), std::nullopt};
}

// A wrapped seam that is present answers alone; the saves_move module is asked only without one.
bool ShellNewGame::saves_move_busy() {
    if (rest_ && rest_->present()) return rest_->saves_move_busy();
    return saves_move::busy();
}

bool ShellNewGame::saves_move_open() {
    return saves_move::open();
}

void ShellNewGame::saves_move_modal(App&) {
    saves_move::modal();
}

std::optional<int> ShellNewGame::exit_dialog(App&, screens::Menu& menu, std::string_view title,
                                             std::string_view warning) {
    const auto [choice, closed] =
        saves::exit_dialog(title, warning, menu.restart, false, true, false);
    // A choice wins over closing. Closing without a choice gives -1, and an empty result means the
    // dialog is still waiting.
    if (choice) return static_cast<int>(*choice);
    if (closed) return -1;
    return std::nullopt;
}

base::Result<Screen, std::string> ShellNewGame::open_record(App& app,
                                                            std::unique_ptr<Screen>& back) {
    // A present wrapped seam takes the whole call, including filling back.
    if (rest_ && rest_->present()) return rest_->open_record(app, back);
    // The content in play: a demo game's is the built-in one, as its saves
    // load; any other game's the install's, else the built-in one.
    const bool demo = app.game && app.game->origin &&
                      std::holds_alternative<rules::save::Demo>(*app.game->origin);
    return watch::open_record(demo || !app.content ? app.builtin : app.content, nullptr, back);
}

// Only a NeedsMod failure leads to the lacking box. Success or any other failure drops the earlier
// lacking state, so it cannot describe a file that is no longer the one being loaded.
void ShellNewGame::load_game(App& app, const std::string& path) {
    const auto failed = ui::load(app, path);
    if (!failed || failed->kind != rules::save::SaveError::Kind::NeedsMod) {
        app.lacking_state.reset();
        return;
    }
    app.lacking_state =
        lacking::Lacking::of_load(path, *failed, hub::local_dir(), ka::install::base_dir());
    // The order matters: the refresh works on the state just stored, and the box is then taken
    // from the refreshed state.
    app.lacking_refresh();
    app.lacking = app.lacking_box_now();
}

void ShellNewGame::restart_battle(App& app, BattleStart start) {
    // The start record is the battle autosave's bytes; their own header is
    // the metadata the battle kept.
    auto decoded = rules::save::decode(
        std::string_view(reinterpret_cast<const char*>(start.bytes.data()), start.bytes.size()));
    // If the bytes do not decode, default metadata is used and the restart still receives the same
    // bytes.
    const rules::save::SaveMeta meta = decoded ? decoded->first : rules::save::SaveMeta{};
    ui::restart_battle(
        app, meta,
        std::string_view(reinterpret_cast<const char*>(start.bytes.data()), start.bytes.size()));
}

std::optional<Screen> ShellNewGame::custom_round(App& app) {
    return ui::custom_round(app);
}

// Starts a new game with the old hero's class and name, an unset name becoming an empty one. The
// rules come from the old game's content, or from the EXPERIMENTAL slot when it has none. The
// result is empty if the hero's unit matches no class.
std::optional<rules::game::Game> ShellNewGame::start_with_rules(App& app,
                                                                const rules::game::Game& old) {
    const auto cls = rules::content::HeroClass::of_unit(rules::game::hero(old).def);
    if (!cls) return std::nullopt;
    const auto rules = old.content ? old.content->rules() : new_game::EXPERIMENTAL.slot();
    return screens::start_game_with_rules(app.builtin, nullptr, app.content,
                                          static_cast<std::uint8_t>(*cls),
                                          old.hero_name.value_or(std::string()), rules);
}

// Returns 0 for no ending yet, 1 for victory and 2 for any other ending. A nonzero answer from the
// wrapped seam wins, and that seam is asked even when it is not present.
std::uint8_t ShellNewGame::story_end(const App& app) {
    if (const std::uint8_t end = rest_ ? rest_->story_end(app) : 0) return end;
    // A package story's own ending, once its actions have ended the game
    // and what they showed has reached the screens.
    if (!app.game || !app.game->triggers.ended) return 0;
    const rules::game::Game& g = *app.game;
    // An ending waits for all three queues to drain: a victory with one entry left in pending
    // still gives 0, and gives 1 once that entry is gone.
    if (!g.held.empty() || !g.finished_events.empty() || !g.pending.empty()) return 0;
    return *g.triggers.ended == rules::triggers::Ending::Victory ? 1 : 2;
}

std::optional<Screen> ShellNewGame::victory_end(App& app) {
    return ui::victory_end(app);
}

std::optional<Screen> ShellNewGame::finish_victory(App& app) {
    return ui::finish_victory(app);
}

std::optional<Screen> ShellNewGame::defeat_end(App& app) {
    return ui::defeat_end(app);
}

void ShellNewGame::watch_frame(App& app, screens::Watch& watch, float dt) {
    // Without a view the frame goes to the wrapped seam, or to the empty entry. With one, finished
    // is only ever set here, not cleared.
    if (!watch.view) {
        if (auto* r = rest(app)) r->watch_frame(app, watch, dt);
        return;
    }
    if (watch.view->frame(dt, app.assets)) watch.finished = true;
}

std::optional<Screen> ShellNewGame::victory(App& app) {
    return screens::victory(app.game, app.scenarios, app.content);
}

std::optional<Screen> ShellNewGame::authors(App& app, screens::Authors& state) {
    if (auto* r = rest(app)) return r->authors(app, state);
    return std::nullopt;
}

std::optional<Screen> ShellNewGame::save(App& app, screens::Save& state) {
    if (auto* r = rest(app)) return r->save(app, state);
    return std::nullopt;
}

void ShellNewGame::summary(App& app, FrameContext& ctx) {
    summary::frame(app, ctx);
}

std::optional<Screen> ShellNewGame::battle(App& app) {
    if (rest_ && rest_->present()) return rest_->battle(app);
    // The hook's second argument is false during a test play.
    return flow::hooks().battle(app, !app.test_play);
}

void ShellNewGame::end_round(App& app) {
    if (app.setup && app.setup->session) app.setup->session->end_round();
}

Seams with_shell_screens(Seams seams) {
    // The old seam is moved into the wrapper before the assignment replaces it, so it lives on as
    // rest_.
    seams.new_game = std::make_unique<ShellNewGame>(std::move(seams.new_game));
    return seams;
}

std::uint8_t ShellNewGame::custom_setup(App& app) {
    return ui::custom_setup(app, app.assets);
}

}  // namespace ui
