// The editor's modal windows by scripted frames: the question's Cancel and
// Escape, the open window's empty list, blank path and clamped scroll, the
// save-as window without a folder, the check's summary and a click on an
// issue, the new-map presets, Escape held back by a focused field, and the
// settings window's edits, start pick and closing through the host.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>

#include "editor/command.h"
#include "editor/doc.h"
#include "gfx/gl_fixture.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "screen_fixture.h"
#include "support/support.h"
#include "ui/core/frame_state.h"
#include "ui/editor/screen.h"

namespace {

namespace ed = ui::editor;
namespace fs = std::filesystem;
namespace v = editor::validate;

class Modals : public editor_test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        screen->user_maps.reset();
    }
    void run(gfx::Vec2 at = {-100, -100}) {
        frame([&] { screen->frame(nullptr); }, at);
    }
    void press(gfx::Vec2 at) {
        click([&] { screen->frame(nullptr); }, at);
    }
    template <class M>
    M* open() {
        return screen->modal ? std::get_if<M>(&*screen->modal) : nullptr;
    }
};

// Foot slots at 1280 x 800 for a window w x h: slot 0 and slot 1 centres.
gfx::Vec2 slot(float w, float h, int n) {
    const float x = (1280.0f - w) / 2.0f;
    const float y = std::max((800.0f - h) / 2.0f, 10.0f);
    return {x + w - 20.0f - 120.0f - static_cast<float>(n) * 130.0f + 60.0f, y + h - 14.0f - 20.0f};
}

TEST_F(Modals, CancelAndEscapeInAQuestionRunNothing) {
    ASSERT_TRUE(screen->doc.apply_merging(editor::command::PlaceArmy{3, 3}, std::nullopt));
    for (const bool by_escape : {false, true}) {
        screen->modal = ed::modal::Confirm{"Discard?", ed::then::New{}};
        screen->status.reset();
        if (by_escape) {
            keys = {gfx::Key::Escape};
            run();
        } else {
            press(slot(560, 200, 0));
        }
        EXPECT_FALSE(screen->modal) << by_escape;
        EXPECT_EQ(screen->status, "Cancelled.") << by_escape;
        EXPECT_EQ(screen->doc.scenario.armies.size(), 1u) << by_escape;
    }
    // Yes runs the held follow-up.
    screen->modal = ed::modal::Confirm{"Discard?", ed::then::New{20, 30, 6}};
    press(slot(560, 200, 1));
    EXPECT_FALSE(screen->modal);
    EXPECT_EQ(screen->doc.scenario.header.width, 20u);
}

TEST_F(Modals, OpenWithNothingListedNeedsATypedPath) {
    screen->modal = ed::modal::Open{"   ", 0};
    run();
    EXPECT_FALSE(texts_starting("No maps found.").empty());
    press(slot(720, 700, 1));
    ASSERT_TRUE(open<ed::modal::Open>()) << "a blank path opens nothing";
    open<ed::modal::Open>()->path = " no/such.KAm ";
    press(slot(720, 700, 1));
    // The new map is unsaved: the open asks first, in the same slot.
    ASSERT_TRUE(open<ed::modal::Confirm>());
    press(slot(560, 200, 1));
    EXPECT_FALSE(screen->modal);
    EXPECT_EQ(screen->status.value_or("").rfind("Cannot open no/such.KAm: ", 0), 0u);
}

TEST_F(Modals, OpenListsYourMapsAndKeepsTheScrollOnTheLastPage) {
    testing_support::TempDir dir;
    screen->user_maps = dir / "maps";
    fs::create_directories(*screen->user_maps);
    for (int i = 0; i < 40; ++i) {
        editor::doc::EditorDoc doc = editor::doc::EditorDoc::new_map({20, 20, 6});
        const std::string name = "M" + std::to_string(100 + i) + ".KAm";
        ASSERT_TRUE(doc.save_to(*screen->user_maps / name, nullptr, screen->names));
    }
    screen->modal = ed::modal::Open{"", 99};
    run();
    // 510 pixels of 26-pixel rows show 19 of the 40.
    EXPECT_EQ(open<ed::modal::Open>()->scroll, 21u);
    EXPECT_TRUE(drew("Yours: M139"));
    for (int i = 0; i < 35; ++i)
        fs::remove(*screen->user_maps / ("M" + std::to_string(100 + i) + ".KAm"));
    run();
    EXPECT_EQ(open<ed::modal::Open>()->scroll, 0u);
    // A click on a row opens that map.
    press({640, 50 + 48 + 10});
    ASSERT_TRUE(open<ed::modal::Confirm>());
    press(slot(560, 200, 1));
    EXPECT_FALSE(screen->modal);
    EXPECT_EQ(screen->status, "Opened " + (*screen->user_maps / "M135.KAm").string() + ".");
}

