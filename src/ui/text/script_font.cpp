/*
 * Lays out and draws text that the current font cannot draw by itself. `runs` answers with nothing
 * when that font is enough; otherwise `split` cuts the text into byte ranges, each with the index
 * of a face in the chain or none. `draw` takes the text of one range with its face, shapes it
 * through HarfBuzz and draws the glyphs from cached textures. Faces are only appended to the chain
 * here, because runs and cache keys hold their indexes. A system font file is read only when no
 * fallback face loaded so far has a character.
 */
#include "ui/text/script_font.h"

#include <fmt/format.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "base/utf8.h"
#include "gfx/draw.h"
#include "gfx/text.h"
#include "gfx/window.h"
#include "runtime/diag.h"
#include "ui/draw/sharp.h"
#include "ui/text/fonts.h"

namespace ui::script_font {

// One face opened twice over the same bytes, for glyph pixels and for shaping. It cannot be
// copied, since the destructor frees the shaper. The destructor's body runs before the members go,
// so the shaper is released while `font` still exists.
struct ParsedFace {
    gfx::Font font;
    hb_font_t* shaper = nullptr;

    ParsedFace() = default;
    ParsedFace(const ParsedFace&) = delete;
    ParsedFace& operator=(const ParsedFace&) = delete;
    ~ParsedFace() {
        if (shaper) hb_font_destroy(shaper);
    }

