/*
 * Turns stored ids and numbers into finished lines. `rows` walks the chapters and their entries
 * and calls `body`, which picks the wording by entry kind; small helpers resolve ids against the
 * game's content or world and fall back to a placeholder, so an id that does not resolve still
 * gives a line. Text entries take a longer path: the full text is built first, and its first line
 * becomes the row's line. `highlight_lines` shares the name and result helpers but counts days
 * from the summary's start. The game is passed as const, and no state is kept between calls.
 */
#include "rules/events/chronicle_text.h"

#include "base/utf8.h"
#include "rules/game/event_titles.h"
#include "rules/game/game.h"
#include "runtime/i18n.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>

namespace rules::chronicle_text {

using namespace chronicle;

namespace {

// Replaces every "#\" by a line feed.
std::string with_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "#" at the very end has no partner and is copied as it stands, hence the bound test
        // before i + 1 is read. A "#" followed by anything but a backslash is kept too.
        if (text[i] == '#' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\n';
            // Steps over the backslash, which would otherwise be copied after the line feed.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The text cut at carriage returns and line feeds, each piece without the
// marks * @ ^ | and trimmed, blank pieces dropped, joined by line feeds.
std::string clean_lines(std::string_view text) {
    std::string out;
    std::size_t from = 0;
    // `from` moves one past each cut, so after the last piece it is size + 1 and the loop ends. An
    // empty text makes one pass and yields an empty result.
    while (from <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", from);
        if (end == std::string_view::npos) end = text.size();
        std::string piece;
        for (char c : text.substr(from, end - from)) {
            if (c != '*' && c != '@' && c != '^' && c != '|') piece += c;
        }
        // Trimming comes after the marks are gone, so a piece such as "* *" counts as blank.
        // "*Hi*\r\n\r\n ok " becomes "Hi", line feed, "ok": the empty pieces inside "\r\n\r\n" are
        // dropped here.
        const std::string_view kept = base::unicode::trim(piece);
        if (!kept.empty()) {
            // The separator goes in before a later piece, never after the last, so the result has
            // no trailing line feed.
            if (!out.empty()) out += '\n';
            out.append(kept);
        }
        from = end + 1;
    }
    return out;
}

std::string unknown() {
    return std::string(i18n::tr("unknown"));
}

// Needs the game's content; without it, or for an id the content does not have, the placeholder is
// returned instead of failing.
std::string unit_name(const game::Game& game, std::uint32_t id) {
    if (!game.content) return unknown();
    const auto* unit = game.content->try_unit(content::UnitId(id));
    return unit ? unit->name : unknown();
}

// Searches by `global_index`, since an artefact's id is not taken to be its position in the list.
std::string item_name(const game::Game& game, std::uint32_t id) {
    if (!game.content) return unknown();
    const auto& items = game.content->items();
    const auto it = std::find_if(items.begin(), items.end(), [&](const ka::data::ArtefactDef& a) {
        return a.global_index == id;
    });
    return it == items.end() ? unknown() : it->name;
}

// Missing content and an unknown spell both end as a null pointer and share one fallback.
std::string spell_name(const game::Game& game, std::uint32_t id) {
    const auto* spell = game.content ? game.content->spell(id) : nullptr;
    return spell ? spell->name : unknown();
}

// Returns a pointer into the world's own list, so it must not be kept across a change to that
// list. Null means no location has the id.
const world::Location* location_of(const game::Game& game, std::uint16_t id) {
    const auto& locations = game.world.locations;
    const auto it = std::find_if(locations.begin(), locations.end(),
                                 [&](const world::Location& l) { return l.id == id; });
    return it == locations.end() ? nullptr : &*it;
}

// The whole stored name, not the shown one cut at "#".
std::string place_name(const game::Game& game, std::uint16_t id) {
    // Only a missing location gives the placeholder; an empty name is returned as it is.
    // `foe_name` differs here and treats an empty name as none.
    const world::Location* location = location_of(game, id);
    return location ? location->name : unknown();
}

// The quest is identified by its map-event number, so its name comes from that event's title.
std::string quest_name(const game::Game& game, std::uint16_t quest) {
    return game::event_title_or(game, quest, i18n::tr("Event"));
}

// Shared by the battle entry and the biggest-battle highlight, so both use the same words.
std::string_view result_of(bool won) {
    return won ? i18n::tr("won") : i18n::tr("lost");
}

// Builds the full text first, then derives the one-line form from it. An event that cannot be
// resolved leaves the full text empty; the line then reads "A message" and `full_text` stays
// unset.
EntryLine text_line(const game::Game& game, const Text& entry) {
    std::string full;
    if (const auto* event = std::get_if<std::uint16_t>(&entry.text)) {
        full = event_text(game, *event, entry.answer.has_value()).value_or(std::string());
    } else if (const auto* catalog = std::get_if<CatalogText>(&entry.text)) {
        full = std::string(i18n::tr(std::string_view(catalog->key)));
        // The arguments are appended in order after the translated text, each behind a space, not
        // put into placeholders.
        for (const std::string& arg : catalog->args) {
            full += ' ';
            full += arg;
        }
    } else {
        full = std::get<std::string>(entry.text);
    }
    // `first` is a view into `full`, so `full` must stay untouched until the line has been copied
    // out of it.
    std::string_view first = full;
    if (const std::size_t feed = first.find('\n'); feed != std::string_view::npos) {
        first = first.substr(0, feed);
        // A finished text may carry "\r\n" ends; cutting at the line feed alone would leave the
        // carriage return on the line.
        if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
    }
    // A text that starts with a line feed also gets the generic line, though its full text is
    // still handed over.
    std::string line = first.empty() ? std::string(i18n::tr("A message")) : std::string(first);
    if (entry.answer) {
        line = i18n::fill(
            i18n::tr("{text} Answer: {answer}."),
            {{"text", line}, {"answer", *entry.answer ? i18n::tr("Yes") : i18n::tr("No")}});
    }
    EntryLine out{std::move(line), std::nullopt};
    // Moved only now, when no view into it is used any more. A one-line text is passed on as well,
    // so `full_text` may equal the line.
    if (!full.empty()) out.full_text = std::move(full);
    return out;
}

// A foe can be absent from the entry, gone from the world or nameless. These cases share the
// second wording, which leaves the foe out.
std::string battle_line(const game::Game& game, const Battle& b) {
    const std::optional<std::string> foe = b.foe ? foe_name(game, *b.foe) : std::nullopt;
    const std::string_view result = result_of(b.won);
    if (foe) {
        return i18n::fill(
            i18n::tr("Battle with {foe}: {result}. Our losses: {own}, theirs: {theirs}."),
            {{"foe", *foe}, {"result", result}, {"own", b.own_losses}, {"theirs", b.foe_losses}});
    }
    return i18n::fill(i18n::tr("Battle: {result}. Our losses: {own}, theirs: {theirs}."),
                      {{"result", result}, {"own", b.own_losses}, {"theirs", b.foe_losses}});
}

// The summary's day of a moment: from 1, counted from `from`.
std::uint64_t day_from(std::uint64_t minutes, std::uint64_t from) {
    // The comparison keeps the unsigned subtraction from wrapping for a moment before `from`,
    // which becomes day 1. With from = 600, minute 2039 is still day 1 (1439 / 1440 = 0) and
    // minute 2040 is day 2.
    return (minutes > from ? minutes - from : 0) / 1440 + 1;
}

}  // namespace

std::optional<std::string> event_text(const game::Game& game, std::uint16_t event, bool answered) {
    // Event numbers count from 1, so 0 is refused before it is used as an index minus one.
    if (!game.script || event == 0 || event > (*game.script)->count()) return std::nullopt;
    const ka::kam::Event& e = (*game.script)->events[event - 1];
    const std::string& first = answered ? e.question : e.message;
    const std::string& second = answered ? e.message : e.question;
    // The other text stands in when the preferred one is blank. If both are blank the result is an
    // empty string, not nullopt, which is kept for an event that cannot be read.
    const std::string& chosen = base::unicode::trim(first).empty() ? second : first;
    // The order matters: the name is filled in first and so passes through the same cleaning, and
    // "#\" must become a line feed before `clean_lines` cuts at line feeds.
    return clean_lines(with_breaks(game::with_hero_name(game, chosen)));
}

EntryLine body(const game::Game& game, const EntryKind& kind) {
    // Wraps a line for the kinds that have no full text; only Text bypasses it.
    const auto line = [](std::string text) { return EntryLine{std::move(text), std::nullopt}; };
    return std::visit(
        [&](const auto& k) -> EntryLine {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Text>) {
                return text_line(game, k);
            } else if constexpr (std::is_same_v<K, Battle>) {
                return line(battle_line(game, k));
            } else if constexpr (std::is_same_v<K, Captured>) {
                return line(i18n::fill(i18n::tr("Taken: {place}."),
                                       {{"place", place_name(game, k.location)}}));
            } else if constexpr (std::is_same_v<K, FirstVisit>) {
                return line(i18n::fill(i18n::tr("Entered: {place}."),
                                       {{"place", place_name(game, k.location)}}));
            } else if constexpr (std::is_same_v<K, Hired>) {
                return line(i18n::fill(i18n::tr("Hired: {unit} × {count}."),
                                       {{"unit", unit_name(game, k.unit)}, {"count", k.count}}));
            } else if constexpr (std::is_same_v<K, Dismissed>) {
                return line(i18n::fill(i18n::tr("Dismissed: {unit} × {count}."),
                                       {{"unit", unit_name(game, k.unit)}, {"count", k.count}}));
            } else if constexpr (std::is_same_v<K, Fell>) {
                return line(i18n::fill(i18n::tr("Fell outside battle: {unit} × {count}."),
                                       {{"unit", unit_name(game, k.unit)}, {"count", k.count}}));
            } else if constexpr (std::is_same_v<K, LevelUp>) {
                return line(i18n::fill(i18n::tr("Hero's level: {level}."), {{"level", k.level}}));
            } else if constexpr (std::is_same_v<K, SpellLearned>) {
                return line(i18n::fill(i18n::tr("Spell learnt: {spell}."),
                                       {{"spell", spell_name(game, k.spell)}}));
            } else if constexpr (std::is_same_v<K, ArtefactFound>) {
                return line(i18n::fill(i18n::tr("Artefact found: {item}."),
                                       {{"item", item_name(game, k.item)}}));
            } else if constexpr (std::is_same_v<K, ArtefactBought>) {
                return line(i18n::fill(i18n::tr("Artefact bought: {item}."),
                                       {{"item", item_name(game, k.item)}}));
            } else if constexpr (std::is_same_v<K, QuestTaken>) {
                return line(i18n::fill(i18n::tr("Quest taken: {quest}."),
                                       {{"quest", quest_name(game, k.quest)}}));
            } else if constexpr (std::is_same_v<K, QuestDone>) {
                return line(i18n::fill(i18n::tr("Quest completed: {quest}."),
                                       {{"quest", quest_name(game, k.quest)}}));
            } else if constexpr (std::is_same_v<K, Noon>) {
                // Shows the gold held before the payment, whereas the richest-moment highlight
                // shows the gold after it.
                return line(i18n::fill(
                    i18n::tr("Noon report: gold {gold}, income {income}, wages {wages}."),
                    {{"gold", k.gold}, {"income", k.income}, {"wages", k.wages}}));
            } else {
                // Makes a newly added entry kind fail to compile here until it has a branch of its
                // own, instead of silently taking this wording.
                static_assert(std::is_same_v<K, EarlierDaysNotRecorded>);
                return line(std::string(i18n::tr("Earlier days are not recorded.")));
            }
        },
        kind);
}

std::vector<journal::Row> rows(const game::Game& game) {
    std::vector<journal::Row> out;
    const auto& chapters = game.chronicle.chapters;
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        // The row stores the chapter as a signed 32-bit number, so an index beyond its range is
        // capped rather than converted to a wrong value.
        const auto chapter = static_cast<std::int32_t>(std::min<std::size_t>(c, INT32_MAX));
        for (const Entry& e : chapters[c].entries) {
            EntryLine line = body(game, e.kind);
            // The clock time drops whole days: minute 2045 leaves 605, hence hour 10 and minute 5,
            // and the heading starts with "10:05. ". Both parts stay below 100, so two digits are
            // enough.
            const std::uint64_t hour = e.at_minutes % 1440 / 60;
            const std::uint64_t minute = e.at_minutes % 60;
            std::string heading;
            heading += static_cast<char>('0' + hour / 10);
            heading += static_cast<char>('0' + hour % 10);
            heading += ':';
            heading += static_cast<char>('0' + minute / 10);
            heading += static_cast<char>('0' + minute % 10);
            heading += ". ";
            heading += line.line;
            // `time` keeps the absolute minute, days included, unlike the heading. Kinds without a
            // full text get an empty `text`.
            out.push_back(journal::Row{.time = static_cast<double>(e.at_minutes),
                                       .elapsed = std::nullopt,
                                       .title = std::move(heading),
                                       .text = std::move(line.full_text).value_or(std::string()),
                                       .chapter = chapter});
        }
    }
    return out;
}

