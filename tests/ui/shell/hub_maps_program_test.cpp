// The start-up map repair in the running program (the real task and its
// frames in an offscreen window) over the mock hub installed in a folder of
// the test's own: a damaged installed map is downloaded again and the main
// menu gets the notice.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "base/channel.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "hub/fetch.h"
#include "hub/install.h"
#include "hub/mods/gates.h"
#include "hub/mods/prepare.h"
#include "hub/mods/store.h"
#include "hub/repair.h"
#include "hub/source.h"
#include "ka/install/startup.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/bench/autorun.h"
#include "ui/bench/run.h"
#include "ui/display/display_mode.h"
#include "ui/games/scenarios.h"
#include "ui/games/test_install.h"
#include "ui/hub/screen.h"
#include "ui/install/game_import.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/options/options_state.h"
#include "ui/shell/app/app.h"
#include "ui/shell/app/mod_switch.h"
#include "ui/shell/task.h"
#include "ui/shell/task_fixture.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

namespace {
namespace hub_maps_program_tests {

namespace fs = std::filesystem;
using testing_support::EnvVar;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Runs the real task in an offscreen window with its saves, settings and hub kept in a temporary
// folder. The members are built in the order declared: the folder comes first because the paths
// use it, and the variables are set before SetUp runs, so before a task can read them.
class HubMapsInProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(ui_test::open_offscreen(1000, 700));
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        // The probe's log is how these tests see the screen: they look for the drawn strings in
        // it.
        ui::text_probe::detail::FORCE_ON.slot() = true;
        // Has to be there before the task starts, because the texts the tests compare are the
        // English ones.
        write_file(tmp / "settings.json", R"({"language":"en"})");
        ui::language::reset_for_tests();
        ui::main_menu::reset_options_state();
        ui::display::state() = {};
    }
    void TearDown() override {
        // The task goes first, while the window and the slots it draws with still exist; the
        // window is closed last.
        task.reset();
        ui::display::state() = {};
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
        ui::main_menu::reset_options_state();
        gfx::close_window();
    }

    TempDir tmp;
    fs::path hub_dir = tmp / "hub";
    EnvVar saves{"MORVEK_SAVE_DIR", tmp.path().string()};
    EnvVar config{"XDG_CONFIG_HOME", (tmp / "config").string()};
    EnvVar source{"MORVEK_HUB", "mock"};
    EnvVar folder{"MORVEK_HUB_DIR", hub_dir.string()};
    ui::GfxHost host;
    std::unique_ptr<ui::Task> task;
};

TEST_F(HubMapsInProgram, ADamagedMapIsRestoredAtStartUp) {
    const hub::Hub hub{hub_dir, {hub::Source::Mock{}}};
    const auto catalog = hub.catalog();
    ASSERT_TRUE(catalog) << catalog.error();
    ASSERT_TRUE(hub.install(*catalog, "ford-outpost", false));
    const fs::path map = hub_dir / "maps/Hub_Ford.KAm";
    // The good bytes are kept before the file is spoilt, so the repaired map can be compared with
    // them.
    const std::string sound = read_file(map);
    write_file(map, "spoilt");
    // Makes sure the damage is noticed before the task starts; otherwise the checks at the end
    // could pass without a repair.
    ASSERT_EQ(hub::damaged_map_files(hub_dir), std::vector<fs::path>{map});

    task = std::make_unique<ui::Task>(host, std::vector<std::string>{"morvek"},
                                      ui_test::quiet_hooks([](ui::App&, std::string_view reason) {
                                          // The run should never ask for an exit, so the hook
                                          // turns one into a failure that names its reason.
                                          ADD_FAILURE() << "exit: " << reason;
                                      }));
    task->startup();
    // The main menu shows the notice once the "hub-maps" worker answers, and
    // clears it.
    const std::string text = "The hub's damaged or missing maps were restored.";
    // Matches the whole string. It is asked after each frame because the notice is cleared once
    // shown and may be missing from later frames.
    const auto drawn = [&] {
        for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
            if (d.text == text) return true;
        return false;
    };
    // The worker answers in its own time, so frames run until the text is seen or 30 seconds have
    // passed. The short sleep in the loop leaves the worker time to run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!drawn() && std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(task->frame());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Needed after the loop, which also ends when the time is up.
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(task->app().notice);
    EXPECT_EQ(task->app().screen.id(), ui::ScreenId::MainMenu);
    EXPECT_EQ(read_file(map), sound);
    EXPECT_TRUE(hub::damaged_map_files(hub_dir).empty());
}

