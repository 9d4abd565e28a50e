// Materials: a GLSL ES 1.00 program with its uniform list, samplers and
// pipeline settings.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "gfx/texture.h"
#include "gfx/types.h"

namespace gfx {

enum class UniformType : std::uint8_t { Float, Vec2, Vec3, Vec4, Mat4 };

// The size in bytes of a uniform of the type in the uniform block.
std::uint32_t uniform_size(UniformType type);

struct UniformDesc {
    std::string name;
    UniformType type = UniformType::Float;
    bool operator==(const UniformDesc&) const = default;
};

enum class Equation : std::uint8_t { Add, Subtract, ReverseSubtract };
enum class BlendFactor : std::uint8_t {
    Zero,
    One,
    SourceColor,
    OneMinusSourceColor,
    SourceAlpha,
    OneMinusSourceAlpha,
    DestinationColor,
    OneMinusDestinationColor,
    DestinationAlpha,
    OneMinusDestinationAlpha,
    SourceAlphaSaturate,
};

struct BlendState {
    Equation equation = Equation::Add;
    BlendFactor source = BlendFactor::One;
    BlendFactor destination = BlendFactor::Zero;
    bool operator==(const BlendState&) const = default;
};

enum class Comparison : std::uint8_t {
    Never,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Equal,
    NotEqual,
    Always,
};
enum class CullFace : std::uint8_t { Nothing, Front, Back };
enum class FrontFace : std::uint8_t { Clockwise, CounterClockwise };
enum class DrawMode : std::uint8_t { Triangles, Lines };

struct PipelineParams {
    std::optional<BlendState> color_blend;  // none: no blending
    std::optional<BlendState> alpha_blend;  // none: alpha follows color_blend
    Comparison depth_test = Comparison::Always;
    bool depth_write = false;
    CullFace cull_face = CullFace::Nothing;
    FrontFace front_face = FrontFace::CounterClockwise;
    std::array<bool, 4> color_write{true, true, true, true};
    DrawMode primitive = DrawMode::Triangles;
    bool operator==(const PipelineParams&) const = default;
};

// Source-over alpha blending for colour and alpha alike.
PipelineParams alpha_blended();

struct MaterialParams {
    std::vector<UniformDesc> uniforms;  // the caller's, after the built-in ones
    std::vector<std::string> textures;  // sampler names besides "Texture"
    PipelineParams pipeline;
    // When set, a second fragment source, drawn instead for a call whose
    // every vertex has normal.z zero; it must give the same pixels there.
    std::string zero_z_fragment;
};

// The uniforms every material has, first in its block: "Projection" (mat4),
// "Model" (mat4), "_Time" (vec4: seconds since start, then zeros).
inline constexpr std::uint32_t BUILTIN_UNIFORM_BYTES = 64 + 64 + 16;

enum class MaterialErrorKind : std::uint8_t { VertexCompile, FragmentCompile, Link, Uniform };

struct MaterialError {
    MaterialErrorKind kind = MaterialErrorKind::Link;
    std::string text;  // the compiler's or linker's own text
};

// "vertex shader: {text}", "fragment shader: {text}", "link: {text}", ...
std::string message(const MaterialError& error);

struct MaterialData;

// A shared material handle.
class Material {
  public:
    Material() = default;

    // Its pipeline id (unique for the process, also used in draw calls).
    std::uint32_t pipeline() const;
    // The full uniform list in block order (built-ins first).
    const std::vector<UniformDesc>& uniforms() const;
    // The uniform block: each uniform at the running sum of the sizes before it.
    std::span<const std::uint8_t> uniform_bytes() const;
    // The byte offset of a named uniform in the block, none when absent.
    std::optional<std::uint32_t> uniform_offset(std::string_view name) const;

    // Setting an unknown name or a mismatched type does nothing.
    void set_uniform(std::string_view name, float value);
    void set_uniform(std::string_view name, Vec2 value);
    void set_uniform(std::string_view name, Vec3 value);
    void set_uniform(std::string_view name, Vec4 value);
    void set_uniform(std::string_view name, const Mat4& value);
    // Binds a texture to a named sampler; an unknown name does nothing.
    void set_texture(std::string_view name, const Texture& texture);

    explicit operator bool() const { return data_ != nullptr; }
    bool operator==(const Material& other) const { return data_ == other.data_; }
    // Made in the window open now (false for the empty handle and for a
    // material of a window closed since).
    bool current() const;

  private:
    std::shared_ptr<MaterialData> data_;
    friend struct MaterialAccess;
};

// Compiles and links the sources (attributes `position`, `texcoord`,
// `color0`, `normal`; sampler `Texture` bound to the drawn texture).
base::Result<Material, MaterialError> load_material(std::string_view vertex,
                                                    std::string_view fragment,
                                                    const MaterialParams& params);

// Uses the material for the following draws.
void gl_use_material(const Material& material);
// Goes back to the default textured material (alpha blended).
void gl_use_default_material();

}  // namespace gfx
