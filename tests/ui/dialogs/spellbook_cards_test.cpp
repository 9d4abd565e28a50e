// Spell cards: the colours of their lines, the cost and duration lines, the
// hours, whole lines in a small card, the three papers, the text probe's
// records and the event window's spell tips.
#include <gtest/gtest.h>

#include <set>

#include "ui/dialogs/dialog_cards.h"
#include "ui/dialogs/item_cards.h"
#include "ui/dialogs/spellbook_cards.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/text/text_probe.h"
#include "ui/windows/spellbook/book_fixture.h"

namespace book_test {
namespace {

using piece_test::Kind;
using piece_test::Shapes;

// The checks below compare these with exact equality, so a small change to one component in the
// card's palette fails the tests.
constexpr gfx::Color RED{1.0f, 0.404f, 0.376f, 1.0f};
constexpr gfx::Color BLUE{0.294f, 0.725f, 1.0f, 1.0f};
constexpr gfx::Color PALE{0.902f, 0.902f, 0.510f, 1.0f};
constexpr gfx::Color ORANGE{0.922f, 0.647f, 0.294f, 1.0f};

// Joins the pieces of a coloured line with one blank between them. A line is stored as separately
// coloured pieces, so a test has to join them before it can compare a whole sentence.
std::string joined(const ui::widgets::ColouredLine& line) {
    std::string out;
    for (const auto& [text, colour] : line) out += (out.empty() ? "" : " ") + text;
    return out;
}

class Cards : public Book {
  protected:
    // The lookup is dereferenced unchecked, so id must be a spell that the fixture's content
    // holds.
    const ka::data::SpellDef& def(std::uint32_t id) { return *game.content->spell(id); }
    rules::game::Game game = book_game({MENDING, OAK_SKIN, BLIGHT, WORD, RUST});
};

TEST_F(Cards, LinesAreColouredByGainLossAndMana) {
    struct Case {
        std::uint32_t spell;
        std::int32_t mana;
        bool check;
        bool short_of_mana;
        gfx::Color effect;
        gfx::Color cost;
    };
    // Being short of mana overrides the gain and loss colours, but only when the check is asked
    // for: the last row has no mana either and keeps its usual colours.
    const Case cases[] = {
        {MENDING, 100, true, false, BLUE, ORANGE},  // a gain
        {BLIGHT, 100, true, false, PALE, ORANGE},   // a loss
        {BLIGHT, 0, true, true, RED, RED},          // short of mana: all red
        {MENDING, 0, false, false, BLUE, ORANGE},   // unchecked: as usual
    };
    for (const Case& c : cases) {
        game.mana = c.mana;
        // A width of 400 leaves room for each part on one line, so body[0] is the effect, body[1]
        // the cost and body[2] the duration.
        const sb::CardText t = sb::card_layout(game, def(c.spell), 400, c.check, 1);
        EXPECT_EQ(t.short_of_mana, c.short_of_mana) << c.spell << " " << c.mana;
        // Stops the test on a wrong count, as the lines below index the body directly.
        ASSERT_EQ(t.body.size(), 3u) << c.spell;
        EXPECT_EQ(t.body[0][0].second, c.effect) << c.spell << " " << c.mana;
        EXPECT_EQ(t.body[1][0].second, c.cost) << c.spell << " " << c.mana;
        EXPECT_EQ(t.body[2][0].second, c.cost) << c.spell << " " << c.mana;
        // A card with a body leaves one body line's height under the title; a card without one has
        // a gap of 0, as the next test shows.
        EXPECT_EQ(t.gap, t.body_line);
    }
    // Title colours as drawn.
    for (const auto& [mana, colour] : {std::pair{100, gfx::Color{0.96f, 0.91f, 0.76f, 1}},
                                       std::pair{0, gfx::Color{1.0f, 0.686f, 0.333f, 1}}}) {
        game.mana = mana;
        clear_log();
        sb::card_text(game, def(MENDING), {0, 0, 400, 200}, true, 1);
        bool titled = false;
        // The log also holds the shadow of each text, so the title has to match in both wording
        // and colour.
        for (const auto& s : log())
            if (s.kind == Kind::Text && s.text == "Mending" && s.color == colour) titled = true;
        EXPECT_TRUE(titled) << mana;
    }
}

TEST_F(Cards, CostAndDurationLines) {
    // No effect entries: the name alone.
    const sb::CardText word = sb::card_layout(game, def(WORD), 400, true, 1);
    EXPECT_EQ(word.title, (std::vector<std::string>{"Word"}));
    EXPECT_TRUE(word.body.empty());
    EXPECT_EQ(word.gap, 0);

    const sb::CardText mending = sb::card_layout(game, def(MENDING), 400, true, 1);
    ASSERT_EQ(mending.body.size(), 3u);
    EXPECT_EQ(joined(mending.body[1]), "Mana: 20, Reading: 2 h");
    EXPECT_EQ(joined(mending.body[2]), "Instant effect");

    for (const auto& [work, text] :
         {std::pair{0, "Instant effect"}, {24, "Lasts: 24 hours"}, {48, "Lasts: 48 hours"}}) {
        // Changes a copy, so the spell in the shared content keeps its own duration.
        ka::data::SpellDef s = def(OAK_SKIN);
        s.time_work = work;
        const sb::CardText t = sb::card_layout(game, s, 400, true, 1);
        // The duration is the last line of the body. A time_work of 0 reads as instant, and other
        // values are printed as hours without conversion.
        EXPECT_EQ(joined(t.body.back()), text) << work;
    }
}

TEST_F(Cards, HoursRoundHalvesAwayFromZeroAndNeverBelowZero) {
    // The input is in minutes: 90 / 60 = 1.5 rounds up to 2, while 20 / 60 rounds down to 0. The
    // flag chooses between "h" and "hours".
    EXPECT_EQ(sb::hours(90, false), "2 h");
    EXPECT_EQ(sb::hours(20, false), "0 h");
    // -30 minutes is -0.5 hours, which would round away from zero to -1; the lower limit turns it
    // into 0.
    EXPECT_EQ(sb::hours(-30, false), "0 h");
    EXPECT_EQ(sb::hours(-90, true), "0 hours");
    EXPECT_EQ(sb::hours(24 * 60, true), "24 hours");
}

TEST_F(Cards, ASmallCardShowsOnlyWholeLines) {
    const gfx::Rect small{0, 0, 400, 60};
    sb::card_text(game, def(OAK_SKIN), small, true, 1);
    // Words of one line share their y, so the set counts lines, not words.
    std::set<float> baselines;  // one a drawn line; its words are drawn apart
    for (const auto& s : log()) {
        if (s.kind != Kind::Text || s.color.r == 0) continue;  // shadows are black
        baselines.insert(s.rect.y);
        // The lowest baseline allowed is 0 + 60 - 2 = 58. A line that would pass it is left out
        // whole instead of being cut.
        EXPECT_LE(s.rect.y, small.y + small.h - 2) << s.text;
    }
    // The full layout, at the card's width less 12, has four lines in title and body together.
    // Three baselines were drawn, so exactly one line was dropped for want of height.
    const sb::CardText all = sb::card_layout(game, def(OAK_SKIN), 400 - 12, true, 1);
    EXPECT_EQ(baselines.size(), 3u);
    EXPECT_EQ(all.title.size() + all.body.size(), 4u);
}

TEST_F(Cards, PapersDifferOnlyWithTheirPicture) {
    const gfx::Rect r{10, 10, 286, 112};
    // Draws the three papers one after another and keeps a copy of each log, since the next
    // clear_log empties the shared one.
    const auto papers = [&] {
        std::vector<Shapes> out;
        for (auto kind : {sb::Paper::Plain, sb::Paper::Lit, sb::Paper::ShortOfMana}) {
            clear_log();
            sb::card_paper(r, kind);
            out.push_back(log());
        }
        return out;
    };
    const std::vector<Shapes> bare = papers();
    // Without the picture the three kinds draw the same shapes, so a plain card and one short of
    // mana look alike apart from their text.
    EXPECT_EQ(bare[0], bare[1]);
    EXPECT_EQ(bare[0], bare[2]);
    ASSERT_FALSE(bare[0].empty());
    EXPECT_EQ(bare[0].back().kind, Kind::Outline);

    art("Win-paper", piece_test::bmp_of(326, 152, {}));
    use_install();
    const std::vector<Shapes> pictured = papers();
    ASSERT_EQ(pictured[0].front().kind, Kind::Image);
    // The picture is 326 x 152 and the source leaves out 20 pixels on each side: 326 - 40 = 286
    // and 152 - 40 = 112. That equals the size of r, so nothing is stretched here.
    EXPECT_EQ(pictured[0].front().source, (gfx::Rect{20, 20, 286, 112}));
    EXPECT_EQ(pictured[0].front().rect, r);
    // Lit and short of mana each use a texture other than the plain one, not the same texture
    // under a tint.
    EXPECT_NE(pictured[0].front().texture, pictured[1].front().texture);
    EXPECT_NE(pictured[0].front().texture, pictured[2].front().texture);
}

TEST_F(Cards, TheProbeRecordsEachLineOnlyWhileOn) {
    sb::card_text(game, def(MENDING), {0, 0, 400, 200}, true, 1);
    EXPECT_TRUE(ui::text_probe::LOG.slot().empty());

    ui::text_probe::detail::FORCE_ON.slot() = true;
    sb::card_text(game, def(MENDING), {0, 0, 400, 200}, true, 1);
    // Held by reference, so the last check also sees what probe_text did after this point.
    const auto& probe = ui::text_probe::LOG.slot();
    const auto records = [&](std::string_view text) {
        return std::count_if(probe.begin(), probe.end(),
                             [&](const auto& d) { return d.text == text; });
    };
    // The drawn text's own record (twice with its shadow) and the card's.
    EXPECT_GE(records("Mending"), 2);
    EXPECT_GE(records("Mana: 20, Reading: 2 h"), 1);
    // Picks out the card's own record by its centre: x plus half the width must be 200, the middle
    // of a card 400 wide.
    const auto card = std::find_if(probe.begin(), probe.end(), [](const auto& d) {
        return d.text == "Mending" && std::abs(d.x + d.width / 2 - 200) < 0.01f;
    });
    EXPECT_NE(card, probe.end());
    // Text made of blanks adds no record, so the last one is still the card's final line.
    sb::probe_text("   ", 10, 10, 12);
    EXPECT_EQ(probe.back().text, "Instant effect");
}

TEST_F(Cards, TheEventWindowShowsASpellTipAsItsCard) {
    art("Win-paper", piece_test::bmp_of(326, 152, {}));
    use_install();
    // Emptied first, so that cards() does not hand back an object left there earlier.
    ui::dialog::CARDS.slot() = nullptr;
    ui::dialog::Cards& cards = ui::dialog::cards();
    const ui::dialog::Tip tip{OAK_SKIN, 1, 300, 300};
    const gfx::Vec2 size = cards.size(tip, game, 1);
    // The tip takes the width of the paper, 286, and is at least as high as it, 112; longer text
    // may make it higher.
    EXPECT_EQ(size.x, 286);
    EXPECT_GE(size.y, 112);

    // Draws the tip with the given mana and returns the first shape, which is the paper, since it
    // lies under the text. The shape is returned by value and so outlives the next clear_log.
    const auto paper_of = [&](std::int32_t mana) {
        game.mana = mana;
        clear_log();
        cards.draw(tip, game, {100, 100, size.x, size.y}, 1, 0);
        bool titled = false;
        for (const auto& s : log())
            if (s.kind == Kind::Text && s.text == "Oak skin") titled = true;
        EXPECT_TRUE(titled);
        return log().front();
    };
    // Draws the bare paper of a kind to learn its texture. Comparing it with the tip's paper
    // relies on one kind giving the same texture at each draw.
    const auto lookup = [&](sb::Paper kind) {
        clear_log();
        sb::card_paper({100, 100, size.x, size.y}, kind);
        return log().front().texture;
    };
    EXPECT_EQ(paper_of(100).texture, lookup(sb::Paper::Plain));
    EXPECT_EQ(paper_of(10).texture, lookup(sb::Paper::ShortOfMana));

    // A spell the tables lack has no card.
    EXPECT_EQ(cards.size({99, 1, 0, 0}, game, 1), (gfx::Vec2{0, 0}));
}

}  // namespace
}  // namespace book_test
