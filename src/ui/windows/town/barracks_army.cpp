// The barracks' army cards: Heal and Raise buttons, the three card
// animations, presses by control style, drops, healing and raising.
#include <algorithm>
#include <cmath>
#include <utility>

#include "rules/day/actions.h"
#include "rules/day/buildings.h"
#include "rules/economy/prices.h"
#include "rules/economy/town.h"
#include "rules/script/labels.h"
#include "rules/script/run.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/battle/view.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/draw/pan.h"
#include "ui/input/pointer.h"
#include "ui/input/pointer_trackers.h"
#include "ui/kit/chrome/icons.h"
#include "ui/kit/chrome/pill.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/unit_effects.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/windows/town/barracks.h"
#include "ui/windows/town/building_view.h"
#include "ui/windows/town/refusals.h"

namespace ui::building_view {

namespace {

using rules::formation::Slot;

// The colour of the price line under a Heal or Raise button.
constexpr gfx::Color CARD_PRICE{1.0f, 0.82f, 0.42f, 1.0f};

// The running animation's progress; none when it has ended.
std::optional<float> card_progress(const CardAnimation& a, std::int64_t now) {
    // Progress runs from 0 up to but not including 1. A Heal started at 1000 and asked for at 1175
    // gives 175 / 350 = 0.5; from 1350 on the result is none, which the caller reads as no
    // animation.
    std::int64_t duration = 0;
    switch (a.kind) {
        case CardAnimation::Kind::Join:
            duration = 200;
            break;
        case CardAnimation::Kind::Heal:
            duration = 350;
            break;
        case CardAnimation::Kind::Slide:
            // At least 1 ms, since the duration is the divisor below.
            duration = std::max<std::int64_t>(a.duration, 1);
            break;
        case CardAnimation::Kind::None:
            return std::nullopt;
    }
    // A clock reading earlier than the start counts as progress 0, so a card is never placed
    // behind its starting point.
    const float t =
        std::max(static_cast<float>(now - a.started) / static_cast<float>(duration), 0.0f);
    if (t >= 1) return std::nullopt;
    return t;
}

std::string button_label(bool raise) {
    // In Russian the label comes from the "Army" window texts when they hold one; otherwise, and
    // in other languages, the translated "Raise" or "Heal" is used.
    if (i18n::lang() == i18n::Lang::Ru)
        if (auto own = chrome::window_text("Army", raise ? "ResurrectArmy" : "CureArmy"))
            return *own;
    return std::string(raise ? i18n::tr("Raise") : i18n::tr("Heal"));
}

// A button press noted while the cards are drawn and carried out at the end of the frame, so that
// the squad isn't changed in the middle of the loop over it. The index is the unit's position in
// the squad.
struct Service {
    std::uint64_t index = 0;
    bool raise = false;
};

}  // namespace

std::optional<Screen> barracks_army(Frame& in, const gfx::Rect& window, BuildingView& view,
                                    BarracksHover& over) {
    rules::game::Game& game = in.game;
    const rules::content::Content& content = *game.content;
    const assets::Assets& assets = *in.assets;
    const float k = chrome::k();
    // The text scale never goes below 1 here, so buttons and price lines grow with large text but
    // don't shrink with small text.
    const float T = std::max(display::TEXT_SIZE.load(), 1.0f);
    const std::int64_t now = static_cast<std::int64_t>(clock::now() * 1000);
    // Negative times become 0 before the unsigned cast, which would otherwise turn them into huge
    // values.
    const std::uint64_t clock_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(now, 0));

    // A selection the squad no longer holds is dropped.
    if (view.selection.side == Selection::Side::Army && view.selection.index >= game.squad.size())
        view.selection = Selection{};
    // The animation refers to its unit by squad index, so one that points past the end is dropped
    // before it is used.
    if (view.card_animation.kind != CardAnimation::Kind::None &&
        view.card_animation.index >= game.squad.size())
        view.card_animation = CardAnimation{};

