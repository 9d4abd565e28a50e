/*
 * Reads and changes a game's rule settings, hero name and run mark, and answers small questions
 * about its state. Settings and name changes each open an ActionScope before touching the game,
 * while the mark functions write directly. The keep-xp switch lives both in the game and in its
 * shared content, so set_rule_settings and take_old_keep_xp go through adopt_keep_xp, which
 * changes both together.
 */
#include "rules/game/settings.h"

#include "base/panic.h"
#include "base/utf8.h"
#include "rules/content/formation.h"
#include "rules/game/action.h"
#include "rules/hook/hook.h"
#include "rules/world/music.h"

#include <string>
#include <utility>

namespace rules::game {

std::vector<Stamped> stamp_last(Game& game, std::vector<Event> events) {
    // Taking the marks out leaves the game with none, so a later batch of events cannot match
    // them.
    const auto marks = std::exchange(game.event_marks, {});
    std::vector<Stamped> out;
    out.reserve(events.size());
    std::size_t m = 0;
    // With marks (7, 2) and (8, 3) and four events, events 0 and 1 get slice 7, event 2 gets 8 and
    // event 3 gets `stretches`. The cursor m moves only forward, so the marks' counts must not
    // decrease.
    for (std::size_t j = 0; j < events.size(); ++j) {
        while (m < marks.size() && marks[m].second <= j) ++m;
        const std::uint64_t slice = m < marks.size() ? marks[m].first : game.stretches;
        out.emplace_back(slice, std::move(events[j]));
    }
    return out;
}

RuleSettings rule_settings(const Game& game) {
    return RuleSettings{game.walk_pace,
                        game.improved_ai,
                        game.max_ai,
                        game.max_guard,
                        game.experimental.keep_xp,
                        game.keep_formation,
                        game.allow_unit_benching,
                        game.pursue};
}

void set_rule_settings(Game& game, const RuleSettings& s) {
    // Float equality on purpose: any change of pace is a new setting, and
    // a NaN never compares equal.
    if (rule_settings(game) == s) return;
    // Opened only after the equality test, so unchanged settings make no action.
    ActionScope scope(game, recording::actions::SetRuleSettings{s});
    game.improved_ai = s.improved_ai;
    game.max_ai = s.max_ai;
    game.max_guard = s.max_guard;
    // Not a plain assignment like its neighbours: the content has to be rebuilt with the switch.
    adopt_keep_xp(game, s.keep_xp_on_promotion);
    game.keep_formation = s.keep_formation;
    game.allow_unit_benching = s.allow_unit_benching;
    game.pursue = s.pursue;
    game.walk_pace = s.walk_pace;
}

void adopt_keep_xp(Game& game, bool keep_xp) {
    if (game.experimental.keep_xp == keep_xp) return;
    // Set first, because with_experimental below reads the game's switches.
    game.experimental.keep_xp = keep_xp;
    // The shared content is const, so a changed copy replaces the pointer; other holders of the
    // old pointer keep the old rules. A game without content starts from a default one and has
    // content afterwards.
    const content::Content base = game.content ? *game.content : content::Content{};
    game.content =
        std::make_shared<const content::Content>(base.with_experimental(game.experimental));
}

void take_old_keep_xp(Game& game, bool keep_xp) {
    // The exchange clears the pending flag, so the choice is adopted at most once.
    if (std::exchange(game.keep_xp_pending, false)) adopt_keep_xp(game, keep_xp);
}

void set_hero_name(Game& game, std::string_view text) {
    // The action carries the text as typed; trimming comes after.
    ActionScope scope(game, recording::actions::SetHeroName{std::string(text)});
    const std::string_view name = base::unicode::trim(text);
    if (name.empty()) {
        game.hero_name.reset();
    } else {
        game.hero_name = std::string(name);
    }
}

const units::Unit& hero(const Game& game) {
    base::check(!game.squad.empty(), "the squad holds the hero");
    return game.squad.front();
}

std::string hero_name(const Game& game) {
    if (game.hero_name) {
        // Trimmed again on reading, so a stored name of nothing but blanks falls back to the unit
        // kind's name.
        const std::string_view name = base::unicode::trim(*game.hero_name);
        if (!name.empty()) return std::string(name);
    }
    return std::string(hero(game).name(*game.content));
}

namespace {

// The mark to change: a game without one first takes the default.
marks::RunMark& mark_of(Game& game) {
    if (!game.run_mark) game.run_mark = marks::RunMark{marks::Level::Green, marks::Unknown{}, {}};
    return *game.run_mark;
}

}  // namespace

marks::RunMark run_mark(const Game& game) {
    // Builds the default without storing it, unlike mark_of, so asking leaves the game unchanged.
    return game.run_mark.value_or(marks::RunMark{marks::Level::Green, marks::Unknown{}, {}});
}

void note_settings(Game& game, const std::vector<std::pair<std::string, std::string>>& notes) {
    marks::RunMark& mark = mark_of(game);
    using marks::Level;
    // Cheats come before the switches, so a red mark keeps the cheat as its reason whatever rules
    // are on.
    if (game.cheats.used && mark.level <= Level::Yellow) {
        mark.level = Level::Red;
        mark.reason = marks::Cheat{std::string()};
    }
    // The mild switches are looked at only when no strong one is on.
    if (const auto strong = game.experimental.first_on_in(true)) {
        if (mark.level < Level::Yellow) {
            mark.level = Level::Yellow;
            mark.reason = marks::Rule{std::string(*strong)};
        }
    } else if (const auto mild = game.experimental.first_on_in(false)) {
        if (mark.level == Level::Green) {
            mark.level = Level::Fixes;
            mark.reason = marks::Rule{std::string(*mild)};
        }
    }
    for (const auto& [name, value] : notes) {
        // Only the first note on a green mark becomes the reason; it lifts the level, so later
        // notes are just listed.
        if (mark.level == Level::Green) {
            mark.level = Level::Fixes;
            mark.reason = marks::Setting{name};
        }
        mark.note_setting(name, value);
    }
}

void note_cheat(Game& game, std::string_view text) {
    marks::RunMark& mark = mark_of(game);
    // A mark that is already red keeps its first reason.
    if (mark.level == marks::Level::Red) return;
    mark.level = marks::Level::Red;
    mark.reason = marks::Cheat{std::string(text)};
}

void keep_run_mark(Game& game, const std::optional<marks::RunMark>& mark) {
    // With nothing to merge, the game is not even given a default mark.
    if (!mark) return;
    mark_of(game).absorb(*mark);
}

bool won(const Game& game) {
    // Tells a world without a Camp, which is not won, from one whose Camps are all cleared.
    bool any = false;
    for (const auto& l : game.world.locations) {
        if (l.kind != world::LocationKind::Camp) continue;
        if (!l.cleared) return false;
        any = true;
    }
    return any;
}

std::uint64_t max_squad(const Game& game) {
    if (!game.content) return 0;
    const formation::Formation f = game.content->formation();
    return f.capacity();
}

bool step_playing(const Game& game) {
    if (!(game.since_step < 0.15f)) return false;  // a NaN too
    // The comparison is exact: a glide that ends anywhere but at the hero's position does not
    // count.
    if (game.hero_glide && game.hero_glide->second == game.pos) return true;
    for (const world::Army& a : game.world.armies) {
        if (!a.walk.minutes.empty() && !a.walk.points.empty() && a.walk.points.back() == a.pos) {
            return true;
        }
    }
    return false;
}

std::pair<std::uint64_t, std::uint32_t> music_rotate(Game& game, std::uint64_t playing) {
    // Draws from the game's rng, so each call moves the random sequence on.
    const auto next = music::rotate(playing, game.rng);
    recording::hook::record_at(recording::stream::Stamp{game.stretches, game.asks},
                               recording::stream::Music{static_cast<std::uint8_t>(next.first)});
    return next;
}

}  // namespace rules::game
