/*
 * Maps a screen to its fixed name by using the enumerator's number as an index into a table.
 */
#include "ui/screen.h"

#include <array>

namespace ui {

std::string_view screen_name(Screen screen) {
    // The names follow the enumerators' order: `WorldMap` is 6 and picks the seventh entry, "world
    // map". A screen added in the middle needs its name at the same position, or each later name
    // shifts.
    static constexpr std::array<std::string_view, 24> NAMES{"main menu",      "authors",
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
    auto i = static_cast<std::size_t>(screen);
    // A number of 24 or more falls back to "main menu". The view refers to a string literal, so it
    // stays valid.
    return i < NAMES.size() ? NAMES[i] : "main menu";
}

}  // namespace ui
