// The windows over a screen in the real program over the fixture install:
// the frame's own windows and the questions, boxes and notes a screen draws,
// the battle's exit window in both its looks among them, hold the keys that
// act over the whole program (the music, the keys list, the quick load, the
// latest autosave, the console), while the windows of their own keep them;
// one Esc, or one click outside it, closes the keys list alone; the keys
// list is read whole above the bottom bar.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "../windows/town/town_program.h"
#include "gfx/image.h"
#include "gfx/window.h"
#include "rules/content/formation.h"
#include "rules/content/units.h"
#include "rules/game/game.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "telemetry/hub.h"
#include "ui/battle/view.h"
#include "ui/bench/run.h"
#include "ui/core/clock.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/core/screen.h"
#include "ui/games/game_start.h"
#include "ui/games/saves/save_list.h"
#include "ui/games/summary.h"
#include "ui/input/hotkeys.h"
#include "ui/input/keymap.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/telemetry/telemetry_task.h"
#include "ui/telemetry/view.h"
#include "ui/text/text_probe.h"
#include "ui/windows/army/army_window.h"
#include "ui/windows/items_view.h"
#include "ui/windows/spellbook/targeting.h"
#include "ui/windows/town/screen.h"

namespace {
namespace windows_over_program_tests {

namespace fs = std::filesystem;
using ui::ScreenId;

constexpr std::string_view LIST = "Tap a button to run its action";
constexpr std::string_view LIST_FOOT = "F1, Esc or a click closes this list";
// The gold of the game on the screen: the quick save holds another.
constexpr std::int32_t MARK = 987654;

class WindowsOver : public telemetry_task::TelemetryTask {
  protected:
    void SetUp() override {
        InstallTask::SetUp();
        fs::create_directories(dir / "xdg" / "morvek" / "telemetry");
        ui::clock::fixed::FIXED = true;
    }
    void TearDown() override {
        ui::telemetry_view::open(ui::telemetry_view::NO_PANEL);
        ui::items_view::CONFIRM.slot().reset();
        ui::world_view::TARGETING.slot().reset();
        ui::new_game::RULES_OPEN.slot() = false;
        ui::bench::put_state(ui::bench::State{ui::bench::Idle{}});
        ui::clock::fixed::FIXED = false;
        TelemetryTask::TearDown();
    }
    static bool shown(std::string_view text) { return drawn(text).has_value(); }
    static void frames(ui::Task& task, int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(task.frame());
    }
    // The program started with a quick save of a new game on its content,
    // over an install with the battle's exit window picture.
    void start(ui::Task& task) {
        testing_support::write_file(dir / "Kovendar" / "Graphics" / "Windows" / "S_Battle.lit",
                                    chrome_test::bmp(620, 420, {70, 40, 30, 255}));
        task.startup();
        ASSERT_TRUE(telemetry::hub());
        ui::App& app = task.app();
        ASSERT_TRUE(app.builtin);
        const auto games = rules::save::games_dir();
        ASSERT_TRUE(games);
        // A unit beside the hero, for the army window's dismissal.
        rules::game::Game game = rules::game::new_game(app.builtin, 0);
        game.squad.push_back(rules::units::Unit::make(*game.content, rules::content::UnitId(5),
                                                      rules::formation::Row::Front, 3));
        const auto quick = rules::save::quick_save(*games, game);
        ASSERT_TRUE(quick);
        rules::save::finish_pending_writes();
        quick_path = *quick;
        ASSERT_TRUE(task.frame());
    }
    // A game from the quick save, on the world map.
    void load_game(ui::Task& task) {
        ui::App& app = task.app();
        app.load_request = quick_path.string();
        frames(task, 3);
        ASSERT_TRUE(app.game);
        ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
        app.notice.reset();
    }
    static bool loaded(const ui::App& app) { return app.game && app.game->gold != MARK; }
    // The battle with the army nearest to the hero, its exit window asked for.
    static void battle_exit(ui::App& app) {
        auto* battle = app.screen.get<ui::screens::Battle>();
        if (!battle) {
            town_program::meet_nearest_army(app);
            return;
        }
        if (battle->view && !battle->view->exit_open) battle->view->exit_asked = true;
    }
    // The exit window of the older art's look (with its "Battle code") or of
    // the plain one is up.
    static bool exit_up(const ui::App& app, bool art) {
        return app.screen.is<ui::screens::Battle>() && shown(i18n::tr("Ways out of the battle")) &&
               shown(i18n::tr("Battle code")) == art;
    }
    // The screen put up unless it is up already.
    template <class S>
    static void put(ui::App& app, S screen) {
        if (!app.screen.is<S>()) app.screen = ui::Screen(std::move(screen));
    }

