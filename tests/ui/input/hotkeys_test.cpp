// The key help's rows and tiles for each place, filled with the player's
// bindings, and the rules that let a global hotkey or a tile act.
#include "ui/input/hotkeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/core/bench_phase.h"

namespace {

using ui::hotkeys::HelpPlace;
using ui::hotkeys::HotkeyContext;
using ui::hotkeys::HotkeyKind;
using ui::hotkeys::Tile;
using ui::keymap::Action;

// Follows the key help from its rows to the tiles made of them, and on to whether a tile or global
// hotkey may act. Rows hold key texts with placeholders such as {Help}; fill_keys() puts the bound
// keys in, row_tiles() turns one row into tiles, and tiles() and text_rows() share out a place's
// rows between them. The results depend on the global bindings, so bind() has to run before the
// call it should affect. Tiles carry numeric key codes, and the helper here gives those of the
// function keys: f_key(5) is 65469 + 5 = 65474.
constexpr std::uint16_t f_key(int n) {
    return static_cast<std::uint16_t>(65469 + n);
}

// The bindings and the bench phase are global and outlive a test, so both are put back at the end,
// even when an ASSERT leaves a test early. The constructor resets the bindings as well, so a test
// doesn't depend on what ran before it.
class Hotkeys : public testing::Test {
  protected:
    Hotkeys() { ui::keymap::reset(); }
    ~Hotkeys() override {
        ui::keymap::reset();
        ui::bench::PHASE.slot() = ui::bench::Phase::Idle;
    }
    // The borrow of the bindings ends when this returns, before a test asks for rows or tiles that
    // read them.
    static void bind(Action a, ui::keymap::KeyCode k) {
        const auto map = ui::keymap::BINDINGS.slot().borrow_mut();
        ui::keymap::assign(*map, a, k);
    }
};

// Keeps the order and any duplicates, so that callers can count how often a key is shown.
std::vector<std::uint16_t> keys_of(const std::vector<Tile>& tiles) {
    std::vector<std::uint16_t> out;
    for (const Tile& t : tiles) out.push_back(t.key);
    return out;
}

// The pointer leads into the vector passed in, so it is good only until that vector is reassigned
// or destroyed. It is null when no tile has the key; when several do, the first is returned.
const Tile* tile_with(const std::vector<Tile>& tiles, std::uint16_t key) {
    for (const Tile& t : tiles)
        if (t.key == key) return &t;
    return nullptr;
}

// Compares the text as the row is written, before the keys are filled in: look for "{Photo}", not
// for the key it is bound to.
bool has_text_row(HelpPlace place, std::string_view key_text) {
    for (const auto& r : ui::hotkeys::text_rows(place))
        if (r.key_text == key_text) return true;
    return false;
}

TEST_F(Hotkeys, RowsOfEachPlaceEndWithTheEightCommonOnes) {
    // The number is how many rows belong to the place itself. The 8 common rows follow them, so
    // the world map has 23 + 8 = 31 and the map editor only the 8.
    const std::pair<HelpPlace, std::size_t> own[] = {
        {HelpPlace::Title, 4},     {HelpPlace::HeroChoice, 4},   {HelpPlace::WorldMap, 23},
        {HelpPlace::Building, 4},  {HelpPlace::HeroArmy, 4},     {HelpPlace::Battle, 12},
        {HelpPlace::Hero, 6},      {HelpPlace::SpellBook, 4},    {HelpPlace::GameMenu, 2},
        {HelpPlace::Save, 4},      {HelpPlace::Load, 3},         {HelpPlace::GameEnd, 3},
        {HelpPlace::MapEditor, 0}, {HelpPlace::CustomBattle, 6}, {HelpPlace::Watch, 3},
    };
    for (const auto& [place, n] : own) {
        const auto rows = ui::hotkeys::all_rows(place);
        // This has to stop the test, since rows[n] and rows.back() below need the rows to be
        // there.
        ASSERT_EQ(rows.size(), n + 8) << static_cast<int>(place);
        for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].own, i < n);
        EXPECT_EQ(rows[n].key_text, "{Help}");
        EXPECT_EQ(rows.back().what, "\"No\" in a question");
    }
    // Twelve is the title screen's 4 rows and the 8 common ones.
    EXPECT_EQ(ui::hotkeys::all_rows(static_cast<HelpPlace>(200)).size(), 12u)
        << "a value outside the places is the title screen";
    EXPECT_EQ(ui::hotkeys::place_name(static_cast<HelpPlace>(15)), "Title screen");
    EXPECT_EQ(ui::hotkeys::place_name(HelpPlace::Watch), "Watching a record");
}

