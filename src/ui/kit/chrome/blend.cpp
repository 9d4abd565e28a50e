/*
 * Builds the shaders and blend states behind the chrome's glows, shadows and overlays, and runs
 * the passes that use them. A material typically starts as a short main body, which is wrapped
 * into a full fragment shader, paired with a pipeline from blend_pipeline and stored in its
 * thread-local cell. Later calls answer a copy from that cell. enter_pass and leave_pass must come
 * in pairs around a draw, since they push and pop one entry of the shared blend stack. grey_out
 * works outside that stack, on a copy of the screen.
 */
#include "ui/kit/chrome/blend.h"

#include "gfx/draw.h"
#include "gfx/vertex_source.h"
#include "gfx/window.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "ui/draw/sharp_retain.h"
#include "ui/draw/sprite_fog.h"

namespace ui::chrome {

namespace {

using gfx::BlendFactor;
using gfx::BlendState;
using gfx::Equation;

// The text starts right after the bracket because #version has to come first in a shader. GLSL ES
// fragments have no default float precision, so one is declared, high where the GPU offers it.
constexpr std::string_view HEADER = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying highp vec2 uv;
varying lowp vec4 color;
uniform sampler2D Texture;
uniform vec2 TexSize;
)";

// The framework's plain textured shaders (their vertex stage is
// gfx::vertex_source's).
constexpr std::string_view PLAIN_HEADER = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying lowp vec4 color;
varying highp vec2 uv;
uniform sampler2D Texture;
)";

// Takes the sampling point from the vertex's place on the screen, not from its texture
// coordinates: clip x -0.5 becomes 0.25. There is no division by w, so the projection must leave w
// at 1.
constexpr std::string_view GREY_VERTEX = R"(#version 100
attribute vec3 position;
attribute vec2 texcoord;
attribute vec4 color0;
varying highp vec2 uv_screen;
uniform mat4 Model;
uniform mat4 Projection;
void main() {
    gl_Position = Projection * Model * vec4(position, 1.0);
    uv_screen = gl_Position.xy / 2.0 + vec2(0.5, 0.5);
}
)";

// The weights sum to 1, so white comes out as 0.85 grey and pure red as 0.30 x 0.85 = 0.255.
constexpr std::string_view GREY_FRAGMENT = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying highp vec2 uv_screen;
uniform sampler2D Screen;
void main() {
    vec3 c = texture2D(Screen, uv_screen).rgb;
    float l = dot(c, vec3(0.30, 0.59, 0.11));
    gl_FragColor = vec4(l * 0.85, l * 0.85, l * 0.85, 1.0);
}
)";

// Needs sharp_tex, so it only compiles inside a fragment that defines it, as sharp_fragment does.
constexpr std::string_view TINTED_BODY = "    gl_FragColor = color * sharp_tex(uv);";

// The added line is not valid GLSL, so the build goes through the same failure path as a real
// compile error.
std::string broken(std::string source) {
    if (detail::BREAK_MATERIALS.load()) source += "this does not compile\n";
    return source;
}

std::string plain_fragment(std::string_view body) {
    std::string s(PLAIN_HEADER);
    s += "void main() {\n";
    s += body;
    s += "\n}\n";
    return broken(std::move(s));
}

// Ordinary transparency for colours not yet multiplied by their alpha: source x a + screen x (1 -
// a).
constexpr BlendState OVER{Equation::Add, BlendFactor::SourceAlpha,
                          BlendFactor::OneMinusSourceAlpha};
// Reverse subtraction takes the source from what is on screen: 0.8 under a source of 0.3 becomes
// 0.5.
constexpr BlendState SUBTRACTING{Equation::ReverseSubtract, BlendFactor::One, BlendFactor::One};
// Used as the alpha half beside SUBTRACTING; without it the subtraction would lower the target's
// alpha too.
constexpr BlendState KEEP_ALPHA{Equation::Add, BlendFactor::Zero, BlendFactor::One};

