/*
 * Draws and runs one frame of a pane that sells spells, and returns the screen its hall offers ask
 * for. spell_shop builds the spell list afresh, checks the kept selection against it, then handles
 * the list, the card, the refusal message and the Buy button in that order, so a row clicked in
 * the list already decides what the card shows and what Buy buys in the same frame. The sort order
 * and the chosen position live in the BuildingView between frames; the position counts in the
 * sorted list, so a new order has to move it. spell_shop_boxes supplies the geometry in design
 * units scaled by chrome::k().
 */
#include "ui/windows/town/spell_shop.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "rules/economy/town.h"
#include "rules/game/game.h"
#include "rules/items/pack_order.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/battle/badges/badges.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/dialogs/spellbook_cards.h"
#include "ui/display/window_layout.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/icons.h"
#include "ui/kit/chrome/panels.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/windows/town/main_hall.h"
#include "ui/windows/town/refusals.h"
#include "ui/windows/town/shop_list.h"

namespace ui::building_view {

namespace {

namespace po = rules::pack_order;
using ka_font::Face;

constexpr gfx::Color SHOP_HEADING{0.612f, 1.0f, 0.612f, 1.0f};
// Used both for the row of a spell the hero knows and for the message that says so.
constexpr gfx::Color SHOP_KNOWN{0.216f, 0.706f, 1.0f, 1.0f};
constexpr gfx::Color SHOP_NEW{1.0f, 1.0f, 0.608f, 1.0f};
constexpr gfx::Color SHOP_NO_MONEY{1.0f, 0.33f, 0.25f, 1.0f};
constexpr gfx::Color SHOP_EMPTY{1.0f, 0.86f, 0.58f, 1.0f};
// spell_shop also divides the list's height by a plain 6, so the two have to change together.
constexpr std::size_t SHOP_ROWS = 6;
constexpr std::size_t SHOP_BOOK_LIMIT = 15;

// In Russian the text comes from the "Building" window texts when they have the key; a missing key
// and the other languages fall back to the translation of `english`.
std::string shop_text(std::string_view key, std::string_view english) {
    if (i18n::lang() == i18n::Lang::Ru)
        if (auto t = chrome::window_text("Building", key)) return *t;
    return std::string(i18n::tr(english));
}

// The frame's spells, their names and prices, in the building's order.
struct ShopSpells {
    // The first three vectors run in parallel by source index, and `base` holds those indices, 0
    // to n - 1, for sorted_rows to reorder. The definitions are copies, so a pointer into `spells`
    // stays good while this object lives unchanged.
    std::vector<ka::data::SpellDef> spells;
    std::vector<std::string> names;
    std::vector<std::int32_t> prices;
    std::vector<std::size_t> base;
};

ShopSpells shop_spells(const rules::game::Game& game) {
    ShopSpells o;
    for (const ka::data::SpellDef* s : rules::town::spells_here(game)) {
        o.spells.push_back(*s);
        o.names.push_back(s->name);
        o.prices.push_back(s->cost_gold);
    }
    o.base.resize(o.spells.size());
    std::iota(o.base.begin(), o.base.end(), std::size_t{0});
    return o;
}

// `cx` is the middle of the text. The width is measured in the current face, so the call belongs
// inside the with_face that is meant to draw it.
void shop_centred(std::string_view text, float cx, float baseline, float size, gfx::Color colour) {
    const float w = widgets::measure(text, size).width;
    chrome::shadow_text(text, cx - w / 2, baseline, size, colour);
}

}  // namespace

// In the tall layout the boxes move 246 units left (530 to 284, 255 to 9) and down by the stack
// mode's offset, keeping their places relative to each other.
SpellShopBoxes spell_shop_boxes(const gfx::Rect& W) {
    const float k = chrome::k();
    const bool tall = tall_layout();
    // Clamped because `down` has four entries. Mode 1 puts the list's top at 54.866 + 420 =
    // 474.866 units; the wide layout ignores the table.
    const std::uint8_t stack = std::min<std::uint8_t>(window_layout::STACK.slot(), 3);
    const float down[4] = {0, 420, 278.65f, 0};
    const float dy = tall ? down[stack] : 0.0f;
    const float lx = tall ? 284 : 530;
    const float bx = tall ? 9 : 255;
    const auto box = [&](float x, float y, float w, float h) {
        return gfx::Rect{W.x + x * k, W.y + (y + dy) * k, w * k, h * k};
    };
    SpellShopBoxes b;
    b.list = box(lx, 54.866f, 296, 232.839f);
    b.description = box(bx, 54.866f, 266, 102.489f);
    b.message = box(bx, 164.32f, 266, 65.6724f);
    b.bottom = box(bx, 239.94f, 266, 49.7518f);
    b.gold = gfx::Rect{b.bottom.x, b.bottom.y, 160 * k, 49.7518f * k};
    return b;
}

std::optional<Screen> spell_shop(Frame& in, const gfx::Rect& W, BuildingView& view) {
    rules::game::Game& game = in.game;
    const float k = chrome::k();
    const SpellShopBoxes boxes = spell_shop_boxes(W);
    const gfx::Rect& L = boxes.list;

    // 1, 2. The spells and the selection.
    const ShopSpells o = shop_spells(game);
    // A lambda because a title click changes view.order halfway through the frame, and the same
    // source lists must then be sorted again.
    const auto sort = [&] { return sorted_rows(o.base, o.names, o.prices, view.order); };
    std::vector<std::size_t> sorted = sort();
    const std::size_t n = sorted.size();
    // The list may differ from the last frame's, so a missing or outdated position becomes the
    // first row; an empty list leaves nothing selected.
    if (!view.selected_row || *view.selected_row >= n)
        view.selected_row = n > 0 ? std::optional<std::uint64_t>(0) : std::nullopt;

    // 3. The list.
    const float rh = L.h / 6;
    // The columns are laid out on 316 parts of the list's width: with 296 units at k = 1, u is
    // about 0.937 pixels and the price column's centre, 281 * u, is about 263.
    const float u = std::max(L.w, 0.0f) / 316;
    const std::size_t shown = std::min(n, SHOP_ROWS);
    const float used = static_cast<float>(shown) * rh;
    chrome::paper_minus(gfx::Rect{L.x, L.y, L.w, used}, 20, 20, {148, 132, 148});
    chrome::paper_minus(gfx::Rect{L.x, L.y + used, L.w, L.h - used}, 20, 20 + used / k,
                        {180, 140, 113});
    chrome::silver_frame(L, std::max(k, 1.0f));
    const std::string name_title = shop_text("SpellName", "Spell");
    const std::string price_title = shop_text("ItemCost", "Price");
    const float name_x = L.x + 144 * u;
    const float price_x = L.x + 281 * u;
    const float titles_y = L.y - 9 * k;
    ka_font::with_face(Face::Caption, [&] {
        shop_centred(name_title, name_x, titles_y, 15 * k, SHOP_HEADING);
        shop_centred(price_title, price_x, titles_y, 15 * k, SHOP_HEADING);
    });
    ka_font::with_face(Face::Body, [&] {
        const float size = 18 * k;
        for (std::size_t i = 0; i < shown; ++i) {
            const ka::data::SpellDef& spell = o.spells[sorted[i]];
            const float yi = L.y + static_cast<float>(i) * rh;
            // The highlight is drawn before the row's click is read, so a newly chosen row lights
            // up from the next frame on, while the card below already shows it.
            if (view.selected_row && *view.selected_row == i)
                chrome::additive([&] {
                    paint::fill(gfx::Rect{L.x + 42 * u, yi, L.w - 42 * u, rh},
                                gfx::Color{24 / 255.0f, 32 / 255.0f, 24 / 255.0f, 1});
                });
            // The icon cell is 42 * u wide and one row high, and the smaller of the two limits
            // keeps the icon square inside it. At k = 1 the height allows 38.81 * 100 / 104 = 37.3
            // and the width 39.34 * 100 / 108 = 36.4, so the side is 36.4.
            const float side = std::min(100 * rh / 104, 100 * 42 * u / 108);
            spell_badges::spell_icon(
                spell, gfx::Rect{L.x + 4 * (42 * u / 108), yi + 4 * (rh / 104), side, side});
            const gfx::Color colour =
                rules::town::knows_spell(game, spell.id) ? SHOP_KNOWN : SHOP_NEW;
            const float baseline = yi + rh / 2 + 0.35f * size;
            // The name starts at 50 * u and ends before 246 * u, which leaves room for a price
            // centred at 281 * u.
            const std::string name = widgets::ellipsize(spell.name, 196 * u - 4 * k, size);
            widgets::text_exact(name, L.x + 50 * u, baseline, size, colour);
            const std::string price = std::to_string(spell.cost_gold);
            const float pw = widgets::measure(price, size).width;
            widgets::text_exact(price, price_x - pw / 2, baseline, size, colour);
            if (widgets::button_state(gfx::Rect{L.x, yi, L.w, rh}, true).clicked)
                view.selected_row = i;
        }
    });

    // 4. A title click sorts again; the chosen row follows its spell.
    const std::uint8_t hit = ka_font::with_face(Face::Caption, [&] {
        return title_clicked(name_title, price_title, name_x, price_x, titles_y, 15 * k);
    });
    // 0 is the name title, 1 the price title, and larger values mean that neither was clicked.
    // Repeated clicks on one title go through its two directions and back to the building's order;
    // a click on the other title starts that column's own cycle.
    if (hit < 2) {
        const std::vector<std::size_t> old = sorted;
        if (hit == 0)
            view.order = view.order == po::BY_NAME        ? po::BY_NAME_DESC
                         : view.order == po::BY_NAME_DESC ? po::AS_FOUND
                                                          : po::BY_NAME;
        else
            view.order = view.order == po::PRICE_DESC  ? po::PRICE_ASC
                         : view.order == po::PRICE_ASC ? po::AS_FOUND
                                                       : po::PRICE_DESC;
        sorted = sort();
        // A position names another spell once the order changes, so it goes through the source
        // index: with old {2, 0, 1}, row 1 is spell 0, which a new order {0, 1, 2} has at row 0.
        // The card and Buy below thus keep to the same spell.
        std::optional<std::uint64_t> follow;
        if (view.selected_row && *view.selected_row < old.size()) {
            const std::size_t source = old[static_cast<std::size_t>(*view.selected_row)];
            const auto it = std::find(sorted.begin(), sorted.end(), source);
            if (it != sorted.end()) follow = static_cast<std::uint64_t>(it - sorted.begin());
        }
        view.selected_row = follow;
        // Marks the click as used, so code that checks this flag, as store_grid does, does not act
        // on it as well.
        widgets::SWALLOWED.slot() = true;
    }

    // 5. The heading.
    const bool tall = tall_layout();
    const std::uint8_t stack = std::min<std::uint8_t>(window_layout::STACK.slot(), 3);
    // These are 46 plus the offsets in spell_shop_boxes (46 + 420 = 466, 46 + 278.65 = 324.65) and
    // must move with them. The centres 142 and 388 are the description box's left edge plus half
    // its 266 units.
    const float heading_y[4] = {46, 466, 324.65f, 46};
    ka_font::with_face(Face::Caption, [&] {
        shop_centred(shop_text("SpellInfo", "Spell description"), W.x + (tall ? 142 : 388) * k,
                     W.y + (tall ? heading_y[stack] : 46) * k, 15 * k, SHOP_HEADING);
    });

    // 6. The chosen spell's card.
    const gfx::Rect& D = boxes.description;
    const ka::data::SpellDef* chosen =
        view.selected_row && *view.selected_row < sorted.size()
            ? &o.spells[sorted[static_cast<std::size_t>(*view.selected_row)]]
            : nullptr;
    if (chosen) {
        spellbook::card_paper(D, spellbook::Paper::Plain);
        // Leaves 6 units above and below the icon: the box is 102.489 units high, so s is 90.489 *
        // k and the limit of 100 does not come into play.
        const float s = std::min(100 * k, D.h - 12 * k);
        spell_badges::spell_icon(*chosen, gfx::Rect{D.x + 6 * k, D.y + (D.h - s) / 2, s, s});
        const float tx = D.x + 6 * k + s + 2 * k;
        ka_font::with_face(Face::Sans, [&] {
            spellbook::card_text(game, *chosen, gfx::Rect{tx, D.y, D.x + D.w - tx, D.h}, false, k);
        });
    } else {
        chrome::surface_alpha(D, chrome::SurfaceKind::BoxPaper, 1.0f);
        chrome::text_box_sides(D);
        chrome::text_box_frame(D);
        const float size = 16 * k;
        widgets::text_centered(i18n::tr("Pick a spell from the list."), D.x + D.w / 2,
                               D.y + D.h / 2 + 0.35f * size, size, SHOP_EMPTY);
    }

    // 7. Why it cannot be bought.
    const bool known = chosen && rules::town::knows_spell(game, chosen->id);
    if (chosen && (known || game.gold < chosen->cost_gold)) {
        const gfx::Rect& M = boxes.message;
        const std::string text =
            known ? shop_text("AlreadySpell", "This spell is already in your book!")
                  : shop_text("NoMoneyForSpell", "You do not have enough money for this spell!");
        const gfx::Color colour = known ? SHOP_KNOWN : SHOP_NO_MONEY;
        ka_font::with_face(Face::Body, [&] {
            const float size = 15 * k;
            const float lh = ka_font::native_line_height(Face::Body, 19 * k);
            const std::vector<std::string> lines = widgets::wrap(text, M.w - 8 * k, size);
            // Centres the block of lines: the first baseline rises half a line height for each
            // further line, so three lines start one `lh` higher than a single one. The size test
            // keeps the unsigned size() - 1 from wrapping when there are no lines.
            float baseline = M.y + M.h / 2 -
                             static_cast<float>(lines.size() > 0 ? lines.size() - 1 : 0) * lh / 2 +
                             0.36f * size;
            for (const std::string& line : lines) {
                widgets::text_centered(line, M.x + M.w / 2, baseline, size, colour);
                baseline += lh;
            }
        });
    }

    // 8. The bottom frames and the gold.
    chrome::silver_frame(boxes.bottom, std::max(k, 1.0f));
    chrome::silver_frame(boxes.gold, std::max(k, 1.0f));
    ka_font::with_face(Face::Body, [&] { gold_group_in_face(game, boxes.gold); });

    // 9. Buy.
    const float bh = std::min(36 * std::max(display::TEXT_SIZE.load(), 1.0f), 46.0f);
    const gfx::Rect b = window_layout::at(gfx::Vec2{W.x, W.y}, 424, 265 - bh / 2, 92, bh);
    const bool room =
        game.content->rules().unlimited_spells || game.spells.size() != SHOP_BOOK_LIMIT;
    const bool can_buy = chosen && !known && game.gold >= chosen->cost_gold && room;
    if (widgets::button_sounding(b.x, b.y, b.w, b.h, i18n::tr("Buy"), can_buy,
                                 audio::Cue::Kind::ItemGold, 0) &&
        chosen) {
        // A refusal by the rules becomes the notice, and a success clears an older one. The rows
        // and `known` were worked out before the purchase, so the spell shows as known from the
        // next frame on.
        const auto learnt = rules::town::learn_spell(game, chosen->id);
        if (learnt)
            in.notice.reset();
        else
            in.notice = service_error(learnt.error());
    }

    // 10. The hall's offers.
    return ka_font::with_face(Face::Body, [&] { return hall_offers_in_face(in, W, view); });
}

}  // namespace ui::building_view
