// The scenario list's choice bar: the language, show, order and mod
// drop-downs, "Add a map…" and the note that experimental rules are on.
// UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "ui/games/new_game/model.h"

namespace ui::new_game {

inline constexpr std::string_view LANG_ID = "morvek:scenario-lang";
inline constexpr std::string_view SHOW_ID = "morvek:scenario-show";
inline constexpr std::string_view ORDER_ID = "morvek:scenario-order";
inline constexpr std::string_view MOD_ID = "morvek:scenario-mod";

// What the bar asks of the program: whether a staged scene opens the mod list.
struct BarPort {
    virtual ~BarPort() = default;
    virtual bool open_mod_list() = 0;
};

struct BarIn {
    gfx::Rect window;  // on the screen
    float u = 1.0f;
    float buttons_y = 443.0f;
    float s = 1.0f;  // the text scale, at least 1
    std::int64_t lang = 0;
    std::int64_t show = 0;
    std::int64_t order = 0;
    const Marks* marks = nullptr;
    Mods mods;
    std::optional<std::string> current_mod;
    bool busy = false;
    bool portrait = false;
};

// The language drop-down's labels in index order: the shared language filter's.
std::vector<std::string> lang_labels();
std::vector<std::string> show_labels();
std::vector<std::string> order_labels();

// The rectangles of the bar's controls in a landscape window.
struct BarPlaces {
    gfx::Rect show, order, lang, add, mod;
};
BarPlaces bar_places(const BarIn& in, float lang_width, bool with_mod);

// Draws the bar and acts on its changes: keep_marks for the list choices,
// MOD_REQUEST for the mod, map_import::REQUESTED for "Add a map…"; any
// change sets the pick and scroll back to the top.
void choice_bar(const BarIn& in, BarPort& port);

}  // namespace ui::new_game
