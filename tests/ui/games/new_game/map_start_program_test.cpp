// Starting a listed map from the main menu in the app's real task, in an
// offscreen window, driven by pushed SDL events: a hub map without an
// install plays on the built-in content, a map naming a unit the install
// lacks is refused in a window that stays, and the plain scenario list and
// class screen lead back the way they came.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "../../shell/sdl_events.h"
#include "../../shell/task_fixture.h"
#include "../install_task.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "hub/install.h"
#include "hub/mods/store.h"
#include "hub/source.h"
#include "ka/install/startup.h"
#include "ka/kam.h"
#include "rules/save/folders.h"
#include "rules/save/meta_cache.h"
#include "rules/save/writers.h"
#include "rules/world/world_helpers.h"
#include "runtime/i18n.h"
#include "support/hostile_maps.h"
#include "support/support.h"
#include "ui/core/screen.h"
#include "ui/dialogs/game_bar.h"
#include "ui/games/class_select.h"
#include "ui/games/new_game/state.h"
#include "ui/install/game_import.h"
#include "ui/install/map_import.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

namespace {
namespace map_start_program_tests {

namespace fs = std::filesystem;
using install_task::InstallTask;
using testing_support::EnvVar;
using testing_support::TempDir;
using testing_support::write_file;
using ui::ScreenId;

// The middle of the first text drawn in the last frame that starts with
// `prefix`.
std::optional<gfx::Vec2> drawn_start(std::string_view prefix) {
    for (const auto& d : ui::text_probe::LOG.slot())
        if (d.text.starts_with(prefix)) return gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
    return std::nullopt;
}

bool drawn_part(std::string_view part) {
    for (const auto& d : ui::text_probe::LOG.slot())
        if (d.text.find(part) != std::string::npos) return true;
    return false;
}

// No install of the older game: MORVEK_KA_DIR names a missing folder; the
// mock hub's maps in a folder of the test's own.
class NoInstall : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ui_test::open_offscreen(1280, 800));
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
        ui::new_game::reset_for_tests();
        ui::screens::HERO_NAME.slot().clear();
        ui::text_probe::detail::FORCE_ON.slot() = true;
        rules::save::clear_install();
        rules::save::forget_claims();
        settings("en");
    }
    void TearDown() override {
        task.reset();
        rules::save::finish_pending_writes();
        rules::save::clear_install();
        rules::save::forget_claims();
        ui::map_import::MODAL.slot().reset();
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
        ui::new_game::reset_for_tests();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        gfx::close_window();
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
    }
    void settings(std::string_view lang) {
        write_file(dir / "saves" / "settings.json",
                   std::string(R"({"language":")") + std::string(lang) + "\"}");
        write_file(dir / "saves" / "audio.json", "{}");
        ui::language::reset_for_tests();
    }
    ui::App& start() {
        task = std::make_unique<ui::Task>(host, std::vector<std::string>{"morvek"},
                                          ui_test::quiet_hooks());
        task->startup();
        EXPECT_TRUE(task->frame());
        EXPECT_FALSE(task->app().install_present());
        EXPECT_EQ(task->app().screen.id(), ScreenId::MainMenu);
        return task->app();
    }
    // From the main menu's "New game" to the plain list.
    void to_the_list() {
        // The menu comes back within a frame or two of leaving a screen.
        std::optional<gfx::Vec2> new_game;
        for (int i = 0; i < 3 && !new_game; ++i) {
            new_game = InstallTask::drawn(i18n::tr("New game"));
            if (!new_game) {
                ASSERT_TRUE(task->frame());
            }
        }
        ASSERT_TRUE(new_game);
        InstallTask::click(*task, *new_game);
        ASSERT_EQ(task->app().screen.id(), ScreenId::ScenarioSelect);
        ASSERT_TRUE(task->frame());
    }

    TempDir dir;
    EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    EnvVar ka{"MORVEK_KA_DIR", (dir / "none").string()};
    EnvVar config{"MORVEK_CONFIG_DIR", (dir / "config").string()};
    EnvVar xdg{"XDG_CONFIG_HOME", (dir / "xdg").string()};
    EnvVar source{"MORVEK_HUB", "mock"};
    EnvVar hub_folder{"MORVEK_HUB_DIR", (dir / "hub").string()};
    ui::GfxHost host;
    std::unique_ptr<ui::Task> task;
};

