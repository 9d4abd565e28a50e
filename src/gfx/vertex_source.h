// The textured vertex stage every material starts from: the position through
// Model and Projection, the vertex colour (0..1) and the texture coordinate
// handed on in varyings of the names and precisions its fragment stage reads.
#pragma once

#include <string>
#include <string_view>

namespace gfx {

struct VertexSource {
    std::string_view colour = "color";  // the colour varying's name (lowp)
    std::string_view uv = "highp";      // the texture coordinate's precision
    bool normal = false;                // declares the unused `normal` attribute
};
std::string vertex_source(const VertexSource& source);

}  // namespace gfx
