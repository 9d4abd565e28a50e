/*
 * Measures and draws text by trying sources in a fixed order: the seam if set, the bitmap sheet
 * through ka_font::with_current, a TrueType font, then the built-in ASCII font. measure and
 * text_exact try the sheet and otherwise hand on to measure_ttf and text_ttf, which must keep
 * making the same choices as each other, or measured widths stop matching drawn ones. Both take
 * the font from primary_now and the runs from runs_of. Mode, face and fonts are read from their
 * slots on every call, so nothing here needs resetting when they change.
 */
#include "ui/text/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/utf8.h"
#include "gfx/ascii.h"
#include "gfx/window.h"
#include "ui/draw/sharp.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/text_probe.h"
#include "ui/text/typography.h"

namespace ui::widgets {

namespace {

// Null while no seam is set. Callers test the pointer and then the member they need, so a seam
// with only `measure` leaves drawing to the real faces.
const TextSeam* seam() {
    return SEAM.slot();
}

bool original_mode() {
    return ka_font::MODE.slot() == ka_font::FontMode::Original;
}

// The font a TrueType text goes to, the bytes the fallback chain knows it
// by, and whether the slot's missing glyphs are replaced.
struct Primary {
    Font font;
    // A view, not a copy. When empty, runs_of gives no runs and the whole text goes to `font`.
    std::span<const std::uint8_t> data;
    bool missing = false;
};

std::optional<Primary> primary_now() {
    const std::size_t slot = current_slot();
    const auto& own_data = OWN_DATA.slot();
    // The current slot's font comes first. In the Original mode that can only be the player's own
    // file, so without one the main font below is used.
    if (std::optional<Font> font = face_font(slot, original_mode())) {
        std::span<const std::uint8_t> data;
        if (own_data[slot]) {
            data = *own_data[slot];
        } else if (!original_mode()) {
            data = fonts::face(slot);
        }
        return Primary{std::move(*font), data, true};
    }
    const std::optional<Font>& main = FONT.slot();
    if (!main) return std::nullopt;
    // The bytes must belong to the font returned with them, since the chain splits the text by the
    // coverage it reads from these bytes.
    std::span<const std::uint8_t> data =
        own_data[0] ? std::span<const std::uint8_t>(*own_data[0]) : fonts::main_face();
    return Primary{*main, data, false};
}

std::vector<script_font::ScriptRun> runs_of(std::span<const std::uint8_t> data,
                                            std::string_view text) {
    if (data.empty() || text.empty()) return {};
    // The borrow ends on return, before text_ttf calls script_font::draw, which works on the same
    // chain. The chain is built on first use.
    auto cell = script_font::CHAIN.slot().borrow();
    if (!*cell) *cell = script_font::Chain::make();
    return script_font::runs(**cell, data, text);
}

bool all_ascii(std::string_view text) {
    // The cast matters where char is signed: a byte such as 0xD0 would be negative there and pass
    // as below 0x80.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string builtin_text(std::string_view text) {
    return all_ascii(text) ? std::string(text) : transliterate(text);
}

gfx::TextParams params(std::uint16_t s, gfx::Color colour) {
    gfx::TextParams p;
    p.size = static_cast<float>(s);
    p.scale = 1.0f;
    p.aspect = 1.0f;
    p.rotation = 0.0f;
    p.color = colour;
    return p;
}

// Indexed by what russian returns. The two empty entries, 27 and 29, are the hard and soft signs,
// which are dropped.
constexpr std::array<std::string_view, 33> LATIN = {
    "a", "b", "v", "g", "d", "e",  "e",  "zh", "z",  "i",   "y", "k", "l", "m", "n",  "o", "p",
    "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "sch", "",  "y", "",  "e", "yu", "ya"};

// The letter's index in "абвгдеёжзийклмнопрстуфхцчшщъыьэюя" and whether it
// was upper-case; none for any other character.
std::optional<std::pair<std::size_t, bool>> russian(char32_t c) {
    bool upper = false;
    if (c >= U'А' && c <= U'Я') {
        c += U'а' - U'А';
        upper = true;
    } else if (c == U'Ё') {
        c = U'ё';
        upper = true;
    }
    // "ё" lies outside the contiguous code points а to я, so it takes index 6 by itself and the
    // letters from "ж" on are shifted by one: "ж" is 7, "я" is 32.
    if (c == U'ё') return std::pair{std::size_t{6}, upper};
    if (c >= U'а' && c <= U'е') return std::pair{std::size_t(c - U'а'), upper};
    if (c >= U'ж' && c <= U'я') return std::pair{std::size_t(c - U'ж' + 7), upper};
    return std::nullopt;
}

}  // namespace

std::size_t current_slot() {
    // The mask keeps the index inside the four-entry table, so the slot is at most 3 and can index
    // the per-slot arrays unchecked.
    return FACE_SLOTS[static_cast<std::uint8_t>(ka_font::FACE.slot()) & 3u];
}

std::optional<Font> face_font(std::size_t slot, bool original_mode) {
    if (slot > 3) return std::nullopt;
    if (const auto& own = OWN_FONTS.slot()[slot]) return *own;
    if (original_mode) return std::nullopt;
    return FACE_FONTS.slot()[slot];
}

std::uint16_t run_size(float size) {
    float v = size;
    // Written as a negation so that NaN also becomes 1. Both clamps must come before the cast,
    // because converting an out-of-range float to an integer is undefined.
    if (!(v >= 1.0f)) v = 1.0f;
    if (v > 65535.0f) v = 65535.0f;
    auto s = static_cast<std::uint16_t>(v);
    // Clearing the lowest bit rounds down to even: 17.9 becomes 17, then 16, and 15 becomes 14,
    // while 13 stays 13.
    if (s >= 15) s = static_cast<std::uint16_t>(s & ~1u);
    return s;
}

std::string with_missing(std::string_view text) {
    constexpr std::string_view ARROW = "\u2192";
    if (original_mode() || current_slot() > 1 || text.find(ARROW) == std::string_view::npos) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0;;) {
        const std::size_t found = text.find(ARROW, at);
        if (found == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, found - at));
        out.append("->");
        at = found + ARROW.size();
    }
    return out;
}

