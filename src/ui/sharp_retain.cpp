#include "ui/sharp_retain.h"

#include "ui/switches.h"

namespace ui::sharp::retain {

bool switched_on() {
    return enabled::ON.get();
}

bool idle() {
    return STATE.slot().borrow()->mode == Mode::Idle;
}

bool begin_pass(const PassKey& key, const Clip& clip) {
    auto state = STATE.slot().borrow();
    if (state->mode != Mode::Idle) return false;
    // Nothing is kept between passes yet: every pass is a recording whose
    // pieces are drawn by the ordinary path.
    state->mode = Mode::Recording;
    state->current = Retained{key, clip};
    return true;
}

bool offer_piece(std::span<const gfx::Vertex>, std::span<const std::uint16_t>, gfx::TextureId,
                 std::array<float, 2>) {
    auto state = STATE.slot().borrow();
    if (state->current) ++state->current->offered;
    return false;
}

void mark_boundary(std::string_view name, const Clip&) {
    auto state = STATE.slot().borrow();
    if (state->current) state->current->boundaries.emplace_back(name);
}

void finish_pass() {
    auto state = STATE.slot().borrow();
    if (state->mode == Mode::Idle) return;
    state->mode = Mode::Idle;
    state->current.reset();
}

}  // namespace ui::sharp::retain
