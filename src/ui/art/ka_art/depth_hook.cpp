// The holder's side of the depth service: the building-cards switch and the
// per-frame tick that starts the service, feeds it and collects its cards.
#include <atomic>
#include <cstdlib>

#include "depth/fetch.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/art/ka_art/state.h"
#include "ui/core/switches.h"

namespace ui::ka_art {

namespace {

// The program's service behind the holder's port.
class RealService final : public DepthService {
  public:
    // Takes over the started service; the overrides only forward to it, so callers depend on the
    // DepthService interface alone.
    explicit RealService(depth::work::Service service) : service_(std::move(service)) {}
    bool submit(depth::queue::Job job) override { return service_.submit(std::move(job)); }
    std::vector<depth::queue::Done> drain() override { return service_.drain(); }
    std::size_t in_flight() const override { return service_.in_flight(); }
    std::size_t limit() const override { return service_.limit(); }
    bool alive() const override { return service_.alive(); }

  private:
    depth::work::Service service_;
};

}  // namespace

std::optional<Path> DepthPort::model_file() {
    return depth::fetch::model_file();
}
std::optional<Path> DepthPort::cache_folder() {
    return depth::cache_folder();
}
// A service that could not start becomes a null pointer, which depth_tick tests before it goes on.
std::unique_ptr<DepthService> DepthPort::start(const Path& model,
                                               std::optional<Path> cache_folder) {
    auto service = depth::work::Service::start(model, std::move(cache_folder));
    if (!service) return nullptr;
    return std::make_unique<RealService>(std::move(*service));
}
std::optional<Cards> DepthPort::cached(const ka::gfx::Image& picture) {
    return depth::cached(picture);
}
void DepthPort::set_unknown(std::uint64_t n) {
    depth::set_unknown(n);
}

bool building_cards_switch() {
    return building_cards_on::ON.get();
}

bool KaArt::cards_on() const {
    return state_->ports.building_cards();
}

const ka::lights::LightMap& KaArt::sprite_lights() const {
    // A map set in the ports replaces the built-in one as a whole; the two are not merged.
    return state_->ports.lights ? *state_->ports.lights : ka::lights::builtin();
}

void KaArt::depth_tick(bool wanted) const {
    if (!wanted || !cards_on() || std::getenv("MORVEK_SNAPSHOT") != nullptr) return;
    const Atlas* atlas = this->atlas();
    if (!atlas) return;
    // A reference, so a service started below stays in the shared state and the next tick finds
    // it.
    std::unique_ptr<DepthService>& service = state_->depth_service;
    if (!service) {
        // With nothing to compute, neither the model file is looked up nor a service started.
        if (atlas->pending.empty()) return;
        auto model = depth().model_file();
        if (!model) return;
        service = depth().start(*model, depth().cache_folder());
        if (!service) return;
    }
    // Finished cards are collected before the alive test, so results of a service that has since
    // stopped still reach the overlay.
    for (depth::queue::Done& done : service->drain()) {
        atlas->overlay.insert(done.triple, std::move(done.cards));
    }
    if (!service->alive()) {
        // No worker is left (the model did not load): the jobs counted in
        // flight were dropped and no new one is taken.
        depth().set_unknown(atlas->pending.size());
        return;
    }
    const std::vector<ka::gfx::ObjectSprite>& sprites = object_sprites().sprites;
    // Tops the service up to its limit and leaves the rest for later ticks. pending holds indices
    // into the same sprite list that build_atlas walked.
    while (service->in_flight() < service->limit() && !atlas->pending.empty()) {
        const std::size_t index = atlas->pending.front();
        atlas->pending.pop_front();
        const ka::gfx::ObjectSprite& sprite = sprites[index];
        if (!service->submit(depth::queue::Job{sprite.image, triple_of(sprite)})) {
            // A refused job goes back to the front, so no building is lost and the order holds;
            // leaving the loop avoids offering it again at once.
            atlas->pending.push_front(index);
            break;
        }
    }
    // Jobs in flight have left pending but have no cards yet, so both are counted: 3 in flight and
    // 5 pending give 8.
    depth().set_unknown(service->in_flight() + atlas->pending.size());
}

}  // namespace ui::ka_art
