/*
 * Builds one picture of the player's input per frame and answers the screens from it. begin_frame
 * reads the framework, the pad and the touches (real, or one faked from the left button), steps
 * the mappers and leaves their merged result in STATE, which the queries combine with the
 * framework's own state. It has to run before a frame's queries, since it also clears the taken
 * presses and hands over the injected keys, swipe areas and map flag collected during the frame
 * before. HELD does not reach the pointer position or the map pan.
 */
#include "ui/input/input.h"

#include <algorithm>

#include <bit>

#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/draw/crt.h"
#include "ui/draw/pan.h"
#include "ui/input/focus.h"
#include "ui/input/pointer.h"
#include "ui/input/pointer_trackers.h"
#include "ui/input/touch_targets.h"

namespace ui::fake_touch {

// A press starts a finger with a new id, later frames give Moved or Stationary, the release gives
// Ended. `finger` carries id and place between frames, so pass the same object each time.
std::optional<input::Touch> fake(Finger& finger, bool down, bool pressed, bool released,
                                 gfx::Vec2 mouse) {
    if (!finger.active) {
        if (!down && !pressed) return std::nullopt;
        finger.id += 1;
        finger.position = mouse;
        // A click that goes down and up within one frame yields a single Ended touch and leaves no
        // active finger behind.
        finger.active = !released;
        return input::Touch{finger.id, released ? input::Phase::Ended : input::Phase::Started,
                            mouse};
    }
    if (down && !released) {
        const input::Phase phase =
            mouse == finger.position ? input::Phase::Stationary : input::Phase::Moved;
        finger.position = mouse;
        return input::Touch{finger.id, phase, mouse};
    }
    // Reached on release, and also when the button is simply up, so a release that was never
    // reported cannot leave the finger stuck down.
    finger.active = false;
    finger.position = mouse;
    return input::Touch{finger.id, input::Phase::Ended, mouse};
}

}  // namespace ui::fake_touch

namespace ui::touchpad {

// The faked modes override the setting both ways; otherwise OFFSCREEN and SETTING both have to be
// on, and a SETTING without a value counts as off.
bool enabled() {
    switch (fake_touch::MODE.slot()) {
        case fake_touch::Mode::Touchpad:
            return true;
        case fake_touch::Mode::Gestures:
            return false;
        default:
            return OFFSCREEN.slot() && SETTING.slot().value_or(false);
    }
}

}  // namespace ui::touchpad

