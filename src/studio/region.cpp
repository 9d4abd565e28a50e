/*
 * Copies, clears, cuts and pastes the selected part of a map, terrain codes and entry tables
 * together, and keeps such clips on disk as stamps. A copied entry's cell is counted from the
 * clip's top left corner, and pasting adds the new corner back. Changes to a map run inside one
 * workspace group, which is cancelled when a step fails. A stamp is a pair of files, a picture for
 * the terrain and a TOML text for size, mask and entries; reading checks both against the declared
 * size and gives up the whole stamp on any mismatch.
 */
#include "studio/region.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "base/utf8.h"
#include "pack/terrain/terrain.h"
#include "rules/save/folders.h"
#include "studio/guarded.h"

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

// Heroes belong to no layer, so no setting of the target makes them part of a copy, a clear or a
// paste.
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
    // Text of white space alone becomes a single newline; "x = 1\n\n" becomes "x = 1\n".
    const auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1)) + "\n";
}

// Whether the selection holds the cell with a byte other than 0.
bool selected(const select::Mask& m, std::int64_t x, std::int64_t y) {
    // The coordinates are signed and wide, so cells left of or above the mask are refused here,
    // before the cast to an index could turn them into huge numbers. Cells are stored row by row.
    if (x < 0 || y < 0 || x >= std::int64_t{m.width} || y >= std::int64_t{m.height}) return false;
    return m.cells[static_cast<std::size_t>(x + y * std::int64_t{m.width})] != 0;
}

// A string key of the first table of the entry text's first top-level key.
std::optional<std::string> field(std::string_view text, std::string_view key) {
    // Text that does not parse gives none, the same answer as a missing key or a value that is not
    // a string.
    const auto doc = toml::Document::parse(text);
    if (!doc) return std::nullopt;
    const toml::Table& root = doc->root();
    const toml::Item* first = nullptr;
    const std::string* name = nullptr;
    // "First" means the smallest key in string order, not the one written first. An entry's own
    // text normally holds one top-level key, its array of tables, and then the choice makes no
    // difference.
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

// Does the work of both clear and cut. It opens no group and cancels none, so it must run inside
// the caller's, which undoes the painting if a later step fails. The result counts the deleted
// entries, not the cells.
Result<std::size_t> clear_inner(Workspace& ws, const std::string& map_id,
                                const select::Mask& selection, const Target& target) {
    if (target.terrain) {
        std::vector<CellCode> cells;
        // Each selected cell that the target admits is painted with code 6.
        for (const auto& [x, y] : selection.cells_of())
            if (target.cell_ok(x, y)) cells.push_back(CellCode{x, y, 6});
        if (auto r = ws.paint_codes(map_id, std::move(cells)); !r) return base::err(r.error());
        ws.paint_end();
    }
    const std::string file = map_file(map_id);
    // The spans' offsets point into this text. Both are read before the first delete, so they fit
    // each other.
    const auto text = ws.text_of(file);
    if (!text) return base::err(text.error());
    const auto found = ws.with_spans(file, [&](const std::vector<edit::Span>& spans) {
        std::vector<const edit::Span*> out;
        for (const edit::Span& s : spans) {
            if (!is_entry(s.locator.kind) || !layer_on(target, s.locator.kind)) continue;
            const auto cell =
                brush::cell_of_fragment(std::string_view(*text).substr(s.start, s.end - s.start));
            if (!cell || !selected(selection, cell->first, cell->second)) continue;
            // An entry goes only if its cell is in the selection and, when the target has a mask,
            // in that mask too.
            if (target.mask && !target.mask->get(cell->first, cell->second)) continue;
            out.push_back(&s);
        }
        // The last table in the file is deleted first: removing a later one leaves the offsets and
        // the order of those before it as they were when the spans were read.
        std::sort(out.begin(), out.end(),
                  [](const edit::Span* a, const edit::Span* b) { return a->start > b->start; });
        std::vector<edit::Edit> deletes;
        for (const edit::Span* s : out) deletes.emplace_back(edit::Delete{s->locator});
        return deletes;
    });
    if (!found) return base::err(found.error());
    // With nothing to delete no edit is applied, and the count is 0.
    if (!found->empty())
        if (auto r = ws.apply_all("delete", *found); !r) return base::err(r.error());
    return found->size();
}

}  // namespace

// A target without a mask admits every cell; one with a mask refuses cells outside the mask's own
// size.
bool Target::cell_ok(std::int64_t x, std::int64_t y) const {
    if (!mask) return true;
    return selected(*mask, x, y);
}

