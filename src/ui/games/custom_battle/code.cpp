// The battle code row: copy and paste of the set-up as a battle code, and
// the message that reports the outcome for ten seconds.
#include <optional>
#include <string>

#include "base/utf8.h"
#include "gfx/window.h"
#include "rules/battle/custom_code.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/clock.h"
#include "ui/games/custom_battle/list.h"
#include "ui/games/custom_battle/parts.h"
#include "ui/games/custom_battle/setup.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/text_edit.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"

namespace ui::custom_battle::parts {

namespace {

constexpr double SHOWN_SECS = 10.0;

// There is one message at a time: a new one replaces the last and restarts its time on screen,
// which `message_line` counts from `message_at`.
void say(SetupView& v, std::string text, bool error) {
    v.message = std::move(text);
    v.message_is_error = error;
    v.message_at = clock::now();
}

void copy(Ctx& c) {
    // The AI level is kept in the settings, not in the set-up, so it is handed over separately
    // here and written back separately by `paste`.
    const std::string code = rules::custom_code::encode(c.setup, c.content, ai_level(c.settings));
    gfx::set_clipboard_text(code);
    say(c.view, rules::custom_code::copied_message(text_edit::char_count(code)), false);
}

void paste(Ctx& c) {
    // A clipboard that gives no text is treated as an empty one, and so is one holding only white
    // space.
    const std::string text = gfx::clipboard_text().value_or(std::string());
    if (base::unicode::trim(text).empty()) {
        say(c.view, rules::custom_code::empty_clipboard_message(), true);
        return;
    }
    const auto got = rules::custom_code::decode(text, c.content);
    const std::string message = rules::custom_code::load_message(got);
    if (!got) {
        say(c.view, message, true);
        return;
    }
    // Nothing is changed until the code has decoded, so a bad code leaves the current set-up as it
    // was. `fit` then runs on the new set-up with the loaded content.
    c.setup = got->setup;
    c.setup.fit(c.content);
    set_ai_level(c.settings, got->ai_strength);
    // The old selection is an index into armies that have just been replaced.
    c.view.selected.reset();
    c.view.side = 0;
    // A code with missing units or items is still loaded, but its message is shown as an error and
    // the button sound is left out.
    const bool lacking = got->missing_units > 0 || got->missing_items > 0;
    if (!lacking) audio::cue(audio::Cue::Kind::ButtonDown);
    say(c.view, message, lacking);
}

}  // namespace

void code_row(Ctx& c) {
    const Place& p = c.p;
    // While a field has the focus, a popup is open or input is blocked, the shortcuts are off, so
    // copying or pasting inside a text field doesn't also act on the battle code.
    const bool shortcuts =
        !widgets::FOCUS.slot() && !widgets::POPUP.slot() && !widgets::BLOCKED.slot();
    const float h = p.u(30.0f * p.s);
    // The button is called on its own line, ahead of the shortcut test, so that it is drawn on
    // every frame.
    const bool copy_clicked =
        widgets::button(p.X + p.u(10), p.C, p.u(220), h, i18n::tr("Copy the battle code"), true);
    const bool control = shortcuts && widgets::shortcut_held();
    if (copy_clicked || (control && input::is_key_pressed(widgets::keys::C))) copy(c);
    const bool paste_clicked =
        widgets::button(p.X + p.u(240), p.C, p.u(200), h, i18n::tr("Paste the battle code"), true);
    if (paste_clicked || (control && input::is_key_pressed(widgets::keys::V))) paste(c);
}

void message_line(Ctx& c) {
    const Place& p = c.p;
    const SetupView& v = c.view;
    // The text stays in the view after its time and is merely no longer drawn; at exactly ten
    // seconds it is already gone.
    if (!v.message || !(clock::now() - v.message_at < SHOWN_SECS)) return;
    const float size = p.size(12);
    const std::vector<std::string> lines = widgets::wrap(*v.message, p.W - p.u(460), size);
    const gfx::Color colour = v.message_is_error ? ERROR : TEXT;
    if (!lines.empty()) chrome::shadow_text(lines[0], p.X + p.u(450), p.C + p.u(9), size, colour);
    // At most two wrapped lines are drawn, the second only while the set-up is ready; anything
    // further is dropped.
    if (lines.size() > 1 && c.setup.ready())
        chrome::shadow_text(lines[1], p.X + p.u(450), p.C + p.u(22), size, colour);
}

}  // namespace ui::custom_battle::parts
