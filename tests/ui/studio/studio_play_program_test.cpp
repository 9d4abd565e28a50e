// Playing a package from the studio (F5) in the app's real task over the
// fixture install: the example package opened, checked and compiled, its map
// started on the world map under the package's origin with its story
// running; a package that does not check is reported in the studio's Output and nothing starts.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "../games/install_task.h"
#include "../shell/task_fixture.h"
#include "gfx/gfx.h"
#include "ka/install.h"
#include "ka/kam.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/format.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "studio/newpkg.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/core/screen.h"
#include "ui/games/scenarios.h"
#include "ui/games/test_install.h"
#include "ui/session/app_load.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"

namespace {
namespace studio_play_program_tests {

namespace fs = std::filesystem;
using ui::ScreenId;

class StudioPlay : public install_task::InstallTask {
  public:
    // The fixture install with the militiaman (unit 4) the example's guards
    // and raiders are; the clock steps a sixtieth a frame.
    void SetUp() override {
        shot_ = ui::clock::SHOT.load();
        step_ = ui::clock::STEP.load();
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60);
        auto install = test_install::with_tutorial();
        install.units.push_back("Ополченец");
        set_up(install);
    }
    void TearDown() override {
        InstallTask::TearDown();
        ui::clock::SHOT.store(shot_);
        ui::clock::STEP.store(step_);
        ui::clock::FRAMES.store(0);
    }
    ui::TaskHooks hooks() { return ui_test::quiet_hooks(); }
    static ui::studio::StudioScreen& screen(ui::Task& task) {
        return *task.app().studio_state.screen;
    }
    // The studio open on `folder` with its builds in, then F5.
    static void play(ui::Task& task, const fs::path& folder) {
        ASSERT_TRUE(task.app().open_studio(folder.string()));
        ui::studio::StudioScreen& s = screen(task);
        for (int i = 0; i < 400; ++i) {
            ASSERT_TRUE(task.frame());
            if (s.map.shown() && !s.build_wanted && s.slow_gen == s.requested_gen) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(s.map.shown());
        tap(task, SDLK_F5);
    }
    // Frames until the studio's map is shown and its build and check are in,
    // then three more.
    static void settle(ui::Task& task, ui::studio::StudioScreen& s) {
        for (int i = 0; i < 400; ++i) {
            ASSERT_TRUE(task.frame());
            if (s.map.shown() && !s.build_wanted && !s.check_wanted &&
                s.slow_gen == s.requested_gen)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    }
    // Quick load, and the game as `saved` held it (gold 1234) under the
    // package's origin. The load draws its own seeds, so the state hash is
    // not the saved game's; what the save holds is.
    static void quick_load_expecting(ui::App& app, const rules::game::Game& saved) {
        ui::quick_load(app.context());
        ASSERT_TRUE(app.game);
        EXPECT_EQ(app.notice, "Quick save loaded.") << app.notice.value_or("");
        EXPECT_EQ(app.game->gold, 1234);
        EXPECT_EQ(app.game->origin, saved.origin);
        EXPECT_TRUE(app.game->story);
        EXPECT_EQ(app.game->pos, saved.pos);
        EXPECT_EQ(app.game->clock.minutes, saved.clock.minutes);
        EXPECT_EQ(app.game->world.locations.size(), saved.world.locations.size());
        EXPECT_EQ(app.game->chronicle, saved.chronicle);
    }
    bool shot_ = false;
    double step_ = 1.0 / 60;
    static fs::path example() {
        return testing_support::source_dir() / "examples/packs/hello-story";
    }
};

TEST_F(StudioPlay, TheExamplePackageStartsUnderItsOrigin) {
    for (const i18n::Lang lang : {i18n::Lang::En, i18n::Lang::Ru}) {
        SCOPED_TRACE(lang == i18n::Lang::Ru ? "ru" : "en");
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, hooks());
        task.startup();
        ui::App& app = task.app();
        ASSERT_TRUE(app.install_present());
        i18n::set_lang(lang);
        play(task, example());
        ASSERT_EQ(app.screen.id(), ScreenId::WorldMap) << screen(task).log.back();
        ASSERT_TRUE(app.game);
        EXPECT_EQ(app.studio_play, example().string());
        const auto* origin = std::get_if<rules::save::PackRef>(&*app.game->origin);
        ASSERT_TRUE(origin);
        EXPECT_EQ(origin->id, "hello-story");
        EXPECT_EQ(origin->version, "0.1.0");
        EXPECT_EQ(origin->map, "meadow");
        EXPECT_EQ(origin->path, example().string());
        EXPECT_TRUE(app.game->story);

        // The story's start has paid its purse by the first frames of the map.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
        EXPECT_EQ(app.game->gold, 600);
        EXPECT_TRUE(
            drawn(i18n::tr("Playing from Morvek Studio: Esc > Main menu returns to the studio.")));

        i18n::set_lang(i18n::Lang::En);
    }
}

// A story's dialog shows on the map, and the victory its trigger wins waits
// for it: the won game's summary comes once the dialog is closed, and its
// way on leads back to the studio.
TEST_F(StudioPlay, AStorysDialogShowsAndItsVictoryEndsThePlay) {
    const fs::path copy = dir / "won";
    fs::copy(example(), copy, fs::copy_options::recursive);
    testing_support::write_file(copy / "triggers" / "story.toml",
                                "[[trigger]]\nid = \"intro\"\nwhen = { event = \"game_start\" }\n"
                                "then = [{ dialog = \"welcome\" }, { victory = true }]\n");
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ui::App& app = task.app();
    play(task, copy);
    ASSERT_EQ(app.screen.id(), ScreenId::WorldMap) << screen(task).log.back();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs.front().title, "Welcome");
    EXPECT_EQ(app.screen.id(), ScreenId::WorldMap);
    tap(task, SDLK_RETURN);
    for (int i = 0; i < 30 && app.screen.id() == ScreenId::WorldMap; ++i) ASSERT_TRUE(task.frame());
    EXPECT_EQ(app.screen.id(), ScreenId::Summary);
}

// A save of the package's game loads back while the studio has the package:
// played (F5), quick-saved, played on and the save loaded: the saved game,
// under the package's origin.
TEST_F(StudioPlay, APackageGamesSaveLoadsBack) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ui::App& app = task.app();
    play(task, example());
    ASSERT_EQ(app.screen.id(), ScreenId::WorldMap) << screen(task).log.back();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    app.game->gold = 1234;
    ui::quick_save(app.context());
    const rules::game::Game saved = *app.game;

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    app.game->gold = 1;
    quick_load_expecting(app, saved);
}

