/*
 * Turns the outcomes of scenario events into dialogs on a queue, and diary entries into the rows
 * of the journal and the chronicle. show appends a dialog for a message or question; later
 * outcomes of the same event then amend that dialog while it is still the newest in the queue, so
 * outcomes must arrive in the order they happened. For the chronicle, chronicle_lines inserts
 * chapter and day headings and chronicle_visual wraps the result to a width. Entries are passed on
 * as indices, so both steps need the same, unchanged entries vector.
 */
#include "ui/dialogs/story.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "gfx/texture_factory.h"
#include "ka/kam.h"
#include "rules/content/content.h"
#include "rules/game/event_titles.h"
#include "rules/game/game.h"
#include "rules/script/run.h"
#include "rules/triggers/runner.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::story {

namespace {

// An empty text counts as blank, because all_of holds for an empty range.
bool blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    });
}

std::string trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string russian_or(std::string_view key, std::string_view literal) {
    if (i18n::lang() == i18n::Lang::Ru) {
        if (std::optional<std::string> t = chrome::window_text("Event", key)) return *t;
    }
    return std::string(i18n::tr(literal));
}

// notice recognises the two quest notes by comparing whole strings, so the texts must come from
// these two functions wherever they are used.
std::string quest_added() {
    return russian_or("AddQuest", "Quest added to the journal");
}
std::string quest_completed() {
    return russian_or("DelQuest", "Quest completed");
}

// The newest queued dialog when it shows event n.
dialog::Dialog* waiting(Queue& queue, std::uint16_t event) {
    // Only the last dialog is looked at. An outcome whose event is not shown there finds nothing,
    // and its callers then drop it.
    if (queue.empty() || queue.back().event != event) return nullptr;
    return &queue.back();
}

// Null when the game has no script; event_dialog then returns a dialog with just a title and the
// event's number.
const rules::events::EventEngine* engine_of(const rules::game::Game& game) {
    return game.script ? &**game.script : nullptr;
}

// 5 gives "+ 5" and -5 gives "- 5". Zero would read "- 0", so the caller skips it. Widening first
// lets -32768 be negated without overflow.
std::string signed_amount(std::int16_t value) {
    if (value > 0) return "+ " + std::to_string(value);
    return "- " + std::to_string(-static_cast<std::int32_t>(value));
}

// Active armies are searched first, so one of them wins over an inactive army with the same id.
const rules::world::Army* find_army(const rules::game::Game& game, std::uint8_t id) {
    for (const auto* list : {&game.world.armies, &game.world.inactive}) {
        for (const rules::world::Army& a : *list) {
            if (a.id == id) return &a;
        }
    }
    return nullptr;
}

}  // namespace

std::string event_title(const rules::game::Game& game, std::uint16_t event) {
    // The fallback is the Russian window text if there is one that is not blank, else the
    // translated word "Event". event_title_or receives it along with the event number.
    std::string fallback;
    if (i18n::lang() == i18n::Lang::Ru) {
        if (std::optional<std::string> t = chrome::window_text("Event", "Title"); t && !blank(*t))
            fallback = *t;
    }
    if (fallback.empty()) fallback = std::string(i18n::tr("Event"));
    return rules::game::event_title_or(game, event, fallback);
}

std::optional<dialog::Picture> custom_picture(std::span<const std::uint8_t> picture) {
    const std::optional<ka::kam::RgbaPicture> rgba = ka::kam::event_picture_rgba(picture);
    // An undecodable or zero-sized picture yields none, and so does a texture that cannot be made
    // below; the dialog then appears without a picture.
    if (!rgba || rgba->width == 0 || rgba->height == 0) return std::nullopt;
    gfx::Texture texture;
    // A factory set in the TEXTURES slot makes the texture; with an empty slot it is made
    // directly, with the same size, pixels and filter.
    if (gfx::TextureFactory* factory = TEXTURES.slot()) {
        texture = factory->make(rgba->width, rgba->height, rgba->rgba, gfx::Filter::Nearest);
    } else {
        texture = gfx::Texture::make(rgba->width, rgba->height, rgba->rgba, gfx::Filter::Nearest);
    }
    if (!texture) return std::nullopt;
    return dialog::Picture{dialog::Picture::Custom{std::move(texture)}};
}