TEST_F(NoInstall, AHubMapStartsOnTheBuiltInContent) {
    const hub::Hub hub{dir / "hub", {hub::Source::Mock{}}};
    const auto catalog = hub.catalog();
    ASSERT_TRUE(catalog) << catalog.error();
    ASSERT_TRUE(hub.install(*catalog, "ford-outpost", false));

    ui::App& app = start();
    to_the_list();
    const auto card = drawn_start("The Outpost at the Ford");
    ASSERT_TRUE(card) << "the hub's map is listed";
    InstallTask::click(*task, *card);
    ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect);
    ASSERT_TRUE(task->frame());
    ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect) << "the class choice stays";
    EXPECT_FALSE(ui::map_import::MODAL.slot());
    const auto knight = InstallTask::drawn("Knight");
    ASSERT_TRUE(knight);
    InstallTask::click(*task, *knight);
    ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
    ASSERT_TRUE(app.game);
    const auto* origin = std::get_if<rules::save::MapRef>(&*app.game->origin);
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->file, "Hub_Ford");
    EXPECT_EQ(app.game->campaign, std::optional<std::string>("Hub_Ford"));
}

// Hub maps of a few kilobytes that would unpack to gigabytes are each left
// out of the list, named in the log; the list keeps the good one and the demo.
// The game runs in a child whose address space is limited to 4 GiB, where
// reading the three whole brought it down.
TEST_F(NoInstall, MapsPastTheirBoundsAreLeftOutOfTheList) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const hub::Hub hub{dir / "hub", {hub::Source::Mock{}}};
    const auto catalog = hub.catalog();
    ASSERT_TRUE(catalog) << catalog.error();
    ASSERT_TRUE(hub.install(*catalog, "ford-outpost", false));
    const auto put = [&](const char* name, const hostile_maps::Bytes& bytes) {
        write_file(dir / "hub/maps" / name, std::string(bytes.begin(), bytes.end()));
    };
    put("Raw.KAm", hostile_maps::raw_picture_map());
    put("Coded.KAm", hostile_maps::coded_picture_map(0));
    put("Bomb.KAm", hostile_maps::bomb_map());

    // What went wrong, on the standard error stream; the exit code says whether anything did.
    const auto run = [&] {
        const rlim_t four_gib = rlim_t{4} << 30;
        const rlimit limit{four_gib, four_gib};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
        ::testing::internal::CaptureStderr();
        ui::App& app = start();
        to_the_list();
        const std::string log = ::testing::internal::GetCapturedStderr();
        std::string wrong;
        if (app.screen.id() != ScreenId::ScenarioSelect) wrong += "not on the list\n";
        if (app.scenarios.size() != 1 || app.scenarios[0].name != "Hub_Ford")
            wrong += "the list is not the good map alone\n";
        if (!drawn_start("The Outpost at the Ford")) wrong += "the good map is not drawn\n";
        if (!drawn_start(i18n::tr("Built-in demo: the bandit kingdom")))
            wrong += "the demo is not drawn\n";
        for (const char* line :
             {"Raw: the picture is larger than 4096 × 4096",
              "Coded: the picture is larger than 4096 × 4096", "Bomb: bzip2: payload too large"})
            if (log.find(line) == std::string::npos)
                wrong += std::string("not logged: ") + line + "\n";
        std::fputs((wrong + log).c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(wrong.empty() ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// With the fixture install and its window art, hub maps of the test's own.
class PicturedHubMaps : public InstallTask {
  protected:
    EnvVar source{"MORVEK_HUB", "mock"};
    EnvVar hub_folder{"MORVEK_HUB_DIR", (dir / "hub").string()};
};

// Seventy hub maps of under a kilobyte, each with a 4096 × 4096 picture of
// 64 MiB once read: in a child whose address space is limited to 4 GiB every
// one is listed, for a listed map keeps no picture, and the picked map's card
// reads its picture from the file and shows it.
TEST_F(PicturedHubMaps, MapsAtThePictureBoundAreAllListedAndThePickedOneShowsIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr std::size_t MAPS = 70;
    const auto bytes = hostile_maps::opaque_largest_picture_map();
    for (std::size_t i = 0; i < MAPS; ++i)
        write_file(dir / "hub/maps" / ("Pictured" + std::to_string(i) + ".KAm"),
                   std::string(bytes.begin(), bytes.end()));

    // What went wrong, on the standard error stream; the exit code says whether anything did.
    const auto run = [&] {
        const rlim_t four_gib = rlim_t{4} << 30;
        const rlimit limit{four_gib, four_gib};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
        ::testing::internal::CaptureStderr();
        // The maps are Russian: the list shows every language.
        ui::language::update([](ui::language::Settings& s) {
            s.scenario_lang = 0;
            return true;
        });
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        task.startup();
        ui::App& app = task.app();
        std::string wrong;
        const auto done = [&] {
            const std::string log = ::testing::internal::GetCapturedStderr();
            std::fputs((wrong + log).c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(wrong.empty() ? 0 : 1);
        };
        if (!app.install_present() || !task.frame()) wrong += "no install\n";
        // New game, No to the tutorial.
        const gfx::Rect oval = ui::main_menu::oval_rect(0);
        click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
        tap(task, SDLK_n);
        if (app.screen.id() != ScreenId::ScenarioSelect) wrong += "not on the list\n";
        std::size_t listed = 0;
        const ui::ScenarioEntry* pictured = nullptr;
        for (const auto& e : app.scenarios) {
            if (!e.path.filename().string().starts_with("Pictured")) continue;
            ++listed;
            pictured = &e;
        }
        if (listed != MAPS) wrong += std::to_string(listed) + " of the maps listed\n";
        if (!pictured) done();
        const auto row = drawn(pictured->scenario->title);
        if (!row) {
            wrong += "no row drawn\n";
            done();
        }
        click(task, *row);
        // The picture is (0, 135, 0) throughout; the terrain preview has no such colour.
        const gfx::Image shot = gfx::read_screen();
        std::size_t green = 0;
        for (std::size_t i = 0; i + 3 < shot.bytes.size(); i += 4)
            green += shot.bytes[i] == 0 && shot.bytes[i + 1] == 135 && shot.bytes[i + 2] == 0;
        if (green < 20000) wrong += std::to_string(green) + " pixels of the picture\n";
        done();
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// A hub map whose picture declares a size within the bound but whose
// pixels' packing is damaged is listed, for the list unpacks no picture; the
// picked map's card finds the damage when it reads the picture, and shows
// the map without it.
TEST_F(PicturedHubMaps, AMapWhosePictureIsDamagedIsListedAndItsCardShowsNoPicture) {
    const auto bytes = hostile_maps::opaque_largest_picture_map(true);
    write_file(dir / "hub/maps" / "Damaged.KAm", std::string(bytes.begin(), bytes.end()));
    // The map is Russian: the list shows every language.
    ui::language::update([](ui::language::Settings& s) {
        s.scenario_lang = 0;
        return true;
    });
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::App& app = task.app();
    ASSERT_TRUE(app.install_present());
    ASSERT_TRUE(task.frame());
    // New game, No to the tutorial.
    const gfx::Rect oval = ui::main_menu::oval_rect(0);
    click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
    tap(task, SDLK_n);
    ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
    const ui::ScenarioEntry* damaged = nullptr;
    for (const auto& e : app.scenarios)
        if (e.path.filename() == "Damaged.KAm") damaged = &e;
    ASSERT_TRUE(damaged) << "the map is listed";
    const auto row = drawn(damaged->scenario->title);
    ASSERT_TRUE(row);
    click(task, *row);
    // An undamaged picture is (0, 135, 0) throughout; the terrain preview has no such colour.
    const gfx::Image shot = gfx::read_screen();
    std::size_t green = 0;
    for (std::size_t i = 0; i + 3 < shot.bytes.size(); i += 4)
        green += shot.bytes[i] == 0 && shot.bytes[i + 1] == 135 && shot.bytes[i + 2] == 0;
    EXPECT_EQ(green, 0u);
}

// Hub maps with a picture too large for the list to read past, and maybe
// damage after its start: the list keeps each, and the class screen reads the
// whole file once for the game. A damaged one draws its refusal over the list
// in the player's language and starts nothing; a sound one starts, and its
// quick save loads back on the same map.
TEST_F(PicturedHubMaps, AMapDamagedPastItsPictureIsRefusedAtItsStart) {
    // A map the fixture install plays, with a raw 160 × 160 picture of 75 KiB,
    // in the older game's packed container, which the list reads only up to
    // the picture's start; `cut` drops its last 2000 bytes.
    const auto made = [](std::string title, bool cut) {
        auto map = world_test::scenario(20, 20);
        map.title = std::move(title);
        for (auto& block : map.header.classes) block.start_x = block.start_y = 6;
        map.picture = hostile_maps::lit_head(160, 160, hostile_maps::RAW);
        map.picture->resize(map.picture->size() + 160 * 160 * 3, 0x40);
        auto payload = map.to_payload().value_or(hostile_maps::Bytes{});
        if (cut) payload.resize(payload.size() - 2000);
        return hostile_maps::container_of(hostile_maps::stream_of(payload),
                                          static_cast<std::uint32_t>(payload.size()));
    };
    std::string long_title;
    while (long_title.size() < 400) long_title += "The Ford Beyond the Painted Hills ";
    const hostile_maps::Bytes cut = made("The Painted Ford", true);
    const struct {
        const char* what;
        hostile_maps::Bytes bytes;
        bool refused;
        std::string_view lang;
        bool quick = false;  // its keys pressed and released within a frame
    } cases[] = {
        {"cut inside its picture", cut, true, "en"},
        {"cut inside its picture", cut, true, "ru", true},
        {"cut, with a very long title", made(long_title, true), true, "en"},
        {"a packing error in the picture", hostile_maps::opaque_largest_picture_map(true), true,
         "en"},
        {"no damage", made("The Painted Ford", false), false, "en"},
    };
    const auto press = [&](ui::Task& task, SDL_Keycode code, bool quick) {
        if (!quick) return tap(task, code);
        sdl_events::key(code, true);
        sdl_events::key(code, false);
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", " << c.lang);
        fs::remove_all(dir / "hub/maps");
        write_file(dir / "hub/maps/Pictured.KAm", std::string(c.bytes.begin(), c.bytes.end()));
        write_file(dir / "saves" / "settings.json",
                   std::string(R"({"language":")") + std::string(c.lang) + "\"}");
        ui::language::reset_for_tests();
        ui::new_game::reset_for_tests();
        // The map is Russian: the list shows every language.
        ui::language::update([](ui::language::Settings& s) {
            s.scenario_lang = 0;
            return true;
        });
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        task.startup();
        ui::App& app = task.app();
        ASSERT_TRUE(app.install_present());
        ASSERT_TRUE(task.frame());
        // New game, No to the tutorial, the map clicked twice.
        const gfx::Rect oval = ui::main_menu::oval_rect(0);
        click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
        tap(task, SDLK_n);
        ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
        const ui::ScenarioEntry* listed = nullptr;
        for (const auto& e : app.scenarios)
            if (e.path.filename() == "Pictured.KAm") listed = &e;
        ASSERT_TRUE(listed && listed->scenario) << "the map is listed";
        const std::string title = listed->scenario->title;
        // A long title's row draws as much of it as fits.
        const auto row = drawn_start(title.substr(0, 16));
        ASSERT_TRUE(row);
        click(task, *row);
        click(task, *row);
        if (c.refused) {
            ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
            EXPECT_FALSE(app.game);
            const std::string start =
                i18n::fill(i18n::tr("The map «{title}» cannot be started: {e}."),
                           {{"title", title}, {"e", ""}});
            EXPECT_EQ(c.lang == "ru", start.find("cannot") == std::string::npos);
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(task.frame());
                std::string lines;
                for (const auto& d : ui::text_probe::LOG.slot()) lines += d.text + " ";
                // A long title wraps over lines: its sentence's start, and
                // the reason at its end.
                if (title.size() > 100) {
                    EXPECT_NE(lines.find(start.substr(0, 24)), std::string::npos) << lines;
                    EXPECT_NE(lines.find("cannot be"), std::string::npos) << lines;
                    EXPECT_NE(lines.find("truncated"), std::string::npos) << lines;
                    continue;
                }
                EXPECT_NE(lines.find(start.substr(0, start.size() - 3)), std::string::npos)
                    << "frame " << i << ": " << lines;
            }
            // Nothing is drawn past the window's edges, however long the title.
            for (const auto& d : ui::text_probe::LOG.slot()) {
                EXPECT_GE(d.x, 0.0f) << d.text;
                EXPECT_LE(d.x + d.width, 1280.0f) << d.text;
            }
            if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
                (void)gfx::write_png(
                    fs::path(shots) / ("damaged_map_refused_" + std::string(c.lang) +
                                       std::to_string(title.size()) + ".png"),
                    gfx_test::screen_top_left(1280, 800));
            // Keys the window does not name do nothing: no save, no game, the
            // refusal stays; F1's list of keys opens over it and closes again.
            for (const SDL_Keycode code : {SDLK_F5, SDLK_a, SDLK_F1, SDLK_F1}) {
                press(task, code, c.quick);
                EXPECT_TRUE(ui::map_import::MODAL.slot()) << code;
                EXPECT_EQ(app.screen.id(), ScreenId::ScenarioSelect) << code;
                EXPECT_FALSE(app.game);
            }
            EXPECT_FALSE(app.help_open);
            EXPECT_FALSE(drawn_part(
                i18n::fill(i18n::tr("Quick save written ({key} loads it)."), {{"key", "F9"}})));
            press(task, SDLK_ESCAPE, c.quick);
            EXPECT_FALSE(ui::map_import::MODAL.slot());
            EXPECT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
            EXPECT_FALSE(app.game);
        } else {
            ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect);
            tap(task, SDLK_RETURN);
            ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
            ASSERT_TRUE(app.game && app.game->map_bytes);
            EXPECT_EQ(*app.game->map_bytes, c.bytes);
            const auto origin = app.game->origin;
            tap(task, SDLK_F5);
            rules::save::finish_pending_writes();
            app.game->gold = 12345;
            tap(task, SDLK_F9);
            EXPECT_TRUE(drawn(i18n::tr("Quick save loaded."))) << app.load_error.value_or("");
            ASSERT_TRUE(app.game);
            EXPECT_NE(app.game->gold, 12345);
            EXPECT_EQ(app.game->origin, origin);
        }
        i18n::set_lang(i18n::Lang::En);
    }
}

// The hub map's game saved in the Save window, left for the main menu and
// loaded from Load comes back on its map and the built-in content; its quick
// save loads with F9 as well.
TEST_F(NoInstall, AHubMapGameSavedLoadsBack) {
    const hub::Hub hub{dir / "hub", {hub::Source::Mock{}}};
    const auto catalog = hub.catalog();
    ASSERT_TRUE(catalog) << catalog.error();
    ASSERT_TRUE(hub.install(*catalog, "ford-outpost", false));

    for (const std::string lang : {"en", "ru"}) {
        SCOPED_TRACE(lang);
        settings(lang);
        const std::string name = "Ford-" + lang;
        ui::App& app = start();
        to_the_list();
        const auto card = drawn_start("The Outpost at the Ford");
        ASSERT_TRUE(card) << app.screen.label();
        InstallTask::click(*task, *card);
        ASSERT_TRUE(task->frame());
        const auto knight = InstallTask::drawn(lang == "ru" ? "Витязь" : "Knight");
        ASSERT_TRUE(knight) << app.screen.label();
        InstallTask::click(*task, *knight);
        ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
        ASSERT_TRUE(app.game);
        const std::string title = app.game->world.title;
        const auto origin = app.game->origin;
        ASSERT_TRUE(origin && std::holds_alternative<rules::save::MapRef>(*origin));
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(task->frame());

        // The bar's Save (its fourth slot), a name typed and Enter.
        const gfx::Rect save = ui::game_bar::current_layout().slots[3];
        InstallTask::click(*task, {save.x + save.w / 2, save.y + save.h / 2});
        ASSERT_EQ(app.screen.id(), ScreenId::Save);
        SDL_Event typed{};
        typed.type = SDL_TEXTINPUT;
        std::memcpy(typed.text.text, name.data(), name.size());
        sdl_events::push(typed);
        ASSERT_TRUE(task->frame());
        InstallTask::tap(*task, SDLK_RETURN);
        rules::save::finish_pending_writes();
        ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);

        // Escape's menu, To the menu, then Load.
        InstallTask::tap(*task, SDLK_ESCAPE);
        ASSERT_EQ(app.screen.id(), ScreenId::Menu);
        const auto to_menu = InstallTask::drawn(i18n::tr("To the menu"));
        ASSERT_TRUE(to_menu);
        InstallTask::click(*task, *to_menu);
        for (int i = 0; i < 5 && app.screen.id() != ScreenId::MainMenu; ++i)
            ASSERT_TRUE(task->frame());
        ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);
        // Dropped: the game on the map after Load is the loaded one.
        app.game.reset();
        ASSERT_TRUE(task->frame());
        const gfx::Rect load = ui::main_menu::oval_rect(1);
        InstallTask::click(*task, {load.x + load.w / 2, load.y + load.h / 2});
        for (int i = 0; i < 30 && app.screen.id() != ScreenId::Load; ++i)
            ASSERT_TRUE(task->frame());
        ASSERT_EQ(app.screen.id(), ScreenId::Load);
        std::optional<gfx::Vec2> row;
        for (int i = 0; i < 60 && !row; ++i) {
            rules::save::wait_for_meta_readers();
            ASSERT_TRUE(task->frame());
            row = InstallTask::drawn(name);
        }
        ASSERT_TRUE(row) << "the save's row";
        // The first click chooses the row the screen opened with; the second
        // loads it.
        InstallTask::click(*task, *row);
        ASSERT_EQ(app.screen.id(), ScreenId::Load);
        InstallTask::click(*task, *row);
        for (int i = 0; i < 10 && app.screen.id() != ScreenId::WorldMap; ++i)
            ASSERT_TRUE(task->frame());
        ASSERT_EQ(app.screen.id(), ScreenId::WorldMap) << app.load_error.value_or("");
        ASSERT_TRUE(app.game);
        EXPECT_EQ(app.game->origin, origin);
        EXPECT_EQ(app.game->world.title, title);
        ASSERT_TRUE(app.game->map_bytes);
        EXPECT_FALSE(app.content) << "no install's content came in";
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(task->frame());
        EXPECT_EQ(app.screen.id(), ScreenId::WorldMap);
        if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
            (void)gfx::write_png(fs::path(shots) / ("hub_map_loaded_" + name + ".png"),
                                 gfx_test::screen_top_left(1280, 800));

        const auto press = [&](SDL_Keycode code) {
            sdl_events::key(code, true);
            ASSERT_TRUE(task->frame());
            sdl_events::key(code, false);
            ASSERT_TRUE(task->frame());
        };
        press(SDLK_F5);
        EXPECT_EQ(app.notice,
                  std::optional<std::string>(i18n::fill(
                      i18n::tr("Quick save written ({key} loads it)."), {{"key", "F9"}})));
        rules::save::finish_pending_writes();
        app.game->gold = 12345;
        press(SDLK_F9);
        EXPECT_EQ(app.notice, std::optional<std::string>(i18n::tr("Quick save loaded.")));
        EXPECT_EQ(app.screen.id(), ScreenId::WorldMap);
        ASSERT_TRUE(app.game);
        EXPECT_NE(app.game->gold, 12345);
        EXPECT_EQ(app.game->origin, origin);
        task.reset();
        i18n::set_lang(i18n::Lang::En);
    }
}

// A listed map naming a unit the built-in content lacks: the refusal in both
// languages, over the list, until the player closes it.
TEST_F(NoInstall, AMapTheBuiltInContentCannotRunIsRefusedInAWindow) {
    auto map = world_test::scenario(20, 20);
    map.title = "The Lost Ford";
    map.armies.resize(1);
    map.armies[0].troops[0] = {250, 0, 1};
    const auto bytes = map.to_payload();
    ASSERT_TRUE(bytes);
    write_file(dir / "hub" / "maps" / "Lost.KAm", std::string(bytes->begin(), bytes->end()));

    for (const std::string_view lang : {"en", "ru"}) {
        SCOPED_TRACE(lang);
        settings(lang);
        ui::App& app = start();
        to_the_list();
        const auto card = drawn_start("The Lost Ford");
        ASSERT_TRUE(card);
        InstallTask::click(*task, *card);
        ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
        const std::string refusal = i18n::fill(
            i18n::tr("The map «{title}» uses units or items that are not in your game ({ids}). "
                     "It needs a mod, so it cannot be started."),
            {{"title", "The Lost Ford"},
             {"ids", i18n::fill(i18n::tr("units {units}"), {{"units", "250"}})}});
        EXPECT_EQ(lang == "ru", refusal.find("cannot") == std::string::npos);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(task->frame());
            EXPECT_TRUE(drawn_part(refusal.substr(0, 20))) << "frame " << i << ": " << refusal;
        }
        // Escape closes the window only.
        InstallTask::tap(*task, SDLK_ESCAPE);
        EXPECT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
        EXPECT_FALSE(ui::map_import::MODAL.slot());
        EXPECT_FALSE(drawn_part(refusal.substr(0, 20)));
        task.reset();
        i18n::set_lang(i18n::Lang::En);
    }
}