    const rules::formation::Formation shape = content.formation();
    const GridLayout g = grid_layout(shape, window, 334, true);
    // Progress is taken once, ahead of the drawing and the presses. An animation started further
    // down therefore first shows in the next frame.
    const std::optional<float> anim = card_progress(view.card_animation, now);
    const CardAnimation& a = view.card_animation;
    // Join and Slide carry the card across the window; Heal plays over a card that stays in its
    // cell.
    const bool moving =
        anim && (a.kind == CardAnimation::Kind::Join || a.kind == CardAnimation::Kind::Slide);
    const std::vector<Slot> slots = grid_slots(shape);
    std::optional<GridPick> press;
    std::optional<Service> service;

    // Empty cells, and the moving unit's destination.
    for (const Slot slot : slots) {
        bool taken = false;
        // The travelling unit already owns its destination slot in the rules, but it is skipped
        // here so that an empty cell is drawn under the approaching card.
        for (std::size_t i = 0; i < game.squad.size(); ++i)
            if (game.squad[i].slot == slot && !(moving && a.index == i)) taken = true;
        if (taken) continue;
        const gfx::Vec2 at = g.at(slot);
        chrome::empty_cell(at.x, at.y, g.size.w, static_cast<std::uint8_t>(slot.row), true);
        // Unlike the test above, this one counts the travelling unit too. Its destination looks
        // empty, yet it can't be hovered or pressed as an empty cell.
        const bool occupied = std::any_of(game.squad.begin(), game.squad.end(),
                                          [&](const auto& u) { return u.slot == slot; });
        if (!occupied && widgets::pointer_in_rect({at.x, at.y, g.size.w, g.size.h})) {
            over = BarracksHover{BarracksHover::Kind::ArmyCell, 0, 0};
            if (widgets::clicked()) press = GridPick::empty(slot);
        }
    }

    const bool heals = rules::town::heals_here(game);
    const bool raises = rules::town::resurrects_here(game);
    const std::int32_t defence = rules::game::hero_building_defence(game);
    const unit_drag::Drag& drag = unit_drag::drag();
    std::vector<gfx::Vec2> tiles;
    tiles = recruit_tiles(window, shown_recruits(game).size());
    widgets::TipLines hover;

