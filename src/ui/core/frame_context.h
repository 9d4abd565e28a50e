// The narrow frame context: what the screens, scenes and steps below the
// shell reach of the app. `AppContext` names the app's own parts (so what a
// screen sets is in place at once, exactly as on the app) and `AppCalls` the
// shell's answers on the app: the screens' steps and the app's own steps. The
// shell builds both and hands them over wherever it hands the app to a screen.
// `FrameContext` is what the frame hands the screen body and reads after it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "gfx/types.h"
#include "rules/game/events.h"
#include "ui/core/custom_setup.h"
#include "ui/core/dialog.h"
#include "ui/core/scenario_entry.h"
#include "ui/core/screen.h"

namespace ka::install {
struct KaInstall;
}
namespace rules::battle {
class Battle;
}
namespace rules::game {
struct Game;
}
namespace rules::save {
struct SaveError;
struct OpenedPack;
}  // namespace rules::save
namespace ui::audio {
struct Settings;
}
namespace ui::assets {
class Assets;
}
namespace ui::console {
struct Console;
}
namespace ui::studio {
struct State;
}
namespace ui::saves {
struct LackingBox;
}
namespace ui::session {
class Keeper;
}
namespace ui::map_screen {
struct State;
}
namespace rules::content {
class Content;
}
namespace ui::editor {
class EditorScreen;
}

namespace ui {

class GameSlot;

// The studio's map selector, its second selector and the option words.
struct StudioPreselection {
    std::optional<std::string> map;
    std::optional<std::string> second;
    std::vector<std::string> options;
    bool operator==(const StudioPreselection&) const = default;
};

// What the screens below the shell ask of the shell, each on the app.
struct AppCalls {
    virtual ~AppCalls() = default;

    // The located install's files; none without an install.
    virtual const ka::install::KaInstall* install() = 0;

    // The world map view: its screen answer of the game's events, whether its
    // shows hold the dialogs, forgetting the game before, the view around the
    // hero; staging's minimap, look and debug overlay.
    virtual std::optional<Screen> handle_events(std::vector<rules::game::Event> events) = 0;
    virtual bool holds_dialogs() = 0;
    virtual void reset_game() = 0;
    virtual void open_around_hero() = 0;
    virtual void open_minimap() = 0;
    virtual void look_at(gfx::Vec2 at) = 0;
    virtual void open_debug() = 0;

    // Games started, loaded and ended.
    virtual std::optional<Screen> summary(bool defeat) = 0;
    virtual std::optional<rules::game::Game> hand_over() = 0;
    virtual bool expert_ai() = 0;
    virtual void custom_battle(screens::CustomBattle& shown, rules::battle::Battle&& battle) = 0;
    virtual void unbegun_battle(screens::Battle& shown, rules::battle::Battle&& battle,
                                bool can_retreat) = 0;
    virtual std::optional<Screen> battle(bool keeper) = 0;
    virtual void follow_settings(rules::game::Game& game) = 0;
    // Queues an event's dialog again after a load, with its alternate or main
    // text, for the loaded game that has not yet replaced the running one.
    virtual void story_show(const rules::game::Game& game, std::uint16_t event, bool alternate) = 0;
    virtual void save_loaded(const std::filesystem::path& path, const rules::game::Game& game) = 0;
    virtual void load_game(const std::string& path) = 0;
    virtual std::optional<Screen> defeat_end() = 0;
    virtual bool saves_move_busy() = 0;
    // The village offer's answer (the town's).
    virtual std::optional<Screen> answer_offer(bool accepted) = 0;

    // The frozen map behind the menus, the play log, the music's next track,
    // and a dialog's content drawn with the app's art (its answer code).
    virtual void menu_backdrop() = 0;
    virtual void log_play(std::string_view label, std::string_view text) = 0;
    virtual void rotate_music() = 0;
    virtual std::uint8_t draw_dialog(dialog::Dialog& d, rules::game::Game* game) = 0;

    // The performance test and the trailer: a run under way, a run started
    // (its error text), the trailer's answer to a map event's question.
    virtual bool bench_running() = 0;
    virtual std::optional<std::string> start_run(bool all) = 0;
    virtual bool event_answer(std::uint16_t event) = 0;