    float units_per_em() const { return font.units_per_em(); }
};

namespace {

bool control(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

std::optional<std::vector<std::uint8_t>> read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

// --- faces and coverage ------------------------------------------------------------

bool has_glyph(const ParsedFace& parsed, char32_t c) {
    return gfx::has_glyph(parsed.font, c);
}

bool has_glyph(const Cover& cover, char32_t c) {
    return has_glyph(*cover.face, c);
}

// `bytes` has to be the content of `owned`, or memory that outlives the cover when `owned` is
// null, as with the embedded faces.
std::optional<Cover> Cover::parse(std::span<const std::uint8_t> bytes,
                                  std::shared_ptr<const std::vector<std::uint8_t>> owned,
                                  bool latin1_letters) {
    auto font = gfx::Font::from_bytes(bytes, std::move(owned));
    if (!font) return std::nullopt;
    auto parsed = std::make_shared<ParsedFace>();
    parsed->font = std::move(*font);
    // The blob points at the caller's bytes without copying them and has no callback to free them.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    // No scale is set, so HarfBuzz gives positions in font units; `shaped` turns them into pixels.
    parsed->shaper = hb_font_create(face);
    // The font holds its own reference to the face, and the face to the blob. Dropping ours leaves
    // the shaper as the one handle to free.
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    Cover cover;
    cover.face = std::move(parsed);
    for (char32_t c = 0; c < 2048; ++c) {
        // Left out of the table though the face may have them: for the title face "é" (U+00E9)
        // then counts as not covered and goes to a fallback.
        if (!latin1_letters && c >= 0xC0 && c <= 0xFF) continue;
        if (has_glyph(*cover.face, c)) cover.bits.set(c);
    }
    return cover;
}

bool Cover::covers(char32_t c) const {
    // Below 2048 the table must answer and not the face, or the letters left out on purpose would
    // count as covered.
    return c < 2048 ? bits.test(c) : has_glyph(*face, c);
}

// --- the chain -----------------------------------------------------------------------

std::vector<std::string> system_font_files() {
    // The order is the order of trial: the search stops at the first file whose face has the
    // character.
    return {
        "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",   // Devanagari
        "/usr/share/fonts/truetype/noto/NotoSerifDevanagari-Regular.ttf",  // Devanagari
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",          // Chinese
        "/usr/share/fonts/truetype/arphic/uming.ttc",                      // Chinese
        "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",               // Japanese
        "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",       // Japanese
        "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",                 // Korean
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",                 // interface sans
        "/usr/share/fonts/truetype/freefont/FreeSans.ttf",                 // interface sans
        "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf",     // symbols
        "/usr/share/fonts/truetype/noto/NotoSansSymbols-Regular.ttf",      // symbols
        "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf",         // Thai
        "/usr/share/fonts/truetype/tlwg/Garuda.ttf",                       // Thai
        "/usr/share/fonts/truetype/noto/NotoSansEthiopic-Regular.ttf",     // Ethiopic
        "/usr/share/fonts/truetype/abyssinica/AbyssinicaSIL-Regular.ttf",  // Ethiopic
    };
}

Chain Chain::make(std::vector<std::string> system_files, ReadFile read) {
    Chain chain;
    chain.system_files = std::move(system_files);
    chain.read = std::move(read);
    const std::pair<std::span<const std::uint8_t>, const char*> embedded[] = {
        {fonts::main_face(), "PT Sans"},
        {fonts::noto_sans(), "Noto Sans"},
        {fonts::noto_devanagari(), "Noto Sans Devanagari"},
    };
    for (const auto& [bytes, name] : embedded) {
        auto cover = Cover::parse(bytes, nullptr);
        if (!cover) continue;
        // The index is taken just before the face is appended, so an embedded face that does not
        // parse leaves no gap.
        chain.fallback_order.push_back(chain.faces.size());
        chain.faces.push_back(Loaded{std::move(*cover), name});
    }
    return chain;
}

std::vector<std::string> installed(const std::vector<std::string>& wanted,
                                   const std::optional<std::vector<std::string>>& known) {
    // Without a list of installed files every wanted path stays, and a missing one shows only when
    // it is read.
    if (!known) return wanted;
    std::vector<std::string> out;
    for (const std::string& path : wanted) {
        // Needs `known` to be sorted.
        if (std::binary_search(known->begin(), known->end(), path)) {
            out.push_back(path);
            continue;
        }
        // The same file name in another folder will do: ".../dejavu/DejaVuSans.ttf" may be found
        // as ".../TTF/DejaVuSans.ttf". The test for a slash before the name keeps
        // "MyDejaVuSans.ttf" from matching.
        const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
        const auto same = std::find_if(known->begin(), known->end(), [&](const std::string& k) {
            return k.size() > name.size() && k.ends_with(name) &&
                   k[k.size() - name.size() - 1] == '/';
        });
        if (same != known->end()) out.push_back(*same);
    }
    return out;
}

Chain Chain::make() {
    return make(installed(system_font_files(), gfx::system_font_files()), read_whole);
}

std::optional<std::size_t> Chain::primary(std::span<const std::uint8_t> bytes) {
    // Fonts are known by the address of their bytes, so callers must pass the same lasting memory
    // each time. A font that did not parse is remembered as none and not tried again.
    if (auto known = primaries.find(bytes.data()); known != primaries.end()) return known->second;
    // The title face has its accented Latin letters drawn from a fallback.
    const bool title = bytes.data() == fonts::face(2).data();
    std::optional<std::size_t> index;
    if (auto cover = Cover::parse(bytes, nullptr, !title)) {
        index = faces.size();
        // Not entered in `fallback_order`: the current font of one text does not become a fallback
        // for another.
        faces.push_back(Loaded{std::move(*cover), "the current font"});
    }
    primaries[bytes.data()] = index;
    return index;
}

std::vector<std::string> Chain::fallback_names() const {
    std::vector<std::string> names;
    for (std::size_t i : fallback_order) names.push_back(faces[i].font_name);
    return names;
}

std::optional<std::size_t> Chain::fallback_for(char32_t c) {
    for (std::size_t i : fallback_order) {
        if (faces[i].cover.covers(c)) return i;
    }
    // The files are searched once per character. One that was not found can still be answered
    // later by the loop above, when a search for another character has loaded a face that has it.
    if (unfound.contains(c)) return std::nullopt;
    unfound.insert(c);
    for (const std::string& path : system_files) {
        // Marked before the read, so a file that is missing or does not parse is not opened again
        // either.
        if (!tried_files.insert({path, 0}).second) continue;
        auto bytes = read ? read(path) : std::nullopt;
        if (!bytes) continue;
        auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
        auto cover = Cover::parse(*owned, owned);
        if (!cover) continue;
        diag::log(fmt::format("system font for U+{:04X}: {}", static_cast<std::uint32_t>(c), path));
        const std::size_t index = faces.size();
        // Asked before the cover is moved away. A face without this character still joins the
        // fallbacks and may serve a later one.
        const bool has = cover->covers(c);
        faces.push_back(Loaded{std::move(*cover), path});
        fallback_order.push_back(index);
        if (has) return index;
    }
    return std::nullopt;
}

std::shared_ptr<const Shaped> Chain::shaped(std::size_t face, std::string_view text,
                                            std::uint16_t pixel_size) {
    // The cache is emptied whole once it has passed the limit; results already handed out live on
    // through their shared pointers.
    if (shaped_cache.size() > 4096) shaped_cache.clear();
    auto key = std::make_tuple(face, pixel_size, std::string(text));
    if (auto hit = shaped_cache.find(key); hit != shaped_cache.end()) return hit->second;
    const ParsedFace& parsed = *faces.at(face).cover.face;
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0,
                       static_cast<int>(text.size()));
    // Sets script and direction from the text itself. `right_to_left` has to come to the same
    // direction for `split` to cut in the right place.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(parsed.shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    // Pixels per font unit: at 32 pixels with 1000 units to the em this is 0.032, so an advance of
    // 500 units moves the pen 16 pixels.
    const float e = static_cast<float>(pixel_size) / parsed.units_per_em();
    auto result = std::make_shared<Shaped>();
    float pen = 0.0f;
    for (unsigned i = 0; i < count; ++i) {
        Placed placed;
        placed.x = pen + static_cast<float>(pos[i].x_offset) * e;
        placed.y = static_cast<float>(pos[i].y_offset) * e;
        placed.cluster = info[i].cluster;
        // After shaping, `codepoint` holds the glyph's index in the face and no longer a
        // character.
        placed.glyph = static_cast<std::uint16_t>(info[i].codepoint);
        pen += static_cast<float>(pos[i].x_advance) * e;
        // A glyph without an outline, such as a space, moves the pen but leaves the run's top and
        // bottom alone.
        if (const auto box = gfx::outline_box(parsed.font, info[i].codepoint)) {
            const float offset = static_cast<float>(pos[i].y_offset);
            result->bottom = std::min(result->bottom, (box->y_min + offset) * e);
            result->top = std::max(result->top, (box->y_max + offset) * e);
        }
        result->glyphs.push_back(placed);
    }
    hb_buffer_destroy(buffer);
    result->advance = pen;
    shaped_cache[std::move(key)] = result;
    return result;
}

namespace {

// The glyph textures of the closed window go with it.
void drop_glyphs() {
    auto& chain = CHAIN.slot();
    if (chain.borrowed()) return;  // closed from inside a text's drawing: kept
    auto cell = chain.borrow();
    // Only the textures go; faces and shaped runs stay for the next window.
    if (*cell) (*cell)->glyph_cache.clear();
}

}  // namespace

std::optional<std::shared_ptr<const GlyphTex>> Chain::glyph(std::size_t face, std::uint16_t glyph,
                                                            std::uint16_t pixel_size) {
    // The static's initialiser registers the callback once, at the first glyph asked for.
    static const bool hooked = (gfx::on_window_close(drop_glyphs), true);
    (void)hooked;
    if (glyph_cache.size() > 8192) glyph_cache.clear();
    const auto key = std::make_tuple(face, glyph, pixel_size);
    if (auto hit = glyph_cache.find(key); hit != glyph_cache.end()) return hit->second;
    std::optional<std::shared_ptr<const GlyphTex>> made;
    const ParsedFace& parsed = *faces.at(face).cover.face;
    if (auto pixels = gfx::rasterize_glyph(parsed.font, glyph, static_cast<float>(pixel_size))) {
        // White pixels with the glyph's coverage as alpha, so one texture serves every text
        // colour.
        std::vector<std::uint8_t> rgba(pixels->alpha.size() * 4, 255);
        for (std::size_t i = 0; i < pixels->alpha.size(); ++i) rgba[i * 4 + 3] = pixels->alpha[i];
        auto tex = std::make_shared<GlyphTex>();
        tex->texture = gfx::Texture::make(pixels->width, pixels->height, rgba, gfx::Filter::Linear);
        tex->left = pixels->left;
        tex->top = pixels->top;
        tex->width = static_cast<float>(pixels->width);
        tex->height = static_cast<float>(pixels->height);
        made = std::move(tex);
    }
    // A glyph that gave no pixels is stored as none, which saves rasterizing it again.
    glyph_cache[key] = made;
    return made;
}

// --- splitting -------------------------------------------------------------------------

bool is_complex(char32_t c) {
    // Characters of these ranges go through the shaper even when the current font has them, as
    // their letters may join, reorder or run right to left.
    return (c >= 0x0590 && c <= 0x0DFF) || (c >= 0x0E00 && c <= 0x0FFF) ||
           (c >= 0x1000 && c <= 0x109F) || (c >= 0x1780 && c <= 0x18AF) ||
           (c >= 0xA8E0 && c <= 0xA8FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF);
}

bool is_joining(char32_t c) {
    // White space, joiners, variation selectors and combining marks: kept with the text before
    // them where its face allows, so that a mark is shaped together with its letter.
    return base::unicode::is_white_space(c) || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200C || c == 0x200D ||
           (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF);
}

namespace {

// Whether the shaper lays the run out right to left: the direction of its
// first letter of a script of its own.
bool right_to_left(std::string_view run) {
    hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
    for (std::size_t pos = 0; pos < run.size();) {
        const hb_script_t script = hb_unicode_script(
            funcs, static_cast<hb_codepoint_t>(base::unicode::next_lossy(run, pos)));
        // Digits, spaces and marks have no script of their own and are passed over: in "12 שלום"
        // the first Hebrew letter decides. A run of nothing else counts as left to right.
        if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
            script == HB_SCRIPT_UNKNOWN)
            continue;
        return hb_script_get_horizontal_direction(script) == HB_DIRECTION_RTL;
    }
    return false;
}

// Where the white space ending a run begins (its end when there is none).
std::size_t trailing_space(std::string_view text, const ScriptRun& run) {
    std::size_t cut = run.end;
    while (cut > run.start) {
        // Steps back over UTF-8 continuation bytes to the start of a character: for U+3000, the
        // bytes E3 80 80, `back` ends on E3.
        std::size_t back = cut - 1;
        while (back > run.start && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80) --back;
        std::size_t pos = back;
        if (!base::unicode::is_white_space(base::unicode::next_lossy(text, pos))) break;
        cut = back;
    }
    return cut;
}

// The runs with every joining character in the run before it.
std::vector<ScriptRun> joined_runs(std::string_view text, Chain& chain,
                                   std::optional<std::size_t> primary) {
    std::vector<ScriptRun> out;
    auto primary_covers = [&](char32_t c) {
        return primary && chain.faces[*primary].cover.covers(c);
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = base::unicode::next_lossy(text, pos);
        if (!out.empty()) {
            ScriptRun& last = out.back();
            // A control character stays in the run before it whatever the fonts hold; at the start
            // of the text it opens a run without a font.
            bool joins = control(c);
            if (!joins && is_joining(c)) {
                // A joining character stays only if the run's own face has it, and otherwise gets
                // a face like any letter. A run without a font is judged by the current font.
                joins = last.font ? chain.faces[*last.font].cover.covers(c)
                                  : primary_covers(c) && !is_complex(c);
            }
            if (joins) {
                last.end = pos;
                continue;
            }
        }
        std::optional<std::size_t> choice;
        if (control(c)) {
            choice.reset();
        } else if (primary_covers(c)) {
            // None means the current font without shaping. A complex character it covers gets the
            // font's own index instead, which sends it through the shaper.
            if (is_complex(c)) choice = primary;
        } else {
            choice = chain.fallback_for(c);
        }
        // Neighbours with the same choice merge, so two runs in a row never share one. For "aक",
        // with only "a" in the current font, the runs are bytes 0 to 1 with none and 1 to 4 with
        // the fallback.
        if (!out.empty() && out.back().font == choice) {
            out.back().end = pos;
        } else {
            out.push_back(ScriptRun{start, pos, choice});
        }
    }
    return out;
}

}  // namespace

std::vector<ScriptRun> split(std::string_view text, Chain& chain,
                             std::optional<std::size_t> primary) {
    std::vector<ScriptRun> out = joined_runs(text, chain, primary);
    // The white space after a right-to-left run is drawn after it, where it
    // was typed: the shaper would lay it out at the run's left end.
    for (std::size_t i = 0; i < out.size(); ++i) {
        ScriptRun& run = out[i];
        if (!run.font) continue;
        const std::size_t cut = trailing_space(text, run);
        // Nothing to part: the run has no white space at its end, or consists of nothing else.
        if (cut == run.end || cut == run.start) continue;
        if (!right_to_left(text.substr(run.start, cut - run.start))) continue;
        bool plain = primary.has_value();
        for (std::size_t pos = cut; pos < run.end && plain;)
            plain = chain.faces[*primary].cover.covers(base::unicode::next_lossy(text, pos));
        // The space goes back to the current font if that covers all of it, and otherwise keeps
        // the run's face as a run of its own.
        const std::optional<std::size_t> face = plain ? std::nullopt : run.font;
        const std::size_t end = run.end;
        // Written before the insert below, which may move the runs and leave `run` dangling.
        run.end = cut;
        // For "שלום abc" the Hebrew run 0 to 9 becomes 0 to 8, and the plain run 9 to 12 takes the
        // space and starts at 8.
        if (i + 1 < out.size() && out[i + 1].font == face) {
            out[i + 1].start = cut;
        } else {
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(i) + 1, ScriptRun{cut, end, face});
        }
        // The next run needs no look: it is either the white space just inserted or a run without
        // a font.
        ++i;
    }
    return out;
}

