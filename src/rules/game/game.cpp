/*
 * Defaults the special members: Boxed members are cloned on copy, shared_ptr members keep pointing
 * at the same object.
 */
#include "rules/game/game.h"

namespace rules::game {

Game::Game() = default;
Game::Game(const Game&) = default;
Game::Game(Game&&) noexcept = default;
Game& Game::operator=(const Game&) = default;
Game& Game::operator=(Game&&) noexcept = default;
Game::~Game() = default;

}  // namespace rules::game
