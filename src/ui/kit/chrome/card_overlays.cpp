/*
 * Draws wound tints, badges, the unit panel's fade and animated effects over cards and the map.
 * The wounds and the fade go through the multiply pass, so they darken what is already drawn and
 * must come after it. An effect's name is checked, its frames are loaded through the shared frame
 * cache, and its progress then picks the one to draw. Missing art leads to a simpler shape or to
 * nothing drawn.
 */
#include "ui/kit/chrome/card_overlays.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <string>

#include "gfx/window.h"
#include "ka/preload.h"
#include "ka/stored.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/pieces.h"
#include "ui/kit/chrome/treat.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"

namespace ui::chrome {

namespace {

// A relative path of plain names: no empty, "." or ".." part, no
// backslash, drive or NUL.
bool inside_graphics(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    // The length 3 is given so that the NUL counts as one of the characters searched for; measured
    // as a C string, the literal would end before it.
    if (path.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) return false;
    // The <= lets a trailing slash be seen: "a/" has a last, empty part starting at 2, its size,
    // and is refused.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::vector<gfx::Texture>> load_effect(std::string_view name) {
    // The root is copied out so that the chrome is not borrowed during the file search and
    // decoding.
    ui::chrome::Path root;
    {
        auto chrome = CHROME.slot().borrow();
        if (!chrome->has_value()) return std::nullopt;
        root = (*chrome)->root;
    }
    auto found = ka::stored::find_file(root, fmt::format("Graphics/{}", name));
    if (!found) {
        log_art(name, found.error().message());
        return std::nullopt;
    }
    auto frames = detail::preloader().decode_file(found->path);
    if (!frames) {
        log_art(name, frames.error().message());
        return std::nullopt;
    }
    // Judged for the whole set, so either all frames are converted or none.
    if (ka::gfx::is_additive(*frames)) {
        for (ka::gfx::Image& frame : *frames) transform(frame, 2);
    }
    std::vector<gfx::Texture> out;
    for (const ka::gfx::Image& frame : *frames) {
        // A frame that yields no texture is dropped and later ones move up, so the result can be
        // shorter than the file's frame list.
        if (std::optional<gfx::Texture> t = texture_of(frame)) out.push_back(std::move(*t));
    }
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace

ka::gfx::Image unit_panel_fade_pixels() {
    ka::gfx::Image image = ka::gfx::Image::blank(1, 128);
    const auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::clamp(std::round(v * 255.0f), 0.0f, 255.0f));
    };
    for (std::uint32_t i = 0; i < 128; ++i) {
        // Dividing by 127, not 128, makes the last row reach t = 1 exactly; its red is 127.5,
        // rounded to 128.
        const float t = static_cast<float>(i) / 127.0f;
        std::uint8_t* p = image.rgba.data() + std::size_t{i} * 4;
        p[0] = byte(1.0f - 0.5f * t);
        p[1] = byte(1.0f - 0.65f * t);
        p[2] = byte(1.0f - t);
        p[3] = 255;
    }
    return image;
}

// With 30 of 120 hp the lost share is 0.75, so a card 80 high is tinted over its lowest 60.
// Negative hp counts as 0, hp above the maximum draws nothing, and a maximum of 0 or less returns
// before the division.
void wounds(gfx::Rect r, std::int32_t hp, std::int32_t max) {
    if (max <= 0) return;
    const float lost = std::clamp(
        1.0f - static_cast<float>(std::max(hp, 0)) / static_cast<float>(max), 0.0f, 1.0f);
    if (lost == 0.0f) return;
    const float e = lost * r.h;
    multiply([&] { paint::fill({r.x, r.y + r.h - e, r.w, e}, {0.66f, 0.13f, 0.08f, 1.0f}); });
}

// The colour matters only without the picture. At size 50 the circles have radii 21 and 17, which
// leaves a dark rim 4 wide.
void badge(std::string_view name, float x, float y, float size, gfx::Color colour) {
    if (const std::optional<gfx::Texture> art = win(name)) {
        paint::image(*art, {x - size / 2.0f, y - size / 2.0f, size, size}, gfx::WHITE);
        return;
    }
    paint::circle(x, y, 0.42f * size, {0.0f, 0.0f, 0.0f, 0.6f});
    paint::circle(x, y, 0.34f * size, colour);
}

void unit_panel_fade(gfx::Rect r) {
    gfx::empty_on_window_close<UNIT_PANEL_FADE>();
    std::optional<gfx::Texture>& fade = UNIT_PANEL_FADE.slot();
    if (!fade) {
        // Outside drawing no texture is made and the slot stays empty, so a later call can still
        // fill it.
        if (!paint::drawing()) return;
        fade = texture_of(unit_panel_fade_pixels());
        if (!fade) return;
    }
    multiply([&] { paint::image(*fade, r, gfx::WHITE); });
}

std::optional<std::vector<gfx::Texture>> effect_frames(std::string_view name) {
    if (!inside_graphics(name)) return std::nullopt;
    // The suffix keeps these converted frames apart from anything cached under the plain name.
    return cached_frames(fmt::format("{}#effect", name), [&] { return load_effect(name); });
}

// Eight frames at progress 0.5 give frame 4; progress 1 is cut to 0.999 and gives 7, the last. The
// final min guards against float rounding when n is large. For n = 0 the answer 0 is no valid
// index, so callers check for an empty list first.
std::size_t effect_frame(std::size_t n, float progress) {
    if (n == 0) return 0;
    const float p = progress > 0.0f ? std::min(progress, 0.999f) : 0.0f;  // NaN: 0
    const auto i = static_cast<std::size_t>(std::floor(static_cast<float>(n) * p));
    return std::min(i, n - 1);
}

void effect(std::string_view name, float x, float y, float width, float progress,
            gfx::Color colour) {
    const std::optional<std::vector<gfx::Texture>> frames = effect_frames(name);
    if (!frames || frames->empty()) return;
    const gfx::Texture& frame = (*frames)[effect_frame(frames->size(), progress)];
    if (frame.width() == 0) return;
    // Keeps the frame's proportions: 64 x 32 drawn 100 wide is 50 high. The width check above
    // prevents a division by zero.
    const float h = static_cast<float>(frame.height()) * width / static_cast<float>(frame.width());
    paint::image(frame, {x - width / 2.0f, y - h / 2.0f, width, h}, colour);
}

}  // namespace ui::chrome
