// The event window over scripted input frames and the paint log: keys and
// buttons, the confirming key's press-then-release rule, body scrolling,
// defeat and compact offers.
#include <gtest/gtest.h>

#include "ui/assets.h"
#include "ui/chrome/styled_window.h"
#include "ui/dialog/window_input.h"
#include "ui/event_window.h"
#include "ui/fake_text.h"
#include "ui/paint.h"
#include "ui/widgets/button.h"

namespace {

namespace dialog = ui::dialog;
using dialog::Dialog;

// Drives dialog::draw_content one frame at a time. The tests read its result as 4 while the dialog
// stays open, 1 for yes, 2 for no and 0 once it is closed by its confirming key.
class EventDraw : public dialog_test::WindowInput {
  protected:
    void SetUp() override {
        WindowInput::SetUp();
        ui::widgets::BUTTON_CAPTURE.slot().reset();
        // The log has to exist before a frame is drawn, since frame() and drew() dereference it
        // unchecked.
        ui::paint::LOG.slot().emplace();
    }
    void TearDown() override { WindowInput::TearDown(); }
    // One frame: the keys pressed and released, then the dialog drawn.
    std::uint8_t frame(Dialog& d, std::vector<gfx::Key> down = {}, std::vector<gfx::Key> up = {}) {
        // The order matters: the gfx frame begins first, the scripted keys go in next, and
        // ui::input begins its frame after them so that it can see them.
        next();
        for (gfx::Key k : down) press(k);
        for (gfx::Key k : up) release(k);
        ui::input::begin_frame();
        // Without this, drew() would also find texts of earlier frames.
        ui::paint::LOG.slot()->clear();
        ui::chrome::BIGGEST.slot().reset();
        return dialog::draw_content(d, assets, nullptr);
    }
    // Compares whole texts, so part of a longer drawn line does not match.
    static bool drew(std::string_view text) {
        for (const ui::paint::Shape& s : *ui::paint::LOG.slot()) {
            if (s.kind == ui::paint::Kind::Text && s.text == text) return true;
        }
        return false;
    }
    static Dialog question() {
        Dialog d = Dialog::make("Ask");
        d.lines.push_back("Go on?");
        d.question = true;
        return d;
    }
    ui::assets::Assets assets;
};

TEST_F(EventDraw, QuestionKeys) {
    struct Case {
        gfx::Key key;
        std::uint8_t want;
    };
    const Case cases[] = {
        {static_cast<gfx::Key>('y'), 1}, {static_cast<gfx::Key>('n'), 2}, {gfx::Key::Escape, 2}};
    for (const Case& c : cases) {
        Dialog d = question();
        // A frame without keys comes first, so the answer key goes down while the question is
        // already shown.
        EXPECT_EQ(frame(d), 4);
        EXPECT_EQ(frame(d, {c.key}), c.want) << static_cast<int>(c.key);
        // Takes the key out of the held list, so that it does not carry over into the next case.
        frame(d, {}, {c.key});
    }
    Dialog d = question();
    frame(d);
    EXPECT_TRUE(drew("Yes") && drew("No") && drew("Go on?"));
    // While input is blocked, neither the press nor the release answers the question.
    ui::widgets::BLOCKED.slot() = true;
    EXPECT_EQ(frame(d, {static_cast<gfx::Key>('y')}), 4);
    EXPECT_EQ(frame(d, {}, {static_cast<gfx::Key>('y')}), 4);
    ui::widgets::BLOCKED.slot() = false;
}

TEST_F(EventDraw, OkClosesOnAReleaseOfAKeyPressedWhileShown) {
    Dialog d = Dialog::make("Note");
    d.lines.push_back("Hello");
    // Held from before the dialog came up: its release does not close.
    press(gfx::Key::Enter);
    EXPECT_EQ(frame(d, {}, {gfx::Key::Enter}), 4);
    EXPECT_FALSE(d.ok_down);
    // The press alone arms ok_down and keeps the dialog open; the release in the next frame closes
    // it.
    EXPECT_EQ(frame(d, {gfx::Key::Enter}), 4);
    EXPECT_TRUE(d.ok_down);
    EXPECT_EQ(frame(d, {}, {gfx::Key::Enter}), 0);
    EXPECT_TRUE(drew("OK"));
}

TEST_F(EventDraw, BodyScrolling) {
    Dialog d = Dialog::make("Long");
    const gfx::Rect box{100, 100, 300, 200};
    struct Step {
        gfx::Key key;
        std::uint64_t want;
    };
    // With 30 lines and 10 in view, a page moves by 9, which keeps one line in sight, and End
    // stops at 30 - 10 = 20. The second Up shows that the position does not go below 0.
    const Step steps[] = {{gfx::Key::PageDown, 9}, {gfx::Key::End, 20}, {gfx::Key::Home, 0},
                          {gfx::Key::Down, 1},     {gfx::Key::Up, 0},   {gfx::Key::Up, 0}};
    for (const Step& s : steps) {
        next();
        press(s.key);
        ui::input::begin_frame();
        EXPECT_EQ(dialog::scrolled(d, 30, 10, box, 1), s.want) << static_cast<int>(s.key);
        // The steps share one dialog and one input state, so each key is let go before the next
        // goes down.
        release(s.key);
    }
    // All lines fit: no key is read.
    next();
    press(gfx::Key::End);
    ui::input::begin_frame();
    EXPECT_EQ(dialog::scrolled(d, 8, 10, box, 1), 0u);
}

TEST_F(EventDraw, DefeatWithoutASave) {
    Dialog d = Dialog::defeat_dialog(false);
    // This frame only draws, so the Enter press below happens with the dialog already up.
    frame(d);
    EXPECT_TRUE(drew("Load the last save"));
    EXPECT_TRUE(drew("Exit to main menu"));
    EXPECT_EQ(frame(d, {gfx::Key::Enter}), 4);
    EXPECT_EQ(frame(d, {}, {gfx::Key::Enter}), 0);
}

TEST_F(EventDraw, CompactOfferIgnoresAYesKeyWhenDisabled) {
    Dialog d = question();
    d.text = "^An offer";
    d.compact = true;
    // Only yes is disabled: the y key leaves the dialog open, while n still answers 2.
    d.yes_disabled = true;
    EXPECT_EQ(frame(d, {static_cast<gfx::Key>('y')}), 4);
    frame(d, {}, {static_cast<gfx::Key>('y')});
    EXPECT_EQ(frame(d, {static_cast<gfx::Key>('n')}), 2);
}

}  // namespace
