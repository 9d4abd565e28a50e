// The hub screen in the running program (the real task and its frames in an
// offscreen window) over the mock hub in a folder of the test's own: from
// the main menu to the Mods tab, "Varnel (mock)" installed and back to a
// menu whose mod list holds it, "Get mods…" opening the Mods tab; without
// the game's install, a map installed with its mod and the mod's pick on the
// menu saying why it is not played; a map past its bounds refused; later
// visits opening on the newest list a Refresh read; and its pictures in
// English and Russian: a picked campaign, an installed mod, the
// narrow details view, a catalogue that cannot be read and a staged scene;
// an item whose description runs to megabytes shown and scrolled; a folder
// hub whose catalogue is cut or refused saying so on Refresh; and an
// installed mod whose manifest is a pipe or a 3 GiB file, the hub opened and
// left over it; an installed-items record that is a pipe or a 3 GiB file set
// aside by an install; the README's example folder hub, its map installed,
// listed in New game and started, with the small install and without one.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/channel.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "hub/catalog.h"
#include "hub/install.h"
#include "hub/mock.h"
#include "hub/mods/store.h"
#include "hub/source.h"
#include "ka/install/locate.h"
#include "ka/install/startup.h"
#include "net/http/sha256.h"
#include "record/record.h"
#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/game/scenario_ref.h"
#include "runtime/i18n.h"
#include "support/hostile_maps.h"
#include "support/https_server.h"
#include "support/support.h"
#include "ui/core/display.h"
#include "ui/core/screen.h"
#include "ui/display/display_mode.h"
#include "ui/games/scenarios.h"
#include "ui/games/test_install.h"
#include "ui/hub/screen.h"
#include "ui/hub/view.h"
#include "ui/install/game_import.h"
#include "ui/install/launch.h"
#include "ui/install/map_import.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/options/options_state.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/task_fixture.h"
#include "ui/shell/window.h"
#include "ui/staging/staging.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

namespace {
namespace hub_program_tests {

namespace fs = std::filesystem;
using testing_support::EnvVar;
using testing_support::TempDir;
using testing_support::write_file;

constexpr int W = 1000;
constexpr int H = 700;

// Launch cells of the test's own, marked started, in use while alive: no
// launch catalogue of an earlier test stands in for the hub screen's reader.
struct StartedLaunch {
    static ui::launch::Cells& started(ui::launch::Cells& cells) {
        cells.STARTED = true;
        return cells;
    }
    ui::launch::Cells cells;
    const ui::launch::Scope scope{started(cells)};
};

class HubInProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ui_test::open_offscreen(W, H));
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::text_probe::detail::FORCE_ON.slot() = true;
        ui::language::reset_for_tests();
        ui::main_menu::reset_options_state();
        ui::display::state() = {};
        test_install::write(tmp / "ka", test_install::with_tutorial());
    }
    void TearDown() override {
        task.reset();
        ui::display::state() = {};
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
        ui::main_menu::reset_options_state();
        ka::install::set_mod_store(std::make_shared<const ka::install::ModStore>());
        gfx::input_mut() = {};
        gfx::close_window();
    }
    void start(const std::string& language = "en") {
        write_file(tmp / "settings.json", R"({"language":")" + language + R"("})");
        task = std::make_unique<ui::Task>(host, std::vector<std::string>{"morvek"},
                                          ui_test::quiet_hooks([](ui::App&, std::string_view r) {
                                              ADD_FAILURE() << "exit: " << r;
                                          }));
        task->startup();
        ui::display::state().nudges = 2;
        frame();
    }
    void frame(std::optional<gfx::Vec2> press = {}, std::optional<gfx::Vec2> release = {}) {
        gfx::Input& in = gfx::input_mut();
        in.buttons_pressed = in.buttons_released = in.buttons_held = 0;
        if (press) {
            in.mouse = *press;
            in.buttons_pressed = in.buttons_held = 1;
        } else if (release) {
            in.mouse = *release;
            in.buttons_released = 1;
        }
        ASSERT_TRUE(task->frame());
    }
    std::optional<gfx::Vec2> where(std::string_view text) const {
        std::optional<gfx::Vec2> at;
        for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
            if (d.text == text) at = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return at;
    }
    bool drawn(std::string_view text) const { return where(text).has_value(); }
    ::testing::AssertionResult click_text(std::string_view text) {
        const auto at = where(text);
        if (!at) return ::testing::AssertionFailure() << "\"" << text << "\" not drawn";
        frame(at);
        frame({}, at);
        frame();
        return ::testing::AssertionSuccess();
    }
    ui::hub_view::HubView* view() {
        auto* hub = task->app().screen.get<ui::screens::Hub>();
        return hub ? hub->view.get() : nullptr;
    }
    // Whether the hub screen shows the catalogue's answer (a list or the reason
    // there is none) with nothing it started still under way.
    bool settled() {
        const ui::hub_view::HubView* v = view();
        return v && v->catalog && !v->fetch && !v->job && !(v->preview && v->preview->rx);
    }
    // Frames until the screen has settled, then two more to draw it.
    void settle() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!settled() && std::chrono::steady_clock::now() < until) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(settled()) << "the hub screen is still reading or working";
        frame();
        frame();
    }
    // The program started in `language`, its hub screen opened from the main
    // menu and settled.
    void enter_hub(const std::string& language = "en") {
        start(language);
        ASSERT_TRUE(click_text(i18n::tr("Maps and mods")));
        ASSERT_EQ(task->app().screen.id(), ui::ScreenId::Hub);
        settle();
    }
    gfx::Image shot(int w = W, int h = H) const { return gfx_test::screen_top_left(w, h); }

    TempDir tmp;
    fs::path hub_dir = tmp / "hub";
    EnvVar saves{"MORVEK_SAVE_DIR", tmp.path().string()};
    EnvVar config{"XDG_CONFIG_HOME", (tmp / "config").string()};
    EnvVar source{"MORVEK_HUB", "mock"};
    EnvVar folder{"MORVEK_HUB_DIR", hub_dir.string()};
    EnvVar ka{"MORVEK_KA_DIR", (tmp / "ka").string()};
    EnvVar today{"MORVEK_TODAY", "2026-12-01"};
    ui::GfxHost host;
    std::unique_ptr<ui::Task> task;
};

