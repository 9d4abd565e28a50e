/*
 * Keeps a campaign's history as chapters of timestamped entries with the hero's route, and reads
 * it back as day numbers, totals and a closing summary. Recording goes to the last chapter, which
 * is created on demand, so callers need not start one first. Event texts can be stored as bare
 * event numbers; with_texts puts the wording into a copy and leaves the stored chronicle alone.
 * The tables at the top name the keys under which the types are recorded.
 */
#include "rules/events/chronicle.h"

#include "record/record.h"
#include "rules/events/chronicle_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace rules::chronicle {

namespace {

constexpr auto CATALOG = record::table<CatalogText>(
    "Catalog", record::key("key", &CatalogText::key), record::key("args", &CatalogText::args));
constexpr auto TEXT = record::table<Text>("Text", record::key("text", &Text::text),
                                          record::key("answer", &Text::answer));
constexpr auto BATTLE = record::table<Battle>(
    "Battle", record::key("at", &Battle::at), record::key("foe", &Battle::foe),
    record::key("won", &Battle::won), record::key("own_losses", &Battle::own_losses),
    record::key("foe_losses", &Battle::foe_losses));
constexpr auto CAPTURED =
    record::table<Captured>("Captured", record::key("location", &Captured::location));
constexpr auto FIRSTVISIT =
    record::table<FirstVisit>("FirstVisit", record::key("location", &FirstVisit::location));
constexpr auto HIRED = record::table<Hired>("Hired", record::key("unit", &Hired::unit),
                                            record::key("count", &Hired::count));
constexpr auto DISMISSED = record::table<Dismissed>(
    "Dismissed", record::key("unit", &Dismissed::unit), record::key("count", &Dismissed::count));
constexpr auto FELL = record::table<Fell>("Fell", record::key("unit", &Fell::unit),
                                          record::key("count", &Fell::count));
constexpr auto LEVEL_UP = record::table<LevelUp>("LevelUp", record::key("level", &LevelUp::level));
constexpr auto SPELL_LEARNED =
    record::table<SpellLearned>("SpellLearned", record::key("spell", &SpellLearned::spell));
constexpr auto ARTEFACTFOUND =
    record::table<ArtefactFound>("ArtefactFound", record::key("item", &ArtefactFound::item));
constexpr auto ARTEFACTBOUGHT =
    record::table<ArtefactBought>("ArtefactBought", record::key("item", &ArtefactBought::item));
constexpr auto QUESTTAKEN =
    record::table<QuestTaken>("QuestTaken", record::key("quest", &QuestTaken::quest));
constexpr auto QUESTDONE =
    record::table<QuestDone>("QuestDone", record::key("quest", &QuestDone::quest));
// after_pay is optional and left out of the record when empty; gold_after_pay then derives the
// figure from the other three.
constexpr auto NOON = record::table<Noon>(
    "Noon", record::key("gold", &Noon::gold), record::key("income", &Noon::income),
    record::key("wages", &Noon::wages), record::key("after_pay", &Noon::after_pay).omit_empty());
constexpr auto ENTRY = record::table<Entry>("Entry", record::key("at_minutes", &Entry::at_minutes),
                                            record::key("kind", &Entry::kind));
constexpr auto CHAPTER = record::table<Chapter>(
    "Chapter", record::key("title", &Chapter::title),
    record::key("from_minutes", &Chapter::from_minutes), record::key("entries", &Chapter::entries),
    record::key("route", &Chapter::route), record::key("visited", &Chapter::visited).or_default(),
    record::key("walk_days", &Chapter::walk_days).or_default());
constexpr auto CHRONICLE = record::table<Chronicle>(
    "Chronicle", record::key("chapters", &Chronicle::chapters).or_default());

}  // namespace

// Written as the bare location value with no key around it, so the reader below has to mirror
// exactly that shape.
void to_json(record::Writer& out, const Garrison& v) {
    out.write(v.location);
}
bool from_json(record::Reader& in, Garrison& v) {
    return in.read(v.location);
}
void to_json(record::Writer& out, const ArmyFoe& v) {
    out.write(v.army);
}
bool from_json(record::Reader& in, ArmyFoe& v) {
    return in.read(v.army);
}

