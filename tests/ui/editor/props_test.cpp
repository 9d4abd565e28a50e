// The army and building panels on a real document: what each control
// stores, the merge keys that make one undo step of a run of edits, the
// faction-row button, deletion, scrolling and the building's own rules.
#include "ui/editor/props.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "editor/command.h"
#include "editor/doc.h"
#include "editor/fields.h"
#include "editor/palette.h"
#include "form_fixture.h"
#include "rules/content/content.h"
#include "ui/editor/form.h"
#include "ui/kit/widgets/popup.h"

namespace {

namespace c = editor::command;
namespace props = ui::editor::props;
namespace w = ui::widgets;

// The panel's rectangle: its content from (300, 88), 480 × 466, the form's
// labels 170 wide; the delete button at (300, 560), 170 × 30.
constexpr gfx::Rect RECT{290, 20, 500, 580};
// Repeats what the panel works out from RECT: 290 + 10 = 300 across and 20 + 10 + 24 + 26 + 8 = 88
// down. The clicks below rely on it, so a change of the panel's margins or header has to be made
// here too.
constexpr gfx::Rect CONTENT{300, 88, 480, 466};

const rules::content::Content& content() {
    static const rules::content::Content c = rules::content::Content::builtin();
    return c;
}

// Runs the panels against a real document: a frame draws the panel, keep() applies the edit it
// returns, and the next frame shows the changed record. Document, panel state and the recorded
// keys and kinds last for the whole test, so a later check in a test sees the earlier edits as
// well.
class Panel : public editor_test::FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(doc.apply_merging(c::PlaceArmy{std::uint16_t(2 + i), 3}, std::nullopt));
        }
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(doc.apply_merging(
                c::PlaceBuilding{std::uint16_t(5 + 2 * i), 10, 1, 1, 2, 2, 0}, std::nullopt));
        }
        names.units = {{"Wolf", 7}, {"Bear", 9}};
        names.items = {{"Ring", 40}, {"Axe", 300}};
        names.spells = {{"Fire", 1}};
        // Counted after the eight placings, so that a test can compare with steps + 1 and measure
        // its own edits alone.
        steps = doc.undo_list.size();
    }

    // Takes the panel's one-based number, so n must be at least 1 and the record must exist. The
    // reference points into the scenario's vector, so fetch it again after a command that adds or
    // removes records.
    ka::kam::Army& army(std::size_t n) { return doc.scenario.armies[n - 1]; }
    ka::kam::Building& building(std::size_t n) { return doc.scenario.buildings[n - 1]; }

    // A frame of the army panel; its edit applied to the document.
    void army_frame(std::uint8_t n, gfx::Vec2 at = {-100, -100}, std::optional<bool> down = {}) {
        // The panel returns before keep() runs, so the scenario does not change while it is being
        // drawn.
        frame([&] { keep(props::army_panel(state, doc.scenario, n, names, content(), RECT)); }, at,
              down);
    }
    void building_frame(std::uint16_t n, gfx::Vec2 at = {-100, -100},
                        std::optional<bool> down = {}) {
        frame([&] { keep(props::building_panel(state, doc.scenario, n, names, pal, RECT)); }, at,
              down);
    }
    // A closure for the helpers that draw several frames per action. It holds n by value but
    // reaches state through this, so a tab set later takes effect in the next frame drawn with the
    // same closure.
    std::function<void()> army_rows(std::uint8_t n) {
        return
            [this, n] { keep(props::army_panel(state, doc.scenario, n, names, content(), RECT)); };
    }
    std::function<void()> building_rows(std::uint16_t n) {
        return [this, n] { keep(props::building_panel(state, doc.scenario, n, names, pal, RECT)); };
    }
    void keep(std::optional<props::PanelEdit> edit) {
        if (!edit) return;
        // Key and command index are noted before the command is moved into the document, because a
        // moved-from command is no longer worth reading.
        keys.push_back(edit->key);
        kinds.push_back(edit->command.index());
        ASSERT_TRUE(doc.apply_merging(
            std::move(edit->command),
            edit->key.empty() ? std::nullopt : std::optional<std::string>(edit->key)));
    }
    // The top of the row whose label was drawn this frame.
    float row_of(std::string_view label) const {
        // A label's baseline lies 17 pixels below its row's top, so a label drawn at y 105 gives
        // row 88. If a text was drawn twice, the first one counts.
        for (const auto& d : seam_.drawn) {
            if (d.text == label) return d.y - 17.0f;
        }
        // ADD_FAILURE does not stop the test, so a value is still needed; -1000 keeps the click
        // that follows off the panel.
        ADD_FAILURE() << "no row " << label;
        return -1000.0f;
    }
    // A point in the control of a labelled row: its number box or its picker.
    gfx::Vec2 control_of(std::string_view label) const {
        // 60 pixels past the 170-pixel label, x 530, and 12 below the row's top, the middle of a
        // 24-pixel control.
        return {CONTENT.x + 170.0f + 60.0f, row_of(label) + 12.0f};
    }
    void type_at_row(const std::function<void()>& rows, std::string_view label,
                     const std::u32string& text) {
        // The row is looked up among the texts of the last frame, so one has to be drawn on the
        // current tab before control_of is asked.
        frame(rows);
        type_into(rows, control_of(label), text);
    }

    editor::doc::EditorDoc doc = editor::doc::EditorDoc::new_map({30, 30, 0});
    editor::palette::Names names;
    editor::palette::Palette pal = editor::palette::Palette::fallback();
    props::PanelState state;
    std::vector<std::string> keys;
    std::vector<std::size_t> kinds;
    std::size_t steps = 0;
};

