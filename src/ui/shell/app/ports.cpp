// Every screen's own small port, filled from the app in this one place and
// handed in to the screen.
#include "ui/shell/app/screen_table.h"

#include "hub/save_mod.h"
#include "ka/install/locate.h"
#include "rules/game/battle.h"
#include "rules/save/load.h"
#include "ui/battle/screen.h"
#include "ui/core/dialog.h"
#include "ui/games/game_ends.h"
#include "ui/games/saves/exit_dialog.h"
#include "ui/games/saves/lacking.h"
#include "ui/games/saves/question_box.h"
#include "ui/games/saves_move/windows.h"
#include "ui/games/scenarios.h"
#include "ui/games/screen.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/menu/options/options_apply.h"
#include "ui/menu/screen.h"
#include "ui/session/app_load.h"
#include "ui/shell/analytics_glue.h"
#include "ui/shell/app/app.h"
#include "ui/telemetry/analytics.h"
#include "ui/windows/army/screen.h"
#include "ui/windows/hero/screen.h"
#include "ui/windows/spellbook/screen.h"
#include "ui/windows/town/screen.h"

namespace ui {

// -- windows: town, army, hero, spell book, console

// -- tools: editor, hub, services, imports

// -- studio, bench, trailer

// -- world map

// -- games: new game, saves, load, summary, custom battle

namespace {

// The game flow's steps as the program takes them.
ScreenTable::GameFlow game_flow() {
    ScreenTable::GameFlow flow;
    flow.load_game = [](App& app, const std::string& path) {
        const auto failed = ui::load(app, path);
        if (!failed || failed->kind != rules::save::SaveError::Kind::NeedsMod) {
            app.lacking_state.reset();
            return;
        }
        app.lacking_state = lacking::Lacking::of_load(path, *failed, hub_maps::source().local_dir(),
                                                      ka::install::base_dir());
        app.lacking_refresh();
        app.lacking = app.lacking_box_now();
    };
    flow.open_record = [](App& app, std::unique_ptr<Screen>& back) {
        return games::open_record(app, back);
    };
    flow.start_with_rules = [](App& app, const rules::game::Game& old) {
        return games::start_with_rules(app, old);
    };
    flow.defeat_end = [](App& app) -> std::optional<Screen> { return defeat_end(app); };
    flow.finish_victory = [](App& app) { return finish_victory(app); };
    flow.stage_lacking = [](App& app, const std::string& file, const rules::save::SaveError&,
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
        if (offer == "confirm" || offer == "downloadable") {
            chosen = {sm::Offer::Download{id, 14'300'000}};
            title = short_title;
        } else if (offer == "installed" || offer == "installed-long") {
            chosen = {sm::Offer::UseInstalled{id}};
            title = offer == "installed" ? short_title : long_title;
        }
        app.lacking_state =
            lacking::Lacking::scene(file, std::move(chosen), title, offer == "confirm");
        app.lacking = app.lacking_box_now();
    };
    // A switch under way without a status text: an empty channel.
    flow.stage_mod_busy = [](App& app) {
        app.mod_switch = ModSwitch{base::make_channel<ModBuilt>(), std::nullopt};
    };
    flow.saves_move_open = [] { return saves_move::open(); };
    flow.saves_move_modal = [](App&) { saves_move::modal(); };
    flow.follow_settings = [](App& app, rules::game::Game& game) {
        main_menu::follow_settings(app.settings, game);
    };
    flow.save_loaded = [](App& app, const std::filesystem::path& save,
                          const rules::game::Game& game) {
        analytics::save_loaded(analytics_view(app), save, game);
    };
    flow.summary = [](App& app, bool defeat) { return games::summary(app, defeat); };
    flow.hand_over = [](App& app) { return games::hand_over(app); };
    return flow;
}

}  // namespace

// -- menus and battle

namespace {

// The battle frames' calls up the folder tree, answered for the app.
class BattleUp final : public battle_view::Up {
  public:
    explicit BattleUp(AppContext& app) : app_(app) {}
    void queue_victory(const rules::game::BattleResult& result, double not_before) override {
        if (auto d = dialog::Dialog::victory(result)) {
            d->not_before = not_before;
            app_.dialogs.push_back(std::move(*d));
        }
    }
    void queue_defeat(double not_before) override {
        dialog::Dialog d = dialog::Dialog::defeat_dialog(last_save_path().has_value());
        d.not_before = not_before;
        app_.dialogs.push_back(std::move(d));
    }
    std::pair<std::optional<std::uint8_t>, bool> battle_exit_dialog(
        std::uint8_t& state, bool can_retreat, const std::optional<std::string>& note) override {
        bool restart = state != 0;
        const auto [choice, close] = saves::battle_exit_dialog(restart, can_retreat, note);
        state = restart ? 1 : 0;
        if (!choice) return {std::nullopt, close};
        return {static_cast<std::uint8_t>(*choice), close};
    }
    std::optional<bool> question_box(std::string_view title, std::string_view text) override {
        const auto answer = saves::question_box(title, text, false);
        if (!answer) return std::nullopt;
        return *answer == saves::Answer::Yes;
    }
    void menu_backdrop() override { main_menu::draw_backdrop(false); }

