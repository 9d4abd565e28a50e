// The app's frame context: its parts as the screens below the shell see them
// and the shell's calls on the app behind them.
#include "gfx/camera.h"
#include "gfx/window.h"
#include "rules/battle/battle.h"
#include "rules/save/load.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/battle/screen.h"
#include "ui/bench/run.h"
#include "ui/dialogs/dialog_queue.h"
#include "ui/dialogs/story.h"
#include "ui/editor/screen.h"
#include "ui/games/saves/services.h"
#include "ui/games/saves_move/state.h"
#include "ui/games/screen.h"
#include "ui/games/summary.h"
#include "ui/hub/screen.h"
#include "ui/map/view/backdrop_bar.h"
#include "ui/menu/screen.h"
#include "ui/shell/app/app.h"
#include "ui/trailer/player.h"
#include "ui/update/update_view.h"
#include "ui/windows/town/screen.h"

namespace ui {

// The shell's calls on one app.
struct ShellCalls final : AppCalls {
    explicit ShellCalls(App& owner) : app(owner) {}
    // The app is referred to, not owned. Its address also serves as a mark: App::context()
    // compares it with this to notice that the app has moved.
    App& app;

    // Null without loaded art. Otherwise the pointer leads into app.assets.art, so it is good only
    // as long as that art stays in place and should not be kept across a change of assets.
    const ka::install::KaInstall* install() override {
        return app.assets.art ? &app.assets.art->install : nullptr;
    }

    // The events are taken by value and moved on, so the caller gives its list up. The returned
    // screen, if there is one, is where the events lead.
    std::optional<Screen> handle_events(std::vector<rules::game::Event> events) override {
        return app.table.map_events(app.context(), std::move(events));
    }
    bool holds_dialogs() override { return map_screen::holds_dialogs(app.context()); }
    void reset_game() override { map_screen::reset_game(*app.world_map); }
    void open_around_hero() override { map_screen::open_around_hero(app.context()); }
    void open_minimap() override { app.world_map->view.minimap_open = true; }
    void look_at(gfx::Vec2 at) override { map_screen::look_at(*app.world_map, at); }
    void open_debug() override { app.world_map->view.debug_open = true; }

    std::optional<Screen> summary(bool defeat) override {
        return app.table.games.summary(app, defeat);
    }
    std::optional<rules::game::Game> hand_over() override { return app.table.games.hand_over(app); }
    // The player's setting wins whenever it is set, even when it is false: a setting of false with
    // an install that says true gives false. Only an unset one falls back to the install, and
    // without an install the answer is false. install_present() stands first because the art is
    // dereferenced after it.
    bool expert_ai() override {
        if (app.settings.expert_ai) return *app.settings.expert_ai;
        return app.install_present() && app.assets.art->install.play.expert_ai;
    }
    // The battle comes in as an rvalue and is moved on, so the caller must not go on using its own
    // object. The app's setup goes along by name and may still be empty at this point.
    void custom_battle(screens::CustomBattle& shown, rules::battle::Battle&& battle) override {
        battle_view::show_custom(app.setup, shown, std::move(battle));
    }
    void unbegun_battle(screens::Battle& shown, rules::battle::Battle&& battle,
                        bool can_retreat) override {
        battle_view::show_unbegun(shown, std::move(battle), can_retreat);
    }
    // Calls games::battle directly because it has the keeper flag to pass. The world map's body
    // and game_events() use table.games.battle, which takes only the context.
    std::optional<Screen> battle(bool keeper) override {
        return games::battle(app.context(), keeper);
    }
    void follow_settings(rules::game::Game& game) override {
        app.table.games.follow_settings(app, game);
    }
    // Builds the outcome by hand from the event's number, so the story can be shown without
    // running the event. Both arms are wrapped in EventOutcome because Question and Fired are
    // different types and the conditional needs one common type.
    void story_show(const rules::game::Game& game, std::uint16_t event, bool alternate) override {
        const rules::events::EventOutcome shown =
            alternate ? rules::events::EventOutcome(rules::events::Question{event})
                      : rules::events::EventOutcome(rules::events::Fired{event, true});
        story::show(game, shown, app.dialogs);
    }
    void save_loaded(const std::filesystem::path& path, const rules::game::Game& game) override {
        app.table.games.save_loaded(app, path, game);
    }
    void load_game(const std::string& path) override { app.table.games.load_game(app, path); }
    std::optional<Screen> defeat_end() override { return app.table.games.defeat_end(app); }
    bool saves_move_busy() override { return saves_move::busy(); }
    std::optional<Screen> answer_offer(bool accepted) override {
        return building_view::answer_offer(app.context(), accepted);
    }

