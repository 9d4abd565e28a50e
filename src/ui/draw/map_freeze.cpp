/*
 * Keeps one copy of the screen in LEASE and draws it in place of the map. begin_frame drops a copy
 * that the last frame neither took nor showed, and can_freeze tells whether freezing applies. show
 * then either draws the copy or returns false, upon which the caller draws the map live and calls
 * capture. A failed copy latches GATE, which turns can_freeze false.
 */
#include "ui/draw/map_freeze.h"

#include <fmt/format.h>

#include <string>

#include "gfx/blit.h"
#include "gfx/window.h"
#include "record/record.h"
#include "runtime/diag.h"
#include "runtime/mem_probe.h"
#include "settings/settings.h"
#include "ui/draw/crt.h"
#include "ui/draw/render_cache.h"

namespace ui::map_freeze {

namespace {

// The GL error codes by the names the platform layer gives them.
std::uint32_t code_of(const std::string& name) {
    if (name == "GL_INVALID_ENUM") return 0x500;
    if (name == "GL_INVALID_VALUE") return 0x501;
    if (name == "GL_INVALID_OPERATION") return 0x502;
    if (name == "GL_OUT_OF_MEMORY") return 0x505;
    if (name == "GL_INVALID_FRAMEBUFFER_OPERATION") return 0x506;
    return 0;
}

// Reads the error flags until clear, at most 64 times; the first code read.
std::optional<std::uint32_t> drain() {
    std::optional<std::uint32_t> first;
    for (int round = 0; round < 2; ++round) {  // the layer reads up to 32 a call
        const std::vector<std::string> errors = gfx::gl_errors();
        if (errors.empty()) break;
        if (!first) first = code_of(errors.front());
    }
    return first;
}

}  // namespace

std::uint64_t hash(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::uint64_t look_of(const audio::Settings& settings) {
    audio::Settings copy = settings;
    // With these fields fixed, settings that differ only in volumes, speeds or the FPS display
    // give the same text and so the same hash.
    copy.music_volume = 0.0f;
    copy.sfx_volume = 0.0f;
    copy.scroll_speed.reset();
    copy.walk_speed.reset();
    copy.show_fps = false;
    std::string text;
    try {
        text = record::to_text(copy);
    } catch (const std::exception&) {
        text.clear();
    }
    return hash({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void note_settings(const audio::Settings& settings) {
    LOOK.slot() = look_of(settings);
}

namespace detail {
// A failed copy that leaves no error flag still returns a value, 0, so capture treats it as a
// failure.
std::optional<std::uint32_t> copy_frame(gfx::Texture& texture) {
    if (gfx::copy_framebuffer(texture)) return std::nullopt;
    // The layer takes the flags on the way; a code left over is the copy's.
    return drain().value_or(0);
}
}  // namespace detail

void capture(std::uint64_t key, std::uint32_t width, std::uint32_t height) {
    // The copy goes with the window it was taken from.
    gfx::empty_on_window_close<LEASE>();
    // Dropped first, so a failed copy leaves show nothing to draw.
    LEASE.slot().texture.reset();
    gfx::flush();
    // Clears older flags, so an earlier call's error is not taken for the copy's.
    drain();
    gfx::Texture texture = gfx::Texture::make(width, height, {}, gfx::Filter::Nearest);
    render_cache::to_screen();
    const std::optional<std::uint32_t> error = detail::COPY.slot()(texture);
    if (error) {
        Gate& gate = GATE.slot();
        if (!gate.failed) {
            gate = {true, *error};
            diag::log(fmt::format(
                "map freeze: screen copy failed (GL error 0x{:x}), the map is drawn live under "
                "windows",
                *error));
        }
        return;
    }
    // Counted at 3 bytes a pixel, widened before multiplying: 1920 x 1080 gives 6,220,800.
    mem_probe::set_texture("map freeze copy", std::uint64_t{width} * height * 3);
    // Being marked used carries the copy over the next begin_frame; the fields left out return to
    // their defaults, so the rows-down copy is made anew.
    LEASE.slot() = Lease{std::move(texture), key, width, height, true};
}

void begin_frame() {
    Lease& lease = LEASE.slot();
    // A copy taken in frame 1 and not shown in frame 2 is dropped as frame 3 begins.
    if (lease.used) {
        lease.used = false;
    } else {
        lease = Lease{};
    }
}

void release() {
    LEASE.slot() = Lease{};
}

bool can_freeze(std::int32_t width, std::int32_t height) {
    return !crt::ACTIVE.slot() && !GATE.slot().failed && render_cache::cacheable(width, height);
}

bool show(std::uint64_t key, std::uint32_t width, std::uint32_t height) {
    Lease& lease = LEASE.slot();
    // Set even when the key or size differs, so a stale lease stays until capture replaces it.
    lease.used = true;
    if (!lease.texture || lease.key != key || lease.width != width || lease.height != height)
        return false;
    const gfx::Texture texture = *lease.texture;
    // Tried once a lease, so a failure is not repeated each frame.
    if (!lease.rows_down_tried && render_cache::ROWS_DOWN_COPIES.slot()) {
        lease.rows_down_tried = true;
        (void)gfx::refresh_rows_down(lease.rows_down, texture);
    }
    render_cache::blit_screen(texture, lease.rows_down ? &lease.rows_down->texture() : nullptr);
    return true;
}

}  // namespace ui::map_freeze