    // Staging: a cheat run, the windows and screens the scenes stage, the
    // tools opened.
    virtual std::optional<Screen> run_cheat(const std::string& command) = 0;
    virtual void stage_greeting() = 0;
    virtual void stage_offer() = 0;
    virtual void stage_mod_busy() = 0;
    virtual void stage_lacking(const std::string& file, const rules::save::SaveError& error,
                               std::string_view offer) = 0;
    virtual Screen stage_hub(std::uint64_t tab, std::optional<std::string> pick,
                             std::optional<std::string> search) = 0;
    virtual void open_editor() = 0;
    virtual void open_for_snapshot(const std::filesystem::path& map,
                                   std::optional<std::string> search) = 0;
    virtual base::Result<void, std::string> open_studio(const std::string& folder) = 0;
    virtual void open_studio_start() = 0;
    virtual base::Result<void, std::string> studio_preselect(
        const StudioPreselection& selection) = 0;

    // The world map behind a building window with the game bar: lit (a
    // village) or frozen; the screen a bar button asks for. A spell's effect
    // shown on the map.
    virtual std::optional<Screen> town_backdrop(bool lit) = 0;
    virtual void spell_effect(std::uint32_t spell) = 0;
    // The frozen map and the game bar behind a window whose own bar button is
    // `level` (0 Exit … 7 Map; 8 none); a plain dark field without a game.
    virtual std::optional<Screen> window_backdrop(std::uint8_t level) = 0;
    // The game summary that comes back to the hero screen `back`.
    virtual std::optional<Screen> hero_summary(const screens::Hero& back) = 0;
    // A Watch screen that returns to `back` (moved into it), or the error
    // with `back` left as it was.
    virtual base::Result<Screen, std::string> open_record(std::unique_ptr<Screen>& back) = 0;

    // The trailer player's map encounter, resolved at once in the runs whose
    // battles stay on the map: the next screen; none otherwise.
    virtual std::optional<Screen> battle_on_map() = 0;

    // The world map behind the load window, lit.
    virtual void load_backdrop() = 0;
    // A load: the content the loaded game keeps, the quick save written (its
    // line), and the map slot alone for an autosave turned off.
    virtual std::shared_ptr<const rules::content::Content> session_content(
        std::shared_ptr<const rules::content::Content> taken, const rules::game::Game& game) = 0;
    virtual std::string quick_save_message(const rules::game::Game& game) = 0;
    virtual void map_slot_only(const std::filesystem::path& games, const rules::game::Game& game,
                               std::string_view title) = 0;

    // A mod switch is under way.
    virtual bool mod_switching() = 0;

    // The package the studio last played while it is open (its test play
    // included) and the content it played: what a load of a package game's
    // save is loaded against.
    using Played =
        std::pair<rules::save::OpenedPack, std::shared_ptr<const rules::content::Content>>;
    virtual std::optional<Played> opened_pack() = 0;
};

// The app's parts the screens below the shell read and change.
struct AppContext {
    AppCalls& calls;
    GameSlot& game;
    Screen& screen;
    std::optional<std::string>& notice;
    std::optional<std::string>& load_error;
    std::deque<dialog::Dialog>& dialogs;
    // The player's settings; the audio engine writes them when they changed.
    audio::Settings& settings;
    std::vector<ScenarioEntry>& scenarios;
    std::optional<CustomSetup>& setup;
    // The built-in content, the install's, and the one the screens use.
    const Content& builtin;
    Content& content;
    Content& screens_content;
    const bool& test_play;
    const bool& editor;  // the map editor is open
    const bool& battle_won_music;
    bool& continue_checked;
    bool& help_open;
    bool& photo_request;

    // The army window's first visible pack row.
    std::uint64_t& army_pack_scroll;
    // The cheat console the app keeps for the whole run.
    ui::console::Console& console;
    // The map editor while it is open.
    std::unique_ptr<editor::EditorScreen>& editor_screen;
    // The studio's open package and start page.
    studio::State& studio_state;
    // What the app keeps of the world map; the running game's keeper.
    map_screen::State& world_map;
    session::Keeper& session;
    // The load screen's pending load and its missing-mod box.
    std::optional<std::string>& load_request;
    saves::LackingBox& lacking;
    // The install's art and fonts, the hub's mods (name and title) and the
    // active one; the key help opened this frame.
    assets::Assets& assets;
    const std::vector<std::pair<std::string, std::string>>& installed_mods;
    const std::optional<std::string>& active_mod;
    bool& help_opened_now;
};

// What the frame hands the screen body and reads after it.
struct FrameContext {
    std::shared_ptr<const rules::content::Content> content;  // for custom battles
    bool options_flag = true;  // the install's wide-row flag; true without one
    bool restart = false;
    bool quick_save_allowed = false;
    // 0 the boxed screen, 1 finish a won game, 2 end the game, 3 watch, 4 none.
    std::uint8_t summary = 4;
    std::unique_ptr<Screen> summary_screen;
    bool custom_round = false;
};

}  // namespace ui