// The plain list's way back: its button, Escape and the Back key, held for
// frames or tapped within one; the class screen's the same to the list.
TEST_F(NoInstall, TheListAndTheClassChoiceLeadBack) {
    ui::App& app = start();
    to_the_list();
    const auto back = InstallTask::drawn("Back");
    ASSERT_TRUE(back);
    InstallTask::click(*task, *back);
    EXPECT_EQ(app.screen.id(), ScreenId::MainMenu);

    for (const SDL_Keycode code : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        for (const bool quick : {false, true}) {
            SCOPED_TRACE(testing::Message() << code << (quick ? " tapped" : " held"));
            const auto leave = [&] {
                if (quick) {
                    sdl_events::key(code, true);
                    sdl_events::key(code, false);
                    ASSERT_TRUE(task->frame());
                    ASSERT_TRUE(task->frame());
                } else {
                    InstallTask::tap(*task, code);
                }
            };
            ASSERT_TRUE(task->frame());
            to_the_list();
            leave();
            EXPECT_EQ(app.screen.id(), ScreenId::MainMenu);

            to_the_list();
            const auto demo = InstallTask::drawn("Built-in demo: the bandit kingdom");
            ASSERT_TRUE(demo);
            InstallTask::click(*task, *demo);
            ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect);
            leave();
            EXPECT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
            EXPECT_FALSE(app.game);
            ASSERT_TRUE(task->frame());
            ASSERT_TRUE(InstallTask::drawn("Back"));
            InstallTask::click(*task, *InstallTask::drawn("Back"));
            ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);
        }
    }
}

