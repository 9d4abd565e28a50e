/*
 * Builds an item's description as coloured, wrapped lines and fits them into a box. lines_at
 * produces the lines for both users: tooltip_size measures them to choose a box, and layout wraps
 * them again inside a given rectangle, shrinking until they fit. draw paints the frame, calls
 * layout and paints the picture and lines from its result. Sizes also depend on display::DP,
 * display::TEXT_SIZE and the font mode, read afresh on each call, so measuring and drawing agree
 * only while those stay the same.
 */
#include "ui/dialogs/item_text.h"

#include <algorithm>
#include <cmath>

#include "ka/markup.h"
#include "rules/game/game.h"
#include "rules/items/item_text.h"
#include "ui/art/assets.h"
#include "ui/battle/badges/badges.h"
#include "ui/battle/sheet/lines.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/display_fit.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/widgets/markup_rows.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::item_text {

namespace {

using ka::data::ArtefactType;
using ka::data::MagicSchool;

// The name and the bonus are white, the restriction grey, the description pale yellow and the
// effects orange.
constexpr gfx::Color WHITE{1, 1, 1, 1};
constexpr gfx::Color GREY{0.608f, 0.608f, 0.608f, 1};
constexpr gfx::Color PALE_YELLOW{0.902f, 0.902f, 0.510f, 1};
constexpr gfx::Color ORANGE{0.922f, 0.647f, 0.294f, 1};

// These numbers are stored in Line::face and cast straight to ka_font::Face by face_of, so they
// must keep matching that enum's values.
constexpr std::uint8_t NAME_FACE = 2;
constexpr std::uint8_t BODY_FACE = 0;

ka_font::Face face_of(std::uint8_t face) {
    return static_cast<ka_font::Face>(face);
}

// The face's native point size: its bitmap font's cap height, else 11.
float native_points(std::uint8_t face) {
    // The borrow stays in a local until the return because the font reference below may point into
    // the cache.
    auto cache = ka_font::FONTS.slot().borrow();
    const std::optional<ka_font::BitmapFont>& font = ka_font::look_up(*cache, face_of(face), false);
    if (font && font->cap_height > 0.0f) return font->cap_height;
    return 11.0f;
}

bool bitmap_fonts_on() {
    return ka_font::MODE.slot() == ka_font::FontMode::Original;
}

// The text's rows wrapped to `wrap`, each a Line of the face, size and colour.
void add_wrapped(std::vector<Line>& out, std::string_view text, float wrap, float size,
                 std::uint8_t face, gfx::Color colour) {
    // Glyph widths depend on the current face, so with bitmap fonts the wrapping runs under the
    // face the line is later drawn in. Otherwise rows would break at widths that differ from the
    // drawn ones.
    const auto rows = [&] {
        const auto measure = [size](char32_t c) { return widgets::glyph_width(c, size); };
        const auto width = [wrap](std::size_t) { return wrap; };
        return ka::markup::wrap_by(text, width, measure);
    };
    std::vector<ka::markup::Row> wrapped =
        bitmap_fonts_on() ? ka_font::with_face(face_of(face), rows) : rows();
    for (ka::markup::Row& row : wrapped)
        out.push_back(Line{std::move(row.text), row.last, colour, size, face});
}

std::string rtrim(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                             text.back() == '\r'))
        text.pop_back();
    return text;
}

// Each line is rounded on its own, exactly as draw advances from line to line. Three lines of size
// 11 take 13 pixels each, 39 in all, where rounding the sum 37.95 would give 38.
float line_heights(const std::vector<Line>& lines) {
    float total = 0.0f;
    for (const Line& line : lines) total += std::round(1.15f * line.size);
    return total;
}

// The touch floor of step 1: the scale on touch screens raised towards the
// screen's fit and the device density.
float touch_floor(float s) {
    // A density of zero or less means no touch screen, here and in layout and draw, and the scale
    // is left alone.
    const float dp = display::DP.load();
    if (!(dp > 0.0f)) return s;
    // W is the scale at which 480 units fill the screen's width less 12 pixels, H the one at which
    // 211 units fill the height below the bar less 4.
    const float W = (frame_state::screen_w() - 12.0f) / 480.0f;
    const float H = (frame_state::screen_h() - chrome::bar_height() - 4.0f) / 211.0f;
    float m = std::min({W, H, dp});
    m = display::snap(std::max(m, s));
    // Snapping may round up past the width, so W caps the result again, but it never falls below
    // the s passed in: with s 2 and W 1.5 the result is 2.
    return std::max(s, std::min(W, m));
}

// Tooltips know just two sizes: a setting of 1.5 gives 1.2 and one of 0.8 gives 1. Elsewhere the
// setting is used as it is.
float text_factor(bool tooltip) {
    const float setting = display::TEXT_SIZE.load();
    if (tooltip) return setting > 1.001f ? 1.2f : 1.0f;
    return setting;
}

}  // namespace

