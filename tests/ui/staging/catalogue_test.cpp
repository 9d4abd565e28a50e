// The scene catalogue and the staged game over a temporary install: the
// match order and its error texts, the class choice with its save slot, the
// game from a save, the common parameters and the finishing steps.
#include <gtest/gtest.h>

#include <algorithm>

#include "rules/game/start.h"
#include "rules/save/format.h"
#include "rules/script/run.h"
#include "ui/battle/sheet/sheet.h"
#include "ui/dialogs/help_overlay.h"
#include "ui/input/touchpad.h"
#include "ui/map/view/view_state.h"
#include "ui/menu/options/options_state.h"
#include "ui/staging/scenes.h"
#include "ui/staging/staging_fixture.h"

namespace {
namespace staging_catalogue_tests {

namespace snap = ui::snapshot;
using testing_support::EnvVar;
using ui::ScreenId;

using StagingCatalogue = staging_test::StagingApp;

TEST_F(StagingCatalogue, MatchOrderAndErrorTexts) {
    struct Case {
        std::string text;
        std::string error;
    };
    // The map is looked up before the scene name, so a text with both wrong reports the map, as
    // nosuch:Nowhere shows. Battle:Isles:0 gets past the map and fails on the scene name, which is
    // matched by case. In nosuch:: the map segment is there but empty, hence the two spaces in its
    // message. The replay and watch texts are matched without a map.
    const std::vector<Case> cases = {
        {"", "no map named"},
        {"nosuch", "no map named"},
        {"nosuch:Nowhere", "no map Nowhere in the install"},
        {"nosuch:Isles", "unknown scene nosuch"},
        {"Battle:m:0", "no map m in the install"},
        {"Battle:Isles:0", "unknown scene Battle"},
        {"nosuch::", "no map  in the install"},
        {"replay", "MORVEK_REPLAY names no action list"},
        {"watch:play", "MORVEK_WATCH names no replay file"},
    };
    // All the cases share one app. That works because a failed staging leaves no game and the main
    // menu showing, which the last two checks confirm before the next text is tried.
    for (const auto& c : cases) {
        const auto staged = snap::try_stage(*app, c.text);
        ASSERT_FALSE(staged) << c.text;
        EXPECT_EQ(staged.error(), c.error) << c.text;
        EXPECT_FALSE(app->game) << c.text;  // a failed scene's game is dropped
        EXPECT_EQ(app->screen.id(), ScreenId::MainMenu) << c.text;
    }
    // Dropped last, since the cases above need the content. With it present this same text gave
    // the unknown scene error, so the content is checked before the scene name.
    app->content.reset();
    EXPECT_EQ(snap::try_stage(*app, "nosuch:Isles").error(), "no install content");
}

TEST_F(StagingCatalogue, SegmentsKeepEmptyOnesAndFontsTakesNoMap) {
    EXPECT_EQ(snap::segments("a::b"), (std::vector<std::string_view>{"a", "", "b"}));
    EXPECT_EQ(snap::segments("fonts"), (std::vector<std::string_view>{"fonts"}));
    // Segments after the name do not stop the fonts scene from matching, and extra is not taken
    // for a map name.
    EXPECT_TRUE(snap::try_stage(*app, "fonts:extra"));
    // The fonts scene leaves the screen id at the main menu, so this flag is what shows that it
    // was staged.
    EXPECT_TRUE(ui::snapshot::FONTS_SCENE.slot());
    EXPECT_EQ(app->screen.id(), ScreenId::MainMenu);
    // Menu names are matched whole and by case.
    EXPECT_EQ(snap::try_stage(*app, "Fonts").error(), "no map named");
    // A new scene has to be entered at its place in name order.
    EXPECT_TRUE(std::is_sorted(snap::scenes().begin(), snap::scenes().end(),
                               [](const auto& a, const auto& b) { return a.name < b.name; }));
}

TEST_F(StagingCatalogue, AMapListedTwiceIsItsFirstEntry) {
    // The result is a position in app->scenarios, the same number that ClassSelect keeps as its
    // scenario: Tale is 1 here and in the classes test below.
    EXPECT_EQ(snap::index_of(app->scenarios, "Isles").value(), 0u);
    EXPECT_EQ(snap::index_of(app->scenarios, "Tale").value(), 1u);
    EXPECT_EQ(snap::index_of(app->scenarios, "isles").error(), "no map isles in the install");
}

TEST_F(StagingCatalogue, ClassesSeedsTheSlotAsksAndReadsNoCommonParameter) {
    EnvVar slot("MORVEK_SCENE_SLOT", "1");
    EnvVar ask("MORVEK_SCENE_ASK", "1");
    EnvVar max("MORVEK_SCENE_MAX", "1");
    // Set so that the check on formation_controls below means something: had the common parameters
    // been read, drag would have changed the setting from Both.
    EnvVar formation("MORVEK_SCENE_FORMATION", "drag");
    ASSERT_TRUE(snap::try_stage(*app, "classes:Tale"));
    ASSERT_EQ(app->screen.id(), ScreenId::ClassSelect);
    EXPECT_EQ(app->screen.get<ui::screens::ClassSelect>()->scenario, std::optional<std::size_t>(1));
    EXPECT_TRUE(ui::new_game::HERO_ASK.slot());
    // The seeded game goes to the map's save slot on disk and does not become the app's running
    // game.
    EXPECT_FALSE(app->game);
    EXPECT_EQ(app->settings.formation_controls, ui::unit_drag::Controls::Both);
    // The slot is written in the background, so the pending writes must be finished before the
    // folder is searched for it.
    rules::save::finish_pending_writes();
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    const auto written = rules::save::map_slot(*games, rules::save::map_slot_key_of_file("Tale"));
    ASSERT_TRUE(written) << "the map's slot holds the seeded game";
    // Without the install's tables no slot is seeded.
    app->content.reset();
    // The two errors together fix the order: a known map fails on the content, while an unknown
    // one is reported as such even when there is no content.
    EXPECT_EQ(snap::try_stage(*app, "classes:Isles").error(), "no install content");
    EXPECT_EQ(snap::try_stage(*app, "classes:Nowhere").error(), "no map Nowhere in the install");
}

TEST_F(StagingCatalogue, ClassesWithoutSlotWritesNothing) {
    ASSERT_TRUE(snap::try_stage(*app, "classes:Isles"));
    EXPECT_FALSE(ui::new_game::HERO_ASK.slot());
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    EXPECT_FALSE(rules::save::map_slot(*games, rules::save::map_slot_key_of_file("Isles")));
}

TEST_F(StagingCatalogue, SavedGameIgnoresTheMapNameAndReportsAnUnreadableSave) {
    // The 1 is an index into the scenarios, which is why the slot is then looked up under the key
    // of Tale.
    ASSERT_TRUE(snap::seed_map_slot(*app, 1));
    rules::save::finish_pending_writes();
    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    const auto slot = rules::save::map_slot(*games, rules::save::map_slot_key_of_file("Tale"));
    ASSERT_TRUE(slot);
    // Points into slot, which therefore has to stay alive and unchanged while path is used.
    const auto* path = &slot->first;
    {
        EnvVar save("MORVEK_SCENE_SAVE", path->string());
        // The save takes precedence and the map name is not even looked up, or this call would
        // fail with the no map error.
        auto loaded = snap::staged_game(*app, "no such map at all");
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_TRUE(loaded->origin) << "the seeded game of Tale";
        EXPECT_TRUE(loaded->map_bytes);
    }
    {
        EnvVar save("MORVEK_SCENE_SAVE", "");  // empty counts as unset
        // The map error proves that the empty path was not tried as a save, which would have given
        // the cannot load text instead.
        EXPECT_EQ(snap::staged_game(*app, "Nowhere").error(), "no map Nowhere in the install");
    }
    const std::string junk = (dir / "junk.mvsave").string();
    testing_support::write_file(junk, "not a save");
    EnvVar save("MORVEK_SCENE_SAVE", junk);
    const auto failed = snap::staged_game(*app, "Isles");
    ASSERT_FALSE(failed);
    // Just the start of the message is compared; what follows the colon is the reason for the
    // failed load and is not fixed here.
    EXPECT_TRUE(failed.error().starts_with("cannot load the save " + junk + ": "))
        << failed.error();
}

// The staged game of "Isles" with a squad of five (the hero and four more).
struct StagingCommon : staging_test::StagingApp {
    // The added units are copies of the first one, so all five begin alike and a difference after
    // common_parameters comes from the parameters. The move is needed because g is the wrapper
    // around the game, not the game itself.
    rules::game::Game game() {
        auto g = snap::staged_game(*app, "Isles");
        EXPECT_TRUE(g) << (g ? "" : g.error());
        for (int i = 0; i < 4; ++i) g->squad.push_back(g->squad.front());
        return std::move(*g);
    }
};

TEST_F(StagingCommon, HurtSharesFallByFifteenAndKeepOneHitPoint) {
    // Each unit's share is 15 below the one before, held within 0 to 100. For 20 that is 20, 5,
    // then -10 and lower, which become 0; for 250 even the fifth unit has 190, so all get 100. The
    // lowest 32-bit value is here because taking 15 from it would overflow a 32-bit int.
    for (const auto& [value, shares] : std::vector<std::pair<std::string, std::vector<int>>>{
             {"100", {100, 85, 70, 55, 40}},
             {" 20 ", {20, 5, 0, 0, 0}},
             {"-5", {0, 0, 0, 0, 0}},
             {"-2147483648", {0, 0, 0, 0, 0}},
             {"250", {100, 100, 100, 100, 100}}}) {
        EnvVar hurt("MORVEK_SCENE_HURT", value);
        auto g = game();
        snap::common_parameters(*app, g);
        for (std::size_t i = 0; i < g.squad.size(); ++i) {
            const auto max = g.squad[i].max_hp(*g.content);
            // The integer division rounds down, so a maximum of 30 at 85 percent gives 25. The
            // floor of 1 keeps a unit with a share of 0 alive.
            EXPECT_EQ(g.squad[i].hp, std::max(1, max * shares[i] / 100)) << value << " unit " << i;
        }
    }
    EnvVar hurt("MORVEK_SCENE_HURT", "x");
    auto g = game();
    const auto before = g.squad[1].hp;
    snap::common_parameters(*app, g);
    EXPECT_EQ(g.squad[1].hp, before);
}

TEST_F(StagingCommon, BenchedIsAnUntrimmedIndexPastTheHero) {
    // A leading plus is accepted but a leading space is not. 0 is refused because it is the hero,
    // and 5 because a squad of five ends at index 4.
    for (const auto& [value, benched] :
         std::vector<std::pair<std::string, std::optional<std::size_t>>>{
             {"0", std::nullopt}, {"+2", 2}, {" 2", std::nullopt}, {"4", 4}, {"5", std::nullopt}}) {
        EnvVar bench("MORVEK_SCENE_BENCHED", value);
        auto g = game();
        snap::common_parameters(*app, g);
        // Comparing an empty optional with an index gives false, so for a refused value this loop
        // demands that no unit is benched.
        for (std::size_t i = 0; i < g.squad.size(); ++i)
            EXPECT_EQ(g.squad[i].battle_disabled, benched == i) << value << " unit " << i;
    }
}

TEST_F(StagingCommon, SpellsTakeFourOnSquadAndTroopsAndEndlessOnlyOnTroops) {
    // The unreadable x is skipped without using up a slot, so the four slots take 3, 4, 5 and 6,
    // and the 7 and 8 are left over.
    EnvVar spells("MORVEK_SCENE_SPELLS", "3,x,4,5,6,7,8");
    EnvVar endless("MORVEK_SCENE_SPELLS_ENDLESS", "1");
    auto g = game();
    ASSERT_FALSE(g.world.armies.empty());
    const std::uint64_t t = g.clock.whole();
    snap::common_parameters(*app, g);
    const std::array<std::uint32_t, 4> ids{3, 4, 5, 6};
    for (const auto& unit : g.squad) {
        EXPECT_EQ(unit.drain, 20);
        for (std::size_t k = 0; k < 4; ++k) {
            ASSERT_TRUE(unit.spells[k]);
            // The second number is counted from the game clock, 600 minutes ahead for the first
            // slot and a day of 1440 minutes more for each further one: t + 600, t + 2040, t +
            // 3480, t + 4920. The endless variable does not change this for the squad.
            EXPECT_EQ(*unit.spells[k], (rules::units::SpellSlot{ids[k], t + 600 + 1440 * k}));
        }
    }
    // With the endless variable set, troops get one fixed number in all four slots, independent of
    // both the clock and the slot index.
    for (const auto& troop : g.world.armies.front().troops)
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(troop.spells[k], (rules::units::SpellSlot{ids[k], 1'036'800'000}));
}

TEST_F(StagingCommon, EmptySpellsStillDrainAndLeaveTheSlots) {
    EnvVar spells("MORVEK_SCENE_SPELLS", "");
    auto g = game();
    // A marker put in beforehand, so that the test can tell a slot left alone from one that was
    // cleared.
    g.squad[0].spells[2] = rules::units::SpellSlot{9, 99};
    snap::common_parameters(*app, g);
    EXPECT_EQ(g.squad[0].drain, 20);
    EXPECT_EQ(g.squad[0].spells[2], (rules::units::SpellSlot{9, 99}));
}

TEST_F(StagingCommon, PackItemsAndCells) {
    EnvVar items("MORVEK_SCENE_ITEMS", "7, 8 ,z");
    // Spaces around either number are allowed. The index 300 is brought down to the last cell,
    // 255; the entries x:5, 5 and 1:y are skipped, so cell 1 keeps the 8 that came from the item
    // list.
    EnvVar at("MORVEK_SCENE_PACK_AT", "300:5, 3 : 6 ,x:5,5,1:y");
    EnvVar held("MORVEK_SCENE_HELD", " 11 ");
    auto g = game();
    // Emptied first so that the count of four filled cells below is exact: two from the list and
    // two placed by index.
    g.pack = {};
    snap::common_parameters(*app, g);
    ASSERT_EQ(g.pack.cells.size(), 256u);
    EXPECT_EQ(g.pack.cells[0], rules::content::ItemId(7));
    EXPECT_EQ(g.pack.cells[1], rules::content::ItemId(8));
    EXPECT_EQ(g.pack.cells[3], rules::content::ItemId(6));
    EXPECT_EQ(g.pack.cells[255], rules::content::ItemId(5));
    EXPECT_EQ(std::count_if(g.pack.cells.begin(), g.pack.cells.end(),
                            [](const auto& c) { return c.has_value(); }),
              4);
    EXPECT_EQ(g.held_item, std::optional<std::uint32_t>(11));
}

TEST_F(StagingCommon, FormationWordsAreTrimmedAndCaseSensitive) {
    for (const auto& [value, want] : std::vector<std::pair<std::string, ui::unit_drag::Controls>>{
             {" drag ", ui::unit_drag::Controls::Drag},
             {"click", ui::unit_drag::Controls::Clicks},
             {"Drag", ui::unit_drag::Controls::Both}}) {
        // The setting belongs to the app and outlives each game. Without this reset the last row
        // would still see Clicks from the row before, as an unknown word leaves the setting as it
        // is.
        app->settings.formation_controls = ui::unit_drag::Controls::Both;
        EnvVar formation("MORVEK_SCENE_FORMATION", value);
        auto g = game();
        snap::common_parameters(*app, g);
        EXPECT_EQ(app->settings.formation_controls, want) << value;
    }
}

TEST_F(StagingCommon, QuietTakesTheStartOfMapWindow) {
    // This first game shows that Tale does have an event waiting; otherwise the empty result for
    // the quiet game would prove nothing.
    auto loud = snap::staged_game(*app, "Tale");
    ASSERT_TRUE(loud);
    snap::common_parameters(*app, *loud);
    EXPECT_FALSE(rules::script::drain_events(*loud).empty()) << "the map's first event waits";
    // Being set is enough here, even to an empty text, unlike MORVEK_SCENE_SAVE, where empty
    // counts as unset.
    EnvVar quiet("MORVEK_SCENE_QUIET", "");
    auto g = snap::staged_game(*app, "Tale");
    ASSERT_TRUE(g);
    snap::common_parameters(*app, *g);
    EXPECT_TRUE(rules::script::drain_events(*g).empty());
}

TEST_F(StagingCommon, PotionAndBonusItems) {
    EnvVar potion("MORVEK_SCENE_POTION", "x");
    EnvVar bonus("MORVEK_SCENE_BONUS_ITEMS", "1");
    auto g = game();
    snap::common_parameters(*app, g);
    const auto& items = g.content->items();
    // The expected potion is the first in the order of the item table, found here independently of
    // the staging.
    const auto first_potion = std::find_if(items.begin(), items.end(), [](const auto& i) {
        return i.artefact_type == ka::data::ArtefactType::Potion;
    });
    ASSERT_NE(first_potion, items.end());
    for (const auto& unit : g.squad)
        EXPECT_EQ(unit.potions.back(), rules::content::ItemId(first_potion->global_index));
    // Each worn item brings a bonus no other worn item brings.
    std::vector<ka::data::Bonus> worn;
    // Each bonus is compared with those gathered from earlier cells before it is added, so a
    // repeat fails at the second item that carries it.
    for (const auto& cell : g.squad[0].items)
        if (cell) {
            const auto& def = g.content->item(*cell);
            ASSERT_TRUE(def.bonus);
            EXPECT_EQ(std::count(worn.begin(), worn.end(), *def.bonus), 0);
            worn.push_back(*def.bonus);
        }
}

TEST_F(StagingCommon, SlotsAndOptions) {
    EnvVar max("MORVEK_SCENE_MAX", "1");
    EnvVar touchpad("MORVEK_TOUCHPAD", "1");
    EnvVar traits("MORVEK_SCENE_TRAIT_SCROLL", " 30 ");
    EnvVar target("MORVEK_SCENE_TARGET", " 12 ");
    EnvVar debug("MORVEK_SCENE_DEBUG", "x");
    auto g = game();
    snap::common_parameters(*app, g);
    EXPECT_TRUE(g.max_ai);
    EXPECT_TRUE(ui::touchpad::OFFSCREEN.slot());
    EXPECT_EQ(app->settings.touchpad, std::optional<bool>(true));
    EXPECT_EQ(ui::unit_sheet::SCENE_TRAIT_SCROLL.slot(), std::optional<float>(30.0f));
    EXPECT_EQ(ui::world_view::TARGETING.slot(), std::optional<std::uint32_t>(12));
    EXPECT_TRUE(app->world_map->view.debug_open);
    // These slots are not members of the app, so a new app for the next test would not clear them.
    ui::touchpad::OFFSCREEN.slot() = false;
    ui::unit_sheet::SCENE_TRAIT_SCROLL.slot().reset();
    ui::world_view::TARGETING.slot().reset();
}

TEST_F(StagingCommon, FinishingStepsShowTheAreaAndHandOverTheGame) {
    EnvVar scroll("MORVEK_SCENE_SCROLL", " 12.5 ");
    // Stages a fresh game with the given show value, hands it to the app and counts the explored
    // tiles in the 20 by 20 corner, so two calls differ just by what that value revealed.
    const auto explored = [&](const std::string& value) {
        EnvVar show("MORVEK_SCENE_SHOW", value);
        snap::finish_map_scene(*app, game(), ui::Screen(ui::screens::WorldMap{}));
        EXPECT_TRUE(app->game);
        EXPECT_EQ(app->screen.id(), ScreenId::WorldMap);
        EXPECT_EQ(app->screens_content, app->game->content);
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) n += app->game->fog.explored(x, y);
        return n;
    };
    const int looked = explored("");
    EXPECT_GT(looked, 0) << "the hero looked around";
    // The tile must still be dark after the hero's own look, or the comparisons that follow could
    // not tell whether the variable opened it.
    ASSERT_FALSE(app->game->fog.explored(18, 18));
    // Exactly three readable numbers are needed. Two or four reveal nothing, while in the third
    // value the x is dropped and leaves 18, 18 and 1.
    EXPECT_EQ(explored("18,18"), looked);
    EXPECT_EQ(explored("18,18,1,2"), looked);
    EXPECT_GT(explored("18, 18, x, 1"), looked);
    EXPECT_TRUE(app->game->fog.explored(18, 18));
    // One variable feeds all three scroll slots. 12.5 has an exact float value, so plain equality
    // is enough.
    EXPECT_EQ(ui::main_menu::ADV_SCROLL.slot(), 12.5f);
    EXPECT_EQ(ui::hotkeys::SCROLL.slot(), 12.5f);
    EXPECT_EQ(ui::new_game::RULES_SCROLL.slot(), 12.5f);
    // The scrolls go back to their start for the tests after this one.
    ui::main_menu::ADV_SCROLL.slot() = 0.0f;
    ui::hotkeys::SCROLL.slot() = 0.0f;
    ui::new_game::RULES_SCROLL.slot() = 0.0f;
}

}  // namespace staging_catalogue_tests
}  // namespace
