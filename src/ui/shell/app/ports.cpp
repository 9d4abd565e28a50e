// Every screen's own small port, filled from the app in this one place and
// handed in to the screen.
#include "ui/shell/app/screen_table.h"

#include "rules/game/battle.h"
#include "ui/battle/screen.h"
#include "ui/core/dialog.h"
#include "ui/editor/screen.h"
#include "ui/games/saves/exit_dialog.h"
#include "ui/games/saves/question_box.h"
#include "ui/hub/screen.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/menu/screen.h"
#include "ui/session/app_load.h"
#include "ui/shell/app/app.h"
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
    table.editor = editor::frame;
    table.editor_notice = editor::notice_window;
    table.hub = [](AppContext& app, FrameContext& ctx, screens::Hub& hub) {
        hub_view::frame(app, ctx, hub);
    };
    // -- studio, bench, trailer
    // -- world map
    // -- games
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