  private:
    AppContext& app_;
};

}  // namespace

ScreenTable program_table() {
    ScreenTable table;
    // -- windows
    table.building = [](AppContext& app, FrameContext& ctx, screens::Building& screen) {
        return building_view::frame(app, ctx, screen);
    };
    table.army = [](AppContext& app, FrameContext& ctx, screens::Army& screen) {
        return items_view::frame(app, ctx, screen);
    };
    table.hero = [](AppContext& app, FrameContext& ctx, screens::Hero& screen) {
        return items_view::frame(app, ctx, screen);
    };
    table.spell_book = [](AppContext& app, FrameContext& ctx, screens::SpellBook& screen) {
        return spellbook::frame(app, ctx, screen);
    };
    table.console = [](AppContext& app, bool enabled) { return console::frame(app, enabled); };
    // -- tools
    // -- studio, bench, trailer
    // -- world map
    // -- games
    table.scenario_select = [](AppContext& app, FrameContext& ctx, screens::ScenarioSelect& s) {
        return games::frame(app, ctx, s);
    };
    table.tutorial_offer = [](AppContext& app, FrameContext& ctx, screens::TutorialOffer& s) {
        return games::frame(app, ctx, s);
    };
    table.class_select = [](AppContext& app, FrameContext& ctx, screens::ClassSelect& s) {
        return games::frame(app, ctx, s);
    };
    table.load = [](AppContext& app, FrameContext& ctx, screens::Load& s) {
        return games::frame(app, ctx, s);
    };
    table.victory = [](AppContext& app, FrameContext& ctx, screens::Victory& s) {
        return games::frame(app, ctx, s);
    };
    table.summary = [](AppContext& app, FrameContext& ctx, screens::Summary& s) {
        return games::frame(app, ctx, s);
    };
    table.watch = [](AppContext& app, FrameContext& ctx, screens::Watch& s) {
        return games::frame(app, ctx, s);
    };
    table.save = [](AppContext& app, FrameContext& ctx, screens::Save& s) {
        return games::frame(app, ctx, s);
    };
    table.custom_setup = [](AppContext& app, FrameContext& ctx, screens::CustomBattleSetup& s) {
        return games::frame(app, ctx, s);
    };
    table.games = game_flow();
    // -- menus and battle
    table.main_menu = [](AppContext& app, FrameContext& ctx, screens::MainMenu& shown) {
        return main_menu::frame(app, ctx, shown);
    };
    table.authors = [](AppContext& app, FrameContext& ctx, screens::Authors& shown) {
        return main_menu::frame(app, ctx, shown);
    };
    table.options = [](AppContext& app, FrameContext& ctx, screens::Options& shown) {
        return main_menu::frame(app, ctx, shown);
    };
    table.settings = [](AppContext& app, FrameContext& ctx, screens::Settings& shown) {
        return main_menu::frame(app, ctx, shown);
    };
    table.battle = [](AppContext& app, FrameContext& ctx, screens::Battle& shown) {
        BattleUp up(app);
        return battle_view::frame(app, ctx, shown, up);
    };
    table.custom_battle = [](AppContext& app, FrameContext& ctx, screens::CustomBattle& shown) {
        BattleUp up(app);
        return battle_view::frame(app, ctx, shown, up);
    };
    return table;
}

}  // namespace ui