// Positions in the Command variant, as index() reports them to keep(). The assertions below tie
// each number to its type, so reordering the variant breaks the build and not the meaning of the
// tests.
constexpr std::size_t EDIT_ARMY = 12;
constexpr std::size_t DELETE_ARMY = 11;
constexpr std::size_t EDIT_BUILDING = 8;
constexpr std::size_t DELETE_BUILDING = 7;
static_assert(std::is_same_v<std::variant_alternative_t<EDIT_ARMY, c::Command>, c::EditArmy>);
static_assert(std::is_same_v<std::variant_alternative_t<DELETE_ARMY, c::Command>, c::DeleteArmy>);
static_assert(
    std::is_same_v<std::variant_alternative_t<EDIT_BUILDING, c::Command>, c::EditBuilding>);
static_assert(
    std::is_same_v<std::variant_alternative_t<DELETE_BUILDING, c::Command>, c::DeleteBuilding>);

TEST_F(Panel, NoRecordNoPanel) {
    // One below the first number and one past the last: five armies make 6 the first missing one,
    // three buildings make it 4.
    for (std::uint8_t n : {0, 6}) {
        army_frame(n);
        EXPECT_TRUE(shapes().empty()) << int(n);
        EXPECT_TRUE(seam_.drawn.empty()) << int(n);
    }
    for (std::uint16_t n : {0, 4}) {
        building_frame(n);
        EXPECT_TRUE(shapes().empty()) << n;
    }
    EXPECT_TRUE(keys.empty());
    // The panel gave up before it recorded a key, so a missing record leaves the remembered tab
    // and scroll alone.
    EXPECT_FALSE(state.key);
}

TEST_F(Panel, ATypedRunIsOneUndoStepThenATickStartsAnother) {
    state.tab = 1;
    const auto rows = army_rows(5);
    // Each round replaces the number in the box, so gold ends at 3 and not 123. The three edits
    // share a key and therefore one undo step.
    for (const char32_t* digits : {U"1", U"2", U"3"}) type_at_row(rows, "Starting gold", digits);
    EXPECT_EQ(army(5).gold, 3);
    EXPECT_EQ(keys, (std::vector<std::string>{"a5:gold", "a5:gold", "a5:gold"}));
    EXPECT_EQ(kinds, (std::vector<std::size_t>(3, EDIT_ARMY)));
    ASSERT_EQ(doc.undo_list.size(), steps + 1);
    EXPECT_EQ(doc.undo_list.back().merge_key, "a5:gold");

    state.tab = 2;
    frame(rows);
    // The tick box sits at the row's left edge, not in the control column where control_of points.
    click(rows, {CONTENT.x + 5, row_of("Patrols") + 12});
    EXPECT_EQ(keys.back(), "a5:patrols");
    EXPECT_EQ(army(5).patrols, 0);  // a new army patrols
    ASSERT_EQ(doc.undo_list.size(), steps + 2);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(army(5).patrols, 1);
    // The merged step goes back to the value before the first of the three edits, 0, and not to
    // the 2 before the last.
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(army(5).gold, 0);
}

