/*
 * Puts together the GLSL text of a vertex shader from the names and precision in a VertexSource.
 * Colours arrive as bytes 0..255, hence the division: 255 becomes 1.0.
 */
#include "gfx/vertex_source.h"

namespace gfx {

std::string vertex_source(const VertexSource& source) {
    std::string s =
        "#version 100\nattribute vec3 position;\nattribute vec2 texcoord;\n"
        "attribute vec4 color0;\n";
    if (source.normal) s += "attribute vec4 normal;\n";
    s += "varying lowp vec4 ";
    s += source.colour;
    s += ";\nvarying ";
    s += source.uv;
    s += " vec2 uv;\nuniform mat4 Model;\nuniform mat4 Projection;\nvoid main() {\n"
         "    gl_Position = Projection * Model * vec4(position, 1.0);\n    ";
    s += source.colour;
    s += " = color0 / 255.0;\n    uv = texcoord;\n}\n";
    return s;
}

}  // namespace gfx
