/*
 * Keeps the canvas's cell selection and held clip, and applies copy, cut, delete, paste and stamp
 * saving to the map being shown. Selection changes end in set_selection, which keeps mask and
 * outline in step; the outline is what draw_ants takes to draw the border. Editing operations turn
 * the layer settings into a region target, change the workspace through the region functions, then
 * repaint. That order matters, because repaint_terrain reads codes back from the terrain document.
 * Failures and results are reported as translated text appended to the messages.
 */
#include "ui/studio/selection.h"

#include <cmath>

#include "gfx/gui_toolkit.h"
#include "runtime/i18n.h"
#include "studio/workspace.h"

namespace ui::studio::selection {

namespace {

// Kept untranslated here; copy, cut and save_stamp pass it through i18n::tr at the moment they
// report.
const char* const SELECT_FIRST = "Select cells first: M, L or W";

bool has_compiled(const map::MapView& view) {
    return view.current() != nullptr;
}

std::pair<std::uint32_t, std::uint32_t> size_of(const map::View& v) {
    return {v.compiled.scenario.header.width, v.compiled.scenario.header.height};
}

// The held clip replaced after a copy or a cut.
void hold(Canvas& canvas, region::Clip clip) {
    // Dereferences the selection, so callers must have checked that one exists.
    canvas.clip_origin = origin_of(*canvas.selection);
    canvas.clip = std::move(clip);
    // A copied or cut clip is not a stamp, so commit will not confine its paste to the selection.
    // A paste armed for the previous clip is dropped too, and needs arm_paste again.
    canvas.clip_is_stamp = false;
    canvas.paste_armed = false;
    canvas.paste_once = false;
}

}  // namespace

// An empty mask is stored as no selection, so code that finds a selection can rely on it holding
// at least one cell. The outline has to be taken before the mask is moved away.
void set_selection(Canvas& canvas, std::optional<select::Mask> mask) {
    if (mask && mask->is_empty()) mask.reset();
    canvas.outline = mask ? mask->outline() : std::vector<select::Edge>{};
    canvas.selection = std::move(mask);
}

void select_all(Canvas& canvas, const map::MapView& view) {
    const map::View* v = view.current();
    if (v == nullptr) return;
    const auto [w, h] = size_of(*v);
    set_selection(canvas, select::Mask::all(w, h));
}

// Without a selection it starts from an empty mask, so inverting selects the whole map. Inverting
// a full selection gives an empty mask, which set_selection turns into none.
void invert(Canvas& canvas, const map::MapView& view) {
    const map::View* v = view.current();
    if (v == nullptr) return;
    const auto [w, h] = size_of(*v);
    select::Mask mask = canvas.selection ? *canvas.selection : select::Mask::empty(w, h);
    for (std::uint8_t& c : mask.cells) c = c == 0 ? 1 : 0;
    set_selection(canvas, std::move(mask));
}

base::Result<select::Mask, std::string> shape_mask(Workspace& ws, const std::string& map_id,
                                                   std::uint32_t w, std::uint32_t h,
                                                   const map_tab::Shape& shape) {
    if (const auto* r = std::get_if<map_tab::Shape::Rect>(&shape.value)) {
        const auto rect = ::studio::geometry::CellRect::spanning(r->a.first, r->a.second,
                                                                 r->b.first, r->b.second);
        return select::Mask::of_rect(w, h, rect);
    }
    // Only the wand needs terrain codes, so only this branch opens the terrain document and can
    // return an error from doing so. Rectangles and polygons are built from the map size and their
    // own points.
    if (const auto* wand = std::get_if<map_tab::Shape::Wand>(&shape.value)) {
        const auto index = ws.open_terrain(map_id);
        if (!index) return base::err(index.error());
        const auto& doc = ws.terrain[*index];
        return select::Mask::of_wand(doc.terrain.codes, w, h, wand->cell.first, wand->cell.second,
                                     wand->contiguous);
    }
    const auto& polygon = std::get<map_tab::Shape::Polygon>(shape.value);
    return select::Mask::of_polygon(w, h, polygon.points);
}

// Combines into a copy of the current selection, or into an empty mask of the same size as the new
// one. If the mode leaves no cells, the selection ends up as none.
void apply_shape(Canvas& canvas, const select::Mask& mask, std::uint8_t mode) {
    select::Mask now =
        canvas.selection ? *canvas.selection : select::Mask::empty(mask.width, mask.height);
    now.combine(mask, mode);
    set_selection(canvas, std::move(now));
}

void copy(Workspace& ws, const map::MapView& view, Canvas& canvas, const Set& layers,
          Messages& messages) {
    if (!canvas.selection || !view.shown()) {
        messages.emplace_back(i18n::tr(SELECT_FIRST));
        return;
    }
    // On failure the function returns before hold, so the previously held clip stays available for
    // pasting.
    auto clip = region::copy_selection(ws, *view.shown(), *canvas.selection, target_of(layers));
    if (!clip) {
        messages.push_back(clip.error());
        return;
    }
    messages.push_back(
        i18n::fill(i18n::tr("Copied {n} cells"), {{"n", canvas.selection->count()}}));
    hold(canvas, std::move(*clip));
}

// Returns true only once the cells have been cut. The selection itself stays in place afterwards,
// which lets the repaint and the message still use it.
bool cut(Workspace& ws, map::MapView& view, Canvas& canvas, const Set& layers, Messages& messages) {
    if (!canvas.selection || !view.shown()) {
        messages.emplace_back(i18n::tr(SELECT_FIRST));
        return false;
    }
    const std::string map_id = *view.shown();
    const region::Target target = target_of(layers);
    auto clip = region::cut(ws, map_id, *canvas.selection, target);
    if (!clip) {
        messages.push_back(clip.error());
        return false;
    }
    hold(canvas, std::move(*clip));
    // Runs after region::cut because it shows whatever codes the terrain document holds now.
    clear_repaint(ws, view, map_id, *canvas.selection, target);
    messages.push_back(i18n::fill(i18n::tr("Cut {n} cells"), {{"n", canvas.selection->count()}}));
    return true;
}

// Unlike cut, it says nothing when there is no selection and leaves the held clip alone.
bool delete_cells(Workspace& ws, map::MapView& view, Canvas& canvas, const Set& layers,
                  Messages& messages) {
    if (!canvas.selection || !view.shown()) return false;
    const std::string map_id = *view.shown();
    const region::Target target = target_of(layers);
    const auto removed = region::clear(ws, map_id, *canvas.selection, target, "delete");
    if (!removed) {
        messages.push_back(removed.error());
        return false;
    }
    clear_repaint(ws, view, map_id, *canvas.selection, target);
    // The count may be zero while terrain was still cleared, so the message is skipped but the
    // result is still true.
    if (*removed > 0)
        messages.push_back(i18n::fill(i18n::tr("Deleted {n} objects"), {{"n", *removed}}));
    return true;
}

void arm_paste(Canvas& canvas, Messages& messages) {
    if (!canvas.clip) {
        messages.emplace_back(i18n::tr("Nothing copied yet: select cells and press Ctrl+C"));
        return;
    }
    canvas.paste_armed = true;
    canvas.paste_once = true;
}

bool commit(Workspace& ws, map::MapView& view, Canvas& canvas, const Set& layers, std::int64_t x,
            std::int64_t y, Messages& messages) {
    if (!canvas.clip || !view.shown()) return false;
    const std::string map_id = *view.shown();
    const region::Clip clip = *canvas.clip;
    region::Target target = target_of(layers);
    std::optional<std::uint64_t> outside;
    // The paste is masked only when all four conditions hold: stamp tool, clip taken from a stamp,
    // the option switched on, and a selection present. Otherwise the target has no mask and
    // outside stays unset.
    if (canvas.tool == map_tab::Tool::Stamp && canvas.clip_is_stamp && canvas.only_in_selection &&
        canvas.selection) {
        target.mask = *canvas.selection;
        // Counts over the clip's full rectangle. A 3×2 stamp with four of its six cells over the
        // selection gives 2.
        std::uint64_t n = 0;
        for (std::uint32_t j = 0; j < clip.height; ++j)
            for (std::uint32_t i = 0; i < clip.width; ++i)
                n += canvas.selection->get(x + i, y + j) ? 0 : 1;
        outside = n;
    }
    const auto pasted = region::paste_to(ws, map_id, clip, x, y, target);
    if (!pasted) {
        messages.push_back(pasted.error());
        return false;
    }
    messages.push_back(i18n::fill(i18n::tr("Pasted {n} objects"), {{"n", *pasted}}));
    if (outside && *outside > 0)
        messages.push_back(i18n::fill(i18n::tr("{n} cells outside the selection were not pasted"),
                                      {{"n", *outside}}));
    // The whole rectangle is repainted, even cells the mask kept out: those just get their
    // unchanged code again. Cells beyond the map edge are dropped by repaint_terrain.
    std::vector<map_tab::Cell64> cells;
    cells.reserve(std::size_t{clip.width} * clip.height);
    for (std::uint32_t j = 0; j < clip.height; ++j)
        for (std::uint32_t i = 0; i < clip.width; ++i) cells.emplace_back(x + i, y + j);
    repaint_terrain(ws, view, map_id, cells);
    return true;
}

void save_stamp(Workspace& ws, const map::MapView& view, Canvas& canvas, const Set& layers,
                std::string_view name, Messages& messages) {
    if (!canvas.selection || !view.shown()) {
        messages.emplace_back(i18n::tr(SELECT_FIRST));
        return;
    }
    // Trimming only narrows a view into the caller's name, which must therefore outlive the call.
    std::string_view trimmed = name;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!trimmed.empty() && blank(trimmed.front())) trimmed.remove_prefix(1);
    while (!trimmed.empty() && blank(trimmed.back())) trimmed.remove_suffix(1);
    auto clip = region::copy_selection(ws, *view.shown(), *canvas.selection, target_of(layers));
    if (!clip) {
        messages.push_back(clip.error());
        return;
    }
    if (auto error = region::save_stamp(ws.root, trimmed, *clip)) {
        messages.push_back(*error);
        return;
    }
    messages.push_back(i18n::fill(i18n::tr("Saved the stamp {name}"), {{"name", trimmed}}));
    // Drops the stamps kept on the canvas, since they were gathered before this one was saved. A
    // failed save returns earlier and keeps them.
    canvas.stamps.reset();
}

