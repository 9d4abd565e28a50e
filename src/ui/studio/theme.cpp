#include "ui/studio/theme.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "ui/core/display.h"
#include "ui/studio/icons.h"
#include "ui/text/fonts.h"

namespace ui::studio::theme {

namespace {

constexpr std::array<std::uint32_t, 8> SCALES{80, 90, 100, 110, 120, 130, 140, 150};

std::atomic<bool> FONTS_INSTALLED{false};
std::atomic<std::uint32_t> INSTALLS{0};

struct Fonts {
    float zoom = 0.0f;  // the zoom the atlas was built for; 0 before the first build
    std::array<ImFont*, 5> by_style{};
};
Fonts& fonts() {
    static Fonts f;
    return f;
}

ImVec4 rgb(int r, int g, int b) {
    return ImVec4(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                  static_cast<float>(b) / 255.0f, 1.0f);
}

// PT Sans's scripts: Latin, Cyrillic, the general punctuation and arrows.
const ImWchar* text_ranges() {
    static const ImWchar RANGES[] = {0x0020, 0x024F, 0x0400, 0x052F, 0x2000, 0x206F, 0x20A0, 0x20CF,
                                     0x2100, 0x21FF, 0x2DE0, 0x2DFF, 0xA640, 0xA69F, 0};
    return RANGES;
}

const ImWchar* icon_ranges() {
    static const std::vector<ImWchar> RANGES = [] {
        std::vector<ImWchar> glyphs;
        for (const icons::Icon& icon : icons::TABLE) glyphs.push_back(icon.glyph);
        std::sort(glyphs.begin(), glyphs.end());
        glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
        std::vector<ImWchar> out;
        for (ImWchar g : glyphs) {
            out.push_back(g);
            out.push_back(g);
        }
        out.push_back(0);
        return out;
    }();
    return RANGES.data();
}

// One PT Sans face of `points` at zoom `z` with the icon glyphs merged in.
ImFont* add_face(ImFontAtlas& atlas, float points, float z) {
    const auto face = fonts::main_face();
    ImFontConfig text;
    text.FontDataOwnedByAtlas = false;
    text.OversampleH = 2;
    std::snprintf(text.Name, sizeof text.Name, "pt-sans");
    ImFont* font =
        atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(face.data()),
                                   static_cast<int>(face.size()), points * z, &text, text_ranges());
    const auto icon = fonts::icon_face();
    ImFontConfig merged;
    merged.FontDataOwnedByAtlas = false;
    merged.MergeMode = true;
    merged.PixelSnapH = true;
    merged.GlyphOffset = ImVec2(0.0f, points * z * 0.18f);
    std::snprintf(merged.Name, sizeof merged.Name, "icons");
    atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(icon.data()),
                               static_cast<int>(icon.size()), points * z, &merged, icon_ranges());
    return font;
}

void build_fonts(float z) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.Clear();
    Fonts& f = fonts();
    // Small and monospace share a size, and so do body and button.
    ImFont* small = add_face(atlas, text_size(TextStyle::Small, z), z);
    ImFont* body = add_face(atlas, text_size(TextStyle::Body, z), z);
    ImFont* heading = add_face(atlas, text_size(TextStyle::Heading, z), z);
    f.by_style = {small, body, body, heading, small};
    ImGui::GetIO().FontDefault = body;
    f.zoom = z;
    gfx::gui::fonts_changed();
}

