/*
 * Applies edits to a map file's text by two routes. `apply_to_text` takes the whole text and finds
 * the entry by parsing it. The in-place functions take the caller's span list instead, cut out
 * just the entry's lines, run field edits on that slice through `apply_to_text`, and shift the
 * spans behind it. They rely on the list being sorted by start and measured in exactly the text
 * passed with it. When one of them declines, the caller's list is unchanged, so the whole-text
 * route can still be tried.
 */
#include "studio/splice.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace studio::edit {

namespace {

constexpr std::string_view END_GENERATED = "# --- end generated";

// Just after the first LF at or after `from`, or the text's end.
std::size_t after_lf(std::string_view text, std::size_t from) {
    const std::size_t lf = text.find('\n', from);
    return lf == std::string_view::npos ? text.size() : lf + 1;
}

// Just after the last LF before `at`, or 0.
std::size_t line_start(std::string_view text, std::size_t at) {
    if (at == 0) return 0;
    // The search starts at `at - 1`, so an LF standing exactly at `at` is not counted. In "ab\ncd"
    // an `at` of 4 gives 3.
    const std::size_t lf = text.rfind('\n', at - 1);
    return lf == std::string_view::npos ? 0 : lf + 1;
}

bool has_cr(std::string_view text) {
    return text.find('\r') != std::string_view::npos;
}

// In-place field edits need text that ends in LF and holds no CR. `cr` spares the scan of the
// whole text when the caller knows the answer. The empty test comes first because `back()` needs a
// character.
bool field_text_ok(std::string_view text, std::optional<bool> cr = std::nullopt) {
    return !text.empty() && text.back() == '\n' && !(cr ? *cr : has_cr(text));
}

// The first match wins. `at` is written only on a match, and the returned pointer goes into the
// caller's list, so it is valid only until that list changes.
const Span* find_span(std::span<const Span> spans, const Locator& loc, std::size_t* at = nullptr) {
    for (std::size_t i = 0; i < spans.size(); ++i)
        if (loc.matches(spans[i].locator)) {
            if (at) *at = i;
            return &spans[i];
        }
    return nullptr;
}

// The first span at or after `from`, the list being sorted by start.
std::size_t first_from(std::span<const Span> spans, std::size_t from) {
    return static_cast<std::size_t>(
        std::lower_bound(spans.begin(), spans.end(), from,
                         [](const Span& s, std::size_t v) { return s.start < v; }) -
        spans.begin());
}

// Moves every span that starts at or after `from` (found by bisection).
void move_from(std::vector<Span>& spans, std::size_t from, std::ptrdiff_t delta) {
    if (delta == 0) return;
    for (std::size_t i = first_from(spans, from); i < spans.size(); ++i) {
        Span& s = spans[i];
        // The sum is done in a signed type, since `delta` is negative when text was removed.
        s.start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s.start) + delta);
        s.end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s.end) + delta);
    }
}

bool is_field_edit(const Edit& e) {
    return std::holds_alternative<Move>(e.change) || std::holds_alternative<Set>(e.change) ||
           std::holds_alternative<SetList>(e.change) || std::holds_alternative<Remove>(e.change);
}

const std::string* key_of(const Edit& e) {
    if (const auto* s = std::get_if<Set>(&e.change)) return &s->key;
    if (const auto* s = std::get_if<SetList>(&e.change)) return &s->key;
    if (const auto* r = std::get_if<Remove>(&e.change)) return &r->key;
    return nullptr;
}

std::string not_known(Kind kind, std::string_view key) {
    return "[[" + std::string(table_name(kind)) + "]] has no key `" + std::string(key) + "`";
}

