/*
 * Works out what the list knows of each group and decides which groups are shown and in what
 * order. lowered prepares the names, facts_of compares them and gathers a group's facts, filtered
 * keeps the groups whose facts pass both filters, and order_rows rearranges the resulting rows.
 * The player's choices travel as one Marks value, read by load_marks and put back by keep_marks.
 * The remaining functions set the shared slots that the list and its card page read between
 * frames.
 */
#include "ui/games/new_game/model.h"

#include <algorithm>

#include "base/utf8.h"
#include "ka/kam.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/search.h"
#include "ui/games/new_game/state.h"
#include "ui/text/language.h"

namespace ui::new_game {

namespace {

using rules::save::lower_full;

bool blank(std::string_view text) {
    return base::unicode::trim(text).empty();
}

const ka::kam::Scenario* map_of(const ScenarioEntry& e) {
    return e.scenario.get();
}

std::uint32_t width_of(const ScenarioEntry& e) {
    const auto* m = map_of(e);
    return m ? m->header.width : 0;
}

}  // namespace

// While the slot holds this empty table no group counts as stock, so show choice 3 lists nothing
// and choice 4 hides nothing.
std::vector<std::string> stock_table() {
    return {};
}

std::uint8_t role_of(const ScenarioEntry& entry) {
    const auto* m = map_of(entry);
    return m ? m->header.scenario_kind : 0;
}

bool base_game(const ScenarioEntry& entry, bool mod_running) {
    return mod_running && !entry.from_mod;
}

std::optional<i18n::Lang> lang_of(const ScenarioEntry& entry) {
    if (!entry.lang_known) return std::nullopt;
    return entry.lang;
}

bool listed(const std::vector<std::string>& names, std::string_view name) {
    if (names.empty()) return false;
    const std::string want = lower_full(name);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return lower_full(n) == want; });
}

// With the tutorial name "intro", "My Intro" of width 96 gets 0 and "River" of width 96 gets 96.
// build_lists works out the same key itself from names already lower-cased, so the two rules have
// to change together.
std::uint32_t list_key(std::string_view name, std::uint32_t width, std::string_view tutorial) {
    if (tutorial.empty()) return width;
    return lower_full(name).find(lower_full(tutorial)) != std::string::npos ? 0 : width;
}

Lowered lowered(std::span<const ScenarioEntry> entries, const Marks& marks,
                const std::optional<std::string>& mod_id) {
    Lowered low;
    low.entries.reserve(entries.size());
    for (const ScenarioEntry& e : entries) low.entries.push_back(lower_full(e.name));
    low.favourites.reserve(marks.favourites.size());
    for (const std::string& f : marks.favourites) low.favourites.push_back(lower_full(f));
    // Wins are kept per mod, so a map won under one mod is not completed under another. A mod
    // without an entry leaves the list empty.
    if (const auto done = marks.completed.find(mod_id.value_or("none"));
        done != marks.completed.end()) {
        low.completed.reserve(done->second.size());
        for (const std::string& n : done->second) low.completed.push_back(lower_full(n));
    }
    for (const std::string& n : STOCK_NAMES.slot()) low.stock.push_back(lower_full(n));
    return low;
}

Facts facts_of(std::span<const ScenarioEntry> entries, const Group& group, const Marks& marks,
               const std::optional<std::string>& mod_id) {
    Lowered low;
    // Sized for all entries because the other facts_of indexes by entry number. Only this group's
    // names are filled in, as no others are read for it.
    low.entries.resize(entries.size());
    low.entries[group.head] = lower_full(entries[group.head].name);
    for (const std::size_t i : group.members) low.entries[i] = lower_full(entries[i].name);
    for (const std::string& f : marks.favourites) low.favourites.push_back(lower_full(f));
    if (const auto done = marks.completed.find(mod_id.value_or("none"));
        done != marks.completed.end())
        for (const std::string& n : done->second) low.completed.push_back(lower_full(n));
    for (const std::string& n : STOCK_NAMES.slot()) low.stock.push_back(lower_full(n));
    return facts_of(entries, group, marks, low);
}

