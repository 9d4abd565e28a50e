/*
 * Reads raw input, without the blocked and swallowed flags that `widgets::key` obeys.
 */
#include "ui/input/display_keys.h"

#include "ui/input/focus.h"
#include "ui/input/input.h"

namespace ui::display {
namespace {

constexpr input::KeyCode KEY_0 = 0x30;
constexpr input::KeyCode KP_0 = 0xffb0;

}  // namespace

bool hotkey_pressed() {
    using namespace widgets::keys;
    const bool alt = input::is_key_down(LEFT_ALT) || input::is_key_down(RIGHT_ALT);
    return alt && (input::is_key_pressed(RETURN) || input::is_key_pressed(KP_ENTER));
}

bool scale_reset_pressed() {
    using namespace widgets::keys;
    // `KP_0` below is this namespace's constant: it hides the one the using directive brings in,
    // which counts as a name of `ui`.
    const bool ctrl = input::is_key_down(LEFT_CONTROL) || input::is_key_down(RIGHT_CONTROL);
    return ctrl && (input::is_key_pressed(KEY_0) || input::is_key_pressed(KP_0));
}

}  // namespace ui::display
