/*
 * Draws textured quads and meshes with crisp texel edges under magnification, by assembling GLSL
 * sources into materials and routing each draw to the right one. A draw goes under the top BLEND
 * entry if there is one, else under the session's material in BASE, else under a standalone
 * material put in use for that call. Magnification and fog cell travel in the vertex normal, so
 * quads of different scale can share a material. LAST and PLAIN remember, per thread, what the
 * session last sent, so open_session() must come before session draws and close_session() after
 * them.
 */
#include "ui/draw/sharp.h"

#include <cmath>
#include <cstring>

#include "gfx/camera.h"
#include "gfx/window.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"
#include "ui/core/clock.h"
#include "ui/draw/sprite_alpha.h"
#include "ui/draw/sprite_fog.h"

namespace ui::sharp {

// --- materials ----------------------------------------------------------------

const std::string_view FOG_GLSL = R"(uniform sampler2D FogVis;
varying highp vec2 FogAt;
float fog_vis() {
    if (FogAt.x <= 0.0) return 1.0;
    vec4 t = texture2D(FogVis, FogAt);
    float v = (floor(t.r * 255.0 + 0.5) * 256.0 + floor(t.g * 255.0 + 0.5)) / 65535.0;
    return floor(v * 255.0) / 255.0;
}
)";

namespace {

// The fog block of the second programs, drawn where no vertex has a fog
// cell: fog_vis() is 1 there, without the fetch.
constexpr std::string_view FOG_FREE_GLSL = R"(uniform sampler2D FogVis;
varying highp vec2 FogAt;
float fog_vis() {
    return 1.0;
}
)";

// The material parameters, with the fog-free fragment of a source built
// around the fog block whose vertex stage takes the fog cell from normal.zw.
gfx::MaterialParams params_for(std::string_view vertex, std::string_view fragment_text,
                               std::vector<gfx::UniformDesc> uniforms,
                               std::vector<std::string> textures,
                               const gfx::PipelineParams& pipeline) {
    // The empty last field means no second program; it is filled below only when the fog block can
    // be swapped out.
    gfx::MaterialParams params{std::move(uniforms), std::move(textures), pipeline, {}};
    // The block is found by exact text, so a fragment stage that carries its own variation of
    // FOG_GLSL gets no fog-free program. The same holds for the vertex stage and its assignment to
    // FogAt: a change of spacing there turns the swap off without an error.
    const std::size_t at = fragment_text.find(FOG_GLSL);
    if (at != std::string_view::npos &&
        vertex.find("FogAt = normal.zw;") != std::string_view::npos && detail::FOG_FREE.load()) {
        // Swapping the block keeps the rest of the fragment identical. Both programs agree where
        // normal.z is 0, because fog_vis() already returns 1.0 for FogAt.x <= 0.0.
        params.zero_z_fragment = std::string(fragment_text);
        params.zero_z_fragment.replace(at, FOG_GLSL.size(), FOG_FREE_GLSL);
    }
    return params;
}

// The normal attribute holds no surface direction here: xy is the magnification and zw the fog
// cell. Code that fills vertices for these programs must keep that layout.
constexpr std::string_view VERTEX_HEAD = R"(#version 100
attribute vec3 position;
attribute vec2 texcoord;
attribute vec4 color0;
attribute vec4 normal;
varying lowp vec4 color;
varying highp vec2 uv;
varying highp vec2 FogAt;
uniform mat4 Model;
uniform mat4 Projection;
)";

// Vertex colours arrive as 0..255 and leave as 0..1, so 51 becomes 0.2. The text ends without a
// closing brace so that each vertex stage can add its own lines to main().
constexpr std::string_view VERTEX_MAIN =
    R"(    gl_Position = Projection * Model * vec4(position, 1.0);
    color = color0 / 255.0;
    uv = texcoord;
    FogAt = normal.zw;
)";

// Passes the magnification per vertex, for fragments that declare Scale as a varying. The text is
// built at program start, so another file's static initialisers must not rely on it.
const std::string VERTEX_SCALED_TEXT = std::string(VERTEX_HEAD) +
                                       "varying highp vec2 Scale;\nvoid main() {\n" +
                                       std::string(VERTEX_MAIN) + "    Scale = normal.xy;\n}\n";
// Leaves normal.xy unread; its fragments take Scale as a uniform instead.
const std::string VERTEX_FOG_TEXT =
    std::string(VERTEX_HEAD) + "void main() {\n" + std::string(VERTEX_MAIN) + "}\n";
// spos is the position before the Model matrix in the shader, so a pattern computed from it
// follows the coordinates in the vertices and not the projection.
const std::string VERTEX_WINDOWS_TEXT = std::string(VERTEX_HEAD) +
                                        "varying highp vec2 spos;\nvoid main() {\n" +
                                        std::string(VERTEX_MAIN) + "    spos = position.xy;\n}\n";

// Needs sharp_uv(), TexSize and Scale declared earlier in the source, which fragment() sees to.
constexpr std::string_view SHARP_TEX_ON = R"(vec4 sharp_tex(vec2 at) {
    return texture2D(Texture, sharp_uv(at, TexSize, Scale));
}
)";

// Has the same signature as the sharp variant, so fragment bodies call sharp_tex() without knowing
// which one was built in.
constexpr std::string_view SHARP_TEX_OFF = R"(vec4 sharp_tex(vec2 at) {
    return texture2D(Texture, at);
}
)";