Facts facts_of(std::span<const ScenarioEntry> entries, const Group& group, const Marks& marks,
               const Lowered& low) {
    const ScenarioEntry& head = entries[group.head];
    const ka::kam::Scenario* map = map_of(head);
    // Plain equality is enough here, since both sides were lower-cased by the same function.
    const auto among = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    Facts f;
    f.campaign = !group.members.empty();

    if (!f.campaign) {
        // Run marks are looked up by the names as stored, not by the lower-cased ones. A campaign
        // is looked up by all its chapter names in chain order.
        if (const auto* r = marks.records.get(head.name)) f.run = r->mark;
    } else {
        std::vector<std::string> names;
        names.reserve(group.members.size());
        for (const std::size_t i : group.members) names.push_back(entries[i].name);
        if (const auto r = marks.records.campaign(names)) f.run = r->mark;
    }

    const std::string& head_lower = low.entries[group.head];
    f.stock = among(low.stock, head_lower);
    // A campaign counts as completed once its last chapter is won: for members 4, 7, 9 only the
    // name of entry 9 is compared.
    f.completed = among(low.completed, f.campaign ? low.entries[group.members.back()] : head_lower);
    f.favourite = among(low.favourites, head_lower);

    f.lang = lang_of(head);
    // If the head tells no language, the first chapter that does decides for the whole campaign.
    // The loop stops as soon as one is found.
    for (std::size_t i = 0; !f.lang && i < group.members.size(); ++i)
        f.lang = lang_of(entries[group.members[i]]);

    f.width = width_of(head);
    // The title falls back from the campaign name to the map title and then to the entry name. A
    // campaign name is trimmed, while a map title is kept with its outer spaces.
    if (f.campaign && map && !blank(map->campaign_name))
        f.title = std::string(base::unicode::trim(map->campaign_name));
    else if (map && !blank(map->title))
        f.title = map->title;
    else
        f.title = head.name;
    return f;
}

std::vector<std::size_t> listed_chapters(std::span<const ScenarioEntry> entries,
                                         const Group& group) {
    const ScenarioEntry& head = entries[group.head];
    const ka::kam::Scenario* map = map_of(head);
    // Without a map the campaign name counts as empty. With the campaign "North", a first map
    // titled "North " lists its chapters, and one titled "The Ford" lists none.
    const std::string_view campaign = map ? base::unicode::trim(map->campaign_name) : "";
    const std::string_view shown =
        map && !blank(map->title) ? std::string_view(map->title) : std::string_view(head.name);
    if (campaign == base::unicode::trim(shown)) return group.members;
    return {};
}

bool passes_lang(const Facts& facts, std::int64_t lang) {
    if (!facts.lang) return true;
    if (lang == 1) return *facts.lang == i18n::Lang::Ru;
    if (lang == 2) return *facts.lang == i18n::Lang::En;
    return true;
}

// The numbers are the positions in SHOW_LABELS, so both have to change together. 0 and any unknown
// number let every group through.
bool passes_show(const Facts& f, std::int64_t show) {
    switch (show) {
        case 1:
            return f.campaign;
        case 2:
            return !f.campaign;
        case 3:
            return f.stock;
        case 4:
            return !f.stock;
        case 5:
            return f.completed;
        case 6:
            return !f.completed;
        case 7:
            return f.favourite;
        default:
            return true;
    }
}

std::vector<Row> filtered(std::span<const ScenarioEntry> entries, std::span<const Group> groups,
                          const Marks& marks, const std::optional<std::string>& mod_id,
                          std::int64_t lang, std::int64_t show) {
    return filtered(entries, groups, marks, lowered(entries, marks, mod_id), lang, show);
}

std::vector<Row> filtered(std::span<const ScenarioEntry> entries, std::span<const Group> groups,
                          const Marks& marks, const Lowered& low, std::int64_t lang,
                          std::int64_t show) {
    std::vector<Row> out;
    for (const Group& g : groups) {
        // The facts are gathered before the filters because both read them, and they then move
        // into the row, so drawing needs no second lookup.
        Facts f = facts_of(entries, g, marks, low);
        if (passes_lang(f, lang) && passes_show(f, show)) out.emplace_back(g, std::move(f));
    }
    return out;
}