TEST_F(HubInProgram, AModInstalledFromTheMenuIsInItsModList) {
    ASSERT_NO_FATAL_FAILURE(enter_hub());
    ASSERT_TRUE(click_text("Mods"));
    EXPECT_EQ(view()->tab, 3u);
    ASSERT_TRUE(click_text("Varnel (mock)"));
    EXPECT_EQ(view()->picked, "varnel-mock");
    ASSERT_TRUE(click_text("Install"));
    settle();
    EXPECT_TRUE(drawn("Installed: Varnel (mock)"));
    EXPECT_TRUE(drawn("Remove"));
    EXPECT_TRUE(view()->mods_changed);

    ASSERT_TRUE(click_text("Back"));
    ASSERT_EQ(task->app().screen.id(), ui::ScreenId::MainMenu);
    const auto& mods = task->app().installed_mods;
    EXPECT_TRUE(std::any_of(mods.begin(), mods.end(), [](const auto& m) {
        return m.first == "varnel-mock";
    })) << "the hub maps were reloaded on leaving";
    frame();
    ASSERT_TRUE(click_text("Mod: No mod"));
    EXPECT_TRUE(drawn("Mod: Varnel (mock)"));
    ASSERT_TRUE(click_text("Get mods…"));
    ASSERT_EQ(task->app().screen.id(), ui::ScreenId::Hub);
    EXPECT_EQ(view()->tab, 3u);
}

// A hub whose map item's files, matching the catalogue's digests, unpack to a
// 16384 × 16384 picture: its install is refused on the screen before the map
// is unpacked, and nothing goes into the hub's maps.
TEST_F(HubInProgram, AMapPastItsBoundsIsNotInstalled) {
    const fs::path served = tmp / "served";
    ASSERT_TRUE(hub::mock::build(served));
    auto catalog =
        record::from_text<hub::Catalog>(testing_support::read_file(served / "index.json"));
    ASSERT_TRUE(catalog);
    hub::mock::Out out(served);
    const auto huge = hostile_maps::raw_picture_map();
    bool found = false;
    for (auto& entry : catalog->entries) {
        if (entry.id != "ford-outpost") continue;
        found = true;
        for (auto& file : entry.files) {
            auto made = out.file(file.path, file.name, file.lang, huge);
            ASSERT_TRUE(made) << made.error();
            file = *made;
        }
    }
    ASSERT_TRUE(found);
    write_file(served / "index.json", record::to_text(*catalog, {.pretty = true}));
    const EnvVar from{"MORVEK_HUB", served.string()};
    StartedLaunch launch;

    ASSERT_NO_FATAL_FAILURE(enter_hub());
    ASSERT_TRUE(click_text("The Outpost at the Ford"));
    EXPECT_EQ(view()->picked, "ford-outpost");
    ASSERT_TRUE(click_text("Install"));
    settle();
    ASSERT_TRUE(view()->notice);
    EXPECT_TRUE(view()->notice->error);
    EXPECT_NE(view()->notice->text.find(": not a map: the picture is larger than 4096 × 4096"),
              std::string::npos)
        << view()->notice->text;
    EXPECT_FALSE(view()->installed.has("ford-outpost"));
    EXPECT_FALSE(fs::exists(hub_dir / "maps") && !fs::is_empty(hub_dir / "maps"));
    ui::launch::stop(launch.cells);
}

// The README's example folder as the hub: its map installed from "Maps and
// mods"; after a restart in Russian (the list's language filter, until the
// player picks one, is the interface's) New game lists it by its own title,
// and it starts: picked twice in the list, the class screen's Start (the
// Knight's card where the game's window art is missing), the world map of
// its game. It names only units and items both the built-in demo and the
// small install have.
class ExampleHub : public HubInProgram {
  protected:
    void installed_and_started() {
        const fs::path served = tmp / "served";
        fs::copy(testing_support::source_dir() / "examples/hub", served,
                 fs::copy_options::recursive);
        const EnvVar from{"MORVEK_HUB", served.string()};
        StartedLaunch launch;

        ASSERT_NO_FATAL_FAILURE(enter_hub());
        ASSERT_TRUE(click_text("Example"));
        EXPECT_EQ(view()->picked, "example-map");
        ASSERT_TRUE(click_text("Install"));
        settle();
        ASSERT_TRUE(view()->notice);
        EXPECT_FALSE(view()->notice->error) << view()->notice->text;
        EXPECT_TRUE(fs::is_regular_file(hub_dir / "maps/Example.KAm"));
        ASSERT_TRUE(click_text("Back"));
        ASSERT_EQ(task->app().screen.id(), ui::ScreenId::MainMenu);

        task.reset();
        ui::language::reset_for_tests();
        start("ru");
        ui::App& app = task->app();
        ASSERT_TRUE(click_text(i18n::tr("New game")));
        if (app.screen.id() == ui::ScreenId::TutorialOffer) {
            ASSERT_TRUE(click_text(i18n::tr("No")));
        }
        ASSERT_EQ(app.screen.id(), ui::ScreenId::ScenarioSelect);
        frame();
        const auto& listed = app.scenarios;
        const auto example =
            std::find_if(listed.begin(), listed.end(),
                         [](const ui::ScenarioEntry& e) { return e.name == "Example"; });
        ASSERT_NE(example, listed.end());
        ASSERT_TRUE(example->scenario);
        EXPECT_EQ(example->scenario->title, "Тихая долина");
        // Its row (drawn before the picked map's card, which names it too),
        // or the plain list's card ("Тихая долина  (24×24)").
        std::optional<ui::text_probe::Drawn> row;
        for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
            if (!row && d.text.starts_with("Тихая долина")) row = d;
        ASSERT_TRUE(row) << "its card, by the map's own title";
        if (app.install_present()) {
            EXPECT_EQ(row->text, "Тихая долина") << "its row";
        }
        const gfx::Vec2 at{row->x + row->width / 2, row->y - row->ascent / 2};
        for (int i = 0; i < 2 && app.screen.id() == ui::ScreenId::ScenarioSelect; ++i) {
            frame(at);
            frame({}, at);
            frame();
        }
        ASSERT_EQ(app.screen.id(), ui::ScreenId::ClassSelect);
        frame();
        EXPECT_FALSE(ui::map_import::MODAL.slot()) << "refused";
        ASSERT_EQ(app.screen.id(), ui::ScreenId::ClassSelect) << "the class choice stays";
        if (drawn(i18n::tr("Start"))) {
            ASSERT_TRUE(click_text(i18n::tr("Start")));
        } else {
            const auto* knight = app.builtin->try_unit(rules::content::UnitId(1));
            ASSERT_TRUE(knight);
            ASSERT_TRUE(click_text(knight->name));
        }
        ASSERT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
        ASSERT_TRUE(app.game);
        const auto* origin = std::get_if<rules::save::MapRef>(&*app.game->origin);
        ASSERT_TRUE(origin);
        EXPECT_EQ(origin->file, "Example");
        EXPECT_EQ(app.game->world.title, "Тихая долина");
        for (int i = 0; i < 30; ++i) frame();
        EXPECT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
        if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
            (void)gfx::write_png(fs::path(shots) / "example_hub_map.png", shot());
        ui::launch::stop(launch.cells);
    }
};

