#include "studio/region.h"

#include <algorithm>
#include <set>

#include "studio/brush.h"
#include "studio/edit.h"
#include "studio/place.h"
#include "studio/toml/toml.h"
#include "studio/workspace.h"

namespace studio::region {

namespace {

std::string map_file(const std::string& map_id) {
    return "maps/" + map_id + "/map.toml";
}

bool layer_on(const Target& t, edit::Kind kind) {
    switch (kind) {
        case edit::Kind::Building:
            return t.buildings;
        case edit::Kind::Army:
            return t.armies;
        case edit::Kind::Point:
            return t.points;
        case edit::Kind::Object:
            return t.objects;
        case edit::Kind::Hero:
            break;
    }
    return false;
}

bool is_entry(edit::Kind kind) {
    return kind != edit::Kind::Hero;
}

// The text with its trailing white space replaced by one newline.
std::string one_newline(std::string_view text) {
    const auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1)) + "\n";
}

// Whether the selection holds the cell with a byte other than 0.
bool selected(const select::Mask& m, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= std::int64_t{m.width} || y >= std::int64_t{m.height}) return false;
    return m.cells[static_cast<std::size_t>(x + y * std::int64_t{m.width})] != 0;
}

// A string key of the first table of the entry text's first top-level key.
std::optional<std::string> field(std::string_view text, std::string_view key) {
    const auto doc = toml::Document::parse(text);
    if (!doc) return std::nullopt;
    const toml::Table& root = doc->root();
    const toml::Item* first = nullptr;
    const std::string* name = nullptr;
    for (std::size_t i = 0; i < root.size(); ++i)
        if (!name || root.key_at(i) < *name) {
            name = &root.key_at(i);
            first = &root.item_at(i);
        }
    if (!first || !first->is_array_of_tables() || first->array.tables.empty()) return std::nullopt;
    const toml::Item* value = first->array.tables.front().get(key);
    if (!value || !value->is_value() || value->kv.value.type != toml::Value::Type::String)
        return std::nullopt;
    return value->kv.value.string;
}

Result<std::size_t> clear_inner(Workspace& ws, const std::string& map_id,
                                const select::Mask& selection, const Target& target) {
    if (target.terrain) {
        std::vector<CellCode> cells;
        for (const auto& [x, y] : selection.cells_of())
            if (target.cell_ok(x, y)) cells.push_back(CellCode{x, y, 6});
        if (auto r = ws.paint_codes(map_id, std::move(cells)); !r) return base::err(r.error());
        ws.paint_end();
    }
    const std::string file = map_file(map_id);
    const auto text = ws.text_of(file);
    if (!text) return base::err(text.error());
    const auto found = ws.with_spans(file, [&](const std::vector<edit::Span>& spans) {
        std::vector<const edit::Span*> out;
        for (const edit::Span& s : spans) {
            if (!is_entry(s.locator.kind) || !layer_on(target, s.locator.kind)) continue;
            const auto cell =
                brush::cell_of_fragment(std::string_view(*text).substr(s.start, s.end - s.start));
            if (!cell || !selected(selection, cell->first, cell->second)) continue;
            if (target.mask && !target.mask->get(cell->first, cell->second)) continue;
            out.push_back(&s);
        }
        std::sort(out.begin(), out.end(),
                  [](const edit::Span* a, const edit::Span* b) { return a->start > b->start; });
        std::vector<edit::Edit> deletes;
        for (const edit::Span* s : out) deletes.emplace_back(edit::Delete{s->locator});
        return deletes;
    });
    if (!found) return base::err(found.error());
    if (!found->empty())
        if (auto r = ws.apply_all("delete", *found); !r) return base::err(r.error());
    return found->size();
}

}  // namespace

bool Target::cell_ok(std::int64_t x, std::int64_t y) const {
    if (!mask) return true;
    return selected(*mask, x, y);
}

Result<Clip> copy_selection(Workspace& ws, const std::string& map_id, const select::Mask& selection,
                            const Target& target) {
    const auto bounds = selection.bounds();
    if (!bounds) return base::err(std::string("nothing is selected"));
    const auto index = ws.open_terrain(map_id);
    if (!index) return base::err(index.error());
    const paint::TerrainDoc& doc = ws.terrain[*index];
    const std::int64_t left = std::max<std::int64_t>(bounds->left, 0);
    const std::int64_t top = std::max<std::int64_t>(bounds->top, 0);
    const std::int64_t right = std::min<std::int64_t>(bounds->right, std::int64_t{doc.width()} - 1);
    const std::int64_t bottom =
        std::min<std::int64_t>(bounds->bottom, std::int64_t{doc.height()} - 1);
    if (left > right || top > bottom)
        return base::err(std::string("the selection is outside the map"));
    Clip clip;
    clip.width = static_cast<std::uint32_t>(right - left + 1);
    clip.height = static_cast<std::uint32_t>(bottom - top + 1);
    clip.terrain = doc.rect(static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                            clip.width, clip.height);
    std::vector<std::uint8_t> mask(std::size_t{clip.width} * clip.height, 0);
    if (target.terrain)
        for (std::uint32_t j = 0; j < clip.height; ++j)
            for (std::uint32_t i = 0; i < clip.width; ++i) {
                const std::int64_t x = left + i, y = top + j;
                if (x < selection.width && y < selection.height)
                    mask[std::size_t{j} * clip.width + i] =
                        selection
                            .cells[static_cast<std::size_t>(x + y * std::int64_t{selection.width})];
            }
    clip.mask = std::move(mask);
    const std::string file = map_file(map_id);
    const auto text = ws.text_of(file);
    if (!text) return base::err(text.error());
    auto tables = ws.with_spans(file, [&](const std::vector<edit::Span>& spans) {
        std::vector<ClipTable> out;
        for (const edit::Span& s : spans) {
            if (!is_entry(s.locator.kind) || !layer_on(target, s.locator.kind)) continue;
            const std::string_view entry = std::string_view(*text).substr(s.start, s.end - s.start);
            const auto cell = brush::cell_of_fragment(entry);
            if (!cell || !selection.get(cell->first, cell->second)) continue;
            const auto moved =
                brush::retarget(entry, cell->first - left, cell->second - top, std::nullopt);
            if (!moved) continue;
            out.push_back(
                ClipTable{one_newline(*moved), static_cast<std::uint8_t>(s.locator.kind)});
        }
        return out;
    });
    if (!tables) return base::err(tables.error());
    clip.tables = std::move(*tables);
    return clip;
}

