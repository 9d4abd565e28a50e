// The battle frames without a window on the fixed clock: the victory pause
// over the map behind, a defeat, the exit dialog's choices and its copy
// note, a custom round's count, the window scale put back, and the layout's
// sizes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../input/input_fixture.h"
#include "gfx/gl_fixture.h"
#include "gfx/window.h"
#include "rules/battle/custom.h"
#include "rules/day/battle.h"
#include "rules/save/load_helpers.h"
#include "ui/art/assets.h"
#include "ui/battle/layout.h"
#include "ui/battle/view.h"
#include "ui/battle/view_up.h"
#include "ui/core/display.h"
#include "ui/core/screen.h"
#include "ui/input/touch_probe.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/cursor.h"
#include "ui/kit/paint.h"

namespace {
namespace battle_frame_tests {

using namespace ui::battle_view;
using rules::battle::Team;

// The map behind: how often it was drawn.
struct FakeBehind : MapBehind {
    // The victory test expects one call per frame here, and the custom round expects none, because
    // that round stands on the menu's backdrop.
    int drawn = 0;
    void draw(const rules::game::Game&, const ui::ka_art::KaArt*, ui::render_cache::Cached&,
              const ui::assets::Assets*) override {
        ++drawn;
    }
    bool tilted() const override { return false; }
};

// A scripted partner for the view: it records what the view asks for and answers from fields the
// test sets. It lives as long as the fixture, so lists and answers carry over from one frame to
// the next within a test.
struct FakeUp : Up {
    FakeBehind behind;
    std::vector<double> victories;
    std::vector<double> defeats;
    std::vector<std::optional<std::string>> notes;
    // Given back as it stands on each call, so a choice stays in force until the test resets it.
    std::optional<std::uint8_t> choice;
    bool close = false;
    int menus = 0;
    void queue_victory(const rules::game::BattleResult&, double at) override {
        victories.push_back(at);
    }
    void queue_defeat(double at) override { defeats.push_back(at); }
    // The referenced number is left as it came in; the answer travels only in the returned pair of
    // choice and close flag.
    std::pair<std::optional<std::uint8_t>, bool> battle_exit_dialog(
        std::uint8_t&, bool, const std::optional<std::string>& note) override {
        notes.push_back(note);
        return {choice, close};
    }
    std::optional<bool> question_box(std::string_view, std::string_view) override { return false; }
    void menu_backdrop() override { ++menus; }
    MapBehind& map_behind() override { return behind; }
};

// The frames draw: a small hidden window, the screen taken as 1280 × 800.
class BattleFrames : public chrome_test::WindowSuite<64, 48> {
  protected:
    // Much of this state lives outside the fixture, in slots and atomics, so a test must start
    // from known values instead of what an earlier one left.
    void SetUp() override {
        gfx::next_frame();
        gfx::input_mut() = {};
        ui::input::STATE.slot() = {};
        ui::widgets::BLOCKED.slot() = false;
        ui::widgets::SWALLOWED.slot() = false;
        // With the fixed clock, time moves by STEP for each count added to FRAMES, so the tests
        // can measure durations in frames: 150 frames of 1/60 s are 2.5 s.
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(1.0 / 60);
        ui::clock::FRAMES.store(0);
        ui::frame_state::SCREEN.slot() = {1280.0f, 800.0f, 1.0f};
        game = load_test::demo_game();
        game.foe = rules::game::Army{0};
        // A value other than the 0 that TearDown stores, so frame() can tell that the view put
        // this very scale back after drawing.
        ui::display::WINDOW_K.store(1.25f);
    }
    void TearDown() override {
        ui::display::WINDOW_K.store(0.0f);
        ui::clock::SHOT.store(false);
        ui::clock::FRAMES.store(0);
        ui::frame_state::SCREEN.slot() = {};
        ui::widgets::BLOCKED.slot() = false;
        gfx::input_mut() = {};
        ui::input::STATE.slot() = {};
        gfx::batcher().flush();
    }
    // Ends a frame: the raw input moves on and the clock gains one step. It runs after the view,
    // so a test reading the clock after frame() is one step ahead of the time the view saw.
    static void next() {
        gfx::input_mut().begin_frame();
        ui::clock::FRAMES.store(ui::clock::FRAMES.load() + 1);
    }
    BattleView view() {
        Battle b = rules::game::start_battle(game);
        b.begin();
        return BattleView::unbegun(std::move(b));
    }
    // Fells a side by writing the fields directly, with no act played. The fighters stay in the
    // list, so indexes remain valid, and clearing the dying flag leaves no death in progress.
    static void fell(BattleView& v, Team side) {
        for (auto& f : v.battle.fighters)
            if (f.team == side) {
                f.hp = 0;
                f.dying = false;
            }
    }
    // Runs one whole frame in the order the view needs: the interface's input begins, the view
    // draws and decides, the scale is checked, then the clock moves. An empty result means the
    // battle screen stays.
    std::optional<ui::Screen> frame(BattleView& v) {
        ui::input::begin_frame({});
        auto next = v.frame(game, assets, message, up);
        EXPECT_EQ(ui::display::WINDOW_K.load(), 1.25f);
        // Qualified because the local variable next hides the method of that name.
        BattleFrames::next();
        return next;
    }