    void menu_backdrop() override { main_menu::menu_backdrop(app.context()); }
    void log_play(std::string_view label, std::string_view text) override {
        app.log_play(label, text);
    }
    void rotate_music() override { app.rotate_music(); }
    std::uint8_t draw_dialog(dialog::Dialog& d, rules::game::Game* game) override {
        return ka_font::with_legacy_metrics(d, app.assets, game);
    }

    bool bench_running() override { return bench::window_open(); }
    std::optional<std::string> start_run(bool all) override {
        return app.table.bench_start(app.context(), all);
    }
    bool event_answer(std::uint16_t event) override { return app.table.event_answer(event); }

    std::optional<Screen> run_cheat(const std::string& command) override {
        return app.run_cheat(command);
    }
    void stage_greeting() override { app.menu.stage_greeting(); }
    void stage_offer() override { update_view::stage_offer(); }
    void stage_mod_busy() override { app.table.games.stage_mod_busy(app); }
    void stage_lacking(const std::string& file, const rules::save::SaveError& error,
                       std::string_view offer) override {
        app.table.games.stage_lacking(app, file, error, offer);
    }
    Screen stage_hub(std::uint64_t tab, std::optional<std::string> pick,
                     std::optional<std::string> search) override {
        return hub_view::stage(tab, std::move(pick), std::move(search));
    }
    void open_editor() override { app.open_editor(); }
    void open_for_snapshot(const std::filesystem::path& map,
                           std::optional<std::string> search) override {
        editor::open_for_snapshot(app.context(), map, std::move(search));
    }
    base::Result<void, std::string> open_studio(const std::string& folder) override {
        return app.open_studio(folder);
    }
    void open_studio_start() override { app.open_studio_start(); }
    base::Result<void, std::string> studio_preselect(const StudioPreselection& selection) override {
        return app.studio_preselect(selection);
    }

    // The screen returned is one the map behind the window asks for, and it is up to the caller to
    // follow it. load_backdrop() draws the same backdrop and drops that answer.
    std::optional<Screen> town_backdrop(bool lit) override {
        return map_screen::window_backdrop(app.context(), lit);
    }
    void spell_effect(std::uint32_t spell) override {
        map_screen::spell_effect(app.context(), spell);
    }
    // Draws what lies behind a window. With a game that is the map view; without one it is a plain
    // clear, skipped when no window is open, as there is then nothing to draw on. The level is
    // cast to a BarButton unchecked, so callers must pass the number of an existing button.
    std::optional<Screen> window_backdrop(std::uint8_t level) override {
        if (!app.game) {
            if (gfx::window_open()) gfx::clear_background(world_view::BACKDROP_CLEAR);
            return std::nullopt;
        }
        // Null stands for missing art, so the backdrop call has to cope with an install that is
        // not there.
        const ka_art::KaArt* art = app.assets.art ? &*app.assets.art : nullptr;
        return world_view::window_backdrop_at_scale(
            *app.game, art, static_cast<game_bar::BarButton>(level), &app.assets);
    }
    // Needs a running game, since app.game is dereferenced without a test. The Hero screen is
    // wrapped in After, which gives the summary the screen to follow it.
    std::optional<Screen> hero_summary(const screens::Hero& back) override {
        return summary::open(*app.game, summary::After(back), false);
    }
    base::Result<Screen, std::string> open_record(std::unique_ptr<Screen>& back) override {
        return app.table.games.open_record(app, back);
    }

