/*
 * Draws the palette and stamp docks and turns clicks in them into changes of the canvas. Each
 * frame palette_dock derives the section from the active tool, folds the search text and passes it
 * to that section's rows or grid; these mark the entry that equals c.pick and hand a clicked one
 * to choose, which applies it. Section 6 goes to stamps_dock instead, which loads a stamp's clip
 * into the canvas without a pick. The grid namespace lays out plain cells and knows nothing of
 * picks; panel_grid translates between the two. Filter text, section, picks and the stamp list
 * live in the Canvas, so the functions keep nothing between frames themselves.
 */
#include "ui/studio/map_tab/palette.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "pack/terrain/terrain.h"
#include "runtime/i18n.h"
#include "runtime/search.h"
#include "studio/palette.h"
#include "studio/workspace.h"
#include "ui/studio/bodies.h"
#include "ui/studio/icons.h"
#include "ui/studio/map_tab/switch.h"
#include "ui/studio/stamp_form.h"
#include "ui/studio/thumbs.h"

namespace ui::studio::map_tab {

namespace {

constexpr ImU32 rgb(int r, int g, int b) {
    return IM_COL32(r, g, b, 255);
}
constexpr ImU32 HINT = rgb(110, 117, 128);
constexpr ImU32 SELECTED_BG = rgb(51, 56, 65);
constexpr ImU32 SELECTED_LINE = rgb(79, 140, 255);
constexpr ImU32 HOVER_BG = rgb(41, 45, 52);
constexpr ImU32 LABEL_SELECTED = rgb(228, 231, 236);
constexpr ImU32 LABEL = rgb(160, 167, 178);
constexpr ImU32 BOX = rgb(41, 45, 52);

// Indexed by the section number that section_for returns, so the order must match its cases.
// Section 6 has no entry here because stamps_dock draws that body without a heading.
constexpr std::array<std::string_view, 6> SECTIONS = {"Terrain", "Hills",     "Forest",
                                                      "Objects", "Buildings", "Armies"};
// Each key serves three times: as the thumbnail's key, as the pick's value and, untranslated, as
// the label that is shown and searched.
constexpr std::array<std::string_view, 16> BUILDINGS = {
    "palace", "town",         "village",       "castle",   "fort",  "tavern",
    "market", "church",       "smithy",        "shipyard", "altar", "dungeon_entrance",
    "ruins",  "stone_bridge", "wooden_bridge", "obelisk"};
constexpr std::array<std::string_view, 7> ARMIES = {
    "feudal", "bandits", "peasants", "inactive", "necromancer", "ghosts", "zombies"};

// Codes above 15 take the colour of 15, so a stray code in a stamp's terrain can't read past the
// table.
ImU32 colour_of(std::uint8_t code) {
    const auto& c = pack::terrain::DEFAULT_COLOURS[std::min<std::uint8_t>(code, 15)];
    return rgb(c.r, c.g, c.b);
}

std::string lowered(std::string_view text) {
    return search::fold(text);
}

// The filter must already be folded, as palette_dock does once per frame; only the label is folded
// here. An unfolded filter could miss labels that differ from it just in case.
bool wanted(std::string_view filter, std::string_view label) {
    return filter.empty() || lowered(label).find(filter) != std::string::npos;
}

// A row of the whole width: background by state; true when clicked.
bool row_frame(const char* id, float h, bool selected, ImVec2& at, float& w) {
    // Taken before the button, which moves the cursor on to the next row; the caller draws its
    // contents from this corner.
    at = ImGui::GetCursorScreenPos();
    // ImGui asserts on an invisible button of zero width, so a dock squeezed to nothing still gets
    // one point.
    w = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // The button stays the last ImGui item on return, since drawing into the list adds none.
    // Callers rely on that when they ask IsItemHovered right after.
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(w, h));
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 end(at.x + w, at.y + h);
    if (selected) {
        list->AddRectFilled(at, end, SELECTED_BG, 4.0f);
        // The half-point inset keeps the outline within the row's own rectangle instead of
        // straddling its edge.
        list->AddRect(ImVec2(at.x + 0.5f, at.y + 0.5f), ImVec2(end.x - 0.5f, end.y - 0.5f),
                      SELECTED_LINE, 4.0f);
    } else if (ImGui::IsItemHovered()) {
        list->AddRectFilled(at, end, HOVER_BG, 4.0f);
    }
    return clicked;
}

void label_at(ImVec2 at, float h, const std::string& text, bool selected) {
    ImFont* font = ImGui::GetFont();
    const ImVec2 size = font->CalcTextSizeA(13.5f, 1e9f, 0.0f, text.c_str());
    ImGui::GetWindowDrawList()->AddText(font, 13.5f, ImVec2(at.x, at.y + (h - size.y) * 0.5f),
                                        selected ? LABEL_SELECTED : LABEL, text.c_str());
}

void terrain_rows(Canvas& c, std::string_view filter) {
    for (std::uint8_t code = 0; code < 16; ++code) {
        const std::string title = terrain_title(code);
        if (!wanted(filter, title)) continue;
        // Null when the current pick is of another kind, and then no terrain row is marked.
        const auto* picked = std::get_if<Pick::Terrain>(&c.pick.value);
        const bool selected = picked && picked->code == code;
        ImVec2 at;
        float w = 0;
        // Built from the code rather than the title, so rows stay distinct to ImGui even if two
        // translations coincide.
        const std::string id = "##terrain-" + std::to_string(code);
        if (row_frame(id.c_str(), 24.0f, selected, at, w)) choose(c, Pick{Pick::Terrain{code}});
        const bool hovered = ImGui::IsItemHovered();
        ImGui::GetWindowDrawList()->AddRectFilled(
            ImVec2(at.x + 6, at.y + 5), ImVec2(at.x + 20, at.y + 19), colour_of(code), 2.0f);
        label_at(ImVec2(at.x + 28, at.y), 24.0f, title, selected);
        if (hovered) ImGui::SetTooltip("%s", title.c_str());
    }
}

// Draws one row with a square picture of side h - 8, so 36 in a row of 44, and the label to its
// right. The ImGui id comes from the label, so labels shown together must differ.
void thumb_row(Canvas& c, gfx::TextureFactory& textures, std::string_view filter,
               std::optional<std::string_view> thumb, char32_t icon, const std::string& label,
               const Pick& pick, float h) {
    if (!wanted(filter, label)) return;
    const bool selected = c.pick == pick;
    ImVec2 at;
    float w = 0;
    const std::string id = "##row-" + label;
    const bool clicked = row_frame(id.c_str(), h, selected, at, w);
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 a(at.x + 4, at.y + 4);
    const ImVec2 b(a.x + h - 8, a.y + h - 8);
    // Stays empty when the row has no thumbnail key or when the cache gives no texture; both cases
    // fall back to a box with the glyph at half the box's size.
    std::optional<gfx::Texture> texture;
    if (thumb) texture = c.thumbs.texture(textures, thumbs::Group::Objects, *thumb);
    if (texture) {
        list->AddImage(gfx::gui::texture_id(*texture), a, b);
    } else {
        list->AddRectFilled(a, b, BOX, 3.0f);
        const std::string glyph = icons::text(icon);
        const float size = (h - 8) * 0.5f;
        const ImVec2 g = ImGui::GetFont()->CalcTextSizeA(size, 1e9f, 0.0f, glyph.c_str());
        list->AddText(ImGui::GetFont(), size,
                      ImVec2(a.x + (h - 8 - g.x) * 0.5f, a.y + (h - 8 - g.y) * 0.5f), HINT,
                      glyph.c_str());
    }
    label_at(ImVec2(at.x + h + 4, at.y), h, label, selected);
    if (hovered) ImGui::SetTooltip("%s", label.c_str());
    // Selection was read at the top, so a newly chosen row gets its highlight in the next frame.
    if (clicked) choose(c, pick);
}

// Shows the keys whose labels match as a grid and chooses the clicked one. The spans keys, labels
// and icons_of run in parallel: an index found in labels is used in all three, so they need equal
// lengths. The make argument turns a key into a Pick, both to test for the current pick and to
// choose.
template <class Make>
void panel_grid(Canvas& c, gfx::TextureFactory& textures, std::string_view filter,
                thumbs::Group group, std::span<const std::string_view> keys,
                std::span<const std::string> labels, std::span<const std::string> icons_of,
                Make make) {
    const std::vector<std::size_t> shown = grid::filter(filter, labels);
    std::vector<grid::Cell> cells;
    for (const std::size_t i : shown)
        cells.push_back({c.thumbs.texture(textures, group, keys[i]), labels[i], icons_of[i],
                         make(std::string(keys[i])) == c.pick});
    // The grid answers with a position among the shown cells, which goes back through shown to the
    // key. With shown = {3, 0}, a click on cell 1 chooses keys[0].
    if (const auto clicked = grid::grid(cells, 72.0f))
        choose(c, make(std::string(keys[shown[*clicked]])));
}

}  // namespace