dialog::Dialog event_dialog(const rules::game::Game& game, std::uint16_t n, bool question) {
    dialog::Dialog d = dialog::Dialog::make(event_title(game, n));
    d.event = n;
    d.question = question;
    const rules::events::EventEngine* engine = engine_of(game);
    // Events are numbered from 1, so event 1 is events[0]. Zero and numbers past the end must
    // return here, before the index below is formed.
    if (!engine || n == 0 || n > engine->events.size()) return d;
    const ka::kam::Event& ev = engine->events[n - 1];
    // A question with a blank question text falls back to the event's message.
    const std::string& body = (question && !blank(ev.question)) ? ev.question : ev.message;
    d.text = rules::game::with_hero_name(game, body);
    // Either sign is enough: the marker anywhere in the title, or the engine naming this event as
    // its defeat event.
    d.defeat = ev.title.find("#DEFEAT") != std::string::npos || engine->defeat_event == n;
    const rules::content::Content* content = game.content.get();
    const auto window_ugs = [&](std::string_view name) {
        if (std::optional<gfx::Texture> t = chrome::win_ugs(name))
            d.picture = dialog::Picture{dialog::Picture::WindowUgs{std::move(*t)}};
    };
    const auto unit_known = [&](std::uint32_t id) {
        return content && content->try_unit(rules::content::UnitId(id)) != nullptr;
    };
    // 0 stands for the event's own picture, 200 and 201 for fixed window pictures and 202 for the
    // leader last met. Any other code is taken as a unit id, so units numbered 200 to 202 cannot
    // be chosen this way.
    switch (const std::uint8_t code = ev.results.picture) {
        case 0:
            if (ev.picture) d.picture = custom_picture(*ev.picture);
            break;
        case 200:
            window_ugs("Stnd-1");
            break;
        case 201:
            window_ugs("Stnd-2");
            break;
        case 202:
            if (std::optional<rules::content::UnitId> leader = rules::script::last_met_leader(game))
                d.picture = dialog::Picture{dialog::Picture::Unit{leader->value}};
            break;
        default:
            // A code that names no known unit leaves the dialog without a picture.
            if (unit_known(code)) d.picture = dialog::Picture{dialog::Picture::Unit{code}};
            break;
    }
    // A question shows only its text and picture; what the event gives is listed in message
    // dialogs alone.
    if (question) return d;
    // Ids of 0 and ids the content does not know are skipped, here and for the items below, so the
    // dialog lists only what can be looked up.
    for (std::uint8_t id : ev.results.spells_learned) {
        if (id != 0 && content && content->spell(id)) d.spells.push_back(id);
    }
    for (std::uint8_t id : ev.results.units_add) {
        if (unit_known(id)) d.units.push_back(id);
    }
    const bool no_meeting = ev.results.no_meeting == 1;
    // Items are hidden only when no_meeting is 1 and patrol_delta is 6 together, whereas the
    // resources below are hidden whenever no_meeting is 1.
    if (!(no_meeting && ev.results.patrol_delta == 6)) {
        for (std::uint8_t id : ev.results.artifacts_add) {
            if (id != 0 && content && content->try_item(rules::content::ItemId(id)))
                d.items.push_back(id);
        }
    }
    if (!no_meeting) {
        // The casts read each amount as a signed 16-bit number: a stored 65531 becomes -5 and is
        // shown as "- 5".
        const std::pair<dialog::Resource, std::int16_t> rows[] = {
            {dialog::Resource::Gold, static_cast<std::int16_t>(ev.results.gold)},
            {dialog::Resource::Mana, static_cast<std::int16_t>(ev.results.mana)},
            {dialog::Resource::Experience, static_cast<std::int16_t>(ev.results.experience)}};
        // The labels are paired with the rows by index, so both arrays must keep the same order.
        const std::string_view labels[] = {"Gold {n}", "Mana {n}", "Experience {n}"};
        for (std::size_t i = 0; i < 3; ++i) {
            if (rows[i].second == 0) continue;
            d.resources.emplace_back(
                rows[i].first,
                i18n::fill(i18n::tr(labels[i]), {{"n", signed_amount(rows[i].second)}}));
        }
    }
    return d;
}

void notice(std::string_view text, std::uint16_t event, Queue& queue) {
    dialog::Dialog* d = waiting(queue, event);
    // Questions carry no notes, and a note for an event that is not the newest dialog is dropped.
    if (!d || d->question) return;
    const std::string added = quest_added();
    const std::string completed = quest_completed();
    // A first note is stored as it is. A quest note is replaced by whatever comes next, except
    // that "completed" is kept when "added" follows. Any other note is kept and the new one is
    // appended after three spaces. So "added" then "completed" leaves "completed", while a custom
    // note then "added" shows both.
    if (!d->note) {
        d->note = std::string(text);
    } else if (*d->note == completed && text == added) {
        // a completion outranks the quest's adding
    } else if (*d->note == added || *d->note == completed) {
        d->note = std::string(text);
    } else {
        *d->note += "   ";
        *d->note += text;
    }
}