TEST_F(Panel, LeaderLevelIsShownFromOne) {
    army(2).leader_level_minus_one = 0;
    const auto rows = army_rows(2);
    frame(rows);
    const float row = row_of("Leader's level");
    // A "1" may be drawn elsewhere in the frame, so the text must also share the label's baseline.
    const bool shows_one = std::any_of(seam_.drawn.begin(), seam_.drawn.end(), [&](const auto& d) {
        return d.text == "1" && d.y == row + 17.0f;
    });
    EXPECT_TRUE(shows_one);
    type_at_row(rows, "Leader's level", U"10");
    // The box shows the stored value plus one: a typed 10 is kept as 9.
    EXPECT_EQ(army(2).leader_level_minus_one, 9);
    EXPECT_EQ(keys.back(), "a2:leader_level");
}

TEST_F(Panel, FactionRowButton) {
    for (std::size_t i = 0; i < 4; ++i) {
        // The rows differ from one another, so copying the wrong one would show. Faction 4 reads
        // attitudes[3], which is {3, -1, 2, 0}.
        doc.scenario.header.attitudes[i] = {std::int8_t(i), -1, 2, std::int8_t(-3 + int(i))};
    }
    state.tab = 3;
    const auto rows = army_rows(1);
    // The button's row follows the faction picker: (300, 116).
    army(1).faction = 0;
    army(1).rel = {1, 1, 1, 1};
    click(rows, {400, 128});
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(army(1).rel, (std::array<std::int8_t, 4>{1, 1, 1, 1}));

    army(1).faction = 4;
    click(rows, {400, 128});
    // The key names no army, unlike "a5:gold".
    EXPECT_EQ(keys, (std::vector<std::string>{"relations"}));
    EXPECT_EQ(army(1).rel, doc.scenario.header.attitudes[3]);
}

TEST_F(Panel, DeleteWinsOverAnEditOfTheSameFrame) {
    const gfx::Vec2 del{350, 575};
    // The button acts on release. The pick is planted between press and release, so the edit and
    // the deletion meet in the second frame, and the single recorded key shows that the edit was
    // dropped.
    army_frame(3, del, true);
    pick("a3:leader", 7);
    army_frame(3, del, false);
    EXPECT_EQ(keys, (std::vector<std::string>{""}));
    EXPECT_EQ(kinds, (std::vector<std::size_t>{DELETE_ARMY}));
    EXPECT_EQ(doc.scenario.armies.size(), 4u);

    // The same for a building.
    building_frame(2, del, true);
    building_frame(2, del, false);
    EXPECT_EQ(kinds.back(), DELETE_BUILDING);
    EXPECT_EQ(doc.scenario.buildings.size(), 2u);
}

TEST_F(Panel, AnIdleFrameReturnsNothing) {
    for (std::size_t tab = 0; tab < 5; ++tab) {
        state.tab = tab;
        // The pointer rests over the rows: hovering alone must not produce an edit on either
        // panel.
        army_frame(1, {500, 300});
        building_frame(1, {500, 300});
        EXPECT_FALSE(shapes().empty());
    }
    EXPECT_TRUE(keys.empty());
}

TEST_F(Panel, ScrollingIsClampedToTheRows) {
    // Negative notches scroll down, 40 pixels each; the pointer has to be over the content for the
    // wheel to count.
    const auto wheel = [&](std::uint8_t n, float notches) {
        wheel_notches = notches;
        army_frame(n, {500, 300});
    };
    // The faction tab is shorter than the content: it never scrolls.
    state.tab = 3;
    wheel(1, -10);
    EXPECT_EQ(state.scroll, 0.0f);
    // The AI tab's 538 pixels: the last row ends 20 above the content's bottom.
    state.tab = 2;
    wheel(1, -1);
    EXPECT_EQ(state.scroll, 40.0f);
    wheel(1, -10);
    // Ten notches ask for 40 + 400 = 440, and the limit holds at 538 - 466 + 20 = 92. One notch
    // back then gives 52.
    EXPECT_EQ(state.scroll, 538.0f - 466.0f + 20.0f);
    wheel(1, 1);
    EXPECT_EQ(state.scroll, 538.0f - 466.0f + 20.0f - 40.0f);
    // The same record keeps the place; another starts at the top of the same tab.
    state.show("a1");
    EXPECT_NE(state.scroll, 0.0f);
    wheel(2, 0);
    EXPECT_EQ(state.scroll, 0.0f);
    EXPECT_EQ(state.tab, 2u);
    EXPECT_EQ(state.key, "a2");
    // A tab click goes back to the top too.
    wheel(2, -3);
    // Three notches ask for 120 and stop at 92. The tab click below needs a scroll other than 0 to
    // prove anything.
    ASSERT_EQ(state.scroll, 92.0f);
    click(army_rows(2), {330, 64});
    EXPECT_EQ(state.tab, 0u);
    EXPECT_EQ(state.scroll, 0.0f);
}

