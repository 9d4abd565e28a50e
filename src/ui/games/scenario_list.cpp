/*
 * Runs the plain scenario list one frame at a time: each call draws the screen, reads pointer and
 * keys, and answers the next screen or none. scenario_cards makes the texts and card_rects the
 * places, and list_frame pairs the two by index. Card 0 is the demo, so card i + 1 stands for
 * scenario i, and both the highlight and SCENARIO_PICKED count in cards. scenario_select wraps
 * list_frame so that the delayed hints are drawn last, whichever way the frame ends.
 */
#include "ui/games/scenario_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "gfx/camera.h"
#include "gfx/draw.h"
#include "ka/kam.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/saves_move_busy.h"
#include "ui/games/game_start.h"
#include "ui/input/focus.h"
#include "ui/input/pointer.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/menu/language_picker.h"
#include "ui/menu/not_found.h"
#include "ui/text/text.h"

namespace ui::screens {

namespace {

constexpr gfx::Color LIST_GOLD{0.95f, 0.78f, 0.3f, 1};
constexpr gfx::Color LIST_PALE{0.93f, 0.9f, 0.82f, 1};
constexpr gfx::Color LIST_DIM{0.65f, 0.62f, 0.55f, 1};
constexpr gfx::Color LIST_CARD_FILL{0.12f, 0.11f, 0.1f, 0.92f};

}  // namespace

std::vector<ScenarioCard> scenario_cards(const std::vector<ScenarioEntry>& scenarios) {
    std::vector<ScenarioCard> cards;
    cards.reserve(scenarios.size() + 1);
    cards.push_back(
        {std::nullopt, std::string(i18n::tr("Built-in demo: the bandit kingdom")),
         std::string(i18n::tr("Our own small map and units. Clear both bandit camps."))});
    for (std::size_t i = 0; i < scenarios.size(); ++i) {
        const ScenarioEntry& entry = scenarios[i];
        std::string title = entry.name;
        std::string description;
        // An entry without a scenario keeps its own name and shows the size 0×0.
        std::uint32_t w = 0, h = 0;
        if (entry.scenario) {
            // A title of nothing but blanks counts as missing, so the entry's name stays.
            if (!base::unicode::trim(entry.scenario->title).empty()) title = entry.scenario->title;
            description = entry.scenario->description;
            w = entry.scenario->header.width;
            h = entry.scenario->header.height;
        }
        cards.push_back({i, fmt::format("{}  ({}×{})", title, w, h), std::move(description)});
    }
    return cards;
}

std::vector<gfx::Rect> card_rects(std::size_t cards, float width) {
    const std::size_t n = cards == 0 ? 0 : cards - 1;
    const std::size_t columns = n >= 11 ? 2 : 1;
    // Rounded up, so an odd card goes to the first column: 13 cards give 7 rows, and card 7 opens
    // the second column. Without cards this is 0, but the loop that divides by it does not run
    // then.
    const std::size_t rows = columns == 1 ? cards : (cards + 1) / 2;
    const float gap = columns == 2 ? 20.0f : 0.0f;
    // 60 pixels stay free on either side and 20 between two columns: at width 1280 each is 570
    // wide, the second from x 650 to 1220.
    const float l = (width - 120 - gap) / static_cast<float>(columns);
    std::vector<gfx::Rect> out;
    out.reserve(cards);
    for (std::size_t i = 0; i < cards; ++i) {
        const auto column = static_cast<float>(i / rows);
        const auto row = static_cast<float>(i % rows);
        out.push_back({column * (l + 20) + 60, row * 58 + 140, l, 52});
    }
    return out;
}

namespace {

std::optional<Screen> list_frame(const std::vector<ScenarioEntry>& scenarios,
                                 bool install_present) {
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float t = std::max(display::TEXT_SIZE.load(), 1.0f);
    gfx::clear_background({24 / 255.0f, 22 / 255.0f, 20 / 255.0f, 1});
    widgets::text_centered("MORVEK", sw / 2, 80, 64, LIST_GOLD);
    widgets::text_centered(i18n::tr("Choose a scenario"), sw / 2, 114, 24, LIST_DIM);
    // The frame ends here on a click, so the cards and the other buttons are neither drawn nor
    // clickable in the frame that opens the rules.
    if (widgets::button(60, 20, 48 * t, 32 * t, "...", true)) {
        new_game::RULES_OPEN.slot() = true;
        return std::nullopt;
    }
    language::picker_box({sw - 196, 20, 176, 36});

    const std::vector<ScenarioCard> cards = scenario_cards(scenarios);
    const std::vector<gfx::Rect> rects = card_rects(cards.size(), sw);
    // The pick outlives the list it was made on. If the list has become shorter, the clamp moves
    // the highlight to the last card, whose index is scenarios.size() because the demo comes
    // first.
    const std::size_t highlighted = std::min(SCENARIO_PICKED.slot(), scenarios.size());
    const ScenarioCard* hovered = nullptr;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const ScenarioCard& card = cards[i];
        const gfx::Rect& r = rects[i];
        const bool over = widgets::mouse_in(r);
        gfx::draw_rectangle(r.x, r.y, r.w, r.h, LIST_CARD_FILL);
        if (i == highlighted) {
            gfx::draw_rectangle_lines(r.x, r.y, r.w, r.h, 2, LIST_GOLD);
            gfx::draw_rectangle(r.x + 2, r.y + 2, r.w - 4, 48, {0.8f, 0.35f, 0.08f, 0.25f});
        } else {
            gfx::draw_rectangle_lines(r.x, r.y, r.w, r.h, 2, LIST_DIM);
        }
        widgets::text_fit(card.title, r.x + 12, r.y + 22, r.w - 24, 20,
                          card.scenario ? LIST_PALE : LIST_GOLD);
        const auto lines = widgets::wrap_cached(card.description, r.w - 24, 16);
        // The card has room for one line of the description; up to four appear at the bottom while
        // a scenario's card is hovered.
        if (!lines.empty()) widgets::text(lines.front(), r.x + 12, r.y + 42, 16, LIST_DIM);
        if (!over) continue;
        hovered = &card;
        if (widgets::clicked()) {
            SCENARIO_PICKED.slot() = i;
            audio::cue(audio::Cue::Kind::MenuPress);
            ClassSelect next;
            // None for the demo, else an index and not a copy of the entry, so it holds good just
            // as long as the list keeps its order.
            next.scenario = card.scenario;
            return Screen(std::move(next));
        }
    }

