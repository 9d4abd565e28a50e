/*
 * Draws the map tools' controls and keeps no state of its own: most widgets write straight into
 * the caller's Canvas, while a clicked command comes back as its id for the caller to run.
 * tool_strip walks a fixed table of buttons, and options_row chooses by the current tool which of
 * the small helpers to run. Those helpers ask next_in_row for room before they draw, and tooltip
 * reads the item drawn just before it, so the order of calls inside a control matters. Each style,
 * colour or disabled block is closed in the function that opens it.
 */
#include "ui/studio/map_tab/strip.h"

#include <array>

#include "gfx/gui_toolkit.h"
#include "runtime/i18n.h"
#include "ui/studio/commands.h"
#include "ui/studio/icons.h"
#include "ui/studio/inspector_kit.h"
#include "ui/studio/theme.h"

namespace ui::studio::map_tab {

namespace {

// Entries of one group must stay next to each other, because tool_strip draws a separator wherever
// the group number changes from one entry to the next. An entry without a tool is drawn disabled
// and can't be answered.
constexpr std::array<StripEntry, 14> STRIP = {{
    {1, "tool-select", 0xE1DC, Tool::Select},
    {2, "tool-brush", 0xE6F0, Tool::Terrain},
    {2, "tool-eraser", 0xE21E, Tool::Eraser},
    {2, "tool-fill", 0xE392, Tool::Fill},
    {2, "tool-eyedrop", 0xE568, Tool::Eyedropper},
    {3, "tool-marquee", 0xE69A, Tool::Marquee},
    {3, "tool-lasso", 0xEDC6, Tool::Lasso},
    {3, "tool-wand", 0xE6B6, Tool::Wand},
    {4, "tool-stamp", 0xEA48, Tool::Stamp},
    {4, "tool-army", 0xE5BA, Tool::Army},
    {4, "tool-building", 0xE102, Tool::Building},
    {5, "tool-point", 0xE316, Tool::Point},
    {5, "tool-trigger", 0xE6D0, std::nullopt},
    {6, "tool-hand", 0xE298, Tool::Hand},
}};

// These ids go to commands::cmd_button and are compared as literals in command_enabled, so a
// renamed command has to change in both places. The order here is the order of the buttons in the
// row.
constexpr std::array<std::string_view, 8> SELECTION = {
    "select-all", "deselect", "invert", "copy", "cut", "paste", "delete", "save-stamp"};

const ImVec4 HINT_COLOUR{160.0f / 255.0f, 167.0f / 255.0f, 178.0f / 255.0f, 1.0f};
constexpr float SLIDER_WIDTH = 90.0f;

using inspector_kit::next_in_row;

// The last argument leaves out whatever follows "##", so a label that carries an id suffix
// measures as wide as it looks.
float text_width(std::string_view text) {
    return ImGui::CalcTextSize(text.data(), text.data() + text.size(), true).x;
}
// Matches the width ImGui gives a button with automatic size: the label plus the frame padding on
// both sides.
float button_width(std::string_view label) {
    return text_width(label) + 2 * ImGui::GetStyle().FramePadding.x;
}
// The box of an ImGui checkbox is a square as high as a frame, followed by the inner spacing and
// the label.
float checkbox_width(std::string_view label) {
    return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + text_width(label);
}
// ImGui shows the part before "##" but builds the widget's id from the whole label, so buttons
// stay distinct even where two of them share a glyph.
std::string glyph_label(char32_t glyph, std::string_view id) {
    return icons::text(glyph) + "##" + std::string(id);
}

// A label and the slider after it, kept on one line.
void slider_label(std::string_view english) {
    const std::string_view shown = i18n::tr(english);
    // The width asked for covers label, spacing and slider together, so that the slider the caller
    // draws next with SameLine still has its room.
    next_in_row(text_width(shown) + ImGui::GetStyle().ItemSpacing.x + SLIDER_WIDTH);
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, HINT_COLOUR);
    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
    ImGui::PopStyleColor();
}

// A hint longer than the row wraps within it.
void hint(const std::string& text) {
    // The request is capped at one pixel over the available width, so a very long text counts as
    // too wide for the rest of the row without asking for its full length. The wrap position 0
    // below then breaks it at the edge of the content region.
    next_in_row(std::min(text_width(text), ImGui::GetContentRegionAvail().x + 1.0f));
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

// Refers to the last item submitted, so call it directly after the widget it explains. It shows
// over disabled items too, which only_in_selection needs to say why its box is greyed out.
void tooltip(std::string_view english) {
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", i18n::tr(english).data());
}

// A selected button borrows the header colour. The default size of zero lets ImGui fit the button
// to its label.
bool glyph_button(char32_t glyph, std::string_view id, bool selected, ImVec2 size = {}) {
    const std::string label = glyph_label(glyph, id);
    if (selected) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_Header));
    const bool clicked = ImGui::Button(label.c_str(), size);
    if (selected) ImGui::PopStyleColor();
    return clicked;
}

