// The window-mode keeper against a recording window backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/display/display_mode.h"

namespace {

using ui::display::DisplayMode;
using ui::display::State;
using ui::display::sys::Rect;

struct FakeWindow final : ui::display::sys::Backend {
    bool present = true;
    bool is_focused = true;
    bool is_minimized = false;
    Rect r{100, 50, 900, 650};
    Rect display{0, 0, 1920, 1080};
    bool bordered = true;
    bool full = false;
    bool top = false;
    std::vector<std::string> calls;

    bool has_window() override { return present; }
    std::optional<Rect> rect() override { return r; }
    std::optional<Rect> display_bounds() override { return display; }
    // Placing also ends full screen, and nothing else here clears `full`, so a false `full` after
    // full screen proves that the keeper came back through this call.
    bool place(bool b, Rect to) override {
        calls.push_back(b ? "place bordered" : "place borderless");
        bordered = b;
        full = false;
        r = to;
        return true;
    }
    // Overwrites `r` with the display's rectangle, so the windowed rectangle is lost unless the
    // caller read it beforehand. The border flag is left alone.
    bool fullscreen() override {
        calls.push_back("fullscreen");
        full = true;
        r = display;
        return true;
    }
    bool focused() override { return is_focused; }
    void on_top(bool on) override {
        calls.push_back(on ? "top" : "not top");
        top = on;
    }
    bool minimized() override { return is_minimized; }
    bool maximized() override { return false; }
    // The left top corner stays and only the far edges move: 801 x 600 on the starting rectangle
    // gives right 901 and bottom 650.
    bool resize(std::int32_t w, std::int32_t h) override {
        calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
        r.right = r.left + w;
        r.bottom = r.top + h;
        return true;
    }
    std::string describe() override { return "fake"; }
};

// Runs the keeper at 60 frames a second from `from` to `to` seconds.
void keep_frames(State& s, FakeWindow& w, double from, double to, DisplayMode wanted) {
    // `to` itself is left out, so the next stretch can begin at the same time without running a
    // frame twice. Times add up in floating point, which is why the tests put their limits a
    // little to either side of an expected moment.
    for (double t = from; t < to; t += 1.0 / 60) ui::display::keep(s, w, t, wanted);
}

TEST(DisplayKeeper, StartingWindowedMakesNoCallAndNudgesTwice) {
    State s;
    FakeWindow w;
    ui::display::keep(s, w, 0.0, DisplayMode::Windowed);
    // A fresh `State` already counts as windowed, so asking for that mode is no switch and the
    // window is not touched.
    EXPECT_TRUE(w.calls.empty());
    keep_frames(s, w, 1.0 / 60, 0.29, DisplayMode::Windowed);
    EXPECT_TRUE(w.calls.empty());
    keep_frames(s, w, 0.29, 0.32, DisplayMode::Windowed);
    // The starting rectangle is 900 - 100 = 800 wide and 650 - 50 = 600 high, so the first nudge
    // adds one pixel of width. It falls on one of the two frames run here, at 0.29 or about 0.307.
    EXPECT_EQ(w.calls, std::vector<std::string>{"resize 801x600"});
    keep_frames(s, w, 0.32, 0.79, DisplayMode::Windowed);
    EXPECT_EQ(w.calls.size(), 1u);
    keep_frames(s, w, 0.79, 2.0, DisplayMode::Windowed);
    // The second nudge takes the pixel back, and the frames up to 2.0 bring no third.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"resize 801x600", "resize 800x600"}));
    EXPECT_EQ(w.r, (Rect{100, 50, 900, 650}));
}

TEST(DisplayKeeper, RestoreNudgeLeavesAMovedWindowAlone) {
    State s;
    FakeWindow w;
    keep_frames(s, w, 0.0, 0.5, DisplayMode::Windowed);
    // Half a second lies between the two nudges, so the second one meets a size that the first did
    // not leave behind.
    w.r = Rect{0, 0, 1000, 700};  // the player resized it meanwhile
    testing::internal::CaptureStderr();
    keep_frames(s, w, 0.5, 1.0, DisplayMode::Windowed);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(w.calls.size(), 1u);
    EXPECT_NE(log.find("the window was changed meanwhile, left as it is"), std::string::npos);
}

TEST(DisplayKeeper, StartingFullscreenAppliesTwiceHalfASecondApart) {
    State s;
    FakeWindow w;
    testing::internal::CaptureStderr();
    ui::display::keep(s, w, 0.0, DisplayMode::Fullscreen);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("-- display mode Windowed -> Fullscreen"), std::string::npos);
    EXPECT_NE(log.find("display: Windowed -> Fullscreen (1): fake"), std::string::npos);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"fullscreen", "top"}));
    // Taken before the switch: by now the fake's own `r` holds the whole display.
    EXPECT_EQ(s.window.windowed_rect, (Rect{100, 50, 900, 650}));
    keep_frames(s, w, 1.0 / 60, 0.49, DisplayMode::Fullscreen);
    // Counts one kind of call only, so repeated layer calls would not disturb the result.
    EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "fullscreen"), 1)
        << "no second application yet";
    EXPECT_EQ(std::count_if(w.calls.begin(), w.calls.end(),
                            [](const std::string& c) { return c.starts_with("resize"); }),
              0)
        << "no nudges";
    keep_frames(s, w, 0.49, 3.0, DisplayMode::Fullscreen);
    // Running on to 3.0 shows that the application stops at two and is not repeated every half
    // second.
    EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "fullscreen"), 2);
    // Back to windowed: the rectangle remembered at the first switch.
    ui::display::keep(s, w, 3.0, DisplayMode::Windowed);
    EXPECT_FALSE(w.full);
    EXPECT_TRUE(w.bordered);
    EXPECT_EQ(w.r, (Rect{100, 50, 900, 650}));
}

