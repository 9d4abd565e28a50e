/*
 * Puts a world-map spell to the rules and turns their answer into sound, map marks, a play-log
 * line and a message. cast() runs the whole path, and its steps up to begin_cast can end it early
 * with nothing sounded, marked or logged. A start without an outcome is a reading still running;
 * with an outcome, landed() words it, and it can be called by itself for a reading that lands
 * later.
 */
#include "ui/windows/spellbook_cast.h"

#include <fmt/format.h>

#include "rules/day/casting.h"
#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "rules/world/clock.h"
#include "runtime/diag.h"
#include "runtime/diag/text.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"

namespace ui::spellbook {

namespace {

namespace magic = rules::magic;

std::string target_text(const magic::CastTarget& target) {
    if (const auto* army = std::get_if<magic::ArmyTarget>(&target))
        return fmt::format("Army({})", army->uid);
    return "Own";
}

}  // namespace

std::optional<Screen> cast(rules::game::Game& game, std::uint32_t id,
                           const magic::CastTarget& target, std::optional<std::string>& message,
                           MapMarks& marks) {
    const ka::data::SpellDef* def = magic::spell(game, id);
    if (!def) return std::nullopt;
    // The name outlives the rules' answer even if the content changes under it.
    const ka::data::SpellDef spell = *def;
    // Two layers: an error is a refusal, while success may still hold an empty outcome, meaning
    // the reading has only begun.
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
            marks.glide(army->uid);
            marks.effect(spell, true, army->uid);
        }
    } else {
        // The own army is marked on every start, even for a reading; an enemy army gets its marks
        // only when the spell took effect.
        marks.own();
        if (done) marks.effect(spell, false, 0);
    }

    // Must follow begin_cast, because cast_line reads the reading state from the game.
    diag::play(game.clock.label(), cast_line(game, spell.name, target));

    if (!outcome)
        message = i18n::fill(i18n::tr("Reading «{name}»…"), {{"name", spell.name}});
    else
        message = landed(spell, std::holds_alternative<magic::ArmyTarget>(target), *outcome);
    return Screen(screens::WorldMap{});
}

std::string cast_line(const rules::game::Game& game, std::string_view name,
                      const magic::CastTarget& target) {
    // Each wait tick counts as 30 minutes, so 3 ticks log 90 min. The tick count is ignored when
    // no reading runs.
    const std::uint64_t minutes = game.reading ? std::uint64_t{game.wait_ticks} * 30 : 0;
    return fmt::format("CAST «{}» on {}: {} min", diag::text::escaped(name), target_text(target),
                       minutes);
}

std::string landed(const ka::data::SpellDef& spell, bool army, const magic::CastOutcome& outcome) {
    const auto* done = std::get_if<magic::Done>(&outcome);
    if (!done) return magic::outcome_text(outcome);
    audio::cue(army ? audio::Cue::Kind::SpellEvil : audio::Cue::Kind::SpellGood);
    std::string out = spell.name;
    // Hits keep their sign and zero parts are dropped: -30 hits and 2 killed on "Frost" read
    // "Frost: -30 hits, 2 fell" in English.
    if (done->hits != 0)
        out += i18n::fill(i18n::tr(": {hits} hits"), {{"hits", fmt::format("{:+}", done->hits)}});
    if (done->killed != 0)
        out += i18n::fill(i18n::tr(", {killed} fell"), {{"killed", done->killed}});
    // A destroyed army has no use for a duration, so the two endings exclude each other. The
    // duration needs a stat change and a positive time_work.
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