map_tab::Cell64 origin_of(const select::Mask& mask) {
    const auto b = mask.bounds();
    if (!b) return {0, 0};
    return {b->left, b->top};
}

region::Target target_of(const Set& layers) {
    region::Target t;
    t.terrain = layers.pickable("terrain");
    t.objects = layers.pickable("objects");
    t.buildings = layers.pickable("buildings");
    t.armies = layers.pickable("armies");
    t.points = layers.pickable("points");
    return t;
}

Set set_of(const std::map<std::string, Set, std::less<>>& layer_sets,
           const std::optional<std::string>& shown) {
    if (shown) {
        if (const auto it = layer_sets.find(*shown); it != layer_sets.end()) return it->second;
    }
    return Set::defaults();
}

void clear_repaint(Workspace& ws, map::MapView& view, const std::string& map_id,
                   const select::Mask& selection, const region::Target& target) {
    // With the terrain layer left out of the target no terrain was cleared, so there is nothing to
    // repaint.
    if (!target.terrain) return;
    std::vector<map_tab::Cell64> cells;
    for (const auto& [x, y] : selection.cells_of())
        if (target.cell_ok(x, y)) cells.emplace_back(x, y);
    repaint_terrain(ws, view, map_id, cells);
}

// The view is patched without being told the map, so map_id must be the map it shows. If the
// terrain cannot be opened, the view is left as it is and no message is given.
void repaint_terrain(Workspace& ws, map::MapView& view, const std::string& map_id,
                     std::span<const map_tab::Cell64> cells) {
    const auto index = ws.open_terrain(map_id);
    if (!index) return;
    const auto& doc = ws.terrain[*index];
    const std::int64_t w = doc.width();
    const std::int64_t h = doc.height();
    std::vector<map::TerrainCell> codes;
    for (const auto& [x, y] : cells) {
        // Cells may be negative or past the edge, as when a clip overhangs the map. The check must
        // precede the lookup, which is row by row: in a map 10 wide, cell (3, 2) reads code 23.
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        codes.push_back({x, y, doc.terrain.codes[static_cast<std::size_t>(y * w + x)]});
    }
    if (!codes.empty() && has_compiled(view)) view.patch_terrain(codes);
}

