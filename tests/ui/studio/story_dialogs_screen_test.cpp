// The Dialogs tab on a fixture package in a real window on the offscreen
// driver, in English and Russian, compared with reviewed pictures: a dialog
// whose preview blocks a choice at the starting values, a dialog at five
// choices, and the empty states.
#include <gtest/gtest.h>

#include "../../studio/story_pack.h"
#include "gfx/gl_fixture.h"
#include "gfx/gui_toolkit.h"
#include "gfx/window.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/story_dialogs.h"
#include "ui/studio/viewer.h"

namespace {
namespace studio_story_dialogs_screen_test {

using namespace ui::studio;

// Draws the Dialogs tab four times side by side, each pane with its own package pointer, map and
// selection, and compares the whole screen with one picture per language. The package is built
// once from files in memory order and read before the loop; the selections live outside it, so
// what a pane chooses on one frame is still chosen on the next and in the second language. After
// both pictures the test checks the selections and that no pane reported anything.
constexpr int W = 1000;
constexpr int H = 860;

class StoryDialogsScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override { ui::display::DP.store(0.0f); }
    void TearDown() override { i18n::OVERRIDE.slot() = std::nullopt; }
};

TEST_F(StoryDialogsScreen, ABlockedChoiceInEnglishAndRussian) {
    std::string five;
    // Five blocks with the ids k1 to k5, whose text keys king.k1 to king.k5 must match the entries
    // in both language files below.
    for (int i = 1; i <= 5; ++i)
        five += "\n[[dialog.choice]]\nid = \"k" + std::to_string(i) + "\"\ntext = \"king.k" +
                std::to_string(i) + "\"\n";
    // On north the game_start trigger opens gate, and gate's choice pay leads on to king. The
    // choice pay needs gold_found >= 3 while gold_found starts at 0, so its first condition fails
    // at the starting values. The map south has no triggers and no dialogs, which gives the empty
    // state for a map.
    story_test::Folder f(
        {{"maps/north/map.toml", story_test::map_text()},
         {"maps/south/map.toml", story_test::map_text()},
         {"triggers/north.toml",
          "[vars]\ngold_found = 0\n\n[[trigger]]\nid = \"start\"\nmap = \"north\"\n"
          "when = { event = \"game_start\" }\nthen = [{ dialog = \"gate\" }]\n"},
         {"dialogs/north.toml",
          "[[dialog]]\nid = \"gate\"\ntitle = \"gate.title\"\ntext = \"gate.text\"\n"
          "speaker = \"guard\"\n\n"
          "[[dialog.choice]]\nid = \"pay\"\ntext = \"gate.pay\"\n"
          "if = [{ var = \"gold_found\", op = \">=\", value = 3 }, { var = \"met\", value = true "
          "}]\nthen = [{ dialog = \"king\" }]\n\n"
          "[[dialog.choice]]\nid = \"leave\"\ntext = \"gate.leave\"\n"
          "if = [{ var = \"gold_found\", value = 0 }]\n\n"
          "[[dialog.choice]]\nid = \"fight\"\ntext = \"gate.fight\"\n"
          "then = [{ ending = \"lost\" }]\n\n"
          "[[dialog]]\nid = \"king\"\ntitle = \"king.title\"\ntext = \"king.text\"\n" +
              five},
         {"texts/en.toml",
          "guard = \"Gate guard\"\n\n[gate]\ntitle = \"The north gate\"\ntext = \"Halt! Who goes "
          "there?\"\n"
          "pay = \"Pay the toll\"\nleave = \"Turn back\"\n"
          "fight = \"Draw your sword\"\n\n[king]\ntitle = \"The king\"\ntext = \"Kneel.\"\n"
          "k1 = \"Yes\"\nk2 = \"No\"\nk3 = \"Maybe\"\nk4 = \"Later\"\nk5 = \"Never\"\n"},
         {"texts/ru.toml",
          "guard = \"Стражник\"\n\n[gate]\ntitle = \"Северные ворота\"\ntext = \"Стой! Кто "
          "идёт?\"\n"
          "pay = \"Заплатить пошлину\"\nleave = \"Повернуть назад\"\n"
          "fight = \"Обнажить меч\"\n\n[king]\ntitle = \"Король\"\ntext = \"На колени.\"\n"
          "k1 = \"Да\"\nk2 = \"Нет\"\nk3 = \"Может быть\"\nk4 = \"Позже\"\nk5 = \"Никогда\"\n"}});
    const auto package = std::make_shared<const pack::load::Package>(f.package());
    std::vector<std::string> output;
    commands::Keys keys;
    // gate starts without a value, so the tab has to pick a dialog by itself; king is chosen
    // beforehand to bring the five choices into view.
    std::optional<std::string> gate, king = "king", none_chosen, empty_chosen;
    const std::optional<std::string> north = "north", south = "south", no_map;
    for (const bool ru : {false, true}) {
        i18n::OVERRIDE.slot() = ru ? i18n::Lang::Ru : i18n::Lang::En;
        for (int frame = 0; frame < 3; ++frame) {
            gfx::next_frame();
            gfx::clear_background(gfx::Color{0.0f, 0.0f, 0.0f, 1.0f});
            (void)gui_frame::begin(keys, 100, true);
            const struct {
                float x, y, w, h;
                const pack::load::Package* package;
                // The map and the selection are references: the table is rebuilt every frame, but
                // the tab's writes land in the variables declared above the loop.
                const std::optional<std::string>& map;
                // The rectangles leave 8 pixels between panes and at the edges: 8 + 492 = 500 and
                // the right column starts at 508, which ends at 508 + 484 = 992 of 1000.
                // Downwards, 788 + 64 = 852 of 860.
                std::optional<std::string>& chosen;
            } panes[] = {{8, 8, 492, 844, package.get(), north, gate},
                         {508, 8, 484, 700, package.get(), north, king},
                         {508, 716, 484, 64, nullptr, no_map, none_chosen},
                         {508, 788, 484, 64, package.get(), south, empty_chosen}};
            for (int i = 0; i < 4; ++i) {
                const auto& p = panes[i];
                ImGui::SetNextWindowPos(ImVec2(p.x, p.y));
                ImGui::SetNextWindowSize(ImVec2(p.w, p.h));
                // ImGui takes a window's identity from the part after ###, so pane0 to pane3 stay
                // the same windows when the visible title changes with the language.
                const std::string title =
                    Viewer::title(Tab::Dialogs) + "###pane" + std::to_string(i);
                ImGui::Begin(title.c_str(), nullptr,
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
                story_dialogs::dialogs_tab({f.ws, p.package, p.map, p.chosen, output});
                ImGui::End();
            }
            gui_frame::end();
        }
        gfx_test::same_as_reviewed(
            gfx_test::screen_top_left(W, H),
            std::string("ui/studio/story_dialogs") + (ru ? "_ru" : "_en") + ".png");
    }
    // All panes in both languages share this list, so one message from any of them fails here;
    // front() is evaluated just when the list is not empty.
    EXPECT_TRUE(output.empty()) << output.front();
    EXPECT_EQ(gate, "gate") << "the first dialog is chosen";
}

}  // namespace studio_story_dialogs_screen_test
}  // namespace