TEST(HubReads, TheMapCheckAnswersRestoredFilesAndFailures) {
    const TempDir tmp;
    const EnvVar source{"MORVEK_HUB", "mock"};
    const hub::Hub hub{tmp.path(), {hub::Source::Mock{}}};
    const auto catalog = hub.catalog();
    ASSERT_TRUE(catalog) << catalog.error();
    for (const char* id : {"black-wood", "ford-outpost", "north-march"})
        ASSERT_TRUE(hub.install(*catalog, id, false)) << id;
    // map_check returns the check as a callable, and the second pair of parentheses runs it. With
    // three sound maps nothing is restored.
    EXPECT_EQ(ui::hub_view::map_check(tmp.path())().restored, std::vector<std::string>{});

    // One restored; two that cannot be, their lines joined.
    hub::Installed installed = hub::read_installed(tmp.path());
    for (const char* id : {"black-wood", "north-march"}) {
        // Without recorded sources, and with version 0.1 where the hub has 1.0, these two maps
        // cannot be fetched again. The entry of ford-outpost is left as it is, so its map can.
        installed.entries.at(id).sources.clear();
        installed.entries.at(id).version = "0.1";
    }
    // The check reads the record from the folder, so the changes must be saved before it runs.
    ASSERT_TRUE(hub::Hub::save_installed(tmp.path(), installed));
    for (const char* map : {"Hub_BlackWood.KAm", "Hub_Ford.KAm", "Hub_North2.KAm"})
        fs::remove(tmp.path() / "maps" / map);
    const ui::MapRepair repair = ui::hub_view::map_check(tmp.path())();
    // The map of ford-outpost comes back although black-wood, listed before it, fails: one failure
    // does not stop the others.
    EXPECT_EQ(repair.restored,
              std::vector<std::string>{(tmp.path() / "maps/Hub_Ford.KAm").string()});
    // Each failure is put behind its entry's id, and the error text itself starts with the id too,
    // hence the doubled names. The two lines are joined with a semicolon.
    EXPECT_EQ(repair.failure,
              "black-wood: black-wood: the hub has version 1.0, 0.1 is installed; north-march: "
              "north-march: the hub has version 1.0, 0.1 is installed");
}

