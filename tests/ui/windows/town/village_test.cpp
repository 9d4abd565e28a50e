// Village offers, the village window's texts and confirming, and the
// harbour window.
#include "ui/windows/town/village.h"

#include <gtest/gtest.h>

#include "rules/economy/offers.h"
#include "rules/game/ships.h"
#include "runtime/i18n.h"
#include "ui/windows/town/town_fixture.h"

namespace town_test {
namespace {

using rules::economy::VillageOffer;

// The hero in a village holding 40 gold and 5 mana, with an offer waiting.
rules::game::Game village(std::optional<VillageOffer> offer, std::int32_t gold = 40,
                          std::int32_t mana = 5) {
    // The place ends up at index 1 of the world's locations, which is why the offer below is tied
    // to index 1 and the tests reach the village through `locations[1]`.
    rules::world::Location v = place(LocationKind::Village, "Millbrook", false);
    v.owner_name = "headman";
    v.tribute_gold = gold;
    v.tribute_mana = mana;
    rules::game::Game g = game_in(v);
    if (offer) g.offer = std::pair{rules::game::LocationIndex{1}, *offer};
    g.clock.minutes = 3000;
    return g;
}

// Stands after the `@` mark of an offer that is still being asked; the text shown after agreeing
// ends with the result instead.
const std::string QUESTION = "Will you take this offer instead of the usual tribute?";

TEST(OfferDialog, EnglishTextsMarksAndTitle) {
    i18n::set_lang(i18n::Lang::En);
    rules::game::Game g = village(VillageOffer::Priest);
    // The last argument tells the two stages apart: false gives the question, true the text shown
    // once the hero has agreed.
    const auto ask = bv::offer_dialog(g, VillageOffer::Priest, false);
    EXPECT_EQ(ask.title, "Millbrook");
    ASSERT_TRUE(ask.text);
    EXPECT_EQ(*ask.text,
              "The local priest asks you not to take the village's tribute. He sees that your "
              "soldiers need healing, and he will try to cure all he can, as far as his strength "
              "goes.#\\#\\#\\@" +
                  QUESTION);
    EXPECT_TRUE(ask.question);
    EXPECT_TRUE(ask.offer);
    EXPECT_TRUE(ask.finish_offer);

    // The agreed stage puts its result after a `|` mark and drops both the question and the offer
    // flag. `finish_offer` stays set in either stage.
    const auto witch = bv::offer_dialog(g, VillageOffer::Witch, true);
    ASSERT_TRUE(witch.text);
    EXPECT_TRUE(witch.text->ends_with(
        "#\\#\\#\\|You agree. The witch performs her ritual and your magic power grows."));
    EXPECT_FALSE(witch.question);
    EXPECT_FALSE(witch.offer);
    EXPECT_TRUE(witch.finish_offer);

    // The title comes from the hero's current location, so without one it is empty rather than an
    // error.
    g.location.reset();
    EXPECT_EQ(bv::offer_dialog(g, VillageOffer::Furs, false).title, "");
}

TEST_F(Town, ARussianOlderGameTextStandsAlone) {
    const testing_support::TempDir root;
    // The ini holds one byte per letter, while the dialog's text is compared with an ordinary
    // string literal, so the reader has to convert the text on the way.
    const std::string ini = "[Event]\r\nVillageBonus1=\xcf\xf0\xe8\xe2\xe5\xf2\r\n";
    std::filesystem::create_directories(root.path() / "Data");
    testing_support::write_file(root.path() / "Data" / "Rus_KovendarAges.ini", ini);
    // The same file lies in the root and in `Data`, so the test does not depend on which of the
    // two places is read.
    testing_support::write_file(root.path() / "Rus_KovendarAges.ini", ini);
    ui::chrome::set_install(root.path());
    i18n::set_lang(i18n::Lang::Ru);
    rules::game::Game g = village(VillageOffer::Blessing);
    // `VillageBonus1` supplies the text for the blessing, and nothing is added to it: no marks and
    // no closing question. The ini has no text for the furs, so that dialog falls back to the
    // built-in wording with its question.
    const auto d = bv::offer_dialog(g, VillageOffer::Blessing, false);
    const auto furs = bv::offer_dialog(g, VillageOffer::Furs, false);
    // The language goes back to English before the first assert, because a fatal one would return
    // and leave Russian set for the tests that follow.
    i18n::set_lang(i18n::Lang::En);
    ASSERT_TRUE(d.text);
    EXPECT_EQ(*d.text, "Привет");
    ASSERT_TRUE(furs.text);
    EXPECT_TRUE(furs.text->ends_with("#\\#\\#\\@Принять это предложение вместо обычной дани?"))
        << *furs.text;
}

// `answer_offer` hands back a screen only when the village window is to open; other results arrive
// through `dialogs`, `map.effects` and the sound cues. These collect across calls, so the test
// clears the dialogs and cues between offers and gives each offer a fresh game.
TEST_F(Town, AnsweringOffers) {
    // The hunters: a result dialog listing the furs.
    rules::game::Game furs = village(VillageOffer::Furs);
    // An empty return means no window opens, since the furs are shown by the dialog alone.
    EXPECT_FALSE(bv::answer_offer(furs, true, dialogs, map));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].items, std::vector<std::uint32_t>{rules::economy::FURS_ITEM});
    EXPECT_FALSE(dialogs[0].question);
    EXPECT_TRUE(dialogs[0].finish_offer);

