// The app: the one record that owns everything of the UI thread once the
// install is located and the art loaded, and its frame. Start-up builds it
// with `App::make` and calls `App::frame` every frame.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "gfx/types.h"
#include "rules/game/game.h"
#include "runtime/i18n.h"
#include "settings/settings.h"
#include "ui/art/assets.h"
#include "ui/audio/jukebox.h"
#include "ui/core/dialog.h"
#include "ui/core/frame_context.h"
#include "ui/core/game_slot.h"
#include "ui/core/host.h"
#include "ui/core/map_repair.h"
#include "ui/core/scenario_entry.h"
#include "ui/core/screen.h"
#include "ui/dialogs/console.h"
#include "ui/draw/upload.h"
#include "ui/games/saves/failure_box.h"
#include "ui/games/saves/lacking.h"
#include "ui/hub/screen.h"
#include "ui/session/session.h"
#include "ui/shell/app/mod_switch.h"
#include "ui/shell/app/screen_table.h"

namespace rules::content {
class Content;
}
namespace rules::custom {
class Session;
}
namespace ka::kam {
struct Scenario;
}
namespace ui::holiday_start {
struct Start;
}
namespace ui::audio {
class Audio;
}

namespace ui {

class App {
  public:
    // Defined in context.cpp: the members' moves and destructors are built
    // there once rather than in every file that holds an app.
    App();
    App(App&&);
    App& operator=(App&&) noexcept;
    ~App();

    // Each screen's entry.
    ScreenTable table = program_table();
    // What each screen keeps of its own in the app.
    // The cheat console, kept for the whole run.
    console::Console console;
    // The map editor while it is open (`editor` says so).
    std::unique_ptr<editor::EditorScreen> editor_screen;
    // The hub folder's reads; the hub's own unless a test stands in.
    hub_view::Port hub_port = hub_view::own_port();
    // Builds the app with those reads and the menu's calls in place from the start.
    static App make(ui::assets::Assets assets, Content builtin, main_menu::Port menu,
                    hub_view::Port hub_reads);
    // The studio's open package and start page.
    studio::State studio_state;
    // The world map's view and what its last frame left; they go with the app.
    std::unique_ptr<map_screen::State> world_map = std::make_unique<map_screen::State>();
    // The shell's calls on the menu; the menu's own unless a test stands in.
    main_menu::Port menu = main_menu::own_port();
    // Builds the app with those calls in place from the start.
    static App make(ui::assets::Assets assets, Content builtin, main_menu::Port menu);

    std::shared_ptr<ui::audio::Audio> audio;
    // The player's settings; the audio engine writes them when they changed.
    ui::audio::Settings settings;
    GameSlot game;
    std::optional<CustomSetup> setup;
    Screen screen;
    std::vector<ScenarioEntry> scenarios;
    std::deque<dialog::Dialog> dialogs;
    // Keeps the running game on disk for a continue after a crash.
    session::Keeper session;
    ui::assets::Assets assets;
    // The open tools (their state lives with their subsystems).
    bool editor = false;
    bool studio = false;
    bool start_page = false;

    Content builtin;
    Content content;

    std::optional<std::string> notice;
    // The army window's first visible pack row.
    std::uint64_t army_pack_scroll = 0;
    std::optional<std::string> load_error;
    // What the load screen's boxes say of a save that needs a mod, refilled
    // every frame from the missing-mod state (none: no such box).
    saves::LackingBox lacking;
    std::optional<lacking::Lacking> lacking_state;
    std::vector<std::string> updated_mods;
    // The "english-maps" worker's answer (none: no worker runs), whether the
    // check ran this launch, and the language the step saw last.
    std::shared_ptr<base::Channel<base::Result<bool, std::string>>> english_maps_rx;
    bool english_maps_tried = false;
    std::optional<i18n::Lang> maps_lang;
    // The "hub-maps" worker's receiver, and a result not yet shown.
    std::shared_ptr<base::Channel<MapRepair>> map_repair_rx;
    std::optional<MapRepair> map_repair;

