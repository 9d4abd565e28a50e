// Cheats, the world-map music, the mood, the frame counter, the row setting
// and the map editor's and studio's openings, arms and window close.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "rules/content/content.h"
#include "rules/day/actions.h"
#include "rules/game/cheats.h"
#include "rules/game/settings.h"
#include "runtime/diag.h"
#include "ui/audio/engine.h"
#include "ui/battle/screen.h"
#include "ui/bench/run.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/core/trailer.h"
#include "ui/editor/screen.h"
#include "ui/games/screen.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/keymap.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/popup.h"
#include "ui/shell/app/app.h"
#include "ui/studio/screen.h"
#include "ui/studio/start.h"
#include "ui/text/text.h"
#include "ui/trailer/log.h"

namespace ui {

namespace {

// Two lines "a" and "b" give "a / b", one line stays as it is and an empty list gives an empty
// string. It keeps a cheat's whole answer on one line of the play log.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += " / ";
        out += lines[i];
    }
    return out;
}

}  // namespace

// The track number wraps round the eight tunes, so any value is a valid index: track 11 gives 11 %
// 8 = 3, which is BkgAuthors. The order of the table is part of the rotation, since music_rotate
// deals in track numbers and not in names.
std::string_view music_tune(std::uint64_t track) {
    static constexpr std::string_view TUNES[8] = {"BkgMap1", "BkgMap2", "BkgMap3", "BkgAuthors",
                                                  "BkgMap4", "BkgMap5", "BkgMap6", "BkgMap7"};
    return TUNES[track % 8];
}

std::optional<Screen> App::run_cheat(const std::string& command) {
    // Taken before the cheat runs, so that the log line carries the clock as it stood when the
    // command was given.
    const std::string label = clock_label();
    auto parsed = rules::cheats::parse(command);
    if (!parsed) {
        console::report(console, parsed.error().message(), true);
        return std::nullopt;
    }
    const ScreenId id = screen.id();
    const bool custom = id == ScreenId::CustomBattleSetup || id == ScreenId::CustomBattle;
    // In a custom battle or its setup the cheat gets no game, even if one is loaded behind the
    // screen, so it cannot change that game. The battle is passed only on the two battle screens;
    // elsewhere it is null.
    rules::game::Game* g = game && !custom ? &*game : nullptr;
    rules::battle::Battle* b = id == ScreenId::Battle || id == ScreenId::CustomBattle
                                   ? battle_view::current(screen)
                                   : nullptr;
    auto done = rules::cheats::run(*parsed, g, b);
    if (!done) {
        log_play(label, "CHEAT " + command + ": refused: " + done.error());
        console::report(console, done.error(), true);
        return std::nullopt;
    }
    // The help command changes nothing worth replaying and stays out of the play log, though its
    // lines still reach the console.
    if (parsed->name() != "help") log_play(label, "CHEAT " + command + ": " + joined(done->lines));
    for (const auto& line : done->lines) console::report(console, line, false);
    // The events are answered by the map, which needs a loaded game; without one they are dropped.
    // The lines were reported before this, so the player sees the result either way.
    if (!game) return std::nullopt;
    return table.map_events(context(), std::move(done->events));
}

// Picks the next tune from the game and the current track, then sets when the one after it is due.
// The length is in milliseconds and the clock in seconds: 90000 puts the next change 90 seconds
// ahead. Clearing battle_won_music ends the hold that music_step keeps after a won battle.
void App::rotate_music() {
    if (!game) return;
    const auto [track, length] = rules::game::music_rotate(*game, music_track);
    music_track = track;
    music_next_at = clock::now() + length / 1000.0;
    battle_won_music = false;
    const std::string_view tune = music_tune(track);
    switch_music(audio.get(), tune, 4.0f);
}

