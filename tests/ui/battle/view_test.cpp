// The battle view without a window: its makers and small services, the
// animation clock (echo phases, animation speed, card moves, hit shake,
// cues), the turn's owner and the keys, the quick-battle worker, and
// battles recorded with each AI replayed through the view.
#include "ui/battle/view.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../input/input_fixture.h"
#include "rules/battle/ai.h"
#include "rules/battle/custom_code.h"
#include "rules/battle/max_ai/search_state.h"
#include "rules/content/content.h"
#include "rules/recording/tape.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/battle/layout.h"
#include "ui/kit/cursor.h"

namespace {
namespace battle_view_tests {

using namespace ui::battle_view;
using rules::battle::Team;
using Kind = ui::audio::Cue::Kind;

std::shared_ptr<const rules::content::Content> builtin() {
    static const auto c =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    return c;
}

// The built-in content's units, first and by index.
std::uint32_t unit_id(std::size_t i) {
    return builtin()->units().at(i).global_index;
}

// A begun battle of the units (by index into the content's list) in the
// front row, columns from 1.
Battle battle_of(const std::vector<std::size_t>& mine, const std::vector<std::size_t>& theirs) {
    const auto content = builtin();
    std::vector<std::pair<std::uint32_t, rules::units::Unit>> player;
    for (std::size_t i = 0; i < mine.size(); ++i)
        player.emplace_back(static_cast<std::uint32_t>(i),
                            rules::units::Unit::make(
                                *content, rules::content::UnitId(unit_id(mine[i])),
                                rules::formation::Row::Front, static_cast<std::uint8_t>(i + 1)));
    std::vector<rules::units::Unit> enemy;
    for (std::size_t i = 0; i < theirs.size(); ++i)
        enemy.push_back(rules::units::Unit::make(
            *content, rules::content::UnitId(unit_id(theirs[i])), rules::formation::Row::Front,
            static_cast<std::uint8_t>(i + 1)));
    Battle b = Battle::create(content, player, enemy, false);
    b.begin();
    return b;
}

// Passes the enemy's turns until the player's side acts.
void to_player(Battle& b) {
    for (int i = 0; i < 50 && b.active && b.fighters[*b.active].team == Team::Enemy; ++i) b.pass();
}

class View : public ui_test::InputTest {
  public:
    Layout layout() const { return Layout::of(true, 6, false, 1, {1280, 800}, 1, 2, 0, nullptr); }

  protected:
    void SetUp() override {
        InputTest::SetUp();
        ui::clock::STEP.store(1.0 / 64);
        SPEED.slot() = 1;
        OPTIONS.slot() = {};
        ui::audio::CUES.slot().clear();
    }
    void TearDown() override {
        OPTIONS.slot() = {};
        SPEED.slot() = 1;
        ui::audio::CUES.slot().clear();
        rules::battle::max_ai::set_spawner(nullptr);
        reap_workers(true);
        InputTest::TearDown();
    }
    // One frame: the framework's input of the last one forgotten, then advance.
    BattleView::Advanced frame(BattleView& v) {
        ui::input::begin_frame({});
        const auto a = v.advance(layout());
        next();
        return a;
    }
    void key(gfx::Key k) { press(k); }
    void click_at(gfx::Rect r) {
        in().mouse = {r.x + r.w / 2, r.y + r.h / 2};
        button(gfx::MouseButton::Left, true);
    }
    static std::vector<Kind> cue_kinds() {
        std::vector<Kind> out;
        for (const auto& c : ui::audio::CUES.slot()) out.push_back(c.kind);
        return out;
    }
};

TEST_F(View, MakersAndSmallServices) {
    SPEED.slot() = 4;
    BattleView v = BattleView::unbegun(battle_of({0}, {0}));
    EXPECT_EQ(v.ai_side, (std::array<bool, 2>{false, true}));
    EXPECT_EQ(v.speed, 4);
    EXPECT_EQ(v.exit_choice, 7);
    EXPECT_FALSE(v.watching || v.is_custom || v.fx || v.quick);
    EXPECT_TRUE(v.code.starts_with("MVB1:"));

    // The speed cycle, SPEED following.
    for (const auto& [from, to] :
         std::vector<std::pair<int, int>>{{1, 2}, {2, 4}, {4, 1}, {3, 2}}) {
        v.speed = static_cast<std::uint8_t>(from);
        v.next_speed();
        EXPECT_EQ(v.speed, to) << from;
        EXPECT_EQ(SPEED.slot(), to) << from;
    }

    // The code's AI kind: the search AI whatever the built-in level.
    struct Ai {
        bool max;
        std::uint8_t level;
        std::uint8_t kind;
    };
    for (const Ai& c : {Ai{true, 1, 2}, Ai{true, 2, 2}, Ai{false, 2, 1}, Ai{false, 1, 0}}) {
        Battle b = battle_of({0}, {0});
        b.max_ai = c.max;
        b.ai_level = c.level;
        const auto decoded =
            rules::custom_code::decode(BattleView::unbegun(std::move(b)).code, *builtin());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->ai_strength, c.kind) << c.max << int(c.level);
    }

