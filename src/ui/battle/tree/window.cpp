/*
 * Draws the open tree's window for one frame and applies the player's input to the shared state.
 * overlay() lays out a sheet of the focused kind beside or above the tree pane, runs the mode
 * button, and passes the rest of the pane to line_view() or web_view(). The kind that a view
 * returns becomes the focus for the next frame. The other functions set the scale and draw pieces
 * such as the portrait and the tag that web_view() uses.
 */
#include "ui/battle/tree/window.h"

#include <algorithm>

#include "rules/content/content.h"
#include "rules/game/game.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/battle/sheet/band.h"
#include "ui/battle/sheet/sheet.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/input/focus.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::evo_tree {

namespace {

namespace sheet = unit_sheet;
using ka_font::Face;

// The legacy flag must match the metrics the text is later drawn with, or boxes sized from this
// width will not fit it.
float text_width(std::string_view text, float size, bool legacy) {
    return ka_font::legacy_metrics_if(legacy, [&] { return widgets::measure(text, size).width; });
}

// A rounded rectangle: two crossing rectangles and four corner discs.
void rounded(gfx::Rect r, float radius, gfx::Color colour) {
    // Expects a radius of at most half the shorter side; beyond that these widths and heights turn
    // negative.
    paint::fill({r.x + radius, r.y, r.w - 2 * radius, r.h}, colour);
    paint::fill({r.x, r.y + radius, r.w, r.h - 2 * radius}, colour);
    paint::circle(r.x + radius, r.y + radius, radius, colour);
    paint::circle(r.x + r.w - radius, r.y + radius, radius, colour);
    paint::circle(r.x + radius, r.y + r.h - radius, radius, colour);
    paint::circle(r.x + r.w - radius, r.y + r.h - radius, radius, colour);
}

void square_outline(float cx, float cy, float side, float width, gfx::Color colour) {
    paint::outline({cx - side / 2, cy - side / 2, side, side}, width, colour);
}

// Shows the kind itself and not the squad's unit: a new unit of that kind is made, healed to full
// and measured. A kind that the content lacks draws nothing.
void draw_sheet(const rules::content::Content& content, const assets::Assets& assets,
                gfx::Rect area, Kind kind, bool band) {
    const rules::content::UnitId id(kind);
    const auto* def = content.try_unit(id);
    if (def == nullptr) return;
    rules::units::Unit unit =
        rules::units::Unit::make(content, id, rules::formation::Row::Front, 0);
    unit.heal_full(content);
    const rules::units::Stats stats = unit.stats(content);
    // Hero classes and undead show a wage of 0. Other wages are clamped to the 32-bit range before
    // the cast, so a huge one shows as the limit instead of wrapping.
    const bool unpaid_kind = rules::content::HeroClass::of_unit(id).has_value() ||
                             def->nature == ka::data::Nature::Undead;
    sheet::Sheet s = sheet::of_unit(unit, content, def->name, stats);
    s.wage = unpaid_kind ? 0
                         : static_cast<std::int32_t>(
                               std::clamp<std::int64_t>(content.wage(id), INT32_MIN, INT32_MAX));
    std::optional<std::uint32_t> hovered;
    if (band) {
        sheet::draw_band(assets, content, area, s, false, hovered);
    } else {
        sheet::draw(assets, content, area, s, false, hovered);
    }
}

}  // namespace

// Pixels per size unit: the display's DP when it is positive, else the chrome scale. phone() tests
// the same value, so a positive DP also selects the phone layout.
float unit_u() {
    const float dp = display::DP.load();
    return dp > 0.0f ? dp : chrome::k();
}

bool phone() {
    return display::DP.load() > 0.0f;
}