// Choosing the current pick again leaves last_pick alone, so a swap still returns to the earlier
// pick, but the pick is applied anyway. The argument must not refer to c.last_pick, which is
// overwritten before the argument is copied.
void choose(Canvas& c, const Pick& pick) {
    if (!(pick == c.pick)) {
        c.last_pick = c.pick;
        c.pick = pick;
    }
    pick.apply(c);
}

// Bypasses choose, since both picks change places at once; a second swap restores the first state.
void swap_picks(Canvas& c) {
    std::swap(c.pick, c.last_pick);
    c.pick.apply(c);
}

// A tool without a section of its own keeps the current one, so switching to it doesn't change
// what the palette shows. That holds for 6 too: after the Stamp tool such a tool still shows the
// stamps.
std::uint8_t section_for(Tool tool, std::uint8_t current) {
    switch (tool) {
        case Tool::Terrain:
        case Tool::Fill:
        case Tool::Wand:
        case Tool::Eraser:
        case Tool::Eyedropper:
            return 0;
        case Tool::Hills:
            return 1;
        case Tool::Forest:
            return 2;
        case Tool::Object:
            return 3;
        case Tool::Building:
            return 4;
        case Tool::Army:
            return 5;
        case Tool::Stamp:
            return 6;
        default:
            return current;
    }
}

