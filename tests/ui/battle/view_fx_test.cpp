// What the battle board draws over its cards, read from the paint log: the
// strike's flash and number, the echo, the experience fallback and upgrade
// sign, the click hint's box, the effect frames' refusals and the title.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rules/content/content.h"
#include "rules/game/game.h"
#include "runtime/i18n.h"
#include "sheet/sheet_fixture.h"
#include "ui/battle/layout.h"
#include "ui/battle/view.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/piece_fixture.h"

namespace {
namespace battle_fx_tests {

using namespace ui::battle_view;
using piece_test::Kind;
using rules::battle::ActKind;
using rules::battle::Team;

// Built on the first call and shared afterwards, so the tests don't load the content again for
// each battle.
std::shared_ptr<const rules::content::Content> builtin() {
    static const auto c =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    return c;
}

// The same unit on both sides, in the front row of column 1. The player's fighter has index 0 and
// the enemy's index 1, which acting() and the experience test rely on.
Battle one_against_one() {
    const auto content = builtin();
    const auto id = rules::content::UnitId(content->units().at(0).global_index);
    std::vector<std::pair<std::uint32_t, rules::units::Unit>> player;
    player.emplace_back(0, rules::units::Unit::make(*content, id, rules::formation::Row::Front, 1));
    std::vector<rules::units::Unit> enemy{
        rules::units::Unit::make(*content, id, rules::formation::Row::Front, 1)};
    Battle b = Battle::create(content, player, enemy, false);
    b.begin();
    return b;
}

class BoardFx : public piece_test::Pieces {
  protected:
    // The base fixture goes first; English is then fixed because the tests compare the drawn words
    // literally. TearDown undoes this in reverse order.
    void SetUp() override {
        Pieces::SetUp();
        i18n::OVERRIDE.slot() = i18n::Lang::En;
    }
    void TearDown() override {
        ui::widgets::POINTER.slot().reset();
        i18n::OVERRIDE.slot().reset();
        Pieces::TearDown();
    }
    Layout layout() const { return Layout::of(true, 6, false, 1, {1280, 800}, 1, 2, 0, nullptr); }
    // A view showing `kind` from fighter 0 on fighter 1 at time t.
    BattleView acting(ActKind kind, float t, std::uint8_t echo) {
        BattleView v = BattleView::unbegun(one_against_one());
        ActionFx a;
        a.actor = 0;
        a.step.target = 1;
        a.step.primary.kind = kind;
        a.step.primary.amount = 7;
        // With these lengths the flight ends at 0.2 s and the strike at 0.6 s; with echo 1 a
        // second strike runs until 1.0 s. The times the tests pass in are chosen against these
        // limits.
        a.approach = 0.2f;
        a.strike = 0.4f;
        a.echo = echo;
        a.elapsed = t;
        a.before = v.battle.fighters;
        v.fx = a;
        return v;
    }
    // The whole text must match, and anything logged since the last clear_log() counts.
    static bool drew_text(std::string_view text) {
        for (const auto& s : of(Kind::Text))
            if (s.text == text) return true;
        return false;
    }
    // Counts fills whose colour components are exactly equal, leaving alpha out, so the literals
    // must be the same as those the view draws with.
    static std::size_t fills_of(float r, float g, float b) {
        std::size_t n = 0;
        for (const auto& s : of(Kind::Fill))
            n += s.color.r == r && s.color.g == g && s.color.b == b;
        return n;
    }
};

TEST_F(BoardFx, StrikeNumbersAndFlashesByKind) {
    // A heal without its effect picture: a green flash and "+7".
    BattleView heal = acting(ActKind::Heal, 0.3f, 2);
    heal.draw_action(layout(), {});
    EXPECT_TRUE(drew_text("+7"));
    EXPECT_EQ(fills_of(0.2f, 1.0f, 0.3f), 1u);
    // The log grows across draws; without this, texts and flashes of the previous case would still
    // be found.
    clear_log();
    BattleView curse = acting(ActKind::Curse, 0.3f, 2);
    curse.draw_action(layout(), {});
    EXPECT_TRUE(drew_text("cursed"));
    clear_log();
    BattleView longer = acting(ActKind::LongStrike, 0.3f, 2);
    longer.draw_action(layout(), {});
    // The amount 7 gets a minus for a strike and a plus for a heal, while a curse shows a word and
    // no number.
    EXPECT_TRUE(drew_text("-7 long!"));
    EXPECT_EQ(fills_of(1.0f, 0.1f, 0.1f), 1u);
}

TEST_F(BoardFx, EchoTwoHasNoReturnNorEchoStrike) {
    // Past the strike with echo 2 the animation is over: nothing drawn.
    BattleView v = acting(ActKind::Strike, 0.65f, 2);
    // The strike ended at 0.2 + 0.4 = 0.6 s, just before the 0.65 s shown here.
    v.draw_action(layout(), {});
    EXPECT_TRUE(log().empty());
    // Echo 1 strikes back on the actor in its last strike length.
    BattleView back = acting(ActKind::Strike, 0.7f, 1);
    // Differs from the amount 7, so the text below can only come from the blow struck back. At 0.7
    // s the echo strike, from 0.6 to 1.0 s, is running.
    std::get<ActionFx>(*back.fx).step.hit_back = 3;
    back.draw_action(layout(), {});
    EXPECT_TRUE(drew_text("-3 counter"));
    EXPECT_EQ(fills_of(1.0f, 0.1f, 0.1f), 1u);
}

TEST_F(BoardFx, ExperienceFallbackAndNoUpgradeSignForTheHero) {
    BattleView v = BattleView::unbegun(one_against_one());
    v.battle.fighters[0].hero = true;
    // One award: 500 points for the fighter at index 0, the one just made a hero.
    v.xp = rules::battle::Awards{{0, 500}};
    v.draw_experience(layout(), {});
    EXPECT_TRUE(drew_text("XP +500"));
    EXPECT_EQ(fills_of(0.0f, 0.12f, 0.16f), 1u);
    // The hero never gets the sign: its fallback disc is not drawn.
    EXPECT_TRUE(of(Kind::Circle).empty());
}

TEST_F(BoardFx, TheHintBoxStaysOnScreenAtTheRightEdge) {
    // Two pixels from the right edge of a screen 800 wide, so a box drawn to the right of the
    // pointer would run off it.
    ui::widgets::POINTER.slot() = gfx::Vec2{798, 300};
    draw_hint_box("Click to attack \"Bandit\"", "Damage -5 hits", {1, 0, 0, 1}, 1.0f);
    const auto fills = of(Kind::Fill);
    ASSERT_FALSE(fills.empty());
    // The box must be the first fill drawn. Its width is read back from the log, so the check
    // doesn't depend on the font: a width of 200 would put the left edge at 598.
    const gfx::Rect r = fills.front().rect;
    EXPECT_FLOAT_EQ(r.x, 800.0f - r.w - 2.0f);
    // Two lines of 16 and 8 more make 40.
    EXPECT_FLOAT_EQ(r.h, 2 * 16.0f + 8.0f);
    EXPECT_TRUE(drew_text("Damage -5 hits"));
}

TEST_F(BoardFx, TheHintNamesAKillingBlowAndNothingOffTurn) {
    Battle b = one_against_one();
    for (int i = 0; i < 50 && b.active && b.fighters[*b.active].team == Team::Enemy; ++i) b.pass();
    ASSERT_TRUE(b.active);
    BattleView v = BattleView::unbegun(std::move(b));
    std::size_t foe = 0;
    for (std::size_t i = 0; i < v.battle.fighters.size(); ++i)
        if (v.battle.fighters[i].team == Team::Enemy) foe = i;
    // One point left, so the hint has to announce a kill.
    v.battle.fighters[foe].hp = 1;
    const Fighter& f = v.battle.fighters[foe];
    const gfx::Rect card = layout().card(v.battle.formation, f.team, f.row, f.col);
    // The pointer is put in the middle of the enemy's card, using the same layout that hint()
    // gets, so both agree on where the card lies.
    ui::widgets::POINTER.slot() = gfx::Vec2{card.x + card.w / 2, card.y + card.h / 2};
    v.hint(layout());
    bool kills = false;
    // Only the ending is compared, as the damage figures before it depend on the unit.
    for (const auto& s : of(Kind::Text)) kills = kills || s.text.ends_with("hits (kills)");
    EXPECT_TRUE(kills);
    // The enemy's turn (its side AI-played) shows none.
    clear_log();
    // The player's fighter is still the active one; handing both sides to the AI is what makes the
    // hint disappear.
    v.ai_side = {true, true};
    v.hint(layout());
    EXPECT_TRUE(log().empty());
}

TEST_F(BoardFx, EffectFramesRefuseBadNumbersAndNames) {
    // Value-initialised, so the fields not set below are zero or empty. The valid indexes are 0 to
    // 6, which makes 7 the first one out of range.
    std::array<ka::data::BattleEffect, 7> effects{};
    effects[0].name = "../Windows/Frame";
    effects[1].name = "  ";
    effects[2].name = "--PAR";
    // Each call is refused for its own reason: a name that climbs out of its folder, a blank name,
    // an index past the end, and a usable name with no game data to load from.
    EXPECT_FALSE(draw_effect(effects, 0, {0, 0, 92, 92}, 0.5f));
    EXPECT_FALSE(draw_effect(effects, 1, {0, 0, 92, 92}, 0.5f));
    EXPECT_FALSE(draw_effect(effects, 7, {0, 0, 92, 92}, 0.5f));
    EXPECT_FALSE(draw_effect(effects, 2, {0, 0, 92, 92}, 0.5f));  // no install
    EXPECT_EQ(effect_key(effects[2]), "battle-effect:--PAR:0,0,0,0:0");
}

TEST(BattleClock, TheBadgesTimeInWholeMinutes) {
    struct Case {
        double minutes;
        std::uint64_t whole;
    };
    // Negative and NaN give 0, fractions are cut off and not rounded, and a value too large gives
    // the greatest number. The limits have to be handled before the conversion, since C++ leaves
    // converting an out-of-range double to an integer undefined.
    const Case cases[] = {{-5.0, 0},
                          {std::nan(""), 0},
                          {90.9, 90},
                          {1e30, std::numeric_limits<std::uint64_t>::max()}};
    for (const Case& c : cases) EXPECT_EQ(rules::clock::whole_minutes(c.minutes), c.whole);
}

class Title : public sheet_test::Texts {};

TEST_F(Title, TheEnemyByDefaultAndTheOlderGamesTitleInRussian) {
    // No foe is set, so the title falls back to its general word for the enemy.
    rules::game::Game game;
    game.hero_name = "Ayla";
    EXPECT_EQ(battle_title(game), "Battle: the army of hero Ayla against the enemy!");
    // The older title carries placeholders for the hero and the army. In Russian it replaces the
    // built-in wording, and the fallback word for the enemy fills the army's place.
    older_texts("[Battle]\r\nTitle=Битва героя #HERONAME с #ARMYNAME\r\n");
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    EXPECT_EQ(battle_title(game), "Битва героя Ayla с врага");
}

}  // namespace battle_fx_tests
}  // namespace