TEST_F(ExampleHub, TheMapIsListedAndStartsOnTheSmallInstall) {
    installed_and_started();
    ASSERT_TRUE(task->app().install_present());
}

TEST_F(ExampleHub, TheMapIsListedAndStartsOnTheBuiltInDemo) {
    const EnvVar none{"MORVEK_KA_DIR", (tmp / "none").string()};
    installed_and_started();
    ASSERT_FALSE(task->app().install_present());
}

// A folder hub changed after the launch read it (Meadow Run 1.0 to 1.1, Big
// Load gone) and read again by a Refresh: every later visit opens on the new
// list without a download, and its Meadow Run installs; a Refresh that fails
// keeps that list, on its visit and the next, with no update offered over
// the installed 1.1.
TEST_F(HubInProgram, LaterVisitsOpenOnTheNewestList) {
    const fs::path served = tmp / "served";
    const auto publish = [&](const std::string& version, bool big_load) {
        hub::mock::Out out(served);
        if (big_load) {
            ASSERT_TRUE(out.maps("big-load", hub::Kind::Map, {"Большой обоз", "Big Load"}, "Милена",
                                 {"Обоз.", "A cart."}, {"ru", "en"}, {}, "2026-09-02",
                                 {{"Big_Load", {"Большой обоз", "Big Load"}, {}, 40, 6}}));
        }
        // Another size in each version: the files differ.
        const std::uint32_t size = version == "1.0" ? 40 : 50;
        ASSERT_TRUE(out.maps("meadow-run", hub::Kind::Map, {"Бег по лугу", "Meadow Run"}, "Ярослав",
                             {"Луг.", "A meadow."}, {"ru", "en"}, {}, "2026-09-03",
                             {{"Meadow_Run", {"Бег по лугу", "Meadow Run"}, {}, size, 7}}));
        out.entries().back().version = version;
        hub::Catalog catalog;
        catalog.format = 1;
        catalog.entries = std::move(out.entries());
        write_file(served / "index.json", record::to_text(catalog, {.pretty = true}));
    };
    const auto drawn_containing = [](std::string_view text) {
        for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
            if (d.text.find(text) != std::string::npos) return true;
        return false;
    };
    const auto new_list_drawn = [&] {
        EXPECT_TRUE(drawn("Meadow Run"));
        EXPECT_FALSE(drawn("Big Load")) << "the list the launch read";
    };
    const auto open_hub = [&] {
        ASSERT_TRUE(click_text("Maps and mods"));
        ASSERT_EQ(task->app().screen.id(), ui::ScreenId::Hub);
        EXPECT_FALSE(view()->fetch) << "opening the hub downloads nothing";
        settle();
    };
    publish("1.0", true);
    const EnvVar from{"MORVEK_HUB", served.string()};
    // The run's own launch read of this hub.
    ui::launch::Cells launch;
    const ui::launch::Scope scope{launch};

    start();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!launch.SETTLED && std::chrono::steady_clock::now() < until) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(ui::launch::fresh(launch)) << "the launch read the hub";

    open_hub();
    EXPECT_TRUE(drawn("Big Load"));
    ASSERT_TRUE(click_text("Meadow Run"));
    EXPECT_TRUE(drawn_containing("version 1.0"));

    publish("1.1", false);
    ASSERT_TRUE(click_text("Refresh"));
    settle();
    new_list_drawn();
    ASSERT_TRUE(click_text("Back"));
    ASSERT_EQ(task->app().screen.id(), ui::ScreenId::MainMenu);
    frame();

    open_hub();
    new_list_drawn();
    ASSERT_TRUE(click_text("Meadow Run"));
    EXPECT_TRUE(drawn_containing("version 1.1"));
    ASSERT_TRUE(click_text("Install"));
    settle();
    ASSERT_TRUE(view()->notice);
    EXPECT_FALSE(view()->notice->error) << view()->notice->text;
    EXPECT_TRUE(drawn("Installed: Meadow Run"));
    EXPECT_TRUE(view()->installed.has("meadow-run"));
    ASSERT_TRUE(click_text("Back"));
    frame();

    open_hub();
    new_list_drawn();
    EXPECT_TRUE(drawn("Installed"));
    EXPECT_FALSE(drawn("Update available")) << "1.0 offered over the installed 1.1";
    // The hub can no longer be read.
    fs::remove(served / "index.json");
    ASSERT_TRUE(click_text("Refresh"));
    settle();
    EXPECT_FALSE(drawn("No connection: showing the saved list.")) << "a folder is no connection";
    std::string line;
    for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
        if (d.text.starts_with("The hub can't be read: ")) line = d.text;
    EXPECT_NE(line.find("index.json"), std::string::npos) << line;
    new_list_drawn();
    ASSERT_TRUE(click_text("Back"));
    frame();

    open_hub();
    new_list_drawn();
    EXPECT_FALSE(drawn("Update available"));
    ui::launch::stop(launch);
}

