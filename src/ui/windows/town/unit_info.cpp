/*
 * Turns a hover or a selection in the building window into unit text and a unit sheet.
 * side_sheet_choice decides from the pointer which sheet the barracks keeps, and side_unit later
 * resolves that choice, or else the selection, into a copy of a unit, clearing whatever no longer
 * points into its list. side_panel builds the sheet from that copy, adding building defence and
 * wage, and draw_card places it for the current layout. The tooltip path is separate: hover_lines
 * builds the text and show_hover queues it.
 */
#include "ui/windows/town/unit_info.h"

#include <algorithm>

#include "rules/day/buildings.h"
#include "rules/economy/noon.h"
#include "rules/economy/town.h"
#include "rules/script/labels.h"
#include "runtime/i18n.h"
#include "ui/battle/sheet/band.h"
#include "ui/battle/sheet/lines.h"
#include "ui/battle/sheet/sheet.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/text/ka_font.h"
#include "ui/windows/level_gains.h"
#include "ui/windows/town/building_view.h"

namespace ui::building_view {

namespace {

constexpr gfx::Color HOVER_TITLE{0.95f, 0.78f, 0.3f, 1.0f};
constexpr gfx::Color HOVER_LINE{0.93f, 0.9f, 0.82f, 1.0f};

// The separator is added once the output holds text, so {"a", "b"} gives "a, b" and an empty list
// gives an empty string, which hover_lines never prints because it tests its lists first.
std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += ", ";
        out += p;
    }
    return out;
}

}  // namespace

// Pure choice: the result replaces the kept sheet, and the view itself is not touched here. A
// recruit's sheet carries its kind id with index 0, an army sheet carries an index with unit 0, so
// side_unit must look at the kind before reading either.
SideSheet side_sheet_choice(const SideSheet& now, const BarracksHover& over,
                            const Selection& selection, std::size_t army_size) {
    using Kind = BarracksHover::Kind;
    switch (over.kind) {
        case Kind::Recruit:
            return SideSheet{SideSheet::Kind::Recruit, over.unit, 0};
        case Kind::ArmyCard:
        case Kind::ArmyCell: {
            // Hovering the army area shows a sheet only while a squad unit is selected and its
            // index is still in range. Otherwise the sheet is cleared, even if the hovered card
            // itself is a real unit.
            const bool valid =
                selection.side == Selection::Side::Army && selection.index < army_size;
            if (!valid) return SideSheet{};
            // A card shows the unit under the pointer, a cell the selected one. With unit 2
            // selected, hovering card 4 gives index 4, while hovering a cell gives index 2.
            const std::uint64_t index = over.kind == Kind::ArmyCard ? over.index : selection.index;
            return SideSheet{SideSheet::Kind::Army, 0, index};
        }
        case Kind::Nothing:
            break;
    }
    return now;
}