std::optional<std::string_view> restriction_key(ArtefactType type,
                                                std::optional<MagicSchool> school) {
    // An optional without a school equals none of them, so both flags are false and the last
    // choice of each branch applies: a shield without a school is "OnlyForWarriors", a staff
    // "OnlyForMages", and a type under default has no key.
    const bool death = school == MagicSchool::Death;
    const bool mage = school == MagicSchool::Life || school == MagicSchool::Elemental;
    switch (type) {
        case ArtefactType::BlowWeapon:
        case ArtefactType::Shield:
            return death ? "NotForUse" : mage ? "OnlyForMages" : "OnlyForWarriors";
        case ArtefactType::ShotWeapon:
            return death ? "NotForUse" : mage ? "OnlyForMages" : "OnlyForBowmans";
        case ArtefactType::Staff:
            if (death) return "OnlyForDeathMages";
            if (school == MagicSchool::Life) return "OnlyForLifeMages";
            if (school == MagicSchool::Elemental) return "OnlyForElementalMages";
            return "OnlyForMages";
        default:
            if (death) return "NotForUse";
            if (mage) return "OnlyForMages";
            return std::nullopt;
    }
}

float effective_scale(float s, bool tooltip) {
    float scale = touch_floor(s);
    if (const float f = text_factor(tooltip); f != 1.0f) scale = display::snap(scale * f);
    return scale;
}

// The order is name, restriction, blank line, description, effects, bonus. Without content or for
// an unknown item the result is empty, which layout treats as a total height of 0.
std::vector<Line> lines_at(const rules::game::Game& game, ItemId item, float wrap, float s,
                           float line_factor, bool tooltip, float multiplier) {
    std::vector<Line> out;
    if (!game.content) return out;
    const ka::data::ArtefactDef* def = game.content->try_item(item);
    if (!def) return out;
    const float D = line_factor * multiplier * effective_scale(s, tooltip);
    // With the fallback native size of 11 and D at 1 this gives about 15.3 pixels, and such a line
    // takes round(17.57) = 18 pixels of height.
    const float name_size = native_points(NAME_FACE) * D / 0.72f;
    const float body = native_points(BODY_FACE) * D / 0.72f;
    const rules::item_text::Lookup lookup = [](std::string_view key) {
        return spell_badges::label(key);
    };

    add_wrapped(out, def->name, wrap, name_size, NAME_FACE, WHITE);
    if (!def->descript.empty()) {
        // The restriction appears only together with a description; an item without one goes from
        // its name straight to the effects.
        if (const auto key = restriction_key(def->artefact_type, def->magic))
            add_wrapped(out, spell_badges::label(*key), wrap, body, BODY_FACE, GREY);
        // This empty line is a spacer: line_heights counts it and draw moves down by it without
        // painting.
        out.push_back(Line{std::string(), true, GREY, body, BODY_FACE});
        add_wrapped(out, def->descript, wrap, body, BODY_FACE, PALE_YELLOW);
    }
    // Trimming first keeps trailing line breaks from adding rows and drops effects that are only
    // white space.
    if (const std::string effects = rtrim(rules::item_text::effect_text(*def, lookup));
        !effects.empty())
        add_wrapped(out, effects, wrap, body, BODY_FACE, ORANGE);
    if (def->bonus) {
        const std::string title = unit_sheet::bonus_title(*def->bonus);
        add_wrapped(out, rules::item_text::bonus_line(title, lookup), wrap, body, BODY_FACE, WHITE);
    }
    return out;
}

gfx::Vec2 tooltip_size(const rules::game::Game& game, ItemId item, float s) {
    const float f = display::TEXT_SIZE.load() > 1.001f ? 1.2f : 1.0f;
    const float w = std::fmin(frame_state::screen_w() - 12.0f, 272.0f * s * f);
    // 32 units are the 16-unit margins at both sides, the same as layout takes off for Floating,
    // so the first pass there wraps alike. At s 2 and normal text size the box is 544 pixels wide,
    // if the screen allows, and the text wraps at 480.
    const std::vector<Line> lines = lines_at(game, item, w - 32.0f * s, s, 1.0f, true, 1.0f);
    const float h = std::min(frame_state::screen_h() - 8.0f, 32.0f * s + line_heights(lines));
    return {w, h};
}

