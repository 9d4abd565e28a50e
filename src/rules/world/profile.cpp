/*
 * Builds the world AI's settings for an army, from a map record or from a story's figure code, and
 * converts settings, goals and memory to and from their saved form. The larger records go through
 * one key table each, used for both writing and reading, so the two directions cannot drift apart.
 * The small goal types are saved as their single member instead.
 */
#include "rules/world/profile.h"

#include <algorithm>

#include "ka/kam.h"
#include "record/record.h"

namespace rules::ai {

namespace {

// Keys are the saved names, so renaming one cuts off existing saves. The field `garrison_level`
// starts at -1, and World::restore_statics replaces any negative value with the map's.
constexpr auto PROFILE = record::table<AiProfile>(
    "AiProfile", record::key("enabled", &AiProfile::enabled),
    record::key("style", &AiProfile::style), record::key("model", &AiProfile::model),
    record::key("aggression", &AiProfile::aggression),
    record::key("relations", &AiProfile::relations),
    record::key("respawn_days", &AiProfile::respawn_days),
    record::key("respawn_all", &AiProfile::respawn_all),
    record::key("extra_income", &AiProfile::extra_income),
    record::key("garrison_level", &AiProfile::garrison_level).or_default(),
    record::key("exp_correction", &AiProfile::exp_correction),
    record::key("exp_like_player", &AiProfile::exp_like_player).or_default(),
    record::key("hire_bonus_exp", &AiProfile::hire_bonus_exp).or_default(),
    record::key("no_money", &AiProfile::no_money), record::key("ignored", &AiProfile::ignored),
    record::key("player_only", &AiProfile::player_only),
    record::key("no_random", &AiProfile::no_random), record::key("no_talk", &AiProfile::no_talk),
    record::key("no_buildings", &AiProfile::no_buildings));

// The goal itself is the one key here without a default; progress may be absent.
constexpr auto ARMY_GOAL =
    record::table<ArmyGoal>("ArmyGoal", record::key("goal", &ArmyGoal::goal),
                            record::key("leg", &ArmyGoal::leg).or_default(),
                            record::key("done", &ArmyGoal::done).or_default());

// A field reaches the save only through this table, so one added to AiMind also needs a key here.
constexpr auto MIND = record::table<AiMind>(
    "AiMind", record::key("countdown", &AiMind::countdown).or_default(),
    record::key("idle", &AiMind::idle).or_default(),
    record::key("wander", &AiMind::wander).or_default(),
    record::key("just_respawned", &AiMind::just_respawned).or_default(),
    record::key("walked", &AiMind::walked).or_default(),
    record::key("no_path", &AiMind::no_path).or_default(),
    record::key("free_step", &AiMind::free_step).or_default(),
    record::key("facing_none", &AiMind::facing_none).or_default(),
    record::key("stand_facing", &AiMind::stand_facing).or_default(),
    record::key("strength_bd", &AiMind::strength_bd).or_default(),
    record::key("wage_bill", &AiMind::wage_bill).or_default(),
    record::key("busy_until", &AiMind::busy_until).or_default(),
    record::key("next_noon", &AiMind::next_noon).or_default(),
    record::key("income", &AiMind::income).or_default(),
    record::key("village_avg", &AiMind::village_avg).or_default(),
    record::key("village_today", &AiMind::village_today).or_default(),
    record::key("standing", &AiMind::standing).or_default(),
    record::key("defence", &AiMind::defence).or_default(),
    record::key("scores", &AiMind::scores).or_default(),
    record::key("clean", &AiMind::clean).or_default(),
    record::key("talk", &AiMind::talk).or_default(),
    record::key("buildings", &AiMind::buildings).or_default(),
    record::key("goal", &AiMind::goal).or_default().omit_empty(),
    record::key("pace", &AiMind::pace)
        .or_default()
        .omit_if([](const std::uint32_t& p, const record::WriteOptions&) { return p == 0; }));

}  // namespace

AiProfile AiProfile::from_ka(const ka::kam::Army& army) {
    AiProfile p;
    p.enabled = true;
    // Behaviours 0 to 2 are cast straight to Style, so the order of its enumerators must stay
    // Feudal, Rogue, Peasant. Any higher behaviour leaves the choice to the figure: 5 is a rogue,
    // 6 a peasant, the rest feudal.
    if (army.behaviour <= 2) {
        p.style = static_cast<Style>(army.behaviour);
    } else if (army.model == 5) {
        p.style = Style::Rogue;
    } else if (army.model == 6) {
        p.style = Style::Peasant;
    } else {
        p.style = Style::Feudal;
    }
    // The army's `target` becomes the profile's `model`, capped at the last choice: 9 is stored as
    // 4.
    p.model = std::min<std::uint64_t>(army.target, 4);
    // Read as a signed byte, so 255 means -1.
    p.aggression = static_cast<std::int8_t>(army.aggression);
    // The opposite of aggression: an attitude of -1 is kept as the byte 255.
    for (std::size_t i = 0; i < 4; ++i) p.relations[i] = static_cast<std::uint8_t>(army.rel[i]);
    p.respawn_days = army.respawn;
    p.respawn_all = army.respawn_all != 0;
    // The map holds the income in tens: 5 stands for 50 gold per day.
    p.extra_income = static_cast<std::int32_t>(army.unknown_80) * 10;
    p.garrison_level = army.garrison;
    p.exp_correction = army.exp;
    p.exp_like_player = army.xp_like != 0;
    p.hire_bonus_exp = army.hire_xp;
    p.no_money = army.no_money != 0;
    p.ignored = army.ignored != 0;
    p.player_only = army.hunts != 0;
    p.no_random = army.no_random != 0;
    p.no_talk = army.no_social != 0;
    p.no_buildings = army.no_buildings != 0;
    return p;
}

// Uses the same figure codes as from_ka. Fields not set here keep their initial values, so such an
// army has `respawn_days` 0 and never comes back by that setting.
AiProfile AiProfile::package_army(std::uint8_t model, std::array<std::uint8_t, 4> relations) {
    AiProfile p;
    p.enabled = true;
    switch (model) {
        case 5:
            p.style = Style::Rogue;
            break;
        case 6:
            p.style = Style::Peasant;
            break;
        default:
            p.style = Style::Feudal;  // 4, 7, 10 to 12 and figures outside the table
            break;
    }
    p.relations = relations;
    // Not negative, so World::restore_statics leaves it as it is.
    p.garrison_level = 50;
    p.exp_correction = 100;
    return p;
}

void to_json(record::Writer& out, const AiProfile& v) {
    PROFILE.write(out, v);
}
bool from_json(record::Reader& in, AiProfile& v) {
    return PROFILE.read(in, v);
}

// Written as the bare id, without an object around it; the reader below must expect the same
// shape.
void to_json(record::Writer& out, const ArmyTarget& v) {
    out.write(v.id);
}
bool from_json(record::Reader& in, ArmyTarget& v) {
    return in.read(v.id);
}

// Each goal kind likewise writes only its value. The kind's own name comes from record_names for
// Goal, not from these functions.
void to_json(record::Writer& out, const GoTo& v) {
    out.write(v.tile);
}
bool from_json(record::Reader& in, GoTo& v) {
    return in.read(v.tile);
}
void to_json(record::Writer& out, const GoToBuilding& v) {
    out.write(v.id);
}
bool from_json(record::Reader& in, GoToBuilding& v) {
    return in.read(v.id);
}
// The target is itself a variant, so it needs its own names, Hero or Army.
void to_json(record::Writer& out, const Follow& v) {
    out.write(v.target);
}
bool from_json(record::Reader& in, Follow& v) {
    return in.read(v.target);
}
// Only the points are written; how far the patrol has come is kept in ArmyGoal::leg.
void to_json(record::Writer& out, const Patrol& v) {
    out.write(v.points);
}
bool from_json(record::Reader& in, Patrol& v) {
    return in.read(v.points);
}
void to_json(record::Writer& out, const Attack& v) {
    out.write(v.target);
}
bool from_json(record::Reader& in, Attack& v) {
    return in.read(v.target);
}

void to_json(record::Writer& out, const ArmyGoal& v) {
    ARMY_GOAL.write(out, v);
}
bool from_json(record::Reader& in, ArmyGoal& v) {
    return ARMY_GOAL.read(in, v);
}

void to_json(record::Writer& out, const AiMind& v) {
    MIND.write(out, v);
}
bool from_json(record::Reader& in, AiMind& v) {
    return MIND.read(in, v);
}

}  // namespace rules::ai
