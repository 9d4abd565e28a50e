// The Triggers and Variables tabs on a fixture package in a real window on
// the offscreen driver, in English and Russian, compared with reviewed
// pictures: the trigger list with one chosen, the variables with links and
// "Not used"; and the empty states without a package.
#include <gtest/gtest.h>

#include "../../studio/story_pack.h"
#include "gfx/gl_fixture.h"
#include "gfx/gui_toolkit.h"
#include "gfx/window.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/map_tab/canvas.h"
#include "ui/studio/viewer.h"

namespace {
namespace studio_story_tabs_screen_test {

using namespace ui::studio;

constexpr int W = 1000;
constexpr int H = 520;

// The screen's state a tab viewer borrows, on the map "north".
struct Borrowed {
    std::optional<std::size_t> chosen_doc;
    std::optional<std::string> chosen_trigger, chosen_dialog;
    std::vector<std::string> output;
    const std::vector<pack::diag::Diagnostic> diagnostics;
    ::studio::map::MapView view;
    map_tab::Canvas canvas;
    std::optional<::studio::map::Selection> selection;
    Jump jump;
    std::optional<std::pair<std::string, std::size_t>> caret;
    commands::Keys keys;

    Borrowed() { (void)view.show("north"); }
    Viewer viewer(::studio::Workspace& ws, ::studio::map::MapView& shown,
                  std::shared_ptr<const pack::load::Package> package) {
        return Viewer{std::nullopt,  ws,
                      chosen_doc,    chosen_trigger,
                      chosen_dialog, output,
                      diagnostics,   shown,
                      canvas,        selection,
                      jump,          caret,
                      keys,          std::move(package)};
    }
};

class StoryTabsScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override { ui::display::DP.store(0.0f); }
    void TearDown() override { i18n::OVERRIDE.slot() = std::nullopt; }

    // Three frames of `draw` in each language, the top left w × h of the
    // last one against the reviewed picture `name` + "_en" / "_ru".
    template <class Draw>
    static void shoot(const std::string& name, int w, int h, commands::Keys& keys, Draw draw) {
        for (const bool ru : {false, true}) {
            i18n::OVERRIDE.slot() = ru ? i18n::Lang::Ru : i18n::Lang::En;
            for (int frame = 0; frame < 3; ++frame) {
                gfx::next_frame();
                gfx::clear_background(gfx::Color{0.0f, 0.0f, 0.0f, 1.0f});
                (void)gui_frame::begin(keys, 100, true);
                draw();
                gui_frame::end();
            }
            gfx_test::same_as_reviewed(
                gfx_test::screen_top_left(std::uint32_t(w), std::uint32_t(h)),
                name + (ru ? "_ru" : "_en") + ".png");
        }
    }
};

TEST_F(StoryTabsScreen, TriggersAndVariablesInEnglishAndRussian) {
    story_test::Folder f(
        {{"maps/north/map.toml", story_test::map_text(story_test::army("raiders"))},
         {"triggers/north.toml",
          "[vars]\ngold_found = 0\nmet_king = true\nidle = false\n\n"
          "[[trigger]]\nid = \"guard_wakes\"\nwhen = { event = \"army_defeated\", army = "
          "\"raiders\" }\nthen = [{ add = \"gold_found\", value = 1 }]\n\n"
          "[[trigger]]\nid = \"start\"\nwhen = { event = \"game_start\" }\n"
          "if = [{ var = \"met_king\", value = true }]\nthen = [{ dialog = \"king\" }]\n"},
         {"dialogs/north.toml",
          "[[dialog]]\nid = \"king\"\ntitle = \"k.t\"\ntext = \"k.x\"\nchoice = [{ id = \"pay\", "
          "text = \"k.p\", then = [{ set = \"gold_found\", value = 0 }] }]\n"}});
    const auto package = std::make_shared<const pack::load::Package>(f.package());
    Borrowed b;
    b.chosen_trigger = "t:start";
    ::studio::map::MapView none;
    shoot("ui/studio/story_tabs", W, H, b.keys, [&] {
        const struct {
            Tab tab;
            float x, y, w, h;
            bool empty;
        } panes[] = {{Tab::Triggers, 8, 8, 380, 380, false},
                     {Tab::Variables, 396, 8, 596, 380, false},
                     {Tab::Triggers, 8, 396, 380, 116, true},
                     {Tab::Variables, 396, 396, 596, 116, true}};
        for (int i = 0; i < 4; ++i) {
            const auto& p = panes[i];
            ImGui::SetNextWindowPos(ImVec2(p.x, p.y));
            ImGui::SetNextWindowSize(ImVec2(p.w, p.h));
            const std::string title = Viewer::title(p.tab) + "###pane" + std::to_string(i);
            ImGui::Begin(title.c_str(), nullptr,
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                             ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
            Viewer v = b.viewer(f.ws, p.empty ? none : b.view, p.empty ? nullptr : package);
            v.ui(p.tab);
            ImGui::End();
        }
    });
    EXPECT_TRUE(b.output.empty());

    // The Trigger tab on the chosen trigger, with rows of several kinds.
    std::optional<story_ws::PendingPick> pending;
    shoot("ui/studio/story_trigger_form", W, H, b.keys, [&] {
        ImGui::SetNextWindowPos(ImVec2(8, 8));
        ImGui::SetNextWindowSize(ImVec2(W - 16, H - 16));
        const std::string title = Viewer::title(Tab::TriggerForm) + "###form";
        ImGui::Begin(title.c_str(), nullptr,
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
        Viewer v = b.viewer(f.ws, b.view, package);
        v.pick_request = &pending;
        v.ui(Tab::TriggerForm);
        ImGui::End();
    });
    EXPECT_TRUE(b.output.empty()) << b.output.front();
    EXPECT_FALSE(pending) << "drawing arms no pick";
}

// The Triggers tab as narrow as the studio's column at 1280 × 800: the
// template choice shows its whole text, on a line of its own when the
// button leaves too little room.
TEST_F(StoryTabsScreen, TheTemplateChoiceInANarrowColumn) {
    story_test::Folder f({{"maps/north/map.toml", story_test::map_text()}});
    const auto package = std::make_shared<const pack::load::Package>(f.package());
    Borrowed b;
    shoot("ui/studio/story_triggers_narrow", 216, 176, b.keys, [&] {
        ImGui::SetNextWindowPos(ImVec2(8, 8));
        ImGui::SetNextWindowSize(ImVec2(200, 160));
        ImGui::Begin("###narrow", nullptr,
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoDecoration);
        Viewer v = b.viewer(f.ws, b.view, package);
        v.ui(Tab::Triggers);
        ImGui::End();
    });
}

}  // namespace studio_story_tabs_screen_test
}  // namespace