// Label and tip are given in English and translated here; a click changes the value in place.
void checkbox(std::string_view english, bool& value, std::string_view tip) {
    next_in_row(checkbox_width(i18n::tr(english)));
    ImGui::Checkbox(i18n::tr(english).data(), &value);
    tooltip(tip);
}

}  // namespace

// The span views a table of static storage, so callers may keep it.
std::span<const StripEntry> strip_entries() {
    return STRIP;
}
std::span<const std::string_view> selection_commands() {
    return SELECTION;
}

// Compares each entry's tool with the current one for the highlight and answers with the command
// id, leaving the change of tool to the caller. The tip callback supplies the tooltip's text from
// a command id.
std::optional<std::string> tool_strip(Tool current,
                                      const std::function<std::string(std::string_view)>& tip) {
    const float z = theme::current_zoom();
    std::optional<std::string> answer;
    // Starting from the first entry's group keeps a separator from appearing above the first
    // button.
    std::uint8_t group = STRIP.front().group;
    for (const StripEntry& e : STRIP) {
        if (e.group != group) {
            ImGui::Dummy(ImVec2(0, 3 * z));
            ImGui::Separator();
            ImGui::Dummy(ImVec2(0, 3 * z));
            group = e.group;
        }
        const bool available = e.tool.has_value();
        ImGui::BeginDisabled(!available);
        icons::push_size(18);
        const bool clicked = glyph_button(e.glyph, e.command, available && e.tool == current,
                                          ImVec2(34 * z, 30 * z));
        icons::pop_size();
        ImGui::EndDisabled();
        // The hover test comes after EndDisabled and allows disabled items, so the unavailable
        // button still explains itself.
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
            std::string text = tip(e.command);
            const commands::Command* command = commands::find(e.command);
            if (command && !command->note.empty()) {
                // The note goes on a line of its own, once.
                const std::string note(i18n::tr(command->note));
                // A tip may already end with the note after a dash. With the note "Not yet", "Zone
                // — Not yet" is cut to "Zone" and then gets "Not yet" on a second line. The cut
                // needs an exact match with the translated note.
                const std::string inline_note = " — " + note;
                if (text.ends_with(inline_note)) text.resize(text.size() - inline_note.size());
                text += "\n" + note;
            }
            ImGui::SetTooltip("%s", text.c_str());
        }
        if (clicked && available) answer = std::string(e.command);
    }
    return answer;
}

// Selecting all and inverting work from an empty selection, and pasting depends on the clipboard
// alone. Any other id, even one not in the list, needs a selection.
bool command_enabled(std::string_view id, const Canvas& canvas) {
    if (id == "select-all" || id == "invert") return true;
    if (id == "paste") return canvas.clip.has_value();
    return canvas.selection.has_value();
}

// The count replaces {n} after translation, so a translation can place the number where it likes:
// 12 selected cells give "12 cells" in English.
std::string selection_size_label(const Canvas& canvas) {
    if (!canvas.selection) return std::string(i18n::tr("No selection"));
    return i18n::fill(i18n::tr("{n} cells"), {{"n", canvas.selection->count()}});
}

// Must agree with the flags options_row passes to brush_controls, which are written out there case
// by case: true for Hills and Forest, false for Terrain and Eraser.
bool shows_density(Tool tool) {
    return tool == Tool::Hills || tool == Tool::Forest;
}