bool is_known(Kind kind, std::string_view key) {
    const auto keys = known_keys(kind);
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Removes the key's whole lines, a value over several lines included.
base::Result<std::string, std::string> remove_key(std::string_view text, const Remove& r) {
    // The parse serves only to find where the key stands; the cut is made in the text itself, so
    // every byte outside the removed lines stays as it was.
    const auto doc = toml::Document::parse(text);
    if (!doc) return base::err(line_error(text, doc.error()));
    const auto table = table_ref(doc->root(), r.locator);
    if (!table) return base::err(table.error());
    const toml::Item* item = (*table)->get(r.key);
    const std::string name = r.locator.name();
    if (!item) return base::err(name + " has no `" + r.key + "`");
    if (!item->is_value() || !item->kv.key_span || !item->kv.value.span)
        return base::err("`" + r.key + "` of " + name + " has no place in the file");
    // Starting at the key's line and ending past the value's LF takes a comment at the end of that
    // line too. Comment lines above the key stay.
    const std::size_t a = line_start(text, item->kv.key_span->start);
    const std::size_t b =
        after_lf(text, std::max(item->kv.key_span->end, item->kv.value.span->end));
    std::string out(text.substr(0, a));
    out += text.substr(b);
    return out;
}

// The entry's slice: from its header to just after the LF that ends the line
// of its last value.
std::size_t slice_end(std::string_view text, const Span& s) {
    return after_lf(text, s.end);
}

// An edit that would add a key to the entry makes the in-place route decline, as does a slice that
// does not parse. `Remove` passes unchecked because `apply_to_text` itself gives an error for a
// missing key.
bool has_key(std::string_view slice, const Locator& loc, const Edit& e) {
    if (std::holds_alternative<Remove>(e.change)) return true;
    const auto doc = toml::Document::parse(slice);
    if (!doc) return false;
    const auto table = table_ref(doc->root(), loc);
    if (!table) return false;
    const std::string* key = key_of(e);
    return (*table)->get(key ? std::string_view(*key) : std::string_view("cell")) != nullptr;
}

}  // namespace

std::pair<std::size_t, std::size_t> removed_lines(std::string_view text, std::size_t start,
                                                  std::size_t end) {
    const std::size_t a = line_start(text, start);
    std::size_t b = after_lf(text, end);
    // Between two blank lines, one goes with the entry, or both would be left in its place. In
    // "A\n\nB\n\nC\n" removing B (3 to 4) gives a = 3 and b = 5, then 6, which leaves "A\n\nC\n".
    // With CRLF there is a CR at `a - 2`, so both stay.
    if (a >= 2 && text[a - 1] == '\n' && text[a - 2] == '\n' && b < text.size() && text[b] == '\n')
        ++b;
    return {a, b};
}

std::string remove_lines(std::string_view text, std::size_t start, std::size_t end) {
    const auto [a, b] = removed_lines(text, start, end);
    std::string out;
    out.reserve(text.size() - (b - a));
    out += text.substr(0, a);
    out += text.substr(b);
    return out;
}

Edit with_locator(const Edit& edit, const Locator& loc) {
    Edit out = edit;
    std::visit(
        [&](auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (!std::is_same_v<T, Add> && !std::is_same_v<T, Delete>) e.locator = loc;
        },
        out.change);
    return out;
}

base::Result<Spliced, std::string> splice_table(std::string_view text, std::span<const Span> spans,
                                                const Locator& loc, std::string_view entry) {
    if (loc.kind == Kind::Hero)
        return base::err(std::string("the hero is not added: every map has one"));
    std::size_t p = text.size();
    std::optional<std::size_t> last_end;
    for (const Span& s : spans)
        if (s.locator.kind == loc.kind) last_end = std::max(last_end.value_or(0), s.end);
    if (last_end) {
        p = after_lf(text, *last_end);
        // Looks at just the one line after the kind's last entry. If it is the marker, possibly
        // indented, `p` steps past it so that the new entry does not land inside the generated
        // block.
        const std::size_t line_end = text.find('\n', p);
        std::string_view line = text.substr(
            p, line_end == std::string_view::npos ? std::string_view::npos : line_end - p);
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string_view::npos && line.substr(first).starts_with(END_GENERATED))
            p = after_lf(text, p);
    }
    const std::string eol = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    std::string out;
    // Up to four line ends can be added below, two before the entry and two after it; at two bytes
    // each that is the 8.
    out.reserve(text.size() + entry.size() + 8);
    out += text.substr(0, p);
    if (!out.empty()) {
        // First ends an unfinished last line, then makes a blank line before the entry: "a = 1"
        // gets two LFs and "a = 1\n" gets one. Empty text gets none.
        if (out.back() != '\n') out += eol;
        if (!out.ends_with(eol + eol)) out += eol;
    }
    const std::size_t start = out.size();
    out += entry;
    if (entry.empty() || entry.back() != '\n') out += eol;
    if (p < text.size() && !text.substr(p).starts_with("\n") && !text.substr(p).starts_with("\r\n"))
        out += eol;
    out += text.substr(p);
    return Spliced{std::move(out), p, start};
}

