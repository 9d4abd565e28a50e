// Per-thread statics that belong to the running game: a window's question
// waiting for its answer, an action under way on one of the game's units, a
// spell being aimed. They go back to their first values whenever the app's
// game changes (`ui::GameSlot`: a load, a new game, a restart, the game
// dropped), so that nothing asked of one game is answered against another.
// Declared like `local::Local`:
//
//     inline constinit per_game::Local<std::optional<std::size_t>> CONFIRM{
//         [] { return std::optional<std::size_t>{}; }};
#pragma once

#include <optional>

#include "runtime/local.h"

namespace ui::per_game {

namespace detail {

using Reset = void (*)(const void* cell);
// Puts `cell` on this thread's list of cells `end` resets.
void enrol(const void* cell, Reset reset);

}  // namespace detail

template <class T>
class Local {
  public:
    using Init = T (*)();
    constexpr explicit Local(Init init) : init_(init) {}
    Local(const Local&) = delete;
    Local& operator=(const Local&) = delete;

    // This thread's value, built on first use. Its address stays fixed: an
    // end of the game assigns the first value in place.
    T& slot() const {
        std::optional<T>& held = held_.slot();
        if (!held) {
            held.emplace(init_());
            detail::enrol(this, [](const void* cell) {
                const auto* self = static_cast<const Local*>(cell);
                *self->held_.slot() = self->init_();
            });
        }
        return *held;
    }

  private:
    Init init_;
    local::Local<std::optional<T>> held_{[] { return std::optional<T>{}; }};
};

// Every per-game static this thread has used back to its first value.
void end();

}  // namespace ui::per_game
