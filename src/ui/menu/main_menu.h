// The main menu: five oval items over the backdrop, the side entries (links
// on desktops, tiles on handhelds), the version, the server status and the
// busy ring, and the Esc test. One call a frame answers an action code.
// Also the oval geometry other screens share, label wrapping, and the
// authors block's columns.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"

namespace ui::main_menu {

// Action codes: 0 New game, 1 Load, 2 Options, 3 Authors, 4 Exit, 5 Custom
// battle, 6 Maps and mods, 7 Get mods, 8 Editor, 9 nothing.
inline constexpr std::uint8_t NOTHING = 9;

struct Item {
    std::string_view label;  // English; translated where drawn
    std::uint8_t code;
};
inline constexpr std::array<Item, 5> ITEMS = {{
    {"New game", 0},
    {"Load", 1},
    {"Options", 2},
    {"Authors", 3},
    {"Exit", 4},
}};

// The item under the pointer when the last hover sound played.
inline constinit local::Local<std::optional<std::uint32_t>> HOVERED{
    [] { return std::optional<std::uint32_t>{}; }};
// Set only during a frame of the sideways handheld shape.
inline constinit local::Local<bool> SIDE_TILES{[] { return false; }};
// The height kept above the ovals on upright screens for the not-found block.
inline constinit local::Local<float> BLOCK_RESERVE{[] { return 0.0f; }};

// The handheld layout, in screen pixels.
struct UprightMenu {
    std::array<gfx::Rect, 5> ovals{};
    std::array<gfx::Rect, 5> tiles{};
    float tiles_top = 0.0f;
    float tile_height = 0.0f;
    float block_bottom = 0.0f;
    float title_y = 0.0f;
    float scale = 1.0f;
    bool operator==(const UprightMenu&) const = default;
};

// What one frame's layout reads; `now` takes them from the display.
struct Frame {
    float w = 0.0f;
    float h = 0.0f;
    float k = 1.0f;
    float dp = 0.0f;
    float text_size = 1.0f;
    float inset_left = 0.0f;
    float inset_top = 0.0f;
    float inset_right = 0.0f;
    float corner = 0.0f;
    float reserve = 0.0f;
    bool side_tiles = false;
    static Frame now();
};

// The desktop oval of item i (also the sideways shape's).
gfx::Rect desktop_oval(std::uint32_t i, float w, float h, float k);
// The sideways tiles' layout.
UprightMenu sideways_menu(const Frame& f);
UprightMenu portrait_menu(float w, float h, float k, float dp, float top_inset, float reserve);
std::optional<UprightMenu> upright_menu_of(const Frame& f);
std::optional<UprightMenu> upright_menu();
// Item 0 to 4; another index panics.
gfx::Rect oval_rect(std::uint32_t item);
gfx::Rect oval_rect_of(const Frame& f, std::uint32_t item);
// The right edge farthest right among the ovals overlapping top..bottom; 0 when none.
float oval_edge(float top, float bottom);
float oval_edge_of(const Frame& f, float top, float bottom);
float upright_block_budget(float k);
float upright_block_budget_of(const Frame& f);

struct Wrapped {
    float size = 0.0f;
    std::vector<std::string> lines;
};
Wrapped upright_label(std::string_view text, float width, float k);
// Split at every single space; a word is never broken.
std::vector<std::string> wrap_label(std::string_view text, float width, float size);
std::vector<std::string> label_lines(std::string_view text, float width, float size, bool sideways);

struct NotFoundBox {
    float left = 0.0f;
    float width = 0.0f;
    float bottom = 0.0f;
};
NotFoundBox not_found_box(float k);
NotFoundBox not_found_box_of(const Frame& f);

// The corner shift that keeps text of `size` at baseline y clear of a
// rounded screen corner, and the left inset.
float corner_shift(float size, float y);
float safe_left();

// What the menu asks of the program; tests answer it themselves.
struct Services {
    virtual ~Services() = default;
    // The seasonal look and its greeting window.
    virtual bool holiday_on() = 0;
    virtual bool holiday_mod_running() = 0;
    virtual bool holiday_cheap() = 0;
    virtual bool snowfall() = 0;
    virtual bool greeting_open() = 0;
    virtual void greeting_window() = 0;
    // The seasonal package's busy label, if any.
    virtual std::optional<std::string> loader_label() = 0;
    // The promotion beside the menu (`row_y` its bottom limit).
    virtual void promotion(float row_y) = 0;
    // The self-updater's line.
    virtual void update_line() = 0;
    // The server status when not forced: 0 undecided, 1 online, 2 no link, 3 off.
    virtual std::uint8_t server_mark() = 0;
    // Whether a staged scene asks for the open mod list.
    virtual bool open_mod_list() = 0;
    // Opens an address in the system browser.
    virtual void open_in_browser(std::string_view url) = 0;
    // The scenario list's pick, map and scroll back to 0.
    virtual void reset_scenario_pick() = 0;
};

// The mod choice: labels (the "no mod" entry first), the selected index and
// whether a switch runs.
struct ModChoice {
    std::vector<std::string> labels;
    std::size_t selected = 0;
    bool switching = false;
};
// Installed mods are (name, title) pairs.
using Mods = std::vector<std::pair<std::string, std::string>>;
ModChoice mod_choice(const Mods& mods, const std::optional<std::string>& running, bool switching);
// The mod link's label.
std::string mod_label(const Mods& mods, const std::optional<ModChoice>& choice);
// The mod link: takes the list's pick and opens it on a click; 7 or 9.
std::uint8_t mod_link_action(const gfx::Rect& rect, bool clicked, const Mods& mods,
                             const std::optional<ModChoice>& choice, float k, Services& services);
inline constexpr std::string_view MOD_LIST_ID = "morvek:menu-mod";

// The community chat and store addresses and their link labels.
inline constexpr std::string_view CHAT_LABEL = "Discord";
inline constexpr std::string_view CHAT_URL = "https://discord.gg/morvek";
inline constexpr std::string_view STORE_LABEL = "itch.io";
inline constexpr std::string_view STORE_URL = "https://morvek.itch.io/morvek";

// "v1.7.1", or "v0.0.0" while the clock runs in screenshot or fixed-step mode.
std::string version_label();
// The forced server status of MORVEK_SERVER_STATUS (`server_status::forced_from`)
// in the menu's numbers: 0 undecided, 1 online, 2 no link, 3 off; none when
// not forced.
std::optional<std::uint8_t> forced_status(std::optional<std::string_view> env);
// A state of `server_status` in the menu's numbers; none for "not forced".
std::optional<std::uint8_t> menu_status(std::uint8_t server_state);

// Whether there is anything to draw into: a window, or the text seam of tests.
bool can_draw();

// One frame of the menu: the action code (nothing without a window).
std::uint8_t frame(bool install_missing, const Mods& mods,
                   const std::optional<std::string>& running_mod, bool switching,
                   Services& services);

// --- the authors block -----------------------------------------------------------------

struct CreditLine {
    std::string text;
    gfx::Color colour;
    float size = 0.0f;  // design units, times the block's scale
    float gap = 0.0f;   // extra space above, design units
};

struct BlockSize {
    float height = 0.0f;
    float width = 0.0f;
};
// The block of n lines in c columns at scale s.
BlockSize columns_size(const CreditLine* lines, std::size_t n, std::size_t c, float s);
// The block fitted into the rectangle (never above s, never below 0.3 s).
void draw_columns(const CreditLine* lines, std::size_t n, std::size_t c, const gfx::Rect& rect,
                  float s);
// The scale draw_columns draws at.
float columns_scale(const CreditLine* lines, std::size_t n, std::size_t c, const gfx::Rect& rect,
                    float s);

}  // namespace ui::main_menu
