/*
 * Runs the garrison pane: the guards' grid above, the hero's army below and a divider between them
 * that warns or explains. Each frame the pane copies the guards, draws both grids, works out which
 * unit is in hand and writes the divider's line; only then does it read a drop or a click. Input
 * turns into at most one rules call, which ends by clearing or keeping the selection in the view.
 * A guard with wages owed opens a question that takes over the input until it is answered.
 * Selection, question and message line live outside the pane and carry over between frames.
 */
#include "ui/windows/town/garrison.h"

#include <algorithm>

#include "base/num.h"
#include "rules/day/actions.h"
#include "rules/economy/noon.h"
#include "rules/economy/town.h"
#include "rules/script/labels.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/input/pointer_trackers.h"
#include "ui/kit/chrome/panels.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/windows/army_text.h"
#include "ui/windows/town/building_view.h"
#include "ui/windows/town/refusals.h"

namespace ui::building_view {

namespace {

using rules::formation::Row;
using rules::formation::Slot;
using rules::town::ServiceError;
using Side = Selection::Side;
using Tag = GridPick::Tag;

constexpr gfx::Color TITLE{0.95f, 0.78f, 0.3f, 1.0f};
constexpr gfx::Color LINE{0.93f, 0.9f, 0.82f, 1.0f};
constexpr gfx::Color NOTE{0.65f, 0.62f, 0.55f, 1.0f};
constexpr gfx::Color WARNING{1.0f, 0.33f, 0.25f, 1.0f};
constexpr gfx::Color CAPTION{0.4f, 1.0f, 0.8f, 1.0f};

// The grids' design distances from the pane's top.
constexpr float GUARDS_TOP = 35;
// Lying above 300, this top makes card_grid_size use the fixed band, while the guards' 35 is
// measured against the upper pane.
constexpr float ARMY_TOP = 334;

// The index is checked as well as the tag because callers use it directly to read the list.
bool on_unit(const GridPick& p, std::size_t count) {
    return p.tag == Tag::Unit && p.index < count;
}

// The row is held to 2 before the cast, so the result is always one of the three rows.
Slot slot_of(const GridPick& p) {
    return Slot{static_cast<Row>(std::min<std::uint8_t>(p.row, 2)), p.column};
}

// The refusals the divider already explains: not reported, the selection
// kept.
bool explained(ServiceError e) {
    return e == ServiceError::Hero || e == ServiceError::Named || e == ServiceError::Dead;
}

// A rules call's outcome: done sounds, drops the selection and clears the
// message line (it told of an earlier action); a refusal the divider
// explains keeps the selection; any other is written to the message line.
std::uint8_t settle(const base::Result<void, rules::town::Refusal>& r, BuildingView& view,
                    std::optional<std::string>& message) {
    if (r) {
        audio::cue(audio::Cue::Kind::CardMove);
        view.selection = Selection{};
        message.reset();
        return DONE;
    }
    // Returns before the selection is touched, so the player can aim the same unit at another
    // cell; the message line also keeps its earlier text. Error and DONE share one number space
    // for the caller.
    if (explained(r.error().error)) return static_cast<std::uint8_t>(r.error().error);
    view.selection = Selection{};
    message = service_error(r.error());
    return static_cast<std::uint8_t>(r.error().error);
}

// A move within one squad: it always sounds, drops the selection and
// clears the message line.
std::uint8_t moved(BuildingView& view, std::optional<std::string>& message) {
    audio::cue(audio::Cue::Kind::CardMove);
    view.selection = Selection{};
    message.reset();
    return DONE;
}

// The older game's Russian text of the section's entry, else the fallback.
std::string older_entry(std::size_t entry, std::string_view fallback) {
    // Other languages, and a Russian entry that is not found, get the fallback text.
    if (i18n::lang() == i18n::Lang::Ru)
        if (std::optional<std::string> t = chrome::section_line("Army", entry)) return *t;
    return std::string(fallback);
}

// Whether the rules keep a fallen unit out of the garrison.
bool fallen_refused(const rules::game::Game& game, const rules::units::Unit& u) {
    // Being fallen is not enough: the content's rules must also forbid corpses in a garrison.
    return u.hp < 1 && game.content->rules().no_corpse_garrison;
}

}  // namespace

// Applies one click or drop to the unit in hand, given by side and index. With nothing in hand it
// only selects. Otherwise the target decides: the same unit puts it down, a cell or unit on its
// own side moves it, a unit across the divider swaps and an empty cell across transfers. The
// result is NO_CALL when no rules action was tried, DONE on success, else the number of the
// refusal. Each path makes at most one rules call and then returns, because the guards passed in
// are not refreshed.
std::uint8_t garrison_act(rules::game::Game& game, BuildingView& view,
                          std::span<const rules::units::Unit> guards,
                          std::span<const rules::units::Unit> army, Side side, std::uint64_t hand,
                          const GridPick& on_guards, const GridPick& on_army,
                          std::optional<std::string>& message) {
    if (side == Side::None) {
        if (on_unit(on_guards, guards.size()))
            view.selection = Selection{Side::Garrison, on_guards.index};
        else if (on_unit(on_army, army.size()))
            view.selection = Selection{Side::Army, on_army.index};
        return NO_CALL;
    }
    if (side == Side::Garrison) {
        if (on_unit(on_guards, guards.size())) {
            // Choosing the unit already in hand puts it down; without this test it would be moved
            // onto its own slot.
            if (on_guards.index == hand) {
                view.selection = Selection{};
                return NO_CALL;
            }
            rules::town::move_guard(game, hand, guards[on_guards.index].slot);
            return moved(view, message);
        }
        if (on_guards.tag == Tag::Empty) {
            rules::town::move_guard(game, hand, slot_of(on_guards));
            return moved(view, message);
        }
        if (on_unit(on_army, army.size()))
            return settle(rules::town::swap_with_garrison(game, on_army.index, hand, true), view,
                          message);
        if (on_army.tag == Tag::Empty) {
            const Slot to = slot_of(on_army);
            // The first try does not agree to pay. If wages are owed the rules answer Unpaid with
            // the price, and the pane asks before trying again with payment allowed.
            const auto r = rules::town::take_from_garrison(game, hand, to, false);
            if (!r && r.error().error == ServiceError::Unpaid) {
                view.selection = Selection{};
                // With a price of 50 and 80 gold the question opens; with 30 gold the message line
                // says it cannot be afforded. Either way the selection is dropped and Unpaid is
                // returned.
                if (r.error().price < game.gold) {
                    // The question remembers the guard's index and the target cell, since the
                    // selection is already gone when the answer comes. A price too large for 32
                    // bits is held at the largest value.
                    view.take_back = TakeBack{hand, static_cast<std::uint8_t>(to.row), to.col,
                                              base::sat_narrow<std::int32_t>(r.error().price)};
                } else {
                    message = service_error(rules::town::Refusal{ServiceError::CannotAfford, 0});
                }
                return static_cast<std::uint8_t>(ServiceError::Unpaid);
            }
            return settle(r, view, message);
        }
        return NO_CALL;
    }
    if (on_unit(on_army, army.size())) {
        if (on_army.index == hand) {
            view.selection = Selection{};
            return NO_CALL;
        }
        // The slot is copied first: the pane passes the squad itself as the army, and move_unit
        // changes that squad.
        const Slot to = army[on_army.index].slot;
        rules::game::move_unit(game, hand, to.row, to.col);
        return moved(view, message);
    }
    if (on_army.tag == Tag::Empty) {
        rules::game::move_unit(game, hand, slot_of(on_army).row, on_army.column);
        return moved(view, message);
    }
    // From here the army unit crosses the divider, so the rules may refuse and settle handles the
    // answer, unlike the moves within the squad above.
    if (on_unit(on_guards, guards.size()))
        return settle(rules::town::swap_with_garrison(game, hand, on_guards.index, false), view,
                      message);
    if (on_guards.tag == Tag::Empty)
        return settle(rules::town::leave_in_garrison(game, hand, slot_of(on_guards)), view,
                      message);
    return NO_CALL;
}

// Gives the text for moves the rules would turn down for the hero, a named unit or a fallen one.
// settle stays silent on those refusals because this line already stands on the divider, so the
// two must cover the same cases.
std::optional<std::string> garrison_warning(const rules::game::Game& game,
                                            std::span<const rules::units::Unit> guards,
                                            std::span<const rules::units::Unit> army, Side side,
                                            std::uint64_t hand, const GridPick& on_guards,
                                            const GridPick& on_army) {
    (void)guards;
    // An army unit in hand is checked over any garrison cell, empty or taken, since both would put
    // it on guard. The index is tested because it may come from the drag and not from the checked
    // selection.
    if (side == Side::Army && on_guards.tag != Tag::None && hand < army.size()) {
        const rules::units::Unit& u = army[hand];
        // Index 0 is the hero. This test comes before the fallen one, so a dead named companion
        // gets the unique character text.
        if (hand == 0 || u.named != 0)
            return older_entry(9, i18n::tr("A unique character cannot be moved into a garrison!"));
        if (fallen_refused(game, u))
            return std::string(i18n::tr("A fallen unit cannot be left in a garrison!"));
    }
    // A guard in hand matters only over an army unit, because only a swap would send that unit
    // into the garrison; an empty army cell needs no warning.
    if (side == Side::Garrison && on_unit(on_army, army.size())) {
        const rules::units::Unit& u = army[on_army.index];
        if (on_army.index == 0 || u.named != 0)
            return older_entry(11,
                               i18n::tr("You cannot change places with the selected character!"));
        if (fallen_refused(game, u))
            return std::string(i18n::tr("A fallen unit cannot be left in a garrison!"));
    }
    return std::nullopt;
}

// Picks the divider's line when there is no warning. A hovered unit comes first, then an empty
// cell, which gets its row's description; with the pointer on neither there is no line.
std::optional<std::string> garrison_caption(const rules::game::Game& game,
                                            std::span<const rules::units::Unit> guards,
                                            const Selection& selection, bool drag_style,
                                            const GridPick& on_guards, const GridPick& on_army) {
    const auto label = [&](Side side, std::uint64_t index) -> std::string {
        if (side == Side::Garrison)
            return index < guards.size() ? std::string(guards[index].name(*game.content))
                                         : std::string();
        return rules::script::squad_label(game, index);
    };
    std::optional<std::pair<Side, std::uint64_t>> hovered;
    if (on_unit(on_guards, guards.size()))
        hovered = {Side::Garrison, on_guards.index};
    else if (on_unit(on_army, game.squad.size()))
        hovered = {Side::Army, on_army.index};
    if (hovered) {
        // Without a selection, or when units are moved by dragging only, the line names the unit
        // under the pointer. Otherwise it names the selected unit, in one form when the pointer is
        // on that same unit and another when it is on a possible target.
        if (selection.side == Side::None || drag_style)
            return items_view::army_line(1, label(hovered->first, hovered->second));
        const bool itself = hovered->first == selection.side && hovered->second == selection.index;
        return items_view::army_line(itself ? 0 : 2, label(selection.side, selection.index));
    }
    // The guards' cell is preferred, and the army's pick stands in for every other case, so the
    // tag has to be tested again below.
    const GridPick& cell = on_guards.tag == Tag::Empty ? on_guards : on_army;
    if (cell.tag == Tag::Empty)
        return items_view::row_text(game.content->formation(), slot_of(cell).row, cell.column);
    return std::nullopt;
}

// Builds the hint for the unit under the pointer, guards first, and returns no lines when there is
// none. Guards show whether they are paid, army units what they cost.
widgets::TipLines garrison_hover(const rules::game::Game& game,
                                 std::span<const rules::units::Unit> guards,
                                 const GridPick& on_guards, const GridPick& on_army) {
    const rules::content::Content& c = *game.content;
    const auto level = [&](const rules::units::Unit& u) {
        return i18n::fill(i18n::tr("Lv {level} · XP {xp}/{need}"),
                          {{"level", u.level}, {"xp", u.xp}, {"need", u.xp_to_next(c)}});
    };
    widgets::TipLines lines;
    if (on_unit(on_guards, guards.size())) {
        const rules::units::Unit& u = guards[on_guards.index];
        const std::string_view paid = u.unpaid ? i18n::tr("unpaid") : i18n::tr("paid");
        lines.push_back({std::string(u.name(c)), TITLE});
        lines.push_back({level(u), LINE});
        // Hit points below zero are shown as 0, so a unit at -4 of 30 reads 0/30.
        lines.push_back(
            {i18n::fill(i18n::tr("{hp}/{max} HP, {paid}"),
                        {{"hp", std::max(u.hp, 0)}, {"max", u.max_hp(c)}, {"paid", paid}}),
             LINE});
        lines.push_back({i18n::fill(i18n::tr("Units on guard draw no wage and heal {pct}% a day."),
                                    {{"pct", c.globals().garrison_auto_heal}}),
                         NOTE});
    } else if (on_unit(on_army, game.squad.size())) {
        const rules::units::Unit& u = game.squad[on_army.index];
        lines.push_back({rules::script::squad_label(game, on_army.index), TITLE});
        lines.push_back({level(u), LINE});
        // The wage is looked up by position in the squad, so the hovered index must be the squad's
        // own.
        lines.push_back({i18n::fill(i18n::tr("{hp}/{max} HP, wage {wage}"),
                                    {{"hp", std::max(u.hp, 0)},
                                     {"max", u.max_hp(c)},
                                     {"wage", rules::economy::wage(game, on_army.index)}}),
                         LINE});
    }
    return lines;
}

namespace {

// The divider band's and the question box's tops by the layout.
float tall_top(float wide, float stack0, float stack1, float stack2) {
    if (!tall_layout()) return wide;
    switch (window_layout::STACK.slot()) {
        case 1:
            return stack1;
        case 2:
            return stack2;
        default:
            return stack0;
    }
}

// Fills the space between the two grids: 298.65 plus 28.7 is 327.35, the values grid_top gives for
// 300 and 326. The tall tops are the same 298.65 plus the stack offsets 420 and 278.65 from
// grid_layout.
gfx::Rect divider_band(const gfx::Rect& area, float k) {
    const float x = tall_layout() ? 2 : 248;
    const float y = tall_top(298.65f, 298.65f, 718.65f, 577.3f);
    return gfx::Rect{area.x + x * k, area.y + y * k, 586 * k, 28.7f * k};
}

bool shift_held() {
    return input::is_key_down(widgets::keys::LEFT_SHIFT) ||
           input::is_key_down(widgets::keys::RIGHT_SHIFT);
}

// The take-back question over the divider; closes on either button.
void take_back_question(rules::game::Game& game, const gfx::Rect& area,
                        std::span<const rules::units::Unit> guards, BuildingView& view,
                        std::optional<std::string>& message) {
    const float k = chrome::k();
    // Text size only enlarges the buttons; a setting below 1 counts as 1.
    const float t = std::max(display::TEXT_SIZE.load(), 1.0f);
    const gfx::Rect box = take_back_box(area);
    paint::fill(box, gfx::Color{0.12f, 0.11f, 0.1f, 0.92f});
    // A copy, because the view's question is cleared before its index, cell and price are used in
    // the rules call.
    const TakeBack q = view.take_back;
    const std::string name =
        q.index < guards.size() ? std::string(guards[q.index].name(*game.content)) : std::string();
    widgets::text(i18n::fill(i18n::tr("Pay {price} gold to take {name} back?"),
                             {{"price", q.price}, {"name", name}}),
                  box.x + 10 * k, box.y + 28 * k, 18 * k, TITLE);
    const float bw = 85 * k * t;
    const float bh = 32 * k * t;
    const float right = box.x + box.w;
    // The buttons are placed from the right edge, No outermost. At scale 1 and normal text the 584
    // wide box has No at 489 and Yes at 394.
    const bool yes = widgets::button(right - 10 * k - 2 * bw - 10 * k * t, box.y + 6 * k, bw, bh,
                                     i18n::tr("Yes"), true);
    const bool no =
        widgets::button(right - 10 * k - bw, box.y + 6 * k, bw, bh, i18n::tr("No"), true);
    if (yes) {
        // The question closes before the call, so a refusal does not leave it open; the reason
        // goes to the message line and the player has to start the move again.
        view.take_back = TakeBack{};
        const rules::formation::Slot to{static_cast<Row>(std::min<std::uint8_t>(q.row, 2)),
                                        q.column};
        const auto r = rules::town::take_from_garrison(game, q.index, to, true);
        if (r) {
            message = std::string(i18n::tr("Back in your army."));
            audio::cue(audio::Cue::Kind::CardMove);
        } else {
            message = service_error(r.error());
        }
    } else if (no) {
        view.take_back = TakeBack{};
    }
}

}  // namespace

// The box starts about 10 units above the divider and covers it. With larger text it grows to hold
// the buttons and their 6 unit margins: at text size 1.5 that is 12 + 48 = 60 units in place of
// 43.78.
gfx::Rect take_back_box(const gfx::Rect& area) {
    const float k = chrome::k();
    const float t = std::max(display::TEXT_SIZE.load(), 1.0f);
    const float x = tall_layout() ? 4 : 250;
    const float y = tall_top(288.7f, 288.7f, 708.7f, 567.35f);
    float h = 43.78f * k;
    if (t > 1) h = std::max(h, 12 * k + 32 * k * t);
    return gfx::Rect{area.x + x * k, area.y + y * k, 584 * k, h};
}

// Draws and runs the pane for one frame. The order matters: the grids give the picks that the
// divider and the input both use, and the dragged card is followed only after both grids are
// drawn. The game must have its content, which is used without a test.
void garrison(rules::game::Game& game, const assets::Assets& assets, const gfx::Rect& area,
              BuildingView& view, std::optional<std::string>& message) {
    const rules::content::Content& content = *game.content;
    // The guards are copied out of the game, so names and slots read later in the frame do not
    // depend on a list that a rules call may change.
    std::vector<rules::units::Unit> guards;
    for (const rules::world::Stationed& s : rules::town::garrison_here(game))
        guards.push_back(s.unit);

    // 1. A selection past its list is dropped.
    Selection& sel = view.selection;
    if (sel.side != Side::None) {
        // A unit may have left since the last frame; an index past the end would be read directly
        // by drag_of below.
        const std::size_t n = sel.side == Side::Garrison ? guards.size() : game.squad.size();
        if (sel.index >= n) sel = Selection{};
    }

    // 2. The two grids.
    std::vector<const rules::units::Unit*> refs;
    // The pointers lead into the copied list, which must not grow or shrink while the grid is
    // drawn. They keep its order, so a pick's index fits both.
    for (const rules::units::Unit& u : guards) refs.push_back(&u);
    const GridPick on_guards = card_grid(game, assets, area, GUARDS_TOP, refs, false,
                                         sel.side == Side::Garrison, sel.index);
    refs.clear();
    for (const rules::units::Unit& u : game.squad) refs.push_back(&u);
    const GridPick on_army =
        card_grid(game, assets, area, ARMY_TOP, refs, true, sel.side == Side::Army, sel.index);

    // 3. The hover lines.
    const widgets::TipLines lines = garrison_hover(game, guards, on_guards, on_army);

    // 4. The unit in hand: a moving drag's, else the selection (with drags
    // only, while the pointer is over an empty cell).
    const unit_drag::Controls style = unit_drag::CONTROLS.slot();
    const bool drag_style = style == unit_drag::Controls::Drag;
    const bool over_empty = on_guards.tag == Tag::Empty || on_army.tag == Tag::Empty;
    Side hand_side = Side::None;
    std::uint64_t hand = 0;
    const unit_drag::Drag& drag = unit_drag::drag();
    // A moving drag overrides the selection. Its kind is the side given to start_drag: 0 for the
    // army, 1 for the garrison.
    if (drag.moved == 1 && drag.kind <= 1) {
        hand_side = drag.kind == 0 ? Side::Army : Side::Garrison;
        hand = drag_index(drag.source);
    } else if (!drag_style || over_empty) {
        // In drag style a click on another unit selects it and never swaps, so the selection
        // counts as in hand only over an empty cell; otherwise a warning would show for a move
        // that a click cannot make.
        hand_side = sel.side;
        hand = sel.index;
    }

    // 5. and 6. The divider with its warning or caption.
    const float k = chrome::k();
    const gfx::Rect band = divider_band(area, k);
    chrome::army_divider_fill(band);
    const std::optional<std::string> warning =
        garrison_warning(game, guards, game.squad, hand_side, hand, on_guards, on_army);
    std::optional<std::string> caption = warning;
    gfx::Color colour = WARNING;
    // A warning replaces the caption. The caption is given the selection and not the unit in hand,
    // so a drag does not change which unit it calls selected.
    if (!warning) {
        caption = garrison_caption(game, guards, sel, drag_style, on_guards, on_army);
        colour = CAPTION;
    }
    if (caption)
        ka_font::with_legacy_metrics([&] { chrome::hint_text_in_face(band, *caption, colour); });

    // 7. Input, none while the question is open.
    const auto pressed_unit = [&]() -> std::optional<Selection> {
        if (on_unit(on_guards, guards.size())) return Selection{Side::Garrison, on_guards.index};
        if (on_unit(on_army, game.squad.size())) return Selection{Side::Army, on_army.index};
        return std::nullopt;
    };
    const auto drag_of = [&](const Selection& s) {
        const rules::units::Unit& u =
            s.side == Side::Garrison ? guards[s.index] : game.squad[s.index];
        start_drag(u, s.index, s.side == Side::Garrison ? 1 : 0, content);
    };
    // Row 3 means no question is open, since real rows end at 2. A question opened further down is
    // therefore drawn from the next frame on.
    if (view.take_back.row == 3) {
        const Selection before = sel;
        bool clicked = false;
        const auto [drop_side, drop_index] = follow(
            assets,
            card_grid_size(area, content.formation().three_rows, content.formation().cols, ARMY_TOP)
                .w);
        // A drop is handled before clicks, so one release cannot count as both.
        if (drop_side <= 1) {
            const Side side = drop_side == 0 ? Side::Army : Side::Garrison;
            // The dropped unit is made the selection first, so after a drop on nothing, or a
            // refusal the divider explains, it stays selected.
            sel = Selection{side, drop_index};
            garrison_act(game, view, guards, game.squad, side, drop_index, on_guards, on_army,
                         message);
        } else if (widgets::clicked() && shift_held()) {
            // A shift-click sends the unit straight across without naming a cell. Owed wages are
            // agreed to at once, with no question.
            std::optional<base::Result<void, rules::town::Refusal>> r;
            if (on_unit(on_guards, guards.size()))
                r = rules::town::take_from_garrison(game, on_guards.index, std::nullopt, true);
            else if (on_unit(on_army, game.squad.size()))
                r = rules::town::leave_in_garrison(game, on_army.index, std::nullopt);
            if (r) {
                // Any earlier drag and selection are dropped even when the call is refused. Here
                // every refusal is written out, including those settle leaves to the divider.
                unit_drag::drag() = unit_drag::Drag{};
                sel = Selection{};
                if (*r) {
                    audio::cue(audio::Cue::Kind::CardMove);
                    message.reset();
                } else {
                    message = service_error(r->error());
                }
            }
        } else if (widgets::clicked() && drag_style) {
            if (const std::optional<Selection> p = pressed_unit()) {
                // Clicking the selected unit again clears the selection, but a drag is still
                // started, so it can be picked up by moving the pointer.
                sel = *p == sel ? Selection{} : *p;
                drag_of(*p);
            } else if (over_empty && sel.side != Side::None) {
                garrison_act(game, view, guards, game.squad, sel.side, sel.index, on_guards,
                             on_army, message);
            }
        } else if (widgets::clicked()) {
            clicked = true;
            // Side and index go in by value, while sel is the view's own selection that
            // garrison_act may clear during the call.
            garrison_act(game, view, guards, game.squad, sel.side, sel.index, on_guards, on_army,
                         message);
        }
        // Starts a drag only for a selection this click has just made. A finished rules call
        // leaves the selection empty and an explained refusal leaves it unchanged, so the copied
        // guards are never read here after a change.
        if (clicked && sel.side != Side::None && sel != before) drag_of(sel);
    } else {
        take_back_question(game, area, guards, view, message);
    }

    // 8. The hover hint.
    if (!lines.empty() && widgets::HINTS.slot()) widgets::info_later(lines);
}

}  // namespace ui::building_view
