// GPU timer queries (GL_TIME_ELAPSED) where the context offers them: desktop
// GL 3.3 or ARB_timer_query, or EXT_disjoint_timer_query on OpenGL ES.
#pragma once

#include <cstdint>

namespace gfx::timer_query {

// Whether the current context has timer queries.
bool available();
std::uint32_t create();
void begin(std::uint32_t id);
void end();
// Whether the query's result can be read without waiting.
bool ready(std::uint32_t id);
// The elapsed nanoseconds of a ready query.
std::uint64_t nanoseconds(std::uint32_t id);
void destroy(std::uint32_t id);

}  // namespace gfx::timer_query
