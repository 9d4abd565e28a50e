// The missing-mod box in the app's real task, in an offscreen window over
// the fixture install: a save made with the mock hub's "varnel-mock" (here
// carrying a units table with a fourth unit) is opened from the main menu's
// Load; with the mod installed the box starts the game with it, and with the
// mod only in the catalogue a local HTTPS server serves, the box asks, in a
// German locale, to download it first. Also the reviewed pictures of the
// staged box's four offers.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../../gfx/gl_fixture.h"
#include "../shell/staged_run.h"
#include "hub/catalog.h"
#include "hub/installed.h"
#include "hub/mock.h"
#include "hub/mods/store.h"
#include "hub/source.h"
#include "ka/install.h"
#include "ka/kam.h"
#include "record/record.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/format.h"
#include "rules/save/meta_cache.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/https_server.h"
#include "support/support.h"
#include "ui/games/install_task.h"
#include "ui/games/scenarios.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"

namespace {
namespace lacking_program_tests {

namespace fs = std::filesystem;
using testing_support::EnvVar;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using ui::ScreenId;

constexpr const char* SAVE = "Varnel march";
// The download's whole size: the mod's "mod.json", units table and notes.
constexpr std::uint64_t MOD_BYTES = 1'234'567;

// The fixture's tables with the unit the mod adds.
test_install::Install modded() {
    test_install::Install in = test_install::with_tutorial();
    in.units.push_back("Страж Варнеля");
    return in;
}

// The mock hub in `folder`, "varnel-mock" carrying the modded units table
// and a notes file that brings its files to MOD_BYTES.
void mock_with_units(const fs::path& folder, const fs::path& modded_dir) {
    ASSERT_TRUE(hub::mock::build(folder));
    auto catalog = record::from_text<hub::Catalog>(read_file(folder / "index.json"));
    ASSERT_TRUE(catalog);
    hub::Entry* mod = nullptr;
    for (auto& e : catalog->entries)
        if (e.id == "varnel-mock") mod = &e;
    ASSERT_TRUE(mod);
    hub::mock::Out out(folder);
    const std::string units = read_file(modded_dir / "Rus_Units.ini");
    auto table = out.file("mods/varnel-mock/Rus_Units.ini", "Rus_Units.ini", std::nullopt,
                          {reinterpret_cast<const std::uint8_t*>(units.data()), units.size()});
    ASSERT_TRUE(table) << table.error();
    mod->files.push_back(*table);
    std::uint64_t so_far = 0;
    for (const auto& f : mod->files) so_far += f.size;
    const std::vector<std::uint8_t> notes(MOD_BYTES - so_far, 'n');
    auto padding = out.file("mods/varnel-mock/Notes.txt", "Notes.txt", std::nullopt, notes);
    ASSERT_TRUE(padding) << padding.error();
    mod->files.push_back(*padding);
    write_file(folder / "index.json", record::to_text(*catalog, {.pretty = true}));
}

// A save of a game on "The Valley" whose squad holds the mod's unit, made
// while the mod was played.
void write_save(const fs::path& modded_dir) {
    auto install = ka::install::KaInstall::load(modded_dir);
    ASSERT_TRUE(install);
    const auto content = ui::ka_content_of(&*install, std::nullopt, std::nullopt);
    ASSERT_TRUE(content);
    const std::string map = read_file(modded_dir / "Maps_Rus" / "Valley.KAm");
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(map.begin(), map.end());
    const auto scenario = ka::kam::Scenario::from_file_bytes(*bytes);
    ASSERT_TRUE(scenario);
    rules::game::Game game = rules::game::from_scenario(content, *scenario, 0).value();
    rules::game::set_map(game, rules::save::MapRef{"Valley", rules::save::fnv1a(map)}, bytes);
    auto guard = game.squad.front();
    guard.def = rules::content::UnitId{4};
    game.squad.push_back(guard);
    rules::save::set_played_mod(rules::save::SaveMod{"varnel-mock", "9.0"});
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    const auto written = rules::save::write(*games, false, SAVE, game);
    rules::save::set_played_mod(std::nullopt);
    ASSERT_TRUE(written);
}

class LackingInTheProgram : public install_task::InstallTask {
  public:
    void SetUp() override {
        InstallTask::SetUp();
        ASSERT_TRUE(server.up());
        test_install::write(modded_dir, modded());
        mock_with_units(server.root(), modded_dir);
        write_save(modded_dir);
    }
    void TearDown() override {
        InstallTask::TearDown();
        rules::save::set_played_mod(std::nullopt);
    }
    static gfx::Vec2 oval(std::uint32_t i) {
        const gfx::Rect r = ui::main_menu::oval_rect(i);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    // Frames (with pauses for the workers) until `done`.
    static void frames_until(ui::Task& task, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < end) {
            ASSERT_TRUE(task.frame());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(done());
    }
    // From the main menu to the box of the save that lacks the mod's unit.
    void open_the_save(ui::Task& task) {
        ui::App& app = task.app();
        ASSERT_TRUE(app.install_present());
        ASSERT_TRUE(task.frame());
        ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);
        click(task, oval(1));
        ASSERT_EQ(app.screen.id(), ScreenId::Load);
        std::optional<gfx::Vec2> row;
        frames_until(task, [&] {
            rules::save::wait_for_meta_readers();
            row = drawn(SAVE);
            return row.has_value();
        });
        // The first row is shown selected: a click chooses it, a second
        // loads it.
        click(task, *row);
        ASSERT_EQ(app.screen.id(), ScreenId::Load);
        ASSERT_FALSE(app.load_error);
        click(task, *row);
        frames_until(task, [&] { return app.lacking.offer && !app.lacking.busy; });
        // The frame that draws the box.
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(app.load_error);
        EXPECT_EQ(app.screen.id(), ScreenId::Load);
    }
    // The game loaded with the mod: its unit is in the squad.
    static void loaded_with_the_mod(ui::App& app) {
        ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
        EXPECT_EQ(app.active_mod, "varnel-mock");
        ASSERT_TRUE(app.game);
        EXPECT_EQ(app.game->squad.back().def, rules::content::UnitId{4});
        EXPECT_FALSE(app.lacking_state);
        EXPECT_FALSE(app.load_error);
    }