InPlace<Shift> insert_fast(std::string_view text, std::vector<Span>& spans, const Locator& loc,
                           std::string_view entry) {
    if (loc.kind == Kind::Hero) return std::nullopt;
    const std::string converted = with_eol(text, entry);
    const std::size_t first = converted.find_first_not_of(" \t\r\n");
    // The first thing in the entry must be a table header. Keys ahead of it would fall to
    // whichever table stands above the insertion point. A leading comment declines too.
    if (first == std::string::npos || converted[first] != '[') return std::nullopt;
    auto added = edit::spans(loc.file, converted);
    if (!added || added->empty()) return std::nullopt;
    for (const Span& s : *added)
        if (s.locator.kind != loc.kind) return std::nullopt;
    // New entries go after the last one of their kind, so their indexes carry on from the count.
    // With 3 present and 2 added, they get 3 and 4.
    const auto count = static_cast<std::size_t>(std::count_if(
        spans.begin(), spans.end(), [&](const Span& s) { return s.locator.kind == loc.kind; }));
    auto spliced = splice_table(text, spans, loc, converted);
    if (!spliced) return std::nullopt;
    const auto delta = static_cast<std::ptrdiff_t>(spliced->text.size()) -
                       static_cast<std::ptrdiff_t>(text.size());
    // Done while the list holds only old spans; the new ones are put in with new-text offsets and
    // must not move again.
    move_from(spans, spliced->at, delta);
    for (std::size_t k = 0; k < added->size(); ++k) {
        Span s = (*added)[k];
        s.locator = Locator{loc.file, loc.kind, s.locator.id, count + k};
        s.start += spliced->start;
        s.end += spliced->start;
        const auto at = std::lower_bound(spans.begin(), spans.end(), s.start,
                                         [](const Span& a, std::size_t v) { return a.start < v; });
        spans.insert(at, std::move(s));
    }
    return std::pair{std::move(spliced->text),
                     Shift{Shift::Code::Inserted, loc.kind, count, converted}};
}