TEST_F(Hotkeys, FillKeysUsesTheBoundKeys) {
    EXPECT_EQ(ui::hotkeys::fill_keys("{EndlessWait} / {EndEndlessWait}"), "F4 / F5");
    EXPECT_EQ(ui::hotkeys::fill_keys("{Console}, {Console}"), "~, ~");
    // A name that is no action stays as written, braces included, while the rest of the text is
    // still filled.
    EXPECT_EQ(ui::hotkeys::fill_keys("{Nothing} and {Help}"), "{Nothing} and F1");
    // Names are matched with their case, and a brace that is not closed is plain text.
    EXPECT_EQ(ui::hotkeys::fill_keys("{help} {"), "{help} {");
    // The bindings are read at each call, so a new key shows at once.
    bind(Action::Help, 'H');
    EXPECT_EQ(ui::hotkeys::fill_keys("{Help}"), "H");
}

TEST_F(Hotkeys, TilesOfOneRow) {
    struct Case {
        const char* keys;
        const char* what;
        bool own;
        std::vector<std::pair<std::string, std::string>> want;  // label, description
    };
    // A fixed key such as Space gets a tile only in a place's own rows, while a bound action such
    // as {QuickSave} gets one in the common rows too. Mouse words, key combinations, a lower-case
    // q and a key followed by more words give none. "save / load" is split between two keys, but
    // "close" has one part and goes to both A and Esc. {EndlessWait} and {Help} make no tile
    // although they have keys.
    const Case cases[] = {
        {"Right click / Space", "stop", true, {{"Space", "stop"}}},
        {"Y / Enter", "yes", false, {}},
        {"Y / Enter", "yes", true, {{"Enter", "yes"}}},
        {"Ctrl+A / C / X / V", "select", true, {}},
        {"Q", "finish", true, {{"Q", "finish"}}},
        {"q", "finish", true, {}},
        {"Q while watching", "skip", true, {}},
        {"Space", "pause", false, {}},
        {"{HeroArmy} / Esc", "close", true, {{"A", "close"}, {"Esc", "close"}}},
        {"{QuickSave} / {QuickLoad}", "save / load", false, {{"F5", "save"}, {"F9", "load"}}},
        {"{EndlessWait}", "wait", true, {}},
        {"{Help}", "this list", false, {}},
        {"{Nothing}", "x", true, {}},
        {"{Console}", "cheats", true, {{"~", "cheats"}}},
        {"Left / Right", "tab", true, {}},
        {"0", "zoom", true, {{"0", "zoom"}}},
        {"Backspace", "delete", true, {{"Backspace", "delete"}}},
        {"Alt+Enter", "screen", false, {}},
        {"Type, Ctrl+F", "filter", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto got = ui::hotkeys::row_tiles(c.keys, c.what, c.own);
        // Stops at a wrong count, as the loop below reads got and c.want with the same index.
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].label, c.want[i].first);
            EXPECT_EQ(got[i].what, c.want[i].second);
        }
    }
    const auto esc = ui::hotkeys::row_tiles("Esc", "back", true);
    ASSERT_EQ(esc.size(), 1u);
    EXPECT_EQ(esc[0].key, ui::hotkeys::ESCAPE_KEY);
    // A fixed key has a code but no action; the quick-save tile below has both, its code coming
    // from the current binding.
    EXPECT_FALSE(esc[0].action);
    const auto save = ui::hotkeys::row_tiles("{QuickSave}", "quick save", true);
    ASSERT_EQ(save.size(), 1u);
    EXPECT_EQ(save[0].key, f_key(5));
    EXPECT_EQ(save[0].action, Action::QuickSave);
}