// --- The building panel ----------------------------------------------------------------

TEST_F(Panel, RuinsKeepTheirTreasureGoldInTheHighestPrice) {
    state.tab = 2;
    // Kind 12 is ruins. They keep their gold in price_max, the field other kinds use for the
    // highest price, but under a label and merge key of their own.
    building(1).kind = 12;
    frame(building_rows(1));
    EXPECT_TRUE(drew("Treasure (artefacts)"));
    EXPECT_FALSE(drew("Highest price"));
    type_at_row(building_rows(1), "Treasure gold", U"777");
    EXPECT_EQ(building(1).price_max, 777);
    EXPECT_EQ(keys.back(), "b1:treasure");

    building(2).kind = 2;
    frame(building_rows(2));
    EXPECT_TRUE(drew("Goods always for sale"));
    EXPECT_FALSE(drew("Treasure gold"));
    type_at_row(building_rows(2), "Highest price", U"555");
    EXPECT_EQ(building(2).price_max, 555);
}

TEST_F(Panel, OnlyAChangedPictureResetsTheFootprint) {
    // An entry is width, height, picture type and variant, so variant 2 of type 5 measures 3 × 2.
    // The building starts at 7 × 7, which no entry has, so a reset cannot go unnoticed.
    pal.buildings = {{1, 1, 5, 0}, {3, 2, 5, 2}};
    building(1).picture_type = 5;
    building(1).size_x = 7;
    building(1).size_y = 7;
    const std::size_t before = doc.undo_list.size();
    pick("b1:variant", 2);
    building_frame(1);
    EXPECT_EQ(building(1).variant, 2);
    EXPECT_EQ(building(1).size_x, 3);
    EXPECT_EQ(building(1).size_y, 2);
    // Variant and footprint travel in one command, so a single undo brings both back.
    EXPECT_EQ(doc.undo_list.size(), before + 1);

    // Without a picture of its type, the picture is a number, and a new one
    // takes the type's default size.
    building(2).picture_type = 0;
    building(2).size_x = 1;
    building(2).size_y = 1;
    type_at_row(building_rows(2), "Picture", U"3");
    EXPECT_EQ(building(2).variant, 3);
    // The palette has no picture of type 0, so the expected size is its default for that type,
    // asked from the palette itself.
    const editor::palette::Size size = pal.footprint(0, 3);
    EXPECT_EQ(building(2).size_x, size.width);
    EXPECT_EQ(building(2).size_y, size.height);

    // The picture type alone moves neither.
    type_at_row(building_rows(2), "Picture type", U"4");
    EXPECT_EQ(building(2).picture_type, 4);
    EXPECT_EQ(building(2).variant, 3);
    EXPECT_EQ(building(2).size_x, size.width);
}

TEST_F(Panel, OwnersAreTheFirst254Armies) {
    // Owner 255 stands for no owner, so army numbers stop at 254. The 300 armies give one neutral
    // entry plus 254 armies, 255 entries in all.
    doc.scenario.armies.resize(300);
    const auto rows = building_rows(1);
    frame(rows);
    click(rows, control_of("Owner army"));
    ASSERT_TRUE(w::popup_open());
    const auto& items = w::POPUP.slot()->items;
    ASSERT_EQ(items.size(), 255u);
    EXPECT_EQ(items.front(), (w::PopupItem{255, "(none: the neutral owner)"}));
    EXPECT_EQ(items[1], (w::PopupItem{1, "#1 army"}));
    EXPECT_EQ(items.back().key, 254);
    // Closes the list so that it cannot take part in the next frame. The items reference above
    // points into it and must not be read after this.
    w::POPUP.slot().reset();
    // Starts from a real owner, so that picking 255 is a change.
    building(1).owner = 4;
    pick("b1:owner", 255);
    frame(rows);
    EXPECT_EQ(building(1).owner, 255);
}