    // The witch: "Magic + {magic}" filled with the gain.
    dialogs.clear();
    rules::game::Game witch = village(VillageOffer::Witch);
    EXPECT_FALSE(bv::answer_offer(witch, true, dialogs, map));
    ASSERT_EQ(dialogs.size(), 1u);
    ASSERT_EQ(dialogs[0].lines.size(), 1u);
    EXPECT_EQ(dialogs[0].lines[0], "Magic + 300");

    // The priest shows spell 1 with the good sound; a blessing whose spell
    // targets the enemy casts nothing: the tribute comes in as on declining.
    dialogs.clear();
    ui::audio::CUES.slot().clear();
    rules::game::Game priest = village(VillageOffer::Priest);
    EXPECT_FALSE(bv::answer_offer(priest, true, dialogs, map));
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(map.effects, std::vector<std::uint32_t>{1});
    ASSERT_EQ(ui::audio::CUES.slot().size(), 1u);
    EXPECT_EQ(ui::audio::CUES.slot()[0].kind, ui::audio::Cue::Kind::SpellGood);
    ui::audio::CUES.slot().clear();
    rules::game::Game blessing = village(VillageOffer::Blessing);
    blessing.offer_roll = 3;  // spell 9
    // Kept before the answer, so that the check further down shows the tribute of 40 really
    // reaching the hero's purse and not just the window's view.
    const std::int32_t gold_before = blessing.gold;
    const auto shown = bv::answer_offer(blessing, true, dialogs, map);
    // The one effect is still the priest's from above, as `map.effects` was not cleared; the
    // blessing has added none.
    EXPECT_EQ(map.effects.size(), 1u);
    EXPECT_TRUE(ui::audio::CUES.slot().empty());
    EXPECT_TRUE(dialogs.empty());
    ASSERT_TRUE(shown);
    const auto* window = shown->get<ui::screens::Building>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->view.tab, bv::BuildingTab::Tribute);
    EXPECT_TRUE(window->view.tribute_taken);
    EXPECT_EQ(window->view.tribute_gold, 40);
    EXPECT_EQ(window->view.tribute_mana, 5);
    EXPECT_EQ(blessing.gold, gold_before + 40);

    // No offer waiting: nothing.
    EXPECT_FALSE(bv::answer_offer(blessing, false, dialogs, map));
}

