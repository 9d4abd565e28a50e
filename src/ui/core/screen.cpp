/*
 * Maps a screen's variant index to its log label, so the table, ScreenId and Screen::Variant must
 * keep one order.
 */
#include "ui/core/screen.h"

#include <array>

namespace ui {

std::string_view screen_label(ScreenId id) {
    static constexpr std::array<std::string_view, SCREEN_COUNT> LABELS{
        "main menu",      "authors",
        "options",        "scenario select",
        "tutorial offer", "class select",
        "world map",      "building",
        "army",           "battle",
        "hero",           "spell book",
        "menu",           "settings",
        "save",           "load",
        "victory",        "summary",
        "watch",          "editor",
        "studio",         "custom battle setup",
        "custom battle",  "hub"};
    const auto i = static_cast<std::size_t>(id);
    // A variant left valueless by a throwing move has index npos, which casts to 255 and gets this
    // fallback rather than a read past the table.
    return i < LABELS.size() ? LABELS[i] : "main menu";
}

std::string_view screen_name(const Screen& screen) {
    return screen.label();
}

}  // namespace ui
