/*
 * Checks how actions are bound to keys: the defaults, the key names, loading and storing, the swap
 * made when an action takes a key in use, and the borrow rules of the shared table. The table
 * lives in the BINDINGS slot, which key() and reset() borrow for themselves, while assign() works
 * on a map that the caller has borrowed. That borrow must end before key() is asked for the
 * result. The table-driven tests list only the differences from the defaults but compare all
 * actions, so a binding that changed by mistake is caught too.
 */
#include "ui/input/keymap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using ui::keymap::Action;
using ui::keymap::key;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// The base is one below the code of F1, so F(1) is 65470 and F(12) is 65481, the same numbers that
// KeyNames spells out.
constexpr ui::keymap::KeyCode F(int n) {
    return static_cast<ui::keymap::KeyCode>(65469 + n);
}

class Keymap : public testing::Test {
  protected:
    // The bindings outlive a test, so they are reset on both sides: a test neither inherits
    // changes nor leaves them behind.
    Keymap() { ui::keymap::reset(); }
    ~Keymap() override { ui::keymap::reset(); }
};

TEST_F(Keymap, DefaultKeys) {
    // EndEndlessWait and QuickSave both have F5. They are the one pair that shares a key by
    // default, and the swap tests below turn on it.
    const std::pair<Action, ui::keymap::KeyCode> want[] = {
        {Action::Wait1, '1'},        {Action::Wait4, '4'},
        {Action::EndlessWait, F(4)}, {Action::EndEndlessWait, F(5)},
        {Action::Minimap, 'M'},      {Action::Journal, 'J'},
        {Action::SpellBook, 'B'},    {Action::HeroArmy, 'A'},
        {Action::CentreHero, 65289}, {Action::Debug, F(3)},
        {Action::Console, 96},       {Action::Help, F(1)},
        {Action::Language, F(2)},    {Action::QuickSave, F(5)},
        {Action::QuickLoad, F(9)},   {Action::LatestAutosave, F(10)},
        {Action::Music, 'N'},        {Action::Photo, 'P'},
    };
    // Makes an action added without a row here fail the test.
    ASSERT_EQ(std::size(want), ui::keymap::ACTION_COUNT);
    for (const auto& [action, code] : want) {
        SCOPED_TRACE(std::string(record::to_string(action)));
        EXPECT_EQ(ui::keymap::default_key(action), code);
        EXPECT_EQ(key(action), code);
    }
    // The table holds an entry for each action even at the defaults, while stored() lists just the
    // changes and so is empty.
    EXPECT_EQ(ui::keymap::BINDINGS.slot().borrow()->size(), ui::keymap::ACTION_COUNT);
    EXPECT_TRUE(ui::keymap::stored().empty());
}

TEST_F(Keymap, KeyNames) {
    std::set<std::string_view> names;
    std::set<ui::keymap::KeyCode> codes;
    for (const auto& k : ui::keymap::KEY_NAMES) {
        names.insert(k.name);
        codes.insert(k.code);
    }
    EXPECT_EQ(names.size(), 61u);
    EXPECT_EQ(codes.size(), 61u);
    const std::pair<const char*, ui::keymap::KeyCode> some[] = {
        {"A", 65},
        {"Z", 90},
        {"0", 48},
        {"9", 57},
        {"F1", 65470},
        {"F9", 65478},
        {"F12", 65481},
        {"Tab", 65289},
        {"Space", 32},
        {"GraveAccent", 96},
        {"Minus", 45},
        {"Equal", 61},
        {"Comma", 44},
        {"Period", 46},
        {"Slash", 47},
        {"Semicolon", 59},
        {"Apostrophe", 39},
        {"LeftBracket", 91},
        {"RightBracket", 93},
        {"Backslash", 92},
    };
    for (const auto& [name, code] : some) EXPECT_EQ(ui::keymap::key_code(name), code) << name;
    // Names match by case, so "a" and "space" are refused, and so are the empty name and keys
    // outside the table such as Enter.
    for (const char* name : {"F13", "a", "Enter", "space", ""}) {
        EXPECT_FALSE(ui::keymap::key_code(name)) << name;
    }
}

