/*
 * Ties a pick on the map to the forms the map takes: the parsed file, the spans of its text and
 * the compiled scenario. Picks name buildings and armies by id, points and objects by their index
 * in the file, and the free functions turn them into locators, cells and rectangles or find them
 * from a cell or a diagnostic. `MapView` keeps the compiled view: `show` names the map, `install`
 * stores a compile result for it, and the patches then change that view in place and raise its
 * revision. The `objects` part keeps the compiled object list and its order in step.
 */
#include "studio/map.h"

#include <algorithm>

#include "pack/load/package.h"
#include "studio/workspace.h"

namespace studio::map {

std::optional<std::string_view> map_of_file(std::string_view path) {
    if (path.size() < 5 || !path.starts_with("maps/")) return std::nullopt;
    const std::string_view rest = path.substr(5);
    const std::size_t slash = rest.find('/');
    // Both the id and something after it must be present: "maps/isle/map.toml" gives "isle", while
    // "maps/isle", "maps//x" and "maps/isle/" give none.
    if (slash == std::string_view::npos || slash == 0 || slash + 1 >= rest.size())
        return std::nullopt;
    return rest.substr(0, slash);
}

std::vector<std::string> map_ids(const pack::load::Package& package) {
    std::vector<std::string> ids;
    for (const auto& [id, entry] : package.maps) ids.push_back(id);
    // Sorting makes the fallback in `choose_map`, the first id, independent of the container's
    // order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<std::string> choose_map(const pack::load::Package& package, std::string_view path) {
    if (const auto id = map_of_file(path); id && package.maps.count(std::string(*id)))
        return std::string(*id);
    const auto ids = map_ids(package);
    if (ids.empty()) return std::nullopt;
    return ids.front();
}

// Only a point needs `map`: its id is read from the entry, so its index must be in range first.
// The other picks become locators without a lookup, so a result does not prove that the entry
// exists.
std::optional<edit::Locator> locator_of(const std::string& file, const pack::map::MapFile& map,
                                        const Selection& pick) {
    edit::Locator loc;
    loc.file = file;
    if (std::holds_alternative<Hero>(pick)) {
        loc.kind = edit::Kind::Hero;
    } else if (const auto* b = std::get_if<Building>(&pick)) {
        loc.kind = edit::Kind::Building;
        loc.id = b->id;
    } else if (const auto* a = std::get_if<Army>(&pick)) {
        loc.kind = edit::Kind::Army;
        loc.id = a->id;
    } else if (const auto* p = std::get_if<Point>(&pick)) {
        if (p->index >= map.point.size()) return std::nullopt;
        loc.kind = edit::Kind::Point;
        loc.index = p->index;
        loc.id = map.point[p->index].value.id;
    } else {
        loc.kind = edit::Kind::Object;
        loc.index = std::get<Object>(pick).index;
    }
    return loc;
}

// Compares the pick with the spans of the file's text in the workspace before making a locator,
// because `map` may have been parsed from a different text. A hero has no id or index to compare
// and goes straight to `locator_of`.
std::optional<edit::Locator> locator_now(const Workspace& ws, const std::string& file,
                                         const pack::map::MapFile& map, const Selection& pick) {
    if (std::holds_alternative<Building>(pick) || std::holds_alternative<Army>(pick)) {
        const auto spans = ws.spans(file);
        if (!spans || !in_spans(*spans, pick)) return std::nullopt;
    }
    const bool point = std::holds_alternative<Point>(pick);
    if (point || std::holds_alternative<Object>(pick)) {
        const auto spans = ws.spans(file);
        if (!spans) return std::nullopt;
        const edit::Kind kind = point ? edit::Kind::Point : edit::Kind::Object;
        const auto n = static_cast<std::size_t>(
            std::count_if(spans->begin(), spans->end(),
                          [&](const edit::Span& s) { return s.locator.kind == kind; }));
        // An index carries no identity, so it is used only while the text has as many entries of
        // that kind as `map`. With 5 points in `map` and 4 in the text, index 2 could name a
        // different entry, and none is returned.
        if (n != (point ? map.point.size() : map.object.size())) return std::nullopt;
    }
    return locator_of(file, map, pick);
}

bool in_spans(const std::vector<edit::Span>& spans, const Selection& pick) {
    const auto of_kind = [&](edit::Kind kind) {
        return static_cast<std::size_t>(
            std::count_if(spans.begin(), spans.end(),
                          [&](const edit::Span& s) { return s.locator.kind == kind; }));
    };
    // An id is enough on its own here; the position of the entry in the file does not matter.
    const auto with_id = [&](edit::Kind kind, const std::string& id) {
        return std::any_of(spans.begin(), spans.end(), [&](const edit::Span& s) {
            return s.locator.kind == kind && s.locator.id == id;
        });
    };
    if (const auto* b = std::get_if<Building>(&pick)) return with_id(edit::Kind::Building, b->id);
    if (const auto* a = std::get_if<Army>(&pick)) return with_id(edit::Kind::Army, a->id);
    if (const auto* p = std::get_if<Point>(&pick)) return p->index < of_kind(edit::Kind::Point);
    if (const auto* o = std::get_if<Object>(&pick)) return o->index < of_kind(edit::Kind::Object);
    // Only the hero is left, and it counts as present whatever the spans hold.
    return true;
}

// The reverse of `locator_of`. A building or army locator without an id gives none, as its pick
// has nothing else to go by; for a point the index alone is kept and the id dropped.
std::optional<Selection> selection_of(const edit::Locator& loc) {
    switch (loc.kind) {
        case edit::Kind::Hero:
            return Selection(Hero{});
        case edit::Kind::Building:
            if (!loc.id) return std::nullopt;
            return Selection(Building{*loc.id});
        case edit::Kind::Army:
            if (!loc.id) return std::nullopt;
            return Selection(Army{*loc.id});
        case edit::Kind::Point:
            return Selection(Point{loc.index});
        case edit::Kind::Object:
            return Selection(Object{loc.index});
    }
    return std::nullopt;
}

// Reads the parsed file, not the compiled scenario. Should an id occur twice, the first entry
// answers; an unknown id or an index past the end gives none.
std::optional<pack::map::Cell> cell_of(const pack::map::MapFile& map, const Selection& pick) {
    if (std::holds_alternative<Hero>(pick)) return map.hero.cell;
    if (const auto* b = std::get_if<Building>(&pick)) {
        for (const auto& e : map.building)
            if (e.value.id == b->id) return e.value.cell;
        return std::nullopt;
    }
    if (const auto* a = std::get_if<Army>(&pick)) {
        for (const auto& e : map.army)
            if (e.value.id == a->id) return e.value.cell;
        return std::nullopt;
    }
    if (const auto* p = std::get_if<Point>(&pick)) {
        if (p->index >= map.point.size()) return std::nullopt;
        return map.point[p->index].value.cell;
    }
    // Object is the one alternative left, so `std::get` cannot throw.
    const std::size_t i = std::get<Object>(pick).index;
    if (i >= map.object.size()) return std::nullopt;
    return map.object[i].value.cell;
}

std::optional<std::pair<float, float>> centre_of(const pack::map::MapFile& map,
                                                 const Selection& pick) {
    const auto cell = cell_of(map, pick);
    if (!cell) return std::nullopt;
    // Half a cell is added on both axes: cell (3, 4) has its centre at (3.5, 4.5).
    return std::pair{static_cast<float>(cell->x) + 0.5f, static_cast<float>(cell->y) + 0.5f};
}

// Gives one rectangle per row, in rising y. The given cell is the right end of the last row, and a
// footprint wider than it is high gets one extra row. For x = 10, y = 8, w = 3, h = 2 there are
// three rows, y = 6 to 8, each spanning x = 8 to 10.
std::vector<geometry::CellRect> footprint_rects(std::int32_t x, std::int32_t y, std::int32_t w,
                                                std::int32_t h) {
    // Sizes below 1 count as 1. The 64-bit types keep the subtractions below from overflowing near
    // INT32_MIN, and `clamp` brings the results back into range.
    const std::int64_t width = std::max(w, 1), height = std::max(h, 1);
    const std::int64_t rows = height < width ? height + 1 : height;
    std::vector<geometry::CellRect> out;
    if (width < 1 || rows < 1) return out;
    const auto clamp = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    for (std::int64_t r = y - rows + 1; r <= y; ++r)
        out.push_back({clamp(x - width + 1), clamp(r), x, clamp(r)});
    return out;
}

std::vector<std::pair<std::int32_t, std::int32_t>> footprint_cells_of(
    const ka::kam::Scenario& scenario) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    // Each rectangle is one row high, so `row.top` is the y of all its cells. A cell shared by two
    // footprints is listed once for each building.
    for (const ka::kam::Building& b : scenario.buildings)
        for (const geometry::CellRect& row : footprint_rects(b.x, b.y, b.size_x, b.size_y))
            for (std::int32_t x = row.left; x <= row.right; ++x) out.emplace_back(x, row.top);
    return out;
}