    for (std::size_t i = 0; i < game.squad.size(); ++i) {
        const rules::units::Unit& unit = game.squad[i];
        gfx::Vec2 at = g.at(unit.slot);
        if (anim && a.index == i) {
            // A joining card starts at the recruit tile it was hired from. If that tile is no
            // longer among those shown, the card is drawn in its cell at once.
            if (a.kind == CardAnimation::Kind::Join && a.tile < tiles.size()) {
                const gfx::Vec2 from = tiles[a.tile];
                // A straight line from tile to cell, rounded to whole units: from x 100 to x 200
                // at progress 0.25 gives 125.
                at = {std::round(from.x + (at.x - from.x) * *anim),
                      std::round(from.y + (at.y - from.y) * *anim)};
            } else if (a.kind == CardAnimation::Kind::Slide) {
                const gfx::Vec2 from{static_cast<float>(a.x), static_cast<float>(a.y)};
                at = {std::round(from.x + (at.x - from.x) * *anim),
                      std::round(from.y + (at.y - from.y) * *anim)};
            }
        }
        CardFace face;
        face.unit = &unit;
        face.at = at;
        face.size = g.size;
        face.cell = g.cell(unit.slot);
        face.index = i;
        face.defence = defence;
        card_portrait(game, assets, face);

        const gfx::Rect sq{at.x, at.y, g.size.w, g.size.w};
        const gfx::Rect card{at.x, at.y, g.size.w, g.size.h};
        std::optional<std::pair<std::int32_t, bool>> price;
        bool raise = false;
        // Healing is priced first and raising only when there is no heal price, so a card has one
        // button at most. With neither price it shows its usual strip instead.
        if (heals) price = rules::economy::heal_price(game, i);
        if (!price && raises) {
            price = rules::economy::resurrect_price(game, i);
            raise = price.has_value();
        }
        if (price) {
            chrome::surface_alpha({at.x, at.y + g.size.w, g.size.w, g.size.h - g.size.w},
                                  static_cast<chrome::SurfaceKind>(4), 1);
            float yb = at.y + g.size.w + 3 * k;
            // With large text the button moves up far enough to keep the price on the card. Button
            // and price line take 17 + 13 = 30 units times k and T, and 3 more stay free at the
            // bottom edge.
            if (T > 1) yb = std::min(yb, at.y + g.size.h - 3 * k - 30 * k * T);
            const gfx::Rect button{at.x + 4 * k, yb, g.size.w - 8 * k, 17 * k * T};
            // The second half of the price tells the currency: true is mana, false is gold. The
            // button is enabled when the purse holds at least the price.
            const std::int32_t purse = price->second ? game.mana : game.gold;
            if (chrome::pill_button(button, button_label(raise), purse >= price->first, false))
                service = Service{i, raise};
            const float size =
                T > 1 ? ka_font::native_size(ka_font::FACE.slot(), 12 * k) * T : 12 * k;
            widgets::text_centered(i18n::fill(i18n::tr("Price {price}"), {{"price", price->first}}),
                                   at.x + g.size.w / 2, button.y + button.h + 13 * k * T, size,
                                   CARD_PRICE);
        } else {
            card_strip(game, face);
        }
        card_marks(game, face);
        // The card being dragged stays in its cell, darkened.
        if (drag.moved == 1 && drag.kind == 0 && drag_index(drag.source) == i)
            paint::fill(card, {0, 0, 0, 0.55f});
        if (anim && a.kind == CardAnimation::Kind::Heal && a.index == i)
            battle_view::draw_effect(content.globals().effects, 4, sq, *anim);
        if (view.selection.side == Selection::Side::Army && view.selection.index == i)
            chrome::card_highlight(sq, 4, clock_ms);
        // Only the portrait square selects or starts a drag; the strip below it, where the button
        // and price normally stand, doesn't.
        if (widgets::pointer_in_rect(sq)) {
            chrome::card_highlight(sq, 1, clock_ms);
            over = BarracksHover{BarracksHover::Kind::ArmyCard, 0, i};
            hover = hover_lines(game, i);
            if (widgets::clicked()) press = GridPick::unit(i);
        }
    }
    show_hover(hover);

    // Presses, unless an animation runs.
    if (press && !anim) {
        // From here on a valid selection means an army unit that exists; the branches below index
        // the squad with it without checking again.
        const bool valid = view.selection.side == Selection::Side::Army &&
                           view.selection.index < game.squad.size();
        const auto controls = unit_drag::CONTROLS.slot();
        // Needs a valid selection. The index is copied before the selection is cleared, and the
        // old cell is read before the move, because afterwards the unit's slot is already the
        // target and the slide would have no starting point.
        const auto move_to_empty = [&](Slot target) {
            const std::uint64_t s = view.selection.index;
            view.selection = Selection{};
            audio::cue(audio::Cue::Kind::CardMove);
            const gfx::Vec2 from = g.at(game.squad[s].slot);
            const gfx::Vec2 to = g.at(target);
            // The duration follows the straight distance between the cells: 30 across and 40 down
            // count as 50 units.
            const std::int64_t ms = slide_ms(std::hypot(to.x - from.x, to.y - from.y), k);
            rules::game::move_unit(game, s, target.row, target.col);
            view.card_animation = CardAnimation{};
            view.card_animation.kind = CardAnimation::Kind::Slide;
            view.card_animation.index = s;
            view.card_animation.x = static_cast<std::int32_t>(from.x);
            view.card_animation.y = static_cast<std::int32_t>(from.y);
            view.card_animation.duration = ms;
            view.card_animation.started = now;
        };
        const auto select = [&](std::uint64_t i) {
            view.selection = Selection{Selection::Side::Army, i};
        };
        // In the Drag style a press on a unit selects it, or clears the selection if it was the
        // selected one, and starts a drag in both cases. A press on another unit doesn't move the
        // selected one there; that takes a drop.
        if (controls == unit_drag::Controls::Drag) {
            if (press->tag == GridPick::Tag::Empty) {
                if (valid) move_to_empty(press->slot());
            } else {
                const std::uint64_t i = press->index;
                if (valid && view.selection.index == i)
                    view.selection = Selection{};
                else
                    select(i);
                start_drag(game.squad[i], i, 0, content);
            }
        } else if (valid) {
            // In the other styles the second press acts on the selected unit: an empty cell moves
            // it with a slide, another unit's cell moves it there without one, and its own cell
            // clears the selection.
            const std::uint64_t s = view.selection.index;
            if (press->tag == GridPick::Tag::Empty) {
                move_to_empty(press->slot());
            } else if (press->index != s) {
                view.selection = Selection{};
                audio::cue(audio::Cue::Kind::CardMove);
                const Slot target = game.squad[press->index].slot;
                rules::game::move_unit(game, s, target.row, target.col);
            } else {
                view.selection = Selection{};
                if (controls == unit_drag::Controls::Both) start_drag(game.squad[s], s, 0, content);
            }
        } else if (press->tag == GridPick::Tag::Unit) {
            // With nothing selected yet, a press on a unit selects it, and a press on an empty
            // cell does nothing.
            select(press->index);
            if (controls == unit_drag::Controls::Both)
                start_drag(game.squad[press->index], press->index, 0, content);
        }
    }

