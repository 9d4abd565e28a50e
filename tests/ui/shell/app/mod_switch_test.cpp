// Switching mods through the real App over the mock hub installed in a
// folder of the test's own and a small older-game install: the
// "mod-switch" worker, the queued choices, the hub's repair on the way, a
// switch whose install cannot be loaded, a lost worker, the pruning of game
// folders, and the seasonal bookkeeping of the mod list's refresh.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "hub/fetch.h"
#include "hub/install.h"
#include "hub/mods/prepare.h"
#include "hub/mods/store.h"
#include "ka/install/locate.h"
#include "ka/install/startup.h"
#include "rules/content/content.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "telemetry/hub.h"
#include "ui/core/fake_host.h"
#include "ui/games/test_install.h"
#include "ui/hub/screen.h"
#include "ui/install/game_import.h"
#include "ui/map/sky/holiday.h"
#include "ui/shell/app/app.h"

namespace {
namespace mod_switch_tests {

namespace fs = std::filesystem;
using testing_support::EnvVar;
using testing_support::TempDir;
using testing_support::write_file;
using Queued = std::optional<std::optional<std::string>>;

// The main menu's running-mod flag, set for one mod id.
ui::main_menu::Port menu_flag() {
    // Keeps the menu's own port and replaces one callback, so that a test can read the flag from a
    // global slot. No mod at all, like any id but winter-fest, gives false.
    ui::main_menu::Port port = ui::main_menu::own_port();
    port.set_running_mod = [](const std::optional<std::string>& mod) {
        ui::holiday::MOD_RUNNING.slot() = mod && *mod == "winter-fest";
    };
    return port;
}

// Fixture for switches on real folders: base_ holds the game, hub_ the mods and the record of the
// active one. choose_mod() starts a worker, and its result reaches the app only through
// poll_mod_switch(), which settle() repeats. The source is the built-in mock, so no server is
// needed.
class ModSwitch : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        test_install::write(base_, test_install::with_tutorial());
        ka::install::set_base_dir(base_);
        const hub::Hub hub{hub_, {hub::Source::Mock{}}};
        const auto catalog = hub.catalog();
        ASSERT_TRUE(catalog) << catalog.error();
        // This leaves two mods installed, since varnel-mock comes with varnel-mercs. The tests
        // below choose either without installing it first.
        ASSERT_TRUE(hub.install(*catalog, "varnel-mercs", false));
        ui::hub_view::use_mod_store();
        ui::holiday::MOD_RUNNING.slot() = false;
        i18n::set_lang(i18n::Lang::En);
    }
    void TearDown() override {
        // The lookup, the mod store, the holiday flag and AUTO are global, so each is put back
        // before this test's folders disappear.
        telemetry::set_active_mod_lookup(nullptr);
        ka::install::set_mod_store(std::make_shared<const ka::install::ModStore>());
        ui::holiday::MOD_RUNNING.slot() = false;
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
    }
    ui::App make() {
        ui::App app = ui::App::make({}, builtin_, menu_flag());
        i18n::set_lang(i18n::Lang::En);
        return app;
    }
    // Polls until the switch and any queued one are done.
    static void settle(ui::App& app) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Only the running switch is watched, not the queue. This works because the poll that ends
        // one switch starts the queued one at once, so mod_switch is never seen empty between the
        // two.
        while (app.mod_switch && std::chrono::steady_clock::now() < until) {
            app.poll_mod_switch();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(app.mod_switch);
    }
    // The folder a mod is played from, which becomes the root of the loaded install. It is not the
    // folder of the mod's own files, which mod_files_dir() gives.
    fs::path game(const std::string& id) const { return hub::mods::mod_game_dir(hub_, id); }

    TempDir tmp_;
    fs::path base_ = tmp_ / "ka";
    fs::path hub_ = tmp_ / "hub";
    EnvVar saves_{"MORVEK_SAVE_DIR", (tmp_ / "saves").string()};
    EnvVar ka_{"MORVEK_KA_DIR", base_.string()};
    EnvVar source_{"MORVEK_HUB", "mock"};
    EnvVar folder_{"MORVEK_HUB_DIR", hub_.string()};
    std::shared_ptr<const rules::content::Content> builtin_ =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
};

