/*
 * Lays out and draws the main menu each frame and returns the code of what the player chose.
 * Frame::now() gathers screen size, scales and insets once, upright_menu_of() picks the portrait,
 * sideways or desktop layout from them, and the drawing helpers take their places from that.
 * Helpers report a choice by writing a shared `result`, so the order of calls decides which one
 * wins. The slots BLOCK_RESERVE and SIDE_TILES feed Frame::now() and must be set before it. The
 * last part sets credit lines in columns scaled to a rectangle.
 */
#include "ui/menu/main_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "base/panic.h"
#include "gfx/window.h"
#include "net/server_status/status.h"
#include "rules/recording/header.h"
#include "runtime/frame_probe.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/requests.h"
#include "ui/core/scale.h"
#include "ui/core/switches.h"
#include "ui/draw/sharp.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/tiled.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/kit_draw.h"
#include "ui/kit/widgets/popup.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/menu/not_found.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::main_menu {

namespace {

constexpr gfx::Color MENU_GOLD{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color SILVER{0.8f, 0.8f, 0.84f, 1.0f};
constexpr gfx::Color PALE{0.95f, 0.88f, 0.72f, 1.0f};
constexpr gfx::Color LIGHT{0.92f, 0.92f, 0.92f, 1.0f};

// A text size below 1 counts as 1: this setting can enlarge the menu's text but not shrink it.
float text_factor() {
    return std::max(display::TEXT_SIZE.load(), 1.0f);
}

float width_of(std::string_view text, float size) {
    return widgets::measure(text, size).width;
}

bool inside(gfx::Vec2 p, const gfx::Rect& r) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

gfx::Vec2 centre(const gfx::Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// The 49 points take 48 steps of the circle; the last falls on the first again and closes the
// line.
void ellipse_outline(gfx::Vec2 c, float rx, float ry, float thickness, gfx::Color colour) {
    std::array<gfx::Vec2, 49> points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float a = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / 48.0f;
        points[i] = {c.x + rx * std::cos(a), c.y + ry * std::sin(a)};
    }
    paint::polyline(points, thickness, colour);
}

// Builds the shape from a middle bar, two side bars and four corner circles. The radius is held to
// half the shorter side, so the bars never get a negative size; at radius 0 the middle bar is the
// whole rectangle.
void rounded_fill(const gfx::Rect& r, float radius, gfx::Color colour) {
    const float q = std::max(0.0f, std::min({radius, r.w / 2, r.h / 2}));
    paint::fill({r.x + q, r.y, r.w - 2 * q, r.h}, colour);
    paint::fill({r.x, r.y + q, q, r.h - 2 * q}, colour);
    paint::fill({r.x + r.w - q, r.y + q, q, r.h - 2 * q}, colour);
    if (q <= 0) return;
    paint::circle(r.x + q, r.y + q, q, colour);
    paint::circle(r.x + r.w - q, r.y + q, q, colour);
    paint::circle(r.x + q, r.y + r.h - q, q, colour);
    paint::circle(r.x + r.w - q, r.y + r.h - q, q, colour);
}

// Draws one oval and handles its input. `allowed` is true for the one item that frame() found
// under the pointer, so two overlapping ovals cannot both react.
void draw_item(std::uint32_t i, const gfx::Rect& oval, float scale, bool allowed,
               Services& services, std::uint8_t& result) {
    const float s = chrome::k() * scale;
    const gfx::Vec2 c = centre(oval);
    const std::string_view label = i18n::tr(ITEMS[i].label);
    const widgets::ButtonFlags state = widgets::button_state(oval, allowed);
    std::optional<std::uint32_t>& hovered = HOVERED.slot();
    // The slot remembers the lit item between frames, so the select sound plays on entry and not
    // each frame. An item clears the slot only if it holds its own number: when the pointer moves
    // from item 3 up to item 1, item 1 has already stored itself by the time item 3 is drawn.
    if (state.hovered && hovered != i) {
        hovered = i;
        audio::cue(audio::Cue::Kind::MenuSelect);
    } else if (!state.hovered && hovered == i) {
        hovered.reset();
    }
    const float t = 0.9375f * s;
    if (const std::optional<gfx::Texture> sheet = chrome::win_ugs("mb2")) {
        const float W = static_cast<float>(sheet->width());
        const float Hh = static_cast<float>(sheet->height());
        gfx::DrawTextureParams p;
        float x = 0, y = 0;
        // Items 0 to 3 share the top 120 rows of the sheet; item 4 has the rows below, with its
        // own offsets to bring that picture onto the oval's centre.
        if (i < 4) {
            p.source = gfx::Rect{0, 0, W, 120};
            p.dest_size = gfx::Vec2{W * t, 120 * t};
            x = c.x - W / 2 * t;
            y = c.y - 46 * t;
        } else {
            p.source = gfx::Rect{0, 120, W, Hh - 120};
            p.dest_size = gfx::Vec2{W * t, (Hh - 120) * t};
            x = c.x - (W / 2 - 16) * t;
            y = c.y - 46 * t - (Hh / 2 - 120) * t;
        }
        std::optional<gfx::Material> material = chrome::menu_frame_material();
        if (!material) material = chrome::premultiplied_material();
        chrome::with_blend(material, true, [&] { sharp::draw(*sheet, x, y, gfx::WHITE, p); });
    } else {
        ellipse_outline(c, 107 * s, 56 * s, 3, state.hovered ? MENU_GOLD : SILVER);
    }
    if (state.hovered && services.holiday_on() && services.holiday_mod_running()) {
        chrome::multiply([&] {
            paint::circle(c.x, c.y, 56 * s, gfx::Color{0.85f, 0.85f, 0.85f, 1.0f});
        });
    }
    const gfx::Color text = state.hovered ? gfx::Color{0.902f, 0.902f, 0.549f, 1.0f}
                                          : gfx::Color{0.588f, 0.667f, 0.863f, 1.0f};
    const std::optional<gfx::Texture> russian =
        i18n::lang() == i18n::Lang::Ru ? chrome::win("SMText_RUS") : std::nullopt;
    if (russian) {
        const float ph = static_cast<float>(russian->height());
        // The lettering sheet holds one strip per item, and a strip is 0.1875 of the height
        // rounded up to a power of two. A sheet 120 high rounds to 128, so a strip is 24 and item
        // 4 reads rows 96 to 120.
        float p2 = 1;
        while (p2 < ph) p2 *= 2;
        const float F = ph < 2 ? 0.1875f : p2 * 0.1875f;
        chrome::additive_filtered(true, [&] {
            gfx::DrawTextureParams p;
            p.source = gfx::Rect{0, i * F, static_cast<float>(russian->width()), F};
            p.dest_size = gfx::Vec2{138 * t, 25.875f * t};
            sharp::draw(*russian, c.x - 69 * t, c.y - 11 * t, text, p);
        });
    } else {
        chrome::engraved_centered(label, c.x, c.y, 16.275f * s, 130.2f * s, 1.5f * s,
                                  std::max(0.6f * s, 1.0f), text,
                                  gfx::Color{0.12f, 0.05f, 0.25f, 0.8f});
    }
    if (state.clicked) {
        audio::cue(audio::Cue::Kind::MenuPress);
        result = ITEMS[i].code;
    }
}

struct SideEntry {
    std::string label;
    std::optional<std::string_view> icon;
    std::uint8_t kind;
};

// The order matters: desktop_links() walks the first four entries and draws the mod link by
// itself, while tiles() pairs entries with tile rectangles by index. `kind` is what side_click()
// switches on, and 4 marks the mod entry.
std::vector<SideEntry> side_entries(const std::string& mod) {
    return {{std::string(i18n::tr("Custom battle")), "button-icon-6", 0},
            {std::string(i18n::tr("Maps and mods")), "button-icon-8", 1},
            {std::string(i18n::tr("Editor")), std::nullopt, 2},
            {std::string(CHAT_LABEL), std::nullopt, 3},
            {mod, std::nullopt, 4}};
}

// The click of a side entry by kind; the mod link runs its own action.
void side_click(std::uint8_t kind, Services& services, std::uint8_t& result) {
    audio::cue(audio::Cue::Kind::ButtonDown);
    switch (kind) {
        case 0:
            result = 5;
            break;
        case 1:
            result = 6;
            break;
        case 2:
            // Yields to a choice made earlier in the frame, unlike the two cases above, which
            // overwrite it.
            if (result == NOTHING) result = 8;
            break;
        case 3:
            services.open_in_browser(CHAT_URL);
            break;
        default:
            break;
    }
}

// Draws the bottom row of text links: the mod link against the right edge, the others from the
// left. Returns the baseline for the version label, 26 units above the row.
float desktop_links(const Frame& f, const Mods& mods, const std::optional<ModChoice>& choice,
                    Services& services, std::uint8_t& result) {
    const float k = f.k;
    const float S = text_factor() * 18 * k;
    const float L = f.side_tiles ? std::max(0.0f, 13 * f.dp - 11 * k) : 0.0f;
    const float B = f.h - 22 * k - L;
    float x = 16 * k;
    // Draws a link at `at` and returns its button state with its width, which the caller needs to
    // place the next one. The hit area runs from one text size above the baseline to 0.3 below it.
    auto link = [&](std::string_view text, float at) {
        const float tw = width_of(text, S);
        const gfx::Rect r{at, B - S, tw, 1.3f * S};
        const widgets::ButtonFlags st = widgets::button_state(r, true);
        chrome::shadow_text(text, at, B, S,
                            st.down ? MENU_GOLD : gfx::Color{0.95f, 0.88f, 0.72f, 0.85f});
        return std::pair{st, tw};
    };
    std::uint8_t mod_result = NOTHING;
    {
        const std::string label = mod_label(mods, choice);
        const float tw = width_of(label, S);
        const gfx::Rect r{f.w - 16 * k - tw, B - S, tw, 1.3f * S};
        auto [st, w] = link(label, r.x);
        (void)w;
        if (st.clicked) audio::cue(audio::Cue::Kind::ButtonDown);
        // Called each frame and not just on a click, because a row picked in the open list arrives
        // in a later frame.
        mod_result = mod_link_action(r, st.clicked, mods, choice, k, services);
    }
    // Stored before the other links are handled, so a click on one of those can still replace it.
    if (mod_result != NOTHING) result = mod_result;
    const std::vector<SideEntry> entries = side_entries("");
    for (std::size_t i = 0; i < 4; ++i) {
        auto [st, tw] = link(entries[i].label, x);
        if (st.clicked) side_click(entries[i].kind, services, result);
        x += tw + 28 * k;
    }
    if (f.dp <= 0) {
        auto [st, tw] = link(STORE_LABEL, x);
        (void)tw;
        if (st.clicked) {
            audio::cue(audio::Cue::Kind::ButtonDown);
            services.open_in_browser(STORE_URL);
        }
    }
    return B - 26 * k;
}

// Draws the five tiles of the portrait or sideways layout and handles their clicks; returns the
// baseline for the version label, above the tile block. Text is both measured and drawn under the
// legacy metrics, since a width taken under other metrics would not match what is drawn.
float tiles(const Frame& f, const UprightMenu& layout, const Mods& mods,
            const std::optional<ModChoice>& choice, Services& services, std::uint8_t& result) {
    const float k = f.k;
    const float d = f.dp > 0 ? f.dp : 1.0f;
    const bool upright = f.h > f.w;
    std::vector<SideEntry> entries = side_entries(mod_label(mods, choice));
    float S = text_factor() * 14 * d;
    // Portrait tiles are narrow, so one common text size is cut until each measured label fits on
    // one line. With a tile 60 wide, d = 1 and a label 65 wide at size 14, the size becomes 14 *
    // 52 / 65 = 11.2. The mod tile is measured by the word "Mods", so a long mod name wraps
    // instead of shrinking the text of all tiles.
    if (upright) {
        for (const SideEntry& e : entries) {
            const std::string_view measured =
                e.kind == 4 ? std::string_view(i18n::tr("Mods")) : std::string_view(e.label);
            const float tile_w = layout.tiles[0].w;
            const float lw = ka_font::with_legacy_metrics([&] { return width_of(measured, S); });
            if (tile_w - 8 * d < lw && lw > 0) S = S * (tile_w - 8 * d) / lw;
        }
    }
    const std::optional<gfx::Texture> marble = chrome::win("Win-marble");
    for (std::size_t i = 0; i < entries.size() && i < layout.tiles.size(); ++i) {
        const SideEntry& e = entries[i];
        const gfx::Rect r = layout.tiles[i];
        const std::vector<std::string> lines = ka_font::with_legacy_metrics(
            [&] { return label_lines(e.label, r.w - 8 * d, S, !upright); });
        if (marble) {
            chrome::tile(*marble, r, k, gfx::Color{0.8f, 0.8f, 0.8f, 1.0f});
        } else {
            rounded_fill(r, std::min({r.w / 2, 10 * k, r.h / 2}),
                         gfx::Color{0.08f, 0.05f, 0.03f, 1.0f});
        }
        const widgets::ButtonFlags st = widgets::button_state(r, true);
        const bool lit = st.hovered || st.down;
        paint::outline(r, 2, lit ? MENU_GOLD : SILVER);
        const gfx::Color colour = lit ? MENU_GOLD : PALE;
        const auto n = static_cast<float>(lines.size());
        const std::optional<gfx::Texture> icon = e.icon ? chrome::win_fx(*e.icon, 2) : std::nullopt;
        ka_font::with_legacy_metrics([&] {
            if (icon && icon->height() > 0) {
                const float ih = (n >= 2 ? 22 : 28) * d;
                const float iw = ih * icon->width() / static_cast<float>(icon->height());
                paint::image(*icon,
                             gfx::Rect{0, 0, static_cast<float>(icon->width()),
                                       static_cast<float>(icon->height())},
                             gfx::Rect{r.x + (r.w - iw) / 2, r.y + (n >= 2 ? 4 : 7) * d, iw, ih},
                             gfx::WHITE);
                // Under an icon the text hangs from the tile's bottom: `last` is the baseline of
                // the final line, and earlier lines stack upwards from it by 1.2 text sizes.
                const float last = r.y + r.h - (n >= 2 ? 6 : 9) * d;
                for (std::size_t j = 0; j < lines.size(); ++j)
                    chrome::shadow_centered(lines[j], r.x + r.w / 2,
                                            last - (n - 1 - static_cast<float>(j)) * 1.2f * S, S,
                                            colour);
            } else {
                // Without an icon the lines are centred as a block. One line puts its baseline
                // 0.35 S below the middle; two lines put theirs at 0.25 S above and 0.95 S below
                // it.
                const float top = r.y + r.h / 2 - ((n - 1) * 1.2f * S + S) / 2 + 0.85f * S;
                for (std::size_t j = 0; j < lines.size(); ++j)
                    chrome::shadow_centered(lines[j], r.x + r.w / 2,
                                            top + static_cast<float>(j) * 1.2f * S, S, colour);
            }
        });
        // The mod tile needs its call each frame to collect a pick from the list; the other tiles
        // act on the click alone.
        if (e.kind == 4) {
            if (st.clicked) audio::cue(audio::Cue::Kind::ButtonDown);
            const std::uint8_t a = mod_link_action(r, st.clicked, mods, choice, k, services);
            if (a != NOTHING) result = a;
        } else if (st.clicked) {
            side_click(e.kind, services, result);
        }
    }
    return layout.block_bottom - 24 * k;
}

void version(const Frame& f, float row_y) {
    const std::string text = version_label();
    const bool hand = f.dp > 0;
    const float size = hand ? 13 * f.dp : 12 * f.k;
    const gfx::Color colour{0.95f, 0.88f, 0.72f, hand ? 0.9f : 0.6f};
    // The width is measured inside the lambda so that it uses the same metrics as the drawing;
    // otherwise the right alignment would be off.
    ka_font::legacy_metrics_if(hand, [&] {
        chrome::shadow_text(text, f.w - 16 * f.k - width_of(text, size), row_y, size, colour);
    });
}

// Shows the loader's text with a turning ring of dots, or nothing when there is no label. It sits
// above the bottom row, except in portrait with a positive dp, where it moves to the top left
// below the inset.
void busy_line(const Frame& f, Services& services) {
    const std::optional<std::string> label = services.loader_label();
    if (!label) return;
    const float k = f.k;
    const float L = f.side_tiles ? std::max(0.0f, 13 * f.dp - 11 * k) : 0.0f;
    float x = 16 * k;
    float y = f.h - 22 * k - L - 1.3f * 18 * k * text_factor();
    float S = 14 * k;
    if (f.dp <= 0) {
        y -= 8 * k;
    } else {
        S = 13 * f.dp;
        if (f.h > f.w) {
            x = f.inset_left + 16 * k;
            y = f.inset_top + 16 * k + S;
        } else {
            y -= 0.6f * S;
            // Near the bottom of a rounded screen the straight left margin would run into the
            // corner, so the start moves right by what the curve takes at this height.
            x = std::max(5 * k, 4 * k + f.inset_left + corner_shift(S, y));
        }
    }
    const float q = 0.42f * S;
    const gfx::Vec2 c{x + q, y - 0.35f * S};
    const double t = backdrop_seconds();
    // The bright spot passes 6 dots a second, a full turn in 8 / 6 = 1.33 seconds.
    const double u = std::fmod(t * 6.0, 8.0);
    for (int j = 0; j < 8; ++j) {
        double v = std::fmod(j - u, 8.0);
        // fmod keeps the sign of its first argument, so a negative distance is brought back into 0
        // to 8. With u = 3, dot 3 has v = 0 and full alpha, while dot 1 goes from -2 to 6 and gets
        // alpha 0.4. Alpha stays above 0.2, so no dot vanishes.
        if (v < 0) v += 8.0;
        const float a = static_cast<float>(j) * std::numbers::pi_v<float> / 4.0f;
        paint::circle(c.x + q * std::cos(a), c.y + q * std::sin(a), 0.1f * S,
                      gfx::Color{0.92f, 0.92f, 0.92f, static_cast<float>(1.0 - v * 0.1)});
    }
    chrome::shadow_text(i18n::tr(*label), x + 2 * q + 0.6f * S, y, S, LIGHT);
}

// Draws the server mark at the top right. A status forced through the environment variable comes
// first and shows even under the SHOT and FIXED flags; those flags suppress just the live mark.
// Marks other than 1, 2 and 3 draw nothing.
void status_line(const Frame& f, Services& services) {
    const char* env = std::getenv("MORVEK_SERVER_STATUS");
    std::optional<std::uint8_t> mark =
        forced_status(env ? std::optional<std::string_view>(env) : std::nullopt);
    if (!mark) {
        if (clock::SHOT.load() || clock::fixed::FIXED.load()) return;
        mark = services.server_mark();
    }
    std::string_view text;
    gfx::Color dot{0.66f, 0.66f, 0.66f, 1.0f};
    switch (*mark) {
        case 1:
            text = i18n::tr("Server: online");
            dot = gfx::Color{0.42f, 0.86f, 0.45f, 1.0f};
            break;
        case 2:
            text = i18n::tr("Server: no link");
            break;
        case 3:
            text = i18n::tr("Server: off");
            break;
        default:
            return;
    }
    const float S = f.dp > 0 ? 13 * f.dp : 14 * f.k;
    const float q = 0.3f * S;
    const float y0 = 16 * f.k + f.inset_top;
    // Worked out from the right edge inwards: inset, margin, text, a gap of 0.6 S and the dot's
    // diameter, so the text ends at the same place whatever its length.
    const float x0 = f.w - f.inset_right - 16 * f.k - width_of(text, S) - 2 * q - 0.6f * S;
    paint::circle(x0 + q, y0 + S - 0.35f * S, q, dot);
    chrome::shadow_text(text, x0 + 2 * q + 0.6f * S, y0 + S, S, LIGHT);
}

// An Escape that only the pad or touch mappers report this frame (the
// keyboard's own press is not among the framework's) never exits.
bool mapped_escape_only() {
    if (input::HELD.slot()) return false;
    const auto& keys = input::STATE.slot().frame.keys;
    const auto mapped = std::find_if(keys.begin(), keys.end(), [](const input::KeyEvent& e) {
        return e.key == widgets::keys::ESCAPE;
    });
    // The mapped event must be a press, since a release is in the list too; then the framework's
    // own pressed keys decide whether a real keyboard press came with it.
    if (mapped == keys.end() || !mapped->pressed) return false;
    const auto& pressed = gfx::input().pressed;
    return std::none_of(pressed.begin(), pressed.end(),
                        [](gfx::Key k) { return gfx::key_code(k) == widgets::keys::ESCAPE; });
}

}  // namespace

// Takes the values as they stand at the call. Inside frame() the reserve and side-tile slots must
// already be filled, or the layout would be computed from the previous values. The corner radius
// keeps its default when no safe-area override is set.
Frame Frame::now() {
    Frame f;
    f.w = frame_state::screen_w();
    f.h = frame_state::screen_h();
    f.k = chrome::k();
    f.dp = display::DP.load();
    f.text_size = display::TEXT_SIZE.load();
    const display::Insets in = display::safe_insets();
    f.inset_left = in.left;
    f.inset_top = in.top;
    f.inset_right = in.right;
    if (const auto& area = display::env_safe_area::ENV.get()) f.corner = (*area)[4];
    f.reserve = BLOCK_RESERVE.slot();
    f.side_tiles = SIDE_TILES.slot();
    return f;
}

// Centres of the ovals are 92 units apart while each is 112 high, so neighbours' rectangles
// overlap by 20. On a screen narrower than 4:3 and taller than 720 units, the menu is moved down
// by half the spare height: w = h = 1000 and k = 1 give m = 140, so item 0 starts at 232 + 140 -
// 56 = 316.
gfx::Rect desktop_oval(std::uint32_t i, float w, float h, float k) {
    const float m = (3 * w >= 4 * h || h <= 720 * k) ? 0.0f : std::round((h - 720 * k) / 2);
    return gfx::Rect{w / 2 - 107 * k, (232 + 92 * static_cast<float>(i)) * k + m - 56 * k, 214 * k,
                     112 * k};
}

// Keeps the desktop ovals and puts the five tiles in a column at the right. Expects a positive dp,
// which upright_menu_of() has checked.
UprightMenu sideways_menu(const Frame& f) {
    const float k = f.k, dp = f.dp, w = f.w, h = f.h;
    UprightMenu u;
    const float right = w - f.inset_right - 12 * dp;
    const float gap = 8 * dp;
    const float candidate = std::max(w / 2 + 445 * k, w / 2 + 107 * k) + gap;
    // The column takes the right half of the space between the ovals' side and the screen edge:
    // from 900 to 1100 it starts at 1000 and is 100 wide.
    const float x = (candidate + right) / 2;
    const float tile_w = right - x;
    const float top = f.inset_top + 8 * k;
    const float bottom = h - 4 * k;
    const float available = bottom - 24 * k - 12 * k - 13 * dp - top;
    // Tiles are 68 dp high when there is room, otherwise they share what is left after four gaps.
    // With dp = 1, 500 available gives 68 each and a 64 margin above and below; 300 gives 53.6
    // each and no margin.
    const float th = std::min(68 * dp, (available - 4 * gap) / 5);
    const float first = (available - (5 * th + 4 * gap)) / 2 + top;
    for (std::uint32_t i = 0; i < 5; ++i) {
        u.tiles[i] = gfx::Rect{x, first + static_cast<float>(i) * (th + gap), tile_w, th};
        u.ovals[i] = desktop_oval(i, w, h, k);
    }
    // The same shift as in desktop_oval(), so that the title moves with the ovals; the two
    // formulas must stay alike.
    const float m = (3 * w >= 4 * h || h <= 720 * k) ? 0.0f : std::round((h - 720 * k) / 2);
    u.tiles_top = first;
    u.tile_height = th;
    u.block_bottom = h - 4 * k;
    u.title_y = 50 * k + m;
    u.scale = 1.0f;
    return u;
}

// Stacks enlarged ovals above a bottom row of five tiles. `reserve` is height kept free at the top
// for the block shown there, and `top` is the highest place the first oval may take, with the
// title's room included.
UprightMenu portrait_menu(float w, float h, float k, float dp, float top_inset, float reserve) {
    UprightMenu u;
    const float s = 1.6f * k;
    const float H = 112 * s;
    const float T = text_factor();
    const float bottom = h - 16 * k;
    const float row = std::max(24 * k, 48 * dp);
    const float A = bottom - row * T - 12 * k;
    const float top = reserve + top_inset + 120 * k + 24 * k;
    // Spare height is split among the four gaps, within 6 to 20 units. On a screen too short even
    // for the smallest gap the ovals keep their size and run lower.
    const float gap = std::clamp(((A - 70 * k) - top - 5 * H) / 4, 6 * k, 20 * k);
    const float block = 5 * H + 4 * gap;
    // Centres the ovals between the inset and A, then holds them within the limits. The inner max
    // keeps the upper limit from falling below `top`, as std::clamp requires.
    const float first =
        std::clamp((top_inset + A) / 2 - block / 2, top, std::max(top, A - 70 * k - block));
    // Two side margins of 12 dp and four gaps of 8 dp come off first: w = 400 and dp = 1 leave
    // 344, or 68.8 a tile.
    const float tile_w = (w - 24 * dp - 32 * dp) / 5;
    for (std::uint32_t i = 0; i < 5; ++i) {
        const float fi = static_cast<float>(i);
        u.ovals[i] = gfx::Rect{w / 2 - 107 * s, first + fi * (H + gap), 214 * s, H};
        u.tiles[i] = gfx::Rect{12 * dp + fi * (tile_w + 8 * dp), bottom - 68 * dp, tile_w, 68 * dp};
    }
    u.tiles_top = bottom - 68 * dp;
    u.tile_height = 68 * dp;
    u.block_bottom = bottom - 68 * dp - 12 * k;
    // Takes back the same 144 units that `top` added, so the title never rises above the inset
    // plus the reserve.
    u.title_y = first - 24 * k - 120 * k;
    u.scale = 1.6f;
    return u;
}

// No value means the desktop layout. Portrait is tested first, so side_tiles matters just for
// screens at least as wide as they are high.
std::optional<UprightMenu> upright_menu_of(const Frame& f) {
    if (f.dp <= 0) return std::nullopt;
    if (f.h > f.w) return portrait_menu(f.w, f.h, f.k, f.dp, f.inset_top, f.reserve);
    if (f.side_tiles) return sideways_menu(f);
    return std::nullopt;
}

std::optional<UprightMenu> upright_menu() {
    return upright_menu_of(Frame::now());
}

gfx::Rect oval_rect_of(const Frame& f, std::uint32_t item) {
    // The layouts hold five ovals; a larger number would read past their arrays.
    if (item > 4) base::panic("oval_rect: no item " + std::to_string(item));
    if (const auto u = upright_menu_of(f)) return u->ovals[item];
    return desktop_oval(item, f.w, f.h, f.k);
}

gfx::Rect oval_rect(std::uint32_t item) {
    return oval_rect_of(Frame::now(), item);
}

// Finds the rightmost oval edge within a horizontal band, so that other things can be placed
// beside the ovals. Touching a band's border does not count as overlap, and a band that meets no
// oval gives 0.
float oval_edge_of(const Frame& f, float top, float bottom) {
    float edge = 0.0f;
    bool any = false;
    for (std::uint32_t i = 0; i < 5; ++i) {
        const gfx::Rect r = oval_rect_of(f, i);
        if (bottom > r.y && top < r.y + r.h) {
            edge = any ? std::max(edge, r.x + r.w) : r.x + r.w;
            any = true;
        }
    }
    return edge;
}

float oval_edge(float top, float bottom) {
    return oval_edge_of(Frame::now(), top, bottom);
}

// How much height a block above the portrait menu may take; unlimited in other layouts. Handing
// exactly this amount to portrait_menu() as the reserve leaves 48 units of spare height, which
// makes each of its four gaps 12 units. A change to the heights there must be carried over here.
// The result can be negative on a short screen.
float upright_block_budget_of(const Frame& f) {
    if (!(f.dp > 0) || !(f.h > f.w)) return std::numeric_limits<float>::max();
    return f.h - std::max(24 * f.k, 48 * f.dp) * std::max(f.text_size, 1.0f) - 1186 * f.k -
           f.inset_top;
}

float upright_block_budget(float k) {
    Frame f = Frame::now();
    f.k = k;
    return upright_block_budget_of(f);
}

// Fills lines greedily, word by word. A single word wider than `width` is not split and gets a
// line to itself, so callers cannot rely on each line fitting. Empty text gives no lines.
std::vector<std::string> wrap_label(std::string_view text, float width, float size) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    // Equality lets an empty text or a trailing space through for one last, empty word; after the
    // final word `start` is one past the size and ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(start, end - start);
        if (line.empty()) {
            line = std::string(word);
        } else {
            std::string candidate = line;
            candidate += ' ';
            candidate += word;
            if (widgets::kit::measure(candidate, size) <= width) {
                line = std::move(candidate);
            } else {
                lines.push_back(std::move(line));
                line = std::string(word);
            }
        }
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> label_lines(std::string_view text, float width, float size,
                                     bool sideways) {
    if (!sideways && widgets::kit::measure(text, size) <= width) return {std::string(text)};
    return wrap_label(text, width, size);
}

Wrapped upright_label(std::string_view text, float width, float k) {
    std::vector<std::string> at14 = wrap_label(text, width, 14 * k);
    // Two lines at size 14 are accepted; beyond that the text is wrapped anew at 13, and that
    // result is used even if it still has more than two lines.
    if (at14.size() <= 2) return {14 * k, std::move(at14)};
    return {13 * k, wrap_label(text, width, 13 * k)};
}

NotFoundBox not_found_box_of(const Frame& f) {
    NotFoundBox b;
    b.left = 16 * f.k;
    if (const auto u = upright_menu_of(f)) {
        b.width = f.w - 32 * f.k;
        b.bottom = u->title_y - 16 * f.k;
        return b;
    }
    // The panel's shade ends 6 units short of the ovals; grown text widens
    // that gap, so that the grown buttons filling the panel keep clear.
    const float gap = 20 * f.k * (text_factor() - 1);
    // With w = 1280, h = 720 and k = 1 the ovals start at 533, so the box is 501 wide; a text
    // factor of 1.5 takes another 10. The width does not drop below 120 units.
    b.width = std::max(120 * f.k, desktop_oval(0, f.w, f.h, f.k).x - 32 * f.k - gap);
    b.bottom = f.h - 60 * f.k;
    return b;
}

NotFoundBox not_found_box(float k) {
    Frame f = Frame::now();
    f.k = k;
    return not_found_box_of(f);
}

// How far a rounded bottom corner reaches in from the side at the height of a text line. D is the
// distance from just under the text to the screen's bottom: with a radius of 50 and D = 20 the
// shift is 50 - sqrt(2500 - 900) = 10. Text higher than the radius needs none.
float corner_shift(float size, float y) {
    const Frame f = Frame::now();
    const float c = f.corner;
    const float D = std::max(0.0f, f.h - (y + 0.25f * size));
    if (c <= D) return 0.0f;
    return c - std::sqrt(std::max(0.0f, c * c - (c - D) * (c - D)));
}

float safe_left() {
    return display::safe_insets().left;
}

// Label 0 is "No mod" and mod i has label i + 1, the numbering that mod_link_action() undoes. A
// running mod that is not in the list leaves 0 selected.
ModChoice mod_choice(const Mods& mods, const std::optional<std::string>& running, bool switching) {
    ModChoice c;
    const std::string prefix = std::string(i18n::tr("Mod")) + ": ";
    c.labels.push_back(prefix + std::string(i18n::tr("No mod")));
    for (std::size_t i = 0; i < mods.size(); ++i) {
        c.labels.push_back(prefix + mods[i].second);
        // Testing for 0 keeps the first match if a mod is listed twice.
        if (running && c.selected == 0 && mods[i].first == *running) c.selected = i + 1;
    }
    c.switching = switching;
    return c;
}

std::string mod_label(const Mods& mods, const std::optional<ModChoice>& choice) {
    if (mods.empty() || !choice) return std::string(i18n::tr("Mods"));
    if (choice->switching) return std::string(i18n::tr("Preparing the mod…"));
    if (choice->selected < choice->labels.size()) return choice->labels[choice->selected];
    return std::string(i18n::tr("Mods"));
}

// Handles the mod list in two steps spread over frames: a click opens the popup, and the picked
// row comes back through the PICKED slot later. Returns 7 for the extra last row; a changed mod is
// passed on through MOD_REQUEST, and the result stays NOTHING.
std::uint8_t mod_link_action(const gfx::Rect& rect, bool clicked, const Mods& mods,
                             const std::optional<ModChoice>& given, float k, Services& services) {
    const ModChoice choice = given ? *given : mod_choice({}, std::nullopt, false);
    const std::uint64_t id = widgets::field_id(MOD_LIST_ID);
    std::uint8_t result = NOTHING;
    std::optional<widgets::Picked>& picked = widgets::PICKED.slot();
    // The slot is shared between lists, so a pick is taken only when its id matches, and then
    // cleared so that it does not act again in the next frame.
    if (picked && picked->id == id) {
        const std::int64_t f = picked->key;
        picked.reset();
        const auto count = static_cast<std::int64_t>(choice.labels.size());
        // With two mods the labels have keys 0 to 2 and "Get mods…" has key 3, the count. Picking
        // the selected row again, or any mod while a switch is under way, does nothing.
        if (f == count) {
            result = 7;
        } else if (f >= 0 && f < count && static_cast<std::size_t>(f) != choice.selected &&
                   !choice.switching) {
            if (f == 0) {
                new_game::MOD_REQUEST.slot() = std::optional<std::string>{};
                services.reset_scenario_pick();
            } else if (static_cast<std::size_t>(f - 1) < mods.size()) {
                new_game::MOD_REQUEST.slot() =
                    std::optional<std::string>{mods[static_cast<std::size_t>(f - 1)].first};
                services.reset_scenario_pick();
            }
        }
    }
    if (clicked || services.open_mod_list()) {
        std::vector<widgets::PopupItem> items;
        for (std::size_t i = 0; i < choice.labels.size(); ++i)
            items.push_back({static_cast<std::int64_t>(i), choice.labels[i]});
        items.push_back(
            {static_cast<std::int64_t>(choice.labels.size()), std::string(i18n::tr("Get mods…"))});
        widgets::open_list(MOD_LIST_ID, rect, static_cast<std::int64_t>(choice.selected), items, k);
    }
    return result;
}

std::string version_label() {
    if (clock::SHOT.load() || clock::fixed::FIXED.load()) return "v0.0.0";
    return "v" + std::string(rules::recording::header::MORVEK_VERSION);
}

// Translates the server states to the menu's own marks; 0 is a known state with nothing to draw,
// while no value means the state was not recognised.
std::optional<std::uint8_t> menu_status(std::uint8_t server_state) {
    switch (server_state) {
        case server_status::ONLINE:
            return 1;
        case server_status::NO_LINK:
            return 2;
        case server_status::OFF:
            return 3;
        case server_status::UNKNOWN:
            return 0;
        default:
            return std::nullopt;
    }
}

std::optional<std::uint8_t> forced_status(std::optional<std::string_view> env) {
    return menu_status(server_status::forced_from(env));
}

bool can_draw() {
    return gfx::window_open() || widgets::SEAM.slot() != nullptr;
}

// Runs the whole menu for one frame. Layout slots come first, then backdrop, ovals, side entries
// and the small lines, and last the closing keys and the greeting, so that what is drawn later
// lies on top and what is decided later wins.
std::uint8_t frame(bool install_missing, const Mods& mods,
                   const std::optional<std::string>& running_mod, bool switching,
                   Services& services) {
    if (!can_draw()) return NOTHING;
    const float k0 = chrome::k();
    BLOCK_RESERVE.slot() = install_missing ? screens::upright_reserve(k0) : 0.0f;
    {
        const float w = frame_state::screen_w(), h = frame_state::screen_h();
        // Side tiles need a landscape screen, a positive DP and no missing-install block, which
        // would compete for the room.
        SIDE_TILES.slot() = !install_missing && w > h && display::DP.load() > 0;
    }
    // Clears the flag on leaving the function by any path, so layouts computed between frames do
    // not take side tiles for granted.
    struct ClearTiles {
        ~ClearTiles() { SIDE_TILES.slot() = false; }
    } clear_tiles;
    std::optional<ModChoice> choice;
    if (!mods.empty()) choice = mod_choice(mods, running_mod, switching);
    draw_backdrop(services);
    std::uint8_t result = NOTHING;
    const Frame f = Frame::now();
    const std::optional<UprightMenu> layout = upright_menu_of(f);
    std::optional<std::uint32_t> hover;
    // An open greeting or a blocking layer leaves no oval hovered, which also makes them
    // unclickable.
    if (!services.greeting_open() && !widgets::BLOCKED.slot()) {
        const std::optional<gfx::Vec2>& virtual_pointer = widgets::POINTER.slot();
        const gfx::Vec2 p = virtual_pointer ? *virtual_pointer : input::mouse_position();
        // Stops at the first hit since the desktop ovals' rectangles overlap. At k = 1 without a
        // shift, item 0 covers y from 176 to 288 and item 1 from 268 to 380, so a pointer at 275
        // lights item 0.
        for (std::uint32_t i = 0; i < 5 && !hover; ++i)
            if (inside(p, oval_rect_of(f, i))) hover = i;
    }
    frame_probe::time(frame_probe::Stage::MenuButtons, [&] {
        for (std::uint32_t i = 0; i < 5; ++i)
            draw_item(i, oval_rect_of(f, i), layout ? layout->scale : 1.0f, hover == i, services,
                      result);
    });
    float row_y = 0.0f;
    frame_probe::time(frame_probe::Stage::MenuWidgets, [&] {
        if (install_missing) screens::menu_not_found(install_missing);
        row_y = layout ? tiles(f, *layout, mods, choice, services, result)
                       : desktop_links(f, mods, choice, services, result);
        version(f, row_y);
        busy_line(f, services);
        status_line(f, services);
        services.promotion(row_y);
        services.update_line();
    });
    // Leaving the menu overrides a choice made by a click in the same frame.
    if (!widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot() && !mapped_escape_only() &&
        (widgets::OUTSIDE_TAP.slot() || input::is_key_pressed(widgets::keys::ESCAPE) ||
         input::is_key_pressed(widgets::keys::BACK)))
        result = 4;
    // The greeting is drawn over everything else, and the result is dropped so that a key closing
    // the greeting does not also leave the menu.
    if (services.greeting_open()) {
        if (f.dp > 0) {
            ka_font::with_legacy_metrics([&] { services.greeting_window(); });
        } else {
            services.greeting_window();
        }
        result = NOTHING;
    }
    return result;
}

// --- the authors block -----------------------------------------------------------------

namespace {

struct AuthorGroup {
    std::size_t first = 0;
    std::size_t count = 0;
};

// Splits n lines into runs of equal length, rounded up: 7 lines in 3 columns give 3, 3 and 1.
// Rounding can leave fewer columns than asked, as 4 lines in 3 columns give 2 and 2. A column
// count of 0 counts as 1, and no lines give no groups.
std::vector<AuthorGroup> groups(std::size_t n, std::size_t c) {
    const std::size_t columns = std::max<std::size_t>(c, 1);
    const std::size_t per = (n + columns - 1) / columns;
    std::vector<AuthorGroup> out;
    for (std::size_t at = 0; per > 0 && at < n; at += per)
        out.push_back({at, std::min(per, n - at)});
    return out;
}

float line_width(const CreditLine& line, float s) {
    return widgets::kit::measure(line.text, line.size * s);
}

}  // namespace

// The height is that of the tallest column and the width is the sum of the columns' widest lines,
// plus 16 units between neighbours. draw_columns() must advance by the same amounts, or the block
// would not be centred.
BlockSize columns_size(const CreditLine* lines, std::size_t n, std::size_t c, float s) {
    BlockSize b;
    const std::vector<AuthorGroup> gs = groups(n, c);
    for (std::size_t g = 0; g < gs.size(); ++g) {
        float height = 0.0f, width = 0.0f;
        for (std::size_t i = gs[g].first; i < gs[g].first + gs[g].count; ++i) {
            height += (1.3f * lines[i].size + lines[i].gap) * s;
            width = std::max(width, line_width(lines[i], s));
        }
        b.height = std::max(b.height, height);
        b.width += width + (g > 0 ? 16 * s : 0.0f);
    }
    return b;
}

float columns_scale(const CreditLine* lines, std::size_t n, std::size_t c, const gfx::Rect& rect,
                    float s) {
    const BlockSize b = columns_size(lines, n, c, s);
    float fit = 1.0f;
    if (b.height > 0) fit = std::min(fit, rect.h / b.height);
    if (b.width > 0) fit = std::min(fit, rect.w / b.width);
    // Shrinks to the tighter of height and width but never enlarges: a block 400 high in a
    // rectangle of 300 gets 0.75 of `s`. Below a factor of 0.3 shrinking stops, so a very small
    // rectangle can be overrun.
    return s * std::max(0.3f, fit);
}

void draw_columns(const CreditLine* lines, std::size_t n, std::size_t c, const gfx::Rect& rect,
                  float s) {
    const float t = columns_scale(lines, n, c, rect, s);
    // Measured again at the final scale, since the centring below needs the size as drawn.
    const BlockSize b = columns_size(lines, n, c, t);
    // A block higher than the rectangle starts at its top and overruns downwards, so the first
    // lines stay in place.
    const float top = std::max(rect.y, rect.y + rect.h / 2 - b.height / 2);
    float x = rect.x + (rect.w - b.width) / 2;
    for (const AuthorGroup& g : groups(n, c)) {
        float col_w = 0.0f;
        for (std::size_t i = g.first; i < g.first + g.count; ++i)
            col_w = std::max(col_w, line_width(lines[i], t));
        float cursor = top;
        for (std::size_t i = g.first; i < g.first + g.count; ++i) {
            const CreditLine& line = lines[i];
            // A line's gap lies above it, so a gap on a column's first line pushes that line down
            // from the common top.
            const float y = cursor + line.gap * t;
            const float size = line.size * t;
            const float lw = line_width(line, t);
            chrome::shadow_text(line.text, x + (col_w - lw) / 2, y + size, size, line.colour);
            cursor += (1.3f * line.size + line.gap) * t;
        }
        x += col_w + 16 * t;
    }
}

}  // namespace ui::main_menu
