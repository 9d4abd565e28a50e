/*
 * Lays out and draws two boxes from a LackingBox record: the load failure box and the question
 * whether to download a mod. Both take one set of units, which follows the window scale on the
 * desktop and dp on a handheld, and both wrap their text first because the height depends on the
 * line counts. The rectangle functions and the drawing functions share the same layout code, so a
 * measured box is the box drawn. Nothing is kept here between frames: outcomes leave through the
 * return value, `action_clicked` and `answer`.
 */
#include "ui/games/saves/failure_box.h"

#include <algorithm>
#include <vector>

#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/games/saves/save_list.h"
#include "ui/input/focus.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::saves {

namespace {

constexpr gfx::Color BOX_INK{0.96f, 0.91f, 0.76f, 1.0f};

// `k` scales widths and side gaps with the window, `u` scales text sizes and line pitch (dp on a
// handheld, else the same as `k`), and `t` is the text size factor, never below 1.
struct BoxUnits {
    float k = 1;
    float dp = 0;
    float u = 1;
    float t = 1;
    bool handheld = false;
};

BoxUnits box_units() {
    BoxUnits s;
    s.k = chrome::k();
    s.dp = display::DP.load();
    // A dp of zero selects the desktop layout, so sizes in dp may be used only behind `handheld`.
    s.handheld = s.dp > 0;
    s.u = s.handheld ? s.dp : s.k;
    s.t = std::max(1.0f, display::TEXT_SIZE.load());
    return s;
}

// The size must stay the 13 u that box_lines draws with, or lines wrapped here would no longer
// fit. In the plain 380 k box the 330 k leave 25 k free at each side.
std::vector<std::string> box_wrapped(std::string_view text, const BoxUnits& s) {
    return ka_font::legacy_metrics_if(s.handheld,
                                      [&] { return widgets::wrap(text, 330 * s.k, 13 * s.u); });
}

// On a handheld the width is capped so that at least 12 k stay free at each side of the screen.
float offer_width(const BoxUnits& s) {
    if (!s.handheld) return 440 * s.k;
    return std::min(420 * s.dp, frame_state::screen_w() - 24 * s.k);
}

gfx::Rect box_centred(float w, float h) {
    return {(frame_state::screen_w() - w) / 2, (frame_state::screen_h() - h) / 2, w, h};
}

struct BoxLayout {
    gfx::Rect rect;
    std::vector<std::string> lines;
    std::vector<std::string> notes;
    std::vector<std::string> action_lines;
    float action_w = 0;
    float button_h = 0;
};

// The order matters: wrapped lines give the button height, and both give the window height.
// load_failed_box reads the same numbers back when it places things.
BoxLayout failed_layout(std::string_view text, const LackingBox& box) {
    const BoxUnits s = box_units();
    BoxLayout l;
    l.lines = box_wrapped(text, s);
    if (box.offer && box.note) l.notes = box_wrapped(*box.note, s);
    const float w = box.offer ? offer_width(s) : 380 * s.k;
    // What is left for the action button after 60 k of side room, the OK button and the 10 k gap.
    // In the 440 k box that is 280 k at text factor 1 and 190 k at factor 2; the floor keeps a
    // narrow screen from giving a negative width.
    l.action_w = std::max(w - 60 * s.k - 90 * s.k * s.t - 10 * s.k, 0.0f);
    if (box.offer && box.action) {
        l.action_lines = ka_font::with_face(ka_font::Face::Body, [&] {
            return chrome::wrap_words(*box.action, l.action_w - 12 * s.k, 14 * s.u);
        });
    }
    l.button_h = s.handheld ? 44 * s.u : 28 * s.k * s.t;
    // One line fits the base height. From two lines on the button grows by the pitch used for
    // drawing: three lines need 10 + 3 * 17.5 = 62.5 u.
    if (l.action_lines.size() >= 2) {
        l.button_h = std::max(
            l.button_h, 10 * s.u + static_cast<float>(l.action_lines.size()) * 14 * s.u * 1.25f);
    }
    const float n = static_cast<float>(l.lines.size());
    float h = 0;
    if (!box.offer) {
        // On the desktop the floor of 150 u holds up to five lines (5 * 17 + 60 = 145); a sixth
        // makes it 162.
        h = std::max(150 * s.u, n * 17 * s.u + 60 * s.u + (s.handheld ? 20 * s.u : 0)) +
            chrome::title_grow();
    } else {
        // This sum has to match load_failed_box, which places the text from the top and the
        // buttons from the bottom; a part left out here makes the two meet.
        h = 10 * s.u + n * 17 * s.u + 26 * s.k + chrome::title_grow() + 24 * s.u;
        if (!l.notes.empty())
            h += static_cast<float>(l.notes.size()) * 17 * s.u + 4 * s.u + 8 * s.u;
        h += l.button_h + 8 * s.u;
    }
    h += (s.t - 1) * 28 * s.k;
    l.rect = box_centred(w, h);
    return l;
}

// The window, with its title drawn apart on the handheld layout.
gfx::Rect box_window(gfx::Rect rect, std::string_view title, const BoxUnits& s) {
    widgets::window_drawn();
    if (!s.handheld) return chrome::window_grown(rect, title, 0, false).content;
    const gfx::Rect c = chrome::window_grown(rect, "", 0, false).content;
    // The middle between the window's top and its content's top, lowered so that the 15 dp title
    // looks centred in the bar.
    const float base = (rect.y + c.y) / 2 + 4.9f * s.dp;
    ka_font::with_legacy_metrics(
        [&] { chrome::shadow_centered(title, rect.x + rect.w / 2, base, 15 * s.dp, BOX_INK); });
    return c;
}

// `top` is the baseline of the first line, not its upper edge. The 17 u pitch is the one
// failed_layout and download_rect count with.
void box_lines(const std::vector<std::string>& lines, float cx, float top, const BoxUnits& s) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        chrome::shadow_centered(lines[i], cx, top + static_cast<float>(i) * 17 * s.u, 13 * s.u,
                                BOX_INK);
    }
}

