/*
 * Runs the options window once a frame and decides when it closes. options_window copies the
 * settings into OPENED_WITH on the first frame, lets the touch or desktop layout edit the live
 * record, and on Cancel puts the copy back; on Apply the edits are already in place. The open tab,
 * scroll offsets and pinned help live in slots between frames, and closing resets them. While
 * KEYS_OPEN is set, the key bindings window takes the frame instead. The check list and check box
 * also serve the touch layout.
 */
#include "ui/menu/options/options_window.h"

#include <algorithm>
#include <cmath>

#include "gfx/draw.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/draw/sharp.h"
#include "ui/input/focus.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/widgets/button.h"
#include "ui/menu/options/options_apply.h"
#include "ui/menu/options/options_keys.h"
#include "ui/menu/options/options_state.h"
#include "ui/menu/options/options_touch.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::main_menu {

namespace {

using audio::Settings;

constexpr gfx::Color BUTTON_TEXT{1.0f, 0.98f, 0.94f, 1.0f};

bool input_free() {
    return !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot();
}

// Puts the window scale back at the end of the frame.
struct ScaleGuard {
    float saved = display::WINDOW_K.load();
    ~ScaleGuard() { display::WINDOW_K.store(saved); }
};

bool in_rect(gfx::Vec2 p, gfx::Rect r) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

// A marble button of the window's bottom row; true when clicked.
bool window_button(gfx::Rect r, std::string_view label) {
    const widgets::ButtonFlags f = widgets::button_state(r, true);
    chrome::marble_frame(r, true, f.down, f.hovered);
    chrome::button_label(r, label, BUTTON_TEXT);
    if (f.clicked) audio::cue(audio::Cue::Kind::ButtonDown);
    return f.clicked;
}

// The General tab of the desktop window.
void general_desktop(Settings& s, gfx::Rect pane, float k, float ts) {
    const float t = 15.0f * k;
    for (std::uint8_t i = 0; i < 2; ++i) {
        const auto [label, value] = slider_row(s, i);
        const gfx::Rect r{pane.x + 10.0f * k, pane.y + 37.5f * k * i, pane.w - 20.0f * k,
                          30.0f * k};
        if (auto v = option_slider_step(r, label, value, t, 0.05f)) {
            float& volume = i == 0 ? s.music_volume : s.sfx_volume;
            volume = volume_moved(volume, value, *v);
            (i == 0 ? s.music_muted : s.sfx_muted) = false;
        }
    }
    // A copy of the state, so toggle_check may change s inside the loop; a clicked box shows its
    // new state from the next frame.
    const std::vector<GeneralCheck> checks = general_checks(s);
    for (std::size_t j = 0; j < checks.size(); ++j) {
        const float bx = pane.x + 14.0f * k;
        const float by = pane.y + (75.0f + 27.0f * static_cast<float>(j)) * k;
        const float side = 26.0f * k;
        check_box(bx, by, side, checks[j].value);
        const float lx = bx + side + 6.0f * k;
        float lw = 0.0f;
        // Drawn and measured in the same face, since lw sets how far right a click on the label
        // counts.
        ka_font::with_face(ka_font::Face::Body, [&] {
            chrome::shadow_text(checks[j].label, lx, by + side / 2.0f + 6.0f * k, t,
                                checks[j].colour);
            lw = widgets::measure(checks[j].label, t).width;
        });
        const gfx::Rect target{bx, by, side + 6.0f * k + lw, side};
        if (!widgets::BLOCKED.slot() && widgets::clicked() && in_rect(widgets::pointer(), target)) {
            audio::cue(audio::Cue::Kind::ButtonDown);
            toggle_check(s, checks[j].key, checks[j].value);
        }
    }
    RowStyle st;
    st.scale = k;
    st.row_height = 28.0f * ts * k;
    st.gap = 8.0f * k;
    st.text_size = 14.0f * k;
    st.line_height = 17.0f * k;
    st.button_min = 170.0f * k;
    // Starts after the checks: with four of them, 90 + 27 * 4 = 198 units below the pane's top.
    RowCursor c{pane.x + 22.0f * k, pane.w - 36.0f * k,
                pane.y + (90.0f + 27.0f * static_cast<float>(checks.size())) * k};
    language_row(c, st);
}

Outcome desktop(Settings& s, bool wide_default, bool in_game) {
    const float ts = std::max(display::TEXT_SIZE.load(), 1.0f);
    const float H = window_units_high(ts);
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    std::optional<window_layout::Placement> placed;
    if (in_game) {
        placed = window_layout::portrait_game_now(774.0f, H);
        if (!placed) placed = window_layout::sideways_game_now(774.0f, H);
        // Stored before chrome::k() is read, because everything below is measured in that k.
        if (placed && placed->s > 0.0f) display::WINDOW_K.store(placed->s);
    }
    const float room = sh - (in_game ? chrome::bar_height() : 0.0f);
    // At a larger text size the window is taller, so the scale is lowered until it and 30 spare
    // units fit: with H = 532 and a room of 500 pixels it becomes 500 / 562, about 0.89.
    if (ts > 1.0f && (H + 30.0f) * chrome::k() > room) display::WINDOW_K.store(room / (H + 30.0f));
    const float k = chrome::k();
    const std::string title = own("Options", "Title", "Sound, graphics and gameplay settings");
    chrome::Styled framed;
    if (!in_game) {
        framed = window(title, 774.0f, H);
    } else {
        gfx::Rect rect;
        if (placed) {
            rect = {placed->x, placed->y, placed->w, placed->h};
        } else {
            rect = {(sw - 774.0f * k) / 2.0f, std::max(0.0f, (room - H * k) / 2.0f), 774.0f * k,
                    H * k};
        }
        framed = chrome::window_styled(rect, title, 0, true, std::nullopt, 1.0f);
    }
    const gfx::Rect c = framed.content;
    // Works back from the content area to the outer box; the lines, tabs, pane and buttons are all
    // placed from this top.
    const float top = c.y - std::round(26.0f * k) - 1.0f;
    const gfx::Rect box{c.x - 2.0f * k, top, 774.0f * k, H * k};
    const float px = chrome::opx();
    // The band under the frame grows with Apply and Cancel, the window's
    // growth at a larger text size, so that they stay below its line.
    const float grown = 32.0f * (ts - 1.0f) * k;
    chrome::steel_outline(
        {box.x + 2.0f * px, box.y + box.h - 56.0f * px - grown, box.w - 4.0f * px, 2.0f * px}, px,
        0, 1.0f);
    chrome::steel_outline({box.x + 4.0f * px, box.y + 31.0f * px, box.w - 8.0f * px,
                           box.h - 31.0f * px - 58.0f * px - grown},
                          px, 0, 1.0f);
    // Tabs.
    const std::vector<Group> groups = tabs();
    // Tabs grow with the text while the gap of 6 units stays: the step is 34 units at text size 1
    // and 48 at 1.5.
    std::vector<gfx::Rect> tab_rects;
    for (std::size_t i = 0; i < groups.size(); ++i)
        tab_rects.push_back({c.x + 10.0f * k,
                             top + (35.0f + static_cast<float>(i) * (28.0f * ts + 6.0f)) * k,
                             150.0f * k, 28.0f * ts * k});
    const bool tab_clicked = tab_buttons(tab_rects, 14.0f * ts * k, std::nullopt);
    // The pane.
    const gfx::Rect pane{c.x + 170.0f * k, top + 35.0f * k, 592.0f * k, (H - 95.0f) * k - grown};
    if (GROUP.slot() == Group::General) {
        general_desktop(s, pane, k, ts);
    } else {
        RowStyle st;
        st.scale = k;
        st.row_height = 28.0f * ts * k;
        st.gap = 8.0f * k;
        st.text_size = 14.0f * k;
        st.line_height = 17.0f * k;
        st.button_min = 170.0f * k;
        group_pane(s, in_game, GROUP.slot(), pane, st, 40.0f * k, k, wide_default);
    }
    // Apply and Cancel.
    float bw = 89.0f * ts * k;
    const float gap = 8.0f * k;
    // In a narrow window both buttons shrink alike while the margins and the gap stay: at k = 1
    // and text size 1, a content width of 200 leaves 164 for the two, so each goes from 89 to 82.
    if (c.w < 28.0f * k + 2.0f * bw + gap)
        bw *= std::max(0.0f, (c.w - 28.0f * k - gap) / (2.0f * bw));
    const float bh = 32.0f * ts * k;
    // The text size cancels out here: the buttons' top is 474 units down at any size, their extra
    // height goes into the grown band, and 10 units remain below.
    const float by = top + (H - 10.0f - 32.0f * ts) * k;
    const gfx::Rect cancel_rect{c.x + c.w - 14.0f * k - bw, by, bw, bh};
    const gfx::Rect apply_rect{cancel_rect.x - gap - bw, by, bw, bh};
    const bool apply = window_button(apply_rect, own("Buttons", "Apply", "Apply"));
    const bool cancel = window_button(cancel_rect, own("Buttons", "Cancel", "Cancel"));
    draw_help_pop(k, false);
    if (tab_clicked) return Outcome::Stay;
    if (apply) return Outcome::Apply;
    if (input_free() && widgets::enter_pressed()) return Outcome::Apply;
    if (cancel || framed.closed) return Outcome::Cancel;
    if (input_free() && widgets::esc_pressed()) return Outcome::Cancel;
    return Outcome::Stay;
}

}  // namespace