std::vector<std::pair<gfx::Vec2, gfx::Vec2>> dashes(gfx::Vec2 a, gfx::Vec2 b, float dash, float gap,
                                                    float offset) {
    std::vector<std::pair<gfx::Vec2, gfx::Vec2>> out;
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    const float period = dash + gap;
    // Written as negated comparisons so that NaN is refused as well. An infinite length would keep
    // the loop below from ending.
    if (!(len > 0.0f) || !(dash > 0.0f) || !(period > 0.0f) || !std::isfinite(len) ||
        !std::isfinite(offset))
        return out;
    const auto at = [&](float t) { return gfx::Vec2{a.x + dx * t / len, a.y + dy * t / len}; };
    // The dash that covers the line's start begins at offset - period, or
    // at the offset itself once the offset is reduced into 0..period.
    float start = std::fmod(offset, period);
    // fmod keeps the sign of the offset, so a negative remainder is lifted into the period first.
    // With dash 4, gap 4 and offset 6, start becomes -2; a line of length 20 then gets dashes 0–2,
    // 6–10 and 14–18.
    if (start < 0.0f) start += period;
    if (start > 0.0f) start -= period;
    for (float s = start; s < len; s += period) {
        const float from = std::max(s, 0.0f);
        const float to = std::min(s + dash, len);
        // Drops a first dash that ends before the line begins: offset 2 with 4 and 4 starts at -6
        // and ends at -2.
        if (to > from) out.emplace_back(at(from), at(to));
    }
    return out;
}