bool ok_button(gfx::Rect r, bool enabled, const BoxUnits& s) {
    const widgets::ButtonFlags f = widgets::button_state(r, enabled);
    chrome::marble_frame(r, enabled, f.down, f.hovered);
    const gfx::Color ink = enabled ? chrome::LABEL_ENABLED : chrome::LABEL_DISABLED;
    const std::string label = own("Buttons", "Ok", "OK");
    if (!s.handheld) {
        chrome::button_label(r, label, ink);
    } else {
        // On a handheld a label too long for the button is cut short, not shrunk.
        const std::string cut = widgets::ellipsize(label, r.w - 10, 14 * s.u);
        chrome::shadow_centered(cut, r.x + r.w / 2, r.y + r.h / 2 + 5 * s.u, 14 * s.u, ink);
    }
    return f.clicked && enabled;
}

// The window texts are asked for in Russian only; when they have none, or an empty one, the
// program's own translation serves. Any key other than "Yes" gives the word for no.
std::string download_label(std::string_view key) {
    if (i18n::lang() == i18n::Lang::Ru) {
        if (auto t = chrome::ui_text("Buttons", key); t && !t->empty()) return *t;
    }
    return std::string(key == "Yes" ? i18n::tr("Yes") : i18n::tr("No"));
}

}  // namespace

// The title is left unnamed because it never changes the size.
gfx::Rect failed_box_rect(std::string_view, std::string_view text, const LackingBox& box) {
    return failed_layout(text, box).rect;
}