namespace {

// The first id, in key order, whose number is `number`.
template <class Names, class N>
std::optional<std::string> id_numbered(const Names& names, N number) {
    for (const auto& [id, n] : names)
        if (static_cast<std::size_t>(n) == number) return id;
    return std::nullopt;
}

// Whether the building's footprint (the rule of `footprint_rects`) holds
// the cell.
bool covers(const ka::kam::Building& b, std::int32_t x, std::int32_t y) {
    const std::int32_t w = std::max<std::int32_t>(b.size_x, 1);
    const std::int32_t h = std::max<std::int32_t>(b.size_y, 1);
    const std::int32_t rows = h < w ? h + 1 : h;
    // Must agree with `footprint_rects`, or clicks and outlines drift apart. A 3 x 2 building at
    // (10, 8) has rows = 3, so this accepts 7 < x <= 10 and 5 < y <= 8, the same nine cells.
    return b.x - w < x && x <= b.x && b.y - rows < y && y <= b.y;
}

// Takes 64-bit input so that an unsigned coordinate above INT32_MAX is clamped to the end of the
// range instead of wrapping to a negative one.
geometry::CellRect one_cell(std::int64_t x, std::int64_t y) {
    const auto c = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return {c(x), c(y), c(x), c(y)};
}

}  // namespace