void show(const rules::game::Game& game, const rules::events::EventOutcome& outcome, Queue& queue) {
    namespace ev = rules::events;
    // The branch is chosen at compile time for each outcome type; types without a branch here do
    // nothing.
    std::visit(
        [&](const auto& o) {
            using O = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<O, ev::Fired>) {
                // An event that fires without a message queues nothing, so its later losses and
                // notes have no dialog of their own to attach to.
                if (o.message) queue.push_back(event_dialog(game, o.event, false));
            } else if constexpr (std::is_same_v<O, ev::Question>) {
                queue.push_back(event_dialog(game, o.event, true));
            } else if constexpr (std::is_same_v<O, ev::ItemsLost>) {
                // Assigning replaces an earlier list, so a second outcome of this kind does not
                // add to the first.
                if (dialog::Dialog* d = waiting(queue, o.event))
                    d->items_lost.assign(o.items.begin(), o.items.end());
            } else if constexpr (std::is_same_v<O, ev::UnitsLost>) {
                if (dialog::Dialog* d = waiting(queue, o.event)) {
                    // The list is rebuilt from the units the content knows; without content it
                    // ends up empty.
                    d->units_lost.clear();
                    for (std::uint32_t id : o.units) {
                        if (game.content && game.content->try_unit(rules::content::UnitId(id)))
                            d->units_lost.push_back(id);
                    }
                }
            } else if constexpr (std::is_same_v<O, ev::MeetingArmy>) {
                dialog::Dialog* d = waiting(queue, o.event);
                // A caption belongs to a picture, so a dialog without one is left as it is. The
                // return leaves only this visitor.
                if (!d || !d->picture) return;
                std::string name;
                if (game.leader_caption) {
                    if (const rules::world::Army* army = find_army(game, o.army))
                        name = trimmed(ka::kam::collapse_spaces(army->leader_name));
                }
                // With captions turned off, an army that is not found or a name of only spaces,
                // any earlier caption is removed.
                if (name.empty()) {
                    d->caption.reset();
                } else {
                    d->caption = std::move(name);
                }
            } else if constexpr (std::is_same_v<O, ev::QuestAdded>) {
                notice(quest_added(), o.event, queue);
            } else if constexpr (std::is_same_v<O, ev::QuestCompleted>) {
                notice(quest_completed(), o.by, queue);
            } else if constexpr (std::is_same_v<O, ev::LoopGuard>) {
                diag::log("scenario events: loop guard reached");
            } else if constexpr (std::is_same_v<O, ev::ChainCut>) {
                diag::log("scenario events: chain at event " + std::to_string(o.event) +
                          " cut (depth limit)");
            }
        },
        outcome);
}

std::vector<JournalLine> journal_lines(const std::vector<DiaryEntry>& entries) {
    std::vector<JournalLine> out;
    // Headings are left out when all entries share a chapter. With no entries the lambda is never
    // called, so front() is not reached on an empty vector.
    const bool one_chapter = std::all_of(entries.begin(), entries.end(), [&](const DiaryEntry& e) {
        return e.chapter == entries.front().chapter;
    });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Chapters 1, 1, 2 give heading 1, entries 0 and 1, heading 2, entry 2. Only neighbours
        // are compared, so a chapter that returns later gets its heading again.
        if (!one_chapter && (i == 0 || entries[i].chapter != entries[i - 1].chapter))
            out.push_back(Chapter{entries[i].chapter});
        out.push_back(Entry{i});
    }
    return out;
}

// Unlike journal_lines, this writes the chapter heading even when there is only one chapter.
std::vector<JournalLine> chronicle_lines(const std::vector<DiaryEntry>& entries,
                                         const rules::game::Game& game) {
    std::vector<JournalLine> out;
    const auto day = [&](const DiaryEntry& e) {
        // Missing, NaN and negative times count as minute 0. The cap of 1e18 keeps the value
        // within 64 bits, since converting a larger double would be undefined.
        const double m = e.minutes.value_or(0.0);
        const std::uint64_t minutes =
            (std::isnan(m) || m <= 0) ? 0 : static_cast<std::uint64_t>(std::min(m, 1e18));
        return game.chronicle.day_of(minutes);
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::uint64_t d = day(entries[i]);
        if (i == 0 || entries[i].chapter != entries[i - 1].chapter)
            out.push_back(Chapter{entries[i].chapter});
        // The day heading depends on the day alone: a new chapter that begins on the same day gets
        // no second one.
        if (i == 0 || d != day(entries[i - 1])) out.push_back(Day{d});
        out.push_back(Entry{i});
    }
    return out;
}

