/*
 * Lays out and draws the game's bottom bar and reports what was clicked on it in the same pass.
 * Geometry comes first: the bar is sized from the bar scale and the safe area, then button groups
 * and readouts slide toward the middle until they clear the screen's insets and rounded corners.
 * Drawing follows that layout: art, lower strip with its readouts, the middle, the oval buttons,
 * and the tooltip last so it lies on top. The middle shows either the time text or three time
 * buttons, depending on the pointer. Pictures made here are kept in slots between frames, and the
 * display's window scale is changed only for a while and then restored.
 */
#include "ui/dialogs/game_bar.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gfx/window.h"
#include "rules/day/step.h"
#include "rules/economy/noon.h"
#include "rules/game/game.h"
#include "rules/world/clock.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/core/switches.h"
#include "ui/dialogs/dialog_shapes.h"
#include "ui/dialogs/event_window.h"
#include "ui/input/input.h"
#include "ui/input/keymap.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/panels.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/treat.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/text/text_probe.h"

namespace ui::game_bar {

namespace {

float rounded(float x) {
    return std::round(x);
}

// Sizes derived from the bar scale k: H is the full bar height, h the upper band with the buttons,
// and u one 64th of that band. H - h is left for the strip with the readouts.
struct Metrics {
    float k = 1;
    float H = 80;
    float h = 60;
    float u = 60.0f / 64.0f;
};

// Both heights are rounded before u is taken, so the bands meet on whole pixels and the buttons
// follow the rounded band. With k = 1.3, H is 104, h is 78 and u is 1.21875.
Metrics metrics() {
    Metrics m;
    m.k = chrome::bar_k();
    m.H = rounded(80.0f * m.k);
    m.h = rounded(60.0f * m.k);
    m.u = m.h / 64.0f;
    return m;
}

// The four slots of a group at shift s.
std::array<gfx::Rect, 4> group(bool left, const gfx::Rect& bar, const Metrics& m, float s) {
    const float u = m.u;
    // Each size is centred in the upper band on its own, so the 44-unit and 54-unit slots share
    // one midline.
    const float small_y = bar.y + (m.h - 44.0f * u) / 2.0f;
    const float large_y = bar.y + (m.h - 54.0f * u) / 2.0f;
    if (left) {
        // The left group grows rightward from an 8k margin, small slots outside and large ones
        // inside. A positive s moves it toward the middle.
        const float x = bar.x + 8.0f * m.k + s;
        return {gfx::Rect{x, small_y, 80 * u, 44 * u},
                gfx::Rect{x + 80 * u, small_y, 80 * u, 44 * u},
                gfx::Rect{x + 160 * u, large_y, 98 * u, 54 * u},
                gfx::Rect{x + 258 * u, large_y, 98 * u, 54 * u}};
    }
    // Mirror of the left group: e is the outer right edge, so here too a positive s moves the
    // slots toward the middle, and the array still runs from left to right.
    const float e = bar.x + bar.w - 8.0f * m.k - s;
    return {gfx::Rect{e - 356 * u, large_y, 98 * u, 54 * u},
            gfx::Rect{e - 258 * u, large_y, 98 * u, 54 * u},
            gfx::Rect{e - 160 * u, small_y, 80 * u, 44 * u},
            gfx::Rect{e - 80 * u, small_y, 80 * u, 44 * u}};
}

// Tells whether a whole group at shift s stays clear of the side inset and the rounded corners.
// Only the inset on the group's own outer side is tested, since the shift moves it away from that
// side.
bool group_fits(bool left, const gfx::Rect& bar, const Metrics& m, float s,
                const std::optional<SafeArea>& safe, float sw, float sh) {
    // Elements 0 and 2 of the safe area are the left and right insets; without a safe area both
    // count as zero.
    const float li = safe ? (*safe)[0] : 0.0f;
    const float ri = safe ? (*safe)[2] : 0.0f;
    for (const gfx::Rect& r : group(left, bar, m, s)) {
        if (left && r.x < li) return false;
        if (!left && r.x + r.w > sw - ri) return false;
        const float cx = r.x + r.w / 2.0f;
        const float cy = r.y + r.h / 2.0f;
        if (!corner_ok(cx, cy, safe, sw, sh)) return false;
        // A slot is tested by its centre and 64 points on a circle of 0.35 times its shorter side,
        // not by its rectangle. The empty corners around an oval may therefore lie in the screen's
        // rounding without forcing a shift.
        const float radius = 0.35f * std::min(r.w, r.h);
        for (int j = 0; j < 64; ++j) {
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / 64.0f;
            if (!corner_ok(cx + radius * std::cos(a), cy + radius * std::sin(a), safe, sw, sh))
                return false;
        }
    }
    return true;
}

// Centres the bar between the side insets at the bottom of the screen, at most 960k wide. With sw
// = 1200, a left inset of 50, none on the right and k = 1, 1150 is available, the width is 960 and
// x is 95 + 50 = 145.
gfx::Rect bar_of(const Metrics& m, const std::optional<SafeArea>& safe, float sw, float sh) {
    const float li = safe ? (*safe)[0] : 0.0f;
    const float ri = safe ? (*safe)[2] : 0.0f;
    const float avail = sw - li - ri;
    const float full = rounded(960.0f * m.k);
    // std::min would hand back a NaN first argument, so that case is caught first and takes the
    // available width.
    const float w = std::isnan(full) ? avail : std::min(full, avail);
    return {rounded((avail - w) / 2.0f + li), sh - m.H, w, m.H};
}

}  // namespace

// A value set in the slot takes precedence over the one from the environment; an empty result
// means that no insets or corner radii apply.
std::optional<SafeArea> safe_area() {
    if (const auto& set = SAFE_AREA.slot()) return *set;
    return display::env_safe_area::ENV.get();
}

// Tells whether a point is on the screen and not cut off by a rounded corner. Points exactly on
// the screen edge or on the arc count as inside.
bool corner_ok(float px, float py, const std::optional<SafeArea>& safe, float sw, float sh) {
    // Written as a negated range test so that a NaN coordinate is refused too.
    if (!(px >= 0 && px <= sw && py >= 0 && py <= sh)) return false;
    if (!safe) return true;
    const SafeArea& a = *safe;
    // Radii stored bottom-left, bottom-right, top-left, top-right; walked
    // top-left, top-right, bottom-right, bottom-left.
    struct Corner {
        float r;
        bool right;
        bool bottom;
    };
    const Corner corners[] = {
        {a[6], false, false}, {a[7], true, false}, {a[5], true, true}, {a[4], false, true}};
    for (const Corner& c : corners) {
        if (c.r <= 0) continue;
        const float dx = c.right ? sw - px : px;
        const float dy = c.bottom ? sh - py : py;
        // Outside this corner's r by r square the arc cannot cut the point, so the next corner is
        // tried. The first square that holds the point decides alone.
        if (dx > c.r || dy > c.r) continue;
        const float ox = c.r - dx;
        const float oy = c.r - dy;
        // Distance is measured from the arc's centre, which lies r inward from both edges. With r
        // = 40, the point (10, 10) gives 900 + 900 = 1800 > 1600 and is cut off, while (12, 12)
        // gives 1568 and is kept.
        return ox * ox + oy * oy <= c.r * c.r;
    }
    return true;
}

// Finds by halving the smallest shift in 0 to m that fits, to within half a pixel. It relies on
// fits staying true once it has become true as the shift grows; otherwise the result fits but need
// not be the smallest.
float corner_search(const std::function<bool(float)>& fits, float m) {
    if (fits(0.0f)) return 0.0f;
    // If even the largest shift fails there is nothing to search for, and the element stays at its
    // unshifted place.
    if (!fits(m)) return 0.0f;
    if (m <= 0.5f) return m;
    float lo = 0.0f;
    float hi = m;
    // hi is known to fit and lo known not to, and each step keeps it so; hence hi is returned.
    // With m = 8 and shifts from 3 on fitting, hi goes 8, 4, 3 and lo goes 0, 2, 2.5, giving 3.
    while (hi - lo > 0.5f) {
        const float mid = (lo + hi) / 2.0f;
        if (fits(mid)) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return hi;
}

// Goes through the same helper as current_layout, so both give the same rectangle for the same
// screen and scale.
gfx::Rect bar_rect() {
    return bar_of(metrics(), safe_area(), frame_state::screen_w(), frame_state::screen_h());
}

// Works out the bar, its eight slots and the free middle for the current screen. The two groups
// are shifted independently, so a corner that affects one side leaves the other in place.
BarLayout current_layout() {
    const Metrics m = metrics();
    const std::optional<SafeArea> safe = safe_area();
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    BarLayout out;
    out.bar = bar_of(m, safe, sw, sh);
    // Half the bar is the largest shift tried for either group.
    const float half = out.bar.w / 2.0f;
    const float ls =
        corner_search([&](float s) { return group_fits(true, out.bar, m, s, safe, sw, sh); }, half);
    const float rs = corner_search(
        [&](float s) { return group_fits(false, out.bar, m, s, safe, sw, sh); }, half);
    const auto left = group(true, out.bar, m, ls);
    const auto right = group(false, out.bar, m, rs);
    // Slots 0 to 3 are the left group and 4 to 7 the right one, each in screen order. This is not
    // the order of the button numbers; draw_bar maps one to the other.
    std::copy(left.begin(), left.end(), out.slots.begin());
    std::copy(right.begin(), right.end(), out.slots.begin() + 4);
    // The middle starts past both the last left slot and the 370-unit end piece of the bar art.
    // For a 960 wide bar at x = 0 with k = 1 and no shift, the slots end at 341.75 and the art at
    // 346.875, so the middle runs from 346.875 to 613.125.
    const float l = std::max(left[3].x + left[3].w, out.bar.x + 370.0f * m.u);
    const float r = std::min(right[0].x, out.bar.x + out.bar.w - 370.0f * m.u);
    // When shifted groups come close enough to meet, the width is held at zero instead of going
    // negative.
    out.middle = {l, out.bar.y, std::max(0.0f, r - l), m.h};
    return out;
}

// Finds the x of each readout's icon, around which label and value are placed. The widths and
// sizes must already be filled in, in the faces used for drawing, or the ends tested here will not
// be those drawn.
std::array<float, 4> stat_centres(const std::array<Readout, 4>& readouts, float strip_top,
                                  float strip_h, float bar_x, float bar_w,
                                  const std::optional<SafeArea>& safe, float sw, float sh) {
    const float k = chrome::bar_k();
    std::array<float, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) {
        const Readout& r = readouts[i];
        // Centres start at the eighths of the bar: 120, 360, 600 and 840 for a width of 960. The
        // first two may move right and the last two left, each on its own.
        const float cx = bar_x + (0.125f + 0.25f * static_cast<float>(i)) * bar_w;
        const float dir = i < 2 ? 1.0f : -1.0f;
        // Estimates the lowest point of the text: the baseline plus a quarter of the larger size.
        // It is capped at the screen's bottom, because corner_ok would refuse a point below it at
        // every shift. With a strip 20 high at the bottom and sizes of 19, the sum is sh + 1.59
        // and becomes sh.
        const float yt = std::min(sh, strip_top + strip_h / 2.0f + 0.36f * r.value_size +
                                          0.25f * std::max(r.label_size, r.value_size));
        const auto fits = [&](float s) {
            if (yt < 0 || yt > sh) return false;
            const float c = cx + dir * s;
            // a is the label's left end and b the value's right end, with the same 16k gaps around
            // the icon that resources uses when drawing. The two must change together.
            const float a = c - r.label_w - 16.0f * k;
            const float b = c + 16.0f * k + r.value_w;
            return a >= 0 && a <= sw && b >= 0 && b <= sw && corner_ok(a, yt, safe, sw, sh) &&
                   corner_ok(b, yt, safe, sw, sh);
        };
        out[i] = cx + dir * corner_search(fits, bar_w / 2.0f);
    }
    return out;
}

// Texts in the order mana, gold, income, wages, which resources relies on. Mana wages are added
// only when positive: 12 and 3 give "- 12 / 3", while 12 and 0 give "- 12".
std::array<std::string, 4> readout_values(std::int32_t mana, std::int32_t gold, std::int32_t income,
                                          std::int32_t wages, std::int32_t mana_wages) {
    std::string w = "- " + std::to_string(wages);
    if (mana_wages > 0) w += " / " + std::to_string(mana_wages);
    return {std::to_string(mana), std::to_string(gold), "+ " + std::to_string(income), w};
}

// Gives the title, the clock and at most one status line. A path under way outranks reading, and
// reading outranks plain waiting, so wait_ticks appears as a duration only for reading.
std::vector<TimeLine> time_lines(const rules::game::Game& game) {
    std::vector<TimeLine> out;
    out.emplace_back(std::string(i18n::tr("Time:")), gfx::Color{1.0f, 0.93f, 0.55f, 1.0f});
    out.emplace_back(game.clock.label(), gfx::Color{1, 1, 1, 1});
    const gfx::Color third{1.0f, 0.82f, 0.42f, 1.0f};
    if (!game.path.empty()) {
        out.emplace_back(
            i18n::fill(i18n::tr("Path left: {left}"),
                       {{"left", rules::clock::duration_label(rules::game::minutes_left(game))}}),
            third);
    } else if (game.reading) {
        out.emplace_back(
            i18n::fill(i18n::tr("Reading: {left}"),
                       {{"left", rules::clock::duration_label(game.wait_ticks * 30.0)}}),
            third);
    } else if (game.wait_ticks > 0 || game.endless_wait) {
        out.emplace_back(std::string(i18n::tr("waiting…")), third);
    }
    return out;
}

// Fits the time lines into the middle in one of two ways: wrapped and scaled down together, or
// left unwrapped at a common size and marked for shortening. Sizes are measured in SansBold, so
// the caller must draw with that face.
StackedTime stack_time(const std::vector<TimeLine>& lines, float middle_w, float h, float k) {
    return ka_font::with_face(ka_font::Face::SansBold, [&] {
        StackedTime out;
        // The least width of 60k keeps wrapping and fitting workable when the middle has shrunk to
        // nothing. draw_bar repeats this formula and has to stay in step with it.
        const float wt = std::max(middle_w - 16.0f * k, 60.0f * k);
        const float dp = display::DP.load();
        // Wrapping is used only when DP is positive and the screen is at least as wide as it is
        // high.
        if (dp > 0 && frame_state::screen_h() <= frame_state::screen_w()) {
            float s = k;
            const float avail = h - 8.0f * k;
            const float saved = display::WINDOW_K.load();
            // Tries smaller scales until the lines fit the height. At k = 1 the room is 52: if the
            // font calls leave the sizes as they are, three lines of 16.25 take 48.75 and fit, but
            // four take 65 and do not.
            for (;;) {
                // The trial scale is stored before measuring so that the font calls run under it.
                // It is also returned with the result, and draw_bar stores it again so that
                // drawing matches measuring.
                display::WINDOW_K.store(s);
                const float size =
                    ka_font::native_size(ka_font::Face::SansBold, rounded(13.0f * s));
                std::vector<TimeLine> wrapped;
                for (const TimeLine& line : lines) {
                    for (std::string& piece : widgets::wrap(line.first, wt, size))
                        wrapped.emplace_back(std::move(piece), line.second);
                }
                const float lh = ka_font::native_line_height(ka_font::Face::SansBold, 1.25f * size);
                out = {std::move(wrapped), size, lh, s, false};
                // The scale stops at about half of k, after 23 reductions at most; the last
                // attempt is then used even if it is still too tall. Wrapping is redone on every
                // pass because the size changes where lines break.
                if (static_cast<float>(out.lines.size()) * lh <= avail || s <= 0.5f * k) break;
                s *= 0.97f;
            }
            display::WINDOW_K.store(saved);
            return out;
        }
        const float start = ka_font::native_size(ka_font::Face::SansBold, rounded(13.0f * k));
        float size = start;
        // All lines take the size of the one that had to shrink most, so the block looks uniform.
        for (const TimeLine& line : lines)
            size = std::min(size, widgets::fit_size(line.first, wt, start));
        out.lines = lines;
        out.size = size;
        out.line_height = ka_font::native_line_height(ka_font::Face::SansBold, 1.25f * size);
        out.shorten = true;
        return out;
    });
}

// Chooses a button's look from where the bar is drawn and the state there. The order of the tests
// matters, since the first that matches wins.
ButtonLook caller_look(Caller caller, const CallerState& st, std::uint8_t index) {
    // Buttons 2 (save) and 6 (spell book) need an idle state on the map and behind windows; the
    // others do not look at it.
    const bool save_or_magic = index == 2 || index == 6;
    switch (caller) {
        case Caller::WorldMap:
            if (st.blocked) return ButtonLook::Disabled;
            if (save_or_magic) return st.idle ? ButtonLook::Normal : ButtonLook::Disabled;
            if (index == 7 && st.minimap_open) return ButtonLook::Attention;
            return ButtonLook::Normal;
        case Caller::SettingsBackdrop:
            return index == 1 ? ButtonLook::Active : ButtonLook::Disabled;
        case Caller::LitBackdrop:
            return st.open_window == index ? ButtonLook::Active : ButtonLook::Disabled;
        case Caller::WindowBackdrop:
            if (st.blocked) return ButtonLook::Disabled;
            // Tested before the idle rule, so the button of the window that is open stays lit even
            // when it is save or the spell book and the state is not idle.
            if (st.open_window == index) return ButtonLook::Active;
            if (save_or_magic) return st.idle ? ButtonLook::Normal : ButtonLook::Disabled;
            return ButtonLook::Normal;
        case Caller::Battle:
            break;
    }
    return ButtonLook::Disabled;
}

namespace lower_strip_gradient {
// Builds a column of 128 opaque grey RGBA pixels rising from black to the given brightness. With
// 99, row 64 gives 64 / 127 * 99 = 49.9, stored as 50, and the last row gives 99. The clamp keeps
// the value in byte range before the cast.
std::vector<std::uint8_t> bytes(float brightness) {
    std::vector<std::uint8_t> out;
    out.reserve(128 * 4);
    for (int i = 0; i < 128; ++i) {
        const float v =
            std::clamp(std::round(static_cast<float>(i) / 127.0f * brightness), 0.0f, 255.0f);
        const auto b = static_cast<std::uint8_t>(v);
        out.insert(out.end(), {b, b, b, 255});
    }
    return out;
}
}  // namespace lower_strip_gradient

namespace {

// What one oval button needs: parts of its art name, its fallback label, the key of its older text
// and its tip. A tip with a {key} placeholder needs an action, since only then is the placeholder
// filled.
struct ButtonRow {
    const char* prefix;
    int number;
    std::string_view label;
    std::string_view key;
    std::string_view tip;
    std::optional<keymap::Action> action;
    float icon_scale;
};
// Indexed by button number, which is also the BarButton value that draw_bar returns and, plus one,
// the number in the icon's name. Reordering rows changes all of these.
const ButtonRow BUTTONS[8] = {
    {"ML", 2, "X", "cExit", "Main menu (Esc)", std::nullopt, 1.25f},
    {"ML", 2, "Opt", "cOptions", "Options", std::nullopt, 1.25f},
    {"ML", 1, "Save", "cSave", "Save the game ({key}: quick save)", keymap::Action::QuickSave,
     1.2f},
    {"ML", 1, "Load", "cLoad", "Load a saved game ({key}: quick load)", keymap::Action::QuickLoad,
     1.2f},
    {"MR", 1, "Hero", "cHero", "The hero's characteristics and inventory", std::nullopt, 1.2f},
    {"MR", 1, "Army", "cArmy", "The hero and his army ({key})", keymap::Action::HeroArmy, 1.2f},
    {"MR", 2, "Book", "cMagic", "The spell book ({key})", keymap::Action::SpellBook, 1.25f},
    {"MR", 2, "Map", "cMap", "Map of the scenario ({key})", keymap::Action::Minimap, 1.25f},
};

// Colours for one look. The tints apply to window art, fallback is the ellipse drawn when that art
// is absent, and icon colours both the icon and its replacement label.
struct LookRow {
    std::uint8_t effect;  // 0 none, else grey
    gfx::Color tint;
    gfx::Color tint_hover;
    gfx::Color icon;
    gfx::Color fallback;
};
// The window-art treatments.
constexpr auto GREY = static_cast<std::uint8_t>(chrome::Effect::Grey);
constexpr auto ALPHA_FROM_BRIGHTNESS =
    static_cast<std::uint8_t>(chrome::Effect::AlphaFromBrightness);
// Indexed by the numeric value of ButtonLook, so rows must keep the order of that enum.
const LookRow LOOKS[4] = {
    {0,
     {0.6f, 0.82f, 0.86f, 1},
     {0.8f, 0.98f, 1.0f, 1},
     {0.36f, 0.85f, 0.81f, 1},
     {0.16f, 0.3f, 0.62f, 1}},
    {GREY, {1, 1, 1, 1}, {1, 1, 1, 1}, {0.85f, 0.85f, 0.85f, 0.9f}, {0.33f, 0.33f, 0.35f, 1}},
    {GREY,
     {0.45f, 1, 0.45f, 1},
     {0.45f, 1, 0.45f, 1},
     {0.75f, 1, 0.75f, 1},
     {0.2f, 0.55f, 0.22f, 1}},
    {GREY, {1, 0.55f, 0.2f, 1}, {1, 0.55f, 0.2f, 1}, {1, 0.85f, 0.5f, 1}, {0.75f, 0.38f, 0.1f, 1}},
};
constexpr gfx::Color OUTLINE{0.8f, 0.8f, 0.84f, 1};

struct TimeRow {
    std::string_view normal;
    std::string_view held;
    std::string_view alpha;
    std::string_view label;
    std::string_view key;
    std::string_view tip;
    keymap::Action action;
};
// Rows run from left to right and match the TimeButton values. The outer two share one alpha
// picture, while the wider centre button has its own.
const TimeRow TIMES[3] = {
    {"GP-ButtonLeft", "GP-ButtonLeftDown", "GP-Button-Alpha", "1 h", "cp_Wait1Hour",
     "Wait 1 hour, the hero stays where he is ({key})", keymap::Action::Wait1},
    {"GP-ButtonCenter", "GP-ButtonCenterDown", "GP-ButtonCenter-Alpha", "Hero", "cp_ShowHero",
     "Move the view to the hero ({key})", keymap::Action::CentreHero},
    {"GP-ButtonRight", "GP-ButtonRightDown", "GP-Button-Alpha", "4 h", "cp_Wait4Hour",
     "Wait 4 hours, the hero stays where he is ({key})", keymap::Action::Wait4},
};

// The older texts are used in Russian only; in other languages the empty result sends the caller
// to the translated tip.
std::optional<std::string> game_menu_text(std::string_view key) {
    if (i18n::lang() != i18n::Lang::Ru) return std::nullopt;
    return chrome::window_text("GameMenu", key);
}

// A pointer set in the widgets slot replaces the mouse position.
gfx::Vec2 pointer() {
    if (const auto& p = widgets::POINTER.slot()) return *p;
    return input::mouse_position();
}

// The pixels of the colour picture with alpha from the alpha picture's
// brightest channel; none when either is missing or they differ in size.
std::optional<gfx::Texture> make_time_art(std::string_view colour, std::string_view alpha) {
    const std::optional<gfx::Texture> c = chrome::win(colour);
    const std::optional<gfx::Texture> a = chrome::win(alpha);
    if (!c || !a || c->width() != a->width() || c->height() != a->height()) return std::nullopt;
    gfx::Image ci = c->read();
    const gfx::Image ai = a->read();
    // Equal byte counts keep the shared index below within both images, and an empty read yields
    // no art.
    if (ci.bytes.size() != ai.bytes.size() || ci.bytes.empty()) return std::nullopt;
    for (std::size_t i = 0; i + 3 < ci.bytes.size(); i += 4)
        ci.bytes[i + 3] = std::max({ai.bytes[i], ai.bytes[i + 1], ai.bytes[i + 2]});
    gfx::Texture t = gfx::Texture::make(ci.width, ci.height, ci.bytes, gfx::Filter::Linear);
    if (!t) return std::nullopt;
    return t;
}

// Returns the art from a small cache keyed by the colour name alone, so a colour picture must be
// paired with one alpha picture, as it is in TIMES.
std::optional<gfx::Texture> time_art(std::string_view colour, std::string_view alpha) {
    // Art made for a window closed since is made again for this one.
    gfx::empty_on_window_close<TIME_ART>();
    auto& cache = TIME_ART.slot();
    for (const auto& [name, tex] : cache) {
        if (name == colour) return tex;
    }
    std::optional<gfx::Texture> made = make_time_art(colour, alpha);
    // A failed attempt is stored as well, so absent art is not looked up and read again on every
    // frame.
    cache.emplace_back(std::string(colour), made);
    return made;
}

// Draws a label centred in r, shrunk from the starting size when it is wider than allowed. The
// baseline lies 0.36 of the size below the midline, which puts the letters about the middle.
void label_in(std::string_view label, const gfx::Rect& r, float width, float start,
              gfx::Color colour) {
    const float size = widgets::fit_size(label, width, rounded(start));
    const float w = widgets::measure(label, size).width;
    chrome::shadow_text(label, r.x + (r.w - w) / 2.0f, r.y + r.h / 2.0f + 0.36f * size, size,
                        colour);
}

}  // namespace

// Draws one oval button and returns whether it was clicked, with its tip while hovered. A disabled
// button gives neither.
std::pair<bool, std::optional<std::string>> oval(std::uint8_t index, gfx::Rect slot,
                                                 ButtonLook look) {
    const ButtonRow& row = BUTTONS[index];
    const LookRow& lk = LOOKS[static_cast<std::uint8_t>(look)];
    const bool enabled = look != ButtonLook::Disabled;
    const widgets::ButtonFlags f = widgets::button_state(slot, enabled);
    const float k = chrome::bar_k();
    const std::string art =
        std::string(row.prefix) + "Btn" + std::to_string(row.number) + (f.down ? "Down" : "Up");
    if (std::optional<gfx::Texture> bg = chrome::win_fx(art, lk.effect)) {
        // The hover tint is used for the normal look only; the other looks keep their colour under
        // the pointer.
        paint::image(*bg, slot, f.hovered && look == ButtonLook::Normal ? lk.tint_hover : lk.tint);
    } else {
        gfx::Color c = lk.fallback;
        // Hovering brightens the plain ellipse by 1.3. The highest fallback channel in LOOKS,
        // 0.75, becomes 0.975, so no clamping is needed with the present table.
        if (f.hovered) c = {c.r * 1.3f, c.g * 1.3f, c.b * 1.3f, 1.0f};
        dialog::shapes::ellipse(slot, c);
        dialog::shapes::ellipse_outline(slot, 2.0f * k, OUTLINE);
    }
    const std::string icon_name = "button-icon-" + std::to_string(index + 1);
    if (std::optional<gfx::Texture> icon = chrome::win_fx(icon_name, ALPHA_FROM_BRIGHTNESS)) {
        // Icons scale with the slot's height relative to 54, then by the row's own factor. At u =
        // 0.9375 and a factor of 1.25, a large slot gives about 1.17 and a small one about 0.95.
        const float f_scale = slot.h / 54.0f * row.icon_scale;
        const float w = static_cast<float>(icon->width()) * f_scale;
        const float h = static_cast<float>(icon->height()) * f_scale;
        paint::image(*icon, {slot.x + (slot.w - w) / 2.0f, slot.y + (slot.h - h) / 2.0f, w, h},
                     lk.icon);
    } else {
        // The "X" is a symbol and bypasses translation.
        const std::string label =
            row.label == "X" ? std::string("X") : std::string(i18n::tr(row.label));
        label_in(label, slot, slot.w - 8.0f, 0.34f * slot.h, lk.icon);
    }
    if (f.clicked) audio::cue(audio::Cue::Kind::PanelDown);
    std::optional<std::string> tip;
    if (f.hovered && enabled) {
        if (std::optional<std::string> older = game_menu_text(row.key)) {
            tip = std::move(older);
        } else if (row.action) {
            tip =
                i18n::fill(i18n::tr(row.tip), {{"key", keymap::display(keymap::key(*row.action))}});
        } else {
            tip = std::string(i18n::tr(row.tip));
        }
    }
    return {f.clicked && enabled, std::move(tip)};
}

// Like oval, but for the buttons over the middle, which have no disabled state: the caller draws
// them only when they may be used.
std::pair<bool, std::optional<std::string>> time_button(std::uint8_t index, gfx::Rect rect) {
    const TimeRow& row = TIMES[index];
    const widgets::ButtonFlags f = widgets::button_state(rect, true);
    if (std::optional<gfx::Texture> t = time_art(f.down ? row.held : row.normal, row.alpha)) {
        paint::image(*t, rect, {1, 1, 1, 1});
    } else {
        // Without art the held state is shown by darkening the ellipse to 0.7 of its colour.
        const float m = f.down ? 0.7f : 1.0f;
        const gfx::Color base =
            index == 1 ? gfx::Color{0.12f, 0.5f, 0.2f, 1} : gfx::Color{0.62f, 0.12f, 0.08f, 1};
        dialog::shapes::ellipse(rect, {base.r * m, base.g * m, base.b * m, 1.0f});
        dialog::shapes::ellipse_outline(rect, 3.0f * chrome::bar_k(), OUTLINE);
        label_in(i18n::tr(row.label), rect, rect.w - 10.0f, 0.4f * rect.h, {1, 1, 1, 1});
    }
    if (f.clicked) audio::cue(audio::Cue::Kind::ButtonDown);
    std::optional<std::string> tip;
    if (f.hovered) {
        if (std::optional<std::string> older = game_menu_text(row.key)) {
            tip = std::move(older);
        } else {
            tip =
                i18n::fill(i18n::tr(row.tip), {{"key", keymap::display(keymap::key(row.action))}});
        }
    }
    return {f.clicked, std::move(tip)};
}

// Draws the four readouts in the lower strip, each as label, icon and value around one centre. All
// texts are measured before anything is drawn, because the centres depend on their widths.
void resources(const rules::game::Game& game, float strip_top, float strip_h, float bar_x,
               float bar_w, const std::optional<SafeArea>& safe, float sw, float sh) {
    const float k = chrome::bar_k();
    const float value_size = ka_font::native_size(ka_font::Face::Body, rounded(19.0f * k));
    const float label_size = ka_font::native_size(ka_font::Face::Sans, rounded(19.0f * k));
    const std::array<std::string, 4> values =
        readout_values(game.mana, game.gold, rules::economy::daily_income(game),
                       rules::economy::daily_wages(game), rules::economy::daily_mana_wages(game));
    struct Row {
        std::string_view label;
        std::string value;
        std::string_view picture;
        gfx::Color colour;
        dialog::Resource resource;
    };
    const Row rows[4] = {
        {"mana", values[0], "Res-Magic", {0.45f, 0.85f, 1.0f, 1}, dialog::Resource::Mana},
        {"gold", values[1], "Res-Money", {1.0f, 0.82f, 0.42f, 1}, dialog::Resource::Gold},
        {"income", values[2], "Res-Income", {1.0f, 0.82f, 0.42f, 1}, dialog::Resource::Income},
        {"wages", values[3], "Res-Payment", {1.0f, 0.62f, 0.25f, 1}, dialog::Resource::Wages},
    };
    std::array<Readout, 4> readouts{};
    std::array<std::string, 4> labels;
    for (std::size_t i = 0; i < 4; ++i) {
        labels[i] = std::string(i18n::tr(rows[i].label));
        // Labels are measured in Sans and values in Body, the faces they are drawn with below; a
        // mismatch would spoil both the gaps and the corner test.
        readouts[i].label_w = ka_font::with_face(
            ka_font::Face::Sans, [&] { return widgets::measure(labels[i], label_size).width; });
        readouts[i].value_w = ka_font::with_face(
            ka_font::Face::Body, [&] { return widgets::measure(rows[i].value, value_size).width; });
        readouts[i].label_size = label_size;
        readouts[i].value_size = value_size;
    }
    const std::array<float, 4> centres =
        stat_centres(readouts, strip_top, strip_h, bar_x, bar_w, safe, sw, sh);
    const float mid_y = strip_top + strip_h / 2.0f;
    // Label and value share this baseline, taken from the value's size.
    const float base = mid_y + 0.36f * value_size;
    for (std::size_t i = 0; i < 4; ++i) {
        const float cx = centres[i];
        // The height test guards the division that keeps the picture's proportions; a picture of
        // zero height falls back to the drawn icon.
        if (std::optional<gfx::Texture> pic = chrome::win(rows[i].picture); pic && pic->height()) {
            const float h = 24.0f * k;
            const float w =
                h * static_cast<float>(pic->width()) / static_cast<float>(pic->height());
            paint::image(*pic, {cx - w / 2.0f, mid_y - h / 2.0f, w, h}, {1, 1, 1, 1});
        } else {
            dialog::resource_icon(rows[i].resource, cx, mid_y, 24.0f * k);
        }
        ka_font::with_face(ka_font::Face::Sans, [&] {
            chrome::shadow_text(labels[i], cx - 16.0f * k - readouts[i].label_w, base, label_size,
                                rows[i].colour);
        });
        ka_font::with_face(ka_font::Face::Body, [&] {
            chrome::shadow_text(rows[i].value, cx + 16.0f * k, base, value_size, rows[i].colour);
        });
    }
}

namespace {

// Draws the upper band as three pieces: 370-pixel ends scaled in proportion and a middle stretched
// to fill the rest. Without the picture, marble with a brown panel keeps the same division.
void bar_art(const gfx::Rect& band, float u) {
    if (std::optional<gfx::Texture> art = chrome::win("Win2a"); art && art->height() > 0) {
        const float pw = static_cast<float>(art->width());
        const float ph = static_cast<float>(art->height());
        // For a picture 64 high and a band of 60 this is 346.875, the same as 370u, where
        // current_layout lets the middle begin.
        const float e = 370.0f * band.h / ph;
        const gfx::Color white{1, 1, 1, 1};
        paint::image(*art, {0, 0, 370, ph}, {band.x, band.y, e, band.h}, white);
        paint::image(*art, {pw - 370, 0, 370, ph}, {band.x + band.w - e, band.y, e, band.h}, white);
        paint::image(*art, {370, 0, std::max(0.0f, pw - 740), ph},
                     {band.x + e, band.y, band.w - 2 * e, band.h}, white);
        return;
    }
    const float k = chrome::bar_k();
    chrome::surface_alpha(band, chrome::SurfaceKind::Marble, 1.0f);
    const gfx::Rect panel{band.x + 370 * u, band.y + 3, band.w - 740 * u, band.h - 6};
    paint::fill(panel, {0.42f, 0.22f, 0.1f, 1});
    paint::outline(panel, 2 * k, OUTLINE);
    paint::outline(band, 2 * k, OUTLINE);
}

void lower_strip(const gfx::Rect& strip) {
    constexpr float BRIGHTNESS = 99.0f;
    gfx::empty_on_window_close<lower_strip_gradient::TEXTURE>();
    auto& made = lower_strip_gradient::TEXTURE.slot();
    // The gradient is rebuilt only when the slot is empty or holds another brightness, not on
    // every frame.
    if (!made || made->brightness != BRIGHTNESS) {
        const std::vector<std::uint8_t> px = lower_strip_gradient::bytes(BRIGHTNESS);
        made = lower_strip_gradient::Made{gfx::Texture::make(1, 128, px, gfx::Filter::Linear),
                                          BRIGHTNESS};
    }
    paint::image_plain(made->texture, {0, 0, 1, 128}, strip, {1, 1, 1, 1});
}

}  // namespace

// Draws the whole bar and returns at most one bar button and one time button. The look of each
// button is asked of look_of by button number, so the caller decides which are enabled.
std::pair<BarButton, TimeButton> draw_bar(const rules::game::Game& game, const LookOf& look_of,
                                          bool show_time_buttons) {
    const Metrics m = metrics();
    const BarLayout layout = current_layout();
    const gfx::Rect& bar = layout.bar;
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    text_probe::widget(bar.x, bar.y, bar.w, m.H, text_probe::Kind::Window);
    bar_art({bar.x, bar.y, bar.w, m.h}, m.u);
    // The line keeps a thickness of at least 1 when the bar is scaled down.
    chrome::silver_line(bar.x, bar.y, bar.x + bar.w, bar.y, std::max(m.k, 1.0f));
    const gfx::Rect strip{bar.x, bar.y + m.h, bar.w, m.H - m.h};
    lower_strip(strip);
    if (std::optional<gfx::Texture> orn = chrome::bottom_bar_ornament(); orn && orn->height()) {
        const float oh = strip.h;
        const float ow = oh * static_cast<float>(orn->width()) / static_cast<float>(orn->height());
        // Ornaments are centred on the quarters of the bar, between the readouts, whose unshifted
        // centres lie at the eighths.
        for (float x = bar.x + bar.w / 4.0f - ow / 2.0f; x < bar.x + bar.w; x += bar.w / 4.0f)
            paint::image(*orn, {x, strip.y, ow, oh}, {1, 1, 1, 1});
    }
    resources(game, strip.y, strip.h, bar.x, bar.w, safe_area(), sw, sh);

    std::vector<std::optional<std::string>> tips;
    std::array<bool, 3> time_clicked{};
    const float cx = bar.x + bar.w / 2.0f;
    const gfx::Vec2 p = pointer();
    // The pointer area is 280 by 60 units around the bar's centre, slightly larger than the three
    // buttons together, so the 3-unit gaps between them do not bring the text back.
    const bool over_middle = p.x >= cx - 140 * m.u && p.x <= cx + 140 * m.u &&
                             p.y >= bar.y + 2 * m.u && p.y <= bar.y + 62 * m.u;
    if (show_time_buttons && !widgets::BLOCKED.slot() && over_middle) {
        // The rectangles are centred 32 units down, the midline of the 64-unit band, although the
        // middle button is taller.
        const gfx::Rect rects[3] = {{cx - 134 * m.u, bar.y + 11 * m.u, 80 * m.u, 42 * m.u},
                                    {cx - 51 * m.u, bar.y + 5 * m.u, 102 * m.u, 54 * m.u},
                                    {cx + 54 * m.u, bar.y + 11 * m.u, 80 * m.u, 42 * m.u}};
        for (std::uint8_t i = 0; i < 3; ++i) {
            auto [clicked, tip] = time_button(i, rects[i]);
            time_clicked[i] = clicked;
            tips.push_back(std::move(tip));
        }
    } else {
        const std::vector<TimeLine> lines = time_lines(game);
        const StackedTime st = stack_time(lines, layout.middle.w, m.h, m.k);
        const float wt = std::max(layout.middle.w - 16.0f * m.k, 60.0f * m.k);
        const auto draw_lines = [&] {
            const float n = static_cast<float>(st.lines.size());
            // Baseline of the first line, chosen so that the block is centred in the band. With
            // three lines of height 16, size 13 and h = 60, it lies 30 - 16 + 4.68 = 18.68 below
            // the bar's top.
            float y = bar.y + m.h / 2.0f - (n - 1) * st.line_height / 2.0f + 0.36f * st.size;
            for (const TimeLine& line : st.lines) {
                const std::string shown =
                    st.shorten ? widgets::ellipsize(line.first, wt, st.size) : line.first;
                const float w = widgets::measure(shown, st.size).width;
                chrome::shadow_text(shown, layout.middle.x + (layout.middle.w - w) / 2.0f, y,
                                    st.size, line.second);
                y += st.line_height;
            }
        };
        ka_font::with_face(ka_font::Face::SansBold, [&] {
            // A positive window_k means the lines were measured under that scale, so it is set
            // again for drawing and the former value put back afterwards.
            if (st.window_k > 0) {
                const float saved = display::WINDOW_K.load();
                display::WINDOW_K.store(st.window_k);
                draw_lines();
                display::WINDOW_K.store(saved);
            } else {
                draw_lines();
            }
        });
    }
    // Slots in screen order hold the buttons 0, 1, 3, 2 | 4, 5, 6, 7; drawn
    // left group first, then the right group from its outer end.
    constexpr std::uint8_t ORDER[8][2] = {{0, 0}, {1, 1}, {3, 2}, {2, 3},
                                          {7, 7}, {6, 6}, {5, 5}, {4, 4}};
    // Indexed by button number, not by slot.
    std::array<bool, 8> clicked{};
    for (const auto& [index, slot] : ORDER) {
        auto [hit, tip] = oval(index, layout.slots[slot], look_of(index));
        clicked[index] = hit;
        tips.push_back(std::move(tip));
    }
    std::optional<std::string> tip;
    // The last tip present wins, so an oval's tip replaces one from a time button.
    for (auto& t : tips) {
        if (t) tip = std::move(t);
    }
    if (tip && input::hint_hover()) {
        const widgets::TipLines lines{{*tip, {0.96f, 0.91f, 0.76f, 1}}};
        ka_font::with_face(ka_font::Face::Sans, [&] {
            widgets::tooltip_content(lines, widgets::hint_fade(lines, 1.0f));
        });
    }
    BarButton button = BarButton::None;
    // If several buttons report a click in one frame, the first in this order is returned: the
    // right group, then 2, 3, 1 and 0.
    for (std::uint8_t i : {4, 5, 6, 7, 2, 3, 1, 0}) {
        if (clicked[i]) {
            button = static_cast<BarButton>(i);
            break;
        }
    }
    TimeButton time = TimeButton::None;
    // The same rule for the time buttons, with the rightmost taking precedence.
    for (std::uint8_t i : {2, 1, 0}) {
        if (time_clicked[i]) {
            time = static_cast<TimeButton>(i);
            break;
        }
    }
    return {button, time};
}

}  // namespace ui::game_bar