    test_https::Server server;
    fs::path modded_dir = dir / "modded";
    fs::path hub_dir = dir / "hub";
    EnvVar folder{"MORVEK_HUB_DIR", hub_dir.string()};
};

TEST_F(LackingInTheProgram, AnInstalledModStartsTheSave) {
    EnvVar source{"MORVEK_HUB", "mock"};
    {
        const hub::Hub from{hub_dir, {hub::Source::Folder{server.root()}}, {}, {}};
        const auto catalog = from.catalog();
        ASSERT_TRUE(catalog) << catalog.error();
        ASSERT_TRUE(from.install(*catalog, "varnel-mock", false));
    }
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::App& app = task.app();
    open_the_save(task);
    EXPECT_FALSE(app.active_mod);
    const auto start = drawn("Start with the mod");
    ASSERT_TRUE(start);
    EXPECT_TRUE(app.lacking.action_ready);
    EXPECT_FALSE(app.lacking.question);
    click(task, *start);
    frames_until(task, [&] { return app.screen.id() == ScreenId::WorldMap; });
    loaded_with_the_mod(app);
}

TEST_F(LackingInTheProgram, AModInTheCatalogueIsDownloadedFirst) {
    // A German locale writes decimal commas where the C library formats.
    const fs::path locales = dir / "locales";
    fs::create_directories(locales);
    (void)std::system(
        ("localedef -i de_DE -f UTF-8 " + (locales / "de_DE.UTF-8").string() + " >/dev/null 2>&1")
            .c_str());
    ASSERT_TRUE(fs::exists(locales / "de_DE.UTF-8"));
    EnvVar locpath{"LOCPATH", locales.string()};
    EnvVar all{"LC_ALL", "de_DE.UTF-8"};
    // The process's locale is put back however the test ends.
    struct LocaleBack {
        std::string was = std::setlocale(LC_ALL, nullptr);
        ~LocaleBack() { std::setlocale(LC_ALL, was.c_str()); }
    } locale_back;
    ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8"));
    char comma[16];
    std::snprintf(comma, sizeof comma, "%.1f", 1.25);
    EXPECT_STREQ(comma, "1,2");

    EnvVar source{"MORVEK_HUB", server.url("")};
    ASSERT_TRUE((hub::Hub{hub_dir, hub::Source::from_env(), {}, {}}.fetch_catalog()));
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::App& app = task.app();
    open_the_save(task);
    const auto start = drawn("Download and start");
    ASSERT_TRUE(start);
    click(task, *start);
    // The box's click is taken at the start of the next frame.
    ASSERT_TRUE(task.frame());
    EXPECT_EQ(app.lacking.question, "Download «Varnel (mock)» (1.2 MB) and load the save with it?");
    // No closes the question only; Yes downloads.
    auto no = drawn("No");
    ASSERT_TRUE(no);
    click(task, *no);
    ASSERT_TRUE(task.frame());
    EXPECT_FALSE(app.lacking.question);
    EXPECT_TRUE(drawn("Download and start"));
    click(task, *start);
    ASSERT_TRUE(task.frame());
    const auto yes = drawn("Yes");
    ASSERT_TRUE(yes);
    click(task, *yes);
    ASSERT_TRUE(task.frame());
    EXPECT_TRUE(app.lacking_state && app.lacking_state->download);
    EXPECT_TRUE(drawn("Downloading the mod…"));
    frames_until(task, [&] { return app.screen.id() == ScreenId::WorldMap; });
    loaded_with_the_mod(app);
    EXPECT_TRUE(hub::read_installed(hub_dir).has("varnel-mock"));
}

TEST(LackingStaged, ReviewedPicturesOfTheFourOffers) {
    TempDir dir;
    struct Case {
        std::string offer;
        std::string language;
    };
    for (const Case& c :
         {Case{"installed", "en"}, Case{"installed-long", "en"}, Case{"downloadable", "en"},
          Case{"confirm", "en"}, Case{"downloadable", "ru"}, Case{"confirm", "ru"}}) {
        const std::string name = "load_lacking_" + c.offer + (c.language == "ru" ? "_ru" : "");
        SCOPED_TRACE(name);
        write_file(dir / "saves" / "settings.json", R"({"language":")" + c.language + R"("})");
        const gfx::Image shot = staged_run::picture(
            dir, name, {{"MORVEK_SIZE", "1280x800"}, {"MORVEK_SCENE", "load-lacking:" + c.offer}});
        if (shot.width == 0) continue;
        gfx_test::same_as_reviewed(shot, "ui/games/load/" + name + ".png");
    }
}

}  // namespace lacking_program_tests
}  // namespace
