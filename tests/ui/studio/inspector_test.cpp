// The Inspector: the label column's width, the folded field match and the
// headers as tables; then headless frames over a real workspace with
// synthetic clicks and typing: searching by label and key, a missing key
// typed and committed, letters refused with the message logged and the
// letters kept, a toggle, a reset, and the notes when nothing can be shown.
#include "ui/studio/inspector.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "gfx/input.h"
#include "pack/load/package.h"
#include "runtime/i18n.h"
#include "studio/workspace.h"
#include "support/support.h"
#include "ui/studio/frames.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/inspector_kit.h"

namespace {
namespace studio_inspector_test {

using namespace ui::studio;
namespace map = ::studio::map;

// Checks the panel's plain helpers, then drives the panel itself a frame at a time. Each `frame`
// sets the input, draws, and leaves the result in `drawn`, whose rows and search box give the
// points later clicks aim at, so a test has to draw once before its first click. The workspace
// takes the edits, while the hand-made package stays as it was. A commit is judged by the map's
// text, `output`, `edited` and the undo history.
TEST(StudioInspector, LabelWidthMatchesAndHeaders) {
    EXPECT_FLOAT_EQ(inspector_kit::label_width(1.0f), 108.0f);
    EXPECT_FLOAT_EQ(inspector_kit::label_width(1.5f), 108.0f);
    // Below 1.0 the column widens: 112 * 15 / 13.5 - 4 is about 120.4, against 112 - 4 = 108 at
    // 1.0 and at 1.5.
    EXPECT_FLOAT_EQ(inspector_kit::label_width(0.8f), 112.0f * 15.0f / 13.5f - 4.0f);
    struct Case {
        const char* query;
        const char* label;
        const char* key;
        bool hit;
    };
    // A blank query matches, spaces around a query are dropped, and case is folded in Cyrillic as
    // well. `_max` is not in the Russian label, so that hit comes from the key alone.
    for (const Case& c : {Case{"", "Gold", "gold", true}, Case{"  ", "Gold", "gold", true},
                          Case{"gold", "Gold", "gold", true}, Case{" GOLD ", "Gold", "gold", true},
                          Case{"MAX", "Max gold", "gold_max", true},
                          Case{"_max", "Наибольшее золото", "gold_max", true},
                          Case{"ЗОЛОТ", "Наибольшее золото", "gold_max", true},
                          Case{"mana", "Gold", "gold", false}})
        EXPECT_EQ(inspector_kit::matches(c.query, c.label, c.key), c.hit) << c.query;
    EXPECT_EQ(inspector::label_of("gold_max"), "Max gold");
    // A key without a label of its own is shown as it is.
    EXPECT_EQ(inspector::label_of("weather"), "weather");
    const auto h = inspector::header_of(map::Point{2});
    EXPECT_EQ(h.icon, U'\uE316');
    EXPECT_EQ(h.title, "Point");
    // Points and objects are selected by index, so the subtitle is built from it (2 gives
    // "point-2"), while an army shows its id.
    EXPECT_EQ(h.subtitle, "point-2");
    EXPECT_EQ(inspector::header_of(map::Army{"rebels"}).subtitle, "rebels");
    EXPECT_EQ(inspector::header_of(map::Hero{}).subtitle, "hero");
    EXPECT_EQ(inspector::header_of(map::Object{0}).subtitle, "object-0");
}

// Each gap here serves a test: the army has no `gold`, so typing one adds a key; its `cell`
// comment must survive that edit; `gold_max` is there to be reset; and `active` holds a string
// where a tick box is drawn. Tests also compare the whole text with this one to show that nothing
// was written.
const char* const MAP =
    "[hero]\n"
    "cell = [1, 1]\n"
    "\n"
    "[[army]]\n"
    "id = \"rebels\"\n"
    "cell = [3, 3] # by the ford\n"
    "faction = \"enemy\"\n"
    "\n"
    "[[building]]\n"
    "id = \"fort\"\n"
    "type = \"castle\"\n"
    "cell = [4, 4]\n"
    "gold_max = 500\n"
    "\n"
    "[[point]]\n"
    "id = \"gate\"\n"
    "cell = [2, 3]\n"
    "active = \"maybe\"\n";

class StudioInspectorFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        gfx::gui::set_headless_size({640, 480});
        testing_support::write_file(tmp / "package.toml", "id = \"p\"\n");
        std::filesystem::create_directories(tmp / "maps/m");
        testing_support::write_file(tmp / "maps/m/map.toml", MAP);
        ws = std::make_unique<::studio::Workspace>(
            std::move(*::studio::Workspace::open(tmp.path())));
        auto package = std::make_shared<pack::load::Package>();
        pack::map::MapFile file;
        // One point, as in the file. When the two counts differ the panel shows no rows for a
        // point.
        file.point.push_back({pack::map::PointSpec{"gate", {2, 3}}, {}});
        package->maps["m"] = pack::map::MapEntry{"m", "maps/m/map.toml", file, {}};
        ws->package = package;
    }