std::vector<ScriptRun> runs(Chain& chain, std::span<const std::uint8_t> primary_bytes,
                            std::string_view text) {
    const auto primary = chain.primary(primary_bytes);
    // An empty answer has two causes, a current font that does not parse and a text it can draw
    // whole.
    if (!primary) return {};
    bool whole = true;
    for (std::size_t pos = 0; pos < text.size() && whole;) {
        const char32_t c = base::unicode::next_lossy(text, pos);
        if (control(c)) continue;
        // The first character that is not covered or is complex ends the scan. Plain text thus
        // never reaches the fallbacks or the system files.
        whole = chain.faces[*primary].cover.covers(c) && !is_complex(c);
    }
    if (whole) return {};
    return split(text, chain, primary);
}

// --- drawing ---------------------------------------------------------------------------

std::uint16_t pixel_size(float size, float dpi) {
    // Rounded up, so 13 at a scale of 1.25 is 16.25 and gives 17. The clamp keeps the value within
    // 16 bits, as converting a float outside them is undefined.
    return static_cast<std::uint16_t>(std::clamp(std::ceil(size * dpi), 0.0f, 65535.0f));
}

float draw(std::size_t face, std::string_view text, float x, float y, std::uint16_t size,
           gfx::Color colour) {
    const float d = gfx::dpi_scale();
    const std::uint16_t px = pixel_size(static_cast<float>(size), d);
    // Held until the end of the call. If the window closes meanwhile, `drop_glyphs` sees the loan
    // and leaves the textures being drawn.
    auto cell = CHAIN.slot().borrow();
    if (!*cell) *cell = Chain::make();
    Chain& chain = **cell;
    const auto shaped = chain.shaped(face, text, px);
    for (const Placed& placed : shaped->glyphs) {
        auto tex = chain.glyph(face, placed.glyph, px);
        // A glyph without a texture is skipped; its advance is already in the positions of those
        // after it.
        if (!tex || !*tex) continue;
        const GlyphTex& g = **tex;
        sharp::plain_draw();
        gfx::DrawTextureParams params;
        // Textures and positions are in device pixels, so both are divided by the scale: at 2, a
        // texture 40 pixels wide is drawn 20 wide. Shaped heights grow upwards from the baseline
        // and are therefore taken from `y`.
        params.dest_size = gfx::Vec2{g.width / d, g.height / d};
        gfx::draw_texture_ex(g.texture, x + (placed.x + g.left) / d, y - (placed.y + g.top) / d,
                             colour, params);
    }
    // The width in the same units as `x`, so the next run can start at `x` plus this.
    return shaped->advance / d;
}

}  // namespace ui::script_font
