/*
 * Fits text into a pixel width by wrapping, shrinking or cutting it. Wrapping splits at line
 * feeds, then fills lines greedily word by word; variants also break words that are too wide,
 * carry colours along, or remember results in a shared list. For a single line, a size is chosen
 * first and an ellipsis then cuts what still overflows. Measuring depends on the current face and
 * font mode, held in shared slots, so text has to be measured and drawn under the same settings.
 */
#include "ui/kit/widgets/wrap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "base/utf8.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/text/text_probe.h"

namespace ui::widgets {

namespace {

constexpr std::string_view ELLIPSIS = "\u2026";

bool same_bits(float a, float b) {
    // Comparing bits lets a NaN width match its own cache entry, which == would not; 0 and -0
    // count as different.
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

float wrap_native(float size) {
    return ka_font::native_size(ka_font::FACE.slot(), size);
}

float wrap_width(std::string_view text, float size) {
    return measure(text, size).width;
}

// Wraps one piece without line feeds into `out`.
void wrap_piece(std::string_view piece, float width, float size, std::vector<std::string>& out) {
    std::string line;
    // Runs of white space shrink to one space. A word wider than the line stays whole on a line of
    // its own, and a piece without words adds no line.
    for (std::string_view word : words(piece)) {
        if (line.empty()) {
            line.assign(word);
            continue;
        }
        std::string candidate;
        candidate.reserve(line.size() + 1 + word.size());
        candidate.append(line).append(" ").append(word);
        // The joined line is measured as a whole rather than summed from its words, so the space
        // and any kerning count.
        if (wrap_width(candidate, size) > width) {
            out.push_back(std::move(line));
            line.assign(word);
        } else {
            line = std::move(candidate);
        }
    }
    if (!line.empty()) out.push_back(std::move(line));
}

// The start of the last character of a non-empty text.
std::size_t last_char(std::string_view text) {
    std::size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

std::string_view trim_end(std::string_view text) {
    while (!text.empty()) {
        const std::size_t at = last_char(text);
        // next_lossy advances the position it is given, so `at` is kept apart for the cut.
        std::size_t pos = at;
        if (!wrap_space(base::unicode::next_lossy(text, pos))) break;
        text = text.substr(0, at);
    }
    return text;
}

}  // namespace

bool wrap_space(char32_t c) {
    return base::unicode::is_white_space(c);
}

// The results are views into `text` and are valid only as long as its storage.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    bool in_word = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        const bool space = wrap_space(base::unicode::next_lossy(text, pos));
        if (space && in_word) {
            out.push_back(text.substr(start, at - start));
            in_word = false;
        } else if (!space && !in_word) {
            start = at;
            in_word = true;
        }
    }
    if (in_word) out.push_back(text.substr(start));
    return out;
}

WrapKey wrap_key() {
    WrapKey key;
    key.bitmap =
        ka_font::NATIVE_METRICS.slot() && ka_font::MODE.slot() == ka_font::FontMode::Original;
    // The scale counts only for bitmap text; a fixed 0 otherwise lets entries keep matching when
    // the scale changes.
    key.scale = key.bitmap ? chrome::k() : 0.0f;
    key.face = static_cast<std::uint8_t>(ka_font::FACE.slot());
    key.mode = static_cast<std::uint8_t>(ka_font::MODE.slot());
    return key;
}

std::vector<std::string> wrap(std::string_view text, float width, float size) {
    std::vector<std::string> out;
    // The <= also visits the empty piece after a final line feed, and the loop ends because
    // `start` then passes the size. Blank lines leave no trace in the result, and empty text gives
    // no lines.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        wrap_piece(text.substr(start, end - start), width, size, out);
        start = end + 1;
    }
    return out;
}

