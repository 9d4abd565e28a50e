// A world-AI army's move in progress inside an open time slice.
#pragma once

namespace rules::ai {

// Kept by the world AI between the parts of a slice; the stand-in world AI
// keeps nothing in it.
struct AiMove {
    bool operator==(const AiMove&) const = default;
};

}  // namespace rules::ai