TEST_F(Hotkeys, WorldMapSharesF5UntilStopWaitingHasItsOwnKey) {
    auto tiles = ui::hotkeys::tiles(HelpPlace::WorldMap);
    const auto shown = keys_of(tiles);
    // By default F5 is both the quick-save key and the one that ends the endless wait. A key gets
    // one tile, and quick save keeps it.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), f_key(5)), 1);
    const Tile* f5 = tile_with(tiles, f_key(5));
    ASSERT_TRUE(f5);
    EXPECT_EQ(f5->action, Action::QuickSave);
    EXPECT_EQ(f5->what, "quick save");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), f_key(9)), 1)
        << "the common quick-load row adds no second F9 tile";
    EXPECT_TRUE(has_text_row(HelpPlace::WorldMap, "{EndlessWait} / {EndEndlessWait}"));
    EXPECT_FALSE(has_text_row(HelpPlace::WorldMap, "{QuickLoad}"))
        << "a row whose tile was dropped as a duplicate is no text row";
    EXPECT_TRUE(has_text_row(HelpPlace::WorldMap, "Click"));
    // Space has a tile, so the row is no longer listed under its full text.
    EXPECT_FALSE(has_text_row(HelpPlace::WorldMap, "Right click / Space"));

    bind(Action::EndEndlessWait, f_key(6));
    // The new binding shows only in a freshly built list. The assignment also ends the use of f5,
    // which pointed into the old one.
    tiles = ui::hotkeys::tiles(HelpPlace::WorldMap);
    const Tile* f6 = tile_with(tiles, f_key(6));
    ASSERT_TRUE(f6);
    EXPECT_EQ(f6->what, "stop waiting");
    EXPECT_EQ(f6->action, Action::EndEndlessWait);
    EXPECT_FALSE(has_text_row(HelpPlace::WorldMap, "{EndlessWait} / {EndEndlessWait}"));
    EXPECT_TRUE(has_text_row(HelpPlace::WorldMap, "{EndlessWait}"))
        << "the action with no tile of its own stays a text row";
    const auto keys = keys_of(tiles);
    // A set drops repeats, so the sizes agree only when no key occurs twice.
    EXPECT_EQ(std::set<std::uint16_t>(keys.begin(), keys.end()).size(), keys.size())
        << "one tile a key";
}

