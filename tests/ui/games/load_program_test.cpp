// The load screen in the app's real task, in an offscreen window, on one
// save folder over two runs: the first quick-saves a game on the world map,
// the second opens Load from the main menu, loads that save with two clicks
// on its row, then watches its record from Load and comes back. A save with a
// map event's question or window open brings that dialog back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../shell/forget_window.h"
#include "../shell/sdl_events.h"
#include "../shell/task_fixture.h"
#include "base/channel.h"
#include "gfx/gfx.h"
#include "gfx/window.h"
#include "ka/install.h"
#include "ka/install/locate.h"
#include "ka/install/startup.h"
#include "ka/kam.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "rules/recording/snapshot.h"
#include "rules/save/folders.h"
#include "rules/save/format.h"
#include "rules/save/listing.h"
#include "rules/save/meta_cache.h"
#include "rules/save/store_helpers.h"
#include "rules/save/writers.h"
#include "rules/script/run.h"
#include "rules/world/rng.h"
#include "rules/world/world_helpers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/dialogs/game_bar.h"
#include "ui/display/display_mode.h"
#include "ui/display/window_layout.h"
#include "ui/draw/png.h"
#include "ui/games/saves/book.h"
#include "ui/games/saves/save_list.h"
#include "ui/games/watch/watch.h"
#include "ui/input/keymap.h"
#include "ui/install/game_import.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

namespace {
namespace load_program_tests {

namespace fs = std::filesystem;
using sdl_events::key;
using sdl_events::mouse;
using sdl_events::push;
using testing_support::EnvVar;
using testing_support::TempDir;
using ui::ScreenId;

constexpr int W = 1280;
constexpr int H = 800;

// state_hash with the draws every load makes afresh (the random stream, the
// music wait and the map events' seed) set alike.
std::uint64_t hash_past_draws(rules::game::Game game) {
    game.rng = rules::rng::Rng{1};
    game.music_wait = std::nullopt;
    game.event_rng = 0;
    return rules::recording::snapshot::state_hash(game);
}

class LoadInTheProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        shot_ = ui::clock::SHOT.load();
        step_ = ui::clock::STEP.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60.0);
        testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        testing_support::write_file(dir / "saves" / "audio.json", "{}");
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::text_probe::detail::FORCE_ON.slot() = true;
        ui::saves::LAST_TAB.slot() = false;
        rules::save::clear_install();
        rules::save::forget_claims();
        // The install comes from the channel below, not from a search: an
        // install an earlier run located would stand in for it.
        ka::install::clear_base_dir();
    }
    void TearDown() override {
        rules::save::finish_pending_writes();
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui::language::reset_for_tests();
        rules::save::clear_install();
        rules::save::forget_claims();
        ui::clock::SHOT.store(shot_);
        ui::clock::STEP.store(step_);
        i18n::set_lang(i18n::Lang::En);
    }
    // One run: a fresh window and the task started on the main menu.
    void start(ui::Task& task) {
        task.stage(std::nullopt, false, std::nullopt);
        auto channel = base::make_channel<ka::install::LoadResult>();
        ka::install::KaInstall install;
        install.root = dir / "Kovendar";
        // A maps folder, so that the install has a hash and the game records.
        fs::create_directories(install.root / "Maps_Rus");
        channel->send(install);
        channel->close();
        task.prep_wait(channel);
        task.app().screen = ui::Screen(ui::screens::MainMenu{});
        i18n::set_lang(i18n::Lang::En);
    }
    static void end_run() {
        gfx::close_window();
        ui_test::forget_window();
    }
    static void click(ui::Task& task, gfx::Vec2 at) {
        mouse(at, std::nullopt);
        ASSERT_TRUE(task.frame());
        mouse(at, true);
        ASSERT_TRUE(task.frame());
        mouse(at, false);
        ASSERT_TRUE(task.frame());
    }
    static void tap(ui::Task& task, SDL_Keycode code) {
        key(code, true);
        ASSERT_TRUE(task.frame());
        key(code, false);
        ASSERT_TRUE(task.frame());
    }
    static std::optional<gfx::Vec2> drawn(std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return std::nullopt;
    }

    // The selected row's delete sign as the load screen places it.
    static gfx::Rect delete_sign(const ui::saves::LoadView& view) {
        ui::window_layout::KeepScale keep;
        (void)ui::window_layout::window_scale(false, ui::saves::BOOK_W,
                                              ui::saves::book_height(false));
        const ui::saves::Book b = ui::saves::Book::place(false, false, 1);
        const gfx::Rect r = b.row_rect(view.selected - view.first_row);
        const float side = 22 * b.text_factor * b.k;
        return gfx::Rect{r.x + r.w - side - 4 * b.k, r.y + (r.h - side) / 2, side, side};
    }

    TempDir dir;
    EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    bool shot_ = false;
    double step_ = 0.0;
};

