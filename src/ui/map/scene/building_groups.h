// A building drawn as a group of its depth cards: on bent ground every card
// stands up on its own foot through the standing procedure, shifted with
// the turn of the view so that the nearer parts move against the farther;
// on flat ground the group stands under one model, foreshortened by the
// pitch, with the living parts each card owns.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "gfx/types.h"
#include "ka/cards.h"
#include "rules/map/map.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/map_state.h"

namespace rules::world {
struct Location;
}

namespace ui::world_view {

// The cards shift by at most this many source pixels with the turn.
inline constexpr float CARD_SHIFT_MOST = 4.0f;

// How far a card whose foot lies at `foot_y` moves (source pixels) in a
// picture whose building foot lies at `depth` (its y, source pixels): in x
// with the yaw of a tilted view, in y with its pitch when `pitch` is set.
// Nothing in the flat view.
gfx::Vec2 card_shift(const Camera& camera, float foot_y, float depth, bool pitch);

// The cards as drawn: every point and the foot moved by its card's shift.
std::vector<ka::cards::Card> shifted_cards(const Camera& camera,
                                           std::span<const ka::cards::Card> cards, float depth,
                                           bool pitch);

// One building of depth cards.
struct BuildingGroup {
    const ka_art::Atlas* atlas = nullptr;
    const ka_art::Slot* record = nullptr;
    std::span<const ka::cards::Card> cards;
    gfx::Vec2 at;  // the whole picture's top-left on the flat screen
    float scale = 1.0f;
    gfx::Vec2 foot;  // the building's foot on the flat screen
    float vis = 1.0f;
    // Its waving parts and cleared picture; the holder makes the cleared
    // picture's texture when it is not made yet.
    const ka_art::Living* living = nullptr;
    const ka_art::KaArt* art = nullptr;
    bool picked = false;
    PickTarget pick;  // kind 3: nothing to pick
    std::optional<rules::map::Tile> fog;
};

// Draws the group into the current pass and appends its pick quads to PICKS.
void draw_building_group(const Camera& camera, const FrameCtx& ctx, const BuildingGroup& group);

struct Layer;

namespace layers {
// A place of the scene's list as its card group, picked by its index, with
// its picture's top-left at `at`; false when it has no cards to stand.
bool building_group(const Layer& layer, const rules::world::Location& place, gfx::Vec2 at,
                    bool hover);
}  // namespace layers

}  // namespace ui::world_view