bool load_failed_box(std::string_view title, std::string_view text, LackingBox& box) {
    const BoxUnits s = box_units();
    const BoxLayout l = failed_layout(text, box);
    const gfx::Rect c = box_window(l.rect, title, s);
    const float cx = c.x + c.w / 2;
    const float top = c.y + 24 * s.u;
    box_lines(l.lines, cx, top, s);
    if (!l.notes.empty()) {
        const float below = top + static_cast<float>(l.lines.size()) * 17 * s.u + 4 * s.u;
        box_lines(l.notes, cx, below, s);
    }

    const float ok_w = 90 * s.k * s.t;
    const float bottom = c.y + c.h - 10 * s.u;
    bool ok = false;
    bool action = false;
    if (!box.offer) {
        const float bh = 28 * s.k * s.t;
        ok = ok_button({cx - ok_w / 2, bottom - bh, ok_w, bh}, !box.busy, s);
    } else {
        const bool with_action = box.action.has_value();
        // The action button and OK are centred as one group, so OK alone sits in the middle.
        const float pair = with_action ? l.action_w + 10 * s.k + ok_w : ok_w;
        float bx = cx - pair / 2;
        const float by = bottom - l.button_h;
        if (with_action) {
            const gfx::Rect r{bx, by, l.action_w, l.button_h};
            const bool enabled = box.action_ready && !box.busy;
            const widgets::ButtonFlags f = widgets::button_state(r, enabled);
            chrome::marble_frame(r, enabled, f.down, f.hovered);
            const gfx::Color ink = enabled ? chrome::LABEL_ENABLED : chrome::LABEL_DISABLED;
            const float size = 14 * s.u;
            const float pitch = size * 1.25f;
            const float block = static_cast<float>(l.action_lines.size()) * pitch;
            ka_font::with_face(ka_font::Face::Body, [&] {
                for (std::size_t i = 0; i < l.action_lines.size(); ++i) {
                    const float base =
                        r.y + (r.h - block) / 2 + static_cast<float>(i) * pitch + size * 0.95f;
                    widgets::text_centered(l.action_lines[i], r.x + r.w / 2, base, size, ink);
                }
            });
            action = f.clicked && enabled;
            bx += l.action_w + 10 * s.k;
        }
        ok = ok_button({bx, by, ok_w, l.button_h}, !box.busy, s);
    }
    // Written on every call, so a click is seen for one frame only.
    box.action_clicked = action;
    // While work runs neither OK nor the dismiss key may close the box; the key is not even asked
    // for.
    if (box.busy) return false;
    return ok || widgets::dismiss_key();
}

gfx::Rect download_rect(const LackingBox& box) {
    const BoxUnits s = box_units();
    const std::vector<std::string> lines = box_wrapped(box.question.value_or(std::string()), s);
    const float w = offer_width(s);
    const float b = s.handheld ? 44 * s.dp : 28 * s.k * s.t;
    // The 60 u already hold a button of 28 u, so only the excess is added: 16 u for the 44 dp
    // button of a handheld, nothing on the desktop at text factor 1.
    const float h =
        std::max(150 * s.u, 17 * s.u * static_cast<float>(lines.size()) + 60 * s.u + b - 28 * s.u) +
        chrome::title_grow() + (s.t - 1) * 28 * s.k;
    return box_centred(w, h);
}

void download_window(LackingBox& box) {
    const BoxUnits s = box_units();
    const std::vector<std::string> lines = box_wrapped(box.question.value_or(std::string()), s);
    const gfx::Rect rect = download_rect(box);
    const gfx::Rect c = box_window(rect, i18n::tr("Download the mod"), s);
    const float cx = c.x + c.w / 2;
    box_lines(lines, cx, c.y + 24 * s.u, s);
    const float bw = 120 * s.t * s.k;
    const float bh = s.handheld ? 44 * s.dp : 28 * s.k * s.t;
    const float by = c.y + c.h - 10 * s.u - bh;
    const gfx::Rect yes_r{cx - 8 * s.k - bw, by, bw, bh};
    const gfx::Rect no_r{cx + 8 * s.k, by, bw, bh};
    const widgets::ButtonFlags yf = widgets::button_state(yes_r, true);
    const widgets::ButtonFlags nf = widgets::button_state(no_r, true);
    if (s.handheld) {
        chrome::marble_button_sized(yes_r, download_label("Yes"), true, yf.down, 14 * s.dp);
        chrome::marble_button_sized(no_r, download_label("No"), true, nf.down, 14 * s.dp);
    } else {
        chrome::marble_button(yes_r, download_label("Yes"), true, yf.down);
        chrome::marble_button(no_r, download_label("No"), true, nf.down);
    }
    // A yes wins when yes and no come in the same frame. With neither, `answer` keeps what it
    // held.
    const widgets::Answer key = widgets::answer_key();
    if (yf.clicked || key == widgets::Answer::Yes) {
        box.answer = true;
    } else if (nf.clicked || key == widgets::Answer::No) {
        box.answer = false;
    }
}

}  // namespace ui::saves
