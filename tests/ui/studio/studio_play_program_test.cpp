// Playing a package from the studio in the app's real task over the fixture
// install: the example package opened, checked and compiled, its map started
// on the world map under the package's origin with its story running; a
// package that does not check is reported to the studio and nothing starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "../games/install_task.h"
#include "../shell/task_fixture.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "rules/game/game.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/core/screen.h"
#include "ui/games/test_install.h"
#include "ui/shell/amain.h"
#include "ui/shell/app/app.h"
#include "ui/shell/studio_seam.h"

namespace {
namespace studio_play_program_tests {

namespace fs = std::filesystem;
using ui::ScreenId;

// The program's studio seam, its screen replaced by one that opens any folder
// and asks to play it once: the play itself is the program's.
class PlayOnce : public ui::StudioSeam {
  public:
    bool present() const override { return true; }
    base::Result<void, std::string> open(ui::App&, const std::string& folder) override {
        folder_ = folder;
        return {};
    }
    Answer frame(ui::App&) override {
        if (!ask) return {};
        ask = false;
        return {Answer::Kind::Play, folder_, ""};
    }
    void report(ui::App&, std::string_view text) override { reports.emplace_back(text); }

    bool ask = true;
    std::vector<std::string> reports;

  private:
    std::string folder_;
};

class StudioPlay : public install_task::InstallTask {
  public:
    // The fixture install with the militiaman (unit 4) the example's guards
    // and raiders are; the clock steps a sixtieth a frame for the pictures.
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
    ui::TaskHooks hooks() {
        ui::TaskHooks h = ui_test::quiet_hooks();
        const auto real = h.seams;
        h.seams = [real] {
            ui::Seams s = real();
            s.studio = std::make_unique<PlayOnce>();
            return s;
        };
        return h;
    }
    static PlayOnce& seam(ui::Task& task) {
        return dynamic_cast<PlayOnce&>(*task.app().seams.studio);
    }
    bool shot_ = false;
    double step_ = 1.0 / 60;
    static fs::path example() {
        return testing_support::source_dir() / "examples/packs/hello-story";
    }
};

TEST_F(StudioPlay, TheExamplePackageStartsUnderItsOrigin) {
    for (const auto& [lang, picture] :
         {std::pair{i18n::Lang::En, "play_en"}, std::pair{i18n::Lang::Ru, "play_ru"}}) {
        SCOPED_TRACE(picture);
        ui::GfxHost host;
        ui::Task task(host, {"morvek"}, hooks());
        task.startup();
        ui::App& app = task.app();
        ASSERT_TRUE(app.install_present());
        i18n::set_lang(lang);
        ASSERT_TRUE(app.open_studio(example().string()));
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(seam(task).reports.empty()) << seam(task).reports.front();
        ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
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
        gfx_test::same_as_reviewed(gfx_test::screen_top_left(1280, 800),
                                   std::string("ui/studio/") + picture + ".png");
        i18n::set_lang(i18n::Lang::En);
    }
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
    ASSERT_TRUE(app.open_studio(copy.string()));
    ASSERT_TRUE(task.frame());
    ASSERT_EQ(seam(task).reports.size(), 1u);
    EXPECT_TRUE(seam(task).reports[0].starts_with(copy.string() + " does not check:\n"))
        << seam(task).reports[0];
    EXPECT_EQ(app.screen.id(), ScreenId::Studio);
    EXPECT_FALSE(app.game);
    EXPECT_FALSE(app.studio_play);
}

}  // namespace studio_play_program_tests
}  // namespace
