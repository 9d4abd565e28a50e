// The Map workspace's chrome in a real window on the offscreen driver: the
// tool strip, the options rows of the terrain brush and the marquee with a
// selection, the palette's terrain section and the burn window, in English
// and Russian, compared with reviewed pictures.
#include <gtest/gtest.h>

#include "gfx/gl_fixture.h"
#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "gfx/input.h"
#include "gfx/texture_factory.h"
#include "gfx/window.h"
#include "runtime/i18n.h"
#include "studio/select.h"
#include "ui/audio/settings.h"
#include "ui/display/display.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/map_tab/palette.h"
#include "ui/studio/map_tab/strip.h"
#include "ui/studio/viewer_state.h"

namespace {
namespace map_chrome_screen_test {

using namespace ui::studio::map_tab;

constexpr int W = 960;
constexpr int H = 440;

class MapChrome : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override { ui::display::DP.store(0.0f); }
    void TearDown() override { i18n::OVERRIDE.slot() = std::nullopt; }

    void window(const char* id, ImVec2 at, ImVec2 size) {
        ImGui::SetNextWindowPos(at, ImGuiCond_Always);
        ImGui::SetNextWindowSize(size, ImGuiCond_Always);
        ImGui::Begin(id, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    }

    void frame() {
        gfx::next_frame();
        gfx::clear_background(gfx::Color{0.0f, 0.0f, 0.0f, 1.0f});
        (void)ui::studio::gui_frame::begin(prefs.keys, prefs.scale, false, nullptr);
        window("##strip", ImVec2(8, 8), ImVec2(52, 424));
        (void)tool_strip(Tool::Terrain, [](std::string_view id) { return std::string(id); });
        ImGui::End();
        window("##rows", ImVec2(68, 8), ImVec2(884, 118));
        ImGui::PushID("rows");
        // Each row after the place of the map chooser, as the tab lays it out.
        for (const Tool tool : {Tool::Terrain, Tool::Marquee, Tool::Forest}) {
            canvas.tool = tool;
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(i18n::tr("Map").data());
            ImGui::PushID(static_cast<int>(tool));
            (void)options_row(v);
            ImGui::PopID();
        }
        ImGui::PopID();
        ImGui::End();
        window("##palette", ImVec2(68, 126), ImVec2(260, 306));
        canvas.tool = Tool::Terrain;
        palette_dock(v, textures);
        ImGui::End();
        window("##burn", ImVec2(340, 126), ImVec2(612, 306));
        ImGui::TextUnformatted(i18n::tr("Burn everything?").data());
        ImGui::TextWrapped("%s", i18n::tr("Forests become dead trees and the ground above water "
                                          "becomes scorched land. One undo step.")
                                     .data());
        (void)ImGui::Button(i18n::tr("Burn").data());
        ImGui::SameLine();
        (void)ImGui::Button(i18n::tr("Cancel").data());
        ImGui::End();
        ui::studio::gui_frame::end();
    }

    ui::audio::StudioPrefs prefs;
    testing_support::ViewerState state;
    Canvas& canvas = state.canvas;
    ui::studio::Viewer v = state.viewer();
    gfx::RecordingTextures textures;
};

TEST_F(MapChrome, StripRowsPaletteAndBurnWindow) {
    canvas.selection = studio::select::Mask::of_rect(50, 50, {2, 2, 5, 4});
    canvas.brush_size = 3;
    canvas.pick = Pick{Pick::Terrain{6}};
    for (const bool ru : {false, true}) {
        i18n::OVERRIDE.slot() = ru ? i18n::Lang::Ru : i18n::Lang::En;
        for (int i = 0; i < 3; ++i) frame();
        gfx_test::same_as_reviewed(
            gfx_test::screen_top_left(W, H),
            std::string("ui/studio/map_chrome_") + (ru ? "ru" : "en") + ".png");
    }
}

}  // namespace map_chrome_screen_test
}  // namespace