InPlace<Shift> edit_in_place(std::string_view text, std::vector<Span>& spans, const Edit& edit,
                             std::optional<bool> cr) {
    if (const auto* add = std::get_if<Add>(&edit.change))
        return insert_fast(text, spans, add->locator, add->text);
    const Locator& loc = edit.locator();
    // `Delete` needs only the spans and no parse, so it works on text with CR as well.
    if (std::holds_alternative<Delete>(edit.change)) {
        if (loc.kind == Kind::Hero) return std::nullopt;
        std::size_t at = 0;
        if (!find_span(spans, loc, &at)) return std::nullopt;
        const Span removed = spans[at];
        std::string out = remove_lines(text, removed.start, removed.end);
        spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(at));
        const auto delta =
            static_cast<std::ptrdiff_t>(out.size()) - static_cast<std::ptrdiff_t>(text.size());
        // The removed entry is already out of the list, so the spans from its end on take the
        // whole shift, a dropped blank line included. Spans before it keep their offsets.
        move_from(spans, removed.end, delta);
        // Closes the gap in the kind's numbering: with index 1 gone, 2 and 3 become 1 and 2. Other
        // kinds keep theirs.
        for (Span& s : spans)
            if (s.locator.kind == removed.locator.kind && s.locator.index > removed.locator.index)
                --s.locator.index;
        return std::pair{
            std::move(out),
            Shift{Shift::Code::Removed, removed.locator.kind, removed.locator.index, {}}};
    }
    if (!field_text_ok(text, cr)) return std::nullopt;
    std::size_t at = 0;
    if (!find_span(spans, loc, &at)) return std::nullopt;
    const Span old = spans[at];
    const std::size_t end = slice_end(text, old);
    const std::string_view slice = text.substr(old.start, end - old.start);
    Locator slice_loc = loc;
    // The slice holds this one entry, so there it has index 0 whatever its index in the file. An
    // id in the locator is kept.
    slice_loc.index = 0;
    if (!has_key(slice, slice_loc, edit)) return std::nullopt;
    // Uses the same code as the whole-text route, so both obey the same key rules. An error here
    // only declines; its text is dropped.
    auto edited = apply_to_text(slice, with_locator(edit, slice_loc));
    if (!edited) return std::nullopt;
    const auto one = spans_of_one(loc.file, *edited);
    if (!one) return std::nullopt;
    std::string out;
    out.reserve(text.size() - (end - old.start) + edited->size());
    out += text.substr(0, old.start);
    out += *edited;
    out += text.substr(end);
    const auto delta =
        static_cast<std::ptrdiff_t>(out.size()) - static_cast<std::ptrdiff_t>(text.size());
    // If a slice of 41 bytes at 100 grows to 45, a span at 141 goes to 145. The edited entry's own
    // span starts before `end`, so it stays and is replaced below.
    move_from(spans, end, delta);
    // The id is read again from the edited text, because a `Set` of `id` may have changed it; kind
    // and index stay.
    spans[at] = Span{Locator{loc.file, old.locator.kind, one->locator.id, old.locator.index},
                     one->start + old.start, one->end + old.start};
    return std::pair{std::move(out),
                     Shift{Shift::Code::Changed, old.locator.kind, old.locator.index, *edited}};
}