void DrawListLines::dashed(gfx::Vec2 a, gfx::Vec2 b, float dash, float gap, float offset,
                           std::uint32_t rgb, float width) {
    auto* list = static_cast<ImDrawList*>(list_);
    // The colour is packed as 0xRRGGBB, so 0xF4F4F4 gives 244 for each channel, drawn fully
    // opaque.
    const ImU32 colour = IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
    for (const auto& [from, to] : dashes(a, b, dash, gap, offset))
        list->AddLine(ImVec2(from.x, from.y), ImVec2(to.x, to.y), colour, width);
}

float ant_phase(double time) {
    // The wrap at 8 equals one dash plus one gap in draw_ants, so the pattern moves on without a
    // jump. The remainder is taken in double, before narrowing, to keep motion smooth at large
    // times.
    return static_cast<float>(std::fmod(time * 12.0, 8.0));
}

void draw_ants(Lines& lines, const canvas::Cam& cam, float pixels_per_point,
               std::span<const select::Edge> outline, double time) {
    const float phase = ant_phase(time);
    // The camera's result is divided by pixels_per_point because Lines works in points.
    const auto point = [&](std::int32_t x, std::int32_t y) {
        const gfx::Vec2 p = cam.point_of({static_cast<float>(x), static_cast<float>(y)});
        return gfx::Vec2{p.x / pixels_per_point, p.y / pixels_per_point};
    };
    for (const select::Edge& e : outline) {
        const gfx::Vec2 a = point(e.x0, e.y0);
        const gfx::Vec2 b = point(e.x1, e.y1);
        lines.dashed(a, b, 4.0f, 4.0f, phase, ANT_LIGHT, 1.0f);
        // Shifted by one dash length, the dark dashes fill the gaps of the light ones. At phase 1,
        // light covers 1–5 and dark 5–9, so the border has no bare stretches.
        lines.dashed(a, b, 4.0f, 4.0f, phase + 4.0f, ANT_DARK, 1.0f);
    }
}

}  // namespace ui::studio::selection