    // The text as the workspace holds it now, edits included; the tests never call a save.
    std::string map_text() const { return *ws->text_of("maps/m/map.toml"); }

    void frame(const std::function<void(gfx::Input&)>& input = {}) {
        gfx::Input& in = gfx::input_mut();
        in = gfx::Input{};
        // Right of the 500 wide window, so nothing is hovered unless `input` moves the pointer.
        // `input` runs after the reset, and keys or buttons it sets last for this one frame.
        in.mouse = {630, 470};
        if (input) input(in);
        (void)gui_frame::begin(keys, 100, true);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(500, 480));
        ImGui::Begin(window.c_str(), nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        // The log takes the texts of the current window, so it starts after Begin and before the
        // panel is drawn.
        if (log) studio_frames::log_to(*log);
        drawn = inspector::show({*ws, selection, map_id, output, edited});
        // Closes the log's stream, which flushes the last texts into `*log`. Without a log running
        // it does nothing.
        ImGui::LogFinish();
        ImGui::End();
        gui_frame::end();
    }
    // The texts one frame draws, as the toolkit's log writes them.
    std::string texts(const std::function<void(gfx::Input&)>& input = {}) {
        std::string out;
        log = &out;
        frame(input);
        // `out` ends with this call, so a later frame must not find the pointer still set.
        log = nullptr;
        return out;
    }
    void click(float x, float y) {
        // The pointer arrives a frame before the press, so the item is already hovered when the
        // button goes down; the release needs a frame of its own for the toolkit to see a whole
        // click.
        frame([&](gfx::Input& in) { in.mouse = {x, y}; });
        frame([&](gfx::Input& in) {
            in.mouse = {x, y};
            in.buttons_held = 1;
            in.buttons_pressed = 1;
        });
        frame([&](gfx::Input& in) {
            in.mouse = {x, y};
            in.buttons_released = 1;
        });
    }
    void type(const std::u32string& text) {
        frame([&](gfx::Input& in) { in.chars = text; });
    }
    void enter() {
        frame([](gfx::Input& in) {
            in.pressed = {gfx::Key::Enter};
            in.held = {gfx::Key::Enter};
        });
        // Enter is up again here, and the panel is drawn from the text as the commit left it.
        frame();
    }
    // The reference points into `drawn`, which the next frame replaces, so take what is needed
    // from it first. A missing key fails the test but still returns an empty row, and the test
    // runs on.
    const inspector::Shown& row(std::string_view key) const {
        for (const auto& r : drawn.rows)
            if (r.key == key) return r;
        ADD_FAILURE() << "no row " << key;
        static const inspector::Shown none;
        return none;
    }
    std::vector<std::string_view> keys_shown() const {
        std::vector<std::string_view> out;
        for (const auto& r : drawn.rows) out.push_back(r.key);
        return out;
    }
    // Needs a frame drawn with a search box. The frames after the typing let a section without
    // matches hide, which happens one frame after the text changes.
    void search_for(const std::u32string& text) {
        click(drawn.search->x, drawn.search->y);
        type(text);
        frame();
        frame();
    }

