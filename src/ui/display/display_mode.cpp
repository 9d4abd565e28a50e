/*
 * Moves the game's window to the wanted display mode, one step per call. keep decides from State
 * what is due: a start-up nudge, a change of layer, a new mode, or a second pass over a mode set
 * half a second before. sys::Window carries that out and remembers the rectangles and focus it
 * needs between calls. It reaches the system only through sys::Backend, which Platform implements
 * over gfx, so the logic does not depend on a real window.
 */
#include "ui/display/display_mode.h"

#include <fmt/format.h>

#include "gfx/window.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "runtime/local.h"

namespace ui::display {
namespace {

// The start-up nudges: delay in seconds after the first step, and kind.
constexpr std::pair<double, Nudge> NUDGES[] = {{0.3, Nudge::Grow}, {0.8, Nudge::Restore}};
// Given as edges, not as a size: 1280 x 800 at (64, 64). Used when no windowed rectangle has been
// remembered.
constexpr sys::Rect WINDOWED_RECT{64, 64, 1344, 864};

std::string yes_no(bool b) {
    return b ? "true" : "false";
}

// Translates between gfx, which has a position and a size, and sys::Rect, which has edges: x 64
// with width 1280 becomes left 64, right 1344, and place turns it back.
class Platform final : public sys::Backend {
  public:
    bool has_window() override { return gfx::window_open(); }
    std::optional<sys::Rect> rect() override {
        auto r = gfx::window_rect();
        if (!r) return std::nullopt;
        return sys::Rect{r->x, r->y, r->x + r->w, r->y + r->h};
    }
    std::optional<sys::Rect> display_bounds() override {
        auto r = gfx::display_bounds();
        if (!r) return std::nullopt;
        return sys::Rect{r->x, r->y, r->x + r->w, r->y + r->h};
    }
    bool place(bool bordered, sys::Rect r) override {
        return gfx::place_window(bordered, {r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
    bool fullscreen() override { return gfx::set_desktop_fullscreen(); }
    bool focused() override { return gfx::window_focused(); }
    void on_top(bool on) override { gfx::set_always_on_top(on); }
    bool minimized() override { return gfx::window_minimized(); }
    bool maximized() override { return gfx::window_maximized(); }
    bool resize(std::int32_t w, std::int32_t h) override {
        if (!gfx::window_open()) return false;
        gfx::set_window_size(w, h);
        // True means the request was made, not that the window got this size.
        return true;
    }
    std::string describe() override {
        // A window without a rectangle is logged as all zeros, so the log line is still written.
        const sys::Rect r = rect().value_or(sys::Rect{});
        const std::uint32_t flags = gfx::window_flags();
        return fmt::format(
            "window {} client ({}, {}) flags {:#x} ({}) visible {} minimized {} maximized {} "
            "active {}",
            sys::to_string(r), static_cast<std::int32_t>(gfx::screen_width()),
            static_cast<std::int32_t>(gfx::screen_height()), flags, gfx::window_flag_names(flags),
            yes_no(gfx::window_open()), yes_no(minimized()), yes_no(maximized()),
            yes_no(focused()));
    }
};

}  // namespace

std::string_view stored_name(DisplayMode mode) {
    switch (mode) {
        case DisplayMode::Windowed:
            return "windowed";
        case DisplayMode::Borderless:
            return "borderless";
        case DisplayMode::Fullscreen:
            return "fullscreen";
    }
    // Reached only by a value outside the enum, as the switch covers every mode.
    return "windowed";
}

std::string_view log_name(DisplayMode mode) {
    switch (mode) {
        case DisplayMode::Windowed:
            return "Windowed";
        case DisplayMode::Borderless:
            return "Borderless";
        case DisplayMode::Fullscreen:
            return "Fullscreen";
    }
    return "Windowed";
}

// Goes through the translation, so the text can differ by language; stored_name and log_name give
// fixed words.
std::string label(DisplayMode mode) {
    switch (mode) {
        case DisplayMode::Windowed:
            return std::string(i18n::tr("Windowed"));
        case DisplayMode::Borderless:
            return std::string(i18n::tr("Borderless"));
        case DisplayMode::Fullscreen:
            return std::string(i18n::tr("Full screen"));
    }
    return {};
}

DisplayMode next_mode(DisplayMode mode) {
    switch (mode) {
        case DisplayMode::Windowed:
            return DisplayMode::Borderless;
        case DisplayMode::Borderless:
            return DisplayMode::Fullscreen;
        case DisplayMode::Fullscreen:
            return DisplayMode::Windowed;
    }
    return DisplayMode::Windowed;
}

std::string_view log_name(Layer layer) {
    switch (layer) {
        case Layer::Topmost:
            return "Topmost";
        case Layer::Normal:
            return "Normal";
        case Layer::Bottom:
            return "Bottom";
    }
    return "Normal";
}

std::string_view log_name(Nudge nudge) {
    return nudge == Nudge::Grow ? "Grow" : "Restore";
}

namespace sys {

std::string to_string(const Rect& r) {
    return fmt::format("Rect {{ left: {}, top: {}, right: {}, bottom: {} }}", r.left, r.top,
                       r.right, r.bottom);
}

Backend& platform() {
    static Platform p;
    return p;
}

bool Window::window(Backend& b) {
    if (b.has_window()) return true;
    // keep can come here on every call, so the message is logged once per Window object while the
    // answer stays false.
    if (!not_found_logged) {
        not_found_logged = true;
        diag::log("display: the game's window (SDL) was not found");
    }
    return false;
}

void Window::apply(Backend& b, DisplayMode from, DisplayMode to) {
    if (!window(b)) return;
    // Forgetting the nudge rectangle keeps a pending Restore from shrinking a window that has just
    // been placed anew. Forgetting the focus makes the next keep_layer act even when the focus is
    // unchanged.
    nudge_rect.reset();
    last_active.reset();
    // Remembered only on leaving windowed mode and before anything is placed. Between borderless
    // and fullscreen, or on a second pass with from equal to to, the rectangle would be that of
    // the covering window.
    if (from == DisplayMode::Windowed && to != DisplayMode::Windowed) {
        if (auto r = b.rect()) windowed_rect = *r;
    }
    bool ok = false;
    if (to == DisplayMode::Windowed) {
        // Fullscreen may have left the window on top, so that is taken back before it is placed.
        b.on_top(false);
        ok = b.place(true, windowed_rect.value_or(WINDOWED_RECT));
    } else if (to == DisplayMode::Borderless) {
        b.on_top(false);
        Rect r = b.display_bounds().value_or(Rect{});
        r.bottom += 1;  // one pixel taller than the display
        ok = b.place(false, r);
    } else {
        ok = b.fullscreen();
        // Set without looking at the focus; the next keep_layer takes it back if the window is not
        // focused.
        b.on_top(true);
    }
    // The result goes only to the log; keep records the mode as applied either way.
    diag::log(fmt::format("display: {} -> {} ({}): {}", log_name(from), log_name(to), ok ? 1 : 0,
                          b.describe()));
}

void Window::keep_layer(Backend& b, DisplayMode mode) {
    if (!window(b)) return;
    const bool active = b.focused();
    // Lets through only the first call after apply and real changes of focus, so calling it every
    // step neither repeats the request nor fills the log.
    if (last_active && *last_active == active) return;
    last_active = active;
    Layer layer = Layer::Normal;
    if (mode == DisplayMode::Fullscreen) layer = active ? Layer::Topmost : Layer::Bottom;
    // The platform has no bottom layer: an unfocused window only leaves the top.
    b.on_top(layer == Layer::Topmost);
    diag::log(fmt::format("display: {} {} -> {}", log_name(mode), active ? "active" : "not active",
                          log_name(layer)));
}

void Window::nudge(Backend& b, Nudge kind) {
    if (!window(b)) return;
    diag::log(fmt::format("display: start nudge {}: {}", log_name(kind), b.describe()));
    auto r = b.rect();
    // A Grow skipped here leaves nudge_rect empty, so the later Restore finds nothing to undo and
    // leaves the window as it is.
    if (!r || b.minimized() || b.maximized()) return;
    const std::int32_t w = r->right - r->left;
    const std::int32_t h = r->bottom - r->top;
    bool ok = false;
    if (kind == Nudge::Grow) {
        ok = b.resize(w + 1, h);
        // Read back from the window, not worked out from w + 1, because Restore compares it with
        // what the window then reports.
        nudge_rect = b.rect();
    } else {
        // Taken out and cleared in one step, so it serves one Restore only. From 1280 wide, Grow
        // gives 1281 and Restore 1280 again; if the window was moved or resized in between, the
        // rectangles differ and its size is kept.
        const std::optional<Rect> armed = std::exchange(nudge_rect, std::nullopt);
        if (!armed || *armed != *r) {
            diag::log("display: start nudge: the window was changed meanwhile, left as it is");
            return;
        }
        ok = b.resize(w - 1, h);
    }
    diag::log(fmt::format("display: start nudge {} done ({}): {}", log_name(kind), ok ? 1 : 0,
                          b.describe()));
}

}  // namespace sys

namespace {

// The keeper of the open window: a window opened again (a new run of the
// program's window) starts afresh, with start-up nudges of its own.
constinit local::Local<State> STATE{[] { return State{}; }};

}  // namespace

State& state() {
    gfx::empty_on_window_close<STATE>();
    return STATE.slot();
}

void keep(State& s, sys::Backend& b, double now, DisplayMode wanted) {
    // The first call sets the zero point for the nudge delays, whatever the clock reads then.
    if (!s.started) s.started = now;
    // The count is tested first because it also indexes NUDGES. With a first step at 10.0, Grow is
    // due from 10.3 and Restore from 10.8. After a long pause they still run in order, one per
    // call.
    if (s.nudges < 2 && now - *s.started >= NUDGES[s.nudges].first) {
        const Nudge kind = NUDGES[s.nudges].second;
        // Counted even when the mode keeps the nudge from running, so a missed one is not made up
        // for later.
        ++s.nudges;
        if (s.applied == DisplayMode::Windowed && wanted == DisplayMode::Windowed)
            s.window.nudge(b, kind);
    }
    if (s.applied == DisplayMode::Fullscreen) s.window.keep_layer(b, DisplayMode::Fullscreen);
    // Before any mode has been applied the window is taken to be windowed, so a first change away
    // from it remembers its rectangle.
    const DisplayMode cur = s.applied.value_or(DisplayMode::Windowed);
    if (s.applied == wanted) {
        // A mode is applied a second time half a second after the change: one set at 20.0 is left
        // alone until 20.5, applied again, then marked settled.
        if (s.settled || now - s.changed_at < 0.5) return;
        s.settled = true;
    } else if (!s.applied && wanted == DisplayMode::Windowed) {
        // Starting in windowed mode only records it; the window is not placed or logged.
        s.applied = DisplayMode::Windowed;
        return;
    }
    // Keeps the second pass from logging the same step again.
    if (s.logged != wanted) {
        diag::step(fmt::format("display mode {} -> {}", log_name(cur), log_name(wanted)));
        s.logged = wanted;
    }
    s.window.apply(b, cur, wanted);
    // False on the second pass, which keeps settled set. Clearing it there would start the half
    // second over and apply the mode again and again.
    if (s.applied != wanted) {
        s.applied = wanted;
        s.settled = false;
        s.changed_at = now;
    }
}

void keep_mode(double now, DisplayMode wanted) {
    keep(state(), sys::platform(), now, wanted);
}

}  // namespace ui::display
