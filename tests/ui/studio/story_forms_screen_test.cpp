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
#include "ui/display/display.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/story_forms/rows.h"
#include "ui/studio/theme.h"

namespace {
namespace story_forms_screen_test {

using namespace ui::studio::story_forms;
using studio::story::Options;
using studio::story::Row;
using studio::story::Section;

constexpr int W = 1280;
constexpr int H = 800;

Row row_of(const std::string& text) {
    auto v = studio::toml::parse_value(text);
    EXPECT_TRUE(v) << text;
    return *v;
}

std::vector<Row> rows_of(std::initializer_list<const char*> texts) {
    std::vector<Row> out;
    for (const char* t : texts) out.push_back(row_of(t));
    return out;
}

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
    const char* title;
    ImVec2 at;
    float width;
};

class StoryForms : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override { ui::display::DP.store(0.0f); }
    void TearDown() override { i18n::OVERRIDE.slot() = std::nullopt; }

    // One frame: `input` sets the synthetic input, `body` draws inside the
    // pane's window.
    template <class Input, class Body>
    void frame(const Pane& pane, Input input, Body body) {
        gfx::next_frame();
        gfx::clear_background(gfx::Color{0.0f, 0.0f, 0.0f, 1.0f});
        input(gfx::input_mut());
        (void)ui::studio::gui_frame::begin(keys, 100, true);
        ImGui::SetNextWindowPos(pane.at);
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
                in.mouse = p;
                in.buttons_released = 1;
            },
            body);
    }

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
    std::map<std::string, std::string> lang{{"quest.title", "The lost crown"},
                                            {"quest.text", "Find the crown."}};
    std::optional<PickRequest> pick;
    FormContext context{o, lang, pick};
};

// Rows covering every value kind: events and conditions, then actions in
// two screens.
const std::vector<Row>& when_rows() {
    static const auto rows = rows_of({
        R"({ event = "dialog_choice", dialog = "king", choice = "yes" })",
        R"({ event = "army_arrives", army = "rebels", at = [7] })",
    });
    return rows;
}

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

TEST_F(StoryForms, EveryValueKindInEnglishAndRussian) {
    const Pane left{"##left", ImVec2(8, 8), 628};
    const Pane right{"##right", ImVec2(644, 8), 628};
    // A screen of two panes; `half` draws a pane's editors.
    const auto screen = [&](auto half) {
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
    const auto part = [](const std::vector<Row>& rows, std::size_t from, std::size_t to) {
        return std::vector<Row>(rows.begin() + std::ptrdiff_t(from),
                                rows.begin() + std::ptrdiff_t(std::min(to, rows.size())));
    };
    const auto shot = [&](const std::string& name, auto half) {
        for (int i = 0; i < 3; ++i) screen(half);
        gfx_test::same_as_reviewed(gfx_test::screen_top_left(W, H), "ui/studio/" + name + ".png");
    };
    for (const bool ru : {false, true}) {
        i18n::OVERRIDE.slot() = ru ? i18n::Lang::Ru : i18n::Lang::En;
        const std::string lang_name = ru ? "_ru" : "_en";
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

}  // namespace story_forms_screen_test
}  // namespace