TEST_F(LoadInTheProgram, AQuickSaveOfOneRunLoadsInTheNext) {
    std::uint64_t saved_hash = 0;
    {
        ASSERT_TRUE(ui_test::open_offscreen(W, H));
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        start(task);
        ui::App& app = task.app();
        app.game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
        app.game->gold = 4321;
        app.screen = ui::Screen(ui::screens::WorldMap{});
        ASSERT_TRUE(task.frame());
        key(SDLK_F5, true);
        ASSERT_TRUE(task.frame());
        saved_hash = hash_past_draws(*app.game);
        key(SDLK_F5, false);
        ASSERT_TRUE(task.frame());
        EXPECT_EQ(app.notice,
                  i18n::fill(i18n::tr("Quick save written ({key} loads it)."), {{"key", "F9"}}));
        rules::save::finish_pending_writes();
        end_run();
    }

    ASSERT_TRUE(ui_test::open_offscreen(W, H));
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    ui::App& app = task.app();
    app.game.reset();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(task.frame());
    // The first run's session is offered to continue: not this time.
    tap(task, SDLK_n);
    ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);
    const gfx::Rect load = ui::main_menu::oval_rect(1);
    click(task, {load.x + load.w / 2, load.y + load.h / 2});
    for (int i = 0; i < 30 && app.screen.id() != ScreenId::Load; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::Load);
    std::optional<gfx::Vec2> row;
    for (int i = 0; i < 60 && !row; ++i) {
        rules::save::wait_for_meta_readers();
        ASSERT_TRUE(task.frame());
        row = drawn(i18n::tr("Quick save"));
    }
    ASSERT_TRUE(row) << "the quick save's row";
    // The newest save comes first and a fresh screen shows the first row
    // selected: a click chooses it, a second loads it.
    click(task, *row);
    ASSERT_EQ(app.screen.id(), ScreenId::Load) << "the first click only chooses";
    mouse(*row, std::nullopt);
    ASSERT_TRUE(task.frame());
    mouse(*row, true);
    ASSERT_TRUE(task.frame());
    mouse(*row, false);
    // A frame at a time: the game as it comes in.
    for (int i = 0; i < 10 && app.screen.id() != ScreenId::WorldMap; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
    // As the first run hashed it: on the map, a frame in.
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(app.game);
    EXPECT_EQ(app.game->gold, 4321);
    EXPECT_EQ(hash_past_draws(*app.game), saved_hash);

    // Back in Load, from the main menu and from the game: Record watches the
    // save's record and Escape comes back to the same tab and selection.
    // A click across the start-up nudge would change the button's place
    // between its press and its release.
    for (int i = 0; i < 120 && ui::display::state().nudges < 2; ++i) ASSERT_TRUE(task.frame());
    for (const bool from_game : {false, true}) {
        SCOPED_TRACE(from_game ? "from the game" : "from the menu");
        app.screen = ui::Screen(ui::screens::Load{from_game});
        std::optional<gfx::Vec2> record;
        for (int i = 0; i < 60 && !record; ++i) {
            rules::save::wait_for_meta_readers();
            ASSERT_TRUE(task.frame());
            record = drawn(i18n::tr("Record"));
        }
        ASSERT_TRUE(record) << "the quick save's Record";
        const auto* shown = app.screen.get<ui::screens::Load>();
        ASSERT_TRUE(shown && shown->view);
        ASSERT_FALSE(shown->view->saves.empty());
        const fs::path chosen = shown->view->saves[shown->view->selected].path;
        click(task, *record);
        // Events pushed before a frame reach the frame after it.
        for (int i = 0; i < 10 && app.screen.id() != ScreenId::Watch; ++i)
            ASSERT_TRUE(task.frame());
        ASSERT_EQ(app.screen.id(), ScreenId::Watch) << app.load_error.value_or("");
        const auto* watch = app.screen.get<ui::screens::Watch>();
        ASSERT_TRUE(watch && watch->view);
        EXPECT_EQ(watch->view->mode, ui::watch::WatchMode::Map);
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(task.frame());
        ASSERT_EQ(app.screen.id(), ScreenId::Watch) << "the watch screen stays";
        tap(task, SDLK_ESCAPE);
        for (int i = 0; i < 10 && app.screen.id() != ScreenId::Load; ++i) ASSERT_TRUE(task.frame());
        ASSERT_EQ(app.screen.id(), ScreenId::Load);
        shown = app.screen.get<ui::screens::Load>();
        ASSERT_TRUE(shown && shown->view);
        EXPECT_EQ(shown->from_game, from_game);
        EXPECT_FALSE(shown->view->auto_tab);
        ASSERT_LT(shown->view->selected, shown->view->saves.size());
        EXPECT_EQ(shown->view->saves[shown->view->selected].path, chosen);
    }

    end_run();
}

