/*
 * Measures and draws the card for a tip: kind 0 is passed on to the item tooltip code, kind 1
 * becomes a spell card with an icon beside its text. Another kind or an unknown spell gives an
 * empty size and draws nothing. The measuring methods and draw share the icon side and text scale,
 * so a change to the layout in one must be carried into the others. use_item_cards must run on a
 * thread before CARDS there points to this implementation.
 */
#include "ui/dialogs/item_cards.h"

#include <algorithm>

#include "rules/content/content.h"
#include "rules/day/casting.h"
#include "rules/game/game.h"
#include "ui/battle/badges/badges.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/dialogs/item_text.h"
#include "ui/dialogs/spellbook_cards.h"
#include "ui/display/display_fit.h"
#include "ui/kit/chrome/icons.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::dialog {

namespace {

using ka_font::Face;

// Null for a tip that is not a spell or a game without content, so callers test the result before
// using it.
const ka::data::SpellDef* spell_of(const Tip& tip, const rules::game::Game& game) {
    return tip.kind == 1 && game.content ? game.content->spell(tip.id) : nullptr;
}

// 112s is the least card height in size, so the second term leaves 6k above and below the icon:
// with k = 1 and s = 0.8 it is 77.6.
float icon_side(float s) {
    const float k = chrome::k();
    return std::min(100 * k, 112 * s - 12 * k);
}

// The widest laid-out line: the title in face 2, the body's rows in face 0.
float widest(const spellbook::CardText& t) {
    float w = 0;
    ka_font::with_face(Face::Body, [&] {
        for (const std::string& line : t.title)
            w = std::max(w, widgets::measure(line, t.title_size).width);
    });
    ka_font::with_face(Face::Sans, [&] {
        for (const widgets::ColouredLine& line : t.body) {
            // A row's coloured pieces are measured as one string with single spaces between them.
            std::string joined;
            for (const auto& piece : line) {
                if (!joined.empty()) joined += ' ';
                joined += piece.first;
            }
            w = std::max(w, widgets::measure(joined, t.body_size).width);
        }
    });
    return w;
}

}  // namespace

float spell_tip_scale(float s) {
    return display::spell_tip_text_for(chrome::k(), s, 480, 211);
}

gfx::Vec2 ItemCards::size(const Tip& tip, const rules::game::Game& game, float s) {
    if (tip.kind == 0) return item_text::tooltip_size(game, rules::content::ItemId(tip.id), s);
    const ka::data::SpellDef* spell = spell_of(tip, game);
    if (!spell) return {0, 0};
    const float k = chrome::k();
    // Enlarged text gets a card a fifth wider, 343.2 instead of 286 at s = 1, unless the screen is
    // narrower.
    const float grow = display::TEXT_SIZE.load() > 1.001f ? 1.2f : 1.0f;
    const float cw = std::min(frame_state::screen_w() - 12, 286 * s * grow);
    const float i = icon_side(s);
    const spellbook::CardText t = ka_font::with_face(Face::Sans, [&] {
        return spellbook::card_layout(game, *spell, cw - 20 * k - i, false, spell_tip_scale(s));
    });
    // The text may raise the card above its least height, but the screen's height less 8 has the
    // last word.
    const float h = std::min(std::max(112 * s, t.height() + 6 * k), frame_state::screen_h() - 8);
    return {cw, h};
}

void ItemCards::draw(const Tip& tip, const rules::game::Game& game, gfx::Rect rect, float s,
                     float margin) {
    if (tip.kind == 0) {
        item_text::draw(game, none_, rules::content::ItemId(tip.id), rect,
                        item_text::TooltipStyle::Floating, s);
        return;
    }
    const ka::data::SpellDef* spell = spell_of(tip, game);
    if (!spell) return;
    const float k = chrome::k();
    const float t = spell_tip_scale(s);
    const bool short_of_mana = game.mana < rules::magic::cast_cost(game, *spell).second;
    spellbook::card_paper(rect,
                          short_of_mana ? spellbook::Paper::ShortOfMana : spellbook::Paper::Plain);
    const float i = icon_side(s);
    ka_font::with_face(Face::Sans, [&] {
        // Without a margin the icon stands at the left edge and the text takes the rest; a
        // positive margin selects the enlarged, evenly spaced form below.
        if (margin <= 0) {
            spell_badges::spell_icon(*spell,
                                     gfx::Rect{rect.x + 6 * k, rect.y + (rect.h - i) / 2, i, i});
            const float tx = rect.x + 8 * k + i;
            spellbook::card_text(game, *spell, gfx::Rect{tx, rect.y, rect.x + rect.w - tx, rect.h},
                                 false, t);
            return;
        }
        const float big = 1.5f * i;
        const float room = rect.w - 2 * margin - big;
        const spellbook::CardText laid = spellbook::card_layout(game, *spell, room, false, t);
        const float block = std::min(widest(laid) + 16 * k, room);
        // Spare width is split into three equal gaps: left, middle and right. With a width of 600,
        // an icon of 150 and a block of 300 each gap is 50, the text starts at 250 and it ends at
        // 550.
        const float gap = std::max(0.0f, (rect.w - big - block) / 3);
        const float inner = rect.h - 2 * margin;
        spell_badges::spell_icon(
            *spell, gfx::Rect{rect.x + gap, rect.y + margin + (inner - big) / 2, big, big});
        spellbook::card_text(game, *spell,
                             gfx::Rect{rect.x + 2 * gap + big, rect.y + margin, block, inner},
                             false, t);
    });
}

float ItemCards::height_within(const Tip& tip, const rules::game::Game& game, float width, float s,
                               float margin) {
    const ka::data::SpellDef* spell = spell_of(tip, game);
    // Zero means that no height applies: the tip is not a known spell, or the card has no margin
    // and its height comes from size.
    if (!spell || margin <= 0) return 0;
    // The text as `draw` lays it out beside the enlarged icon.
    const float k = chrome::k();
    // The same room as in draw; if the two differed, lines would wrap differently and the height
    // would be wrong.
    const float room = width - 2 * margin - 1.5f * icon_side(s);
    const spellbook::CardText laid = ka_font::with_face(Face::Sans, [&] {
        return spellbook::card_layout(game, *spell, room, false, spell_tip_scale(s));
    });
    return laid.height() + 6 * k + 2 * margin;
}

void use_item_cards() {
    // Static storage keeps the pointer in CARDS valid for as long as the thread runs, and each
    // thread has its own instance.
    static thread_local ItemCards cards;
    CARDS.slot() = &cards;
}

}  // namespace ui::dialog