RECORD_CODEC(CatalogText, CATALOG)
RECORD_CODEC(Text, TEXT)
RECORD_CODEC(Battle, BATTLE)
RECORD_CODEC(Captured, CAPTURED)
RECORD_CODEC(FirstVisit, FIRSTVISIT)
RECORD_CODEC(Hired, HIRED)
RECORD_CODEC(Dismissed, DISMISSED)
RECORD_CODEC(Fell, FELL)
RECORD_CODEC(LevelUp, LEVEL_UP)
RECORD_CODEC(SpellLearned, SPELL_LEARNED)
RECORD_CODEC(ArtefactFound, ARTEFACTFOUND)
RECORD_CODEC(ArtefactBought, ARTEFACTBOUGHT)
RECORD_CODEC(QuestTaken, QUESTTAKEN)
RECORD_CODEC(QuestDone, QUESTDONE)
RECORD_CODEC(Noon, NOON)
RECORD_CODEC(Entry, ENTRY)
RECORD_CODEC(Chapter, CHAPTER)
RECORD_CODEC(Chronicle, CHRONICLE)

std::int32_t gold_after_pay(const Noon& noon) {
    // A stored after_pay wins over the derived sum. The sum is taken in 64 bits so it cannot
    // overflow, then clamped: gold 100, income 20 and wages 150 leave -30, which is returned as 0.
    if (noon.after_pay) return *noon.after_pay;
    const std::int64_t left = std::int64_t{noon.gold} + noon.income - noon.wages;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 0, INT32_MAX));
}

// The reference points into chapters, so starting another chapter may invalidate it. A chapter
// made here has an empty title and begins at the given minute.
Chapter& Chronicle::current(std::uint64_t now) {
    if (chapters.empty()) chapters.push_back(Chapter{.from_minutes = now});
    return chapters.back();
}

void Chronicle::start(std::string title, std::uint64_t now) {
    chapters.push_back(Chapter{.title = std::move(title), .from_minutes = now});
}

namespace {

// The (unit, count) of the kinds that merge at one minute.
template <class K>
std::uint32_t* merge_count(EntryKind& last, const EntryKind& next) {
    // The result points at the count inside the last entry, so the caller can raise it in place.
    // It is null when either entry is of another kind or the units differ.
    auto* a = std::get_if<K>(&last);
    const auto* b = std::get_if<K>(&next);
    if (!a || !b || a->unit != b->unit) return nullptr;
    return &a->count;
}

}  // namespace

void Chronicle::record(std::uint64_t now, EntryKind kind) {
    Chapter& ch = current(now);
    // Only the very last entry can absorb a new one, and only within the same minute. Hiring 3 and
    // then 2 of one unit at minute 600 leaves a single Hired of 5; any other entry between them
    // keeps the two apart.
    if (!ch.entries.empty() && ch.entries.back().at_minutes == now) {
        EntryKind& last = ch.entries.back().kind;
        std::uint32_t* count = merge_count<Hired>(last, kind);
        const EntryKind& k = kind;
        std::uint32_t add = 0;
        if (count) {
            add = std::get<Hired>(k).count;
        } else if ((count = merge_count<Dismissed>(last, kind))) {
            add = std::get<Dismissed>(k).count;
        } else if ((count = merge_count<Fell>(last, kind))) {
            add = std::get<Fell>(k).count;
        }
        // The room left is compared before adding, so a huge count stops at UINT32_MAX instead of
        // wrapping round.
        if (count) {
            *count = add > UINT32_MAX - *count ? UINT32_MAX : *count + add;
            return;
        }
    }
    ch.entries.push_back(Entry{now, std::move(kind)});
}

void Chronicle::route_step(std::uint64_t now, std::int32_t x, std::int32_t y) {
    Chapter& ch = current(now);
    const Tile cell{x, y};
    // Standing still adds no step, but going back does: cells A, B, A count as three.
    if (!ch.route.empty() && ch.route.back() == cell) return;
    ch.route.push_back(cell);
    // The key is the whole day counted from minute zero, not from the first chapter as in day_of:
    // minute 3000 falls under key 2.
    ++ch.walk_days[now / 1440];
}

