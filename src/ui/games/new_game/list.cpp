/*
 * Builds one frame's scenario lists from the entries and the player's choices. build_lists
 * lower-cases the names once, has build_groups join campaign maps through their next-map names,
 * sorts the groups by a key, then parts them into main and base. Filtering and the chosen order
 * come last and run on each part alone.
 */
#include "ui/games/new_game/list.h"

#include <algorithm>

#include "base/text_case.h"
#include "base/utf8.h"
#include "ka/kam.h"
#include "rules/save/folders.h"

namespace ui::new_game {

namespace {

// The size test comes first because size() - 4 would wrap round on a shorter name. "a.KAM" passes,
// "kam" does not.
bool ends_kam(std::string_view s) {
    if (s.size() < 4) return false;
    const std::string_view tail = s.substr(s.size() - 4);
    return tail[0] == '.' && base::ascii::lower(tail[1]) == 'k' &&
           base::ascii::lower(tail[2]) == 'a' && base::ascii::lower(tail[3]) == 'm';
}

// The entry a next-map name points at: trimmed, without a final ".KAm",
// the first whose name matches in lower case.
std::optional<std::size_t> chapter_of(std::span<const std::string> lower, std::string_view next) {
    next = base::unicode::trim(next);
    if (ends_kam(next)) next.remove_suffix(4);
    if (next.empty()) return std::nullopt;
    const std::string want = rules::save::lower_full(next);
    const auto it = std::find(lower.begin(), lower.end(), want);
    if (it == lower.end()) return std::nullopt;
    return static_cast<std::size_t>(it - lower.begin());
}

std::uint8_t role(const ScenarioEntry& e) {
    return e.scenario ? e.scenario->header.scenario_kind : 0;
}

}  // namespace

std::vector<Group> build_groups(std::span<const ScenarioEntry> entries,
                                std::span<const std::string> lower) {
    std::vector<Group> groups;
    groups.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::uint8_t r = role(entries[i]);
        // A later chapter is listed only as a member, where the chain of a first map reaches it.
        if (r == 2) continue;
        Group g;
        g.head = i;
        if (r == 1) {
            // The first map is its own first member, so even a one-map campaign has members, which
            // is how facts_of tells it from a single map.
            g.members.push_back(i);
            std::size_t at = i;
            while (entries[at].scenario) {
                const auto next = chapter_of(lower, entries[at].scenario->next_map);
                if (!next) break;
                // Keeps the walk finite: A to B to C and back to B ends with A, B, C.
                if (std::find(g.members.begin(), g.members.end(), *next) != g.members.end()) break;
                g.members.push_back(*next);
                at = *next;
            }
        }
        groups.push_back(std::move(g));
    }
    return groups;
}

Lists build_lists(std::span<const ScenarioEntry> entries, const Marks& marks,
                  const ListChoice& choice) {
    const Lowered low = lowered(entries, marks, choice.mod);
    std::vector<Group> groups = build_groups(entries, low.entries);

    // The default order: the tutorial first, then by width.
    std::vector<std::pair<std::uint32_t, Group>> keyed;
    keyed.reserve(groups.size());
    const std::string tutorial = rules::save::lower_full(choice.tutorial);
    for (Group& g : groups) {
        const ScenarioEntry& head = entries[g.head];
        const std::uint32_t width = head.scenario ? head.scenario->header.width : 0;
        std::uint32_t key = width;
        // Key 0 puts the tutorial ahead of real widths. A head without a map has it too, and such
        // ties keep entry order.
        if (!tutorial.empty() && low.entries[g.head].find(tutorial) != std::string::npos) key = 0;
        keyed.emplace_back(key, std::move(g));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    const bool mod_running = choice.mod.has_value();
    std::vector<Group> main;
    std::vector<Group> base;
    for (auto& [key, g] : keyed) {
        // One map from the mod keeps the whole group in the main list. With no mod running,
        // base_game is false throughout and the base list stays empty.
        bool all_base = base_game(entries[g.head], mod_running);
        for (const std::size_t m : g.members)
            all_base = all_base && base_game(entries[m], mod_running);
        (all_base ? base : main).push_back(std::move(g));
    }

    Lists out;
    out.main = filtered(entries, main, marks, low, choice.lang, choice.show);
    out.base = filtered(entries, base, marks, low, choice.lang, choice.show);
    order_rows(out.main, choice.order);
    order_rows(out.base, choice.order);
    return out;
}

}  // namespace ui::new_game
