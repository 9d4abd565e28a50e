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

namespace {
// UI thread only, like the toolkit.
std::pair<float, float> back_at;
}  // namespace

std::pair<float, float> start_page_back() {
    return back_at;
}

bool start_page(std::map<std::string, std::string>& keys, std::uint32_t scale) {
    gui_frame::begin(keys, scale, false);
    const ImVec2 d = ImGui::GetIO().DisplaySize;
    const float z = theme::current_zoom();
    const float w = std::min(d.x - 40 * z, 560 * z);
    ImGui::SetNextWindowPos(ImVec2((d.x - w) / 2, 0));
    ImGui::SetNextWindowSize(ImVec2(w, d.y));
    ImGui::Begin("##studio-start", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground);
    ImGui::Dummy(ImVec2(0, 24 * z));
    ImGui::PushFont(theme::font(theme::TextStyle::Heading));
    ImGui::SetWindowFontScale(20.0f / 16.0f);
    ImGui::TextUnformatted(std::string(i18n::tr("Morvek Studio")).c_str());
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
    ImGui::TextColored(ImVec4(160 / 255.0f, 167 / 255.0f, 178 / 255.0f, 1.0f), "%s",
                       std::string(i18n::tr("The editor for Morvek 2.0 packages.")).c_str());
    ImGui::Dummy(ImVec2(0, 20 * z));
    ImGui::Separator();
    const std::string back = icons::text(0xE06C) + " " + std::string(i18n::tr("Back to the menu"));
    const bool clicked = ImGui::Button(back.c_str());
    back_at = {(ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
               (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2};
    ImGui::End();
    gui_frame::end();
    return clicked;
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
