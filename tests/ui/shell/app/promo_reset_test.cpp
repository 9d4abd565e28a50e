// The shell's part of the promo: every way an install is adopted forgets the
// cached promo, and the frame's promotion step follows the copy with the launch
// catalogue.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ka/install.h"
#include "ka/install/locate.h"
#include "rules/content/content.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/games/test_install.h"
#include "ui/hub/ads.h"
#include "ui/input/mobile.h"
#include "ui/install/game_import.h"
#include "ui/install/launch.h"
#include "ui/shell/app/app.h"
#include "ui/shell/app/frame_steps.h"
#include "ui/text/language.h"

namespace {
namespace promo_reset_tests {

namespace fs = std::filesystem;
using testing_support::EnvVar;
using testing_support::TempDir;

class PromoReset : public ::testing::Test {
  protected:
    void SetUp() override {
        // A program run before this one in the process leaves its launch's
        // promo searched and its catalogue step finished.
        ui::ads::PROMO.slot() = {};
        ui::ads::SYNC.slot() = ui::ads::NotStarted{};
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        test_install::write(base_, test_install::with_tutorial());
        ka::install::set_base_dir(base_);
    }
    void TearDown() override {
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui::ads::PROMO.slot() = {};
        ui::ads::SYNC.slot() = ui::ads::NotStarted{};
        // The adopted installs set the base folder and their language.
        ui::mobile::RECHECK.slot() = false;
        ka::install::clear_base_dir();
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
    }
    ui::App make() const { return ui::App::make({}, builtin_); }
    static void searched() { ui::ads::PROMO.slot() = {true, nullptr}; }

    TempDir tmp_;
    fs::path base_ = tmp_ / "ka";
    EnvVar saves_{"MORVEK_SAVE_DIR", (tmp_ / "saves").string()};
    EnvVar ka_{"MORVEK_KA_DIR", base_.string()};
    EnvVar config_{"XDG_CONFIG_HOME", (tmp_ / "config").string()};
    EnvVar hub_dir_{"MORVEK_HUB_DIR", (tmp_ / "hub").string()};
    std::shared_ptr<const rules::content::Content> builtin_ =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
};

TEST_F(PromoReset, EveryAdoptedInstallForgetsThePromo) {
    ui::App app = make();
    searched();
    app.reload_install();
    EXPECT_FALSE(ui::ads::PROMO.slot().searched) << "reload";
    ASSERT_TRUE(app.install_present());

    auto install = ka::install::KaInstall::load(base_);
    ASSERT_TRUE(install);
    searched();
    app.adopt_started_install(std::move(*install));
    EXPECT_FALSE(ui::ads::PROMO.slot().searched) << "adopted";

    // The handheld poll, only while no content is in use.
    ui::App bare = make();
    ASSERT_FALSE(bare.content);
    searched();
    ui::mobile::RECHECK.slot() = true;
    bare.mobile_install_poll();
    ASSERT_TRUE(bare.content);
    EXPECT_FALSE(ui::ads::PROMO.slot().searched) << "handheld";
    searched();
    ui::mobile::RECHECK.slot() = true;
    bare.mobile_install_poll();
    EXPECT_TRUE(ui::ads::PROMO.slot().searched) << "content in use";
}

TEST_F(PromoReset, TheStepTicksWithTheLaunchCatalogue) {
    ui::launch::Cells cells;
    const ui::launch::Scope scope(cells);
    ui::App app = make();
    ui::frame_steps::ads_tick();
    EXPECT_TRUE(std::holds_alternative<ui::ads::NotStarted>(ui::ads::SYNC.slot()));
    cells.CATALOG.set(base::err(std::string("offline")));
    ::testing::internal::CaptureStderr();
    ui::frame_steps::ads_tick();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ads: no catalog this launch: offline"), std::string::npos) << log;
    EXPECT_TRUE(std::holds_alternative<ui::ads::Finished>(ui::ads::SYNC.slot()));
}

}  // namespace promo_reset_tests
}  // namespace
