/*
 * Checks the lines a spell hint shows, by comparing finished text with hand-written expectations.
 * A SpellDef goes through effect_entries, which turns its hit, stat and leader-life changes into
 * ordered entries, or through the separate helpers for lost life and remaining time. A lookup that
 * returns the key itself stands in for the translated words, so the expectations hold in any
 * language. Both the wording and the order of the lines are compared.
 */
#include "rules/magic/spell_hint.h"

#include <gtest/gtest.h>

namespace rules::spell_hint {
namespace {

using ka::data::SpellDef;
using ka::data::Stat;

// Each key reads as itself in brackets, so the lines show which key they used.
std::string keys(std::string_view key) {
    return "[" + std::string(key) + "]";
}

// Keeps the order of the entries but drops their positive flag, which EffectLines checks
// separately at its end.
std::vector<std::string> texts(const SpellDef& s) {
    std::vector<std::string> out;
    for (const auto& e : effect_entries(s, keys)) out.push_back(e.text);
    return out;
}

TEST(SpellHint, EffectLines) {
    struct Case {
        const char* what;
        SpellDef spell;
        std::vector<std::string> lines;
    };
    // Starts from a default SpellDef, so a case names just the fields it changes and the rest must
    // add no line.
    auto with = [](auto change) {
        SpellDef s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"nothing", SpellDef{}, {}},
        {"a curse of 3", with([](SpellDef& s) { s.delta_fixed_hits = -3; }), {"[CurseHit] -3"}},
        {"no change", with([](SpellDef& s) { s.delta_fixed_hits = 0; }), {}},
        {"both hit changes",
         with([](SpellDef& s) {
             s.delta_fixed_hits = 4;
             s.delta_percent_hits = -10;
         }),
         {"[CureHit] +4", "[CurseHit] -10%"}},
        {"equal attacks",
         with([](SpellDef& s) {
             s.flat_changes = {{Stat::AttackBlow, 2}, {Stat::AttackShot, 2}};
         }),
         {"[SPhysicalAttack] +2"}},
        {"blow alone",
         with([](SpellDef& s) {
             s.flat_changes = {{Stat::AttackBlow, 2}};
         }),
         {"[SAttackBlow] +2"}},
        {"all protections",
         with([](SpellDef& s) {
             // Three equal protections merge into one line; the next case leaves one out and gets
             // a line for each of the others.
             s.percent_changes = {
                 {Stat::ProtectLife, 10}, {Stat::ProtectDeath, 10}, {Stat::ProtectElemental, 10}};
         }),
         {"[SProtectAllMagic] +10%"}},
        {"no elemental",
         with([](SpellDef& s) {
             s.percent_changes = {{Stat::ProtectLife, 10}, {Stat::ProtectDeath, 10}};
         }),
         {"[SProtectLife] +10%", "[SProtectDeath] +10%"}},
        {"poison",
         with([](SpellDef& s) {
             s.percent_changes = {{Stat::Regen, -20}};
         }),
         {"[SPoison] -20%"}},
        {"fixed protection and regen",
         with([](SpellDef& s) {
             // These three stats give no line as fixed changes, although ProtectLife and Regen do
             // as percentages.
             s.flat_changes = {{Stat::ProtectLife, 5}, {Stat::Regen, 3}, {Stat::Vampirizm, 2}};
         }),
         {}},
        {"fixed before percent",
         with([](SpellDef& s) {
             s.flat_changes = {{Stat::Initiative, 1}};
             s.percent_changes = {{Stat::Hits, 5}, {Stat::DefenceBlow, -5}};
         }),
         {"[SInitiative] +1", "[SHit] +5%", "[SDefenceBlow] -5%"}},
        {"life gained", with([](SpellDef& s) { s.p_life_lose = 25; }), {"[LeaderMaxLife] +25%"}},
        {"life drained",
         with([](SpellDef& s) { s.p_life_lose = -25; }),
         {"[LeaderMaxLife] \u221225%"}},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(c.spell), c.lines) << c.what;

    SpellDef curse;
    curse.delta_fixed_hits = -3;
    curse.p_life_lose = 25;
    const auto entries = effect_entries(curse, keys);
    // Must be an ASSERT, since the checks below index both entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].positive);
    EXPECT_TRUE(entries[1].positive);
    // The hyphen stays the ASCII one everywhere but the leader's line.
    EXPECT_EQ(entries[0].text.find("\u2212"), std::string::npos);
}

TEST(SpellHint, LifeLostAndDurations) {
    SpellDef drain;
    drain.p_life_lose = -25;
    // The number shown is the second argument, not the spell's 25. A line needs both a draining
    // spell and a loss above 0.
    EXPECT_EQ(life_lost_line(drain, 30, keys), "[LifeLost]: 30 %");
    EXPECT_EQ(life_lost_line(drain, 0, keys), std::nullopt);
    EXPECT_EQ(life_lost_line(SpellDef{}, 30, keys), std::nullopt);

    // Minutes in, whole days and hours out, with the rest dropped: 39999 = 27 * 1440 + 1119, and
    // 1119 = 18 * 60 + 39, so 39 minutes vanish.
    const std::pair<std::uint64_t, const char*> durations[] = {
        {59, "[cLessAtHour]"},         {60, "1 [cHour]"},
        {1439, "23 [cHour]"},          {1440, "1 [cDay]"},
        {1500, "1 [cDay], 1 [cHour]"}, {39999, "27 [cDay], 18 [cHour]"},
    };
    for (const auto& [m, words] : durations) EXPECT_EQ(duration_words(m, keys), words) << m;
    EXPECT_EQ(time_left_line(39999, keys), "[RemainedTimeOfEffect] 27 [cDay], 18 [cHour]");
    // From 40000 minutes on, a fixed phrase replaces the count.
    EXPECT_EQ(time_left_line(40000, keys), "[RemainedTimeOfEffect] [RemainedTimeOfEffectAll]");
}

}  // namespace
}  // namespace rules::spell_hint
