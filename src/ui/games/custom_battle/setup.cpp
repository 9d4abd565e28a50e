/*
 * Runs the set-up window one frame at a time, drawing it and handling its input in the same pass.
 * `frame` works out the layout once in `Place` and hands it, with the set-up, content and
 * settings, to the `parts` functions through one `Ctx`, which also brings the tooltip back. The
 * set-up is fitted to the content before the panes read it. The closing keys are looked at last,
 * after the panes and buttons, and the result is one `SetupAnswer`.
 */
#include "ui/games/custom_battle/setup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gfx/draw.h"
#include "rules/battle/custom.h"
#include "rules/content/content.h"
#include "runtime/i18n.h"
#include "settings/settings.h"
#include "ui/art/assets.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/games/custom_battle/list.h"
#include "ui/games/custom_battle/parts.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/menu/options/options_apply.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"

namespace ui::custom_battle {

namespace {

float window_h(float s) {
    return 600.0f + 84.0f * (s - 1.0f);
}

gfx::Rect window_rect(float k, float h) {
    if (const auto p = window_layout::portrait_title_now(900.0f, h))
        return {p->x, p->y, p->w, p->h};
    if (const auto q = window_layout::sideways_now(900.0f, h)) return {q->x, q->y, q->w, q->h};
    const float width = 900.0f * k;
    const float height = h * k;
    // The inner min lifts the window until its bottom fits, and the outer max wins when it is too
    // tall: a 700 high window on a 600 high screen gets -100, then 0, so its top stays on the
    // screen.
    const float top = std::max(
        std::min(chrome::canvas_top() + 130.0f * k, frame_state::screen_h() - height), 0.0f);
    return {std::round((frame_state::screen_w() - width) / 2.0f), top, width, height};
}

// Enter, Escape, Back and a tap outside count only when the picker did not report taking the input
// and neither widget flag is up.
bool fight_or_back_keys_free(bool took) {
    return !took && !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot();
}

}  // namespace

std::uint8_t ai_level(const audio::Settings& settings) {
    if (settings.max_ai) return 2;
    return main_menu::expert_ai(settings) ? 1 : 0;
}

// Level 2 sets both keys and level 1 clears `max_ai`; without that, `ai_level` would go on
// answering 2.
void set_ai_level(audio::Settings& settings, std::uint8_t level) {
    settings.expert_ai = level != 0;
    settings.max_ai = level > 1;
}

SetupAnswer frame(SetupView& view, rules::custom::Setup& setup,
                  const rules::content::Content& content, const assets::Assets& assets,
                  audio::Settings& settings) {
    main_menu::draw_backdrop();
    setup.fit(content);

    const float s = std::max(display::TEXT_SIZE.load(), 1.0f);
    const float wh = window_h(s);
    window_layout::KeepScale keep;
    (void)window_layout::window_scale(false, 900.0f, wh);
    const float k = chrome::k();
    const chrome::Styled win = chrome::window_styled(window_rect(k, wh), i18n::tr("Custom battle"),
                                                     0, true, std::nullopt, 1.0f);

    parts::Place p;
    p.k = k;
    p.s = s;
    p.X = win.content.x;
    p.Y = win.content.y;
    p.W = win.content.w;
    p.H = win.content.h;
    p.T = p.Y + p.u(40.0f + 24.0f * (s - 1.0f));
    // At text scale 1, `B` lies 40 units above the content's bottom and `C` another 40 above that;
    // at 1.5 each step is 55, which leaves room for the taller rows.
    p.B = p.Y + p.H - p.u(10.0f + 30.0f * s);
    p.C = p.B - p.u(10.0f + 30.0f * s);
    parts::Ctx c{view, setup, content, assets, settings, p, {}};

    // Typed characters are taken only while no field has the focus and no popup is open. Under a
    // held shortcut they are taken and then dropped, so its letter does not reach the panes.
    if (!widgets::FOCUS.slot() && !widgets::POPUP.slot()) {
        c.typed = input::take_typed_chars();
        if (widgets::shortcut_held()) c.typed.clear();
    }

    const float tab_w = (270.0f - 6.0f) / 2.0f;
    if (widgets::toggle_button(p.X + p.u(10), p.Y + p.u(8), p.u(tab_w), p.u(24.0f * s),
                               i18n::tr("Unit types"), !view.items_tab))
        view.items_tab = false;
    if (widgets::toggle_button(p.X + p.u(16.0f + tab_w), p.Y + p.u(8), p.u(tab_w), p.u(24.0f * s),
                               i18n::tr("Items"), view.items_tab))
        view.items_tab = true;

    const bool took = parts::picker(c);
    parts::armies(c);
    parts::worn_strip(c);
    parts::code_row(c);
    parts::message_line(c);

    // The bottom row.
    const float bh = p.u(30.0f * s);
    if (widgets::button(
            p.X + p.u(10), p.B, p.u(220), bh,
            setup.wide ? i18n::tr("Formation: wide row (6)") : i18n::tr("Formation: vanilla (4)"),
            true)) {
        // The set-up is fitted again at once for the new formation, and a selection made under the
        // old one is dropped.
        setup.wide = !setup.wide;
        setup.fit(content);
        view.selected.reset();
    }
    const std::uint8_t level = ai_level(settings);
    const std::string_view ai_label = level == 2   ? i18n::tr("Battle AI: maximum")
                                      : level == 1 ? i18n::tr("Battle AI: improved")
                                                   : i18n::tr("Battle AI: normal");
    if (widgets::button(p.X + p.u(240), p.B, p.u(200), bh, ai_label, true))
        set_ai_level(settings, static_cast<std::uint8_t>((level + 1) % 3));
    const bool back =
        widgets::button(p.X + p.W - p.u(310), p.B, p.u(140), bh, i18n::tr("Back"), true);
    // Asked after the panes and the formation button, so a change made in this frame already
    // counts.
    const bool ready = setup.ready();
    const bool fight =
        widgets::button(p.X + p.W - p.u(160), p.B, p.u(150), bh, i18n::tr("Fight! (Enter)"), ready);
    if (!ready)
        chrome::shadow_text(i18n::tr("Both armies need a unit."), p.X + p.W - p.u(310),
                            p.B - p.u(8), p.size(12), ERROR);

    if (!c.tip.empty())
        ka_font::with_face(ka_font::Face::Sans,
                           [&] { widgets::tooltip_content(c.tip, c.tip_opacity); });

    const bool free = fight_or_back_keys_free(took);
    // The button is enabled by `ready`, but the Enter keys have to test it here, or they could
    // start a round with an empty army.
    if (fight || (ready && free &&
                  (input::is_key_pressed(widgets::keys::RETURN) ||
                   input::is_key_pressed(widgets::keys::KP_ENTER))))
        return SetupAnswer::Fight;
    if (back || win.closed ||
        (free && (widgets::OUTSIDE_TAP.slot() || input::is_key_pressed(widgets::keys::ESCAPE) ||
                  input::is_key_pressed(widgets::keys::BACK))))
        return SetupAnswer::Back;
    return SetupAnswer::Stay;
}

}  // namespace ui::custom_battle