// The save outlives the play: Esc > To the menu leaves for the studio, F5
// plays the package again and the save loads back with what it held.
TEST_F(StudioPlay, APackageGamesSaveLoadsBackInTheNextPlay) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ui::App& app = task.app();
    play(task, example());
    ASSERT_EQ(app.screen.id(), ScreenId::WorldMap) << screen(task).log.back();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    app.game->gold = 1234;
    ui::quick_save(app.context());
    const rules::game::Game saved = *app.game;

    // The story's welcome first, as a player answers it.
    for (int i = 0; i < 60 && app.dialogs.empty(); ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.dialogs.size(), 1u);
    tap(task, SDLK_RETURN);
    for (int i = 0; i < 10 && !app.dialogs.empty(); ++i) ASSERT_TRUE(task.frame());
    ASSERT_TRUE(app.dialogs.empty());
    tap(task, SDLK_ESCAPE);
    for (int i = 0; i < 10 && app.screen.id() != ScreenId::Menu; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::Menu);
    std::optional<gfx::Vec2> to_menu;
    for (int i = 0; i < 10 && !to_menu; ++i) {
        ASSERT_TRUE(task.frame());
        to_menu = drawn(i18n::tr("To the menu"));
    }
    ASSERT_TRUE(to_menu);
    click(task, *to_menu);
    for (int i = 0; i < 10 && app.screen.id() != ScreenId::Studio; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::Studio);
    EXPECT_FALSE(app.game);
    EXPECT_FALSE(app.studio_play);

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    tap(task, SDLK_F5);
    for (int i = 0; i < 10 && app.screen.id() != ScreenId::WorldMap; ++i) ASSERT_TRUE(task.frame());
    ASSERT_EQ(app.screen.id(), ScreenId::WorldMap) << screen(task).log.back();
    ASSERT_TRUE(app.game);
    EXPECT_EQ(app.studio_play, example().string());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    EXPECT_EQ(app.game->gold, 600);

    quick_load_expecting(app, saved);
}

