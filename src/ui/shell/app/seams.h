// What the app shell asks of the subsystems that build on it: one small
// interface per subsystem, whose defaults do nothing and answer none or
// false. Each subsystem replaces its default when it lands (`Seams`).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "gfx/types.h"
#include "rules/game/game.h"
#include "rules/save/format.h"
#include "ui/audio/choices.h"
#include "ui/core/dialog.h"
#include "ui/core/frame_context.h"
#include "ui/core/map_repair.h"
#include "ui/core/screen.h"

namespace ui {

class App;
class Host;
struct FrameContext;

namespace seams {

// Every interface has `present`: false for the do-nothing default, so the
// screens whose subsystem is missing draw as empty entries.

// 20: the world map screen and its view.
struct WorldMap {
    virtual ~WorldMap() = default;
    // False for this do-nothing default.
    virtual bool present() const { return false; }
    virtual std::optional<Screen> frame(App&) { return std::nullopt; }
    // The map view's own screen answer of the game's events.
    virtual std::optional<Screen> handle_events(App&, std::vector<rules::game::Event>) {
        return std::nullopt;
    }
    virtual void open_around_hero(App&) {}
    // Resets the transient window state and forgets LAST_CAM's camera.
    virtual void reset_transient(App&) {}
    // Forgets what the view kept of the game before (a load, the next map
    // after a victory) and LAST_CAM's camera.
    virtual void reset_game(App&) {}
    // The view's zoom (1: a tile 32 pixels wide).
    virtual float zoom(const App&) const { return 1.0f; }
    // Resets the view's state byte on leaving the world map.
    virtual void left_map(App&) {}
    // Staging turns the per-cell debug overlay on.
    virtual void open_debug(App&) {}
    // Staging: the minimap open; the camera looking at a point (map units)
    // with the pending shows forgotten.
    virtual void open_minimap(App&) {}
    virtual void look_at(App&, gfx::Vec2) {}
    virtual bool shows_due(App&) { return false; }
    // The view has shows to finish before dialogs appear.
    virtual bool holds_dialogs(App&) { return false; }
    virtual bool building_pending(const App&) { return false; }
    // The pending building, when the view's two other slots are empty.
    virtual std::optional<screens::Building> take_building(App&) { return std::nullopt; }
    virtual void keep_building(App&, screens::Building) {}
    virtual void drop_building(App&) {}
    virtual void prebuild_minimap(App&) {}
    // The performance test's pans: the leftmost and rightmost view centre x
    // along the map's middle row at the view's zoom, the row's y and the
    // view's width in map units; and the view moved to the centre nearest a
    // point. None and nothing here.
    virtual std::optional<std::array<float, 4>> pan_path(App&) { return std::nullopt; }
    virtual void pan_look(App&, float /*x*/, float /*y*/) {}
    // The world map behind a building window with the game bar: lit (a
    // village) or frozen; the screen a bar button asks for.
    virtual std::optional<Screen> window_backdrop(App&, bool /*lit*/) { return std::nullopt; }
    // A spell's effect shown on the map.
    virtual void spell_effect(App&, std::uint32_t /*spell*/) {}
    // The minimap's size and corner as the player left them.
    struct Placement {
        std::optional<std::array<float, 2>> size;
        minimap::Corner corner = minimap::Corner::TopRight;
    };
    // Seeds the minimap's placement from the settings.
    virtual void seed_minimap(const Placement&) {}
    // The placement, none while it is dragged or moved (or without a minimap).
    virtual std::optional<Placement> minimap_placement() { return std::nullopt; }
};

// 26: new game, saves and replay screens.
struct NewGame {
    virtual ~NewGame() = default;
    // False for this do-nothing default.
    virtual bool present() const { return false; }
    virtual std::optional<Screen> scenario_select(App&) { return std::nullopt; }
    virtual std::optional<Screen> tutorial_offer(App&) { return std::nullopt; }
    virtual std::optional<Screen> class_select(App&, screens::ClassSelect&) { return std::nullopt; }
    virtual std::optional<Screen> load(App&, screens::Load&) { return std::nullopt; }
    virtual bool tutorial_offered(App&) { return false; }
    virtual bool saves_move_busy() { return false; }
    // The save-folder move's window: open, and drawn.
    virtual bool saves_move_open() { return false; }
    virtual void saves_move_modal(App&) {}
    // The exit dialog: -1 dismissed, 0 to 6 a choice, none: nothing chosen.
    virtual std::optional<int> exit_dialog(App&, screens::Menu&, std::string_view /*title*/,
                                           std::string_view /*warning*/) {
        return std::nullopt;
    }
    // A Watch screen that returns to `back` (moved into it), or the error
    // with `back` left as it was.
    virtual base::Result<Screen, std::string> open_record(App&, std::unique_ptr<Screen>& back) {
        (void)back;
        return base::err(std::string("no replay viewer in this build"));
    }
    // Loads a save into the app; a failure leaves `load_error`.
    virtual void load_game(App&, const std::string&) {}
    virtual void restart_battle(App&, BattleStart) {}
    // The next custom battle round's screen.
    virtual std::optional<Screen> custom_round(App&) { return std::nullopt; }
    // A new game on the built-in content for a restart; none when it cannot start.
    // (the old game's experimental-rules choice and hero name).
    virtual std::optional<rules::game::Game> start_with_rules(App&, const rules::game::Game&) {
        return std::nullopt;
    }
    // Story end: 1 victory, 2 defeat, 0 none.
    virtual std::uint8_t story_end(const App&) { return 0; }
    virtual std::optional<Screen> victory_end(App&) { return Screen(screens::Victory{}); }
    // A won game finished from the summary.
    virtual std::optional<Screen> finish_victory(App&) { return Screen(screens::Victory{}); }
    virtual std::optional<Screen> defeat_end(App&) { return std::nullopt; }
    virtual void watch_frame(App&, screens::Watch&, float) {}
    virtual std::optional<Screen> victory(App&) { return std::nullopt; }
    virtual std::optional<Screen> authors(App&, screens::Authors&) { return std::nullopt; }
    virtual std::optional<Screen> save(App&, screens::Save&) { return std::nullopt; }
    // The summary leaves its answer in the frame context.
    virtual void summary(App&, FrameContext&) {}
    // The battle screen of the pending contact (autosave written).
    virtual std::optional<Screen> battle(App&) { return std::nullopt; }
    // Ends the custom session's round while its battle is not on screen.
    virtual void end_round(App&) {}
    // 0 a round, 1 (any odd) back, 2 stay.
    virtual std::uint8_t custom_setup(App&) { return 2; }
    // Staging: the missing-mod box of a sample save (its file name and load
    // error) with the offer "confirm", "downloadable", "installed",
    // "installed-long" or none.
    virtual void stage_lacking(App&, const std::string& /*file*/,
                               const rules::save::SaveError& /*error*/,
                               std::string_view /*offer*/) {}
    // Staging: a mod switch under way, without a status text.
    virtual void stage_mod_busy(App&) {}
};

// 41: the package studio and its start page.
struct Studio {
    virtual ~Studio() = default;
    // False for this do-nothing default.
    virtual bool present() const { return false; }
    struct Answer {
        enum class Kind : std::uint8_t { Stay, Close, Play } kind = Kind::Stay;
        std::string folder;
        std::string map;
    };
    virtual base::Result<void, std::string> open(App&, const std::string& folder) {
        (void)folder;
        return base::err(std::string("the studio is not part of this build yet"));
    }
    virtual Answer frame(App&) { return {}; }
    virtual void report(App&, std::string_view) {}
    // The start page: none, open a folder, or close.
    virtual Answer start_page(App&) { return {}; }
    // Plays a package's map: the game, or the text to report.
    virtual base::Result<rules::game::Game, std::string> play(App&, const std::string&,
                                                              const std::string&) {
        return base::err(std::string());
    }
    // The map selector, the second selector and the option words.
    using Preselection = StudioPreselection;
    virtual base::Result<void, std::string> preselect(App&, const Preselection&) {
        return base::err(std::string("the studio is not open"));
    }
};

// 44: staging, trailer and benchmark.
struct Bench {
    virtual ~Bench() = default;
    // False for this do-nothing default.
    virtual bool present() const { return false; }
    virtual bool handle_escape(App&) { return false; }
    // The automatic performance test's start.
    virtual void autorun_tick(App&) {}
    virtual void before_frame(App&) {}
    virtual bool running() const { return false; }
    virtual void modal(App&) {}
    // After the frame is presented and paced: its work and whole time.
    virtual void after_frame(App&, std::chrono::steady_clock::duration,
                             std::chrono::steady_clock::duration) {}
    // The pictures due this frame, of the middle cell asked for and at the end.
    struct Pictures {
        bool mid = false;
        bool end = false;
    };
    virtual Pictures pictures(std::optional<std::uint64_t> /*mid_cell*/, bool /*end_set*/) {
        return {};
    }
    // At exit, before the settings are written: a run puts everything back.
    virtual void abort(App&) {}
    // The trailer player: its steps before and after the app's frame (true:
    // the run is over), a map encounter it resolves at once (the next
    // screen), and its logged answer to a map event's question.
    virtual void trailer_before(App&) {}
    virtual bool trailer_after(App&, Host&) { return false; }
    virtual std::optional<Screen> battle_on_map(App&) { return std::nullopt; }
    virtual bool event_answer(std::uint16_t /*event*/) { return true; }
    // Starts a run (all presets or the current one); the error text when it
    // cannot.
    virtual std::optional<std::string> start_run(App&, bool /*all*/) {
        return std::string("the performance test is not part of this build");
    }
    // Scene staging, once before the first frame, and the font test overlay,
    // every frame (filled by `program_seams`).
    std::function<void(App&)> stage = [](App&) {};
    std::function<void(Host&)> draw_overlay = [](Host&) {};
    // The deferred scene openings, at the start of every frame, given the
    // frames finished before it; true when something opened.
    std::function<bool(App&, std::uint64_t)> open_later = [](App&, std::uint64_t) { return false; };
    std::function<void(App&, std::uint64_t)> preset_later = [](App&, std::uint64_t) {};
};

}  // namespace seams

struct Seams {
    std::unique_ptr<seams::WorldMap> world_map = std::make_unique<seams::WorldMap>();
    std::unique_ptr<seams::NewGame> new_game = std::make_unique<seams::NewGame>();
    std::unique_ptr<seams::Studio> studio = std::make_unique<seams::Studio>();
    std::unique_ptr<seams::Bench> bench = std::make_unique<seams::Bench>();
};

// The seams of this program: each subsystem registers its implementation
// here when it lands.
Seams program_seams();

}  // namespace ui
