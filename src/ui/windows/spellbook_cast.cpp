#include "ui/windows/spellbook_cast.h"

#include <fmt/format.h>

#include "diag.h"
#include "diag/text.h"
#include "i18n.h"
#include "rules/game/casting.h"
#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "rules/world/clock.h"
#include "ui/audio/cue.h"
#include "ui/map/scene/later_layers_standin.h"
#include "ui/map/scene/map_state.h"

namespace ui::spellbook {

namespace {

namespace magic = rules::magic;

void mark_own(const rules::game::Game& game) {
    world_view::SpellFx fx;
    fx.cell = rules::game::tile(game);
    fx.at = {game.pos.first, game.pos.second};
    world_view::SPELL_FX.slot().borrow()->push_back(fx);
}

void mark_army(const rules::game::Game& game, std::uint32_t uid) {
    world_view::SpellFx fx;
    fx.target = uid;
    for (const auto& army : game.world.armies) {
        if (army.uid != uid) continue;
        fx.cell = army.tile(game.world.map);
        fx.at = {army.pos.first, army.pos.second};
    }
    world_view::SPELL_FX.slot().borrow()->push_back(fx);
}

std::string target_text(const magic::CastTarget& target) {
    if (const auto* army = std::get_if<magic::ArmyTarget>(&target))
        return fmt::format("Army({})", army->uid);
    return "Own";
}

}  // namespace

std::optional<Screen> cast(rules::game::Game& game, std::uint32_t id,
                           const magic::CastTarget& target, std::optional<std::string>& message) {
    const ka::data::SpellDef* def = magic::spell(game, id);
    if (!def) return std::nullopt;
    // The name outlives the rules' answer even if the content changes under it.
    const ka::data::SpellDef spell = *def;
    const auto started = magic::begin_cast(game, id, target);
    if (!started) {
        message = std::string(magic::message(started.error()));
        return std::nullopt;
    }
    audio::cue(audio::Cue::Kind::CastSpell);

    const std::optional<magic::CastOutcome>& outcome = *started;
    const bool done = outcome && std::holds_alternative<magic::Done>(*outcome);
    if (const auto* army = std::get_if<magic::ArmyTarget>(&target)) {
        if (done) {
            mark_army(game, army->uid);
            world_view::layers::spell_effect(game, id, 1, army->uid);
        }
    } else {
        mark_own(game);
        if (done) world_view::layers::spell_effect(game, id, 0, 0);
    }

    diag::play(game.clock.label(), cast_line(game, spell.name, target));

    if (!outcome)
        message = i18n::fill(i18n::tr("Reading «{name}»…"), {{"name", spell.name}});
    else
        message = landed(spell, std::holds_alternative<magic::ArmyTarget>(target), *outcome);
    return Screen(screens::WorldMap{});
}

std::string cast_line(const rules::game::Game& game, std::string_view name,
                      const magic::CastTarget& target) {
    const std::uint64_t minutes = game.reading ? std::uint64_t{game.wait_ticks} * 30 : 0;
    return fmt::format("CAST «{}» on {}: {} min", diag::text::escaped(name), target_text(target),
                       minutes);
}

std::string landed(const ka::data::SpellDef& spell, bool army, const magic::CastOutcome& outcome) {
    const auto* done = std::get_if<magic::Done>(&outcome);
    if (!done) return magic::outcome_text(outcome);
    audio::cue(army ? audio::Cue::Kind::SpellEvil : audio::Cue::Kind::SpellGood);
    std::string out = spell.name;
    if (done->hits != 0)
        out += i18n::fill(i18n::tr(": {hits} hits"), {{"hits", fmt::format("{:+}", done->hits)}});
    if (done->killed != 0)
        out += i18n::fill(i18n::tr(", {killed} fell"), {{"killed", done->killed}});
    if (done->destroyed) {
        out += i18n::tr(". The army is no more.");
    } else if ((!spell.flat_changes.empty() || !spell.percent_changes.empty()) && spell.time_work &&
               *spell.time_work > 0) {
        out += " (" +
               i18n::fill(i18n::tr("lasts {time}"),
                          {{"time", rules::clock::duration_label(double(*spell.time_work) * 60)}}) +
               ")";
    }
    return out;
}

}  // namespace ui::spellbook