// The cell's material, built by `make` on first use; a failure logged once
// with `prefix`.
template <const local::Local<MaterialCell>& C, class Make>
std::optional<gfx::Material> cell(std::string_view prefix, Make&& make) {
    // Called before the slot is borrowed, so no borrow is held across it. `make` below does run
    // under the borrow and must not ask for the same cell.
    sharp::follow_window<C>();
    auto slot = C.slot().borrow();
    // The cell has two levels: empty means not tried yet, while a filled cell holding an empty
    // optional means the build failed. Storing that inner empty value is what prevents a second
    // try.
    if (!*slot) {
        sharp::MaterialResult m = make();
        if (m) {
            *slot = std::optional<gfx::Material>(std::move(*m));
        } else {
            diag::log(std::string(prefix) + gfx::message(m.error()));
            *slot = std::optional<gfx::Material>();
        }
    }
    return **slot;
}

// A uniform declared in `extra` is listed again in `uniforms`, as ShadowK and Rotation are; keep
// the two in step.
sharp::MaterialResult sharp_material(std::string_view extra, std::string_view body,
                                     std::vector<gfx::UniformDesc> uniforms,
                                     const gfx::PipelineParams& pipeline) {
    return sharp::material_in(sharp::VERTEX_FOG, sharp_fragment(extra, body), std::move(uniforms),
                              {}, pipeline);
}

// The body samples Texture directly; sharp_tex, TexSize and Scale do not exist in this fragment.
sharp::MaterialResult plain_material(std::string_view body, const gfx::PipelineParams& pipeline) {
    return gfx::load_material(gfx::vertex_source({}), plain_fragment(body),
                              gfx::MaterialParams{{}, {}, pipeline});
}

// Like `cell`, but blend_material does the logging, so its empty answer is stored as it comes and
// also counts as tried.
template <const local::Local<MaterialCell>& C>
std::optional<gfx::Material> blend_cell(const BlendState& blend, std::string_view name) {
    sharp::follow_window<C>();
    auto slot = C.slot().borrow();
    if (!*slot) *slot = blend_material(blend, name);
    return **slot;
}

template <const local::Local<MaterialCell>& C>
std::optional<gfx::Material> smooth(const BlendState& blend, std::string_view name) {
    return cell<C>("smooth " + std::string(name) + " material: ", [&] {
        return plain_material("    gl_FragColor = color * texture2D(Texture, uv);",
                              blend_pipeline(blend));
    });
}

// The screen copy GREY samples, at the drawable's size.
inline constinit local::Local<gfx::Texture> SCREEN_COPY{[] { return gfx::Texture{}; }};

}  // namespace

// The pieces are joined in order of use, because GLSL needs a function declared before it is
// called: sharp_uv, then sharp_tex, then main.
std::string sharp_fragment(std::string_view extra, std::string_view body) {
    std::string s(HEADER);
    s += "uniform vec2 Scale;\n";
    s += extra;
    s += "\n";
    s += sharp::SHARP_UV;
    // Both branches define the same sharp_tex, so bodies need not care. The switch is read while
    // the source is assembled; a material already in its cell keeps the variant it was built with.
    if (frame_probe::sharp_off()) {
        s += "vec4 sharp_tex(vec2 at) {\n    return texture2D(Texture, at);\n}\n";
    } else {
        s += "vec4 sharp_tex(vec2 at) {\n    return texture2D(Texture, sharp_uv(at, TexSize, "
             "Scale));\n}\n";
    }
    s += "void main() {\n";
    s += body;
    s += "\n}\n";
    return broken(std::move(s));
}

gfx::PipelineParams blend_pipeline(std::optional<gfx::BlendState> colour,
                                   std::optional<gfx::BlendState> alpha) {
    gfx::PipelineParams p = sharp::sharp_pipeline();
    p.color_blend = colour;
    // Without a colour blend, blending is off altogether and a given alpha state is ignored.
    p.alpha_blend = colour ? (alpha ? alpha : colour) : std::nullopt;
    return p;
}

