// The item filter's keys (type-to-search, Ctrl+F, Esc, Enter and the
// length limit), the hinted field's count and the group row's icons and
// clicks.
#include "ui/windows/item_filter.h"

#include <gtest/gtest.h>

#include "rules/content/content.h"
#include "rules/helpers.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/dialogs/window_input.h"
#include "ui/input/focus.h"
#include "ui/kit/text_edit.h"
#include "ui/kit/widgets/tooltip.h"

namespace {
namespace item_filter_test {

namespace filter = ui::item_filter;
using gfx::Key;
using rules::pack_order::ItemGroup;

// Spans x 100 to 300 and y 100 to 124; the tests choose their clicks inside or outside of it.
constexpr gfx::Rect FIELD{100, 100, 200, 24};
// The field's identity: focus is stored under an id made from this label, so every call has to
// pass the same one.
constexpr std::string_view LABEL = "army:pack-filter";

// Drives the filter one frame at a time: a test calls frame() to set the input, then keys() or a
// drawing call to let the filter react. The search text is kept here between frames, while focus
// lives in a global slot that is cleared around each test.
class Filter : public dialog_test::WindowInput {
  protected:
    void SetUp() override {
        WindowInput::SetUp();
        ui::widgets::FOCUS.slot().reset();
    }
    void TearDown() override {
        ui::widgets::FOCUS.slot().reset();
        // Tooltips wait in this global list to be drawn later, so leftovers would reach the next
        // test.
        ui::widgets::LATER.slot().clear();
        WindowInput::TearDown();
    }
    // One frame: keys pressed (and held while `held`), characters typed,
    // the pointer at `at` with a left press when `down`.
    void frame(std::vector<Key> keys, std::u32string chars = {}, gfx::Vec2 at = {2, 2},
               bool down = false, std::vector<Key> held = {}) {
        next();
        in().held = held;
        for (Key k : keys) press(k);
        in().chars = std::move(chars);
        in().mouse = at;
        if (down) button(gfx::MouseButton::Left, true);
        // Has to follow the lines that fill in the keys, characters and mouse, since it starts the
        // frame from that input.
        ui::input::begin_frame({});
        ui::widgets::OUTSIDE_TAP.slot() = false;
        ui::widgets::SWALLOWED.slot() = false;  // as each frame of the app begins
    }
    // Changes `text` in place and returns what the filter did with the frame. Without hotkeys, no
    // letter is reserved for the window.
    filter::Keys keys(std::span<const ui::input::KeyCode> hotkeys = {}) {
        return filter::handle_keys(LABEL, text, FIELD, hotkeys);
    }
    static bool focused() {
        const auto& f = ui::widgets::FOCUS.slot();
        return f && f->id == ui::widgets::field_id(LABEL);
    }
    void focus() { ui::widgets::take_focus(LABEL); }
    std::string text;
};

// A letter or digit typed while nothing has focus goes into the field and gives it focus in the
// same frame. Signs and the window's own hotkeys are left alone, and the leftover characters stay
// for the window to read.
TEST_F(Filter, TypingALetterOrDigitStartsASearchAndNothingElseDoes) {
    // The hotkey is given by its capital letter's code, yet it also has to stop the small h typed
    // below.
    const std::array<ui::input::KeyCode, 1> hotkey{0x48};  // the window's H
    struct Case {
        const char* what;
        std::u32string typed;
        std::vector<Key> keys;
        std::string text;
        bool focused;
    };
    const Case cases[] = {
        {"a Cyrillic letter", U"щ", {}, "щ", true},
        {"a digit", U"5", {Key('5')}, "5", true},
        {"two letters at once", U"щи", {}, "щи", true},
        {"a plus", U"+", {}, "", false},
        {"the window's hotkey", U"h", {Key('h')}, "", false},
    };
    for (const Case& c : cases) {
        text.clear();
        ui::widgets::FOCUS.slot().reset();
        frame(c.keys, c.typed);
        const filter::Keys out = keys(hotkey);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(focused(), c.focused) << c.what;
        EXPECT_EQ(out.engaged, c.focused) << c.what;
        EXPECT_FALSE(out.submitted) << c.what;
        // Characters the field left are still there for the window; a press
        // it took does nothing else this frame.
        EXPECT_EQ(gfx::input().chars.empty(), c.focused) << c.what;
        EXPECT_EQ(ui::widgets::SWALLOWED.slot(), c.focused) << c.what;
    }
    // Under Ctrl a letter is a shortcut, not a search.
    text.clear();
    ui::widgets::FOCUS.slot().reset();
    // Control is only held here, not pressed in this frame, and that is enough to keep the letter
    // out of the field.
    frame({}, U"d", {2, 2}, false, {Key::LeftControl});
    EXPECT_FALSE(keys().engaged);
    EXPECT_EQ(text, "");
}

// The first Esc both empties the field and drops its focus, and counts as taken. Only an Esc that
// finds neither text nor focus is left to the window, where it may close it.
TEST_F(Filter, EscEmptiesTheFieldFirstAndOnlyThenReachesTheWindow) {
    focus();
    text = "axe";
    frame({Key::Escape});
    filter::Keys out = keys();
    EXPECT_TRUE(out.engaged);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(focused());
    frame({Key::Escape});
    out = keys();
    EXPECT_FALSE(out.engaged);

    // Unfocused with a text, Esc empties it and is taken too.
    text = "ring";
    frame({Key::Escape});
    EXPECT_TRUE(keys().engaged);
    EXPECT_EQ(text, "");

    // Blocked input: nothing at all.
    focus();
    text = "sword";
    // frame() does not reset this flag, so it can be set before the frame, unlike SWALLOWED.
    ui::widgets::BLOCKED.slot() = true;
    frame({Key::Escape});
    EXPECT_EQ(keys(), filter::Keys{});
    EXPECT_EQ(text, "sword");
}

// The three steps build on each other: Ctrl+F gives the focus, the click outside takes it away,
// and the click inside brings it back.
TEST_F(Filter, CtrlFAndAClickFocusAndAClickOutsideLeaves) {
    frame({Key('f')}, {}, {2, 2}, false, {Key::LeftControl});
    EXPECT_TRUE(keys().engaged);
    EXPECT_TRUE(focused());

    // The point lies outside the field. The press still counts as taken, since it was used to
    // leave the field.
    frame({}, {}, {5, 5}, true);
    EXPECT_TRUE(keys().engaged);
    EXPECT_FALSE(focused());

    frame({}, {}, {FIELD.x + 10, FIELD.y + 10}, true);
    EXPECT_TRUE(keys().engaged);
    EXPECT_TRUE(focused());
    EXPECT_TRUE(ui::widgets::CLAIMED.slot());
}

// Blank text does not count as a search, so three spaces submit nothing, while " axe " does. Enter
// is reported as taken in either case, because the field has the focus.
TEST_F(Filter, EnterSubmitsOnlyAText) {
    for (const auto& [typed, submits] :
         {std::pair{"", false}, {"   ", false}, {" axe ", true}, {"щит", true}}) {
        focus();
        text = typed;
        frame({Key::Enter});
        const filter::Keys out = keys();
        EXPECT_EQ(out.submitted, submits) << '"' << typed << '"';
        EXPECT_TRUE(out.engaged);
    }
    focus();
    text = "axe";
    frame({Key::KeypadEnter});
    EXPECT_TRUE(keys().submitted);
    // A swallowed frame submits nothing.
    frame({Key::Enter});
    // Set after frame(), which clears it.
    ui::widgets::SWALLOWED.slot() = true;
    EXPECT_FALSE(keys().submitted);
}

TEST_F(Filter, ASearchHoldsSixtyCharacters) {
    // Past the kit's 40 of a list filter, to 60 and no further, in
    // characters rather than bytes.
    for (const auto& [before, after] : {std::pair{40, 41}, {59, 60}, {60, 60}}) {
        focus();
        text.clear();
        // This letter takes two bytes in UTF-8, so 60 of them are 120 bytes; a limit counted in
        // bytes would stop at half the length.
        for (int i = 0; i < before; ++i) text += "ё";
        frame({}, U"ж");
        (void)keys();
        EXPECT_EQ(ui::text_edit::char_count(text), std::size_t(after)) << before;
    }
    // Type-to-search keeps the limit as well.
    ui::widgets::FOCUS.slot().reset();
    // One place is left for three typed characters: the first goes in and the other two are
    // dropped, rather than the whole input being refused.
    text = std::string(59, 'a');
    frame({}, U"bcd");
    (void)keys();
    EXPECT_EQ(text, std::string(59, 'a') + "b");
}

// The two numbers passed are the items found and the total. The flag after them keeps an empty,
// unfocused field visible, and the last text is its placeholder.
TEST_F(Filter, TheHintedFieldShowsItsCountAndPlaceholder) {
    const std::array<ui::input::KeyCode, 0> none{};
    auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Text) out.push_back(s.text);
        return out;
    };
    // Unfocused and empty: nothing unless always shown.
    frame({});
    clear_log();
    (void)filter::field_hinted(LABEL, text, FIELD, none, 0, 7, false, "Filter");
    EXPECT_TRUE(log().empty());
    (void)filter::field_hinted(LABEL, text, FIELD, none, 0, 7, true, "Filter");
    EXPECT_EQ(texts(), std::vector<std::string>{"Filter"});