// The caller's list is replaced only at the end, so one edit that cannot be done declines the
// whole batch and leaves no trace.
InPlace<std::vector<Shift>> edit_batch_in_place(std::string_view text, std::vector<Span>& spans,
                                                std::span<const Edit> edits) {
    if (!field_text_ok(text)) return std::nullopt;
    // Puts the kind in the low three bits and the index above them: kind 2 with index 5 gives 42.
    // Kinds must stay below 8, or two pairs could share a number.
    const auto pack = [](Kind k, std::size_t index) {
        return (index << 3) | static_cast<std::size_t>(k);
    };
    std::unordered_map<std::size_t, std::size_t> by_index;
    by_index.reserve(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i)
        by_index.emplace(pack(spans[i].locator.kind, spans[i].locator.index), i);
    // Entries with an id, the first of each (kind, id), made on the first
    // edit that names one.
    std::unordered_map<std::string_view, std::size_t> by_id[KINDS.size()];
    bool ids_made = false;
    const auto find_id = [&](Kind kind, const std::string& id) -> std::optional<std::size_t> {
        if (!ids_made) {
            // Runs backwards so that the earliest entry is written last and wins over later ones
            // with the same id, as in `find_span`.
            for (std::size_t i = spans.size(); i-- > 0;)
                if (spans[i].locator.id &&
                    static_cast<std::size_t>(spans[i].locator.kind) < KINDS.size())
                    by_id[static_cast<std::size_t>(spans[i].locator.kind)][*spans[i].locator.id] =
                        i;
            ids_made = true;
        }
        if (static_cast<std::size_t>(kind) >= KINDS.size()) return std::nullopt;
        const auto& map = by_id[static_cast<std::size_t>(kind)];
        const auto it = map.find(id);
        if (it == map.end()) return std::nullopt;
        return it->second;
    };
    // Ordered by list position, which is file order, so the pieces come out ready for the single
    // pass below. Edits to one entry stay in the order given.
    std::map<std::size_t, std::vector<const Edit*>> filed;
    for (const Edit& e : edits) {
        if (!is_field_edit(e)) return std::nullopt;
        // Entries are looked up by the ids they had before the batch, so an edit that changes an
        // id would not be seen by the edits after it.
        if (const std::string* key = key_of(e); key && *key == "id") return std::nullopt;
        const Locator& loc = e.locator();
        std::optional<std::size_t> pos;
        if (loc.id) {
            pos = find_id(loc.kind, *loc.id);
        } else if (const auto it = by_index.find(pack(loc.kind, loc.index)); it != by_index.end()) {
            pos = it->second;
        }
        if (!pos) return std::nullopt;
        filed[*pos].push_back(&e);
    }
    // `start` and `end` are the old slice's place in the old text; `range_start` and `range_end`
    // are the entry's new span, measured inside `text`.
    struct BatchPiece {
        std::string text;
        std::optional<std::string> id;
        std::size_t pos;
        std::size_t start;
        std::size_t end;
        std::size_t range_start;
        std::size_t range_end;
        std::size_t index;
        Kind kind;
    };
    std::vector<BatchPiece> pieces;
    for (const auto& [pos, list] : filed) {
        const Span& s = spans[pos];
        const std::size_t end = slice_end(text, s);
        std::string slice(text.substr(s.start, end - s.start));
        Locator slice_loc = list.front()->locator();
        slice_loc.index = 0;
        for (const Edit* e : list) {
            // Each edit works on the outcome of the one before, so of two `Set`s of one key the
            // later stays.
            auto next = apply_to_text(slice, with_locator(*e, slice_loc));
            if (!next) return std::nullopt;
            slice = std::move(*next);
        }
        const auto one = spans_of_one(s.locator.file, slice);
        if (!one) return std::nullopt;
        // The new slice must end with the line of its last value. Removing the last key from under
        // a comment line, for example, leaves that comment behind the last value, and then the
        // batch declines.
        const std::size_t lf = slice.find('\n', one->end);
        if (lf != std::string::npos && lf + 1 != slice.size()) return std::nullopt;
        pieces.push_back(BatchPiece{std::move(slice), one->locator.id, pos, s.start, end,
                                    one->start, one->end, s.locator.index, s.locator.kind});
    }
    std::string out;
    out.reserve(text.size() + 64);
    std::vector<Span> next;
    next.reserve(spans.size());
    std::vector<Shift> shifts;
    // `offset` is the growth so far and `copied` is how far the old text has been written out. If
    // one piece grows by 3 and the next shrinks by 1, entries after both move by 2.
    std::ptrdiff_t offset = 0;
    std::size_t copied = 0;
    std::size_t k = 0;
    std::optional<std::size_t> last_piece_end;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const Span& s = spans[i];
        if (k < pieces.size() && pieces[k].pos == i) {
            const BatchPiece& piece = pieces[k];
            out += text.substr(copied, piece.start - copied);
            out += piece.text;
            const auto base = static_cast<std::ptrdiff_t>(piece.start) + offset;
            next.push_back(Span{
                Locator{s.locator.file, piece.kind, piece.id, piece.index},
                static_cast<std::size_t>(base + static_cast<std::ptrdiff_t>(piece.range_start)),
                static_cast<std::size_t>(base + static_cast<std::ptrdiff_t>(piece.range_end))});
            shifts.push_back(Shift{Shift::Code::Changed, piece.kind, piece.index, piece.text});
            offset += static_cast<std::ptrdiff_t>(piece.text.size()) -
                      static_cast<std::ptrdiff_t>(piece.end - piece.start);
            copied = piece.end;
            last_piece_end = piece.end;
            ++k;
            continue;
        }
        // An untouched entry that overlaps an edited slice cannot be moved by one offset, as part
        // of its text was replaced.
        if ((last_piece_end && s.start < *last_piece_end) ||
            (k < pieces.size() && pieces[k].start < s.end))
            return std::nullopt;
        Span moved = s;
        moved.start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s.start) + offset);
        moved.end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s.end) + offset);
        next.push_back(std::move(moved));
    }
    out += text.substr(copied);
    spans = std::move(next);
    return std::pair{std::move(out), std::move(shifts)};
}

