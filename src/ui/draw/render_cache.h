// Where the next draw lands: the window, an offscreen frame target, a base
// target standing in for the window, or a target being filled. The slots are
// per thread and used only by the drawing thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "gfx/camera.h"
#include "gfx/material.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/draw/sharp_cell.h"

namespace ui::render_cache {

using Slot = std::optional<std::pair<gfx::RenderTarget, gfx::Rect>>;

// The target being filled right now.
inline constinit local::Local<sharp::Cell<Slot>> FILLING{[] { return sharp::Cell<Slot>{}; }};
// A target standing in for the window while the map is drawn at another density.
inline constinit local::Local<sharp::Cell<Slot>> BASE{[] { return sharp::Cell<Slot>{}; }};
// The offscreen frame target while the old-monitor effect is in force.
inline constinit local::Local<sharp::Cell<std::optional<gfx::RenderTarget>>> SCREEN{
    [] { return sharp::Cell<std::optional<gfx::RenderTarget>>{}; }};
// The copy material: unset until first use, none when compiling failed.
using CopyCell = std::optional<std::optional<gfx::Material>>;
inline constinit local::Local<CopyCell> COPY{[] { return CopyCell{}; }};

// A target kept by a caller with the key of what it shows. One kept in a
// per-thread cell is emptied when the window closes (gfx::empty_on_window_close).
struct Cached {
    std::optional<std::uint64_t> key;
    std::optional<gfx::RenderTarget> target;
    // The target's picture top row first (see gfx::copy_rows_down), made
    // from it after each refill on first use; unset: not made, or it could
    // not be.
    std::optional<gfx::RenderTarget> rows_down;
    bool rows_down_tried = false;
};

// Whether kept pictures are copied to the window from their top-row-first
// copies; tests turn it off to compare.
inline constinit local::Local<bool> ROWS_DOWN_COPIES{[] { return true; }};

// Whether a window of that physical size can be cached (1..8192 per side).
bool cacheable(std::int32_t width, std::int32_t height);

// Draws `draw` through the entry: live when the window's physical size is
// outside 1..8192 (the entry emptied), else from the target, refilled when
// its key differs from `key` or its size from the window's.
template <class F>
void draw_cached(Cached& entry, std::uint64_t key, F&& draw);

// The pixel camera of a display rectangle on a target (y downwards).
gfx::Camera2D pixel_camera(const gfx::RenderTarget& target, gfx::Rect rect);

// The pixel camera of the innermost current target (fill, base, screen,
// else the window); marks a batch break.
void back_to_2d();
// The camera on the screen target, or the window when there is none.
void to_screen();

// Draws `callback` into `target` with the caller's display rectangle;
// afterwards the camera is on the base target, the screen target or the window.
template <class F>
void fill_space(const gfx::RenderTarget& target, gfx::Rect rect, F&& callback);
// As fill_space with the window's rectangle.
template <class F>
void fill(const gfx::RenderTarget& target, F&& callback);
// Makes `target` stand in for the window while `callback` runs.
template <class F>
void with_base(const gfx::RenderTarget& target, gfx::Rect rect, F&& callback);

// The texel size of the base target's texture; none without a base target.
std::optional<gfx::Vec2> base_pixels();

// Draws the texture over the whole window area of the current pass with the
// copy material (source replaces destination, alpha included). `rows_down`:
// the same picture top row first (see gfx::copy_rows_down), which a copy
// onto the window takes instead while ROWS_DOWN_COPIES is on.
void blit_screen(const gfx::Texture& texture, const gfx::Texture* rows_down = nullptr);
// blit_screen of the entry's target with its top-row-first copy, made
// first where due.
void blit_entry(Cached& entry);
// Whether `blit_screen` replaces what lies under it: false when the copy
// material could not be made and the texture is blended instead.
bool blit_replaces();

void set_screen_target(std::optional<gfx::RenderTarget> target);
std::optional<gfx::RenderTarget> screen_target();
std::optional<gfx::RenderTarget> filling_target();
std::optional<gfx::RenderTarget> base_target();

// The matrix that places a camera's picture of rectangle (rx, ry, rw, rh)
// where the rectangle lies on a target of screen size (sw, sh).
gfx::Mat4 place_on_screen(gfx::Rect rect, gfx::Vec2 screen);

namespace detail {
// The copy material's fragment source; tests swap it to force a failure.
inline constinit local::Local<std::string_view> COPY_FRAGMENT{[] { return std::string_view{}; }};
void begin_fill(const gfx::RenderTarget& target, gfx::Rect rect);
void end_fill();
void begin_base(const gfx::RenderTarget& target, gfx::Rect rect);
void end_base();
gfx::Rect window_rect();
}  // namespace detail

template <class F>
void fill_space(const gfx::RenderTarget& target, gfx::Rect rect, F&& callback) {
    struct Done {
        ~Done() { detail::end_fill(); }
    };
    detail::begin_fill(target, rect);
    Done done;
    std::forward<F>(callback)();
}

template <class F>
void fill(const gfx::RenderTarget& target, F&& callback) {
    fill_space(target, detail::window_rect(), std::forward<F>(callback));
}

template <class F>
void with_base(const gfx::RenderTarget& target, gfx::Rect rect, F&& callback) {
    struct Done {
        ~Done() { detail::end_base(); }
    };
    detail::begin_base(target, rect);
    Done done;
    std::forward<F>(callback)();
}

namespace detail {
gfx::RenderTarget& cached_target(Cached& entry, std::int32_t width, std::int32_t height);
std::pair<std::int32_t, std::int32_t> physical_size();
}  // namespace detail

template <class F>
void draw_cached(Cached& entry, std::uint64_t key, F&& draw) {
    const auto [w, h] = detail::physical_size();
    if (!cacheable(w, h)) {
        entry = Cached{};
        std::forward<F>(draw)();
        return;
    }
    gfx::RenderTarget& target = detail::cached_target(entry, w, h);
    if (entry.key != key) {
        fill(target, std::forward<F>(draw));
        entry.key = key;
        entry.rows_down_tried = false;
    }
    blit_entry(entry);
}

}  // namespace ui::render_cache