TEST(HubReads, GatesModsAndTheFolderToLoad) {
    const TempDir tmp;
    const fs::path hub_dir = tmp / "hub";
    const EnvVar folder{"MORVEK_HUB_DIR", hub_dir.string()};
    hub::Installed installed;
    // Three entries make up the cases: the mod "m", the campaign "c" that requires it, and "p",
    // which requires nothing. The map of "c" should therefore show only while "m" is active.
    installed.entries["m"].kind = hub::Kind::Mod;
    installed.entries["m"].title = {"Мод", "The mod"};
    installed.entries["c"].kind = hub::Kind::Campaign;
    installed.entries["c"].requires_ = {"m"};
    installed.entries["c"].files = {"maps/C.KAm"};
    installed.entries["p"].files = {"maps/P.KAm"};
    ASSERT_TRUE(hub::Hub::save_installed(hub_dir, installed));
    write_file(hub_dir / "mods/m/files/data.ini", "[mod]");
    // The size 5 is the length of the text "[mod]" written above, and the hash is taken from that
    // same file, so the manifest agrees with what is on disk.
    ASSERT_TRUE(hub::mods::write_manifest(
        hub_dir, "m",
        {{{"data.ini", 5, hub::mods::logical_sha256({hub_dir / "mods/m/files/data.ini"}).value()}},
         {}}));

    namespace mods = hub::mods;
    // The list's group of a hub map: 0 the base game's, 1 the mod's, 2 not shown.
    const auto group = [](const mods::MapGate& gate, const char* file, bool same) {
        // Without an active mod the chain is empty and the current group is the base game's own,
        // so Current gives 0 then and 1 otherwise.
        switch (gate.group(fs::path(file), same)) {
            case mods::MapGroup::Hidden:
                return 2;
            case mods::MapGroup::Current:
                return gate.chain.empty() ? 0 : 1;
            case mods::MapGroup::BaseGame:
                return 0;
        }
        // Each of the three cases returns, so this line is met only by a value outside them, which
        // counts as not shown.
        return 2;
    };
    EXPECT_EQ(hub::local_dir(), hub_dir);
    auto gate = mods::MapGate::read(hub_dir);
    EXPECT_EQ(gate.chain.size(), 0u);
    // No mod is active yet, so the campaign's map is hidden, while the map without requirements is
    // in the base group.
    EXPECT_EQ(group(gate, "C.KAm", false), 2);
    EXPECT_EQ(group(gate, "P.KAm", false), 0);
    // The same map as in the line before, now hidden because the last argument is true.
    EXPECT_EQ(group(gate, "P.KAm", true), 2);
    ASSERT_TRUE(mods::write_active(hub_dir, "m"));
    // The gate is read from the folder, so it has to be read again after the active mod has
    // changed.
    gate = mods::MapGate::read(hub_dir);
    EXPECT_EQ(gate.chain.size(), 1u);
    // The name is found without regard to case and without its folder: "c.kam" stands for the
    // recorded "maps/C.KAm".
    EXPECT_EQ(group(gate, "c.kam", false), 1);
    EXPECT_EQ(group(gate, "P.KAm", false), 0);

    write_file(tmp / "base/Maps/One.KAm", "one");
    write_file(tmp / "install/Maps/One.KAm", "one");
    write_file(tmp / "install/Maps/Two.KAm", "two");
    const auto base = mods::BaseMaps::make({tmp / "base/Maps/One.KAm"});
    // This copy has the name and bytes of the base map but lies in another folder, so the full
    // path does not decide the origin.
    EXPECT_EQ(base.origin(tmp / "install/Maps/One.KAm"), mods::MapOrigin::Base);
    EXPECT_NE(base.origin(tmp / "install/Maps/Two.KAm"), mods::MapOrigin::Base);
    EXPECT_TRUE(
        mods::InstallMaps::make({tmp / "install/Maps/Two.KAm", tmp / "install/Maps/One.KAm"})
            .has_same(tmp / "base/Maps/One.KAm"));

    // Of the two titles recorded for the mod, the English one is listed.
    EXPECT_EQ(ui::hub_view::installed_mods(hub_dir),
              (std::vector<std::pair<std::string, std::string>>{{"m", "The mod"}}));
    EXPECT_EQ(ui::hub_view::active_mod(hub_dir), "m");

    ui::hub_view::use_mod_store();
    const auto store = ka::install::mod_store();
    EXPECT_EQ(store->hub_dir(), hub_dir);
    EXPECT_FALSE(store->install_waits_for_conversion(hub_dir, tmp / "base"));
    EXPECT_EQ(store->active_install_dir(tmp / "base"), hub::mods::mod_game_dir(hub_dir, "m"));
    // The test wrote data.ini only under mods/m/files, so finding it here shows that the mod's
    // game folder was filled from there.
    EXPECT_EQ(testing_support::read_file(hub_dir / "mods/m/game/data.ini"), "[mod]");
    // Puts a plain store back, so that later tests do not go through this test's hub folder, which
    // is deleted at the end.
    ka::install::set_mod_store(std::make_shared<const ka::install::ModStore>());
}

