#include "ui/windows/town/garrison.h"

#include <algorithm>

#include "base/num.h"
#include "i18n.h"
#include "rules/economy/noon.h"
#include "rules/economy/town.h"
#include "rules/game/actions.h"
#include "rules/script/labels.h"
#include "ui/audio/cue.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/widgets/button.h"
#include "ui/windows/army_text.h"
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

bool on_unit(const GridPick& p, std::size_t count) {
    return p.tag == Tag::Unit && p.index < count;
}

Slot slot_of(const GridPick& p) {
    return Slot{static_cast<Row>(std::min<std::uint8_t>(p.row, 2)), p.column};
}

// The refusals the divider already explains: not reported, the selection
// kept.
bool explained(ServiceError e) {
    return e == ServiceError::Hero || e == ServiceError::Named || e == ServiceError::Dead;
}

// A rules call's outcome: done sounds and drops the selection; a refusal
// the divider explains keeps it; any other is written to the message line.
std::uint8_t settle(const base::Result<void, rules::town::Refusal>& r, BuildingView& view,
                    std::optional<std::string>& message) {
    if (r) {
        audio::cue(audio::Cue::Kind::CardMove);
        view.selection = Selection{};
        return DONE;
    }
    if (explained(r.error().error)) return static_cast<std::uint8_t>(r.error().error);
    view.selection = Selection{};
    message = service_error(r.error());
    return static_cast<std::uint8_t>(r.error().error);
}

// A move within one squad: it always sounds and drops the selection.
std::uint8_t moved(BuildingView& view) {
    audio::cue(audio::Cue::Kind::CardMove);
    view.selection = Selection{};
    return DONE;
}

// The older game's Russian text of the section's entry, else the fallback.
std::string older_entry(std::size_t entry, std::string_view fallback) {
    if (i18n::lang() == i18n::Lang::Ru)
        if (std::optional<std::string> t = chrome::section_line("Army", entry)) return *t;
    return std::string(fallback);
}

// Whether the rules keep a fallen unit out of the garrison.
bool fallen_refused(const rules::game::Game& game, const rules::units::Unit& u) {
    return u.hp < 1 && game.content->rules().no_corpse_garrison;
}

}  // namespace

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
            if (on_guards.index == hand) {
                view.selection = Selection{};
                return NO_CALL;
            }
            rules::town::move_guard(game, hand, guards[on_guards.index].slot);
            return moved(view);
        }
        if (on_guards.tag == Tag::Empty) {
            rules::town::move_guard(game, hand, slot_of(on_guards));
            return moved(view);
        }
        if (on_unit(on_army, army.size()))
            return settle(rules::town::swap_with_garrison(game, on_army.index, hand, true), view,
                          message);
        if (on_army.tag == Tag::Empty) {
            const Slot to = slot_of(on_army);
            const auto r = rules::town::take_from_garrison(game, hand, to, false);
            if (!r && r.error().error == ServiceError::Unpaid) {
                view.selection = Selection{};
                if (r.error().price < game.gold) {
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
        const Slot to = army[on_army.index].slot;
        rules::game::move_unit(game, hand, to.row, to.col);
        return moved(view);
    }
    if (on_army.tag == Tag::Empty) {
        rules::game::move_unit(game, hand, slot_of(on_army).row, on_army.column);
        return moved(view);
    }
    if (on_unit(on_guards, guards.size()))
        return settle(rules::town::swap_with_garrison(game, hand, on_guards.index, false), view,
                      message);
    if (on_guards.tag == Tag::Empty)
        return settle(rules::town::leave_in_garrison(game, hand, slot_of(on_guards)), view,
                      message);
    return NO_CALL;
}

std::optional<std::string> garrison_warning(const rules::game::Game& game,
                                            std::span<const rules::units::Unit> guards,
                                            std::span<const rules::units::Unit> army, Side side,
                                            std::uint64_t hand, const GridPick& on_guards,
                                            const GridPick& on_army) {
    (void)guards;
    if (side == Side::Army && on_guards.tag != Tag::None && hand < army.size()) {
        const rules::units::Unit& u = army[hand];
        if (hand == 0 || u.named != 0)
            return older_entry(9, i18n::tr("A unique character cannot be moved into a garrison!"));
        if (fallen_refused(game, u))
            return std::string(i18n::tr("A fallen unit cannot be left in a garrison!"));
    }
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
        if (selection.side == Side::None || drag_style)
            return items_view::army_line(1, label(hovered->first, hovered->second));
        const bool itself = hovered->first == selection.side && hovered->second == selection.index;
        return items_view::army_line(itself ? 0 : 2, label(selection.side, selection.index));
    }
    const GridPick& cell = on_guards.tag == Tag::Empty ? on_guards : on_army;
    if (cell.tag == Tag::Empty)
        return items_view::row_text(game.content->formation(), slot_of(cell).row, cell.column);
    return std::nullopt;
}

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
        lines.push_back({i18n::fill(i18n::tr("{hp}/{max} HP, wage {wage}"),
                                    {{"hp", std::max(u.hp, 0)},
                                     {"max", u.max_hp(c)},
                                     {"wage", rules::economy::wage(game, on_army.index)}}),
                         LINE});
    }
    return lines;
}

}  // namespace ui::building_view
