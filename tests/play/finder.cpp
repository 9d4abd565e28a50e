/*
 * Turns the records of one frame into points to press. Texts and touch targets count only when
 * their middle lies on the window, while a tile's point is returned as it was recorded. No state
 * is kept between calls, so an answer is only as fresh as the Records passed in.
 */
#include "play/finder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/utf8.h"

namespace play {

namespace {

bool on_screen(const Records& r, gfx::Vec2 p) {
    return p.x >= 0 && p.y >= 0 && p.x < r.screen.x && p.y < r.screen.y;
}

// Measured on each axis apart, with 3 included: points 3 off both ways are still near, points 4
// off on one axis are not.
bool near(gfx::Vec2 a, gfx::Vec2 b) {
    return std::abs(a.x - b.x) <= 3 && std::abs(a.y - b.y) <= 3;
}

}  // namespace

gfx::Vec2 middle(const ui::text_probe::Drawn& d) {
    return {d.x + d.width / 2, d.y - d.ascent / 2};
}

std::optional<gfx::Vec2> find_text(const Records& r, std::string_view text, int nth,
                                   std::string* why) {
    const std::string_view wanted = base::unicode::trim(text);
    std::vector<gfx::Vec2> exact;
    std::vector<gfx::Vec2> holding;
    for (const auto& d : r.texts) {
        const gfx::Vec2 p = middle(d);
        if (!on_screen(r, p)) continue;
        const std::string_view t = base::unicode::trim(d.text);
        // The two lists are never mixed: with "Save" and "Save as" drawn, "Save" has one showing,
        // and asking for the second fails although "Save as" holds the word.
        std::vector<gfx::Vec2>* into = t == wanted                                ? &exact
                                       : t.find(wanted) != std::string_view::npos ? &holding
                                                                                  : nullptr;
        if (!into) continue;
        // A text drawn again a pixel or two off is its shadow or outline.
        if (std::any_of(into->begin(), into->end(), [&](gfx::Vec2 q) { return near(p, q); }))
            continue;
        into->push_back(p);
    }
    const std::vector<gfx::Vec2>& pool = exact.empty() ? holding : exact;
    if (nth < 1 || static_cast<std::size_t>(nth) > pool.size()) {
        if (why)
            *why = pool.empty()
                       ? fmt::format("\"{}\" is not on the screen", text)
                       : fmt::format("\"{}\" is shown {} times, not {}", text, pool.size(), nth);
        return std::nullopt;
    }
    return pool[static_cast<std::size_t>(nth - 1)];
}

bool drawn_whole(const Records& r, std::string_view text) {
    const std::string_view wanted = base::unicode::trim(text);
    return std::any_of(r.texts.begin(), r.texts.end(), [&](const auto& d) {
        return on_screen(r, middle(d)) && base::unicode::trim(d.text) == wanted;
    });
}

std::optional<gfx::Vec2> find_target(const Records& r, std::string_view name, int nth,
                                     std::string* why) {
    int seen = 0;
    for (const auto& t : r.targets) {
        if (t.name != name) continue;
        const gfx::Vec2 p{t.x + t.width / 2, t.y + t.height / 2};
        if (!on_screen(r, p)) continue;
        // Targets off the screen do not use up a number, and unlike texts, targets lying close
        // together are counted apart. `seen` is 1 at the first match, so an `nth` below 1 finds
        // nothing.
        if (++seen == nth) return p;
    }
    if (why) *why = fmt::format("@{} {} is not on the screen ({} shown)", name, nth, seen);
    return std::nullopt;
}

std::optional<gfx::Vec2> find_tile(const Records& r, int x, int y) {
    for (const auto& t : r.tiles)
        if (t.x == x && t.y == y) return t.at;
    return std::nullopt;
}

std::string drawn_texts(const Records& r) {
    std::string out;
    for (const auto& d : r.texts) {
        const gfx::Vec2 p = middle(d);
        out += fmt::format("  \"{}\" at {:.0f}, {:.0f}\n", d.text, p.x, p.y);
    }
    return out;
}

}  // namespace play