// Joins the pieces in declaration order, since GLSL needs a name declared before its use: Scale,
// the fog block, the caller's head, sharp_uv(), sharp_tex(), then main(). The body may therefore
// use everything above it, but the head cannot call sharp_tex().
std::string fragment(std::string_view scale, std::string_view head, std::string_view body) {
    std::string s = R"(#version 100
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
    s += scale;
    s += FOG_GLSL;
    s += head;
    s += "\n";
    s += SHARP_UV;
    // The probe's switch is read while the text is built, so a material compiled earlier keeps the
    // sampling it was built with.
    s += frame_probe::sharp_off() ? SHARP_TEX_OFF : SHARP_TEX_ON;
    s += "void main() {\n";
    s += body;
    s += "\n}\n";
    // This line is not valid GLSL, so with the flag set the compile fails and callers take their
    // paths for a missing material.
    if (detail::BREAK_SOURCES.load()) s += "this does not compile\n";
    return s;
}

// Appends the uniforms that fragment() declares by itself, so callers list only their own. Scale
// is left out where it is a varying, because the program then has no uniform of that name.
std::vector<gfx::UniformDesc> with_uniforms(std::vector<gfx::UniformDesc> uniforms,
                                            bool with_scale) {
    uniforms.push_back({"TexSize", gfx::UniformType::Vec2});
    if (with_scale) uniforms.push_back({"Scale", gfx::UniformType::Vec2});
    return uniforms;
}

}  // namespace

const std::string_view VERTEX_SCALED = VERTEX_SCALED_TEXT;
const std::string_view VERTEX_FOG = VERTEX_FOG_TEXT;
const std::string_view VERTEX_WINDOWS = VERTEX_WINDOWS_TEXT;

// One Scale for the whole draw. Pair it with a vertex stage that does not write a Scale varying.
std::string fragment_fog(std::string_view head, std::string_view body) {
    return fragment("uniform vec2 Scale;\n", head, body);
}

// Scale varies per vertex, so the vertex stage must be VERTEX_SCALED or another that writes it; a
// varying read but not declared in the vertex stage does not link.
std::string fragment_fog_scaled(std::string_view head, std::string_view body) {
    return fragment("varying highp vec2 Scale;\n", head, body);
}

// Ordinary blending of colours not premultiplied by alpha. The alpha channel uses the same
// factors, so alpha 0.5 drawn onto an empty target stores 0.5 * 0.5 = 0.25. Depth is neither
// tested nor written, so draw order alone decides what is on top, and with no culling a mirrored
// quad still shows.
gfx::PipelineParams sharp_pipeline() {
    gfx::PipelineParams p;
    const gfx::BlendState over{gfx::Equation::Add, gfx::BlendFactor::SourceAlpha,
                               gfx::BlendFactor::OneMinusSourceAlpha};
    p.color_blend = over;
    p.alpha_blend = over;
    p.depth_test = gfx::Comparison::Always;
    p.depth_write = false;
    p.cull_face = gfx::CullFace::Nothing;
    p.front_face = gfx::FrontFace::CounterClockwise;
    p.color_write = {true, true, true, true};
    p.primitive = gfx::DrawMode::Triangles;
    return p;
}

// Adds source colour times source alpha and leaves the target undimmed, so black changes no colour
// and overlapping draws grow brighter.
gfx::PipelineParams additive_pipeline() {
    gfx::PipelineParams p = sharp_pipeline();
    const gfx::BlendState add{gfx::Equation::Add, gfx::BlendFactor::SourceAlpha,
                              gfx::BlendFactor::One};
    p.color_blend = add;
    p.alpha_blend = add;
    return p;
}

// For fragments with a uniform Scale, as made by fragment_fog(). A failed load is passed on as it
// is, for settle() to log.
MaterialResult material_in(std::string_view vertex, std::string_view fragment_text,
                           std::vector<gfx::UniformDesc> uniforms,
                           std::vector<std::string> textures, const gfx::PipelineParams& pipeline) {
    const gfx::MaterialParams params =
        params_for(vertex, fragment_text, with_uniforms(std::move(uniforms), true),
                   std::move(textures), pipeline);
    MaterialResult m = gfx::load_material(vertex, fragment_text, params);
    if (m) {
        // Both start at 1, the lowest value sharp_uv() works with, until a draw sets the real
        // texture size and magnification.
        m->set_uniform("TexSize", gfx::Vec2{1.0f, 1.0f});
        m->set_uniform("Scale", gfx::Vec2{1.0f, 1.0f});
    }
    return m;
}

// The fragment must come from fragment_fog(), as VERTEX_FOG supplies no Scale. FogVis is only
// declared here; a texture has to be bound to it before drawing.
MaterialResult material_fog(std::string_view fragment_text, const gfx::PipelineParams& pipeline,
                            std::vector<gfx::UniformDesc> uniforms) {
    return material_in(VERTEX_FOG, fragment_text, std::move(uniforms), {"FogVis"}, pipeline);
}

// For fragments made by fragment_fog_scaled(). Only TexSize is a uniform, so quads of one texture
// with different magnifications need no uniform change between them.
MaterialResult material_scaled_with(std::string_view fragment_text,
                                    const gfx::PipelineParams& pipeline,
                                    std::vector<gfx::UniformDesc> uniforms,
                                    std::vector<std::string> textures) {
    const gfx::MaterialParams params =
        params_for(VERTEX_SCALED, fragment_text, with_uniforms(std::move(uniforms), false),
                   std::move(textures), pipeline);
    MaterialResult m = gfx::load_material(VERTEX_SCALED, fragment_text, params);
    if (m) m->set_uniform("TexSize", gfx::Vec2{1.0f, 1.0f});
    return m;
}