// The main menu's mod link in the running program over the mock hub with
// "varnel-mock" installed and a small install of the older game.
class ModLinkInProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ui_test::open_offscreen(1000, 700));
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::text_probe::detail::FORCE_ON.slot() = true;
        write_file(tmp / "settings.json", R"({"language":"en"})");
        ui::language::reset_for_tests();
        ui::main_menu::reset_options_state();
        ui::display::state() = {};
        test_install::write(tmp / "ka", test_install::with_tutorial());
        // The mod is installed straight into the hub folder before a task exists, so the task
        // finds it there from its start.
        const hub::Hub hub{hub_dir, {hub::Source::Mock{}}};
        const auto catalog = hub.catalog();
        ASSERT_TRUE(catalog) << catalog.error();
        ASSERT_TRUE(hub.install(*catalog, "varnel-mock", false));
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
        // Clears the mouse position and button bits that frame() leaves in the shared input.
        gfx::input_mut() = {};
        gfx::close_window();
    }
    // Runs one frame with the mouse input given. The button bits are cleared on each call but the
    // position stays, so a call without arguments leaves the pointer where it was. If both
    // arguments are given, the press wins. A failed ASSERT leaves only this function, and the
    // caller goes on.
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
    ::testing::AssertionResult click_text(std::string_view text) {
        // The click aims at the middle of the letters: y is the baseline, so half the ascent is
        // taken off. A text at x 100 and y 50, 60 wide with an ascent of 12, is clicked at (130,
        // 44). If the text was logged more than once, the last place is used.
        std::optional<gfx::Vec2> at;
        for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
            if (d.text == text) at = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        if (!at) return ::testing::AssertionFailure() << "\"" << text << "\" not drawn";
        // The press and the release get a frame each, as a click needs both. The third frame draws
        // the result, so the next text can be looked up at once.
        frame(at);
        frame({}, at);
        frame();
        return ::testing::AssertionSuccess();
    }
    bool drawn(std::string_view text) const {
        for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
            if (d.text == text) return true;
        return false;
    }
    // Frames until the switch is done; whether "Preparing the mod…" showed.
    bool until_switched() {
        bool preparing = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // At least one frame runs, even if the switch has ended before the call. After 60 seconds
        // the loop gives up without a failure of its own, and the caller's checks on the app have
        // to catch that.
        do {
            frame();
            // The flag lets the picture be taken once, at the first frame that shows the text.
            if (!preparing && drawn("Preparing the mod…")) {
                preparing = true;
                shot = gfx_test::screen_top_left(1000, 700);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (task->app().mod_switch && std::chrono::steady_clock::now() < until);
        // One more frame, so that the menu is drawn after the switch has ended.
        frame();
        return preparing;
    }

    // The window as the first frame of "Preparing the mod…" left it.
    gfx::Image shot;
    TempDir tmp;
    fs::path hub_dir = tmp / "hub";
    EnvVar saves{"MORVEK_SAVE_DIR", tmp.path().string()};
    EnvVar config{"XDG_CONFIG_HOME", (tmp / "config").string()};
    EnvVar source{"MORVEK_HUB", "mock"};
    EnvVar folder{"MORVEK_HUB_DIR", hub_dir.string()};
    EnvVar ka{"MORVEK_KA_DIR", (tmp / "ka").string()};
    ui::GfxHost host;
    std::unique_ptr<ui::Task> task;
};

TEST_F(ModLinkInProgram, ChoosingTheModReloadsTheInstallFromItsFolder) {
    task = std::make_unique<ui::Task>(host, std::vector<std::string>{"morvek"},
                                      ui_test::quiet_hooks([](ui::App&, std::string_view reason) {
                                          ADD_FAILURE() << "exit: " << reason;
                                      }));
    task->startup();
    ui::display::state().nudges = 2;
    frame();
    ASSERT_TRUE(task->app().install_present());
    EXPECT_EQ(task->app().assets.art->install.root, tmp / "ka");

    // The link says so while a switch runs: shown over a switch whose worker
    // never answers, since the real one can finish before a frame is drawn.
    task->app().mod_switch =
        ui::ModSwitch{base::make_channel<ui::ModBuilt>(), std::string("varnel-mock")};
    frame();
    frame();
    ASSERT_TRUE(drawn("Preparing the mod…"));
    shot = gfx_test::screen_top_left(1000, 700);
    task->app().mod_switch.reset();
    frame();
    ASSERT_TRUE(click_text("Mod: No mod"));
    ASSERT_TRUE(click_text("Mod: Varnel (mock)"));
    ASSERT_TRUE(task->app().mod_switch);
    (void)until_switched();
    // The mod link's corner of the menu as reviewed (the rest of the menu is
    // its own pictures' business).
    gfx::Image corner;
    // The picture cut here is the one taken above, or the newer one from until_switched() if the
    // text was seen during the real switch.
    corner.width = 240;
    corner.height = 40;
    // Copies columns 760 to 999 and rows 656 to 695 of the 1000 by 700 picture, so the corner
    // touches the right edge and ends 4 rows above the bottom. The first byte read is at (656 *
    // 1000 + 760) * 4 = 2627040.
    for (std::uint32_t y = 656; y < 696; ++y)
        for (std::uint32_t x = 760; x < 1000; ++x)
            for (std::uint32_t c = 0; c < 4; ++c)
                corner.bytes.push_back(shot.bytes[(std::size_t{y} * shot.width + x) * 4 + c]);
    gfx_test::same_as_reviewed(corner, "ui/menu/menu_mod_switch.png");
    EXPECT_EQ(task->app().active_mod, "varnel-mock");
    EXPECT_EQ(task->app().assets.art->install.root, hub_dir / "mods/varnel-mock/game");
    EXPECT_TRUE(fs::is_regular_file(hub_dir / "active.json"));
    EXPECT_TRUE(fs::is_regular_file(hub_dir / "mods/varnel-mock/game/mod.json"));
    // The text after the check is built only when the check fails, so the notice is read only when
    // there is one.
    EXPECT_FALSE(task->app().notice) << *task->app().notice;

    ASSERT_TRUE(click_text("Mod: Varnel (mock)"));
    ASSERT_TRUE(click_text("Mod: No mod"));
    until_switched();
    EXPECT_EQ(task->app().active_mod, std::nullopt);
    // Playing without a mod is recorded by the missing file, not by an empty one.
    EXPECT_FALSE(fs::exists(hub_dir / "active.json"));
    EXPECT_EQ(task->app().assets.art->install.root, tmp / "ka");
}

// A failed mod switch's notice shows on the main menu in the player's
// language and is cleared; the menu's next frames go on without it.
TEST_F(ModLinkInProgram, AFailedSwitchsNoticeShowsOnTheMainMenu) {
    for (const char* lang : {"en", "ru"}) {
        SCOPED_TRACE(lang);
        write_file(tmp / "settings.json", std::string(R"({"language":")") + lang + "\"}");
        // The language is forgotten after the new settings are written and before the task is
        // built, so that startup takes it from the file.
        ui::language::reset_for_tests();
        task =
            std::make_unique<ui::Task>(host, std::vector<std::string>{"morvek"},
                                       ui_test::quiet_hooks([](ui::App&, std::string_view reason) {
                                           ADD_FAILURE() << "exit: " << reason;
                                       }));
        task->startup();
        frame();
        ASSERT_EQ(task->app().screen.id(), ui::ScreenId::MainMenu);
        // The test keeps its own hold on the channel and plays the worker, so it decides in which
        // frame the failure arrives.
        auto channel = base::make_channel<ui::ModBuilt>();
        task->app().mod_switch = ui::ModSwitch{channel, std::string("varnel-mock")};
        frame();
        ASSERT_TRUE(channel->send(ui::ModBuilt{ui::ModBuilt::Failed{"the store is locked"}}));
        frame();
        frame();
        // Built after startup, when the language is set, so the expected text is in the language
        // of this round.
        const std::string shown =
            i18n::fill(i18n::tr("Cannot play the mod: {e}."), {{"e", "the store is locked"}});
        if (std::string_view(lang) == "ru") {
            // Without a translation both the expected and the drawn text would be English and
            // still agree, so the Russian round also checks that the English wording is gone.
            EXPECT_EQ(shown.find("Cannot"), std::string::npos);
        }
        EXPECT_TRUE(drawn(shown)) << shown;
        EXPECT_FALSE(task->app().notice);
        EXPECT_FALSE(task->app().mod_switch);
        // The task is destroyed here because the assignment in the next round would otherwise
        // build the second task while the first is still alive.
        task.reset();
        i18n::set_lang(i18n::Lang::En);
    }
}

// Once the failed switch's notice has shown, the main menu is quiet again:
// the performance test's trigger file dropped after it starts a run.
TEST_F(ModLinkInProgram, TheTriggerFileStartsARunAfterTheNotice) {
    ui::bench_autorun::reset_for_tests();
    task = std::make_unique<ui::Task>(host, std::vector<std::string>{"morvek"},
                                      ui_test::quiet_hooks());
    task->startup();
    frame();
    ASSERT_EQ(task->app().screen.id(), ui::ScreenId::MainMenu);
    auto channel = base::make_channel<ui::ModBuilt>();
    task->app().mod_switch = ui::ModSwitch{channel, std::string("varnel-mock")};
    frame();
    ASSERT_TRUE(channel->send(ui::ModBuilt{ui::ModBuilt::Failed{"the store is locked"}}));
    const std::string shown =
        i18n::fill(i18n::tr("Cannot play the mod: {e}."), {{"e", "the store is locked"}});
    bool seen = false;
    // Stops at the frame that shows the text, since the notice is cleared afterwards and a later
    // frame may lack it.
    for (int i = 0; i < 5 && !seen; ++i) {
        frame();
        seen = drawn(shown);
    }
    EXPECT_TRUE(seen) << shown;
    // No run may be going yet, or the check for Running below would prove nothing about the
    // trigger file.
    ASSERT_EQ(ui::bench::PHASE.slot(), ui::bench::Phase::Idle);

    const fs::path app_dir = tmp / "config" / "morvek";
    write_file(app_dir / "bench-autorun.txt", "mine\nmap=Valley\n");
    // Gives the trigger at most ten frames and stops as soon as the phase leaves Idle.
    for (int i = 0; i < 10 && ui::bench::PHASE.slot() == ui::bench::Phase::Idle; ++i) frame();
    EXPECT_FALSE(fs::exists(app_dir / "bench-autorun.error"))
        << read_file(app_dir / "bench-autorun.error");
    EXPECT_FALSE(fs::exists(app_dir / "bench-autorun.txt")) << "the trigger is taken";
    EXPECT_EQ(ui::bench::PHASE.slot(), ui::bench::Phase::Running);
    // The run is cancelled while the app it works on still exists, before the task is reset.
    if (ui::bench::PHASE.slot() == ui::bench::Phase::Running)
        ui::bench::cancel(*task->app().table.bench_port(task->app()));
    task.reset();
    ui::bench_autorun::reset_for_tests();
}

// A trigger file dropped while a mod switch runs waits for the switch to end.
TEST_F(ModLinkInProgram, TheTriggerFileWaitsForARunningModSwitch) {
    ui::bench_autorun::reset_for_tests();
    task = std::make_unique<ui::Task>(host, std::vector<std::string>{"morvek"},
                                      ui_test::quiet_hooks());
    task->startup();
    frame();
    ASSERT_EQ(task->app().screen.id(), ui::ScreenId::MainMenu);
    // Nothing is ever sent on this channel, so the switch stays under way for as long as the test
    // wants.
    auto channel = base::make_channel<ui::ModBuilt>();
    task->app().mod_switch = ui::ModSwitch{channel, std::string("varnel-mock")};
    const fs::path app_dir = tmp / "config" / "morvek";
    write_file(app_dir / "bench-autorun.txt", "mine\nmap=Valley\n");
    // Ten frames are also the most the trigger gets once the switch is gone, so both halves of the
    // test allow the same number.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_TRUE(fs::exists(app_dir / "bench-autorun.txt")) << "taken during the switch";
    EXPECT_EQ(ui::bench::PHASE.slot(), ui::bench::Phase::Idle);

    // Ends the switch without an answer, so no notice comes between the menu and the trigger file.
    task->app().mod_switch.reset();
    for (int i = 0; i < 10 && ui::bench::PHASE.slot() == ui::bench::Phase::Idle; ++i) frame();
    EXPECT_FALSE(fs::exists(app_dir / "bench-autorun.txt")) << "the trigger is taken";
    EXPECT_EQ(ui::bench::PHASE.slot(), ui::bench::Phase::Running);
    if (ui::bench::PHASE.slot() == ui::bench::Phase::Running)
        ui::bench::cancel(*task->app().table.bench_port(task->app()));
    // The task goes before the trigger's state is reset, so no further frame can change that state
    // for the next test.
    task.reset();
    ui::bench_autorun::reset_for_tests();
}

}  // namespace hub_maps_program_tests
}  // namespace
