// The command palette's rows and their drawing.
#include <string>

#include "gfx/gui_toolkit.h"
#include "runtime/i18n.h"
#include "ui/studio/icons.h"
#include "ui/studio/screen.h"
#include "ui/studio/theme.h"

namespace ui::studio::palette {

namespace {

// Always opaque.
ImU32 rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return IM_COL32(r, g, b, 255);
}

// Text of `size` points, vertically centred in the row at x.
void text_at(ImDrawList* list, float x, float top, float height, float size, ImU32 colour,
             const std::string& text) {
    // A row 26 high with text 16 high starts the text 5 below the top. The huge width limit only
    // measures and never wraps.
    const float z = theme::current_zoom();
    ImFont* font = ImGui::GetFont();
    const float px = size * z;
    const float h = font->CalcTextSizeA(px, 1e9f, 0.0f, text.c_str()).y;
    list->AddText(font, px, ImVec2(x, top + (height - h) / 2), colour, text.c_str());
}

// Scales by the zoom as text_at does, so pass the same size to both or the text beside it will be
// misplaced.
float width_of(float size, const std::string& text) {
    return ImGui::GetFont()
        ->CalcTextSizeA(size * theme::current_zoom(), 1e9f, 0.0f, text.c_str())
        .x;
}

}  // namespace

// One row per command, in table order; ranked indices given to draw_list point into this list.
std::vector<Row> rows(const commands::Keys& keys) {
    std::vector<Row> out;
    out.reserve(commands::TABLE.size());
    for (const commands::Command& c : commands::TABLE) {
        Row r;
        r.title = std::string(i18n::tr_ctx("studio", c.label));
        r.detail = std::string(
            i18n::tr(c.scope == commands::Scope::MapWorkspace ? "Map workspace" : "Everywhere"));
        if (const auto b = commands::binding_of(c, keys)) r.key = b->text();
        // Id, English label and translated title are all kept as search keys, so a command can be
        // found by its English name in another language too.
        r.keys = {std::string(c.id), std::string(c.label), r.title};
        r.icon = c.icon;
        r.id = c.id;
        r.enabled = c.note.empty();
        out.push_back(std::move(r));
    }
    return out;
}

// An invisible button takes the input and reserves the space, then the row is painted over it.
// Returns whether the row is hovered and, if an enabled row was clicked, its id.
std::pair<bool, std::optional<std::string_view>> draw_row(const Row& row, bool selected) {
    const float z = theme::current_zoom();
    const float w = ImGui::GetContentRegionAvail().x;
    const float h = 26 * z;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The button has the same label in each row, so the command id is pushed to tell the rows
    // apart.
    ImGui::PushID(row.id.data(), row.id.data() + row.id.size());
    const bool clicked = ImGui::InvisibleButton("##row", ImVec2(w, h));
    ImGui::PopID();
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 end(at.x + w, at.y + h);
    if (selected) {
        list->AddRectFilled(at, end, rgb(51, 56, 65), 3 * z);
        list->AddRect(at, end, rgb(79, 140, 255), 3 * z, 0, 1.0f);
    } else if (hovered) {
        list->AddRectFilled(at, end, rgb(41, 45, 52), 3 * z);
    }
    const ImU32 main = row.enabled ? rgb(228, 231, 236) : rgb(110, 117, 128);
    text_at(list, at.x + 8 * z, at.y, h, 16, main, icons::text(row.icon));
    text_at(list, at.x + 32 * z, at.y, h, 13.5f, main, row.title);
    std::string detail = row.detail;
    // A disabled row shows its key in the dim detail text; an enabled one shows it at the right
    // edge.
    if (!row.enabled && !row.key.empty()) detail += " · " + row.key;
    text_at(list, at.x + 40 * z + width_of(13.5f, row.title), at.y, h, 12, rgb(160, 167, 178),
            detail);
    if (row.enabled && !row.key.empty())
        text_at(list, end.x - 8 * z - width_of(12, row.key), at.y, h, 12, rgb(200, 200, 200),
                row.key);
    std::optional<std::string_view> id;
    if (clicked && row.enabled) id = row.id;
    return {hovered, id};
}

// Draws at most count rows, in ranked order. Here selected is a position in ranked, not an index
// into rows.
void draw_list(std::size_t count, const std::vector<Row>& rows,
               const std::vector<std::size_t>& ranked, std::size_t& selected,
               std::optional<std::string_view>& chosen) {
    for (std::size_t i = 0; i < count && i < ranked.size(); ++i) {
        const auto [hovered, clicked] = draw_row(rows[ranked[i]], i == selected);
        // The squared length is above zero once the mouse moves on either axis. A resting pointer
        // therefore doesn't pull the selection back to its row after something else has moved it.
        if (hovered && ImGui::GetIO().MouseDelta.x * ImGui::GetIO().MouseDelta.x +
                               ImGui::GetIO().MouseDelta.y * ImGui::GetIO().MouseDelta.y >
                           0.0f)
            selected = i;
        // The first choice stands, including one the caller had already set.
        if (clicked && !chosen) chosen = clicked;
    }
}

}  // namespace ui::studio::palette