// A fixed key of the world map that an action is bound to is that action's
// tile, and its word leaves the rows; in a battle the battle's keys stay its
// own and an action bound to one of them is not listed.
TEST_F(Hotkeys, FixedKeysGiveWayToBoundActionsOnTheMapAndNotInABattle) {
    // rows are texts that must still be listed after the binding, not_rows those that must be
    // gone. In tile, none means that the key has a tile without an action, not that the tile is
    // missing.
    struct Case {
        const char* name;
        HelpPlace place;
        Action action;
        ui::keymap::KeyCode key;
        std::optional<Action> tile;  // the key's tile, none for a plain key's
        std::vector<std::string_view> rows, not_rows;
    };
    // Only the word of the key taken leaves a row. From "Wheel, + / -", binding - leaves "Wheel,
    // +", and binding = leaves "Wheel, -", because the = key stands behind the + in the text.
    const Case cases[] = {
        {"photo mode on Space",
         HelpPlace::WorldMap,
         Action::Photo,
         ' ',
         Action::Photo,
         {"Right click"},
         {"Right click / Space", "{Photo}"}},
        {"wait 1 hour on 0", HelpPlace::WorldMap, Action::Wait1, '0', Action::Wait1, {}, {"0"}},
        {"the spell book on -",
         HelpPlace::WorldMap,
         Action::SpellBook,
         '-',
         Action::SpellBook,
         {"Wheel, +"},
         {"Wheel, + / -"}},
        {"the minimap on =",
         HelpPlace::WorldMap,
         Action::Minimap,
         '=',
         Action::Minimap,
         {"Wheel, -"},
         {"Wheel, + / -", "Wheel, +"}},
        {"the language on Q in a battle",
         HelpPlace::Battle,
         Action::Language,
         'Q',
         std::nullopt,
         {},
         {"{Language}"}},
        {"the console on Space in a battle",
         HelpPlace::Battle,
         Action::Console,
         ' ',
         std::nullopt,
         {},
         {"{Console}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the default bindings, or the keys taken by earlier cases would
        // change its rows as well.
        ui::keymap::reset();
        bind(c.action, c.key);
        const auto tiles = ui::hotkeys::tiles(c.place);
        // For a printable key the tile's code is the character's own, 32 for Space and 81 for Q,
        // so the bound key can be looked up directly.
        const Tile* t = tile_with(tiles, static_cast<std::uint16_t>(c.key));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->action, c.tile);
        if (!c.tile) {
            // The action must not turn up on some other tile either: in a battle it drops out of
            // the list rather than moving to another key.
            for (const Tile& other : tiles) EXPECT_NE(other.action, c.action) << other.label;
        }
        for (const std::string_view r : c.rows) EXPECT_TRUE(has_text_row(c.place, r)) << r;
        for (const std::string_view r : c.not_rows) EXPECT_FALSE(has_text_row(c.place, r)) << r;
    }
}

TEST_F(Hotkeys, MapEditorHasOnlyTheCommonTiles) {
    EXPECT_EQ(ui::hotkeys::all_rows(HelpPlace::MapEditor).size(), 8u);
    const auto tiles = ui::hotkeys::tiles(HelpPlace::MapEditor);
    ASSERT_EQ(tiles.size(), 4u);
    // Four of the eight common rows become tiles, in this order; the order of the rows decides it.
    const Action want[] = {Action::Language, Action::QuickLoad, Action::LatestAutosave,
                           Action::Music};
    HotkeyContext free;
    // A game is loaded here, so a refusal of quick load or the latest autosave comes from the
    // place and not from a missing game.
    free.game_loaded = true;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tiles[i].action, want[i]);
        const bool can = want[i] == Action::Language || want[i] == Action::Music;
        EXPECT_EQ(ui::hotkeys::tile_enabled(HelpPlace::MapEditor, tiles[i], free), can)
            << record::to_string(want[i]);
    }
}