TEST(DisplayKeeper, FocusLossAndReturnEachLogOneLayerLine) {
    State s;
    FakeWindow w;
    // Lets both full screen applications pass before the focus changes, so their messages stay out
    // of the captures below.
    keep_frames(s, w, 0.0, 1.0, DisplayMode::Fullscreen);
    const auto count = [](const std::string& log, const std::string& what) {
        std::size_t n = 0;
        for (auto at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    w.is_focused = false;
    testing::internal::CaptureStderr();
    // The focus stays away for about thirty frames, yet one line is expected: the keeper logs the
    // change and not each frame.
    keep_frames(s, w, 1.0, 1.5, DisplayMode::Fullscreen);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(log, "display: Fullscreen not active -> Bottom"), 1u);
    EXPECT_FALSE(w.top);
    w.is_focused = true;
    testing::internal::CaptureStderr();
    keep_frames(s, w, 1.5, 2.0, DisplayMode::Fullscreen);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(log, "display: Fullscreen active -> Topmost"), 1u);
    EXPECT_TRUE(w.top);
}

TEST(DisplayKeeper, PlacementsPerMode) {
    // Borderless is one pixel taller than the display; windowed with no
    // remembered rectangle is 1280 x 800 at 64, 64.
    State s;
    FakeWindow w;
    ui::display::keep(s, w, 0.0, DisplayMode::Borderless);
    EXPECT_FALSE(w.bordered);
    EXPECT_EQ(w.r, (Rect{0, 0, 1920, 1081}));
    // This one is separate from the window record inside `s` and has no remembered rectangle, so
    // the default is used: 64 + 1280 = 1344 and 64 + 800 = 864.
    ui::display::sys::Window fresh;
    fresh.apply(w, DisplayMode::Borderless, DisplayMode::Windowed);
    EXPECT_EQ(w.r, (Rect{64, 64, 1344, 864}));
}

TEST(DisplayKeeper, MissingWindowLogsOnceAndStillRecordsTheMode) {
    State s;
    FakeWindow w;
    w.present = false;
    testing::internal::CaptureStderr();
    keep_frames(s, w, 0.0, 1.0, DisplayMode::Borderless);
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line = "was not found";
    // First and last match are equal when the line occurs once, but also when it is absent, so the
    // next check is needed too.
    EXPECT_EQ(log.find(line), log.rfind(line));
    EXPECT_NE(log.find(line), std::string::npos);
    EXPECT_TRUE(w.calls.empty());
    EXPECT_EQ(s.applied, DisplayMode::Borderless);
}

TEST(DisplayModes, NamesCycleAndRectForm) {
    EXPECT_EQ(ui::display::sys::to_string(Rect{0, 0, 1280, 800}),
              "Rect { left: 0, top: 0, right: 1280, bottom: 800 }");
    DisplayMode m = DisplayMode::Windowed;
    std::vector<std::string> seen;
    // Three steps lead back to the start; the list begins with the mode after Windowed.
    for (int i = 0; i < 3; ++i) {
        m = ui::display::next_mode(m);
        seen.emplace_back(ui::display::log_name(m));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Borderless", "Fullscreen", "Windowed"}));
    // The stored word, the label and the log name are three different texts for one mode, so they
    // cannot stand in for each other.
    EXPECT_EQ(ui::display::stored_name(DisplayMode::Fullscreen), "fullscreen");
    EXPECT_EQ(ui::display::label(DisplayMode::Fullscreen), "Full screen");
}

}  // namespace
