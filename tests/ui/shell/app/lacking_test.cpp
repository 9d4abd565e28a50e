// The missing-mod box through the real App, frame by frame: the mod a save
// names found installed or in the catalogue a fetch cached from a local
// HTTPS server serving the mock hub, or in neither; the check's answers; the
// download question, its answers and a download that ends without a word;
// the errors a progress line hides; the box dropped with the load message.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "hub/installed.h"
#include "hub/mock.h"
#include "hub/source.h"
#include "ka/install/locate.h"
#include "rules/content/content.h"
#include "runtime/i18n.h"
#include "support/https_server.h"
#include "support/support.h"
#include "ui/games/saves/lacking.h"
#include "ui/games/test_install.h"
#include "ui/hub/screen.h"
#include "ui/install/game_import.h"
#include "ui/shell/app/app.h"

namespace {
namespace lacking_tests {

namespace fs = std::filesystem;
namespace sm = hub::save_mod;
using testing_support::EnvVar;
using testing_support::TempDir;

// Fixture that runs the real App against a hub folder and an older-game install in a temporary
// directory. SetUp fills the server with the mock hub, and each test then chooses what the hub
// folder holds through fetch() and install() before failed() puts up the box. The tests answer by
// setting fields of app.lacking and read the outcome after the next poll.
class LackingBox : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.up());
        // Only the server's folder is filled here. The hub folder stays empty until a test calls
        // fetch() or install(), so by default no mod is installed and no catalogue cached.
        ASSERT_TRUE(hub::mock::build(server_.root()));
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        test_install::write(base_, test_install::with_tutorial());
        ka::install::set_base_dir(base_);
        ui::hub_view::use_mod_store();
        i18n::set_lang(i18n::Lang::En);
    }
    void TearDown() override {
        // An empty store takes the place of the one set in SetUp, and AUTO goes back to Undecided.
        // Both are global and would otherwise carry this test's folders and choice into the next
        // test.
        ka::install::set_mod_store(std::make_shared<const ka::install::ModStore>());
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
    }
    // The language is set again after App::make because the tests compare whole English sentences,
    // whatever the app did with the language while it was made.
    ui::App make() {
        ui::App app = ui::App::make({}, builtin_);
        i18n::set_lang(i18n::Lang::En);
        return app;
    }
    hub::Hub hub() const { return {hub_, hub::Source::from_env(), {}, {}}; }
    void fetch() const { ASSERT_TRUE(hub().fetch_catalog()); }
    // Needs no fetch() before it: the first row of the table below installs into a hub folder just
    // removed. A failed ASSERT here leaves only this helper, and the test itself goes on.
    void install(const std::string& id) const {
        const auto catalog = hub().catalog();
        ASSERT_TRUE(catalog) << catalog.error();
        ASSERT_TRUE(hub().install(*catalog, id, false));
    }
    // A failed load of a save that lacks a unit, naming the mod or not.
    static void failed(ui::App& app, std::optional<rules::save::SaveMod> mod,
                       std::optional<fs::path> hub_dir = std::nullopt) {
        // No save file is written, only the error a load would give, with unit 4 as the unknown
        // one. A later attempt to load the save again therefore fails because the file is absent.
        rules::save::SaveError error{rules::save::SaveError::Kind::NeedsMod, "Far march"};
        error.unknown = {{4}, {}};
        error.save_mod = std::move(mod);
        // The load message has to be set before the poll, since poll_lacking() drops the box when
        // there is none.
        app.load_error = rules::save::message(error);
        app.lacking_state =
            ui::lacking::Lacking::of_load("far.mvsave", error, hub_dir, ka::install::base_dir());
        // Refresh and poll together bring app.lacking up to date, so a test can read the box as
        // soon as this returns.
        app.lacking_refresh();
        app.poll_lacking();
    }
    // Polls as the running app would, for at most 60 seconds. The switch is polled before the box,
    // and done() is asked between passes. A download that ends in poll_lacking() and starts a
    // switch is thus seen with the switch still pending, which the download test relies on.
    static void until(ui::App& app, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < end) {
            app.poll_mod_switch();
            app.poll_lacking();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(done());
    }

    // The order of the members matters: the folders come from tmp_, the variables from the folders
    // and from the server's address. All of them are set before SetUp runs, and the variables are
    // undone before the folder goes.
    test_https::Server server_;
    TempDir tmp_;
    fs::path base_ = tmp_ / "ka";
    fs::path hub_ = tmp_ / "hub";
    EnvVar saves_{"MORVEK_SAVE_DIR", (tmp_ / "saves").string()};
    EnvVar ka_{"MORVEK_KA_DIR", base_.string()};
    EnvVar source_{"MORVEK_HUB", server_.url("")};
    EnvVar folder_{"MORVEK_HUB_DIR", hub_.string()};
    std::shared_ptr<const rules::content::Content> builtin_ =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    // The version differs from the "1" used in the table of the first test, yet both saves get the
    // download offer, so the box goes by the mod's id.
    const rules::save::SaveMod varnel_{"varnel-mock", "9.0"};
};