    std::vector<std::pair<std::string, std::string>> installed_mods;
    std::optional<std::string> active_mod;
    // The mod switch under way, and the choice made meanwhile (none inside:
    // the base game).
    std::optional<ModSwitch> mod_switch;
    std::optional<std::optional<std::string>> queued_mod;

    std::uint64_t music_track = 0;
    double music_next_at = 0;
    bool battle_won_music = false;
    i18n::Lang lang = i18n::Lang::En;
    std::optional<std::string> data_prefix;
    bool holiday_look = false;
    // The seasonal switch (ui/shell/holiday_start.cpp): the Christmas mod
    // asked for until it is seen active, the "holiday-switch" worker's
    // receiver, whether it was started and may not run again, whether it
    // used an older catalogue than this launch's, the greeting still due,
    // and the look's change counter last logged.
    std::optional<std::string> holiday_target;
    std::shared_ptr<base::Channel<base::Result<holiday_start::Start, std::string>>>
        holiday_switch_rx;
    bool holiday_switch_started = false;
    bool holiday_stale = false;
    bool holiday_greeting = false;
    std::uint64_t holiday_generation = 0;

    std::optional<ScreenId> cued_screen;
    std::string last_screen_label;
    std::optional<std::string> last_logged_notice;
    upload::FrameBudget warm_credit;  // the warm-up time still owed
    bool minimap_built = false;
    bool update_window = false;
    // A telemetry or cloud window is up this frame.
    bool service_window = false;
    std::optional<std::string> load_request;
    std::optional<std::string> studio_play;
    bool editor_notice = false;
    bool test_play = false;
    // The map and content an editor test play started from, for its restart.
    std::shared_ptr<const ka::kam::Scenario> test_map;
    Content test_content;
    bool help_open = false;
    bool help_opened_now = false;
    bool quit_requested = false;
    // The window's close over a tool: a frame of the tool first, in which
    // the field being typed in commits (Taking); then, with unsaved work,
    // the tool asks (Asked) until its answer leaves (Granted) or stays
    // (back to None), and without, the run ends (Granted).
    enum class WindowClose : std::uint8_t { None, Taking, Asked, Granted };
    WindowClose window_close = WindowClose::None;
    bool continue_checked = false;
    std::optional<gfx::Vec2> pending_tap;
    bool console_typed = false;

    // Builds the app from the start-up's assets and the built-in content.
    static App make(ui::assets::Assets assets, Content builtin);

    // One frame, and its inner part.
    void frame(Host& host);
    void frame_content(Host& host);
    void display_keys();

    // The install handed over by the loader thread.
    void adopt_started_install(ka::install::KaInstall install);
    // The install located and loaded again.
    void reload_install();
    // A tool opening before the game's first frame: the player's own copy
    // looked for as the game's start looks for it.
    void find_install_for_tool();
    // Maps were written into the game folder (their file names, in order).
    void maps_written(const std::vector<std::string>& names);
    // The hub wrote, removed or restored maps.
    void reload_hub_maps();
    // The main menu's English map pack step (en_pack.cpp).
    void en_pack_tick();
    // Takes and shows the hub map check's result.
    void poll_map_repair();
    // Mod switching (mod_switch.cpp): a switch to the mod (none: the base
    // game) started, or queued while one runs; its answer taken once a
    // frame and adopted; the store's mods read again with the seasonal
    // bookkeeping.
    void choose_mod(std::optional<std::string> id);
    void poll_mod_switch();
    void apply_mod(const std::optional<std::string>& requested, ModBuilt built);
    void refresh_mods();
    // The settings kept through the audio engine when there is one.
    void save_settings();
    // The main menu's seasonal step: the season's start, the look followed,
    // the switch worker started and its answer taken.
    void holiday_switch_tick();
    // The missing-mod box (lacking.cpp): the frame's poll of its clicks and
    // workers, the offer worked out again from the hub, the box of the
    // state, the save loaded again once the switch to its mod has ended,
    // and the played mod handed to the saves.
    void poll_lacking();
    void lacking_refresh();
    saves::LackingBox lacking_box_now() const;
    void lacking_switched();
    void record_played_mod();
    // Drives the archive unpacker and adopts the install it produced; only on
    // the main menu and the scenario list while no install content is in use.
    void mobile_install_poll();
    // What the audio engine reads of this frame: held buttons, the clock.
    void fill_audio_inputs();
    // Starts the "hub-maps" worker on the hub folder.
    void start_map_check(const std::filesystem::path& folder);
    // Offers the game an interrupted session left, once per install.
    void continue_check();

