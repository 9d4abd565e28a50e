/*
 * Builds the application and runs its frames. Making it sets up audio, settings, content, key
 * bindings, language and hub mods, later steps reading what earlier ones stored. A frame runs the
 * pollers, then follows the settings, takes input, steps the audio, decides what blocks the
 * screen, runs the screen body and acts on its answers. Requests come back through slots and flags
 * that are emptied as they are served. A change of screen travels as the optional `next`, which
 * several steps may fill or replace before it is put in place at the end.
 */
#include "ui/shell/app/app.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/thread.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "hub/holiday.h"
#include "hub/source.h"
#include "net/remote_config/config.h"
#include "rules/ai/ai.h"
#include "rules/battle/custom.h"
#include "rules/content/content.h"
#include "rules/day/buildings.h"
#include "rules/day/step.h"
#include "rules/game/contacts.h"
#include "rules/game/hero_pack.h"
#include "rules/game/settings.h"
#include "rules/script/run.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "runtime/i18n.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/audio/cue.h"
#include "ui/audio/engine.h"
#include "ui/audio/file.h"
#include "ui/audio/inputs.h"
#include "ui/battle/badges/badges.h"
#include "ui/bench/screen.h"
#include "ui/cloud/synced.h"
#include "ui/core/bench_phase.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_cap.h"
#include "ui/core/requests.h"
#include "ui/core/scale.h"
#include "ui/dialogs/dialog_queue.h"
#include "ui/dialogs/game_bar.h"
#include "ui/dialogs/help_overlay.h"
#include "ui/display/display_follow.h"
#include "ui/display/display_mode.h"
#include "ui/display/display_scale.h"
#include "ui/draw/crt.h"
#include "ui/draw/map_freeze.h"
#include "ui/draw/pan.h"
#include "ui/games/game_ends.h"
#include "ui/games/saves_move/state.h"
#include "ui/games/scenarios.h"
#include "ui/games/screen.h"
#include "ui/hub/ads.h"
#include "ui/hub/screen.h"
#include "ui/input/display_keys.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/keymap.h"
#include "ui/input/mobile.h"
#include "ui/input/pointer.h"
#include "ui/input/pointer_trackers.h"
#include "ui/input/touch_targets.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/cursor.h"
#include "ui/kit/widgets/popup.h"
#include "ui/map/camera/camera.h"
#include "ui/map/photo/photo.h"
#include "ui/map/sky/holiday.h"
#include "ui/menu/options/options_apply.h"
#include "ui/menu/options/options_window.h"
#include "ui/session/session_frame.h"
#include "ui/session/session_recording.h"
#include "ui/shell/app/analytics_glue.h"
#include "ui/shell/app/frame_steps.h"
#include "ui/shell/app/holiday_start.h"
#include "ui/shell/app/hotkeys_frame.h"
#include "ui/shell/app/program_options.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"
#include "ui/text/language.h"
#include "ui/update/update_view.h"

