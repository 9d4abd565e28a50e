// The screen table: the one entry of each screen that the frame calls, as
// `frame(AppContext&, FrameContext&, screens::X&)` of the screen's own folder.
// Tests stand in for a screen by swapping its entry here.
#pragma once

#include <functional>
#include <optional>

#include "ui/core/frame_context.h"
#include "ui/core/screen.h"
#include "ui/dialogs/console.h"
#include "ui/menu/screen.h"

namespace ui {

class App;

struct ScreenTable {
    // -- windows: town, army, hero, spell book, console
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Building&)> building;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Army&)> army;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Hero&)> hero;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::SpellBook&)>
        spell_book;
    // The console's step of the frame, over whichever screen: whether it took
    // the frame's keys, and a line entered for the app to run.
    std::function<console::Answer(AppContext&, bool enabled)> console;
    // -- tools: editor, hub, services, imports
    // -- studio, bench, trailer
    // -- world map
    // -- games: new game, saves, load, summary, custom battle
    template <class State>
    using Games = std::function<std::optional<Screen>(AppContext&, FrameContext&, State&)>;
    Games<screens::ScenarioSelect> scenario_select;
    Games<screens::TutorialOffer> tutorial_offer;
    Games<screens::ClassSelect> class_select;
    Games<screens::Load> load;
    Games<screens::Victory> victory;
    Games<screens::Summary> summary;
    Games<screens::Watch> watch;
    Games<screens::Save> save;
    Games<screens::CustomBattleSetup> custom_setup;
    // The game flow's steps on the app: a save loaded (a failure leaves
    // `load_error`, a save of another mod the missing-mod box), the running
    // game's record opened, a fresh game for a restart, the defeat's screen,
    // staging's missing-mod box and mod switch; and what loading and ending a
    // game ask: the settings followed, a load counted, the end's summary, the
    // campaign's next map.
    struct GameFlow {
        std::function<void(App&, const std::string& path)> load_game;
        std::function<base::Result<Screen, std::string>(App&, std::unique_ptr<Screen>& back)>
            open_record;
        std::function<std::optional<rules::game::Game>(App&, const rules::game::Game& old)>
            start_with_rules;
        std::function<std::optional<Screen>(App&)> defeat_end;
        // A won game finished from the summary.
        std::function<Screen(App&)> finish_victory;
        std::function<void(App&, const std::string& file, const rules::save::SaveError& error,
                           std::string_view offer)>
            stage_lacking;
        std::function<void(App&)> stage_mod_busy;
        // The saves move's window: open, and drawn.
        std::function<bool()> saves_move_open;
        std::function<void(App&)> saves_move_modal;
        std::function<void(App&, rules::game::Game&)> follow_settings;
        std::function<void(App&, const std::filesystem::path&, const rules::game::Game&)>
            save_loaded;
        std::function<std::optional<Screen>(App&, bool defeat)> summary;
        std::function<std::optional<rules::game::Game>(App&)> hand_over;
    };
    GameFlow games;
    // -- menus and battle
    std::function<main_menu::Answer(AppContext&, FrameContext&, screens::MainMenu&)> main_menu;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Authors&)> authors;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Options&)> options;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Settings&)> settings;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Battle&)> battle;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::CustomBattle&)>
        custom_battle;
};

// The program's table: every entry its screen's own.
ScreenTable program_table();

}  // namespace ui
