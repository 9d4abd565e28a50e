// The main menu's English map pack step through the real App, a small
// older-game install and the mock hub in a folder with an English pack
// added: the language it follows, the launch fetch it waits for, the runs it
// never starts in, and the worker's answers.
#include "ui/shell/app/en_pack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "hub/fetch.h"
#include "hub/installed.h"
#include "hub/jobs.h"
#include "hub/mock.h"
#include "ka/install/locate.h"
#include "rules/content/content.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/games/test_install.h"
#include "ui/install/game_import.h"
#include "ui/install/launch.h"
#include "ui/shell/app/app.h"

namespace {
namespace en_pack_tests {

namespace fs = std::filesystem;
namespace launch = ui::launch;
using testing_support::EnvVar;
using testing_support::TempDir;

// Each test gets a temporary tree with the install under ka, the hub's own folder under hub and
// the mock's files under files. SetUp has to write the install before make() runs, because make()
// loads it.
class EnPack : public ::testing::Test {
  protected:
    void SetUp() override {
        // This slot belongs to the whole process, so TearDown sets it back to Undecided for the
        // tests that follow.
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        test_install::write(base_, test_install::with_tutorial());
        ka::install::set_base_dir(base_);
        ASSERT_TRUE(hub::mock::build(files_));
        auto read = hub::Hub{hub_, {hub::Source::Folder{files_}}, {}, {}}.catalog();
        ASSERT_TRUE(read) << read.error();
        catalog_ = *read;
        // The pack is a copy of the ford-outpost entry under another id, so everything else it
        // states still fits files that the mock has built. It goes into catalog_ alone, which
        // fetched() hands out; the catalogue in files_ stays as it was.
        hub::Entry pack = *catalog_.entry("ford-outpost");
        pack.id = hub::jobs::ENGLISH_MAPS;
        catalog_.entries.push_back(pack);
        i18n::set_lang(i18n::Lang::En);
    }
    void TearDown() override {
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        i18n::set_lang(i18n::Lang::En);
    }
    ui::App make() {
        ui::App app = ui::App::make({}, builtin_);
        app.reload_install();
        app.lang = i18n::Lang::En;
        return app;
    }
    // The launch fetch done with the catalogue.
    void fetched() {
        // SETTLED goes up last. Settled cells without a catalogue mean a launch that failed, and
        // the step then gives up.
        cells_->STARTED = true;
        cells_->FETCHED_AT.set(launch::Clock::now());
        cells_->CATALOG.set(catalog_);
        cells_->SETTLED = true;
    }
    // Ticks until the worker's answer is taken.
    static void settle(ui::App& app) {
        // The limit turns a worker that does not answer into a failed assertion instead of a hang.
        // The loop ends earlier once a tick has taken the answer and dropped the channel.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (app.english_maps_rx && std::chrono::steady_clock::now() < until) {
            app.en_pack_tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(app.english_maps_rx);
        EXPECT_FALSE(ui::en_pack::RUNNING);
    }
    bool installed() const { return hub::read_installed(hub_).has(hub::jobs::ENGLISH_MAPS); }