    EXPECT_TRUE(BattleView::take_replay(BattleView::make(battle_of({0}, {0}))).second.empty());
    const std::vector<BattleAct> acts{rules::recording::actions::Pass{},
                                      rules::recording::actions::HeroAutoStep{}};
    EXPECT_EQ(BattleView::take_replay(BattleView::replay(battle_of({0}, {0}), acts)).second, acts);

    BattleView dead = BattleView::unbegun(battle_of({0, 0}, {0}));
    for (auto& f : dead.battle.fighters)
        if (f.team == Team::Enemy) f.hp = 0;
    const std::int32_t hp = dead.battle.fighters[0].hp + dead.battle.fighters[1].hp;
    EXPECT_EQ(dead.state_line(), "round " + std::to_string(dead.battle.round) +
                                     ", Player 2 alive, " + std::to_string(hp) +
                                     " hp, Enemy 0 alive, 0 hp, " +
                                     std::string(rules::battle::debug(dead.battle.outcome())));
}

TEST_F(View, HitShakeFromTheEnvironment) {
    struct Case {
        const char* value;
        bool on;
    };
    for (const Case& c : {Case{" 1 \t", true}, Case{"1", true}, Case{"true", false},
                          Case{nullptr, false}, Case{"0", false}}) {
        if (c.value)
            setenv("MORVEK_HIT_SHAKE", c.value, 1);
        else
            unsetenv("MORVEK_HIT_SHAKE");
        bool seen = !c.on;
        std::thread([&] { seen = env_hit_shake(); }).join();
        EXPECT_EQ(seen, c.on) << (c.value ? c.value : "unset");
    }
    unsetenv("MORVEK_HIT_SHAKE");
}

// An action animation of chosen lengths on a real battle's first two fighters.
ActionFx made_fx(std::uint8_t echo, rules::battle::ActKind kind, std::int32_t amount, bool killed,
                 const Battle& b) {
    ActionFx fx;
    fx.actor = 0;
    fx.before = b.fighters;
    fx.step.target = b.fighters.size() - 1;
    fx.step.primary.kind = kind;
    fx.step.primary.amount = amount;
    fx.step.primary.killed = killed;
    fx.approach = 0.125f;
    fx.strike = 0.25f;
    fx.echo = echo;
    return fx;
}

TEST_F(View, EchoPhasesEndTheAnimation) {
    // Echo 2 ends after the strike, 1 after an echo strike, 0 after the
    // return flight and the echo strike; the cues follow the phases.
    struct Case {
        std::uint8_t echo;
        int frames;  // of 1/64 s
        std::vector<Kind> cues;
    };
    for (const Case& c :
         {Case{2, 24, {Kind::BattleFight}}, Case{1, 40, {Kind::BattleFight, Kind::BattleSorcery}},
          Case{0, 48, {Kind::BattleFight, Kind::BattleFight}}}) {
        BattleView v = BattleView::unbegun(battle_of({0}, {0}));
        v.ai_side = {false, false};
        v.fx = made_fx(c.echo, rules::battle::ActKind::Strike, 0, false, v.battle);
        ui::audio::CUES.slot().clear();
        int frames = 0;
        while (v.fx && frames < 200) {
            frame(v);
            ++frames;
            if (frames == 7) {
                EXPECT_TRUE(cue_kinds().empty()) << int(c.echo);  // still flying
            }
        }
        EXPECT_EQ(frames, c.frames) << int(c.echo);
        EXPECT_EQ(cue_kinds(), c.cues) << int(c.echo);
        // The echo marks the actor as hit (echo 1) or with the option's kind.
        const bool actor_hit = v.marks.size() > 0 && v.marks[0][0];
        EXPECT_EQ(actor_hit, c.echo == 1) << int(c.echo);
    }
}

TEST_F(View, AnimationSpeedAndCardMoves) {
    // At 100 % a strike's animation has no length: it ends on the next frame.
    OPTIONS.slot().anim_speed = 100.0f;
    Battle b = battle_of({0}, {0});
    to_player(b);
    BattleView v = BattleView::unbegun(std::move(b));
    v.ai_side = {false, false};
    ASSERT_TRUE(v.battle.active);
    const std::size_t me = *v.battle.active;
    const std::size_t foe = v.battle.fighters.size() - 1;
    const auto done = v.battle.act_with(foe, v.battle.options(me, foe).at(0));
    ASSERT_TRUE(done);
    const ActionFx fx = act_fx(v.battle, me, *done, 500, v.battle.fighters);
    EXPECT_EQ(fx.approach, 0);
    EXPECT_EQ(fx.strike, 0);
    v.fx = fx;
    frame(v);
    EXPECT_FALSE(v.fx);

    // Without it: 1.8 ms a unit of distance and 0.35 s of strike; a speed
    // of 60 % caps the approach at 200 ms and shortens the strike.
    OPTIONS.slot().anim_speed.reset();
    EXPECT_FLOAT_EQ(act_fx(v.battle, me, *done, 100, {}).approach, 0.18f);
    EXPECT_FLOAT_EQ(act_fx(v.battle, me, *done, 100, {}).strike, 0.35f);
    OPTIONS.slot().anim_speed = 60.0f;
    EXPECT_FLOAT_EQ(act_fx(v.battle, me, *done, 500, {}).approach, 0.2f);
    EXPECT_FLOAT_EQ(act_fx(v.battle, me, *done, 500, {}).strike, 0.12f);

    // A card move of 2,000 pixels with 88-pixel cards lasts 0.2 s.
    Layout far = layout();
    ASSERT_EQ(far.card_w, 88);
    far.col_pitch = 400;
    const CardMoveFx move = card_move_fx(far, 0, Team::Player, {0, 0}, {0, 5});
    EXPECT_FLOAT_EQ(move.to.x - move.from.x, 2000);
    EXPECT_FLOAT_EQ(move.length, 0.2f);
    // A pass lasts 0.1 s of battle clock: 7 frames of 1/64.
    v.fx = PassFx{me, 0};
    int frames = 0;
    while (v.fx && frames < 50) {
        frame(v);
        ++frames;
    }
    EXPECT_EQ(frames, 7);
}

TEST_F(View, HitShakeAndMarks) {
    EXPECT_EQ(hit_strength(10, 10, true), 1.0f);
    EXPECT_FLOAT_EQ(hit_strength(5, 10, false), 0.6f);
    struct Case {
        rules::battle::ActKind kind;
        std::int32_t amount;
        bool killed;
        float strength;
        bool hit_mark;
    };
    using K = rules::battle::ActKind;
    for (const Case& c :
         {Case{K::Strike, 0, true, 1.0f, false},  // the target's max below
          Case{K::Curse, 5, false, 0.0f, true}, Case{K::Bless, 5, false, 0, false}}) {
        OPTIONS.slot().hit_shake = true;
        BattleView v = BattleView::unbegun(battle_of({0}, {0}));
        v.ai_side = {false, false};
        ActionFx fx = made_fx(2, c.kind, c.amount, c.killed, v.battle);
        if (c.kind == K::Strike)
            fx.step.primary.amount = v.battle.fighters[fx.step.target].max_hp();
        v.fx = fx;
        while (v.fx) frame(v);
        EXPECT_FLOAT_EQ(v.shake.strength, c.strength) << int(c.kind);
        EXPECT_EQ(v.marks.at(fx.step.target)[0], c.hit_mark) << int(c.kind);
        EXPECT_EQ(v.marks.at(fx.step.target)[1], c.kind == K::Bless) << int(c.kind);
    }
    // With the shake off nothing shakes.
    OPTIONS.slot().hit_shake = false;
    BattleView v = BattleView::unbegun(battle_of({0}, {0}));
    v.ai_side = {false, false};
    v.fx = made_fx(2, K::Strike, 10, true, v.battle);
    while (v.fx) frame(v);
    EXPECT_EQ(v.shake.strength, 0);
}

TEST_F(View, TheLogLine) {
    BattleView v = BattleView::unbegun(battle_of({0}, {0}));
    for (const auto& [text, shown] : std::vector<std::pair<std::string, bool>>{
             {"-- Turn 2 --", false}, {"-", true}, {"A hits B", true}}) {
        v.line.reset();
        v.battle.log.push_back(text);
        v.note_log();
        EXPECT_EQ(v.line.has_value(), shown) << text;
    }
    EXPECT_FLOAT_EQ(v.line_left, 2.5f);
}

TEST_F(View, EnterQuickBattlesOnlyInTheFirstFrame) {
    Battle b = battle_of({0}, {0});
    to_player(b);
    {
        BattleView v = BattleView::unbegun(b);
        key(gfx::Key::Enter);
        frame(v);
        EXPECT_TRUE(v.decided());
        EXPECT_TRUE(v.quick_done);
    }
    BattleView v = BattleView::unbegun(b);
    // SPACE on a fighter without an option on itself passes one action.
    const TurnMark before = TurnMark::of(v.battle);
    key(gfx::Key::Space);
    frame(v);
    ASSERT_TRUE(v.fx);
    EXPECT_TRUE(std::holds_alternative<PassFx>(*v.fx));
    EXPECT_NE(TurnMark::of(v.battle), before);
    while (v.fx) frame(v);
    key(gfx::Key::Enter);
    frame(v);
    EXPECT_FALSE(v.decided());
}

TEST_F(View, AClickOnAnEmptyEnemyCellDoesNothing) {
    Battle b = battle_of({0}, {0});
    to_player(b);
    BattleView v = BattleView::unbegun(std::move(b));
    const TurnMark before = TurnMark::of(v.battle);
    click_at(layout().card(v.battle.formation, Team::Enemy, 0, 4));
    frame(v);
    EXPECT_FALSE(v.fx);
    EXPECT_EQ(TurnMark::of(v.battle), before);
    // A click on the enemy strikes it.
    click_at(layout().card(v.battle.formation, Team::Enemy, 0, 1));
    frame(v);
    ASSERT_TRUE(v.fx);
    EXPECT_TRUE(std::holds_alternative<ActionFx>(*v.fx));
}

TEST_F(View, WatchingAndTakingOver) {
    BattleView both = BattleView::custom(battle_of({0}, {0}), {true, true});
    key(gfx::char_key('w'));
    frame(both);
    EXPECT_EQ(both.ai_side, (std::array<bool, 2>{false, true}));
    EXPECT_FALSE(both.watching);
    key(gfx::char_key('w'));
    frame(both);
    EXPECT_TRUE(both.watching);
    // S cycles the speed only while the AI plays both sides.
    key(gfx::char_key('s'));
    frame(both);
    EXPECT_EQ(both.speed, 2);
}

TEST_F(View, TheOpenExitDialogStopsStepsAndKeys) {
    BattleView v = BattleView::custom(battle_of({0, 0}, {0, 0}), {true, true});
    key(gfx::Key::Escape);
    const auto opened = frame(v);
    EXPECT_TRUE(opened.exit_opened);
    EXPECT_TRUE(v.exit_open);
    const TurnMark mark = TurnMark::of(v.battle);
    for (int i = 0; i < 30; ++i) {
        ui::widgets::BLOCKED.slot() = false;  // the frame puts it back for the dialog
        if (i == 3) key(gfx::char_key('q'));
        const auto a = frame(v);
        EXPECT_FALSE(a.exit_opened);
        EXPECT_TRUE(ui::widgets::BLOCKED.slot());
    }
    EXPECT_EQ(TurnMark::of(v.battle), mark);
    EXPECT_FALSE(v.decided());
    EXPECT_EQ(v.pointer(), ui::cursor::NORMAL);
}

// Spawners of the quick-battle worker: one refusing, one whose thread drops
// the work unrun.
base::Result<base::Thread, std::string> refuse(std::string, std::function<void()>) {
    return base::err(std::string("no threads"));
}
base::Result<base::Thread, std::string> drop(std::string name, std::function<void()>) {
    return base::try_spawn(std::move(name), [] {});
}

TEST_F(View, TheQuickBattleWorker) {
    Battle b = battle_of({0, 0}, {0, 0});
    b.max_ai = true;
    to_player(b);
    {
        // Refused: the built-in AI finishes at once.
        rules::battle::max_ai::set_spawner(refuse);
        BattleView v = BattleView::unbegun(b);
        v.quick_battle();
        EXPECT_FALSE(v.quick);
        EXPECT_TRUE(v.decided());
        EXPECT_TRUE(v.quick_done);
    }
    {
        // Gone without a result: finished here by the built-in AI.
        rules::battle::max_ai::set_spawner(drop);
        BattleView v = BattleView::unbegun(b);
        v.quick_battle();
        ASSERT_TRUE(v.quick);
        for (int i = 0; i < 400 && !v.decided(); ++i) {
            frame(v);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(v.decided());
        EXPECT_FALSE(v.quick);
    }
    rules::battle::max_ai::set_spawner(nullptr);
    {
        // Dropped mid-play: the holder keeps the worker until it is done.
        BattleView v = BattleView::unbegun(b);
        v.quick_battle();
        ASSERT_TRUE(v.quick);
        EXPECT_EQ(v.pointer(), ui::cursor::CLOCK);
    }
    reap_workers(true);
    EXPECT_EQ(reap_workers(false), 0u);
}

TEST_F(View, ASearchAiTurnTakesManyFrames) {
    Battle b = battle_of({0, 0}, {0, 0});
    b.max_ai = true;
    to_player(b);
    BattleView v = BattleView::unbegun(std::move(b));
    for (int i = 0;
         i < 10 && v.battle.active && v.battle.fighters[*v.battle.active].team == Team::Player;
         ++i) {
        key(gfx::Key::Space);
        frame(v);
        while (v.fx) frame(v);
    }
    ASSERT_TRUE(v.battle.active);
    ASSERT_EQ(v.battle.fighters[*v.battle.active].team, Team::Enemy);
    // Until the player's side acts again, every frame answers at once.
    int frames = 0;
    bool clock_seen = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (v.battle.active && v.battle.fighters[*v.battle.active].team == Team::Enemy &&
           std::chrono::steady_clock::now() < until) {
        if (!v.fx) clock_seen = clock_seen || v.pointer() == ui::cursor::CLOCK;
        frame(v);
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GT(frames, 2);
    EXPECT_TRUE(clock_seen);
    EXPECT_FALSE(v.decided() && v.battle.round == 0);
}

// Plays a view to its end on the fixed clock.
void play_out(View& t, BattleView& v, std::size_t limit = 20000) {
    for (std::size_t i = 0; i < limit; ++i) {
        if (v.advance(t.layout()).finished) return;
        ui::input::begin_frame({});
    }
}

// This thread's language for the scope's lifetime.
class LangScope {
  public:
    explicit LangScope(i18n::Lang lang) : saved_(i18n::OVERRIDE.slot()) {
        i18n::OVERRIDE.slot() = lang;
    }
    ~LangScope() { i18n::OVERRIDE.slot() = saved_; }
    LangScope(const LangScope&) = delete;
    LangScope& operator=(const LangScope&) = delete;

  private:
    std::optional<i18n::Lang> saved_;
};

TEST_F(View, RecordedBattlesReplayThroughTheView) {
    struct Case {
        const char* name;
        bool search;
        i18n::Lang lang;
    };
    for (const Case& c :
         {Case{"built-in AI", false, i18n::Lang::En}, Case{"search AI", true, i18n::Lang::En},
          Case{"search AI in Russian", true, i18n::Lang::Ru}}) {
        SCOPED_TRACE(c.name);
        const bool search = c.search;
        const LangScope lang(c.lang);
        Battle start = battle_of({0, 0}, {0, 0});
        start.max_ai = search;
        to_player(start);
        std::vector<BattleAct> acts;
        Battle ended;
        {
            rules_test::TapeLog tape;
            BattleView v = BattleView::unbegun(start);
            if (search) {
                // The quick battle on the worker, its act kept on this thread.
                v.quick_battle();
                for (int i = 0; i < 4000 && v.quick; ++i) {
                    frame(v);
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            } else {
                v.watching = true;
                v.speed = 4;
                play_out(*this, v);
            }
            ASSERT_TRUE(v.decided());
            acts = tape.acts();
            ended = v.battle;
        }
        if (search) {
            ASSERT_EQ(acts.size(), 1u);
            EXPECT_TRUE(std::holds_alternative<rules::recording::actions::MaxPlayToEnd>(acts[0]));
        }
        BattleView replay = BattleView::replay(start, acts);
        play_out(*this, replay);
        EXPECT_EQ(replay.battle.outcome(), ended.outcome());
        ASSERT_EQ(replay.battle.fighters.size(), ended.fighters.size());
        for (std::size_t i = 0; i < ended.fighters.size(); ++i)
            EXPECT_EQ(replay.battle.fighters[i].hp, ended.fighters[i].hp) << i;
        // The worker's lines are those of the battle played here, in the
        // language of this thread.
        EXPECT_EQ(replay.battle.log, ended.log);
        ASSERT_FALSE(ended.log.empty());
        EXPECT_FALSE(ended.log.front().empty());
        const auto cyrillic = [](const std::string& line) {
            return line.find("\xd0") != std::string::npos || line.find("\xd1") != std::string::npos;
        };
        EXPECT_EQ(std::any_of(ended.log.begin(), ended.log.end(), cyrillic),
                  c.lang == i18n::Lang::Ru);
    }
}

}  // namespace battle_view_tests
}  // namespace