void Chronicle::note_first_visit(std::uint64_t now, std::uint16_t location) {
    // The visited set belongs to the chapter, so a place seen in an earlier chapter is noted once
    // more in a new one.
    if (current(now).visited.insert(location).second) record(now, FirstVisit{location});
}

void Chronicle::begin_after_load(std::string title, std::uint64_t now) {
    // A chronicle that already has chapters stays untouched; an empty one gets a chapter and an
    // entry marking the gap.
    if (!chapters.empty()) return;
    start(std::move(title), now);
    record(now, EarlierDaysNotRecorded{});
}

void Chronicle::note_quest_done(std::uint64_t now, std::uint16_t quest) {
    const Chapter& ch = current(now);
    // Walking backwards, the newest entry about this quest decides. A QuestDone means the
    // completion is already noted; a QuestTaken ends the search, so a quest taken again can be
    // completed again. Earlier chapters are not searched.
    for (auto it = ch.entries.rbegin(); it != ch.entries.rend(); ++it) {
        if (const auto* done = std::get_if<QuestDone>(&it->kind); done && done->quest == quest)
            return;
        if (const auto* taken = std::get_if<QuestTaken>(&it->kind); taken && taken->quest == quest)
            break;
    }
    record(now, QuestDone{quest});
}

void Chronicle::note_answer(std::uint64_t now, std::uint16_t event, bool answer) {
    Chapter& ch = current(now);
    for (auto it = ch.entries.rbegin(); it != ch.entries.rend(); ++it) {
        auto* text = std::get_if<Text>(&it->kind);
        // Answered texts are passed over, so with a repeated event the answer goes to its newest
        // open entry, which keeps its own minute. If none is open in this chapter, the event is
        // recorded below together with its answer.
        if (!text || text->answer) continue;
        const auto* number = std::get_if<std::uint16_t>(&text->text);
        if (number && *number == event) {
            text->answer = answer;
            return;
        }
    }
    record(now, Text{TextRef(std::in_place_type<std::uint16_t>, event), answer});
}

void Chronicle::note_text(std::uint64_t now, std::uint16_t event) {
    record(now, Text{TextRef(std::in_place_type<std::uint16_t>, event), std::nullopt});
}

std::uint64_t Chronicle::day_of(std::uint64_t minutes) const {
    // Days are spans of 1440 minutes from the first chapter's start, numbered from 1. With a start
    // at 600, minute 2039 is still day 1 and minute 2040 is day 2. An empty chronicle or an
    // earlier minute gives day 1.
    const std::uint64_t start = chapters.empty() ? minutes : chapters.front().from_minutes;
    return (minutes > start ? minutes - start : 0) / 1440 + 1;
}

Chronicle Chronicle::with_texts(const game::Game& game) const {
    Chronicle out = *this;
    for (Chapter& ch : out.chapters) {
        for (Entry& e : ch.entries) {
            auto* text = std::get_if<Text>(&e.kind);
            if (!text) continue;
            const auto* number = std::get_if<std::uint16_t>(&text->text);
            if (!number) continue;
            // The lookup is told whether the event was answered, not which answer was given. When
            // it returns nothing, the number stays in place.
            if (auto finished = chronicle_text::event_text(game, *number, text->answer.has_value()))
                text->text = TextRef(std::in_place_type<std::string>, std::move(*finished));
        }
    }
    return out;
}

namespace {

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
    return b > UINT32_MAX - a ? UINT32_MAX : a + b;
}

}  // namespace

