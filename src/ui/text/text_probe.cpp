/*
 * Collects drawn texts and widgets in the thread's LOG and WIDGETS, leaving out what the clip
 * cuts; text_exact checks on() before it calls record, which does not check it itself.
 */
#include "ui/text/text_probe.h"

#include "base/utf8.h"
#include "ui/core/switches.h"

namespace ui::text_probe {

bool on() {
    return detail::FORCE_ON.slot() || path::PATH.get().has_value();
}

std::string masked(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        // Called only to advance `pos` by one character, so "Нет", six bytes long, gives three
        // stars.
        base::unicode::next_lossy(text, pos);
        out.push_back('*');
    }
    return out;
}

namespace {

// Whether the rectangle is cut by the clip.
bool clipped(float x, float y, float w, float h) {
    const std::optional<gfx::Rect>& c = CLIP.slot();
    constexpr float SLACK = 0.5f;
    return c && (x < c->x - SLACK || y < c->y - SLACK || x + w > c->x + c->w + SLACK ||
                 y + h > c->y + c->h + SLACK);
}

}  // namespace

void record(std::string_view text, float x, float y, float width, float size, float ascent) {
    // `y` is the baseline, so the box tested runs from `y - ascent` down to `y`.
    if (base::unicode::trim(text).empty() || clipped(x, y - ascent, width, ascent)) return;
    std::string kept = SECRET.slot() > 0 ? masked(text) : std::string(text);
    const std::vector<gfx::Rect>& frames = FRAMES.slot();
    std::optional<gfx::Rect> frame;
    if (!frames.empty()) frame = frames.back();
    LOG.slot().push_back(Drawn{std::move(kept), x, y, width, size, ascent, frame});
}

void widget(float x, float y, float w, float h, Kind kind) {
    if (on() && !clipped(x, y, w, h))
        WIDGETS.slot().push_back(Widget{gfx::Rect{x, y, w, h}, kind, LOG.slot().size()});
}

// The state is kept in `open_`, so the destructor pops only if this object pushed, even when the
// probe is switched meanwhile.
frame::frame(float x, float y, float w, float h) : open_(on()) {
    if (open_) FRAMES.slot().push_back(gfx::Rect{x, y, w, h});
}

frame::~frame() {
    if (open_ && !FRAMES.slot().empty()) FRAMES.slot().pop_back();
}

}  // namespace ui::text_probe