// Aims at 120 points for the longer side, held between 1 and 6 points per cell. A 40 × 20 stamp
// gets 3, a 10 × 10 one would get 12 and is held to 6, and a side of 300 would get 0.4 and is
// raised to 1, so its picture outgrows 120. The 1u keeps an empty clip from dividing by zero.
float stamp_scale(std::uint32_t width, std::uint32_t height) {
    const float side = static_cast<float>(std::max({width, height, 1u}));
    return std::min(std::max(120.0f / side, 1.0f), 6.0f);
}

std::string heading(std::uint8_t section) {
    if (section >= SECTIONS.size()) return {};
    return search::upper(i18n::tr(SECTIONS[section]));
}

void palette_dock(Viewer& v, gfx::TextureFactory& textures) {
    Canvas& c = v.canvas;
    // Stored back into the canvas because it is next frame's fallback for tools without a section.
    c.palette_section = section_for(c.tool, c.palette_section);
    if (c.palette_section == 6) return stamps_dock(v);
    ImGui::SetNextItemWidth(-1.0f);
    gfx::gui::input_text_with_hint("##palette-filter", std::string(i18n::tr("Search")).c_str(),
                                   c.palette_filter);
    ImGui::Dummy(ImVec2(0, 4));
    std::string_view trimmed = c.palette_filter;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t'))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
        trimmed.remove_suffix(1);
    const std::string filter = lowered(trimmed);
    // ImGui wants EndChild for every BeginChild whatever it returns, so the cases below break out
    // rather than return.
    ImGui::BeginChild("##palette-body");
    ImGui::PushStyleColor(ImGuiCol_Text, HINT);
    ImGui::TextUnformatted(heading(c.palette_section).c_str());
    ImGui::PopStyleColor();
    switch (c.palette_section) {
        case 0:
            terrain_rows(c, filter);
            break;
        case 1:
            thumb_row(c, textures, filter, "hills", 0xE7AE, std::string(i18n::tr("Hills")),
                      Pick{Pick::Hills{}}, 44.0f);
            break;
        case 2:
            for (std::uint8_t family = 0; family < 10; ++family) {
                std::optional<std::string_view> thumb;
                // Only families 0 and 8 name a thumbnail here; the others show the glyph.
                if (family == 0) thumb = "trees";
                if (family == 8) thumb = "dead_trees";
                thumb_row(c, textures, filter, thumb, 0xE6DA, forest_label(false, family),
                          Pick{Pick::Forest{0, family}}, 32.0f);
            }
            thumb_row(c, textures, filter, "thicket", 0xEBAE, forest_label(true, 0),
                      Pick{Pick::Forest{1, 0}}, 32.0f);
            break;
        case 3: {
            // The three arrays share one order. The keys go into the pick and the thumbnail
            // lookup, while the translated labels are what the search sees.
            const std::string_view keys[] = {"mountains", "stones"};
            const std::string labels[] = {std::string(i18n::tr("Mountains")),
                                          std::string(i18n::tr("Stones"))};
            const std::string glyphs[] = {icons::text(0xE7AE), icons::text(0xE1DA)};
            panel_grid(c, textures, filter, thumbs::Group::Objects, keys, labels, glyphs,
                       Pick::object);
            break;
        }
        case 4:
        case 5: {
            const bool buildings = c.palette_section == 4;
            const std::span<const std::string_view> keys =
                buildings ? std::span<const std::string_view>(BUILDINGS)
                          : std::span<const std::string_view>(ARMIES);
            std::vector<std::string> labels(keys.begin(), keys.end());
            // Empty glyphs: a building or army without a texture shows as a plain box.
            const std::vector<std::string> glyphs(keys.size());
            if (buildings)
                panel_grid(c, textures, filter, thumbs::Group::Buildings, keys, labels, glyphs,
                           Pick::building);
            else
                panel_grid(c, textures, filter, thumbs::Group::Figures, keys, labels, glyphs,
                           Pick::army);
            break;
        }
        default:
            break;
    }
    ImGui::Dummy(ImVec2(0, 6));
    ImGui::PushStyleColor(ImGuiCol_Text, HINT);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(i18n::tr("X swaps the last two picks").data());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::EndChild();
}

