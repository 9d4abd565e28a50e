#include "rules/ai/ai.h"

namespace rules::ai {

void ai_init(game::Game&, std::uint32_t) {}

}  // namespace rules::ai