// Gives the number that mood_for_engine turns into a kind of music. Cases that return settle it by
// the screen alone; those that break, and the screens not listed, fall through to the defeat
// dialog test and then to the map's mood. A load screen opened from a running game therefore keeps
// 5, while one opened from the menu gives 3.
std::uint8_t App::mood() const {
    switch (screen.id()) {
        case ScreenId::Authors:
            return 4;
        case ScreenId::Battle:
            // Only a foe held as the variant's first alternative gives 1, so reordering that
            // variant would change the battle music.
            return game && game->foe && game->foe->index() == 0 ? 1 : 0;
        case ScreenId::CustomBattle:
            return 0;
        case ScreenId::MainMenu:
        case ScreenId::Options:
        case ScreenId::ScenarioSelect:
        case ScreenId::TutorialOffer:
        case ScreenId::ClassSelect:
        case ScreenId::Editor:
        case ScreenId::Studio:
        case ScreenId::CustomBattleSetup:
        case ScreenId::Hub:
            return 3;
        case ScreenId::Load: {
            const auto* load = screen.get<screens::Load>();
            if (!game || (load && !load->from_game)) return 3;
            break;
        }
        case ScreenId::Victory:
            return 7;
        case ScreenId::Summary: {
            // context() is not const, hence the cast. An end other than 1 or 2 falls through to
            // the tests below.
            const std::uint8_t end = games::story_end(const_cast<App&>(*this).context());
            if (end == 1) return 7;
            if (end == 2) return 8;
            break;
        }
        default:
            break;
    }
    // An open defeat dialog outranks the running game, so its music plays over the map as well.
    if (std::any_of(dialogs.begin(), dialogs.end(), [](const auto& d) { return d.defeat; }))
        return 8;
    return game ? 5 : 3;
}

// The numbers are a contract with App::mood, which never gives 2 or 6; those and any unknown
// number mean silence.
jukebox::Mood mood_for_engine(std::uint8_t mood) {
    using K = jukebox::Mood::Kind;
    switch (mood) {
        case 0:
            return {K::Battle, false};
        case 1:
            return {K::Battle, true};
        case 3:
            return {K::Menu, false};
        case 4:
            return {K::Authors, false};
        case 5:
            return {K::Map, false};
        case 7:
            return {K::Triumph, false};
        case 8:
            return {K::Defeat, false};
        default:
            return {K::Silence, false};
    }
}

void App::music_step() {
    // Updated only on the battle screen, so the flag outlives the battle and still holds once the
    // player is back on the map.
    if (auto* b = screen.get<screens::Battle>()) battle_won_music = b->finished && b->won;
    // After a won battle the world map starts no new tune, even when one is due. Another screen
    // with mood 5 does rotate, and that rotation clears the flag.
    if (mood() == 5 && clock::now() >= music_next_at &&
        !(battle_won_music && screen.is<screens::WorldMap>()))
        rotate_music();
}

// Counts frames until at least half a second has passed, then publishes the rate and starts over:
// 31 frames in 0.5 seconds give 62. In between, the last rate is returned, so the number on screen
// does not flicker. The half-second test also keeps the division away from zero.
std::uint32_t count_frame(App::FpsCount& c, double now) {
    c.frames += 1;
    const double elapsed = now - c.last;
    if (elapsed >= 0.5) {
        const double rate = std::round(c.frames / elapsed);
        // Clamped first, because converting a double outside the range of the integer type is
        // undefined.
        c.rate = static_cast<std::uint32_t>(std::clamp(rate, 0.0, 4294967295.0));
        c.frames = 0;
        c.last = now;
    }
    return c.rate;
}

std::string fps_text(std::uint32_t rate) {
    return fmt::format("FPS {}", rate);
}

void App::draw_fps(Host& host) {
    // A trailer's fixed clock steps one frame a frame: the counter shows the
    // real rate there.
    const double now = ui::trailer::working() ? ui::trailer::wall_seconds() : clock::now();
    // Counted before the setting is looked at, so the rate is already current when the player
    // turns the counter on.
    const std::uint32_t rate = count_frame(fps, now);
    if (!settings.show_fps) return;
    const float strip = chrome::strip_k();
    const float size = std::round(14 * strip);
    const std::string text = fps_text(rate);
    // In the current older-game face when one is loaded, else as TrueType.
    const float width = widgets::measure(text, size).width;
    const display::Insets in = display::safe_insets();
    float top = in.top;
    if (diag::debug_mode()) {
        const float dp = display::DP.load();
        // Debug mode moves the counter down: with dp 2 and no inset, top becomes 60. Without a
        // known density the chrome's scale is used.
        top = in.top + (dp > 0 ? 30 * dp : 24 * chrome::k());
    }
    // Aligned to the right edge by the measured width, inside the safe area. With a strip scale of
    // 1 and no insets the text's y is 14 + 8 = 22.
    const float x = host.width() - in.right - 8 * strip - width;
    const float y = std::max(in.top, top) + size + 8 * strip;
    chrome::shadow_text(text, x, y, size, gfx::Color{1.0f, 0.82f, 0.42f, 1.0f});
}