    fs::path quick_path;
};

// Over each window of the rule the Music key (N), the Help key (F1), the
// quick load (F9, a quick save present), the latest autosave (F10) and the
// console's key (the grave accent, and "ё" on a Russian layout) leave the
// music, the keys list, the game and the console as they were, and a window
// answered by its buttons stays up; the army window's dismissal confirmation
// and the in-game Options are windows of their own and keep those keys.
TEST_F(WindowsOver, AWindowOverTheScreenHoldsTheGlobalKeys) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    if (HasFatalFailure()) return;
    ui::App& app = task.app();

    struct Row {
        const char* what;
        bool game;                               // over a game in progress
        std::function<void(ui::App&)> open;      // the window put up
        std::function<bool(const ui::App&)> up;  // drawn this frame
        bool free = false;                       // the keys act
        bool no_save = false;                    // shown only while the install has no save
        bool buttons_only = false;               // answered by its buttons (and Esc) alone
        bool plain_exit = false;                 // the battle's exit window in its plain look
    };
    const std::string folder_note(i18n::tr("Could not open the folder."));
    const Row rows[] = {
        {"the first-start question", false,
         [](ui::App& a) {
             ui::telemetry_view::DISMISSED.slot() = false;
             a.screen = ui::Screen(ui::screens::MainMenu{});
         },
         [](const ui::App&) { return shown(i18n::tr("Help Morvek?")); }, false, false, true},
        {"the tutorial offer", false, [](ui::App& a) { put<ui::screens::TutorialOffer>(a, {}); },
         [](const ui::App& a) { return a.screen.is<ui::screens::TutorialOffer>(); }, false, true},
        {"a telemetry panel over the in-game Options", true,
         [](ui::App& a) {
             put<ui::screens::Settings>(a, {});
             ui::telemetry_view::open(ui::telemetry_view::DELETE_DATA);
         },
         [](const ui::App&) { return shown(i18n::tr("Delete my data?")); }, false, false, true},
        {"the Load screen's Folder note", true,
         [&](ui::App& a) {
             if (auto* load = a.screen.get<ui::screens::Load>(); load && load->view) {
                 load->view->folder_note = folder_note;
             } else {
                 a.screen = ui::Screen(ui::screens::Load{true, nullptr});
             }
         },
         [&](const ui::App&) { return shown(folder_note); }},
        {"\"Restart the game\"", true, [](ui::App& a) { put<ui::screens::Menu>(a, {true}); },
         [](const ui::App& a) {
             const auto* menu = a.screen.get<ui::screens::Menu>();
             return menu && menu->restart && shown(i18n::tr("Yes"));
         }},
        {"the performance test over the in-game Options", true,
         [](ui::App& a) {
             put<ui::screens::Settings>(a, {});
             ui::bench::open_choosing();
         },
         [](const ui::App&) { return shown(i18n::tr("All presets")); }, false, false, true},
        {"the army window's dismissal confirmation", true,
         [](ui::App& a) {
             put<ui::screens::Army>(a, {std::nullopt, std::size_t{1}, std::nullopt});
             ui::items_view::CONFIRM.slot() = std::size_t{1};
         },
         [](const ui::App&) { return shown(i18n::tr("Confirm")); }, true},
        {"the in-game Options", true, [](ui::App& a) { put<ui::screens::Settings>(a, {}); },
         [](const ui::App& a) { return a.screen.is<ui::screens::Settings>(); }, true},
        {"the harbour window", true,
         [](ui::App& a) {
             if (a.screen.is<ui::screens::Building>()) return;
             const auto at = town_program::location(*a.game, "Millbrook");
             ASSERT_TRUE(at);
             a.game->world.locations[*at].kind = rules::world::LocationKind::Shipyard;
             a.game->location = *at;
             auto screen = ui::building_view::building_at(a.context(), *at);
             ASSERT_TRUE(screen);
             a.screen = ui::Screen(std::move(*screen));
         },
         [](const ui::App& a) {
             return a.screen.is<ui::screens::Building>() && shown("Millbrook");
         },
         false, false, true},
        {"the experimental scenario rules", false,
         [](ui::App& a) {
             put<ui::screens::ScenarioSelect>(a, {});
             ui::new_game::RULES_OPEN.slot() = true;
         },
         [](const ui::App&) { return shown(i18n::tr("Experimental scenario rules")); }, false,
         false, true},
        {"the battle's exit window in the older art's look", true, battle_exit,
         [](const ui::App& a) { return exit_up(a, true); }, false, false, true},
        {"the battle's exit window in its plain look", true, battle_exit,
         [](const ui::App& a) { return exit_up(a, false); }, false, false, true, true},
    };
    struct Key {
        const char* what;
        SDL_Keycode code;
        const char* typed = nullptr;  // the character the layout types
        SDL_Scancode place = SDL_SCANCODE_UNKNOWN;
    };
    const Key keys[] = {
        {"the music, N", SDLK_n},
        {"Help, F1", SDLK_F1},
        {"quick load, F9", SDLK_F9},
        {"the latest autosave, F10", SDLK_F10},
        {"the console, `", SDLK_BACKQUOTE, "`", SDL_SCANCODE_GRAVE},
        {"the console, \u0451 on a Russian layout", 0x451, "\u0451", SDL_SCANCODE_GRAVE}};
    const std::string no_autosave(i18n::tr("No autosave yet."));
    for (const Row& row : rows) {
        for (const Key& key : keys) {
            SCOPED_TRACE(std::string(row.what) + ", " + key.what);
            ui::telemetry_view::DISMISSED.slot() = true;
            ui::telemetry_view::open(ui::telemetry_view::NO_PANEL);
            ui::items_view::CONFIRM.slot().reset();
            ui::bench::put_state(ui::bench::State{ui::bench::Idle{}});
            app.help_open = false;
            app.console.open = false;
            ui::items_view::FILTER.slot() = {};
            ui::new_game::RULES_OPEN.slot() = false;
            app.dialogs.clear();
            std::optional<testing_support::EnvVar> look;
            if (row.plain_exit) look.emplace("MORVEK_SCENE_BATTLE_EXIT", "plain");
            if (row.game && !app.game) load_game(task);
            if (!row.game) app.game.reset();
            if (HasFatalFailure()) return;
            app.screen = ui::Screen(ui::screens::WorldMap{});
            if (!row.game) app.screen = ui::Screen(ui::screens::MainMenu{});
            const fs::path aside = dir / "aside.mvsave";
            if (row.no_save) fs::rename(quick_path, aside);
            app.notice.reset();
            frames(task, 2);
            bool up = false;
            for (int i = 0; i < 200 && !up; ++i) {
                row.open(app);
                ASSERT_TRUE(task.frame());
                up = row.up(app);
            }
            ASSERT_TRUE(up) << "the window is up";
            if (app.game) app.game->gold = MARK;
            const bool muted = app.settings.music_muted;

            if (key.typed) {
                SDL_Event down{};
                down.type = SDL_KEYDOWN;
                down.key.keysym.sym = key.code;
                down.key.keysym.scancode = key.place;
                sdl_events::push(down);
                SDL_Event text{};
                text.type = SDL_TEXTINPUT;
                std::snprintf(text.text.text, sizeof text.text.text, "%s", key.typed);
                sdl_events::push(text);
                ASSERT_TRUE(task.frame());
                SDL_Event release = down;
                release.type = SDL_KEYUP;
                sdl_events::push(release);
                frames(task, 2);
            } else {
                tap(task, key.code);
            }
            frames(task, 2);
            const bool acts = row.free;
            EXPECT_EQ(app.settings.music_muted != muted, acts && key.code == SDLK_n) << "the music";
            EXPECT_EQ(app.help_open, acts && key.code == SDLK_F1);
            EXPECT_EQ(shown(LIST), acts && key.code == SDLK_F1) << "the keys list";
            // With no save, F9 says there is none.
            const std::string none = i18n::fill(
                i18n::tr("No quick save yet: {key} writes one."),
                {{"key", ui::keymap::display(ui::keymap::key(ui::keymap::Action::QuickSave))}});
            EXPECT_EQ(loaded(app) || app.notice == none || app.notice == no_autosave,
                      acts && (key.code == SDLK_F9 || key.code == SDLK_F10))
                << "the quick load or the latest autosave";
            // The console's screens are the map's and the battle's, no window's.
            EXPECT_FALSE(app.console.open) << "the console";
            if (row.buttons_only) {
                EXPECT_TRUE(row.up(app)) << "the window as it was";
            }
            if (const char* shots = std::getenv("MORVEK_TEST_SHOTS")) {
                const std::string name = "windows_over_" + std::to_string(&row - rows) + "_" +
                                         std::to_string(&key - keys) + ".png";
                (void)gfx::write_png(fs::path(shots) / name, gfx::read_screen());
            }
            if (row.no_save) fs::rename(aside, quick_path);
            if (app.settings.music_muted != muted) app.settings.music_muted = muted;
            app.console.open = false;
        }
    }
    ui::telemetry_view::DISMISSED.slot() = true;
}

// A press over the keys list reaches nothing under it: the Esc, or the
// click outside every window, that closes it over the Load screen opened
// from a game or from the main menu, the Esc over a lost game's summary, and
// Enter over the hero's summary.
TEST_F(WindowsOver, OneEscClosesOneWindow) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    if (HasFatalFailure()) return;
    ui::App& app = task.app();
    ui::telemetry_view::DISMISSED.slot() = true;

