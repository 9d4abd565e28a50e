// Drawing the event window and reading its answer; the compact offer
// window; resource icons; tips of items and spells.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ka/data/items.h"
#include "ka/data/spells.h"
#include "ka/markup.h"
#include "rules/content/content.h"
#include "rules/day/casting.h"
#include "rules/game/game.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/battle/badges/badges.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/dialogs/dialog_cards.h"
#include "ui/dialogs/dialog_shapes.h"
#include "ui/dialogs/event_window.h"
#include "ui/dialogs/item_cards.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/input/popup_place.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/icons.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/markup_rows.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::dialog {

namespace shapes {

namespace {
// Point i of n around the ellipse, starting at the middle of the right edge. Point n falls on
// point 0 again, up to rounding, which closes the shapes built from it.
gfx::Vec2 on_ellipse(const gfx::Rect& r, int i, int n) {
    const float a =
        2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
    return {r.x + r.w / 2.0f + r.w / 2.0f * std::cos(a),
            r.y + r.h / 2.0f + r.h / 2.0f * std::sin(a)};
}
constexpr int SEGMENTS = 32;
}  // namespace

// A fan of 32 triangles around the centre; neighbouring triangles share an edge point, so no gap
// shows between them.
void ellipse(gfx::Rect r, gfx::Color colour) {
    const gfx::Vec2 c{r.x + r.w / 2.0f, r.y + r.h / 2.0f};
    for (int i = 0; i < SEGMENTS; ++i)
        paint::triangle(c, on_ellipse(r, i, SEGMENTS), on_ellipse(r, i + 1, SEGMENTS), colour);
}

void ellipse_outline(gfx::Rect r, float thickness, gfx::Color colour) {
    std::vector<gfx::Vec2> points;
    // Runs to SEGMENTS inclusive, 33 points, so the last stroke ends where the first began.
    for (int i = 0; i <= SEGMENTS; ++i) points.push_back(on_ellipse(r, i, SEGMENTS));
    paint::polyline(points, thickness, colour);
}

}  // namespace shapes

// --- cards -------------------------------------------------------------------------

Cards& cards() {
    // A card drawer set in the CARDS slot wins. Otherwise each thread builds one ItemCards on
    // first use and keeps it, so the returned reference stays valid for the life of the thread.
    if (Cards* c = CARDS.slot()) return *c;
    static thread_local ItemCards program;
    return program;
}

// --- resource icons ----------------------------------------------------------------

void resource_icon(Resource kind, float x, float y, float size) {
    const float c = size;
    // Experience has no art lookup and is always drawn as a star. The other kinds try a picture
    // named after the number of the enum value, so reordering Resource would change which picture
    // is asked for. Sizes up to 48 ask for the "-44" picture; when none is found the shapes below
    // are drawn.
    if (kind != Resource::Experience) {
        std::string name = "res" + std::to_string(static_cast<int>(kind));
        if (size <= 48.0f) name += "-44";
        if (std::optional<gfx::Texture> art = chrome::win(name)) {
            paint::image(*art, {x - size / 2.0f, y - size / 2.0f, size, size}, {1, 1, 1, 1});
            return;
        }
    }
    switch (kind) {
        case Resource::Gold:
            // Three coins from the bottom up, each painted over the one below. With c = 100 their
            // centres lie at y + 25, y + 7 and y - 11.
            for (int i = 0; i < 3; ++i) {
                const float cy = y + 0.25f * c - 0.18f * c * static_cast<float>(i);
                const gfx::Rect r{x - 0.36f * c, cy - 0.14f * c, 0.72f * c, 0.28f * c};
                shapes::ellipse(r, {0.85f, 0.66f, 0.2f, 1});
                shapes::ellipse_outline(r, 1.5f, {0.5f, 0.35f, 0.1f, 1});
            }
            break;
        case Resource::Mana:
            paint::triangle({x, y - 0.45f * c}, {x - 0.28f * c, y}, {x + 0.28f * c, y},
                            {0.55f, 0.72f, 1.0f, 1});
            paint::triangle({x - 0.28f * c, y}, {x + 0.28f * c, y}, {x, y + 0.45f * c},
                            {0.3f, 0.5f, 0.9f, 1});
            break;
        case Resource::Income:
            paint::fill({x - 0.3f * c, y, 0.6f * c, 0.4f * c}, {0.8f, 0.7f, 0.55f, 1});
            paint::triangle({x, y - 0.42f * c}, {x - 0.36f * c, y}, {x + 0.36f * c, y},
                            {0.75f, 0.3f, 0.2f, 1});
            break;
        case Resource::Wages:
            paint::circle(x, y - 0.22f * c, 0.16f * c, {0.75f, 0.75f, 0.8f, 1});
            paint::fill({x - 0.22f * c, y - 0.04f * c, 0.44f * c, 0.46f * c},
                        {0.6f, 0.62f, 0.7f, 1});
            break;
        case Resource::Experience: {
            const gfx::Color gold{0.95f, 0.85f, 0.35f, 1};
            const float outer = 0.42f * c;
            const float inner = 0.18f * c;
            // Five rays, the first pointing straight up. Each ray is a triangle from its outer tip
            // to two inner points 36 degrees to either side, so neighbouring rays meet at an inner
            // point; the circle then fills the middle.
            for (int i = 0; i < 5; ++i) {
                const float a = -std::numbers::pi_v<float> / 2.0f +
                                2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 5.0f;
                const float da = std::numbers::pi_v<float> / 5.0f;
                paint::triangle({x + outer * std::cos(a), y + outer * std::sin(a)},
                                {x + inner * std::cos(a - da), y + inner * std::sin(a - da)},
                                {x + inner * std::cos(a + da), y + inner * std::sin(a + da)}, gold);
            }
            paint::circle(x, y, inner, gold);
            break;
        }
    }
}

// --- body scrolling ----------------------------------------------------------------