Layout layout(const rules::game::Game& game, ItemId item, gfx::Rect rect, TooltipStyle style,
              float s) {
    const bool touch = display::DP.load() > 0.0f;
    // Dividing by s turns 12 density-scaled pixels into units, since they are multiplied by the
    // scale again later. With a density of 2 and s of 3, e is 8 and the text starts at 72 + 8 + 8
    // = 88 units.
    const float e = touch ? 12.0f * display::DP.load() / s : 0.0f;
    const float L = style == TooltipStyle::PictureLeft ? 72.0f + e + 8.0f : 16.0f;
    const float multiplier = style == TooltipStyle::PictureLeft ? 1.25f : 1.0f;
    const float reserve = style == TooltipStyle::PictureAbove ? 63.0f : 0.0f;
    const bool tooltip = style == TooltipStyle::Floating;
    const float d = effective_scale(s, tooltip);

    Layout out;
    out.h = s;
    out.l = 1.0f;
    // Every shrink step wraps anew, because a new text size or width changes the number of rows.
    const auto lay = [&] {
        out.lines =
            lines_at(game, item, rect.w - (L + 16.0f) * out.h, out.h, out.l, tooltip, multiplier);
        out.total = line_heights(out.lines);
    };
    lay();
    // The room for text is the rectangle less the picture's 63 units or the floating box's two
    // 16-unit margins, both of which shrink along with h.
    while (out.total >
           rect.h - reserve * out.h - (style == TooltipStyle::Floating ? 32.0f * out.h : 0.0f)) {
        // On touch screens only the text shrinks, through l, and picture and margins keep their
        // size; elsewhere h shrinks everything. The bound is tested before the step, so from 1 the
        // scale goes 0.9, 0.81, 0.729, 0.6561 and stops at 0.59049, even if the text still
        // overflows.
        if (touch) {
            if (!(d * out.l > 0.6f * s)) break;
            out.l *= 0.9f;
        } else {
            if (!(out.h > 0.6f * s)) break;
            out.h *= 0.9f;
        }
        lay();
    }
    const float h = out.h;
    switch (style) {
        case TooltipStyle::Boxed:
            out.top = std::max(4.0f * h, std::floor((rect.h - out.total) / 2.0f));
            break;
        case TooltipStyle::Floating:
            out.top = 16.0f * h;
            break;
        case TooltipStyle::PictureLeft:
            out.top = std::max(0.0f, std::floor((rect.h - out.total) / 2.0f));
            break;
        case TooltipStyle::PictureAbove:
            // Picture and text are centred as one block: a height of 300, a total of 100 and h 1
            // give 68 + 63 = 131.
            out.top = std::floor((rect.h - out.total - 63.0f * h) / 2.0f) + 63.0f * h;
            break;
    }
    out.top += rect.y;
    out.left = rect.x + L * h;
    out.width = rect.w - (L + 16.0f) * h;
    return out;
}

void draw(const rules::game::Game& game, const assets::Assets& assets, ItemId item, gfx::Rect rect,
          TooltipStyle style, float s) {
    if (style == TooltipStyle::Boxed) {
        chrome::text_box_no_corners(rect);
    } else {
        chrome::surface_alpha(rect, chrome::SurfaceKind::BoxPaper, 1.0f);
        chrome::text_box_sides(rect);
        chrome::text_box_frame(rect);
    }
    const bool touch = display::DP.load() > 0.0f;
    // The layout runs inside this lambda so that on touch screens wrapping and painting both use
    // the legacy metrics.
    const auto body = [&] {
        const Layout lay = layout(game, item, rect, style, s);
        const float h = lay.h;
        if (style == TooltipStyle::PictureLeft) {
            // This must equal e in layout, which leaves 8 units between the picture's right edge
            // and the text.
            const float e = touch ? 12.0f * display::DP.load() / s : 0.0f;
            assets.draw_item(item.value, rect.x + e * h,
                             rect.y + std::floor((rect.h - 72.0f * h) / 2.0f), 72.0f * h);
        } else if (style == TooltipStyle::PictureAbove) {
            // 8 units above plus a height of 55 make up the 63 units that layout reserves.
            assets.draw_item(item.value, rect.x + std::floor((rect.w - 55.0f * h) / 2.0f),
                             rect.y + 8.0f * h, 55.0f * h);
        }
        float above = 0.0f;
        for (const Line& line : lay.lines) {
            if (line.text.empty()) {
                above += std::round(1.15f * line.size);
                continue;
            }
            const float baseline = lay.top + above + 0.85f * line.size;
            const widgets::MarkupRow row{line.text, true, true, false};
            const auto one = [&] {
                widgets::draw_markup_row_in_face(row, lay.left, baseline, lay.width, line.size,
                                                 [&](std::string_view text, float x, float y) {
                                                     widgets::text(text, x, y, line.size,
                                                                   line.colour);
                                                 });
            };
            if (bitmap_fonts_on())
                ka_font::with_face(face_of(line.face), one);
            else
                one();
            above += std::round(1.15f * line.size);
        }
    };
    if (touch)
        ka_font::with_legacy_metrics(body);
    else
        body();
}

}  // namespace ui::item_text
