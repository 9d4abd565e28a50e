// The seasonal switch over a hub on the loopback HTTPS server: the season's
// dates, every branch of the "holiday-switch" worker with its log lines,
// the pack worker's ticks and its lock, the busy label, and the App's
// switch tick through a real App over a small older-game install.
#include "ui/shell/app/holiday_start.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "hub/holiday.h"
#include "hub/installed.h"
#include "hub/mods/store.h"
#include "ka/install/locate.h"
#include "rules/content/content.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/audio/inputs.h"
#include "ui/core/clock.h"
#include "ui/games/test_install.h"
#include "ui/hub/screen.h"
#include "ui/install/game_import.h"
#include "ui/install/launch.h"
#include "ui/map/sky/holiday.h"
#include "ui/menu/holiday_windows.h"
#include "ui/shell/app/app.h"
#include "ui/shell/holiday_hub.h"

namespace {
namespace holiday_start_tests {

namespace fs = std::filesystem;
namespace hs = ui::holiday_start;
namespace launch = ui::launch;
using remote_config::Date;
using remote_config::Holiday;
using testing_support::EnvVar;
using testing_support::TempDir;

// A season is known by the year it began in, so a January date belongs to the year before: 10
// January 2025 gives 2024. A date outside the season gives no year.
TEST(HolidaySeason, DatesAndTheirYear) {
    const Holiday builtin;
    const Holiday window{std::pair{Date{2024, 12, 20}, Date{2025, 1, 10}}, true};
    const Holiday off{std::nullopt, false};
    struct Case {
        // The rows refer to the three locals above, which outlive the loop, so no Holiday is
        // copied.
        const Holiday& holiday;
        Date today;
        std::optional<std::int64_t> year;
    };
    // The built-in season still holds on 15 January and is over on the 16th. A window given by
    // dates includes both its ends: 20 December and 10 January are in, the days just outside are
    // not. The switched-off holiday has no season even on 24 December.
    for (const Case& c : {Case{builtin, {2025, 1, 10}, 2024}, Case{builtin, {2025, 12, 20}, 2025},
                          Case{builtin, {2025, 1, 15}, 2024}, Case{builtin, {2025, 1, 16}, {}},
                          Case{builtin, {2025, 11, 30}, {}}, Case{window, {2024, 12, 20}, 2024},
                          Case{window, {2025, 1, 10}, 2024}, Case{window, {2025, 1, 11}, {}},
                          Case{window, {2024, 12, 19}, {}}, Case{off, {2024, 12, 24}, {}}}) {
        EXPECT_EQ(hs::season_year(c.holiday, c.today), c.year)
            << c.today.year << "-" << c.today.month << "-" << c.today.day;
    }
    // The season is due when its year differs from the year last asked. On 10 January 2025 an
    // answer from 2024 still counts, while on 20 December 2025 the year is 2025 and it is due
    // again. Outside the season nothing is due, even if it was never asked.
    EXPECT_TRUE(hs::due(builtin, {2025, 1, 10}, std::nullopt));
    EXPECT_FALSE(hs::due(builtin, {2025, 1, 10}, 2024));
    EXPECT_TRUE(hs::due(builtin, {2025, 12, 20}, 2024));
    EXPECT_FALSE(hs::due(builtin, {2025, 1, 16}, std::nullopt));
}

// A time after the epoch is written in whole seconds, so 90 seconds give "unix 90". A missing time
// and one before the epoch both give "?".
TEST(HolidayStart, DatedTimes) {
    EXPECT_EQ(hs::dated(std::nullopt), "?");
    EXPECT_EQ(hs::dated(std::chrono::system_clock::time_point(std::chrono::seconds(90))),
              "unix 90");
    EXPECT_EQ(hs::dated(std::chrono::system_clock::time_point(std::chrono::seconds(-5))), "?");
}

// A hub folder of the test's own over the loopback hub, with fresh launch
// cells.
class HolidayRun : public ::testing::Test {
  protected:
    // The hub's files are built here and not in the constructor, because a gtest assertion that
    // returns cannot be used there.
    void SetUp() override { ASSERT_TRUE(remote_.build()); }
    // The launch's fetch done with the hub's catalogue.
    void fetched() {
        // The catalogue comes through a real fetch, which also leaves a cached copy in the hub
        // folder. A test that calls this has both the fresh catalogue and the cached one.
        const hub::Hub hub{dir_.path(), hub::Source::from_env()};
        auto catalog = hub.fetch_catalog();
        ASSERT_TRUE(catalog) << catalog.error();
        cells_->STARTED = true;
        cells_->FETCHED_AT.set(launch::Clock::now());
        cells_->CATALOG.set(std::move(*catalog));
        // Raised last, since settled cells without a catalogue are taken for a failed launch.
        cells_->SETTLED = true;
    }
    // The catalogue cached by an earlier launch, none this launch.
    void cached() {
        // The fetched catalogue itself is dropped. What matters is the copy left in the folder,
        // while the launch cells stay empty.
        const hub::Hub hub{dir_.path(), hub::Source::from_env()};
        ASSERT_TRUE(hub.fetch_catalog());
    }
    // Reads the list from the folder on each call, so it shows what a worker really wrote there.
    bool installed(const std::string& id) const { return hub::read_installed(dir_.path()).has(id); }