// A row loads on a click only once the player chose it by a click in this
// visit: the top row the screen opens with is only shown, so the first click
// on it loads nothing and a second loads it; a second row loads on its
// second click; Enter at once loads the top row. From the game's bar and
// from the main menu alike.
TEST_F(LoadInTheProgram, ARowLoadsOnTheSecondClickOfThePlayersChoice) {
    ASSERT_TRUE(ui_test::open_offscreen(W, H));
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    ui::App& app = task.app();
    app.continue_checked = true;
    const auto content =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    for (const auto& [name, gold] : {std::pair{"Older", 1111}, std::pair{"Newer", 2222}}) {
        rules::game::Game game = rules::game::new_game(content, 0);
        game.gold = gold;
        ASSERT_TRUE(rules::save::write(*games, false, name, game));
        rules::save::finish_pending_writes();
    }
    // A click across the start-up nudge would move the rows between a press
    // and its release.
    for (int i = 0; i < 120 && ui::display::state().nudges < 2; ++i) ASSERT_TRUE(task.frame());

    struct Step {
        std::optional<std::size_t> row;    // none: Enter
        std::optional<std::size_t> loads;  // the row whose game comes in; none: Load stays
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the top row twice", {{0, std::nullopt}, {0, 0}}},
        {"the second row twice", {{1, std::nullopt}, {1, 1}}},
        {"the top row, then the second twice", {{0, std::nullopt}, {1, std::nullopt}, {1, 1}}},
        {"Enter at once", {{std::nullopt, 0}}},
    };
    for (const bool from_game : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (from_game ? ", from the game" : ", from the menu"));
            if (from_game) {
                app.game = rules::game::new_game(content, 0);
                app.screen = ui::Screen(ui::screens::WorldMap{});
                for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
                const gfx::Rect load = ui::game_bar::current_layout().slots[2];
                click(task, {load.x + load.w / 2, load.y + load.h / 2});
            } else {
                app.game.reset();
                app.screen = ui::Screen(ui::screens::MainMenu{});
                for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
                const gfx::Rect load = ui::main_menu::oval_rect(1);
                click(task, {load.x + load.w / 2, load.y + load.h / 2});
            }
            for (int i = 0; i < 30 && app.screen.id() != ScreenId::Load; ++i)
                ASSERT_TRUE(task.frame());
            ASSERT_EQ(app.screen.id(), ScreenId::Load);
            // The rows' save names in their final order, as drawn.
            std::vector<std::string> names;
            for (int i = 0; i < 60 && names.empty(); ++i) {
                rules::save::wait_for_meta_readers();
                ASSERT_TRUE(task.frame());
                const auto* shown = app.screen.get<ui::screens::Load>();
                ASSERT_TRUE(shown && shown->view);
                if (!shown->view->metas_done) continue;
                for (const auto& s : shown->view->saves)
                    if (s.meta) names.push_back(s.meta->name);
            }
            ASSERT_EQ(names.size(), 2u);
            const auto gold_of = [](const std::string& name) {
                return name == "Newer" ? 2222 : 1111;
            };
            for (const Step& step : c.steps) {
                if (step.row) {
                    const auto at = drawn(names[*step.row]);
                    ASSERT_TRUE(at) << names[*step.row];
                    click(task, *at);
                } else {
                    tap(task, SDLK_RETURN);
                }
                for (int i = 0; i < 10 && app.screen.id() == ScreenId::Load; ++i)
                    ASSERT_TRUE(task.frame());
                if (!step.loads) {
                    ASSERT_EQ(app.screen.id(), ScreenId::Load) << "nothing loads";
                    continue;
                }
                ASSERT_EQ(app.screen.id(), ScreenId::WorldMap) << app.load_error.value_or("");
                ASSERT_TRUE(app.game);
                EXPECT_EQ(app.game->gold, gold_of(names[*step.loads]));
            }
        }
    }
    end_run();
}