// Moves the sampling point towards a texel centre, leaving a blend 1/scale texel wide at each
// texel edge; it relies on linear filtering for that blend. At scale 4, texel position 10.6 has
// base 10.5 and f 0.1, so t clamps to 0 and the centre is sampled. Position 10.95 has f 0.45, so t
// is 0.3 and the sample at 10.8 mixes in 30 percent of the next texel. At scale 1, t equals f,
// which is plain linear sampling; smaller scales are raised to 1.
const std::string_view SHARP_UV = R"(vec2 sharp_uv(vec2 at, vec2 tex_size, vec2 scale) {
    vec2 ts = max(tex_size, 1.0);
    vec2 s = max(scale, 1.0);
    vec2 texel = at * ts;
    vec2 base = floor(texel - 0.5) + 0.5;
    vec2 f = texel - base;
    vec2 t = clamp((f - 0.5) * s + 0.5, 0.0, 1.0);
    return (base + t) / ts;
}
)";

// Fog lowers only the alpha, so under the usual blending a fogged sprite fades into what is behind
// it and does not darken.
const std::string_view DRAW_BODY = R"(    vec4 c = color;
    c.a *= fog_vis();
    gl_FragColor = c * sharp_tex(uv);)";

namespace {

constexpr std::string_view LIT_HEAD = "uniform float ShadowK;\n";
// Sampled alpha above 0 and up to 0.76 is multiplied by ShadowK and capped at 1; higher alpha
// passes unchanged. With ShadowK 1.5, alpha 0.4 becomes 0.6, 0.7 is capped at 1.0 and 0.8 stays
// 0.8. The test runs on the filtered sample, so soft sprite edges in that range are scaled too.
constexpr std::string_view LIT_BODY = R"(    vec4 c = sharp_tex(uv);
    float a = c.a;
    if (a > 0.0 && a <= 0.76) a = min(a * ShadowK, 1.0);
    vec4 col = color;
    col.a *= fog_vis();
    gl_FragColor = col * vec4(c.rgb, a);)";

// Modes are whole numbers held in floats, so they are told apart at the halves. gar_level() gives
// brightness: 0 steady, 1 alternating by parity, 2 a wave along x, 3 random dimming, 4 and above a
// slow pulse. In mode 1 at time 3.2, floor(6.4) is 6, so parity 0 is at 1.0 and parity 1 at 0.25.
// gar_mode_col() steps through the four colours in mode 0, blends between them in mode 4 and
// otherwise keeps the one picked by ph.
constexpr std::string_view WINDOWS_HEAD = R"(uniform sampler2D BuildingMask;
uniform float Night;
uniform float Clock;
uniform float Garland;
uniform float GarMode;
uniform float GarNext;
uniform float GarFade;
varying highp vec2 spos;
vec3 gar_col(float c) {
    if (c < 0.5) return vec3(1.0, 0.15, 0.15);
    if (c < 1.5) return vec3(0.2, 1.0, 0.3);
    if (c < 2.5) return vec3(1.0, 0.8, 0.25);
    return vec3(0.3, 0.55, 1.0);
}
float gar_level(float m, float tt, float par, float hsh, float x) {
    if (m < 0.5) return 1.0;
    if (m < 1.5) return mod(floor(tt * 2.0) + par, 2.0) < 0.5 ? 1.0 : 0.25;
    if (m < 2.5) return 0.25 + 0.75 * max(sin(6.2831853 * (tt / 1.2 - x / 600.0)), 0.0);
    if (m < 3.5) {
        return fract(sin(hsh * 12.9898 + floor(tt * 4.0) * 78.233) * 43758.5453) < 0.3 ? 0.25
                                                                                       : 1.0;
    }
    return 0.4 + 0.6 * (0.5 + 0.5 * sin(6.2831853 * tt / 2.0));
}
vec3 gar_mode_col(float m, float tt, float ph) {
    if (m < 0.5) return gar_col(mod(floor(tt) + ph, 4.0));
    if (m > 3.5) {
        float p = mod(ph + tt * 0.25, 4.0);
        float k = floor(p);
        return mix(gar_col(k), gar_col(mod(k + 1.0, 4.0)), smoothstep(0.0, 1.0, fract(p)));
    }
    return gar_col(ph);
}
)";

// The hash is taken per 40 by 40 cell of position, so all pixels in a cell share tint, flicker and
// garland phase. Time wraps at 1200, a whole number of periods for the wave (1.2), the pulse (2)
// and the colour cycles (4 and 16), so those do not jump at the wrap. Garland 0 keeps the warm
// window colour and full level. Alpha is 1 because all dimming, color.a included, is already
// multiplied into the colour that gets added.
constexpr std::string_view WINDOWS_BODY = R"(    vec4 bm = texture2D(BuildingMask, uv);
    float hsh = fract(sin(dot(floor(spos / 40.0), vec2(127.1, 311.7))) * 43758.5453);
    float flick = 0.94 + 0.06 * sin(mod(Clock, 1000.0) * 2.3 + hsh * 6.2832);
    vec3 core = mix(vec3(1.0, 0.70, 0.30), vec3(1.0, 0.78, 0.34), hsh);
    vec3 halo = vec3(0.9, 0.45, 0.15);
    vec3 col = mix(halo, core, smoothstep(0.35, 1.0, bm.g));
    float tt = mod(Clock, 1200.0);
    float ph = floor(hsh * 4.0);
    float par = mod(floor(hsh * 32.0), 2.0);
    float lv = mix(gar_level(GarMode, tt, par, hsh, spos.x),
                   gar_level(GarNext, tt, par, hsh, spos.x), GarFade);
    vec3 gcol = mix(gar_mode_col(GarMode, tt, ph), gar_mode_col(GarNext, tt, ph), GarFade);
    col = mix(col, gcol, Garland);
    float lit = mix(1.0, lv, Garland);
    gl_FragColor = vec4(col * (bm.g * Night * flick * lit * 1.2 * color.a * fog_vis()), 1.0);)";

}  // namespace

