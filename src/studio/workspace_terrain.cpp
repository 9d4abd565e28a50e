// The workspace's terrain documents: opening with the map's palette, paint
// strokes recorded as one step over the rectangle they touched, saving, and
// pictures changed on disk.
#include <algorithm>

#include "runtime/i18n.h"
#include "studio/toml/toml.h"
#include "studio/workspace.h"

namespace studio {

namespace {

// The path also serves as the document's identity: open documents, the running stroke and history
// steps are all matched by it.
std::string picture_of(const std::string& map_id) {
    return "maps/" + map_id + "/terrain.png";
}

// The text values of a `terrain_palette` table; other values are passed over.
void text_entries(const toml::Table& table, std::map<std::string, std::string>& out) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        const toml::Item& item = table.item_at(i);
        if (item.is_value() && item.kv.value.type == toml::Value::Type::String)
            out[table.key_at(i)] = item.kv.value.string;
    }
}

}  // namespace

// Reads the palette from the map's own text on each call, so a reload picks up a changed table.
// Without a terrain_palette entry, or with one that is no table, the overrides stay empty.
Result<pack::terrain::Palette> Workspace::palette_of(const std::string& map_id) const {
    const auto text = text_of("maps/" + map_id + "/map.toml");
    if (!text) return base::err(text.error());
    const auto parsed = toml::Document::parse(*text);
    if (!parsed) return base::err(parsed.error().message);
    std::map<std::string, std::string> overrides;
    // Both spellings are taken, a table of its own and an inline one. From { a = "x", b = 3 } only
    // a is passed on, because b is not a string.
    if (const toml::Item* item = parsed->root().get("terrain_palette")) {
        if (item->is_table()) {
            text_entries(*item->table, overrides);
        } else if (item->is_value() && item->kv.value.type == toml::Value::Type::InlineTable &&
                   item->kv.value.table) {
            text_entries(**item->kv.value.table, overrides);
        }
    }
    auto palette = pack::terrain::Palette::with_overrides(overrides);
    if (!palette) return base::err(palette.error());
    return *palette;
}

// Returns the index of the map's terrain, opening it on first use. One that is already open is
// returned as it stands, with its unsaved painting and without reading the disk or the palette
// again.
Result<std::size_t> Workspace::open_terrain(const std::string& map_id) {
    const std::string path = picture_of(map_id);
    for (std::size_t i = 0; i < terrain.size(); ++i)
        if (terrain[i].path == path) return i;
    const auto palette = palette_of(map_id);
    if (!palette) return base::err(palette.error());
    auto bytes = read_bytes(path);
    if (!bytes) return base::err(bytes.error());
    auto doc = paint::TerrainDoc::open(map_id, std::move(*bytes), *palette);
    if (!doc) return base::err(doc.error());
    terrain.push_back(std::move(*doc));
    return terrain.size() - 1;
}

Result<> Workspace::save_terrain(std::size_t index) {
    if (index >= terrain.size()) return base::err("no open terrain " + std::to_string(index));
    paint::TerrainDoc& doc = terrain[index];
    if (!doc.is_dirty()) return {};
    if (const auto disk = before_write(doc.path, false); !disk) return base::err(disk.error());
    // While a change on disk waits for an answer, saving would overwrite it, so it is refused
    // until take_disk_terrain() or keep_mine_terrain() takes the path off the list.
    if (std::find(unanswered.begin(), unanswered.end(), doc.path) != unanswered.end())
        return base::err(save_refusal(
            doc.path, i18n::tr("it changed on disk, and the change is not answered yet")));
    auto bytes = doc.bytes();
    if (!bytes) return base::err("cannot save " + doc.path + ": " + bytes.error());
    if (auto r = write_package_file(doc.path, *bytes); !r) return r;
    // Only after the write has succeeded: a failed one returns above, and the document still
    // counts as unsaved.
    doc.mark_saved(std::move(*bytes));
    return {};
}