TEST_F(ModSwitch, TwoQuickChoicesRunOneAfterTheOther) {
    ui::App app = make();
    EXPECT_EQ(app.installed_mods.size(), 2u);
    app.choose_mod("varnel-mock");
    ASSERT_TRUE(app.mod_switch);
    app.choose_mod("varnel-mercs");
    // The outer optional says whether a choice waits, the inner one which: an id, or nothing for
    // the base game.
    EXPECT_EQ(app.queued_mod, Queued("varnel-mercs"));
    settle(app);
    EXPECT_EQ(app.active_mod, "varnel-mercs");
    EXPECT_FALSE(app.queued_mod);
    EXPECT_FALSE(app.notice) << *app.notice;
    ASSERT_TRUE(app.install_present());
    EXPECT_EQ(app.assets.art->install.root, game("varnel-mercs"));
    EXPECT_TRUE(fs::is_regular_file(game("varnel-mercs") / "mod.json"));
    // The choice is also stored in the hub folder, and it has to agree with what the app holds in
    // memory.
    EXPECT_EQ(hub::mods::active_mod(hub_), "varnel-mercs");

    // The active mod chosen during a switch queues nothing once it is active.
    app.choose_mod("varnel-mock");
    app.choose_mod("varnel-mock");
    settle(app);
    EXPECT_EQ(app.active_mod, "varnel-mock");

    // The base game chosen during a switch runs after it.
    app.choose_mod("varnel-mercs");
    app.choose_mod(std::nullopt);
    // The in_place form is needed because Queued(std::nullopt) would mean an empty queue, not a
    // queued base game.
    EXPECT_EQ(app.queued_mod, Queued(std::in_place, std::nullopt));
    settle(app);
    EXPECT_EQ(app.active_mod, std::nullopt);
    // The base game is recorded by the absence of active.json, and it is played straight from its
    // own folder, without a copy under the hub.
    EXPECT_FALSE(fs::exists(hub_ / "active.json"));
    EXPECT_EQ(app.assets.art->install.root, base_);
}

TEST_F(ModSwitch, TelemetryNamesTheActiveModsGame) {
    // No App is made here: what SetUp installed is enough for telemetry to find the active mod.
    // Each call to install_loaded() asks the hub folder again, so the id changes after
    // write_active() and the next call.
    telemetry::install_loaded(true);
    EXPECT_EQ(telemetry::game_id(), "ka");
    ASSERT_TRUE(hub::mods::write_active(hub_, "varnel-mercs"));
    telemetry::install_loaded(true);
    EXPECT_EQ(telemetry::game_id(), "varnel-mercs");
    // Without an install the base game runs whatever the hub holds.
    telemetry::install_loaded(false);
    EXPECT_EQ(telemetry::game_id(), "ka");
}

TEST_F(ModSwitch, ARemovedModFileIsRestored) {
    ui::App app = make();
    // The file goes from the mod's own files after they were installed, so the switch has to
    // notice the loss itself.
    fs::remove(hub::mods::mod_files_dir(hub_, "varnel-mock") / "mod.json");
    app.choose_mod("varnel-mock");
    settle(app);
    EXPECT_EQ(app.active_mod, "varnel-mock");
    // A repair is reported through the same notice as a failure, so a notice alone does not mean
    // that the switch failed. The active mod has to be checked as well.
    EXPECT_EQ(app.notice, i18n::tr("The mod's damaged or missing files were restored."));
    EXPECT_TRUE(fs::is_regular_file(hub::mods::mod_files_dir(hub_, "varnel-mock") / "mod.json"));
}

TEST_F(ModSwitch, AnInstallThatCannotBeLoadedKeepsTheGameAsItWas) {
    ui::App app = make();
    app.choose_mod("varnel-mock");
    settle(app);
    ASSERT_EQ(app.active_mod, "varnel-mock");
    // Folders the pruning would remove.
    for (const char* id : {"old-a", "old-b", "old-c"}) write_file(game(id) / "x", "x");
    const fs::path root = app.assets.art->install.root;
    // The base game loses a table: the next install does not load, while
    // the running one keeps its own links to the files.
    fs::rename(base_ / "Rus_Units.ini", tmp_ / "Rus_Units.ini");
    app.choose_mod("varnel-mercs");
    settle(app);
    // Put back before anything is compared, so the checks below see what the failed switch left
    // and not a broken base game.
    fs::rename(tmp_ / "Rus_Units.ini", base_ / "Rus_Units.ini");
    EXPECT_EQ(app.notice,
              i18n::fill(i18n::tr("Cannot play the mod: {e}."),
                         {{"e",
                           "no Kovendar Ages install found (set MORVEK_KA_DIR once, or put "
                           "the game in ~/Games)"}}));
    EXPECT_EQ(app.active_mod, "varnel-mock");
    // Memory, disk and loaded install must all still name varnel-mock. If the hub folder kept
    // varnel-mercs, the next start would try the mod that has just failed.
    EXPECT_EQ(hub::mods::active_mod(hub_), "varnel-mock");
    EXPECT_EQ(app.assets.art->install.root, root);
    // Pruning belongs to a switch that succeeded. After a failed one even folders without a
    // last_played file stay.
    for (const char* id : {"old-a", "old-b", "old-c"}) EXPECT_TRUE(fs::exists(game(id))) << id;
}