// A folder hub whose second item's description runs to megabytes: the item
// picked shows the post's first lines, the wheel spun to the end its last
// word, and the program stays up in a child whose address space is limited
// to 4 GiB, where drawing every line of it each frame brought it down. The
// child's peak resident memory after the click is printed, not asserted.
TEST_F(HubInProgram, AnItemWithAHugeDescriptionScrollsToItsEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string opening = "Opening words of the author's post.";
    const std::string last = "Farewell.";
    for (const std::size_t bytes :
         {std::size_t{100} << 10, std::size_t{1} << 20, std::size_t{10} << 20}) {
        SCOPED_TRACE(bytes);
        const fs::path served = tmp / ("served-" + std::to_string(bytes));
        ASSERT_TRUE(hub::mock::build(served));
        auto catalog =
            record::from_text<hub::Catalog>(testing_support::read_file(served / "index.json"));
        ASSERT_TRUE(catalog);
        ASSERT_GE(catalog->entries.size(), 2u);
        hub::Entry& second = catalog->entries[1];
        std::string post = opening;
        while (post.size() + last.size() + 40 < bytes) post += " robbers raid the carts by night";
        post += " " + last;
        second.description.en = post;
        const std::string title = second.title.en;
        write_file(served / "index.json", record::to_text(*catalog, {.pretty = true}));
        const EnvVar from{"MORVEK_HUB", served.string()};
        const EnvVar own{"MORVEK_HUB_DIR", (tmp / ("hub-" + std::to_string(bytes))).string()};

        const auto run = [&] {
            const rlim_t four_gib = rlim_t{4} << 30;
            const rlimit limit{four_gib, four_gib};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
            StartedLaunch launch;
            std::string wrong;
            const auto starting = [&](std::string_view text) -> std::optional<gfx::Vec2> {
                for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
                    if (d.text.starts_with(text)) return gfx::Vec2{d.x + 4, d.y - d.ascent / 2};
                return std::nullopt;
            };
            const auto ending = [&](std::string_view text) {
                for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
                    if (d.text.ends_with(text)) return true;
                return false;
            };
            start();
            if (!click_text("Maps and mods")) std::_Exit(3);
            settle();
            if (!click_text(title)) std::_Exit(4);
            frame();
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            std::printf("[ memory ] %zu-byte description: peak resident %ld MB after the click\n",
                        bytes, usage.ru_maxrss / 1024);
            std::fflush(stdout);
            const auto first = starting(opening);
            if (!first) wrong += "the post's first line is not drawn\n";
            if (ending(last)) wrong += "the post's last word is drawn before scrolling\n";
            // The wheel spun far past the end over the post.
            gfx::input_mut().mouse = first.value_or(gfx::Vec2{W / 2.0f, H / 2.0f});
            gfx::input_mut().wheel = {0.0f, -1.0e7f};
            frame();
            gfx::input_mut().wheel = {};
            frame();
            if (!ending(last)) wrong += "the post's last word is not drawn at the end\n";
            if (starting(opening)) wrong += "the post's first line is still drawn at the end\n";
            if (task->app().screen.id() != ui::ScreenId::Hub) wrong += "not on the hub\n";
            std::fputs(wrong.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(wrong.empty() ? 0 : 1);
        };
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    }
}

// An installed mod whose manifest is a pipe or a 3 GiB sparse file, in a
// child whose address space is limited to 4 GiB: the hub opens over it and
// closes by its own Back, the main menu is drawn after it and its mod button
// opens the mod list, nothing runs out of memory, and the file is left as it
// is. A frame that waits on the pipe is ended by the child's alarm.
class ABadManifest : public HubInProgram, public ::testing::WithParamInterface<bool> {};

TEST_P(ABadManifest, LeavesTheHubAndTheMenuAnswering) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const bool pipe = GetParam();
    {
        const hub::Hub hub{hub_dir, hub::Source::from_env(), {}, {}};
        const auto catalog = hub.catalog();
        ASSERT_TRUE(catalog) << catalog.error();
        const auto installed = hub.install(*catalog, "varnel-mock", false);
        ASSERT_TRUE(installed) << installed.error();
    }
    const fs::path manifest = hub::mods::mod_dir(hub_dir, "varnel-mock") / "manifest.json";
    ASSERT_TRUE(fs::is_regular_file(manifest));
    fs::remove(manifest);
    constexpr std::uintmax_t HUGE_SIZE = std::uintmax_t{3} << 30;
    if (pipe) {
        ASSERT_EQ(::mkfifo(manifest.c_str(), 0600), 0);
    } else {
        write_file(manifest, "");
        fs::resize_file(manifest, HUGE_SIZE);
    }

    const auto run = [&] {
        const rlim_t four_gib = rlim_t{4} << 30;
        const rlimit limit{four_gib, four_gib};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
        ::alarm(60);
        StartedLaunch launch;
        std::string wrong;
        try {
            start();
            if (!click_text("Maps and mods")) std::_Exit(3);
            settle();
            if (!settled()) wrong += "the hub did not settle\n";
            if (!click_text("Back")) std::_Exit(4);
            if (task->app().screen.id() != ui::ScreenId::MainMenu) wrong += "not on the menu\n";
            if (!drawn("Maps and mods")) wrong += "the menu is not drawn after the hub\n";
            if (!click_text("Mod: No mod")) std::_Exit(5);
            if (!drawn("Mod: Varnel (mock)")) wrong += "the mod button did not open the list\n";
        } catch (const std::exception& e) {
            wrong += std::string("thrown: ") + e.what() + "\n";
        }
        std::fputs(wrong.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(wrong.empty() ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");

    struct stat st {};
    ASSERT_EQ(::lstat(manifest.c_str(), &st), 0);
    if (pipe) {
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    } else {
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(static_cast<std::uintmax_t>(st.st_size), HUGE_SIZE);
    }
}

INSTANTIATE_TEST_SUITE_P(HubInProgram, ABadManifest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return std::string(row.param ? "AsAPipe" : "As3GiB");
                         });

// The installed-items record a pipe or a 3 GiB sparse file: an install from
// the hub sets it aside whole as installed.json.bad and writes a fresh
// record, so the install succeeds and the item is drawn as installed, on
// this visit and the next.
class ABadInstalledRecord : public HubInProgram, public ::testing::WithParamInterface<bool> {};

TEST_P(ABadInstalledRecord, IsSetAsideAndTheInstallSucceeds) {
    const bool pipe = GetParam();
    const fs::path record = hub_dir / "installed.json";
    fs::create_directories(hub_dir);
    constexpr std::uintmax_t HUGE_SIZE = std::uintmax_t{3} << 30;
    if (pipe) {
        ASSERT_EQ(::mkfifo(record.c_str(), 0600), 0);
    } else {
        write_file(record, "");
        fs::resize_file(record, HUGE_SIZE);
    }
    StartedLaunch launch;

    ASSERT_NO_FATAL_FAILURE(enter_hub());
    ASSERT_TRUE(click_text("Mods"));
    ASSERT_TRUE(click_text("Varnel (mock)"));
    ASSERT_TRUE(click_text("Install"));
    settle();
    ASSERT_TRUE(view()->notice);
    EXPECT_FALSE(view()->notice->error) << view()->notice->text;
    EXPECT_TRUE(drawn("Installed: Varnel (mock)"));
    EXPECT_TRUE(drawn("Remove"));

    struct stat st {};
    ASSERT_EQ(::lstat((hub_dir / "installed.json.bad").c_str(), &st), 0);
    if (pipe) {
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    } else {
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(static_cast<std::uintmax_t>(st.st_size), HUGE_SIZE);
    }
    ASSERT_EQ(::lstat(record.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_LT(st.st_size, 65536);

    // The fresh record is what the next visit reads.
    ASSERT_TRUE(click_text("Back"));
    ASSERT_EQ(task->app().screen.id(), ui::ScreenId::MainMenu);
    frame();
    ASSERT_TRUE(click_text("Maps and mods"));
    settle();
    ASSERT_TRUE(click_text("Mods"));
    EXPECT_TRUE(view()->installed.has("varnel-mock"));
    ASSERT_TRUE(click_text("Varnel (mock)"));
    EXPECT_TRUE(drawn("Remove"));
    ui::launch::stop(launch.cells);
}

INSTANTIATE_TEST_SUITE_P(HubInProgram, ABadInstalledRecord, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return std::string(row.param ? "AsAPipe" : "As3GiB");
                         });

// Without the game's install the hub installs a map with the mod it needs;
// picking that mod on the main menu says in the player's language why it
// is not played, and the new game's list stays as it was.
TEST_F(HubInProgram, WithoutAnInstallThePickedModSaysWhyItIsNotPlayed) {
    const EnvVar no_game{"MORVEK_KA_DIR", (tmp / "no-game").string()};
    const EnvVar home{"HOME", (tmp / "home").string()};
    ka::install::clear_base_dir();
    const auto names = [](const std::vector<ui::ScenarioEntry>& list) {
        std::vector<std::string> out;
        for (const ui::ScenarioEntry& e : list) out.push_back(e.name);
        return out;
    };
    const auto shown = [&](const std::string& text) {
        for (int i = 0; i < 5; ++i) {
            if (drawn(text)) return true;
            frame();
        }
        return drawn(text);
    };
    for (const std::string language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        start(language);
        ASSERT_FALSE(task->app().install_present());
        if (language == "en") {
            ASSERT_TRUE(click_text("Maps and mods"));
            settle();
            ASSERT_TRUE(click_text("Siege of the Rotten Castle"));
            ASSERT_TRUE(click_text("Install (+1)")) << "the map with the mod it needs";
            settle();
            EXPECT_TRUE(drawn("Its maps are in the new game's list."));
            ASSERT_TRUE(click_text("Back"));
            ASSERT_EQ(task->app().screen.id(), ui::ScreenId::MainMenu);
            frame();
        }
        const auto& mods = task->app().installed_mods;
        const auto mod = std::find_if(mods.begin(), mods.end(),
                                      [](const auto& m) { return m.first == "varnel-mock"; });
        ASSERT_NE(mod, mods.end()) << "the map's mod is installed with it";
        const std::vector<std::string> listed = names(task->app().scenarios);
        const std::string prefix = std::string(i18n::tr("Mod")) + ": ";

        testing::internal::CaptureStderr();
        ASSERT_TRUE(click_text(prefix + std::string(i18n::tr("No mod"))));
        ASSERT_TRUE(click_text(prefix + mod->second));
        const std::string notice =
            i18n::fill(i18n::tr("Cannot play the mod: {e}."),
                       {{"e", i18n::tr("mods need the game's install (MORVEK_KA_DIR)")}});
        EXPECT_TRUE(shown(notice)) << notice;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("mod switch: varnel-mock is not played: mods need the game's install "
                           "(MORVEK_KA_DIR)"),
                  std::string::npos)
            << log;
        if (language == "ru") {
            EXPECT_EQ(notice,
                      "Не удалось запустить мод: для модов нужна установленная игра "
                      "(MORVEK_KA_DIR).");
        }
        EXPECT_FALSE(task->app().mod_switch);
        EXPECT_EQ(task->app().active_mod, std::nullopt);
        EXPECT_EQ(names(task->app().scenarios), listed);
        EXPECT_TRUE(drawn(prefix + std::string(i18n::tr("No mod"))));

        // Back to the base game without an install: nothing to say.
        task->app().choose_mod(std::nullopt);
        EXPECT_FALSE(task->app().notice);
        EXPECT_FALSE(task->app().mod_switch);
        task.reset();
        ui::language::reset_for_tests();
    }
}

// While it lives, the system refuses every new thread: a thread's default
// stack is larger than any address space. (A limit on the number of
// threads would not do: it does not bind root.)
class NoNewThreads {
  public:
    NoNewThreads() {
        set_ = pthread_getattr_default_np(&before_) == 0;
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t{1} << 60);
        if (set_) set_ = pthread_setattr_default_np(&huge) == 0;
        pthread_attr_destroy(&huge);
    }
    ~NoNewThreads() {
        if (set_) pthread_setattr_default_np(&before_);
        pthread_attr_destroy(&before_);
    }
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;
    bool set() const { return set_; }

  private:
    pthread_attr_t before_{};
    bool set_ = false;
};

// A catalogue reader whose thread ends without an answer (its channel is
// closed with nothing in it, as an exception leaves it) and one whose thread
// the system refuses are each told, with Try again.
TEST_F(HubInProgram, AFailedCatalogReaderIsToldWithTryAgain) {
    enum class Fault : std::uint8_t { Dies, NoThread };
    struct Case {
        Fault fault;
        const char* text;
    };
    const Case cases[] = {
        {Fault::Dies, "Reading the hub stopped without an answer."},
        {Fault::NoThread, "Reading the hub could not start."},
    };
    // Each case's own launch cells, marked started so that no launch
    // catalogue (of this case or an earlier test) stands in for the
    // screen's own reader.
    std::vector<std::unique_ptr<ui::launch::Cells>> launches;
    for (const char* language : {"en", "ru"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.text);
            launches.push_back(std::make_unique<ui::launch::Cells>());
            launches.back()->STARTED = true;
            const ui::launch::Scope scope{*launches.back()};
            start(language);
            const auto at = where(i18n::tr("Maps and mods"));
            ASSERT_TRUE(at);
            {
                // Up to the frame that opens the screen and starts its reader.
                std::optional<NoNewThreads> none;
                if (c.fault == Fault::NoThread) {
                    none.emplace();
                    ASSERT_TRUE(none->set());
                }
                frame(at);
                frame({}, at);
                if (!view()) frame();
            }
            ASSERT_EQ(task->app().screen.id(), ui::ScreenId::Hub);
            ASSERT_TRUE(view());
            if (c.fault == Fault::Dies) {
                // The reader started is never heard: the screen's end of the
                // download gives nothing and is closed.
                ASSERT_TRUE(view()->fetch) << "the reader answered in the frame that started it";
                auto gone = base::make_channel<ui::hub_view::CatalogResult>();
                gone->close();
                view()->fetch = gone;
            }
            settle();
            EXPECT_FALSE(view()->shown());
            EXPECT_FALSE(drawn(i18n::tr("Reading the hub…")));
            EXPECT_TRUE(drawn(i18n::tr(c.text)));
            if (language == std::string("ru")) {
                EXPECT_NE(i18n::tr(c.text), c.text);
            }
            if (c.fault == Fault::Dies) {
                const std::string ru = language == std::string("ru") ? "_ru" : "";
                gfx_test::same_as_reviewed(shot(), "ui/hub/hub_reader_stopped" + ru + ".png");
            }
            // A reader that works again brings the list.
            ASSERT_TRUE(click_text(i18n::tr("Try again")));
            settle();
            EXPECT_TRUE(view()->shown());
            EXPECT_FALSE(drawn(i18n::tr("Try again")));
            ASSERT_TRUE(click_text(i18n::tr("Back")));
            EXPECT_EQ(task->app().screen.id(), ui::ScreenId::MainMenu);
            ui::launch::stop(*launches.back());
            task.reset();
            ui::language::reset_for_tests();
        }
    }
}