    // The toolkit keeps a search's and a field's text by widget id for the
    // whole process: each test, each time it runs, draws in a window of its
    // own, so what an earlier test typed is not in its fields.
    const std::string window = std::string("##inspector-") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                               "-" + std::to_string(++made());
    static int& made() {
        static int count = 0;
        return count;
    }
    // Declared before `ws`, so the workspace is destroyed while the folder's owner still exists.
    testing_support::TempDir tmp;
    std::unique_ptr<::studio::Workspace> ws;
    std::optional<map::Selection> selection;
    std::optional<std::string> map_id = "m";
    std::vector<std::string> output;
    bool edited = false;
    commands::Keys keys;
    inspector::Drawn drawn;
    std::string* log = nullptr;  // where a frame's texts go
};

TEST_F(StudioInspectorFrames, NothingToShowGivesANoteAndNoRows) {
    frame();
    EXPECT_TRUE(drawn.rows.empty()) << "nothing selected";
    selection = map::Point{0};
    // The file still has the point, but the package no longer has the map.
    ws->package = std::make_shared<pack::load::Package>();
    frame();
    EXPECT_TRUE(drawn.rows.empty()) << "no build of the map";
    auto package = std::make_shared<pack::load::Package>();
    pack::map::MapFile two;
    // Two points in the build against one in the file: index 0 can't be trusted to mean the same
    // point in both.
    two.point.resize(2);
    package->maps["m"] = pack::map::MapEntry{"m", "maps/m/map.toml", two, {}};
    ws->package = package;
    frame();
    EXPECT_TRUE(drawn.rows.empty()) << "the file's points are not the build's";
    EXPECT_FALSE(drawn.search);
}

TEST_F(StudioInspectorFrames, TheSearchMatchesLabelsAndKeys) {
    selection = map::Army{"rebels"};
    frame();
    // The file gives this army three keys; the other rows stand for keys it lacks, `gold` among
    // them.
    EXPECT_EQ(drawn.rows.size(), 10u);
    search_for(U"gold");
    EXPECT_EQ(keys_shown(), std::vector<std::string_view>{"gold"});
    selection = map::Building{"fort"};
    click(drawn.search->x, drawn.search->y);
    // The box still holds "gold" after the selection changed, so it is selected whole for the next
    // typing to replace.
    frame([](gfx::Input& in) {
        in.pressed = {gfx::Key::LeftControl, gfx::char_key('a')};
        in.held = {gfx::Key::LeftControl, gfx::char_key('a')};
    });
    frame();
    type(U"MAX");
    frame();
    EXPECT_EQ(keys_shown(), std::vector<std::string_view>{"gold_max"});
    // Nothing matches: no rows, and the section stays hidden.
    type(U"zzz");
    // Nothing was selected this time, so the letters follow the old ones and the query is
    // "MAXzzz".
    frame();
    frame();
    EXPECT_TRUE(drawn.rows.empty());
}

// A search that matches nothing in the section still draws its title in
// the frame the text changes; from the next frame the section is hidden,
// until the text changes again. A matching search keeps the title.
TEST_F(StudioInspectorFrames, ASectionWithoutMatchesHidesOnTheNextFrame) {
    selection = map::Army{"rebels"};
    frame();
    const std::string title = std::string(i18n::tr("Fields"));
    const auto titled = [&](const std::string& drawn_text) {
        return drawn_text.find(title) != std::string::npos;
    };
    click(drawn.search->x, drawn.search->y);
    EXPECT_TRUE(titled(texts([](gfx::Input& in) { in.chars = U"gold"; })));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(titled(texts())) << "a match keeps the title";
    EXPECT_TRUE(titled(texts([](gfx::Input& in) { in.chars = U"zz"; })))
        << "shown in the frame the search changes";
    EXPECT_TRUE(drawn.rows.empty());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(titled(texts())) << "hidden from the next frame";
    // The query grows from "goldzz" to "goldzzz" and still matches nothing, yet the change alone
    // brings the title back for one frame.
    EXPECT_TRUE(titled(texts([](gfx::Input& in) { in.chars = U"z"; })))
        << "a changed search shows it again";
    EXPECT_FALSE(titled(texts()));
}