    holiday_hub::Hub remote_;
    TempDir dir_;
    EnvVar folder_{"MORVEK_HUB_DIR", dir_.path().string()};
    // The address is taken while the fixture is constructed, before SetUp builds the files. It has
    // to stay good when a test builds them a second time.
    EnvVar source_{"MORVEK_HUB", remote_.url()};
    std::unique_ptr<launch::Cells> cells_ = std::make_unique<launch::Cells>();
    // Makes this fixture's cells the ones the code under test sees. It refers to *cells_, so
    // cells_ is declared before it.
    launch::Scope scope_{*cells_};
};

TEST_F(HolidayRun, NoCatalogueAtAll) {
    // The second argument asks for the look to be turned on. With empty cells and an empty hub
    // folder there is no catalogue to find the mod in, so this is an error and not an empty
    // result.
    const auto got = hs::run(dir_.path(), true, std::nullopt);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "the hub cannot be read and no catalog is cached");
}

TEST_F(HolidayRun, NothingAskedNothingDone) {
    fetched();
    const auto got = hs::run(dir_.path(), false, std::nullopt);
    ASSERT_TRUE(got) << got.error();
    // The mod's id is reported even when nothing was asked for, but neither the mod nor the music
    // is written.
    EXPECT_EQ(*got, (hs::Start{"varnel-mock", false, false, false}));
    EXPECT_FALSE(installed("varnel-mock"));
    EXPECT_FALSE(fs::exists(hub::holiday_music_path(dir_.path())));
}

TEST_F(HolidayRun, ATurnOnInstallsTheModAndThePack) {
    fetched();
    const auto got = hs::run(dir_.path(), true, std::nullopt);
    ASSERT_TRUE(got) << got.error();
    // The second field of Start tells that the mod was downloaded. It is true on this first run
    // and false on the repeat below, which finds the files already there.
    EXPECT_EQ(*got, (hs::Start{"varnel-mock", true, false, false}));
    EXPECT_TRUE(installed("varnel-mock"));
    EXPECT_EQ(testing_support::read_file(hub::holiday_music_path(dir_.path())), remote_.music);

    // Again with the mod installed: the fresh catalogue's check finds it
    // the same.
    ::testing::internal::CaptureStderr();
    const auto again = hs::run(dir_.path(), true, "varnel-mock");
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, (hs::Start{"varnel-mock", false, false, false}));
    // The expected text stops at "unix " because the time of the fetch differs from run to run.
    EXPECT_NE(log.find("holiday: the update check of the Christmas mod varnel-mock uses the "
                       "fresh catalog (fetched unix "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("holiday: the Christmas mod varnel-mock has the catalog's files; nothing "
                       "is downloaded"),
              std::string::npos)
        << log;
}

TEST_F(HolidayRun, OnlyACachedCatalogueWaits) {
    cached();
    // This first run puts the mod in place, so that the second has something to check for updates.
    // Its log lines come before the capture and cannot be mistaken for those of the second.
    ASSERT_TRUE(hs::run(dir_.path(), true, std::nullopt));  // installs from the cache
    ::testing::internal::CaptureStderr();
    const auto got = hs::run(dir_.path(), false, "varnel-mock");
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(got) << got.error();
    // The last field is true when the update check was put off because this launch has no fresh
    // catalogue yet. That is still a success: the installed mod can be used meanwhile.
    EXPECT_EQ(*got, (hs::Start{"varnel-mock", false, false, true}));
    EXPECT_NE(log.find("holiday: the update check of the Christmas mod varnel-mock waits: only "
                       "the cached catalog (saved unix "),
              std::string::npos)
        << log;
    // No pack files without this launch's catalogue.
    EXPECT_FALSE(fs::exists(hub::holiday_music_path(dir_.path())));
}

TEST_F(HolidayRun, NoChristmasModAndAFailedInstall) {
    // The hub is built again without a Christmas mod. This must come before fetched(), which hands
    // the hub's catalogue to the cells.
    ASSERT_TRUE(remote_.build(std::nullopt));
    fetched();
    auto got = hs::run(dir_.path(), true, std::nullopt);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "the hub names no Christmas mod");