TEST_F(Panel, BarracksSlotsAreRewrittenWhole) {
    state.tab = 1;
    building(1).barracks[0] = {5, 3, 9};
    // Picking unit 0 empties the slot: the 3 and the 9 go with the unit instead of staying behind
    // for the next one.
    pick("b1:bar0u", 0);
    building_frame(1);
    EXPECT_EQ(building(1).barracks[0], (ka::kam::BarracksSlot{0, 0, 0}));
    EXPECT_EQ(keys.back(), "b1:bar0u");
    pick("b1:bar1u", 7);
    building_frame(1);
    EXPECT_EQ(building(1).barracks[1], (ka::kam::BarracksSlot{7, 0, 0}));
}

TEST_F(Panel, GoodsKeepBothFieldsAndTheHiddenSlots) {
    state.tab = 2;
    building(1).items[10] = 99;
    pick("b1:goods1", 300);
    building_frame(1);
    EXPECT_EQ(building(1).items[1], 300);
    // The goods number is stored twice: whole in items, and its low byte in goods_slots, 300 - 256
    // = 44. Both must change together.
    EXPECT_EQ(building(1).goods_slots[1], 44);
    // The tenth slot has no row in the panel, so an edit of another slot must carry it over
    // untouched.
    EXPECT_EQ(building(1).items[10], 99);
}

TEST_F(Panel, LocalEventsRemoveAndMergeAcrossBuildings) {
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(doc.apply_merging(c::NewEvent{2}, std::nullopt));
    building(1).local_events[0] = 4;
    building(1).local_events[1] = 5;
    building(1).local_events[2] = 6;
    building(1).local_event_count = 3;
    // Taken again, because the six NewEvent commands above made undo steps of their own.
    steps = doc.undo_list.size();
    state.tab = 4;
    const auto rows = building_rows(1);
    frame(rows);
    // The add picker offers the events not listed.
    const float list_top = row_of(texts_starting("#4 "));
    // The add picker follows the three listed rows, 28 pixels apart, so it starts 84 below the
    // first.
    click(rows, {350, list_top + 3 * 28 + 10});
    ASSERT_TRUE(w::popup_open());
    std::vector<std::int64_t> offered;
    for (const auto& item : w::POPUP.slot()->items) offered.push_back(item.key);
    // 4, 5 and 6 are listed already, which leaves 1 to 3 and the entry for none, 0.
    EXPECT_EQ(offered, (std::vector<std::int64_t>{0, 1, 2, 3}));
    w::POPUP.slot().reset();

    // The first row's remove button.
    click(rows, {CONTENT.x + CONTENT.w - 10, list_top + 12});
    // The later entries move up and the freed slot is zeroed: 4, 5, 6 becomes 5, 6, 0, and the
    // count drops to 2.
    EXPECT_EQ(
        (std::array<std::uint16_t, 4>{building(1).local_events[0], building(1).local_events[1],
                                      building(1).local_events[2], building(1).local_events[3]}),
        (std::array<std::uint16_t, 4>{5, 6, 0, 0}));
    EXPECT_EQ(building(1).local_event_count, 2);
    EXPECT_EQ(keys.back(), "events");

    // Building 2's list next: the same key, the same undo step.
    pick("b2:eventsadd", 1);
    building_frame(2);
    EXPECT_EQ(building(2).local_events[0], 1);
    EXPECT_EQ(keys, (std::vector<std::string>{"events", "events"}));
    // The key "events" carries no building number, so edits to two buildings' lists in a row are
    // undone together.
    EXPECT_EQ(doc.undo_list.size(), steps + 1);

    // A full list takes nothing more: the key is recorded, no command follows.
    for (std::uint16_t i = 0; i < 64; ++i) building(3).local_events[i] = 1 + i % 6;
    building(3).local_event_count = 64;
    pick("b3:eventsadd", 2);
    building_frame(3);
    // These two are from the removal and from building 2, so the pick on the full list led to no
    // edit.
    EXPECT_EQ(keys.size(), 2u);
}

TEST_F(Panel, TitleOfAnUnnamedVillage) {
    building(3).kind = 2;
    building(3).name = "  ";
    building_frame(3);
    // The title is built from the kind's label and the building's number, so kind 2 reads as
    // Village even when the name is blank.
    EXPECT_TRUE(drew("Village #3  "));
    army(4).name = " Grey ";
    army_frame(4);
    EXPECT_TRUE(drew("Army #4 Grey"));
}

}  // namespace
