// The GUI toolkit over the offscreen window: its pass drawn through the
// batcher with its clip rectangles, and the window's input reaching it.
#include <gtest/gtest.h>

#include <string>

#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "gl_fixture.h"

namespace {

constexpr int W = 320;
constexpr int H = 200;

struct Rgb {
    int r, g, b;
};

Rgb pixel(const gfx::Image& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.bytes[at], image.bytes[at + 1], image.bytes[at + 2]};
}

class GuiTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }

    // One frame of the toolkit; `body` draws inside a borderless window that
    // fills the screen. `prepare` sets this frame's synthetic input.
    template <class Prepare, class Body>
    void frame(Prepare prepare, Body body, std::span<const std::uint16_t> hidden = {}) {
        gfx::next_frame();
        gfx::clear_background(gfx::BLACK);
        prepare(gfx::input_mut());
        gfx::gui::begin_frame(hidden);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(W, H));
        ImGui::Begin("##gui-test", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                         ImGuiWindowFlags_NoSavedSettings);
        // The toolkit keeps a window's font scale from frame to frame.
        ImGui::SetWindowFontScale(1.0f);
        body();
        ImGui::End();
        gfx::gui::end_frame();
    }
    template <class Body>
    void frame(Body body) {
        frame([](gfx::Input&) {}, body);
    }
};

TEST_F(GuiTest, FilledShapesAreDrawnInsideTheirClipRectangle) {
    frame([] {
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->PushClipRect(ImVec2(10, 10), ImVec2(60, 60));
        list->AddRectFilled(ImVec2(0, 0), ImVec2(100, 100), IM_COL32(255, 0, 0, 255));
        list->PopClipRect();
        list->AddRectFilled(ImVec2(200, 100), ImVec2(220, 120), IM_COL32(0, 0, 255, 255));
    });
    const gfx::Image shot = gfx::read_screen();
    const Rgb inside = pixel(shot, 30, 30);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.g, 0);
    const Rgb clipped = pixel(shot, 80, 30);
    EXPECT_EQ(clipped.r, 0) << "drawn outside its clip rectangle";
    EXPECT_EQ(pixel(shot, 210, 110).b, 255);
}

TEST_F(GuiTest, ACommandLargerThanOneDrawCallIsDrawnWhole) {
    // 4000 rectangles in one command: 16000 vertices and 24000 indices.
    frame([] {
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->PushClipRectFullScreen();
        for (int i = 0; i < 4000; ++i) {
            const float x = static_cast<float>(i % 80) * 4.0f;
            const float y = static_cast<float>(i / 80) * 4.0f;
            list->AddRectFilled(ImVec2(x, y), ImVec2(x + 3, y + 3), IM_COL32(0, 255, 0, 255));
        }
        list->PopClipRect();
    });
    const gfx::Image shot = gfx::read_screen();
    EXPECT_EQ(pixel(shot, 1, 1).g, 255);
    EXPECT_EQ(pixel(shot, 79 * 4 + 1, 49 * 4 + 1).g, 255) << "the last rectangle is missing";
}

TEST_F(GuiTest, TextIsDrawnFromTheUploadedAtlas) {
    frame([] {
        ImGui::SetWindowFontScale(3.0f);
        ImGui::TextUnformatted("MMMM");
    });
    const gfx::Image shot = gfx::read_screen();
    int lit = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 150; ++x) lit += pixel(shot, x, y).r > 128;
    EXPECT_GT(lit, 100);
}