    // Under the language picker's box, its right edge with the box's, and
    // clear of the title on a narrow screen.
    const float title_end = sw / 2 + widgets::measure("MORVEK", 64).width / 2 + 8;
    // Grows with the text size until it would reach the title, but stays at least 180 wide. With a
    // title 240 wide, sw 800 and t 1.5, title_end is 528, so 252 is used instead of 270.
    const float load_w = std::max(std::min(180 * t, sw - 20 - title_end), 180.0f);
    if (widgets::button(sw - 20 - load_w, 60, load_w, 44 * t, i18n::tr("Load a game"), true)) {
        // A click while the move is busy is logged and dropped, and the list stays open.
        if (saves_move::busy()) {
            diag::log("saves move: the start waits until the folder is read");
        } else {
            return Screen(screens::Load{false});
        }
    }

    // Under the rules button, as "Load a game" stands under the picker, and
    // above the cards; Escape and the Back key leave as it does.
    const float back_y = 28 + 32 * t;
    // The height is cut so that the button ends by 132, 8 pixels above the first card at 140: at t
    // 1.5 it starts at 76 and is 56 high instead of 66.
    if (widgets::button(60, back_y, 120 * t, std::min(44 * t, 132 - back_y), i18n::tr("Back"),
                        true) ||
        widgets::key(widgets::keys::ESCAPE))
        return Screen(screens::MainMenu{});

    const float y0 = sh - 110;
    // A hovered scenario's description takes the place of the not-found lines, which use the same
    // strip. The demo's card has no scenario, so hovering it leaves those lines showing.
    if (hovered && hovered->scenario) {
        const auto lines = widgets::wrap(hovered->description, sw - 120, 18);
        for (std::size_t k = 0; k < lines.size() && k < 4; ++k)
            widgets::text(lines[k], 60, y0 + 22 * static_cast<float>(k), 18, LIST_PALE);
    } else if (!install_present) {
        widgets::text_centered(i18n::tr("Kovendar Ages not found: put Morvek into the game folder, "
                                        "next to KovendarAges.exe."),
                               sw / 2, y0 + 20, 20, LIST_DIM);
        if (const auto problem = screens::install_problem())
            widgets::text_fit(*problem, 60, y0 + 48, sw - 120, 16, LIST_DIM);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Screen> scenario_select(const std::vector<ScenarioEntry>& scenarios,
                                      bool install_present) {
    std::optional<Screen> next = list_frame(scenarios, install_present);
    // The hints over all of it, the language picker's over the buttons.
    widgets::draw_later();
    return next;
}

}  // namespace ui::screens
