// The app's running game, as an optional game. When the game it holds ends
// (replaced by a load, a new game or a restart, or dropped), the per-game
// window state ends with it (`per_game::end`); a game put into the empty
// slot ends nothing, and changes inside the held game do not count.
#pragma once

#include <optional>
#include <utility>

#include "rules/game/game.h"
#include "ui/core/per_game.h"

namespace ui {

class GameSlot : public std::optional<rules::game::Game> {
    using Base = std::optional<rules::game::Game>;

  public:
    GameSlot() = default;
    GameSlot(GameSlot&&) = default;
    GameSlot(const GameSlot&) = delete;
    ~GameSlot() = default;

    GameSlot& operator=(GameSlot&& other) noexcept { return *this = static_cast<Base&&>(other); }
    GameSlot& operator=(const GameSlot&) = delete;
    GameSlot& operator=(Base next) {
        const bool ended = has_value();
        Base::operator=(std::move(next));
        if (ended) per_game::end();
        return *this;
    }
    GameSlot& operator=(rules::game::Game next) {
        const bool ended = has_value();
        Base::operator=(std::move(next));
        if (ended) per_game::end();
        return *this;
    }
    GameSlot& operator=(std::nullopt_t) {
        reset();
        return *this;
    }
    void reset() {
        if (!has_value()) return;
        Base::reset();
        per_game::end();
    }
    template <class... Args>
    rules::game::Game& emplace(Args&&... args) {
        const bool ended = has_value();
        rules::game::Game& made = Base::emplace(std::forward<Args>(args)...);
        if (ended) per_game::end();
        return made;
    }
    void swap(Base&) = delete;
};

}  // namespace ui