// The plain shapes of a command are drawn before its texts where they
// touch no text drawn since; where they do, the command's order holds.
TEST_F(GuiTest, ShapesAndTextsCoverEachOtherInTheirOrder) {
    frame([] {
        ImDrawList* list = ImGui::GetWindowDrawList();
        ImFont* font = ImGui::GetFont();
        const float size = font->FontSize * 3.0f;
        // Text, then a red shape over its left part.
        list->AddText(font, size, ImVec2(10, 10), IM_COL32(255, 255, 255, 255), "MMMM");
        list->AddRectFilled(ImVec2(0, 0), ImVec2(60, 60), IM_COL32(255, 0, 0, 255));
        // A blue shape, then text over it.
        list->AddRectFilled(ImVec2(160, 0), ImVec2(320, 60), IM_COL32(0, 0, 255, 255));
        list->AddText(font, size, ImVec2(170, 10), IM_COL32(255, 255, 255, 255), "MMMM");
    });
    const gfx::Image shot = gfx::read_screen();
    int under_red = 0;
    int right_of_red = 0;
    int over_blue = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) under_red += pixel(shot, x, y).g > 0;
        for (int x = 60; x < 150; ++x) right_of_red += pixel(shot, x, y).g > 128;
        for (int x = 160; x < 320; ++x) over_blue += pixel(shot, x, y).g > 128;
    }
    EXPECT_EQ(under_red, 0) << "the text shows through the shape drawn after it";
    EXPECT_GT(right_of_red, 50);
    EXPECT_GT(over_blue, 100) << "the text is hidden by the shape drawn before it";
}

TEST_F(GuiTest, RowsOfShapesAndTextsApartTakeTwoDrawCalls) {
    gfx::flush();
    (void)gfx::take_counters();
    frame([] {
        ImDrawList* list = ImGui::GetWindowDrawList();
        for (int i = 0; i < 8; ++i) {
            const float y = 4.0f + static_cast<float>(i) * 24.0f;
            list->AddRectFilled(ImVec2(4, y), ImVec2(100, y + 20), IM_COL32(0, 0, 255, 255));
            list->AddText(ImVec2(110, y), IM_COL32(255, 255, 255, 255), "label");
        }
    });
    gfx::flush();
    // With the clear's.
    EXPECT_LE(gfx::take_counters().draw_calls, 3u);
    const gfx::Image shot = gfx::read_screen();
    EXPECT_EQ(pixel(shot, 50, 4 + 7 * 24 + 10).b, 255);
}

TEST_F(GuiTest, ATexturesIdDrawsThatTexture) {
    const std::vector<std::uint8_t> green(4 * 4 * 4, 0);
    std::vector<std::uint8_t> rgba = green;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i + 1] = 200;
        rgba[i + 3] = 255;
    }
    const gfx::Texture texture = gfx::Texture::make(4, 4, rgba, gfx::Filter::Nearest);
    frame([&] {
        ImGui::SetCursorPos(ImVec2(100, 50));
        ImGui::Image(gfx::gui::texture_id(texture), ImVec2(40, 40));
    });
    const gfx::Image shot = gfx::read_screen();
    const Rgb at = pixel(shot, 120, 70);
    EXPECT_EQ(at.r, 0);
    EXPECT_EQ(at.g, 200);
    EXPECT_EQ(pixel(shot, 160, 70).g, 0) << "drawn beyond its size";
}

TEST_F(GuiTest, AClickOfTheWindowsPointerPressesAButton) {
    const auto button = [] {
        ImGui::SetCursorPos(ImVec2(40, 40));
        return ImGui::Button("Press", ImVec2(80, 30));
    };
    bool pressed = false;
    frame([](gfx::Input& in) { in.mouse = {70, 55}; }, [&] { pressed |= button(); });
    frame(
        [](gfx::Input& in) {
            in.buttons_held = 1;
            in.buttons_pressed = 1;
        },
        [&] { pressed |= button(); });
    frame(
        [](gfx::Input& in) {
            in.buttons_held = 0;
            in.buttons_released = 1;
        },
        [&] { pressed |= button(); });
    EXPECT_TRUE(pressed);
}

TEST_F(GuiTest, TypedCharactersReachAFieldAndAHiddenKeysDoNot) {
    static char text[32] = "";
    const auto field = [] { ImGui::InputText("##field", text, sizeof text); };
    frame([&] {
        ImGui::SetKeyboardFocusHere();
        field();
    });
    frame(field);
    frame(
        [](gfx::Input& in) {
            in.pressed = {gfx::char_key('a')};
            in.held = {gfx::char_key('a')};
            in.chars = U"a";
        },
        field);
    frame([](gfx::Input& in) { in.held.clear(); }, field);
    const std::uint16_t hidden[] = {gfx::key_code(gfx::char_key('s'))};
    frame(
        [](gfx::Input& in) {
            in.pressed = {gfx::char_key('s')};
            in.held = {gfx::char_key('s')};
            in.chars = U"sк";
        },
        field, hidden);
    frame([](gfx::Input& in) { in.held.clear(); }, field);
    EXPECT_EQ(std::string(text), "aк");
    EXPECT_TRUE(gfx::gui::want_text_input());
}