TEST_F(Town, DecliningOpensTheVillageWindow) {
    struct Case {
        const char* what;
        std::int32_t gold, mana;
        std::int32_t shown_gold, shown_mana;
        bool taken;
    };
    // With nothing due the window opens all the same, but `tribute_taken` stays false. That flag
    // later decides whether closing the window plays the gold sound.
    const Case cases[] = {
        {"gold and mana due", 40, 5, 40, 5, true},
        {"nothing due", 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        rules::game::Game g = village(VillageOffer::Witch, c.gold, c.mana);
        const std::int32_t gold_before = g.gold;
        auto r = bv::answer_offer(g, false, dialogs, map);
        ASSERT_TRUE(r) << c.what;
        const auto* b = r->get<ui::screens::Building>();
        ASSERT_TRUE(b) << c.what;
        EXPECT_EQ(b->view.tab, bv::BuildingTab::Tribute) << c.what;
        EXPECT_EQ(b->view.tribute_gold, c.shown_gold) << c.what;
        EXPECT_EQ(b->view.tribute_mana, c.shown_mana) << c.what;
        EXPECT_EQ(b->view.tribute_taken, c.taken) << c.what;
        EXPECT_EQ(g.gold, gold_before + c.shown_gold) << c.what;
        // Declining uses the offer up as well, so the village does not ask again.
        EXPECT_FALSE(rules::economy::village_offer(g)) << c.what;
    }
}

TEST(VillageLines, EmptyGoldAndMana) {
    rules::game::Game g = village(std::nullopt);
    // The amounts come from the view and not from the location: this village still holds 40 gold
    // and 5 mana, yet a view of 0 and 0 gives the text for a tribute already taken.
    const auto texts = [&](std::int32_t gold, std::int32_t mana) {
        bv::BuildingView view;
        view.tribute_gold = gold;
        view.tribute_mana = mana;
        std::vector<std::string> out;
        for (const auto& l : bv::village_lines(g, view, 1, 10.0f, 15.0f)) out.push_back(l.text);
        return out;
    };
    const std::string hello =
        "You enter the village, and the local headman greets you with reverence.";
    const std::string empty =
        "The tribute of this village has already been taken: there is nothing left but to bid "
        "the headman farewell.";
    const std::string tax =
        "As a nobleman you collect the village's tax, promising to hunt the robbers and shield "
        "the peasants from heretics and hostile lords.";
    const std::string prayer = "The grateful peasants pray for your magic power to grow.";
    // An empty string is the blank line between paragraphs. The greeting comes first in each case,
    // then the tax for gold, then the prayer for mana, and the farewell stands in only when both
    // are zero.
    EXPECT_EQ(texts(0, 0), (std::vector<std::string>{hello, "", empty}));
    EXPECT_EQ(texts(150, 0), (std::vector<std::string>{hello, "", tax}));
    EXPECT_EQ(texts(150, 5), (std::vector<std::string>{hello, "", tax, "", prayer}));
    EXPECT_EQ(texts(0, 5), (std::vector<std::string>{hello, "", prayer}))
        << "gold replaced by an item: the mana line alone";

    // A village without an owner's name is greeted by its people, in both
    // languages.
    g.world.locations[1].owner_name.clear();
    EXPECT_EQ(texts(0, 5).front(),
              "You enter the village, and its people greet you with reverence.");
    i18n::set_lang(i18n::Lang::Ru);
    // The line is copied out while Russian is set, and compared only after English is back.
    const std::string ru = texts(0, 5).front();
    i18n::set_lang(i18n::Lang::En);
    EXPECT_EQ(ru, "Вы въезжаете в деревню, и местные жители почтительно вас приветствуют.");
}

TEST_F(Town, VillageWindowAmountsAndConfirming) {
    rules::game::Game g = village(std::nullopt);
    bv::BuildingView view;
    view.tab = bv::BuildingTab::Tribute;
    input(away());
    // A fresh view has no amounts and shows them as `= 0`; a gain is written with a plus sign, as
    // the 150 below is.
    EXPECT_FALSE(run(g, view));
    EXPECT_TRUE(drew("Money = 0"));
    EXPECT_TRUE(drew("Magic = 0"));
    EXPECT_EQ(map.backdrops, std::vector<bool>{true});

    view.tribute_gold = 150;
    view.tribute_taken = true;
    input(away());
    EXPECT_FALSE(run(g, view));
    EXPECT_TRUE(drew("Money + 150"));

    // Enter already held when the window opened: its release confirms nothing.
    next();
    release(gfx::Key::Enter);
    ui::input::begin_frame({});
    EXPECT_FALSE(run(g, view));
    // Pressed and released while shown: confirms, with the gold sound.
    ui::audio::CUES.slot().clear();
    input(away(), false, false, {gfx::Key::Enter});
    // The press alone keeps the window open. It is remembered in `VILLAGE_KEY`, and only a release
    // that follows a remembered press confirms, which is why the release before this one did
    // nothing.
    EXPECT_FALSE(run(g, view));
    EXPECT_TRUE(bv::VILLAGE_KEY.slot());
    next();
    release(gfx::Key::Enter);
    ui::input::begin_frame({});
    auto r = run(g, view);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::WorldMap>());
    // The cue list may hold other sounds too, so it is searched for the gold one instead of being
    // compared whole.
    bool gold = false;
    for (const auto& c : ui::audio::CUES.slot())
        gold = gold || c.kind == ui::audio::Cue::Kind::ItemGold;
    EXPECT_TRUE(gold);

    // Without a tribute, closing plays no gold sound.
    view.tribute_taken = false;
    // The view still says 150 gold here, so it is `tribute_taken` and not the amount that decides
    // about the sound.
    ui::audio::CUES.slot().clear();
    // Escape closes the window in the frame it is pressed, while Enter has to be released first.
    input(away(), false, false, {gfx::Key::Escape});
    r = run(g, view);
    ASSERT_TRUE(r);
    for (const auto& c : ui::audio::CUES.slot()) EXPECT_NE(c.kind, ui::audio::Cue::Kind::ItemGold);
}

