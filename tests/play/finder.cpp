#include "play/finder.h"

#include <fmt/format.h>

#include "base/utf8.h"

namespace play {

namespace {

bool on_screen(const Records& r, gfx::Vec2 p) {
    return p.x >= 0 && p.y >= 0 && p.x < r.screen.x && p.y < r.screen.y;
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
        if (t == wanted) {
            exact.push_back(p);
        } else if (t.find(wanted) != std::string_view::npos) {
            holding.push_back(p);
        }
    }
    const std::vector<gfx::Vec2>& pool = exact.empty() ? holding : exact;
    if (nth < 1 || static_cast<std::size_t>(nth) > pool.size()) {
        if (why)
            *why = pool.empty() ? fmt::format("\"{}\" is not on the screen", text)
                                : fmt::format("\"{}\" is shown {} times, not {}", text,
                                              pool.size(), nth);
        return std::nullopt;
    }
    return pool[static_cast<std::size_t>(nth - 1)];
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