TEST_F(GuiTest, TheClipboardIsTheWindows) {
    gfx::set_clipboard_text("копия");
    std::string seen;
    frame([&] {
        seen = ImGui::GetClipboardText();
        ImGui::SetClipboardText("back");
    });
    EXPECT_EQ(seen, "копия");
    EXPECT_EQ(gfx::clipboard_text().value_or(""), "back");
}

// A field over each stored text: End, "x" and a dragon typed in one frame
// (as an input method sends them), a grinning face pasted, Enter; then
// Ctrl+A and Ctrl+C. The text comes back with
// exactly what was typed and pasted and the copy is the text, whatever
// the toolkit's 16-bit characters cannot hold: characters above U+FFFF,
// the Private Use characters the field's stand-ins are taken from, a NUL
// and stray bytes.
TEST_F(GuiTest, AFieldKeepsEveryCharacterOfItsTextAndOfWhatIsTyped) {
    using namespace std::string_literals;
    const std::string stored[] = {
        "Zoë 🐉", "𠮷野家",           "𝐀",         "中文 á ☃", "\uF8FF\uF8FE🐉\uE000",
        "a\0b"s, "bad \xFF\xC3 end", "a\r\nb\tc",
    };
    for (const bool lines : {false, true}) {
        for (const std::string& start : stored) {
            SCOPED_TRACE(start + (lines ? " (lines)" : ""));
            std::string text = start;
            const auto field = [&] {
                if (lines)
                    gfx::gui::input_text_multiline("##kept", text, ImVec2(200, 60));
                else
                    gfx::gui::input_text("##kept", text);
            };
            const auto key = [&](gfx::Key k, bool ctrl = false) {
                frame(
                    [&](gfx::Input& in) {
                        in.pressed = {k};
                        in.held = {k};
                        if (ctrl) in.held.push_back(gfx::Key::LeftControl);
                    },
                    field);
                frame([](gfx::Input& in) { in.held.clear(); }, field);
            };
            frame([&] {
                ImGui::SetKeyboardFocusHere();
                field();
            });
            frame(field);
            key(gfx::Key::End, lines);
            frame([&](gfx::Input& in) { in.chars = U"x🐉"; }, field);
            frame(field);
            frame(field);
            gfx::set_clipboard_text("😀");
            key(gfx::char_key('v'), true);
            if (!lines) key(gfx::Key::Enter);
            EXPECT_EQ(text, start + "x🐉😀");
            if (!lines) {
                frame([&] {
                    ImGui::SetKeyboardFocusHere();
                    field();
                });
                frame(field);
            }
            key(gfx::char_key('a'), true);
            key(gfx::char_key('c'), true);
            // The system's clipboard ends a text at a NUL.
            if (start.find('\0') == std::string::npos) {
                EXPECT_EQ(gfx::clipboard_text().value_or(""), start + "x🐉😀");
            }
            gfx::gui::leave_text_field();
            frame(field);
        }
    }
}

TEST(GuiHeadless, AFrameRunsWithoutAWindow) {
    ASSERT_FALSE(gfx::window_open());
    gfx::gui::set_headless_size({640, 480});
    gfx::gui::begin_frame();
    EXPECT_EQ(ImGui::GetIO().DisplaySize.x, 640.0f);
    EXPECT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
    ImGui::Begin("headless");
    ImGui::TextUnformatted("text");
    ImGui::End();
    gfx::gui::end_frame();
}

TEST(GuiCursor, ToolkitShapesBecomeSystemCursors) {
    EXPECT_EQ(gfx::gui::system_cursor(ImGuiMouseCursor_Arrow), 0);
    EXPECT_EQ(gfx::gui::system_cursor(ImGuiMouseCursor_TextInput), 5);
    EXPECT_EQ(gfx::gui::system_cursor(ImGuiMouseCursor_ResizeEW), 8);
    EXPECT_EQ(gfx::gui::system_cursor(ImGuiMouseCursor_ResizeNS), 9);
    EXPECT_EQ(gfx::gui::system_cursor(ImGuiMouseCursor_Hand), 2);
}