// A save of the install's Valley loads with the install's content alone
// after the studio played a package, as a fresh program loads it: the
// package's units and items stay with the package's saves.
TEST_F(StudioPlay, AnotherGamesSaveLoadsWithItsOwnContent) {
    // What a fresh program's load gives, of a save it wrote.
    fs::path save;
    std::size_t units = 0;
    std::size_t items = 0;
    {
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, hooks());
        task.startup();
        ui::App& app = task.app();
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
        ASSERT_TRUE(app.install_present());
        const auto install = ka::install::KaInstall::load(dir / "Kovendar");
        ASSERT_TRUE(install);
        const auto content = ui::ka_content_of(&*install, std::nullopt, std::nullopt);
        ASSERT_TRUE(content);
        const std::string map =
            testing_support::read_file(dir / "Kovendar" / "Maps_Rus" / "Valley.KAm");
        const auto bytes =
            std::make_shared<const std::vector<std::uint8_t>>(map.begin(), map.end());
        const auto scenario = ka::kam::Scenario::from_file_bytes(*bytes);
        ASSERT_TRUE(scenario);
        rules::game::Game game = rules::game::from_scenario(content, *scenario, 0).value();
        rules::game::set_map(game, rules::save::MapRef{"Valley", rules::save::fnv1a(map)}, bytes);
        const auto games = rules::save::games_dir();
        ASSERT_TRUE(games);
        const auto written = rules::save::write(*games, false, "On the Valley", game);
        ASSERT_TRUE(written);
        save = *written;
        const auto refused = ui::load(app.context(), save);
        ASSERT_FALSE(refused) << rules::save::message(*refused);
        ASSERT_TRUE(app.game && app.game->content);
        units = app.game->content->units().size();
        items = app.game->content->items().size();
    }
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ui::App& app = task.app();
    play(task, example());
    ASSERT_EQ(app.screen.id(), ScreenId::WorldMap) << screen(task).log.back();
    ASSERT_GT(app.game->content->units().size(), units) << "the package brings its units";
    ASSERT_FALSE(ui::load(app.context(), save)) << app.load_error.value_or("");
    ASSERT_TRUE(app.game && app.game->content);
    EXPECT_EQ(app.game->content->units().size(), units);
    EXPECT_EQ(app.game->content->items().size(), items);
    EXPECT_TRUE(std::holds_alternative<rules::save::MapRef>(*app.game->origin));
}

TEST_F(StudioPlay, APackageThatDoesNotCheckIsReported) {
    const fs::path copy = dir / "broken";
    fs::copy(example(), copy, fs::copy_options::recursive);
    testing_support::write_file(copy / "units" / "guard.toml",
                                "[[unit]]\nid = \"guard\"\nbase = \"ka:nobody\"\n"
                                "name = \"units.guard.name\"\n");
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ui::App& app = task.app();
    play(task, copy);
    ui::studio::StudioScreen& s = screen(task);
    ASSERT_FALSE(s.log.empty());
    EXPECT_TRUE(s.log.back().starts_with(copy.string() + " does not check:\n")) << s.log.back();
    EXPECT_TRUE(s.drawer);
    EXPECT_EQ(app.screen.id(), ScreenId::Studio);
    EXPECT_FALSE(app.game);
    EXPECT_FALSE(app.studio_play);
}