    // Cheats, music, mood, frame counter, the row setting and the tools.
    std::optional<Screen> run_cheat(const std::string& command);
    void rotate_music();
    std::uint8_t mood() const;
    void draw_fps(Host& host);
    void follow_row_setting();
    void open_editor();
    base::Result<void, std::string> open_studio(const std::string& folder);
    void open_studio_entry();
    void open_studio_start();
    base::Result<void, std::string> studio_preselect(const StudioPreselection& selection);

    // The screen body of this frame.
    std::optional<Screen> body(Host& host, FrameContext& ctx);
    std::optional<Screen> main_menu_answer(main_menu::Answer answer);
    std::optional<Screen> in_game_menu(Host& host, FrameContext& ctx);
    // The photo mode was asked for from the in-game menu.
    bool photo_request = false;

    // Screen changes: combining the frame's answers and putting one in place.
    void restart_game();
    void building_switch(std::optional<Screen>& next);
    void game_events(std::optional<Screen>& next);
    // False when the test-play return took the change over.
    bool test_play_return(std::optional<Screen>& next);
    void put_in_place(Screen next);
    // The options window closed, keeping its edits, once its screen is gone
    // by any way but its own closing (a load, a new game, any change of
    // screen): the frame's first step.
    void options_follow_screen();
    // The screen of the frame before was the options window's.
    bool options_shown = false;
    void play_log();
    void start_test_play(rules::game::Game game, std::optional<std::string> studio_folder);

    // The window's close: true when it ends the run now (no tool open);
    // else a running test play goes back to its tool, whose next frame
    // takes the typing before the unsaved work is counted.
    bool close_window();
    // The editor and studio arms.
    void editor_arm();
    void studio_arm(Host& host);

    // The content the screens use this frame.
    Content screens_content;
    // The context through which the screens below the shell reach this app;
    // the app converts to it wherever it is handed to one of them.
    AppContext& context();
    operator AppContext&() { return context(); }
    bool install_present() const;
    // The wide-row flag of the install; true without one.
    bool install_wide_row() const;

    // Writes a play-log line (tests take the lines).
    std::function<void(std::string_view label, std::string_view text)> play;
    void log_play(std::string_view label, std::string_view text);
    // The play log's time label: the game clock's, or "menu".
    std::string clock_label() const;

    // The frame counter behind draw_fps.
    struct FpsCount {
        double last = 0;
        std::uint32_t frames = 0;
        std::uint32_t rate = 0;
    };
    FpsCount fps;

    // The window textures' warm-up within a budget in ms, the milliseconds
    // spent; none: the chrome's own.
    std::function<double(double)> warm_chrome;

    // The art and sounds of a new install, its content and maps.
    void adopt(ka_art::KaArt art);

  private:
    void outside_taps();
    void minimap_placement();
    void hub_mod_updates();
    void overlays(bool no_next);
    void replace_hub_entries();
    void refresh_screens_content();
    void language_change();
    void music_step();
    void entry_cues();
    bool playing_early_ = false;
    // The context and the shell's calls on this app, made on first use at
    // this address.
    struct Reach;
    std::unique_ptr<Reach> reach_;
};

// The text of the frame rate and its size.
std::string fps_text(std::uint32_t rate);
// The frame rate counter: counts a frame at `now`; the rate after it.
std::uint32_t count_frame(App::FpsCount& count, double now);
// The tune of a world-map track index.
std::string_view music_tune(std::uint64_t track);
// The mood as the audio engine takes it.
jukebox::Mood mood_for_engine(std::uint8_t mood);
// Switches the engine's world-map music to `tune` with a fade in seconds.
void switch_music(ui::audio::Audio* audio, std::string_view tune, float fade);

}  // namespace ui