// The details of a map that does not start say so once, in the wide view's
// status line and in the narrow view's chip with the note after it.
TEST_F(HubInProgram, ABrokenMapSaysItDoesNotStartOnce) {
    struct Case {
        const char* language;
        const char* note;
    };
    const Case cases[] = {
        {"en", "the map has no entrance for the hero."},
        {"ru", "в карте нет входа для героя."},
    };
    std::vector<std::unique_ptr<ui::launch::Cells>> launches;
    for (const Case& c : cases) {
        for (const bool narrow : {false, true}) {
            SCOPED_TRACE(std::string(c.language) + (narrow ? " narrow" : " wide"));
            if (narrow) {
                gfx::close_window();
                ASSERT_TRUE(ui_test::open_offscreen(540, 960));
            }
            launches.push_back(std::make_unique<ui::launch::Cells>());
            launches.back()->STARTED = true;
            const ui::launch::Scope scope{*launches.back()};
            start(c.language);
            if (narrow) ui::display::DP.store(2);
            task->app().screen = ui::hub_view::stage(0, std::string("black-wood"), std::nullopt);
            settle();
            // The drawn texts as one, a wrapped line's pieces joined by
            // spaces and a shadow's copy left out.
            std::string texts;
            const ui::text_probe::Drawn* last = nullptr;
            for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot()) {
                if (!last || d.text != last->text) texts += d.text + " ";
                last = &d;
            }
            const std::string prefix(i18n::tr("Does not start"));
            std::size_t said = 0;
            for (auto at = texts.find(prefix); at != std::string::npos;
                 at = texts.find(prefix, at + prefix.size()))
                ++said;
            EXPECT_EQ(said, 1u) << texts;
            EXPECT_NE(texts.find(narrow ? std::string(c.note) : prefix + ": " + c.note),
                      std::string::npos)
                << texts;
            ui::launch::stop(*launches.back());
            task.reset();
            ui::display::DP.store(0);
            ui::display::state() = {};
            if (narrow) {
                gfx::close_window();
                ASSERT_TRUE(ui_test::open_offscreen(W, H));
            }
            ui::language::reset_for_tests();
        }
    }
}