    holiday_hub::Hub broken;
    ASSERT_TRUE(broken.build());
    // Takes the place of the fixture's address until the test ends. It must be set before
    // Source::from_env() is called below.
    const EnvVar other{"MORVEK_HUB", broken.url()};
    const TempDir dir;
    const hub::Hub hub{dir.path(), hub::Source::from_env()};
    ASSERT_TRUE(hub.fetch_catalog());
    // The mod files go after the catalogue has been cached, so the catalogue still names the mod
    // but its files can no longer be fetched.
    fs::remove_all(broken.server.root() / "mods");
    // The fixture's cells hold the catalogue of the first half, which names no mod. Empty cells
    // make the worker use the one cached from the second hub.
    const std::unique_ptr<launch::Cells> none = std::make_unique<launch::Cells>();
    const launch::Scope scope{*none};
    got = hs::run(dir.path(), true, std::nullopt);
    ASSERT_FALSE(got);
    EXPECT_FALSE(got.error().empty());
    // A failed download must leave no entry in the installed list, or the mod would pass for
    // installed later.
    EXPECT_FALSE(hub::read_installed(dir.path()).has("varnel-mock"));
}

TEST_F(HolidayRun, TheFilesTickAndItsLock) {
    // The state of the pack worker belongs to the process, so the test begins from a new one
    // whatever ran before.
    hs::FILES.slot() = hs::Files{};
    ui::holiday::ON.slot() = true;
    // Not allowed, due, or before the launch's fetch: idle.
    hs::files_tick(false, false);
    // The first argument says that the switch is due, and the second that the pack is allowed at
    // all.
    hs::files_tick(true, true);
    hs::files_tick(false, true);
    EXPECT_TRUE(std::holds_alternative<hs::Files::Idle>(hs::FILES.slot().state));
    fetched();
    // Lowered before the worker starts, so that finding it raised afterwards proves this run's
    // pack has landed.
    ui::audio::inputs::LANDED = false;
    hs::files_tick(false, true);
    EXPECT_TRUE(hs::files_busy());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The worker's end is noticed by a tick, so the loop has to go on ticking. Waiting alone would
    // leave the state busy.
    while (hs::files_busy() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        hs::files_tick(false, true);
    }
    EXPECT_TRUE(std::holds_alternative<hs::Files::Done>(hs::FILES.slot().state));
    EXPECT_TRUE(ui::audio::inputs::LANDED.exchange(false));
    EXPECT_EQ(testing_support::read_file(hub::holiday_music_path(dir_.path())), remote_.music);

    // A launch that settled without a catalogue gives up at once.
    hs::FILES.slot() = hs::Files{};
    // These cells are started and settled but hold no catalogue. One tick then goes straight to
    // Done, as there is nothing left to wait for.
    const std::unique_ptr<launch::Cells> failed = std::make_unique<launch::Cells>();
    failed->STARTED = true;
    failed->SETTLED = true;
    {
        // The block ends the scope here, so the fixture's cells are in force again for the rest of
        // the test.
        const launch::Scope scope{*failed};
        hs::files_tick(false, true);
    }
    EXPECT_TRUE(std::holds_alternative<hs::Files::Done>(hs::FILES.slot().state));
    hs::FILES.slot() = hs::Files{};
    ui::holiday::ON.slot() = false;

    // Two installs never write the pack at once.
    const hub::Hub hub{dir_.path(), hub::Source::from_env()};
    // Taken from the catalogue that fetched() stored above; without that call there would be
    // nothing to dereference.
    hub::HolidayRef holiday = *cells_->CATALOG.get()->value().holiday;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    hub::Hub paced = hub;
    // The pace hook runs during a download and stays inside for 30 ms. One download at a time
    // moves the counter from 0 to 1 and back. Two at once would bring it to 2 and set overlapped.
    paced.pace = [&](std::chrono::milliseconds) {
        if (++inside > 1) overlapped = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        --inside;
    };
    // The music from the earlier part is removed, so that the install has something to download
    // and the hook is called.
    fs::remove(hub::holiday_music_path(dir_.path()));
    std::thread a([&] { (void)hs::install_files(paced, holiday); });
    std::thread b([&] {
        // Thread a may have finished by now, so b removes the file again to have a download of its
        // own.
        fs::remove(hub::holiday_music_path(dir_.path()));
        (void)hs::install_files(paced, holiday);
    });
    // Both threads use locals of this test by reference, so they must end before the result is
    // read and the locals go.
    a.join();
    b.join();
    EXPECT_FALSE(overlapped);
}