// The lines come out in a fixed order, with the label first in the title colour. The extras and
// wage lines are left out when they have nothing to say. Missing content or an index past the
// squad gives an empty list, which show_hover ignores.
widgets::TipLines hover_lines(const rules::game::Game& game, std::uint64_t index) {
    widgets::TipLines out;
    if (!game.content || index >= game.squad.size()) return out;
    using ka::data::Stat;
    const rules::content::Content& content = *game.content;
    const rules::units::Unit& unit = game.squad[index];
    const rules::units::Stats stats = unit.stats(content);

    out.push_back({rules::script::squad_label(game, index), HOVER_TITLE});
    const std::int32_t need = unit.xp_to_next(content);
    const std::string level = i18n::fill(i18n::tr("Lv {level} · XP {xp}/{need}"),
                                         {{"level", unit.level}, {"xp", unit.xp}, {"need", need}});
    // The remainder stops at zero: with 130 XP against a need of 100 the line says 0 left, not
    // -30.
    out.push_back({i18n::fill(i18n::tr("{level}   next level in {left} XP"),
                              {{"level", level}, {"left", std::max(need - unit.xp, 0)}}),
                   HOVER_LINE});
    std::vector<std::string> gains;
    // A unit whose definition is not in the content leaves the gains empty, and so reads the same
    // as one that gains nothing per level.
    if (const ka::data::UnitDef* def = content.try_unit(unit.def))
        gains = items_view::level_gains(*def, ka::data::STATS);
    const std::string gains_text = gains.empty() ? std::string(i18n::tr("nothing")) : join(gains);
    out.push_back(
        {i18n::fill(i18n::tr("Per level: {gains}"), {{"gains", gains_text}}), HOVER_LINE});
    out.push_back(
        {i18n::fill(
             i18n::tr("Hits {hp}/{max}   {attack}"),
             {{"hp", unit.hp}, {"max", stats.max_hp()}, {"attack", screens::attack_line(stats)}}),
         HOVER_LINE});
    out.push_back(
        {i18n::fill(i18n::tr("Defence {blow} melee / {shot} ranged"),
                    {{"blow", stats[Stat::DefenceBlow]}, {"shot", stats[Stat::DefenceShot]}}),
         HOVER_LINE});
    out.push_back(
        {i18n::fill(i18n::tr("Initiative {ini}   Actions {actions}"),
                    {{"ini", stats[Stat::Initiative]}, {"actions", stats[Stat::Manevres]}}),
         HOVER_LINE});
    out.push_back({i18n::fill(i18n::tr("Magic prot. life {life}% / elem. {elem}% / death {death}%"),
                              {{"life", stats[Stat::ProtectLife]},
                               {"elem", stats[Stat::ProtectElemental]},
                               {"death", stats[Stat::ProtectDeath]}}),
                   HOVER_LINE});
    std::vector<std::string> extras;
    if (stats[Stat::Regen] > 0)
        extras.push_back(i18n::fill(i18n::tr("regen {v}%"), {{"v", stats[Stat::Regen]}}));
    if (stats[Stat::Vampirizm] > 0)
        extras.push_back(i18n::fill(i18n::tr("vampirism {v}%"), {{"v", stats[Stat::Vampirizm]}}));
    for (const ka::data::Bonus& b : stats.abilities) extras.push_back(unit_sheet::bonus_title(b));
    if (!extras.empty()) out.push_back({join(extras), HOVER_LINE});
    // Wages below 1 get no line, so a unit that costs nothing shows no "0 gold".
    if (const std::int32_t wage = rules::economy::wage(game, index); wage >= 1)
        out.push_back(
            {i18n::fill(i18n::tr("Daily wage {wage} gold"), {{"wage", wage}}), HOVER_LINE});
    return out;
}

void show_hover(const widgets::TipLines& lines) {
    if (!widgets::HINTS.slot() || lines.empty()) return;
    widgets::info_later(lines);
}

// Both branches draw inside the Sans face, so measuring and drawing use the same font. The item
// output of the drawing calls is local and dropped: nothing hovered in the sheet is reported back
// to the caller.
void draw_card(const assets::Assets& assets, const rules::content::Content& content,
               const unit_sheet::Sheet& sheet, const gfx::Rect& area) {
    const float k = chrome::k();
    std::optional<std::uint32_t> item;
    ka_font::with_face(ka_font::Face::Sans, [&] {
        if (tall_layout()) {
            // With the stack slot at 2 the band has a fixed size measured from the area's corner;
            // in other cases the window layout supplies its upper part.
            const gfx::Rect band =
                window_layout::STACK.slot() == 2
                    ? gfx::Rect{area.x + 2 * k, area.y + 28 * k, 586 * k, 270.65f * k}
                    : window_layout::upper(window_layout::Frame::now(), 0, area);
            ka_font::with_legacy_metrics(
                [&] { unit_sheet::draw_band_in_face(assets, content, band, sheet, false, item); });
        } else {
            const gfx::Rect full{area.x + 2 * k, area.y + 27 * k, 244 * k, 571 * k};
            unit_sheet::draw_in_face(assets, content, full, full, sheet, false, item);
        }
    });
}