TEST_F(HubInProgram, ReviewedPictures) {
    struct Case {
        std::string name;
        std::uint64_t tab;
        std::optional<std::string> pick;
        std::optional<std::string> search;
        bool installed = false;
        bool narrow = false;
        bool unreadable = false;
        std::optional<std::string> scene;  // staged by its text
    };
    const Case cases[] = {
        {"hub_all_campaign", 0, "north-march", std::nullopt},
        {"hub_mods_installed", 3, "varnel-mercs", std::nullopt, true},
        {"hub_narrow_details", 0, "north-march", std::nullopt, false, true},
        {"hub_unreadable", 0, std::nullopt, std::nullopt, false, false, true},
        {"hub_staged_mods_search", 0, {}, {}, false, false, false, "hub:3:varnel-mock:var"},
    };
    // Each case's own launch catalogue, kept to the end: its worker may
    // still be retrying.
    std::vector<std::unique_ptr<ui::launch::Cells>> launches;
    for (const char* language : {"en", "ru"}) {
        for (const Case& c : cases) {
            const std::string name = c.name + (language == std::string("ru") ? "_ru" : "");
            SCOPED_TRACE(name);
            if (c.installed) {
                const hub::Hub hub{hub_dir, {hub::Source::Mock{}}};
                const auto catalog = hub.catalog();
                ASSERT_TRUE(catalog) << catalog.error();
                ASSERT_TRUE(hub.install(*catalog, "varnel-mercs", false));
            }
            const EnvVar unreadable{"MORVEK_HUB", c.unreadable ? "/nonexistent-hub" : "mock"};
            const EnvVar unread_dir{"MORVEK_HUB_DIR",
                                    (c.unreadable ? tmp / "empty-hub" : hub_dir).string()};
            // The narrow view on an upright phone.
            if (c.narrow) {
                gfx::close_window();
                ASSERT_TRUE(ui_test::open_offscreen(540, 960));
            }
            launches.push_back(std::make_unique<ui::launch::Cells>());
            launches.back()->STARTED = true;
            const ui::launch::Scope scope{*launches.back()};
            start(language);
            if (c.narrow) ui::display::DP.store(2);
            if (c.scene) {
                ASSERT_TRUE(ui::snapshot::try_stage(task->app(), *c.scene));
            } else {
                task->app().screen = ui::hub_view::stage(c.tab, c.pick, c.search);
            }
            settle();
            gfx_test::same_as_reviewed(c.narrow ? shot(540, 960) : shot(),
                                       "ui/hub/" + name + ".png");
            ui::launch::stop(*launches.back());
            task.reset();
            ui::display::DP.store(0);
            ui::display::state() = {};
            if (c.narrow) {
                gfx::close_window();
                ASSERT_TRUE(ui_test::open_offscreen(W, H));
            }
            ui::language::reset_for_tests();
            fs::remove_all(hub_dir);
        }
    }
}