std::vector<std::string> cached_wrap(std::vector<WrapEntry>& entries, const WrapKey& key,
                                     std::string_view text, float width, float size) {
    for (const WrapEntry& e : entries) {
        if (same_bits(e.width, width) && same_bits(e.size, size) && same_bits(e.scale, key.scale) &&
            e.face == key.face && e.mode == key.mode && e.bitmap == key.bitmap && e.text == text) {
            return e.lines;
        }
    }
    // Measured under the font state of this moment, so `key` must describe that same state, as it
    // does when wrap_cached takes it right before the call.
    std::vector<std::string> lines = wrap(text, width, size);
    // Makes room by dropping the entry added longest ago; a hit does not move an entry back, so
    // this is not by last use.
    if (entries.size() >= WRAPS_CAP) entries.erase(entries.begin());
    entries.push_back(WrapEntry{std::string(text), lines, key.scale, key.face, key.mode, key.bitmap,
                                width, size});
    return lines;
}

std::vector<std::string> wrap_cached(std::string_view text, float width, float size) {
    return cached_wrap(WRAPS.slot(), wrap_key(), text, width, size);
}

std::vector<std::string> break_wide(std::string_view text, float max_w, float size) {
    std::vector<std::string> out;
    while (!text.empty() && wrap_width(text, size) > max_w) {
        // Character boundaries: the ends of UTF-8 sequences.
        std::vector<std::size_t> ends;
        for (std::size_t i = 1; i <= text.size(); ++i) {
            if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
                ends.push_back(i);
        }
        // At least one character is taken even if it is too wide, so the text shrinks on each pass
        // and the loop ends. With characters 10 wide and a limit of 25, "abcde" becomes "ab", "cd"
        // and "e".
        std::size_t cut = ends.front();
        for (std::size_t end : ends) {
            if (wrap_width(text.substr(0, end), size) > max_w) break;
            cut = end;
        }
        out.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    // Empty input still gives one empty line, unlike wrap.
    if (!text.empty() || out.empty()) out.emplace_back(text);
    return out;
}

std::vector<std::string> wrap_within(std::string_view text, float width, float size) {
    std::vector<std::string> out;
    for (const auto& line : wrap(text, width, size)) {
        for (auto& piece : break_wide(line, width, size)) out.push_back(std::move(piece));
    }
    return out;
}

std::vector<ColouredLine> wrap_coloured(const std::vector<ColouredPiece>& pieces, float width,
                                        float size) {
    std::vector<ColouredPiece> coloured;
    std::string joined;
    for (const ColouredPiece& piece : pieces) {
        // Pieces are split separately, so text that touches across two pieces becomes two words
        // with a space between them.
        for (std::string_view word : words(piece.first)) {
            if (!joined.empty()) joined.push_back(' ');
            joined.append(word);
            coloured.emplace_back(std::string(word), piece.second);
        }
    }
    std::vector<ColouredLine> out;
    std::size_t next = 0;
    for (const std::string& line : wrap(joined, width, size)) {
        // wrap keeps the words whole and in order, so a count per line is enough to find their
        // colours again: lines of 3 and 2 words take entries 0 to 2, then 3 and 4.
        const std::size_t n = words(line).size();
        ColouredLine coloured_line;
        for (std::size_t i = 0; i < n && next < coloured.size(); ++i) {
            coloured_line.push_back(coloured[next++]);
        }
        out.push_back(std::move(coloured_line));
    }
    return out;
}

float fit_size(std::string_view text, float width, float size) {
    // In this mode the text is not shrunk and `width` plays no part, so callers still have to cut
    // what overflows.
    if (ka_font::NATIVE_METRICS.slot() && ka_font::MODE.slot() == ka_font::FontMode::Original &&
        ka_font::with_current()) {
        return wrap_native(size);
    }
    // A size of 17 may shrink to 11.9, one of 10 to 9. A size already at or below the floor comes
    // back unchanged, even if the text is too wide.
    const float floor = std::max(0.7f * size, 9.0f);
    float s = size;
    while (s > floor) {
        // Past 2^24 a step of 1 no longer changes the size.
        if (!(s - 1.0f < s)) return floor;
        if (wrap_width(text, s) > width) {
            s = std::max(s - 1.0f, floor);  // a floor between whole steps holds
        } else {
            break;
        }
    }
    return s;
}

std::string ellipsize(std::string_view text, float width, float size) {
    // Written as a negation so that a NaN width gives an empty result too.
    if (!(width > 0.0f)) return {};
    if (wrap_width(text, size) <= width) return std::string(text);
    if (wrap_width(ELLIPSIS, size) > width) return {};
    // The longest prefix short of the whole text (cut at a character) that
    // fits with the ellipsis; none fits: the ellipsis alone. A prefix grows
    // as it lengthens, so the cut is found by doubling, then halving, from
    // the start, never measuring far past it; the few cuts just above are
    // tried too, longest first, for a kerned pair that narrows a prefix.
    std::vector<std::size_t> cuts{0};  // cuts[i]: the end of the first i characters
    for (std::size_t at = 1; at < text.size(); ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) cuts.push_back(at);
    const std::size_t last = cuts.size() - 1;  // the longest prefix short of the whole
    std::string candidate;
    const auto fits = [&](std::size_t i) {
        candidate.assign(text.substr(0, cuts[i]));
        candidate.append(ELLIPSIS);
        return wrap_width(candidate, size) <= width;
    };
    // From here `lo` fits, and once the doubling ends `hi` either fails or is last + 1. If 11
    // characters fit out of a possible 20, 1, 2, 4 and 8 pass and 16 fails; halving then tries 12,
    // 10 and 11 and stops at 11.
    std::size_t lo = 0;  // fits (the empty prefix stands for "none")
    std::size_t hi = 1;
    while (hi <= last && fits(hi)) {
        lo = hi;
        hi = std::min(2 * hi, last + 1);
    }
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    constexpr std::size_t ABOVE = 8;
    for (std::size_t i = std::min(last, lo + ABOVE); i > lo; --i) {
        if (fits(i)) {
            lo = i;
            break;
        }
    }
    std::string out(trim_end(text.substr(0, cuts[lo])));
    out.append(ELLIPSIS);
    return out;
}

void text_fit(std::string_view text, float x, float y, float width, float size, gfx::Color colour) {
    // The order matters: the cut is measured at the size already reduced, so less text is lost.
    const float s = fit_size(text, width, size);
    const std::string t = ellipsize(text, width, s);
    text_exact(t, x, y, wrap_native(s), colour);
}

namespace {

// The compact label's size and whether it grew above the fitted one.
std::pair<float, bool> compact_size(std::string_view label, const gfx::Rect& box) {
    const float avail = box.w - 6.0f;
    const float e = fit_size(label, avail, 17.0f);
    const float text_size = display::TEXT_SIZE.load();
    // A text size of 1 or less, or NaN, keeps the fitted size.
    if (!(text_size > 1.0f)) return {e, false};
    // Growth stops at three quarters of the box's height but does not push the label below its
    // fitted size. With a fitted size of 17 and a text size of 1.5, a box 24 high gives 18 if the
    // width allows; one 20 high has a limit of 15 and stays at 17.
    const float limit = std::floor(box.h * 0.75f);
    float g = text_size * e;
    // The larger size is tried under the metrics that compact_label switches to when the label has
    // grown, so both measure alike.
    ka_font::with_legacy_metrics([&] {
        while (e < g) {
            if (wrap_width(label, g) <= avail) break;
            g -= 1.0f;
            // The last step would otherwise overshoot the fitted size, which serves as the lower
            // end.
            if (!(g > e)) g = e;
        }
    });
    const float size = std::min(g, std::max(e, limit));
    return {size, size > e};
}

}  // namespace

float compact_label_size(std::string_view label, const gfx::Rect& box) {
    return compact_size(label, box).first;
}

void compact_label(std::string_view label, const gfx::Rect& box, std::uint8_t face,
                   gfx::Color colour) {
    // Only the low two bits pick the face, so 5 acts as 1.
    ka_font::with_face(static_cast<ka_font::Face>(face & 3u), [&] {
        const auto [size, grew] = compact_size(label, box);
        const text_probe::frame frame(box.x, box.y, box.w, box.h);
        ka_font::legacy_metrics_if(grew, [&] {
            // Still needed after sizing, because fit_size stops at its floor even when the label
            // is too wide. The shortened text is what gets measured and centred.
            const std::string t = ellipsize(label, box.w - 6.0f, size);
            const TextSize m = measure(t, size);
            text_exact(t, box.x + (box.w - m.width) / 2.0f,
                       box.y + (box.h + m.ascent) / 2.0f - 1.0f, wrap_native(size), colour);
        });
    });
}

}  // namespace ui::widgets
