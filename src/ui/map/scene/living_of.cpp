/*
 * Decides whether places show living parts and finds those parts in the art's atlas. living_of
 * checks the camera and switches first, then looks up the picture, and null means nothing to draw.
 */
#include "ui/map/scene/living_of.h"

#include <algorithm>

#include "rules/world/world.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/map/sky/holiday.h"

namespace ui::world_view {

bool living_shown(const Camera& camera) {
    if (!display::map_switches().living && !holiday::look()) return false;
    if (camera.tilt && camera.tilt->bend) return false;
    // Only the sign matters here: 8 pixels a cell gives 0, which hides the parts, 12 gives 0.5 and
    // 16 gives 1.
    const float fade = std::clamp((camera.tile_px - 8.0f) * 0.125f, 0.0f, 1.0f);
    return fade > 0.0f && map_anim::clock_state().level > 0.0f;
}

const ka_art::Living* living_in(const ka_art::Atlas& atlas, const rules::world::Location& place) {
    using rules::world::LocationKind;
    if (place.kind == LocationKind::StoneBridge || place.kind == LocationKind::WoodenBridge) {
        return nullptr;
    }
    const auto found = atlas.living.find({1, place.picture.first, place.picture.second});
    // The pointer leads into the atlas's own table, so it must not outlive the atlas.
    return found == atlas.living.end() ? nullptr : &found->second;
}

const ka_art::Living* living_of(const Camera& camera, const ka_art::KaArt* art,
                                const rules::world::Location& place) {
    if (!art || !living_shown(camera)) return nullptr;
    const ka_art::Atlas* atlas = art->atlas();
    return atlas ? living_in(*atlas, place) : nullptr;
}

}  // namespace ui::world_view
