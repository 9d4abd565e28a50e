// The editor's form rows: the visible band, the layout figures, the troop
// slots, thresholds, event lists, stored widths and the option lists.
#include "ui/editor/form.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "editor/defaults.h"
#include "editor/fields.h"
#include "editor/palette.h"
#include "form_fixture.h"
#include "ka/kam.h"
#include "ui/kit/widgets/popup.h"

namespace {

namespace form = ui::editor::form;
namespace w = ui::widgets;
using form::Form;

// A form of 400 pixels at (10, 10) showing 10..510; labels 168 wide.
Form form_at(float y = 10.0f, float top = 10.0f, float bottom = 510.0f) {
    // "e3" prefixes the identity of each control, so a field called "gold" answers to "e3:gold" in
    // picks and in `changed`.
    Form f = Form::over("e3", {10, top, 400, bottom - top}, 0);
    // Both move together, so a row can be placed anywhere against the band without counting as
    // content already laid out.
    f.y = f.start_y = y;
    return f;
}

class EditorForm : public editor_test::FormTest {};

TEST_F(EditorForm, RowsAreDrawnWithinTheBandAndAlwaysAdvance) {
    // `y` is the row's top edge. Half a pixel of overhang is tolerated at either end: 172.5 + 28 =
    // 200.5 is still drawn, 172.6 is not, and likewise 99.5 against 99.4 at the top.
    struct Case {
        float y;
        bool drawn;
    };
    // The band is 100..200; a row is 28 high.
    for (const Case c : {Case{99.5f, true}, Case{99.4f, false}, Case{172.5f, true},
                         Case{172.6f, false}, Case{300.0f, false}}) {
        Form f = form_at(c.y, 100, 200);
        std::uint16_t v = 4;
        frame([&] { f.num_u16("gold", "Gold", v, 100); });
        EXPECT_EQ(drew("Gold"), c.drawn) << c.y;
        // The cursor moves on for a skipped row too; otherwise the rows below it would shift as
        // the form scrolls.
        EXPECT_FLOAT_EQ(f.y, c.y + 28.0f) << c.y;
    }
}

TEST_F(EditorForm, LayoutFigures) {
    // The label takes 42 % of the width, 300 giving 126, up to a limit of 170: a width of 500
    // would otherwise give 210.
    EXPECT_FLOAT_EQ(Form::over("a1", {0, 0, 300, 100}, 0).label_width, 126.0f);
    EXPECT_FLOAT_EQ(Form::over("a1", {0, 0, 500, 100}, 0).label_width, 170.0f);
    // Scrolling by 30 lifts only the cursor, 50 - 30 = 20; the visible band stays at 50..150.
    const Form scrolled = Form::over("a1", {5, 50, 300, 100}, 30);
    EXPECT_FLOAT_EQ(scrolled.y, 20.0f);
    EXPECT_FLOAT_EQ(scrolled.start_y, 20.0f);
    EXPECT_FLOAT_EQ(scrolled.top, 50.0f);
    EXPECT_FLOAT_EQ(scrolled.bottom, 150.0f);
    // Each further line adds 19 pixels to a fixed 32: 32 + 3 × 19 = 89 and 32 + 4 × 19 = 108.
    for (const auto& [lines, height] : {std::pair{3, 89.0f}, std::pair{4, 108.0f}}) {
        Form f = form_at();
        std::string text;
        frame([&] { f.memo("description", "Description", text, lines); });
        EXPECT_FLOAT_EQ(f.y - 10.0f, height) << lines;
    }
    // Relations are four rows; a note 20 a line; mark moves nothing.
    Form f = form_at();
    std::array<std::int8_t, 4> rel{};
    frame([&] {
        f.relations("rel", rel);
        f.note("one", form::LABEL);
        f.mark("x");
    });
    EXPECT_FLOAT_EQ(f.y - 10.0f, 4 * 28.0f + 20.0f);
    EXPECT_EQ(f.changed, "e3:x");
    EXPECT_TRUE(drew("Enemy (red)"));
    EXPECT_TRUE(drew("one"));
}

TEST_F(EditorForm, TroopSlotsRewriteTheWholeSlot) {
    const form::Options units = {{0, "(none)"}, {7, "Wolf (7)"}, {9, "Bear (9)"}};
    struct Case {
        // Picking a unit for an empty slot also sets its last figure to 1, and picking 0 clears
        // all three. Swapping one unit for another keeps the other two figures.
        ka::kam::TroopSlot before;
        std::int64_t unit;  // picked, or -1 to set the shown level to 0
        ka::kam::TroopSlot after;
    };
    for (const Case c : {Case{{0, 0, 0}, 7, {7, 0, 1}}, Case{{7, 4, 30}, 0, {0, 0, 0}},
                         Case{{7, 4, 30}, 9, {9, 4, 30}}, Case{{7, 4, 30}, -1, {7, 0, 30}}}) {
        std::array<ka::kam::TroopSlot, 6> slots{};
        slots[2] = c.before;
        const auto rows = [&](Form& f) { f.troops("t", units, slots); };
        if (c.unit >= 0) {
            // The pick has to be in place before the frame that reads it. Its identity is built
            // from the form's prefix, the name "t", the slot's index 2 and "u" for the unit.
            pick("e3:t2u", c.unit);
            Form f = form_at();
            frame([&] { rows(f); });
            EXPECT_EQ(f.changed, "e3:t2u");
        } else {
            // The level field of slot 2: its row at y 10 + 20 + 2 × 28, its box
            // from x 10 + 400 - 152 + 24.
            type_into(
                [&] {
                    // Built anew for each frame, because the rows advance `y`: a form kept over
                    // the frames would draw its rows lower each time and the click would miss.
                    Form f = form_at();
                    rows(f);
                },
                {295, 98}, U"0");
        }
        EXPECT_EQ(slots[2], c.after) << c.unit;
        // The neighbouring slot stays empty, so the edit reached slot 2 alone.
        EXPECT_EQ(slots[1], ka::kam::TroopSlot{});
    }
}

TEST_F(EditorForm, ThresholdSenseAndAmount) {
    // Button at (178, 10) 38 × 24; the amount's box from 244 to 306.
    struct Case {
        // The sign holds the sense and the amount is shown without it. For -32768 that is 32768,
        // one more than an int16_t can hold, so the amount needs a wider type.
        std::int16_t value;
        const char* caption;
        const char* amount;
    };
    for (const Case c : {Case{0, ">=", "0"}, Case{-5, "<=", "5"}, Case{5, ">=", "5"},
                         Case{-32768, "<=", "32768"}}) {
        Form f = form_at();
        std::int16_t v = c.value;
        frame([&] { f.threshold("gold", "Gold", v, 65535); });
        EXPECT_TRUE(drew(c.caption)) << c.value;
        EXPECT_TRUE(drew(c.amount)) << c.value;
    }
    // Flipping negates the value, except that -32768 has no positive counterpart in an int16_t and
    // becomes 32767.
    struct Flip {
        std::int16_t before;
        std::int16_t after;
    };
    // The button flips the sense; a zero threshold's button does nothing.
    for (const Flip c : {Flip{5, -5}, Flip{-5, 5}, Flip{0, 0}, Flip{-32768, 32767}}) {
        std::int16_t v = c.before;
        std::optional<std::string> changed;
        click(
            [&] {
                Form f = form_at();
                f.threshold("gold", "Gold", v, 65535);
                // Overwritten in both frames of the click, so what remains is the report of the
                // release frame.
                changed = f.changed;
            },
            {190, 20});
        EXPECT_EQ(v, c.after) << c.before;
        EXPECT_EQ(changed.has_value(), c.before != 0) << c.before;
        if (changed) {
            // The button has an identity of its own, the field's name with "s" added, while the
            // amount reports plain "e3:gold".
            EXPECT_EQ(*changed, "e3:golds");
        }
    }
    // Typing keeps the sense; 40000 is capped at 32767.
    for (const Flip c : {Flip{-5, -32767}, Flip{5, 32767}}) {
        std::int16_t v = c.before;
        std::optional<std::string> changed;
        type_into(
            [&] {
                Form f = form_at();
                f.threshold("gold", "Gold", v, 65535);
                // Kept from whichever frame reports it; a plain assignment would let a later frame
                // without a change erase it.
                if (f.changed) changed = f.changed;
            },
            {270, 20}, U"40000");
        EXPECT_EQ(v, c.after) << c.before;
        EXPECT_EQ(changed, "e3:gold");
    }
}

TEST_F(EditorForm, EventListRowsRemoveAndAdd) {
    const form::Options options = {{1, "#1 Wolves (Quest)"}, {2, "#2 (Local)"}, {3, "#3 (Global)"}};
    // Event 9 has no entry in the options, yet its row must still appear, as "(missing)", so that
    // it can be removed.
    const std::vector<std::uint16_t> ids = {2, 9};
    form::ListEdit edit;
    const auto rows = [&] {
        Form f = form_at();
        // The ids are const here: the form only reports the edit wanted. The list therefore still
        // has two rows after the removal below, and the add picker stays at the same height.
        edit = f.event_list(ids, options);
    };
    frame(rows);
    EXPECT_TRUE(drew("#2 (Local)"));
    EXPECT_TRUE(drew("#9 (missing)"));
    EXPECT_EQ(edit, form::ListEdit{form::list_edit::Keep{}});

    // The second row's button at (384, 38 + 2).
    click(rows, {395, 50});
    // Remove carries the position in the list, 1, and not the event's id, 9.
    EXPECT_EQ(edit, form::ListEdit{form::list_edit::Remove{1}});

    // The add picker below the rows offers what is not listed yet.
    click(rows, {100, 10 + 2 * 28 + 10});
    ASSERT_TRUE(w::popup_open());
    EXPECT_EQ(w::POPUP.slot()->items,
              (std::vector<w::PopupItem>{
                  {0, "Add an event"}, {1, "#1 Wolves (Quest)"}, {3, "#3 (Global)"}}));
    // Closes the opened list, as the choice is injected by `pick` instead of being clicked.
    w::POPUP.slot().reset();
    pick("e3:eventsadd", 3);
    frame(rows);
    // Add carries the event's number, unlike Remove with its position.
    EXPECT_EQ(edit, form::ListEdit{form::list_edit::Add{3}});

    // Every event listed: only "Add an event" is offered.
    const std::vector<std::uint16_t> all = {1, 2, 3};
    click(
        [&] {
            Form f = form_at();
            edit = f.event_list(all, options);
        },
        {100, 10 + 3 * 28 + 10});
    ASSERT_TRUE(w::popup_open());
    EXPECT_EQ(w::POPUP.slot()->items, (std::vector<w::PopupItem>{{0, "Add an event"}}));
}

TEST_F(EditorForm, ControlsStoreOnlyWhatFits) {
    const form::Options options = {{0, "(none)"}, {3, "three"}, {300, "big"}, {-2, "negative"}};
    struct Case {
        std::int64_t picked;
        bool u8, i16, u16;
    };
    for (const Case c :
         {Case{300, false, true, true}, Case{-2, false, true, false}, Case{3, true, true, true}}) {
        // The three start at 1, a value no case picks, so equality with the pick can only come
        // from storing it.
        std::uint8_t a = 1;
        std::int16_t b = 1;
        std::uint16_t d = 1;
        std::optional<std::string> changed_a;
        pick("e3:a", c.picked);
        frame([&] {
            Form f = form_at();
            f.pick_u8("a", "A", a, options);
            changed_a = f.changed;
        });
        pick("e3:b", c.picked);
        frame([&] {
            Form f = form_at();
            f.pick_i16("b", "B", b, options);
        });
        pick("e3:d", c.picked);
        frame([&] {
            Form f = form_at();
            f.pick_u16("d", "D", d, options);
        });
        EXPECT_EQ(a == c.picked, c.u8) << c.picked;
        EXPECT_EQ(changed_a.has_value(), c.u8) << c.picked;
        // The comparison is made in 64 bits, so a wrapped value does not pass as stored: -2 forced
        // into a uint16_t would read 65534.
        EXPECT_EQ(b == c.picked, c.i16) << c.picked;
        EXPECT_EQ(d == c.picked, c.u16) << c.picked;
    }
    // A slot's unit is a byte too.
    std::uint8_t unit = 3, first = 0, second = 0;
    pick("e3:s0u", 300);
    // Starts true, so the false expected below must come from `slot` turning down the 300.
    bool any = true;
    frame([&] {
        Form f = form_at();
        any = f.slot("s0", options, unit, first, 9, second, 9);
    });
    EXPECT_FALSE(any);
    EXPECT_EQ(unit, 3);
}

TEST_F(EditorForm, TwoRecordsNeverShareADigitBeingTyped) {
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    const auto rows = [&](const char* prefix, std::uint16_t& v) {
        // `prefix` is copied because it ends with the outer call; `v` refers to `a` or `b`, which
        // outlive the returned lambda.
        return [&, prefix] {
            Form f = Form::over(prefix, {10, 10, 400, 500}, 0);
            f.num_u16("gold", "Gold", v, 65535);
        };
    };
    click(rows("a1", a), {250, 20});
    typing = U"7";
    frame(rows("a1", a), {250, 20});
    // Another army's panel in the same place: not focused, the typed digit not shown.
    frame(rows("a2", b), {250, 20});
    EXPECT_FALSE(drew("7"));
    // Enter would commit the pending 7 to `b` if focus went by position; it goes by identity, and
    // "a2:gold" is not "a1:gold".
    keys = {gfx::Key::Enter};
    frame(rows("a2", b), {250, 20});
    EXPECT_EQ(b, 0);
}

// --- Option lists ------------------------------------------------------------------

ka::kam::Scenario lists_map() {
    ka::kam::Scenario s = editor::defaults::new_scenario({20, 20, 0});
    s.armies.resize(4);
    s.armies[0].name = "  Red band ";
    s.armies[1].leader_name = " Orm";
    // A name of spaces alone counts as none, so this army is labelled "#3 army".
    s.armies[2].name = "   ";
    s.buildings.resize(2);
    s.buildings[0].name = " Mill ";
    s.buildings[1].kind = 2;
    s.points.resize(2);
    s.points[0].kind = ka::kam::LANTERN;
    s.points[0].x = 4;
    s.points[0].y = 5;
    editor::fields::id(s.points[0]) = 1;
    s.points[1].kind = ka::kam::EVENT_POINT;
    s.points[1].x = 6;
    s.points[1].y = 7;
    // The second point has id 7, which shows that points are keyed by id, while armies, buildings
    // and events go by position from 1.
    editor::fields::id(s.points[1]) = 7;
    s.named_characters = {{"Edda", 3}};
    s.events.resize(2);
    // The label drops both the leading space and the "%+f", leaving "#1 Wolves (Quest)".
    s.events[0].title = " Wolves %+f";
    s.events[0].kind = 3;
    s.events[1].kind = 2;
    return s;
}

TEST(EditorFormLists, ArmyLabels) {
    const ka::kam::Scenario s = lists_map();
    EXPECT_EQ(form::army_label(s, 1), "#1 Red band");
    EXPECT_EQ(form::army_label(s, 2), "#2 Orm");
    EXPECT_EQ(form::army_label(s, 3), "#3 army");
    // Numbers start at 1, so 0 and 9 match none of the four armies and must give the plain label
    // without indexing the list.
    EXPECT_EQ(form::army_label(s, 0), "#0 army");
    EXPECT_EQ(form::army_label(s, 9), "#9 army");
}

TEST(EditorFormLists, EveryListsTexts) {
    const ka::kam::Scenario s = lists_map();
    editor::palette::Names names;
    names.units = {{"Wolf", 7}};
    names.items = {{"Ring", 40}, {"Axe", 300}};
    names.spells = {{"Fire", 1}};
    using O = form::Options;
    const w::PopupItem none{0, "(none)"};
    EXPECT_EQ(form::army_options(s),
              (O{none, {1, "#1 Red band"}, {2, "#2 Orm"}, {3, "#3 army"}, {4, "#4 army"}}));
    EXPECT_EQ(form::unit_options(names), (O{none, {7, "Wolf (7)"}}));
    EXPECT_EQ(form::artefact_options(names), (O{none, {40, "Ring (40)"}, {300, "Axe (300)"}}));
    EXPECT_EQ(form::spell_options(names), (O{none, {1, "Fire (1)"}}));
    EXPECT_EQ(form::named_options(s), (O{none, {1, "1 Edda"}}));
    EXPECT_EQ(form::point_options(s),
              (O{none, {1, "#1 Lantern (4, 5)"}, {7, "#7 Event point (6, 7)"}}));
    EXPECT_EQ(form::building_options(s), (O{none, {1, "#1 Mill"}, {2, "#2 Village"}}));
    EXPECT_EQ(form::event_options_none(s), (O{none, {1, "#1 Wolves (Quest)"}, {2, "#2 (Local)"}}));

    ka::kam::Scenario many = s;
    many.armies.resize(300);
    const O armies = form::army_options(many);
    // "(none)" and armies 1 to 255 make 256 entries; the other 45 are left out, and the last key
    // still fits a byte.
    ASSERT_EQ(armies.size(), 256u);
    EXPECT_EQ(armies.back().key, 255);
}

}  // namespace
