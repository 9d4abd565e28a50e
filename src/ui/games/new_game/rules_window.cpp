/*
 * Draws and runs the experimental rules window and works out its size. Each frame takes a snapshot
 * of the screen, derives unit sizes from it, measures the content height for a number of columns
 * and places the window, the presets and OK. rules_window then draws the content under a clip,
 * applies clicks to a local copy of the rules and writes that copy back to EXPERIMENTAL before it
 * looks at closing. The height is added up in one function and drawn in another, so spacing must
 * change in both together. Scroll, drag and open state live in shared slots between frames.
 */
#include "ui/games/new_game/rules_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/games/new_game/model.h"
#include "ui/games/new_game/state.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"
#include "ui/kit/scroll_panes.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::new_game {

namespace {

using rules::content::ExperimentalRules;
using SwitchGroup = rules::content::Group;
using rules::content::SWITCHES;

constexpr gfx::Color RULES_GOLD{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color CREAM{0.96f, 0.91f, 0.76f, 1.0f};

// These counts must match the numbers of non-cheat and cheat entries in SWITCHES. A count too
// small leaves the last switches without a row, and one too large repeats the first entry of
// SWITCHES. Both the measured height and the drawn rows depend on them.
constexpr std::size_t FIXES = 12;
constexpr std::size_t CHEATS = 7;

// Walks SWITCHES in table order and counts just the entries of the wanted section, so i is an
// index within the section, not in the table. An i past the section's end falls back to the first
// table entry.
const rules::content::Switch& section_switch(bool cheats, std::size_t i) {
    std::size_t seen = 0;
    for (const auto& s : SWITCHES) {
        if ((s.group == SwitchGroup::Cheat) != cheats) continue;
        if (seen++ == i) return s;
    }
    return SWITCHES.front();
}

// An unknown key reads as off, so a key renamed in SWITCHES but not in rules_notes silently drops
// its note.
bool on(const ExperimentalRules& r, std::string_view key) {
    for (const auto& s : SWITCHES)
        if (s.key == key) return s.get(r);
    return false;
}

// Rounds up without floating point: 7 rows' worth over 3 columns is (7 + 2) / 3 = 3. b must not be
// zero, and a + b must not overflow.
std::size_t ceil_div(std::size_t a, std::size_t b) {
    return (a + b - 1) / b;
}

float text_scale(const RulesScreen& s) {
    return std::max(s.text_size, 1.0f);
}

// The parts' sizes, shared by the layout and the drawing.
struct Sizes {
    // u0 is the unit fitted to the screen, u is u0 times the text scale, t is u0 raised to the
    // touch scale when touch is on, and ts is the text scale, at least 1.
    float u0, u, t, ts;
    float row_min;
    float line;  // a preset or note line
    float text;  // their font size
    float label;
    float ok_w, ok_h;
    // Extra width kept free at the right on touch screens. It must come off the inner width
    // wherever that is computed, or text would wrap differently from how it was measured.
    float allowance;
};

// Fits the unit to a window of 550 by 410 units with 12 pixels to spare. On a 1280 by 720 screen
// with k = 1 and large windows off, the limits are 2.31 and 1.73, so u0 stays 1. The outer max
// keeps u0 from going negative on a tiny screen.
Sizes sizes_of(const RulesScreen& s) {
    float k = s.k;
    if (s.large) {
        const float touch = s.dp > 0 ? s.dp : 2.0f * k;
        // Large windows can raise k but never lower it. The target is the touch scale, or twice k
        // without touch, held to what fits above the bottom bar.
        k = std::max(k, std::min({touch, (s.w - 12.0f) / 550.0f, (s.h - s.bar - 4.0f) / 410.0f}));
    }
    Sizes z{};
    z.u0 = std::max(0.0f, std::min({k, (s.w - 12.0f) / 550.0f, (s.h - 12.0f) / 410.0f}));
    z.ts = text_scale(s);
    z.u = z.u0 * z.ts;
    z.t = s.dp > 0 ? std::max(z.u0, s.dp) : z.u0;
    // The dp terms give touch targets a minimum size and vanish when dp is 0. With u = 2 and dp =
    // 2 a row is max(56, 80) = 80 pixels high.
    z.row_min = std::max(28.0f * z.u, 40.0f * s.dp);
    z.text = 14.0f * z.t * z.ts;
    z.line = 21.0f * z.t * z.ts;
    z.label = 16.0f * z.t;
    const bool portrait = s.dp > 0 && s.w < s.h;
    z.ok_w = portrait ? std::max(100.0f * z.u, 120.0f * s.dp) : 100.0f * z.u;
    z.ok_h = portrait ? std::max(28.0f * z.u, 44.0f * s.dp) : std::max(28.0f * z.u, 40.0f * s.dp);
    z.allowance = s.dp > 0 ? 14.0f * z.u : 0.0f;
    return z;
}

struct Measured {
    float content = 0, column = 0, row = 0;
};

// Adds up the height in the order rules_window draws: header, presets, preset text, both sections,
// notes, OK. The result depends on the rules, since they choose the preset text and the notes.
// columns must be at least 1.
Measured measure(const Sizes& z, float width, std::size_t columns, const ExperimentalRules& rules,
                 const LineCount& lines) {
    Measured m;
    const float inner = width - 40.0f * z.u - z.allowance;
    // Gaps of 20 units stand between columns. At u = 1 without allowance, a width of 1100 leaves
    // 1060 inside, and two columns get (1060 - 20) / 2 = 520 each.
    m.column =
        (inner - 20.0f * z.u * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    m.row = z.row_min;
    // One title that wraps makes all rows taller, presets included, so the grid keeps a single row
    // height. With u = 1 and a label size of 16 the row grows from 28 to 2 * 19.2 + 6 = 44.4. The
    // 30 units taken off are the tick box and its gap, as in the drawing.
    for (const auto& s : SWITCHES)
        if (lines(i18n::tr(s.title), m.column - 30.0f * z.u, z.label) > 1) {
            m.row = std::max(m.row, 2.0f * 1.2f * z.label + 6.0f * z.u);
            break;
        }
    float h = 12.0f * z.u + 54.0f * z.u0 + m.row + 4.0f * z.u + 10.0f * z.u;
    h += static_cast<float>(lines(i18n::tr(preset_text(preset_index(rules))), inner, z.text)) *
         z.line;
    for (const std::size_t n : {FIXES, CHEATS})
        h += 26.0f * z.u + static_cast<float>(ceil_div(n, columns)) * (m.row + 10.0f * z.u);
    h += 8.0f * z.u;
    for (const auto note : rules_notes(rules))
        h += static_cast<float>(lines(i18n::tr(note), inner, z.text)) * z.line;
    h += 8.0f * z.u + z.ok_h;
    m.content = h;
    return m;
}

// Gathers the live display values in one place, so that rules_layout itself works from its
// arguments alone and can be called with any screen.
RulesScreen this_screen() {
    RulesScreen s;
    s.w = frame_state::screen_w();
    s.h = frame_state::screen_h();
    s.k = chrome::k();
    s.dp = display::DP.load();
    s.text_size = display::TEXT_SIZE.load();
    s.large = display::LARGE_WINDOWS.load();
    s.bar = chrome::bar_height();
    const display::Insets insets = display::safe_insets();
    s.inset_left = insets.left;
    s.inset_right = insets.right;
    return s;
}

// Clears the drag state along with the open flag, so a drag under way does not carry over to the
// next opening, then hands the rules to keep_rules.
void close(const ExperimentalRules& rules) {
    RULES_OPEN.slot() = false;
    RULES_DRAG.slot() = PaneDrag{};
    keep_rules(rules);
}

}  // namespace

// An empty preset() means the fixes are mixed. The values 0 and 1 also match the order of the two
// preset buttons, which rules_window relies on to mark the current one.
std::size_t preset_index(const ExperimentalRules& rules) {
    const auto p = rules.preset();
    if (!p) return 2;
    return *p ? 1 : 0;
}

// The strings double as the English source passed to i18n::tr, so a changed wording changes the
// lookup as well.
std::string_view preset_text(std::size_t preset) {
    switch (preset) {
        case 0:
            return "Rules KA: no fix is on; the rules are the original's.";
        case 1:
            return "Morvek's rules: every fix is on. Cheats are separate.";
        default:
            return "Mixed: some fixes are on and some are off. Pick KA or Morvek's rules to set "
                   "them all.";
    }
}

// Gives 3 to 8 notes: the slot note and the last two are fixed, the other five depend on their
// switches. A toggled switch can therefore change the content height and the scroll limit.
std::vector<std::string_view> rules_notes(const ExperimentalRules& r) {
    std::vector<std::string_view> out;
    out.push_back(on(r, "six_cells") ? "Six equipment slots. Duplicate abilities do not stack."
                                     : "Four equipment slots. Duplicate abilities do not stack.");
    if (on(r, "unlimited_items")) out.push_back("Any wearable item on any living fighter.");
    if (on(r, "free_units")) out.push_back("Units of the hero's army ask no daily wages.");
    if (on(r, "undying_units"))
        out.push_back("Dead units of the hero's army come back with 1 HP after a battle.");
    if (on(r, "auto_promotion"))
        out.push_back("Units promote on their own to a random option of their upgrade tree.");
    if (on(r, "fast_ai"))
        out.push_back(
            "Armies think faster on big maps. They move a little differently from the original.");
    out.push_back("Applies to all armies; saved with this playthrough.");
    out.push_back("The potion limit resets after a battle.");
    return out;
}

RulesLayout rules_layout(const RulesScreen& s, const ExperimentalRules& rules,
                         const LineCount& lines) {
    const Sizes z = sizes_of(s);
    RulesLayout out;
    out.u0 = z.u0;
    out.u = z.u;
    out.t = z.t;
    out.portrait = s.dp > 0 && s.w < s.h;
    Measured m;
    if (out.portrait) {
        out.columns = 1;
        out.width = std::max(0.0f, s.w - s.inset_left - s.inset_right - 24.0f);
        m = measure(z, out.width, 1, rules, lines);
    } else {
        constexpr std::array<float, 3> WIDTHS = {550.0f, 1100.0f, 1500.0f};
        bool fits = false;
        // Takes the fewest columns whose content fits the screen height less 12 pixels. If even
        // three do not fit, the three-column measure stands and the content scrolls.
        for (std::size_t c = 1; c <= 3 && !fits; ++c) {
            out.columns = c;
            out.width = std::min(WIDTHS[c - 1] * z.u, s.w - 12.0f);
            m = measure(z, out.width, c, rules, lines);
            fits = m.content <= s.h - 12.0f;
        }
    }
    out.content = m.content;
    out.column = m.column;
    out.row = m.row;
    float room = s.h - 12.0f;
    // A portrait window takes at most 60% of the screen: at a height of 1600 the room is min(1588,
    // 960) = 960.
    if (out.portrait) room = std::min(room, 0.6f * s.h);
    out.height = std::min(m.content, room);
    return out;
}

RulesPlaces rules_places(const ExperimentalRules& rules) {
    const RulesScreen screen = this_screen();
    const Sizes z = sizes_of(screen);
    // Uses the same cached wrap as the drawing, so the counted lines agree with the drawn ones.
    const LineCount lines = [](std::string_view text, float width, float size) {
        return widgets::wrap_cached(text, width, size).size();
    };
    RulesPlaces p;
    p.layout = rules_layout(screen, rules, lines);
    const RulesLayout& lay = p.layout;
    const float u = lay.u;
    p.window = {std::round((screen.w - lay.width) / 2.0f),
                std::round((screen.h - lay.height) / 2.0f), lay.width, lay.height};
    const gfx::Rect& win = p.window;
    const float inner = lay.width - 40.0f * u - z.allowance;
    // The two presets share the inner width with a 10 unit gap. At u = 1, a 550 wide window
    // without allowance has 510 inside and buttons of 250, starting 20 and 280 from its left edge.
    const float half = (inner - 10.0f * u) / 2.0f;
    const float top = win.y + 12.0f * u + 54.0f * lay.u0;
    for (std::size_t i = 0; i < 2; ++i)
        p.presets[i] = {win.x + 20.0f * u + static_cast<float>(i) * (half + 10.0f * u), top, half,
                        lay.row};
    p.ok = {std::round(win.x + (win.w - z.ok_w) / 2.0f), win.y + win.h - 12.0f * u - z.ok_h, z.ok_w,
            z.ok_h};
    return p;
}

// Edits go to the local copy. Places, the marked preset and its text come from the rules as the
// frame began, while the ticks and notes further down already reflect a preset click.
void rules_window() {
    widgets::window_drawn();
    const RulesScreen screen = this_screen();
    const Sizes z = sizes_of(screen);
    ExperimentalRules rules = EXPERIMENTAL.slot();
    const RulesPlaces places = rules_places(rules);
    const RulesLayout& lay = places.layout;
    const float u = lay.u;
    const gfx::Rect win = places.window;
    const bool closed = chrome::window_styled(win, i18n::tr("Experimental scenario rules"), 0, true,
                                              std::nullopt, 1.0f)
                            .closed;

    const float left = win.x + 20.0f * u;
    const float inner = lay.width - 40.0f * u - z.allowance;
    const float view_top = win.y + 12.0f * u + 54.0f * lay.u0;
    // The content scrolls down to the OK button's top.
    const float view_bottom = places.ok.y;
    const gfx::Rect view{win.x, view_top, win.w, std::max(0.0f, view_bottom - view_top)};
    // Zero when the content fits, which hides the scrollbar and makes the clamp below reset the
    // scroll to the top.
    const float limit = std::max(0.0f, lay.content - lay.height);

    float& scroll = RULES_SCROLL.slot();
    const float wheel = widgets::wheel();
    if (wheel != 0.0f && widgets::pointer_in_rect(view)) scroll += wheel > 0 ? -30.0f : 30.0f;
    if (screen.dp > 0) {
        scroll = hub_view::drag_frame(RULES_DRAG.slot(), view, scroll, 1.0f, limit, 8.0f).value;
    }
    if (limit > 0) {
        const float bar_w = 14.0f * u;
        (void)widgets::scrollbar_px({win.x + win.w - bar_w - 4.0f * u, view.y, bar_w, view.h},
                                    scroll, limit, view.h, 40.0f * u);
    }
    // Clamped after wheel, drag and bar, so that none of them, nor a limit that shrank since the
    // last frame, can leave the scroll out of range for drawing.
    scroll = std::clamp(scroll, 0.0f, limit);

    const std::size_t preset = preset_index(rules);
    {
        // The clip lasts for this block only; OK is drawn after it and stays in place while the
        // content scrolls.
        widgets::Clip clip(view);
        float y = view_top - scroll;
        const float half = (inner - 10.0f * u) / 2.0f;
        const std::array<std::string_view, 2> preset_labels = {"Rules KA", "Morvek's rules"};
        for (std::size_t p = 0; p < 2; ++p) {
            const gfx::Rect r{left + static_cast<float>(p) * (half + 10.0f * u), y, half, lay.row};
            const bool visible = r.y + r.h > view.y && r.y < view.y + view.h;
            const widgets::ButtonFlags f = widgets::button_state(r, visible);
            const bool matching = preset == p;
            chrome::marble_frame(r, true, matching || f.down, f.hovered);
            if (matching) paint::outline(r, 2.0f * u, RULES_GOLD);
            ka_font::with_face(ka_font::Face::Body, [&] {
                chrome::button_label(r, i18n::tr(preset_labels[p]), chrome::LABEL_ENABLED);
            });
            // A row cut by the view's edge still has its full rectangle, so the pointer must also
            // be inside the view. Otherwise a click on OK could reach the row beneath it.
            if (f.clicked && widgets::pointer_in_rect(view)) {
                audio::cue(audio::Cue::Kind::ButtonDown);
                rules.set_fixes(p == 1);
            }
        }
        y += lay.row + 4.0f * u + 10.0f * u;
        for (const auto& line :
             widgets::wrap_cached(i18n::tr(preset_text(preset)), inner, z.text)) {
            widgets::text(line, left, y + z.line * 0.72f, z.text, CREAM);
            y += z.line;
        }
        for (const bool cheats : {false, true}) {
            const std::size_t n = cheats ? CHEATS : FIXES;
            const std::size_t rows = ceil_div(n, lay.columns);
            chrome::shadow_text(i18n::tr(cheats ? "Cheats" : "Fixes"), left, y + 19.0f * u,
                                18.0f * u, RULES_GOLD);
            y += 26.0f * u;
            for (std::size_t i = 0; i < n; ++i) {
                const auto& sw = section_switch(cheats, i);
                // Fills down a column first, then moves right. With 12 fixes in 3 columns there
                // are 4 rows, so i = 5 lands in column 1, row 1.
                const float x = left + static_cast<float>(i / rows) * (lay.column + 20.0f * u);
                const float ry = y + static_cast<float>(i % rows) * (lay.row + 10.0f * u);
                const gfx::Rect r{x, ry, lay.column, lay.row};
                const bool value = sw.get(rules);
                const gfx::Rect box{x, ry + (lay.row - 20.0f * u) / 2.0f, 20.0f * u, 20.0f * u};
                chrome::silver_frame(box, std::max(1.0f, u));
                if (value) {
                    paint::line(box.x + 4.0f * u, box.y + 10.0f * u, box.x + 8.0f * u,
                                box.y + 15.0f * u, 2.0f * u, RULES_GOLD);
                    paint::line(box.x + 8.0f * u, box.y + 15.0f * u, box.x + 17.0f * u,
                                box.y + 5.0f * u, 2.0f * u, RULES_GOLD);
                }
                const auto label =
                    widgets::wrap_cached(i18n::tr(sw.title), lay.column - 30.0f * u, z.label);
                const float lh = 1.2f * z.label;
                // Centres the label block in the row: with a row of 44.4 and two lines of 19.2 it
                // starts 3 pixels down.
                float ly = ry + (lay.row - lh * static_cast<float>(label.size())) / 2.0f;
                for (const auto& l : label) {
                    widgets::text(l, x + 30.0f * u, ly + z.label * 0.92f, z.label, CREAM);
                    ly += lh;
                }
                const bool visible = r.y + r.h > view.y && r.y < view.y + view.h;
                const widgets::ButtonFlags f = widgets::button_state(r, visible);
                if (f.clicked && widgets::pointer_in_rect(view)) {
                    const bool flipped = !value;
                    if (flipped != sw.get(rules)) sw.set(rules, flipped);
                    audio::cue(audio::Cue::Kind::ButtonDown);
                }
            }
            y += static_cast<float>(rows) * (lay.row + 10.0f * u);
        }
        y += 8.0f * u;
        for (const auto note : rules_notes(rules)) {
            for (const auto& line : widgets::wrap_cached(i18n::tr(note), inner, z.text)) {
                widgets::text(line, left, y + z.line * 0.72f, z.text, CREAM);
                y += z.line;
            }
        }
    }
    // Stored on each frame, before the close check, so edits take effect at once and Esc keeps
    // them just as OK does.
    EXPERIMENTAL.slot() = rules;

    const gfx::Rect ok = places.ok;
    const bool ok_clicked = widgets::button(ok.x, ok.y, ok.w, ok.h, i18n::tr("OK"), true);
    // Esc and Enter close the window only while widget input is not blocked.
    const bool free = !widgets::BLOCKED.slot();
    if (ok_clicked || closed || (free && widgets::esc_pressed()) ||
        (free && widgets::enter_pressed()))
        close(rules);
}

}  // namespace ui::new_game
