// An item's description box with a fake face: its lines and restriction
// keys, the shrinking of an overflowing box, the floating box's size on the
// screen and under the text-size setting, and the event window's item tips.
#include "ui/dialogs/item_text.h"

#include <gtest/gtest.h>

#include <memory>

#include "rules/game/game.h"
#include "rules/helpers.h"
#include "ui/dialogs/item_cards.h"
#include "ui/kit/chrome/piece_fixture.h"

namespace {
namespace item_text_test {

namespace it = ui::item_text;
using ka::data::ArtefactType;
using ka::data::MagicSchool;

// Ids the cases use to look items up in the content; 99 is left unused because one test needs an
// id that finds nothing.
constexpr std::uint32_t SWORD = 1, RING = 2, HELM = 3, PLAIN = 4, STAFF = 5, BOW = 6, TOME = 7;

// Sets just the four properties the description box is tested on, and leaves every other field as
// rules_test::item made it.
ka::data::ArtefactDef def(std::uint32_t id, ArtefactType type, std::string name,
                          std::optional<MagicSchool> school, std::string descript) {
    ka::data::ArtefactDef a = rules_test::item(id, std::move(name));
    a.artefact_type = type;
    a.magic = school;
    a.descript = std::move(descript);
    return a;
}

// Each item stands for one case: PLAIN has an effect but no description, TOME has far more text
// than a small box can hold, and the others pair a type with a school or with none.
rules::game::Game game_with_items() {
    ka::data::ArtefactDef plain = def(PLAIN, ArtefactType::Ring, "Plain ring", std::nullopt, "");
    plain.flat_changes[ka::data::Stat::AttackBlow] = 2;
    std::string long_text;
    // 400 repeats of five characters give 2000, enough to overflow the 300 by 120 box even after
    // shrinking.
    for (int i = 0; i < 400; ++i) long_text += "word ";
    rules::game::Game g;
    g.content = std::make_shared<const rules::content::Content>(
        std::vector<ka::data::UnitDef>{rules_test::unit(1, "Hero")},
        std::vector<ka::data::ArtefactDef>{
            def(SWORD, ArtefactType::BlowWeapon, "Grim blade", MagicSchool::Death, "Cold."),
            def(RING, ArtefactType::Ring, "Ring of dawn", MagicSchool::Life, "Warm."),
            def(HELM, ArtefactType::Helm, "Iron helm", std::nullopt, "Sturdy."), plain,
            def(STAFF, ArtefactType::Staff, "Oak staff", MagicSchool::Elemental, "Green."),
            def(BOW, ArtefactType::ShotWeapon, "Yew bow", std::nullopt, "Long."),
            def(TOME, ArtefactType::Item, "Tome", std::nullopt, long_text)},
        std::vector<ka::data::SpellDef>{}, ka::data::GlobalOptions{}, true, 6);
    return g;
}

class ItemText : public piece_test::Pieces {
  protected:
    void SetUp() override {
        Pieces::SetUp();
        ui::display::TEXT_SIZE.store(1.0f);
    }
    // The text size and the card table outlive a single test, so both are put back before the base
    // fixture is torn down; otherwise a 1.3 text size would carry over into whatever runs next.
    void TearDown() override {
        ui::display::TEXT_SIZE.store(1.0f);
        ui::dialog::CARDS.slot() = nullptr;
        Pieces::TearDown();
    }
    // Asks for the lines of the fixed box rather than the floating one, with every scale at 1, so
    // that only the item and the wrap width vary.
    std::vector<it::Line> lines(std::uint32_t item, float wrap = 400) {
        return it::lines_at(game, it::ItemId(item), wrap, 1.0f, 1.0f, false, 1.0f);
    }
    rules::game::Game game = game_with_items();
};

// Checks the order of the lines: name, restriction if there is one, an empty spacer, then the
// description.
TEST_F(ItemText, TheRestrictionLineFollowsTypeAndSchool) {
    struct Case {
        std::uint32_t item;
        std::optional<std::string> restriction;
    };
    for (const Case& c :
         {Case{SWORD, "dark forces only"}, Case{RING, "mages only"}, Case{HELM, std::nullopt},
          Case{STAFF, "elemental mages only"}, Case{BOW, "archers only"}}) {
        const std::vector<it::Line> got = lines(c.item);
        ASSERT_GE(got.size(), 3u) << c.item;
        EXPECT_EQ(got[0].face, 2) << c.item;
        std::size_t next = 1;
        if (c.restriction) {
            EXPECT_EQ(got[1].text, *c.restriction) << c.item;
            EXPECT_EQ(got[1].colour, (gfx::Color{0.608f, 0.608f, 0.608f, 1})) << c.item;
            next = 2;
        }
        EXPECT_EQ(got[next].text, "") << c.item;
        EXPECT_EQ(got[next + 1].colour, (gfx::Color{0.902f, 0.902f, 0.510f, 1})) << c.item;
    }
    // The whole table for the types the cases leave out.
    EXPECT_EQ(it::restriction_key(ArtefactType::Staff, MagicSchool::Death), "OnlyForDeathMages");
    EXPECT_EQ(it::restriction_key(ArtefactType::Staff, std::nullopt), "OnlyForMages");
    EXPECT_EQ(it::restriction_key(ArtefactType::Staff, MagicSchool::Life), "OnlyForLifeMages");
    EXPECT_EQ(it::restriction_key(ArtefactType::Shield, std::nullopt), "OnlyForWarriors");
    // The school can change the answer for one type: a bow without a school is for archers, while
    // a Death one gives this key.
    EXPECT_EQ(it::restriction_key(ArtefactType::ShotWeapon, MagicSchool::Death), "NotForUse");
    EXPECT_EQ(it::restriction_key(ArtefactType::Potion, MagicSchool::Elemental), "OnlyForMages");
    EXPECT_EQ(it::restriction_key(ArtefactType::Amulet, std::nullopt), std::nullopt);
}

TEST_F(ItemText, AnEmptyDescriptionShowsTheNameAndEffectsOnly) {
    const std::vector<it::Line> got = lines(PLAIN);
    // Without a description the spacer goes too, and a ring with no school has no restriction,
    // which leaves the name and the effects.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "Plain ring");
    EXPECT_EQ(got[1].colour, (gfx::Color{0.922f, 0.647f, 0.294f, 1}));
    EXPECT_NE(got[1].text, "");
    EXPECT_NE(got[1].text.back(), ' ');
    // An id the content lacks gives no lines.
    EXPECT_TRUE(lines(99).empty());
}

TEST_F(ItemText, AnOverflowingBoxShrinksToTheFirstStepNotAboveSixTenths) {
    // The long tome: five steps of 0.9, then drawn as it is.
    const gfx::Rect small{0, 0, 300, 120};
    const it::Layout tome = it::layout(game, it::ItemId(TOME), small, it::TooltipStyle::Boxed, 1);
    // Four steps give 0.9^4 = 0.6561, still above 0.6, so a fifth is taken and 0.9^5 = 0.59049
    // ends the shrinking.
    EXPECT_NEAR(tome.h, 0.59049f, 1e-5f);
    // The text is still taller than the box: shrinking stops at the limit, not when everything
    // fits.
    EXPECT_GT(tome.total, small.h);
    // A box the text fits in keeps the scale; the text sits centred.
    const gfx::Rect big{0, 0, 300, 200};
    const it::Layout helm = it::layout(game, it::ItemId(HELM), big, it::TooltipStyle::Boxed, 1);
    EXPECT_FLOAT_EQ(helm.h, 1.0f);
    // Half the spare height, rounded down, but at least 4 from the top edge. A total of 61 would
    // give floor(69.5) = 69.
    EXPECT_FLOAT_EQ(helm.top, std::max(4.0f, std::floor((200 - helm.total) / 2)));
    // Touch screens shrink the line factor instead while it stays above 0.6.
    ui::display::DP.store(1.0f);
    const it::Layout touch = it::layout(game, it::ItemId(TOME), small, it::TooltipStyle::Boxed, 1);
    EXPECT_FLOAT_EQ(touch.h, 1.0f);
    // One more 0.9 step from 0.6667 would reach 0.6, so the range accepts a stop on either side of
    // that limit.
    EXPECT_LE(touch.l, 0.6f / 0.9f);
    EXPECT_GT(touch.l, 0.5f);
}

TEST_F(ItemText, AFloatingBoxStaysWithinTheScreenAndGrowsByAFifthForLargerText) {
    const gfx::Vec2 normal = it::tooltip_size(game, it::ItemId(HELM), 1);
    EXPECT_FLOAT_EQ(normal.x, 272);
    ui::display::TEXT_SIZE.store(1.3f);
    const gfx::Vec2 larger = it::tooltip_size(game, it::ItemId(HELM), 1);
    EXPECT_FLOAT_EQ(larger.x, 272 * 1.2f);
    const auto at = [&](bool tooltip) {
        return it::lines_at(game, it::ItemId(HELM), 400, 1, 1, tooltip, 1).front().size;
    };
    // The base size has to be measured at setting 1.0, before the setting goes back up to 1.3.
    ui::display::TEXT_SIZE.store(1.0f);
    const float base = at(true);
    ui::display::TEXT_SIZE.store(1.3f);
    // At setting 1.3 the floating box's text grows by 1.2 only, like its width, while the fixed
    // box's text follows the full 1.3.
    EXPECT_FLOAT_EQ(at(true), base * 1.2f);
    EXPECT_FLOAT_EQ(at(false), base * 1.3f);

    // The long tome on a small screen: 12 narrower and 8 lower than it.
    ui::frame_state::SCREEN.slot() = {200.0f, 150.0f, 1.0f};
    const gfx::Vec2 bounded = it::tooltip_size(game, it::ItemId(TOME), 2);
    EXPECT_FLOAT_EQ(bounded.x, 188);
    EXPECT_FLOAT_EQ(bounded.y, 142);
}

TEST_F(ItemText, TheEventWindowShowsAnItemTipAsItsFloatingBox) {
    ui::dialog::use_item_cards();
    ui::dialog::Cards& cards = ui::dialog::cards();
    // The second value tells the kinds apart: 0 here for an item, 1 below for a spell.
    const ui::dialog::Tip item{HELM, 0, 100, 100};
    EXPECT_EQ(cards.size(item, game, 1), it::tooltip_size(game, it::ItemId(HELM), 1));
    const gfx::Rect box{50, 50, 272, 120};
    // Emptied first so that the log holds just what the card's draw call paints.
    clear_log();
    cards.draw(item, game, box, 1, 0);
    std::vector<std::string> texts;
    bool framed = false;
    for (const auto& s : log()) {
        if (s.kind == ui::paint::Kind::Text) texts.push_back(s.text);
        if (s.kind == ui::paint::Kind::Outline && s.rect == box) framed = true;
    }
    EXPECT_TRUE(framed);
    // The comparison is exact, so the spacer between name and description must leave no text entry
    // in the log.
    EXPECT_EQ(texts, (std::vector<std::string>{"Iron helm", "Sturdy."}));
    // A spell the game's tables lack has no card.
    const ui::dialog::Tip spell{1, 1, 100, 100};
    EXPECT_EQ(cards.size(spell, game, 1), (gfx::Vec2{0, 0}));
}

}  // namespace item_text_test
}  // namespace
