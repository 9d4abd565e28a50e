// The window's context: the platform layer's private state. Included only
// by the layer's own .cpp files (it brings in SDL and GL).
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "gfx/batch.h"
#include "gfx/camera.h"
#include "gfx/input.h"
#include "gfx/material.h"
#include "gfx/texture.h"
#include "gfx/window.h"

namespace gfx::detail {

// Fixed attribute locations of every program.
inline constexpr GLuint ATTR_POSITION = 0;
inline constexpr GLuint ATTR_TEXCOORD = 1;
inline constexpr GLuint ATTR_COLOR = 2;
inline constexpr GLuint ATTR_NORMAL = 3;

struct PipelineGL {
    GLuint program = 0;
    PipelineParams params;
    std::vector<UniformDesc> uniforms;  // block order
    std::vector<std::uint32_t> offsets;
    std::vector<GLint> locations;
    GLint texture_location = -1;
    std::vector<GLint> sampler_locations;
};

struct PassGL {
    GLuint fbo = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct Context {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    std::uint64_t generation = 0;  // which opening of the window this is
    Batcher batcher;
    Input input;
    bool close_requested = false;  // a quit: the quit event or request_close
    bool window_closed = false;    // the window's close, until taken
    bool show_pending = false;     // shown when the first frame is presented
    bool focused = true;           // the window has the keyboard focus
    // Focus, minimise and restore events, one queue per consumer.
    std::array<std::vector<WindowEvent>, WINDOW_EVENT_CONSUMERS> window_events;
    // The event that ends the press of a frame and every event polled after
    // it, in order, kept for the next frame.
    std::deque<SDL_Event> carried;

    std::unordered_map<TextureId, GLuint> textures;
    std::unordered_map<std::uint64_t, PassGL> passes;
    std::unordered_map<std::uint32_t, PipelineGL> pipelines;
    // Materials' second programs for calls whose every vertex has normal.z
    // zero, by pipeline (see MaterialParams::zero_z_fragment).
    std::unordered_map<std::uint32_t, PipelineGL> zero_z;
    // The default material's plain programs for untextured calls, by
    // primitive (triangles, lines): blended, then unblended.
    std::array<std::array<PipelineGL, 2>, 2> plain;
    // Passes cleared whose depth clear waits for their first depth-tested or
    // depth-writing draw; a software renderer pays a full-size write for it.
    std::unordered_set<std::uint64_t> depth_owed;
    std::vector<std::function<void()>> deferred;  // GL deletions after the next flush
    std::thread::id thread;                       // the window's thread
    std::mutex foreign_mutex;
    std::vector<std::function<void()>> foreign;  // deletions asked for on other threads

    GLuint vertex_buffer = 0;
    GLuint index_buffer = 0;
    GLuint white = 0;
    // Whether textures of any size repeat; asked on first need.
    std::optional<bool> npot_repeat;
    // The most texture units one draw or pass binding bound since last taken.
    std::uint32_t most_units = 0;

    Material material;  // in use; empty: the default
    std::optional<RenderTarget> target;
    Mat4 projection = IDENTITY;
    std::optional<IRect> scissor;

    std::uint64_t start_counter = 0;
    double last_frame = 0.0;
    double frame_time = 0.0;
};

// The open window's context, or null.
extern Context* CONTEXT;
inline Context* context() {
    return CONTEXT;
}
[[noreturn]] void no_window();
// The same; panics without a window.
inline Context& need_context() {
    if (!CONTEXT) [[unlikely]]
        no_window();
    return *CONTEXT;
}
// The context, checked to be used on the window's own thread (GL objects
// are made only there); panics otherwise.
Context& need_gl_thread();
// Runs the GL deletion now when no pending draw call may refer to the
// object, else after the next flush. Nothing when the window has gone.
void delete_later(std::uint64_t generation, std::function<void()> deletion);

// The key of a key event: the layout's key, or, when the layout gives a key
// that the bindings cannot name (a Cyrillic letter, say), the key a US layout
// has at the same place, so that a bound letter, digit or punctuation key is
// reached on every layout.
Key event_key(const SDL_Keysym& keysym);

// Hands a game-controller event to the pads (nothing before the first poll).
void gamepad_event(const SDL_Event& e);

// Applies a pipeline's fixed-function settings.
void apply_pipeline(const PipelineParams& params);
// Clears the depth of `pass` (bound now) when a clear left it owed and the
// pipeline reads or writes depth.
void pay_depth(Context& c, std::uint64_t pass, const PipelineParams& params);
// The pass's size in physical pixels.
PassGL pass(std::uint64_t id);
// Binds the pass's framebuffer for a direct operation (clear, read, copy)
// and returns it.
PassGL bind_pass(std::uint64_t id);
// The window's pass when `texture` can be copied texel for texel onto the
// whole window: window-sized, drawn into the window with no scissor, target,
// viewport or model matrix, and a projection that takes the screen's corners
// to the window's (GL 3.0 or later).
std::optional<PassGL> window_blit_pass(const Texture& texture);

// Compiles a program with the fixed attribute locations; the error text is
// the compiler's.
base::Result<GLuint, MaterialError> compile_program(std::string_view vertex,
                                                    std::string_view fragment);

std::uint64_t next_id();

// Sets the current program's uniforms from a block laid out at `offsets`;
// a uniform without a location, or past the block's end, is skipped.
void set_uniform_block(const std::vector<UniformDesc>& uniforms,
                       const std::vector<std::uint32_t>& offsets,
                       const std::vector<GLint>& locations, std::span<const std::uint8_t> bytes);

}  // namespace gfx::detail
