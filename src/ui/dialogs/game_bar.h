// The bar across the bottom of the world map and the screens over the frozen
// map: eight buttons, the clock or three time buttons, four resource
// readouts. Laid out afresh every frame; drawing answers what was clicked.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"
#include "runtime/local.h"

namespace rules::game {
struct Game;
}

namespace ui::game_bar {

enum class BarButton : std::uint8_t {
    Exit = 0,
    Options = 1,
    Save = 2,
    Load = 3,
    Hero = 4,
    Army = 5,
    Magic = 6,
    Map = 7,
    None = 8
};
enum class TimeButton : std::uint8_t { Wait1Hour = 0, ShowHero = 1, Wait4Hour = 2, None = 3 };
enum class ButtonLook : std::uint8_t { Normal = 0, Disabled = 1, Active = 2, Attention = 3 };

struct BarLayout {
    std::array<gfx::Rect, 8> slots{};  // screen order, left to right
    gfx::Rect bar{};
    gfx::Rect middle{};
    bool operator==(const BarLayout&) const = default;
};

// Insets (left, top, right, bottom) then corner radii (bottom-left,
// bottom-right, top-left, top-right).
using SafeArea = std::array<float, 8>;

// The screen's safe area: MORVEK_SAFE_AREA unless a test sets one here.
inline constinit local::Local<std::optional<std::optional<SafeArea>>> SAFE_AREA{
    [] { return std::optional<std::optional<SafeArea>>{}; }};
std::optional<SafeArea> safe_area();

gfx::Rect bar_rect();
BarLayout current_layout();
// Whether a point clears the screen edges and the rounded corners.
bool corner_ok(float px, float py, const std::optional<SafeArea>& safe, float sw, float sh);
// The least shift (to within 0.5) at which `fits` holds, searched up to m;
// 0 when it fits unmoved or not even at m.
float corner_search(const std::function<bool(float)>& fits, float m);

// The four readouts' final centres (mana, gold, income, wages).
struct Readout {
    float label_w = 0;
    float value_w = 0;
    float label_size = 0;
    float value_size = 0;
};
std::array<float, 4> stat_centres(const std::array<Readout, 4>& readouts, float strip_top,
                                  float strip_h, float bar_x, float bar_w,
                                  const std::optional<SafeArea>& safe, float sw, float sh);

// The readouts' values: mana, gold, "+ " income, "- " wages (" / " mana
// wages when above 0).
std::array<std::string, 4> readout_values(std::int32_t mana, std::int32_t gold, std::int32_t income,
                                          std::int32_t wages, std::int32_t mana_wages);

// A clock line and its colour.
using TimeLine = std::pair<std::string, gfx::Color>;
std::vector<TimeLine> time_lines(const rules::game::Game& game);
// The clock lines fitted to the middle: the lines as drawn (wrapped on
// sideways touch screens), their size, line height and window scale.
struct StackedTime {
    std::vector<TimeLine> lines;
    float size = 0;
    float line_height = 0;
    float window_k = 0;  // 0: no override
    bool shorten = false;
};
StackedTime stack_time(const std::vector<TimeLine>& lines, float middle_w, float h, float k);

// The rule that gives each button index its look.
using LookOf = std::function<ButtonLook(std::uint8_t index)>;
std::pair<BarButton, TimeButton> draw_bar(const rules::game::Game& game, const LookOf& look_of,
                                          bool time_buttons);
std::pair<bool, std::optional<std::string>> oval(std::uint8_t index, gfx::Rect slot,
                                                 ButtonLook look);
std::pair<bool, std::optional<std::string>> time_button(std::uint8_t index, gfx::Rect rect);
void resources(const rules::game::Game& game, float strip_top, float strip_h, float bar_x,
               float bar_w, const std::optional<SafeArea>& safe, float sw, float sh);

// The screens that draw the bar and their look rules.
enum class Caller : std::uint8_t {
    WorldMap,
    SettingsBackdrop,
    LitBackdrop,
    WindowBackdrop,
    Battle
};
struct CallerState {
    bool blocked = false;                     // a modal layer blocks input
    bool idle = false;                        // a wait may begin
    bool minimap_open = false;                // world map
    std::optional<std::uint8_t> open_window;  // the button of the window showing
};
ButtonLook caller_look(Caller caller, const CallerState& state, std::uint8_t index);

// Per-thread art caches: time-button textures by picture name (none: cannot
// be made), and the lower strip's gradient with its brightness.
inline constinit local::Local<std::vector<std::pair<std::string, std::optional<gfx::Texture>>>>
    TIME_ART{[] { return std::vector<std::pair<std::string, std::optional<gfx::Texture>>>{}; }};
namespace lower_strip_gradient {
struct Made {
    gfx::Texture texture;
    float brightness = -1;
};
inline constinit local::Local<std::optional<Made>> TEXTURE{[] { return std::optional<Made>{}; }};
// The 1 x 128 gradient's bytes for a brightness.
std::vector<std::uint8_t> bytes(float brightness);
}  // namespace lower_strip_gradient

}  // namespace ui::game_bar