namespace ui::input {

namespace {

constexpr KeyCode F10 = 0xffc7;
constexpr KeyCode LEFT_ALT = 0xffe9;
constexpr KeyCode RIGHT_ALT = 0xffea;
constexpr KeyCode BACK = 0xff04;

// The window position whose content lies under a framework position.
gfx::Vec2 curved(gfx::Vec2 p) {
    return crt::pointer(p.x, p.y);
}

bool gestures_on() {
    return fake_touch::MODE.slot() == fake_touch::Mode::Gestures;
}

gfx::MouseButton gfx_button(Button b) {
    switch (b) {
        case Button::Left:
            return gfx::MouseButton::Left;
        case Button::Middle:
            return gfx::MouseButton::Middle;
        default:
            return gfx::MouseButton::Right;
    }
}

// Only the first event for a key counts, and merge puts the pad's events first. The pointer leads
// into STATE's frame, so it must not be kept past the next begin_frame.
const KeyEvent* first_event(KeyCode key) {
    for (const KeyEvent& e : STATE.slot().frame.keys) {
        if (e.key == key) return &e;
    }
    return nullptr;
}

bool contains(const std::vector<KeyCode>& keys, KeyCode key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void add_codes(std::vector<KeyCode>& out, const std::vector<gfx::Key>& keys) {
    for (gfx::Key k : keys) {
        if (const KeyCode c = gfx::key_code(k); c != 0) out.push_back(c);
    }
}

bool framework_has(const std::vector<gfx::Key>& keys, KeyCode key) {
    return std::any_of(keys.begin(), keys.end(),
                       [key](gfx::Key k) { return gfx::key_code(k) == key; });
}

}  // namespace

bool framework_key_down(KeyCode key) {
    return framework_has(gfx::input().held, key);
}

std::u32string take_typed_chars() {
    return std::exchange(gfx::input_mut().chars, {});
}

void begin_frame(MapLook map) {
    widgets::finger_frame();
    const Sources& src = SOURCES.slot();
    const gfx::Input& in = gfx::input();

    gamepad::PadReading reading;
    // The pad is polled even without focus, but the result is then dropped and the mapper steps on
    // a default reading.
    if (std::optional<gamepad::PadReading> pad = src.pad(); pad && src.focused()) reading = *pad;

    const gfx::Vec2 size{frame_state::screen_w(), frame_state::screen_h()};
    const bool density = display::DP.load() > 0.0f;
    const bool touch_mode = touchpad::enabled();
    const bool gesture_mode = gestures_on();
    const bool fake = fake_touch::on();

    std::vector<Touch> touches;
    gfx::Vec2 mouse;
    bool button_pressed = false;
    if (fake) {
        fake_touch::Finger& finger = fake_touch::FINGER.slot();
        const gfx::Vec2 at = curved(in.mouse);
        std::optional<Touch> t = fake_touch::fake(finger, in.button_down(gfx::MouseButton::Left),
                                                  in.button_pressed(gfx::MouseButton::Left),
                                                  in.button_released(gfx::MouseButton::Left), at);
        if ((touch_mode || gesture_mode) && t) touches.push_back(*t);
        // The pointer stays where the faked finger last was: moving the mouse with the button up
        // does not move it.
        mouse = finger.position;
    } else {
        if (touch_mode || gesture_mode) {
            for (Touch t : in.touches) {
                t.position = curved(t.position);
                touches.push_back(t);
            }
        }
        mouse = curved(in.mouse);
        button_pressed = in.button_pressed(gfx::MouseButton::Left) ||
                         in.button_pressed(gfx::MouseButton::Right) ||
                         in.button_pressed(gfx::MouseButton::Middle);
    }

    State& s = STATE.slot();
    // Keys injected during the last frame become this frame's presses and are dropped at the next,
    // so each shows for one frame.
    s.injected_keys_last = std::exchange(s.injected_keys, {});
    s.taken.clear();

    // Moving or clicking the real mouse takes the pointer back from pad or finger. Fake mode is
    // left out: `mouse` is then the finger's own position, and each drag would switch the virtual
    // pointer off.
    if ((!fake && s.last_mouse && *s.last_mouse != mouse) || button_pressed) {
        s.virtual_active = false;
    }
    s.last_mouse = mouse;

    // A resize puts the virtual pointer in the new middle, (512, 384) for 1024 x 768. On the first
    // frame last_size is zero, which does not count as a resize.
    if (s.last_size.x > 0.0f && (s.last_size.x != size.x || s.last_size.y != size.y) && density) {
        s.virtual_active = true;
        if (s.last_size.y > 0.0f && size.x > 0.0f && size.y > 0.0f) {
            s.virtual_pointer = {size.x / 2.0f, size.y / 2.0f};
        }
    }
    s.last_size = size;

    if (touch_mode && !s.touch_mode_last) {
        s.virtual_active = true;
        s.virtual_pointer = {size.x / 2.0f, size.y / 2.0f};
    } else if (!touch_mode && s.touch_mode_last) {
        s.virtual_active = false;
    }
    s.touch_mode_last = touch_mode;

    if (touch_mode || gesture_mode) {
        const auto any = [&](auto pred) {
            return std::any_of(touches.begin(), touches.end(), pred);
        };
        // A finger landing outweighs one lifting in the same frame. With neither, touch_lifted
        // keeps its value, so it lasts from a lift to the next landing.
        if (any([](const Touch& t) { return t.phase == Phase::Started; })) {
            s.touch_lifted = false;
        } else if (any([](const Touch& t) {
                       return t.phase == Phase::Ended || t.phase == Phase::Cancelled;
                   })) {
            s.touch_lifted = true;
        }
        s.finger_down = any([](const Touch& t) {
            return t.phase == Phase::Started || t.phase == Phase::Stationary ||
                   t.phase == Phase::Moved;
        });
    } else {
        s.touch_lifted = false;
        s.finger_down = false;
    }

    const gfx::Vec2 pointer = s.virtual_active ? s.virtual_pointer : mouse;
    // Map views and swipe areas are registered while a frame is drawn, after this call, so the
    // mappers work with those of the frame before.
    s.map_seen_last = std::exchange(s.map_seen, false);
    const float dt = clock::frame_dt();
    s.swipe_areas_last = std::exchange(s.swipe_areas, {});

    // The pad steps in every mode. The touchpad mapper starts from the same pointer, and if both
    // move it, merge keeps the touchpad's.
    InputFrame pad = s.pad.step(reading, dt, pointer, size, s.map_seen_last);
    if (touch_mode) {
        s.frame =
            merge(s.touchpad.step(touches, dt, pointer, size, s.map_seen_last), std::move(pad));
    } else if (gesture_mode) {
        s.gestures.twist_allowed = (gestures::TWIST.slot() && map.tilted) || map.photo;
        s.frame = merge(s.gestures.step(touches, dt, size, s.map_seen_last, s.swipe_areas_last),
                        std::move(pad));
    } else {
        s.frame = std::move(pad);
    }

    if (s.frame.pointer) {
        s.virtual_active = true;
        s.virtual_pointer = *s.frame.pointer;
    }
    // Needed each frame, as the window may have shrunk: at width 800 an x of 900 becomes 799.
    if (s.virtual_active) s.virtual_pointer = clamp_to_window(s.virtual_pointer, size);
}

bool is_key_down(KeyCode key) {
    if (HELD.slot()) return false;
    if (framework_key_down(key)) return true;
    const KeyEvent* e = first_event(key);
    return e && e->down;
}

bool is_key_pressed(KeyCode key) {
    if (HELD.slot() || contains(STATE.slot().taken, key)) return false;
    if (framework_has(gfx::input().pressed, key)) return true;
    const KeyEvent* e = first_event(key);
    return (e && e->pressed) || contains(STATE.slot().injected_keys_last, key);
}

// The order is framework, synthetic, injected; a key pressed in two of them is listed twice.
std::vector<KeyCode> get_keys_pressed() {
    if (HELD.slot()) return {};
    std::vector<KeyCode> out;
    add_codes(out, gfx::input().pressed);
    const State& s = STATE.slot();
    for (const KeyEvent& e : s.frame.keys) {
        if (e.pressed) out.push_back(e.key);
    }
    out.insert(out.end(), s.injected_keys_last.begin(), s.injected_keys_last.end());
    std::erase_if(out, [&](KeyCode k) { return contains(s.taken, k); });
    return out;
}

// The taken list is asked first because is_key_pressed denies a taken key: the other order would
// answer true once, then false.
bool take_key_press(KeyCode key) {
    if (contains(STATE.slot().taken, key)) return true;
    if (!is_key_pressed(key)) return false;
    STATE.slot().taken.push_back(key);
    return true;
}

std::vector<KeyCode> get_keys_released() {
    if (HELD.slot()) return {};
    std::vector<KeyCode> out;
    add_codes(out, gfx::input().released);
    for (const KeyEvent& e : STATE.slot().frame.keys) {
        if (e.released) out.push_back(e.key);
    }
    return out;
}

int zoom_of(KeyCode key) {
    namespace keys = widgets::keys;
    // A framework press named by its place zooms as its cap on the layout
    // says, when that is "+" or "-": the Nordic "+" comes named "-".
    const gfx::Input& in = gfx::input();
    for (gfx::Key k : in.pressed) {
        if (gfx::key_code(k) != key) continue;
        const std::uint16_t gives = gfx::key_code(in.layout_key(k));
        if (gives == '+') return 1;
        if (gives == '-') return -1;
        break;
    }
    // Reached when the cap gives neither sign, and for pad or injected keys, which are not in
    // `in.pressed`; the key's own code then decides.
    if (key == keys::EQUALS || key == keys::KP_ADD || key == '+') return 1;
    if (key == keys::MINUS || key == keys::KP_SUBTRACT) return -1;
    return 0;
}

bool zoom_pressed(bool in) {
    const std::vector<KeyCode> keys = get_keys_pressed();
    return std::any_of(keys.begin(), keys.end(),
                       [in](KeyCode key) { return zoom_of(key) == (in ? 1 : -1); });
}

gfx::Vec2 mouse_wheel() {
    if (HELD.slot()) return {};
    // The framework counts whole notches already.
    const gfx::Vec2 w = gfx::input().wheel;
    // Only vertical notches have a synthetic part, and the two add up: 1 and -1 give 0.
    return {w.x, w.y + STATE.slot().frame.wheel};
}

gfx::Vec2 mouse_position() {
    const State& s = STATE.slot();
    gfx::Vec2 p = s.virtual_active ? s.virtual_pointer : curved(gfx::input().mouse);
    // Under a pan the answer is in the shifted content's coordinates: y 300 with an offset of 40
    // reads as 260.
    if (pan::ON.slot()) {
        const gfx::Vec2 o = pan::offset();
        p = {p.x - o.x, p.y - o.y};
    }
    return p;
}

namespace {

enum class Edge : std::uint8_t { Down, Pressed, Released };

bool button(Button b, Edge edge) {
    if (HELD.slot()) return false;
    const gfx::Input& in = gfx::input();
    // With a faked finger the raw buttons are hidden, as the left one already plays the finger;
    // clicks then come only from the merged frame.
    if (!fake_touch::on()) {
        const gfx::MouseButton g = gfx_button(b);
        const bool framework = edge == Edge::Down      ? in.button_down(g)
                               : edge == Edge::Pressed ? in.button_pressed(g)
                                                       : in.button_released(g);
        if (framework) return true;
    }
    const InputFrame& f = STATE.slot().frame;
    switch (b) {
        case Button::Left:
            return edge == Edge::Down      ? f.left_down
                   : edge == Edge::Pressed ? f.left_pressed
                                           : f.left_released;
        case Button::Right:
            // SNAPSHOT_RIGHT adds to the held state only, so it shows up as neither a press nor a
            // release.
            return edge == Edge::Down      ? f.right_down || SNAPSHOT_RIGHT.slot()
                   : edge == Edge::Pressed ? f.right_pressed
                                           : f.right_released;
        default:
            return false;
    }
}

}  // namespace

bool is_mouse_button_down(Button b) {
    return button(b, Edge::Down);
}
bool is_mouse_button_pressed(Button b) {
    return button(b, Edge::Pressed);
}
bool is_mouse_button_released(Button b) {
    return button(b, Edge::Released);
}

bool any_press() {
    if (is_mouse_button_pressed(Button::Left) || is_mouse_button_pressed(Button::Right) ||
        is_mouse_button_pressed(Button::Middle)) {
        return true;
    }
    if (!get_keys_pressed().empty()) return true;
    const gfx::Vec2 w = mouse_wheel();
    return w.x != 0.0f || w.y != 0.0f;
}

gfx::Vec2 map_pan() {
    return STATE.slot().frame.pan;
}

// A held finger stands for hovering with gestures, 0.35 seconds of rest with the touchpad. For a
// plain mouse begin_frame has cleared both touch flags, so the last line gives true.
bool hint_hover() {
    const State& s = STATE.slot();
    if (gestures_on()) return s.gestures.hold;
    if (touchpad::enabled()) return SOURCES.slot().pointer_rest() >= 0.35;
    return !(s.touch_lifted && !s.finger_down);
}

// Looser than hint_hover: with gestures a finger that is down suffices, and the touchpad needs no
// rest.
bool item_hint_hover() {
    const State& s = STATE.slot();
    if (gestures_on()) return s.gestures.hold || s.finger_down;
    if (touchpad::enabled()) return true;
    return !(s.touch_lifted && !s.finger_down);
}

// Read by the gesture mapper in the next begin_frame and then dropped, so an area has to be
// registered again in each frame.
void swipe_area(gfx::Rect rect, gestures::SwipeData data) {
    if (gestures_on()) STATE.slot().swipe_areas.push_back({rect, data});
}

// When several are held, the order of `keys` decides. Any event with the key down suffices, not
// just its first one.
KeyCode first_held(const std::vector<KeyCode>& keys) {
    if (HELD.slot()) return NO_KEY;
    for (KeyCode k : keys) {
        if (k == F10 || k == LEFT_ALT || k == RIGHT_ALT || k == BACK) continue;
        if (framework_key_down(k)) return k;
        const std::vector<KeyEvent>& events = STATE.slot().frame.keys;
        if (std::any_of(events.begin(), events.end(),
                        [k](const KeyEvent& e) { return e.key == k && e.down; })) {
            return k;
        }
    }
    return NO_KEY;
}

namespace {

class PanSide final : public pan::Input {
  public:
    void swipe_area(gfx::Rect screen, pan::Kind kind) override {
        // The payload travels as raw bits inside a float, not as a converted number; reading it
        // back takes the reverse bit cast.
        input::swipe_area(screen, {kind.tag, std::bit_cast<float>(kind.payload)});
    }
    bool drag_controls() override {
        return unit_drag::CONTROLS.slot() != unit_drag::Controls::Clicks;
    }
    float pointer_y() override { return widgets::pointer().y; }
    bool pressed() override {
        if (HELD.slot()) return false;
        const bool raw = !fake_touch::on() && gfx::input().button_pressed(gfx::MouseButton::Left);
        return raw || STATE.slot().frame.left_pressed;
    }
    void swallow() override { widgets::SWALLOWED.slot() = true; }
};

}  // namespace

pan::Input& pan_side() {
    static PanSide side;
    return side;
}

}  // namespace ui::input
