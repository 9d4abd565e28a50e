/*
 * Answers each call with two default-made batches and reads none of its arguments, the strength
 * and cast callbacks included.
 */
#include "ui/map/scene/shadows_standin.h"

namespace ui::world_view {

ShadowBatches cast_shadows(const ka_art::KaArt&, const Camera&, const rules::game::Game&,
                           const Casters&, const StrengthAt&, const CastsAt&,
                           std::optional<std::array<float, 2>>) {
    return {};
}

}  // namespace ui::world_view
