// What a window asks of one game is not answered in the next, in the real
// program: the app's task with the program's seams in an offscreen window of
// 1280 x 800, a demo game started from the main menu by clicks, recruits
// hired in Oakford and the game quick-saved (F5). In the army window a
// dismissal asked for, a dismissal confirmed and a promotion clicked, then
// F9 (or "To the menu" and a new game); on the map a curse being aimed, then
// F9 and a click on the army it was aimed at. Within one game the dismissal's
// question stays across selections and the window's reopening.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "../input/input_fixture.h"
#include "../windows/town/town_program.h"
#include "gfx/gfx.h"
#include "gfx/input.h"
#include "rules/day/actions.h"
#include "rules/day/casting.h"
#include "rules/game/routes.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "ui/core/per_game.h"
#include "ui/display/window_layout.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/view/view_state.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"
#include "ui/windows/army/army_window.h"
#include "ui/windows/spellbook/book.h"
#include "ui/windows/spellbook/targeting.h"
#include "ui/windows/town/card_grid.h"

namespace {
namespace game_slot_program_test {

namespace iv = ui::items_view;
namespace bv = ui::building_view;
using rules::formation::Slot;
using town_program::click;
using town_program::key_frame;
using town_program::text_at;

constexpr int W = 1280, H = 800;

class GameEnds : public ::testing::Test {
  protected:
    void SetUp() override {
        // Nothing of an earlier test's game.
        ui::per_game::end();
        ASSERT_TRUE(program.open(W, H));
    }
    void TearDown() override {
        ui::text_probe::detail::FORCE_ON.slot() = false;
        program.close();
    }
    static void frames(ui::Task& task, int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(task.frame());
    }
    static gfx::Vec2 card(const rules::game::Game& g, Slot s) {
        const bv::GridLayout l = ui::window_layout::scaled(1, [&] {
            return bv::grid_layout(g.content->formation(), ui::window_layout::window(), 326, true);
        });
        const gfx::Vec2 c = l.at(s);
        return {c.x + l.size.w / 2, c.y + l.size.w / 2};
    }
    // From the main menu (the program started first when `startup`) through
    // New game and the first scenario to the map as the class in column
    // `hero`.
    static void new_game(ui::Task& task, int hero, bool startup) {
        if (startup) task.startup();
        ASSERT_TRUE(task.frame());
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);
        const gfx::Rect oval = ui::main_menu::oval_rect(0);
        click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::ScenarioSelect);
        const gfx::Rect c = ui::screens::card_rects(task.app().scenarios.size() + 1, W)[0];
        click(task, {c.x + c.w / 2, c.y + c.h / 2});
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::ClassSelect);
        click(task, {(W - 960) / 2.0f + 150 + 330.0f * float(hero), 180 + 190});
        ASSERT_EQ(task.app().screen.id(), ui::ScreenId::WorldMap);
        ASSERT_TRUE(task.app().game);
    }
    // Two recruits of Oakford hired, back on the map; the squad indices of
    // the two.
    static void hire_two(ui::Task& task) {
        rules::game::Game& g = *task.app().game;
        const std::optional<std::uint64_t> oakford = town_program::location(g, "Oakford");
        ASSERT_TRUE(oakford);
        town_program::arrive(task, "Oakford");
        town_program::settle_size(task, W, H);
        const auto& recruits = g.world.locations[*oakford].recruits;
        ASSERT_FALSE(recruits.empty());
        g.gold += 10000;
        ASSERT_TRUE(rules::game::hire(g, recruits[0].unit));
        ASSERT_TRUE(rules::game::hire(g, recruits[0].unit));
        key_frame(task, gfx::Key::Escape);
        ASSERT_TRUE(task.app().screen.is<ui::screens::WorldMap>()) << task.app().screen.label();
    }
    static void quick_save(ui::Task& task) {
        key_frame(task, gfx::Key::F5);
        const auto games = rules::save::games_dir();
        ASSERT_TRUE(games);
        const auto path = rules::save::quick_save_path(*games);
        ASSERT_TRUE(path && std::filesystem::exists(*path)) << task.app().notice.value_or("");
    }
    static void open_army(ui::Task& task) {
        key_frame(task, gfx::char_key('a'));
        gfx::input_mut().mouse = {2, 2};
        town_program::settle_size(task, W, H);
        ASSERT_TRUE(task.app().screen.is<ui::screens::Army>()) << task.app().screen.label();
    }
    // F9 from the army window: the quick save's game on the map.
    static void quick_load(ui::Task& task) {
        key_frame(task, gfx::Key::F9);
        ASSERT_TRUE(task.app().screen.is<ui::screens::WorldMap>()) << task.app().screen.label();
        frames(task, 3);
    }
    // The unit in `slot` selected in the army window: a picked unit is let
    // go first by a click on it (a click on another card would swap the two).
    static void select(ui::Task& task, Slot slot) {
        const rules::game::Game& g = *task.app().game;
        const auto* page = task.app().screen.get<ui::screens::Army>();
        ASSERT_TRUE(page);
        if (page->picked_unit) click(task, card(g, g.squad[*page->picked_unit].slot));
        click(task, card(g, slot));
    }
    // The unit in `slot` selected: is its dismissal's question up ("Confirm"
    // drawn)?
    static bool asks_after_select(ui::Task& task, Slot slot) {
        select(task, slot);
        EXPECT_TRUE(text_at(task, "Dismiss") || text_at(task, "Confirm"));
        return text_at(task, "Confirm").has_value();
    }
    // Dismiss clicked for the unit in `slot` (a question already up is
    // cancelled first): the question up.
    static void dismiss_asked(ui::Task& task, Slot slot) {
        select(task, slot);
        if (const auto cancel = text_at(task, "Cancel")) click(task, *cancel);
        const auto dismiss = text_at(task, "Dismiss");
        ASSERT_TRUE(dismiss);
        click(task, *dismiss);
        ASSERT_TRUE(text_at(task, "Confirm"));
    }

    town_program::ProgramWindow program;
};