TEST_F(Hotkeys, WhenAGlobalHotkeyMayAct) {
    HotkeyContext game;
    game.game_loaded = true;
    const HotkeyKind all[] = {HotkeyKind::Help, HotkeyKind::QuickSave, HotkeyKind::QuickLoad,
                              HotkeyKind::LatestAutosave, HotkeyKind::Language};
    // Each flag is set on its own copy of a context that allows everything, which shows that
    // either one is enough to refuse a hotkey.
    for (const HotkeyKind k : all) {
        EXPECT_TRUE(ui::hotkeys::allowed(HelpPlace::WorldMap, k, game));
        HotkeyContext taken = game;
        taken.input_taken = true;
        EXPECT_FALSE(ui::hotkeys::allowed(HelpPlace::WorldMap, k, taken));
        HotkeyContext window = game;
        window.window_up = true;
        EXPECT_FALSE(ui::hotkeys::allowed(HelpPlace::WorldMap, k, window));
        // In the map editor the language is the one kind let through; even the help key is
        // refused.
        EXPECT_EQ(ui::hotkeys::allowed(HelpPlace::MapEditor, k, game), k == HotkeyKind::Language);
    }
    ui::bench::PHASE.slot() = ui::bench::Phase::Running;
    // A running bench refuses every kind, whatever the place or the context.
    for (const HotkeyKind k : all) EXPECT_FALSE(ui::hotkeys::allowed(HelpPlace::Title, k, game));
    // Back to Idle now, not just in the destructor: the checks below expect some hotkeys to be
    // allowed.
    ui::bench::PHASE.slot() = ui::bench::Phase::Idle;

    // Quick save: a game, no foe, no endless wait, one of six places.
    const HelpPlace saving[] = {HelpPlace::WorldMap, HelpPlace::Building,  HelpPlace::HeroArmy,
                                HelpPlace::Hero,     HelpPlace::SpellBook, HelpPlace::GameMenu};
    // at() throws if the row gave no tile, where an index of 0 would read past the end of an empty
    // vector.
    const Tile save = ui::hotkeys::row_tiles("{QuickSave}", "quick save", true).at(0);
    // The numbers 0 to 14 run through the places, including those where saving is refused, so a
    // place wrongly added to the rule fails here.
    for (std::uint8_t p = 0; p < 15; ++p) {
        const auto place = static_cast<HelpPlace>(p);
        const bool can = std::find(std::begin(saving), std::end(saving), place) != std::end(saving);
        EXPECT_EQ(ui::hotkeys::allowed(place, HotkeyKind::QuickSave, game), can) << int(p);
        // The tile has to agree with the hotkey in each place; otherwise the help would offer a
        // save that the key refuses, or the other way round.
        EXPECT_EQ(ui::hotkeys::tile_enabled(place, save, game), can) << int(p);
        HotkeyContext waiting = game;
        waiting.endless_wait = true;
        HotkeyContext foe = game;
        foe.foe_met = true;
        // The endless wait and a foe met refuse the save by themselves, even in the six places
        // that otherwise allow it.
        EXPECT_FALSE(ui::hotkeys::tile_enabled(place, save, waiting)) << int(p);
        EXPECT_FALSE(ui::hotkeys::tile_enabled(place, save, foe)) << int(p);
    }
    EXPECT_FALSE(ui::hotkeys::allowed(HelpPlace::WorldMap, HotkeyKind::QuickSave, {}))
        << "no game loaded";

    // Plain keys and the other actions' tiles are always enabled.
    HotkeyContext busy;
    busy.input_taken = busy.window_up = true;
    for (const Tile& t : ui::hotkeys::tiles(HelpPlace::WorldMap)) {
        // Five actions are subject to the context. Music is among them, although its tile stays
        // enabled in the map editor when nothing else is up.
        const bool gated = t.action == Action::QuickSave || t.action == Action::QuickLoad ||
                           t.action == Action::LatestAutosave || t.action == Action::Language ||
                           t.action == Action::Music;
        EXPECT_EQ(ui::hotkeys::tile_enabled(HelpPlace::WorldMap, t, busy), !gated) << t.label;
    }
}

// split_tiles() divides the list without changing the order in either part. on_screen gets the
// tiles whose action the place already offers as a button of its own, and main gets the remaining
// ones.
TEST_F(Hotkeys, TouchSplitPutsTheScreensOwnButtonsAside) {
    const auto map =
        ui::hotkeys::split_tiles(HelpPlace::WorldMap, ui::hotkeys::tiles(HelpPlace::WorldMap));
    std::vector<std::string> aside;
    for (const Tile& t : map.on_screen) aside.push_back(t.label);
    EXPECT_EQ(aside, (std::vector<std::string>{"1", "4", "M", "Tab", "J", "B", "A", "Esc"}));
    // A tile set aside must leave the main part, or Esc would be shown twice.
    for (const Tile& t : map.main) EXPECT_NE(t.label, "Esc");

    const auto battle =
        ui::hotkeys::split_tiles(HelpPlace::Battle, ui::hotkeys::tiles(HelpPlace::Battle));
    aside.clear();
    for (const Tile& t : battle.on_screen) aside.push_back(t.label);
    EXPECT_EQ(aside, (std::vector<std::string>{"Space", "Q", "W", "Esc"}));
    std::vector<std::string> main;
    for (const Tile& t : battle.main) main.push_back(t.label);
    // The battle's own tiles come first and the four common ones last, the order in which the rows
    // are listed.
    EXPECT_EQ(main, (std::vector<std::string>{"Enter", "S", "~", "F2", "F9", "F10", "N"}));

    const auto title =
        ui::hotkeys::split_tiles(HelpPlace::Title, ui::hotkeys::tiles(HelpPlace::Title));
    EXPECT_TRUE(title.on_screen.empty());
    // With nothing set aside, main has to be as long as the full list, so no tile is lost in the
    // split.
    EXPECT_EQ(title.main.size(), ui::hotkeys::tiles(HelpPlace::Title).size());
}

}  // namespace