// In the barracks the kept side sheet wins over the selection; on other tabs it is ignored. The
// view is changed when an index is found stale, so the next frame starts from a clean state. The
// result holds a copy of the unit, which stays valid if the squad changes afterwards.
std::optional<SideUnit> side_unit(const rules::game::Game& game, BuildingView& view) {
    if (!game.content) return std::nullopt;
    const rules::content::Content& content = *game.content;
    if (view.tab == BuildingTab::Barracks && view.side_sheet.kind == SideSheet::Kind::Recruit) {
        const rules::content::UnitId kind(view.side_sheet.unit);
        if (!content.try_unit(kind)) return std::nullopt;
        // A recruit belongs to no list yet, so its index stays empty. side_panel relies on that to
        // tell it from squad and garrison units.
        SideUnit out{rules::units::Unit::make(content, kind, rules::formation::Row::Front, 0),
                     false, std::nullopt};
        return out;
    }
    if (view.tab == BuildingTab::Barracks && view.side_sheet.kind == SideSheet::Kind::Army) {
        // Scenario events may have shortened the squad since the index was kept.
        if (view.side_sheet.index >= game.squad.size()) {
            view.side_sheet = SideSheet{};
            return std::nullopt;
        }
        return SideUnit{game.squad[view.side_sheet.index], false, view.side_sheet.index};
    }
    // An index in range returns from inside its case; one out of range breaks out to the reset
    // below. With 3 units in the squad, index 3 clears the selection.
    switch (view.selection.side) {
        case Selection::Side::Army:
            if (view.selection.index < game.squad.size())
                return SideUnit{game.squad[view.selection.index], false, view.selection.index};
            break;
        case Selection::Side::Garrison: {
            const auto garrison = rules::town::garrison_here(game);
            if (view.selection.index < garrison.size())
                return SideUnit{garrison[view.selection.index].unit, true, view.selection.index};
            break;
        }
        case Selection::Side::None:
            return std::nullopt;
    }
    view.selection = Selection{};
    return std::nullopt;
}

void side_panel(const rules::game::Game& game, const assets::Assets& assets, BuildingView& view,
                const gfx::Rect& area) {
    const std::optional<SideUnit> shown = side_unit(game, view);
    if (!shown) return;
    const rules::content::Content& content = *game.content;
    const rules::units::Unit& unit = shown->unit;
    rules::units::Stats stats = unit.stats(content);
    std::int32_t defence = 0;
    // A recruit has no index and gets no building defence. Garrison and squad units take theirs
    // from different rules.
    if (shown->index)
        defence = shown->garrison ? rules::town::garrison_defence_here(game)
                                  : rules::game::hero_building_defence(game);
    // The bonus must go in before the sheet is built, because the sheet is made from these stats.
    stats[ka::data::Stat::DefenceBlow] += defence;
    stats[ka::data::Stat::DefenceShot] += defence;
    std::string name;
    if (shown->index && !shown->garrison)
        name = rules::script::squad_label(game, *shown->index);
    else
        name = std::string(unit.name(content));
    unit_sheet::Sheet sheet = unit_sheet::of_unit(unit, content, name, stats);
    // Three cases: a squad unit pays the wage worked out for its place in the squad, a recruit
    // shows its kind's wage limited to the 32-bit range, and a garrison unit leaves the sheet's
    // wage as of_unit set it.
    if (shown->index && !shown->garrison)
        sheet.wage = rules::economy::wage(game, *shown->index);
    else if (!shown->index)
        sheet.wage = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(content.wage(unit.def), 0, INT32_MAX));
    sheet.building_defence = defence;
    sheet.named = unit.named != 0;
    sheet.second_row = unit.slot.row == rules::formation::Row::Back;
    sheet.unpaid = unit.unpaid;
    // The class is set just for the first squad unit, and only when its definition id is 1, 2 or
    // 3; the same unit kind at another index gets none.
    if (shown->index && !shown->garrison && *shown->index == 0 && unit.def.value >= 1 &&
        unit.def.value <= 3)
        sheet.hero_class = rules::content::HeroClass::of_unit(unit.def);
    draw_card(assets, content, sheet, area);
}

}  // namespace ui::building_view
