/*
 * Orders shop rows, draws them as a scrolling price list and draws the hero's gold. Sorting works
 * on source positions and leaves names and prices where they are, while the list works on
 * positions in the rows it is handed. The caller owns the scroll and the selection: drawing moves
 * and clamps the scroll in place, but a clicked row is only returned. Sizes are multiplied by the
 * interface scale k, and the list's columns also stretch with its width.
 */
#include "ui/windows/town/shop_list.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "rules/items/pack_order.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/core/dialog.h"
#include "ui/core/scale.h"
#include "ui/dialogs/event_window.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/panels.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/markup_rows.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"
#include "ui/text/text.h"

namespace ui::building_view {

namespace {

namespace po = rules::pack_order;

constexpr std::string_view ELLIPSIS = "\u2026";
constexpr gfx::Color LABEL_GREEN{0.612f, 1.0f, 0.612f, 1.0f};
constexpr gfx::Color AMOUNT{0.95f, 0.78f, 0.3f, 1.0f};
constexpr gfx::Color TOO_DEAR{1.0f, 0.686f, 0.333f, 1.0f};
constexpr gfx::Color PLAIN{1.0f, 1.0f, 0.608f, 1.0f};

// A UTF-8 byte of the form 10xxxxxx continues a character, so cutting before it would split that
// character. The end of the text counts as a boundary; anything beyond it does not.
bool on_boundary(std::string_view text, std::size_t at) {
    return at == text.size() ||
           (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
}

// The highlight kept for a name drawn as `shown`: within its visible part
// (a trailing "…" of a shortened name left out), on character boundaries.
std::optional<widgets::Mark> visible_mark(const std::optional<search::Range>& mark,
                                          std::string_view name, std::string_view shown) {
    if (!mark || mark->start > mark->end) return std::nullopt;
    std::size_t visible = shown.size();
    // The ellipsis takes three bytes in UTF-8. "Potion of Healing" drawn as "Potion…" has 9 bytes,
    // 6 of them visible: a mark 0 to 6 stays, while 10 to 17 is dropped. A mark that crosses the
    // cut is dropped whole, not trimmed. A name that itself ends in an ellipsis and is drawn in
    // full keeps its whole length.
    if (shown != name && shown.ends_with(ELLIPSIS)) visible -= ELLIPSIS.size();
    if (mark->end > visible) return std::nullopt;
    if (!on_boundary(shown, mark->start) || !on_boundary(shown, mark->end)) return std::nullopt;
    return widgets::Mark{mark->start, mark->end};
}

}  // namespace

// Each value in rows indexes both names and prices, so it must be in range for the one the order
// uses. Ties keep their input order in both directions: prices {30, 10, 30} with rows {1, 0, 2}
// give {0, 2, 1} when the dearest come first.
std::vector<std::size_t> sorted_rows(std::span<const std::size_t> rows,
                                     std::span<const std::string> names,
                                     std::span<const std::int32_t> prices, std::uint8_t order) {
    std::vector<std::size_t> out(rows.begin(), rows.end());
    switch (order) {
        case po::AS_FOUND:
            return out;
        case po::PRICE_DESC:
            std::stable_sort(out.begin(), out.end(),
                             [&](std::size_t a, std::size_t b) { return prices[a] > prices[b]; });
            return out;
        case po::PRICE_ASC:
            std::stable_sort(out.begin(), out.end(),
                             [&](std::size_t a, std::size_t b) { return prices[a] < prices[b]; });
            return out;
        // Every other order value, known or not, goes on to the sort by name.
        default:
            break;
    }
    // By name: one key a row, paired with its place in the input.
    std::vector<std::pair<po::Key, std::size_t>> keyed;
    keyed.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        keyed.emplace_back(po::alphabet_key(names[out[i]]), i);
    // Descending swaps the comparison instead of reversing an ascending result, which would also
    // turn round rows with equal keys.
    if (order == po::BY_NAME_DESC)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return b.first < a.first; });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::size_t> sorted;
    sorted.reserve(out.size());
    for (const auto& [key, i] : keyed) sorted.push_back(out[i]);
    return sorted;
}