// Clear all takes the answer keys of every question: Y, Enter, keypad Enter
// and Space delete the unpinned saves, N, Escape and Back keep them, and a
// stray key leaves the question up. The pinned save stays whatever the answer.
TEST_F(LoadInTheProgram, ClearAllTakesTheAnswerKeys) {
    ASSERT_TRUE(ui_test::open_offscreen(W, H));
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    ui::App& app = task.app();
    app.game.reset();
    ASSERT_TRUE(task.frame());
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    const auto game = rules::game::new_game(
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    const auto pinned = rules::save::write(*games, false, "Third", game);
    ASSERT_TRUE(pinned);
    ASSERT_FALSE(rules::save::set_pinned(*pinned, true));
    const auto listed = [&] {
        const auto* load = app.screen.get<ui::screens::Load>();
        return load && load->view ? load->view->saves : std::vector<rules::save::ListedSave>{};
    };
    for (int i = 0; i < 120 && ui::display::state().nudges < 2; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);

    const std::string question(i18n::tr("Delete the save"));
    bool written = false;  // "First" and "Second" are in the folder
    struct Case {
        const char* what;
        SDL_Keycode code;
        std::size_t left;   // unpinned saves left of two
        bool open = false;  // the key leaves the question up
    };
    for (const Case& c :
         {Case{"a stray key", SDLK_a, 2, true}, Case{"Y", SDLK_y, 0}, Case{"Enter", SDLK_RETURN, 0},
          Case{"keypad Enter", SDLK_KP_ENTER, 0}, Case{"Space", SDLK_SPACE, 0},
          Case{"N", SDLK_n, 2}, Case{"Escape", SDLK_ESCAPE, 2}, Case{"Back", SDLK_AC_BACK, 2}}) {
        SCOPED_TRACE(c.what);
        if (!written) {
            for (const char* name : {"First", "Second"})
                ASSERT_TRUE(rules::save::write(*games, false, name, game));
            rules::save::finish_pending_writes();
            written = true;
        }
        app.screen = ui::Screen(ui::screens::Load{});
        ASSERT_TRUE(task.frame());
        for (int i = 0; i < 60 && !(drawn("First") && drawn("Second") && drawn("Third")); ++i) {
            rules::save::wait_for_meta_readers();
            ASSERT_TRUE(task.frame());
        }
        ASSERT_EQ(listed().size(), 3u);
        const auto clear = drawn(i18n::tr("Clear all"));
        ASSERT_TRUE(clear);
        click(task, *clear);
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(drawn(question)) << "the question is open";
        tap(task, c.code);
        ASSERT_TRUE(task.frame());
        EXPECT_EQ(bool(drawn(question)), c.open) << "whether the key answers the question";
        ASSERT_EQ(app.screen.id(), ScreenId::Load) << "the screen stays";
        const auto saves = listed();
        EXPECT_EQ(saves.size(), c.left + 1);
        EXPECT_TRUE(std::any_of(saves.begin(), saves.end(), [&](const auto& s) {
            return s.path == *pinned;
        })) << "the pinned save is still listed";
        EXPECT_TRUE(fs::exists(*pinned));
        written = c.left != 0;
    }
    end_run();
}

// Without the install's pictures the selected row still shows its delete
// sign, the program's own; a click on it asks about that save by name, N
// keeps it and Y deletes that one file. In English and in Russian.
TEST_F(LoadInTheProgram, TheSelectedRowsDeleteSignDeletesThatSave) {
    ASSERT_TRUE(ui_test::open_offscreen(W, H));
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    ui::App& app = task.app();
    app.game.reset();
    ASSERT_TRUE(task.frame());
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    const auto game = rules::game::new_game(
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    for (int i = 0; i < 120 && ui::display::state().nudges < 2; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);
    const auto view = [&]() -> const ui::saves::LoadView* {
        const auto* load = app.screen.get<ui::screens::Load>();
        return load ? load->view.get() : nullptr;
    };
    const auto sign = [&] { return delete_sign(*view()); };
    // Pixels of the sign's red plate: the selected row's bands are blue.
    const auto red_pixels = [](const gfx::Image& shot, gfx::Rect r) {
        int n = 0;
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x) {
                const std::size_t at = (std::size_t(y) * shot.width + std::size_t(x)) * 4;
                if (shot.bytes[at] > shot.bytes[at + 2] + 60) ++n;
            }
        return n;
    };

    for (const i18n::Lang lang : {i18n::Lang::En, i18n::Lang::Ru}) {
        SCOPED_TRACE(lang == i18n::Lang::En ? "en" : "ru");
        i18n::set_lang(lang);
        const auto kept = rules::save::write(*games, false, "Kept", game);
        ASSERT_TRUE(kept);
        rules::save::finish_pending_writes();
        const auto gone = rules::save::write(*games, false, "Gone", game);
        ASSERT_TRUE(gone);
        rules::save::finish_pending_writes();
        app.screen = ui::Screen(ui::screens::Load{});
        ASSERT_TRUE(task.frame());
        for (int i = 0; i < 60 && !(drawn("Kept") && drawn("Gone")); ++i) {
            rules::save::wait_for_meta_readers();
            ASSERT_TRUE(task.frame());
        }
        ASSERT_TRUE(view());
        ASSERT_EQ(view()->saves.size(), 2u);
        // The newest save, selected on a fresh screen.
        ASSERT_EQ(view()->saves[view()->selected].path, *gone);
        mouse({2, 2}, std::nullopt);
        ASSERT_TRUE(task.frame());
        const gfx::Rect at = sign();
        EXPECT_GT(red_pixels(gfx::read_screen(), at), int(at.w * at.h / 4)) << "the sign is drawn";

        const std::string title(i18n::tr("Delete the save"));
        const std::string name = "\"Gone\"?";
        for (const SDL_Keycode code : {SDLK_n, SDLK_y}) {
            click(task, {at.x + at.w / 2, at.y + at.h / 2});
            ASSERT_TRUE(task.frame());
            EXPECT_TRUE(drawn(title)) << "the question";
            EXPECT_TRUE(drawn(name)) << "names the row's save";
            tap(task, code);
            ASSERT_TRUE(task.frame());
            EXPECT_FALSE(drawn(title)) << "answered";
            EXPECT_TRUE(fs::exists(*kept));
            EXPECT_EQ(fs::exists(*gone), code == SDLK_n);
            EXPECT_EQ(view()->saves.size(), code == SDLK_n ? 2u : 1u);
        }
        ASSERT_FALSE(rules::save::delete_save(*kept));
    }
    i18n::set_lang(i18n::Lang::En);
    end_run();
}

// A question of the load screen takes the key that answers it, and a key
// bound to an action does nothing more under it: N keeps the save and leaves
// the music as it was, Y bound to Help or quick load deletes and opens no
// keys list and loads nothing, and S bound to the music, no answer, leaves
// the question up and the music alone. For a save's delete sign and for
// Clear all alike.
TEST_F(LoadInTheProgram, AQuestionTakesItsKeysAlone) {
    ASSERT_TRUE(ui_test::open_offscreen(W, H));
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    ui::App& app = task.app();
    app.game.reset();
    ASSERT_TRUE(task.frame());
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    const auto game = rules::game::new_game(
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    for (int i = 0; i < 120 && ui::display::state().nudges < 2; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);
    const auto view = [&]() -> const ui::saves::LoadView* {
        const auto* load = app.screen.get<ui::screens::Load>();
        return load ? load->view.get() : nullptr;
    };

    using ui::keymap::Action;
    struct Case {
        const char* what;
        std::optional<std::pair<Action, ui::keymap::KeyCode>> bound;
        SDL_Keycode code;
        bool deletes = false;
        bool stays_up = false;
    };
    const Case cases[] = {
        {"the defaults, N", std::nullopt, SDLK_n},
        {"Help on Y, Y", std::pair{Action::Help, 'Y'}, SDLK_y, true},
        {"quick load on Y, Y", std::pair{Action::QuickLoad, 'Y'}, SDLK_y, true},
        {"the music on S, S", std::pair{Action::Music, 'S'}, SDLK_s, false, true},
    };
    const std::string question(i18n::tr("Delete the save"));
    const std::string list(i18n::tr("Tap a button to run its action"));
    for (const bool clear_all : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (clear_all ? ", Clear all" : ", the delete sign"));
            app.game.reset();
            app.help_open = false;
            ui::keymap::reset();
            if (c.bound) {
                const auto map = ui::keymap::BINDINGS.slot().borrow_mut();
                ui::keymap::assign(*map, c.bound->first, c.bound->second);
            }
            const auto quick = rules::save::quick_save(*games, game);
            ASSERT_TRUE(quick);
            rules::save::finish_pending_writes();
            // Pinned, the quick save outlives Clear all.
            if (clear_all) {
                ASSERT_FALSE(rules::save::set_pinned(*quick, true));
            }
            const auto gone = rules::save::write(*games, false, "Gone", game);
            ASSERT_TRUE(gone);
            rules::save::finish_pending_writes();
            app.screen = ui::Screen(ui::screens::Load{});
            ASSERT_TRUE(task.frame());
            for (int i = 0; i < 60 && !(drawn("Gone") && drawn(i18n::tr("Quick save"))); ++i) {
                rules::save::wait_for_meta_readers();
                ASSERT_TRUE(task.frame());
            }
            ASSERT_TRUE(view());
            ASSERT_EQ(view()->saves.size(), 2u);
            if (!clear_all) {
                ASSERT_EQ(view()->saves[view()->selected].path, *gone);
            }
            mouse({2, 2}, std::nullopt);
            ASSERT_TRUE(task.frame());
            if (clear_all) {
                const auto at = drawn(i18n::tr("Clear all"));
                ASSERT_TRUE(at);
                click(task, *at);
            } else {
                const gfx::Rect at = delete_sign(*view());
                click(task, {at.x + at.w / 2, at.y + at.h / 2});
            }
            ASSERT_TRUE(task.frame());
            ASSERT_TRUE(drawn(question)) << "the question is up";
            const bool muted = app.settings.music_muted;

            tap(task, c.code);
            ASSERT_TRUE(task.frame());
            EXPECT_EQ(bool(drawn(question)), c.stays_up);
            EXPECT_EQ(fs::exists(*gone), !c.deletes);
            EXPECT_EQ(app.settings.music_muted, muted) << "the music as it was";
            EXPECT_FALSE(app.help_open);
            EXPECT_FALSE(drawn(list)) << "no keys list";
            EXPECT_EQ(app.screen.id(), ScreenId::Load) << "nothing loaded";
            EXPECT_FALSE(app.game);
            if (c.stays_up) tap(task, SDLK_ESCAPE);
            for (const fs::path& p : {*quick, *gone}) {
                if (fs::exists(p)) {
                    ASSERT_FALSE(rules::save::delete_save(p));
                }
            }
        }
    }
    ui::keymap::reset();
    end_run();
}

