/*
 * Chooses each frame between the system pointer, a picture from the chrome art and a plain drawn
 * arrow. begin_frame resets the frame's wishes in the thread's slots, and draw acts on what they
 * hold by then, so a wish set before begin_frame is lost. The shape last shown and the focus flag
 * outlive the frame; the former keeps the window calls down to real changes. map_pointer stands
 * apart from this state and only turns what lies under the pointer on the map into a cursor kind.
 */
#include "ui/kit/cursor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gfx/draw.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "ui/cloud/store.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/draw/sharp.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/input/touchpad.h"
#include "ui/kit/chrome/window_art.h"

namespace ui::cursor {
namespace {

// The offset is added to both x and y and grows with the drawing scale: -21 at scale 2 puts the
// picture's corner 42 pixels left of and above the pointer.
struct Look {
    const char* name;      // window picture, or sheet under Windows/
    std::uint32_t period;  // ms a frame; 0: a still picture
    float offset;
};
// Indexed by the wanted kind, so the rows must keep the order of the kind constants. The still
// pictures fill rows 0 to 2, a boundary map_pointer tests for as well.
constexpr Look LOOKS[] = {
    {"Cursor-Normal", 0, 0}, {"Cursor-Ask", 0, 0},   {"Cursor-Denied", 0, 0},
    {"Clock.ugs", 30, -21},  {"House.ugs", 50, -21}, {"Swords.ugs", 30, -24},
    {"Ask.ugs", 25, -20},
};

void hide_system() {
    Slots& s = slots();
    if (s.shown == SHAPE_NONE) return;
    s.shown = SHAPE_NONE;
    if (gfx::window_open()) gfx::show_mouse(false);
}

void show_shape(std::uint8_t shape) {
    Slots& s = slots();
    if (s.shown == shape) return;
    s.shown = shape;
    if (!gfx::window_open()) return;
    gfx::set_system_cursor(shape);
    gfx::show_mouse(true);
}

// The arrow's scale: the window scale, else the screen's fit capped by the
// scale setting.
float arrow_scale() {
    if (const float w = display::WINDOW_K.load(); w > 0.0f) return w;
    const auto& screen = frame_state::SCREEN.slot();
    float w = screen.width, h = screen.height;
    if (!(w > 0 && h > 0) && gfx::window_open()) {
        w = gfx::screen_width();
        h = gfx::screen_height();
    }
    // A 1920 x 1080 screen gives min(1.875, 1.40625) / 0.9375 = 1.5. The floor of 0.5 also covers
    // a size of zero, and the cap comes after it, so a smaller cap still wins.
    float k = std::max(std::min(w / 1024.0f, h / 768.0f) / 0.9375f, 0.5f);
    if (const float cap = display::SCALE.load(); cap > 0.0f) k = std::min(k, cap);
    return k;
}

// Without a virtual pointer the system one is shown, whatever the kind. With one, the system
// pointer is hidden and an arrow drawn with its tip at the rounded position: for (100, 100) at
// scale 1 the other corners are (100, 119) and (113, 113).
void pointer_mark(std::optional<gfx::Vec2> virtual_pointer, std::uint8_t kind, std::uint8_t shape) {
    if (!virtual_pointer) {
        show_shape(shape);
        return;
    }
    hide_system();
    if (kind == NONE) return;
    const float k = arrow_scale();
    const gfx::Vec2 p{std::round(virtual_pointer->x), std::round(virtual_pointer->y)};
    const gfx::Vec2 b{p.x, p.y + 19 * k};
    const gfx::Vec2 c{p.x + 13 * k, p.y + 13 * k};
    gfx::draw_triangle(p, b, c, gfx::Color{1, 1, 1, 1});
    // The outline never gets thinner than 1.5, even where the arrow itself shrinks below scale 1.
    const float t = std::max(k, 1.0f) * 1.5f;
    const gfx::Color black{0, 0, 0, 1};
    gfx::draw_line(p.x, p.y, b.x, b.y, t, black);
    gfx::draw_line(b.x, b.y, c.x, c.y, t, black);
    gfx::draw_line(c.x, c.y, p.x, p.y, t, black);
}

// Replays the window's events for the focus flag.
void follow_focus() {
    Slots& s = slots();
    if (!gfx::window_open()) return;
    for (gfx::WindowEvent e : gfx::take_window_events(gfx::WindowEventConsumer::Cursor)) {
        if (e == gfx::WindowEvent::Restored) s.focused = true;
        if (e == gfx::WindowEvent::Minimized) {
            s.focused = false;
            cloud_store::submit(cloud::Job::Kind::Push, false);
        }
    }
    // A press counts as focus even when no Restored event came. Checked after the events, it also
    // outweighs a Minimized taken in the same call.
    const gfx::Input& in = gfx::input();
    if (in.buttons_pressed != 0 || !in.pressed.empty()) s.focused = true;
}

}  // namespace

Slots& slots() {
    thread_local Slots s;
    return s;
}

void begin_frame() {
    Slots& s = slots();
    s.want = NORMAL;
    s.system = SHAPE_NONE;
    s.toolkit = false;
}

std::size_t frame_index(std::uint64_t ms, std::uint32_t period, std::size_t frames) {
    if (period == 0 || frames == 0) return 0;
    // The animation runs in rounds of 50 steps, so a longer sheet shows only its first 50 frames.
    // With a period of 30 and 20 frames, 1300 ms is step 43 and gives frame 3.
    std::size_t i = static_cast<std::size_t>((ms / period) % 50);
    if (frames < 50) i %= frames;
    return i;
}

void show_system() {
    hide_system();
}

void draw() {
    Slots& s = slots();
    if (s.toolkit) {
        // Forgets the last shape, so that the next show_shape or hide_system reaches the window
        // instead of returning early as unchanged.
        s.shown = SHAPE_UNKNOWN;
        return;
    }
    if (fake_touch::MODE.slot() == fake_touch::Mode::Gestures) {
        show_system();
        return;
    }
    follow_focus();
    // When this is false, virtual_pointer stays empty and the last line of the function shows a
    // system shape, even if the wanted kind is NONE.
    const bool in_use = s.focused || touchpad::enabled();
    std::optional<gfx::Vec2> virtual_pointer;
    if (in_use && input::STATE.slot().virtual_active) virtual_pointer = input::mouse_position();
    if (in_use && s.system == SHAPE_NONE) {
        if (s.want == NONE) {
            show_system();
            return;
        }
        std::optional<gfx::Texture> picture;
        float offset = 0;
        if (s.want < std::size(LOOKS)) {
            const Look& look = LOOKS[s.want];
            offset = look.offset;
            if (look.period == 0) {
                picture = chrome::win(look.name);
            } else if (auto sheet = chrome::sheet(std::string("Windows/") + look.name);
                       sheet && !sheet->empty()) {
                // Clamped at zero first, because converting a negative double to an unsigned
                // integer is undefined.
                const auto ms = static_cast<std::uint64_t>(std::max(0.0, clock::now() * 1000.0));
                picture = (*sheet)[frame_index(ms, look.period, sheet->size())];
            }
        }
        if (!picture) {
            pointer_mark(virtual_pointer, s.want, SHAPE_DEFAULT);
            return;
        }
        hide_system();
        const gfx::Vec2 p =
            widgets::POINTER.slot() ? *widgets::POINTER.slot() : input::mouse_position();
        const float w = gfx::window_open() ? gfx::screen_width() : 0.0f;
        const float h = gfx::window_open() ? gfx::screen_height() : 0.0f;
        // A closed window has size 0 x 0 here, so every position fails this test and nothing is
        // drawn.
        if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return;
        const float k = chrome::k() * 0.9375f;
        gfx::DrawTextureParams params;
        params.dest_size = gfx::Vec2{static_cast<float>(picture->width()) * k,
                                     static_cast<float>(picture->height()) * k};
        sharp::draw(*picture, std::round(p.x + offset * k), std::round(p.y + offset * k),
                    gfx::Color{1, 1, 1, 1}, params);
        return;
    }
    pointer_mark(virtual_pointer, s.want, s.system == SHAPE_NONE ? SHAPE_DEFAULT : s.system);
}

std::uint8_t map_pointer(std::uint8_t previous, const Hover& h) {
    // Blocked or targetable outranks unexplored, so a cell that is both blocked and unexplored
    // gets NORMAL.
    const std::uint8_t fallback = h.blocked || h.targetable ? NORMAL : h.unexplored ? ASK : DENIED;
    const bool on_cell_hero = h.standing == 3 || h.standing == 4;
    if (!h.based) {
        if (h.standing == 0 || h.standing == 1)
            return h.standing == 1 && h.army_attitude > 0 ? ASK_ANIM : SWORDS;
        return fallback;
    }
    const Place place = h.place == Place::Camp ? Place::Fort : h.place;
    const bool bridge = place == Place::StoneBridge || place == Place::WoodenBridge;
    std::optional<std::uint8_t> decided;
    if (place == Place::Village || place == Place::Castle || place == Place::Fort ||
        place == Place::Ruins) {
        // One army with an attitude of 0 or less is enough for SWORDS, wherever it stands in the
        // list.
        for (const BasedArmy& a : *h.based)
            if (a.attitude <= 0) decided = SWORDS;
    }
    // On a bridge only the last army in the list counts; an empty list leaves the choice to the
    // fallback below.
    if (bridge && !h.based->empty()) {
        const BasedArmy& last = h.based->back();
        decided = last.attitude > 0 && last.talk ? ASK_ANIM : SWORDS;
    }
    // A guard can only add SWORDS, never take it back. Guarded ruins get it whatever the attitude,
    // a castle or fort only at 0 or below.
    if ((place == Place::Castle || place == Place::Fort || place == Place::Ruins) && h.guarded) {
        if (h.place_attitude <= 0 || place == Place::Ruins) decided = SWORDS;
    }
    std::uint8_t result;
    // Unguarded ruins drop the SWORDS that an army there may have set and go on to the later
    // cases.
    if (decided && !(place == Place::Ruins && !h.guarded)) {
        result = *decided;
    } else if (bridge) {
        result = fallback;
    } else if (previous == HOUSE || previous == ASK_ANIM) {
        result = previous;
    } else if (place == Place::Obelisk || (place == Place::Ruins && h.neutral)) {
        result = ASK_ANIM;
    } else {
        result = HOUSE;
    }
    // Tested last so that standing 3 or 4 overrides everything decided above: even a guarded,
    // hostile castle then gives the fallback.
    if (on_cell_hero || result < 3) return fallback;
    return result;
}

}  // namespace ui::cursor