std::string transliterate(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = base::unicode::next_lossy(text, pos);
        if (auto letter = russian(c)) {
            std::string_view latin = LATIN[letter->first];
            // Must come before latin[0] is read. next_lossy has already moved `pos`, so the loop
            // still advances. "Объём" gives "Obem".
            if (latin.empty()) continue;
            // Only the first Latin letter is raised, so "Щука" becomes "Schuka".
            out.push_back(letter->second ? static_cast<char>(latin[0] - 'a' + 'A') : latin[0]);
            out.append(latin.substr(1));
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c == U'\u00B7') {
            out.push_back('-');
        } else {
            out.push_back('?');
        }
    }
    return out;
}

TextSize joined(std::span<const script_font::ScriptRun> runs, std::string_view text,
                const Font& font, std::uint16_t s) {
    // Without a run the infinities below would end up in the returned height and ascent.
    if (runs.empty()) return {};
    const float d = gfx::dpi_scale();
    // The chain shapes at physical pixels, so its figures are divided by the DPI scale: size 14 at
    // 1.25 is shaped at 18 pixels and the results divided by 1.25.
    const std::uint16_t px = script_font::pixel_size(static_cast<float>(s), d);
    float width = 0.0f;
    float ascent = -std::numeric_limits<float>::infinity();
    float low = std::numeric_limits<float>::infinity();  // the smallest ascent - height
    auto cell = script_font::CHAIN.slot().borrow();
    if (!*cell) *cell = script_font::Chain::make();
    for (const script_font::ScriptRun& run : runs) {
        const std::string_view piece = text.substr(run.start, run.end - run.start);
        if (run.font) {
            const auto shaped = (*cell)->shaped(*run.font, piece, px);
            width += shaped->advance / d;
            ascent = std::max(ascent, shaped->top / d);
            low = std::min(low, shaped->bottom / d);
        } else {
            const TextSize m = gfx::measure_text(font, piece, s, 1.0f);
            width += m.width;
            ascent = std::max(ascent, m.ascent);
            low = std::min(low, m.ascent - m.height);
        }
    }
    // The height spans the highest top and lowest bottom over the runs, which may come from
    // different ones. Runs reaching from 10 to -3 and from 12 to -2 give ascent 12 and height 15.
    return TextSize{width, ascent - low, ascent};
}