    // Drops from the army side on a cell.
    std::optional<gfx::Rect> bounds;
    // Joins the cells into one rectangle that is registered as a drag source for panning.
    for (const Slot slot : slots) {
        const gfx::Vec2 at = g.at(slot);
        const gfx::Rect r{at.x, at.y, g.size.w, g.size.h};
        if (!bounds) {
            bounds = r;
            continue;
        }
        // The right and bottom edges are worked out before x and y change, because they depend on
        // the old corner. Cells spanning 0 to 100 and 110 to 210 join to x 0, width 210.
        const float x1 = std::max(bounds->x + bounds->w, r.x + r.w);
        const float y1 = std::max(bounds->y + bounds->h, r.y + r.h);
        bounds->x = std::min(bounds->x, r.x);
        bounds->y = std::min(bounds->y, r.y);
        bounds->w = x1 - bounds->x;
        bounds->h = y1 - bounds->y;
    }
    if (bounds) pan::drag_source(*bounds);
    const auto [side, index] = follow(assets, g.size.w);
    if (side == 0 && index < game.squad.size()) {
        const gfx::Vec2 p = pointer_track::pointer();
        // The first cell under the pointer takes the unit, by the same rules call as a press but
        // with no slide. A drop outside the cells moves nothing and keeps the selection.
        for (const Slot slot : slots) {
            const gfx::Vec2 at = g.at(slot);
            if (p.x >= at.x && p.x < at.x + g.size.w && p.y >= at.y && p.y < at.y + g.size.h) {
                rules::game::move_unit(game, index, slot.row, slot.col);
                view.selection = Selection{};
                break;
            }
        }
    }

    // Healing and raising.
    if (service && service->index < game.squad.size()) {
        const std::string name = rules::script::squad_label(game, service->index);
        auto done = service->raise ? rules::town::resurrect(game, service->index)
                                   : rules::town::heal(game, service->index);
        // On refusal the reason becomes the notice, and neither the sound nor the effect starts.
        if (!done) {
            in.notice = service_error(done.error());
            return std::nullopt;
        }
        audio::cue(audio::Cue::Kind::BattleCure);
        view.card_animation = CardAnimation{};
        view.card_animation.kind = CardAnimation::Kind::Heal;
        view.card_animation.index = service->index;
        view.card_animation.started = now;
        in.notice = i18n::fill(
            service->raise ? i18n::tr("{name} rises again.") : i18n::tr("{name} is healed."),
            {{"name", name}});
        // The action's own events come first, then those the script has queued, and the map
        // handles them as one list in that order.
        std::vector<rules::game::Event> events = std::move(*done);
        for (auto& e : rules::script::drain_events(game)) events.push_back(std::move(e));
        if (events.empty()) return std::nullopt;
        return in.map.handle_events(std::move(events));
    }
    return std::nullopt;
}

}  // namespace ui::building_view
