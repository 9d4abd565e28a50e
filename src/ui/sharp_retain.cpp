#include "ui/sharp_retain.h"

#include <cstdlib>
#include <string>

namespace ui::sharp::retain {

bool switch_on(const char* value) {
    if (!value) return false;
    std::string_view v(value);
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!v.empty() && space(v.front())) v.remove_prefix(1);
    while (!v.empty() && space(v.back())) v.remove_suffix(1);
    return v == "1";
}

bool enabled() {
    static const bool ON = switch_on(std::getenv("MORVEK_SPRITE_RETAIN"));
    return ON;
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