// Changes no map text or terrain. The clip holds the full rectangle of terrain around the
// selection, and its mask tells which of those cells were really selected.
Result<Clip> copy_selection(Workspace& ws, const std::string& map_id, const select::Mask& selection,
                            const Target& target) {
    const auto bounds = selection.bounds();
    if (!bounds) return base::err(std::string("nothing is selected"));
    const auto index = ws.open_terrain(map_id);
    if (!index) return base::err(index.error());
    const paint::TerrainDoc& doc = ws.terrain[*index];
    // The selection may reach past the map, so its bounds are cut to the picture: columns 90 to
    // 120 on a map 100 wide become 90 to 99, a clip 10 wide.
    const std::int64_t left = std::max<std::int64_t>(bounds->left, 0);
    const std::int64_t top = std::max<std::int64_t>(bounds->top, 0);
    const std::int64_t right = std::min<std::int64_t>(bounds->right, std::int64_t{doc.width()} - 1);
    const std::int64_t bottom =
        std::min<std::int64_t>(bounds->bottom, std::int64_t{doc.height()} - 1);
    // Checked before the sizes are worked out, since a negative width would wrap in the unsigned
    // cast.
    if (left > right || top > bottom)
        return base::err(std::string("the selection is outside the map"));
    Clip clip;
    clip.width = static_cast<std::uint32_t>(right - left + 1);
    clip.height = static_cast<std::uint32_t>(bottom - top + 1);
    clip.terrain = doc.rect(static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                            clip.width, clip.height);
    // With the terrain layer off the mask stays all 0, so that a paste of this clip brings its
    // entries but paints no cell.
    std::vector<std::uint8_t> mask(std::size_t{clip.width} * clip.height, 0);
    if (target.terrain)
        for (std::uint32_t j = 0; j < clip.height; ++j)
            for (std::uint32_t i = 0; i < clip.width; ++i) {
                // The selection may be smaller than the map; cells beyond it keep their 0. Left
                // and top are at least 0, so only the upper ends need a test.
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
            // The cell becomes relative to the clip: with left at 10, an entry at column 12 is
            // stored at column 2. No new id is passed; ids are chosen at paste time.
            const auto moved =
                brush::retarget(entry, cell->first - left, cell->second - top, std::nullopt);
            // An entry whose cell cannot be rewritten is left out, and the copy goes on.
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

// Returns the number of entries removed. The group makes the painting and the deletes one step
// under the caller's label.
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
    // The copy comes first, as the clear removes what it reads. It also runs before the group
    // opens, so a failed copy has nothing to cancel.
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

// The clip's top left corner lands on (x, y), which may be negative or near the map's edge.
// Returns the number of entries added; painted cells are not counted.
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
    // A clip whose terrain or mask is shorter than its rectangle paints nothing, which keeps the
    // indexing below in range. Its entries are still pasted.
    if (target.terrain && clip.width > 0 && clip.height > 0 && clip.terrain.size() >= cells &&
        (!clip.mask || clip.mask->size() >= cells)) {
        std::vector<CellCode> painted;
        for (std::uint32_t j = 0; j < clip.height; ++j) {
            const std::int64_t dy = y + j;
            if (target.mask && dy >= std::int64_t{target.mask->height}) continue;
            for (std::uint32_t i = 0; i < clip.width; ++i) {
                const std::size_t at = std::size_t{j} * clip.width + i;
                const std::int64_t dx = x + i;
                // Without a target mask a clip byte must be exactly 1 to paint. With one, any byte
                // other than 0 will do, but the target's mask must hold the cell as well. Masks
                // read from a stamp hold just 0 and 1.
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
        // The kind is a plain byte in the clip, so its range is checked before it is cast to the
        // enum.
        if (table.kind < 1 || table.kind > 4) continue;
        const auto kind = static_cast<edit::Kind>(table.kind);
        if (!layer_on(target, kind)) continue;
        const auto cell = brush::cell_of_fragment(table.text);
        if (!cell) continue;
        const std::int64_t dx = cell->first + x, dy = cell->second + y;
        // An entry that would land off the map is dropped, not moved to the edge: stored column 5
        // pasted at x 97 gives 102, outside a map 100 wide.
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
        // A building's new id is built on its type, so a table of type "inn" becomes "inn_1" or
        // the next free number; "building" stands in when the type is not a readable string.
        std::string base = "point";
        if (kind == edit::Kind::Building) base = field(table.text, "type").value_or("building");
        if (kind == edit::Kind::Army) base = "army";
        std::optional<brush::NewId> new_id;
        // Only a table that already has an id gets a new one. A point without an id stays without.
        if (field(table.text, "id")) new_id = brush::NewId{place::unique_id(base, *taken), {}};
        const auto text = brush::retarget(table.text, dx, dy, new_id);
        if (!text) continue;
        const std::optional<std::string> id =
            new_id ? std::optional<std::string>(new_id->id) : std::nullopt;
        // Applied one by one, so that the next round's spans include this entry and two pasted
        // armies cannot get the same id.
        if (auto r = ws.apply(edit::Edit(edit::Add{edit::Locator{file, kind, id, 0}, *text})); !r)
            return fail(r.error());
        ++count;
    }
    ws.end_group("paste");
    return count;
}

namespace {

const char* const STAMP_COMMENT =
    "# A stamp of Morvek Studio: a copied part of a map. The engine ignores .editor/.\n";

// libpng's state while a stamp picture is read. Plain data only: libpng's
// errors longjmp back to the setjmp in `read_rgb`, over libpng's frames and
// the callbacks below, none of which holds an object with a destructor.
struct PngReader {
    // The data is borrowed from the caller and must outlive the reading; pos never passes size.
    png_structp png = nullptr;
    png_infop info = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
};

// libpng requires that an error handler does not return, so this one jumps back to read_rgb, which
// then reports false.
void on_png_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Warnings are dropped; a picture that causes only these can still be read.
void on_png_warning(png_structp, png_const_charp) {}

void on_png_read(png_structp png, png_bytep out, std::size_t n) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    // Comparing with what is left avoids the overflow that pos + n could have. With size 100 and
    // pos 90, a request for 20 bytes fails as 20 > 10. png_error does not return, so the copy
    // below is never reached then.
    if (n > r->size - r->pos) png_error(png, "unexpected end of data");
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

// Reads an 8-bit RGB picture of exactly width × height into `rows` (one
// pointer a row into a buffer the caller made); frames larger than that are
// refused by libpng before it allocates for them.
bool read_rgb(PngReader* r, std::uint32_t width, std::uint32_t height, png_bytepp rows) {
    // Must be set before the calls below, since a libpng error in any of them comes back here. The
    // locals of this function are plain values, so the jump skips no destructor.
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_set_read_fn(r->png, r, on_png_read);
    png_set_user_limits(r->png, width, height);
    png_read_info(r->png, r->info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0;
    png_get_IHDR(r->png, r->info, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
    // The picture must match the caller's buffer exactly; other depths and colour types are
    // refused, not converted.
    if (w != width || h != height || depth != 8 || type != PNG_COLOR_TYPE_RGB) return false;
    // Lets png_read_image run all passes of an interlaced picture. It has to come before
    // png_read_update_info.
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    // The last test before libpng writes into the rows: a longer row would run past the buffer,
    // which has three bytes a pixel.
    if (png_get_rowbytes(r->png, r->info) != std::size_t{width} * 3) return false;
    png_read_image(r->png, rows);
    return true;
}

// The number of characters of valid UTF-8.
std::size_t chars_of(std::string_view s) {
    // Counts the bytes that do not continue a character, those not of the form 10xxxxxx: "é#" has
    // three bytes but counts as 2.
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Size and mask are written before the entries because in TOML a key after a table header belongs
// to that table. read_stamp looks for them at the root.
std::string stamp_text(const Clip& clip) {
    std::string out = STAMP_COMMENT;
    out += "width = " + std::to_string(clip.width) + "\n";
    out += "height = " + std::to_string(clip.height) + "\n";
    if (clip.mask) {
        out += "mask = [";
        for (std::uint32_t j = 0; j < clip.height; ++j) {
            if (j) out += ", ";
            out += '"';
            for (std::uint32_t i = 0; i < clip.width; ++i) {
                const std::size_t at = std::size_t{j} * clip.width + i;
                // Any byte other than 0 becomes '#', so finer values in the mask are not kept. A
                // clip 3 wide and 2 high may give ["#..", "##."]. Cells past a short mask's end
                // are written as '.'.
                out += at < clip.mask->size() && (*clip.mask)[at] != 0 ? '#' : '.';
            }
            out += '"';
        }
        out += "]\n";
    }
    for (const ClipTable& t : clip.tables) {
        out += "\n" + t.text;
        // The next header must start on a line of its own.
        if (t.text.empty() || t.text.back() != '\n') out += "\n";
    }
    return out;
}

std::optional<std::uint32_t> size_key(const toml::Table& root, std::string_view key) {
    const toml::Item* item = root.get(key);
    if (!item || !item->is_value() || item->kv.value.type != toml::Value::Type::Integer)
        return std::nullopt;
    const std::int64_t v = item->kv.value.integer;
    // Checked before the narrowing cast: a value of 4294967296 would otherwise turn into 0.
    if (v < 0 || v > std::int64_t{0xFFFFFFFF}) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

// Gives none if either file is missing or any part is wrong, so a half-readable stamp is never
// returned. The text comes first, as it holds the size the picture is checked against.
std::optional<Stamp> read_stamp(const std::filesystem::path& root, const std::string& name) {
    const auto bytes = guarded::read(root, "stamps/" + name + ".toml");
    if (!bytes) return std::nullopt;
    const std::string text(bytes->begin(), bytes->end());
    // The mask rows are measured by counting characters, which is right only for valid UTF-8.
    if (!base::unicode::is_valid(text)) return std::nullopt;
    const auto doc = toml::Document::parse(text);
    if (!doc) return std::nullopt;
    const auto width = size_key(doc->root(), "width");
    const auto height = size_key(doc->root(), "height");
    if (!width || !height) return std::nullopt;
    // A downloaded stamp may declare any size: nothing larger than the
    // largest map is read further.
    if (std::uint64_t{*width} * *height > MAX_STAMP_CELLS) return std::nullopt;
    Stamp stamp;
    stamp.name = name;
    stamp.clip.width = *width;
    stamp.clip.height = *height;
    // A stamp may have no mask, and then the whole rectangle counts. A mask that is present but
    // malformed refuses the stamp.
    if (const toml::Item* mask = doc->root().get("mask")) {
        if (!mask->is_value()) return std::nullopt;
        stamp.clip.mask = read_mask(mask->kv.value, *width, *height);
        if (!stamp.clip.mask) return std::nullopt;
    }
    const auto picture = guarded::read(root, "stamps/" + name + ".png");
    if (!picture) return std::nullopt;
    auto codes = decode_codes(*picture, *width, *height);
    if (!codes) return std::nullopt;
    stamp.clip.terrain = std::move(*codes);
    const auto spans = edit::spans(name, text);
    if (!spans) return std::nullopt;
    for (const edit::Span& s : *spans) {
        // Hero tables are skipped, so the kinds kept are the ones a paste accepts.
        if (s.locator.kind == edit::Kind::Hero) continue;
        stamp.clip.tables.push_back(
            ClipTable{one_newline(std::string_view(text).substr(s.start, s.end - s.start)),
                      static_cast<std::uint8_t>(s.locator.kind)});
    }
    return stamp;
}

}  // namespace

// The limit of 40 counts characters, not bytes, and leaves out white space at both ends. Broken
// UTF-8 makes the name invalid.
bool valid_name(std::string_view name) {
    const std::string_view trimmed = base::unicode::trim(name);
    if (trimmed.empty()) return false;
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < trimmed.size();) {
        const auto c = base::unicode::next_strict(trimmed, pos);
        if (!c || ++count > 40) return false;
        if (*c != U' ' && *c != U'-' && *c != U'_' && !rules::save::is_letter_or_digit(*c))
            return false;
    }
    return true;
}

// None means success; a string is the error to show. The trimmed name is used for both files, so "
// inn " is saved as "inn".
std::optional<std::string> save_stamp(const std::filesystem::path& root, std::string_view name,
                                      const Clip& clip) {
    const std::string trimmed(base::unicode::trim(name));
    if (!valid_name(trimmed))
        return toml::Value::of_string(trimmed).text() +
               " is not a stamp name: letters, digits, spaces, - and _ (up to 40)";
    // The picture needs one code for each cell, so a clip of 4 by 3 must bring exactly 12.
    if (clip.terrain.size() != std::size_t{clip.width} * clip.height)
        return std::string("the stamp's terrain does not match its size");
    const std::string text = stamp_text(clip);
    pack::terrain::TerrainGrid grid{clip.width, clip.height, clip.terrain};
    // Only the grid's copy is limited, the caller's clip stays as it is: a code of 20 is saved,
    // and later read back, as 15.
    for (std::uint8_t& c : grid.codes) c = std::min<std::uint8_t>(c, 15);
    const auto png = pack::terrain::encode(grid, pack::terrain::Palette{});
    if (!png) return "cannot write the stamp's picture: " + png.error();
    // Both files reach their temporaries before either replaces the old
    // stamp's, so a failed write leaves the old pair whole.
    const std::string base = "stamps/" + trimmed;
    // The entries point into png and text, so both must live until write_all returns. The order
    // matters too: the error message below takes index 0 for the picture.
    const guarded::File files[] = {
        {base + ".png", *png},
        {base + ".toml", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}}};
    std::size_t failed = 0;
    if (auto r = guarded::write_all(root, files, &failed); !r)
        return (failed == 0 ? "cannot write the stamp's picture: " : "cannot write the stamp: ") +
               r.error();
    return std::nullopt;
}

// A missing folder or a failed listing gives an empty list, and a stamp that cannot be read is
// left out without a message.
std::vector<Stamp> list_stamps(const std::filesystem::path& root) {
    std::vector<Stamp> out;
    if (!guarded::real_folder(root, "stamps")) return out;
    const auto canon = guarded::canonical(root);
    if (!canon) return out;
    std::vector<std::string> names;
    std::error_code ec;
    // The error code forms are used throughout, so a folder that changes or cannot be read ends
    // the loop instead of throwing.
    for (std::filesystem::directory_iterator it(canon->second / "stamps", ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        // is_regular_file follows links, so a link to a file would pass without the second test.
        if (!it->is_regular_file(sec) || it->is_symlink(sec)) continue;
        const std::filesystem::path& p = it->path();
        if (p.extension().native() != ".toml") continue;
        const std::string stem = p.stem().native();
        if (!base::unicode::is_valid(stem)) continue;
        names.push_back(stem);
    }
    // An error part way gives no stamps at all, not those found so far.
    if (ec) return out;
    // The order of a directory listing is unspecified; sorting by bytes makes the result the same
    // each time.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        if (auto stamp = read_stamp(root, name)) out.push_back(std::move(*stamp));
    return out;
}

// Turns a stamp's picture back into terrain codes. The size comes from the caller, and the picture
// must agree with it.
std::optional<std::vector<std::uint8_t>> decode_codes(std::span<const std::uint8_t> png,
                                                      std::uint32_t width, std::uint32_t height) {
    // The product is taken in 64 bits: 65536 by 65536 would be 0 in 32 bits and slip under the
    // limit.
    const std::uint64_t cells = std::uint64_t{width} * height;
    if (cells == 0 || cells > MAX_STAMP_CELLS) return std::nullopt;
    std::vector<std::uint8_t> rgb(cells * 3);
    std::vector<png_bytep> rows(height);
    // Each pointer marks the start of its row in the one buffer; with a width of 10, row 2 starts
    // at byte 60.
    for (std::uint32_t j = 0; j < height; ++j) rows[j] = rgb.data() + std::size_t{j} * width * 3;
    PngReader r;
    r.data = png.data();
    r.size = png.size();
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, on_png_error, on_png_warning);
    if (!r.png) return std::nullopt;
    r.info = png_create_info_struct(r.png);
    const bool ok = r.info && read_rgb(&r, width, height, rows.data());
    // Runs on success and failure alike, before any return, so the libpng state is freed once on
    // both paths.
    png_destroy_read_struct(&r.png, r.info ? &r.info : nullptr, nullptr);
    if (!ok) return std::nullopt;
    std::vector<std::uint8_t> codes(cells);
    const auto& colours = pack::terrain::DEFAULT_COLOURS;
    for (std::size_t i = 0; i < cells; ++i) {
        const pack::terrain::Rgb c{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        const auto it = std::find(colours.begin(), colours.end(), c);
        // One pixel of a colour outside the default palette refuses the whole picture; no nearest
        // colour is looked for.
        if (it == colours.end()) return std::nullopt;
        // The code is the colour's place in the palette: the third colour gives 2.
        codes[i] = static_cast<std::uint8_t>(it - colours.begin());
    }
    return codes;
}

std::optional<std::vector<std::uint8_t>> read_mask(const toml::Value& value, std::uint32_t width,
                                                   std::uint32_t height) {
    // There must be one string for each row of the stamp, so the number of rows is checked before
    // any of them is read.
    if (!value.is_array() || value.items.size() != height) return std::nullopt;
    if (std::uint64_t{width} * height > MAX_STAMP_CELLS) return std::nullopt;
    std::vector<std::uint8_t> mask;
    mask.reserve(std::size_t{width} * height);
    for (const toml::Value& row : value.items) {
        // Each row must have exactly width characters, so the finished mask has one byte for each
        // cell.
        if (row.type != toml::Value::Type::String || chars_of(row.string) != width)
            return std::nullopt;
        for (std::size_t pos = 0; pos < row.string.size();) {
            const char32_t c = base::unicode::next_lossy(row.string, pos);
            // "#.#" gives 1, 0, 1. Any character other than '#' counts as not selected, also one
            // of several bytes, which still fills one cell.
            mask.push_back(c == U'#' ? 1 : 0);
        }
    }
    return mask;
}

}  // namespace studio::region