// The cell has three states: empty for not yet built, holding a material, and holding none after a
// failure. Only a built material is dropped; a recorded failure stays.
void forget(MaterialCell& cell) {
    if (cell && *cell) cell.reset();
}

// Fills the cell either way. On failure it stores an engaged but empty inner optional, which keeps
// a failed build distinct from one never tried.
void settle(MaterialCell& cell, MaterialResult made, std::string_view prefix) {
    if (made) {
        cell = std::optional<gfx::Material>(std::move(*made));
    } else {
        diag::log(std::string(prefix) + gfx::message(made.error()));
        cell = std::optional<gfx::Material>();
    }
}

// TexSize is added by material_scaled_with(), hence the empty uniform list. Users must bind FogVis
// before drawing and handle none by drawing with the default material.
std::optional<gfx::Material> draw_material() {
    return get_or_compile<DRAW_MATERIAL>("sharp material: ", [] {
        return material_scaled_with(fragment_fog_scaled("", DRAW_BODY), sharp_pipeline(), {},
                                    {"FogVis"});
    });
}

// Only TexSize gets a starting value, so whoever draws with this material must set ShadowK as well
// as bind FogVis.
std::optional<gfx::Material> lit_material() {
    return get_or_compile<LIT_MATERIAL>("lit sharp material: ", [] {
        return material_scaled_with(fragment_fog_scaled(LIT_HEAD, LIT_BODY), sharp_pipeline(),
                                    {{"ShadowK", gfx::UniformType::Float}}, {"FogVis"});
    });
}

// The body reads BuildingMask directly and not through sharp_tex(), so the mask is sampled without
// edge sharpening. windows_begin() supplies the uniforms and both textures listed here.
std::optional<gfx::Material> windows_material() {
    return get_or_compile<WINDOWS_MATERIAL>("windows material: ", [] {
        using gfx::UniformType;
        return material_in(VERTEX_WINDOWS, fragment_fog(WINDOWS_HEAD, WINDOWS_BODY),
                           {{"Night", UniformType::Float},
                            {"Clock", UniformType::Float},
                            {"Garland", UniformType::Float},
                            {"GarMode", UniformType::Float},
                            {"GarNext", UniformType::Float},
                            {"GarFade", UniformType::Float}},
                           {"BuildingMask", "FogVis"}, additive_pipeline());
    });
}

// --- the draw primitive ------------------------------------------------------------

namespace detail {
// Only informs the frame probe. Callers place it next to a change of uniform or material.
void batch_break() {
    frame_probe::batch_break();
}
}  // namespace detail

