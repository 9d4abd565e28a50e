// The evolution tree window ("Development tree") over the army window: the
// focused kind's sheet, and either the line view of one upgrade line or the
// whole tree as a zoomable web. The army window draws its opening button
// with pane_button, calls open on a click and overlay every frame. The
// window never changes the game. UI thread only.
#pragma once

#include <optional>
#include <vector>

#include "gfx/types.h"
#include "ui/battle/tree/layout.h"
#include "ui/battle/tree/model.h"
#include "ui/battle/tree/state.h"

namespace rules::content {
class Content;
}
namespace rules::game {
struct Game;
}
namespace ui::assets {
class Assets;
}

namespace ui::evo_tree {

inline constexpr gfx::Color GOLD{1.0f, 0.82f, 0.3f, 1.0f};
inline constexpr gfx::Color PROMOTE{0.35f, 1.0f, 0.35f, 1.0f};
inline constexpr gfx::Color PLAIN{0.95f, 0.92f, 0.8f, 1.0f};
inline constexpr gfx::Color PANEL{0.05f, 0.04f, 0.03f, 0.96f};
inline constexpr gfx::Color ICON{0.95f, 0.9f, 0.75f, 1.0f};

// The square opening button in the rectangle's lower right corner.
bool pane_button(gfx::Rect rect);

// The window over `area` for one frame, with its input.
void overlay(const rules::game::Game& game, const assets::Assets& assets, gfx::Rect area);

// One node: backing, portrait, outline and the highlight's glow.
void portrait_box(const assets::Assets& assets, Kind kind, gfx::Rect box,
                  std::optional<gfx::Color> highlight);
// The tag "selected" above the box, kept inside the view.
void selected_tag(gfx::Rect view, gfx::Rect box);

// DP in phone layouts, else the chrome scale.
float unit_u();
// A phone layout: DP above 0.
bool phone();

// What both views are given.
struct ViewIn {
    gfx::Rect view;
    const Model& model;
    const rules::content::Content& content;
    const assets::Assets& assets;
    const std::vector<Kind>& promotable;
    Kind focus = 0;
};

// A row of the followed line.
struct TrunkItem {
    Kind unit = 0;
    std::uint32_t hidden = 0;  // descendants not shown
    bool chosen = false;
    bool operator==(const TrunkItem&) const = default;
};
// The followed line from `start`: at most 12 rows.
std::vector<std::vector<TrunkItem>> followed_line(const Model& model, Kind start);
// The line view's rows for the line starting at `start`: the ancestors,
// then the tidy tree of the split kind or the followed line.
std::vector<Row> line_rows(const Model& model, Kind start);

// The control point of the bowed curve of an extra link from a to b: out
// from the hub through the midpoint, or across the link when the midpoint
// is the hub.
gfx::Vec2 link_control(gfx::Vec2 a, gfx::Vec2 b);

// The views; each reports a tapped kind.
std::optional<Kind> line_view(const ViewIn& in);
std::optional<Kind> web_view(const ViewIn& in);

}  // namespace ui::evo_tree