// A round button in the lower right corner of r, larger on a phone held upright. The icon is laid
// out in sixths of the side and drawn over the button: at a side of 36 the top square is centred
// at height 9, the bar lies at 15, and three squares sit at 24, centred 9, 18 and 27 across.
bool pane_button(gfx::Rect r) {
    const float k = chrome::k();
    const float b = phone() && frame_state::screen_h() > frame_state::screen_w()
                        ? 44.0f * display::DP.load()
                        : 36.0f * k;
    const float x0 = r.x + r.w - b - 4.0f * k;
    const float y0 = r.y + r.h - b - 4.0f * k;
    const bool clicked = widgets::button_sized(x0, y0, b, b, "", true, 0.5f * b);
    const float o = b / 6.0f;
    const float q = 1.5f * o;
    const float w = 1.5f * k;
    paint::line(x0 + b / 2, y0 + q, x0 + b / 2, y0 + 2.5f * o, w, ICON);
    paint::line(x0 + q, y0 + 2.5f * o, x0 + b - q, y0 + 2.5f * o, w, ICON);
    for (const float cx : {x0 + q, x0 + b / 2, x0 + b - q}) {
        square_outline(cx, y0 + 4.0f * o, 1.2f * o, w, ICON);
    }
    square_outline(x0 + b / 2, y0 + q, 1.2f * o, w, ICON);
    return clicked;
}

void portrait_box(const assets::Assets& assets, Kind kind, gfx::Rect box,
                  std::optional<gfx::Color> highlight) {
    paint::fill({box.x - 2, box.y - 2, box.w + 4, box.h + 4}, {0.0f, 0.0f, 0.0f, 0.6f});
    assets.draw_portrait(kind, false, box);
    paint::outline({box.x - 1, box.y - 1, box.w + 2, box.h + 2}, 1.0f, {0.85f, 0.85f, 0.85f, 0.8f});
    if (!highlight) return;
    chrome::glow_frame(box, *highlight, true);
    const float k = chrome::k();
    // On a box narrower than 24 k, as in a web zoomed far out, a thick second outline 5 k outside
    // is added to the glow.
    if (box.w < 24.0f * k) {
        const float out = 5.0f * k;
        paint::outline({box.x - out, box.y - out, box.w + 2 * out, box.h + 2 * out}, 3.0f * k,
                       *highlight);
    }
}

// Centres the tag above the box and then moves it into the view, so near the top edge it can cover
// the box.
void selected_tag(gfx::Rect view, gfx::Rect box) {
    const float u = unit_u();
    const float s = 12.0f * u;
    const float a = u;
    const std::string_view text = i18n::tr("selected");
    const float tw = text_width(text, s, phone());
    const float w = tw + 8.0f * a;
    const float h = 4.0f * a + 1.25f * s;
    float x = box.x + box.w / 2 - w / 2;
    // With a view from 0 to 300 and a tag 80 wide, a box centred at 290 asks for 250 and gets 220.
    // The left edge is applied last, so it wins when the tag is wider than the view.
    x = std::max(std::min(x, view.x + view.w - w), view.x);
    float y = box.y - 3.0f * a - h;
    y = std::max(std::min(y, view.y + view.h - h), view.y);
    rounded({x, y, w, h}, 0.35f * h, PANEL);
    ka_font::legacy_metrics_if(phone(), [&] {
        chrome::shadow_centered(text, x + w / 2, y + 2.0f * a + 0.9f * s, s, PLAIN);
    });
}

