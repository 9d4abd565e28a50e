// The trigger form's row editors in a real window on the offscreen driver:
// a screen with a row of each value widget's kind, in English and Russian,
// compared with reviewed pictures; and synthetic clicks and typing through
// the same window: moving, removing and adding rows, a kind change, a
// refused edit beating Remove, the garrison rule and the pick's row.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gfx/gl_fixture.h"
#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "runtime/i18n.h"
#include "studio/toml/toml.h"
#include "ui/core/display.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/story_forms/rows.h"
#include "ui/studio/vocab_labels.h"

namespace {
namespace story_forms_screen_test {

using namespace ui::studio::story_forms;
using studio::story::Options;
using studio::story::Row;
using studio::story::Section;

// The size of the window and of the compared pictures. The panes' places and the fixed click
// points below are chosen for it, so changing it means new pictures and new points.
constexpr int W = 1280;
constexpr int H = 800;

Row row_of(const std::string& text) {
    auto v = studio::toml::parse_value(text);
    EXPECT_TRUE(v) << text;
    return *v;
}

// Keeps the order of the texts, since the tests name rows by their index.
std::vector<Row> rows_of(std::initializer_list<const char*> texts) {
    std::vector<Row> out;
    for (const char* t : texts) out.push_back(row_of(t));
    return out;
}

// The names the choosers offer. Order counts: a new condition takes gold_seen, the first variable,
// a garrison takes castle, the first building, and the two armies put "garrison" at entry 2 of the
// add_units chooser.
Options options() {
    Options o;
    o.vars = {{"gold_seen", true}, {"met_king", false}};
    o.armies = {"rebels", "guards"};
    o.buildings = {"castle", "mill"};
    o.maps = {"coast", "hills"};
    o.dialogs = {"king", "guard"};
    o.choices = {{"king", {"yes", "no"}}};
    o.items = {"sword"};
    o.units = {"ka:knight", "ka:archer"};
    o.spells = {"ka:haste"};
    o.named = {"aldo"};
    return o;
}

// One window of editors, placed at `at`, `width` wide.
struct Pane {
    // Starts with "##", which ImGui uses for the window's identity but does not draw.
    const char* title;
    ImVec2 at;
    float width;
};

// The window is opened once for the suite, while each test gets a fresh fixture with its own
// options, texts and pick.
class StoryForms : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override { ui::display::DP.store(0.0f); }
    // The picture test switches the language; clearing it here keeps that from reaching other
    // tests even when a test stops early.
    void TearDown() override { i18n::OVERRIDE.slot() = std::nullopt; }

    // One frame: `input` sets the synthetic input, `body` draws inside the
    // pane's window.
    template <class Input, class Body>
    void frame(const Pane& pane, Input input, Body body) {
        gfx::next_frame();
        gfx::clear_background(gfx::Color{0.0f, 0.0f, 0.0f, 1.0f});
        // Input is written after the new frame starts and before the GUI frame begins, so the
        // widgets drawn by `body` react to it in this same frame.
        input(gfx::input_mut());
        (void)ui::studio::gui_frame::begin(keys, 100, true);
        ImGui::SetNextWindowPos(pane.at);
        // The top margin is repeated at the bottom: at y = 8 the pane is 800 - 16 = 784 high.
        ImGui::SetNextWindowSize(ImVec2(pane.width, H - 2 * pane.at.y));
        ImGui::Begin(pane.title, nullptr,
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_NoMove);
        body();
        ImGui::End();
        ui::studio::gui_frame::end();
    }
    template <class Body>
    void frame(const Pane& pane, Body body) {
        frame(
            pane, [](gfx::Input&) {}, body);
    }

    // Presses and releases the pointer at `p` over three frames.
    template <class Body>
    void click(const Pane& pane, gfx::Vec2 p, Body body) {
        // The pointer arrives a frame before the press, so ImGui already knows what it hovers when
        // the button goes down.
        frame(
            pane, [&](gfx::Input& in) { in.mouse = p; }, body);
        frame(
            pane,
            [&](gfx::Input& in) {
                in.mouse = p;
                in.buttons_held = 1;
                in.buttons_pressed = 1;
            },
            body);
        frame(
            pane,
            [&](gfx::Input& in) {
                // The pointer stays where it was pressed: an ImGui button fires on release only if
                // the pointer is still over it.
                in.mouse = p;
                in.buttons_held = 0;
                in.buttons_released = 1;
            },
            body);
    }

