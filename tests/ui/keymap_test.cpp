/*
 * Checks the default keys, the key name table, the loading of stored name pairs and the reset of
 * bindings. The bindings live in one shared slot that outlasts a test, so the fixture resets it
 * before and after each one. Loading writes over whatever is bound at the time, which is why the
 * loading cases also reset between themselves. Lookups go through `key`, which falls back to the
 * default when an action has no entry.
 */
#include "ui/keymap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using ui::keymap::Action;
using ui::keymap::key;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// F(1) is 65469 + 1 = 65470 and F(12) is 65481, the same codes the name table gives for "F1" and
// "F12".
constexpr ui::keymap::KeyCode F(int n) {
    return static_cast<ui::keymap::KeyCode>(65469 + n);
}

class Keymap : public testing::Test {
  protected:
    Keymap() { ui::keymap::reset(); }
    ~Keymap() override { ui::keymap::reset(); }
};

TEST_F(Keymap, DefaultKeys) {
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
    // A new action without a row here fails on the count. Keys need not be unique: F(5) is the
    // default of both EndEndlessWait and QuickSave.
    ASSERT_EQ(std::size(want), ui::keymap::ACTION_COUNT);
    for (const auto& [action, code] : want) {
        SCOPED_TRACE(std::string(record::to_string(action)));
        EXPECT_EQ(ui::keymap::default_key(action), code);
        EXPECT_EQ(key(action), code);
    }
    EXPECT_EQ(ui::keymap::BINDINGS.slot().size(), ui::keymap::ACTION_COUNT);
}

TEST_F(Keymap, KeyNames) {
    std::set<std::string_view> names;
    std::set<ui::keymap::KeyCode> codes;
    for (const auto& k : ui::keymap::KEY_NAMES) {
        names.insert(k.name);
        codes.insert(k.code);
    }
    // Sets drop repeats, so two names for one code would leave the code count below the name
    // count.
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
    // A name outside the table gives an empty result. Matching is exact, so "a" and "space" fail
    // although "A" and "Space" are known.
    for (const char* name : {"F13", "a", "Enter", "space", ""}) {
        EXPECT_FALSE(ui::keymap::key_code(name)) << name;
    }
}

TEST_F(Keymap, LoadingStoredPairs) {
    struct Case {
        const char* name;
        Pairs pairs;
        // Only the actions expected to leave their default are listed. An empty list means that
        // every pair was ignored or changed nothing.
        std::vector<std::pair<Action, ui::keymap::KeyCode>> changed;
    };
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
        // Every action is checked, not just the changed ones, so a pair that spills onto another
        // action is caught. The cast relies on the actions being numbered from 0 without gaps. In
        // the last case QuickSave takes F6, two bad pairs are passed over, and F8 then replaces
        // F6, giving 65477.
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
    // The entry is removed from the slot directly, to reach the fallback in `key`. The reset
    // afterwards has to put the entry back as well as undo the loaded keys, hence the size check
    // at the end.
    ui::keymap::BINDINGS.slot().erase(Action::Photo);
    EXPECT_EQ(key(Action::Photo), static_cast<ui::keymap::KeyCode>('P'))
        << "a missing entry gives the default";
    ui::keymap::reset();
    EXPECT_EQ(key(Action::Help), F(1));
    EXPECT_EQ(key(Action::Wait1), static_cast<ui::keymap::KeyCode>('1'));
    EXPECT_EQ(ui::keymap::BINDINGS.slot().size(), ui::keymap::ACTION_COUNT);
}

}  // namespace
