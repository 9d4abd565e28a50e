// The refusal sentences, the popup button's size and the title hit test.
#include "ui/windows/town/refusals.h"

#include <gtest/gtest.h>

#include "runtime/i18n.h"
#include "ui/windows/town/town_fixture.h"

namespace town_test {
namespace {

using rules::game::TradeError;

// The four refusals are checked in English first. The language is one global setting, so the test
// sets it at the start and leaves it on English for whichever test runs next.
TEST(Refusals, TradeSentences) {
    i18n::set_lang(i18n::Lang::En);
    const std::pair<TradeError, const char*> cases[] = {
        {TradeError::NoMarket, "There is no market here."},
        {TradeError::NotEnoughGold, "Not enough gold."},
        {TradeError::NoSuchItem, "Nothing there."},
        {TradeError::NotForSale, "A personal item: it cannot be sold."},
    };
    for (const auto& [e, text] : cases) EXPECT_EQ(bv::trade_error(e), text);
    i18n::set_lang(i18n::Lang::Ru);
    // Both Russian sentences are stored while Ru is set, because the text is picked at the moment
    // of the call. The language can then go back to English before the checks, and the last
    // expectation asks for the same Unpaid error in English.
    const std::string ru = bv::trade_error(TradeError::NotEnoughGold);
    const std::string unpaid = bv::service_error({rules::town::ServiceError::Unpaid, 0});
    i18n::set_lang(i18n::Lang::En);
    EXPECT_EQ(ru, "Не хватает золота.");
    EXPECT_EQ(unpaid, "Не оплачено: чтобы забрать, нужно 0 золота.")
        << "the template translated first, then filled";
    EXPECT_EQ(bv::service_error({rules::town::ServiceError::Unpaid, 0}),
              "Unpaid: 0 gold to take back.");
}

TEST_F(Town, PopupButtonWithoutArt) {
    ui::display::TEXT_SIZE.store(1.5f);
    // 540 x 120 is the size at text size 1 (360 x 80) times 1.5, and the third value is the added
    // height, 120 - 80 = 40. At text size 1 nothing is added, so it is 0.
    EXPECT_EQ(bv::popup_button("Btn1Up", 2.0f), (bv::PopupButton{540, 120, 40}));
    ui::display::TEXT_SIZE.store(0.8f);
    EXPECT_EQ(bv::popup_button("Btn1Up", 2.0f), (bv::PopupButton{360, 80, 0}))
        << "a text size below 1 counts as 1";
    ui::display::TEXT_SIZE.store(1.0f);
}

TEST_F(Town, TitleClicked) {
    const float size = 20;
    // The extra 8 pixels are the padding around the measured text; the probe points below are
    // worked out from these two widths.
    const float a_w = ui::widgets::measure("Name", size).width + 8;
    const float b_w = ui::widgets::measure("Price", size).width + 8;
    const float ax = 200, bx = 400, base = 100;
    // Returns 0 for the first title, 1 for the second and 2 for neither. After a click it sends a
    // further input at the same point with the click off, so that one probe does not leak into the
    // next.
    const auto at = [&](gfx::Vec2 p, bool click) {
        input(p, click);
        const std::uint8_t got = bv::title_clicked("Name", "Price", ax, bx, base, size);
        if (click) input(p, false, true);
        return got;
    };
    EXPECT_EQ(at({ax, base - 5}, true), 0);
    // One pixel inside the right edge and 5 below the baseline: the rectangle is centred on the
    // title's x and reaches below the baseline.
    EXPECT_EQ(at({bx + b_w / 2 - 1, base + 5}, true), 1);
    EXPECT_EQ(at({ax, base - 5}, false), 2) << "no click this frame";
    EXPECT_EQ(at({(ax + a_w / 2 + bx - b_w / 2) / 2, base - 5}, true), 2) << "between the two";
    EXPECT_EQ(at({ax, base - size - 1}, true), 2) << "above the rectangle";
}

}  // namespace
}  // namespace town_test