TEST_F(ModSwitch, FailuresAndALostWorker) {
    ui::App app = make();
    // An unknown id is not refused at the choice but comes back as the switch's error, with the id
    // in front.
    app.choose_mod("not-installed");
    settle(app);
    EXPECT_EQ(app.notice, i18n::fill(i18n::tr("Cannot play the mod: {e}."),
                                     {{"e", "not-installed: not installed"}}));
    EXPECT_EQ(app.active_mod, std::nullopt);

    // A worker gone without a word.
    auto channel = base::make_channel<ui::ModBuilt>();
    channel->close();
    // A switch made by hand, with no worker behind it. The old notice is cleared first so that the
    // text compared below can only come from this poll.
    app.mod_switch = ui::ModSwitch{channel, "varnel-mock"};
    app.notice.reset();
    app.poll_mod_switch();
    EXPECT_FALSE(app.mod_switch);
    EXPECT_EQ(app.notice, i18n::tr("The mod does not play; the base game is played."));
}

TEST_F(ModSwitch, TwoRecentGameFoldersAreKept) {
    ui::App app = make();
    // Both folders carry a last_played mark made before the two switches below. The two mods
    // played afterwards are the more recent ones and take both places, so these go.
    for (const char* id : {"old-a", "old-b"}) {
        write_file(game(id) / "x", "x");
        write_file(hub_ / "mods" / id / "last_played", "");
    }
    app.choose_mod("varnel-mock");
    settle(app);
    app.choose_mod("varnel-mercs");
    settle(app);
    EXPECT_TRUE(fs::exists(game("varnel-mercs")));
    EXPECT_TRUE(fs::exists(game("varnel-mock")));
    EXPECT_FALSE(fs::exists(game("old-a")));
    EXPECT_FALSE(fs::exists(game("old-b")));
}

TEST_F(ModSwitch, TheSeasonalBookkeeping) {
    struct Case {
        const char* today;
        std::optional<std::int64_t> asked;
    };
    // The year stored is the one in which the season began: 10 January 2027 still belongs to the
    // winter of 2026, and 24 December 2027 opens that of 2027. On 20 January the season is over
    // and no year is stored.
    for (const Case& c :
         {Case{"2027-01-10", 2026}, Case{"2027-01-20", std::nullopt}, Case{"2027-12-24", 2027}}) {
        const EnvVar today{"MORVEK_TODAY", c.today};
        ASSERT_TRUE(hub::mods::write_active(hub_, std::nullopt));
        ui::App app = make();
        app.settings.map_holiday = false;
        app.settings.holiday_asked.reset();
        // Memory says varnel-mock while the hub folder is about to say winter-fest. refresh_mods()
        // sees the difference as a change of game and keeps the old id as holiday_previous.
        app.active_mod = "varnel-mock";
        ASSERT_TRUE(hub::mods::write_active(hub_, "winter-fest"));
        app.refresh_mods();
        EXPECT_TRUE(ui::holiday::MOD_RUNNING.slot()) << c.today;
        // The look goes on for all three dates, also outside the season, because the running mod
        // asks for it. The date decides only holiday_asked.
        EXPECT_TRUE(app.settings.map_holiday) << c.today;
        EXPECT_EQ(app.settings.holiday_asked, c.asked) << c.today;
        EXPECT_EQ(app.settings.holiday_previous, "varnel-mock") << c.today;

        // Another game: the look goes off.
        ASSERT_TRUE(hub::mods::write_active(hub_, "varnel-mock"));
        // Leaving the mod undoes the look and forgets the previous game, so a later return to
        // winter-fest starts afresh.
        app.refresh_mods();
        EXPECT_FALSE(ui::holiday::MOD_RUNNING.slot());
        EXPECT_FALSE(app.settings.map_holiday);
        EXPECT_FALSE(app.settings.holiday_previous);
        EXPECT_FALSE(app.holiday_look);
    }
}

}  // namespace mod_switch_tests
}  // namespace