// Armies are tried before buildings and buildings before the hero, so an army standing on a
// footprint is the one picked. Points and objects are not looked for. A record that matches but
// has no name ends the search with none instead of falling through to what lies beneath it.
std::optional<Selection> hit(const build::Compiled& compiled, const pack::map::MapFile& map,
                             std::int32_t x, std::int32_t y) {
    const ka::kam::Scenario& s = compiled.scenario;
    for (std::size_t i = 0; i < s.armies.size(); ++i) {
        if (s.armies[i].x != x || s.armies[i].y != y) continue;
        // The names number records from 1, so list index 0 is looked up as 1; `outline_of` takes
        // the 1 off again.
        auto id = id_numbered(compiled.names.armies, i + 1);
        if (!id) return std::nullopt;
        return Selection(Army{std::move(*id)});
    }
    for (std::size_t i = 0; i < s.buildings.size(); ++i) {
        if (!covers(s.buildings[i], x, y)) continue;
        auto id = id_numbered(compiled.names.buildings, i + 1);
        if (!id) return std::nullopt;
        return Selection(Building{std::move(*id)});
    }
    // The sign tests must precede the casts: -1 would turn into 4294967295 and could equal a
    // stored coordinate.
    if (x >= 0 && y >= 0 &&
        map.hero.cell ==
            pack::map::Cell{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)})
        return Selection(Hero{});
    return std::nullopt;
}

// Buildings and armies are outlined where the compiled scenario has them; the other picks take
// their cell from the parsed file.
std::vector<geometry::CellRect> outline_of(const build::Compiled& compiled,
                                           const pack::map::MapFile& map, const Selection& pick) {
    const ka::kam::Scenario& s = compiled.scenario;
    if (const auto* b = std::get_if<Building>(&pick)) {
        const auto n = compiled.names.buildings.find(b->id);
        // A number of 0 would wrap when 1 is taken off, and one past the list would read outside
        // it, so both give no outline.
        if (n == compiled.names.buildings.end() || n->second == 0 ||
            std::size_t{n->second} > s.buildings.size())
            return {};
        const ka::kam::Building& at = s.buildings[n->second - 1u];
        return footprint_rects(at.x, at.y, at.size_x, at.size_y);
    }
    if (const auto* a = std::get_if<Army>(&pick)) {
        const auto n = compiled.names.armies.find(a->id);
        if (n == compiled.names.armies.end() || n->second == 0 ||
            std::size_t{n->second} > s.armies.size())
            return {};
        const ka::kam::Army& at = s.armies[n->second - 1u];
        return {one_cell(at.x, at.y)};
    }
    const auto cell = cell_of(map, pick);
    if (!cell) return {};
    return {one_cell(cell->x, cell->y)};
}

