/*
 * Draws a dialog as a window centred on the screen and turns a click on one of its buttons into a
 * small code for the caller. Buttons are drawn and tested in the same call, so it has to run every
 * frame while the dialog is up: 0 is OK, 1 Yes, 2 No, 3 loading the last save, and 4 means that
 * nothing was chosen or no window is open. The other functions share no state with it: one logs a
 * line, the rest return an empty optional whatever they are given.
 */
#include "ui/dialog_queue_standin.h"

#include <algorithm>

#include "diag.h"
#include "gfx/window.h"
#include "i18n.h"
#include "ui/chrome/styled_window.h"
#include "ui/frame_state.h"
#include "ui/widgets/button.h"
#include "ui/widgets/text.h"

namespace standin::dialog_window {

std::uint8_t draw_content(ui::dialog::Dialog& d) {
    if (!gfx::window_open()) return 4;
    constexpr float W = 440;
    constexpr float LINE = 22;
    constexpr float BUTTON_W = 150;
    constexpr float BUTTON_H = 34;
    // A dialog without lines is sized as if it had one: 70 + 22 + 60 = 152, while three lines give
    // 196.
    const float h = 70 + LINE * static_cast<float>(std::max<std::size_t>(d.lines.size(), 1)) + 60;
    const float x = std::round((ui::frame_state::screen_w() - W) * 0.5f);
    const float y = std::round((ui::frame_state::screen_h() - h) * 0.5f);
    const auto window = ui::chrome::window_grown({x, y, W, h}, d.title, 0, false);
    const gfx::Rect c = window.content;
    float line_y = c.y + 24;
    for (const std::string& line : d.lines) {
        ui::widgets::text(line, c.x + 16, line_y, 17, ui::widgets::BRIGHT);
        line_y += LINE;
    }
    const float by = c.y + c.h - BUTTON_H - 12;
    const float mid = c.x + c.w * 0.5f;
    if (d.question || d.offer) {
        if (ui::widgets::button(mid - BUTTON_W - 8, by, BUTTON_W, BUTTON_H, i18n::tr("Yes"), true))
            return 1;
        if (ui::widgets::button(mid + 8, by, BUTTON_W, BUTTON_H, i18n::tr("No"), true)) return 2;
        return 4;
    }
    // A defeat with no save to load drops through to the single OK button below.
    if (d.defeat && d.can_load) {
        if (ui::widgets::button(mid - BUTTON_W - 8, by, BUTTON_W, BUTTON_H,
                                i18n::tr("Load the last save"), true))
            return 3;
        if (ui::widgets::button(mid + 8, by, BUTTON_W, BUTTON_H, i18n::tr("OK"), true)) return 0;
        return 4;
    }
    if (ui::widgets::button(mid - BUTTON_W * 0.5f, by, BUTTON_W, BUTTON_H, i18n::tr("OK"), true))
        return 0;
    return 4;
}

}  // namespace standin::dialog_window

namespace standin::trailer {

std::optional<bool> event_answer(std::uint16_t) {
    return std::nullopt;
}

void log(std::string_view line) {
    LOG.slot().emplace_back(line);
    diag::log("trailer: " + std::string(line));
}

}  // namespace standin::trailer

namespace standin::loading {

std::optional<std::string> last_save_path() {
    return std::nullopt;
}

}  // namespace standin::loading

namespace standin::building_view {

std::optional<ui::Screen> answer_offer(ui::App&, bool) {
    return std::nullopt;
}

}  // namespace standin::building_view