// "Run A!" and then "Run A?" saved anew through the Save window: the names
// slug alike, yet both saves stay and each loads its own game from Load.
TEST_F(LoadInTheProgram, TwoNamesThatSlugAlikeBothLoad) {
    ASSERT_TRUE(ui_test::open_offscreen(W, H));
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    ui::App& app = task.app();
    app.game = rules::game::new_game(
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    app.screen = ui::Screen(ui::screens::WorldMap{});
    for (int i = 0; i < 120 && ui::display::state().nudges < 2; ++i) ASSERT_TRUE(task.frame());
    const std::vector<std::pair<std::string, std::int64_t>> saves = {{"Run A!", 1111},
                                                                     {"Run A?", 2222}};
    for (const auto& [name, gold] : saves) {
        SCOPED_TRACE(name);
        app.game->gold = gold;
        app.screen = ui::Screen(ui::screens::Save{});
        ASSERT_TRUE(task.frame());
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", name.c_str());
        push(e);
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
        tap(task, SDLK_RETURN);
        for (int i = 0; i < 10 && app.screen.id() != ScreenId::WorldMap; ++i)
            ASSERT_TRUE(task.frame());
        ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
        EXPECT_EQ(app.notice, i18n::fill(i18n::tr("Saved: {name}"), {{"name", name}}));
    }
    for (const auto& [name, gold] : saves) {
        SCOPED_TRACE(name);
        app.game->gold = 0;
        app.screen = ui::Screen(ui::screens::Load{true});
        std::optional<gfx::Vec2> row;
        for (int i = 0; i < 60 && !row; ++i) {
            rules::save::wait_for_meta_readers();
            ASSERT_TRUE(task.frame());
            row = drawn(name);
        }
        ASSERT_TRUE(row) << "the save's row";
        const auto* shown = app.screen.get<ui::screens::Load>();
        ASSERT_TRUE(shown && shown->view);
        EXPECT_EQ(shown->view->saves.size(), 2u);
        click(task, *row);
        if (app.screen.id() == ScreenId::Load) tap(task, SDLK_RETURN);
        for (int i = 0; i < 10 && app.screen.id() != ScreenId::WorldMap; ++i)
            ASSERT_TRUE(task.frame());
        ASSERT_EQ(app.screen.id(), ScreenId::WorldMap) << app.load_error.value_or("");
        ASSERT_TRUE(app.game);
        EXPECT_EQ(app.game->gold, gold);
    }
    end_run();
}

// Three saves of a Russian game whose scenario's name is longer than the
// selected row's column, in Load from the game: the selected row draws the
// name and its time at the size of the rows below it, at each text size.
TEST_F(LoadInTheProgram, TheSelectedRowKeepsTheRowsTextSize) {
    ASSERT_TRUE(ui_test::open_offscreen(W, H));
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    i18n::set_lang(i18n::Lang::Ru);
    ui::App& app = task.app();
    app.game = rules::game::new_game(
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    const std::string scenario = "Королевство разбойников";
    app.game->world.title = scenario;
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    for (const char* name : {"Перед лагерем", "Перед логовом", "У реки"})
        ASSERT_TRUE(rules::save::write(*games, false, name, *app.game));
    app.screen = ui::Screen(ui::screens::WorldMap{});
    for (int i = 0; i < 120 && ui::display::state().nudges < 2; ++i) ASSERT_TRUE(task.frame());
    app.screen = ui::Screen(ui::screens::Load{true});
    for (int i = 0; i < 60 && !drawn(scenario); ++i) {
        rules::save::wait_for_meta_readers();
        ASSERT_TRUE(task.frame());
    }
    const auto* shown = app.screen.get<ui::screens::Load>();
    ASSERT_TRUE(shown && shown->view);
    ASSERT_EQ(shown->view->saves.size(), 3u);
    for (const char* grown : {"1", "1.25", "1.5"}) {
        SCOPED_TRACE(std::string("text size ") + grown);
        app.settings.text_size = std::stof(grown);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
        ui::text_probe::LOG.slot().clear();
        ASSERT_TRUE(task.frame());
        ASSERT_EQ(app.screen.id(), ScreenId::Load);
        // Each row's scenario and time lines, whole or cut, by their size.
        const auto sizes = [](auto&& line) {
            std::vector<std::pair<float, float>> rows;  // baseline, size
            for (const auto& d : ui::text_probe::LOG.slot()) {
                if (!line(d.text)) continue;
                if (std::none_of(rows.begin(), rows.end(),
                                 [&](const auto& r) { return std::abs(r.first - d.y) < 4; }))
                    rows.emplace_back(d.y, d.size);
            }
            std::sort(rows.begin(), rows.end());
            return rows;
        };
        const auto of_scenario = [&](const std::string& t) {
            return t == scenario ||
                   (t.ends_with("\u2026") && scenario.starts_with(t.substr(0, t.size() - 3)));
        };
        const auto of_time = [](const std::string& t) { return t.starts_with("Время: "); };
        for (const auto& rows : {sizes(of_scenario), sizes(of_time)}) {
            ASSERT_EQ(rows.size(), 3u);
            // The first row is the selected one.
            EXPECT_EQ(rows[0].second, rows[1].second);
            EXPECT_EQ(rows[0].second, rows[2].second);
        }
    }
    end_run();
}

// A saves folder with one good save, one from another version and damaged
// entries: Load from the main menu lists the two saves and one line counting
// the damaged, in English and in Russian, and the log names each.
TEST_F(LoadInTheProgram, DamagedSavesAreCountedInOneLine) {
    ASSERT_TRUE(ui_test::open_offscreen(W, H));
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    ui::App& app = task.app();
    app.game.reset();
    ASSERT_TRUE(task.frame());
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    const auto game = rules::game::new_game(
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    const auto good = rules::save::write(*games, false, "Good run", game);
    ASSERT_TRUE(good);
    rules::save::finish_pending_writes();
    const fs::path manual = good->parent_path();
    auto newer = save_test::meta("From a newer version");
    newer.version = rules::save::FORMAT_VERSION + 1;
    testing_support::write_file(manual / "newer.mvsave", save_test::small_body(newer));
    const std::string bytes = testing_support::read_file(*good);
    const std::vector<fs::path> damaged = {manual / "truncated.mvsave", manual / "garbage.mvsave",
                                           manual / "empty.mvsave", manual / "folder.mvsave",
                                           manual / "dangling.mvsave"};
    testing_support::write_file(damaged[0], bytes.substr(0, bytes.size() / 2));
    testing_support::write_file(damaged[1], std::string(300, '\x7f'));
    testing_support::write_file(damaged[2], "");
    fs::create_directories(damaged[3]);
    fs::create_symlink(manual / "gone.mvsave", damaged[4]);
    // A folder that is not named as a save is not one.
    fs::create_directories(manual / "notes");

    for (int i = 0; i < 120 && ui::display::state().nudges < 2; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);
    testing::internal::CaptureStderr();
    const gfx::Rect load = ui::main_menu::oval_rect(1);
    click(task, {load.x + load.w / 2, load.y + load.h / 2});
    for (int i = 0; i < 30 && app.screen.id() != ScreenId::Load; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::Load);
    const std::string line = i18n::fill(
        i18n::tr("Damaged saves not listed: {n}. The log names each."), {{"n", damaged.size()}});
    for (int i = 0; i < 60 && !drawn(line); ++i) {
        rules::save::wait_for_meta_readers();
        ASSERT_TRUE(task.frame());
    }
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(drawn("Good run"));
    EXPECT_TRUE(drawn("From a newer version")) << "listed, as it was";
    ASSERT_TRUE(drawn(line)) << "the damaged saves' line";
    const auto* shown = app.screen.get<ui::screens::Load>();
    ASSERT_TRUE(shown && shown->view);
    EXPECT_EQ(shown->view->saves.size(), 2u);
    for (const fs::path& file : damaged)
        EXPECT_NE(logged.find("saves: " + file.string() + " is damaged and not listed: "),
                  std::string::npos)
            << file << "\n"
            << logged;
    EXPECT_NE(
        logged.find("a link to " + (manual / "gone.mvsave").string() + ", which does not exist"),
        std::string::npos)
        << logged;
    EXPECT_EQ(logged.find("notes"), std::string::npos) << logged;
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)ui::write_png(host.read_back(), fs::path(shots) / "load_damaged_en.png");

    i18n::set_lang(i18n::Lang::Ru);
    const std::string ru = i18n::fill(
        i18n::tr("Damaged saves not listed: {n}. The log names each."), {{"n", damaged.size()}});
    EXPECT_NE(ru, line);
    ASSERT_TRUE(task.frame());
    EXPECT_TRUE(drawn(ru)) << ru;
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)ui::write_png(host.read_back(), fs::path(shots) / "load_damaged_ru.png");
    i18n::set_lang(i18n::Lang::En);

    // The newer save keeps its own message when it is loaded.
    const auto newer_row = drawn("From a newer version");
    ASSERT_TRUE(newer_row);
    click(task, *newer_row);
    if (app.screen.id() == ScreenId::Load && !app.load_error) tap(task, SDLK_RETURN);
    for (int i = 0; i < 10 && !app.load_error; ++i) ASSERT_TRUE(task.frame());
    ASSERT_TRUE(app.load_error);
    EXPECT_NE(app.load_error->find("another version"), std::string::npos) << *app.load_error;

    // The Save window's list has the same line.
    app.load_error.reset();
    app.game = game;
    app.screen = ui::Screen(ui::screens::Save{});
    ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::Save);
    for (int i = 0; i < 60 && !drawn(line); ++i) {
        rules::save::wait_for_meta_readers();
        ASSERT_TRUE(task.frame());
    }
    EXPECT_TRUE(drawn(line)) << "the Save window's line";
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)ui::write_png(host.read_back(), fs::path(shots) / "save_damaged_en.png");
    end_run();
}