    // A search shows found of total, red when nothing was found.
    text = "axe";
    // With 2 of 7 found the count has its usual colour; with 0 of 7 its red part is full.
    for (const auto& [found, red] : {std::pair{2, false}, {0, true}}) {
        clear_log();
        (void)filter::field_hinted(LABEL, text, FIELD, none, std::size_t(found), 7, false, "");
        bool seen = false;
        for (const auto& s : log()) {
            if (s.kind != ui::paint::Kind::Text || s.text != std::to_string(found) + " of 7")
                continue;
            seen = true;
            EXPECT_EQ(s.color.r == 1.0f, red) << found;
            // The field ends at x = 300, so the count has to end by about 294, leaving a margin of
            // 6 with a little room for rounding.
            EXPECT_LE(s.rect.x + s.rect.w, FIELD.x + FIELD.w - 5.9f);
        }
        EXPECT_TRUE(seen) << found;
    }
    // Russian is on only while the field is drawn, so the tests after this one still get English.
    i18n::set_lang(i18n::Lang::Ru);
    clear_log();
    (void)filter::field_hinted(LABEL, text, FIELD, none, 2, 7, false, "");
    i18n::set_lang(i18n::Lang::En);
    const std::vector<std::string> shown = texts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "2 из 7"), shown.end());
}

