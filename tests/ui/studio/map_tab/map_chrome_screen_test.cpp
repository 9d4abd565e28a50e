// The Map workspace's chrome in a real window on the offscreen driver: the
// tool strip, the options row of every tool, each palette section, the
// Stamps tab with its cards, and the tab's own burn window and banner of a
// file that does not parse, in English and Russian, compared with reviewed
// pictures.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "gfx/gl_fixture.h"
#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "gfx/input.h"
#include "gfx/texture_factory.h"
#include "gfx/window.h"
#include "runtime/i18n.h"
#include "settings/settings.h"
#include "studio/build.h"
#include "studio/select.h"
#include "ui/core/display.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/map_tab/frame.h"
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

    // Three frames of `body` in each language, the last compared with the
    // reviewed picture `name`_en or _ru.
    template <class Body>
    void shots(const std::string& name, Body&& body) {
        for (const bool ru : {false, true}) {
            i18n::OVERRIDE.slot() = ru ? i18n::Lang::Ru : i18n::Lang::En;
            for (int i = 0; i < 3; ++i) {
                gfx::next_frame();
                gfx::clear_background(gfx::Color{0.0f, 0.0f, 0.0f, 1.0f});
                (void)ui::studio::gui_frame::begin(prefs.keys, prefs.scale, false, nullptr);
                body();
                ui::studio::gui_frame::end();
            }
            gfx_test::same_as_reviewed(gfx_test::screen_top_left(W, H),
                                       "ui/studio/" + name + (ru ? "_ru" : "_en") + ".png");
        }
    }

    void frame() {
        gfx::next_frame();
        gfx::clear_background(gfx::Color{0.0f, 0.0f, 0.0f, 1.0f});
        (void)ui::studio::gui_frame::begin(prefs.keys, prefs.scale, false, nullptr);
        window("##strip", ImVec2(8, 8), ImVec2(52, 424));
        (void)tool_strip(Tool::Terrain, [](std::string_view id) { return std::string(id); });
        ImGui::End();
        window("##rows", ImVec2(68, 8), ImVec2(884, 148));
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
        window("##palette", ImVec2(68, 160), ImVec2(260, 272));
        canvas.tool = Tool::Terrain;
        palette_dock(v, textures);
        ImGui::End();
        window("##burn", ImVec2(340, 160), ImVec2(612, 272));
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

// The rows the first picture leaves out, one a line: each tool's own
// controls, with a selection where the row greys out without one.
TEST_F(MapChrome, EveryOptionsRow) {
    const struct {
        Tool tool;
        bool selection;
    } rows[] = {{Tool::Select, false}, {Tool::Army, false},       {Tool::Point, false},
                {Tool::Object, false}, {Tool::Building, false},   {Tool::Hills, true},
                {Tool::Fill, false},   {Tool::Lasso, false},      {Tool::Wand, true},
                {Tool::Eraser, false}, {Tool::Eyedropper, false}, {Tool::Stamp, true},
                {Tool::Hand, false}};
    canvas.move_mode = true;
    canvas.clip = studio::region::Clip{1, 1, {6}, std::nullopt, {}};
    shots("map_rows", [&] {
        window("##rows", ImVec2(8, 8), ImVec2(944, 424));
        for (const auto& row : rows) {
            canvas.tool = row.tool;
            if (row.selection)
                canvas.selection = studio::select::Mask::of_rect(50, 50, {2, 2, 5, 4});
            else
                canvas.selection.reset();
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(i18n::tr("Map").data());
            ImGui::PushID(static_cast<int>(row.tool));
            (void)options_row(v);
            ImGui::PopID();
        }
        ImGui::End();
    });
}

// In a Map tab as narrow as at 1280 × 800 and narrower, every tool's row
// wraps where the line ends: nothing reaches past the tab's right edge, in
// either language.
TEST_F(MapChrome, EveryOptionsRowWrapsWithinTheTab) {
    canvas.selection = studio::select::Mask::of_rect(50, 50, {2, 2, 5, 4});
    canvas.clip = studio::region::Clip{1, 1, {6}, std::nullopt, {}};
    for (const bool ru : {false, true}) {
        i18n::OVERRIDE.slot() = ru ? i18n::Lang::Ru : i18n::Lang::En;
        for (const float width : {730.0f, 420.0f}) {
            for (std::uint8_t t = 0; t < 16; ++t) {
                canvas.tool = static_cast<Tool>(t);
                gfx::next_frame();
                (void)ui::studio::gui_frame::begin(prefs.keys, prefs.scale, false, nullptr);
                window("##tab", ImVec2(0, 0), ImVec2(width, 300));
                // The chooser's place, as the tab lays it out.
                ImGui::TextUnformatted(i18n::tr("Map").data());
                ImGui::SameLine();
                ImGui::Dummy(ImVec2(180.0f, ImGui::GetFrameHeight()));
                ImGui::SameLine(0.0f, 6.0f);
                (void)options_row(v);
                const ImGuiWindow* tab = ImGui::GetCurrentWindow();
                EXPECT_LE(tab->DC.CursorMaxPos.x, tab->WorkRect.Max.x + 0.5f)
                    << (ru ? "ru" : "en") << ", " << width << " wide, tool " << int(t);
                ImGui::End();
                ui::studio::gui_frame::end();
            }
        }
    }
}

// The sections the tools other than the terrain ones bring up, side by
// side, each with the pick of its section where there is one.
TEST_F(MapChrome, PaletteSections) {
    const struct {
        Tool tool;
        Pick pick;
    } sections[] = {{Tool::Hills, Pick{Pick::Hills{}}},
                    {Tool::Forest, Pick{Pick::Forest{0, 2}}},
                    {Tool::Object, Pick::object("stones")},
                    {Tool::Building, Pick::building("village")},
                    {Tool::Army, Pick::army("feudal")}};
    shots("map_palette", [&] {
        for (std::size_t i = 0; i < std::size(sections); ++i) {
            const std::string id = "##palette" + std::to_string(i);
            window(id.c_str(), ImVec2(8.0f + 189.0f * static_cast<float>(i), 8), ImVec2(185, 424));
            canvas.tool = sections[i].tool;
            canvas.pick = sections[i].pick;
            palette_dock(v, textures);
            ImGui::End();
        }
    });
}

// The Stamps tab with a stamp of one cell and a larger one; beside it the
// tab itself over a map file that does not parse, with its burn window open.
TEST_F(MapChrome, StampsBannerAndBurnWindow) {
    studio::region::Clip small{1, 1, {4}, std::nullopt, {}};
    studio::region::Clip edge{12, 7, std::vector<std::uint8_t>(84, 6), std::nullopt, {}};
    for (std::uint32_t x = 0; x < 12; ++x) edge.terrain[3 * 12 + x] = 1;
    canvas.stamps = std::vector<studio::region::Stamp>{{"Ford", small}, {"Forest edge", edge}};
    const std::string broken = "title = \"Meadow\"\n[hero\ncell = [1, 2]\n";
    const auto [stale, documents] = studio::build::parse_overlays(
        {{"maps/a/map.toml", studio::build::Bytes(broken.begin(), broken.end())}});
    ASSERT_EQ(stale.size(), 1u);
    state.ws.stale = stale;
    state.package = std::make_shared<pack::load::Package>();
    state.view.show("a");
    canvas.burn_open = true;
    ui::studio::Viewer tab = state.viewer();
    const auto body = [&] {
        window("##stamps", ImVec2(8, 8), ImVec2(300, 424));
        stamps_dock(tab);
        ImGui::End();
        window("##tab", ImVec2(316, 8), ImVec2(636, 424));
        map_tab(tab);
        ImGui::End();
    };
    // The burn window is centred every frame, whatever width it had when
    // last shown (in this process perhaps in Russian): shown in English and
    // closed for a frame, then shown in both languages, it stays centred.
    i18n::OVERRIDE.slot() = i18n::Lang::En;
    for (const bool open : {true, true, true, false}) {
        canvas.burn_open = open;
        gfx::next_frame();
        (void)ui::studio::gui_frame::begin(prefs.keys, prefs.scale, false, nullptr);
        body();
        ui::studio::gui_frame::end();
    }
    canvas.burn_open = true;
    shots("map_stamps_banner", body);
    EXPECT_TRUE(canvas.burn_open) << "no answer without a click";
}

}  // namespace map_chrome_screen_test
}  // namespace