// The pass's texts read back from its glyphs: a label, a button's text with
// its spaces, two texts on one line kept apart, a text outside its clip left
// out, a closed combo's text and the text after it (behind the arrow's one
// triangle); each where the toolkit laid it.
TEST_F(GuiTest, DrawnTextsAreReadBackFromTheGlyphs) {
    ImVec2 label{};
    ImVec2 button{};
    float width = 0.0f;
    float size = 0.0f;
    float ascent = 0.0f;
    frame([&] {
        label = ImGui::GetCursorScreenPos();
        width = ImGui::CalcTextSize("Open a map").x;
        size = ImGui::GetFontSize();
        ascent = ImGui::GetFont()->Ascent * size / ImGui::GetFont()->FontSize;
        ImGui::TextUnformatted("Open a map");
        ImGui::SetCursorScreenPos(ImVec2(20, 60));
        (void)ImGui::Button("New  pack");
        button = ImGui::GetItemRectMin();
        ImGui::SetCursorScreenPos(ImVec2(20, 100));
        ImGui::TextUnformatted("left");
        ImGui::SameLine(0, 40);
        ImGui::TextUnformatted("right");
        ImGui::PushClipRect(ImVec2(0, 0), ImVec2(10, 10), false);
        ImGui::SetCursorScreenPos(ImVec2(20, 140));
        ImGui::TextUnformatted("hidden");
        ImGui::PopClipRect();
        ImGui::SetCursorScreenPos(ImVec2(20, 180));
        ImGui::SetNextItemWidth(120);
        if (ImGui::BeginCombo("##template", "From template")) ImGui::EndCombo();
        ImGui::SameLine();
        ImGui::TextUnformatted("read only");
    });
    const std::vector<gfx::gui::DrawnText> texts = gfx::gui::drawn_texts();
    std::vector<std::string> seen;
    for (const auto& t : texts) seen.push_back(t.text);
    ASSERT_EQ(seen, (std::vector<std::string>{"Open a map", "New  pack", "left", "right",
                                              "From template", "read only"}));
    const gfx::gui::DrawnText& first = texts[0];
    EXPECT_NEAR(first.x, label.x, 1.0f);
    EXPECT_NEAR(first.y, label.y + ascent, 1.0f);
    EXPECT_NEAR(first.width, width, 1.0f);
    EXPECT_NEAR(first.size, size, 0.01f);
    EXPECT_GT(first.ascent, 0.0f);
    EXPECT_LT(first.ascent, ascent);
    EXPECT_NEAR(texts[1].x, button.x + ImGui::GetStyle().FramePadding.x, 1.0f);
    EXPECT_GT(texts[3].x, texts[2].x + texts[2].width + 30.0f);
}

// A text drawn after a shape of an odd number of triangles in the same draw
// command (a filled triangle, an anti-aliased rounded frame) is read back
// too: the glyphs' quads then start in the middle of a six-index run.
TEST_F(GuiTest, DrawnTextsAfterAShapeOfOddTriangles) {
    frame([&] {
        ImDrawList* list = ImGui::GetWindowDrawList();
        const ImVec2 at = ImGui::GetCursorScreenPos();
        list->AddTriangleFilled(at, ImVec2(at.x + 8, at.y), ImVec2(at.x, at.y + 8),
                                IM_COL32(200, 200, 200, 255));
        ImGui::TextUnformatted("Fields");
        list->AddRectFilled(ImVec2(at.x, at.y + 30), ImVec2(at.x + 90, at.y + 50),
                            IM_COL32(60, 90, 200, 255), 4.0f);
        ImGui::SetCursorScreenPos(ImVec2(at.x + 4, at.y + 32));
        ImGui::TextUnformatted("Cell");
    });
    std::vector<std::string> seen;
    for (const auto& t : gfx::gui::drawn_texts()) seen.push_back(t.text);
    EXPECT_EQ(seen, (std::vector<std::string>{"Fields", "Cell"}));
}

}  // namespace
