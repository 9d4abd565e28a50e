/*
 * Draws the window that matches the shared move state and turns clicks into the next state. For
 * each frame modal takes the state out of STATE, draws, and puts the state back, possibly changed.
 * The offer can close or gain a message, the progress window only shows, and the summary closes
 * once its notice is answered. The offer's text is padded with blank lines, because its buttons
 * are placed inside the same content area.
 */
#include "ui/games/saves_move/windows.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/games/saves_move/state.h"
#include "ui/install/map_import.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::saves_move {

namespace {

// Gives a padding line a text that is not empty but shows nothing.
constexpr std::string_view ZERO_WIDTH_SPACE = "\u200b";
constexpr gfx::Color LABEL_INK{1.0f, 0.98f, 0.94f, 1.0f};

// `size` matters only for touch, where the label is measured and centred here; otherwise
// button_label gets no size. The sound is played on the frame that reports the click.
bool offer_button(const gfx::Rect& r, std::string_view label, bool touch, float size) {
    const widgets::ButtonFlags flags = widgets::button_state(r, true);
    chrome::marble_frame(r, true, flags.down, flags.hovered);
    if (touch) {
        ka_font::with_face(ka_font::Face::Body, [&] {
            ka_font::with_legacy_metrics([&] {
                const float s = ka_font::native_size(ka_font::Face::Body, size);
                const widgets::TextSize m = widgets::measure(label, s);
                widgets::text_exact(label, r.x + (r.w - m.width) / 2,
                                    r.y + (r.h + m.height) / 2 - 1, s, LABEL_INK);
            });
        });
    } else {
        chrome::button_label(r, label, LABEL_INK);
    }
    if (flags.clicked) audio::cue(audio::Cue::Kind::ButtonDown, 0);
    return flags.clicked;
}

State offer_window(Offer state) {
    // A display density above 0 selects the touch layout: wider spacing through t, and a button
    // height that follows the density instead of the chrome scale.
    const bool touch = display::DP.load() > 0.0f;
    const float k = chrome::k();
    const float t = touch ? 2.5f : 1.0f;
    const float b = touch ? 44 * display::DP.load() : 28 * k;
    map_import::Lines lines{std::string(
        i18n::tr("In version 1.5.0 Morvek keeps its files in the app's folder. To move the saves, "
                 "maps and mods, pick the Morvek folder in the device storage."))};
    if (state.message) lines.push_back(*state.message);
    for (int i = 0; i < blank_lines(k, t, b); ++i) lines.emplace_back(ZERO_WIDTH_SPACE);
    const map_import::Framed framed =
        map_import::frame_bar(i18n::tr("Saves from an older release"), lines, std::nullopt, false);
    const gfx::Rect& c = framed.content;
    // The buttons are laid out upwards from the content's bottom edge. With k and t at 1 and b at
    // 28, "Not now" starts 42 above that edge and the pick button 82 above it.
    const gfx::Rect later{c.x + 24 * k * t, c.y + c.h - 14 * k * t - b, c.w - 48 * k * t, b};
    const gfx::Rect pick{later.x, later.y - 12 * k * t - b, later.w, b};
    const float size = touch ? 14 * k * t : 0.0f;
    // Both buttons are called before either answer is used, so both are drawn on the frame of a
    // click.
    const bool picked = offer_button(pick, i18n::tr("Pick the Morvek folder"), touch, size);
    const bool not_now = offer_button(later, i18n::tr("Not now"), touch, size);
    if (not_now || framed.closed) return Closed{};
    if (picked) {
        // The lines of this frame are already drawn, so the message appears with the next one
        // while the offer stays open.
        state.message = std::string(i18n::tr("The folder picker did not open."));
    }
    return state;
}

}  // namespace

int blank_lines(float k, float t, float b) {
    // Rounds up to whole lines of 20 * k * t, so k and t must be above zero. With k = t = 1 and b
    // = 28 it is 34 / 20, giving 2 lines; with t = 2.5 and b = 88 it is 121 / 50, giving 3. Very
    // low buttons can make the value negative, hence the clamp.
    const float need = std::ceil((36 * k * t + 2 * b - 58 * k * t) / (20 * k * t));
    return std::max(0, int(need));
}

void moving_window(const Progress& progress) {
    map_import::Lines lines{std::string(i18n::tr("Moving the saves, maps and mods…"))};
    if (progress) {
        lines.push_back(i18n::fill(i18n::tr("{done} of {total} files"),
                                   {{"done", progress->done}, {"total", progress->total}}));
        // A total of 0 is never divided by and shows a full bar, as does a done count at or past
        // the total; 40 of 100 fills 0.4 of the width.
        const float f = progress->total > 0 && progress->done < progress->total
                            ? float(progress->done) / float(progress->total)
                            : 1.0f;
        const map_import::Framed framed =
            map_import::frame_bar(i18n::tr("Moving the saves"), lines, f, false);
        if (framed.bar) {
            const gfx::Rect& bar = *framed.bar;
            paint::fill(bar, {0, 0, 0, 0.45f});
            paint::fill({bar.x, bar.y, std::min(1.0f, f) * bar.w, bar.h},
                        {0.85f, 0.65f, 0.25f, 1.0f});
            paint::outline(bar, 1.0f, {0, 0, 0, 0.8f});
        }
        return;
    }
    // Gives 1, 2 or 3 in turn: clock values 0, 0.5, 1 and 1.5 give 1, 2, 3 and 1.
    const auto dots = 1 + (static_cast<long long>(std::floor(2 * clock::now())) % 3);
    std::string line;
    for (long long i = 0; i < dots; ++i) line += "…";
    lines.push_back(std::move(line));
    (void)map_import::frame_bar(i18n::tr("Moving the saves"), lines, std::nullopt, false);
}

void modal() {
    // While the window is drawn the cell reads Closed, and the last line overwrites it. A change
    // of state therefore has to go through the local `state`; one written to STATE from inside
    // these calls would be lost.
    State state = std::exchange(STATE.slot(), State{Closed{}});
    if (std::holds_alternative<Closed>(state)) {
        // A staged progress is drawn only over Closed and leaves the state untouched.
        if (const auto progress = staged()) moving_window(*progress);
    } else if (auto* o = std::get_if<Offer>(&state)) {
        state = offer_window(std::move(*o));
    } else if (const auto* m = std::get_if<Moving>(&state)) {
        moving_window(m->progress);
    } else if (std::holds_alternative<Running>(state)) {
        // Running holds no counts to show, so its window cycles the dots.
        moving_window(std::nullopt);
    } else if (const auto* d = std::get_if<Done>(&state)) {
        if (map_import::notice_window(i18n::tr("Saves from an older release"), {d->summary})) {
            state = Closed{};
        }
    }
    STATE.slot() = std::move(state);
}

}  // namespace ui::saves_move
