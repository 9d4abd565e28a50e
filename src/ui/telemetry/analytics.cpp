/*
 * Turns screen changes, game starts, loads and battle results into calls on the play-event
 * tracker, and packs finished battles for upload. The per-frame hook compares the app view with
 * what the thread's `Glue` kept from the frame before, so its events are differences between two
 * frames. Other hooks leave marks in the same `Glue`: a campaign start waits there for the next
 * frame, the battle marks for `battle_ended`. The tracker and the glue are per thread, so the
 * hooks must run on one thread to see each other's marks.
 */
#include "ui/telemetry/analytics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/text_case.h"
#include "record/record.h"
#include "rules/battle/battle.h"
#include "rules/day/casting.h"
#include "rules/game/game.h"
#include "rules/game/settings.h"
#include "rules/hook/hook.h"
#include "rules/recording/header.h"
#include "rules/save/folders.h"
#include "rules/save/meta_cache.h"
#include "runtime/diag.h"
#include "telemetry/battles.h"
#include "telemetry/hub.h"
#include "ui/display/quality_preset.h"
#include "ui/telemetry/perf_analytics.h"

namespace ui::analytics {
namespace {

namespace wire = morvek_wire::analytics;
using telemetry::Hub;

// The first six names are the menu screens.
constexpr std::string_view MENU_SCREENS[] = {"main menu",       "authors",        "options",
                                             "scenario select", "tutorial offer", "class select"};
// Screens that `frame` does not count as opened windows; entering a screen with another name
// counts as one. A new menu screen belongs in `MENU_SCREENS` too, or a game kept behind it counts
// as being played.
constexpr std::string_view BASE_SCREENS[] = {
    "battle",    "defeat",    "authors",      "options",        "victory",
    "main menu", "world map", "class select", "tutorial offer", "scenario select",
};

bool is_menu_screen(std::string_view name) {
    return std::find(std::begin(MENU_SCREENS), std::end(MENU_SCREENS), name) !=
           std::end(MENU_SCREENS);
}

// Sixteen digits and the closing zero fill the buffer exactly. Leading zeros are kept, so 255
// gives "00000000000000ff" and hashes share one length.
std::string hex16(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

std::uint32_t whole_u32(double v) {
    // Written as a negated test so that NaN gives 0 along with zero and negatives. The cap below
    // is needed because casting a double outside the target's range is undefined.
    if (!(v > 0)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(v);
}

const rules::save::MapRef* map_of(const rules::game::Game& game) {
    if (!game.origin) return nullptr;
    return std::get_if<rules::save::MapRef>(&*game.origin);
}

std::string difficulty_of(const rules::game::Game& game) {
    return game.content ? std::to_string(game.content->globals().price_percent) : std::string("0");
}

// "original", "low", "medium", "high" or "custom".
std::string graphics_of(const audio::Settings& settings) {
    const auto preset = quality_preset::current(settings);
    return preset ? base::ascii::lower(quality_preset::name(*preset)) : std::string("custom");
}

// Arms the battle tap for a consenting player on a map-file game.
void arm_tap(const rules::game::Game& game) {
    Hub* hub = telemetry::hub();
    const bool armed = hub && hub->consent_now() == telemetry::Consent::Yes && map_of(game);
    rules::recording::hook::arm_battle_tap(armed);
}

}  // namespace

bool is_base_screen(std::string_view name) {
    return std::find(std::begin(BASE_SCREENS), std::end(BASE_SCREENS), name) !=
           std::end(BASE_SCREENS);
}

std::string ai_key(const audio::Settings& settings, bool expert_ai) {
    if (settings.max_ai) return "max";
    return expert_ai ? "improved" : "original";
}

std::vector<wire::Setting> changed_settings(const audio::Settings& settings) {
    // The comparison is with default-built settings, not with the last report, so an option set
    // back to its default drops out of the list.
    return telemetry::events::differing_settings(settings.value(), audio::Settings{}.value());
}

std::vector<std::string> experiment_names(const rules::content::ExperimentalRules& rules) {
    std::vector<std::string> names;
    const record::Value value = record::to_value(rules);
    const auto* object = value.as_object();
    if (!object) return names;
    // The rules are walked as a record, so a boolean rule added to the record is named here
    // without a change. Values other than a boolean true are skipped.
    for (const auto& [key, v] : *object) {
        if (v.as_bool() == true) names.push_back(key);
    }
    return names;
}

void with_tracker(const std::function<void(telemetry::events::Tracker&, Hub&)>& f) {
    Hub* hub = telemetry::hub();
    if (!hub) return;
    auto& slot = TRACKER.slot();
    if (!slot) slot.emplace(hub->folder());
    f(*slot, *hub);
}

void frame(const AppView& app) {
    if (!telemetry::hub()) return;
    const std::uint64_t now = telemetry::now_secs();
    const std::string_view name = app.screen;
    Glue& glue = GLUE.slot();
    const bool second_changed = now != glue.last_second;
    glue.last_second = now;
    std::optional<std::string> previous;
    // The glue starts with an empty name, so the first named screen counts as a change too.
    // `previous` keeps the old name for the checks below, since `glue.screen` is overwritten here.
    if (glue.screen != name) {
        previous = glue.screen;
        glue.screen = std::string(name);
    }
    const std::size_t dialogs_before = std::exchange(glue.dialogs, app.dialogs);
    const std::optional<Start> start = std::exchange(glue.start, std::nullopt);
    // The quick-battle mark is cleared on entry, so a battle left without an end does not tag the
    // next one. The reload mark is kept: it has to last until the battle ends.
    if (previous && name == "battle") {
        glue.battle_started = now;
        glue.autobattle = false;
    }
    std::optional<std::vector<wire::Setting>> changed;
    if (previous && (*previous == "options" || *previous == "settings") && app.settings) {
        changed = changed_settings(*app.settings);
    }
    const bool in_game = app.game && !is_menu_screen(name);
    const std::string ai = app.settings ? ai_key(*app.settings, app.expert_ai) : "original";
    with_tracker([&](telemetry::events::Tracker& t, Hub& hub) {
        if (start)
            t.map_start(hub, now,
                        {start->map, start->map_hash, start->difficulty, ai, start->experiments});
        if (previous && !is_base_screen(name)) t.count_window(hub, std::string(name));
        // Only growth counts: a queue going from 1 to 3 dialogs counts two, a shrinking queue
        // none.
        for (std::size_t i = dialogs_before; i < app.dialogs; ++i) t.count_window(hub, "dialog");
        if (changed) t.settings_changed(hub, now, std::move(*changed));
        t.set_screen(std::string(name));
        if (!second_changed) return;
        t.tick(hub, now, in_game);
        if (!in_game) return;
        const rules::game::Game& game = *app.game;
        // With 0.0 as the first argument `std::max` also turns NaN into 0. A clock of 3000 minutes
        // gives 3000 / 1440 = 2.08, so day 2, counted from 0.
        const double minutes = std::max(0.0, std::floor(game.clock.minutes));
        const auto day = static_cast<std::uint32_t>(std::min(minutes / 1440.0, 4294967295.0));
        const std::int32_t level = game.squad.empty() ? 0 : game.squad.front().level;
        t.progress(hub, now, day, static_cast<std::uint32_t>(std::max(level, 0)),
                   static_cast<std::uint32_t>(game.squad.size()));
        std::optional<bool> lost;
        // The script's own ending is asked before the general rules, so a scripted victory holds
        // even when the army has fallen. `lost` stays empty while the game is undecided.
        const auto* ended = game.script ? &(*game.script)->saved.ended : nullptr;
        if (ended && *ended && std::holds_alternative<rules::events::Victory>(**ended)) {
            lost = false;
        } else if (ended && *ended && std::holds_alternative<rules::events::Defeat>(**ended)) {
            lost = true;
        } else if (rules::game::won(game)) {
            lost = false;
        } else if (rules::magic::army_fallen(game)) {
            lost = true;
        }
        if (lost) t.map_end(hub, now, *lost);
    });
}

void session_start(const AppView& app) {
    if (!telemetry::hub() || !app.settings) return;
    const std::uint32_t w = whole_u32(app.window_w);
    const std::uint32_t h = whole_u32(app.window_h);
    const std::string graphics = graphics_of(*app.settings);
    auto changed = changed_settings(*app.settings);
    const std::uint64_t now = telemetry::now_secs();
    with_tracker([&](telemetry::events::Tracker& t, Hub& hub) {
        t.session_start(hub, now, w, h, graphics);
        t.settings_changed(hub, now, std::move(changed));
    });
}

void session_end() {
    const std::uint64_t now = telemetry::now_secs();
    with_tracker([&](telemetry::events::Tracker& t, Hub& hub) { t.session_end(hub, now); });
}

void campaign_started(const rules::game::Game& game) {
    Hub* hub = telemetry::hub();
    if (hub) perf_analytics::mark_map(diag::since_start());
    arm_tap(game);
    const auto* map = map_of(game);
    if (!hub || !map) return;
    // Parked, not sent: the AI key needs the app's settings, which this hook is not given, so the
    // next `frame` adds it. A second start before that frame replaces the first.
    GLUE.slot().start = Start{map->file, hex16(map->hash), difficulty_of(game),
                              experiment_names(game.experimental)};
}

void save_loaded(const AppView& app, const std::filesystem::path& save,
                 const rules::game::Game& game) {
    Hub* hub = telemetry::hub();
    if (hub) perf_analytics::mark_map(diag::since_start());
    // Asked before `arm_tap` sets the tap anew: a tap still open at a load marks a battle left by
    // reloading.
    if (rules::recording::hook::battle_tap_open()) GLUE.slot().reload = true;
    arm_tap(game);
    auto meta = rules::save::read_meta(save);
    if (!meta) return;
    wire::SaveSource source = meta->kind == rules::save::SaveKind::Auto ? wire::SaveSource::Auto
                                                                        : wire::SaveSource::Manual;
    if (meta->name == "Quick save") source = wire::SaveSource::Quick;
    if (meta->name == "Last session") source = wire::SaveSource::Session;
    const std::string ai = app.settings ? ai_key(*app.settings, app.expert_ai) : "original";
    const auto experiments = experiment_names(game.experimental);
    const std::string difficulty = difficulty_of(game);
    if (!hub) return;
    const std::uint64_t now = telemetry::now_secs();
    with_tracker([&](telemetry::events::Tracker& t, Hub& h) {
        t.older_save_loaded(h, now, source, meta->version, rules::save::FORMAT_VERSION);
        const auto* map = std::get_if<rules::save::MapRef>(&meta->scenario);
        if (!map) return;
        // Loading a save of the map already being played continues that run, so no new start is
        // sent. Only the file is compared, not the hash.
        if (t.run() && t.run()->map == map->file) return;
        t.map_start(h, now, {map->file, hex16(map->hash), difficulty, ai, experiments});
    });
}

void mark_autobattle() {
    // Has to come after the frame that enters the battle, which clears the mark, and before
    // `battle_ended`, which takes it.
    GLUE.slot().autobattle = true;
}

void battle_ended(const rules::game::Game& game, const rules::battle::Battle& battle, bool defeat) {
    Hub* hub = telemetry::hub();
    wire::BattleOutcome outcome;
    outcome.winner = defeat ? wire::Side::Foe : wire::Side::Player;
    outcome.turns = battle.round;
    for (const auto& f : battle.fighters) {
        // Health below 1 counts as a loss. A fighter of a team other than the player's goes to the
        // foe's count.
        if (f.hp >= 1) continue;
        if (f.team == rules::battle::Team::Player) {
            ++outcome.player_losses;
        } else {
            ++outcome.foe_losses;
        }
    }
    const std::uint64_t now = telemetry::now_secs();
    if (hub)
        with_tracker(
            [&](telemetry::events::Tracker& t, Hub& h) { t.battle_ended(h, now, outcome); });
    Glue& glue = GLUE.slot();
    // The three marks are taken before the early returns below, so a battle that is not uploaded
    // leaves none of them to the next.
    const auto started = std::exchange(glue.battle_started, std::nullopt);
    const bool autobattle = std::exchange(glue.autobattle, false);
    const bool reload = std::exchange(glue.reload, false);
    if (!hub) return;
    // With nothing captured there is nothing to upload; the play event above has gone to the
    // tracker all the same.
    auto captured = rules::recording::hook::take_battle_tap();
    if (!captured) return;
    const auto install = rules::save::install_dir();
    if (!install) return;
    auto install_hash = rules::recording::header::install_hash(*install);
    if (!install_hash) return;
    const auto header = rules::recording::header::ReplayHeader::of(game, *install_hash);
    telemetry::battles::Facts facts;
    facts.experiments = experiment_names(game.experimental);
    if (autobattle) facts.tags.push_back(wire::BattleTag::Autobattle);
    if (reload) facts.tags.push_back(wire::BattleTag::ReloadBeforeEnd);
    facts.outcome = outcome;
    facts.install_id = hub->install_id();
    facts.game = telemetry::game_id();
    facts.started_at = started.value_or(now);
    facts.ended_at = now;
    auto packed = telemetry::battles::pack(header, captured->start, captured->entries, facts);
    if (packed) (void)telemetry::battles::submit(*hub, *packed, now);
}

}  // namespace ui::analytics