// Only one stroke runs at a time. Painting on another map ends the running one, which records its
// step, before a new stroke starts; painting on the same map carries on with it.
Result<std::size_t> Workspace::stroke_on(const std::string& map_id) {
    const auto index = open_terrain(map_id);
    if (!index) return index;
    const std::string& path = terrain[*index].path;
    if (stroke && stroke->path != path) paint_end();
    if (!stroke) stroke = Stroke{path, {}};
    return index;
}

// Changes the cells at once but records nothing: the step is made by paint_end(), so many calls
// during one drag become one undo step.
Result<> Workspace::paint(const std::string& map_id,
                          std::span<const std::pair<std::int64_t, std::int64_t>> cells,
                          std::uint8_t code) {
    const auto index = stroke_on(map_id);
    if (!index) return base::err(index.error());
    paint::TerrainDoc& doc = terrain[*index];
    for (const auto& [x, y] : cells) {
        // Cells outside the picture are skipped, so a brush may hang over the edge. The test is
        // made on signed numbers, before the casts, because a negative coordinate would turn into
        // a large unsigned one.
        if (x < 0 || y < 0 || x >= std::int64_t{doc.width()} || y >= std::int64_t{doc.height()})
            continue;
        const auto cx = static_cast<std::uint32_t>(x), cy = static_cast<std::uint32_t>(y);
        // Codes lie row after row: in a picture 10 wide, cell (3, 2) is at 2 * 10 + 3 = 23.
        std::uint8_t& cell = doc.terrain.codes[std::size_t{cy} * doc.width() + cx];
        // emplace() does nothing for a cell already in the map, so the code from before the stroke
        // survives repainting: a cell going from 1 to 4 to 7 keeps 1. It must run before the cell
        // is overwritten.
        stroke->before.emplace(std::pair{cx, cy}, cell);
        cell = code;
    }
    return {};
}

// Like paint(), but with a code for each cell. Both share the running stroke, so calls to the two
// can mix within one step.
Result<> Workspace::paint_codes(const std::string& map_id, std::vector<CellCode> cells) {
    const auto index = stroke_on(map_id);
    if (!index) return base::err(index.error());
    paint::TerrainDoc& doc = terrain[*index];
    for (const CellCode& c : cells) {
        if (c.x < 0 || c.y < 0 || c.x >= std::int64_t{doc.width()} ||
            c.y >= std::int64_t{doc.height()})
            continue;
        const auto cx = static_cast<std::uint32_t>(c.x), cy = static_cast<std::uint32_t>(c.y);
        std::uint8_t& cell = doc.terrain.codes[std::size_t{cy} * doc.width() + cx];
        stroke->before.emplace(std::pair{cx, cy}, cell);
        cell = c.code;
    }
    return {};
}

void Workspace::paint_end() {
    if (!stroke) return;
    // The stroke is taken out first, so it is over on each way out, also when it touched no cell
    // or its document is not open.
    Stroke s = std::move(*stroke);
    stroke.reset();
    if (s.before.empty()) return;
    const auto doc = std::find_if(terrain.begin(), terrain.end(),
                                  [&](const paint::TerrainDoc& d) { return d.path == s.path; });
    if (doc == terrain.end()) return;
    // Columns come ordered; rows are looked through.
    const std::uint32_t x = s.before.begin()->first.first;
    const std::uint32_t right = s.before.rbegin()->first.first;
    std::uint32_t y = s.before.begin()->first.second, bottom = y;
    for (const auto& [cell, code] : s.before) {
        y = std::min(y, cell.second);
        bottom = std::max(bottom, cell.second);
    }
    // Both ends are included, hence the + 1. Cells (4, 7) and (6, 5) give x 4, y 5 and a rectangle
    // of 3 by 3.
    const std::uint32_t w = right - x + 1, h = bottom - y + 1;
    std::vector<std::uint8_t> after = doc->rect(x, y, w, h);
    // Untouched cells are the same on both sides, so the old rectangle starts as a copy of the new
    // one and only the stroke's cells are put back. In the 3 by 3 example, (6, 5) lands at 2 and
    // (4, 7) at 6.
    std::vector<std::uint8_t> before = after;
    for (const auto& [cell, code] : s.before)
        before[std::size_t{cell.first - x} + std::size_t{cell.second - y} * w] = code;
    record(history::Step{"paint " + doc->map_id + " terrain",
                         history::Change(history::Terrain{s.path, std::move(before),
                                                          std::move(after), x, y, w, h})});
}