// With the fixture install of three units: a map naming unit 8, which the
// install has not, shows its refusal the next frame and keeps it, in both
// languages. Without a mod in use the map needs one; with the mock hub's
// "varnel-mock" in use, the mod's files may be missing.
class WithInstall : public InstallTask, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        set_up(test_install::with_tutorial());
        auto map = world_test::scenario(20, 20);
        map.title = "The Broken Ford";
        for (auto& block : map.header.classes) block.start_x = block.start_y = 6;
        map.armies.resize(1);
        map.armies[0].troops[0] = {8, 0, 1};
        const auto bytes = map.to_payload();
        ASSERT_TRUE(bytes);
        write_file(dir / "Kovendar" / "Maps_Rus" / "Broken.KAm",
                   std::string(bytes->begin(), bytes->end()));
        if (!GetParam()) return;
        const hub::Hub hub{dir / "hub", {hub::Source::Mock{}}};
        const auto catalog = hub.catalog();
        ASSERT_TRUE(catalog) << catalog.error();
        ASSERT_TRUE(hub.install(*catalog, "varnel-mock", false));
        ASSERT_TRUE(hub::mods::write_active(dir / "hub", "varnel-mock"));
    }
    void TearDown() override {
        ui::map_import::MODAL.slot().reset();
        InstallTask::TearDown();
        ka::install::set_mod_store(std::make_shared<const ka::install::ModStore>());
    }
    EnvVar source{"MORVEK_HUB", "mock"};
    EnvVar hub_folder{"MORVEK_HUB_DIR", (dir / "hub").string()};
};

