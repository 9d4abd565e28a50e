// The screen table: the one entry of each screen that the frame calls, as
// `frame(AppContext&, FrameContext&, screens::X&)` of the screen's own folder.
// Tests stand in for a screen by swapping its entry here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "rules/game/game.h"
#include "ui/bench/run.h"
#include "ui/core/frame_context.h"
#include "ui/core/screen.h"
#include "ui/dialogs/console.h"
#include "ui/map/screen/screen.h"
#include "ui/menu/screen.h"
#include "ui/studio/screen.h"
#include "ui/trailer/player.h"

namespace ui::editor {
struct Answer;
}

namespace ui {

class App;

struct ScreenTable {
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Building&)> building;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Army&)> army;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::Hero&)> hero;
    std::function<std::optional<Screen>(AppContext&, FrameContext&, screens::SpellBook&)>
        spell_book;
    // The console's step of the frame, over whichever screen: whether it took
    // the frame's keys, and a line entered for the app to run.
    std::function<console::Answer(AppContext&, bool enabled)> console;
    std::function<editor::Answer(AppContext&, FrameContext&, screens::Editor&)> editor;
    // The warning over a freshly opened editor; true when it closed.
    std::function<bool(std::string_view title, std::string_view text)> editor_notice;
    std::function<void(AppContext&, FrameContext&, screens::Hub&)> hub;
    // The studio with a package open, and its start page; a package opened,
    // a message shown where the studio shows it, a package's saved files
    // played, the staged preselection.
    std::function<studio::Answer(AppContext&, FrameContext&, screens::Studio&)> studio;
    std::function<studio::Answer(AppContext&, FrameContext&, screens::Studio&)> studio_start;
    std::function<base::Result<void, std::string>(AppContext&, const std::string&)> studio_open;
    std::function<void(AppContext&, std::string_view)> studio_report;
    std::function<base::Result<rules::game::Game, std::string>(
        AppContext&, const std::string&, const std::string&, const rules::game::Game* again)>
        studio_play;
    std::function<base::Result<void, std::string>(AppContext&, const StudioPreselection&)>
        studio_preselect;
    // The trailer's logged answer to a map event's question.
    std::function<bool(std::uint16_t)> event_answer;
    // What the performance test and the trailer player ask of the app, over
    // its context (the frame's steps make one where they need it).
    std::function<std::unique_ptr<bench::Port>(AppContext&)> bench_port;
    std::function<std::unique_ptr<trailer::Port>(AppContext&)> trailer_port;
    // A performance test run started (all presets or the current one); the
    // error text when it cannot start.
    std::function<std::optional<std::string>(AppContext&, bool all)> bench_start;
    std::function<map_screen::Answer(AppContext&, FrameContext&, screens::WorldMap&)> world_map;
    // The map's answer of the game's events: a cheat's, a closing window's
    // and those the screens below hand up.
    std::function<std::optional<Screen>(AppContext&, std::vector<rules::game::Event>)> map_events;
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
        // The battle of the pending contact on the map.
        std::function<std::optional<Screen>(AppContext&)> battle;
        // The quick keys: quick save, quick load, the latest autosave.
        std::function<void(App&)> quick_save;
        std::function<void(App&)> quick_load;
        std::function<void(App&)> load_latest_autosave;
    };
    GameFlow games;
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
