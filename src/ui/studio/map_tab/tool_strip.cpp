/*
 * Draws the tool buttons from a table that pairs each command with a tool number. Icon, id and
 * availability come from the command table, so STRIP holds only grouping and order. The caller
 * passes the current tool and gets back the id of a clicked command; nothing is remembered between
 * calls.
 */
#include "ui/studio/map_tab/tool_strip.h"

#include "gfx/gui_toolkit.h"
#include "runtime/i18n.h"
#include "ui/studio/commands.h"
#include "ui/studio/icons.h"
#include "ui/studio/theme.h"

namespace ui::studio::map_tab {

// Keep a group's entries together, since a change of group number from one entry to the next draws
// a separator.
const std::array<StripTool, 14> STRIP{{
    {1, "tool-select", SELECT},
    {2, "tool-brush", TERRAIN},
    {2, "tool-eraser", ERASER},
    {2, "tool-fill", FILL},
    {2, "tool-eyedrop", EYEDROP},
    {3, "tool-marquee", MARQUEE},
    {3, "tool-lasso", LASSO},
    {3, "tool-wand", WAND},
    {4, "tool-stamp", STAMP},
    {4, "tool-army", ARMY},
    {4, "tool-building", BUILDING},
    {5, "tool-point", POINT},
    {5, "tool-trigger", TRIGGER_ZONE},
    {6, "tool-hand", HAND},
}};

namespace {

// The brush button stands for all three brushes.
bool is_current(const StripTool& t, std::uint8_t current) {
    // Hills and forests have no button of their own, so without this case the strip would show no
    // tool as selected while they are in use.
    if (t.tool == TERRAIN) return current == TERRAIN || current == HILLS || current == FORESTS;
    return t.tool == current;
}

}  // namespace

std::optional<std::string_view> tool_strip(
    std::uint8_t current, const std::function<std::string(std::string_view)>& tip) {
    const float z = theme::current_zoom();
    std::optional<std::string_view> clicked;
    std::uint8_t group = STRIP[0].group;
    for (const StripTool& t : STRIP) {
        if (t.group != group) {
            group = t.group;
            ImGui::Dummy(ImVec2(0, 3 * z));
            ImGui::Separator();
            ImGui::Dummy(ImVec2(0, 3 * z));
        }
        // The result is used without a check, so each command named in STRIP must exist in the
        // command table.
        const commands::Command& c = *commands::find(t.command);
        // A command with a note counts as unavailable: the button is disabled and the note joins
        // its tooltip.
        const bool available = c.note.empty();
        const bool selected = is_current(t, current);
        const std::string label = icons::text(c.icon) + "##" + std::string(c.id);
        if (selected)
            ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_Header));
        ImGui::BeginDisabled(!available);
        // The icon at 18 points: the 16-point face, scaled.
        ImGui::PushFont(theme::font(theme::TextStyle::Heading));
        ImGui::SetWindowFontScale(18.0f / 16.0f);
        const bool pressed = ImGui::Button(label.c_str(), ImVec2(34 * z, 30 * z));
        // The scale belongs to the window and not to the font stack, so PopFont doesn't undo it;
        // left at 1.125 it would enlarge whatever the window draws next.
        ImGui::SetWindowFontScale(1.0f);
        ImGui::PopFont();
        ImGui::EndDisabled();
        if (selected) ImGui::PopStyleColor();
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
            std::string text = tip(c.id);
            if (!available) text += "\n" + std::string(i18n::tr(c.note));
            ImGui::SetTooltip("%s", text.c_str());
        }
        if (pressed && available) clicked = c.id;
    }
    return clicked;
}

}  // namespace ui::studio::map_tab