TextSize measure_ttf(std::string_view text, float size) {
    if (const TextSeam* s = seam(); s && s->measure) return s->measure(text, size);
    if (text.empty()) return {};
    const std::uint16_t s = run_size(size);
    std::optional<Primary> primary = primary_now();
    if (!primary) return gfx::ascii::measure(builtin_text(text), s);
    // The runs' offsets count bytes of `t`, not of `text`: "a→b" has 5 bytes but "a->b" has 4.
    // Pieces must therefore be cut from `t`.
    const std::string t = primary->missing ? with_missing(text) : std::string(text);
    const auto runs = runs_of(primary->data, t);
    if (!runs.empty()) return joined(runs, t, primary->font, s);
    return gfx::measure_text(primary->font, t, s, 1.0f);
}

void text_ttf(std::string_view text, float x, float y, float size, gfx::Color colour) {
    if (const TextSeam* s = seam(); s && s->draw) {
        s->draw(text, x, y, size, colour);
        return;
    }
    if (text.empty()) return;
    const std::uint16_t s = run_size(size);
    sharp::plain_draw();
    std::optional<Primary> primary = primary_now();
    if (!primary) {
        gfx::ascii::draw(builtin_text(text), x, y, s, colour);
        return;
    }
    const std::string t = primary->missing ? with_missing(text) : std::string(text);
    const auto runs = runs_of(primary->data, t);
    if (runs.empty()) {
        gfx::draw_text(primary->font, t, x, y, params(s, colour));
        return;
    }
    for (const script_font::ScriptRun& run : runs) {
        const std::string_view piece = std::string_view(t).substr(run.start, run.end - run.start);
        if (run.font) {
            // `x` is the pen position, moved by each run's advance. A run without a font index is
            // drawn in the primary font and measured at the same `s`.
            x += script_font::draw(*run.font, piece, x, y, s, colour);
        } else {
            gfx::draw_text(primary->font, piece, x, y, params(s, colour));
            x += gfx::measure_text(primary->font, piece, s, 1.0f).width;
        }
    }
}

TextSize measure(std::string_view text, float size) {
    const float s = ka_font::native_size(ka_font::FACE.slot(), size);
    if (const TextSeam* seam_now = seam(); seam_now && seam_now->measure) {
        return seam_now->measure(text, s);
    }
    if (text.empty()) return {};
    if (auto bitmap = ka_font::with_current(text, s)) {
        // The sheet's offset serves as the ascent.
        return TextSize{bitmap->width, bitmap->height, bitmap->offset};
    }
    return measure_ttf(text, s);
}

void text(std::string_view text, float x, float y, float size, gfx::Color colour) {
    text_exact(text, x, y, ka_font::native_size(ka_font::FACE.slot(), size), colour);
}

void text_exact(std::string_view text, float x, float y, float size, gfx::Color colour) {
    // Comes before the seam's early return, so texts drawn through a seam are recorded too. The
    // ascent is capped at that of a capital "Н": with 10 for "Н", a word of 7 keeps 7 and one of
    // 12 is recorded as 10.
    if (text_probe::on() && !base::unicode::trim(text).empty()) {
        const TextSize m = measure(text, size);
        text_probe::record(text, x, y, m.width, size,
                           std::min(measure("Н", size).ascent, m.ascent));
    }
    colour = typography::color(colour);
    if (const TextSeam* s = seam(); s && s->draw) {
        s->draw(text, x, y, size, colour);
        return;
    }
    if (text.empty()) return;
    // The callback draws a run handed back to it in TrueType and returns its width. When
    // with_current returns false, the whole text goes to text_ttf instead.
    const bool drew = ka_font::with_current(text, x, y, size, colour,
                                            [&](std::string_view run, float px, float py) {
                                                text_ttf(run, px, py, size, colour);
                                                return measure_ttf(run, size).width;
                                            });
    if (!drew) text_ttf(text, x, y, size, colour);
}

void text_centered(std::string_view text, float cx, float y, float size, gfx::Color colour) {
    if (text.empty()) return;
    const float s = ka_font::native_size(ka_font::FACE.slot(), size);
    // Takes the unconverted `size`, because measure applies native_size itself while text_exact
    // does not. With `cx` 100 and width 30 the text starts at 85.
    const float w = measure(text, size).width;
    text_exact(text, cx - w / 2.0f, y, s, colour);
}

float glyph_width(char32_t c, float size) {
    std::string one;
    base::unicode::append(one, c == U'_' ? U' ' : c);
    return measure(one, size).width;
}

}  // namespace ui::widgets