TEST(HolidayStart, TheBusyLabel) {
    // The clock flag is shared by the process. Its old value is kept and put back at the end.
    const bool fixed = ui::clock::fixed::FIXED.exchange(true);
    for (const auto& [loader, label] :
         std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>{
             {"holiday", "New Year's files…"},
             {"catalog", "Loading…"},
             {"other", std::nullopt},
             {std::nullopt, std::nullopt}}) {
        // Set for one turn of the loop. Under the fixed clock the variable picks the label, and an
        // unknown name gives none, just like no name.
        const EnvVar set{"MORVEK_LOADER", loader};
        EXPECT_EQ(hs::loader_label(), label) << loader.value_or("(unset)");
    }
    ui::clock::fixed::FIXED = fixed;
}

// The real App over a small install, the hub seam and the main menu's
// seasonal seam, on 24 December 2024 with this launch's catalogue.
class HolidaySwitch : public HolidayRun {
  protected:
    void SetUp() override {
        // The base class builds the hub first, because fetched() below reads the catalogue from
        // it.
        HolidayRun::SetUp();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        test_install::write(base_, test_install::with_tutorial());
        ka::install::set_base_dir(base_);
        ui::hub_view::use_mod_store();
        fetched();
        i18n::set_lang(i18n::Lang::En);
        ui::holiday_windows::GREETING.slot() = false;
    }
    void TearDown() override {
        // An empty store replaces the one that use_mod_store() put in, so later tests do not look
        // for mods in this test's folder.
        ka::install::set_mod_store(std::make_shared<const ka::install::ModStore>());
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui::holiday::MOD_RUNNING.slot() = false;
        ui::holiday::ON.slot() = false;
        ui::holiday_windows::GREETING.slot() = false;
        hs::START_RUNNING = false;
    }
    ui::App make() {
        ui::App app = ui::App::make({}, builtin_);
        app.reload_install();
        i18n::set_lang(i18n::Lang::En);
        return app;
    }
    // Ticks the switch and the mod switch until neither has work left.
    static void settle(ui::App& app) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The body runs before the condition is tested. Nothing is pending before the first tick,
        // so a plain while loop would end without doing anything.
        do {
            // Hands the setting to the look before each tick. A tick can turn map_holiday on
            // itself at the season's start, and the next turn then passes the new value on.
            ui::holiday::set_pref(app.settings.map_holiday, false);
            app.holiday_switch_tick();
            app.poll_mod_switch();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while ((app.holiday_switch_rx || app.mod_switch || app.holiday_target) &&
                 std::chrono::steady_clock::now() < until);
        ASSERT_FALSE(app.holiday_switch_rx || app.mod_switch || app.holiday_target);
    }

    fs::path base_ = dir_ / "ka";
    EnvVar saves_{"MORVEK_SAVE_DIR", (dir_ / "saves").string()};
    EnvVar ka_{"MORVEK_KA_DIR", base_.string()};
    // Inside the built-in season, whose year is 2024. The tests compare that year with
    // holiday_asked.
    EnvVar today_{"MORVEK_TODAY", "2024-12-24"};
    EnvVar env_{"MORVEK_HOLIDAY", std::nullopt};
    std::shared_ptr<const rules::content::Content> builtin_ =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
};