    // game_events() asks this first and turns to the ordinary battle screen only if the result is
    // empty. The port is held in a local so that it outlives the call that uses it.
    std::optional<Screen> battle_on_map() override {
        const auto port = app.table.trailer_port(app.context());
        return trailer::battle_on_map(*port);
    }

    // The void cast drops the screen the map's backdrop may name: this caller wants only the
    // drawing and must not be led elsewhere by it.
    void load_backdrop() override { (void)map_screen::window_backdrop(app.context(), true); }
    std::shared_ptr<const rules::content::Content> session_content(
        std::shared_ptr<const rules::content::Content> taken,
        const rules::game::Game& game) override {
        return saves::session_content(std::move(taken), game);
    }
    std::string quick_save_message(const rules::game::Game& game) override {
        return saves::quick_save_message(game);
    }
    void map_slot_only(const std::filesystem::path& games, const rules::game::Game& game,
                       std::string_view title) override {
        saves::map_slot_only(games, game, title);
    }

    bool mod_switching() override { return app.mod_switch.has_value(); }

    // All three parts must be there, otherwise there is no pack to report. A caller that gets a
    // value can therefore count on both the package and its content.
    std::optional<Played> opened_pack() override {
        const auto& state = app.studio_state;
        if (!state.screen || !state.played || !state.played_content) return std::nullopt;
        return Played{*state.played, state.played_content};
    }
};

// Holds the shell's calls and the context that leads to them as one heap object. When the app
// moves, the pointer moves with it but this object stays where it is, still tied to the old app.
struct App::Reach {
    // Nearly every part is the app's own field passed straight through, so a new field of
    // AppContext has to be added here as well. world_map is dereferenced at once and must exist
    // before the first call of context().
    explicit Reach(App& app)
        : calls(app),
          context{
              .calls = calls,
              .game = app.game,
              .screen = app.screen,
              .notice = app.notice,
              .load_error = app.load_error,
              .dialogs = app.dialogs,
              .settings = app.settings,
              .scenarios = app.scenarios,
              .setup = app.setup,
              .builtin = app.builtin,
              .content = app.content,
              .screens_content = app.screens_content,
              .test_play = app.test_play,
              .editor = app.editor,
              .battle_won_music = app.battle_won_music,
              .continue_checked = app.continue_checked,
              .help_open = app.help_open,
              .photo_request = app.photo_request,
              .army_pack_scroll = app.army_pack_scroll,
              .console = app.console,
              .editor_screen = app.editor_screen,
              .studio_state = app.studio_state,
              .world_map = *app.world_map,
              .session = app.session,
              .load_request = app.load_request,
              .lacking = app.lacking,
              .assets = app.assets,
              .installed_mods = app.installed_mods,
              .active_mod = app.active_mod,
              .help_opened_now = app.help_opened_now,
          } {}
    // Must stay declared before context: members are built in the order of declaration, and
    // context is given calls while it is being built.
    ShellCalls calls;
    AppContext context;
};

// The constructor, moves and destructor are defined down here because Reach is a complete type
// only from this point on, and destroying the pointer to it needs the complete type.
App::App() = default;
App::App(App&&) = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

// Built on the first call and reused while the app stays at one address. If app a is moved into b,
// b receives a's Reach, whose calls.app is still a; the comparison fails and b builds its own. A
// context reference taken before a move must not be used after it.
AppContext& App::context() {
    // A moved app finds the parts of its old address here and makes its own.
    if (!reach_ || &reach_->calls.app != this) reach_ = std::make_unique<Reach>(*this);
    return reach_->context;
}

}  // namespace ui
