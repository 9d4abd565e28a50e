/*
 * Turns one frame's touches into the pointer, buttons, wheel and map moves of an InputFrame.
 * `step` runs once a frame: it advances the clock, sends the releases still owed, feeds the
 * touches through `down` and `lifted`, then reads a gesture from the fingers that remain. One
 * finger taps, drags, swipes or holds the right button; of two or more, the first two form a pair
 * whose change since the last frame is a twist, a pinch or a drag. Lengths are given for a window
 * 1080 high and scaled to its height.
 */
#include "ui/input/gestures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui::gestures {

namespace {

// 45 degrees, the turn that counts as one rotate step.
constexpr float QUARTER = std::numbers::pi_v<float> / 4.0f;
constexpr float TWIST_START = 0.20943952f;  // 12 degrees

// Zero, negative and NaN steps all give 0. The cap keeps one long frame from ageing a finger past
// the tap and long-press times in a single step.
float step_of(float dt) {
    if (!(dt > 0.0f)) return 0.0f;
    return std::min(dt, 0.1f);
}

float length(gfx::Vec2 v) {
    return std::hypot(v.x, v.y);
}

gfx::Vec2 minus(gfx::Vec2 a, gfx::Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}

gfx::Vec2 plus(gfx::Vec2 a, gfx::Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}

bool alive(input::Phase p) {
    return p == input::Phase::Started || p == input::Phase::Stationary || p == input::Phase::Moved;
}

// Codes 0 to 6 are the values of SwipeKind; a larger code is read as None, as if no area were
// there.
SwipeKind kind_of(const SwipeData& d) {
    return d.code <= 6 ? static_cast<SwipeKind>(d.code) : SwipeKind::None;
}

// The kinds on which a still finger becomes the held right button; on Plain, VerticalRows and Drag
// it just keeps the pointer.
bool long_press(SwipeKind k) {
    return k == SwipeKind::Pan || k == SwipeKind::Rows || k == SwipeKind::Press ||
           k == SwipeKind::None;
}

// The right and bottom edges lie outside, so a point on the border of two adjoining areas belongs
// to one of them.
bool contains(const gfx::Rect& r, gfx::Vec2 p) {
    return r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h;
}

// Brings an angle into [-pi, pi), so crossing the seam of atan2 doesn't read as a full turn: a
// difference of 6.0 becomes about -0.28. fmod keeps the sign of its input, hence the correction
// below.
float wrap(float a) {
    constexpr float PI = std::numbers::pi_v<float>;
    float x = std::fmod(a + PI, 2.0f * PI);
    if (x < 0.0f) x += 2.0f * PI;
    return x - PI;
}

// Moves whole units of `rest` to the wheel, keeping the remainder.
void notches(float& rest, float unit, input::InputFrame& frame) {
    // A rest of 130 with a unit of 60 turns the wheel by 2 and keeps 10; -130 gives -2 and keeps
    // -10. Without a positive unit there is nothing to divide by, and both stay as they are.
    if (!(unit > 0.0f)) return;
    const float whole = std::trunc(rest / unit);
    frame.wheel += whole;
    rest -= whole * unit;
}

}  // namespace

void GestureMapper::down(std::uint64_t id, gfx::Vec2 position, input::InputFrame& frame, float h,
                         std::span<const SwipeArea> areas) {
    GestureFinger f;
    f.id = id;
    f.position = position;
    f.start = position;
    f.anchor = position;
    f.start_time = clock;
    if (fingers.empty()) {
        pair.reset();
        twisting = false;
        pinch_rest = pair_wheel_rest = twist_rest = twist_total = rows_rest = 0.0f;
        multi = false;
        // A touch soon after a tap and close to it takes over the tap's point, so both clicks of a
        // double tap land on the same spot. The time runs from the lift of the first tap.
        if (last_tap && clock - last_tap->time <= 0.35f &&
            length(minus(last_tap->position, position)) <= 24.0f / 1080.0f * h) {
            f.anchor = last_tap->position;
        }
        last_tap.reset();
        // Searched from the back, so the last of overlapping areas wins. The finger keeps this
        // kind wherever it moves later.
        for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
            if (contains(it->rect, position)) {
                f.kind = it->data;
                break;
            }
        }
    } else if (fingers.size() == 1) {
        // Stays set until a finger lands on an empty screen, so the one left over from a pair
        // neither drags nor clicks. Buttons held so far are released and cleared here, which keeps
        // `lifted` from releasing them again.
        multi = true;
        if (left_held) frame.left_released = true;
        if (hold) frame.right_released = true;
        left_held = false;
        hold = false;
    }
    fingers.push_back(f);
}