TEST_F(StudioInspectorFrames, AMissingKeyTypedAndCommittedIsAdded) {
    selection = map::Army{"rebels"};
    frame();
    click(row("gold").x, row("gold").y);
    type(U"120");
    // Typing alone changes nothing in the file; Enter commits it.
    EXPECT_FALSE(edited);
    enter();
    EXPECT_TRUE(edited);
    EXPECT_TRUE(output.empty()) << output.front();
    // The new key goes after the army's last one, ahead of the blank line that parts it from the
    // next table.
    EXPECT_NE(map_text().find("faction = \"enemy\"\ngold = 120\n"), std::string::npos)
        << map_text();
    EXPECT_NE(map_text().find("cell = [3, 3] # by the ford"), std::string::npos);
    // Leaving the field unchanged asks for nothing more.
    const std::size_t steps = ws->history.undo.size();
    click(row("gold").x, row("gold").y);
    enter();
    EXPECT_EQ(ws->history.undo.size(), steps);
}

TEST_F(StudioInspectorFrames, AValueUndoneShowsTheStoredValueAgain) {
    selection = map::Army{"rebels"};
    frame();
    click(row("gold").x, row("gold").y);
    type(U"120");
    enter();
    // Undone on the workspace directly, so the panel has to notice by itself that the stored value
    // changed.
    ASSERT_TRUE(ws->undo());
    ASSERT_EQ(map_text(), MAP);
    // The field shows the stored (empty) value, not the text typed before:
    // leaving it unchanged asks for nothing.
    frame();
    click(row("gold").x, row("gold").y);
    enter();
    EXPECT_EQ(map_text(), MAP);
    EXPECT_TRUE(output.empty());
}

TEST_F(StudioInspectorFrames, LettersAreRefusedAndKeptInTheField) {
    selection = map::Army{"rebels"};
    frame();
    click(row("gold").x, row("gold").y);
    type(U"lots");
    enter();
    ASSERT_EQ(output.size(), 1u);
    EXPECT_NE(output[0].find("gold"), std::string::npos) << output[0];
    EXPECT_EQ(map_text(), MAP);
    EXPECT_FALSE(edited);
    // The letters are still there: leaving the field again asks again.
    click(row("gold").x, row("gold").y);
    // The same "lots" is committed again, which adds a second message.
    enter();
    EXPECT_EQ(output.size(), 2u);
}

TEST_F(StudioInspectorFrames, ATickWritesAtOnceAndResetRemovesTheKey) {
    selection = map::Point{0};
    frame();
    click(row("active").x, row("active").y);  // "maybe" shows unticked
    // One click writes with no Enter, and the string "maybe" gives way to a plain boolean.
    EXPECT_NE(map_text().find("active = true\n"), std::string::npos) << map_text();
    selection = map::Building{"fort"};
    frame();
    // The reset sits at the right edge of the 500 wide window, so x is fixed and only the height
    // comes from the row.
    click(480, row("gold_max").y);
    EXPECT_EQ(map_text().find("gold_max"), std::string::npos) << map_text();
    EXPECT_TRUE(output.empty());
}

TEST_F(StudioInspectorFrames, TheFieldKeysPreferenceReachesTheFlag) {
    selection = map::Hero{};
    bool inline_seen = true;
    // Draws without `frame`, which leaves the `field_keys` argument at its default.
    const auto draw = [&](bool field_keys) {
        (void)gui_frame::begin(keys, 100, true);
        ImGui::Begin(window.c_str());
        (void)inspector::show({*ws, selection, map_id, output, edited, field_keys});
        inline_seen = inspector_kit::inline_keys();
        ImGui::End();
        gui_frame::end();
    };
    draw(true);
    EXPECT_TRUE(inline_seen);
    // The second draw shows that the flag follows each call and does not stick at its first value.
    draw(false);
    EXPECT_FALSE(inline_seen);
}

}  // namespace studio_inspector_test
}  // namespace