    // The characters go to whichever field has the focus, so a test clicks a field before typing.
    // The whole text arrives in one frame.
    template <class Body>
    void type(const Pane& pane, const std::u32string& text, Body body) {
        frame(
            pane, [&](gfx::Input& in) { in.chars = text; }, body);
    }

    // Ctrl+A then Backspace: the focused field is emptied.
    template <class Body>
    void clear_field(const Pane& pane, Body body) {
        frame(
            pane,
            [](gfx::Input& in) {
                in.pressed = {gfx::Key::LeftControl, gfx::char_key('a')};
                in.held = {gfx::Key::LeftControl, gfx::char_key('a')};
            },
            body);
        // A frame with no keys held lets go of Ctrl first; otherwise the Backspace below would
        // arrive as Ctrl+Backspace.
        frame(
            pane, [](gfx::Input& in) { in.held.clear(); }, body);
        frame(
            pane,
            [](gfx::Input& in) {
                in.pressed = {gfx::Key::Backspace};
                in.held = {gfx::Key::Backspace};
            },
            body);
        frame(
            pane, [](gfx::Input& in) { in.held.clear(); }, body);
    }

    ui::studio::commands::Keys keys;
    Options o = options();
    // Holds no "quest.missing", which a quest row below names as its text, so the pictures also
    // cover a key without a text.
    std::map<std::string, std::string> lang{{"quest.title", "The lost crown"},
                                            {"quest.text", "Find the crown."}};
    // Filled by the editors through `context` when a pick button is pressed; tests read it here.
    std::optional<PickRequest> pick;
    // Must stay the last of these: members are initialised in the order they are declared, and
    // this one is built from the three above.
    FormContext context{o, lang, pick};
};

// Rows covering every value kind: events and conditions, then actions in
// two screens.
const std::vector<Row>& when_rows() {
    // Built on first use and kept for the whole run, so the reference returned stays valid.
    static const auto rows = rows_of({
        R"({ event = "dialog_choice", dialog = "king", choice = "yes" })",
        R"({ event = "army_arrives", army = "rebels", at = [7] })",
    });
    return rows;
}

// Seven conditions; the picture test draws the first three under the events and the other four in
// the right pane.
const std::vector<Row>& if_rows() {
    static const auto rows = rows_of({
        R"({ var = "gold_seen", op = ">=", value = 40 })",
        R"({ var = "met_king", value = true })",
        R"({ hero_at = [4, 5, 2, 3] })",
        R"({ has_named_unit = "aldo", unit = "ka:knight", in = "player", value = false })",
        R"({ has_item = "sword", garrison = "castle" })",
        R"({ building_owner = "mill", faction = "enemy" })",
        R"({ has_spell = "ka:haste", in = "rebels" })",
    });
    return rows;
}

const std::vector<Row>& then_rows_1() {
    // A single static list, so its address is stable; the picture test tells the two action lists
    // apart by that address.
    static const auto rows = rows_of({
        R"({ set = "met_king", value = true })",
        R"({ give_gold = 250 })",
        R"({ teleport_hero = [12, 7] })",
        R"({ spawn_army = "raiders", at = [3, 4], faction = "enemy", troops = ["ka:knight", "ka:archer"] })",
        R"({ set_relation = "castle", towards = "ally", value = 2, of = "building" })",
        R"({ add_units = "garrison", troops = ["ka:archer"], garrison = "mill" })",
        R"({ hero_figure = { model = "ghosts" } })",
    });
    return rows;
}

const std::vector<Row>& then_rows_2() {
    static const auto rows = rows_of({
        R"({ army_goal = "rebels", patrol = [[3, 4], [5, 4], [5, 6]] })",
        R"({ army_goal = "guards", follow = "hero" })",
        R"({ victory = true, next = "hills" })",
        R"({ give_unit = "ka:knight", named = "aldo" })",
        R"({ remove_spells = "garrison", garrison = "castle" })",
        R"({ army_figure = "rebels", model = "bandits" })",
        R"({ quest = "crown", title = "quest.title", text = "quest.missing" })",
        R"({ start_battle = "guards", rules = "siege" })",
        R"({ travel = "coast" })",
    });
    return rows;
}

// Three screens in two languages give six pictures.
TEST_F(StoryForms, EveryValueKindInEnglishAndRussian) {
    const Pane left{"##left", ImVec2(8, 8), 628};
    // The left pane ends at 8 + 628 = 636, the right one starts 8 further on and ends at 1272,
    // which leaves the same margin of 8 at the window's edge.
    const Pane right{"##right", ImVec2(644, 8), 628};
    // A screen of two panes; `half` draws a pane's editors.
    const auto screen = [&](auto half) {
        // Both panes belong to one frame, so the fixture's `frame`, which starts and ends a frame
        // around a single pane, cannot be used here.
        gfx::next_frame();
        gfx::clear_background(gfx::Color{0.0f, 0.0f, 0.0f, 1.0f});
        (void)ui::studio::gui_frame::begin(keys, 100, true);
        for (const Pane* p : {&left, &right}) {
            ImGui::SetNextWindowPos(p->at);
            ImGui::SetNextWindowSize(ImVec2(p->width, H - 16));
            ImGui::Begin(p->title, nullptr,
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoDecoration);
            half(p == &left);
            ImGui::End();
        }
        ui::studio::gui_frame::end();
    };
    // The end is cut to the list's size, so 99 means "to the end": `part(if_rows(), 3, 99)` gives
    // rows 3 to 6. The start is not cut and must lie within the list.
    const auto part = [](const std::vector<Row>& rows, std::size_t from, std::size_t to) {
        return std::vector<Row>(rows.begin() + std::ptrdiff_t(from),
                                rows.begin() + std::ptrdiff_t(std::min(to, rows.size())));
    };
    const auto shot = [&](const std::string& name, auto half) {
        // ImGui learns some sizes only by drawing once, so the same screen is drawn three times
        // and the settled one is compared.
        for (int i = 0; i < 3; ++i) screen(half);
        gfx_test::same_as_reviewed(gfx_test::screen_top_left(W, H), "ui/studio/" + name + ".png");
    };
    for (const bool ru : {false, true}) {
        i18n::OVERRIDE.slot() = ru ? i18n::Lang::Ru : i18n::Lang::En;
        const std::string lang_name = ru ? "_ru" : "_en";
        // The events are drawn one by one with `row_editor`, each under its own id, while the
        // conditions go through `list_editor`. The answers are dropped because only the picture
        // matters.
        shot("story_rows_if" + lang_name, [&](bool first) {
            if (first) {
                for (std::size_t i = 0; i < when_rows().size(); ++i)
                    (void)row_editor("trigger-when-" + std::to_string(i), Section::Event,
                                     when_rows()[i], context, false, false);
                (void)list_editor("trigger-if", Section::Condition, part(if_rows(), 0, 3), context);
            } else {
                (void)list_editor("trigger-if", Section::Condition, part(if_rows(), 3, 99),
                                  context);
            }
        });
        for (const auto* then : {&then_rows_1(), &then_rows_2()}) {
            // Rounded up, so the left pane takes the odd row: 7 rows split into 4 and 3, and 9
            // into 5 and 4.
            const std::size_t half_way = (then->size() + 1) / 2;
            shot(std::string(then == &then_rows_1() ? "story_rows_then1" : "story_rows_then2") +
                     lang_name,
                 [&](bool first) {
                     (void)list_editor("trigger-then", Section::Action,
                                       first ? part(*then, 0, half_way) : part(*then, half_way, 99),
                                       context);
                 });
        }
    }
    EXPECT_FALSE(pick) << "drawing arms no pick";
}

// Where the header of a row stands: the list's rows are all alike, so
// each takes an equal share of the height down to the add button.
struct Header {
    float x = 0;       // the kind chooser's left edge
    float middle = 0;  // the header line's middle
};

// Gives an empty list for a message as well as for an answer with no rows, so a test expecting an
// emptied list must check the answer's kind too.
std::vector<std::string> texts(const ListEdit& e) {
    std::vector<std::string> out;
    if (const auto* r = std::get_if<list_edit::Rows>(&e))
        for (const Row& row : r->rows) out.push_back(row.text());
    return out;
}

std::string message_of(const ListEdit& e) {
    const auto* m = std::get_if<list_edit::Message>(&e);
    return m ? m->text : "(no message)";
}

// Clicks are aimed at places worked out from the last drawn layout, so each test draws one frame
// before its first click. Answers are recorded but not applied: the list drawn stays as the test
// wrote it.
class StoryFormClicks : public StoryForms {
  protected:
    const Pane pane{"##clicks", ImVec2(8, 8), 700};