namespace {

// The width of a single character in the current face, from the bitmap font if that can measure
// it, else from the TrueType font. wrap_entry adds these up, so a row's width is the sum of its
// characters measured one by one.
float advance(char32_t c, float size) {
    std::string one;
    base::unicode::append(one, c);
    const float native = ka_font::native_size(ka_font::FACE.slot(), size);
    if (std::optional<ka_font::Measured> m = ka_font::with_current(one, native)) return m->width;
    return widgets::measure_ttf(one, size).width;
}

void wrap_entry(std::string_view text, float width, float size, std::vector<Visual>& out) {
    // An empty entry still takes one empty row, marked as the last of its text.
    if (text.empty()) {
        out.emplace_back(std::in_place_type<Line>, Line{"", true});
        return;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        float sum = 0;
        std::size_t pos = start;
        // Byte offset just behind the latest space that still fits. With room for five equal
        // characters, "ab cdef" overflows at "e", breaks at offset 3 and gives the rows "ab" and
        // "cdef".
        std::optional<std::size_t> after_space;
        std::size_t end = text.size();
        bool broke = false;
        // The end of the row's first character. Breaking there when no space was found moves start
        // on by at least one character, so the loop ends even if the width is smaller than any
        // glyph.
        std::size_t first_end = 0;
        while (pos < text.size()) {
            const char32_t c = base::unicode::next_lossy(text, pos);
            if (first_end == 0) first_end = pos;
            sum += advance(c, size);
            if (sum > width) {
                // Just after the last space; without one, a single character.
                end = after_space ? *after_space : first_end;
                broke = true;
                break;
            }
            if (c == U' ') after_space = pos;
        }
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        // Only the row that reaches the end of the text without a break is marked last.
        out.emplace_back(std::in_place_type<Line>, Line{std::string(line), !broke});
        if (!broke) return;
        start = end;
        // Reached when the text's final character is by itself wider than the width. Its row was
        // marked as broken, so an empty row closes the entry.
        if (start >= text.size()) {
            out.emplace_back(std::in_place_type<Line>, Line{"", true});
            return;
        }
    }
}

}  // namespace

std::vector<Visual> chronicle_visual(const std::vector<JournalLine>& lines,
                                     const std::vector<DiaryEntry>& entries, float width,
                                     float size) {
    std::vector<Visual> out;
    // Adds a gap only after something that is not a gap, so the output never starts with one and
    // never has two in a row.
    const auto gap = [&] {
        if (!out.empty() && !std::holds_alternative<Gap>(out.back()))
            out.emplace_back(std::in_place_type<Gap>);
    };
    for (const JournalLine& line : lines) {
        gap();
        if (const auto* c = std::get_if<Chapter>(&line)) {
            out.emplace_back(std::in_place_type<Chapter>, *c);
        } else if (const auto* d = std::get_if<Day>(&line)) {
            out.emplace_back(std::in_place_type<Day>, *d);
            // The following line's own gap() call finds this one and adds none: a chapter, a day
            // and an entry give chapter, gap, day, gap, text rows.
            out.emplace_back(std::in_place_type<Gap>);
        } else if (const auto* e = std::get_if<Entry>(&line)) {
            // An index beyond the entries adds no text rows.
            if (e->index < entries.size()) wrap_entry(entries[e->index].text, width, size, out);
        }
    }
    return out;
}

// The first dialog with a matching id is used. Without a story or a match there is no dialog. The
// title and text both go through story_text, and the text becomes an entry of lines, where
// event_dialog fills the text field.
std::optional<dialog::Dialog> package_dialog(const rules::game::Game& game, std::string_view id) {
    if (!game.story) return std::nullopt;
    for (const rules::triggers::DialogDef& d : game.story->dialogs) {
        if (d.id != id) continue;
        dialog::Dialog out = dialog::Dialog::make(rules::triggers::story_text(game, d.title));
        out.lines.push_back(rules::triggers::story_text(game, d.text));
        out.chime = true;
        return out;
    }
    return std::nullopt;
}

}  // namespace ui::story