namespace {

// The backquoted name right after the first `marker`; to the end of the
// message when the closing backquote is missing; none when empty.
std::optional<std::string> quoted_after(std::string_view message, std::string_view marker) {
    const std::size_t at = message.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t q = at + marker.size();
    // The backquote must follow the marker at once. Only the first occurrence of the marker is
    // looked at; a later one is not tried.
    if (q >= message.size() || message[q] != '`') return std::nullopt;
    const std::size_t end = message.find('`', q + 1);
    const std::string_view name =
        message.substr(q + 1, end == std::string_view::npos ? std::string_view::npos : end - q - 1);
    if (name.empty()) return std::nullopt;
    return std::string(name);
}

// The 1-based line of byte `at` over the line starts.
std::uint32_t line_of(const std::vector<std::size_t>& starts, std::size_t at) {
    return static_cast<std::uint32_t>(std::upper_bound(starts.begin(), starts.end(), at) -
                                      starts.begin());
}

// Joins two sources: entries whose lines include the diagnostic's line, then names quoted in its
// message. Duplicates are not removed, so one entry can appear twice.
std::vector<Selection> targets_in(const pack::diag::Diagnostic& d, const std::string& file,
                                  const std::vector<std::size_t>& starts,
                                  std::span<const edit::Span> spans) {
    std::vector<Selection> out;
    if (d.file == file && d.line) {
        for (const edit::Span& s : spans) {
            const std::uint32_t first = line_of(starts, s.start);
            const std::uint32_t last =
                line_of(starts, std::max(s.end == 0 ? 0 : s.end - 1, s.start));
            if (first > *d.line || *d.line > last) continue;
            // The pick by the rule of `selection_of`, made in place.
            switch (s.locator.kind) {
                case edit::Kind::Hero:
                    out.emplace_back(Hero{});
                    break;
                case edit::Kind::Building:
                    if (s.locator.id) out.emplace_back(Building{*s.locator.id});
                    break;
                case edit::Kind::Army:
                    if (s.locator.id) out.emplace_back(Army{*s.locator.id});
                    break;
                case edit::Kind::Point:
                    out.emplace_back(Point{s.locator.index});
                    break;
                case edit::Kind::Object:
                    out.emplace_back(Object{s.locator.index});
                    break;
            }
        }
    }
    // Runs for a diagnostic of any file, with or without a line, so an overlap can lead to the
    // entry on the line and to the building it names.
    if (auto name = quoted_after(d.message, "overlaps building "))
        out.push_back(Building{std::move(*name)});
    // Without a line, the name in the message is the only link to an entry. The army is tried only
    // when no building name is found.
    if (d.file == file && !d.line) {
        if (auto b = quoted_after(d.message, "building "))
            out.push_back(Building{std::move(*b)});
        else if (auto a = quoted_after(d.message, "army "))
            out.push_back(Army{std::move(*a)});
    }
    return out;
}

std::vector<std::size_t> line_starts(std::string_view text) {
    // The leading 0 gives even an empty text one line. A final newline adds a start equal to the
    // text's size: "ab\n" gives {0, 3}.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(i + 1);
    return starts;
}

}  // namespace

std::vector<Selection> targets(const pack::diag::Diagnostic& d, const std::string& file,
                               std::string_view text, std::span<const edit::Span> spans) {
    return targets_in(d, file, line_starts(text), spans);
}