void stamps_dock(Viewer& v) {
    Canvas& c = v.canvas;
    // Listed once and then kept, so the disk isn't asked each frame. A stamp saved later appears
    // only after c.stamps has been reset.
    if (!c.stamps) c.stamps = ::studio::region::list_stamps(v.workspace.root);
    ImGui::TextWrapped(
        "%s",
        i18n::tr("Select cells, then Ctrl+Alt+S saves them: the stamps of this package").data());
    if (c.stamps->empty()) {
        ImGui::TextUnformatted(i18n::tr("No stamps yet.").data());
        return;
    }
    // Remembered during the list and acted on after EndChild, so the canvas doesn't change while
    // rows are still being drawn.
    std::optional<std::size_t> picked;
    ImGui::BeginChild("##stamps-list");
    bodies::stamp_rows(c.stamps->size(), [&](std::size_t i) {
        stamp_picture((*c.stamps)[i].clip);
        ImGui::SameLine();
        ImGui::BeginGroup();
        if (stamp_form::card((*c.stamps)[i])) picked = i;
        ImGui::EndGroup();
    });
    ImGui::EndChild();
    if (picked) {
        v.stamp_picked = true;
        // The clip is copied into the canvas, so pasting doesn't depend on the list staying
        // loaded. The Stamp tool set below also makes section_for keep returning 6.
        c.clip = (*c.stamps)[*picked].clip;
        c.clip_is_stamp = true;
        c.clip_origin = {0, 0};
        c.paste_armed = true;
        c.paste_once = false;
        c.tool = Tool::Stamp;
    }
}

void stamp_picture(const ::studio::region::Clip& clip) {
    const float k = stamp_scale(clip.width, clip.height);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Drawing into the list takes no room in the layout, so the dummy reserves the picture's area
    // for whatever follows.
    ImGui::Dummy(ImVec2(clip.width * k, clip.height * k));
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (std::uint32_t y = 0; y < clip.height; ++y)
        for (std::uint32_t x = 0; x < clip.width; ++x) {
            const std::size_t i = std::size_t{y} * clip.width + x;
            // Cells are stored row by row, so once the index passes the end every later one would
            // too; a short terrain array leaves the rest of the picture blank.
            if (i >= clip.terrain.size()) return;
            list->AddRectFilled(ImVec2(at.x + x * k, at.y + y * k),
                                ImVec2(at.x + (x + 1) * k, at.y + (y + 1) * k),
                                colour_of(clip.terrain[i]));
        }
}

}  // namespace ui::studio::map_tab

