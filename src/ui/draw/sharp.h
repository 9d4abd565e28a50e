// Sharp drawing: every picture of the screens goes through these draws.
// Small pictures are magnified pixel-exact (solid texel blocks blended
// across one screen pixel at their borders), map sprites carry their
// war-fog cell, and a session keeps one material for a whole stretch of
// drawing so that many sprites batch into few draw calls.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "gfx/draw.h"
#include "gfx/material.h"
#include "gfx/texture.h"
#include "gfx/window.h"
#include "runtime/local.h"
#include "ui/draw/memo.h"
#include "ui/draw/sharp_cell.h"
#include "ui/draw/sharp_retain.h"

namespace ui::sharp {

using MaterialResult = base::Result<gfx::Material, gfx::MaterialError>;
using Size = std::array<float, 2>;

// --- materials ----------------------------------------------------------------

// The fog block: `FogVis`, `FogAt` and `fog_vis()`.
extern const std::string_view FOG_GLSL;
// Vertex stages: the scale from normal.xy (and the fog cell from normal.zw);
// the fog cell only; the windows glow's (also `spos`).
extern const std::string_view VERTEX_SCALED;
extern const std::string_view VERTEX_FOG;
extern const std::string_view VERTEX_WINDOWS;

// Fragment sources around a caller's head (declarations, functions) and the
// body of main: `Scale` a uniform, or a varying from the vertices.
std::string fragment_fog(std::string_view head, std::string_view body);
std::string fragment_fog_scaled(std::string_view head, std::string_view body);
// The GLSL function sharp_uv(at, tex_size, scale): texel centres kept
// sharp, the blend squeezed into the last 1/scale of each texel.
extern const std::string_view SHARP_UV;
// The plain sharp fragment's body: the texel times the colour, faded by fog.
extern const std::string_view DRAW_BODY;

// Source-over blending, no depth, no culling; the windows glow's additive.
gfx::PipelineParams sharp_pipeline();
gfx::PipelineParams additive_pipeline();

// A uniform-scale sharp material: the uniforms get `TexSize` and `Scale`
// appended, both set to (1, 1).
MaterialResult material_in(std::string_view vertex, std::string_view fragment,
                           std::vector<gfx::UniformDesc> uniforms,
                           std::vector<std::string> textures, const gfx::PipelineParams& pipeline);
// material_in with the fog-cell vertex stage and the sampler "FogVis".
MaterialResult material_fog(std::string_view fragment, const gfx::PipelineParams& pipeline,
                            std::vector<gfx::UniformDesc> uniforms);
// A vertex-scale sharp material: `TexSize` appended and set to (1, 1).
MaterialResult material_scaled_with(std::string_view fragment, const gfx::PipelineParams& pipeline,
                                    std::vector<gfx::UniformDesc> uniforms,
                                    std::vector<std::string> textures);

// A once-filled material cell: empty until compiled; then the material, or
// none for good when it failed.
using MaterialCell = std::optional<std::optional<gfx::Material>>;
// Empties a cell that holds a made material, so that the next window makes
// it again; a failed one stays failed.
void forget(MaterialCell& cell);
// Registers, once, that the closing thread's cell `CELL` (a `local::Local`
// of a material cell, of an array of them, or of a `Cell` of one) forgets
// its material whenever the window closes.
template <const auto& CELL>
void follow_window() {
    static const bool hooked = (gfx::on_window_close([] {
                                    auto& value = CELL.slot();
                                    if constexpr (requires { value.borrow(); }) {
                                        forget(*value.borrow());
                                    } else if constexpr (requires { value.begin(); }) {
                                        for (MaterialCell& cell : value) forget(cell);
                                    } else {
                                        forget(value);
                                    }
                                }),
                                true);
    (void)hooked;
}
// Fills an empty cell with `made`; a failure is logged once, as `prefix` and
// the error, and kept.
void settle(MaterialCell& cell, MaterialResult made, std::string_view prefix);
// The material of the cell `CELL`, made by `make` the first time and again
// for a new window; none when making it failed.
template <const auto& CELL, class Make>
std::optional<gfx::Material> get_or_compile(std::string_view prefix, Make&& make) {
    follow_window<CELL>();
    MaterialCell& cell = CELL.slot();
    if (!cell) settle(cell, make(), prefix);
    return *cell;
}
inline constinit local::Local<MaterialCell> DRAW_MATERIAL{[] { return MaterialCell{}; }};
inline constinit local::Local<MaterialCell> LIT_MATERIAL{[] { return MaterialCell{}; }};
inline constinit local::Local<MaterialCell> WINDOWS_MATERIAL{[] { return MaterialCell{}; }};

// The cells read by get-or-compile.
std::optional<gfx::Material> draw_material();
std::optional<gfx::Material> lit_material();
std::optional<gfx::Material> windows_material();

namespace detail {
// Tests only: materials compiled while set get a fragment source that fails.
inline constinit std::atomic<bool> BREAK_SOURCES{false};
// Materials built around the fog block get a second program without the fog
// fetch, drawn for calls with no fog cell on any vertex (FogAt.x zero, where
// fog_vis() is 1); tests clear it to compare.
inline constinit std::atomic<bool> FOG_FREE{true};
}  // namespace detail

// --- the drawing context -----------------------------------------------------------

// A captured copy of one drawn mesh.
struct Piece {
    std::vector<gfx::Vertex> vertices;
    std::vector<std::uint16_t> indices;
    std::optional<gfx::TextureId> texture;
};

gfx::Mesh empty_sprite_mesh();

inline constinit local::Local<Cell<std::optional<gfx::Material>>> BASE{
    [] { return Cell<std::optional<gfx::Material>>{}; }};
inline constinit local::Local<std::optional<Size>> LAST{[] { return std::optional<Size>{}; }};
inline constinit local::Local<bool> PLAIN{[] { return false; }};
inline constinit local::Local<Cell<std::vector<std::optional<gfx::Material>>>> BLEND{
    [] { return Cell<std::vector<std::optional<gfx::Material>>>{}; }};
inline constinit local::Local<float> PERSPECTIVE{[] { return 1.0f; }};
inline constinit local::Local<float> RASTER{[] { return 1.0f; }};
inline constinit local::Local<Size> FOG_CELL{[] { return Size{0.0f, 0.0f}; }};
inline constinit local::Local<memo::Recent<gfx::TextureId, Size>> SIZES{
    [] { return memo::Recent<gfx::TextureId, Size>{}; }};
inline constinit local::Local<Cell<gfx::Mesh>> SPRITE_MESH{
    [] { return Cell<gfx::Mesh>{empty_sprite_mesh()}; }};
inline constinit local::Local<Cell<std::vector<Piece>>> CAPTURED{
    [] { return Cell<std::vector<Piece>>{}; }};
inline constinit local::Local<Cell<gfx::Mesh>> SCALED_MESH{[] { return Cell<gfx::Mesh>{}; }};
inline constinit local::Local<Cell<gfx::Mesh>> FOGGED_MESH{[] { return Cell<gfx::Mesh>{}; }};

// Process-wide: the world scene captures the pieces drawn while it is set.
inline constinit std::atomic<bool> CAPTURING{false};

// --- the draw primitive ------------------------------------------------------------

// One textured quad, as the layer's draw_texture_ex draws it.
void draw(const gfx::Texture& texture, float x, float y, gfx::Color color,
          const gfx::DrawTextureParams& params = {});
// A prepared mesh with the session material at texel size w x h.
void draw_quad(gfx::Material& material, const gfx::Mesh& mesh, float w, float h);
// One sharp mesh under the material in use.
void piece(const gfx::Mesh& mesh);
// Appends one quad's four vertices and six indices.
void append_sprite_quad(gfx::Mesh& mesh, const gfx::Texture& texture, float x, float y,
                        gfx::Color color, const gfx::DrawTextureParams& params, float scale_x,
                        float scale_y);
// The texture's size in texels (memoised).
Size texels(const gfx::Texture& texture);
// Counts a draw in the frame probe; false when the probe is off.
bool count_draw(const gfx::Texture* texture, std::uint32_t vertices);
// Before a draw that must use the default material.
void plain_draw();
// Before a sharp draw under a session.
void session_material();
// After a blend drawing function popped its BLEND entry.
void leave_blend();
bool same_piece(const Piece& piece, const gfx::Mesh& mesh);

// --- runs and meshes ----------------------------------------------------------------

struct Sprite {
    gfx::DrawTextureParams params;
    float x = 0.0f;
    float y = 0.0f;
    gfx::Color color;
};

void draw_sprites(const gfx::Texture& texture, std::span<const Sprite> sprites);
void draw_sprites_plain(const gfx::Texture& texture, std::span<const Sprite> sprites);
gfx::Mesh sprite_run(const gfx::Texture& texture, std::span<const Sprite> sprites, Size texel);
// sx, sy: pass pixels per texel before the raster scale.
void draw_mesh_sharp(const gfx::Mesh& mesh, float sx, float sy);

// Runs draw with FOG_CELL (none: (0, 0)) and PERSPECTIVE set; both restored.
template <class F>
decltype(auto) with_fog_cell(std::optional<Size> cell, float perspective, F&& draw) {
    struct Restore {
        Size cell;
        float perspective;
        ~Restore() {
            FOG_CELL.slot() = cell;
            PERSPECTIVE.slot() = perspective;
        }
    } restore{FOG_CELL.slot(), PERSPECTIVE.slot()};
    FOG_CELL.slot() = cell.value_or(Size{0.0f, 0.0f});
    PERSPECTIVE.slot() = perspective;
    return std::forward<F>(draw)();
}

// --- sessions and passes -------------------------------------------------------------

bool session_open();
void open_session(const gfx::Material& material);
void close_session();

// Closes the session when disposed, also when the pass unwinds.
struct End {
    End() = default;
    End(const End&) = delete;
    End& operator=(const End&) = delete;
    ~End() { close_session(); }
};

// Runs the pass in a session with the material (joining one already open).
template <class F>
decltype(auto) session_with(const gfx::Material& material, F&& pass) {
    if (session_open()) return std::forward<F>(pass)();
    open_session(material);
    End end;
    return std::forward<F>(pass)();
}

// Runs the callback in a session with the plain sharp material; without
// that material, simply runs it.
template <class F>
decltype(auto) session(F&& callback) {
    const std::optional<gfx::Material> m = draw_material();
    if (!m) return std::forward<F>(callback)();
    return session_with(*m, std::forward<F>(callback));
}

namespace detail {
// Reports a batch break to the frame probe.
void batch_break();
// The retained passes may take the pass: an unlit pass to the window with
// the switch on, accepted by begin_pass.
bool begin_retained(bool retainable, bool shadowed);
}  // namespace detail

// One sprite pass of the world scene; shadow: the `ShadowK` of a lit pass.
template <class F>
void session_pass(bool retainable, std::optional<float> shadow, F&& pass) {
    if (detail::begin_retained(retainable, shadow.has_value())) {
        struct Finish {
            ~Finish() { retain::finish_pass(); }
        };
        const std::optional<gfx::Material> m = draw_material();
        if (!m) {
            Finish finish;
            std::forward<F>(pass)();
        } else {
            session_with(*m, [&] {
                Finish finish;
                std::forward<F>(pass)();
            });
        }
        return;
    }
    if (shadow) {
        if (std::optional<gfx::Material> lit = lit_material()) {
            detail::batch_break();
            lit->set_uniform("ShadowK", *shadow);
            session_with(*lit, std::forward<F>(pass));
            return;
        }
    }
    if (std::optional<gfx::Material> m = draw_material()) {
        session_with(*m, std::forward<F>(pass));
        return;
    }
    std::forward<F>(pass)();
}

// The material prepared quads of the current pass are drawn with: the
// session's, none under a blend entry or outside a session.
std::optional<gfx::Material> pass_quad_material();
// PERSPECTIVE and RASTER.
std::pair<float, float> pass_factors();

// The holiday garland look of the window glow.
struct GarlandLook {
    bool on = false;
    std::uint8_t mode = 0;
    std::uint8_t next = 0;
    float fade = 0.0f;
};

namespace detail {
// The windows pass around its sprite step: false when there is no glow
// material (the step then runs without it).
bool windows_begin(const gfx::Texture& mask, float night, const GarlandLook& garland);
void windows_end();
}  // namespace detail

// The night glow of the building windows: the sprite step's quads drawn with
// the additive windows material. Ends on the default material.
template <class F>
void windows_pass(const gfx::Texture& mask, float night, const GarlandLook& garland, F&& sprites) {
    if (!detail::windows_begin(mask, night, garland)) {
        std::forward<F>(sprites)();
        return;
    }
    struct Pop {
        ~Pop() { detail::windows_end(); }
    } pop;
    std::forward<F>(sprites)();
}

}  // namespace ui::sharp
