/*
 * Takes the game from the world map into a battle in a fixed order. The title is made while the
 * foe is still set; the foe is then lifted out for the autosave and the session snapshot, and put
 * back for the restart record and the battle itself. The saves and the record are made before
 * start_battle, so they hold the game as it stood beforehand.
 */
#include "ui/games/saves/battle_entry.h"

#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "base/utf8.h"
#include "record/record.h"
#include "rules/battle/battle.h"
#include "rules/day/battle.h"
#include "rules/game/game.h"
#include "rules/save/folders.h"
#include "rules/save/format.h"
#include "rules/save/writers.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "telemetry/hub.h"
#include "ui/games/saves/services.h"
#include "ui/session/autosave.h"
#include "ui/telemetry/perf_analytics.h"

namespace ui::saves {

namespace {

// The name of the foe's location or army, when the index is within its list.
std::optional<std::string_view> foe_name(const rules::game::Game& game) {
    if (!game.foe) return std::nullopt;
    if (const auto* army = std::get_if<rules::game::Army>(&*game.foe)) {
        if (army->army >= game.world.armies.size()) return std::nullopt;
        return game.world.armies[army->army].name;
    }
    const std::uint64_t at = std::get<rules::game::Garrison>(*game.foe).location;
    if (at >= game.world.locations.size()) return std::nullopt;
    return game.world.locations[at].name;
}

}  // namespace

std::string battle_title(const rules::game::Game& game) {
    if (const auto name = foe_name(game)) {
        const std::string_view cut = rules::save::autosave_foe(*name);
        const std::string_view trimmed = base::unicode::trim(cut);
        if (!trimmed.empty()) {
            // The trimmed view points into cut, so the difference is the number of leading bytes
            // to drop. Only the front is trimmed here: a cut of "  Wolves " is shown as "Wolves ".
            const std::string shown(cut.substr(std::size_t(trimmed.data() - cut.data())));
            return i18n::fill(i18n::tr("Battle - {foe}"), {{"foe", shown}});
        }
    }
    return std::string(i18n::tr("Battle"));
}

Screen battle(rules::game::Game& game, const SaveNow& keeper, const Unbegun& unbegun) {
    // 1. The battle mark of the performance report.
    if (telemetry::hub()) perf_analytics::mark_battle(diag::since_start());
    // 2, 3. The title; the foe is away until the snapshot is taken.
    const std::string title = battle_title(game);
    // With game.foe emptied, the id written to the autosave has to come from this copy.
    const std::optional<rules::game::Foe> foe = std::exchange(game.foe, std::nullopt);
    const std::string foe_id = rules::save::foe_id(game.world, foe);
    // 4, 5. The battle autosave, or only the map slot when autosaves are off.
    if (const auto games = rules::save::games_dir()) {
        if (autosave::turned_off()) {
            map_slot_only(*games, game, title);
        } else if (auto wrote = rules::save::write_autosave(*games, title, game, foe_id); !wrote) {
            diag::log("autosave: " + rules::save::message(wrote.error()));
        }
    }
    // 6, 7.
    if (keeper) keeper(game);
    // The restart record, can_retreat and start_battle below all get the game with its foe back in
    // place.
    game.foe = foe;
    // 8. The record a restart of this battle starts from.
    std::optional<BattleStart> start;
    // If either step fails, start stays empty and the battle opens without a restart record.
    if (auto meta = rules::save::meta_of(game, rules::save::SaveKind::Auto, title)) {
        if (auto bytes = rules::save::encode(*meta, game)) {
            start = BattleStart{record::to_text(*meta),
                                std::vector<std::uint8_t>(bytes->begin(), bytes->end())};
        }
    }
    // 9 to 11.
    const bool retreat = rules::game::can_retreat(game);
    rules::battle::Battle started = rules::game::start_battle(game);
    started.begin();
    screens::Battle shown;
    if (unbegun) unbegun(shown, std::move(started), retreat);
    // Set after the callback, so it replaces anything the callback left in shown.start.
    shown.start = std::move(start);
    return Screen(std::move(shown));
}

}  // namespace ui::saves
