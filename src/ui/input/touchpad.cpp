/*
 * Turns raw touches into pointer motion, button edges, wheel notches and map scrolling, one
 * InputFrame for each step() call. step() advances the clock, matches touches to the stored
 * fingers by id, and hands new contacts to down() and ended ones to lifted(). Those two decide on
 * clicks, drags and cancellation, after which step() reads the fingers still down to move the
 * pointer or work the pair gesture. State lasts from one contact to the next through last_tap and
 * the two release flags, so steps must run in order on the same mapper. Distances scale with the
 * window height, taking 1080 as the reference.
 */
#include "ui/input/touchpad.h"

#include <algorithm>
#include <cmath>

namespace ui::touchpad {

namespace {

float step_of(float dt) {
    // The negated test also turns a NaN into 0. Longer steps are cut to 0.1 s, so a stall of 0.5 s
    // cannot by itself use up the 0.25 s tap limit.
    if (!(dt > 0.0f)) return 0.0f;
    return std::min(dt, 0.1f);
}

float length(gfx::Vec2 v) {
    return std::hypot(v.x, v.y);
}

gfx::Vec2 minus(gfx::Vec2 a, gfx::Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}

bool alive(input::Phase p) {
    return p == input::Phase::Started || p == input::Phase::Stationary || p == input::Phase::Moved;
}

}  // namespace

// Ends a contact and releases whatever button it still holds, so none stays down. last_tap
// survives on purpose: lifted() records it just before calling here, and the next down() needs it
// to start a drag. The pending release flags survive too, as they belong to the next step.
void TouchMapper::reset(input::InputFrame& frame) {
    if (dragging) {
        frame.left_released = true;
        dragging = false;
    }
    if (right_held) {
        frame.right_released = true;
        right_held = false;
    }
    wheel_rest = 0.0f;
    peak = 0;
    pair_centre = {};
    pair_time = 0.0f;
    cancelled = false;
    pair_moved = false;
}

void TouchMapper::down(const Finger& finger, input::InputFrame& frame, float h) {
    fingers.push_back(finger);
    const std::size_t count = fingers.size();
    if (count == 1) {
        // A second touch soon after a tap and near it starts a drag. At a height of 1080 it must
        // land within 40 units of the tap's start and within 0.3 s of its lift.
        if (last_tap && clock - last_tap->time <= 0.3f &&
            length(minus(last_tap->position, finger.start)) <= 40.0f / 1080.0f * h) {
            dragging = true;
            frame.left_pressed = true;
            frame.left_down = true;
        }
        // The tap is used up by the next first finger whether or not it began a drag, so one tap
        // starts at most one drag.
        last_tap.reset();
        peak = 1;
        pair_centre = {};
        pair_time = 0.0f;
        cancelled = false;
        pair_moved = false;
        return;
    }
    peak = std::max<std::uint32_t>(peak, static_cast<std::uint32_t>(count));
    if (cancelled) return;
    if (count == 2) {
        // A second finger turns the contact into a pair gesture, so the left button is let go
        // before the right one or the wheel can come into play.
        if (dragging) {
            frame.left_released = true;
            dragging = false;
        }
        pair_time = clock;
        pair_centre = {(fingers[0].position.x + fingers[1].position.x) / 2.0f,
                       (fingers[0].position.y + fingers[1].position.y) / 2.0f};
        pair_moved = false;
    } else {
        // From the third finger on the contact does nothing more. The flag stays set until
        // lifted() sees the last finger go, so dropping back to two fingers does not revive the
        // pair gesture.
        cancelled = true;
        if (dragging) {
            frame.left_released = true;
            dragging = false;
        }
        if (right_held) {
            frame.right_released = true;
            right_held = false;
        }
    }
}

// The caller has already erased the finger, so `n` counts those still down. `last_step` is the
// move reported with the lift itself, which step() does not add to the finger's travel.
void TouchMapper::lifted(const Finger& finger, gfx::Vec2 last_step, input::InputFrame& frame,
                         float h) {
    const std::size_t n = fingers.size();
    if (cancelled) {
        if (n == 0) reset(frame);
        return;
    }
    if (peak == 1 && n == 0) {
        const float slop = 12.0f / 1080.0f * h;
        // Travel is path length, not distance from the start: at a height of 1080, going 7 units
        // out and 7 back makes 14, over the 12 allowed, and is no tap. The dragging test must come
        // before reset() clears that flag.
        if (finger.travel + length(last_step) <= slop && !dragging &&
            clock - finger.start_time <= 0.25f) {
            frame.left_pressed = true;
            frame.left_down = true;
            // Press and release go out in separate frames: the button is down in this one and
            // step() releases it at the start of the next.
            release_left = true;
            last_tap = Tap{clock, finger.start};
        }
        reset(frame);
    } else if (peak == 2) {
        if (n == 0) {
            reset(frame);
        } else if (n == 1) {
            // The first of two fingers to lift settles the right button: a hold ends, or a short
            // unmoved pair becomes a click. peak stays 2, so lifting the other finger later cannot
            // count as a left tap.
            if (right_held) {
                frame.right_released = true;
                right_held = false;
            } else if (!pair_moved && clock - pair_time <= 0.3f) {
                frame.right_pressed = true;
                frame.right_down = true;
                release_right = true;
            }
        }
    } else if (n == 0) {
        reset(frame);
    }
}

input::InputFrame TouchMapper::step(std::span<const input::Touch> touches, float dt,
                                    gfx::Vec2 pointer, gfx::Vec2 size, bool map_seen) {
    const float h = size.y;
    const float slop = 12.0f / 1080.0f * h;
    const float t = step_of(dt);
    clock += t;
    input::InputFrame frame;
    // Clicks from the previous step are released before new touches are read, so a tap seen now
    // gets its own release one step later.
    if (release_left) {
        release_left = false;
        frame.left_released = true;
    }
    if (release_right) {
        release_right = false;
        frame.right_released = true;
    }

    gfx::Vec2 motion;
    for (const input::Touch& touch : touches) {
        const auto it = std::find_if(fingers.begin(), fingers.end(),
                                     [&](const Finger& f) { return f.id == touch.id; });
        if (it != fingers.end()) {
            const gfx::Vec2 step = minus(touch.position, it->position);
            if (alive(touch.phase)) {
                it->travel += length(step);
                it->position = touch.position;
                motion = {motion.x + step.x, motion.y + step.y};
            } else {
                // Copied because erase() invalidates the iterator, and erased first because
                // lifted() counts the fingers that remain.
                const Finger gone = *it;
                fingers.erase(it);
                lifted(gone, step, frame, h);
            }
        } else if (alive(touch.phase)) {
            down({touch.id, touch.position, touch.position, clock, 0.0f}, frame, h);
        } else if (touch.phase == input::Phase::Ended) {
            // A touch first seen as already ended began and finished between two steps. It goes
            // through down() and lifted() at once, so a very quick tap still clicks. Unknown ids
            // in other phases that are not alive are ignored.
            const Finger f{touch.id, touch.position, touch.position, clock, 0.0f};
            down(f, frame, h);
            std::erase_if(fingers, [&](const Finger& g) { return g.id == touch.id; });
            lifted(f, {}, frame, h);
        }
    }

    if (!cancelled) {
        if (fingers.size() == 1 && (motion.x != 0.0f || motion.y != 0.0f)) {
            // Relative motion with a gain: at a height of 1080, a finger moving 10 units moves the
            // pointer 16. The result is clamped to the window.
            const float k = 1.6f / 1080.0f * h;
            frame.pointer =
                input::clamp_to_window({pointer.x + motion.x * k, pointer.y + motion.y * k}, size);
        } else if (fingers.size() == 2) {
            const gfx::Vec2 centre{(fingers[0].position.x + fingers[1].position.x) / 2.0f,
                                   (fingers[0].position.y + fingers[1].position.y) / 2.0f};
            if (!pair_moved) {
                // Measured from where the pair began, not from the last step, so slow movement
                // adds up. Once past the slop, pair_moved stays set: the gesture is a scroll and
                // can no longer become a right click.
                if (length(minus(centre, pair_centre)) > slop) {
                    pair_moved = true;
                    if (right_held) {
                        frame.right_released = true;
                        right_held = false;
                    }
                } else {
                    wheel_rest = 0.0f;
                    if (!right_held && clock - pair_time >= 0.3f) {
                        right_held = true;
                        frame.right_pressed = true;
                        frame.right_down = true;
                    }
                }
            }
            if (pair_moved) {
                // `motion` is the sum over both fingers, so half of it is the movement of their
                // centre.
                const gfx::Vec2 m{motion.x / 2.0f, motion.y / 2.0f};
                if (map_seen) {
                    wheel_rest = 0.0f;
                    if (t > 0.0f) {
                        // Speed in window heights per second, negated and limited to one. With a
                        // height of 1080, a centre moving 54 units down in 0.1 s gives -54 / 108 =
                        // -0.5.
                        frame.scroll = {std::clamp(-m.x / (h * t), -1.0f, 1.0f),
                                        std::clamp(-m.y / (h * t), -1.0f, 1.0f)};
                    }
                } else {
                    wheel_rest += m.y;
                    const float notch = 40.0f / 1080.0f * h;
                    if (notch > 0.0f) {
                        // Truncation keeps the remainder's sign for either direction. With a notch
                        // of 40, a rest of 90 gives 2 notches and leaves 10; -50 gives -1 and
                        // leaves -10.
                        const float whole = std::trunc(wheel_rest / notch);
                        frame.wheel += whole;
                        wheel_rest -= whole * notch;
                    }
                }
            }
        }
        // A held button must be reported down in every frame, not just the one that pressed it; a
        // tap's own left_down is kept by the "or".
        frame.left_down = frame.left_down || dragging;
        frame.right_down = frame.right_down || right_held;
    }
    return frame;
}

}  // namespace ui::touchpad
