// Map entry edits through the workspace, and the span cache they keep.
#include <algorithm>
#include <map>

#include "studio/workspace.h"

namespace studio {

namespace {

std::string stale_text(const std::string& file, std::uint32_t line, const std::string& message) {
    return "stale: " + file + " line " + std::to_string(line) + ": " + message;
}

// Changes the rows in place when no one else holds them, else a copy.
template <class F>
void change_rows(std::shared_ptr<const std::vector<brush::ObjectRow>>& rows,
                 std::span<const edit::Shift> shifts, F&& f) {
    // Rows describe objects only, so shifts of other kinds leave the shared vector alone and cost
    // no copy.
    const bool objects = std::any_of(shifts.begin(), shifts.end(), [](const edit::Shift& s) {
        return s.kind == edit::Kind::Object;
    });
    if (!rows || !objects) return;
    // A count of one means that no caller still holds the pointer object_rows() handed out.
    // Otherwise the change goes to a copy, and the caller's rows stay as they were when asked for.
    if (rows.use_count() == 1) {
        // Made as a mutable vector by this file; only this cache holds it.
        f(const_cast<std::vector<brush::ObjectRow>&>(*rows));
        return;
    }
    auto copy = std::make_shared<std::vector<brush::ObjectRow>>(*rows);
    f(*copy);
    rows = std::move(copy);
}

// Whether the text after an in-place change holds a carriage return, from
// what was known of the text before.
std::optional<bool> cr_after(std::optional<bool> before, const edit::Shift& shift) {
    const bool in_text = shift.text.find('\r') != std::string::npos;
    switch (shift.code) {
        case edit::Shift::Code::Changed:  // only made in texts without one
            return in_text;
        case edit::Shift::Code::Inserted:
            // An insertion can add a carriage return but not take one away, so a known true stays
            // true and an unknown stays unknown unless the new text has one.
            if (in_text || before == true) return true;
            return before;
        case edit::Shift::Code::Removed:
            // Removing from a text without a carriage return leaves none. If there was one, it may
            // have gone with the entry, so the answer becomes unknown and the next field edit in
            // apply() looks again.
            if (before == false) return false;
            return std::nullopt;
    }
    return std::nullopt;
}

// Whether an in-place change left the text as it was, without comparing
// the whole texts: an entry's rewritten slice (which starts at its span, the
// text before it untouched) is the only part that can differ, and a removed
// or inserted entry always changes the length.
bool same_after(std::string_view before, std::string_view after, std::span<const edit::Span> spans,
                const edit::Shift& shift) {
    if (before.size() != after.size()) return false;
    if (shift.code != edit::Shift::Code::Changed) return before == after;
    // Example: an entry starts at 40 and its rewritten slice is 25 bytes long, so only bytes 40 to
    // 64 of the old text are compared. If the new text does not hold the slice at that place, the
    // loop is left and the whole texts are compared.
    for (const edit::Span& s : spans)
        if (s.locator.kind == shift.kind && s.locator.index == shift.index) {
            if (after.substr(s.start, shift.text.size()) != shift.text) break;
            return before.substr(s.start, shift.text.size()) == shift.text;
        }
    return before == after;
}

}  // namespace

// Brings the cached rows in line with one in-place edit without reading the whole text again. A
// row is found by its index field, not by its position in the vector, because an object whose text
// yields no row leaves a gap.
void shift_rows(std::vector<brush::ObjectRow>& rows, const edit::Shift& shift) {
    if (shift.kind != edit::Kind::Object) return;
    const std::size_t i = shift.index;
    const auto remove_first = [&]() {
        const auto it = std::find_if(rows.begin(), rows.end(),
                                     [&](const brush::ObjectRow& r) { return r.index == i; });
        if (it != rows.end()) rows.erase(it);
    };
    switch (shift.code) {
        case edit::Shift::Code::Removed:
            remove_first();
            // Later objects move down by one to fill the place: removing 2 from rows 0, 1, 2, 3, 4
            // leaves 0, 1 and the former 3 and 4 as 2 and 3. The row itself must go first, or the
            // former 3 would also be found as 2.
            for (auto& r : rows)
                if (r.index > i) --r.index;
            break;
        case edit::Shift::Code::Inserted:
            for (auto r : brush::object_rows(shift.text)) {
                // Rows read from the inserted text alone count from its own start, so the shift's
                // index is added: row 0 of a text inserted at 5 becomes 5. They go to the back,
                // which keeps the rows ascending as long as the insertion comes after the present
                // objects.
                r.index += i;
                rows.push_back(std::move(r));
            }
            break;
        case edit::Shift::Code::Changed: {
            // The old row goes even when the new text yields none, so an object that no longer
            // reads as a row does not leave its former one behind.
            remove_first();
            auto fresh = brush::object_rows(shift.text);
            if (fresh.empty()) break;
            brush::ObjectRow row = std::move(fresh.front());
            row.index = i;
            // The binary search relies on rows ascending by index, and inserting at the place it
            // finds keeps them so.
            const auto at = std::lower_bound(
                rows.begin(), rows.end(), i,
                [](const brush::ObjectRow& r, std::size_t v) { return r.index < v; });
            rows.insert(at, std::move(row));
            break;
        }
    }
}

// Does for a whole batch what shift_rows() does for one changed object, but in a single pass over
// the rows instead of an erase and an insert for each shift. Insertions and removals are passed
// over, so the indexes of other rows do not move here.
void shift_rows_changed(std::vector<brush::ObjectRow>& rows, std::span<const edit::Shift> shifts) {
    std::map<std::size_t, std::optional<brush::ObjectRow>> changed;
    for (const edit::Shift& s : shifts) {
        if (s.code != edit::Shift::Code::Changed || s.kind != edit::Kind::Object) continue;
        auto fresh = brush::object_rows(s.text);
        std::optional<brush::ObjectRow> row;
        if (!fresh.empty()) {
            row = std::move(fresh.front());
            row->index = s.index;
        }
        // A later change to the same object replaces the earlier one. An empty optional is kept on
        // purpose: it says that the object's old row must be dropped.
        changed[s.index] = std::move(row);
    }
    if (changed.empty()) return;
    std::vector<brush::ObjectRow> next;
    next.reserve(rows.size());
    for (auto& r : rows) {
        const auto it = changed.find(r.index);
        if (it == changed.end()) {
            next.push_back(std::move(r));
            continue;
        }
        if (it->second) next.push_back(std::move(*it->second));
        changed.erase(it);
    }
    // What is left in the map had no row before. With rows 0, 2, 5 and changes to 2 and 4, the
    // pass gives 0, 2, 5, then 4 is appended here and the sort puts it before 5.
    for (auto& [index, row] : changed)
        if (row) next.push_back(std::move(*row));
    std::stable_sort(
        next.begin(), next.end(),
        [](const brush::ObjectRow& a, const brush::ObjectRow& b) { return a.index < b.index; });
    rows = std::move(next);
}

// Finds or builds the cache entry for a file's present text, taken from the open document or else
// read from disk. An entry counts only while its text matches, so edits made elsewhere need not
// clear the cache. The pointer leads into span_cache, and apply_all() erases entries there: do not
// hold it across an edit.
Result<SpanCache*> Workspace::fill(const std::string& file) const {
    const Doc* open = nullptr;
    for (const Doc& d : docs)
        if (d.path == file) open = &d;
    std::string read;
    if (!open) {
        auto text = read_text(file);
        if (!text) return base::err(text.error());
        read = std::move(*text);
    }
    const std::string& text = open ? open->text.str() : read;
    const auto it = span_cache.find(file);
    // For an open document the cheap test comes first, and the whole texts are compared only if it
    // fails. A file that is not open is read and compared on each call.
    if (it != span_cache.end() &&
        ((open && open->text.is(it->second.text)) || it->second.text == text))
        return &it->second;
    auto list = edit::spans(file, text);
    if (!list) return base::err(list.error());
    SpanCache& entry = span_cache[file];
    // The entry is replaced as a whole, so rows and carriage return knowledge of the former text
    // go with it. The spans were made before this line, which is why the text they were read from
    // can be moved now.
    entry = SpanCache{open ? open->text.snapshot() : SharedText(std::move(read)), std::move(*list),
                      nullptr, std::nullopt};
    return &entry;
}

Result<std::vector<edit::Span>> Workspace::spans(const std::string& file) const {
    auto entry = fill(file);
    if (!entry) return base::err(entry.error());
    return (*entry)->spans;
}

Result<std::shared_ptr<const std::vector<brush::ObjectRow>>> Workspace::object_rows(
    const std::string& file) const {
    auto entry = fill(file);
    if (!entry) return base::err(entry.error());
    SpanCache& e = **entry;
    // Rows are built on first demand and then kept in step by change_rows(). While a caller holds
    // the returned pointer, the next object edit makes a copy.
    if (!e.rows)
        e.rows = std::make_shared<std::vector<brush::ObjectRow>>(brush::object_rows(e.text));
    return e.rows;
}

std::optional<edit::Locator> Workspace::locator_at(const std::string& file, std::size_t at) const {
    auto entry = fill(file);
    if (!entry) return std::nullopt;
    // The end is exclusive: a span from 10 to 20 holds 10 and 19 but not 20. A file that cannot be
    // read or parsed gives the same empty answer as a place between entries.
    for (const edit::Span& s : (*entry)->spans)
        if (s.start <= at && at < s.end) return s.locator;
    return std::nullopt;
}

// Tries the edit in place on the cached spans first, and rewrites through the whole text only when
// that is declined. Each error return comes before the document is assigned, so a refused edit
// leaves its text alone.
Result<> Workspace::apply(const edit::Edit& edit) {
    end_text_edit();
    const std::string& file = edit.locator().file;
    const auto index = open_doc(file);
    if (!index) return base::err(index.error());
    DocText& doc = docs[*index].text;
    const std::string& old = doc.str();
    // The old and the new text are each held once, by the cache entry, the
    // undo step and the document together: a document still holding the
    // entry's text is known unchanged without reading it.
    SpanCache* entry = nullptr;
    if (const auto it = span_cache.find(file);
        it != span_cache.end() && (doc.is(it->second.text) || it->second.text == old)) {
        entry = &it->second;
    } else if (auto list = edit::spans(file, old)) {
        entry = &span_cache[file];
        *entry = SpanCache{doc.snapshot(), std::move(*list), nullptr, std::nullopt};
    }
    if (entry) {
        // A building or an army is named by its id: a second one with it
        // would take over the first's edits and picks.
        if (auto taken = edit::taken_id(edit, entry->spans)) return base::err(std::move(*taken));
        // Field edits decline texts with carriage returns: looked for once
        // per text.
        const bool field = !std::holds_alternative<edit::Add>(edit.change) &&
                           !std::holds_alternative<edit::Delete>(edit.change);
        if (field && !entry->has_cr)
            entry->has_cr = std::string_view(entry->text).find('\r') != std::string_view::npos;
        if (auto done = edit::edit_in_place(old, entry->spans, edit, entry->has_cr)) {
            const edit::Shift& shift = done->second;
            // Must be asked while the document still has its old text, since the assignment
            // further down replaces it.
            const bool noop = same_after(old, done->first, entry->spans, shift);
            change_rows(entry->rows, {&shift, 1}, [&](auto& rows) { shift_rows(rows, shift); });
            SharedText before = std::move(entry->text);
            entry->text = SharedText(std::move(done->first));
            entry->has_cr = cr_after(entry->has_cr, shift);
            doc = entry->text;
            record(history::Step::text(edit.label(), file, std::move(before), entry->text), noop);
            return {};
        }
    }
    // Reached when the text has no spans or the in-place edit was declined. The cache is not
    // brought up to date on this path: its text no longer matches the document, so the next lookup
    // builds a new entry.
    if (const auto broken = edit::parse_error(old))
        return base::err(stale_text(file, broken->first, broken->second));
    auto whole = edit::apply_to_text(old, edit);
    if (!whole) return base::err(whole.error());
    SharedText before = doc.snapshot();
    SharedText next(std::move(*whole));
    doc = next;
    record(history::Step::text(edit.label(), file, std::move(before), std::move(next)));
    return {};
}

Result<> Workspace::apply_all(const std::string& label, std::span<const edit::Edit> edits) {
    if (edits.empty()) return {};
    const std::string& file = edits.front().locator().file;
    const bool one_file = std::all_of(
        edits.begin(), edits.end(), [&](const edit::Edit& e) { return e.locator().file == file; });
    // Over several files each edit goes through apply() and gets its own step and label. The first
    // failure ends the run, with the edits before it still applied.
    if (!one_file) {
        for (const edit::Edit& e : edits)
            if (auto r = apply(e); !r) return r;
        return {};
    }
    end_text_edit();
    const auto index = open_doc(file);
    if (!index) return base::err(index.error());
    const std::string& old = docs[*index].text.str();
    SpanCache entry;
    bool kept = false;
    if (auto it = span_cache.find(file); it != span_cache.end()) {
        if (docs[*index].text.is(it->second.text) || it->second.text == old) {
            // The entry is moved out and erased while it is worked on. An error return below
            // therefore leaves no half-shifted spans in the cache, and the document has not been
            // touched yet.
            entry = std::move(it->second);
            kept = true;
        }
        span_cache.erase(it);
    }
    if (!kept) {
        auto list = edit::spans(file, old);
        if (!list) {
            const auto broken = edit::parse_error(old);
            return base::err(broken ? stale_text(file, broken->first, broken->second)
                                    : stale_text(file, 1, "does not parse"));
        }
        entry = SpanCache{docs[*index].text.snapshot(), std::move(*list), nullptr, std::nullopt};
    }
    std::string working;
    const auto deletes = edit::deletes_of(edits);
    bool done = false;
    // Equal sizes mean that the batch holds nothing but deletes, which have their own batch
    // routine. Other batches go to edit_batch_in_place(), and if either declines, the edits run
    // one by one.
    if (deletes.size() == edits.size()) {
        if (auto r = edit::remove_all_in_place(old, entry.spans, deletes)) {
            change_rows(entry.rows, r->second, [&](auto& rows) {
                for (const auto& s : r->second) shift_rows(rows, s);
            });
            working = std::move(r->first);
            done = true;
        }
    } else if (auto r = edit::edit_batch_in_place(old, entry.spans, edits)) {
        change_rows(entry.rows, r->second,
                    [&](auto& rows) { shift_rows_changed(rows, r->second); });
        working = std::move(r->first);
        done = true;
    }
    if (!done) {
        // Each edit sees the result of the ones before it, so spans and rows must follow working
        // after each round.
        working = old;
        for (const edit::Edit& e : edits) {
            if (auto r = edit::edit_in_place(working, entry.spans, e)) {
                change_rows(entry.rows, {&r->second, 1},
                            [&](auto& rows) { shift_rows(rows, r->second); });
                working = std::move(r->first);
                continue;
            }
            auto whole = edit::apply_to_text(working, e);
            if (!whole) return base::err(whole.error());
            working = std::move(*whole);
            auto list = edit::spans(file, working);
            if (!list) return base::err(list.error());
            entry.spans = std::move(*list);
            // Spans were read anew from the whole text, and no shift tells how the rows moved, so
            // they are dropped and built again on demand.
            entry.rows.reset();
        }
    }
    // Until here the entry's text is the old text; the new one is held once
    // by the entry and the step.
    if (working != old) {
        SharedText before = std::move(entry.text);
        entry.text = SharedText(std::move(working));
        // The shifts of the batch are not followed for carriage returns, so the next field edit
        // has to look again.
        entry.has_cr.reset();
        docs[*index].text = entry.text;
        record(history::Step::text(label, file, std::move(before), entry.text));
    }
    span_cache[file] = std::move(entry);
    return {};
}

}  // namespace studio