// Keeps nothing itself: each call builds a new material, so repeated use should go through a cell.
std::optional<gfx::Material> blend_material(const gfx::BlendState& blend, std::string_view name) {
    sharp::MaterialResult m = sharp_material("", TINTED_BODY, {}, blend_pipeline(blend));
    if (!m) {
        diag::log(std::string(name) + " material: " + gfx::message(m.error()));
        return std::nullopt;
    }
    return std::move(*m);
}

// Source alpha plays no part in the sum, so a texel with zero alpha still adds whatever colour it
// holds.
std::optional<gfx::Material> additive_material() {
    return blend_cell<ADDITIVE>({Equation::Add, BlendFactor::One, BlendFactor::One}, "additive");
}

// The screen is multiplied by the source: white changes nothing, 0.5 halves it. Alpha does not
// soften this, so a transparent black texel still blackens.
std::optional<gfx::Material> multiply_material() {
    return blend_cell<MULTIPLY>({Equation::Add, BlendFactor::Zero, BlendFactor::SourceColor},
                                "multiply");
}

// Expects colours already multiplied by alpha; others would come out too bright where they are
// translucent.
std::optional<gfx::Material> premultiplied_material() {
    return blend_cell<PREMULTIPLIED>(
        {Equation::Add, BlendFactor::One, BlendFactor::OneMinusSourceAlpha}, "premultiplied");
}

std::optional<gfx::Material> subtract_material() {
    return cell<SUBTRACT>("subtractive material: ", [] {
        return sharp_material("", TINTED_BODY, {}, blend_pipeline(SUBTRACTING, KEEP_ALPHA));
    });
}

// Multiplying by t.a limits the subtraction to the covered part of a glyph, since the blend itself
// ignores alpha. The vertex colour's alpha has no effect.
std::optional<gfx::Material> subtract_text_material() {
    return cell<SUBTRACT_TEXT>("subtractive material: ", [] {
        return plain_material(
            "    vec4 t = texture2D(Texture, uv);\n"
            "    gl_FragColor = vec4(color.rgb * t.rgb * t.a, t.a);",
            blend_pipeline(SUBTRACTING, KEEP_ALPHA));
    });
}

// The 0.76 test reads the alpha before ShadowK scales it, so the strength cannot change which
// pixels count as shadow. With ShadowK 0.6, alpha 0.5 becomes 0.3, while alpha 0.9 is dropped
// whatever ShadowK is.
std::optional<gfx::Material> shadow_only_material() {
    return cell<SHADOW_ONLY>("shadow material: ", [] {
        return sharp_material("uniform float ShadowK;",
                              "    vec4 c = sharp_tex(uv);\n"
                              "    float keep = 1.0 - step(0.76, c.a);\n"
                              "    c.a *= ShadowK;\n"
                              "    gl_FragColor = color * c * keep;",
                              {{"ShadowK", gfx::UniformType::Float}}, blend_pipeline(OVER));
    });
}

// The texture serves only as a mask; its colours are not used.
std::optional<gfx::Material> silhouette_material() {
    std::optional<gfx::Material> m = cell<SILHOUETTE>("silhouette material: ", [] {
        return sharp::material_fog(
            broken(sharp::fragment_fog(
                "",
                "    gl_FragColor = vec4(color.rgb, color.a * fog_vis() * step(0.77, "
                "sharp_tex(uv).a));")),
            blend_pipeline(OVER), {});
    });
    // Set on every call, not at build time, so the cached material gets the fog texture that is
    // current now.
    if (m) m->set_texture("FogVis", sprite_fog::texture_or_placeholder());
    return m;
}

// The sampling point is turned, not the quad, so the quad's corners can fall outside the picture
// and are discarded. At 45 degrees the corner uv (1, 1) lands at x = 0.5 + 0.707 = 1.207.
std::optional<gfx::Material> ground_ring_material() {
    return cell<GROUND_RING>("ground ring material: ", [] {
        return sharp_material(
            "uniform float Rotation;",
            "    vec2 p = uv - vec2(0.5, 0.5);\n"
            "    float c = cos(Rotation);\n"
            "    float s = sin(Rotation);\n"
            "    vec2 at = mat2(c, -s, s, c) * p + vec2(0.5, 0.5);\n"
            "    if (at.x < 0.0 || at.x > 1.0 || at.y < 0.0 || at.y > 1.0) discard;\n"
            "    gl_FragColor = color * sharp_tex(at);",
            {{"Rotation", gfx::UniformType::Float}}, blend_pipeline(OVER));
    });
}