void overlay(const rules::game::Game& game, const assets::Assets& assets, gfx::Rect area) {
    const std::optional<std::size_t> open = OPEN.slot();
    if (!open) return;
    // This copy keeps the model alive while the views below work on a reference to it.
    const std::shared_ptr<const Model> model = MODEL.slot();
    if (!model) return;
    // The squad can shrink while the tree is open, so the index is checked each frame before it is
    // used.
    if (*open >= game.squad.size() || !game.content) {
        close();
        return;
    }
    const rules::content::Content& content = *game.content;

    // Worked out anew each frame from the unit's present state, unlike the model, which is built
    // once in open().
    std::vector<Kind> promotable;
    for (const auto& step : game.squad[*open].upgrade_tree(content, *open == 0)) {
        if (step.open) promotable.push_back(step.target.value);
    }

    const chrome::Styled win = chrome::window_grown(area, i18n::tr("Development tree"), 0, true);
    if (win.closed) {
        close();
        return;
    }
    if (!widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot() && widgets::esc_pressed()) {
        // Marks the key press as used, so code that checks this flag later in the frame does not
        // act on the same press.
        widgets::SWALLOWED.slot() = true;
        close();
        return;
    }

    const float k = chrome::k();
    const float u = unit_u();
    const bool on_phone = phone();
    const gfx::Rect c = win.content;
    const bool portrait = on_phone && c.w < c.h;
    gfx::Rect sheet_area;
    gfx::Rect tree;
    if (portrait) {
        // Upright, the sheet takes the top 42%: with a height of 1000 and k at 1 it runs from 4 to
        // 420 and the tree from 424 to 996. Otherwise they stand side by side: at a width of 1000
        // the sheet runs from 8 to 368 and the tree from 400 to 992.
        sheet_area = {c.x + 4 * k, c.y + 4 * k, c.w - 8 * k, 0.42f * c.h - 4 * k};
        tree = {c.x + 4 * k, c.y + 0.42f * c.h + 4 * k, c.w - 8 * k, c.h - 0.42f * c.h - 8 * k};
    } else {
        sheet_area = {c.x + 8 * k, c.y + 8 * k, 0.36f * c.w, c.h - 16 * k};
        tree = {c.x + 0.4f * c.w, c.y + 6 * k, 0.6f * c.w - 8 * k, c.h - 12 * k};
    }

    const Kind focus = FOCUS.slot();
    if (std::find(promotable.begin(), promotable.end(), focus) != promotable.end()) {
        const float bh = on_phone ? 14.0f * u * 1.6f : 24.0f * k;
        paint::fill({sheet_area.x, sheet_area.y, sheet_area.w, bh}, {0.04f, 0.12f, 0.05f, 0.9f});
        const float size = 14.0f * u;
        ka_font::legacy_metrics_if(on_phone, [&] {
            chrome::shadow_centered(i18n::tr("can promote now"), sheet_area.x + sheet_area.w / 2,
                                    sheet_area.y + bh / 2 + 0.35f * size, size, PROMOTE);
        });
        // The strip's height is taken off the sheet, which must therefore be drawn after this.
        sheet_area.y += bh;
        sheet_area.h -= bh;
    }
    draw_sheet(content, assets, sheet_area, focus, portrait);

    paint::fill({tree.x - 2, tree.y - 2, tree.w + 4, tree.h + 4}, {0.0f, 0.05f, 0.02f, 0.22f});
    paint::outline({tree.x - 2, tree.y - 2, tree.w + 4, tree.h + 4}, 1.5f * k,
                   {0.02f, 0.06f, 0.03f, 0.9f});

    const std::string_view label =
        MODE.slot() != 0 ? i18n::tr("Back to the line") : i18n::tr("Whole tree");
    const Face face = on_phone ? Face::Sans : static_cast<Face>(2);
    const float label_size = on_phone ? 12.0f * u : 14.0f * k;
    // Measured in the button's own face, so its width follows the translated label.
    const float lw = ka_font::with_face(face, [&] { return text_width(label, label_size, true); });
    const float bx = tree.x + 4.0f * u;
    const float by = tree.y + 2.0f * u;
    const bool toggled = ka_font::with_face(face, [&] {
        return on_phone ? widgets::button_plain_sized(bx, by, lw + 16.0f * u, 27.0f * u, label,
                                                      true, label_size)
                        : widgets::button_sized(bx, by, lw + 24.0f * u, 28.0f * k, label, true,
                                                label_size);
    });
    // Runs before the mode is read for drawing, so the new view appears in this same frame while
    // the button keeps its old label until the next.
    if (toggled) {
        if (MODE.slot() != 0) {
            to_line();
        } else {
            MODE.slot() = 1;
            WEB_FIT.slot() = true;
        }
    }

    const float bar = std::min(tree.h, (on_phone ? 27.0f * u : 28.0f * k) + 4.0f * u);
    // The height is kept at 1 or more because the web's zoom is derived from it and pan_step()
    // divides by the zoom.
    const gfx::Rect view{tree.x, tree.y + bar, tree.w, std::max(tree.h - bar, 1.0f)};
    const bool web = MODE.slot() != 0;
    const ViewIn in{view, *model, content, assets, promotable, focus};
    const std::optional<Kind> tapped = web ? web_view(in) : line_view(in);
    if (tapped) {
        FOCUS.slot() = *tapped;
        // A tap in the web leads back to the line view, which then starts at the kind just
        // focused.
        if (web) to_line();
    }
}

}  // namespace ui::evo_tree