void App::follow_row_setting() {
    // A choice made by the player wins. Without one the row is wide when no install is present, or
    // when the install itself has the wide row.
    const bool on = settings.wide_row.value_or(!install_present() || install_wide_row());
    const std::uint8_t columns = on ? 6 : 4;
    // The content is shared and const, so a changed formation means a new object; whoever holds
    // the old pointer keeps the old formation. The test avoids a rebuild when nothing changed.
    if (content && !(content->three_rows() && content->columns() == columns))
        content =
            std::make_shared<const rules::content::Content>(content->with_formation(true, columns));
    // The game's formation is left alone during a battle and catches up on a later call.
    if (game && !screen.is<screens::Battle>()) rules::game::set_formation(*game, true, columns);
}

// An editor that is already open is only shown again, not opened anew, so the work in it stays.
// The notice comes up either way.
void App::open_editor() {
    if (!editor) {
        find_install_for_tool();
        editor::open(context());
        editor = true;
    }
    screen = Screen(screens::Editor{});
    editor_notice = true;
}

base::Result<void, std::string> App::open_studio(const std::string& folder) {
    find_install_for_tool();
    // A failure returns before the flags, the screen and the remembered package change, so the
    // player stays where they were.
    if (auto opened = table.studio_open(context(), folder); !opened) return opened;
    studio = true;
    start_page = false;
    screen = Screen(screens::Studio{});
    settings.studio_package = folder;
    studio::start::remember(settings.studio.recent, folder);
    // The settings are saved through the audio engine, so it must receive the new ones before
    // save_now.
    if (audio) {
        audio->settings = settings;
        audio->save_now();
    }
    return {};
}

void App::open_studio_entry() {
    if (settings.studio_package) {
        std::error_code ec;
        // The error code form reports a bad path as false instead of throwing. If the file is
        // missing or the package does not open, the start page is shown instead.
        if (std::filesystem::is_regular_file(
                std::filesystem::path(*settings.studio_package) / "package.toml", ec) &&
            open_studio(*settings.studio_package))
            return;
    }
    open_studio_start();
}

void App::open_studio_start() {
    find_install_for_tool();
    // studio_arm tests studio before start_page, so studio must be false for the start page to
    // show.
    studio = false;
    start_page = true;
    screen = Screen(screens::Studio{});
}

base::Result<void, std::string> App::studio_preselect(const StudioPreselection& selection) {
    if (!studio) return base::err(std::string("the studio is not open"));
    return table.studio_preselect(context(), selection);
}

// True lets the window close at once. False puts the close off: the Taking state makes the next
// editor or studio frame commit the field being typed in, and that frame decides between Granted
// and Asked.
bool App::close_window() {
    const bool editor_open = editor && editor_screen;
    const bool studio_open = studio && studio_state.screen;
    if (!editor_open && !studio_open) return true;
    // A test play is ended first, so the screen tests below look at the screen it returned to.
    if (test_play || studio_play) {
        std::optional<Screen> back = Screen(screens::MainMenu{});
        (void)test_play_return(back);
    }
    if (!(editor_open && screen.is<screens::Editor>()) &&
        !(studio_open && screen.is<screens::Studio>()))
        return true;
    window_close = WindowClose::Taking;
    return false;
}

void App::editor_arm() {
    // Read before the frame's windows are drawn: those of the frame before.
    const bool language_ok = !widgets::FOCUS.slot() && !widgets::POPUP.slot() && !console.open &&
                             !console_typed && dialogs.empty() &&
                             !map_screen::building_pending(*world_map) && !update_window &&
                             !bench::window_open() && !editor_notice && !widgets::window_marked();
    if (language_ok && input::is_key_pressed(keymap::key(keymap::Action::Language)))
        menu.cycle_language();
    if (!editor) {
        open_editor();
        return;
    }
    // A tap outside the notice closes it; the editor beneath takes none.
    if (editor_notice) outside_taps();
    // The tap is taken away while the editor draws and put back for the notice, which is the one
    // meant to see it. HELD is raised for the same stretch, so the editor beneath the notice gets
    // no input.
    const bool tap_outside = std::exchange(widgets::OUTSIDE_TAP.slot(), false);
    input::HELD.slot() = editor_notice;
    const bool taking = window_close == WindowClose::Taking;
    widgets::COMMIT_TYPING.slot() = taking;
    FrameContext ctx;
    editor::Answer answer = table.editor(context(), ctx, *screen.get<screens::Editor>());
    widgets::COMMIT_TYPING.slot() = false;
    input::HELD.slot() = false;
    widgets::OUTSIDE_TAP.slot() = tap_outside;
    if (editor_notice &&
        table.editor_notice(
            i18n::tr("Map editor"),
            i18n::tr("Morvek's map editor is abandoned and no longer updated. It may have bugs. "
                     "To make maps, use the original editor, KAMapEdit.")))
        editor_notice = false;
    widgets::OUTSIDE_TAP.slot() = false;
    if (taking) {
        // The typing is in the map now: it counts as unsaved work.
        const bool leave = answer.kind == editor::Answer::Kind::Close || !editor_screen ||
                           editor_screen->ask_to_close();
        window_close = leave ? WindowClose::Granted : WindowClose::Asked;
    } else if (window_close == WindowClose::Asked) {
        // The question is still open only while the editor's modal is a Confirm that leads to
        // Exit. Once it is gone without a Close answer, the player has declined and the window's
        // close is called off.
        const auto* confirm = editor_screen && editor_screen->modal
                                  ? std::get_if<editor::modal::Confirm>(&*editor_screen->modal)
                                  : nullptr;
        if (answer.kind == editor::Answer::Kind::Close) {
            window_close = WindowClose::Granted;
        } else if (!confirm || !std::holds_alternative<editor::then::Exit>(confirm->then)) {
            window_close = WindowClose::None;
        }
    }
    switch (answer.kind) {
        case editor::Answer::Kind::Stay:
            break;
        case editor::Answer::Kind::Close:
            editor = false;
            // The new game list lists and picks what was saved into the game's folder.
            if (!answer.maps_written.empty()) maps_written(answer.maps_written);
            screen = Screen(screens::MainMenu{});
            break;
        case editor::Answer::Kind::TestPlay:
            // A test play without a game is ignored. Otherwise the map and content are stored
            // before the play starts.
            if (!answer.game) break;
            test_map = std::move(answer.map);
            test_content = std::move(answer.content);
            start_test_play(std::move(*answer.game), std::nullopt);
            break;
    }
}