Totals totals_of(std::span<const Chapter> chapters, std::uint64_t now) {
    Totals t;
    if (chapters.empty()) return t;
    std::uint64_t latest = 0;
    for (const Chapter& ch : chapters) {
        for (const Entry& e : ch.entries) {
            // The latest entry is tracked because it may lie after the given now, and the day
            // count must still cover it.
            latest = std::max(latest, e.at_minutes);
            if (const auto* b = std::get_if<Battle>(&e.kind)) {
                std::uint32_t& outcome = b->won ? t.battles_won : t.battles_lost;
                outcome = saturating_add(outcome, 1);
                t.own_losses = saturating_add(t.own_losses, b->own_losses);
                t.foe_losses = saturating_add(t.foe_losses, b->foe_losses);
            } else if (std::holds_alternative<Captured>(e.kind)) {
                t.places_taken = saturating_add(t.places_taken, 1);
            } else if (std::holds_alternative<ArtefactFound>(e.kind) ||
                       std::holds_alternative<ArtefactBought>(e.kind)) {
                t.artefacts_got = saturating_add(t.artefacts_got, 1);
            } else if (std::holds_alternative<QuestDone>(e.kind)) {
                t.quests_done = saturating_add(t.quests_done, 1);
            }
        }
    }
    const std::uint64_t end = std::max(now, latest);
    const std::uint64_t from = chapters.front().from_minutes;
    // With a start at 600, now at 100 and the latest entry at 5000, the span is 4400 minutes:
    // three full days, so the result is 4.
    t.days = (end > from ? end - from : 0) / 1440 + 1;
    return t;
}

std::optional<Summary> Chronicle::summary(std::size_t first_chapter, std::uint64_t now,
                                          bool defeat) const {
    if (chapters.empty()) return std::nullopt;
    // An index past the end falls back to the last chapter: with 3 chapters, 7 becomes 2. The
    // subtraction relies on the empty check above.
    const std::size_t first = std::min(first_chapter, chapters.size() - 1);
    const std::span<const Chapter> run = std::span(chapters).subspan(first);
    const Chapter& last = chapters.back();

    Summary s;
    // Title, route and sites come from the last chapter alone, while the totals and highlights
    // cover the whole run from the first chosen chapter.
    s.title = last.title;
    s.route = last.route;
    for (const Entry& e : last.entries) {
        if (const auto* b = std::get_if<Battle>(&e.kind)) {
            s.sites.push_back(SummarySite{.captured = false, .won = b->won, .at = b->at});
        } else if (const auto* c = std::get_if<Captured>(&e.kind)) {
            s.sites.push_back(SummarySite{.captured = true, .location = c->location});
        }
    }
    s.first_chapter = first;
    s.from_minutes = run.front().from_minutes;
    s.totals = totals_of(run, now);
    s.defeat = defeat;

    Highlights& h = s.highlights;
    std::uint32_t biggest = 0;
    for (const Chapter& ch : run) {
        for (const Entry& e : ch.entries) {
            if (const auto* b = std::get_if<Battle>(&e.kind)) {
                const std::uint32_t losses = saturating_add(b->own_losses, b->foe_losses);
                // The empty check lets a battle without losses qualify as the first candidate. The
                // strict comparison, used for the other highlights too, keeps the earlier one on a
                // tie.
                if (!h.biggest_battle || losses > biggest) {
                    h.biggest_battle = Dated<Battle>{*b, e.at_minutes};
                    biggest = losses;
                }
            } else if (const auto* hired = std::get_if<Hired>(&e.kind)) {
                // Single entries are compared, not sums per unit: hiring 4 and later 4 more loses
                // to one hire of 5.
                if (!h.most_hired || hired->count > h.most_hired->kind.count)
                    h.most_hired = Dated<Hired>{*hired, e.at_minutes};
            } else if (const auto* noon = std::get_if<Noon>(&e.kind)) {
                if (!h.richest || gold_after_pay(*noon) > gold_after_pay(h.richest->kind))
                    h.richest = Dated<Noon>{*noon, e.at_minutes};
            }
        }
        // A day split between two chapters has a separate count in each, and these are compared
        // without being added together.
        for (const auto& [day, steps] : ch.walk_days) {
            if (!h.longest_walk || steps > h.longest_walk->steps) h.longest_walk = Walk{day, steps};
        }
    }
    return s;
}

}  // namespace rules::chronicle