// The grab is cleared in both directions, so an entry picked up before the switch isn't still
// carried after it.
void toggle_move(Canvas& canvas) {
    canvas.move_mode = !canvas.move_mode;
    canvas.grab = {};
}

// Draws the size slider, the size presets and the two shapes, then the density slider if asked.
// Sizes and density are copied into an int for the slider and written back only when it reports a
// change.
void brush_controls(Canvas& c, bool density) {
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    slider_label("Brush");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(SLIDER_WIDTH);
    int size = static_cast<int>(c.brush_size);
    if (ImGui::SliderInt("##brush-size", &size, 1, 15))
        c.brush_size = static_cast<std::uint32_t>(size);
    tooltip("[ and ] make it smaller and larger");
    constexpr int PRESETS[] = {1, 2, 3, 4, 5, 6, 9};
    constexpr float PRESET_WIDTH = 22.0f;
    // The presets stay together on one line, as do the two shapes.
    next_in_row(std::size(PRESETS) * (PRESET_WIDTH + gap) - gap);
    for (const int preset : PRESETS) {
        if (preset != PRESETS[0]) ImGui::SameLine();
        const std::string label = std::to_string(preset) + "##size-" + std::to_string(preset);
        // Taken before the button is drawn, since a click changes brush_size in between and the
        // colour must be popped exactly when it was pushed.
        const bool selected = c.brush_size == static_cast<std::uint32_t>(preset);
        if (selected)
            ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_Header));
        if (ImGui::Button(label.c_str(), ImVec2(PRESET_WIDTH, 26)))
            c.brush_size = static_cast<std::uint32_t>(preset);
        if (selected) ImGui::PopStyleColor();
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s",
                              i18n::fill(i18n::tr("Size {size}"), {{"size", preset}}).c_str());
    }
    next_in_row(button_width(glyph_label(0xE45E, "brush-square")) + gap +
                button_width(glyph_label(0xE18A, "brush-round")));
    // Shape 0 is the square and 1 the round brush; clicking the one already chosen changes
    // nothing.
    if (glyph_button(0xE45E, "brush-square", c.brush_shape == 0)) c.brush_shape = 0;
    tooltip("Square brush");
    ImGui::SameLine();
    if (glyph_button(0xE18A, "brush-round", c.brush_shape == 1)) c.brush_shape = 1;
    tooltip("Round brush");
    if (!density) return;
    slider_label("Density");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(SLIDER_WIDTH);
    // The slider counts in tens. A density of 35 puts it at 3 and stays 35 until the slider moves;
    // at 4 it becomes 40.
    int d = static_cast<int>(c.density / 10);
    const std::string shown = std::to_string(c.density) + " %";
    if (ImGui::SliderInt("##density", &d, 0, 10, shown.c_str()))
        c.density = static_cast<std::uint32_t>(d) * 10;
    tooltip("Shift+[ and Shift+] change it by 10 %");
}

// Without a selection the box is disabled but keeps its tick, so the setting is back in force once
// cells are selected again.
void only_in_selection(Canvas& c) {
    next_in_row(checkbox_width(i18n::tr("Only in selection")));
    const bool enabled = c.selection.has_value();
    ImGui::BeginDisabled(!enabled);
    ImGui::Checkbox(i18n::tr("Only in selection").data(), &c.only_in_selection);
    ImGui::EndDisabled();
    tooltip(enabled ? "Paint, erase, fill, scatter and stamp act only on the selected cells"
                    : "Select cells first: M, L or W");
}

