/*
 * Turns refusals into sentences for the player and does the size and hit-test arithmetic for
 * popups. Nothing is stored between calls: text size, interface scale and click are read afresh
 * each time.
 */
#include "ui/windows/town/refusals.h"

#include <algorithm>

#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/text/text.h"

namespace ui::building_view {

std::string service_error(const rules::town::Refusal& refusal) {
    return rules::town::message(refusal);
}

std::string trade_error(rules::game::TradeError error) {
    using E = rules::game::TradeError;
    switch (error) {
        case E::NoMarket:
            return std::string(i18n::tr("There is no market here."));
        case E::NotEnoughGold:
            return std::string(i18n::tr("Not enough gold."));
        case E::NoSuchItem:
            return std::string(i18n::tr("Nothing there."));
        case E::NotForSale:
            return std::string(i18n::tr("A personal item: it cannot be sold."));
    }
    // Reached only by a value outside the cases, so the caller still gets a sentence.
    return std::string(i18n::tr("Nothing there."));
}

PopupButton popup_button(std::string_view art, float s) {
    float tw = 180;
    float th = 40;
    if (const auto t = chrome::win(art)) {
        tw = static_cast<float>(t->width());
        th = static_cast<float>(t->height());
    }
    // Text sizes below 1 count as 1, so a button never shrinks under its art. With 180 x 40, s = 2
    // and text size 1.5 it is 540 x 120, of which extra is 40.
    const float t = std::max(display::TEXT_SIZE.load(), 1.0f);
    return {tw * s * t, th * s * t, th * s * t - th * s};
}

std::uint8_t title_clicked(std::string_view a, std::string_view b, float ax, float bx,
                           float baseline, float size) {
    if (!widgets::clicked()) return 2;
    const float k = chrome::k();
    const auto hit = [&](std::string_view text, float cx) {
        const float w = widgets::measure(text, size).width + 8 * k;
        return widgets::mouse_in(gfx::Rect{cx - w / 2, baseline - size, w, 6 * k + size});
    };
    // Where the two boxes overlap, the first title wins.
    if (hit(a, ax)) return 0;
    if (hit(b, bx)) return 1;
    return 2;
}

}  // namespace ui::building_view