std::optional<std::size_t> price_list_in_face(const assets::Assets* assets,
                                              std::span<const ShopRow> rows,
                                              std::span<const std::optional<search::Range>> marks,
                                              std::optional<std::size_t> selected,
                                              std::uint64_t& scroll, const PriceList& at) {
    const float k = chrome::k();
    const float x = at.x;
    const float y = at.y;
    const float w = at.w;
    const std::uint64_t n = at.n;
    const float rh = at.h * k;
    const float lh = static_cast<float>(n) * rh;
    // The column unit, after 18k is set aside for the scrollbar. At k = 1 and w = 301 it is 1:
    // icons fill the first 27, names start at 35 and may be 183 wide, and prices are centred on
    // 248. The clamp keeps a very narrow list from giving negative widths.
    const float u = std::max(w - 18 * k, 0.0f) / 283;
    const std::uint64_t count = rows.size();

    chrome::subtract_with(chrome::SubtractCell::Sharp, true, [&] {
        paint::fill(gfx::Rect{x + 27 * u, y, w - 27 * u, lh},
                    gfx::Color{24 / 255.0f, 24 / 255.0f, 24 / 255.0f, 1.0f});
    });
    chrome::paper_minus(gfx::Rect{x, y, 27 * u, lh}, 0, 0, {24, 24, 24});

    const gfx::Rect list{x, y, w, lh};
    input::swipe_area(list, {static_cast<std::uint32_t>(gestures::SwipeKind::Rows), rh});
    // The highest scroll that still fills the list: 12 rows with 5 shown give 7. The test comes
    // first because the unsigned subtraction would wrap when the rows are fewer than n.
    const std::uint64_t last = count > n ? count - n : 0;
    if (widgets::mouse_in(list) && !widgets::BLOCKED.slot() && !input::HELD.slot()) {
        // Only the sign of the wheel counts, so a frame moves the list by one row at most.
        const float step = widgets::wheel();
        if (step < 0)
            scroll = std::min(scroll + 1, last);
        else if (step > 0 && scroll > 0)
            --scroll;
    }
    // Clamped even when the pointer is elsewhere, since the rows may have become fewer since the
    // scroll was last set.
    scroll = std::min(scroll, last);
    widgets::scrollbar(gfx::Rect{x + w - 15 * k, y, 12 * k, lh}, scroll, n, count);

    // Selected is a position in rows, and a choice scrolled out of view gets no bar. The lower
    // bound also keeps the unsigned subtraction below from wrapping. The bar is drawn before the
    // rows so that their icons and text lie over it.
    if (selected && *selected >= scroll && *selected < scroll + n) {
        const float top = y + static_cast<float>(*selected - scroll) * rh;
        const float right = count > n ? x + w - 18 * k : x + w - std::max(k, 1.0f);
        chrome::additive([&] {
            paint::fill(gfx::Rect{x + 27 * u, top, right - (x + 27 * u), rh},
                        gfx::Color{64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1.0f});
        });
    }
    chrome::silver_frame(list, std::max(k, 1.0f));
    // An empty list still gets its background, scrollbar and frame.
    if (rows.empty()) return std::nullopt;

    // Shifts the text baselines for other text sizes and row heights; it is zero at size 17 and
    // height 26.571428. Size 20 with height 30.571428 gives 0.9k + 2k = 2.9k.
    const float c = (at.t - 17) * 0.3f * k + (rh - 26.571428f * k) * 0.5f;
    const bool click = widgets::clicked();
    std::optional<std::size_t> hit;
    for (std::uint64_t p = scroll; p < count && p < scroll + n; ++p) {
        const ShopRow& row = rows[static_cast<std::size_t>(p)];
        const float yp = y + static_cast<float>(p - scroll) * rh;
        const gfx::Color colour = row.too_dear ? TOO_DEAR : PLAIN;
        if (assets && row.item) {
            const float s = std::min(27 * u - 2 * k, rh - 4 * k);
            if (s > 0) assets->draw_item(row.item->value, x + (27 * u - s) / 2, yp + 1, s);
        }
        const float size = at.t * k;
        const std::string shown = widgets::ellipsize(row.name, 213 * u - 30 * k, size);
        // Marks may be shorter than rows; rows past its end have no highlight.
        const std::optional<search::Range> mark =
            p < marks.size() ? marks[static_cast<std::size_t>(p)] : std::nullopt;
        widgets::text_marked(shown, visible_mark(mark, row.name, shown), x + 35 * u,
                             yp + 20 * k + c, size, colour, widgets::GOLD);
        widgets::text_centered(row.price, x + 248 * u, yp + 21 * k + c, (at.t + 1) * k, colour);
        // The strip of 18k at the right never picks a row, even when all rows fit. The result
        // includes the scroll: the third visible row at scroll 4 returns 6.
        if (click && widgets::mouse_in(gfx::Rect{x, yp, w - 18 * k, rh}))
            hit = static_cast<std::size_t>(p);
    }
    return hit;
}

void gold_group_in_face(const rules::game::Game& game, const gfx::Rect& rect) {
    const float k = chrome::k();
    std::string label;
    if (i18n::lang() == i18n::Lang::Ru)
        if (auto t = chrome::window_text("Building", "Gold")) label = *t;
    // Serves the other languages, and Russian too when the window text is missing or empty.
    if (label.empty()) label = std::string(i18n::tr("Money"));
    const std::string amount = std::to_string(game.gold);
    const float label_size = widgets::fit_size(label, rect.w - 40 * k, 17 * k);
    const float amount_size = 16 * k;
    const float wider = std::max(widgets::measure(label, label_size).width,
                                 widgets::measure(amount, amount_size).width);
    // Centres the icon column of 40k together with the wider of the two texts. At k = 1, a width
    // of 200 and a text of 60 put left 50 inside the rectangle, the icon's centre at 67 and the
    // texts at 90. When the content is too wide, it starts at the rectangle's left edge.
    const float left = rect.x + std::max((rect.w - 40 * k - wider) / 2, 0.0f);
    const float cy = rect.y + rect.h / 2;
    dialog::resource_icon(dialog::Resource::Gold, left + 17 * k, cy, 34 * k);
    chrome::shadow_text(label, left + 40 * k, cy - 4 * k, label_size, LABEL_GREEN);
    widgets::text(amount, left + 40 * k, cy + 15 * k, amount_size, AMOUNT);
}

}  // namespace ui::building_view
