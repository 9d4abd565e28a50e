// The stamp naming window and a stamp card in a real window on the
// offscreen driver, in English and Russian, compared with reviewed pictures.
#include <gtest/gtest.h>

#include "gfx/gl_fixture.h"
#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "runtime/i18n.h"
#include "settings/settings.h"
#include "studio/region.h"
#include "ui/core/display.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/stamp_form.h"

namespace {
namespace stamp_form_test {

namespace form = ui::studio::stamp_form;

// Draws the naming window and a stamp card in one frame and compares the screen with stored
// pictures. shot() runs frame() three times and then reads the pixels; frame() takes its content
// from the fixture's name and stamp, so a test sets the language and the name before it calls
// shot(). The window is opened once for the suite, while the language override is cleared after
// every test.
constexpr int W = 640;
constexpr int H = 360;

class StampForm : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override { ui::display::DP.store(0.0f); }
    void TearDown() override { i18n::OVERRIDE.slot() = std::nullopt; }

    // One frame: the naming window centred, a card at the top left.
    form::Answer frame(bool card = true) {
        gfx::next_frame();
        gfx::clear_background(gfx::Color{0.0f, 0.0f, 0.0f, 1.0f});
        (void)ui::studio::gui_frame::begin(prefs.keys, prefs.scale, false, nullptr);
        const form::Answer answer = form::naming_window(name);
        if (card) {
            ImGui::SetNextWindowPos(ImVec2(20, 16), ImGuiCond_Always);
            // Position and size are set on every frame, so the card sits at the same pixels in
            // both tests.
            ImGui::SetNextWindowSize(ImVec2(200, 100), ImGuiCond_Always);
            ImGui::Begin("##card", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            pasted |= form::card(stamp);
            ImGui::End();
        }
        ui::studio::gui_frame::end();
        return answer;
    }

    void shot(const std::string& name_of_shot) {
        // ImGui can size a window from what it measured a frame earlier, so the picture is taken
        // after the layout has had frames to settle.
        for (int i = 0; i < 3; ++i) frame();
        gfx_test::same_as_reviewed(gfx_test::screen_top_left(W, H),
                                   "ui/studio/" + name_of_shot + ".png");
    }

    ui::audio::StudioPrefs prefs;
    std::string name;
    studio::region::Stamp stamp{"Forest edge", {12, 7, {}, std::nullopt, {}}};
    bool pasted = false;
};

TEST_F(StampForm, AValidNameAndAStampCard) {
    for (const bool ru : {false, true}) {
        i18n::OVERRIDE.slot() = ru ? i18n::Lang::Ru : i18n::Lang::En;
        // The typed name follows the language; the card keeps the stamp named Forest edge in both
        // pictures.
        name = ru ? "Опушка" : "Forest edge";
        shot(ru ? "stamp_valid_ru" : "stamp_valid_en");
    }
}

TEST_F(StampForm, AnInvalidNameShowsTheHint) {
    for (const bool ru : {false, true}) {
        i18n::OVERRIDE.slot() = ru ? i18n::Lang::Ru : i18n::Lang::En;
        name = "a/b";
        shot(ru ? "stamp_invalid_ru" : "stamp_invalid_en");
    }
}

}  // namespace stamp_form_test
}  // namespace
