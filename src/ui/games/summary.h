// The summary window: the totals of a play, its highlights and a picture of
// the explored map with the hero's route, the battles, the places taken and,
// for a lost game, a skull where the hero fell. `open` builds it once; the
// screen body draws it each frame and leaves its answer for the frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "gfx/types.h"
#include "rules/events/chronicle.h"
#include "runtime/local.h"
#include "ui/core/screen.h"
#include "ui/map/summary_picture.h"

namespace rules::game {
struct Game;
}
namespace ui {
struct AppContext;
struct FrameContext;
}  // namespace ui

namespace ui::summary {

// Where the window leads: back to the hero window, one of the two ends, or
// the victory screen of a game won in battle.
struct VictoryEnd {};
struct DefeatEnd {};
using After = std::variant<screens::Hero, VictoryEnd, DefeatEnd, screens::Victory>;

struct View {
    rules::chronicle::Summary summary;
    After after;
    Bounds bounds{};
};

// The answers left in the frame's summary answer.
inline constexpr std::uint8_t GO_BOXED = 0;
inline constexpr std::uint8_t FINISH_VICTORY = 1;
inline constexpr std::uint8_t END_GAME = 2;
inline constexpr std::uint8_t WATCH = 3;
inline constexpr std::uint8_t NOTHING = 4;

// The Summary screen of the game's chronicle: from chapter 0 for the hero
// window, of the last chapter for the two ends; none without a chapter.
std::optional<Screen> open(const rules::game::Game& game, After after, bool defeat);

// The explored part of the map widened by 3 tiles a side; the whole map
// while nothing is explored.
Bounds bounds_of(const rules::game::Game& game);

// The height the highlight lines need in a column `width` wide, and their
// number of wrapped lines.
std::pair<float, std::size_t> highlights_need(const std::vector<std::string>& lines, float width,
                                              float size, float heading);

// The window's parts for a content rectangle.
struct Layout {
    gfx::Rect picture;
    gfx::Rect highlights;
    gfx::Rect totals;
    gfx::Rect buttons;
    float size = 0.0f;  // the body size used
};
struct LayoutInput {
    gfx::Rect content;
    float k = 1.0f;
    float text_size = 1.0f;  // ui::display::TEXT_SIZE
    float body = 11.0f;      // s
    float heading = 11.0f;   // h
    bool stacked = false;
    std::vector<std::string> highlights;
    // The totals' label and value widths at a size.
    std::function<float(float size)> widest_cell;
};
Layout layout(const LayoutInput& in);

// What the picture draws, in screen coordinates, for tests and drawing.
struct Picture {
    struct Step {
        gfx::Vec2 from;
        gfx::Vec2 to;
        gfx::Color colour;
    };
    struct Cross {
        gfx::Vec2 at;
        float d = 0.0f;
        bool won = false;
    };
    struct Pennant {
        gfx::Vec2 at;
        float f = 0.0f;
    };
    std::vector<Step> route;
    std::vector<Cross> battles;
    std::vector<Pennant> places;
    std::optional<Cross> skull;  // `won` unused
};
Picture picture_of(const rules::game::Game& game, const View& view, gfx::Rect box, float k);

// Draws the window of the app's Summary screen and leaves its answer (and
// for the hero window its screen) in the frame context.
void frame(AppContext& app, FrameContext& ctx);

// The drawing alone: the answer, with the boxed screen for answer 0.
std::uint8_t draw(const rules::game::Game& game, View& view, std::unique_ptr<Screen>& boxed);

}  // namespace ui::summary
