#include "ui/map/scene/map_screen_standin.h"

#include <atomic>

namespace ui::world_view {

std::uint64_t Showing::next_serial() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

std::optional<HeroWindow> hero_on_screen(const rules::game::Game&, const ka_art::KaArt*,
                                         const Camera&) {
    return std::nullopt;
}

void draw_route(const rules::game::Game&, std::span<const rules::map::Tile>, const Camera&) {}

const std::vector<rules::flow::Dir>* map_flow(const rules::game::Game&) {
    return nullptr;
}

const view25::TrailerCam* trailer() {
    return nullptr;
}

void scroll_check(const rules::game::Game&, const Camera&, const gfx::Texture&, bool) {}

}  // namespace ui::world_view
