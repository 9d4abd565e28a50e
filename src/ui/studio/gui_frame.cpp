#include "ui/studio/gui_frame.h"

#include "gfx/gui.h"
#include "ui/input/cursor.h"
#include "ui/studio/theme.h"

namespace ui::studio::gui_frame {

Begun begin(commands::Keys& keys, std::uint32_t scale, bool story_shown, commands::Grid* grid) {
    ImGuiContext* context = gfx::gui::context();
    theme::apply(context, scale);
    Begun out;
    const std::vector<commands::Press> presses = commands::presses();
    std::vector<std::uint16_t> hidden;
    if (grid && grid->capturing) {
        hidden = grid->take(presses, keys, out.keys_changed);
    } else {
        out.commands = commands::pressed(presses, keys, story_shown, gfx::gui::want_text_input());
        hidden = out.commands.taken;
    }
    gfx::gui::begin_frame(hidden);
    cursor::slots().toolkit = true;
    return out;
}

void end() {
    gfx::gui::end_frame();
}

}  // namespace ui::studio::gui_frame