// F5 over the install with its units table cut: the refusal in Output, as
// for a package that does not check, with the ids the content lacks; the
// studio stays open and nothing starts.
TEST_F(StudioPlay, APackageTheContentCannotPlayIsReported) {
    using test_install::Cut;
    // Without unit 4 the package's own check refuses its guards.
    const std::string guards = "the install has no unit 4 (`ka:militiaman`)";
    struct Case {
        Cut cut;
        std::string said;  // in the last line of Output, as drawn
    };
    for (const Case& c :
         {Case{Cut::Empty, guards},
          Case{Cut::NoHeroUnit, "The map uses units or items the game lacks: units 1"},
          Case{Cut::TwoUnits, guards}}) {
        SCOPED_TRACE(c.said);
        // The example's guards and raiders are militiamen (unit 4).
        auto install = test_install::watch_test(c.cut);
        std::replace(install.units.begin(), install.units.end(), std::string("Волк"),
                     std::string("Ополченец"));
        test_install::write(dir / "Kovendar", install);
        {
            ui::GfxHost host;
            ui::Task task(host, {"morvek"}, hooks());
            task.startup();
            ui::App& app = task.app();
            ASSERT_TRUE(app.install_present());
            play(task, example());
            for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
            ui::studio::StudioScreen& s = screen(task);
            ASSERT_FALSE(s.log.empty());
            EXPECT_NE(s.log.back().find(c.said), std::string::npos) << s.log.back();
            EXPECT_TRUE(s.drawer);
            bool shown = false;
            for (const auto& d : ui::text_probe::LOG.slot())
                shown |= d.text.find(c.said) != std::string::npos;
            EXPECT_TRUE(shown) << c.said;
            EXPECT_EQ(app.screen.id(), ScreenId::Studio);
            EXPECT_FALSE(app.game);
            EXPECT_FALSE(app.studio_play);
        }
        ka::install::clear_base_dir();
        rules::save::clear_install();
    }
}

// Check (F7) on the start page's new package, whose raiders are `ka:bandit`
// (unit 62): on an install without that unit the Problems panel shows the
// error at the army's table, as Play would refuse the map; with it, none.
TEST_F(StudioPlay, CheckFindsATroopTheInstallLacks) {
    const std::string lacks = "the install has no unit 62 (`ka:bandit`)";
    for (const bool with_62 : {false, true}) {
        SCOPED_TRACE(with_62 ? "with unit 62" : "without unit 62");
        auto install = test_install::with_tutorial();
        install.units.push_back("Ополченец");
        if (with_62)
            while (install.units.size() < 62)
                install.units.push_back("Unit " + std::to_string(install.units.size() + 1));
        test_install::write(dir / "Kovendar", install);
        const fs::path parent = dir / (with_62 ? "with" : "without");
        fs::create_directories(parent);
        const auto folder = ::studio::newpkg::create(parent, "raid");
        ASSERT_TRUE(folder) << folder.error();
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, hooks());
        task.startup();
        ASSERT_TRUE(task.app().install_present());
        ASSERT_TRUE(task.app().open_studio(folder->string()));
        ui::studio::StudioScreen& s = screen(task);
        const auto settled = [&] { settle(task, s); };
        settled();
        tap(task, SDLK_F7);
        settled();
        ASSERT_FALSE(s.log.empty());
        EXPECT_EQ(s.log.back(),
                  with_62 ? "Check: 0 errors, 0 warnings" : "Check: 1 errors, 0 warnings");
        bool message = false;
        for (const auto& d : ui::text_probe::LOG.slot())
            message |= d.text.find(lacks) != std::string::npos;
        EXPECT_EQ(message, !with_62);
        EXPECT_EQ(drawn("maps/main/map.toml:13").has_value(), !with_62);
        ka::install::clear_base_dir();
        rules::save::clear_install();
    }
}