// An empty search shows the word and a typed one shows its text instead. The order is added only
// when it differs from the order the items were found in.
TEST_F(Filter, TheSearchButtonShowsItsWordOrTextAndTheOrder) {
    const std::array<ui::input::KeyCode, 0> none{};
    const gfx::Rect button{100, 100, 80, 40};
    auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& s : log())
            if (s.kind == ui::paint::Kind::Text && !s.text.empty()) out.push_back(s.text);
        return out;
    };
    frame({});
    clear_log();
    (void)filter::search_button(LABEL, text, button, none, 0, 4, rules::pack_order::AS_FOUND);
    // A shadow under the word.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Search", "Search"}));

    text = "axe";
    clear_log();
    (void)filter::search_button(LABEL, text, button, none, 1, 4, rules::pack_order::BY_NAME);
    EXPECT_EQ(texts(), (std::vector<std::string>{"axe", "A–Z"}));

    // Hovered: the count, how to search, the order and how to change it.
    frame({}, {}, {button.x + 5, button.y + 5});
    // The hover text is queued rather than drawn, so the queue is emptied first and then holds
    // just this button's tooltip.
    ui::widgets::LATER.slot().clear();
    i18n::set_lang(i18n::Lang::Ru);
    (void)filter::search_button(LABEL, text, button, none, 1, 4, rules::pack_order::PRICE_ASC);
    i18n::set_lang(i18n::Lang::En);
    ASSERT_EQ(ui::widgets::LATER.slot().size(), 1u);
    std::vector<std::string> lines;
    for (const auto& l : ui::widgets::LATER.slot().front().lines) lines.push_back(l.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"1 из 4", "Поиск: введите название (Ctrl+F)",
                                               "Порядок: Цена ↑", "Правый щелчок: порядок"}));
}