    rules::game::Game game;
    ui::assets::Assets assets;
    // Filled at the start, so a test can see that leaving for the map cleared it.
    std::optional<std::string> message = std::string("toast");
    FakeUp up;
};

TEST_F(BattleFrames, AVictoryPausesFor150FixedFrames) {
    BattleView v = view();
    fell(v, Team::Enemy);
    ASSERT_EQ(v.battle.outcome(), rules::battle::Outcome::Victory);
    int frames = 0;
    std::optional<ui::Screen> next;
    // The bound only stops the test from hanging if the view never leaves; it lies well above the
    // 150 frames expected.
    while (!next && frames < 400) {
        next = frame(v);
        ++frames;
        if (!next) {
            EXPECT_EQ(ui::cursor::slots().want, ui::cursor::CLOCK);
        }
    }
    EXPECT_EQ(frames, 150);
    // The frame that leaves draws the map too, so the count equals the number of frames, not one
    // less.
    EXPECT_EQ(up.behind.drawn, 150) << "the map behind every frame";
    ASSERT_TRUE(next);
    // Either screen is accepted, as this test doesn't settle which one the demo game leads to. The
    // message and the queued victory are checked only for the map, while the cleared foe holds for
    // both.
    EXPECT_TRUE(next->is<ui::screens::WorldMap>() || next->is<ui::screens::Victory>());
    if (next->is<ui::screens::WorldMap>()) {
        EXPECT_FALSE(message);
        EXPECT_LE(up.victories.size(), 1u);
    }
    EXPECT_FALSE(game.foe);
}

TEST_F(BattleFrames, ADefeatLeavesInTheLastAnimationsFrame) {
    BattleView v = view();
    fell(v, Team::Player);
    // A running animation holds the defeat back, although the battle is already lost when the
    // first frame starts.
    v.fx = PassFx{0, 0};
    int frames = 0;
    std::optional<ui::Screen> next;
    bool had_fx = true;
    while (!next && frames < 100) {
        // Read before the frame, so after the loop it tells whether the last frame still began
        // with an animation. Together with the empty fx afterwards, this shows that the animation
        // ended and the screen changed in the same frame.
        had_fx = v.fx.has_value();
        next = frame(v);
        ++frames;
    }
    ASSERT_TRUE(next);
    EXPECT_TRUE(had_fx);
    EXPECT_FALSE(v.fx);
    // A pass lasts 0.1 s, which is 6 frames of 1/60 s; the lower bound leaves room for rounding to
    // need one more.
    EXPECT_GE(frames, 6);
    EXPECT_TRUE(next->is<ui::screens::WorldMap>());
    ASSERT_EQ(up.defeats.size(), 1u);
    // The clock has already moved one step past the frame that queued the defeat, so that step is
    // taken off. The defeat is due 0.25 s after that frame's own time.
    EXPECT_NEAR(up.defeats[0], ui::clock::now() - 1.0 / 60 + 0.25, 1e-6);
    EXPECT_FALSE(message);
}

TEST_F(BattleFrames, TheExitDialogsChoicesAndCopyNote) {
    BattleView v = view();
    v.note = "copied";
    struct Case {
        double age;
        bool shown;
    };
    // The two ages stand on either side of the 10 s for which the note is shown.
    for (const Case& c : {Case{9.9, true}, Case{10.1, false}}) {
        v.exit_open = true;
        // The clock stands still until frame() has run the view, so the view sees exactly this
        // age.
        v.note_at = ui::clock::now() - c.age;
        // Emptied for each case, so a size of one proves that the dialog was asked once in this
        // frame.
        up.notes.clear();
        frame(v);
        ASSERT_EQ(up.notes.size(), 1u);
        EXPECT_EQ(up.notes[0].has_value(), c.shown) << c.age;
    }
    // The battle code: copied, the dialog open; another choice closes it
    // and is kept for the app.
    up.choice = 6;
    frame(v);
    EXPECT_TRUE(v.exit_open);
    ASSERT_TRUE(v.note);
    // The old text "copied" has been replaced by one that holds the code's length: a code of 120
    // bytes would need "120" in it.
    EXPECT_NE(v.note->find(std::to_string(v.code.size())), std::string::npos);
    up.choice = 1;
    frame(v);
    EXPECT_FALSE(v.exit_open);
    EXPECT_EQ(v.exit_choice, 1);
    // Nothing chosen: closed only when the dialog says so.
    v.exit_open = true;
    // Without the reset the fake would answer 1 again, and the dialog would close because of the
    // choice, not the close flag.
    up.choice.reset();
    up.close = false;
    frame(v);
    EXPECT_TRUE(v.exit_open);
    up.close = true;
    frame(v);
    EXPECT_FALSE(v.exit_open);
}

TEST_F(BattleFrames, ACustomVictoryCountsOnce) {
    auto session = rules::custom::Session::make(*game.content);
    BattleView v = view();
    v.is_custom = true;
    fell(v, Team::Enemy);
    for (int i = 0; i < 20; ++i) {
        // The custom round has its own frame call, so the input, the scale check and the clock
        // step that frame() provides are repeated here.
        ui::input::begin_frame({});
        EXPECT_EQ(v.frame_custom(assets, session, up), 3);
        EXPECT_EQ(ui::display::WINDOW_K.load(), 1.25f);
        next();
    }
    // The battle stays won through all 20 frames, so a count taken per frame would give 20.
    EXPECT_EQ(session.won, 1u);
    EXPECT_EQ(session.lost, 0u);
    EXPECT_FALSE(v.xp);
    EXPECT_EQ(up.behind.drawn, 0) << "the menu's backdrop, not the map";
    EXPECT_EQ(up.menus, 20);
}

TEST_F(BattleFrames, AFallenTargetIsShownUntilItsAnimationEnds) {
    BattleView v = view();
    const Layout l = Layout::make(v.battle.formation.three_rows, v.battle.formation.cols, false);
    // The list's size means "none found"; the loop then keeps the last enemy, and the assertion
    // guards the indexing below.
    std::size_t target = v.battle.fighters.size();
    for (std::size_t i = 0; i < v.battle.fighters.size(); ++i)
        if (v.battle.fighters[i].team == Team::Enemy) target = i;
    ASSERT_LT(target, v.battle.fighters.size());
    ActionFx fx;
    fx.actor = 0;
    // Copied before the target's hp drops to 0 below, so the animation holds the fighters as they
    // stood before the blow.
    fx.before = v.battle.fighters;
    fx.step.target = target;
    fx.step.primary.killed = true;
    fx.approach = 0.1f;
    fx.strike = 0.1f;
    fx.echo = 1;
    v.fx = fx;
    v.battle.fighters[target].hp = 0;
    v.battle.fighters[target].dying = false;
    const auto& f = v.battle.fighters[target];
    // The outline runs round the square at the top of the card, so the height is replaced by the
    // width: a card of 88 × 128 gives 88 × 88.
    const gfx::Rect square = [&] {
        const gfx::Rect r = l.card(v.battle.formation, f.team, f.row, f.col);
        return gfx::Rect{r.x, r.y, r.w, r.w};
    }();
    // The card's outline at its cell, frame by frame.
    const auto outlined = [&] {
        // A fresh log is opened for one draw and removed afterwards, so no outline from an earlier
        // call can count. Position, thickness and colour must all match, which keeps other
        // outlines out.
        ui::paint::LOG.slot().emplace();
        (void)v.draw(l, "", 0, assets);
        bool seen = false;
        for (const auto& s : *ui::paint::LOG.slot())
            seen =
                seen || (s.kind == ui::paint::Kind::Outline && s.rect == square &&
                         s.thickness == 1.0f && s.color == gfx::Color{0.85f, 0.85f, 0.85f, 0.8f});
        ui::paint::LOG.slot().reset();
        return seen;
    };
    EXPECT_TRUE(outlined());
    // Set on the view's own copy, as fx was copied in. The approach and strike end at 0.2 s and
    // the echo strike at 0.3 s, so 0.25 s lies between them.
    std::get<ActionFx>(*v.fx).elapsed = 0.25f;  // struck; the echo still runs
    EXPECT_TRUE(outlined());
    v.fx.reset();
    EXPECT_FALSE(outlined());
}

// On the player's turn the board names what a click acts on: the acting
// fighter's card, each fighter it can act on, each cell it can move to; in
// an animation and on the AI's turn none of them.
TEST_F(BattleFrames, ThePlayersTurnNamesItsTouchTargets) {
    BattleView v = view();
    const auto enemy_acts = [&] {
        return v.battle.active && v.battle.fighters[*v.battle.active].team == Team::Enemy;
    };
    // Passing is bounded, and the assertions below stop the test if the player's side still isn't
    // acting.
    for (int i = 0; i < 20 && enemy_acts(); ++i) v.battle.pass();
    ASSERT_TRUE(v.battle.active);
    const std::size_t a = *v.battle.active;
    ASSERT_EQ(v.battle.fighters[a].team, Team::Player);
    // The acting fighter stood in front, face to face with an enemy.
    for (const Fighter& f : v.battle.fighters)
        if (f.team == Team::Enemy && f.standing() && f.row == 0) {
            // Written straight into the fields, so the turn isn't spent. It has to come before the
            // targets and moves are asked for, since those are compared with what the view draws.
            v.battle.fighters[a].row = 0;
            v.battle.fighters[a].col = f.col;
        }
    const Layout l = Layout::make(v.battle.formation.three_rows, v.battle.formation.cols, false);
    const auto square = [&](Team side, std::uint8_t row, std::uint8_t col) {
        const gfx::Vec2 at = l.cell(v.battle.formation, side, row, col);
        return gfx::Rect{at.x, at.y, l.card_w, l.card_w};
    };
    // Draws once with the probe on and returns the rectangles logged under one name, in the order
    // they were logged. The comparisons below therefore also need the view to follow the order of
    // targets() and moves().
    const auto named = [&](std::string_view name) {
        ui::touch_probe::LOG.slot().clear();
        ui::touch_probe::ON.slot() = true;
        (void)v.draw(l, "", 0, assets);
        ui::touch_probe::ON.slot() = false;
        std::vector<gfx::Rect> out;
        for (const auto& t : ui::touch_probe::LOG.slot())
            if (t.name == name) out.push_back({t.x, t.y, t.width, t.height});
        ui::touch_probe::LOG.slot().clear();
        return out;
    };
    const Fighter& me = v.battle.fighters[a];
    EXPECT_EQ(named("acting"), (std::vector<gfx::Rect>{square(me.team, me.row, me.col)}));
    std::vector<gfx::Rect> targets;
    for (const std::size_t t : v.battle.targets(a)) {
        const Fighter& f = v.battle.fighters[t];
        targets.push_back(square(f.team, f.row, f.col));
    }
    // Keeps the next comparison from passing on two empty lists.
    EXPECT_FALSE(targets.empty());
    EXPECT_EQ(named("target"), targets);
    std::vector<gfx::Rect> cells;
    for (const auto& c : v.battle.moves(a)) cells.push_back(square(me.team, c.row, c.col));
    EXPECT_FALSE(cells.empty());
    EXPECT_EQ(named("move"), cells);
    v.fx = PassFx{a, 0};
    EXPECT_TRUE(named("acting").empty());
    EXPECT_TRUE(named("target").empty());
    // The animation is taken away again, so that the AI's ownership of the turn is the only reason
    // left for naming nothing.
    v.fx.reset();
    v.ai_side = {true, true};
    EXPECT_TRUE(named("target").empty());
    EXPECT_TRUE(named("move").empty());
}

TEST(BattleLayout, CardScaleAndPanel) {
    struct Case {
        bool three_rows;
        std::uint32_t columns;
        float s;
        std::uint32_t rows;
        std::uint32_t shown_columns;
    };
    // Of these cases only three rows with five columns shrink the cards, to two thirds, and show
    // three rows; the others keep full size with two rows and six columns, even when only four are
    // asked for.
    for (const Case& c : {Case{true, 6, 1, 2, 6}, Case{true, 5, 2.0f / 3, 3, 5},
                          Case{true, 4, 1, 2, 6}, Case{false, 6, 1, 2, 6}}) {
        const CardScale got = card_scale(c.three_rows, c.columns);
        EXPECT_FLOAT_EQ(got.s, c.s) << c.columns;
        EXPECT_EQ(got.rows, c.rows) << c.columns;
        EXPECT_EQ(got.columns, c.shown_columns) << c.columns;
    }
    const Layout l = Layout::of(true, 6, false, 1, {1280, 800}, 1, 2, 40, nullptr);
    // Centred across the screen: (1280 - 836) / 2 = 222.
    EXPECT_EQ(l.panel, (gfx::Rect{222, 80, 836, 600}));
    EXPECT_EQ(l.card_w, 88);
    EXPECT_EQ(l.card_h, 128);
    // The six columns are centred on the divider.
    const float left = l.first_col_x - l.divider.x;
    // The sixth column starts five pitches after the first, and adding the card's width gives its
    // right edge. The gaps on both sides may differ by up to one pixel.
    const float right = l.divider.x + l.divider.w - (l.first_col_x + 5 * l.col_pitch + l.card_w);
    EXPECT_NEAR(left, right, 1);
}

}  // namespace battle_frame_tests
}  // namespace