TEST_F(Town, AWaitingOfferQueuesItsQuestionOnce) {
    rules::game::Game g = village(VillageOffer::Furs);
    bv::BuildingView view;
    input(away());
    // With an offer waiting the window gives way to the world map, where the question is asked. A
    // second run before any answer must not queue the question again.
    auto r = run(g, view);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::WorldMap>());
    r = run(g, view);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].offer);
}

TEST_F(Town, HarbourHiresAtGoldEqualToThePrice) {
    rules::game::Game g = game_in(place(LocationKind::Shipyard, "Saltport", false));
    g.world.locations[1].owner_name = "the guild";
    const std::int32_t price = rules::ships::ship_price(g);
    // Exactly the price is the lowest sum that still hires, and it leaves the purse at 0.
    g.gold = price;
    bv::BuildingView view;
    view.tab = bv::BuildingTab::Ships;
    input(away());
    EXPECT_FALSE(run(g, view));
    EXPECT_TRUE(drew("Price of hiring a ship = " + std::to_string(price)));
    EXPECT_FALSE(drew("You have no money to hire a ship right now!"));
    const bv::Popup p = bv::popup("Btn3Up");
    ui::audio::CUES.slot().clear();
    // The middle of the button in the popup's lower left corner, inset by 10 scaled pixels. With a
    // left edge of 100, scale 2 and button width 60, x is 100 + 20 + 30 = 150; y is counted up
    // from the bottom edge in the same way.
    const gfx::Vec2 hire{p.rect.x + 10 * p.s + p.bw / 2, p.rect.y + p.rect.h - 10 * p.s - p.bh / 2};
    auto r = click(g, view, hire);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is<ui::screens::WorldMap>());
    EXPECT_EQ(g.gold, 0);
    bool gold = false;
    for (const auto& c : ui::audio::CUES.slot())
        gold = gold || c.kind == ui::audio::Cue::Kind::ItemGold;
    EXPECT_TRUE(gold);

    // One short: the refusal text, and Hire does nothing.
    rules::game::Game poor = game_in(place(LocationKind::Shipyard, "Saltport", false));
    // One coin below the price is the nearest sum that is refused; the click lands on the same
    // point as before and must leave the gold as it was.
    poor.gold = price - 1;
    input(away());
    EXPECT_FALSE(run(poor, view));
    EXPECT_TRUE(drew("You have no money to hire a ship right now!"));
    EXPECT_FALSE(click(poor, view, hire));
    EXPECT_EQ(poor.gold, price - 1);
}

}  // namespace
}  // namespace town_test