    // Members are built in the order they are declared, so the folder must come before the paths
    // and variables made from it. It is also destroyed after them.
    TempDir tmp_;
    fs::path base_ = tmp_ / "ka";
    fs::path hub_ = tmp_ / "hub";
    fs::path files_ = tmp_ / "files";
    EnvVar saves_{"MORVEK_SAVE_DIR", (tmp_ / "saves").string()};
    EnvVar ka_{"MORVEK_KA_DIR", base_.string()};
    EnvVar source_{"MORVEK_HUB", files_.string()};
    EnvVar folder_{"MORVEK_HUB_DIR", hub_.string()};
    EnvVar snapshot_{"MORVEK_SNAPSHOT", std::nullopt};
    hub::Catalog catalog_;
    std::unique_ptr<launch::Cells> cells_ = std::make_unique<launch::Cells>();
    // The scope refers to the cells, so cells_ has to be declared first and outlive it.
    launch::Scope scope_{*cells_};
    std::shared_ptr<const rules::content::Content> builtin_ =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
};

TEST_F(EnPack, EnglishOnlyAndOnceAfterEachSwitchToEnglish) {
    fetched();
    ui::App app = make();
    ASSERT_TRUE(app.install_present());
    // The catalogue is ready here, so the language alone holds the step back. It must not count as
    // tried, or the switch to English below would start nothing.
    app.lang = i18n::Lang::Ru;
    app.en_pack_tick();
    EXPECT_FALSE(app.english_maps_rx);
    EXPECT_FALSE(app.english_maps_tried);

    app.lang = i18n::Lang::En;
    app.en_pack_tick();
    ASSERT_TRUE(app.english_maps_rx);
    EXPECT_TRUE(ui::en_pack::RUNNING);
    settle(app);
    EXPECT_TRUE(installed());
    // Staying in English: once.
    app.en_pack_tick();
    EXPECT_FALSE(app.english_maps_rx);

    // English, Russian, English: the check runs again. The log is taken
    // from before the worker starts: it may answer before the next line.
    ::testing::internal::CaptureStderr();
    // The tick under Russian is needed. Without it the step would see English before and after and
    // could not notice the switch.
    app.lang = i18n::Lang::Ru;
    app.en_pack_tick();
    app.lang = i18n::Lang::En;
    app.en_pack_tick();
    // A failed assertion leaves the test at once, and gtest allows one stderr capture at a time.
    // The capture is closed first so that a later test can open its own.
    if (!app.english_maps_rx) (void)::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(app.english_maps_rx);
    settle(app);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("english maps: vanilla-en is installed and the same as the catalog"),
              std::string::npos)
        << log;
}

// One App goes through the states of the launch fetch in order. The attempt must stay open until
// the last one, since an early mark would leave the later states untested.
TEST_F(EnPack, WaitsForTheLaunchFetchAndNeverRunsOnAFixedClock) {
    ui::App app = make();
    ASSERT_TRUE(app.install_present());
    // The first attempt still runs.
    cells_->STARTED = true;
    app.en_pack_tick();
    EXPECT_FALSE(app.english_maps_tried);
    // Failed, the retries still running.
    cells_->CATALOG.set(base::err(std::string("offline")));
    app.en_pack_tick();
    EXPECT_FALSE(app.english_maps_tried);
    // A snapshot or trailer run's clock.
    cells_->SETTLED = true;
    // The cells are settled by now, so the fixed clock is the one thing that stops this tick. The
    // flag is shared by the process and is put down right after it.
    ui::clock::SHOT = true;
    app.en_pack_tick();
    ui::clock::SHOT = false;
    EXPECT_FALSE(app.english_maps_tried);
    // Settled without a catalogue: one line, once.
    ::testing::internal::CaptureStderr();
    app.en_pack_tick();
    app.en_pack_tick();
    const std::string log = ::testing::internal::GetCapturedStderr();
    const std::string line =
        "english maps: no catalog this launch; tried on the next launch or switch to English";
    // If the line is missing, at is npos and at + 1 wraps to 0, so the second search reads the
    // whole log again and finds nothing either.
    const auto at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
    EXPECT_TRUE(app.english_maps_tried);
    EXPECT_FALSE(app.english_maps_rx);
}

TEST_F(EnPack, ALostWorkerAndAFailureAreLogged) {
    ui::App app = make();
    auto rx = base::make_channel<base::Result<bool, std::string>>();
    // A closed, empty channel stands for a worker that ended without sending. Putting channels
    // straight into the App makes both outcomes certain, with no thread and no fetched catalogue.
    rx->close();
    app.english_maps_rx = rx;
    ::testing::internal::CaptureStderr();
    app.en_pack_tick();
    rx = base::make_channel<base::Result<bool, std::string>>();
    // The error is queued before the tick, so that one tick finds it. The tick before had to take
    // the closed channel first, as this one replaces it.
    rx->send(base::err(std::string("disk full")));
    app.english_maps_rx = rx;
    app.en_pack_tick();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("english maps: the worker ended without a result"), std::string::npos);
    EXPECT_NE(log.find("english maps: the pack could not be installed (disk full); tried again "
                       "on the next launch or switch to English"),
              std::string::npos)
        << log;
    EXPECT_FALSE(app.english_maps_rx);
}

}  // namespace en_pack_tests
}  // namespace