void App::studio_arm(Host& host) {
    using Kind = studio::Answer::Kind;
    FrameContext ctx;
    // The caller must be on the Studio screen. The reference points into screen, so it must not be
    // used after the branches below replace that.
    screens::Studio& shown = *screen.get<screens::Studio>();
    if (studio) {
        // The window's close: the field being typed in commits in this
        // frame, as for a save, before the changed files are counted.
        const bool taking = window_close == WindowClose::Taking;
        if (taking && studio_state.screen) studio_state.screen->take_typing = true;
        studio::Answer answer = table.studio(context(), ctx, shown);
        // Tested again, because the studio's frame may have closed its screen. The flag lasts for
        // one frame only.
        if (studio_state.screen) studio_state.screen->take_typing = false;
        if (audio) {
            audio->settings = settings;
            audio->save_now();
        }
        if (taking) {
            // The order matters: leave is asked only when the studio has not closed already and
            // its screen still exists. An answer other than None means it can go; None leaves the
            // close in the Asked state until a later frame settles it.
            const bool leave = answer.kind == Kind::Close || !studio_state.screen ||
                               studio_state.screen->leave(studio::Action::Kind::Exit).kind !=
                                   studio::Action::Kind::None;
            window_close = leave ? WindowClose::Granted : WindowClose::Asked;
        } else if (window_close == WindowClose::Asked) {
            if (answer.kind == Kind::Close) {
                window_close = WindowClose::Granted;
            } else if (!studio_state.screen || !studio_state.screen->confirm_exit) {
                window_close = WindowClose::None;
            }
        }
        if (answer.kind == Kind::Close) {
            studio = false;
            screen = Screen(screens::MainMenu{});
        } else if (answer.kind == Kind::Start) {
            // The package just left heads the recent list.
            open_studio_start();
        } else if (answer.kind == Kind::Play) {
            if (!install_present()) {
                table.studio_report(context(),
                                    i18n::tr("Playing needs the game's install (MORVEK_KA_DIR)."));
                return;
            }
            auto played = table.studio_play(context(), answer.folder, answer.map, nullptr);
            if (!played) {
                // An empty error is not reported; the return still keeps the studio open.
                if (!played.error().empty()) table.studio_report(context(), played.error());
                return;
            }
            start_test_play(std::move(*played), answer.folder);
        }
        return;
    }
    if (start_page) {
        host.clear(Rgba{0.086f, 0.09f, 0.106f, 1.0f});
        studio::Answer answer = table.studio_start(context(), ctx, shown);
        if (answer.kind == Kind::Play) {
            if (auto opened = open_studio(answer.folder); !opened)
                table.studio_report(context(), opened.error());
        } else if (answer.kind == Kind::Close) {
            start_page = false;
            screen = Screen(screens::MainMenu{});
        }
        return;
    }
    // Neither a package nor the start page is open, so the screen has nothing to show and the main
    // menu takes over.
    start_page = false;
    screen = Screen(screens::MainMenu{});
}

}  // namespace ui