Result<std::size_t> clear(Workspace& ws, const std::string& map_id, const select::Mask& selection,
                          const Target& target, const std::string& label) {
    ws.begin_group();
    auto n = clear_inner(ws, map_id, selection, target);
    if (!n) {
        ws.cancel_group();
        return n;
    }
    ws.end_group(label);
    return n;
}

Result<Clip> cut(Workspace& ws, const std::string& map_id, const select::Mask& selection,
                 const Target& target) {
    auto clip = copy_selection(ws, map_id, selection, target);
    if (!clip) return clip;
    ws.begin_group();
    if (auto n = clear_inner(ws, map_id, selection, target); !n) {
        ws.cancel_group();
        return base::err(n.error());
    }
    ws.end_group("cut");
    return clip;
}

Result<std::size_t> paste_to(Workspace& ws, const std::string& map_id, const Clip& clip,
                             std::int64_t x, std::int64_t y, const Target& target) {
    const auto index = ws.open_terrain(map_id);
    if (!index) return base::err(index.error());
    const std::int64_t width = ws.terrain[*index].width();
    const std::int64_t height = ws.terrain[*index].height();
    ws.begin_group();
    const auto fail = [&](std::string error) -> Result<std::size_t> {
        ws.cancel_group();
        return base::err(std::move(error));
    };
    const std::size_t cells = std::size_t{clip.width} * clip.height;
    if (target.terrain && clip.width > 0 && clip.height > 0 && clip.terrain.size() >= cells &&
        (!clip.mask || clip.mask->size() >= cells)) {
        std::vector<CellCode> painted;
        for (std::uint32_t j = 0; j < clip.height; ++j) {
            const std::int64_t dy = y + j;
            if (target.mask && dy >= std::int64_t{target.mask->height}) continue;
            for (std::uint32_t i = 0; i < clip.width; ++i) {
                const std::size_t at = std::size_t{j} * clip.width + i;
                const std::int64_t dx = x + i;
                bool take;
                if (!target.mask)
                    take = !clip.mask || (*clip.mask)[at] == 1;
                else
                    take = (!clip.mask || (*clip.mask)[at] != 0) && target.mask->get(dx, dy);
                if (take) painted.push_back(CellCode{dx, dy, clip.terrain[at]});
            }
        }
        if (auto r = ws.paint_codes(map_id, std::move(painted)); !r) return fail(r.error());
        ws.paint_end();
    }
    const std::string file = map_file(map_id);
    std::size_t count = 0;
    for (const ClipTable& table : clip.tables) {
        if (table.kind < 1 || table.kind > 4) continue;
        const auto kind = static_cast<edit::Kind>(table.kind);
        if (!layer_on(target, kind)) continue;
        const auto cell = brush::cell_of_fragment(table.text);
        if (!cell) continue;
        const std::int64_t dx = cell->first + x, dy = cell->second + y;
        if (dx < 0 || dy < 0 || dx >= width || dy >= height) continue;
        if (target.mask && !target.mask->get(dx, dy)) continue;
        // Read afresh: the entries pasted just before count.
        auto taken = ws.with_spans(file, [&](const std::vector<edit::Span>& spans) {
            std::set<std::string> ids;
            for (const edit::Span& s : spans)
                if (s.locator.kind == kind && s.locator.id) ids.insert(*s.locator.id);
            return ids;
        });
        if (!taken) return fail(taken.error());
        std::string base = "point";
        if (kind == edit::Kind::Building) base = field(table.text, "type").value_or("building");
        if (kind == edit::Kind::Army) base = "army";
        std::optional<brush::NewId> new_id;
        if (field(table.text, "id")) new_id = brush::NewId{place::unique_id(base, *taken), {}};
        const auto text = brush::retarget(table.text, dx, dy, new_id);
        if (!text) continue;
        const std::optional<std::string> id =
            new_id ? std::optional<std::string>(new_id->id) : std::nullopt;
        if (auto r = ws.apply(edit::Edit(edit::Add{edit::Locator{file, kind, id, 0}, *text})); !r)
            return fail(r.error());
        ++count;
    }
    ws.end_group("paste");
    return count;
}

}  // namespace studio::region