// Answers only for the marquee, lasso and wand, whose case draws the command buttons; for the
// other tools the result is empty, and their controls change the canvas directly.
std::optional<std::string> options_row(Viewer& v) {
    Canvas& c = v.canvas;
    std::optional<std::string> answer;
    // The tighter spacing holds until the PopStyleVar at the end, so a case must leave by break
    // and not by return. The gaps computed in brush_controls read this value.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, ImGui::GetStyle().ItemSpacing.y));
    const auto erase_box = [&](std::string_view tip) { checkbox("Erase", c.delete_mode, tip); };
    ImGui::SameLine();
    switch (c.tool) {
        case Tool::Select:
            next_in_row(text_width(i18n::tr("Move")));
            // The explicit size keeps the selectable as wide as its text; with a width of zero it
            // would stretch across the rest of the row.
            if (ImGui::Selectable(i18n::tr("Move").data(), c.move_mode, 0,
                                  ImGui::CalcTextSize(i18n::tr("Move").data())))
                toggle_move(c);
            tooltip("A click picks a table up, the next click drops it");
            break;
        case Tool::Army:
            hint(c.army_kind);
            break;
        case Tool::Point:
            hint(std::string(i18n::tr("Click places a point")));
            break;
        case Tool::Object:
            hint(c.object_kind);
            break;
        case Tool::Building:
            hint(c.building_kind);
            checkbox("Erase", c.delete_mode, "A click removes the building that covers the cell");
            checkbox("Ignore mountains", c.ignore_mountains,
                     "Off: a building over a mountain is warned about");
            break;
        case Tool::Terrain:
        case Tool::Eraser:
            brush_controls(c, false);
            only_in_selection(c);
            break;
        case Tool::Hills:
            brush_controls(c, true);
            erase_box("Delete: the hills or plants the brush covers");
            only_in_selection(c);
            break;
        case Tool::Forest:
            brush_controls(c, true);
            checkbox("Replace trees", c.replace_trees,
                     "Only the trees and thickets the chosen family replaces are re-rolled");
            erase_box("Delete: the hills or plants the brush covers");
            only_in_selection(c);
            break;
        case Tool::Fill:
            hint(
                std::string(i18n::tr("Fills the connected cells of the clicked kind with the "
                                     "palette's kind")));
            only_in_selection(c);
            break;
        case Tool::Marquee:
        case Tool::Lasso:
        case Tool::Wand: {
            // The position in this list is the value stored in select_mode: 0 replaces, 1 adds, 2
            // subtracts. Reordering the list would change what a stored mode means.
            const std::pair<char32_t, std::string_view> modes[] = {
                {0xE69A, "Replace"}, {0xE69C, "Add"}, {0xE69E, "Subtract"}};
            for (std::uint8_t i = 0; i < 3; ++i) {
                // The first mode button needs no request for room, as it follows the SameLine made
                // before the switch.
                if (i > 0) next_in_row(button_width(glyph_label(modes[i].first, modes[i].second)));
                if (glyph_button(modes[i].first, modes[i].second, c.select_mode == i))
                    c.select_mode = i;
                tooltip(modes[i].second);
            }
            if (c.tool == Tool::Wand)
                checkbox("Contiguous", c.contiguous,
                         "Off: every cell of the clicked terrain on the map");
            const std::string size = selection_size_label(c);
            next_in_row(text_width(size));
            ImGui::AlignTextToFramePadding();
            ImGui::PushStyleColor(ImGuiCol_Text, HINT_COLOUR);
            ImGui::TextUnformatted(size.c_str());
            ImGui::PopStyleColor();
            for (const std::string_view id : SELECTION) {
                next_in_row(26 * theme::current_zoom());
                // Whether a command is enabled is worked out again on each draw, so the buttons
                // follow the selection and the clipboard.
                if (commands::cmd_button(id, v.keys, command_enabled(id, c), false))
                    answer = std::string(id);
            }
            break;
        }
        case Tool::Eyedropper:
            hint(std::string(
                i18n::tr("Click a cell: its terrain becomes the brush (Alt while painting does the "
                         "same)")));
            break;
        case Tool::Stamp:
            hint(std::string(i18n::tr("Pick a stamp in the Stamps tab, then click where it goes")));
            only_in_selection(c);
            break;
        case Tool::Hand:
            hint(std::string(
                i18n::tr("Drag to pan; Space and the middle button pan with any tool")));
            break;
    }
    // Drawn for every tool. The click only raises a flag on the canvas and burns nothing here.
    next_in_row(button_width(i18n::tr("Burn everything")));
    if (ImGui::Button(i18n::tr("Burn everything").data())) c.burn_open = true;
    ImGui::PopStyleVar();
    return answer;
}

}  // namespace ui::studio::map_tab
