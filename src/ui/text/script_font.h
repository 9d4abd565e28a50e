// The TrueType fallback chain: a text split into runs by the face that can
// draw each character (the primary face, the embedded fallbacks, then the
// system fonts), runs shaped and their glyphs rasterised at the physical
// pixel size into small textures.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "gfx/raster.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/draw/sharp_cell.h"

namespace ui::script_font {

struct ParsedFace;  // a face of the platform layer and its shaper

// A parsed face and the coverage bits of code points 0 to 2047.
struct Cover {
    std::shared_ptr<ParsedFace> face;
    std::bitset<2048> bits;

    // Parses `bytes` (kept alive by `owned` when given); none when they are
    // not a face.
    static std::optional<Cover> parse(std::span<const std::uint8_t> bytes,
                                      std::shared_ptr<const std::vector<std::uint8_t>> owned,
                                      bool latin1_letters = true);
    bool covers(char32_t c) const;
};

struct Loaded {
    Cover cover;
    std::string font_name;
};

// Whether the face can draw `c`.
bool has_glyph(const ParsedFace& face, char32_t c);
bool has_glyph(const Cover& cover, char32_t c);

struct Placed {
    std::uint32_t cluster = 0;
    float x = 0.0f;
    float y = 0.0f;  // upward from the baseline
    std::uint16_t glyph = 0;
};

struct Shaped {
    std::vector<Placed> glyphs;
    float advance = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

struct GlyphTex {
    gfx::Texture texture;
    float left = 0.0f;
    float top = 0.0f;  // upward from the glyph origin
    float width = 0.0f;
    float height = 0.0f;
};

struct ScriptRun {
    std::size_t start = 0;
    std::size_t end = 0;
    std::optional<std::size_t> font;
    bool operator==(const ScriptRun&) const = default;
};

// The coverage accumulator and the outline sink of the platform layer,
// which rasterises the chain's glyphs and its own text alike.
using Rasterizer = gfx::Rasterizer;
using Outline = gfx::Outline;

// The system font files tried, in order, for characters no loaded face has.
std::vector<std::string> system_font_files();

// The files of `wanted` the system's font configuration has, in order: a file
// by its own path, else the first `known` file of the same name; all of
// `wanted` when there is no configuration.
std::vector<std::string> installed(const std::vector<std::string>& wanted,
                                   const std::optional<std::vector<std::string>>& known);

using ReadFile = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& path)>;

struct Chain {
    std::vector<Loaded> faces;
    std::vector<std::size_t> fallback_order;
    std::map<const std::uint8_t*, std::optional<std::size_t>> primaries;
    std::set<std::pair<std::string, std::uint32_t>> tried_files;
    std::set<char32_t> unfound;
    std::map<std::tuple<std::size_t, std::uint16_t, std::string>, std::shared_ptr<const Shaped>>
        shaped_cache;
    std::map<std::tuple<std::size_t, std::uint16_t, std::uint16_t>,
             std::optional<std::shared_ptr<const GlyphTex>>>
        glyph_cache;
    std::vector<std::string> system_files;
    ReadFile read;

    // The chain with the embedded fallbacks "PT Sans", "Noto Sans" and
    // "Noto Sans Devanagari", the given system font files and reader.
    static Chain make(std::vector<std::string> system_files, ReadFile read);
    static Chain make();

    // The entry of a primary face given by its bytes, added on first use.
    std::optional<std::size_t> primary(std::span<const std::uint8_t> bytes);
    std::shared_ptr<const Shaped> shaped(std::size_t face, std::string_view text,
                                         std::uint16_t pixel_size);
    std::optional<std::shared_ptr<const GlyphTex>> glyph(std::size_t face, std::uint16_t glyph,
                                                         std::uint16_t pixel_size);
    // The names of the fallback faces in search order.
    std::vector<std::string> fallback_names() const;
    // A face for `c` among the fallbacks, then the system fonts.
    std::optional<std::size_t> fallback_for(char32_t c);
};

inline constinit local::Local<sharp::Cell<std::optional<Chain>>> CHAIN{
    [] { return sharp::Cell<std::optional<Chain>>{}; }};

bool is_complex(char32_t c);
bool is_joining(char32_t c);

std::vector<ScriptRun> split(std::string_view text, Chain& chain,
                             std::optional<std::size_t> primary);

// The runs of a text in the primary face given by its bytes; empty when the
// primary covers it whole (or does not parse).
std::vector<ScriptRun> runs(Chain& chain, std::span<const std::uint8_t> primary_bytes,
                            std::string_view text);

// Pixel size for a size and DPI scale: ceil(size × dpi), clamped to u16.
std::uint16_t pixel_size(float size, float dpi);

// Draws a run in a face of this thread's chain, left end x, baseline y;
// gives its advance in window units.
float draw(std::size_t face, std::string_view text, float x, float y, std::uint16_t size,
           gfx::Color colour);

}  // namespace ui::script_font