// A press on Cancel held while the window grows by a pixel (so that the
// centred book moves by half a pixel) still clicks on its release.
TEST_F(LoadInTheProgram, AClickAcrossAHalfPixelMoveActs) {
    ASSERT_TRUE(ui_test::open_offscreen(W, H));
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    ui::App& app = task.app();
    app.game.reset();
    for (int i = 0; i < 120 && ui::display::state().nudges < 2; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);
    const gfx::Rect load = ui::main_menu::oval_rect(1);
    click(task, {load.x + load.w / 2, load.y + load.h / 2});
    for (int i = 0; i < 30 && app.screen.id() != ScreenId::Load; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::Load);
    ASSERT_TRUE(task.frame());
    const auto cancel = drawn(i18n::tr("Cancel"));
    ASSERT_TRUE(cancel);
    mouse(*cancel, std::nullopt);
    ASSERT_TRUE(task.frame());
    mouse(*cancel, true);
    ASSERT_TRUE(task.frame());
    ASSERT_TRUE(task.frame());
    gfx::set_window_size(W + 1, H);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    const auto moved = drawn(i18n::tr("Cancel"));
    ASSERT_TRUE(moved);
    ASSERT_NE(moved->x, cancel->x) << "the button moved";
    mouse(*cancel, false);
    for (int i = 0; i < 5 && app.screen.id() != ScreenId::MainMenu; ++i) ASSERT_TRUE(task.frame());
    EXPECT_EQ(app.screen.id(), ScreenId::MainMenu) << "the click acted";
    end_run();
}