TEST_F(LackingBox, TheNamedModAsTheHubHasIt) {
    // Built from the same unknown unit that failed() puts in the error, so the expected message
    // follows the wording of the list instead of repeating it.
    const std::string ids = rules::map_refs::Unknown{{4}, {}}.text();
    struct Case {
        const char* name;
        bool installed;
        bool cached;
        std::string mod;
        std::optional<std::string> label;  // the enabled button's label
        std::string status;
        std::string message;
    };
    const std::string used =
        "The save «Far march» uses units or items that are not in your game (" + ids +
        "). It was made with the mod «Varnel (mock)»";
    // In the last row the server does have varnel-mock, but nothing was fetched. The box looks
    // only at the cached catalogue and so answers as it does for a mod listed nowhere.
    const std::vector<Case> cases{
        {"installed", true, false, "varnel-mock", "Start with the mod", "", used + "."},
        {"in the catalogue", false, true, "varnel-mock", "Download and start", "",
         used + ", which you do not have."},
        {"listed nowhere", false, true, "hearth-update", std::nullopt,
         "The mod «hearth-update» is not in the catalog", ""},
        {"no catalogue cached", false, false, "varnel-mock", std::nullopt,
         "The mod «varnel-mock» is not in the catalog", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an empty hub folder, otherwise the mod installed for the first row
        // would turn the download of the second into a plain start.
        fs::remove_all(hub_);
        if (c.installed) install(c.mod);
        if (c.cached) fetch();
        ui::App app = make();
        failed(app, rules::save::SaveMod{c.mod, "1"});
        const ui::saves::LackingBox& box = app.lacking;
        EXPECT_TRUE(box.offer);
        EXPECT_FALSE(box.busy);
        EXPECT_EQ(box.action_ready, c.label.has_value());
        // A disabled button still carries a label, the default "Start with the mod", so the label
        // alone does not tell whether the button works. That is what action_ready is for.
        EXPECT_EQ(box.action, c.label.value_or("Start with the mod"));
        EXPECT_EQ(box.note.value_or(""), c.status);
        EXPECT_EQ(box.detail.value_or(""), c.message);
        EXPECT_FALSE(box.question);
    }
}

TEST_F(LackingBox, TheCheckNamesTheOnlyInstalledModThatCoversTheSave) {
    install("varnel-mock");
    ui::App app = make();
    failed(app, std::nullopt, hub_);
    // The check runs: the box waits for it.
    if (app.lacking_state->check) {
        // Asked only while the check is still there, because the poll inside failed() may already
        // have collected the answer of a quick one.
        EXPECT_TRUE(app.lacking.busy);
    }
    // The mock mod has no tables, so no installed mod covers unit 4.
    until(app, [&] { return !app.lacking_state->check; });
    EXPECT_EQ(app.lacking.note, "Unknown which mod made this save");
    EXPECT_FALSE(app.lacking.action_ready);

    struct Case {
        const char* name;
        std::optional<std::vector<std::string>> reported;  // none: gone unsent
        std::optional<std::string> status;
        bool button;
    };
    const std::vector<Case> cases{
        {"one match", std::vector<std::string>{"varnel-mock"}, std::nullopt, true},
        {"two matches", std::vector<std::string>{"varnel-mock", "varnel-mercs"},
         "Unknown which mod made this save", false},
        {"gone unsent", std::nullopt, "Unknown which mod made this save", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test puts its own channel in place of the worker's, so it decides when the check
        // answers. The same app serves all rows, hence the reset of the earlier answer below.
        auto check = base::make_channel<std::vector<std::string>>();
        app.lacking_state->check = check;
        app.lacking_state->need.reset();
        app.poll_lacking();
        EXPECT_EQ(app.lacking.note, "Checking the installed mods…");
        EXPECT_TRUE(app.lacking.busy);
        // The value is sent before the channel closes, and one poll must still find it. With
        // nothing reported, the close alone ends the check and counts as no match.
        if (c.reported) check->send(*c.reported);
        check->close();
        app.poll_lacking();
        EXPECT_FALSE(app.lacking.busy);
        EXPECT_EQ(app.lacking.note, c.status);
        EXPECT_EQ(app.lacking.action_ready, c.button);
        if (c.button) {
            // The check reports only an id, so the title shows that the box looked up the mod's
            // name for it.
            EXPECT_EQ(app.lacking_state->title, "Varnel (mock)");
        }
    }
}

TEST_F(LackingBox, AYesDownloadsTheModSwitchesToItAndLoadsTheSaveAgain) {
    fetch();
    ui::App app = make();
    failed(app, varnel_);
    ASSERT_EQ(app.lacking.action, "Download and start");
    // A click is only a flag until the next poll acts on it. As the mod is in the catalogue but
    // not installed, that poll asks a question and downloads nothing yet.
    app.lacking.action_clicked = true;
    app.poll_lacking();
    const auto* offer = std::get_if<sm::Offer::Download>(&app.lacking_state->offer.value);
    ASSERT_TRUE(offer);
    EXPECT_EQ(app.lacking.question, "Download «Varnel (mock)» (" +
                                        ui::lacking::megabytes(offer->bytes) +
                                        " MB) and load the save with it?");
    // No only withdraws the question.
    app.lacking.answer = false;
    // The offer outlives the No, which is why a second click can ask the same question again.
    app.poll_lacking();
    EXPECT_FALSE(app.lacking.question);
    EXPECT_FALSE(app.lacking_state->download);
    app.lacking.action_clicked = true;
    app.poll_lacking();
    ASSERT_TRUE(app.lacking.question);
    app.lacking.answer = true;
    app.poll_lacking();
    EXPECT_FALSE(app.lacking.question);
    ASSERT_TRUE(app.lacking_state->download);
    EXPECT_EQ(app.lacking.note, "Downloading the mod…");
    EXPECT_TRUE(app.lacking.busy);
    // Installed, switched to, and the save loaded again: this one is not on
    // disk, so the load fails for another reason and the box goes.
    until(app, [&] { return !app.lacking_state || !app.lacking_state->download; });
    ASSERT_TRUE(app.lacking_state);
    // The poll that collected the finished download also began the switch, so the box passes from
    // downloading to preparing without another click.
    EXPECT_TRUE(app.lacking_state->preparing);
    EXPECT_TRUE(hub::read_installed(hub_).has("varnel-mock"));
    until(app, [&] { return !app.mod_switch; });
    EXPECT_EQ(app.active_mod, "varnel-mock");
    EXPECT_FALSE(app.lacking_state);
    EXPECT_FALSE(app.lacking.offer);
    // The new load put its own message in place of the old one. A file that is not there is no
    // missing mod, so that message comes without a box.
    ASSERT_TRUE(app.load_error);
    EXPECT_NE(app.load_error->find("No such file or directory"), std::string::npos)
        << *app.load_error;
}

TEST_F(LackingBox, ALostDownloadIsReportedAndAProgressLineHidesTheError) {
    fetch();
    ui::App app = make();
    failed(app, varnel_);
    // A channel closed with nothing sent is how a worker that died looks to the poll.
    auto lost = base::make_channel<base::Result<void, std::string>>();
    lost->close();
    app.lacking_state->download = lost;
    app.poll_lacking();
    const std::string error = "The mod could not be downloaded: The download stopped unexpectedly.";
    EXPECT_EQ(app.lacking.note, error);
    EXPECT_FALSE(app.lacking.busy);
    // A failed install's own text.
    auto refused = base::make_channel<base::Result<void, std::string>>();
    refused->send(base::err(std::string("the disk is full")));
    refused->close();
    app.lacking_state->download = refused;
    app.poll_lacking();
    EXPECT_EQ(app.lacking.note, "The mod could not be downloaded: the disk is full.");
    // A running download shows its line over the error, which stays.
    auto running = base::make_channel<base::Result<void, std::string>>();
    app.lacking_state->download = running;
    app.poll_lacking();
    EXPECT_EQ(app.lacking.note, "Downloading the mod…");
    // Closing without a result is a lost download once more, so the text that returns is the first
    // error and not the full disk.
    running->close();
    app.poll_lacking();
    EXPECT_EQ(app.lacking.note, error);
    // Clicking again clears it.
    app.lacking.action_clicked = true;
    app.poll_lacking();
    EXPECT_FALSE(app.lacking_state->error);
    EXPECT_EQ(app.lacking.note, std::nullopt);
    EXPECT_TRUE(app.lacking.question);
}

TEST_F(LackingBox, TheStartSwitchesToTheInstalledModAndASwitchElsewhereIsTheError) {
    install("varnel-mock");
    ui::App app = make();
    failed(app, varnel_);
    // An installed mod needs no download and so no question: the click starts the switch in the
    // same poll.
    app.lacking.action_clicked = true;
    app.poll_lacking();
    ASSERT_TRUE(app.mod_switch);
    EXPECT_TRUE(app.lacking_state->preparing);
    EXPECT_EQ(app.lacking.note, "Preparing the mod…");
    EXPECT_TRUE(app.lacking.busy);
    until(app, [&] { return !app.mod_switch; });
    // The save was loaded again: it is not on disk, so that load fails.
    EXPECT_EQ(app.active_mod, "varnel-mock");
    EXPECT_FALSE(app.lacking_state);

    // A switch that ends on another mod leaves its notice in the box.
    failed(app, varnel_);
    // Sets up by hand the moment a switch has ended: the box waits for varnel-mock while another
    // mod is active. lacking_switched() then moves the notice into the box, leaving app.notice
    // empty so that the text is not shown twice.
    app.lacking_state->preparing = true;
    app.active_mod = "varnel-mercs";
    app.notice = "The mod does not play; the base game is played.";
    app.lacking_switched();
    app.poll_lacking();
    EXPECT_FALSE(app.notice);
    EXPECT_EQ(app.lacking.note, "The mod does not play; the base game is played.");
    EXPECT_FALSE(app.lacking_state->preparing);
}

TEST_F(LackingBox, TheBoxGoesWithTheLoadMessage) {
    ui::App app = make();
    failed(app, varnel_);
    ASSERT_TRUE(app.lacking.offer);
    app.load_error.reset();
    app.poll_lacking();
    EXPECT_FALSE(app.lacking_state);
    EXPECT_EQ(app.lacking, ui::saves::LackingBox{});
}

// A megabyte is 1,000,000 bytes here and the figure is rounded: 99,960,000 bytes are 99.96 and
// become 100.0, while 49,999 bytes lie just under 0.05 and become 0.0.
TEST(LackingMegabytes, OneDecimalAndAPoint) {
    const std::vector<std::pair<std::uint64_t, std::string>> cases{
        {0, "0.0"},      {14'300'000, "14.3"}, {12'345'678, "12.3"}, {99'960'000, "100.0"},
        {49'999, "0.0"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(ui::lacking::megabytes(bytes), text) << bytes;
}

}  // namespace lacking_tests
}  // namespace