// Items 1 to 9 of several types; 3 and 4 weapons with the BlowWeapon second,
// shields 6 and 8 with "Щит" in the second's name.
rules::content::Content group_content() {
    using T = ka::data::ArtefactType;
    // Builds the helper's plain item and then sets its type, which is what decides the group.
    auto item = [](std::uint32_t id, T type, std::string name) {
        ka::data::ArtefactDef a = rules_test::item(id, std::move(name));
        a.artefact_type = type;
        return a;
    };
    // The items are listed out of id order, 9 before 5 among the helms, so that taking the first
    // one listed would give a different icon from taking the lowest id.
    return rules::content::Content(
        {rules_test::unit(1, "Hero")},
        {item(9, T::Helm, "Cap"), item(5, T::Helm, "Helm"), item(3, T::Staff, "Staff"),
         item(4, T::BlowWeapon, "Sword"), item(6, T::Shield, "Buckler"),
         item(8, T::Shield, "Щит дуба"), item(7, T::Ring, "Ring"), item(2, T::ShotWeapon, "Bow")},
        {}, {}, true, 6);
}

TEST_F(Filter, AGroupShowsItsLowestItemWithTheTwoPreferences) {
    const rules::content::Content content = group_content();
    // Gives -1 when the group has no item in this content, as with the potions.
    auto icon = [&](std::uint8_t g) {
        const auto id = filter::group_icon(content, ItemGroup{g});
        return id ? int(id->value) : -1;
    };
    // Helms 9 and 5 have no preference between them, so the lower id wins.
    EXPECT_EQ(icon(ItemGroup::HELMS), 5);
    EXPECT_EQ(icon(ItemGroup::WEAPONS), 4);  // a BlowWeapon over the lower bow and staff
    EXPECT_EQ(icon(ItemGroup::SHIELDS), 8);  // "щит" in the name over the lower buckler
    EXPECT_EQ(icon(ItemGroup::RINGS), 7);
    EXPECT_EQ(icon(ItemGroup::POTIONS), -1);
}

TEST_F(Filter, AGroupButtonChoosesItsGroupAndAgainAll) {
    const rules::content::Content content = group_content();
    const ui::assets::Assets assets;
    // Nine cells of 40 with eight gaps of 4 fill the 392 units exactly, so the second cell starts
    // at 40 + 4 = 44.
    const std::array<gfx::Rect, 9> cells = filter::row_cells({0, 200, 9 * 40 + 8 * 4, 40});
    EXPECT_FLOAT_EQ(cells[1].x, 44.0f);
    EXPECT_FLOAT_EQ(cells[8].x + cells[8].w, 9 * 40 + 8 * 4);
    // The group row gets the first eight cells; the ninth is left out, which makes index 7 the
    // last group.
    const std::span<const gfx::Rect> row(cells.data(), 8);
    // Makes a whole click on the middle of a cell in two frames, drawing the row in both, and
    // returns the group chosen on the release. The release frame is set up by hand because frame()
    // can only press.
    auto click = [&](std::size_t cell, ItemGroup current) {
        const gfx::Vec2 at{cells[cell].x + 20, cells[cell].y + 20};
        frame({}, {}, at, true);
        (void)filter::group_row(content, assets, row, current);
        next();
        in().mouse = at;
        button(gfx::MouseButton::Left, false);
        ui::input::begin_frame({});
        // Cleared so that the check below proves the claim was made by the release frame and not
        // left from the press.
        ui::widgets::CLAIMED.slot() = false;
        const ItemGroup out = filter::group_row(content, assets, row, current);
        EXPECT_TRUE(ui::widgets::CLAIMED.slot());
        return out.value;
    };
    // The cells run Helms, Armour, Weapons, Shields ...
    EXPECT_EQ(click(0, ItemGroup{}), ItemGroup::HELMS);
    EXPECT_EQ(click(2, ItemGroup{}), ItemGroup::WEAPONS);
    // Another group replaces the chosen one in a single click, without going through ALL first.
    EXPECT_EQ(click(7, ItemGroup{ItemGroup::HELMS}), ItemGroup::OTHER);
    EXPECT_EQ(click(0, ItemGroup{ItemGroup::HELMS}), ItemGroup::ALL);
}

}  // namespace item_filter_test
}  // namespace