TEST_P(WithInstall, AMapNeedingWhatTheInstallLacksIsRefusedInAWindow) {
    const bool modded = GetParam();
    for (const std::string_view lang : {"en", "ru"}) {
        SCOPED_TRACE(lang);
        write_file(dir / "saves" / "settings.json",
                   std::string(R"({"language":")") + std::string(lang) + "\"}");
        ui::language::reset_for_tests();
        ui::new_game::reset_for_tests();
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
        task.startup();
        ui::App& app = task.app();
        ASSERT_TRUE(app.install_present());
        ASSERT_EQ(app.active_mod, modded ? std::optional<std::string>("varnel-mock")
                                         : std::optional<std::string>());
        ASSERT_TRUE(task.frame());
        ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);
        // New game, No to the tutorial, the map clicked twice.
        const gfx::Rect oval = ui::main_menu::oval_rect(0);
        click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
        ASSERT_EQ(app.screen.id(), ScreenId::TutorialOffer);
        tap(task, SDLK_n);
        ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
        ASSERT_TRUE(task.frame());
        if (modded) {
            // The install's maps are the base game's, listed apart.
            const auto base = drawn(i18n::tr("Base game maps"));
            ASSERT_TRUE(base);
            click(task, *base);
        }
        const auto row = drawn("The Broken Ford");
        ASSERT_TRUE(row) << "the map is listed";
        click(task, *row);
        click(task, *row);
        ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
        EXPECT_FALSE(app.game);
        const std::string ids = i18n::fill(i18n::tr("units {units}"), {{"units", "8"}});
        const std::string refusal =
            modded ? i18n::fill(i18n::tr("This map needs units or items the install does not "
                                         "have ({ids}): a mod's files may be damaged or missing."),
                                {{"ids", ids}})
                   : i18n::fill(i18n::tr("The map «{title}» uses units or items that are not in "
                                         "your game ({ids}). It needs a mod, so it cannot be "
                                         "started."),
                                {{"title", "The Broken Ford"}, {"ids", ids}});
        EXPECT_EQ(lang == "ru", refusal.find(modded ? "install" : "cannot") == std::string::npos);
        ASSERT_TRUE(ui::map_import::MODAL.slot());
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(task.frame());
            // The sentence is wrapped into the window's lines: its words in
            // the order drawn.
            std::string lines;
            for (const auto& d : ui::text_probe::LOG.slot()) lines += d.text + " ";
            EXPECT_NE(lines.find(refusal), std::string::npos) << "frame " << i << ": " << lines;
            EXPECT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
        }
        tap(task, SDLK_ESCAPE);
        EXPECT_FALSE(ui::map_import::MODAL.slot());
        EXPECT_EQ(app.screen.id(), ScreenId::ScenarioSelect) << "Escape closes the window only";
        i18n::set_lang(i18n::Lang::En);
    }
}

INSTANTIATE_TEST_SUITE_P(Mods, WithInstall, ::testing::Bool(), [](const auto& run) {
    return std::string(run.param ? "AModInUse" : "NoMod");
});

}  // namespace map_start_program_tests
}  // namespace
