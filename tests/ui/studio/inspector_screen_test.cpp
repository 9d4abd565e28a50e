// The Inspector on an army in a real window on the offscreen driver, in
// English and Russian, compared with reviewed pictures.
#include <gtest/gtest.h>

#include <memory>

#include "gfx/gl_fixture.h"
#include "gfx/gui_toolkit.h"
#include "gfx/window.h"
#include "pack/load/package.h"
#include "runtime/i18n.h"
#include "studio/workspace.h"
#include "support/support.h"
#include "ui/core/display.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/inspector.h"

namespace {
namespace studio_inspector_screen_test {

// Opens one window for the suite, pairs a workspace on disk with a package made by hand, and reads
// the screen back after a few frames in each language. The workspace holds the map's text and the
// package the map entry and the translated names, so both have to use the same map id and text
// key. The language override outlives a test, so it is cleared after each one.
constexpr int W = 480;
constexpr int H = 560;

class InspectorScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override { ui::display::DP.store(0.0f); }
    // Runs after a failed assertion too, so a Russian run cut short does not leave its language to
    // the next test.
    void TearDown() override { i18n::OVERRIDE.slot() = std::nullopt; }
};

TEST_F(InspectorScreen, AnArmyInEnglishAndRussian) {
    testing_support::TempDir tmp;
    testing_support::write_file(tmp / "package.toml", "id = \"p\"\n");
    std::filesystem::create_directories(tmp / "maps/m");
    testing_support::write_file(tmp / "maps/m/map.toml",
                                "[hero]\ncell = [1, 1]\n\n[[army]]\nid = \"rebels\"\n"
                                "name = \"army.rebels\"\ncell = [3, 3]\nfaction = \"enemy\"\n"
                                "model = \"bandits\"\ngold = 120\n"
                                "troops = [{ unit = \"ka:archer\", count = 5 }]\n");
    auto ws = std::move(*::studio::Workspace::open(tmp.path()));
    // The map entry's MapFile is empty, so the army's values shown can come only from the
    // workspace's text. The package adds what `army.rebels` reads as in each language.
    auto package = std::make_shared<pack::load::Package>();
    package->maps["m"] = pack::map::MapEntry{"m", "maps/m/map.toml", pack::map::MapFile{}, {}};
    package->texts["en"] = {{"army.rebels", "Rebels of the ford"}};
    package->texts["ru"] = {{"army.rebels", "Бунтари у брода"}};
    ws.package = package;
    const std::optional<studio::map::Selection> selection = studio::map::Army{"rebels"};
    const std::optional<std::string> map = "m";
    std::vector<std::string> output;
    bool edited = false;
    ui::studio::commands::Keys keys;
    for (const bool ru : {false, true}) {
        i18n::OVERRIDE.slot() = ru ? i18n::Lang::Ru : i18n::Lang::En;
        // Only the third frame is compared, which gives the toolkit two frames to settle a layout
        // it works out from the frame before.
        for (int i = 0; i < 3; ++i) {
            gfx::next_frame();
            gfx::clear_background(gfx::Color{0.0f, 0.0f, 0.0f, 1.0f});
            (void)ui::studio::gui_frame::begin(keys, 100, true);
            ImGui::SetNextWindowPos(ImVec2(8, 8));
            ImGui::SetNextWindowSize(ImVec2(W - 16, H - 16));
            ImGui::Begin("##inspector", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            (void)ui::studio::inspector::show({ws, selection, map, output, edited});
            ImGui::End();
            ui::studio::gui_frame::end();
        }
        gfx_test::same_as_reviewed(
            gfx_test::screen_top_left(W, H),
            std::string("ui/studio/inspector_army") + (ru ? "_ru" : "_en") + ".png");
    }
    // Drawing alone, in either language, must report nothing.
    EXPECT_TRUE(output.empty());
}

}  // namespace studio_inspector_screen_test
}  // namespace