TEST_F(GameEnds, ADismissalAskedIsKeptInItsGameAndNotAnsweredInTheNext) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    new_game(task, 0, true);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    hire_two(task);
    ASSERT_FALSE(HasFatalFailure());
    quick_save(task);
    ASSERT_FALSE(HasFatalFailure());
    const rules::game::Game& g = *app.game;
    const std::size_t army = g.squad.size();
    const Slot first = g.squad[army - 2].slot, second = g.squad[army - 1].slot;

    // Within the game: asked for the first recruit, the second selected,
    // the first again; the window closed and opened again.
    open_army(task);
    ASSERT_FALSE(HasFatalFailure());
    dismiss_asked(task, first);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(asks_after_select(task, second));
    EXPECT_TRUE(asks_after_select(task, first));
    key_frame(task, gfx::Key::Escape);
    ASSERT_TRUE(app.screen.is<ui::screens::WorldMap>()) << app.screen.label();
    open_army(task);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(asks_after_select(task, first));

    // F9: the loaded game's unit in the same slot is not asked about, and
    // a Confirm where the question stood dismisses nothing.
    quick_load(task);
    ASSERT_FALSE(HasFatalFailure());
    open_army(task);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(app.game->squad.size(), army);
    ASSERT_EQ(app.game->squad[army - 2].slot, first);
    EXPECT_FALSE(asks_after_select(task, first));
    frames(task, 30);
    EXPECT_EQ(app.game->squad.size(), army);

    // Asked again, then "To the menu" and a new game with its own recruits.
    dismiss_asked(task, first);
    ASSERT_FALSE(HasFatalFailure());
    key_frame(task, gfx::Key::Escape);
    key_frame(task, gfx::Key::Escape);
    ASSERT_TRUE(app.screen.is<ui::screens::Menu>()) << app.screen.label();
    const auto to_menu = text_at(task, "To the menu");
    ASSERT_TRUE(to_menu);
    click(task, *to_menu);
    ASSERT_TRUE(app.screen.is<ui::screens::MainMenu>()) << app.screen.label();
    new_game(task, 0, false);
    ASSERT_FALSE(HasFatalFailure());
    hire_two(task);
    ASSERT_FALSE(HasFatalFailure());
    open_army(task);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(app.game->squad.size(), army);
    EXPECT_FALSE(asks_after_select(task, first));
}