    // Draws the list; its answers other than Unchanged are kept in `seen`.
    auto list(std::string_view id, Section section, const std::vector<Row>& rows) {
        // The id is copied into the closure but the rows are held by reference, so the caller's
        // vector must outlive the drawing function.
        return [this, id = std::string(id), section, &rows] {
            top = ImGui::GetCursorScreenPos();
            ListEdit answer = list_editor(id, section, rows, context);
            // A click draws the list three times; dropping Unchanged lets a test demand exactly
            // one answer from it.
            if (!std::holds_alternative<list_edit::Unchanged>(answer)) seen.push_back(answer);
            // The last item `list_editor` draws is the add button, so ImGui's last-item rectangle
            // is that button's. Anything drawn between the two calls would spoil the measurement.
            add_top = ImGui::GetItemRectMin().y;
            add_middle = {ImGui::GetItemRectMin().x + 10,
                          (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2};
        };
    }

    Header header(std::size_t row, std::size_t rows) const {
        // With the list's top at 100, the add button at 400 and 3 rows, the share is 100 and row 2
        // starts at 300. An empty list has no share, which avoids dividing by zero.
        const float share = rows ? (add_top - top.y) / float(rows) : 0.0f;
        return {top.x + FRAME_MARGIN, top.y + share * float(row) + FRAME_MARGIN + line() / 2};
    }

    // The height of one framed widget in ImGui: the text and its padding above and below.
    static float line() { return ImGui::GetFontSize() + 2 * ImGui::GetStyle().FramePadding.y; }

    // The middle of the header's small button `n` (0 Up, 1 Down, 2 Remove;
    // Remove is 0 on a row that cannot move).
    static gfx::Vec2 button(const Header& h, std::size_t n, bool movable) {
        // Walks the buttons from the left, adding each one's width and the gap, and returns the
        // middle of the one asked for. Widths come from the translated labels, so the aim holds in
        // either language. The loop ends only at `n`, which must name an existing button.
        const ImGuiStyle& style = ImGui::GetStyle();
        std::vector<std::string> names;
        if (movable) names = {"Up", "Down"};
        names.emplace_back("Remove");
        float x = h.x + KIND_WIDTH + style.ItemSpacing.x;
        for (std::size_t i = 0;; ++i) {
            const float w = ImGui::CalcTextSize(std::string(i18n::tr(names[i])).c_str()).x +
                            2 * style.FramePadding.x;
            if (i == n) return {x + w / 2, h.middle};
            x += w + style.ItemSpacing.x;
        }
    }

    // Opens the chooser whose left edge and middle `h` gives and picks
    // entry `n` of its list.
    template <class Body>
    void pick_kind(const Header& h, std::size_t n, Body body) {
        // The first click opens the list. The second is aimed below the chooser's lower edge: past
        // the popup's padding, then `n` entries down, then half a text line to reach the entry's
        // middle. This counts on the list opening downwards and unscrolled.
        click(pane, {h.x + 20, h.middle}, body);
        const ImGuiStyle& style = ImGui::GetStyle();
        const float step = ImGui::GetFontSize() + style.ItemSpacing.y;
        click(pane,
              {h.x + 30, h.middle + line() / 2 + style.WindowPadding.y + step * float(n) +
                             ImGui::GetFontSize() / 2},
              body);
    }

    // These three hold the layout of the latest draw; `header` and the add click mean nothing
    // before the first frame.
    ImVec2 top;
    float add_top = 0;
    gfx::Vec2 add_middle;
    // Grows over a whole test, so a test with several steps clears it between them.
    std::vector<ListEdit> seen;
};

TEST_F(StoryFormClicks, UpDownAndRemoveMoveAndDropRows) {
    const auto three = rows_of({"{ random = 10 }", "{ random = 20 }", "{ random = 30 }"});
    const auto draw = list("trigger-if", Section::Condition, three);
    frame(pane, draw);
    // Up on the last of 10, 20, 30 swaps it with its neighbour, giving 10, 30, 20.
    click(pane, button(header(2, 3), 0, true), draw);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(texts(seen[0]),
              (std::vector<std::string>{"{ random = 10 }", "{ random = 30 }", "{ random = 20 }"}));
    // Down on the last row changes nothing.
    seen.clear();
    // The rows drawn are still 10, 20, 30, since the answer above was not applied, so row 2 is
    // again the last one.
    click(pane, button(header(2, 3), 1, true), draw);
    EXPECT_TRUE(seen.empty());
    // Removing the only row leaves an empty list.
    const auto one = rows_of({"{ random = 10 }"});
    const auto lone = list("trigger-if", Section::Condition, one);
    frame(pane, lone);
    click(pane, button(header(0, 1), 0, false), lone);
    ASSERT_EQ(seen.size(), 1u);
    // Checked first because `texts` would also be empty for a message.
    ASSERT_TRUE(std::holds_alternative<list_edit::Rows>(seen[0]));
    EXPECT_TRUE(texts(seen[0]).empty());
}

TEST_F(StoryFormClicks, TheAddButtonsAddAVarConditionAndASetAction) {
    const std::vector<Row> none;
    // Both new rows take the first variable of the options and the value 0; only the main key
    // differs with the section.
    for (const auto& [section, row] :
         {std::pair{Section::Condition, R"({ var = "gold_seen", value = 0 })"},
          std::pair{Section::Action, R"({ set = "gold_seen", value = 0 })"}}) {
        seen.clear();
        const auto draw = list("trigger-list", section, none);
        frame(pane, draw);
        // With no rows there is no header to aim at, so the add button is hit at the place
        // measured in the frame before.
        click(pane, add_middle, draw);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(texts(seen[0]), std::vector<std::string>{row});
    }
}

TEST_F(StoryFormClicks, AKindPickedKeepsOnlyTheNewKindsDefaults) {
    const auto rows = rows_of({"{ random = 30 }"});
    const auto draw = list("trigger-if", Section::Condition, rows);
    frame(pane, draw);
    // Entries count from 0. The old kind's 30 is not carried over: the new row starts from gold's
    // own default, 0.
    pick_kind(header(0, 1), 6, draw);  // gold
    ASSERT_EQ(seen.size(), 1u) << message_of(seen.empty() ? ListEdit{} : seen[0]);
    EXPECT_EQ(texts(seen[0]), std::vector<std::string>{"{ gold = 0 }"});
}

TEST_F(StoryFormClicks, TypedTextCommitsWhenTheFieldLosesTheFocus) {
    const auto rows = rows_of({"{ random = 30 }", "{ random = 40 }"});
    const auto draw = list("trigger-if", Section::Condition, rows);
    frame(pane, draw);
    // The second row's number field: on the line under its header, after
    // the raw key.
    const Header h = header(1, 2);
    // One line and one gap below the header's middle, plus a little, lands inside the field.
    const float field_y = h.middle + line() + ImGui::GetStyle().ItemSpacing.y + 2;
    const float field_x = h.x + 75;
    click(pane, {field_x, field_y}, draw);
    clear_field(pane, draw);
    type(pane, U"75", draw);
    EXPECT_TRUE(seen.empty()) << "nothing is committed while the field has the focus";
    // Still inside the pane, which spans 8 to 708 across and 8 to 792 down, but below both rows,
    // so the click only takes the focus away.
    click(pane, {600, 700}, draw);  // away from every widget
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(texts(seen[0]), (std::vector<std::string>{"{ random = 30 }", "{ random = 75 }"}));
}

TEST_F(StoryFormClicks, AnInvalidEarlierRowBlocksTheChange) {
    const auto rows = rows_of({"{ random = 300 }", "{ random = 5 }"});
    const auto draw = list("trigger-if", Section::Condition, rows);
    frame(pane, draw);
    // The button belongs to the valid row, yet the answer is the message about the 300 in the row
    // before it, and no changed list comes back.
    click(pane, button(header(1, 2), 2, true), draw);  // Remove the valid row
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(message_of(seen[0]), "`random` is a percent, 0 to 100 (e.g. `random = 30`)");
}

TEST_F(StoryFormClicks, APickButtonLeavesARequestForItsRowAndNoValueChanges) {
    const auto rows = rows_of({"{ teleport_hero = [1, 2] }", "{ teleport_hero = [3, 4] }"});
    const auto draw = list("trigger-then", Section::Action, rows);
    float key_width = 0;
    // The label is measured while a frame is being drawn, when ImGui has its font set, and kept
    // for aiming after the frame.
    frame(pane, [&] {
        draw();
        key_width =
            ImGui::CalcTextSize(ui::studio::vocab_labels::main_label(2, "teleport_hero").c_str()).x;
    });
    // Row 1's strip: the caption, x and y, then the button.
    const Header h = header(1, 2);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float strip_y = h.middle + line() + style.ItemSpacing.y + 2;
    // Past the caption and its gap of 8 come two number fields, each 56 wide with the usual
    // spacing, then 20 more to land inside the button.
    const float button_x = h.x + key_width + 8 + 2 * (56 + style.ItemSpacing.x) + 20;
    click(pane, {button_x, strip_y}, draw);
    ASSERT_TRUE(pick);
    // Names the row by its index from 0, so 1 is the second row. The last value is false for this
    // single cell; a request to outline an area carries true.
    EXPECT_EQ(*pick, (PickRequest{Section::Action, 1, "teleport_hero", false}));
    EXPECT_TRUE(seen.empty());
}

TEST_F(StoryFormClicks, RefusedTextAnswersTheReadersMessage) {
    const auto rows = rows_of({"{ hero_at = [4, 5] }"});
    const auto draw = list("trigger-if", Section::Condition, rows);
    float key_width = 0;
    frame(pane, [&] {
        draw();
        key_width =
            ImGui::CalcTextSize(ui::studio::vocab_labels::main_label(1, "hero_at").c_str()).x;
    });
    const Header h = header(0, 1);
    const float strip_y = h.middle + line() + ImGui::GetStyle().ItemSpacing.y + 2;
    click(pane, {h.x + key_width + 8 + 30, strip_y}, draw);
    clear_field(pane, draw);
    // Three numbers are neither a cell nor an area, so leaving the field answers with the message
    // and no rows.
    type(pane, U"4, 5, 2", draw);
    click(pane, {600, 700}, draw);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(message_of(seen[0]), "write 2 or 4 numbers, e.g. `12, 7`");
}

TEST_F(StoryFormClicks, AnAddUnitsRowChangedToGarrisonTakesTheFirstBuildingAndLosesOf) {
    const auto rows = rows_of({R"({ add_units = "rebels", troops = ["ka:archer"], of = "army" })"});
    const auto draw = list("trigger-then", Section::Action, rows);
    frame(pane, draw);
    // The main value's chooser, on the line under the header and well into
    // the value column, offers the armies, then "garrison".
    const Header h = header(0, 1);
    // Not a row's header: the place of the main value's chooser, put in the same form so that
    // `pick_kind` can open it.
    const Header main{h.x + 120, h.middle + line() + ImGui::GetStyle().ItemSpacing.y + 2};
    // Entries 0 and 1 are the armies rebels and guards, so 2 is "garrison".
    pick_kind(main, 2, draw);
    ASSERT_EQ(seen.size(), 1u) << message_of(seen.empty() ? ListEdit{} : seen[0]);
    // The troops are kept, `of` goes, and `garrison` is filled with castle, so the row is complete
    // after the one change.
    EXPECT_EQ(texts(seen[0]),
              std::vector<std::string>{
                  R"({ add_units = "garrison", troops = ["ka:archer"], garrison = "castle" })"});
}

}  // namespace story_forms_screen_test
}  // namespace
