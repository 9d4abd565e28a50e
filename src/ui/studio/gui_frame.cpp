/*
 * Wraps one studio frame around the toolkit's own. begin applies the theme, turns the key presses
 * into commands and opens the toolkit's frame with the used presses hidden; the panels are drawn
 * next, and either end or the pair end_pass and draw_pass closes it. Texts are recorded only once
 * the pass has ended.
 */
#include "ui/studio/gui_frame.h"

#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "ui/input/pointer.h"
#include "ui/kit/cursor.h"
#include "ui/studio/theme.h"
#include "ui/text/text_probe.h"

namespace ui::studio::gui_frame {

Begun begin(commands::Keys& keys, std::uint32_t scale, bool story_shown, commands::Grid* grid) {
    ImGuiContext* context = gfx::gui::context();
    theme::apply(context, scale);
    Begun out;
    const std::vector<commands::Press> presses = commands::presses();
    std::vector<std::uint16_t> hidden;
    if (grid && grid->capturing) {
        // The capture leaves out.commands empty, so a key being bound does not also run a command.
        hidden = grid->take(presses, keys, out.keys_changed);
    } else {
        const bool field = gfx::gui::want_text_input();
        out.commands = commands::pressed(presses, keys, story_shown, field);
        const commands::Matched clip = commands::clipboard(presses, field);
        out.commands.ids.insert(out.commands.ids.end(), clip.ids.begin(), clip.ids.end());
        out.commands.taken.insert(out.commands.taken.end(), clip.taken.begin(), clip.taken.end());
        // Copied after the clipboard's presses are appended, so that both kinds are hidden from
        // the toolkit.
        hidden = out.commands.taken;
    }
    gfx::gui::begin_frame(hidden);
    cursor::slots().toolkit = true;
    return out;
}

bool begin_window(const char* title, bool* open, int flags) {
    widgets::window_drawn();
    return ImGui::Begin(title, open, flags);
}

namespace {

// The ended pass's texts go to the text probe as the game's own do.
void record_texts() {
    if (!text_probe::on()) return;
    for (const gfx::gui::DrawnText& t : gfx::gui::drawn_texts())
        text_probe::record(t.text, t.x, t.y, t.width, t.size, t.ascent);
}

}  // namespace

void end() {
    gfx::gui::end_frame();
    record_texts();
}

void end_pass() {
    gfx::gui::end_pass();
    record_texts();
}

void draw_pass() {
    gfx::gui::draw_pass();
}

}  // namespace ui::studio::gui_frame
