/*
 * Draws a place's picture with the script's offers under it, and turns a click on the button into
 * map events. Control runs from main_hall through the body face into hall_offers_in_face, which
 * lays out, draws and handles clicks in one pass and hands over to description_box_in_face when
 * nothing is offered. The pick and both scroll positions live in BuildingView between frames,
 * while the row list is built anew on each call. The drawn list is kept in HALL_LIST and made
 * again only when its key changes. A returned screen must be passed on by the caller, as it is the
 * outcome of the events just run.
 */
#include "ui/windows/town/main_hall.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gfx/window.h"
#include "ka/markup.h"
#include "rules/script/labels.h"
#include "rules/script/run.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/dialogs/story.h"
#include "ui/display/display_fit.h"
#include "ui/display/window_layout.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/panels.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/treat.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/markup_rows.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/windows/hall_ink.h"
#include "ui/windows/town/refusals.h"

namespace ui::building_view {

namespace {

using rules::world::LocationKind;

// The arrangement number picks rows in the layout tables. It is zero outside the tall layout,
// whatever the slot holds.
std::uint8_t stack() {
    return tall_layout() ? window_layout::STACK.slot() : std::uint8_t{0};
}

// Scrolls a first row by one a frame on the wheel over `area`.
void wheel_scroll(const gfx::Rect& area, std::uint64_t& top, std::uint64_t last) {
    // The wheel moves one row however far it turned. Only the downward step is held to `last`, so
    // a caller whose list has shrunk must clamp `top` itself afterwards, as both callers do.
    if (!widgets::mouse_in(area) || widgets::BLOCKED.slot() || input::HELD.slot()) return;
    const float w = widgets::wheel();
    if (w < 0)
        top = std::min(top + 1, last);
    else if (w > 0 && top > 0)
        --top;
}

// Nearest filtering keeps the bitmap letters sharp when the picture is stretched by k.
gfx::Texture texture_of(const ka::gfx::Image& image) {
    if (gfx::TextureFactory* f = HALL_TEXTURES.slot())
        return f->make(image.width, image.height, image.rgba, gfx::Filter::Nearest);
    return gfx::Texture::make(image.width, image.height, image.rgba, gfx::Filter::Nearest);
}

// The list picture of the key: paper, frame strips, the rows in ink.
std::optional<gfx::Texture> list_picture(const HallListKey& key, const ka_font::BitmapFont& font) {
    // A size of zero or above 65535 gives no picture, and the caller then draws the plain list
    // instead.
    if (key.width == 0 || key.height == 0 || key.width > 65535 || key.height > 65535)
        return std::nullopt;
    // The paper is the one image the picture can't do without; the side strips below may be
    // missing.
    auto paper = chrome::image("Windows/Win-paper.lit");
    if (!paper) return std::nullopt;
    hall_ink::HallPage page;
    page.paper = std::move(*paper);
    page.width = key.width;
    page.height = key.height;
    page.text_width = static_cast<float>(key.width);
    auto left = chrome::image("Windows/Big_Frame_1a.lit");
    auto right = chrome::image("Windows/Big_Frame_2a.lit");
    // The strips are used only as a pair, and only when each, doubled and with 8 pixels added, is
    // narrower than the page. On a page 586 wide a strip of 288 passes (584) and one of 289
    // doesn't (586).
    if (left && right && 2 * left->width + 8 < key.width && 2 * right->width + 8 < key.width) {
        chrome::scale_channels(*left, {1024, 1024, 1024}, {-223, -215, 0});
        chrome::scale_channels(*right, {1024, 1024, 1024}, {-223, -215, 0});
        page.strips = std::make_pair(std::move(*left), std::move(*right));
    }
    // A row with a letter the font lacks is left out here. hall_offers_in_face draws it over the
    // finished picture with plain_row, using the same covers test, so the two must stay in step.
    for (const HallListKey::Row& row : key.rows) {
        if (!font.covers(row.text)) continue;
        page.lines.push_back(hall_ink::HallLine{row.text, row.ink[0], row.ink[1], row.ink[2],
                                                static_cast<float>(row.offset),
                                                row.selected ? 1u : 0u});
    }
    return texture_of(hall_ink::draw(page, font));
}

// One visible row of the current frame. `position` counts from the start of the whole offer list,
// not from the first visible row, so a pick survives scrolling.
struct HallRow {
    std::uint64_t position = 0;
    bool quest = false;
    std::uint16_t event = 0;
    std::string title;
    gfx::Rect rect;
};

// The amounts are the complements to 255 of the inks in the list key: 255, 255, 155 here against
// 0, 0, 100 there for a quest. Change the two together, or rows drawn by the two ways will differ
// in colour. The title is cut one row height short of the row's right end.
void plain_row(const HallRow& row, float rh, float size) {
    const std::string title = widgets::ellipsize(row.title, row.rect.w - rh, size);
    if (row.quest)
        chrome::subtractive_text(title, row.rect, size, 255, 255, 155);
    else
        chrome::subtractive_text(title, row.rect, size, 155, 255, 155);
}

// The install's own Russian wording comes first; if it lacks the text, the translation table
// answers as for other languages.
std::string take_label() {
    if (i18n::lang() == i18n::Lang::Ru)
        if (auto t = chrome::window_text("Building", "TakeQuest")) return *t;
    return std::string(i18n::tr("Take quest"));
}

}  // namespace

// The kind decides first, and the picture's type and variant matter only for altars and ruins.
// Ruins of type 12, variant 8 give the ruined house, while type 8, variant 8 gives the plain ruin.
std::optional<std::string> picture_name(const rules::world::Location& place) {
    const auto [type, variant] = place.picture;
    switch (place.kind) {
        case LocationKind::Town:
            return "S_Town";
        case LocationKind::Village:
            return "S_Village";
        case LocationKind::Castle:
        case LocationKind::Fort:
            return "S_Castle";
        case LocationKind::Tavern:
            return "S_Tavern";
        case LocationKind::Market:
            return "S_Market";
        case LocationKind::Church:
            return "S_Church";
        case LocationKind::Altar:
            return variant == 2 ? "S_Grave" : "S_Ruin";
        case LocationKind::Ruins:
            if ((type == 8 && variant == 5) || (type == 12 && (variant == 8 || variant == 3)))
                return "S_RuinedHouse";
            return "S_Ruin";
        default:
            return std::nullopt;
    }
}

// False covers both a kind without a picture and a picture that couldn't be had. Nothing is drawn
// then, so the caller must have painted a background first.
bool building_picture(const rules::world::Location& place, const gfx::Rect& rect) {
    const auto name = picture_name(place);
    if (!name) return false;
    const auto t = chrome::win(*name);
    if (!t) return false;
    paint::image(*t, rect, gfx::WHITE);
    return true;
}

// Without a place here nothing is drawn at all. The marble goes down before the picture so that a
// place without one still has a filled upper part; the silver frame is added only around a real
// picture.
std::optional<Screen> main_hall(Frame& in, const gfx::Rect& window, BuildingView& view) {
    const rules::world::Location* place = location_here(in.game);
    if (!place) return std::nullopt;
    const float k = chrome::k();
    const gfx::Rect up = window_layout::upper(window_layout::Frame::now(), stack(), window);
    chrome::surface_alpha(up, chrome::SurfaceKind::Marble, 1.0f);
    if (building_picture(*place, up))
        chrome::silver_frame(gfx::Rect{up.x + 2 * k, up.y + 2 * k, up.w - 4 * k, up.h - 4 * k}, k);
    // The offers measure and fit their text in whatever face is current, so the face has to be set
    // around the whole call. The market does the same.
    return ka_font::with_face(ka_font::Face::Body,
                              [&] { return hall_offers_in_face(in, window, view); });
}

// Order matters in here: the pick is checked against the offers before it is used, the scroll is
// clamped before rows are built, and a row click is taken before the button reads the pick.
std::optional<Screen> hall_offers_in_face(Frame& in, const gfx::Rect& window, BuildingView& view) {
    rules::game::Game& game = in.game;
    const float k = chrome::k();
    const float t = std::max(display::TEXT_SIZE.load(), 1.0f);
    const bool is_tall = tall_layout();
    const std::uint8_t mode = stack();

    gfx::Rect band{window.x + 248 * k, window.y + 298.65f * k, 586 * k, 28.7f * k};
    if (is_tall) {
        // One height for each arrangement number, so number 1 puts the divider at 718.65. The
        // index is capped at 3 to stay inside the table.
        const float ys[4] = {298.65f, 718.65f, 577.3f, 298.65f};
        band.x = window.x + 2 * k;
        band.y = window.y + ys[std::min<std::uint8_t>(mode, 3)] * k;
    }
    chrome::divider(band);

    const gfx::Rect L = window_layout::lower_content(window_layout::Frame::now(), mode, window);
    // The band grows by the same 0.144 of the height per unit of text size as the button does, so
    // the space around the button stays constant. At size 1.5 the band is 0.072 + 0.1989 = 0.2709
    // of the height and the button 0.216.
    const float bh = L.h * ((t - 1) * 0.144f + 0.1989f);
    // The tall layout puts the title and button under the list, the other one above it.
    const float band_y = is_tall ? L.y + L.h - bh : L.y;
    const gfx::Rect button{L.x + 0.7471f * L.w, band_y + 0.0313f * L.h, 0.2459f * L.w,
                           0.144f * t * L.h};
    gfx::Rect A;
    if (!is_tall) {
        // The list begins 5k below whichever ends lower, band or button. Its height never falls
        // under 28k, which after 8k of padding leaves exactly one row of 20k.
        const float top = 5 * k + std::max(band_y + bh, button.y + button.h);
        A = gfx::Rect{L.x, top, L.w, std::max(L.y + L.h - top, 28 * k)};
    } else {
        A = gfx::Rect{L.x, L.y, L.w, std::max(band_y - 5 * k - L.y, 28 * k)};
    }

    const auto entries = rules::script::hall_entries(game);
    // With no offers the description takes the whole lower part, so the title and button are not
    // drawn and no screen can result.
    if (entries.empty()) {
        if (const rules::world::Location* place = location_here(game))
            description_box_in_face(rules::script::fill_text(game, place->description), L,
                                    view.text_top);
        return std::nullopt;
    }
    const std::uint64_t count = entries.size();
    // Taking an offer or an event elsewhere may shorten the list. A pick past its end is dropped
    // here, before any row or the button relies on it.
    if (view.hall_pick.index >= count) view.hall_pick.on = false;

    // The title strip.
    const float strip_w = 0.7389f * L.w;
    const gfx::Rect strip{L.x, band_y, strip_w, bh};
    if (auto border = chrome::quest_border_texture()) {
        paint::image(*border, strip, gfx::WHITE);
    } else {
        paint::fill(strip, gfx::Color{0, 0, 0, 0.3f});
        chrome::silver_frame(strip, 1);
    }
    const std::string heading_text(i18n::tr("Quests and rumours:"));
    const float text_w = strip_w - 70 * k;
    // The heading is first shrunk to fit and then cut if it is still too wide. The measured width
    // of the cut text is what centres it.
    const float heading_size = widgets::fit_size(heading_text, text_w, 20 * k);
    const std::string heading = widgets::ellipsize(heading_text, text_w, heading_size);
    const float hw = widgets::measure(heading, heading_size).width;
    chrome::shadow_text(heading, L.x + 62 * k + text_w / 2 - hw / 2,
                        band_y + (heading_size * 0.36f + bh) / 2, heading_size,
                        gfx::Color{0.741176f, 0.745098f, 0.352941f, 1.0f});

    // The rows.
    const float rh = 20 * k;
    // Whole rows that fit, at least one: a list 108k high gives (108 - 8) / 20 = 5.
    const std::uint64_t v = std::max<std::uint64_t>(
        static_cast<std::uint64_t>(std::max(std::floor((A.h - 8 * k) / rh), 0.0f)), 1);
    const std::uint64_t last = count > v ? count - v : 0;
    wheel_scroll(A, view.hall_top, last);
    input::swipe_area(A, {static_cast<std::uint32_t>(gestures::SwipeKind::Rows), rh});
    // This clamp comes after the wheel and before the rows are built. Without it a list that
    // shrank since the last frame could start past its end and show nothing.
    view.hall_top = std::min(view.hall_top, last);
    float start = A.y + 4 * k;
    // A list that fits is centred. Three rows in 108k leave 100 - 60 = 40k free, so they start 20k
    // lower.
    if (count <= v) start += std::max((A.h - 8 * k - static_cast<float>(count) * rh) / 2, 0.0f);
    std::vector<HallRow> rows;
    for (std::uint64_t i = view.hall_top; i < count && i < view.hall_top + v; ++i) {
        const auto& [quest, event] = entries[static_cast<std::size_t>(i)];
        const float y = start + static_cast<float>(i - view.hall_top) * rh;
        rows.push_back(HallRow{i, quest, event, story::event_title(game, event),
                               gfx::Rect{A.x + 8 * k, y, A.w - 16 * k, rh}});
    }

    const auto picked = [&](const HallRow& r) {
        return view.hall_pick.on && view.hall_pick.index == r.position;
    };
    // An empty result and false both lead to the plain list below; true means the list is already
    // on screen.
    const std::optional<bool> bitmap = ka_font::with_sheet([&](const ka_font::BitmapFont& font) {
        HallListKey key;
        key.pick = view.hall_pick;
        // Sizes and offsets in the key are in font pixels, that is, screen units divided by k. The
        // width and height are rounded up so that the picture covers the area.
        key.width = static_cast<std::uint32_t>(std::ceil(A.w / k));
        key.height = static_cast<std::uint32_t>(std::ceil(A.h / k));
        key.k = k;
        for (const HallRow& r : rows) {
            HallListKey::Row row;
            row.text = r.title;
            row.ink = r.quest ? std::array<std::uint8_t, 3>{0, 0, 100}
                              : std::array<std::uint8_t, 3>{100, 0, 100};
            // Offsets count from the list's top: the first row of a full list is at 4, the second
            // at 24.
            row.offset = static_cast<std::int32_t>(std::round((r.rect.y - A.y) / k));
            row.selected = picked(r);
            key.rows.push_back(std::move(row));
        }
        // Drawing the page is the costly step, so it is repeated only when a title, ink, place,
        // pick, size or scale differs. If drawing fails, the old picture stays stored but isn't
        // shown.
        auto& cache = HALL_LIST.slot();
        if (!cache || cache->first != key) {
            auto made = list_picture(key, font);
            if (!made) return false;
            cache = std::make_pair(std::move(key), std::move(*made));
        }
        // The size comes from the key, not from A, so one font pixel is exactly k wide. An area of
        // 100.4k is painted 101k wide.
        paint::image(cache->second,
                     gfx::Rect{A.x, A.y, static_cast<float>(cache->first.width) * k,
                               static_cast<float>(cache->first.height) * k},
                     gfx::WHITE);
        for (const HallRow& r : rows)
            if (!font.covers(r.title)) plain_row(r, rh, 16 * k);
        return true;
    });
    if (!bitmap || !*bitmap) {
        chrome::quest_list_parchment(A);
        for (const HallRow& r : rows) {
            // The highlight is painted before the title so that it lies behind the letters.
            if (picked(r)) paint::fill(r.rect, gfx::Color{0.72f, 0.07f, 0.04f, 0.34f});
            plain_row(r, rh, 16 * k);
        }
    }
    widgets::scrollbar_always(gfx::Rect{A.x + A.w - 14 * k, A.y + 2 * k, 12 * k, A.h - 4 * k},
                              view.hall_top, v, count);
    // Clicks are tested after the list is drawn, so the highlight follows in the next frame, while
    // the button below already sees the new pick.
    if (widgets::clicked())
        for (const HallRow& r : rows)
            if (widgets::mouse_in(r.rect)) view.hall_pick = HallPick{true, r.position};

    // "Take quest".
    const bool enabled = view.hall_pick.on && view.hall_pick.index < count;
    const widgets::ButtonFlags flags = widgets::button_state(button, enabled);
    chrome::marble_frame(button, enabled, flags.down, flags.hovered);
    chrome::button_label(
        button, take_label(),
        enabled ? gfx::Color{1.0f, 0.98f, 0.94f, 1.0f} : gfx::Color{0.6f, 0.6f, 0.58f, 1.0f});
    std::optional<Screen> result;
    if (flags.clicked) {
        audio::cue(audio::Cue::Kind::ButtonDown);
        if (enabled) {
            // The event number is copied out before the call that changes the game.
            const std::uint16_t event =
                entries[static_cast<std::size_t>(view.hall_pick.index)].second;
            // Success clears the pick and the old notice and gives the events to the map, which
            // may ask for a screen. A refusal only sets the notice and keeps the pick. The screen
            // is held until the end so that the frame is still drawn in full.
            if (auto events = rules::script::take_hall_entry(game, event)) {
                view.hall_pick.on = false;
                in.notice.reset();
                result = in.map.handle_events(std::move(*events));
            } else {
                in.notice = service_error(rules::town::Refusal{events.error()});
            }
        }
    }

    const float line_w = std::max(k, 1.0f);
    // The outline ends at the list's bottom rather than L's, because the least list height can
    // reach below L. The inner line parts the band from the list, on whichever side the band lies.
    if (!is_tall) {
        chrome::silver_frame(gfx::Rect{L.x, L.y, L.w, A.y + A.h - L.y}, line_w);
        chrome::silver_line(L.x + 1, A.y, L.x + L.w - 1, A.y, line_w);
    } else {
        chrome::silver_frame(L, line_w);
        chrome::silver_line(L.x + 1, A.y + A.h, L.x + L.w - 1, A.y + A.h, line_w);
    }
    return result;
}

void description_box_in_face(std::string_view text, const gfx::Rect& box, std::uint64_t& text_top) {
    const float k = chrome::k();
    chrome::surface_alpha(box, chrome::SurfaceKind::BoxPaper, 1.0f);
    chrome::text_box_sides(box);
    chrome::text_box_frame(box);

    float s0 = display::snap(k * 0.9375f);
    // The scale is raised to at least DP but never past what lets a 480 by 211 box fit the screen.
    // The limit is applied again after snapping, as rounding could exceed it: a screen 972 wide
    // allows (972 - 12) / 480 = 2.
    if (const float dp = display::DP.load(); dp > 0) {
        const float fit = std::min((frame_state::screen_w() - 12) / 480,
                                   (frame_state::screen_h() - chrome::bar_height() - 4) / 211);
        s0 = std::min(display::snap(std::min(std::max(s0, dp), fit)), fit);
    }
    // The mark is added before any wrapping, so the rows counted for the fit and the rows drawn
    // come from the same text.
    const std::string marked = "^" + std::string(text);
    constexpr float D = 11.0f;
    // Wraps at the glyph widths of the size used for drawing; at e = 1 that is 11 / 0.72, about
    // 15.3. The size here and the one below must stay equal, or lines would overrun.
    const auto rows_at = [&](float e, float width) {
        const float size = e * D / 0.72f;
        return ka::markup::markup_rows(marked, width,
                                       [size](char32_t c) { return widgets::glyph_width(c, size); })
            .collect();
    };
    // A larger scale wraps into more rows, so the fit asks for a new count at each scale it tries.
    const float e = display::text_o_fitting_at(display::TEXT_SIZE.load(), s0, box.h, [&](float x) {
        return rows_at(x, box.w - 60 * k).size();
    });
    const float size = e * D / 0.72f;
    const float lh = 19 * e;
    const float margin = 14 * e;
    std::vector<ka::markup::MarkupRow> rows = rows_at(e, box.w - 60 * k);
    float width = box.w - 60 * k;
    float first = box.y + margin;
    const float room = box.h - 2 * margin;
    // Text that fits is centred and its scroll reset, since a position left from a longer text
    // would hide its first rows. Five lines of 20 in a room of 200 start 50 lower.
    if (static_cast<float>(rows.size()) * lh <= room) {
        first += (room - static_cast<float>(rows.size()) * lh) / 2;
        text_top = 0;
    } else {
        // The scrollbar needs 24k more, so the text is wrapped again. The narrower width can add
        // rows, which is why the scroll limit is worked out only after this.
        width = box.w - 84 * k;
        rows = rows_at(e, width);
        const auto v = static_cast<std::uint64_t>(std::max(std::floor(room / lh), 0.0f));
        const std::uint64_t last = rows.size() > v ? rows.size() - v : 0;
        wheel_scroll(box, text_top, last);
        input::swipe_area(box, {static_cast<std::uint32_t>(gestures::SwipeKind::Rows), lh});
        text_top = std::min(text_top, last);
        widgets::scrollbar_always(gfx::Rect{box.x + box.w - 46 * k, box.y + margin, 12 * k, room},
                                  text_top, v, rows.size());
    }
    static constexpr gfx::Color STYLE[4] = {
        {1.0f, 1.0f, 155 / 255.0f, 1.0f},
        {254 / 255.0f, 254 / 255.0f, 254 / 255.0f, 1.0f},
        {55 / 255.0f, 180 / 255.0f, 1.0f, 1.0f},
        {1.0f, 175 / 255.0f, 85 / 255.0f, 1.0f},
    };
    for (std::size_t i = static_cast<std::size_t>(text_top); i < rows.size(); ++i) {
        const float y = first + static_cast<float>(i - text_top) * lh;
        // Rows are drawn whole or not at all; the half pixel forgives rounding at both edges.
        if (y < box.y + margin - 0.5f || y + lh > box.y + box.h - margin + 0.5f) continue;
        const widgets::MarkupRow row{rows[i].text, rows[i].paragraph, rows[i].last, false};
        // Styles above 3 take the last colour, which keeps the index inside the table.
        widgets::draw_markup_row_face(2, row, box.x + 30 * k, y + size, width, size,
                                      STYLE[std::min<std::uint8_t>(rows[i].style, 3)]);
    }
}

}  // namespace ui::building_view
