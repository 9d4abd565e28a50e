/*
 * Answers a search by flattening the scenario into a list of text records and testing the query
 * against them. The query is read first, as a number or as words; Builder then makes the records
 * in a fixed order, which carries through to the hits. Record numbers count from 1 within each
 * kind, and 0 means no number. Pointers and views into the records and the query serve during one
 * call, while the hits own their text.
 */
#include "editor/find.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>

#include "base/utf8.h"
#include "editor/events.h"
#include "editor/palette.h"
#include "runtime/i18n.h"

namespace editor::find {

namespace {

using palette::Names;

void join(std::string& out, std::string_view piece) {
    if (!out.empty()) out += ", ";
    out += piece;
}

// An id of 0 is an empty slot and is skipped; Names::name would turn it into "(none)", which a
// query could then match.
template <class Ids>
std::string names_of(std::span<const palette::Choice> list, const Ids& ids, std::string_view word) {
    std::string out;
    for (const auto id : ids) {
        if (id != 0) join(out, Names::name(list, id, word));
    }
    return out;
}

// An unsigned 32-bit decimal number with an optional leading "+".
std::optional<std::uint32_t> number(std::string_view text) {
    // from_chars takes no "+", so one is removed here; "++5" still fails the digit test.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint32_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // 4294967296 is all digits but does not fit, so it ends here as no number instead of wrapping
    // to 0.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// find() asks this before it reads the first character of the trimmed query, which an empty query
// would not have.
bool has_word(std::string_view query) {
    std::size_t pos = 0;
    while (pos < query.size()) {
        if (!base::unicode::is_white_space(base::unicode::next_lossy(query, pos))) return true;
    }
    return false;
}

// The white-space separated words of the query.
std::vector<std::string_view> words_of(std::string_view query) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < query.size()) {
        std::size_t start = pos;
        if (base::unicode::is_white_space(base::unicode::next_lossy(query, pos))) continue;
        std::size_t end = pos;
        while (end < query.size()) {
            // Looks ahead on a copy, so `end` stays before the white space that closes the word.
            std::size_t next = end;
            if (base::unicode::is_white_space(base::unicode::next_lossy(query, next))) break;
            end = next;
        }
        words.push_back(query.substr(start, end - start));
        pos = end;
    }
    return words;
}

// The text with every run of white space made one space, the ends trimmed.
std::string squeezed(std::string_view text) {
    std::string out;
    bool space = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (base::unicode::is_white_space(base::unicode::next_lossy(text, pos))) {
            // A run is only remembered here and written before the next other character, so
            // leading and trailing runs leave nothing: "  a   b " becomes "a b".
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += text.substr(start, pos - start);
    }
    return out;
}

class Builder {
  public:
    Builder(const Names& names) : names_(names) {}

    std::vector<Record> records(const ka::kam::Scenario& s) {
        std::vector<Record> out;
        out.reserve(3 + s.buildings.size() + s.armies.size() + s.points.size() + s.events.size() +
                    s.objects.size());
        const std::string_view classes[] = {i18n::tr("Knight"), i18n::tr("Archmage"),
                                            i18n::tr("Ranger")};
        for (std::uint8_t k = 0; k < 3; ++k) {
            add(out, validate::place::HeroStart{k}, 0, std::string(classes[k]));
        }
        for (std::size_t i = 0; i < s.buildings.size(); ++i) {
            const ka::kam::Building& b = s.buildings[i];
            // Ids are positions counted from 1: the building at index 2 is number 3.
            const auto id = static_cast<std::uint32_t>(i + 1);
            Record& r =
                add(out, validate::place::Building{static_cast<std::uint16_t>(id)}, id, b.name);
            field(r, i18n::tr("type"), std::string(palette::building_type_label(b.kind)));
            field(r, i18n::tr("owner"), b.owner_name);
            field(r, i18n::tr("garrison"), troop_names(names_, b.gar));
            std::string barracks;
            for (const ka::kam::BarracksSlot& slot : b.barracks) {
                if (slot.kind != 0) join(barracks, Names::name(names_.units, slot.kind, "unit"));
            }
            field(r, i18n::tr("barracks"), std::move(barracks));
            field(r, i18n::tr("goods"),
                  names_of(names_.items, std::span(b.items).first(6), "artefact"));
            field(r, i18n::tr("spells"), names_of(names_.spells, b.spells, "spell"));
            field(r, i18n::tr("description"), b.description);
        }
        for (std::size_t i = 0; i < s.armies.size(); ++i) {
            const ka::kam::Army& a = s.armies[i];
            const auto id = static_cast<std::uint32_t>(i + 1);
            Record& r = add(out, validate::place::Army{static_cast<std::uint8_t>(id)}, id, a.name);
            // The leader's own name and unit name share one field, so a word from either can
            // match. With neither, the text is a single space, which find() passes over as blank.
            std::string leader = a.leader_name + " ";
            if (a.leader != 0) leader += Names::name(names_.units, a.leader, "unit");
            field(r, i18n::tr("leader"), std::move(leader));
            field(r, i18n::tr("troops"), troop_names(names_, a.troops));
            field(r, i18n::tr("items"), names_of(names_.items, a.artefacts, "artefact"));
            field(r, i18n::tr("description"), a.description);
        }
        for (std::size_t i = 0; i < s.points.size(); ++i) {
            const auto id = static_cast<std::uint32_t>(i + 1);
            // A point has no name or fields and is found by its place text or number alone.
            add(out, validate::place::Point{static_cast<std::uint8_t>(id)}, id, {});
        }
        for (std::size_t i = 0; i < s.events.size(); ++i) {
            const ka::kam::Event& e = s.events[i];
            const auto id = static_cast<std::uint32_t>(i + 1);
            Record& r = add(out, validate::place::Event{static_cast<std::uint16_t>(id)}, id,
                            events::split_title(e.title).name);
            field(r, i18n::tr("question"), e.question);
            field(r, i18n::tr("message"), e.message);
        }
        for (std::size_t j = 0; j < s.objects.size(); ++j) {
            const ka::kam::Object& o = s.objects[j];
            // The place holds the index from 0 while the id counts from 1, so "#1" finds the
            // object at index 0.
            add(out, validate::place::Object{j}, static_cast<std::uint32_t>(j + 1), object_name(o));
        }
        return out;
    }