// A folder hub's mod whose catalogue gives its zip 1,550 bytes, the zip
// being a 3 GiB sparse file or a pipe: Install draws the refusal at once and
// the downloads folder never holds more than a few MiB; a zip of its true
// size installs.
enum class ModZip { Sparse, Pipe, TrueSize };
class AFolderModZip : public HubInProgram, public ::testing::WithParamInterface<ModZip> {};

TEST_P(AFolderModZip, IsMeasuredBeforeItIsCopied) {
    const fs::path served = tmp / "served";
    ASSERT_TRUE(hub::mock::build(served));
    auto catalog =
        record::from_text<hub::Catalog>(testing_support::read_file(served / "index.json"));
    ASSERT_TRUE(catalog);
    const hub::Entry* model = catalog->entry("varnel-mock");
    ASSERT_NE(model, nullptr);
    hub::Entry entry = *model;
    entry.id = "tmod";
    entry.title = {"Тестовый мод", "Test mod"};
    hub::FileRef zip;
    zip.path = "mods/tmod/tmod.zip";
    zip.name = "tmod.zip";
    zip.archive = true;
    zip.size = 1550;
    zip.sha256 = std::string(64, 'a');
    const fs::path file = served / zip.path;
    fs::create_directories(file.parent_path());
    if (GetParam() == ModZip::Sparse) {
        write_file(file, "");
        fs::resize_file(file, std::uintmax_t{3} << 30);
    } else if (GetParam() == ModZip::Pipe) {
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else {
        write_file(tmp / "zip/data.ini", "[mod]");
        ASSERT_TRUE(test_https::run_quietly(
            {"zip", "-q", "-X", "-j", file.string(), (tmp / "zip/data.ini").string()}));
        const std::string bytes = testing_support::read_file(file);
        zip.size = bytes.size();
        zip.sha256 =
            update::sha256_hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    }
    entry.files = {zip};
    catalog->entries.push_back(entry);
    write_file(served / "index.json", record::to_text(*catalog, {.pretty = true}));
    const EnvVar from{"MORVEK_HUB", served.string()};
    StartedLaunch launch;

    ASSERT_NO_FATAL_FAILURE(enter_hub());
    ASSERT_TRUE(click_text("Mods"));
    ASSERT_TRUE(click_text("Test mod"));
    ASSERT_TRUE(click_text("Install"));
    // The real bytes in the downloads folder, at the most, until the install ends.
    std::uintmax_t most = 0;
    const auto downloads = hub_dir / "downloads";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!settled() && std::chrono::steady_clock::now() < until) {
        std::error_code ec;
        std::uintmax_t held = 0;
        for (fs::recursive_directory_iterator it(downloads, ec), end; !ec && it != end;
             it.increment(ec)) {
            struct stat st {};
            if (::lstat(it->path().c_str(), &st) == 0) held += std::uintmax_t(st.st_blocks) * 512;
        }
        most = std::max(most, held);
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(settled());
    frame();
    frame();
    EXPECT_LT(most, std::uintmax_t{4} << 20);
    const auto drawn_containing = [](std::string_view text) {
        for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
            if (d.text.find(text) != std::string::npos) return true;
        return false;
    };
    if (GetParam() == ModZip::TrueSize) {
        EXPECT_TRUE(drawn("Installed: Test mod"));
        EXPECT_TRUE(view()->installed.has("tmod"));
    } else {
        EXPECT_TRUE(drawn_containing("mods/tmod/tmod.zip: the file does not match the catalog"));
        EXPECT_FALSE(view()->installed.has("tmod"));
    }
}

INSTANTIATE_TEST_SUITE_P(HubInProgram, AFolderModZip,
                         ::testing::Values(ModZip::Sparse, ModZip::Pipe, ModZip::TrueSize),
                         [](const ::testing::TestParamInfo<ModZip>& row) {
                             switch (row.param) {
                                 case ModZip::Sparse:
                                     return std::string("As3GiB");
                                 case ModZip::Pipe:
                                     return std::string("AsAPipe");
                                 case ModZip::TrueSize:
                                     break;
                             }
                             return std::string("OfItsTrueSize");
                         });

// A folder hub whose catalogue is cut short or refused for one entry after
// a mod was installed from it: Refresh draws why the catalogue cannot be
// read over the list still shown, in place of the install's notice, and no
// "No connection"; in Russian too.
enum class Unreadable { Cut, RefusedEntry };
struct UnreadableRow {
    Unreadable how;
    std::string language;
    std::string installed;  // the install's notice
    std::string lead;       // the line's beginning
    std::string reason;     // and the reason it names
    std::string offline;    // the remote hub's line, never drawn here
};
void PrintTo(const UnreadableRow& row, std::ostream* out) {
    *out << (row.how == Unreadable::Cut ? "cut" : "refused entry") << ", " << row.language;
}
class AnUnreadableFolderHub : public HubInProgram,
                              public ::testing::WithParamInterface<UnreadableRow> {};

TEST_P(AnUnreadableFolderHub, SaysWhyOnRefresh) {
    const UnreadableRow& row = GetParam();
    const fs::path served = tmp / "served";
    ASSERT_TRUE(hub::mock::build(served));
    const std::string text = testing_support::read_file(served / "index.json");
    const EnvVar from{"MORVEK_HUB", served.string()};
    StartedLaunch launch;
    const auto containing = [](std::string_view part) -> std::optional<std::string> {
        for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
            if (d.text.find(part) != std::string::npos) return d.text;
        return std::nullopt;
    };

    ASSERT_NO_FATAL_FAILURE(enter_hub(row.language));
    ASSERT_TRUE(click_text(i18n::tr("Mods")));
    const std::string title = view()->titles({"varnel-mock"});
    ASSERT_TRUE(click_text(title));
    ASSERT_TRUE(click_text(i18n::tr("Install")));
    settle();
    ASSERT_TRUE(drawn(row.installed + title));

    if (row.how == Unreadable::Cut) {
        write_file(served / "index.json", text.substr(0, text.size() / 2));
    } else {
        auto catalog = record::from_text<hub::Catalog>(text);
        ASSERT_TRUE(catalog);
        bool found = false;
        for (auto& entry : catalog->entries) {
            if (entry.id != "ford-outpost") continue;
            ASSERT_FALSE(entry.files.empty());
            entry.files.front().archive = true;
            found = true;
        }
        ASSERT_TRUE(found);
        write_file(served / "index.json", record::to_text(*catalog, {.pretty = true}));
    }
    ASSERT_TRUE(click_text(i18n::tr("Refresh")));
    settle();
    EXPECT_TRUE(view()->offline);
    const auto line = containing(row.lead);
    ASSERT_TRUE(line) << "the refusal is not drawn";
    EXPECT_NE(line->find(row.reason), std::string::npos) << *line;
    EXPECT_FALSE(containing(row.installed)) << "the install's notice stands";
    EXPECT_FALSE(containing(row.offline));
    EXPECT_TRUE(drawn(title)) << "the list shown stays";
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)gfx::write_png(
            fs::path(shots) /
                ("hub_unreadable_" + std::string(row.how == Unreadable::Cut ? "cut_" : "refused_") +
                 row.language + ".png"),
            shot());
}

INSTANTIATE_TEST_SUITE_P(
    HubInProgram, AnUnreadableFolderHub,
    ::testing::Values(
        UnreadableRow{Unreadable::Cut, "en", "Installed: ", "The hub can't be read: ",
                      "EOF while parsing", "No connection"},
        UnreadableRow{Unreadable::RefusedEntry, "en", "Installed: ", "The hub can't be read: ",
                      "index.json: ford-outpost: only a mod may be an archive", "No connection"},
        UnreadableRow{Unreadable::Cut, "ru", "Установлено: ", "Хаб не удаётся прочитать: ",
                      "EOF while parsing", "Нет соединения"},
        UnreadableRow{Unreadable::RefusedEntry, "ru", "Установлено: ", "Хаб не удаётся прочитать: ",
                      "index.json: ford-outpost: архивом может быть только мод", "Нет соединения"}),
    [](const ::testing::TestParamInfo<UnreadableRow>& row) {
        return std::string(row.param.how == Unreadable::Cut ? "Cut" : "RefusedEntry") +
               (row.param.language == "ru" ? "Ru" : "En");
    });

}  // namespace hub_program_tests
}  // namespace
