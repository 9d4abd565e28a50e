/*
 * Shows one entry of the scenario list with its picture, title and description, in two layouts.
 * `scenario_card` paints at fixed places in the window in units of `u`, while `card_page` fills a
 * given area with a scrolling pane above its Back and Next buttons. Both take pictures through
 * `cached`, which reads and decodes the map file again only when another entry is shown. Scroll
 * positions and the page's measured height live in slots, so each frame starts from what the last
 * one left.
 */
#include "ui/games/new_game/card.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "base/utf8.h"
#include "ka/kam.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/games/new_game/state.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/kit/scroll_panes.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/markup_rows.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::new_game {

namespace {

constexpr gfx::Color DESC_AMBER{235.0f / 255.0f, 165.0f / 255.0f, 75.0f / 255.0f, 1.0f};
constexpr gfx::Color TITLE_GOLD{1.0f, 0.82f, 0.42f, 1.0f};

std::optional<gfx::Texture> texture_of(const std::optional<ka::gfx::Image>& image) {
    if (!image) return std::nullopt;
    return gfx::Texture::make(image->width, image->height, image->rgba, gfx::Filter::Linear);
}

// The picture of the entry's map file, read again: the list keeps none of
// its bytes. None when the file no longer reads or the memory runs short.
std::optional<ka::gfx::Image> file_picture(const ScenarioEntry& entry) {
    if (!entry.scenario || !entry.has_picture) return std::nullopt;
    try {
        // The inner block ends before `picture_of` decodes, so the file's bytes are released first
        // and do not share memory with the decoded pixels.
        std::optional<ka::kam::MapFile> map;
        {
            auto bytes = ka::kam::read_map_file(entry.path);
            if (!bytes) return std::nullopt;
            auto read = ka::kam::read_map(*bytes);
            if (!read) return std::nullopt;
            map = std::move(*read);
        }
        return picture_of(map->scenario);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

const std::optional<gfx::Texture>& cached(Cached& slot, std::size_t index,
                                          const ScenarioEntry& entry, bool picture) {
    // An empty result is kept under the index too, so an entry without a readable picture is not
    // read from disk again on each frame.
    if (slot.entry != index) {
        slot.entry = index;
        slot.texture.reset();
        if (picture)
            slot.texture = texture_of(file_picture(entry));
        else if (entry.scenario)
            slot.texture = texture_of(preview_of(*entry.scenario));
    }
    return slot.texture;
}

std::string description_of(const ScenarioEntry& head) {
    if (const auto& staged = SCENE_TEXT.slot()) return *staged;
    return head.scenario ? head.scenario->description : std::string();
}

gfx::Color amber() {
    const auto face = ka_font::FACE.slot();
    if (face == ka_font::Face::Sans || face == ka_font::Face::SansBold) return DESC_AMBER;
    return {1.0f, 175.0f / 255.0f, 85.0f / 255.0f, 1.0f};
}

std::string next_label() {
    if (i18n::lang() == i18n::Lang::Ru)
        if (auto t = chrome::window_text("Buttons", "Next")) return *t;
    return std::string(i18n::tr("Next"));
}

}  // namespace

std::string card_title(std::span<const ScenarioEntry> entries, const Group& group) {
    const ScenarioEntry& head = entries[group.head];
    const ka::kam::Scenario* map = head.scenario.get();
    std::string title;
    // A group with members takes its campaign's name, then comes the map's title, then the entry's
    // name; a blank one counts as missing.
    if (!group.members.empty() && map && !base::unicode::trim(map->campaign_name).empty())
        title = std::string(base::unicode::trim(map->campaign_name));
    else if (map && !base::unicode::trim(map->title).empty())
        title = map->title;
    else
        title = head.name;
    // These characters are markup in the title row, so one in a map's own text would change how it
    // is drawn. "A*B|C" becomes "^*ABC".
    std::erase_if(title, [](char ch) { return ch == '*' || ch == '@' || ch == '^' || ch == '|'; });
    return "^*" + title;
}

std::optional<ka::gfx::Image> picture_of(const ka::kam::Scenario& map) {
    if (!map.picture || map.picture->empty()) return std::nullopt;
    // A hub's map may declare gigabytes of pixels in a few bytes.
    if (const auto size = ka::gfx::lit_size(*map.picture);
        size && !ka::gfx::map_picture_fits(*size))
        return std::nullopt;
    auto decoded = ka::gfx::decode_lit(*map.picture);
    if (!decoded) return std::nullopt;
    const ka::gfx::Image& img = *decoded;
    if (img.width == 0 || img.height == 0 || img.width >= 65536 || img.height >= 65536)
        return std::nullopt;
    // The dimensions and the buffer must agree before a texture is made from them: 2 by 3 pixels
    // need exactly 24 bytes.
    if (img.rgba.size() != std::size_t{img.width} * img.height * 4) return std::nullopt;
    return std::move(*decoded);
}

std::array<std::uint8_t, 3> terrain_colour(std::uint8_t code) {
    // Codes above 15 share the last colour. Red sits in the lowest byte, so 0x332211 would give
    // 0x11, 0x22, 0x33.
    const std::uint32_t c = terrain::FALLBACK_COLOURS[std::min<std::uint8_t>(code, 15)];
    return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
            static_cast<std::uint8_t>(c >> 16)};
}

std::optional<ka::gfx::Image> preview_of(const ka::kam::Scenario& map) {
    const std::uint32_t w = map.header.width;
    const std::uint32_t h = map.header.height;
    if (w < 1 || h < 1 || w > 65535 || h > 65535) return std::nullopt;
    const std::size_t cells = std::size_t{w} * h;
    if (map.terrain.size() < cells) return std::nullopt;
    ka::gfx::Image img = ka::gfx::Image::blank(w, h);
    for (std::size_t i = 0; i < cells; ++i) {
        const auto c = terrain_colour(map.terrain[i]);
        img.rgba[4 * i] = c[0];
        img.rgba[4 * i + 1] = c[1];
        img.rgba[4 * i + 2] = c[2];
        img.rgba[4 * i + 3] = 255;
    }
    return img;
}

// One call moves by one line start, however large the wheel value. With offsets 0, 32, 46, 60 and
// a current 40 left by a drag, up gives 32 and down gives 46; past the last start, down changes
// nothing. The 0.01 margin keeps rounding from choosing the line already at the top. The result
// may pass the scroll limit, so the caller clamps it.
float desc_wheel(std::span<const float> offsets, float current, float wheel) {
    if (wheel > 0.0f) {
        float best = 0.0f;
        for (const float o : offsets)
            if (o < current - 0.01f) best = std::max(best, o);
        return best;
    }
    if (wheel < 0.0f) {
        std::optional<float> best;
        for (const float o : offsets)
            if (o > current + 0.01f && (!best || o < *best)) best = o;
        return best.value_or(current);
    }
    return current;
}

// Finds where each line starts and the first start from which the rest fits the room. Heights 32,
// 14, 14, 14 in a room of 50 sum to 74: from 0 that is too long, from 32 only 42 remain, so the
// limit is 32. The limit keeps its initial value when everything fits, or when even the last line
// is taller than the room.
DescLines desc_lines(std::span<const float> heights, float room) {
    DescLines out;
    float sum = 0.0f;
    for (const float h : heights) {
        out.offsets.push_back(sum);
        sum += h;
    }
    if (sum > room) {
        for (std::size_t i = 0; i < heights.size(); ++i)
            if (sum - out.offsets[i] <= room) {
                out.limit = out.offsets[i];
                break;
            }
    }
    return out;
}

void scenario_card(std::span<const ScenarioEntry> entries, const Group& group, std::size_t position,
                   gfx::Vec2 window, float u, float buttons_y) {
    const ScenarioEntry& head = entries[group.head];
    const auto at = [&](float x, float y) { return gfx::Vec2{window.x + x * u, window.y + y * u}; };

    const gfx::Vec2 frame = at(290, 36);
    const gfx::Rect frame_rect{frame.x, frame.y, 295 * u, 162 * u};
    if (const auto art = chrome::win("MapImageFrame"))
        paint::image(*art, frame_rect, gfx::WHITE);
    else
        paint::fill(frame_rect, {0, 0, 0, 1});

    const gfx::Vec2 inner = at(304, 50);
    const gfx::Rect inner_rect{inner.x, inner.y, 267 * u, 134 * u};
    const auto& picture = cached(PICTURE.slot(), group.head, head, true);
    if (picture) {
        paint::image(*picture, inner_rect, gfx::WHITE);
    } else if (const auto& preview = cached(PREVIEW.slot(), group.head, head, false)) {
        // The preview is drawn as a square whatever the map's proportions, centred in the 267 unit
        // width with 66.5 on either side.
        const float side = 134 * u;
        paint::image(*preview,
                     {inner_rect.x + (inner_rect.w - side) / 2.0f, inner_rect.y, side, side},
                     gfx::WHITE);
    }

    const gfx::Vec2 text_top = at(290, 36 + 162 + 8);
    const gfx::Rect panel{text_top.x, text_top.y, 295 * u,
                          window.y + (buttons_y - 11.0f) * u - text_top.y};
    chrome::surface_alpha(panel, chrome::SurfaceKind::BoxPaper, 1.0f);
    chrome::text_box_sides(panel);

    const float width = panel.w - 34.0f * u;
    std::vector<widgets::MarkupRow> title_rows;
    std::vector<widgets::MarkupRow> desc_rows;
    ka_font::legacy_metrics_if(true, [&] {
        ka_font::with_face(ka_font::Face::Caption, [&] {
            title_rows = widgets::markup_rows(card_title(entries, group), width, 16.0f * u);
        });
        ka_font::with_face(ka_font::Face::SansBold, [&] {
            desc_rows = widgets::markup_rows(description_of(head), width, 12.0f * u);
        });
    });
    // Heights are in units, not pixels, so the room is divided by `u` below. The last title row
    // takes 32 in place of 20 to set the description apart.
    std::vector<float> heights;
    for (std::size_t i = 0; i < title_rows.size(); ++i)
        heights.push_back(i + 1 == title_rows.size() ? 32.0f : 20.0f);
    for (std::size_t i = 0; i < desc_rows.size(); ++i) heights.push_back(14.0f);
    const DescLines lines = desc_lines(heights, (panel.h - 20.0f * u) / u);

    DescScroll& scroll = DESC_SCROLL.slot();
    float offset = scroll.group == position ? scroll.offset : 0.0f;
    // A staged offset is used once and cleared, or it would undo the user's scrolling on every
    // later frame.
    if (DESC_SCENE.slot().pending) {
        offset = DESC_SCENE.slot().offset;
        DESC_SCENE.slot() = {};
    }
    if (!widgets::BLOCKED.slot() && widgets::pointer_in_rect(panel)) {
        const float wheel = widgets::wheel();
        if (wheel != 0.0f) offset = desc_wheel(lines.offsets, offset, wheel);
    }
    if (display::DP.load() > 0.0f) {
        input::swipe_area(panel, {3, 14.0f * u});
        offset = hub_view::drag_frame(DESC_DRAG.slot(), panel, offset, 14.0f * u, lines.limit,
                                      frame_state::screen_h() * 12.0f / 1080.0f)
                     .value;
    }
    // Clamped after every source of movement, since a staged offset or a wheel step can pass the
    // limit and a resized window can lower it.
    offset = std::clamp(offset, 0.0f, lines.limit);
    scroll = {position, offset};

    {
        widgets::Clip clip(panel);
        const float x = panel.x + 17.0f * u;
        for (std::size_t i = 0; i < heights.size(); ++i) {
            const float y = panel.y + 24.0f * u + (lines.offsets[i] - offset) * u;
            // A row too close to the top is left out whole, not cut: at offset 32 the first row
            // has y = 24 - 32 = -8 units and is skipped, while the row starting at 32 is drawn at
            // 24. Rows only go down, so the first one past the bottom ends the loop.
            if (y - 16.0f * u < panel.y) continue;
            if (y > panel.y + panel.h + 16.0f * u) break;
            if (i < title_rows.size())
                widgets::draw_markup_row_shadowed(1, title_rows[i], x, y, width, 16.0f * u,
                                                  TITLE_GOLD);
            else
                widgets::draw_markup_row_face(3, desc_rows[i - title_rows.size()], x, y, width,
                                              12.0f * u, DESC_AMBER);
        }
    }
    chrome::text_box_frame(panel);
}

PageAnswer card_page(std::span<const ScenarioEntry> entries, const Group& group, gfx::Rect area,
                     float u, bool busy, bool closed) {
    const ScenarioEntry& head = entries[group.head];
    const float dp = display::DP.load();
    // With `DP` above zero the buttons are at least 44 of its units tall; at zero the 28 unit
    // height stands.
    const float button_h = std::max(28.0f * u, 44.0f * dp);
    const gfx::Rect pane{area.x, area.y, area.w, area.h - button_h - 12.0f * u};

    float& scroll = CARD_SCROLL.slot();
    // `CARD_H` was measured on an earlier frame, so the scroll range follows the text one frame
    // late; after a close it is zero and the range is empty.
    const float maximum = std::max(0.0f, CARD_H.slot() - pane.h);
    const float kept = hub_view::pane_scroll(scroll, CARD_DRAG.slot(), pane, maximum, u, true);

    {
        widgets::Clip clip(pane);
        const auto& picture = cached(PICTURE.slot(), group.head, head, true);
        float y = pane.y - scroll;
        const float w = pane.w - kept;
        std::string title = card_title(entries, group).substr(2);
        y += hub_view::hero({pane.x, y}, w, picture, w * 9.0f / 16.0f, title, u, u);
        const float size = 14.0f * u;
        const float line = 20.0f * u;
        y += line;
        for (const std::string& l :
             hub_view::wrap_long(description_of(head), w - 12.0f * size / 14.0f, size)) {
            const float lw = widgets::measure(l, size).width;
            widgets::text(l, pane.x + (w - lw) / 2.0f, y, size, amber());
            y += line;
        }
        // Adding the scroll back gives the full height wherever the text stands: pane top 100,
        // scroll 40 and y ending at 460 give 400.
        CARD_H.slot() = y + scroll - pane.y;
    }

    const float bw = (area.w - 12.0f * u) / 2.0f;
    const float by = area.y + area.h - button_h;
    const bool back = widgets::button(area.x, by, bw, button_h, i18n::tr("Back"), true);
    const bool open_free = !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot();
    // The Back button and `closed` work even when the keys are not free. Leaving clears scroll,
    // height and drag, so the next card opens at its top. Tested before Next, so closing wins when
    // both come in one frame.
    if (back || closed || (open_free && (widgets::esc_pressed() || widgets::OUTSIDE_TAP.slot()))) {
        CARD.slot() = false;
        CARD_SCROLL.slot() = 0.0f;
        CARD_H.slot() = 0.0f;
        CARD_DRAG.slot() = {};
        return PageAnswer::Close;
    }
    const bool next =
        widgets::button(area.x + bw + 12.0f * u, by, bw, button_h, next_label(), !busy);
    if (next || (!busy && open_free && widgets::enter_pressed())) {
        if (!next) audio::cue(audio::Cue::Kind::ButtonDown);
        return PageAnswer::Start;
    }
    return PageAnswer::Stay;
}

}  // namespace ui::new_game