std::vector<Mark> marks(const std::string& file, std::string_view text,
                        std::span<const edit::Span> spans,
                        std::span<const pack::diag::Diagnostic> diagnostics) {
    // Found once and shared by all diagnostics, as it scans the whole text. A diagnostic with two
    // targets yields two marks, one without targets yields none.
    const auto starts = line_starts(text);
    std::vector<Mark> out;
    for (const pack::diag::Diagnostic& d : diagnostics)
        for (Selection& t : targets_in(d, file, starts, spans))
            out.push_back(
                Mark{std::move(t), d.message, d.severity == pack::diag::Severity::Warning});
    return out;
}

bool MapView::show(const std::string& map) {
    if (shown_ == map) return false;
    // The stored view is left alone. `current` hides it while its map differs from the shown one,
    // and going back to that map before another `install` makes it current again.
    shown_ = map;
    return true;
}

const View* MapView::current() const {
    if (!shown_ || !view_ || view_->map != *shown_) return nullptr;
    return &*view_;
}

bool MapView::patch_terrain(std::span<const TerrainCell> cells) {
    if (current() == nullptr) return false;
    ka::kam::Scenario& s = view_->compiled.scenario;
    const std::uint64_t w = s.header.width;
    const std::uint64_t h = s.header.height;
    bool any = false;
    for (const TerrainCell& c : cells) {
        // A cell outside the map is skipped without failing the rest of the patch. The negative
        // tests come first because the casts would turn such values into huge ones.
        if (c.x < 0 || c.y < 0 || std::uint64_t(c.x) >= w || std::uint64_t(c.y) >= h) continue;
        // Codes lie row by row: on a map 64 wide, cell (3, 2) is at 2 * 64 + 3 = 131. The header's
        // size and the vector's length are separate values, hence the second test below.
        const std::uint64_t at = std::uint64_t(c.y) * w + std::uint64_t(c.x);
        if (at >= s.terrain.size()) continue;
        s.terrain[at] = c.code;
        any = true;
    }
    if (!any) return false;
    // Only the first number rises here, while `install` and `patch_objects` raise both, so an
    // unchanged second number means that at most terrain was patched.
    ++counters_.first;
    view_->revision.first = counters_.first;
    return true;
}

std::vector<pack::diag::Diagnostic> MapView::install(const std::string& map,
                                                     build::CompileResult result) {
    // A result for a map that is not the shown one is dropped, its problems included. An empty
    // return therefore means installed or dropped.
    if (!shown_ || *shown_ != map) return {};
    // On failure the earlier view and its revision stay as they were.
    if (auto* problems = std::get_if<std::vector<pack::diag::Diagnostic>>(&result))
        return std::move(*problems);
    ++counters_.first;
    ++counters_.second;
    view_ = View{map, std::move(std::get<build::Compiled>(result)), counters_};
    return {};
}

bool MapView::patch_objects(std::string_view before, std::string_view after,
                            std::span<const edit::Edit> edits) {
    // The edits count entries in the text the object order belongs to, so any other `before` is
    // refused and the view stays unchanged.
    if (!current() || view_->compiled.object_order.text != before) return false;
    const std::string file = "maps/" + view_->map + "/map.toml";
    for (const edit::Edit& e : edits)
        if (e.locator().file != file) return false;
    if (!objects::apply(view_->compiled.scenario.objects, view_->compiled.object_order, file,
                        edits))
        return false;
    // Has to move on with the list: the next patch compares its `before` with this text and would
    // be refused if the old one stayed.
    view_->compiled.object_order.text = std::string(after);
    ++counters_.first;
    ++counters_.second;
    view_->revision = counters_;
    return true;
}

}  // namespace studio::map

