/*
 * Sizes, draws and handles one frame of the greeting window. The translated body is wrapped first,
 * because the window's height comes from the number of lines; the styled frame is then drawn and
 * returns the content area that the text and the OK button are placed in. Drawing and input share
 * the pass: the button and the frame report their own clicks, and keys and outside taps are added
 * after them. Closing means clearing the GREETING flag.
 */
#include "ui/menu/holiday_windows.h"

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"

namespace ui::holiday_windows {
namespace {

const char* const BODY =
    "Happy holidays! We've dressed up the world of Morvek: snow, garlands, Santa hats and a "
    "sleigh in the sky. The Christmas mod is already on. You can turn it off any time in Maps "
    "and mods and in the settings. Warmth to you and glorious victories!";

constexpr gfx::Color TEXT_COLOUR{0.96f, 0.91f, 0.76f, 1.0f};

}  // namespace

void greeting_window() {
    widgets::window_drawn();
    const float dp = display::DP.load();
    // A positive DP makes the window follow the display's own unit and stay within 90% of the
    // screen's width; otherwise the chrome scale is the unit and the width is a plain 440 units.
    const float u = dp > 0.0f ? dp : chrome::k();
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float w = dp > 0.0f ? std::min(0.9f * sw, 440 * u) : 440 * u;
    const float size = 16 * u;
    const std::vector<std::string> lines = widgets::wrap(i18n::tr(BODY), w - 44 * u, size);
    const float line_h = 1.35f * size;
    // With u = 1 and 6 wrapped lines the text takes 6 * 21.6 = 129.6 and the fixed parts 158, so
    // the window is 287.6 high.
    const float h =
        30 * u + 46 * u + static_cast<float>(lines.size()) * line_h + 44 * u + 22 * u + 16 * u;
    // A window taller than the screen starts at the top edge, so its title stays visible.
    const gfx::Rect rect{(sw - w) / 2, std::max(0.0f, (sh - h) / 2), w, h};
    const chrome::Styled styled = chrome::window_styled(rect, i18n::tr("Holiday look"), 0, true,
                                                        std::nullopt, chrome::grown_title_factor());
    const gfx::Rect& c = styled.content;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        chrome::shadow_text(lines[i], c.x + 22 * u,
                            c.y + 46 * u + static_cast<float>(i + 1) * line_h, size, TEXT_COLOUR);
    }
    const bool ok =
        widgets::button_sounding(c.x + 22 * u, c.y + h - 22 * u - 44 * u, w - 44 * u, 44 * u,
                                 i18n::tr("OK"), true, audio::Cue::Kind::MenuPress, 0);
    bool close = ok || styled.closed;
    // This gate covers the keys and the outside tap; the results of the OK button and the close
    // button are already in `close`.
    if (!widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot()) {
        using namespace widgets::keys;
        close = close || widgets::OUTSIDE_TAP.slot() || input::is_key_pressed(ESCAPE) ||
                input::is_key_pressed(BACK) || input::is_key_pressed(RETURN) ||
                input::is_key_pressed(KP_ENTER);
    }
    if (!close) return;
    // The OK button sounds its own press.
    if (!ok) audio::cue(audio::Cue::Kind::MenuPress);
    GREETING.slot() = false;
}

}  // namespace ui::holiday_windows