// 516 units at text size 1 or less, 532 at 1.5. desktop takes the same 32 units per step of text
// size off again for the band and the button row, so these numbers must change together.
float window_units_high(float text_size) {
    return 484.0f + 32.0f * std::max(text_size, 1.0f);
}

// The order here is the order on screen in both layouts. toggle_check is given the key, not the
// label, so a label's wording can change freely.
std::vector<GeneralCheck> general_checks(const Settings& s) {
    std::vector<GeneralCheck> out;
    out.push_back({own("Options", "Option5", "Show FPS"), "Option5", s.show_fps});
    out.push_back({own("Options", "Option6", "Turn off hints"), "Option6", hints_off(s)});
    out.push_back(
        {own("Options", "Option7", "Automatically pursue the chosen army"), "Option7", pursue(s)});
    out.push_back({own("Options", "Option8", "Automatically save the current game"), "Option8",
                   autosave_shown(s)});
    return out;
}

void check_box(float x, float y, float side, bool ticked) {
    const std::string_view picture = ticked ? "CBoxChecked" : "CBoxUn";
    const std::string_view mask = ticked ? "CBoxChecked-Alpha" : "CBoxUn-Alpha";
    const std::string key = "masked:" + std::string(picture) + ":" + std::string(mask);
    if (auto art = chrome::masked(key, picture, mask); art && !art->empty()) {
        gfx::DrawTextureParams p;
        p.dest_size = gfx::Vec2{side, side};
        sharp::draw(art->front(), x, y, gfx::WHITE, p);
        return;
    }
    // The tick's points are laid out for a side of 26 and scaled: at side 52 the first lies 6
    // right and 18 down.
    const float u = side / 26.0f;
    gfx::draw_rectangle(x, y, side, side, {0.0f, 0.0f, 0.0f, 0.5f});
    chrome::silver_frame({x, y, side, side}, 1.0f);
    if (ticked) {
        const gfx::Color green{0.0f, 0.89f, 0.19f, 1.0f};
        gfx::draw_line(x + 3.0f * u, y + 9.0f * u, x + 8.0f * u, y + 15.0f * u, 2.5f * u, green);
        gfx::draw_line(x + 8.0f * u, y + 15.0f * u, x + 16.0f * u, y + 2.0f * u, 2.5f * u, green);
    }
}