TEST_F(GameEnds, ACurseAimedThenF9IsNotCastInTheLoadedGame) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    new_game(task, 1, true);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    rules::game::Game& g = *app.game;
    // The Archmage's first curse of the book, mana for it, and an army
    // beside the hero to aim it at.
    const auto book = rules::magic::book(g);
    std::optional<std::size_t> card_index;
    for (std::size_t i = 0; i < book.size() && !card_index; ++i)
        if (book[i]->target == ka::data::SpellTarget::Enemy ||
            book[i]->target == ka::data::SpellTarget::OneEnemy)
            card_index = i;
    ASSERT_TRUE(card_index) << "the Archmage has a curse";
    // Its name outlives the content, which a load replaces.
    const std::string name = book[*card_index]->name;
    g.mana = 1000;
    ASSERT_FALSE(g.world.armies.empty());
    const rules::map::Tile hero = rules::game::tile(g);
    std::optional<rules::map::Tile> beside;
    // Right of and below the hero first: the minimap keeps the top left.
    for (int dy = 1; dy >= -1 && !beside; --dy)
        for (int dx = 1; dx >= -1 && !beside; --dx) {
            const rules::map::Tile t{hero.x + dx, hero.y + dy};
            if ((dx == 0 && dy == 0) || t.x < 0 || t.y < 0) continue;
            g.world.armies[0].pos = g.world.map.center(t.x, t.y);
            if (rules::magic::can_curse(g, 0)) beside = t;
        }
    ASSERT_TRUE(beside);
    quick_save(task);
    ASSERT_FALSE(HasFatalFailure());

    // B, the curse's card: the map with the aim.
    key_frame(task, gfx::char_key('b'));
    gfx::input_mut().mouse = {2, 2};
    town_program::settle_size(task, W, H);
    ASSERT_TRUE(app.screen.is<ui::screens::SpellBook>()) << app.screen.label();
    const auto& grid = ui::spellbook::SHOWN.slot();
    ASSERT_TRUE(grid && *card_index < grid->slots.size());
    const gfx::Rect c = grid->slots[*card_index];
    click(task, {c.x + c.w / 2, c.y + c.h / 2});
    frames(task, 2);
    ASSERT_TRUE(app.screen.is<ui::screens::WorldMap>()) << app.screen.label();
    ASSERT_TRUE(ui::world_view::TARGETING.slot()) << "the curse is being aimed";

    // F9, and a click on the army it was aimed at: no reading of the curse
    // begins.
    key_frame(task, gfx::Key::F9);
    ASSERT_TRUE(app.screen.is<ui::screens::WorldMap>()) << app.screen.label();
    frames(task, 10);
    ASSERT_EQ(g.world.armies[0].tile(g.world.map), *beside);
    const auto& last = ui::world_view::LAST_CAM.slot();
    ASSERT_TRUE(last);
    const ui::world_view::Camera camera = ui::world_view::Camera::looking_at(
        g, last->zoom, last->centre.value_or(ui::world_view::hero_point(g)));
    const auto [ax, ay] = g.world.map.center(beside->x, beside->y);
    click(task, camera.screen_at({ax, ay}));
    const std::string reading = i18n::fill(i18n::tr("Reading «{name}»…"), {{"name", name}});
    EXPECT_FALSE(text_at(task, reading));
    EXPECT_FALSE(g.reading);
}

// The game with two recruits quick-saved, the first able to be promoted.
struct Saved {
    std::size_t army = 0;
    std::size_t recruit = 0;
    Slot slot;
    rules::content::UnitId kind;
    std::vector<rules::units::UpgradeStep> options;
};

class UnderWay : public GameEnds {
  protected:
    void start(ui::Task& task) {
        new_game(task, 0, true);
        ASSERT_FALSE(HasFatalFailure());
        hire_two(task);
        ASSERT_FALSE(HasFatalFailure());
        rules::game::Game& g = *task.app().game;
        saved.army = g.squad.size();
        saved.recruit = saved.army - 2;
        rules::units::Unit& u = g.squad[saved.recruit];
        u.level = 2;
        saved.slot = u.slot;
        saved.kind = u.def;
        saved.options = u.upgrade_tree(*g.content, false);
        ASSERT_FALSE(saved.options.empty());
        quick_save(task);
        ASSERT_FALSE(HasFatalFailure());
        open_army(task);
    }
    Saved saved;
};

TEST_F(UnderWay, ADismissalConfirmedThenF9KeepsTheLoadedGamesUnit) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    const rules::game::Game& g = *app.game;
    dismiss_asked(task, saved.slot);
    ASSERT_FALSE(HasFatalFailure());
    const auto confirm = text_at(task, "Confirm");
    ASSERT_TRUE(confirm);
    click(task, *confirm);
    ASSERT_EQ(g.squad.size(), saved.army) << "the effect plays first";
    quick_load(task);
    ASSERT_FALSE(HasFatalFailure());
    open_army(task);
    ASSERT_FALSE(HasFatalFailure());
    frames(task, 40);
    EXPECT_EQ(g.squad.size(), saved.army);
    EXPECT_FALSE(app.notice && app.notice->find("leaves your army") != std::string::npos)
        << *app.notice;
}

TEST_F(UnderWay, AnUpgradeClickedThenF9PromotesNothing) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start(task);
    ASSERT_FALSE(HasFatalFailure());
    const rules::game::Game& g = *task.app().game;
    select(task, saved.slot);
    ASSERT_FALSE(HasFatalFailure());
    const gfx::Rect P = ui::window_layout::scaled(1, [] { return iv::army_layout(); }).tree_pane;
    const float s = std::min(0.28f * P.w, 0.36f * P.h);
    const std::uint8_t column =
        iv::option_column(*g.content, saved.kind, saved.options[0].target, 0);
    const float centres[3] = {0.17f, 0.5f, 0.83f};
    click(task, {P.x + centres[column] * P.w, P.y + 0.04f * P.h + s / 2});
    ASSERT_EQ(iv::PROMO.slot().stage, iv::Promotion::WAITING) << "the promotion plays";
    quick_load(task);
    ASSERT_FALSE(HasFatalFailure());
    open_army(task);
    ASSERT_FALSE(HasFatalFailure());
    frames(task, 150);
    EXPECT_EQ(g.squad[saved.recruit].def, saved.kind);
    EXPECT_EQ(g.squad.size(), saved.army);
}

}  // namespace game_slot_program_test
}  // namespace