TEST_F(HolidaySwitch, TheSeasonSwitchesToTheModAndTheLookOffSwitchesBack) {
    ui::App app = make();
    ASSERT_TRUE(app.install_present());
    ::testing::internal::CaptureStderr();
    settle(app);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(app.settings.map_holiday);
    // The season's year is stored once the look has been switched on, which keeps the same season
    // from being started twice.
    EXPECT_EQ(app.settings.holiday_asked, 2024);
    EXPECT_FALSE(app.settings.holiday_pending);
    EXPECT_EQ(app.settings.holiday_previous, "");
    EXPECT_EQ(app.active_mod, "varnel-mock");
    EXPECT_TRUE(ui::holiday::look());
    EXPECT_TRUE(ui::holiday_windows::GREETING.slot());
    // The lines are looked for one by one, so their presence is checked but not their order.
    for (const char* line :
         {"holiday: the look is switched on",
          "holiday: the Christmas mod varnel-mock is downloaded",
          "holiday: the look is on (mod varnel-mock, switched true)",
          "holiday: the game plays the Christmas mod varnel-mock; the switch is done"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    // The player turns it off: back to the base game.
    ::testing::internal::CaptureStderr();
    // The setting is all that changes. The date is still 24 December during these ticks, and the
    // stored 2024 keeps the season from turning the look on again.
    app.settings.map_holiday = false;
    settle(app);
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(app.active_mod, std::nullopt);
    // The game to go back to is held while the Christmas mod runs and is cleared after the return.
    EXPECT_FALSE(app.settings.holiday_previous);
    EXPECT_NE(log.find("holiday: the look is off; the game goes back to the base game"),
              std::string::npos)
        << log;
    // The season is not asked again this year.
    EXPECT_FALSE(app.settings.map_holiday);
}

TEST_F(HolidaySwitch, TheLookOffWhileTheModLoadsGoesBackWhenItLands) {
    ui::App app = make();
    app.settings.holiday_asked = 2024;  // the season was asked: the player turns it on
    app.settings.map_holiday = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // This loop leaves out poll_mod_switch() on purpose. With nobody taking the loaded mod, the
    // switch stays under way and the look can be turned off in the middle of it; settle() would
    // finish it first.
    while (!app.mod_switch && std::chrono::steady_clock::now() < until) {
        app.holiday_switch_tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(app.mod_switch);
    EXPECT_EQ(app.holiday_target, "varnel-mock");
    EXPECT_FALSE(ui::holiday_windows::GREETING.slot()) << "no greeting without the season's start";
    ::testing::internal::CaptureStderr();
    app.settings.map_holiday = false;
    // This tick finds the look off while mod_switch is still set, which is the case the log line
    // below tells of. The polls in settle() then let the mod land and bring the base game back.
    app.holiday_switch_tick();
    settle(app);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("holiday: the look is off while the Christmas mod loads; the game goes "
                       "back to the base game when it lands"),
              std::string::npos)
        << log;
    EXPECT_EQ(app.active_mod, std::nullopt);
    EXPECT_FALSE(app.settings.holiday_pending);
}

TEST_F(HolidaySwitch, ACheckOnTheCachedCatalogueRunsAgainWhenTheFreshOneComes) {
    {
        const hub::Hub hub{dir_.path(), hub::Source::from_env()};
        // The cached copy was left by the fetch in SetUp. The mod is installed from it beforehand,
        // so the worker has an installed mod to check.
        const auto catalog = hub.cached_catalog();
        ASSERT_TRUE(catalog);
        ASSERT_TRUE(hub.install(*catalog, "varnel-mock", false));
    }
    ui::App app = make();
    {
        // This launch's fetch has not answered yet.
        const std::unique_ptr<launch::Cells> waiting = std::make_unique<launch::Cells>();
        const launch::Scope scope{*waiting};
        settle(app);
        EXPECT_TRUE(app.holiday_stale);
        EXPECT_EQ(app.active_mod, "varnel-mock");
    }
    ::testing::internal::CaptureStderr();
    // With the block left, the fixture's cells and their catalogue are back, which looks to the
    // App like the fetch answering now. One tick must be enough to start the worker again.
    app.holiday_switch_tick();
    EXPECT_TRUE(app.holiday_switch_rx) << "started again";
    settle(app);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(app.holiday_stale);
    EXPECT_NE(log.find("holiday: the launch's fresh catalog came; the update check runs again"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("uses the fresh catalog"), std::string::npos) << log;
}

}  // namespace holiday_start_tests
}  // namespace
