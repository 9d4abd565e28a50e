// The catalogue's scenes over a temporary install: each scene's arguments,
// defaults and error texts, the screen and game fields it leaves, and the
// deferred openings of later frames.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/update/state.h"
#include "rules/economy/town.h"
#include "ui/battle/tree/state.h"
#include "ui/battle/view.h"
#include "ui/display/quality_preset.h"
#include "ui/editor/screen.h"
#include "ui/games/new_game/state.h"
#include "ui/hub/view.h"
#include "ui/install/launch.h"
#include "ui/install/map_import.h"
#include "ui/menu/options/options_services.h"
#include "ui/menu/options/options_state.h"
#include "ui/shell/app/program_options.h"
#include "ui/staging/scenes.h"
#include "ui/staging/staging_fixture.h"
#include "ui/update/update_view.h"

namespace {
namespace staging_scene_tests {

namespace snap = ui::snapshot;
using testing_support::EnvVar;
using ui::ScreenId;

// Records what the scenes ask of the seams whose screens come later.
struct FakeStudio {
    // An empty optional means the studio was not asked at all, which differs from being asked with
    // an empty folder or a default preselection.
    std::optional<std::string> folder;
    std::optional<ui::StudioPreselection> asked;
    // The studio's table entries answered by this record.
    void stand_in(ui::ScreenTable& table) {
        // Both entries capture `this`, so the record has to stay alive at the same address for as
        // long as the table may call them.
        table.studio_open = [this](ui::AppContext&, const std::string& f) {
            folder = f;
            return base::Result<void, std::string>{};
        };
        table.studio_preselect = [this](ui::AppContext&, const ui::StudioPreselection& p) {
            asked = p;
            return base::Result<void, std::string>{};
        };
    }
};
// The tab, pick and search of the hub screen on show.
std::tuple<std::uint64_t, std::optional<std::string>, std::string> hub_staged(
    const ui::Screen& screen) {
    // The result of `get` is dereferenced unchecked, so call this only when the hub is the screen
    // on show. The returned tuple holds copies and stays valid after the next staging.
    const ui::hub_view::HubView& view = *screen.get<ui::screens::Hub>()->view;
    return {view.tab, view.picked, view.search};
}

// The seams of the screens that come later, as the scenes call them.
struct FakeStarts {
    // Holds the file, the error and the offer of the latest call; a second call overwrites the
    // first.
    std::optional<std::tuple<std::string, rules::save::SaveError, std::string>> lacking;
    bool mod_busy = false;
    // Stands in for staging's missing-mod box and mod switch.
    void stand_in(ui::App& app) {
        // The offer arrives as a view, so it is copied into a string that can still be read once
        // the scene has returned.
        app.table.games.stage_lacking = [this](ui::App&, const std::string& file,
                                               const rules::save::SaveError& error,
                                               std::string_view offer) {
            lacking = {file, error, std::string(offer)};
        };
        app.table.games.stage_mod_busy = [this](ui::App&) { mod_busy = true; };
    }
};
// The file the editor's map came from, none for a new map.
std::optional<std::filesystem::path> opened_file(const ui::editor::EditorScreen& editor) {
    // Two kinds of origin carry a path, a map in the game folder and a loose file. Each is tried
    // in turn, and whatever is neither counts as having no file.
    if (const auto* in = std::get_if<editor::doc::origin::GameFolder>(&editor.doc.origin))
        return in->path;
    if (const auto* file = std::get_if<editor::doc::origin::File>(&editor.doc.origin))
        return file->path;
    return std::nullopt;
}

// The scenes write to slots that outlive a single app, so this fixture clears them around each
// test. Without that, a list already opened once or a tree left open in one test would change the
// outcome of the next.
class StagingScenes : public staging_test::StagingApp {
  protected:
    void SetUp() override {
        StagingApp::SetUp();
        // These two flags make the mod and language lists open once. They have to be down before a
        // test can see the first opening.
        snap::MOD_LIST_OPENED.slot() = false;
        snap::LANGUAGE_OPENED.slot() = false;
        ui::evo_tree::close();
    }
    void TearDown() override {
        // What the scenes leave in this thread's slots.
        ui::map_import::MODAL.slot().reset();
        ui::main_menu::KEYS_OPEN.slot() = false;
        ui::main_menu::HELP_PINNED.slot().reset();
        ui::main_menu::ADV_SCROLL.slot() = 0.0f;
        ui::evo_tree::close();
        snap::MOD_LIST_OPENED.slot() = false;
        snap::LANGUAGE_OPENED.slot() = false;
        // The base fixture is set up first and torn down last, so the slots are cleared inside its
        // lifetime.
        StagingApp::TearDown();
    }
    // Gives an empty string on success, so a scene that unexpectedly stages fails the comparison
    // with a non-empty error text instead of passing unnoticed.
    std::string error_of(std::string_view text) {
        auto staged = snap::try_stage(*app, text);
        return staged ? std::string() : staged.error();
    }
};

// All the cases run on the same app without a reset between them. The checks for no game and the
// main menu therefore also catch a refused scene that leaves something behind for the next one.
TEST_F(StagingScenes, MapScenesRefuseBadArgumentsAndKeepTheApp) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Coordinates in the scene text are not trimmed, so " 5" is a bad x. An offset without a comma
    // counts as no offset, and an index that is not a number counts as none given. Isles has one
    // army, so battle index 1 is the first one out of range.
    const std::vector<Case> cases = {
        {"map:Isles:a,2", "bad x"},
        {"map:Isles: 5,2", "bad x"},
        {"map:Isles:5,y", "bad y"},
        {"walk:Isles", "no offset dx,dy"},
        {"walk:Isles:3", "no offset dx,dy"},
        {"walk:Isles:x,1", "bad dx"},
        {"walk:Isles:1,", "bad dy"},
        {"army:Isles:9", "no such squad member"},
        {"army:Isles:0:9999", "no such unit"},
        {"battle:Isles", "no index given"},
        {"battle:Isles:x", "no index given"},
        {"battle:Isles:1", "no such army"},
        {"building:Isles", "no index given"},
        {"building:Isles:7", "no such building"},
        {"event:Isles", "no index given"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(c.text), c.error) << c.text;
        EXPECT_FALSE(app->game) << c.text;
        EXPECT_EQ(app->screen.id(), ScreenId::MainMenu) << c.text;
    }
    // The scene text is good here; the refusal comes from the camera target in the environment,
    // whose x is not a number.
    EnvVar target("MORVEK_TRAILER_TARGET", "x,1");
    EXPECT_EQ(error_of("map:Isles"), "bad target x");
}

TEST_F(StagingScenes, MapPlacesTheHeroAndTargetsTheCamera) {
    ASSERT_TRUE(snap::try_stage(*app, "map:Isles"));
    // The start position is kept as the baseline for the next staging, whose lone "5" must not
    // move the hero.
    const auto start = app->game->pos;
    ASSERT_TRUE(snap::try_stage(*app, "map:Isles:5"));  // no comma: the start
    EXPECT_EQ(app->game->pos, start);
    {
        // Unlike the scene's own coordinates, both halves of the target are trimmed: " 7 , 9 "
        // gives cell 7,9. The braces end this target before the next one is set.
        EnvVar target("MORVEK_TRAILER_TARGET", " 7 , 9 ");
        ASSERT_TRUE(snap::try_stage(*app, "map:Isles:3,4"));
        EXPECT_EQ(app->game->pos, app->game->world.map.center(3, 4));
        const auto [x, y] = app->game->world.map.center(7, 9);
        EXPECT_EQ(app->world_map->view.view_override, (gfx::Vec2{x, y}));
    }
    // Cleared by hand so that the check below can only find an override set by the next staging. A
    // target without a comma, "7", sets none and is no error, while "x,1" is refused.
    app->world_map->view.view_override.reset();
    EnvVar target("MORVEK_TRAILER_TARGET", "7");
    EnvVar explored("MORVEK_SCENE_EXPLORED", " 1 ");
    ASSERT_TRUE(snap::try_stage(*app, "map:Isles"));
    EXPECT_FALSE(app->world_map->view.view_override);
    EXPECT_TRUE(app->game->fog.explored(19, 19));
    EXPECT_EQ(app->screen.id(), ScreenId::WorldMap);
}

TEST_F(StagingScenes, MinimapAndClashRevealTheWholeMap) {
    ASSERT_TRUE(snap::try_stage(*app, "minimap:Isles"));
    EXPECT_TRUE(app->world_map->view.minimap_open);
    EXPECT_TRUE(app->game->fog.explored(0, 19));
    ASSERT_TRUE(snap::try_stage(*app, "clash:Isles"));  // one army: only the reveal
    EXPECT_EQ(app->game->world.armies.size(), 1u);
    EXPECT_TRUE(app->game->fog.explored(19, 0));
}

TEST_F(StagingScenes, ArmyReplacesMarksAndOpensTheTree) {
    // A member that is not a number opens the screen with nobody selected. A number past the
    // squad, such as 9, is an error instead.
    ASSERT_TRUE(snap::try_stage(*app, "army:Isles:x"));
    EXPECT_EQ(app->screen.get<ui::screens::Army>()->selected_unit, std::nullopt);
    // The unit is taken from the loaded content, so the test does not depend on a fixed index
    // being present.
    const std::uint32_t kind = app->content->units().front().global_index;
    EnvVar sign("MORVEK_SCENE_SIGN_OFF", "");
    EnvVar dead("MORVEK_SCENE_DEAD", "1");
    // The value is trimmed before it is matched, and "web" is what puts the tree in mode 1.
    EnvVar evo("MORVEK_SCENE_EVO", " web ");
    ASSERT_TRUE(snap::try_stage(*app, "army:Isles:0:" + std::to_string(kind)));
    const auto& hero = app->game->squad.front();
    EXPECT_EQ(hero.def.value, kind);
    EXPECT_EQ(hero.level, 2);
    // The unit that takes the place of member 0 is still paid as the leader.
    EXPECT_EQ(hero.wage_kind, rules::content::WageKind::Leader);
    EXPECT_TRUE(hero.sign_off);
    EXPECT_EQ(hero.hp, 0);
    // The tree opens for the squad index named in the scene text, the same member the screen
    // selects.
    EXPECT_EQ(ui::evo_tree::OPEN.slot(), std::optional<std::size_t>(0));
    EXPECT_EQ(ui::evo_tree::MODE.slot(), 1);
    EXPECT_EQ(app->screen.get<ui::screens::Army>()->selected_unit, std::optional<std::size_t>(0));
}

TEST_F(StagingScenes, HeroTabsChronicleMenuSettingsAndSpells) {
    struct Case {
        std::string text;
        ui::screens::DiaryTab tab;
    };
    // Tab numbers 7 and -1 both land on Quests rather than failing. The `chronicle` scene needs no
    // number to reach its tab, and it comes last because the check after the loop reads the game
    // it leaves.
    for (const Case& c : std::vector<Case>{{"hero:Isles:7", ui::screens::DiaryTab::Quests},
                                           {"hero:Isles:-1", ui::screens::DiaryTab::Quests},
                                           {"journal:Isles:4", ui::screens::DiaryTab::Chronicle},
                                           {"hero:Isles:2", ui::screens::DiaryTab::Rumours},
                                           {"chronicle:Isles", ui::screens::DiaryTab::Chronicle}}) {
        ASSERT_TRUE(snap::try_stage(*app, c.text)) << c.text;
        EXPECT_EQ(app->screen.get<ui::screens::Hero>()->tab, c.tab) << c.text;
    }
    // A default chronicle would mean the scene showed the tab without putting anything in it.
    EXPECT_FALSE(app->game->chronicle == rules::chronicle::Chronicle{});
    ASSERT_TRUE(snap::try_stage(*app, "menu:Isles:restart"));
    EXPECT_TRUE(app->screen.get<ui::screens::Menu>()->restart);
    // The word is matched with its case, so "Restart" opens the plain menu and is not an error.
    ASSERT_TRUE(snap::try_stage(*app, "menu:Isles:Restart"));
    EXPECT_FALSE(app->screen.get<ui::screens::Menu>()->restart);
    // The wrong case goes first, while the slot is still closed from the previous TearDown. After
    // the exact word has opened it, a closed slot would no longer be a given.
    ASSERT_TRUE(snap::try_stage(*app, "settings:Isles:Keys"));
    EXPECT_FALSE(ui::main_menu::KEYS_OPEN.slot());
    ASSERT_TRUE(snap::try_stage(*app, "settings:Isles:keys"));
    EXPECT_TRUE(ui::main_menu::KEYS_OPEN.slot());
    EXPECT_EQ(app->screen.id(), ScreenId::Settings);
    {
        // Mana that is not a number falls back to 500 instead of refusing the scene.
        EnvVar mana("MORVEK_SCENE_MANA", "abc");
        ASSERT_TRUE(snap::try_stage(*app, "spells:Isles"));
        EXPECT_EQ(app->game->mana, 500);
        // The scene grants up to 15 spells, or all there are when the content has fewer; the paged
        // scene below does the same with 20.
        EXPECT_EQ(app->game->spells.size(),
                  std::min<std::size_t>(15, app->content->spells().size()));
    }
    EnvVar mana("MORVEK_SCENE_MANA", " 40 ");
    ASSERT_TRUE(snap::try_stage(*app, "spells-pages:Isles"));
    EXPECT_EQ(app->game->mana, 40);
    EXPECT_EQ(app->game->spells.size(), std::min<std::size_t>(20, app->content->spells().size()));
    EXPECT_EQ(app->screen.id(), ScreenId::SpellBook);
}

TEST_F(StagingScenes, BattleLevelsTheHeroAndPlaysToTheEnd) {
    const std::uint32_t kind = app->content->units().front().global_index;
    {
        EnvVar hero("MORVEK_SCENE_HERO", std::to_string(kind));
        ASSERT_TRUE(snap::try_stage(*app, "battle:Isles:0"));
        EXPECT_EQ(app->game->squad.front().def.value, kind);
        EXPECT_GE(app->game->squad.front().level, 1);
        // The foe is held as an army index, so it is compared with army 0, the index given in the
        // scene text.
        EXPECT_EQ(app->game->foe, (std::optional<rules::game::Foe>(rules::game::Army{0})));
        EXPECT_FALSE(app->screen.get<ui::screens::Battle>()->view->decided());
    }
    EnvVar end("MORVEK_SCENE_BATTLE_END", "");
    ASSERT_TRUE(snap::try_stage(*app, "battle:Isles:0"));
    // With the battle end asked for, the hero is at least level 3, against the minimum of 1
    // checked for a battle that is only opened.
    EXPECT_GE(app->game->squad.front().level, 3);
    EXPECT_TRUE(app->screen.get<ui::screens::Battle>()->view->decided());
    // An unknown hero unit fails with the same text as an unknown unit in the `army` scene.
    EnvVar hero("MORVEK_SCENE_HERO", "9999");
    EXPECT_EQ(error_of("battle:Isles:0"), "no such unit");
}

TEST_F(StagingScenes, BuildingTabsPackFlagAndHallPick) {
    ASSERT_TRUE(snap::try_stage(*app, "building:Isles:0"));
    // This pointer belongs to the screen staged just above. Each later staging puts up a screen of
    // its own, so the checks after it fetch the screen again instead of reusing `b`.
    auto* b = app->screen.get<ui::screens::Building>();
    ASSERT_TRUE(b);
    const auto first = rules::town::first_tab(app->game->world.locations[0], *app->content);
    // With no tab in the text, the building opens on the first tab the rules give it. The rules
    // and the view have separate tab enums, so they are compared as numbers, which relies on both
    // keeping the same order.
    EXPECT_EQ(static_cast<int>(b->view.tab), static_cast<int>(*first));
    EXPECT_EQ(app->game->location, std::optional<rules::game::LocationIndex>(0));
    EXPECT_EQ(b->view.trade_side, 0);
    // The pack flag opens the market on the hero's pack, only as the last word.
    ASSERT_TRUE(snap::try_stage(*app, "building:Isles:0:market-pack"));
    EXPECT_EQ(app->screen.get<ui::screens::Building>()->view.tab,
              ui::building_view::BuildingTab::Market);
    EXPECT_EQ(app->screen.get<ui::screens::Building>()->view.trade_side, 1);
    // With ":0" after it the flag is no longer the last word, so the trade side stays 0.
    ASSERT_TRUE(snap::try_stage(*app, "building:Isles:0:market-pack:0"));
    EXPECT_EQ(app->screen.get<ui::screens::Building>()->view.trade_side, 0);
    ASSERT_TRUE(snap::try_stage(*app, "building:Isles:0:market"));
    EXPECT_EQ(app->screen.get<ui::screens::Building>()->view.trade_side, 0);
    // A pick belongs to the hall. Given with another tab it is dropped without an error.
    ASSERT_TRUE(snap::try_stage(*app, "building:Isles:0:barracks:0"));
    EXPECT_FALSE(app->screen.get<ui::screens::Building>()->view.hall_pick.on);
    // The pick can be checked only if the hall is this building's first tab, because "0::1" leaves
    // the tab word blank and so opens the default one.
    if (*first == rules::town::Tab::Hall) {
        ASSERT_TRUE(snap::try_stage(*app, "building:Isles:0::1"));
        EXPECT_EQ(app->screen.get<ui::screens::Building>()->view.hall_pick,
                  (ui::building_view::HallPick{true, 1}));
    }
    // The store's sample stock: the item table's first four.
    ASSERT_TRUE(snap::try_stage(*app, "building:Isles:0:store"));
    EXPECT_EQ(app->screen.get<ui::screens::Building>()->view.tab,
              ui::building_view::BuildingTab::Store);
    const auto& items = app->content->items();
    // Stops the test here if the content is too small, since the loop below reads four items
    // without a bounds check.
    ASSERT_GE(items.size(), 4u);
    std::vector<rules::content::ItemId> four;
    for (std::size_t i = 0; i < 4; ++i)
        four.push_back(rules::content::ItemId{items[i].global_index});
    EXPECT_EQ(app->game->world.locations[0].treasure, four);
    // The stock is for the store tab alone, and what the previous staging put in the treasury does
    // not carry over.
    ASSERT_TRUE(snap::try_stage(*app, "building:Isles:0:market"));
    EXPECT_TRUE(app->game->world.locations[0].treasure.empty());
    EnvVar select("MORVEK_SCENE_SELECT", " 0 ");
    ASSERT_TRUE(snap::try_stage(*app, "building:Isles:0"));
    EXPECT_EQ(app->screen.get<ui::screens::Building>()->view.selection.side,
              ui::building_view::Selection::Side::Army);
}

TEST_F(StagingScenes, DialogScenesQueueTheirWindows) {
    // The number is cut to 16 bits: 65537 is 65536 + 1, so the window shows event 1.
    ASSERT_TRUE(snap::try_stage(*app, "event:Tale:65537"));
    ASSERT_EQ(app->dialogs.size(), 1u);
    EXPECT_EQ(app->dialogs.back().event, std::optional<std::uint16_t>(1));
    // The queue is emptied between scenes so that the size and `back()` speak for the latest scene
    // only.
    app->dialogs.clear();
    {
        // A meeting of 300 cannot be staged, yet the scene succeeds with its event window alone,
        // and the leader name is not applied to the army.
        EnvVar meet("MORVEK_SCENE_MEET", "300");
        EnvVar leader("MORVEK_SCENE_LEADER", "Grom");
        ASSERT_TRUE(snap::try_stage(*app, "event:Tale:0"));
        EXPECT_EQ(app->dialogs.size(), 1u);  // no meeting
        EXPECT_NE(app->game->world.armies.front().leader_name, "Grom");
    }
    app->dialogs.clear();
    ASSERT_TRUE(snap::try_stage(*app, "report:Isles:-5"));
    EXPECT_TRUE(app->dialogs.back().report);
    app->dialogs.clear();
    ASSERT_TRUE(snap::try_stage(*app, "defeat:Isles"));
    EXPECT_TRUE(app->dialogs.back().defeat);
    app->dialogs.clear();
    // Entries that are not numbers are skipped one by one, so "7,x,9" leaves 7 and 9 in their
    // order.
    ASSERT_TRUE(snap::try_stage(*app, "learnt:Isles:7,x,9"));
    EXPECT_EQ(app->dialogs.back().spells, (std::vector<std::uint32_t>{7, 9}));
    EXPECT_EQ(app->game->mana, 0);
    app->dialogs.clear();
    {
        EnvVar mouse("MORVEK_MOUSE", "100,200");
        // The tip joins two variables: item 12 comes from the preview and the point 100,200 from
        // the mouse.
        EnvVar preview("MORVEK_SCENE_PREVIEW", "item:12");
        ASSERT_TRUE(snap::try_stage(*app, "learnt:Isles:"));
        EXPECT_TRUE(app->dialogs.back().spells.empty());
        EXPECT_EQ(app->dialogs.back().tip, (std::optional<ui::dialog::Tip>({12, 0, 100, 200})));
    }
    app->dialogs.clear();
    ASSERT_TRUE(snap::try_stage(*app, "message:Isles"));
    // Refers into the queue, so it may be used only up to the next `clear()`.
    const auto& m = app->dialogs.back();
    EXPECT_EQ(m.title, "Сообщение");
    EXPECT_EQ(m.lines, (std::vector<std::string>{""}));
    EXPECT_TRUE(m.resources.empty() && m.items.empty() && !m.picture && !m.tip);
    app->dialogs.clear();
    // Zero still makes a line of its own, shown with a plus. A negative amount is written as a
    // minus, a space and the bare number, so -20 reads "- 20". Without these variables the window
    // has no resources, as checked above.
    EnvVar gold("MORVEK_SCENE_GOLD", "0");
    EnvVar mana("MORVEK_SCENE_MANA", "-20");
    ASSERT_TRUE(snap::try_stage(*app, "message:Isles"));
    using R = ui::dialog::Resource;
    EXPECT_EQ(app->dialogs.back().resources, (std::vector<std::pair<R, std::string>>{
                                                 {R::Gold, "Деньги + 0"}, {R::Mana, "Мана - 20"}}));
}

TEST_F(StagingScenes, MenuScenesDefaultsAndErrors) {
    ASSERT_TRUE(snap::try_stage(*app, "authors:abc"));
    const double opened = app->screen.get<ui::screens::Authors>()->opened;
    ASSERT_TRUE(snap::try_stage(*app, "authors:0"));
    // An unreadable number falls back to 25, and the opening time is set that far in the past.
    // Staging 0 therefore opens about 25 later than the default did; the tolerance of 1.0 covers
    // the time that passes between the two stagings.
    EXPECT_NEAR(app->screen.get<ui::screens::Authors>()->opened - opened, 25.0, 1.0);
    {
        EnvVar scroll("MORVEK_SCENE_SCROLL", " 40 ");
        // An unknown options tab still opens the options screen, and the scroll value is trimmed
        // before it is read.
        ASSERT_TRUE(snap::try_stage(*app, "options:nosuch"));
        EXPECT_EQ(app->screen.id(), ScreenId::Options);
        EXPECT_EQ(ui::main_menu::ADV_SCROLL.slot(), 40.0f);
    }
    ASSERT_TRUE(snap::try_stage(*app, "import-notice"));
    EXPECT_EQ(app->screen.id(), ScreenId::ScenarioSelect);
    const auto* notice = std::get_if<ui::map_import::Notice>(&*ui::map_import::MODAL.slot());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->lines.size(), 3u);
    EXPECT_EQ(notice->lines[0], "Maps added: 2");
    ASSERT_TRUE(snap::try_stage(*app, "scenarios:Tale"));
    // Tale is the second map of the temporary install, so the pick is index 1.
    EXPECT_EQ(ui::new_game::PICKED_MAP.slot(), std::optional<std::size_t>(1));
    ASSERT_TRUE(snap::try_stage(*app, "tutorial"));
    EXPECT_EQ(app->screen.id(), ScreenId::TutorialOffer);
    ASSERT_TRUE(snap::try_stage(*app, "load:other"));
    EXPECT_EQ(app->screen.id(), ScreenId::Load);
    ASSERT_TRUE(snap::try_stage(*app, "title:x"));
    // A performance test and a studio that refuse to start, as in a build
    // without them: their texts come back as the scenes' errors.
    app->table.bench_start = [](ui::AppContext&, bool) {
        return std::optional<std::string>("the performance test is not part of this build");
    };
    app->table.studio_open = [](ui::AppContext&, const std::string&) {
        return base::Result<void, std::string>(
            base::err(std::string("the studio is not part of this build yet")));
    };
    EXPECT_EQ(error_of("bench:run"), "the performance test is not part of this build");
    EXPECT_EQ(error_of("studio"), "the studio is not part of this build yet");
}