// The studio's style at zoom 1, from the toolkit's stock dark one.
ImGuiStyle base_style() {
    ImGuiStyle s;
    ImGui::StyleColorsDark(&s);
    ImVec4* c = s.Colors;
    const ImVec4 text = rgb(228, 231, 236);
    const ImVec4 panel = rgb(31, 34, 39);
    const ImVec4 stroke = rgb(53, 58, 67);
    const ImVec4 accent = rgb(79, 140, 255);
    const ImVec4 faint = rgb(41, 45, 52);
    const ImVec4 extreme = rgb(19, 21, 24);
    const ImVec4 hovered = rgb(51, 56, 65);
    c[ImGuiCol_Text] = text;
    c[ImGuiCol_TextDisabled] = rgb(160, 167, 178);
    c[ImGuiCol_WindowBg] = panel;
    c[ImGuiCol_ChildBg] = panel;
    c[ImGuiCol_PopupBg] = panel;
    c[ImGuiCol_MenuBarBg] = panel;
    c[ImGuiCol_Border] = stroke;
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_FrameBg] = extreme;
    c[ImGuiCol_FrameBgHovered] = hovered;
    c[ImGuiCol_FrameBgActive] = hovered;
    c[ImGuiCol_ScrollbarBg] = extreme;
    c[ImGuiCol_Button] = faint;
    c[ImGuiCol_ButtonHovered] = hovered;
    c[ImGuiCol_ButtonActive] = hovered;
    c[ImGuiCol_Header] = accent;
    c[ImGuiCol_HeaderHovered] = hovered;
    c[ImGuiCol_HeaderActive] = accent;
    c[ImGuiCol_CheckMark] = text;
    c[ImGuiCol_SliderGrab] = accent;
    c[ImGuiCol_SliderGrabActive] = accent;
    c[ImGuiCol_TextSelectedBg] = ImVec4(accent.x, accent.y, accent.z, 0.55f);
    c[ImGuiCol_NavHighlight] = ImVec4(1, 1, 1, 1);
    c[ImGuiCol_TableRowBgAlt] = faint;
    c[ImGuiCol_TableBorderLight] = stroke;
    c[ImGuiCol_TableBorderStrong] = stroke;
    c[ImGuiCol_Separator] = stroke;
    c[ImGuiCol_Tab] = faint;
    c[ImGuiCol_TabHovered] = hovered;
    c[ImGuiCol_TabActive] = panel;
    c[ImGuiCol_TitleBg] = faint;
    c[ImGuiCol_TitleBgActive] = faint;
    s.WindowBorderSize = 1.0f;
    s.ChildBorderSize = 1.0f;
    s.PopupBorderSize = 1.0f;
    s.FrameBorderSize = 1.0f;
    s.WindowRounding = 6.0f;
    s.PopupRounding = 6.0f;
    s.FrameRounding = 4.0f;
    s.GrabRounding = 4.0f;
    s.TabRounding = 4.0f;
    s.ChildRounding = 4.0f;
    s.ItemSpacing = ImVec2(6.0f, 4.0f);
    s.WindowPadding = ImVec2(8.0f, 8.0f);
    s.ScrollbarSize = 8.0f;
    // Interactive items are 26 points high with body text.
    s.FramePadding = ImVec2(8.0f, std::max(3.0f, (26.0f - 13.5f) / 2.0f));
    return s;
}

}  // namespace

std::uint32_t snap(std::uint32_t scale) {
    if (scale == 0) return 100;
    std::uint32_t best = SCALES.front();
    for (std::uint32_t s : SCALES) {
        const auto d = [&](std::uint32_t v) { return v > scale ? v - scale : scale - v; };
        if (d(s) < d(best)) best = s;
    }
    return best;
}

float zoom(std::uint32_t scale) {
    const float dp = ui::display::DP.load();
    return static_cast<float>(snap(scale)) / 100.0f * (dp > 0.0f ? dp : 1.0f);
}

float text_size(TextStyle style, float z) {
    const float floor = 12.0f / z;
    switch (style) {
        case TextStyle::Small:
        case TextStyle::Monospace:
            return std::max(floor, 12.0f);
        case TextStyle::Body:
        case TextStyle::Button:
            return std::max(floor, 13.5f);
        case TextStyle::Heading:
            return std::max(floor, 16.0f);
    }
    return floor;
}

void apply(ImGuiContext* context, std::uint32_t scale) {
    ImGui::SetCurrentContext(context);
    const float z = zoom(scale);
    if (!FONTS_INSTALLED.exchange(true)) {
        INSTALLS.fetch_add(1);
        build_fonts(z);
    } else if (std::fabs(z - fonts().zoom) > FLT_EPSILON) {
        build_fonts(z);
    }
    // The style scaled from a fresh copy of the base one, made once a zoom.
    static ImGuiStyle scaled;
    static float scaled_for = 0.0f;
    if (scaled_for != z) {
        scaled = base_style();
        scaled.ScaleAllSizes(z);
        scaled_for = z;
    }
    ImGui::GetStyle() = scaled;
}

float current_zoom() {
    return fonts().zoom > 0.0f ? fonts().zoom : 1.0f;
}

ImFont* font(TextStyle style) {
    return fonts().by_style[static_cast<std::size_t>(style)];
}

std::uint32_t font_installs() {
    return INSTALLS.load();
}

}  // namespace ui::studio::theme