void order_rows(std::vector<Row>& rows, std::int64_t order) {
    if (order == 1 || order == 2) {
        const bool down = order == 2;
        std::stable_sort(rows.begin(), rows.end(), [down](const Row& a, const Row& b) {
            // Single maps come before campaigns in both directions. Widths 128, a campaign and 64
            // become 64, 128, campaign under order 1, and 128, 64, campaign under order 2.
            if (a.second.campaign != b.second.campaign) return !a.second.campaign;
            // Campaigns compare as equal, so the stable sort leaves them in the order they came
            // in.
            if (a.second.campaign) return false;
            return down ? a.second.width > b.second.width : a.second.width < b.second.width;
        });
    } else if (order == 3) {
        std::vector<std::pair<std::string, Row>> keyed;
        keyed.reserve(rows.size());
        // Each title is folded once rather than at every comparison. The key is finished before
        // the row's contents move, because std::move is only a cast and the move happens inside
        // the new pair.
        for (Row& r : rows) keyed.emplace_back(search::fold(r.second.title), std::move(r));
        // Byte order, a prefix first; equal keys keep their places.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        rows.clear();
        for (auto& k : keyed) rows.push_back(std::move(k.second));
    }
}

// Gathers the choices and wins from the settings and the run marks from their own store into one
// value.
Marks load_marks() {
    const auto s = language::Settings::load();
    Marks m;
    m.lang = s.scenario_lang;
    m.favourites = s.favourite_scenarios;
    m.completed = s.completed_by_mod;
    m.show = s.scenario_show;
    m.order = s.scenario_order;
    m.records = rules::marks::Records::load();
    return m;
}

// The wins and run records are not written here; they only travel on into the slot. The slot is
// filled last because the update reads `marks` by reference, and moving it earlier would leave
// nothing to write.
void keep_marks(Marks marks) {
    language::update([&](language::Settings& s) {
        s.scenario_lang = marks.lang;
        s.favourite_scenarios = marks.favourites;
        s.scenario_show = marks.show;
        s.scenario_order = marks.order;
        return true;
    });
    MARKS.slot() = std::move(marks);
}

void keep_rules(const rules::content::ExperimentalRules& rules) {
    language::update([&](language::Settings& s) {
        // The comparison is made against the settings handed in by the update, not against an
        // earlier copy, and false reports that nothing changed.
        if (s.experimental_rules == rules) return false;
        s.experimental_rules = rules;
        return true;
    });
}

std::optional<std::pair<std::filesystem::path, rules::save::SaveMeta>> map_slot_of(
    std::string_view file_name) {
    const auto games = rules::save::games_dir();
    if (!games) return std::nullopt;
    return rules::save::map_slot(*games, rules::save::map_slot_key_of_file(file_name));
}

void open_list() {
    EXPERIMENTAL.slot() = language::Settings::load().experimental_rules;
    RULES_OPEN.slot() = false;
    PICKED.slot() = 0;
    PICKED_MAP.slot().reset();
    SCROLL.slot() = 0.0f;
    BASE_OPEN.slot() = false;
    // An empty slot is what marks the choices for rereading.
    MARKS.slot().reset();
    // open_card is called for its reset of the card's scroll, height and drag. It also turns the
    // card on, so the flag has to be cleared after it.
    open_card();
    CARD.slot() = false;
}

void open_card() {
    CARD.slot() = true;
    CARD_SCROLL.slot() = 0.0f;
    CARD_H.slot() = 0.0f;
    CARD_DRAG.slot() = PaneDrag{};
}

// Covers more slots than open_list, among them the pending requests, pictures and description
// state, so that one test does not see another's leftovers. The rules become default values here
// instead of being read from the settings. STOCK_NAMES is left as it is.
void reset_for_tests() {
    MARKS.slot().reset();
    EXPERIMENTAL.slot() = {};
    RULES_OPEN.slot() = false;
    RULES_DRAG.slot() = {};
    RULES_SCROLL.slot() = 0.0f;
    PICKED.slot() = 0;
    PICKED_MAP.slot().reset();
    SCROLL.slot() = 0.0f;
    BASE_OPEN.slot() = false;
    PICK.slot().reset();
    MOD_REQUEST.slot().reset();
    CONTINUE_REQUEST.slot().reset();
    CARD.slot() = false;
    CARD_H.slot() = 0.0f;
    CARD_SCROLL.slot() = 0.0f;
    CARD_DRAG.slot() = {};
    DESC_SCROLL.slot() = {};
    DESC_DRAG.slot() = {};
    DESC_SCENE.slot() = {};
    PICTURE.slot() = {};
    PREVIEW.slot() = {};
    SCENE_TEXT.slot().reset();
    HERO_OPEN.slot() = false;
    HERO.slot() = 0;
    HERO_ASK.slot() = false;
    HERO_SLOT.slot().reset();
}

}  // namespace ui::new_game
