/*
 * Looks icons up in the header's table, writes them as UTF-8 and scales the toolkit's text to an
 * icon's size.
 */
#include "ui/studio/icons.h"

#include <algorithm>

#include "gfx/gui_toolkit.h"
#include "ui/studio/theme.h"

namespace ui::studio::icons {

std::uint16_t glyph(char32_t code) {
    // The binary search needs TABLE sorted by code; an entry out of order may not be found.
    const auto it = std::lower_bound(TABLE.begin(), TABLE.end(), code,
                                     [](const Icon& icon, char32_t c) { return icon.code < c; });
    return it != TABLE.end() && it->code == code ? it->glyph : 0;
}

std::string text(char32_t code) {
    const std::uint16_t g = glyph(code);
    if (g == 0) return {};
    // Every glyph lies in U+E000 to U+FFFF: three bytes.
    std::string out;
    // U+E166 gives the bytes EE 85 A6.
    out += static_cast<char>(0xE0 | (g >> 12));
    out += static_cast<char>(0x80 | ((g >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (g & 0x3F));
    return out;
}

void push_size(float points) {
    ImFont* face = theme::font(theme::TextStyle::Heading);
    ImGui::PushFont(face);
    // With a face of size 20, 10 points at zoom 1.5 give a scale of 15 / 20 = 0.75.
    if (face) ImGui::SetWindowFontScale(points * theme::current_zoom() / face->FontSize);
}

void pop_size() {
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
}

}  // namespace ui::studio::icons