namespace {

// A position in the POINTER slot overrides the mouse. Covered depends on this override to hide the
// pointer from buttons.
gfx::Vec2 pointer() {
    if (const auto& p = widgets::POINTER.slot()) return *p;
    return input::mouse_position();
}

// Points on the edges count as inside, unlike in overlap, where rectangles that only touch do not
// meet.
bool inside(const gfx::Rect& r, gfx::Vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

bool free_keys() {
    return !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot();
}

}  // namespace

// Keeps d.scroll, the index of the first row shown, between 0 and total - visible and returns it.
// Callers subtract the result from the row count without a check, so this bound must hold on every
// path. With 20 rows and 8 visible the last start is 12 and a page is 7 rows, which keeps one row
// in view.
std::uint64_t scrolled(Dialog& d, std::size_t total, std::size_t visible, gfx::Rect box,
                       float scale) {
    const std::uint64_t last = total > visible ? total - visible : 0;
    // Clamped before anything else: the text may have become shorter since the last frame, and the
    // early returns below hand out this value.
    d.scroll = std::min<std::uint64_t>(d.scroll, last);
    if (total <= visible) return d.scroll;
    // The second step size is the height of one visible row; the lower bound of 1 avoids a
    // division by zero.
    input::swipe_area(box, {6, box.h / static_cast<float>(std::max<std::size_t>(visible, 1))});
    if (widgets::BLOCKED.slot()) return d.scroll;
    const gfx::Vec2 p = pointer();
    const std::int64_t page = std::max<std::int64_t>(1, static_cast<std::int64_t>(visible) - 1);
    std::int64_t at = static_cast<std::int64_t>(d.scroll);
    bool read_down = false;
    // With the pointer in the box, wheel and Down share one chain, so a frame that has both moves
    // one row, not two. A negative wheel value moves towards the end of the text.
    if (inside(box, p)) {
        read_down = true;
        if (!input::HELD.slot()) {
            const float notches = input::mouse_wheel().y;
            if (notches < 0) {
                at += 1;
            } else if (widgets::key(widgets::keys::DOWN)) {
                at += 1;
            } else if (notches > 0) {
                at -= 1;
            }
        } else if (widgets::key(widgets::keys::DOWN)) {
            at += 1;
        }
    }
    const bool keys = free_keys();
    // Down was already read above when the pointer is in the box; read_down keeps the same press
    // from counting twice.
    if (!read_down && keys && input::is_key_pressed(widgets::keys::DOWN)) {
        at += 1;
    } else if (keys && input::is_key_pressed(widgets::keys::UP)) {
        at -= 1;
    } else if (keys && input::is_key_pressed(widgets::keys::PAGE_DOWN)) {
        at += page;
    } else if (keys && input::is_key_pressed(widgets::keys::PAGE_UP)) {
        at -= page;
    } else if (widgets::key(widgets::keys::HOME)) {
        at = 0;
    } else if (widgets::key(widgets::keys::END)) {
        at = static_cast<std::int64_t>(last);
    }
    // Steps were made in signed numbers so that Up at row 0 gives -1 and is clamped to 0 instead
    // of wrapping to a huge unsigned value.
    std::uint64_t first = static_cast<std::uint64_t>(
        std::clamp<std::int64_t>(at, 0, static_cast<std::int64_t>(last)));
    const float unit = std::max(scale, 1.0f);
    widgets::scrollbar(
        {box.x + box.w - 16.0f * unit, box.y + 6.0f * unit, 12.0f * unit, box.h - 12.0f * unit},
        first, visible, total);
    // Clamped once more after the scrollbar has had the position, before it is kept for the next
    // frame.
    d.scroll = std::min(first, last);
    return d.scroll;
}

// --- tips --------------------------------------------------------------------------

void draw_tip_padded(const Tip& tip, const rules::game::Game* game, assets::Assets& /*assets*/,
                     float scale, float margin) {
    if (!game) return;
    Cards& c = cards();
    const gfx::Vec2 size = c.size(tip, *game, scale);
    const gfx::Rect rect{tip.x - size.x / 2.0f, tip.y - size.y / 2.0f, size.x, size.y};
    paint::fill({rect.x + 8, rect.y + 8, rect.w, rect.h}, {0, 0, 0, 0.45f});
    c.draw(tip, *game, rect, scale, margin);
}

namespace {

// An icon that can show a tip, collected anew each frame while the lists are drawn. Kind 1 is a
// spell and 0 an item, the same numbers Tip uses; rect is in screen coordinates with scrolling
// already applied.
struct Target {
    std::uint32_t id;
    std::uint8_t kind;
    gfx::Rect rect;
};

const gfx::Color BODY{1.0f, 0.9f, 0.66f, 1};
const gfx::Color HEADING{155 / 255.0f, 1.0f, 155 / 255.0f, 1};
const gfx::Color NOTE{0.35f, 0.9f, 1.0f, 1};
// Indexed by a markup row's style. Callers cap the style at 3, so a higher one takes the last
// colour instead of reading past the table.
const gfx::Color ROW_COLOURS[4] = {{1.0f, 1.0f, 155 / 255.0f, 1},
                                   {254 / 255.0f, 254 / 255.0f, 254 / 255.0f, 1},
                                   {55 / 255.0f, 180 / 255.0f, 1.0f, 1},
                                   {1.0f, 175 / 255.0f, 85 / 255.0f, 1}};

// Kinds are told apart by colour only in a report; elsewhere, and for Income and Experience, the
// heading colour is used.
gfx::Color resource_colour(Resource r, bool report) {
    if (!report) return HEADING;
    switch (r) {
        case Resource::Gold:
            return {250 / 255.0f, 222 / 255.0f, 90 / 255.0f, 1};
        case Resource::Mana:
            return {150 / 255.0f, 215 / 255.0f, 1.0f, 1};
        case Resource::Wages:
            return {1.0f, 170 / 255.0f, 150 / 255.0f, 1};
        default:
            return HEADING;
    }
}

std::string ok_label() {
    if (i18n::lang() == i18n::Lang::Ru) {
        if (std::optional<std::string> t = chrome::window_text("Buttons", "Ok")) return *t;
    }
    return "OK";
}

// cx is the middle of the text, so the width has to be measured at the same size it is drawn with.
void centred(std::string_view text, float cx, float baseline, float size, gfx::Color colour) {
    const float w = widgets::measure(text, size).width;
    chrome::shadow_text(text, cx - w / 2.0f, baseline, size, colour);
}

// Dims what lies behind the dialog: just the recorded biggest window when there is one, else the
// whole screen with 35 percent black.
void veil() {
    if (const std::optional<gfx::Rect>& big = chrome::BIGGEST.slot()) {
        chrome::grey_out(*big);
    } else {
        paint::fill({0, 0, frame_state::screen_w(), frame_state::screen_h()}, {0, 0, 0, 0.35f});
    }
}

void draw_picture(const Picture& pic, const gfx::Rect& r, float s, assets::Assets& assets) {
    // The branch is chosen at compile time for each kind of picture. The unit branch uses an id
    // and the rest a texture, so a new alternative without a texture needs its own branch.
    std::visit(
        [&](const auto& p) {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, Picture::Unit>) {
                assets.draw_portrait(p.id, false, r);
                chrome::silver_frame(r, 1.5f * s);
            } else if constexpr (std::is_same_v<P, Picture::Custom>) {
                paint::image(p.texture, r, {1, 1, 1, 1});
                paint::outline({r.x - 2 * s, r.y - 2 * s, r.w + 4 * s, r.h + 4 * s}, 2 * s,
                               {0.38f, 0.58f, 0.46f, 1});
            } else if constexpr (std::is_same_v<P, Picture::WindowLit>) {
                paint::image(p.texture, r, {1, 1, 1, 1});
                paint::outline({r.x - 2, r.y - 2, r.w + 4, r.h + 4}, 1, {1, 1, 1, 1});
            } else {
                paint::image(p.texture, r, {1, 1, 1, 1});
            }
        },
        pic.value);
}

// The tip shown this frame, its box and its text margin.
struct Shown {
    Tip tip;
    gfx::Rect box;
    float margin = 0;
};

// A card's size: the seam's, the default card at least 1.5 icon sides tall,
// a spell card grown by 1.6 pad in the spell cards' arrangement, there at
// most `across` wide and tall enough for its text within the margin.
gfx::Vec2 card_size(const Tip& tip, const rules::game::Game& game, float s, float pad,
                    bool default_card, float across) {
    gfx::Vec2 size = cards().size(tip, game, s);
    size.y = std::min(size.y, frame_state::screen_h() - 8);
    if (default_card) {
        const float k = chrome::k();
        const float icon = std::min(100 * k, 112 * s - 12 * k);
        // With k and s both 1 the icon side is min(100, 112 - 12) = 100, so the default card is at
        // least 150 tall.
        size.y = std::max(size.y, 1.5f * icon);
    }
    // The growth of 1.6 pad is two margins of 0.8 pad. With pad 14 the card gains 22.4 each way
    // and keeps 11.2 free on each side. The width is settled first because the text height depends
    // on it, and the screen height less 8 still caps the result.
    if (tip.kind == 1 && pad > 0) {
        size.x = std::min(size.x + 1.6f * pad, across);
        size.y += 1.6f * pad;
        const float text = cards().height_within(tip, game, size.x, s, 0.8f * pad);
        size.y = std::min(std::max(size.y, text), frame_state::screen_h() - 8);
    }
    return size;
}

// Also false when the game has no content, so callers may pass any id.
bool known_spell(const rules::game::Game& game, std::uint32_t id) {
    return game.content && game.content->spell(id);
}

// The first spell's card, shown in the spell cards' arrangement when no
// other tip is.
std::optional<Tip> default_card(const Dialog& d, const rules::game::Game& game, float pad) {
    // A pad of 0 means the spell cards are not arranged under the title, and then no card shows
    // without hovering or pressing.
    if (pad <= 0 || d.spells.empty() || !known_spell(game, d.spells.front())) return std::nullopt;
    return Tip{d.spells.front(), 1, 0, 0};
}

// The tallest card of the spells shown, as placed under the title.
float tallest_card(const Dialog& d, const rules::game::Game* game, float s, float pad,
                   float across) {
    if (!game) return 0;
    float tallest = 0;
    // At most four, like the row of spell icons, so a spell that has no icon cannot make the
    // window taller.
    const std::size_t n = std::min<std::size_t>(d.spells.size(), 4);
    for (std::size_t i = 0; i < n; ++i) {
        if (!known_spell(*game, d.spells[i])) continue;
        const Tip tip{d.spells[i], 1, 0, 0};
        // Only the first spell can be the default card, so only it gets the default card's minimum
        // height here.
        tallest = std::max(tallest, card_size(tip, *game, s, pad, i == 0, across).y);
    }
    return tallest;
}

// Pins or clears the tip and answers the one to show: the pinned one, the
// hover target under the pointer, else the default card. Targets are those
// still visible.
std::optional<Shown> shown_tip(Dialog& d, const std::vector<Target>& targets,
                               const rules::game::Game* game, float s, const gfx::Rect& window,
                               float pad, float title_grow) {
    const gfx::Vec2 p = pointer();
    const bool primary = input::is_mouse_button_down(input::Button::Left);
    const bool secondary = input::is_mouse_button_down(input::Button::Right);
    const bool pressed = input::is_mouse_button_pressed(input::Button::Left) ||
                         input::is_mouse_button_pressed(input::Button::Right);
    // The first target in drawing order wins where two overlap.
    const auto hit = [&]() -> const Target* {
        for (const Target& t : targets) {
            if (inside(t.rect, p)) return &t;
        }
        return nullptr;
    };
    // Kind 2 marks a tip that was cleared; it is treated like no tip at all.
    const bool pinned = d.tip && d.tip->kind != 2;
    // A press on a target pins its tip at the place of the press, so it does not follow the
    // pointer while the button is down. Once neither button keeps it up, the next call clears it.
    // While HELD is set, no new tip is pinned and the left button does not keep one.
    if (pressed && !input::HELD.slot() && !pinned) {
        if (const Target* t = hit()) d.tip = Tip{t->id, t->kind, p.x, p.y};
    } else if (pinned && !((primary && !input::HELD.slot()) || secondary)) {
        d.tip = Tip{0, 2, 0, 0};
    }
    // The pin is updated even without a game; only the drawing needs one.
    if (!game) return std::nullopt;
    std::optional<Tip> tip;
    bool fallback = false;
    // d.tip is tested again because the lines above may just have pinned or cleared it.
    if (d.tip && d.tip->kind != 2) {
        tip = d.tip;
    } else if (const Target* t = hit(); t && input::item_hint_hover()) {
        tip = Tip{t->id, t->kind, p.x, p.y};
    } else {
        tip = default_card(d, *game, pad);
        fallback = tip.has_value();
    }
    if (!tip) return std::nullopt;
    // Targets are added for every listed spell, even one the content does not know, so such ids
    // are stopped here.
    if (tip->kind == 1 && !known_spell(*game, tip->id)) return std::nullopt;
    // Under the title a spell card spans the window less 4 units and the
    // margin on each side.
    const float across = window.w - 2 * (4 * s + pad);
    const gfx::Vec2 size = card_size(*tip, *game, s, pad, fallback, across);
    gfx::Rect box{tip->x - size.x / 2.0f, tip->y - size.y / 2.0f, size.x, size.y};
    if (tip->kind == 1 && pad > 0) {
        // Across the window under the title.
        box.w = std::min(size.x, across);
        box.x = window.x + (window.w - box.w) / 2.0f;
        box.y = window.y + 31 * s + title_grow + pad;
    } else {
        // The right and bottom limits come first and the left and top ones last, so a card larger
        // than the window keeps its top left corner 10 pixels inside.
        box.x = std::min(box.x, window.x + window.w - 10 - box.w);
        box.y = std::min(box.y, window.y + window.h - 10 - box.h);
        box.x = std::max(box.x, window.x + 10);
        box.y = std::max(box.y, window.y + 10);
        box = popup::placed(box, {tip->x, tip->y}, box.w, box.h);
    }
    return Shown{*tip, box, 0.8f * pad};
}

// Uses the same shadow as draw_tip_padded, but at the box that was already resolved, so the card
// cannot shift between hit testing and painting.
void draw_shown(const Shown& shown, const rules::game::Game& game, float s) {
    const gfx::Rect& box = shown.box;
    paint::fill({box.x + 8, box.y + 8, box.w, box.h}, {0, 0, 0, 0.45f});
    cards().draw(shown.tip, game, box, s, shown.margin);
}

bool overlap(const gfx::Rect& a, const gfx::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// While the pointer lies in a shown tip, the buttons the tip overlaps do
// not see it.
class Covered {
  public:
    explicit Covered(const std::optional<Shown>& shown) {
        // The box is kept only if the pointer is in it; otherwise every button behaves as usual,
        // even one partly under the tip.
        if (shown && inside(shown->box, pointer())) box_ = shown->box;
    }
    // Runs a button's call, the pointer kept away when the tip covers it.
    template <class F>
    decltype(auto) button(const gfx::Rect& r, F&& f) const {
        if (!box_ || !overlap(*box_, r)) return std::forward<F>(f)();
        std::optional<gfx::Vec2>& slot = widgets::POINTER.slot();
        const std::optional<gfx::Vec2> saved = slot;
        // The pointer is moved far off the screen for the length of the call, so the button is
        // still drawn but sees no hover or click.
        slot = gfx::Vec2{-1e6f, -1e6f};
        // Restores the slot when the scope ends, after the button's result has been formed and
        // also when the call throws. Without it the rest of the frame would go on with the pointer
        // off the screen.
        struct Restore {
            std::optional<gfx::Vec2>& slot;
            std::optional<gfx::Vec2> saved;
            ~Restore() { slot = saved; }
        } restore{slot, saved};
        return std::forward<F>(f)();
    }

  private:
    std::optional<gfx::Rect> box_;
};

// A marble button; on touch densities its label at 13.8 density units.
bool marble(const gfx::Rect& r, std::string_view label, const Covered& covered) {
    const float dp = display::DP.load();
    // A DP of 0 or less takes the ordinary button, which is given no label size.
    return covered.button(r, [&] {
        if (dp > 0) return widgets::button_sized(r.x, r.y, r.w, r.h, label, true, 13.8f * dp);
        return widgets::button(r.x, r.y, r.w, r.h, label, true);
    });
}

// Yes/No by buttons and keys; 4 without an answer.
std::uint8_t question_row(float x, float w, float by, float bw, float bh, bool yes_keys,
                          const Covered& covered) {
    // The buttons are centred at 24 and 76 percent of the row. Keys are read only if neither
    // button gave an answer, so a click decides over a key pressed in the same frame, and the Yes
    // key counts only with yes_keys.
    std::uint8_t choice = 4;
    if (marble({x + 0.24f * w - bw / 2.0f, by, bw, bh}, i18n::tr("Yes"), covered)) choice = 1;
    if (marble({x + 0.76f * w - bw / 2.0f, by, bw, bh}, i18n::tr("No"), covered)) choice = 2;
    if (choice == 4 && free_keys()) {
        const widgets::Answer a = widgets::answer_key();
        if (a == widgets::Answer::No) choice = 2;
        if (a == widgets::Answer::Yes && yes_keys) choice = 1;
    }
    return choice;
}

// The confirming key: pressed while shown, closing on its release.
bool ok_key(Dialog& d) {
    if (!free_keys()) return false;
    // The press has to be seen by this dialog first. A key that was already down when the dialog
    // opened, perhaps from closing the one before, does not close this one when it is let go.
    if (widgets::ok_key_pressed()) d.ok_down = true;
    return widgets::ok_key_released() && d.ok_down;
}

// Declared ahead because draw_content hands compact dialogs to it before its definition further
// down.
std::uint8_t draw_compact(Dialog& d, assets::Assets& assets, const rules::game::Game* game);

}  // namespace

// Lays out, draws and reads the dialog in one pass, once per frame. It returns 0 for close, 1 for
// yes, 2 for no, 3 for loading the last save and 4 for no answer yet, the numbers the dialog queue
// tests for. Scroll positions, the pinned tip and the key state live in d, so the same object must
// come back each frame.
std::uint8_t draw_content(Dialog& d, assets::Assets& assets, const rules::game::Game* game) {
    veil();
    if (d.compact) return draw_compact(d, assets, game);
    const EventLayout L = measure(d);
    const float s = L.scale;
    const float t = L.text_scale;
    const bool upright = display::LARGE_WINDOWS.load() && display::DP.load() > 0;
    const float ts = std::max(display::TEXT_SIZE.load(), 1.0f);
    const float growth = button_growth(d, s, upright);
    const float title_grow = chrome::title_grow();
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float bar = chrome::bar_height();
    // Spell cards under the title: a margin on every side and room at the top.
    const bool on_top = spell_cards_on_top(d);
    const float pad = on_top ? 14 * display::DP.load() : 0;
    const float iw = L.width * s;
    // Extra height above the lists so that the tallest card fits between title and icons. With s =
    // 1, pad 14, a card of 200 and box_h 150 it is 200 + 14 - 160 = 54. Taking the tallest of the
    // cards keeps the window the same size whichever spell is pointed at.
    const float lift =
        on_top
            ? std::max(0.0f, tallest_card(d, game, s, pad, iw - 8 * s) + pad - (10 + L.box_h) * s)
            : 0;
    const float ww = iw + 2 * pad;
    const float wh = L.height * s + title_grow + growth + 2 * pad + lift;
    const float x = std::floor((sw - ww) / 2.0f);
    // Centred in the height left by the bar, but never closer than 2 to the top: a window too tall
    // runs over at the bottom and keeps its title in view. With sh 720, bar 40 and wh 500, y is
    // 90.
    const float y = std::max(2.0f, std::floor((sh - bar - wh) / 2.0f));
    const gfx::Rect window{x, y, ww, wh};
    const float ix = x + pad;           // the content's left edge
    const float bottom = y + wh - pad;  // and its bottom
    // Step 3: frame.
    if (d.defeat || d.report) {
        chrome::window_with_title_color_grown(window, d.title, 0, false, {1, 1, 1, 1});
    } else {
        chrome::window_grown(window, d.title, 0, false);
    }
    // Step 4: separators.
    chrome::steel_outline({x + 2 * s, bottom - 56 * s - growth, ww - 4 * s, 2 * s}, s, 2, 2 * s);
    // The height makes this frame end 58 units plus growth above the content's bottom, 2 units
    // above the steel line drawn just before it.
    chrome::steel_outline(
        {x + 4 * s, y + 31 * s + title_grow, ww - 8 * s, wh - pad - 89 * s - title_grow - growth},
        s, 1, s);
    const float top = y + 46 * s + title_grow + pad + lift;
    // Step 5: text box, picture, caption, body.
    const gfx::Rect box{ix + L.text_x * s, top + L.stacked_h * s, L.text_w * s, L.box_h * s};
    // Spell cards take this place when they are on top, so the paper box is left out; the geometry
    // of box is still used for the text and the lists.
    if (!on_top) {
        chrome::surface_alpha(box, chrome::SurfaceKind::BoxPaper, 1.0f);
        chrome::text_box_sides(box);
        chrome::text_box_frame(box);
    }
    // Must come before the picture and the text, since both are placed by the first visible row.
    const std::uint64_t first = scrolled(d, L.total_lines, L.visible_lines, box, s);
    const float F = L.font_size;
    const float LH = L.line_height;
    gfx::Rect pic{};
    if (L.has_picture && d.picture) {
        if (L.wraps_picture) {
            // A picture the text wraps around scrolls with the rows, so it moves up by the rows
            // skipped and is clipped to the box. The clip ends with this branch.
            pic = {box.x + 20 * s, box.y + 16 * s - static_cast<float>(first) * LH, L.picture_w * s,
                   L.picture_h * s};
            widgets::Clip clip(box);
            draw_picture(*d.picture, pic, s, assets);
        } else if (L.stacked) {
            // Centred above the box, which was already moved down by stacked_h to make room for
            // it.
            pic = {ix + std::max(0.0f, (L.width - L.picture_w) / 2.0f) * s, top, L.picture_w * s,
                   L.picture_h * s};
            draw_picture(*d.picture, pic, s, assets);
        } else {
            pic = {ix + 20 * s, top + 1 * s, L.picture_w * s, L.picture_h * s};
            draw_picture(*d.picture, pic, s, assets);
        }
        float base = pic.y + pic.h + 7 * s + 13 * t;
        for (const std::string& row : L.caption_rows) {
            centred(row, pic.x + pic.w / 2.0f, base, F, BODY);
            base += LH;
        }
    }
    ka_font::with_original_face(ka_font::Face::Body, [&] {
        // The subtraction cannot wrap, because scrolled never returns a first row beyond the
        // total.
        const std::size_t shown = std::min<std::size_t>(L.visible_lines, L.total_lines - first);
        float block = 0;
        for (std::size_t i = 0; i < shown; ++i) {
            const std::size_t at = first + i;
            const bool empty_row = at >= L.lines.size() && L.rows[at - L.lines.size()].text.empty();
            // Empty rows of a defeat text are only 12 units high. The same rule advances ytop
            // below; if the two differ, the text is no longer centred.
            block += (d.defeat && empty_row) ? 12 * t : LH;
        }
        // Text beside a wrapped picture starts at the top, level with the picture. Other text is
        // centred but stays at least 16 units down: with s = 1, a box of 200 and a block of 60 it
        // starts at 70.
        float ytop = L.wraps_picture ? box.y + 16 * s
                                     : box.y + std::floor(std::max(16 * s, (box.h - block) / 2.0f));
        widgets::Clip clip(box);
        for (std::size_t i = 0; i < shown; ++i) {
            const std::size_t at = first + i;
            const float baseline = ytop + 13 * t;
            if (at < L.lines.size()) {
                const float w = widgets::measure(L.lines[at], F).width;
                widgets::text(L.lines[at], box.x + (box.w - w) / 2.0f, baseline, F, BODY);
                ytop += LH;
                continue;
            }
            // Positions count the plain lines first and the markup rows after them: with 3 lines,
            // position 5 is row 2.
            const std::size_t r = at - L.lines.size();
            const widgets::MarkupRow& row = L.rows[r];
            const gfx::Color colour = ROW_COLOURS[std::min<std::uint8_t>(L.row_styles[r], 3)];
            float rx = box.x + 20 * s;
            float rw = L.wrap_width;
            // Measured by the row's place in the text, not on the screen, so a row keeps its
            // indent while text and picture scroll together. With LH 20, s = 1 and picture_block_h
            // 112 the limit is 120: rows 0 to 5 are indented and row 6 has the full width.
            if (L.wraps_picture && static_cast<float>(r) * LH < (L.picture_block_h + 8) * s) {
                rx += L.picture_column * s;
                rw -= L.picture_column * s;
            }
            widgets::draw_markup_row_in_face(row, rx, baseline, rw, F,
                                             [&](std::string_view text, float px, float py) {
                                                 widgets::text(text, px, py, F, colour);
                                             });
            ytop += (d.defeat && row.text.empty()) ? 12 * t : LH;
        }
    });
    // Step 7: the lists area.
    const float band = 58 * s * ts + (growth - 58 * s * (ts - 1));
    const float lists_top = box.y + box.h + 10 * s;
    const float room = std::max(0.0f, bottom - band - lists_top);
    float offset = 0;
    const gfx::Rect area{ix, lists_top, iw, room};
    // The sections' own height: lists_h is cut to the room when it scrolls.
    const float units_h =
        (static_cast<float>(!d.units.empty()) + static_cast<float>(!d.units_lost.empty())) *
        (46 * L.grow + 33) * s;
    const float content =
        L.resources_h + L.spells_h + units_h + L.items_lost_h + L.items_h + (d.note ? 30 * s : 0);
    // The half pixel of slack keeps rounding in the layout from turning on a scrollbar for lists
    // that fit. When everything fits, offset stays 0 and the stored list_scroll is left as it was.
    if (content > room + 0.5f) {
        const float range = content - room;
        offset = std::clamp(d.list_scroll, 0.0f, range);
        input::swipe_area(area, {6, 40 * s});
        if (!widgets::BLOCKED.slot() && inside(area, pointer()) && !input::HELD.slot()) {
            const float wheel = input::mouse_wheel().y;
            if (wheel != 0)
                offset = std::clamp(offset - (wheel > 0 ? 40 * s : -40 * s), 0.0f, range);
        }
        // The scrollbar counts in steps of 40 units while offset is in pixels. With s = 1 and a
        // range of 100 there are ceil(2.5) = 3 steps, and step 3 would mean 120, so it is cut to
        // 100. The offset is taken from the bar only when the bar reports a change; otherwise
        // wheel and swipe positions would snap to whole steps.
        std::uint64_t pos = static_cast<std::uint64_t>(std::round(offset / (40 * s)));
        const auto positions = static_cast<std::uint64_t>(std::ceil(range / (40 * s)));
        const auto page = static_cast<std::uint64_t>(std::max(1.0f, std::floor(room / (40 * s))));
        if (widgets::scrollbar(
                {ix + iw - 16 * s - 12 * s, lists_top + 6 * s, 12 * s, room - 12 * s}, pos, page,
                positions + page))
            offset = std::min(static_cast<float>(pos) * 40 * s, range);
        d.list_scroll = offset;
    }
    std::vector<Target> targets;
    {
        // The clip covers this block only. Tip and buttons are drawn after it and may lie outside
        // the lists area.
        widgets::Clip clip(area);
        // The top of the current section. Every section draws relative to it and then moves it
        // down by its own height, so those heights have to agree with the sum in content.
        float sec = lists_top - offset;
        const float g = L.grow;
        const float W = L.width;
        const auto heading = [&](std::string_view key, std::string_view fallback) {
            centred(caption_text(key, fallback), ix + iw / 2.0f, sec + 18 * s, F, HEADING);
        };
        if (!d.resources.empty()) {
            const std::size_t n = d.resources.size();
            // Reports on an upright touch screen put the resources in two columns; anywhere else
            // they share a single row.
            const bool two = d.report && display::DP.load() > 0 && sh > sw;
            const std::size_t cols = two ? std::min<std::size_t>(n, 2) : n;
            const float row_h = d.report ? 104 * s : (70 * g + 34) * s;
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t row = i / cols;
                const std::size_t col = i % cols;
                // The number of entries in this row, so a short last row is centred. Three
                // resources in two columns leave one in row 1, which lands in the middle.
                const std::size_t m = std::min(cols, n - row * cols);
                const float cx =
                    ix + 30 * s +
                    (static_cast<float>(col) + 0.5f) * (iw - 60 * s) / static_cast<float>(m);
                const auto& [kind, label] = d.resources[i];
                centred(label, cx, std::round(sec + 18 * s + static_cast<float>(row) * 104 * s), F,
                        resource_colour(kind, d.report));
                resource_icon(kind, cx, sec + (27 + 35 * g) * s + static_cast<float>(row) * row_h,
                              70 * g * s);
            }
            sec += L.resources_h;
        }
        if (!d.spells.empty()) {
            heading("NewSpell", "New spells learnt:");
            const std::size_t n = std::min<std::size_t>(d.spells.size(), 4);
            for (std::size_t i = 0; i < n; ++i) {
                // Icon centres divide the width into n + 1 equal parts. With W = 600, two spells
                // and g = 1 the centres are at 200 and 400 and the left edges at 175 and 375.
                const gfx::Rect r{
                    ix + ((static_cast<float>(i) + 1) * W / (static_cast<float>(n) + 1) - 25 * g) *
                             s,
                    sec + 26 * s, 50 * g * s, 50 * g * s};
                const ka::data::SpellDef* spell =
                    (game && game->content) ? game->content->spell(d.spells[i]) : nullptr;
                if (spell) {
                    spell_badges::spell_icon(*spell, r);
                    chrome::silver_frame(r, s);
                }
                targets.push_back({d.spells[i], 1, r});
            }
            sec += L.spells_h;
        }
        const auto portraits = [&](const std::vector<std::uint32_t>& units) {
            // Draws at most four portraits and adds no targets, so units have no tip here.
            const std::size_t n = std::min<std::size_t>(units.size(), 4);
            const float Wi = std::floor(W);
            for (std::size_t k = 0; k < n; ++k) {
                const float left = (static_cast<float>(k) + 1) * Wi / (static_cast<float>(n) + 1) -
                                   std::round(23 * g);
                assets.draw_portrait(units[k], false,
                                     {ix + left * s, sec + 26 * s, 46 * g * s, 46 * g * s});
            }
            sec += (46 * g + 33) * s;
        };
        if (!d.units_lost.empty()) {
            heading("DelUnit", "Characters departed:");
            portraits(d.units_lost);
        }
        if (!d.units.empty()) {
            heading("AddUnit", "Characters joined:");
            portraits(d.units);
        }
        const auto items = [&](const std::vector<std::uint32_t>& list, std::size_t most) {
            // Items beyond the limit are not drawn, and no target is made for them. Losses show up
            // to 4, gains up to 8.
            const std::size_t n = std::min(list.size(), most);
            for (std::size_t i = 0; i < n; ++i) {
                const gfx::Rect r{
                    ix + ((static_cast<float>(i) + 1) * W / (static_cast<float>(n) + 1) - 27 * g) *
                             s,
                    sec + 26 * s, 55 * g * s, 55 * g * s};
                assets.draw_item(list[i], r.x, r.y, r.w);
                targets.push_back({list[i], 0, r});
            }
            sec += (55 * g + 32) * s;
        };
        if (!d.items_lost.empty()) {
            heading("DelItem", "Items lost:");
            items(d.items_lost, 4);
        }
        if (!d.items.empty()) {
            heading("AddItem", "Items received:");
            items(d.items, 8);
        }
        if (d.note) centred(*d.note, ix + iw / 2.0f, sec + 18 * s, F, NOTE);
    }
    // Targets scrolled out of the lists area have no tip.
    std::erase_if(targets, [&](const Target& tg) {
        // Judged by the icon's centre: one that is at least half visible still answers the
        // pointer, while one hidden by the clip cannot bring up a tip over other parts of the
        // window.
        const float cy = tg.rect.y + tg.rect.h / 2.0f;
        return cy < area.y || cy > area.y + area.h;
    });
    // Step 8: the tip, resolved before the buttons it may cover.
    const std::optional<Shown> shown = shown_tip(d, targets, game, s, window, pad, title_grow);
    const Covered covered(shown);
    // Step 9: buttons and keys.
    const bool big = big_marble(d);
    const float dp = display::DP.load();
    const float bw = big ? 120 * dp : 95 * s * ts;
    const float bh = big ? 44 * dp : 36 * s * ts + (growth - 58 * s * (ts - 1));
    const float by = bottom - band + (band - bh) / 2.0f;
    std::uint8_t choice = 4;
    // Three forms of the button row: Yes and No for a question, load and exit for a defeat without
    // an event, and a single OK for the rest. A defeat that has an event uses the single button in
    // the defeat style.
    if (d.question) {
        choice = question_row(ix, iw, by, bw, bh, true, covered);
    } else if (d.defeat && !d.event) {
        const std::string load = std::string(i18n::tr("Load the last save"));
        const std::string exit = std::string(i18n::tr("Exit to main menu"));
        const auto label_w = [&](const std::string& label) {
            const float size = chrome::button_label_size({0, 0, iw, bh}, label);
            return widgets::measure(label, size).width;
        };
        float w1 = std::max(label_w(load) + 24 * s, 95 * s * ts);
        float w2 = std::max(label_w(exit) + 24 * s, 95 * s * ts);
        // Shrinks both buttons by one factor so that together they fit the row and each fits its
        // half. With s = 1, iw = 400 and widths 260 and 140 the bounds are 384 / 400 = 0.96 and
        // 188 / 260 = 0.72; the smaller one wins and the first button becomes 188 wide.
        const float f =
            std::min({1.0f, (iw - 16 * s) / (w1 + w2), (iw / 2.0f - 12 * s) / std::max(w1, w2)});
        w1 *= f;
        w2 *= f;
        const gfx::Rect r1{ix + 0.25f * iw - w1 / 2.0f, by, w1, bh};
        const gfx::Rect r2{ix + 0.75f * iw - w2 / 2.0f, by, w2, bh};
        // The state is read before the button is drawn, so a press already shows in the same
        // frame. With can_load false the button is drawn disabled, and a click on it is ignored
        // below.
        const widgets::ButtonFlags f1 =
            covered.button(r1, [&] { return widgets::button_state(r1, d.can_load); });
        const widgets::ButtonFlags f2 =
            covered.button(r2, [&] { return widgets::button_state(r2, true); });
        chrome::defeat_button(r1, load, d.can_load, f1.down);
        chrome::defeat_button(r2, exit, true, f2.down);
        if (f1.clicked && d.can_load) {
            audio::cue(audio::Cue::Kind::ButtonDown);
            choice = 3;
        } else if (f2.clicked) {
            audio::cue(audio::Cue::Kind::ButtonDown);
            choice = 0;
        } else if (!d.can_load && ok_key(d)) {
            // With a save to go back to, only a button ends the game.
            choice = 0;
        }
    } else {
        const gfx::Rect r{ix + (iw - bw) / 2.0f, by, bw, bh};
        if (d.defeat) {
            const widgets::ButtonFlags f =
                covered.button(r, [&] { return widgets::button_state(r, true); });
            chrome::defeat_button(r, ok_label(), true, f.down);
            if (f.clicked) {
                audio::cue(audio::Cue::Kind::ButtonDown);
                choice = 0;
            }
        } else if (marble(r, ok_label(), covered)) {
            choice = 0;
        }
        // The key is looked at only when no click has answered in this frame.
        if (choice == 4 && ok_key(d)) choice = 0;
    }
    // The tip over the buttons.
    if (shown && game) draw_shown(*shown, *game, s);
    return choice;
}