InPlace<std::vector<Shift>> remove_all_in_place(std::string_view text, std::vector<Span>& spans,
                                                std::span<const Locator> locators) {
    for (const Locator& l : locators)
        if (l.kind == Kind::Hero) return std::nullopt;
    // Works on copies, so a locator that is not found halfway leaves the caller's list as it was.
    std::string work(text);
    std::vector<Span> list = spans;
    std::vector<Shift> shifts;
    for (const Locator& l : locators) {
        std::size_t at = 0;
        // Naming index 0 of a kind twice therefore removes its first two entries.
        if (!find_span(list, l, &at)) return std::nullopt;
        const Span removed = list[at];
        const auto [a, b] = removed_lines(work, removed.start, removed.end);
        work.erase(a, b - a);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
        move_from(list, removed.end, -static_cast<std::ptrdiff_t>(b - a));
        for (Span& s : list)
            if (s.locator.kind == removed.locator.kind && s.locator.index > removed.locator.index)
                --s.locator.index;
        shifts.push_back(
            Shift{Shift::Code::Removed, removed.locator.kind, removed.locator.index, {}});
    }
    spans = std::move(list);
    return std::pair{std::move(work), std::move(shifts)};
}

base::Result<std::string, std::string> apply_to_text(std::string_view text, const Edit& edit) {
    const Locator& loc = edit.locator();
    if (std::holds_alternative<Delete>(edit.change)) {
        if (loc.kind == Kind::Hero)
            return base::err(std::string("the hero cannot be removed: every map has one"));
        auto list = spans(loc.file, text);
        if (!list) return base::err(list.error());
        const Span* s = find_span(*list, loc);
        if (!s) return base::err(loc.name() + " is not in the file");
        return remove_lines(text, s->start, s->end);
    }
    if (const auto* add = std::get_if<Add>(&edit.change)) {
        if (loc.kind == Kind::Hero)
            return base::err(std::string("the hero is not added: every map has one"));
        auto list = spans(loc.file, text);
        if (!list) return base::err(list.error());
        auto spliced = splice_table(text, *list, loc, with_eol(text, add->text));
        if (!spliced) return base::err(spliced.error());
        return std::move(spliced->text);
    }
    auto doc = toml::Document::parse(text);
    if (!doc) return base::err(line_error(text, doc.error()));
    if (const auto* m = std::get_if<Move>(&edit.change)) {
        // Tested before the casts below, where -1 would turn into 4294967295.
        if (m->x < 0 || m->y < 0)
            return base::err("cell [" + std::to_string(m->x) + ", " + std::to_string(m->y) +
                             "] is outside the map");
        auto table = table_mut(doc->root(), loc);
        if (!table) return base::err(table.error());
        put(**table, "cell",
            cell_value(static_cast<std::uint32_t>(m->x), static_cast<std::uint32_t>(m->y)));
        return doc->render();
    }
    // `key_of` cannot give null here: `Add`, `Delete` and `Move` have returned above.
    const std::string& key = *key_of(edit);
    if (!is_known(loc.kind, key)) return base::err(not_known(loc.kind, key));
    if (const auto* r = std::get_if<Remove>(&edit.change)) return remove_key(text, *r);
    auto table = table_mut(doc->root(), loc);
    if (!table) return base::err(table.error());
    if (const auto* s = std::get_if<Set>(&edit.change)) {
        put(**table, key, s->value);
    } else {
        const auto& list = std::get<SetList>(edit.change);
        const toml::Item* current = (*table)->get(key);
        const bool multi = current && current->is_value() && current->kv.value.is_array() &&
                           current->kv.value.text().find('\n') != std::string::npos;
        put(**table, key, array_value(list.values, multi));
    }
    return doc->render();
}

std::optional<std::pair<std::uint32_t, std::string>> parse_error(std::string_view text) {
    const auto doc = toml::Document::parse(text);
    if (doc) return std::nullopt;
    std::uint32_t line = 1;
    if (doc.error().offset) {
        const std::size_t end = std::min(*doc.error().offset, text.size());
        line += static_cast<std::uint32_t>(
            std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    }
    return std::pair{line, doc.error().message};
}

}  // namespace studio::edit