namespace studio::objects {

namespace {

// (y, x): the order of a sorted list.
std::pair<std::uint16_t, std::uint16_t> key(const ka::kam::Object& o) {
    return {o.y, o.x};
}

// Makes room in the order for a record put at `at`.
void shift_up(std::vector<std::uint32_t>& order, std::uint32_t at) {
    for (std::uint32_t& p : order)
        if (p >= at) ++p;
}

// Closes the gap a record taken from `at` left.
void shift_down(std::vector<std::uint32_t>& order, std::uint32_t at) {
    for (std::uint32_t& p : order)
        if (p > at) --p;
}

// `order[k]` is the position in `list` of the file's k-th object, and each branch must keep that
// true after changing `list`. It may return false with part of an edit done, so the caller hands
// it copies.
bool apply_one(std::vector<ka::kam::Object>& list, std::vector<std::uint32_t>& order, bool sorted,
               std::string_view file, const edit::Edit& e) {
    if (e.locator().kind != edit::Kind::Object) return false;
    if (const auto* d = std::get_if<edit::Delete>(&e.change)) {
        const std::size_t k = d->locator.index;
        if (k >= order.size() || order[k] >= list.size()) return false;
        // Read before the entry is erased, as the shift still needs it. With order {1, 0, 2},
        // deleting entry 0 takes record 1 out of the list, leaves {0, 2} and closes the gap to {0,
        // 1}.
        const std::uint32_t at = order[k];
        list.erase(list.begin() + at);
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(k));
        shift_down(order, at);
        return true;
    }
    if (const auto* a = std::get_if<edit::Add>(&e.change)) {
        auto records = pack::compile::objects_of_fragment(file, a->text);
        if (!records) return false;
        for (const ka::kam::Object& r : *records) {
            std::size_t at = list.size();
            if (sorted && !list.empty()) {
                // After the last record not greater; before all when none.
                at = 0;
                // Scanning from the back puts a new record after those with the same (y, x), so
                // equal records keep the order in which they were added.
                for (std::size_t i = list.size(); i-- > 0;)
                    if (!(key(r) < key(list[i]))) {
                        at = i + 1;
                        break;
                    }
            }
            // Positions are held in 32 bits; this bound keeps the casts below exact.
            if (at > UINT32_MAX - 1) return false;
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), r);
            // The shift comes before the push; the other way round, it would raise the new
            // position as well. The push makes the record the last entry in file order.
            shift_up(order, static_cast<std::uint32_t>(at));
            order.push_back(static_cast<std::uint32_t>(at));
        }
        return true;
    }
    if (const auto* m = std::get_if<edit::Move>(&e.change)) {
        const std::size_t k = m->locator.index;
        // Records hold 16-bit coordinates, so anything outside 0 to 65535 is refused before the
        // casts could cut it down.
        if (m->x < 0 || m->x > 65535 || m->y < 0 || m->y > 65535) return false;
        if (k >= order.size() || order[k] >= list.size()) return false;
        const auto x = static_cast<std::uint16_t>(m->x), y = static_cast<std::uint16_t>(m->y);
        // An unsorted list does not depend on the coordinates, so the record changes in place and
        // the order stands.
        if (!sorted) {
            list[order[k]].x = x;
            list[order[k]].y = y;
            return true;
        }
        // The record is taken out before the search, so the list is still sorted for `lower_bound`
        // and a move to its own cell does not collide with itself.
        ka::kam::Object record = list[order[k]];
        list.erase(list.begin() + order[k]);
        shift_down(order, order[k]);
        record.x = x;
        record.y = y;
        const auto at = static_cast<std::size_t>(
            std::lower_bound(list.begin(), list.end(), record,
                             [](const ka::kam::Object& l, const ka::kam::Object& r) {
                                 return key(l) < key(r);
                             }) -
            list.begin());
        // Another record already on the target cell fails the edit, since (y, x) alone does not
        // settle which of the two comes first.
        if (at < list.size() && key(list[at]) == key(record)) return false;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), record);
        shift_up(order, static_cast<std::uint32_t>(at));
        // Written last, because `shift_up` may have raised the stale position still stored here.
        order[k] = static_cast<std::uint32_t>(at);
        return true;
    }
    return false;
}

}  // namespace

bool apply(std::vector<ka::kam::Object>& objects, pack::compile::ObjectOrder& order,
           std::string_view file, std::span<const edit::Edit> edits) {
    // Works on copies and replaces the originals once all edits have succeeded, so a false return
    // leaves both untouched. Each edit sees the result of those before it: after entry 0 is
    // deleted, the former entry 1 is index 0 for the next edit.
    std::vector<ka::kam::Object> list = objects;
    std::vector<std::uint32_t> positions = order.order;
    for (const edit::Edit& e : edits)
        if (!apply_one(list, positions, order.sorted, file, e)) return false;
    objects = std::move(list);
    order.order = std::move(positions);
    return true;
}

}  // namespace studio::objects