// Unlike additive_material, the source is weighted by its alpha here, so fading the vertex alpha
// fades the glow.
std::optional<gfx::Material> smooth_additive_material() {
    return smooth<SMOOTH_ADDITIVE>({Equation::Add, BlendFactor::SourceAlpha, BlendFactor::One},
                                   "additive");
}

std::optional<gfx::Material> smooth_alpha_material() {
    return smooth<SMOOTH_ALPHA>(OVER, "alpha");
}

// No blending: the grey pixels replace those on screen.
std::optional<gfx::Material> grey_material() {
    return cell<GREY>("grey material: ", [] {
        return gfx::load_material(
            GREY_VERTEX, broken(std::string(GREY_FRAGMENT)),
            gfx::MaterialParams{{}, {"Screen"}, blend_pipeline(std::nullopt)});
    });
}

// Squaring makes alpha 0.5 cover as 0.25, leaving three quarters of the background. The vertex
// alpha does not scale the colour, so fading the frame means lowering the vertex rgb as well.
std::optional<gfx::Material> menu_frame_material() {
    return cell<MENU_FRAME>("menu frame material: ", [] {
        return sharp_material("",
                              "    vec4 t = sharp_tex(uv);\n"
                              "    gl_FragColor = vec4(color.rgb * t.rgb, color.a * t.a * t.a);",
                              {},
                              blend_pipeline(BlendState{Equation::Add, BlendFactor::One,
                                                        BlendFactor::OneMinusSourceAlpha}));
    });
}

namespace detail {

// An entry is pushed even when `through` is false, an empty one, so that leave_pass has one to pop
// for each pass.
void enter_pass(const gfx::Material& material, bool through) {
    sharp::retain::mark_boundary(sharp::retain::SEGMENT_BLEND, sharp::retain::CLIP.slot());
    gfx::gl_use_material(material);
    sharp::BLEND.slot().borrow()->push_back(through ? std::optional<gfx::Material>(material)
                                                    : std::nullopt);
}

// The inner scope ends the borrow of the stack before leave_blend runs.
void leave_pass() {
    {
        auto blend = sharp::BLEND.slot().borrow();
        if (!blend->empty()) blend->pop_back();
    }
    sharp::leave_blend();
}

}  // namespace detail

void grey_out(const gfx::Rect& rect) {
    std::optional<gfx::Material> m = grey_material();
    if (!m) {
        gfx::draw_rectangle(rect.x, rect.y, rect.w, rect.h, gfx::Color{0.0f, 0.0f, 0.0f, 0.35f});
        return;
    }
    gfx::empty_on_window_close<SCREEN_COPY>();
    gfx::Texture& copy = SCREEN_COPY.slot();
    // At least 1 x 1, so a drawable without area never asks for an empty texture.
    const auto w = static_cast<std::uint32_t>(std::max(gfx::drawable_width(), 1));
    const auto h = static_cast<std::uint32_t>(std::max(gfx::drawable_height(), 1));
    // The copy is kept between calls and made again only when the drawable's size changes. Nearest
    // fits, as one texel stands for one screen pixel.
    if (!copy || copy.width() != w || copy.height() != h) {
        copy = gfx::Texture::make(w, h, {}, gfx::Filter::Nearest);
    }
    // The copy has to be taken before the rectangle is drawn, because the shader reads the
    // screen's old colours from it.
    gfx::copy_framebuffer(copy);
    m->set_texture("Screen", copy);
    gfx::gl_use_material(*m);
    // The shader ignores the vertex colour; the rectangle only chooses which part of the screen
    // turns grey. Nothing was pushed on the blend stack, so leave_blend is called directly instead
    // of leave_pass.
    gfx::draw_rectangle(rect.x, rect.y, rect.w, rect.h, gfx::WHITE);
    sharp::leave_blend();
}

}  // namespace ui::chrome