// Answers true only when the picture was reloaded. False covers a path that is not open, bytes
// already known, and a change put off because of unsaved painting.
Result<bool> Workspace::on_disk_terrain(const std::string& path,
                                        std::span<const std::uint8_t> bytes) {
    const auto doc = std::find_if(terrain.begin(), terrain.end(),
                                  [&](const paint::TerrainDoc& d) { return d.path == path; });
    if (doc == terrain.end()) return false;
    // Back after it was gone: offered as before it went.
    if (doc->saved.empty())
        if (auto last = pack::terrain::decode(doc->saved_bytes, doc->palette))
            doc->saved = std::move(last->codes);
    // A document's saved bytes are the ones last read, written or kept.
    if (std::equal(doc->saved_bytes.begin(), doc->saved_bytes.end(), bytes.begin(), bytes.end())) {
        // The disk is back at the known bytes, so an earlier change still waiting for an answer
        // has no more to ask.
        unlist(path);
        return false;
    }
    // Unsaved painting stays until the change is answered.
    if (doc->is_dirty()) {
        // Listed once, however often the change is reported.
        if (std::find(unanswered.begin(), unanswered.end(), path) == unanswered.end())
            unanswered.push_back(path);
        return false;
    }
    return reload_terrain(*doc, bytes);
}

Result<> Workspace::take_disk_terrain(const std::string& path,
                                      std::span<const std::uint8_t> bytes) {
    const auto doc = std::find_if(terrain.begin(), terrain.end(),
                                  [&](const paint::TerrainDoc& d) { return d.path == path; });
    if (doc == terrain.end()) return base::err("no open terrain " + path);
    // The path is unlisted only after the reload worked. A picture that cannot be read keeps its
    // question open, and saving stays refused.
    if (auto r = reload_terrain(*doc, bytes); !r) return base::err(r.error());
    unlist(path);
    return {};
}

Result<> Workspace::keep_mine_terrain(const std::string& path,
                                      std::span<const std::uint8_t> bytes) {
    const auto doc = std::find_if(terrain.begin(), terrain.end(),
                                  [&](const paint::TerrainDoc& d) { return d.path == path; });
    if (doc == terrain.end()) return base::err("no open terrain " + path);
    // The disk's bytes become the known ones while the painted codes stay. The next report of the
    // same bytes then compares equal in on_disk_terrain() and does not ask again.
    doc->saved_bytes.assign(bytes.begin(), bytes.end());
    unlist(path);
    return {};
}

// Replaces the document with the picture in bytes and records the swap as a step, so it can be
// undone. Palette and picture are both read before the document is touched, and an error in either
// leaves it as it was.
Result<bool> Workspace::reload_terrain(paint::TerrainDoc& target,
                                       std::span<const std::uint8_t> bytes) {
    const auto doc = &target;
    const std::string path = target.path;
    const auto palette = palette_of(doc->map_id);
    if (!palette) return base::err(palette.error());
    auto fresh = paint::TerrainDoc::open(
        doc->map_id, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), *palette);
    if (!fresh) return base::err(fresh.error());
    const std::uint32_t w = fresh->width(), h = fresh->height();
    std::vector<std::uint8_t> before = doc->rect(0, 0, w, h);
    std::vector<std::uint8_t> after = fresh->rect(0, 0, w, h);
    // A stroke still running on the old document ends with it.
    if (stroke && stroke->path == path) paint_end();
    *doc = std::move(*fresh);
    record(history::Step{
        "outside change: " + path,
        history::Change(history::Terrain{path, std::move(before), std::move(after), 0, 0, w, h})});
    return true;
}

}  // namespace studio
