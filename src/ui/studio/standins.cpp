/*
 * Draws plain bodies for the studio's tabs and answers the cell selection commands with log lines.
 * A tab's body is chosen by its enumerator, and one whose log, rows or map is not set draws
 * nothing. The commands share the caller's Canvas and log: they test the canvas's flags, and the
 * one they set is `floating`, when a paste is armed.
 */
#include "ui/studio/standins.h"

#include <algorithm>
#include <array>

#include "gfx/gui_toolkit.h"
#include "runtime/i18n.h"
#include "ui/studio/bodies.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/icons.h"
#include "ui/studio/theme.h"

namespace ui::studio::standin {

std::string Viewer::title(Tab tab) const {
    // Indexed by the tab's numeric value, so the order has to follow the enumerators of Tab; value
    // 4, say, gives Output.
    static constexpr std::array<const char*, 14> TITLES{
        "File system", "Map",    "Script",    "Problems", "Output",  "Minimap", "Stamps",
        "Palette",     "Layers", "Inspector", "Triggers", "Trigger", "Dialogs", "Variables"};
    return std::string(i18n::tr(TITLES[static_cast<std::size_t>(tab)]));
}

void Viewer::output() const {
    if (log) bodies::output_area(*log);
}

void Viewer::problem_rows() const {
    if (!problems) return;
    for (const auto& p : *problems) {
        const std::string where = p.file + (p.line ? ":" + std::to_string(*p.line) : std::string());
        const char* kind = p.severity == pack::diag::Severity::Error ? "Error" : "Warning";
        ImGui::TextDisabled("%s  %s", std::string(i18n::tr(kind)).c_str(), where.c_str());
        bodies::problem_row(p);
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