namespace {

using detail::batch_break;

// The addresses of this thread's context slots, which stay fixed for the
// thread's life, taken once: every draw reads most of them.
struct Slots {
    // The session's material; holds none while no session is open.
    Cell<std::optional<gfx::Material>>* base = nullptr;
    // The texel size last sent as TexSize under the session. None forces the next draw to send it.
    std::optional<Size>* last = nullptr;
    // True while the default material is in use inside a session, so the session's own has to be
    // put back before a sharp draw.
    bool* plain = nullptr;
    // Materials that override the session, last on top. An entry may itself be none, which means
    // drawing without any sharp material.
    Cell<std::vector<std::optional<gfx::Material>>>* blend = nullptr;
    float* perspective = nullptr;
    float* raster = nullptr;
    Size* fog_cell = nullptr;
    // Texture sizes in texels by texture id, shared by draw() and texels().
    memo::Recent<gfx::TextureId, Size>* sizes = nullptr;
    Cell<retain::State>* retain = nullptr;
};
thread_local Slots SLOTS;

// slots() takes a set retain pointer as proof that this has run on the thread, so that assignment
// must stay, and a new field must be filled here as well.
[[gnu::noinline]] void take_slots() {
    SLOTS.base = &BASE.slot();
    SLOTS.last = &LAST.slot();
    SLOTS.plain = &PLAIN.slot();
    SLOTS.blend = &BLEND.slot();
    SLOTS.perspective = &PERSPECTIVE.slot();
    SLOTS.raster = &RASTER.slot();
    SLOTS.fog_cell = &FOG_CELL.slot();
    SLOTS.sizes = &SIZES.slot();
    SLOTS.retain = &retain::STATE.slot();
}

Slots& slots() {
    if (!SLOTS.retain) [[unlikely]]
        take_slots();
    return SLOTS;
}

gfx::Vec2 vec(Size s) {
    return {s[0], s[1]};
}

bool has_base() {
    return slots().base->borrow()->has_value();
}

// The top BLEND entry: none when the stack is empty.
std::optional<std::optional<gfx::Material>> blend_top() {
    // The entry is copied out, so the borrow ends before the caller draws. The two levels differ:
    // outer none is an empty stack, inner none an entry without a material.
    auto blend = slots().blend->borrow();
    if (blend->empty()) [[likely]]
        return std::nullopt;
    return blend->back();
}

bool blend_empty() {
    return slots().blend->borrow()->empty();
}

bool retain_idle() {
    return slots().retain->borrow()->mode == retain::Mode::Idle;
}

// The quad's magnification: destination over source size, by the
// perspective and raster factors.
[[gnu::always_inline]] inline Size quad_scale(const gfx::DrawTextureParams& params, Size texel) {
    // A missing source means the whole texture and a missing destination size means the source
    // size, leaving just the factors. A 32 wide source drawn 128 wide with factors 1 and 2 gives 4
    // * 2 = 8. The absolute value lets a negative destination size count as its magnitude.
    const float sw = params.source ? params.source->w : texel[0];
    const float sh = params.source ? params.source->h : texel[1];
    const float dw = params.dest_size ? params.dest_size->x : sw;
    const float dh = params.dest_size ? params.dest_size->y : sh;
    const float k = *slots().perspective * *slots().raster;
    return {std::fabs(dw) / sw * k, std::fabs(dh) / sh * k};
}

// Done at each use and not when the material is built, so the material picks up the fog texture of
// the moment.
void bind_fog(gfx::Material& m) {
    m.set_texture("FogVis", sprite_fog::texture_or_placeholder());
}

// Draws one quad through SPRITE_MESH.
[[gnu::noinline]] void sprite_mesh_piece(const gfx::Texture& texture, float x, float y,
                                         gfx::Color color, const gfx::DrawTextureParams& params,
                                         Size scale) {
    // One mesh is reused to spare allocations, since clear() keeps the vectors' capacity. It stays
    // borrowed while piece() runs, so nothing below piece() may draw through it.
    auto mesh = SPRITE_MESH.slot().borrow();
    mesh->vertices.clear();
    mesh->indices.clear();
    append_sprite_quad(*mesh, texture, x, y, color, params, scale[0], scale[1]);
    mesh->texture = texture;
    piece(*mesh);
    // Drops the texture handle, so the idle mesh does not hold on to it between draws.
    mesh->texture.reset();
}

// The same; when nothing captures or retains the piece, the quad goes
// straight into the batch: the vertices and indices drawing the mesh would
// append.
[[gnu::always_inline]] inline void sprite_mesh_quad(const gfx::Texture& texture, float x, float y,
                                                    gfx::Color color,
                                                    const gfx::DrawTextureParams& params,
                                                    Size scale) {
    // The short way is open only if no one needs the quad as a mesh: captures and the retained
    // pass both take whole vertex and index lists. It must write the same normal layout as
    // append_sprite_quad(), or the two ways would look different.
    gfx::Batcher& b = gfx::batcher();
    if (!CAPTURING.load(std::memory_order_relaxed) && b.cpu_identity() && retain_idle())
        [[likely]] {
        const Size fog = *slots().fog_cell;
        gfx::Vertex* v = b.quad(texture.id());
        gfx::quad_vertices(std::span<gfx::Vertex, 4>(v, 4), texture.size(), x, y, color, params,
                           gfx::Vec4{scale[0], scale[1], fog[0], fog[1]});
        return;
    }
    sprite_mesh_piece(texture, x, y, color, params, scale);
}

// Under a session: sets TexSize when the texel size changed.
void session_texels(Size t) {
    // LAST is updated together with the uniform; setting TexSize on the session's material
    // elsewhere without updating LAST would make this skip a needed change.
    std::optional<Size>& last = *slots().last;
    if (last == t) [[likely]]
        return;
    batch_break();
    auto base = slots().base->borrow();
    if (*base) (*base)->set_uniform("TexSize", vec(t));
    last = t;
}

}  // namespace

