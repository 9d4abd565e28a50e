// The tab viewer's tabs on a fixture package in a real window on the
// offscreen driver: the file tree, the Script tab with an open document,
// Problems with rows, Output, Minimap and Layers side by side, in English and
// Russian, compared with reviewed pictures.
#include <gtest/gtest.h>

#include "gfx/gl_fixture.h"
#include "gfx/gui_toolkit.h"
#include "gfx/window.h"
#include "pack/load/package.h"
#include "runtime/i18n.h"
#include "studio/workspace.h"
#include "support/support.h"
#include "ui/core/display.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/viewer.h"
#include "ui/studio/viewer_state.h"

namespace {
namespace studio_viewer_screen_test {

using namespace ui::studio;
namespace map = ::studio::map;

// W and H serve both the window and the picture read back from it. The grid of tabs below ends at
// 8 + 2 * 424 + 416 = 1272 across and 8 + 396 + 388 = 792 down, so a smaller size would cut tabs
// off.
constexpr int W = 1280;
constexpr int H = 800;

class ViewerScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override { ui::display::DP.store(0.0f); }
    // The override outlives the test and the loop ends in Russian, so without this reset later
    // tests in the process would draw in Russian too.
    void TearDown() override { i18n::OVERRIDE.slot() = std::nullopt; }
};

TEST_F(ViewerScreen, SixTabsInEnglishAndRussian) {
    testing_support::TempDir tmp;
    testing_support::write_file(tmp / "package.toml", "id = \"coast\"\ntitle = \"coast.title\"\n");
    std::filesystem::create_directories(tmp / "maps/coast");
    std::filesystem::create_directories(tmp / "texts");
    testing_support::write_file(tmp / "maps/coast/map.toml",
                                "title = \"coast.title\"\n\n[hero]\ncell = [1, 1]\n\n[[building]]\n"
                                "id = \"fort\"\ntype = \"castle\"\ncell = [4, 4]\n");
    testing_support::write_file(tmp / "maps/coast/terrain.png", "");
    testing_support::write_file(tmp / "texts/en.toml", "[coast]\ntitle = \"Coast\"\n");
    testing_support::write_file(tmp / "texts/ru.toml", "[coast]\ntitle = \"Берег\"\n");
    testing_support::write_file(tmp / "triggers.toml", "");
    testing_support::ViewerState state;
    auto& ws = state.ws;
    ws = std::move(*::studio::Workspace::open(tmp.path()));
    ASSERT_TRUE(ws.open_doc("maps/coast/map.toml"));
    ASSERT_TRUE(ws.open_doc("texts/en.toml"));
    // The text changes in memory only, so the second document counts as unsaved and its name
    // carries the mark, while the chosen first document stays unmarked.
    ws.docs[1].text += "# edited\n";
    state.chosen_doc = 0;
    state.output = {"saved maps/coast/map.toml", "build: 1 map, 0 problems",
                    "cannot read texts/de.toml: no such file"};
    // One row fills in every optional field and the other leaves them all out, so both the fullest
    // and the barest row are drawn.
    state.diagnostics = {
        {"maps/coast/map.toml", "`castle` has no free cell around it", "move it off the coast",
         std::string("M002"), std::string("building.fort"), 7, pack::diag::Severity::Error},
        {"texts/en.toml", "the key `coast.intro` has no text", std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, pack::diag::Severity::Warning}};
    (void)state.view.show("coast");
    ::studio::build::Compiled compiled;
    // The minimap takes its proportions from this header: 64 by 40 cells draw 1.6 times as wide as
    // high.
    compiled.scenario.header.width = 64;
    compiled.scenario.header.height = 40;
    (void)state.view.install("coast", std::move(compiled));
    auto& canvas = state.canvas;
    canvas.show_grid = true;
    canvas.layer_sets["coast"] = ::studio::layers::Set::defaults();
    canvas.layer_sets["coast"].active = "buildings";
    canvas.layer_sets["coast"].toggle_visible("objects");
    canvas.layer_sets["coast"].toggle_locked("terrain");
    // The order decides the place in the grid: the first three tabs fill the upper row, the last
    // three the lower one. Reordering them changes both pictures.
    const Tab tabs[] = {Tab::FileSystem, Tab::Script,  Tab::Problems,
                        Tab::Output,     Tab::Minimap, Tab::Layers};
    for (const bool ru : {false, true}) {
        i18n::OVERRIDE.slot() = ru ? i18n::Lang::Ru : i18n::Lang::En;
        // The toolkit lays out partly from sizes measured in the frame before, so the first frame
        // may not be settled; only the third is compared.
        for (int f = 0; f < 3; ++f) {
            gfx::next_frame();
            gfx::clear_background(gfx::Color{0.0f, 0.0f, 0.0f, 1.0f});
            (void)gui_frame::begin(state.keys, 100, true);
            for (int i = 0; i < 6; ++i) {
                // The remainder gives the column and the whole division the row: tab 4 is in
                // column 1, row 1, at (432, 404).
                ImGui::SetNextWindowPos(ImVec2(8 + float(i % 3) * 424, 8 + float(i / 3) * 396));
                ImGui::SetNextWindowSize(ImVec2(416, 388));
                // The toolkit makes the window's id from the part starting at ###, so a translated
                // title still names the same window in both languages.
                const std::string title = Viewer::title(tabs[i]) + "###tab" + std::to_string(i);
                ImGui::Begin(title.c_str(), nullptr,
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
                state.viewer().ui(tabs[i]);
                ImGui::End();
            }
            gui_frame::end();
        }
        gfx_test::same_as_reviewed(
            gfx_test::screen_top_left(W, H),
            std::string("ui/studio/viewer_tabs") + (ru ? "_ru" : "_en") + ".png");
    }
}

}  // namespace studio_viewer_screen_test
}  // namespace