std::optional<std::string> foe_name(const game::Game& game, const FoeRef& foe) {
    const std::string* name = nullptr;
    if (const auto* army = std::get_if<ArmyFoe>(&foe)) {
        const auto& armies = game.world.armies;
        const auto it = std::find_if(armies.begin(), armies.end(),
                                     [&](const world::Army& a) { return a.id == army->army; });
        if (it != armies.end()) name = &it->name;
    } else if (const auto* place = location_of(game, std::get<Garrison>(foe).location)) {
        name = &place->name;
    }
    // An empty name counts as no name, so callers choose the wording without a foe instead of
    // printing a gap.
    if (!name || name->empty()) return std::nullopt;
    return *name;
}

std::vector<std::string> highlight_lines(const game::Game& game, const Summary& summary) {
    std::vector<std::string> out;
    const Highlights& h = summary.highlights;
    // Days in these lines count from the start of the summary's first chapter, which need not be
    // the first chapter of the chronicle.
    const std::uint64_t from = summary.from_minutes;
    if (h.biggest_battle) {
        const Battle& b = h.biggest_battle->kind;
        const std::uint64_t day = day_from(h.biggest_battle->at_minutes, from);
        const std::optional<std::string> foe = b.foe ? foe_name(game, *b.foe) : std::nullopt;
        if (foe) {
            out.push_back(i18n::fill(i18n::tr("Biggest battle — day {day}: against {foe}, {result} "
                                              "(losses {own} : {theirs})"),
                                     {{"day", day},
                                      {"foe", *foe},
                                      {"result", result_of(b.won)},
                                      {"own", b.own_losses},
                                      {"theirs", b.foe_losses}}));
        } else {
            out.push_back(i18n::fill(
                i18n::tr("Biggest battle — day {day}: {result} (losses {own} : {theirs})"),
                {{"day", day},
                 {"result", result_of(b.won)},
                 {"own", b.own_losses},
                 {"theirs", b.foe_losses}}));
        }
    }
    if (h.most_hired) {
        out.push_back(i18n::fill(i18n::tr("Most hired at once — {count} {unit} (day {day})"),
                                 {{"count", h.most_hired->kind.count},
                                  {"unit", unit_name(game, h.most_hired->kind.unit)},
                                  {"day", day_from(h.most_hired->at_minutes, from)}}));
    }
    if (h.richest) {
        // Uses `gold_after_pay`, so an entry without a stored figure after the payment still gives
        // an amount.
        out.push_back(i18n::fill(i18n::tr("Richest moment — {gold} (day {day})"),
                                 {{"gold", gold_after_pay(h.richest->kind)},
                                  {"day", day_from(h.richest->at_minutes, from)}}));
    }
    if (h.longest_walk) {
        const std::uint64_t day = h.longest_walk->day;
        // The walk stores an absolute day, so it is turned into that day's first minute before
        // `day_from` counts it. The product is capped instead of overflowing. With from = 600, day
        // 3 starts at minute 4320 and shows as day 3: 3720 / 1440 = 2, plus 1.
        const std::uint64_t start = day > UINT64_MAX / 1440 ? UINT64_MAX : day * 1440;
        out.push_back(
            i18n::fill(i18n::tr("Longest walk — {steps} cells (day {day})"),
                       {{"steps", h.longest_walk->steps}, {"day", day_from(start, from)}}));
    }
    return out;
}

}  // namespace rules::chronicle_text