    struct Row {
        const char* what;
        std::function<void(ui::App&)> open;
        ScreenId id;
        SDL_Keycode close;  // none: a click in the screen's corner, outside every window
        // Drawn before the list and after it: what goes on under the list.
        std::string_view kept = {};
    };
    const auto load_from_game = [](ui::App& a) {
        a.screen = ui::Screen(ui::screens::Load{true, nullptr});
    };
    const auto load_from_menu = [](ui::App& a) {
        a.game.reset();
        a.screen = ui::Screen(ui::screens::Load{false, nullptr});
    };
    const Row rows[] = {
        {"Load from a game", load_from_game, ScreenId::Load, SDLK_ESCAPE},
        {"Load from the main menu", load_from_menu, ScreenId::Load, SDLK_ESCAPE},
        {"Load from a game, a click", load_from_game, ScreenId::Load, 0},
        {"Load from the main menu, a click", load_from_menu, ScreenId::Load, 0},
        {"a lost game's summary",
         [](ui::App& a) {
             auto screen = ui::summary::open(*a.game, ui::summary::DefeatEnd{}, true);
             ASSERT_TRUE(screen);
             a.screen = std::move(*screen);
         },
         ScreenId::Summary, SDLK_ESCAPE},
        {"the hero's summary, Enter",
         [](ui::App& a) {
             auto screen = ui::summary::open(*a.game, ui::screens::Hero{}, false);
             ASSERT_TRUE(screen);
             a.screen = std::move(*screen);
         },
         ScreenId::Summary, SDLK_RETURN},
        // A curse of the book aimed, as its card in the spell book leaves it.
        {"a spell being aimed",
         [](ui::App& a) {
             put<ui::screens::WorldMap>(a, {});
             a.game->mana = 1000;
             for (const auto& spell : a.game->content->spells())
                 if (spell.target == ka::data::SpellTarget::Enemy ||
                     spell.target == ka::data::SpellTarget::OneEnemy) {
                     ui::world_view::TARGETING.slot() = spell.id;
                     return;
                 }
             FAIL() << "no curse";
         },
         ScreenId::WorldMap, SDLK_ESCAPE, "Cancel: right click or ESC"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        app.help_open = false;
        if (!app.game) load_game(task);
        if (HasFatalFailure()) return;
        row.open(app);
        if (HasFatalFailure()) return;
        frames(task, 3);
        ASSERT_EQ(app.screen.id(), row.id);
        if (!row.kept.empty()) {
            ASSERT_TRUE(shown(row.kept));
        }
        tap(task, SDLK_F1);
        for (int i = 0; i < 4 && !shown(LIST); ++i) ASSERT_TRUE(task.frame());
        ASSERT_TRUE(shown(LIST)) << "the keys list";
        if (row.close) {
            tap(task, row.close);
        } else {
            click(task, {4, 4});
        }
        frames(task, 2);
        // Esc and a click close the list; Enter is no key of the list's.
        const bool closes = row.close == SDLK_ESCAPE || !row.close;
        EXPECT_EQ(app.help_open, !closes);
        EXPECT_EQ(shown(LIST), !closes) << "the list closed by Esc alone";
        EXPECT_EQ(app.screen.id(), row.id) << "the window under it stays";
        EXPECT_TRUE(app.game || row.id == ScreenId::Load) << "the game goes on";
        if (!row.kept.empty()) {
            EXPECT_TRUE(shown(row.kept)) << "goes on under the list";
        }
    }
}

// A message over the map while a spell is aimed takes its own Esc: the
// message closes and the aim goes on.
TEST_F(WindowsOver, AnEscOverAMessageLeavesTheAim) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    if (HasFatalFailure()) return;
    ui::App& app = task.app();
    ui::telemetry_view::DISMISSED.slot() = true;
    load_game(task);
    if (HasFatalFailure()) return;
    app.screen = ui::Screen(ui::screens::WorldMap{});
    app.game->mana = 1000;
    for (const auto& spell : app.game->content->spells())
        if (spell.target == ka::data::SpellTarget::Enemy ||
            spell.target == ka::data::SpellTarget::OneEnemy) {
            ui::world_view::TARGETING.slot() = spell.id;
            break;
        }
    ASSERT_TRUE(ui::world_view::TARGETING.slot()) << "no curse";
    frames(task, 3);
    ASSERT_TRUE(shown("Cancel: right click or ESC"));
    app.dialogs.push_back(ui::dialog::Dialog::make("A message"));
    for (int i = 0; i < 4 && !shown("A message"); ++i) ASSERT_TRUE(task.frame());
    ASSERT_TRUE(shown("A message"));
    tap(task, SDLK_ESCAPE);
    frames(task, 3);
    EXPECT_TRUE(app.dialogs.empty()) << "the message closed";
    EXPECT_FALSE(shown("A message"));
    EXPECT_TRUE(shown("Cancel: right click or ESC")) << "the aim goes on";
    tap(task, SDLK_ESCAPE);
    frames(task, 3);
    EXPECT_FALSE(shown("Cancel: right click or ESC")) << "a second Esc ends the aim";
    ui::world_view::TARGETING.slot().reset();
}