  private:
    static Record& add(std::vector<Record>& out, validate::Place place, std::uint32_t id,
                       std::string name) {
        Record& r = out.emplace_back();
        r.place_text = validate::display(place);
        r.name = std::move(name);
        r.place = place;
        r.id = id;
        return r;
    }

    // The label is kept as a view, so the text behind it must outlive the record.
    static void field(Record& r, std::string_view label, std::string text) {
        r.fields.emplace_back(label, std::move(text));
    }

    // Objects repeat a few pictures many times: each name is made once.
    const std::string& object_name(const ka::kam::Object& o) {
        // Class and picture are packed into one key: class 9, picture 5 gives 9 × 256 + 5 = 2309.
        const unsigned key = unsigned{o.object_class} << 8 | o.picture;
        auto it = objects_.find(key);
        if (it == objects_.end()) {
            it = objects_
                     .emplace(key,
                              i18n::fill(i18n::tr("{class}, picture {sprite}"),
                                         {{"class", palette::object_class_label(o.object_class)},
                                          {"sprite", o.picture}}))
                     .first;
        }
        return it->second;
    }

    const Names& names_;
    std::map<unsigned, std::string> objects_;
};

// The name must stay last: find() works out the highlight from the label's end.
std::string label_of(const Record& r) {
    if (r.name.empty()) return r.place_text;
    return r.place_text + ": " + r.name;
}

}  // namespace

std::string troop_names(const Names& names, std::span<const ka::kam::TroopSlot, 6> slots) {
    std::string out;
    for (const ka::kam::TroopSlot& slot : slots) {
        if (slot.kind != 0) join(out, Names::name(names.units, slot.kind, "unit"));
    }
    return out;
}

std::vector<Hit> find(const ka::kam::Scenario& scenario, const Names& names,
                      std::string_view query) {
    std::vector<Hit> hits;
    if (!has_word(query)) return hits;
    const std::string_view q = base::unicode::trim(query);
    std::optional<std::uint32_t> by_number;
    std::optional<std::uint32_t> given;
    // "# 12" is a number search too. "#abc" is not, and goes on as words.
    if (q.front() == '#') {
        by_number = number(base::unicode::trim(q.substr(1)));
    }
    if (!by_number) given = number(q);

    const std::vector<Record> records = Builder(names).records(scenario);
    if (by_number) {
        for (const Record& r : records) {
            // Without the test for 0, "#0" would list the hero starts. Numbers repeat across
            // kinds, so "#3" can give a building, an army and an event.
            if (r.id == 0 || r.id != *by_number) continue;
            hits.push_back({std::nullopt, label_of(r), std::nullopt, r.place});
            if (hits.size() == MAX_HITS) break;
        }
        return hits;
    }

    // The matching records, those of the given number first; only the kept
    // ones are made into hits.
    std::vector<std::pair<const Record*, search::Match>> first;
    std::vector<std::pair<const Record*, search::Match>> later;
    std::vector<std::string_view> extra;
    std::string id_text;
    for (const Record& r : records) {
        extra.clear();
        for (const auto& [label, text] : r.fields) extra.push_back(text);
        // The number is searchable text as well. `id_text` is declared outside this block, so the
        // view pushed here still holds during the match below.
        if (r.id != 0) {
            id_text = std::to_string(r.id);
            extra.push_back(id_text);
        }
        extra.push_back(r.place_text);
        auto match = search::matches(query, r.name, extra);
        if (!match) continue;
        // A query of "12" moves a matching building 12 ahead of the other matches; object 12 stays
        // in record order.
        const bool numbered = given && r.id != 0 && r.id == *given &&
                              !std::holds_alternative<validate::place::Object>(r.place);
        (numbered ? first : later).emplace_back(&r, *match);
    }
    first.insert(first.end(), later.begin(), later.end());
    // Cut after the merge, so matches of the given number are the last to be lost.
    if (first.size() > MAX_HITS) first.resize(MAX_HITS);

    const std::vector<std::string_view> words = words_of(query);
    hits.reserve(first.size());
    for (const auto& [r, match] : first) {
        Hit& hit = hits.emplace_back();
        hit.label = label_of(*r);
        hit.place = r->place;
        // The range counts bytes of the name, which ends the label. In "Building 3: Castle Gorn"
        // the shift is 23 - 11 = 12, so a match at byte 7 moves to 19.
        if (!r->name.empty() && match.range) {
            const std::size_t shift = hit.label.size() - r->name.size();
            hit.highlight = search::Range{match.range->start + shift, match.range->end + shift};
        }
        for (const auto& [label, text] : r->fields) {
            if (base::unicode::trim(text).empty()) continue;
            // The detail accounts for a hit that the name alone does not: it is the first field
            // holding a query word the name lacks. For "Gorn Sword" on "Castle Gorn" that can be
            // the goods, "Sword of kings"; when the name holds every word there is no detail.
            const bool names_a_word = std::any_of(words.begin(), words.end(), [&](auto w) {
                return search::find(text, w) && !search::find(r->name, w);
            });
            if (!names_a_word) continue;
            hit.detail = std::string(label) + ": " + squeezed(text);
            break;
        }
    }
    return hits;
}

}  // namespace editor::find
