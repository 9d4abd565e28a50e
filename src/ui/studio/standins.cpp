#include "ui/studio/standins.h"

#include <array>

#include "gfx/gui_toolkit.h"
#include "runtime/i18n.h"
#include "ui/studio/commands.h"
#include "ui/studio/theme.h"

namespace ui::studio::standin {

namespace {

// The tool commands by tool number, and the trigger-zone tool after them.
constexpr std::array<std::string_view, 14> STRIP{
    "tool-select",   "tool-brush", "tool-eraser",  "tool-fill",  "tool-eyedrop",
    "tool-marquee",  "tool-lasso", "tool-wand",    "tool-stamp", "tool-army",
    "tool-building", "tool-point", "tool-trigger", "tool-hand"};

constexpr std::uint8_t tool_of(std::string_view id) {
    constexpr std::array<std::pair<std::string_view, std::uint8_t>, 13> TOOLS{{
        {"tool-select", 0},
        {"tool-army", 1},
        {"tool-point", 2},
        {"tool-building", 4},
        {"tool-brush", 5},
        {"tool-fill", 8},
        {"tool-marquee", 9},
        {"tool-lasso", 10},
        {"tool-wand", 11},
        {"tool-eraser", 12},
        {"tool-eyedrop", 13},
        {"tool-stamp", 14},
        {"tool-hand", 15},
    }};
    for (const auto& [name, n] : TOOLS)
        if (name == id) return n;
    return 255;
}

}  // namespace

std::optional<std::string_view> tool_strip(std::uint8_t tool, const commands::Keys& keys) {
    std::optional<std::string_view> clicked;
    for (std::string_view id : STRIP) {
        const commands::Command& c = *commands::find(id);
        if (commands::cmd_button(id, keys, c.note.empty(), tool_of(id) == tool)) clicked = id;
    }
    return clicked;
}

std::string Viewer::title(Tab tab) const {
    static constexpr std::array<const char*, 14> TITLES{
        "File system", "Map",    "Script",    "Problems", "Output",  "Minimap", "Stamps",
        "Palette",     "Layers", "Inspector", "Triggers", "Trigger", "Dialogs", "Variables"};
    return std::string(i18n::tr(TITLES[static_cast<std::size_t>(tab)]));
}

void Viewer::output() const {
    if (!log) return;
    for (const std::string& line : *log) ImGui::TextWrapped("%s", line.c_str());
}

void Viewer::problem_rows() const {
    if (!problems) return;
    for (const auto& p : *problems) {
        const std::string where = p.file + (p.line ? ":" + std::to_string(*p.line) : std::string());
        const char* kind = p.severity == pack::diag::Severity::Error ? "Error" : "Warning";
        ImGui::TextWrapped("%s  %s  %s", std::string(i18n::tr(kind)).c_str(), where.c_str(),
                           p.message.c_str());
    }
}

void Viewer::body(Tab tab) const {
    switch (tab) {
        case Tab::Output:
            output();
            break;
        case Tab::Problems:
            problem_rows();
            break;
        case Tab::Map:
            if (map) ImGui::TextUnformatted(map->c_str());
            break;
        default:
            break;
    }
}

void copy(const Canvas& canvas, std::vector<std::string>& log) {
    if (!canvas.has_cells) log.push_back(std::string(i18n::tr("Select cells first: M, L or W")));
}

bool cut(const Canvas& canvas, std::vector<std::string>& log) {
    copy(canvas, log);
    return false;
}

void arm_paste(Canvas& canvas, std::vector<std::string>& log) {
    if (!canvas.has_clip) {
        log.push_back(std::string(i18n::tr("Nothing copied yet: select cells and press Ctrl+C")));
        return;
    }
    canvas.floating = true;
}

}  // namespace ui::studio::standin