namespace {

// The offer window: a picture at the left, a text box beside it and, if there are items or
// resources, a band below. Sizes are in units of a window 634 wide, multiplied by s. It shares
// scrolling, tips and button handling with draw_content and returns the same codes, except that it
// never gives 3.
std::uint8_t draw_compact(Dialog& d, assets::Assets& assets, const rules::game::Game* game) {
    const Scales sc = base_scales();
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float bar = chrome::bar_height();
    const float ts = std::max(display::TEXT_SIZE.load(), 1.0f);
    const bool band_on = !d.items.empty() || !d.resources.empty();
    // The height in units without the box: 114 for title and buttons, plus 110 for the band when
    // there is something to put in it. It must agree with band and wh below.
    const float fixed = band_on ? 224.0f : 114.0f;
    float pw = 106;
    float ph = 210;
    const Picture::WindowLit* lit =
        d.picture ? std::get_if<Picture::WindowLit>(&d.picture->value) : nullptr;
    // A lit window picture brings its own size. For any other picture, or none, 106 by 210 is kept
    // free and nothing is drawn there.
    if (lit) {
        pw = static_cast<float>(lit->texture.width());
        ph = static_cast<float>(lit->texture.height());
    }
    float s = sc.opx;
    if (display::LARGE_WINDOWS.load()) {
        const float dp = display::DP.load();
        // The largest scale that fits the screen and does not exceed the density, but never less
        // than opx. With sw 1280, sh 720, bar 0 and fixed + ph = 324 the limits are 2.0 and 2.21,
        // so a density of 1.5 gives 1.5.
        s = std::max(sc.opx, std::min({(sw - 12) / 634, (sh - bar - 4) / (fixed + ph),
                                       dp > 0 ? dp : 2 * sc.opx}));
    }
    // Applied last and in every mode, so the width always fits even when that goes below opx: a
    // screen 640 wide gives 628 / 634, about 0.99.
    s = std::min(s, (sw - 12) / 634);
    const float t = s;
    // Exactly what the button height, 35 * ts * s, gains from larger text.
    const float growth = 35 * (ts - 1) * s;
    const float title_grow = chrome::title_grow();
    const float row_h = 18 * t;
    const float F = 17 * t;
    // The width of the text box less 20 units on each side. With pw 106 the box has 478 units and
    // the text 438.
    const float text_w = (634 - pw - 50 - 40) * s;
    std::vector<widgets::MarkupRow> rows;
    std::vector<std::uint8_t> styles;
    if (d.text) {
        ka::markup::RowStream stream = ka::markup::markup_rows_by(
            *d.text, [text_w](std::size_t) { return text_w; },
            [F](char32_t c) { return widgets::glyph_width(c, F); });
        while (auto row = stream.next()) {
            widgets::MarkupRow mr;
            mr.text = std::move(row->text);
            mr.left = row->paragraph;
            mr.ragged = row->last;
            rows.push_back(std::move(mr));
            // Kept in step with rows, one style for each row, because both are read with the same
            // index when drawing.
            styles.push_back(row->style);
        }
    }
    // The height left for the box on this screen, never under 60 units. The box takes the taller
    // of text and picture, then is cut to this room: with s = 1, 20 rows need 20 * 18 + 36 = 396
    // units.
    const float room = std::max(60 * s, sh - bar - fixed * s - growth - title_grow - 8);
    const float box_h =
        std::min(std::max(static_cast<float>(rows.size()) * row_h + 36 * s, ph * s), room);
    // With s = 1 a box of 300 has room for floor(264 / 18) = 14 rows and the rest is reached by
    // scrolling. At least one row always counts as visible.
    const std::size_t visible =
        static_cast<std::size_t>(std::max(1.0f, std::floor((box_h - 36 * s) / row_h)));
    const float band = band_on ? 110 * s : 0;
    const float ww = 634 * s;
    const float wh = 114 * s + band + growth + box_h + title_grow;
    const float x = std::round((sw - ww) / 2);
    const float y = std::max(2.0f, std::round((sh - bar - wh) / 2));
    chrome::window_grown({x, y, ww, wh}, d.title, 0, false);
    chrome::steel_outline({x + 2 * s, y + wh - 56 * s - growth, ww - 4 * s, 2 * s}, s, 2, 2 * s);
    const float top = y + 45 * s + title_grow;
    // The box starts after an 18 unit margin, the picture and a gap of 14, and ends 18 units
    // before the right edge.
    const gfx::Rect box{x + (pw + 32) * s, top, (634 - pw - 50) * s, box_h};
    chrome::surface_alpha(box, chrome::SurfaceKind::BoxPaper, 1.0f);
    chrome::text_box_sides(box);
    chrome::text_box_frame(box);
    if (lit) {
        // When the screen forces a low box the picture is squeezed to its height, while its width
        // stays.
        const float h = std::min(ph * s, box_h);
        const gfx::Rect r{x + 18 * s, top, pw * s, h};
        paint::image(lit->texture, r, {1, 1, 1, 1});
        chrome::silver_frame(r, s);
    }
    const std::uint64_t first = scrolled(d, rows.size(), visible, box, s);
    const std::size_t shown = std::min(visible, rows.size() - first);
    const bool bar_needed = rows.size() > visible;
    ka_font::with_original_face(ka_font::Face::Body, [&] {
        // Only the rows shown are counted, so a short text sits in the middle of the box.
        float ytop = box.y + (box.h - static_cast<float>(shown) * row_h) / 2.0f;
        for (std::size_t i = 0; i < shown; ++i) {
            const std::size_t r = first + i;
            const gfx::Color colour = ROW_COLOURS[std::min<std::uint8_t>(styles[r], 3)];
            widgets::draw_markup_row_in_face(rows[r], box.x + 20 * s, ytop + 17 * t,
                                             text_w - (bar_needed ? 16 * s : 0), F,
                                             [&](std::string_view text, float px, float py) {
                                                 widgets::text(text, px, py, F, colour);
                                             });
            ytop += row_h;
        }
    });
    std::vector<Target> targets;
    if (band_on) {
        const float bt = box.y + box.h + 14 * s;
        if (!d.items.empty()) {
            centred(caption_text("AddItem", "Items received:"), x + ww / 2, bt + 15 * s, F,
                    HEADING);
            const std::size_t n = d.items.size();
            for (std::size_t i = 0; i < n; ++i) {
                const float left =
                    (static_cast<float>(i) + 1) * 634 / (static_cast<float>(n) + 1) - 25;
                const gfx::Rect r{x + left * s, bt + 28 * s, 50 * s, 50 * s};
                assets.draw_item(d.items[i], r.x, r.y, r.w);
                targets.push_back({d.items[i], 0, r});
            }
        }
        const std::size_t n = d.resources.size();
        for (std::size_t i = 0; i < n; ++i) {
            // Resources are spread across the whole window by the same rule; they get no targets
            // and so no tips.
            const float cx = x + (static_cast<float>(i) + 1) * ww / (static_cast<float>(n) + 1);
            centred(d.resources[i].second, cx, bt + 15 * s, F, {0.55f, 0.72f, 1.0f, 1});
            resource_icon(d.resources[i].first, cx, bt + 56 * s, 65 * s);
        }
    }
    const float bw = 96 * ts * s;
    const float bh = 35 * ts * s;
    const float band_top = y + wh - 55 * s - growth;
    // Centres the button in its row. With s = 1 and normal text the row is 53 high and the button
    // 35, leaving 9 above it.
    const float by = band_top + (53 * s + growth - bh) / 2;
    std::uint8_t choice = 4;
    // A pad of 0 turns off the default spell card and the placing under the title, so a tip shows
    // only for a hovered or pressed item, near the pointer.
    const std::optional<Shown> tip = shown_tip(d, targets, game, s, {x, y, ww, wh}, 0, 0);
    const Covered covered(tip);
    if (d.question) {
        choice = question_row(x, ww, by, bw, bh, !d.yes_disabled, covered);
    } else {
        if (marble({x + (ww - bw) / 2, by, bw, bh}, i18n::tr("OK"), covered)) choice = 0;
        if (choice == 4 && ok_key(d)) choice = 0;
    }
    // Painted last so that the tip lies over the buttons it covers.
    if (tip && game) draw_shown(*tip, *game, s);
    return choice;
}

}  // namespace

}  // namespace ui::dialog