namespace ui {

// This leaves the tune and the fade with the audio backend. With no engine or no backend the
// request is dropped, though the caller's own record of the track stays changed.
void switch_music(ui::audio::Audio* audio, std::string_view tune, float fade) {
    if (!audio || !audio->backend) return;
    audio->backend->jukebox.map_track = std::string(tune);
    audio->backend->fade = fade;
}

App App::make(ui::assets::Assets assets, Content builtin) {
    return make(std::move(assets), std::move(builtin), main_menu::own_port());
}

App App::make(ui::assets::Assets assets, Content builtin, main_menu::Port menu) {
    return make(std::move(assets), std::move(builtin), std::move(menu), hub_view::own_port());
}

// The shorter overloads end here with the program's own menu and hub ports. A null `builtin` is
// replaced by the built-in content, so `app.builtin` can serve as the fallback wherever `content`
// is null.
App App::make(ui::assets::Assets assets, Content builtin, main_menu::Port menu,
              hub_view::Port hub_reads) {
    App app;
    app.menu = std::move(menu);
    app.hub_port = std::move(hub_reads);
    app.assets = std::move(assets);
    app.builtin =
        builtin
            ? std::move(builtin)
            : std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    // 1-3: the audio engine with the settings, the install's content and maps.
    std::optional<std::filesystem::path> root;
    if (app.assets.art) root = app.assets.art->install.root;
    app.audio = std::make_shared<ui::audio::Audio>(ui::audio::Audio::make(root));
    // The app and the engine each hold a copy of the settings from here on. Code that changes one
    // has to carry the change over, as frame_content and minimap_placement do.
    app.settings = app.audio->settings;
    const ka::install::KaInstall* install = app.assets.art ? &app.assets.art->install : nullptr;
    app.data_prefix = language::data_prefix();
    // Needs the data prefix and the settings from the lines above. `install` points into
    // `app.assets`, and is null when there is no install art.
    app.content = ka_content_of(install, app.data_prefix, app.settings.impossible);
    app.scenarios = scenarios_of(install);
    // 4: the minimap where the player left it.
    map_screen::Placement placement;
    const auto& size = app.settings.minimap_size;
    // A stored size with an infinite or NaN side is left out, so the placement carries no size;
    // the corner is passed on regardless.
    if (size && std::isfinite((*size)[0]) && std::isfinite((*size)[1])) placement.size = size;
    placement.corner = app.settings.minimap_corner;
    map_screen::seed_minimap(placement);
    // 5: the key bindings.
    keymap::reset();
    keymap::load(app.settings.keys);
    // 6: the language of this moment.
    app.lang = i18n::lang();
    // 7-8: the hub's mods and its map check.
    if (const auto hub = app.hub_port.local_dir()) {
        app.installed_mods = app.hub_port.installed_mods(*hub);
        if (const auto again = app.hub_port.local_dir())
            app.active_mod = app.hub_port.active_mod(*again);
        app.start_map_check(*hub);
    }
    // 9-12: the row setting, the played mod, the seasonal look.
    app.follow_row_setting();
    // Comes after the hub block, which fills in `active_mod`.
    app.record_played_mod();
    app.menu.set_running_mod(app.active_mod);
    app.holiday_look = app.settings.map_holiday || app.menu.holiday_env_on();
    main_menu::apply_options(app.settings);
    app.refresh_screens_content();
    return app;
}

// Runs the hub's check on a detached thread and leaves the receiving end in `map_repair_rx`.
// Without a check to run, or if the thread cannot start, that member is left as it was.
void App::start_map_check(const std::filesystem::path& folder) {
    std::function<MapRepair()> check = hub_port.map_check(folder);
    if (!check) return;
    auto channel = base::make_channel<MapRepair>();
    auto spawned = base::try_spawn("hub-maps", [channel, check = std::move(check)] {
        // Closes the channel however the thread function is left, after the send or through an
        // exception, so that a reader can tell no more will come. The thread holds its own copy of
        // the channel handle and does not touch the app.
        struct Close {
            base::Channel<MapRepair>& c;
            ~Close() { c.close(); }
        } close{*channel};
        channel->send(check());
    });
    if (!spawned) return;
    spawned->detach();
    map_repair_rx = std::move(channel);
}

void App::log_play(std::string_view label, std::string_view text) {
    if (play) {
        play(label, text);
    } else {
        diag::play(label, text);
    }
}

bool App::install_present() const {
    return assets.art.has_value();
}

bool App::install_wide_row() const {
    return true;
}

// Picks the content the screens draw with: for the custom battle screens the loaded content or
// else the built-in one, otherwise the running game's. With neither, the earlier content stays.
void App::refresh_screens_content() {
    const ScreenId id = screen.id();
    Content want;
    if (id == ScreenId::CustomBattleSetup || id == ScreenId::CustomBattle) {
        want = content ? content : builtin;
    } else if (game) {
        want = game->content;
    } else {
        return;
    }
    if (screens_content != want) screens_content = std::move(want);
}

// Turns a press and release outside the drawn windows into OUTSIDE_TAP, which the screen body can
// read in the same frame. It has to run before the body, since the windows it tests are those
// drawn since the last call.
void App::outside_taps() {
    const gfx::Vec2 mouse = input::mouse_position();
    const gfx::Vec2 at = crt::pointer(mouse.x, mouse.y);
    // Taken and emptied before the first return, so the list does not grow from frame to frame,
    // whichever way this function ends.
    const std::vector<gfx::Rect> windows = std::exchange(chrome::DRAWN_WINDOWS.slot(), {});
    if (input::HELD.slot()) return;
    // Stored before the release is tested, so a press and release that arrive in one frame still
    // make a tap.
    if (input::is_mouse_button_pressed(input::Button::Left)) pending_tap = at;
    if (!input::is_mouse_button_released(input::Button::Left)) return;
    const std::optional<gfx::Vec2> press = std::exchange(pending_tap, std::nullopt);
    if (!press) return;
    const ScreenId id = screen.id();
    const float dp = display::DP.load();
    // The allowance grows with the display: a DP of 2 gives 24. Without a usable DP it is a fixed
    // 6.
    const float slop = dp > 0 ? 12 * dp : 6.0f;
    // The console's screens: a tap below the open panel closes it, the tap
    // itself kept from the screen, whose input the open console blocked.
    const bool console_screen = (game && (id == ScreenId::WorldMap || id == ScreenId::Battle)) ||
                                id == ScreenId::CustomBattle;
    if (console.open && console_screen) {
        if (dialogs.empty() && !notice && !widgets::POPUP.slot() && !help_open && !update_window &&
            !service_window &&
            widgets::outside_tap(*press, at, {},
                                 console::current_layout(console.suggestions.size()).panel, slop))
            console.open = false;
        // Returns whether or not the console was closed, so one tap does not close both the
        // console and a window beneath it.
        return;
    }
    // The map editor's notice closes on a tap outside it, as a game's windows do.
    const bool editor_notice_up = editor_notice && id == ScreenId::Editor;
    if ((!game && !editor_notice_up) || windows.empty()) return;
    if (!dialogs.empty() || notice || widgets::BLOCKED.slot() || widgets::POPUP.slot() ||
        load_request || load_error || help_open || update_window || service_window ||
        console.open || map_screen::building_pending(*world_map))
        return;
    const auto* load = screen.get<screens::Load>();
    const bool window_screen = editor_notice_up || id == ScreenId::Hero ||
                               id == ScreenId::SpellBook || id == ScreenId::Menu ||
                               id == ScreenId::Settings || id == ScreenId::Save ||
                               id == ScreenId::Army || (load && load->from_game);
    if (!window_screen) return;
    const std::optional<gfx::Rect> bar = game_bar::bar_rect();
    std::vector<gfx::Rect> extras;
    if (bar) extras.push_back(*bar);
    // One window that the tap is not outside of is enough to make the result false: with two
    // windows drawn, a tap on either keeps them open.
    bool outside = true;
    for (const gfx::Rect& w : windows)
        outside = outside && widgets::outside_tap(*press, at, extras, w, slop);
    widgets::OUTSIDE_TAP.slot() = outside;
}

// Takes the minimap's present size and corner into the settings. The comparison matters because
// this runs each time frame_content does, and a save should follow just a real change.
void App::minimap_placement() {
    const auto placement = map_screen::minimap_placement();
    if (!placement) return;
    if (placement->size == settings.minimap_size && placement->corner == settings.minimap_corner)
        return;
    settings.minimap_size = placement->size;
    settings.minimap_corner = placement->corner;
    // The engine saves its own copy of the settings, so the app's is handed over first and read
    // back afterwards. Without an engine the record is clamped here and saved directly.
    if (audio) {
        audio->settings = settings;
        audio->save_now();
        settings = audio->settings;
    } else {
        settings = settings.clamped();
        audio::Settings::save(settings);
    }
}

void App::hub_mod_updates() {
    // The list is emptied before the loop, so an id added while choose_mod runs waits for the next
    // call instead of disturbing this one.
    for (const std::string& id : std::exchange(updated_mods, {})) {
        if (!active_mod || *active_mod != id) continue;
        diag::log("hub: the played mod " + id + " is updated; it is loaded again");
        choose_mod(id);
    }
}

void App::overlays(bool no_next) {
    console.draw();
    display::draw_notice();
    if (widgets::POPUP.slot()) {
        bool& blocked = widgets::BLOCKED.slot();
        // The popup lies over whatever blocks the screen, so the block is lifted while it takes
        // its input and put back for the windows drawn after it.
        const bool was = std::exchange(blocked, false);
        const bool close = widgets::popup_frame();
        widgets::BLOCKED.slot() = was;
        if (close) {
            widgets::POPUP.slot().reset();
            widgets::CLAIMED.slot() = true;
        }
    }
    // With a new screen already waiting the update window is left out for this frame; the other
    // overlays are still run.
    if (update_window && no_next) frame_steps::update_window(*this);
    frame_steps::import_windows(*this);
    table.games.saves_move_modal(*this);
    frame_steps::modals(*this);
    bench::modal(*table.bench_port(context()));
}

void App::fill_audio_inputs() {
    audio::inputs::Inputs& in = audio::inputs::INPUTS.slot();
    in.input_held = input::HELD.slot();
    in.fake_touch = fake_touch::on();
    in.left_down = gfx::input().button_down(gfx::MouseButton::Left);
    in.touch_held = input::STATE.slot().frame.left_down;
    in.now = [] { return clock::now(); };
    in.frame_dt = clock::frame_dt();
    // Appended, not assigned: take_pulled hands its entries over, and earlier ones may still be
    // waiting for the engine.
    for (auto& pulled : cloud_store::take_pulled()) in.cloud_pulled.push_back(std::move(pulled));
    in.apply_language = [](const std::string& code) { language::apply_pulled_code(code); };
    in.apply_synced_audio = cloud_store::apply_synced_audio;
    in.holiday_on = holiday::ON.slot();
    in.holiday_mod_running = holiday::MOD_RUNNING.slot();
    if (const auto hub = hub::local_dir()) {
        in.hub_holiday_music = hub::holiday_music_path(*hub);
        in.hub_holiday_hover = hub::holiday_hover_path(*hub);
    } else {
        // Without this, the paths of a hub folder that has gone would stay in the inputs, which
        // live on between frames.
        in.hub_holiday_music.reset();
        in.hub_holiday_hover.reset();
    }
}

// Looks for a game install that turns up while the program runs, and adopts it. Once `content` is
// set the first line ends the polling.
void App::mobile_install_poll() {
    if (content) return;
    if (!screen.is<screens::MainMenu>() && !screen.is<screens::ScenarioSelect>()) return;
    const double now = clock::now();
    mobile::unpack_tick();
    // Leaves before take_recheck, so a recheck asked for during a running job is not used up and
    // is served when the job is over.
    if (mobile::job_running()) return;
    const bool recheck = mobile::take_recheck();
    mobile::look_for_archives(now, recheck);
    if (!recheck) return;
    auto art = ka_art::KaArt::from_env();
    if (!art) return;
    // Must come before the steps below, which read the install through `assets.art`.
    assets.adopt_install(std::move(*art));
    ads::PROMO.slot() = {};
    diag::reopen_log();
    if (audio) audio->set_install(assets.art->install.root);
    content = ka_content_of(&assets.art->install, data_prefix, settings.impossible);
    scenarios = scenarios_of(&assets.art->install);
    // Makes the next frame look again for an interrupted session, now against the new install.
    continue_checked = false;
}

// Runs the pollers and then the frame proper. An Escape taken by the benchmark ends the frame
// before either.
void App::frame(Host& host) {
    options_follow_screen();
    map_freeze::begin_frame();
    analytics::frame(analytics_view(*this));
    if (bench::handle_escape(*table.bench_port(context()))) return;
    // 4: the pollers.
    frame_probe::time(frame_probe::Stage::HubPoll, [this] {
        if (screen.is<screens::MainMenu>()) saves_move::offer_if_due(install_present());
        ui::audio::flush_deferred();
        if (!notice) notice = ui::audio::take_notice();
        cloud_store::set_held(bench::PHASE.slot() == bench::Phase::Running, saves_move::busy());
        cloud_store::flush_parked();
        // Compared with the flag after the tick, this catches the one frame in which the move
        // finishes, so the hub's maps are reloaded once and not on each later frame.
        const bool moved_before = saves_move::FINISHED.slot();
        saves_move::tick();
        if (saves_move::FINISHED.slot() && !moved_before) reload_hub_maps();
        mobile_install_poll();
        bench::autorun_tick(*table.bench_port(context()), update_window);
        frame_steps::ads_tick();
        holiday_start::files_tick(
            holiday_start::due(remote_config::holiday(), holiday::today(), settings.holiday_asked),
            install_present() && !game_import::busy());
        poll_mod_switch();
        poll_lacking();
        poll_map_repair();
    });
    bench::before_frame(*table.bench_port(context()));
    // The editor runs with the metrics flag as it stands; the other screens have it set for their
    // frame and put back afterwards.
    if (screen.is<screens::Editor>()) {
        frame_content(host);
        return;
    }
    bool& native = ka_font::NATIVE_METRICS.slot();
    const bool saved = native;
    native = true;
    frame_content(host);
    ka_font::NATIVE_METRICS.slot() = saved;
}

// Alt + Enter steps the window mode, Control + 0 puts the interface scale
// back to automatic; each shows its notice.
void App::display_keys() {
    if (display::hotkey_pressed()) {
        settings.display = display::next_mode(settings.display);
        display::notice(settings.display);
        widgets::SWALLOWED.slot() = true;
    }
    if (display::scale_reset_pressed()) {
        settings.ui_scale = 0.0f;
        display::set_notice(fmt::format("{}: {}", i18n::tr("Interface scale"), i18n::tr("Auto")));
        widgets::SWALLOWED.slot() = true;
    }
}

namespace {

// The pan state's frame input: the window, the pointer (the finger while a
// touch is held), the input layer's pan movement and the middle button.
pan::FrameInput pan_frame(bool enabled, std::uint64_t key, std::uint64_t dialogs) {
    pan::FrameInput in;
    in.key = key;
    in.dialogs = dialogs;
    const input::State& s = input::STATE.slot();
    const gfx::Vec2 mouse = gfx::input().mouse;
    in.pointer =
        s.finger_down && s.virtual_active ? s.virtual_pointer : crt::pointer(mouse.x, mouse.y);
    in.movement = input::map_pan();
    // A frame without a window (the tests' headless app) has no size.
    const bool open = gfx::window_open();
    in.w = open ? gfx::screen_width() : 0.0f;
    in.h = open ? gfx::screen_height() : 0.0f;
    in.k = chrome::k();
    // Rounded to a whole number: a bar scale of 1.33 gives 106.4, which becomes 106.
    in.bar = std::round(chrome::bar_k() * 80.0f);
    in.enabled = enabled;
    in.button = !input::HELD.slot() && !fake_touch::on() &&
                gfx::input().button_down(gfx::MouseButton::Middle);
    return in;
}

}  // namespace

// The order of steps matters throughout: settings and input are settled before the screen body,
// and what the body asked for is served after it. Several steps return early, and whatever stands
// below them, saving and the change of screen included, is then skipped for the frame.
void App::frame_content(Host& host) {
    cursor::begin_frame();
    widgets::next_window_mark();
    // 1-3: settings followers, minimap placement, key bindings.
    ProgramNeighbours near;
    display::follow_settings(settings, near);
    holiday::set_pref(display::map_switches().holiday_wish, display::map_switches().holiday_lite);
    map_freeze::note_settings(settings);
    minimap_placement();
    recording::follow(game, settings);
    // The key table is the source here and overwrites the settings, so a change to `settings.keys`
    // lasts only if it is also loaded into the keymap.
    settings.keys = keymap::stored();
    // 4-6: panning, input, pointer rest. The world map pans only under a
    // queued dialog (its scene is drawn unpanned), the editor never.
    {
        const ScreenId id = screen.id();
        const bool enabled =
            id != ScreenId::Editor && (id != ScreenId::WorldMap || !dialogs.empty());
        pan::begin_frame(pan_frame(enabled, static_cast<std::uint64_t>(id), dialogs.size()),
                         input::pan_side());
    }
    input::begin_frame({world_view::tilt_view(), photo::MODE.slot().has_value()});
    // The open keys list's own keys are its alone this frame.
    if (help_open) (void)hotkeys::take_closing_keys();
    rest::tick();
    item_pull::tick();
    if (input::any_press() && game) rules::game::finish_pause(*game);
    // 7: art warm-up, at most 4 ms a frame on average.
    frame_probe::time(frame_probe::Stage::TextureWarm, [this] {
        (void)warm_credit.frame(
            [this](double budget) {
                return warm_chrome ? warm_chrome(budget) : chrome::warm(budget);
            },
            [this](double budget) { return install_present() ? assets.art->warm(budget) : 0.0; });
    });
    // 8: the minimap, built once per game.
    if (!game) {
        // Cleared while there is no game, so that the next one gets its own minimap.
        minimap_built = false;
    } else if (!minimap_built) {
        minimap_built = true;
        map_screen::prebuild_minimap(context());
    }
    chrome::BIGGEST.slot().reset();
    // 9: cursor and keys.
    widgets::track_held_key();
    // 10: the display hotkeys.
    display_keys();
    // 11: the language dropdown's pick.
    if (auto& picked = widgets::PICKED.slot();
        picked && picked->id == widgets::field_id("morvek:language")) {
        // Copied before the reset, as `picked` refers to the slot itself.
        const std::int64_t value = picked->key;
        picked.reset();
        menu.choose_language(value);
    }
    // 12: the language followed.
    if (i18n::lang() != lang || language::data_prefix() != data_prefix) {
        // Both values are stored before language_change runs, so one change of language is acted
        // on once.
        lang = i18n::lang();
        data_prefix = language::data_prefix();
        language_change();
    }
    // 13-14: the screens' content, custom rounds.
    refresh_screens_content();
    // Runs on each such frame while a session exists, not just when the battle is left, so
    // end_round has to bear repeated calls.
    if (!screen.is<screens::CustomBattle>() && setup && setup->session) setup->session->end_round();
    // 15: the interrupted session, once per install.
    if (!continue_checked) continue_check();
    // 16: the game's music request.
    if (game && game->music_wait) {
        const std::uint32_t delay = *game->music_wait;
        game->music_wait.reset();
        music_track = 1;
        // The delay is in milliseconds and the clock in seconds: a wait of 1500 puts the next
        // track 1.5 seconds ahead.
        music_next_at = clock::now() + delay / 1000.0;
        battle_won_music = false;
        switch_music(audio.get(), music_tune(1), 2.0f);
    }
    // 17-19: music, entry cues.
    music_step();
    entry_cues();
    dialog_queue::first_cue(*this);
    // 20: the game's army snapshot.
    if (game) rules::ai::armies_snap(*game);
    // 21: the Music key.
    hotkeys::music_key(*this);
    // 22: audio and the row setting.
    if (audio) {
        // The screens change the settings record in place; the engine writes
        // it. Pulled values land on the engine's copy after it took the app's.
        audio->settings = settings;
        fill_audio_inputs();
        // The pulled bindings are on the engine's copy, which the app takes back further down.
        // They must also reach the keymap now, or the next frame would overwrite them with the old
        // table.
        if (audio->take_cloud_pulled()) {
            keymap::reset();
            keymap::load(audio->settings.keys);
        }
        audio->frame(mood_for_engine(mood()));
        settings = audio->settings;
    }
    follow_row_setting();
    if (game) main_menu::follow_settings(settings, *game);
    main_menu::apply_options(settings);
    // 23: the update window's polling.
    update_view::poll(settings.updates);
    // 24: the tools' arms end the frame.
    if (screen.is<screens::Editor>()) {
        // The editor and the studio end the frame here, so the console, dialogs, request slots and
        // saving below do not run for them.
        editor_arm();
        return;
    }
    if (screen.is<screens::Studio>()) {
        studio_arm(host);
        return;
    }
    // 25: the help place, before the body.
    hotkeys::note_place(*this);
    // 26: the update window.
    update_window = frame_steps::update_window_up(*this);
    service_window = frame_steps::modals_up(*this);
    // 27: the console and its cheat.
    std::optional<Screen> next;
    console_typed = false;
    {
        const ScreenId id = screen.id();
        const bool typing = ((game && (id == ScreenId::WorldMap || id == ScreenId::Battle)) ||
                             id == ScreenId::CustomBattle) &&
                            dialogs.empty() && !help_open && !update_window && !service_window &&
                            !widgets::window_marked() && !widgets::FOCUS.slot() &&
                            !widgets::POPUP.slot();
        const console::Answer in = table.console(context(), typing);
        console_typed = in.consumed;
        if (console_typed) {
            // A key the console has consumed is forgotten here, so that it does not go on
            // repeating in the screen beneath.
            widgets::HELD_KEY.slot().reset();
            widgets::REPEAT_KEY.slot().reset();
        }
        // A cheat may propose a screen, which an answer from the body replaces.
        if (in.entered) next = run_cheat(*in.entered);
    }
    hotkeys::note_context(*this);
    // 28: imports.
    frame_steps::imports_tick(*this);
    diag::set_debug(settings.debug_mode);
    // 29: input is blocked while something is drawn over the screen.
    widgets::BLOCKED.slot() = !(dialogs.empty() && !help_open && !console_typed &&
                                !map_screen::building_pending(*world_map) && !update_window &&
                                !service_window && !frame_steps::imports_hold_screen() &&
                                !table.games.saves_move_open() && !widgets::POPUP.slot()) ||
                              bench::window_open();
    // 30: the frame context, and the first half of the playing judgement.
    FrameContext ctx;
    ctx.content = content ? content : builtin;
    ctx.options_flag = !install_present() || install_wide_row();
    ctx.quick_save_allowed =
        screen.is<screens::Save>() && hotkeys::quick_save_possible(hotkeys::FRAME.slot().context);
    // Taken before the body and kept for saving_step: the body may open a dialog or end the game
    // in between, and this still tells how the frame began.
    playing_early_ = dialogs.empty() && !update_window && !service_window &&
                     !bench::window_open() && !map_screen::building_pending(*world_map) && game &&
                     !game->foe && !game->endless_wait;
    // 31: outside taps.
    outside_taps();
    // 32: the main menu's seasonal look and English maps; the hub's mod updates.
    if (screen.is<screens::MainMenu>()) {
        holiday_switch_tick();
        en_pack_tick();
    }
    hub_mod_updates();
    // 33: the screen body.
    std::optional<Screen> answer =
        frame_probe::time(frame_probe::Stage::ScreenBody, [&] { return body(host, ctx); });
    if (answer) next = std::move(answer);  // the body's answer wins over the cheat's
    // 34: the request slots.
    if (auto mod = std::exchange(new_game::MOD_REQUEST.slot(), std::nullopt)) choose_mod(*mod);
    if (auto path = std::exchange(new_game::CONTINUE_REQUEST.slot(), std::nullopt)) {
        table.games.load_game(*this, *path);
        if (load_error) {
            dialog::Dialog d;
            d.title = i18n::tr("Continue the game?");
            d.lines.push_back(*load_error);
            load_error.reset();
            screen = Screen(screens::MainMenu{});
            dialogs.push_back(std::move(d));
        }
        // A screen the body answered with is dropped here. A failed load has been turned into a
        // dialog over the main menu.
        return;
    }
    spell_badges::flush();
    // Lifted after the body, so that the dialogs and overlays drawn from here on get the input the
    // screen was denied.
    widgets::BLOCKED.slot() = false;
    widgets::OUTSIDE_TAP.slot() = false;
    switch (ctx.summary) {
        case 0:
            if (!next && ctx.summary_screen) next = std::move(*ctx.summary_screen);
            break;
        case 1:
            // The victory is finished even when `next` is already set, for its effects on the app;
            // its screen is used just when nothing else was chosen.
            if (Screen won = table.games.finish_victory(*this); !next) next = std::move(won);
            break;
        case 2:
            game.reset();
            if (!next) next = Screen(screens::MainMenu{});
            break;
        case 3:
            // The current screen is moved into `taken`, with the world map standing in its place,
            // so that open_record can keep it to return to. If opening fails and it was not taken
            // over, it is put back and a dialog gives the error.
            if (game) {
                auto taken =
                    std::make_unique<Screen>(std::exchange(screen, Screen(screens::WorldMap{})));
                auto opened = table.games.open_record(*this, taken);
                if (opened) {
                    if (!next) next = std::move(*opened);
                } else {
                    diag::log("watch: cannot open the record: " + opened.error());
                    dialog::Dialog d;
                    d.title = i18n::tr("Watch the record");
                    d.lines.push_back(i18n::fill(i18n::tr("Cannot open the record: {e}."),
                                                 {{"e", opened.error()}}));
                    dialogs.push_back(std::move(d));
                    if (taken) screen = std::move(*taken);
                }
            }
            break;
        default:
            break;
    }
    // 34: the battle's end code.
    if (auto* b = screen.get<screens::Battle>()) {
        // Swapped for 7, which falls to the default arm, so an end code is acted on once even if
        // the battle screen stays up.
        const std::uint8_t code = std::exchange(b->end_code, std::uint8_t{7});
        switch (code) {
            case 0:
                // In a test play, back to the tool as the menu's way out.
                if (test_play || studio_play) {
                    next = Screen(screens::MainMenu{});
                } else {
                    quit_requested = true;
                }
                break;
            case 1:
                next = Screen(screens::MainMenu{});
                break;
            case 2:
                if (b->start) {
                    // Moved out of the screen before the call, because restart_battle may replace
                    // the very screen that `b` points into.
                    BattleStart start = std::move(*b->start);
                    b->start.reset();
                    games::restart_battle(*this, std::move(start));
                } else {
                    ctx.restart = true;
                }
                break;
            case 3:
                help_open = true;
                help_opened_now = true;
                widgets::SWALLOWED.slot() = true;
                break;
            default:
                break;
        }
    }
    // A restart ends the frame: a `next` chosen earlier is dropped, and the saving step is not run
    // on the fresh game.
    if (ctx.restart) {
        restart_game();
        play_log();
        return;
    }
    if (ctx.custom_round) {
        if (screen.is<screens::CustomBattle>()) ui::audio::cue(ui::audio::Cue::Kind::GlobalBattle);
        next = custom_round(*this);
    }
    // 34: the key help, the Help and Language keys, the quick keys.
    if (hotkeys::global_keys(*this, next)) {
        // A true answer from the keys ends the frame without putting `next` in place.
        play_log();
        return;
    }
    // 35: the head dialog.
    if (auto d = dialog_queue::show_head(*this); d && !next) next = std::move(d);
    // 36: the automatic building and map switches.
    if (!next && game) building_switch(next);
    // A building waiting to open belongs to the map being left, so it must not appear after the
    // change of screen.
    if (next) map_screen::drop_building(*world_map);
    // 37: overlays.
    overlays(!next.has_value());
    // 38: game events without a screen change.
    if (!next && dialogs.empty()) game_events(next);
    // The queue is tested again because game_events may just have added a dialog. Unlike that
    // step, this one also runs when `next` is set.
    if (dialogs.empty()) dialog_queue::fallen_army(*this, next);
    // 39: saving and the pending load.
    session::saving_step(*this, session, playing_early_);
    // Comes after the saving step, so an autosave the present game asked for is written before
    // another game replaces it.
    if (load_request) {
        std::string path = std::move(*load_request);
        // Cleared before the load, so a request made during load_game is not wiped out.
        load_request.reset();
        table.games.load_game(*this, path);
        play_log();
        return;
    }
    // 40: the next screen put in place.
    if (next && test_play_return(next)) put_in_place(std::move(*next));
    play_log();
    // The screen may just have changed, so the content is chosen again before anything draws with
    // it.
    refresh_screens_content();
}

}  // namespace ui