TEST_F(StagingScenes, CustomBattleWatchSpeedIsTrimmedWithFour) {
    ui::use_program_hooks();
    struct Case {
        std::string text;
        bool watching;
        std::uint8_t speed;
    };
    // The speed is trimmed, and it falls back to 4 when absent or too large for its 8 bits: 300
    // gives 4, not the 44 that wrapping round would leave. Another word than "watch" opens the
    // screen without watching, at speed 1.
    for (const Case& c : std::vector<Case>{{"custom-battle:watch: 7 ", true, 7},
                                           {"custom-battle:watch", true, 4},
                                           {"custom-battle:watch:300", true, 4},
                                           {"custom-battle:x", false, 1}}) {
        ASSERT_TRUE(snap::try_stage(*app, c.text)) << c.text;
        const auto* shown = app->screen.get<ui::screens::CustomBattle>();
        ASSERT_TRUE(shown && shown->view) << c.text;
        EXPECT_EQ(shown->view->watching, c.watching) << c.text;
        EXPECT_EQ(shown->view->speed, c.speed) << c.text;
    }
}

// The studio scenes hand their folder and preselection to the studio; the hub
// scenes stage its tab, pick and search over this run's catalogue, none here.
TEST_F(StagingScenes, StudioAndHubScenesStageTheirArguments) {
    // Declared before the scope that points at it, so it is destroyed after the scope has ended.
    ui::launch::Cells fresh_catalogue;
    const ui::launch::Scope no_catalogue(fresh_catalogue);
    auto studio = std::make_unique<FakeStudio>();
    FakeStudio* s = studio.get();
    s->stand_in(app->table);
    using P = ui::StudioPreselection;
    struct Case {
        std::string text;
        std::string folder;
        P asked;
    };
    // The folder comes first, then up to two bare words fill the first two fields. From the first
    // word with "=" on, or from the third word, the rest goes to the list: "a=b:m" fills neither
    // field and lists both "a=b" and "m".
    const std::vector<Case> cases = {
        {"studio", "examples/packs/hello-story", {}},
        {"studio:p:m:tool=hand", "p", {"m", std::nullopt, {"tool=hand"}}},
        {"studio:p:a=b:m", "p", {std::nullopt, std::nullopt, {"a=b", "m"}}},
        {"studio:p:m:s:x", "p", {"m", "s", {"x"}}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(snap::try_stage(*app, c.text)) << c.text;
        EXPECT_EQ(s->folder, c.folder) << c.text;
        // An optional without a value never equals a preselection, so even plain "studio" has to
        // call this seam, with an empty one.
        EXPECT_EQ(s->asked, c.asked) << c.text;
    }
    ASSERT_TRUE(snap::try_stage(*app, "hub::x"));
    ASSERT_EQ(app->screen.id(), ScreenId::Hub);
    EXPECT_EQ(hub_staged(app->screen),
              std::make_tuple(std::uint64_t{0}, std::optional<std::string>("x"), std::string()));
    // The tab is clamped to the last.
    ASSERT_TRUE(snap::try_stage(*app, "hub:9:p:find"));
    EXPECT_EQ(
        hub_staged(app->screen),
        std::make_tuple(std::uint64_t{3}, std::optional<std::string>("p"), std::string("find")));
    EXPECT_EQ(app->screen.id(), ScreenId::Hub);
}

TEST_F(StagingScenes, LaterScreensAreAskedThroughTheirSeams) {
    auto starts = std::make_unique<FakeStarts>();
    FakeStarts* n = starts.get();
    n->stand_in(*app);
    for (const char* offer : {"confirm", ""}) {
        // The colon is added only when there is an offer to put after it.
        const std::string text = std::string("load-lacking") + (*offer ? ":" : "") + offer;
        ASSERT_TRUE(snap::try_stage(*app, text)) << text;
        EXPECT_EQ(app->screen.id(), ScreenId::Load);
        ASSERT_TRUE(n->lacking) << text;
        const auto& [file, error, asked] = *n->lacking;
        EXPECT_EQ(file, "Долгий поход 2.mvsave");
        EXPECT_EQ(error.kind, rules::save::SaveError::Kind::NeedsMod);
        EXPECT_EQ(error.unknown, (rules::map_refs::Unknown{{104, 105, 106}, {35}}));
        EXPECT_EQ(asked, offer);
        // The load screen shows the message of the very error that was handed to the seam.
        EXPECT_EQ(app->load_error, rules::save::message(error));
    }
    // The message names the save without its ".mvsave" ending.
    EXPECT_NE(app->load_error->find("«Долгий поход 2»"), std::string::npos) << *app->load_error;
    ASSERT_TRUE(snap::try_stage(*app, "scenarios"));
    // Checked before the variable is set, because the record never lowers this flag again.
    EXPECT_FALSE(n->mod_busy);
    {
        EnvVar busy("MORVEK_SCENE_MOD_BUSY", "1");
        ASSERT_TRUE(snap::try_stage(*app, "scenarios"));
        EXPECT_TRUE(n->mod_busy);
        EXPECT_EQ(app->screen.id(), ScreenId::ScenarioSelect);
    }
    bool greeting = false;
    // The hook holds a reference to a local, so it may run only while this test body does.
    app->menu.stage_greeting = [&greeting] { greeting = true; };
    ASSERT_TRUE(snap::try_stage(*app, "holiday-welcome"));
    EXPECT_TRUE(greeting);
    // Starting from idle means the available release seen below can only come from the scene.
    update::pretend({update::Status::Idle{}});
    ASSERT_TRUE(snap::try_stage(*app, "update"));
    EXPECT_EQ(update::status(),
              (update::Status{update::Status::Available{ui::update_view::staged_release()}}));
    // The pretended status is not part of the app, so it is put back to idle by hand.
    update::pretend({update::Status::Idle{}});
    ASSERT_TRUE(snap::try_stage(*app, "studio-start"));
    EXPECT_EQ(app->screen.id(), ScreenId::Studio);
    EXPECT_TRUE(app->start_page);
    // The editor: a map of the install opened with its search, else the
    // install's error with the editor still open.
    ASSERT_TRUE(snap::try_stage(*app, "editor:Tale:road"));
    EXPECT_EQ(app->screen.id(), ScreenId::Editor);
    ASSERT_TRUE(app->editor_screen);
    EXPECT_EQ(opened_file(*app->editor_screen), entries[1].path);
    EXPECT_EQ(app->editor_screen->find_query, "road");
    // A new map has no file, so the last check of this test finds one only if the failed scene
    // opened it. Unlike the map scenes, a failed `editor` scene does not stay on the screen it
    // came from but leaves the editor up.
    app->editor_screen->doc = editor::doc::EditorDoc::new_map({20, 20, 6});
    EXPECT_EQ(error_of("editor:Nowhere"), "no map Nowhere in the install");
    EXPECT_EQ(app->screen.id(), ScreenId::Editor);
    ASSERT_TRUE(app->editor_screen);
    EXPECT_FALSE(opened_file(*app->editor_screen));
}

TEST_F(StagingScenes, DeferredOpeningsActInTheirFrameOnly) {
    struct Case {
        std::string open;
        std::uint64_t frame;
        bool opened;
        ScreenId screen;
    };
    // Each entry is a frame, a colon and a scene. The frame is trimmed but the scene is not, so
    // "3: map" opens nothing. Of two entries for one frame the first wins, and an unknown scene
    // does not spoil the entries of later frames. `map` ignores extra words where `minimap`
    // refuses them.
    const std::vector<Case> cases = {
        {"0:map", 0, true, ScreenId::WorldMap},
        {" 3 :map", 3, true, ScreenId::WorldMap},
        {" 3 :map", 2, false, ScreenId::MainMenu},
        {"3: map", 3, false, ScreenId::MainMenu},
        {"2:hero,2:map", 2, true, ScreenId::Hero},
        {"2:nonsense,5:map", 2, false, ScreenId::MainMenu},
        {"2:nonsense,5:map", 5, true, ScreenId::WorldMap},
        {"1:map:extra", 1, true, ScreenId::WorldMap},
        {"4:building:7", 4, false, ScreenId::MainMenu},
        {"1:minimap:x", 1, false, ScreenId::MainMenu},
    };
    for (const auto& c : cases) {
        // An earlier case may have changed the screen, so each one starts again from the main
        // menu.
        app->screen = ui::Screen(ui::screens::MainMenu{});
        EnvVar open("MORVEK_SCENE_OPEN", c.open);
        EXPECT_EQ(snap::open_later(*app, c.frame), c.opened) << c.open << " @" << c.frame;
        EXPECT_EQ(app->screen.id(), c.screen) << c.open << " @" << c.frame;
    }
    app->world_map->view.minimap_open = false;
    EnvVar open("MORVEK_SCENE_OPEN", "1:minimap,1:map");
    // `minimap` counts as opened though it only raises the flag and leaves the screen alone. The
    // main menu staying up also shows that the second entry of the same frame was not run.
    EXPECT_TRUE(snap::open_later(*app, 1));
    EXPECT_TRUE(app->world_map->view.minimap_open);
    EXPECT_EQ(app->screen.id(), ScreenId::MainMenu);
}

TEST_F(StagingScenes, DeferredBuildingNeedsAGameAndAWindow) {
    ASSERT_TRUE(snap::try_stage(*app, "map:Isles"));
    {
        // There is a game now, so this refusal is about the building: index 7 does not exist, and
        // the map stays on show.
        EnvVar open("MORVEK_SCENE_OPEN", "4:building:7");
        EXPECT_FALSE(snap::open_later(*app, 4));
        EXPECT_EQ(app->screen.id(), ScreenId::WorldMap);
    }
    EnvVar open("MORVEK_SCENE_OPEN", "4:building:0");
    EXPECT_TRUE(snap::open_later(*app, 4));
    EXPECT_EQ(app->screen.id(), ScreenId::Building);
    EXPECT_EQ(app->game->location, std::optional<rules::game::LocationIndex>(0));
}

TEST_F(StagingScenes, DeferredPresetAndOnceLists) {
    using ui::quality_preset::Preset;
    ui::quality_preset::set(app->settings, Preset::Low);
    {
        // The preset name is matched with its case, so "HIGH" changes nothing even in its own
        // frame. Further down, " high " is trimmed and accepted.
        EnvVar preset("MORVEK_SCENE_PRESET", "10:HIGH");
        snap::preset_later(*app, 10);
        EXPECT_EQ(ui::quality_preset::current(app->settings), Preset::Low);
    }
    EnvVar preset("MORVEK_SCENE_PRESET", "10: high ");
    // One frame early the preset must still be the old one.
    snap::preset_later(*app, 9);
    EXPECT_EQ(ui::quality_preset::current(app->settings), Preset::Low);
    snap::preset_later(*app, 10);
    EXPECT_EQ(ui::quality_preset::current(app->settings), Preset::High);

    // Asking without the variable does not use up the single opening, which is why the first call
    // after setting it still succeeds.
    EXPECT_FALSE(snap::open_mod_list());
    EnvVar list("MORVEK_SCENE_MOD_LIST", "1");
    EnvVar language("MORVEK_SCENE_LANGUAGE", " 1");
    EXPECT_TRUE(snap::open_mod_list());
    EXPECT_FALSE(snap::open_mod_list());
    // The value has to be exactly "1" here. The leading space is not trimmed, unlike in the
    // variable that reveals the map.
    EXPECT_FALSE(snap::open_language_list());
}

}  // namespace staging_scene_tests
}  // namespace