// Expects the finger to be out of the list already: if others remain, or it was part of a pair or
// a swipe, its lift means nothing.
void GestureMapper::lifted(const GestureFinger& finger, input::InputFrame& frame, gfx::Vec2 size) {
    if (!fingers.empty() || multi || finger.swiping) return;
    const float slop = 12.0f / 1080.0f * size.y;
    const gfx::Vec2 pointer =
        hold ? held_at
             : input::clamp_to_window(plus(finger.anchor, minus(finger.position, finger.start)),
                                      size);
    frame.pointer = pointer;
    if (left_held) {
        frame.left_released = true;
        left_held = false;
    }
    if (hold) {
        frame.right_released = true;
        hold = false;
    }
    // The distance is checked again because the lift brings a last position that didn't update
    // `moved`. The release is left to the next step, so a click spans two frames.
    if (!finger.moved && length(minus(finger.position, finger.start)) <= slop &&
        clock - finger.start_time <= 0.25f) {
        frame.left_pressed = true;
        frame.left_down = true;
        release_left = true;
        last_tap = Tap{clock, pointer};
    }
}

input::InputFrame GestureMapper::step(std::span<const input::Touch> touches, float dt,
                                      gfx::Vec2 size, bool map_seen,
                                      std::span<const SwipeArea> areas) {
    const float h = size.y;
    const float slop = 12.0f / 1080.0f * h;
    const float t = step_of(dt);
    clock += t;
    input::InputFrame frame;
    if (release_left) {
        release_left = false;
        frame.left_released = true;
    }
    if (release_right) {
        release_right = false;
        frame.right_released = true;
    }
    for (GestureFinger& f : fingers) f.motion = {};

    for (const input::Touch& touch : touches) {
        const auto it = std::find_if(fingers.begin(), fingers.end(),
                                     [&](const GestureFinger& f) { return f.id == touch.id; });
        if (it != fingers.end()) {
            if (alive(touch.phase)) {
                it->motion = plus(it->motion, minus(touch.position, it->position));
                it->position = touch.position;
                if (length(minus(it->position, it->start)) > slop) it->moved = true;
            } else {
                GestureFinger gone = *it;
                gone.position = touch.position;
                fingers.erase(it);
                lifted(gone, frame, size);
            }
        } else if (alive(touch.phase)) {
            down(touch.id, touch.position, frame, h, areas);
        } else if (touch.phase == input::Phase::Ended) {
            // A finger that landed and lifted between two frames shows up just by its end; putting
            // it down and lifting it at once keeps the tap.
            down(touch.id, touch.position, frame, h, areas);
            const GestureFinger gone = fingers.back();
            fingers.pop_back();
            lifted(gone, frame, size);
        }
    }

    if (fingers.size() <= 1 && pair) {
        pair.reset();
        // The turn left when the pair ends is rounded to the nearest step: 30 degrees give one
        // more, 20 give none.
        frame.rotate_steps += static_cast<std::int32_t>(std::round(twist_rest / QUARTER));
        twist_rest = 0.0f;
    }

    if (fingers.size() == 1 && !multi) {
        GestureFinger& f = fingers.front();
        const gfx::Vec2 d = minus(f.position, f.start);
        const gfx::Vec2 at = input::clamp_to_window(plus(f.anchor, d), size);
        const SwipeKind kind = kind_of(f.kind);
        bool deciding = false;
        if (f.moved && !f.decided) {
            // Settled once, on the first frame past the slop: a finger that rested 0.25 s or more
            // drags, and VerticalRows swipes just when the way is more vertical than horizontal.
            f.decided = true;
            deciding = true;
            if (clock - f.start_time >= 0.25f || kind == SwipeKind::None) {
                f.swiping = false;
            } else if (kind == SwipeKind::Pan || kind == SwipeKind::Rows) {
                f.swiping = true;
            } else if (kind == SwipeKind::VerticalRows) {
                f.swiping = std::abs(d.y) > std::abs(d.x);
            } else {
                f.swiping = false;
            }
        }
        if (f.swiping) {
            frame.pointer = f.anchor;
            // The deciding frame passes on the whole way since the start, which the slop had held
            // back; later ones add their own motion.
            const gfx::Vec2 mv = deciding ? d : f.motion;
            if (kind == SwipeKind::Pan) {
                frame.pan = plus(frame.pan, mv);
            } else {
                rows_rest += mv.y;
                notches(rows_rest, f.kind.value, frame);
            }
        } else if (f.moved && !left_held && !hold) {
            // The button goes down where the finger landed, so a drag grabs what was there; the
            // pointer catches up on the next frame.
            left_held = true;
            frame.left_pressed = true;
            frame.left_down = true;
            frame.pointer = f.anchor;
        } else if (left_held || hold || f.moved || !long_press(kind)) {
            frame.pointer = hold ? held_at : at;
        } else if (clock - f.start_time >= 0.35f) {
            hold = true;
            frame.right_pressed = true;
            frame.right_down = true;
            held_at = at;
            frame.pointer = held_at;
        } else {
            frame.pointer = at;
        }
    } else if (fingers.size() >= 2) {
        const GestureFinger& a = fingers[0];
        const GestureFinger& b = fingers[1];
        frame.pointer = input::clamp_to_window(plus(a.anchor, minus(a.position, a.start)), size);
        const gfx::Vec2 ab = minus(b.position, a.position);
        const float distance = length(ab);
        const float angle = std::atan2(ab.y, ab.x);
        // A pair that wasn't there last frame has nothing to compare with: it sets the base below
        // and starts its twist count anew.
        if (pair && pair->first == a.id && pair->second == b.id) {
            const gfx::Vec2 m{(a.motion.x + b.motion.x) / 2.0f, (a.motion.y + b.motion.y) / 2.0f};
            const float c = distance - pair->distance;
            const float s = length(m);
            float turn = wrap(angle - pair->angle);
            twist_total += turn;
            // The way each finger goes round the middle, in pixels, so that a turn can be weighed
            // against the pinch and the shift: 0.1 rad at a distance of 400 makes 20.
            const float arc = std::abs(turn) * distance * 0.5f;
            if (twist_allowed && (twisting || std::abs(twist_total) >= TWIST_START) &&
                arc > std::abs(c) && arc > s) {
                if (!twisting) {
                    twisting = true;
                    // The first twisting frame hands over the turn gathered before the threshold,
                    // so the picture doesn't lag behind the fingers.
                    turn = twist_total;
                }
                frame.twist += turn;
                twist_rest += turn;
                const float whole = std::trunc(twist_rest / QUARTER);
                frame.rotate_steps += static_cast<std::int32_t>(whole);
                twist_rest -= whole * QUARTER;
            } else if (std::abs(c) > s) {
                pinch_rest += c;
                notches(pinch_rest, 60.0f / 1080.0f * h, frame);
            } else {
                frame.drag2 = plus(frame.drag2, m);
                if (map_seen) {
                    pair_wheel_rest = 0.0f;
                    if (t > 0.0f) {
                        // Speed in window heights per second, against the fingers' movement: 9
                        // pixels in 1/60 s at a height of 1080 give -0.5.
                        frame.scroll = {std::clamp(-m.x / (h * t), -1.0f, 1.0f),
                                        std::clamp(-m.y / (h * t), -1.0f, 1.0f)};
                    }
                } else {
                    pair_wheel_rest += m.y;
                    notches(pair_wheel_rest, 40.0f / 1080.0f * h, frame);
                }
            }
        } else {
            twist_total = 0.0f;
            twisting = false;
        }
        pair = Pair{a.id, b.id, distance, angle};
    }

    frame.left_down = frame.left_down || left_held;
    frame.right_down = frame.right_down || hold;
    return frame;
}

}  // namespace ui::gestures