bool options_window(Settings& settings, bool wide_default, bool in_game, OptionServices& services) {
    const UseServices use(services);
    // 1: the key bindings window in the options' place.
    if (KEYS_OPEN.slot()) {
        if (!keys_window(settings, in_game)) return false;
        KEYS_OPEN.slot() = false;
        // When the keys were not opened from help, the options show again in the next frame.
        // OPENED_WITH is left alone on this path, so a later Cancel still has its snapshot.
        if (!KEYS_FROM_HELP.slot()) return false;
        KEYS_FROM_HELP.slot() = false;
        GROUP.slot() = Group::General;
        // Coming from help, the options close together with the keys window and the edits stay.
        // The emptied slot makes the next opening take a new snapshot.
        OPENED_WITH.slot().reset();
        keep_consent_choice(services);
        BACK_TO_HELP.slot() = true;
        return true;
    }
    // 2-3: help housekeeping, the snapshot.
    pin_asked_help();
    help_frame_start();
    // Must come before the layouts run, as they edit settings in place; an empty slot marks the
    // first frame.
    if (!OPENED_WITH.slot()) {
        OPENED_WITH.slot() = settings;
        CONSENT_CHOICE.slot().reset();  // a window left some other way chose nothing
    }
    // 4-7: the touch or desktop layout.
    Outcome outcome = Outcome::Stay;
    {
        // The guard's block ends before the closing code, so a scale set by either layout lasts
        // only while that layout runs.
        ScaleGuard guard;
        if (display::DP.load() > 0.0f) {
            outcome = ka_font::with_legacy_metrics(
                [&] { return phone_options(display::DP.load(), in_game, settings, wide_default); });
        } else {
            outcome = desktop(settings, wide_default, in_game);
        }
    }
    if (outcome == Outcome::Stay) return false;
    // 8: closing.
    GROUP.slot() = Group::General;
    ADV_SCROLL.slot() = 0.0f;
    ADV_BOTTOM.slot() = 0.0f;
    TAB_SCROLL.slot() = 0.0f;
    HELP_PINNED.slot().reset();
    // Takes the snapshot and empties the slot in one step, so the next opening starts with a new
    // one.
    std::optional<Settings> opened = std::exchange(OPENED_WITH.slot(), std::nullopt);
    if (outcome == Outcome::Cancel) {
        if (opened) settings = std::move(*opened);
        CONSENT_CHOICE.slot().reset();
    } else {
        // The consent choice is kept apart from the settings record: Cancel drops the pending one,
        // Apply hands it on.
        keep_consent_choice(services);
    }
    return true;
}

}  // namespace ui::main_menu