// A copy of the example with `edit` made to its map file's text, as another
// editor would.
fs::path edited_example(const fs::path& dir, const std::string& name,
                        const std::function<void(std::string&)>& edit) {
    const fs::path copy = dir / name;
    fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
             fs::copy_options::recursive);
    const fs::path map = copy / "maps/meadow/map.toml";
    std::string text = testing_support::read_file(map);
    edit(text);
    testing_support::write_file(map, text);
    return copy;
}

void replace_once(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The hero's and the raiders' gold written 40000 outside the studio: the
// game would play them as other numbers, so Check (F7) gives an Error for
// each naming the range the game plays, the Problems panel shows them, and
// F5 refuses the package as it does any package with an Error.
TEST_F(StudioPlay, GoldTheGamePlaysAsAnotherNumberIsAnError) {
    const fs::path copy = edited_example(dir.path(), "rich", [](std::string& text) {
        replace_once(text, "gold = 500\n", "gold = 40000\n");
        replace_once(text, "id = \"raiders\"\n", "id = \"raiders\"\ngold = 40000\n");
    });
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ui::App& app = task.app();
    ASSERT_TRUE(app.install_present());
    ASSERT_TRUE(app.open_studio(copy.string()));
    ui::studio::StudioScreen& s = screen(task);
    const auto settled = [&] { settle(task, s); };
    settled();
    tap(task, SDLK_F7);
    settled();
    ASSERT_FALSE(s.log.empty());
    EXPECT_EQ(s.log.back(), "Check: 2 errors, 0 warnings");
    std::string all;
    for (const auto& d : ui::text_probe::LOG.slot()) all += d.text + "\n";
    for (const char* message : {"the hero's gold is 40000: the game plays 0 to 32767",
                                "the gold of army `raiders` is 40000: the game plays 0 to 32767"})
        EXPECT_NE(all.find(message), std::string::npos) << "in Problems: " << message << "\n"
                                                        << all;
    tap(task, SDLK_F5);
    ASSERT_FALSE(s.log.empty());
    EXPECT_TRUE(s.log.back().starts_with(copy.string() + " does not check:\n")) << s.log.back();
    EXPECT_NE(s.log.back().find("the hero's gold is 40000"), std::string::npos) << s.log.back();
    EXPECT_EQ(app.screen.id(), ScreenId::Studio);
    EXPECT_FALSE(app.game);
}

// `mana = 50` under the hero: F5's hero starts with it, and the game's bar
// shows 50 beside its "mana".
TEST_F(StudioPlay, TheHeroStartsWithTheMapsMana) {
    const fs::path copy = edited_example(dir.path(), "mage", [](std::string& text) {
        replace_once(text, "gold = 500\n", "gold = 500\nmana = 50\n");
    });
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, hooks());
    task.startup();
    ui::App& app = task.app();
    play(task, copy);
    ASSERT_EQ(app.screen.id(), ScreenId::WorldMap) << screen(task).log.back();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(task.frame());
    const auto& log = ui::text_probe::LOG.slot();
    const std::string label(i18n::tr("mana"));
    const auto at =
        std::find_if(log.begin(), log.end(), [&](const auto& d) { return d.text == label; });
    ASSERT_NE(at, log.end()) << "the bar's mana readout";
    const bool fifty = std::any_of(log.begin(), log.end(), [&](const auto& d) {
        return d.text == "50" && d.x > at->x && std::abs(d.y - at->y) < at->ascent;
    });
    EXPECT_TRUE(fifty) << "50 beside the bar's mana";
}

}  // namespace studio_play_program_tests
}  // namespace