// At 1024 x 768 in a battle the keys list ends above the bottom bar, its
// last line drawn there, or reached by the wheel where the room is short.
TEST_F(WindowsOver, TheKeysListIsReadWholeAboveTheBar) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    if (HasFatalFailure()) return;
    ui::App& app = task.app();
    ui::telemetry_view::DISMISSED.slot() = true;
    town_program::settle_size(task, 1024, 768);
    load_game(task);
    if (HasFatalFailure()) return;
    town_program::meet_nearest_army(app);
    frames(task, 120);
    ASSERT_TRUE(app.screen.is<ui::screens::Battle>());
    tap(task, SDLK_F1);
    for (int i = 0; i < 4 && !shown(LIST); ++i) ASSERT_TRUE(task.frame());
    ASSERT_TRUE(shown(LIST));
    const float limit = ui::frame_state::screen_h() - ui::chrome::bar_height();
    const auto above_bar = [&](std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text && d.y + 0.25f * d.size <= limit) return true;
        return false;
    };
    EXPECT_TRUE(above_bar(i18n::tr(LIST_FOOT))) << "the list's foot above the bar";
    // The last text row, scrolled to with the wheel.
    sdl_events::mouse({512, 384}, std::nullopt);
    for (int i = 0; i < 30; ++i) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.preciseY = -1.0f;
        sdl_events::push(e);
        ASSERT_TRUE(task.frame());
    }
    const std::string hint(i18n::tr("Keys change in: Options → Other → Keys…"));
    EXPECT_TRUE(above_bar(hint)) << "the hint above the bar";
    const auto rows = ui::hotkeys::text_rows(ui::hotkeys::HelpPlace::Battle);
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(above_bar(i18n::tr(rows.back().what))) << "the last row, scrolled to";
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)gfx::write_png(fs::path(shots) / "keys_list_battle_1024.png", gfx::read_screen());
}

}  // namespace windows_over_program_tests
}  // namespace