namespace ui::studio::grid {

using map_tab::BOX;
using map_tab::HINT;
using map_tab::HOVER_BG;
using map_tab::LABEL;
using map_tab::LABEL_SELECTED;
using map_tab::SELECTED_BG;
using map_tab::SELECTED_LINE;

// At 72 points a cell, 300 points give 4 columns and 100 give the minimum of 2. The negated test
// also catches a NaN width, and the cap of 4096 keeps the cast in range. The result is never zero,
// which grid needs for its remainder.
std::uint32_t columns(float available, float cell_width) {
    if (!(cell_width > 0.0f)) return 2;
    const float n = std::floor(available / cell_width);
    return n >= 2.0f ? static_cast<std::uint32_t>(std::min(n, 4096.0f)) : 2;
}

// Unlike the substring test of the terrain rows, this ranks, so the result can be in another order
// than the labels; a blank query keeps their order.
std::vector<std::size_t> filter(std::string_view query, std::span<const std::string> labels) {
    while (!query.empty() && (query.front() == ' ' || query.front() == '\t'))
        query.remove_prefix(1);
    while (!query.empty() && (query.back() == ' ' || query.back() == '\t')) query.remove_suffix(1);
    if (query.empty()) {
        std::vector<std::size_t> all(labels.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        return all;
    }
    std::vector<std::vector<std::string_view>> items;
    items.reserve(labels.size());
    // The ranking takes several texts per item, so each label becomes a list of one. The views
    // point into labels, which must outlive the call.
    for (const std::string& label : labels) items.push_back({label});
    std::vector<std::size_t> out;
    for (const auto& [index, score] : ::studio::palette::rank(query, items)) out.push_back(index);
    return out;
}

std::string elide(std::string_view label, float width) {
    const std::string whole(label);
    if (ImGui::CalcTextSize(whole.c_str()).x <= width) return whole;
    const std::string dots = "\u2026";
    std::string cut = whole;
    // Drops a character at a time and measures again with the dots added. If not even one
    // character fits, the dots alone are returned, even when they are wider than the width.
    while (!cut.empty()) {
        // One character off the end: its continuation bytes, then its lead.
        while (!cut.empty()) {
            const auto byte = static_cast<unsigned char>(cut.back());
            cut.pop_back();
            // Continuation bytes look like 10xxxxxx, so the loop stops after removing a lead or
            // ASCII byte. For an é stored as C3 A9 it removes A9, goes on, removes C3 and stops,
            // never leaving half a character.
            if ((byte & 0xC0) != 0x80) break;
        }
        if (ImGui::CalcTextSize((cut + dots).c_str()).x <= width) return cut + dots;
    }
    return dots;
}

std::optional<std::size_t> grid(std::span<const Cell> cells, float cell_width) {
    const std::uint32_t n = columns(ImGui::GetContentRegionAvail().x, cell_width);
    std::optional<std::size_t> clicked;
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Every cell but the first of a row joins the previous line without spacing, matching
        // columns, which counts bare cell widths.
        if (i % n != 0) ImGui::SameLine(0.0f, 0.0f);
        const Cell& cell = cells[i];
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // All the cells share the name "##cell"; the index on the id stack tells them apart.
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::InvisibleButton("##cell", ImVec2(cell_width, 86.0f))) clicked = i;
        const bool hovered = ImGui::IsItemHovered();
        ImGui::PopID();
        const ImVec2 end(at.x + cell_width, at.y + 86.0f);
        if (cell.selected) {
            list->AddRectFilled(at, end, SELECTED_BG, 4.0f);
            list->AddRect(ImVec2(at.x + 0.5f, at.y + 0.5f), ImVec2(end.x - 0.5f, end.y - 0.5f),
                          SELECTED_LINE, 4.0f);
        } else if (hovered) {
            list->AddRectFilled(at, end, HOVER_BG, 4.0f);
        }
        // A 64-point picture centred across the cell, 4 points from the top; in a 72-point cell
        // that leaves 4 on each side. The label starts 2 points below it, inside the 86-point
        // height.
        const ImVec2 a(at.x + (cell_width - 64.0f) * 0.5f, at.y + 4.0f);
        const ImVec2 b(a.x + 64.0f, a.y + 64.0f);
        if (cell.texture) {
            list->AddImage(gfx::gui::texture_id(*cell.texture), a, b);
        } else {
            list->AddRectFilled(a, b, BOX, 3.0f);
            if (!cell.icon.empty()) {
                const ImVec2 g =
                    ImGui::GetFont()->CalcTextSizeA(32.0f, 1e9f, 0.0f, cell.icon.c_str());
                list->AddText(ImGui::GetFont(), 32.0f,
                              ImVec2(a.x + (64.0f - g.x) * 0.5f, a.y + (64.0f - g.y) * 0.5f), HINT,
                              cell.icon.c_str());
            }
        }
        const std::string shown = elide(cell.label, cell_width - 4.0f);
        const ImVec2 size = ImGui::GetFont()->CalcTextSizeA(13.5f, 1e9f, 0.0f, shown.c_str());
        list->AddText(ImGui::GetFont(), 13.5f,
                      ImVec2(at.x + (cell_width - size.x) * 0.5f, b.y + 2.0f),
                      cell.selected ? LABEL_SELECTED : LABEL, shown.c_str());
        if (hovered) ImGui::SetTooltip("%s", cell.label.c_str());
    }
    return clicked;
}

}  // namespace ui::studio::grid