// The indices are the two triangles of one quad. There are no vertices or texture yet, so it must
// be filled before it is drawn.
gfx::Mesh empty_sprite_mesh() {
    gfx::Mesh mesh;
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

namespace {

// The draw outside a session: under a blend entry, or standalone.
[[gnu::noinline]] void draw_outside(const gfx::Texture& texture, float x, float y, gfx::Color color,
                                    const gfx::DrawTextureParams& params) {
    if (std::optional<std::optional<gfx::Material>> top = blend_top()) {
        if (!*top) {
            gfx::draw_texture_ex(texture, x, y, color, params);
            return;
        }
        // The entry's material is already in use, put there by whoever pushed it, so only its
        // uniforms change here.
        gfx::Material& m = **top;
        batch_break();
        const Size t = texels(texture);
        m.set_uniform("TexSize", vec(t));
        // The scale goes out both as a uniform and in the vertices, because an entry's fragment
        // may read Scale either way.
        m.set_uniform("Scale", vec(quad_scale(params, t)));
        sprite_mesh_quad(texture, x, y, color, params, quad_scale(params, t));
        return;
    }
    // Neither entry nor session: the material is put in use for this one quad and the default
    // restored after it. Without a material the quad is still drawn, only unsharpened.
    std::optional<gfx::Material> m = draw_material();
    if (!m) {
        gfx::draw_texture_ex(texture, x, y, color, params);
        return;
    }
    batch_break();
    const Size t = texels(texture);
    m->set_uniform("TexSize", vec(t));
    bind_fog(*m);
    gfx::gl_use_material(*m);
    sprite_mesh_quad(texture, x, y, color, params, quad_scale(params, t));
    gfx::gl_use_default_material();
}

}  // namespace

// The common path is an open session with no BLEND entry; everything else goes to draw_outside().
// The draw is counted before that choice, so draw_outside() must not count it again.
void draw(const gfx::Texture& texture, float x, float y, gfx::Color color,
          const gfx::DrawTextureParams& params) {
    Slots& s = slots();
    count_draw(&texture, 4);
    bool session = false;
    if (s.blend->borrow()->empty()) [[likely]] {
        // This borrow ends with the block, before session_texels() and session_material() take
        // their own.
        auto base = s.base->borrow();
        session = base->has_value();
    }
    if (!session) [[unlikely]] {
        draw_outside(texture, x, y, color, params);
        return;
    }
    // Consecutive draws of one texel size touch neither the material nor
    // the batch's state.
    const Size t = s.sizes->get_or_insert_with(texture.id(), [&] {
        return Size{static_cast<float>(texture.width()), static_cast<float>(texture.height())};
    });
    // Repeats the test of session_texels() in place, so that a run of equal sizes costs no call.
    const std::optional<Size>& last = *s.last;
    if (!last || (*last)[0] != t[0] || (*last)[1] != t[1]) [[unlikely]]
        session_texels(t);
    if (*s.plain) [[unlikely]]
        session_material();
    sprite_mesh_quad(texture, x, y, color, params, quad_scale(params, t));
}

// Appends, so several quads can share a mesh. The current fog cell is written into the vertices
// and later changes to it do not reach them.
void append_sprite_quad(gfx::Mesh& mesh, const gfx::Texture& texture, float x, float y,
                        gfx::Color color, const gfx::DrawTextureParams& params, float scale_x,
                        float scale_y) {
    const std::size_t n = mesh.vertices.size();
    const Size fog = FOG_CELL.slot();
    mesh.vertices.resize(n + 4);
    gfx::quad_vertices(std::span<gfx::Vertex, 4>(mesh.vertices.data() + n, 4), texture.size(), x, y,
                       color, params, gfx::Vec4{scale_x, scale_y, fog[0], fog[1]});
    // The new indices count from the vertices already present. They are 16 bits wide, so a mesh
    // can address at most 65536 vertices, or 16384 quads.
    const auto indices = gfx::quad_indices(static_cast<std::uint16_t>(n));
    mesh.indices.insert(mesh.indices.end(), indices.begin(), indices.end());
}

// The common exit for meshes: recorded if capturing, then either handed to the retained pass or
// drawn.
void piece(const gfx::Mesh& mesh) {
    if (CAPTURING.load(std::memory_order_relaxed)) {
        // Recording copies the mesh and does not replace the draw, which still follows below.
        CAPTURED.slot().borrow()->push_back(
            Piece{mesh.vertices, mesh.indices,
                  mesh.texture ? std::optional<gfx::TextureId>(mesh.texture->id()) : std::nullopt});
    }
    if (!mesh.texture) {
        // A mesh without a texture is not offered to the retained pass; the boundary is marked
        // before it is drawn directly.
        retain::mark_boundary(retain::SEGMENT_WHITE, retain::CLIP.slot());
        gfx::draw_mesh(mesh);
        return;
    }
    // Under a BLEND entry the mesh is drawn at once. When offer_piece() returns true the piece has
    // been taken and must not be drawn here too; on false it falls through to the normal draw.
    if (!retain_idle() && blend_empty()) {
        if (retain::offer_piece(mesh.vertices, mesh.indices, *mesh.texture,
                                texels(*mesh.texture))) {
            return;
        }
    }
    gfx::draw_mesh(mesh);
}

// Meant for use inside a session, with w and h the texture's size in texels. It shares LAST with
// session_texels(), so sharp draws before and after it skip TexSize when the size is the same.
void draw_quad(gfx::Material& material, const gfx::Mesh& mesh, float w, float h) {
    count_draw(mesh.texture ? &*mesh.texture : nullptr,
               static_cast<std::uint32_t>(mesh.vertices.size()));
    const Size t{w, h};
    if (LAST.slot() != t) {
        batch_break();
        material.set_uniform("TexSize", vec(t));
        LAST.slot() = t;
    }
    session_material();
    piece(mesh);
}

Size texels(const gfx::Texture& texture) {
    return slots().sizes->get_or_insert_with(texture.id(), [&] {
        return Size{static_cast<float>(texture.width()), static_cast<float>(texture.height())};
    });
}

// Returns whether the probe was on. A missing or empty texture is counted under key 0.
bool count_draw(const gfx::Texture* texture, std::uint32_t vertices) {
    if (!frame_probe::on()) return false;
    const std::uint64_t key = texture && *texture ? sprite_alpha::key_of(*texture) : 0;
    frame_probe::draw(key, vertices);
    return true;
}

// Switches to the default material for an unsharpened draw inside a session. Outside one, or under
// a BLEND entry, it leaves the material alone. The next sharp draw switches back through
// session_material().
void plain_draw() {
    if (!has_base()) return;
    if (!blend_empty()) return;
    // Marked before the early return below, so a second plain draw in a row marks its boundary as
    // well.
    retain::mark_boundary(retain::SEGMENT_PLAIN, retain::CLIP.slot());
    bool& plain = PLAIN.slot();
    if (plain) return;
    plain = true;
    batch_break();
    gfx::gl_use_default_material();
}

// The counterpart of plain_draw(): does nothing unless the flag is set, so sharp draws can call it
// freely. The material is copied out first, so BASE is not borrowed while it is put in use.
void session_material() {
    bool& plain = *slots().plain;
    if (!plain) return;
    plain = false;
    std::optional<gfx::Material> base = *BASE.slot().borrow();
    if (base) {
        batch_break();
        gfx::gl_use_material(*base);
    }
}

// Puts back the session's material, or the default without a session. It reads BASE and not the
// stack. PLAIN is cleared because the session's material is now in use again.
void leave_blend() {
    PLAIN.slot() = false;
    batch_break();
    std::optional<gfx::Material> base = *BASE.slot().borrow();
    if (base) {
        gfx::gl_use_material(*base);
    } else {
        gfx::gl_use_default_material();
    }
}

// Cheap tests come first. Vertices are compared byte by byte, so 0.0 and -0.0 count as different.
// The empty case returns early because data() of an empty vector may be null, which memcmp must
// not be given.
bool same_piece(const Piece& p, const gfx::Mesh& mesh) {
    const std::optional<gfx::TextureId> id =
        mesh.texture ? std::optional<gfx::TextureId>(mesh.texture->id()) : std::nullopt;
    if (p.texture != id || p.indices != mesh.indices) return false;
    if (p.vertices.size() != mesh.vertices.size()) return false;
    return p.vertices.empty() || std::memcmp(p.vertices.data(), mesh.vertices.data(),
                                             p.vertices.size() * sizeof(gfx::Vertex)) == 0;
}

// --- runs and meshes ----------------------------------------------------------------

gfx::Mesh sprite_run(const gfx::Texture& texture, std::span<const Sprite> sprites, Size texel) {
    // The texel argument must be the texture's size; quad_scale() uses it for sprites without a
    // source rectangle. Each sprite is counted here as one draw, so callers do not count the run
    // again.
    gfx::Mesh mesh;
    mesh.texture = texture;
    mesh.vertices.reserve(sprites.size() * 4);
    mesh.indices.reserve(sprites.size() * 6);
    for (const Sprite& s : sprites) {
        count_draw(&texture, 4);
        const Size scale = quad_scale(s.params, texel);
        append_sprite_quad(mesh, texture, s.x, s.y, s.color, s.params, scale[0], scale[1]);
    }
    return mesh;
}

// Gives the same picture as calling draw() for each sprite, but as one mesh where it can.
void draw_sprites(const gfx::Texture& texture, std::span<const Sprite> sprites) {
    if (!blend_empty()) {
        // Under an entry the scale is also a uniform, which one mesh could not vary from sprite to
        // sprite, so each is drawn alone.
        for (const Sprite& s : sprites) draw(texture, s.x, s.y, s.color, s.params);
        return;
    }
    if (sprites.empty()) return;
    const Size t = texels(texture);
    const gfx::Mesh mesh = sprite_run(texture, sprites, t);
    if (has_base()) {
        session_texels(t);
        session_material();
        piece(mesh);
        return;
    }
    // Without a session the whole run shares one switch to the material and back. If there is no
    // material, the mesh is drawn below with whatever is in use.
    if (std::optional<gfx::Material> m = draw_material()) {
        batch_break();
        m->set_uniform("TexSize", vec(t));
        bind_fog(*m);
        gfx::gl_use_material(*m);
        piece(mesh);
        gfx::gl_use_default_material();
        return;
    }
    gfx::draw_mesh(mesh);
}

void draw_sprites_plain(const gfx::Texture& texture, std::span<const Sprite> sprites) {
    // Comes before the test for an empty list, so even an empty call leaves the session on the
    // default material.
    plain_draw();
    if (!blend_empty()) {
        for (const Sprite& s : sprites) gfx::draw_texture_ex(texture, s.x, s.y, s.color, s.params);
        return;
    }
    if (sprites.empty()) return;
    // Drawn directly and not through piece(), so a plain run is neither captured nor offered to
    // the retained pass.
    gfx::draw_mesh(sprite_run(texture, sprites, texels(texture)));
}

namespace {

// Copies the mesh into the buffer with every vertex normal rewritten.
template <class F>
void copy_with_normals(gfx::Mesh& into, const gfx::Mesh& mesh, F&& normal) {
    // assign() reuses the target's storage. The target must not be the source mesh itself.
    into.vertices.assign(mesh.vertices.begin(), mesh.vertices.end());
    into.indices.assign(mesh.indices.begin(), mesh.indices.end());
    into.texture = mesh.texture;
    for (gfx::Vertex& v : into.vertices) v.normal = normal(v.normal);
}

}  // namespace

// sx and sy are the magnification of the mesh as the caller laid it out; the sign is dropped, so
// mirrored meshes work. The mesh itself is never changed: new normals go into reused copies.
void draw_mesh_sharp(const gfx::Mesh& mesh, float sx, float sy) {
    count_draw(mesh.texture ? &*mesh.texture : nullptr,
               static_cast<std::uint32_t>(mesh.vertices.size()));
    const Size fog = FOG_CELL.slot();
    const float raster = RASTER.slot();
    if (std::optional<std::optional<gfx::Material>> top = blend_top()) {
        if (!*top) {
            gfx::draw_mesh(mesh);
            return;
        }
        gfx::Material& m = **top;
        batch_break();
        if (mesh.texture) m.set_uniform("TexSize", vec(texels(*mesh.texture)));
        m.set_uniform("Scale", gfx::Vec2{std::fabs(sx) * raster, std::fabs(sy) * raster});
        // With no fog cell the caller's mesh can be drawn without a copy. Otherwise only the fog
        // half of each normal is replaced, as the scale is already in the uniform.
        if (fog == Size{0.0f, 0.0f}) {
            gfx::draw_mesh(mesh);
            return;
        }
        auto fogged = FOGGED_MESH.slot().borrow();
        copy_with_normals(*fogged, mesh, [&](gfx::Vec4 n) {
            return gfx::Vec4{n.x, n.y, fog[0], fog[1]};
        });
        gfx::draw_mesh(*fogged);
        fogged->texture.reset();
        return;
    }
    if (has_base()) {
        // No texture means no texel size to send, so the mesh goes straight to piece(), which
        // marks the boundary and draws it.
        if (!mesh.texture) {
            piece(mesh);
            return;
        }
        session_texels(texels(*mesh.texture));
        session_material();
        auto scaled = SCALED_MESH.slot().borrow();
        const gfx::Vec4 normal{std::fabs(sx), std::fabs(sy), fog[0], fog[1]};
        copy_with_normals(*scaled, mesh, [&](gfx::Vec4) { return normal; });
        piece(*scaled);
        scaled->texture.reset();
        return;
    }
    std::optional<gfx::Material> m = draw_material();
    // Both are needed: without a texture there is nothing to sharpen, and without the material
    // nothing to do it with. Either way the mesh is drawn as it came.
    if (m && mesh.texture) {
        batch_break();
        m->set_uniform("TexSize", vec(texels(*mesh.texture)));
        bind_fog(*m);
        gfx::gl_use_material(*m);
        {
            auto scaled = SCALED_MESH.slot().borrow();
            const gfx::Vec4 normal{std::fabs(sx) * raster, std::fabs(sy) * raster, fog[0], fog[1]};
            copy_with_normals(*scaled, mesh, [&](gfx::Vec4) { return normal; });
            piece(*scaled);
            scaled->texture.reset();
        }
        gfx::gl_use_default_material();
        return;
    }
    gfx::draw_mesh(mesh);
}

// --- sessions and passes -------------------------------------------------------------

bool session_open() {
    return has_base();
}

void open_session(const gfx::Material& material) {
    *BASE.slot().borrow() = material;
    // The new material has not received a texel size yet, so an old value in LAST would make the
    // first draw skip TexSize.
    LAST.slot().reset();
    PLAIN.slot() = false;
    batch_break();
    gfx::Material m = material;
    bind_fog(m);
    gfx::gl_use_material(m);
}

// Clears the same state open_session() sets, and leaves BLEND alone. The default material is
// restored, so later plain draws do not run the session's program.
void close_session() {
    BASE.slot().borrow()->reset();
    LAST.slot().reset();
    PLAIN.slot() = false;
    batch_break();
    gfx::gl_use_default_material();
}

namespace detail {

bool begin_retained(bool retainable, bool shadowed) {
    // Retaining applies only when drawing to no render target, with retaining switched on, and to
    // passes that are retainable and not shadowed.
    if (!retainable || shadowed || !retain::switched_on() || gfx::current_render_target()) {
        return false;
    }
    // The key joins the projection and the fog upload state, so a change in either gives a
    // different key.
    const retain::PassKey key{gfx::current_projection(), sprite_fog::UPLOADS.slot()};
    return retain::begin_pass(key, retain::CLIP.slot());
}

// Opens the window light pass by pushing its material onto BLEND, so draw() and draw_mesh_sharp()
// use it until windows_end(). On false nothing was pushed, and windows_end() must not follow,
// since it would pop someone else's entry.
bool windows_begin(const gfx::Texture& mask, float night, const GarlandLook& garland) {
    batch_break();
    std::optional<gfx::Material> m = windows_material();
    if (!m) return false;
    m->set_texture("BuildingMask", mask);
    bind_fog(*m);
    m->set_uniform("Night", night);
    m->set_uniform("Clock", static_cast<float>(ui::clock::now()));
    // With the garland off, its other values are sent as 0 too, so nothing from an earlier pass
    // stays in the uniforms.
    m->set_uniform("Garland", garland.on ? 1.0f : 0.0f);
    m->set_uniform("GarMode", garland.on ? static_cast<float>(garland.mode) : 0.0f);
    m->set_uniform("GarNext", garland.on ? static_cast<float>(garland.next) : 0.0f);
    m->set_uniform("GarFade", garland.on ? garland.fade : 0.0f);
    gfx::gl_use_material(*m);
    BLEND.slot().borrow()->push_back(*m);
    return true;
}

// Undoes a windows_begin() that returned true. The inner block ends the borrow of the stack before
// the material changes.
void windows_end() {
    {
        auto blend = BLEND.slot().borrow();
        if (!blend->empty()) blend->pop_back();
    }
    gfx::gl_use_default_material();
}

}  // namespace detail

// None while a BLEND entry is active, even with a session open, so a caller holding a material
// knows the session's own applies.
std::optional<gfx::Material> pass_quad_material() {
    if (!blend_empty()) return std::nullopt;
    return *BASE.slot().borrow();
}

// Perspective first, raster second: the two factors quad_scale() multiplies into a quad's
// magnification.
std::pair<float, float> pass_factors() {
    return {PERSPECTIVE.slot(), RASTER.slot()};
}

}  // namespace ui::sharp
