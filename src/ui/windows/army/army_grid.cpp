// The army window's formation grid: empty cells and unit cards with their
// layers, the hover feedback, the clicks by control style (picking, moving,
// swapping, giving the carried item), the hint line and the drop of a
// dragged unit.
#include <algorithm>
#include <array>
#include <cmath>
#include <variant>
#include <vector>

#include "rules/ai/sim.h"
#include "rules/day/actions.h"
#include "rules/day/buildings.h"
#include "rules/game/game.h"
#include "rules/game/hero_pack.h"
#include "rules/script/labels.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/battle/badges/badges.h"
#include "ui/battle/sheet/strip.h"
#include "ui/battle/view.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/draw/pan.h"
#include "ui/input/pointer.h"
#include "ui/input/pointer_trackers.h"
#include "ui/input/touch_probe.h"
#include "ui/kit/chrome/card_overlays.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/icons.h"
#include "ui/kit/chrome/panels.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/unit_effects.h"
#include "ui/kit/paint.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/windows/army/army_parts.h"
#include "ui/windows/army_text.h"
#include "ui/windows/items_view.h"
#include "ui/windows/town/card_grid.h"

namespace ui::items_view {

namespace army_grid {

namespace bv = ui::building_view;
using rules::formation::Slot;

constexpr gfx::Color OUTLINE{0.85f, 0.85f, 0.85f, 0.8f};
constexpr gfx::Color PAYMENT{0.9f, 0.16f, 0.22f, 1.0f};
constexpr gfx::Color NOT_FIGHTING{1.0f, 0.7f, 0.25f, 1.0f};
constexpr gfx::Color VEIL{0.0f, 0.0f, 0.0f, 0.48f};
constexpr gfx::Color DRAGGED{0.0f, 0.0f, 0.0f, 0.55f};
constexpr gfx::Color PICKED{0.35f, 1.0f, 0.35f, 1.0f};
constexpr gfx::Color HOVERED{0.35f, 0.55f, 1.0f, 0.9f};
constexpr gfx::Color HINT{1.0f, 0.55f, 0.25f, 1.0f};
constexpr gfx::Color HINT_BITMAP{0.6078432f, 1.0f, 0.6078432f, 1.0f};
constexpr gfx::Color NOTICE_HELD{1.0f, 0.40392157f, 0.3764706f, 1.0f};
constexpr gfx::Color NOTICE{1.0f, 0.82f, 0.42f, 1.0f};

// With CardAt, what this frame's click landed on. formation_pane() fills one Target and act()
// carries it out; the empty alternative means no click.
struct FreeCell {
    Slot slot;
};
struct CardAt {
    std::size_t index = 0;
};
using Target = std::variant<std::monostate, FreeCell, CardAt>;

// The right and lower edges are left out, so a point on an edge shared by two cells belongs to one
// of them.
bool inside(gfx::Vec2 p, const gfx::Rect& r) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

// A negative time becomes 0, since the cast would turn it into a huge number.
std::uint64_t clock_ms(std::int64_t now) {
    return static_cast<std::uint64_t>(std::max<std::int64_t>(now, 0));
}

// A card's layers in the order one card draws them.
enum class CardLayer : std::uint8_t { Shadow, Portrait, Wounds, Outline, Paper, Text, Marks };
// Both ways of drawing walk this list, so a layer missing from it is never drawn, and its order
// decides what covers what within a card.
constexpr std::array<CardLayer, 7> CARD_LAYERS{
    CardLayer::Shadow, CardLayer::Portrait, CardLayer::Wounds, CardLayer::Outline,
    CardLayer::Paper,  CardLayer::Text,     CardLayer::Marks};

// One layer of card i at `at`: the shadow, the portrait, the wounds, the
// outline, the stat strip's paper and text, then the signs, veils, badges
// and effects over the portrait square.
void card_layer(const Pane& p, const bv::GridLayout& g, std::size_t i, gfx::Vec2 at,
                CardLayer layer) {
    const rules::game::Game& game = p.in.game;
    const rules::content::Content& content = *game.content;
    const rules::units::Unit& unit = game.squad[i];
    const float k = p.l.k;
    const float w = g.size.w;
    const gfx::Rect card{at.x, at.y, w, g.size.h};
    // The card is a square as wide as the card, with the stat strip in what is left below. At full
    // size and scale 1 a card of 88 x 128 leaves a strip 40 high.
    const gfx::Rect sq{at.x, at.y, w, w};
    const gfx::Rect strip{at.x, at.y + w, w, g.size.h - w};

    switch (layer) {
        case CardLayer::Shadow:
            chrome::unit_shadow(sq);
            return;
        case CardLayer::Portrait:
            p.in.assets.draw_portrait(unit.def.value, false, sq);
            return;
        case CardLayer::Wounds:
            chrome::wounds(sq, unit.hp, unit.max_hp(content));
            return;
        case CardLayer::Outline:
            paint::outline(card, 1, OUTLINE);
            return;
        case CardLayer::Paper: {
            // The first unit of the squad takes style 1 even when it is named.
            const std::uint8_t style = i == 0 ? 1 : (unit.named != 0 ? 2 : 0);
            unit_sheet::stat_strip_paper(strip, p.page.picked_unit == i, style);
            return;
        }
        case CardLayer::Text: {
            const rules::units::Stats stats = unit.stats(content);
            const bool magic = rules::ai::attack_kind(content, unit.def) == 17;
            // The bonus of the back row is passed only for a unit standing there; elsewhere it is
            // 0.
            const std::int32_t back =
                unit.slot.row == rules::formation::Row::Back ? content.globals().row2_def : 0;
            ka_font::with_native_metrics([&] {
                unit_sheet::stat_strip_text(
                    strip,
                    {&stats, &stats, stats[ka::data::Stat::MagicPower], magic, g.cell(unit.slot),
                     unit.hp, back, rules::game::hero_building_defence(game)});
            });
            return;
        }
        case CardLayer::Marks:
            break;
    }

    // Only the Marks layer gets this far, as the other cases return. A dead unit shows the veil
    // alone, without the sign for missing pay.
    if (unit.hp < 1)
        chrome::death_veil(sq);
    else if (unit.unpaid)
        chrome::badge("sign-payment", at.x + w - 12 * k, at.y + 12 * k, 20 * k, PAYMENT);

    if (i != 0 && unit.battle_disabled) {
        paint::fill(sq, VEIL);
        const std::string_view text = i18n::tr("Not fighting");
        const float size = 10 * k;
        // layers_apart() measures the same words in the same way to know how far they reach past
        // the card. Change the two together.
        const float tw =
            widgets::measure(text, ka_font::native_size(ka_font::FACE.slot(), size)).width;
        chrome::shadow_text(text, at.x + (w - tw) / 2, at.y + w - 5 * k, size, NOT_FIGHTING);
    }

    // The signs are sized for a card 92 wide and scale with it: 22 at width 92, 11 at 46.
    const float d = 22 * w / 92;
    float left = at.x;
    if (unit.promotion_sign(content, i == 0)) {
        bv::card_sign("Sign-Upgrade", left, at.y + w / 92, d);
        // The potion sign moves right only when the upgrade sign was drawn; otherwise it takes the
        // left corner itself.
        left += 23 * w / 92;
    }
    if (!unit.potions.empty()) bv::card_sign("sign-potion", left, at.y + w / 92, d);

    spell_badges::draw(sq, unit.spells, unit.drain, game.clock.whole(), content);

    const CardFx& fx = CARD_FX.slot();
    // The test for a positive duration guards the division that gives the effect's progress.
    if (fx.then != CardFx::IDLE && fx.unit == i && fx.duration_ms > 0)
        battle_view::draw_effect(
            content.globals().effects,
            static_cast<std::uint8_t>(std::min<std::uint64_t>(fx.effect, 7)), sq,
            static_cast<float>(p.now - fx.start_ms) / static_cast<float>(fx.duration_ms));
    const Promotion& pr = PROMO.slot();
    // The phase goes up by one every 3 ms and starts again at 512, so one round takes 1536 ms.
    if (pr.stage != Promotion::IDLE && pr.unit == i)
        chrome::xp_glow(card, static_cast<float>(((p.now - pr.start_ms) / 3) % 512));
}

// Rectangles that only touch do not count as overlapping: one from 0 to 10 and one from 10 to 20
// are apart.
bool overlap(const gfx::Rect& a, const gfx::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

gfx::Rect grown(const gfx::Rect& r, float by) {
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

// The smallest rectangle around both, including any gap between them, so a test against it can
// report an overlap that is not there but does not miss one.
gfx::Rect joined(const gfx::Rect& a, const gfx::Rect& b) {
    const float x1 = std::max(a.x + a.w, b.x + b.w);
    const float y1 = std::max(a.y + a.h, b.y + b.h);
    const float x = std::min(a.x, b.x);
    const float y = std::min(a.y, b.y);
    return {x, y, x1 - x, y1 - y};
}

// Whether the cards at `at` can be drawn layer by layer (every card's
// shadow, then every portrait, and so on, then each card's glows) with the
// picture of drawing them one after another. Drawn layer by layer, a later
// card's lower layers come before an earlier card's upper layers and
// glows; that changes no pixel when those never meet: the later card's
// shadow and body miss what the earlier card draws over its body. No
// animation plays on a card (its effect's extent is not known here).
bool layers_apart(const Pane& p, const bv::GridLayout& g, const std::vector<gfx::Vec2>& at,
                  const std::vector<bool>& glows) {
    // A sliding card can cross other cards, where the order of drawing shows.
    if (SLIDE.slot()) return false;
    const CardFx& fx = CARD_FX.slot();
    if (fx.then != CardFx::IDLE && fx.duration_ms > 0) return false;
    if (PROMO.slot().stage != Promotion::IDLE) return false;
    const rules::game::Game& game = p.in.game;
    const float w = g.size.w;
    const float k = p.l.k;
    std::vector<gfx::Rect> upper;  // what a card draws over its body, with a pixel to spare
    std::vector<gfx::Rect> lower;  // its shadow and body
    for (std::size_t i = 0; i < at.size(); ++i) {
        const gfx::Rect card{at[i].x, at[i].y, w, g.size.h};
        const gfx::Rect sq{at[i].x, at[i].y, w, w};
        gfx::Rect top = card;
        // The strong glow frame's outer ring.
        if (glows[i]) top = joined(top, grown(sq, 1.4f * 3.0f * k));
        // The words are centred on the card and may be wider than it, so their full width is
        // added, over the height of the portrait square.
        if (i != 0 && game.squad[i].battle_disabled) {
            const float tw = widgets::measure(i18n::tr("Not fighting"),
                                              ka_font::native_size(ka_font::FACE.slot(), 10 * k))
                                 .width;
            top = joined(top, {at[i].x + (w - tw) / 2, at[i].y, tw, w});
        }
        upper.push_back(grown(top, 1.0f));
        lower.push_back(joined(card, chrome::unit_shadow_bounds(sq)));
    }
    // Only an earlier card's upper part against a later card's lower part needs a test. The other
    // way round, the earlier card's lower layers come first in both orders.
    for (std::size_t i = 0; i < at.size(); ++i)
        for (std::size_t j = i + 1; j < at.size(); ++j)
            if (overlap(upper[i], lower[j])) return false;
    return true;
}

// The carried item given to unit i.
void give(Pane& p, std::size_t i) {
    rules::game::Game& game = p.in.game;
    const rules::content::Content& content = *game.content;
    // The item is looked up before give_held(), which takes the game by mutable reference and may
    // empty the hand. held_item is read without a check, so it has to hold a value; act() makes
    // sure of that.
    const ka::data::ArtefactDef* item = content.try_item(rules::content::ItemId(*game.held_item));
    // A copy, because the name, kind and slot from before the gift are still needed after the
    // squad may have changed.
    const rules::units::Unit before = game.squad[i];
    const auto outcome = rules::items::give_held(game, static_cast<std::uint32_t>(i));
    const std::string name(before.name(content));
    if (const auto* drunk = std::get_if<rules::items::Drunk>(&outcome)) {
        audio::cue(audio::Cue::Kind::BattleCure);
        // The state NOTHING is not IDLE: card_layer() draws the effect for every state but IDLE.
        // While it lasts, layers_apart() has the cards drawn one by one.
        CARD_FX.slot() = CardFx{5, i, p.now, 420, CardFx::NOTHING, before.def, before.slot};
        // Without a gain in hits the drink is reported as a lasting effect instead.
        if (drunk->change > 0)
            p.in.notice = i18n::fill(i18n::tr("{name} drinks it: +{healed} hits."),
                                     {{"name", name}, {"healed", std::to_string(drunk->change)}});
        else
            p.in.notice = i18n::fill(
                i18n::tr("{name} drinks it. The effect lasts until the next battle ends."),
                {{"name", name}});
    } else if (const auto* refused = std::get_if<rules::items::Refused>(&outcome)) {
        p.in.notice = equip_error(refused->error);
    } else {
        // An item that is not found in the content makes no sound, but the old notice is still
        // cleared. Every branch sets or clears the notice, as act() returns before its own reset.
        if (item)
            audio::cue(audio::Cue::Kind::Item, static_cast<std::uint8_t>(item->artefact_type));
        p.in.notice.reset();
    }
}

// The picked unit moved to a free cell, sliding there.
void move_to(Pane& p, const bv::GridLayout& g, std::size_t picked, Slot slot) {
    rules::game::Game& game = p.in.game;
    p.page.selected_unit = picked;
    audio::cue(audio::Cue::Kind::CardMove);
    // Read before move_unit() changes the slot, otherwise the slide would start where it ends.
    const gfx::Vec2 from = g.at(game.squad[picked].slot);
    const gfx::Vec2 to = g.at(slot);
    // A tiny lower bound keeps the division below away from zero.
    const float k = std::max(p.l.k, 1.1920929e-7f);
    const float distance = std::hypot(to.x - from.x, to.y - from.y);
    // The time is 0.7 ms for each unscaled pixel, at most 200 ms, so it does not depend on the
    // window's scale: 96 pixels take 67 ms, and 300 would take 210 and are cut to 200.
    const std::int64_t duration = std::min<std::int64_t>(std::llround(distance / k * 0.7f), 200);
    rules::game::move_unit(game, picked, slot.row, slot.col);
    // The unit stays picked after the move, so a further click on a free cell moves it again.
    SLIDE.slot() = Slide{picked, from.x, from.y, p.now, duration};
}

void start_drag(const Pane& p, std::size_t i) {
    bv::start_drag(p.in.game.squad[i], i, 0, *p.in.game.content);
}

// The carried item comes first: a click on a card gives it and changes no pick. A click on a cell
// is handled as usual even with an item in hand. formation_pane() does not call this while a card
// slides.
void act(Pane& p, const bv::GridLayout& g, const Target& target) {
    rules::game::Game& game = p.in.game;
    screens::Army& page = p.page;
    const auto* cell = std::get_if<FreeCell>(&target);
    const auto* card = std::get_if<CardAt>(&target);
    if (card && game.held_item) {
        give(p, card->index);
        return;
    }
    p.in.notice.reset();
    const unit_drag::Controls controls = unit_drag::CONTROLS.slot();
    if (controls == unit_drag::Controls::Drag) {
        if (cell) {
            if (!page.picked_unit) {
                page.picked_unit.reset();
                page.selected_unit.reset();
            } else {
                move_to(p, g, *page.picked_unit, cell->slot);
            }
        } else if (card) {
            // An empty pick equals no index, so the first click picks the unit and a second one on
            // the same card lets it go. The drag starts in both cases, so a picked unit can still
            // be dragged.
            if (page.picked_unit == card->index) {
                page.picked_unit.reset();
            } else {
                page.picked_unit = card->index;
                page.selected_unit = card->index;
            }
            start_drag(p, card->index);
        }
        return;
    }
    if (!page.picked_unit) {
        if (cell) {
            // With nothing picked, a click on an empty cell only drops the selection.
            page.selected_unit.reset();
        } else if (card) {
            page.picked_unit = card->index;
            page.selected_unit = card->index;
            start_drag(p, card->index);
        }
        return;
    }
    // A copy, since the branches below clear page.picked_unit and still need the index.
    const std::size_t picked = *page.picked_unit;
    if (cell) {
        move_to(p, g, picked, cell->slot);
    } else if (card && card->index == picked) {
        page.picked_unit.reset();
        start_drag(p, picked);
    } else if (card) {
        // The target cell is taken, so the two units trade places. Unlike move_to() this clears
        // the pick and starts no slide.
        const Slot other = game.squad[card->index].slot;
        page.picked_unit.reset();
        page.selected_unit.reset();
        audio::cue(audio::Cue::Kind::CardMove);
        rules::game::move_unit(game, picked, other.row, other.col);
    }
}

void hint_line(const Pane& p, const rules::formation::Formation& shape,
               std::optional<std::size_t> hovered_card, std::optional<Slot> hovered_cell) {
    const rules::game::Game& game = p.in.game;
    const bool held = game.held_item.has_value();
    const unit_drag::Controls controls = unit_drag::CONTROLS.slot();

    // The first source that has something to say wins: the upgrade line, the unit's own item, the
    // hovered card, then the hovered cell. Each later step runs only while info is empty.
    std::optional<std::string> info = p.notes.upgrade_line;
    if (!info && p.notes.own_item)
        info = army_text("ItemI", "His own item: it cannot be taken off while he lives.");
    if (!info && hovered_card) {
        const std::size_t h = *hovered_card;
        if (held) {
            info = army_line(3, rules::script::squad_label(game, h));
        } else if (p.page.picked_unit && controls != unit_drag::Controls::Drag) {
            const std::size_t picked = *p.page.picked_unit;
            // With a unit picked, the line names that unit and not the hovered one, and its form
            // depends on whether the pointer is on the picked unit itself.
            info = army_line(picked == h ? 0 : 2, rules::script::squad_label(game, picked));
        } else {
            info = army_line(1, rules::script::squad_label(game, h));
        }
    }
    if (!info && hovered_cell) info = row_text(shape, hovered_cell->row, hovered_cell->col);

    std::optional<std::string> refusal;
    // Worked out while the pointer is still over the card, so the player reads the reason before
    // clicking.
    if (hovered_card && held)
        if (const auto error =
                rules::items::held_refusal(game, static_cast<std::uint32_t>(*hovered_card)))
            refusal = equip_error(*error);

    std::string text;
    gfx::Color colour = HINT;
    // A notice or a refusal replaces the hint completely. If both exist, the notice from the last
    // action is shown.
    if (!p.in.notice && !refusal) {
        if (info) {
            text = *info;
        } else if (selected_unit(game, p.page)) {
            text = i18n::tr("Click a unit to select it; Esc returns");
        } else if (controls == unit_drag::Controls::Clicks) {
            text = i18n::tr(
                "Click an item to pick it up, then a unit, a slot or a cell to put it; Esc "
                "returns");
        } else {
            text = i18n::tr(
                "Click an item to pick it up, then a unit to give it; drag a unit to another "
                "cell to move it; Esc returns");
        }
        if (ka_font::MODE.slot() == ka_font::FontMode::Original) colour = HINT_BITMAP;
    } else {
        text = p.in.notice ? *p.in.notice : *refusal;
        colour = held ? NOTICE_HELD : NOTICE;
    }

    chrome::army_divider_fill(p.l.hint);
    ka_font::with_native_metrics([&] {
        ka_font::with_face(ka_font::Face::Sans,
                           [&] { chrome::hint_text_in_face(p.l.hint, text, colour); });
    });
}

}  // namespace army_grid

using namespace army_grid;

// Starts from the common grid and makes it smaller only in portrait with text above size 1; in all
// other cases the common layout is returned as it is.
bv::GridLayout army_grid_layout(const rules::formation::Formation& shape, const ArmyLayout& l) {
    bv::GridLayout g = bv::grid_layout(shape, l.window, 326, true);
    const float T = std::max(display::TEXT_SIZE.load(), 1.0f);
    if (!l.portrait || T <= 1) return g;
    // In portrait a larger text leaves the grid less height.
    const float k = l.k;
    const float m = static_cast<float>(g.display_rows);
    // A shape of three rows with four or six columns is laid out as six columns.
    const bool six = shape.three_rows && (shape.cols == 4 || shape.cols == 6);
    const float n = six ? 6.0f : static_cast<float>(shape.cols);
    const float P = 270.65f * k - (T - 1) * 64 * k;
    // The scale is the smallest that fits. With k = 1, text size 1.5 and two rows, P is 270.65 -
    // 32 = 238.65, and 222.65 / 261 gives about 0.853, so cards become 75 x 109 instead of 88 x
    // 128.
    float f = std::min({1.0f, 2.0f / m, (P - 16 * k) / ((133 * (m - 1) + 128) * k)});
    // The width limit needs at least one column, as n is a divisor. Six columns take 96 * 6 - 8 =
    // 568 of the 570 available and so do not reduce the scale.
    if (n > 0) f = std::min({f, 6.0f / n, (586 * k - 16 * k) / ((96 * n - 8) * k)});
    // Very large text can make P smaller than its margin and the scale negative; zero keeps the
    // sizes from turning negative.
    f = std::max(f, 0.0f);
    g.size.s = f;
    g.size.w = std::round(88 * f * k);
    g.size.h = std::round(128 * f * k);
    g.size.col_step = 96 * f * k;
    g.size.row_step = 133 * f * k;
    // The column step includes the gap of 8 to the next card. The last card has none after it, so
    // one gap is taken off before centring.
    g.left = std::round(g.band.x + (586 * k - (n * g.size.col_step - 8 * f * k)) / 2);
    return g;
}

// The order of the steps carries the result. The cells are drawn before the cards so that cards
// lie over them, the targets are collected while drawing, and act() changes the squad only after
// the drawing, so the indices and positions gathered above hold for the whole picture.
void formation_pane(Pane& p) {
    rules::game::Game& game = p.in.game;
    const rules::content::Content& content = *game.content;
    const rules::formation::Formation shape = content.formation();
    const bv::GridLayout g = army_grid_layout(shape, p.l);
    const std::vector<Slot> slots = bv::grid_slots(shape);
    const std::optional<Slide> slide = SLIDE.slot();
    const std::size_t n = game.squad.size();
    Target target;
    std::optional<Slot> hovered_cell;
    std::optional<std::size_t> hovered_card;

    // 1, 2. The empty cells; a free one clicked is a target.
    for (const Slot slot : slots) {
        std::optional<std::size_t> holder;
        for (std::size_t i = 0; i < n; ++i)
            if (game.squad[i].slot == slot) holder = i;
        // The cell a unit slides to is drawn empty, because its card is still on the way. It is no
        // click target, as it already has a holder.
        if (holder && !(slide && slide->unit == *holder)) continue;
        const gfx::Vec2 at = g.at(slot);
        chrome::empty_cell(at.x, at.y, g.size.w, static_cast<std::uint8_t>(slot.row), true);
        if (holder) continue;
        const gfx::Rect rect{at.x, at.y, g.size.w, g.size.h};
        touch_probe::record("cell", rect, 1);
        if (widgets::mouse_in(rect)) {
            if (!hovered_cell) hovered_cell = slot;
            if (widgets::clicked()) target = FreeCell{slot};
        }
    }

    // 3. The cards, layer by layer where that draws the same picture, so
    // that like draws batch; then each card's drag shade and glow.
    const unit_drag::Drag& drag = unit_drag::drag();
    const bool held = game.held_item.has_value();
    std::vector<gfx::Vec2> ats(n);
    std::vector<bool> glows(n);
    for (std::size_t i = 0; i < n; ++i) {
        gfx::Vec2 at = g.at(game.squad[i].slot);
        if (slide && slide->unit == i && slide->duration_ms > 0) {
            // The share of the slide already done: at a quarter, a card going from x = 100 to 200
            // stands at 125. The duration was checked above because a move over no distance has 0.
            const float q = static_cast<float>(p.now - slide->start_ms) /
                            static_cast<float>(slide->duration_ms);
            at = {std::round(slide->from_x + (at.x - slide->from_x) * q),
                  std::round(slide->from_y + (at.y - slide->from_y) * q)};
        }
        ats[i] = at;
        // Has to cover the cases in which the loop below draws a glow frame. A glow not counted
        // here could make layers_apart() allow an order that changes the picture.
        glows[i] = p.page.picked_unit == i ||
                   (!held && widgets::pointer_in_rect({at.x, at.y, g.size.w, g.size.h}));
    }
    const bool layered = layers_apart(p, g, ats, glows);
    if (layered) {
        for (const CardLayer layer : CARD_LAYERS) {
            if (layer == CardLayer::Portrait) {
                // Portraits of one kind share a picture: drawn together.
                std::vector<std::size_t> order(n);
                for (std::size_t i = 0; i < n; ++i) order[i] = i;
                // The squad is not reordered, only the drawing, and equal kinds keep their squad
                // order. The change cannot show because layers_apart() has found that no two cards
                // overlap.
                std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                    return game.squad[a].def.value < game.squad[b].def.value;
                });
                for (const std::size_t i : order) card_layer(p, g, i, ats[i], layer);
                continue;
            }
            for (std::size_t i = 0; i < n; ++i) card_layer(p, g, i, ats[i], layer);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const gfx::Vec2 at = ats[i];
        if (!layered)
            for (const CardLayer layer : CARD_LAYERS) card_layer(p, g, i, at, layer);
        const gfx::Rect card{at.x, at.y, g.size.w, g.size.h};
        const gfx::Rect sq{at.x, at.y, g.size.w, g.size.w};
        // Shades the card left behind in the grid while its unit is being dragged.
        if (drag.moved == 1 && drag.kind == 0 && bv::drag_index(drag.source) == i)
            paint::fill(card, DRAGGED);
        const bool picked = p.page.picked_unit == i;
        const bool over = widgets::pointer_in_rect(card);
        if (!over) {
            // A picked card keeps its glow without the pointer, but only a card under the pointer
            // goes on to the hover and click handling below.
            if (picked) chrome::glow_frame(sq, PICKED, true);
            continue;
        }
        // If cards overlap, as during a slide, the last one under the pointer wins, which is also
        // the one drawn on top.
        hovered_card = i;
        if (!held) {
            if (picked)
                chrome::glow_frame(sq, PICKED, true);
            else
                chrome::glow_frame(sq, HOVERED, false);
        } else {
            // With an item in hand the highlight shows in advance whether this unit would refuse
            // it, by the same test that gives hint_line() its reason.
            const bool refused =
                rules::items::held_refusal(game, static_cast<std::uint32_t>(i)).has_value();
            chrome::card_highlight(card, refused ? 3 : 1, clock_ms(p.now));
        }
        // Letting go of a pulled item over a card counts as a click on it, unless the input is
        // blocked or already used by something else.
        const bool dropped =
            item_pull::drop() && !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot();
        if (widgets::clicked() || dropped) target = CardAt{i};
    }

    // 4. A hovered card brings the sheet back to the picked unit or the hero.
    if (hovered_card) {
        PANEL_TYPE.slot().reset();
        PANEL_UNIT.slot().reset();
    }

    // Runs before act(), so a notice or pick caused by this frame's click reaches the line in the
    // next frame.
    hint_line(p, shape, hovered_card, hovered_cell);

    // Clicks, none while a card slides.
    if (!SLIDE.slot() && !std::holds_alternative<std::monostate>(target)) act(p, g, target);

    // The drop of a dragged unit on a cell.
    std::vector<std::pair<Slot, gfx::Rect>> cells;
    // Unlike the first loop this takes every cell, also the occupied ones, since a dragged unit
    // may be dropped on another unit.
    for (const Slot slot : slots) {
        const gfx::Vec2 at = g.at(slot);
        cells.push_back({slot, {at.x, at.y, g.size.w, g.size.h}});
    }
    if (!cells.empty()) {
        // Begins with a real cell and not an empty rectangle, which would pull the area towards
        // the point 0, 0.
        gfx::Rect all = cells.front().second;
        for (const auto& [slot, r] : cells) {
            const float x1 = std::max(all.x + all.w, r.x + r.w);
            const float y1 = std::max(all.y + all.h, r.y + r.h);
            all.x = std::min(all.x, r.x);
            all.y = std::min(all.y, r.y);
            all.w = x1 - all.x;
            all.h = y1 - all.y;
        }
        pan::drag_source(all);
    }
    const auto [side, index] = bv::follow(p.in.assets, g.size.w);
    // The index is checked against the squad before move_unit() uses it.
    if (side == 0 && index < game.squad.size()) {
        const gfx::Vec2 at = widgets::pointer();
        for (const auto& [slot, r] : cells) {
            if (!inside(at, r)) continue;
            // No slide starts here, as the player has already carried the card to its place.
            rules::game::move_unit(game, index, slot.row, slot.col);
            // A drop on a cell ends both the pick and the selection. A drop outside all cells
            // leaves the squad and both marks as they were.
            p.page.picked_unit.reset();
            p.page.selected_unit.reset();
            break;
        }
    }
}

}  // namespace ui::items_view