// A game saved while a map event's question or window was open: the load
// queues that dialog again (the question's text, else the event's message),
// and its answer reaches the map events, so nothing holds the map after it.
TEST_F(LoadInTheProgram, AnEventDialogOpenInTheSaveComesBackAndItsAnswerGoesOn) {
    struct Case {
        const char* what;
        std::string question;  // empty: the event shows its message window
        // The texts shown after the load, one dialog at a time, and the key
        // that answers each.
        std::vector<std::pair<std::string, SDL_Keycode>> shown;
    };
    const std::string message = "The road begins.";
    const std::string question = "Will you follow the stranger?";
    const Case cases[] = {
        {"a question", question, {{question, SDLK_y}, {message, SDLK_RETURN}}},
        {"a window", "", {{message, SDLK_RETURN}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto map = world_test::scenario(20, 20);
        map.header.clock_start = 1000;  // the event fires at the start
        for (auto& block : map.header.classes) {
            block.start_x = 6;
            block.start_y = 6;
        }
        ka::kam::Event event;
        event.kind = 1;
        event.title = "Start";
        event.question = c.question;
        event.conditions.confirm_question = c.question.empty() ? 0 : 1;
        event.message = message;
        map.events = {event};
        const auto content =
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
        rules::game::Game game = rules::game::from_scenario(content, map, 0).value();
        const auto bytes = map.to_payload();
        ASSERT_TRUE(bytes);
        testing_support::write_file(dir / "Kovendar" / "Maps_Rus" / "Story.KAm",
                                    std::string(bytes->begin(), bytes->end()));
        rules::game::set_map(game, rules::save::MapRef{"Story", rules::save::fnv1a(*bytes)},
                             std::make_shared<const std::vector<std::uint8_t>>(*bytes));
        // The screens took the first step's events; its dialog is open.
        (void)rules::script::drain_events(game);
        ASSERT_TRUE(game.script);
        ASSERT_EQ((*game.script)->saved.pending.has_value(), !c.question.empty());
        ASSERT_EQ((*game.script)->saved.window.has_value(), c.question.empty());
        ASSERT_TRUE(ui_test::open_offscreen(W, H));
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        start(task);
        ui::App& app = task.app();
        app.game.reset();
        app.continue_checked = true;
        // The install's tables are the built-in ones.
        app.content = content;
        ASSERT_TRUE(task.frame());
        const auto games = rules::save::games_dir();
        ASSERT_TRUE(games);
        const auto path = rules::save::write(*games, false, c.what, game);
        ASSERT_TRUE(path) << rules::save::message(path.error());
        rules::save::finish_pending_writes();

        app.load_request = path->string();
        ASSERT_TRUE(task.frame());
        ASSERT_EQ(app.screen.id(), ScreenId::WorldMap)
            << app.notice.value_or("") << app.load_error.value_or("");
        ASSERT_TRUE(app.game && app.game->script);
        for (const auto& [text, answer] : c.shown) {
            ASSERT_EQ(app.dialogs.size(), 1u) << text;
            EXPECT_EQ(app.dialogs.front().text, text);
            EXPECT_EQ(app.dialogs.front().event, std::optional<std::uint16_t>(1));
            for (int i = 0; i < 120 && !drawn("Start"); ++i) ASSERT_TRUE(task.frame());
            ASSERT_TRUE(drawn("Start")) << "the event's window is on screen";
            tap(task, answer);
            for (int i = 0; i < 10 && !app.dialogs.empty() && app.dialogs.front().text == text; ++i)
                ASSERT_TRUE(task.frame());
        }
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(task.frame());
        EXPECT_TRUE(app.dialogs.empty());
        const auto& saved = (*app.game->script)->saved;
        EXPECT_FALSE(saved.pending) << "the question was answered";
        EXPECT_FALSE(saved.window) << "the window was closed";
        EXPECT_TRUE(app.game->pending.empty());
        EXPECT_TRUE(app.game->held.empty());
        EXPECT_FALSE(app.game->pause);
        end_run();
    }
}

}  // namespace load_program_tests
}  // namespace