TEST_F(Modals, SaveAsWithoutAFolderStillSaves) {
    screen->modal = ed::modal::SaveAs{"Mine"};
    run();
    EXPECT_FALSE(texts_starting("Into your maps folder: (no data folder)").empty());
    press(slot(620, 260, 1));
    EXPECT_FALSE(screen->modal);
    EXPECT_EQ(screen->status.value_or("").rfind("Not saved: ", 0), 0u) << *screen->status;
}

TEST_F(Modals, TheCheckSumsUpAndGoesToAClickedIssue) {
    screen->issues = {{"far away", v::place::Army{1}, v::Severity::Warning}};
    screen->modal = ed::modal::Check{};
    run();
    EXPECT_TRUE(drew("Errors: 0, warnings: 1. Errors block saving. Click one to go there."));
    screen->issues.clear();
    run();
    EXPECT_TRUE(drew("No problems found."));
    ASSERT_TRUE(screen->doc.apply_merging(editor::command::PlaceArmy{3, 3}, std::nullopt));
    screen->issues = {{"broken", v::place::Army{1}, v::Severity::Error}};
    press({640, 50 + 72 + 10});
    EXPECT_FALSE(screen->modal);
    EXPECT_TRUE(screen->tools.selection);
}

TEST_F(Modals, NewMapPresetsAndEscapeHeldByAField) {
    screen->modal = ed::modal::NewMap{3, 120, 80, 6};
    run();
    // "100 x 100" at x 204 of the window at (360, 235).
    press({360 + 204 + 44, 235 + 52 + 14});
    const auto* m = open<ed::modal::NewMap>();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->preset, 1u);
    EXPECT_EQ(m->width, 100u);
    EXPECT_EQ(m->height, 100u);
    ui::widgets::take_focus("new:w");
    keys = {gfx::Key::Escape};
    run();
    EXPECT_TRUE(screen->modal) << "a focused field keeps Escape";
    ui::widgets::clear_focus();
    press(slot(560, 330, 0));
    EXPECT_FALSE(screen->modal);
    EXPECT_EQ(screen->doc.scenario.header.width, 50u);
}

TEST_F(Modals, TheSettingsHostAppliesPicksAStartAndCloses) {
    screen->modal = ed::modal::Settings{};
    screen->settings_state.tab = 1;
    run();
    // The Knight's X, typed twice, is one undo step.
    const std::size_t steps = screen->doc.undo_list.size();
    for (const char32_t* digits : {U"4", U"7"}) {
        click([&] { screen->frame(nullptr); }, {530, 162});
        typing = digits;
        run({530, 162});
        keys = {gfx::Key::Enter};
        run({530, 162});
    }
    EXPECT_EQ(screen->doc.scenario.header.classes[0].start_x, 7);
    EXPECT_EQ(screen->doc.undo_list.size(), steps + 1);
    EXPECT_EQ(screen->doc.undo_list.back().merge_key, "settings:x");
    ASSERT_TRUE(open<ed::modal::Settings>());
    // "Pick the start on the map" under the X and Y rows.
    press({320, 216});
    EXPECT_FALSE(screen->modal);
    EXPECT_EQ(screen->tools.tool, editor::tools::Tool(editor::tools::tool::HeroStart{0}));
    EXPECT_EQ(screen->status, "Click the hero's start cell on the map.");
    // Reopened on the same tab; Close and Escape each close it.
    screen->modal = ed::modal::Settings{};
    run();
    EXPECT_EQ(screen->settings_state.tab, 1u);
    press({280 + 720 - 20 - 65, 40 + 720 - 12 - 20});
    EXPECT_FALSE(screen->modal);
    screen->modal = ed::modal::Settings{};
    keys = {gfx::Key::Escape};
    run();
    EXPECT_FALSE(screen->modal);
}

}  // namespace
