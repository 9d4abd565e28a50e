/*
 * Answers both calls with nothing: cast() leaves the game and the message untouched, and landed()
 * gives no text, so callers must accept empty results.
 */
#include "ui/windows/spellbook_standin.h"

namespace ui::spellbook {

std::optional<Screen> cast(rules::game::Game&, std::uint32_t, std::uint32_t,
                           const rules::magic::CastTarget&, std::optional<std::string>&) {
    return std::nullopt;
}

std::optional<std::string> landed(std::uint32_t, const rules::magic::CastTarget&,
                                  const rules::magic::CastOutcome&) {
    return std::nullopt;
}

}  // namespace ui::spellbook