TEST_F(Keymap, LoadingStoredPairs) {
    struct Case {
        const char* name;
        Pairs pairs;
        std::vector<std::pair<Action, ui::keymap::KeyCode>> changed;
    };
    // Loading writes the pairs one after another and never swaps: Minimap on J leaves Journal on J
    // as well. A pair with an unknown action or key is passed over without stopping the rest, so
    // QuickSave gets F6, two bad pairs are skipped, and the last pair moves it to F8.
    const Case cases[] = {
        {"empty list keeps the defaults", {}, {}},
        {"QuickSave on F9", {{"QuickSave", "F9"}}, {{Action::QuickSave, 65478}}},
        {"names match exactly",
         {{"quicksave", "F9"}, {"QuickSave", "F13"}, {"QuickSave", "f9"}},
         {}},
        {"later pairs win", {{"Journal", "J"}, {"Journal", "K"}}, {{Action::Journal, 'K'}}},
        {"two actions share Space",
         {{"Music", "Space"}, {"Photo", "Space"}},
         {{Action::Music, 32}, {Action::Photo, 32}}},
        {"no swap while loading", {{"Minimap", "J"}}, {{Action::Minimap, 'J'}}},
        {"bad pairs skipped, the rest applied",
         {{"QuickSave", "F6"}, {"Nothing", "F7"}, {"Music", "F13"}, {"QuickSave", "F8"}},
         {{Action::QuickSave, F(8)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::keymap::reset();
        ui::keymap::load(c.pairs);
        for (std::size_t i = 0; i < ui::keymap::ACTION_COUNT; ++i) {
            const auto a = static_cast<Action>(i);
            ui::keymap::KeyCode want = ui::keymap::default_key(a);
            for (const auto& [action, code] : c.changed) {
                if (action == a) want = code;
            }
            EXPECT_EQ(key(a), want) << record::to_string(a);
        }
    }
}

TEST_F(Keymap, ResetDropsEveryBinding) {
    ui::keymap::load({{"Help", "H"}, {"Wait1", "0"}});
    // Removed, not changed, so the lookup has to fall back to the default. The reset below must
    // also bring the entry back, which the size check at the end shows.
    ui::keymap::BINDINGS.slot().borrow_mut()->erase(Action::Photo);
    EXPECT_EQ(key(Action::Photo), static_cast<ui::keymap::KeyCode>('P'))
        << "a missing entry gives the default";
    ui::keymap::reset();
    EXPECT_EQ(key(Action::Help), F(1));
    EXPECT_EQ(key(Action::Wait1), static_cast<ui::keymap::KeyCode>('1'));
    EXPECT_EQ(ui::keymap::BINDINGS.slot().borrow()->size(), ui::keymap::ACTION_COUNT);
}

TEST_F(Keymap, ResetLeavesListeningAlone) {
    ui::keymap::LISTENING.slot() = Action::Journal;
    ui::keymap::reset();
    EXPECT_EQ(ui::keymap::LISTENING.slot(), Action::Journal);
    // The fixture resets only the bindings, so the test has to empty this slot itself.
    ui::keymap::LISTENING.slot().reset();
}

TEST_F(Keymap, Display) {
    // The shown text and the name differ: 96 is shown as ~ but named GraveAccent, and a code
    // without a name is shown as ? while its name is empty. Lower-case 'a' has no name, because
    // letters are listed under their upper-case codes.
    const std::pair<ui::keymap::KeyCode, const char*> cases[] = {
        {96, "~"},      {32, "Space"}, {0xff0d, "?"}, {65289, "Tab"},
        {F(12), "F12"}, {'Q', "Q"},    {0, "?"},      {'a', "?"},
    };
    for (const auto& [code, want] : cases) EXPECT_EQ(ui::keymap::display(code), want) << code;
    EXPECT_EQ(ui::keymap::key_name(96), "GraveAccent");
    EXPECT_EQ(ui::keymap::key_name(0xff0d), "");
}

// The action takes the new key, and the first other action holding it takes the action's old key.
// EndEndlessWait and QuickSave move together while they share a key: pushed off it, both take the
// old key of the newcomer, and when one of them moves to a key in use, the other goes along. A
// move to a key nobody holds takes just the one assigned.
TEST_F(Keymap, AssignSwapsWithTheFirstHolder) {
    struct Case {
        const char* name;
        std::vector<std::pair<Action, ui::keymap::KeyCode>> before;  // loaded first
        Action action;
        ui::keymap::KeyCode key;
        std::vector<std::pair<Action, ui::keymap::KeyCode>> changed;  // against the defaults
    };
    // Take QuickSave to N: Music holds N and gets the old key F5. If EndEndlessWait stayed on F5
    // it would now share it with Music, so it goes to N as well.
    const Case cases[] = {
        {"Minimap to J swaps with Journal",
         {},
         Action::Minimap,
         'J',
         {{Action::Minimap, 'J'}, {Action::Journal, 'M'}}},
        {"Music to F5: the pair sharing F5 takes N together",
         {},
         Action::Music,
         F(5),
         {{Action::Music, F(5)}, {Action::EndEndlessWait, 'N'}, {Action::QuickSave, 'N'}}},
        {"Music to F5 with QuickSave on F6: EndEndlessWait alone takes N",
         {{Action::QuickSave, F(6)}},
         Action::Music,
         F(5),
         {{Action::Music, F(5)}, {Action::EndEndlessWait, 'N'}, {Action::QuickSave, F(6)}}},
        {"QuickSave to F5 leaves its partner", {}, Action::QuickSave, F(5), {}},
        {"EndEndlessWait to F5 leaves its partner", {}, Action::EndEndlessWait, F(5), {}},
        {"the key it has", {}, Action::Journal, 'J', {}},
        {"EndEndlessWait to F4: EndlessWait takes F5 alone, QuickSave goes along",
         {},
         Action::EndEndlessWait,
         F(4),
         {{Action::EndEndlessWait, F(4)}, {Action::QuickSave, F(4)}, {Action::EndlessWait, F(5)}}},
        {"QuickSave to F6 after its partner moved there: no swap inside the pair",
         {{Action::EndEndlessWait, F(6)}},
         Action::QuickSave,
         F(6),
         {{Action::EndEndlessWait, F(6)}, {Action::QuickSave, F(6)}}},
        {"only the first of two holders changes",
         {{Action::Photo, 'J'}},
         Action::Minimap,
         'J',
         {{Action::Minimap, 'J'}, {Action::Journal, 'M'}, {Action::Photo, 'J'}}},
        {"a key nobody holds", {}, Action::Help, 'H', {{Action::Help, 'H'}}},
        {"QuickSave to N: Music takes F5 alone, EndEndlessWait goes along to N",
         {},
         Action::QuickSave,
         'N',
         {{Action::QuickSave, 'N'}, {Action::EndEndlessWait, 'N'}, {Action::Music, F(5)}}},
        {"EndEndlessWait to N likewise",
         {},
         Action::EndEndlessWait,
         'N',
         {{Action::QuickSave, 'N'}, {Action::EndEndlessWait, 'N'}, {Action::Music, F(5)}}},
        {"QuickSave to a key nobody holds parts the pair",
         {},
         Action::QuickSave,
         'H',
         {{Action::QuickSave, 'H'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::keymap::reset();
        {
            // The mutable borrow ends with this block. key() below borrows the same cell and would
            // panic if the borrow were still held.
            const auto map = ui::keymap::BINDINGS.slot().borrow_mut();
            // Written straight into the map, with no swap, so a case can start with two holders of
            // one key, such as Journal and Photo on J.
            for (const auto& [a, k] : c.before) (*map)[a] = k;
            ui::keymap::assign(*map, c.action, c.key);
        }
        for (const Action a : ui::keymap::all_actions()) {
            ui::keymap::KeyCode want = ui::keymap::default_key(a);
            for (const auto& [action, code] : c.changed) {
                if (action == a) want = code;
            }
            EXPECT_EQ(key(a), want) << record::to_string(a);
        }
    }
}

// The orders of four rebindings (by their steps' numbers) that once left two
// actions on one key: after each step every key has one action, but for the
// pair sharing one.
TEST_F(Keymap, NoOrderOfRebindingsLeavesTwoActionsOnOneKey) {
    using Bound = std::vector<std::pair<Action, ui::keymap::KeyCode>>;
    // Each digit of an order is an index into this table. "0312" puts Console on F5, which sends
    // the pair to the grave accent. QuickSave to F5 then brings the pair back and returns Console
    // to its own key, so step 1 changes nothing. Music to F5 finally sends the pair to N.
    const std::pair<Action, ui::keymap::KeyCode> steps[] = {
        {Action::Console, F(5)},
        {Action::Console, '`'},
        {Action::Music, F(5)},
        {Action::QuickSave, F(5)},
    };
    // End states that several orders share, as differences from the defaults. An empty list means
    // that the swaps cancel out and the defaults are back.
    const Bound music_on_f5 = {
        {Action::EndEndlessWait, 'N'}, {Action::QuickSave, 'N'}, {Action::Music, F(5)}};
    const Bound console_on_n = {{Action::Console, 'N'}, {Action::Music, '`'}};
    const Bound pair_on_grave = {
        {Action::EndEndlessWait, '`'}, {Action::QuickSave, '`'}, {Action::Console, F(5)}};
    const std::pair<const char*, Bound> cases[] = {
        {"0123", {}},
        {"0213", {}},
        {"0231", {}},
        {"0312", music_on_f5},
        {"0321", music_on_f5},
        {"1023", console_on_n},
        {"1032", music_on_f5},
        {"1203", console_on_n},
        {"1230", pair_on_grave},
        {"2013", {}},
        {"2031", {}},
        {"2103", console_on_n},
        {"2130", pair_on_grave},
        {"2301", {}},
        {"2310", pair_on_grave},
    };
    for (const auto& [order, changed] : cases) {
        SCOPED_TRACE(order);
        ui::keymap::reset();
        for (const char* step = order; *step; ++step) {
            const auto& [action, code] = steps[*step - '0'];
            {
                const auto map = ui::keymap::BINDINGS.slot().borrow_mut();
                ui::keymap::assign(*map, action, code);
            }
            for (const Action a : ui::keymap::all_actions()) {
                for (const Action b : ui::keymap::all_actions()) {
                    // Looks at each two actions once, the smaller first. The check below names the
                    // pair in that order too, so it relies on EndEndlessWait coming before
                    // QuickSave in the enum.
                    if (a >= b || key(a) != key(b)) continue;
                    EXPECT_TRUE(a == Action::EndEndlessWait && b == Action::QuickSave)
                        << "after step " << *step << ": " << record::to_string(a) << " and "
                        << record::to_string(b) << " on " << ui::keymap::display(key(a));
                }
            }
        }
        for (const Action a : ui::keymap::all_actions()) {
            ui::keymap::KeyCode want = ui::keymap::default_key(a);
            for (const auto& [action, code] : changed)
                if (action == a) want = code;
            EXPECT_EQ(key(a), want) << record::to_string(a);
        }
    }
}

TEST_F(Keymap, AssignOnAMissingEntryUsesTheDefaultAsTheOldKey) {
    {
        const auto map = ui::keymap::BINDINGS.slot().borrow_mut();
        // Minimap now has no key on record to give in exchange, so Journal must get Minimap's
        // default, M.
        map->erase(Action::Minimap);
        ui::keymap::assign(*map, Action::Minimap, 'J');
    }
    EXPECT_EQ(key(Action::Journal), static_cast<ui::keymap::KeyCode>('M'));
}

TEST_F(Keymap, StoredListsChangedActionsInActionOrder) {
    {
        const auto map = ui::keymap::BINDINGS.slot().borrow_mut();
        // Photo is assigned first and Wait1 last, yet the list below starts with Wait1. F6 is
        // free, so QuickSave moves alone and EndEndlessWait, still on its default, is not listed.
        ui::keymap::assign(*map, Action::Photo, 'Z');
        ui::keymap::assign(*map, Action::QuickSave, F(6));
        ui::keymap::assign(*map, Action::Console, 96);  // its default
        ui::keymap::assign(*map, Action::Wait1, 'G');
    }
    const Pairs want = {{"Wait1", "G"}, {"QuickSave", "F6"}, {"Photo", "Z"}};
    EXPECT_EQ(ui::keymap::stored(), want);
    // Back to the defaults first, so that the second stored() can owe its result to load() alone.
    ui::keymap::reset();
    ui::keymap::load(want);
    EXPECT_EQ(ui::keymap::stored(), want) << "the stored form loads back";
}

TEST_F(Keymap, NestedMutableBorrowPanics) {
    // The panics below are expected, so a hook that does nothing takes over meanwhile. The one it
    // replaced is kept and set again at the end, since the hook would otherwise stay in place
    // after the test.
    const auto quiet = base::set_panic_hook([](const base::PanicInfo&) {});
    auto& cell = ui::keymap::BINDINGS.slot();
    {
        const auto outer = cell.borrow_mut();
        EXPECT_THROW(cell.borrow_mut(), base::Panic);
        EXPECT_THROW(cell.borrow(), base::Panic);
        // key() and reset() borrow the cell themselves, so neither may be called while the map is
        // held for assign().
        EXPECT_THROW(ui::keymap::key(Action::Help), base::Panic) << "a lookup inside assign";
        EXPECT_THROW(ui::keymap::reset(), base::Panic);
    }
    {
        const auto a = cell.borrow();
        const auto b = cell.borrow();
        EXPECT_EQ(key(Action::Help), F(1)) << "shared borrows nest";
        // Shared borrows exclude a mutable one just as a mutable one excludes them.
        EXPECT_THROW(cell.borrow_mut(), base::Panic);
    }
    // The refused borrows must leave no trace: once both blocks have ended, the cell counts as
    // free again.
    EXPECT_FALSE(cell.borrowed());
    base::set_panic_hook(quiet);
}

}  // namespace
