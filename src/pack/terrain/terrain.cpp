#include "pack/terrain/terrain.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "rules/map/map.h"

namespace pack::terrain {

static_assert(DEFAULT_COLOURS.size() == rules::map::SURFACES.size());

namespace {

constexpr std::size_t MAX_STRAY = 8;

// libpng's state while a picture is read. Plain data only: libpng's errors
// longjmp back to the setjmp of read_header, start_rows or read_row, over
// libpng's own frames and the callbacks below, none of which holds an
// object with a destructor.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    char error[256] = {};
};

void on_error(png_structp png, png_const_charp message) {
    auto* r = static_cast<Reader*>(png_get_error_ptr(png));
    std::size_t n = 0;
    if (message)
        for (; message[n] != '\0' && n + 1 < sizeof r->error; ++n) r->error[n] = message[n];
    r->error[n] = '\0';
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, std::size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (n > r->size - r->pos) png_error(png, "unexpected end of data");
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

// The header, as it stands before any row is read.
struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colour_type = 0;  // after the expansion of palettes and transparency
};

// Reads the chunks up to the image data. False on a fault of the picture or
// of an allocation, its text in `r->error`.
bool read_header(Reader* r, Header* h) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_set_read_fn(r->png, r, on_read);
    // High enough that every size a header can hold reaches the size test,
    // and every chunk the picture really holds fits.
    png_set_user_limits(r->png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(r->png,
                             std::max<png_alloc_size_t>(PNG_USER_CHUNK_MALLOC_MAX, r->size));
    png_read_info(r->png, r->info);
    int depth = 0, type = 0;
    png_get_IHDR(r->png, r->info, &h->width, &h->height, &depth, &type, nullptr, nullptr, nullptr);
    const bool trns = png_get_valid(r->png, r->info, PNG_INFO_tRNS) != 0;
    if (type == PNG_COLOR_TYPE_PALETTE || type == PNG_COLOR_TYPE_RGB)
        type = trns ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    else if (type == PNG_COLOR_TYPE_GRAY && trns)
        type = PNG_COLOR_TYPE_GRAY_ALPHA;
    h->colour_type = type;
    return true;
}

// Prepares the reading of the first image's rows, each `row_bytes` long:
// palettes and low depths expanded, transparency to alpha, 16-bit channels
// by their upper byte. `passes` is 7 for an interlaced picture, else 1.
bool start_rows(Reader* r, std::size_t row_bytes, int* passes) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_set_expand(r->png);
    png_set_strip_16(r->png);
    *passes = png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    if (png_get_rowbytes(r->png, r->info) != row_bytes) png_error(r->png, "unexpected row size");
    return true;
}

// Reads the next row of the current pass into `row`.
bool read_row(Reader* r, png_bytep row) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_read_row(r->png, row, nullptr);
    return true;
}

bool map_side(png_uint_32 n) {
    return n == 50 || n == 100 || n == 200;
}

TerrainProblem whole(std::string message, std::string hint) {
    return {std::move(message), std::move(hint), std::nullopt};
}

std::string hex2(std::uint8_t v) {
    constexpr char DIGITS[] = "0123456789abcdef";
    return {DIGITS[v >> 4], DIGITS[v & 15]};
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A colour outside the palette, or not opaque, at its first pixel.
struct Stray {
    std::uint8_t r, g, b, a;
    std::uint32_t x, y;
};

// The palette's colours (as 0xRRGGBB) in a table of 256 slots, each colour
// in a slot of its own, so that a pixel's code takes one look.
class Lookup {
  public:
    explicit Lookup(const Palette& palette) {
        for (std::size_t i = 0; i < colours_.size(); ++i)
            colours_[i] = std::uint32_t{palette.colours[i].r} << 16 |
                          std::uint32_t{palette.colours[i].g} << 8 | palette.colours[i].b;
        // Odd multipliers until one spreads the colours apart (nearly always
        // within the first few); else every look searches the list.
        std::uint32_t mul = 0x9e3779b1u;
        for (int attempt = 0; attempt < 64 && !hashed_; ++attempt, mul = mul * 747796405u + 2u)
            hashed_ = spread(mul | 1u);
    }

    // The code of a colour, or -1.
    int code(std::uint32_t colour) const {
        if (hashed_) {
            const std::uint32_t slot = (colour * mul_) >> 24;
            return keys_[slot] == colour ? codes_[slot] : -1;
        }
        const auto it = std::find(colours_.begin(), colours_.end(), colour);
        return it == colours_.end() ? -1 : static_cast<int>(it - colours_.begin());
    }

  private:
    static constexpr std::uint32_t EMPTY = 0xffffffffu;  // no colour

    bool spread(std::uint32_t mul) {
        keys_.fill(EMPTY);
        for (std::size_t i = 0; i < colours_.size(); ++i) {
            const std::uint32_t slot = (colours_[i] * mul) >> 24;
            if (keys_[slot] == colours_[i]) continue;  // the same colour twice: the first code
            if (keys_[slot] != EMPTY) return false;
            keys_[slot] = colours_[i];
            codes_[slot] = static_cast<std::uint8_t>(i);
        }
        mul_ = mul;
        return true;
    }

    std::array<std::uint32_t, 16> colours_{};
    std::array<std::uint32_t, 256> keys_{};
    std::array<std::uint8_t, 256> codes_{};
    std::uint32_t mul_ = 0;
    bool hashed_ = false;
};

std::uint32_t colour_key(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

// Writes the code of each of the `n` pixels at `p` (C bytes a pixel, the
// fourth alpha) into `out`, up to the first pixel that no opaque palette
// colour matches; gives that pixel's index, or n.
template <std::size_t C>
std::size_t codes_of(const std::uint8_t* p, std::uint8_t* out, std::size_t n,
                     const Lookup& lookup) {
    for (std::size_t i = 0; i < n; ++i, p += C) {
        if (C == 4 && p[3] != 255) return i;
        const int code = lookup.code(colour_key(p));
        if (code < 0) return i;
        out[i] = static_cast<std::uint8_t>(code);
    }
    return n;
}

// Turns rows of pixels, 3 or 4 bytes each (the fourth alpha), into the
// grid's codes, until the first stray colour; from there on notes the first
// MAX_STRAY stray colours, each at its first pixel.
class Matcher {
  public:
    Matcher(const Palette& palette, std::size_t channels, TerrainGrid& grid)
        : lookup_(palette), channels_(channels), grid_(grid) {}

    void row(std::uint32_t y, const std::uint8_t* pixels) {
        const std::uint32_t w = grid_.width;
        std::uint32_t x = 0;
        if (strays_.empty()) {
            std::uint8_t* out = grid_.codes.data() + std::size_t{y} * w;
            x = static_cast<std::uint32_t>(channels_ == 3 ? codes_of<3>(pixels, out, w, lookup_)
                                                          : codes_of<4>(pixels, out, w, lookup_));
        }
        for (; x < w && strays_.size() < MAX_STRAY; ++x) {
            const std::uint8_t* p = pixels + std::size_t{x} * channels_;
            const std::uint8_t a = channels_ == 4 ? p[3] : 255;
            if (a == 255 && lookup_.code(colour_key(p)) >= 0) continue;
            const bool noted = std::any_of(strays_.begin(), strays_.end(), [&](const Stray& s) {
                return s.r == p[0] && s.g == p[1] && s.b == p[2] && s.a == a;
            });
            if (!noted) strays_.push_back({p[0], p[1], p[2], a, x, y});
        }
    }

    // One problem for each stray colour noted, or none.
    std::vector<TerrainProblem> problems() const {
        std::vector<TerrainProblem> out;
        for (const Stray& s : strays_) {
            std::string what = colour_text({s.r, s.g, s.b});
            if (channels_ == 4 && s.a != 255) what += " with alpha " + std::to_string(s.a);
            out.push_back({"pixel (" + std::to_string(s.x) + ", " + std::to_string(s.y) + ") is " +
                               what + ": not a terrain colour",
                           "use one of the palette's colours (docs/reference/mvpack-format.md) or "
                           "set this kind's colour under [terrain_palette]",
                           std::pair{s.x, s.y}});
        }
        return out;
    }

  private:
    Lookup lookup_;
    std::size_t channels_;
    TerrainGrid& grid_;
    std::vector<Stray> strays_;
};

// Decodes with `r` made; the caller frees it.
base::Result<TerrainGrid, std::vector<TerrainProblem>> decode_with(Reader& r,
                                                                   const Palette& palette) {
    Header h;
    if (!read_header(&r, &h))
        return base::err(
            std::vector{whole("terrain.png is not a PNG picture (" + std::string(r.error) + ")",
                              "save the terrain as a PNG")});
    std::vector<TerrainProblem> problems;
    const bool sized = map_side(h.width) && map_side(h.height);
    if (!sized)
        problems.push_back(whole("terrain is " + std::to_string(h.width) + "×" +
                                     std::to_string(h.height) +
                                     " cells: a map is 50, 100 or 200 cells on each side",
                                 "resize the picture to 50×50, 100×100 or 200×200 (one pixel is "
                                 "one cell)"));
    const bool rgb = h.colour_type == PNG_COLOR_TYPE_RGB;
    if (!rgb && h.colour_type != PNG_COLOR_TYPE_RGB_ALPHA) {
        const char* type =
            h.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA ? "GrayscaleAlpha" : "Grayscale";
        problems.push_back(whole("terrain.png is " + std::string(type) +
                                     ": the terrain must be an RGB or an indexed picture",
                                 "save it as RGB or indexed colour (a palette), one colour per "
                                 "terrain kind"));
    }
    if (!problems.empty()) return base::err(std::move(problems));
    const std::size_t channels = rgb ? 3 : 4;
    const std::size_t row_bytes = channels * h.width;
    const auto unreadable = [&] {
        return base::err(
            std::vector{whole("terrain.png cannot be read (" + std::string(r.error) + ")",
                              "save the terrain as an 8-bit RGB or indexed PNG")});
    };
    int passes = 0;
    if (!start_rows(&r, row_bytes, &passes)) return unreadable();
    // At most 200 × 200 cells, now that the size is known.
    TerrainGrid grid{h.width, h.height, std::vector<std::uint8_t>(std::size_t{h.width} * h.height)};
    Matcher matcher(palette, channels, grid);
    if (passes == 1) {
        std::vector<png_byte> row(row_bytes);
        for (png_uint_32 y = 0; y < h.height; ++y) {
            if (!read_row(&r, row.data())) return unreadable();
            matcher.row(y, row.data());
        }
    } else {
        // Each pass fills in more pixels of every row.
        std::vector<png_byte> pixels(row_bytes * h.height);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < h.height; ++y)
                if (!read_row(&r, pixels.data() + y * row_bytes)) return unreadable();
        for (png_uint_32 y = 0; y < h.height; ++y) matcher.row(y, pixels.data() + y * row_bytes);
    }
    auto strays = matcher.problems();
    if (!strays.empty()) return base::err(std::move(strays));
    return grid;
}

}  // namespace

std::optional<std::uint8_t> surface_by_name(std::string_view name) {
    return rules::map::surface_from_key(name);
}

std::optional<Rgb> parse_hex(std::string_view text) {
    if (text.starts_with('#')) text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    std::array<std::uint8_t, 3> v{};
    for (std::size_t i = 0; i < 3; ++i) {
        const int hi = hex_digit(text[2 * i]), lo = hex_digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Rgb{v[0], v[1], v[2]};
}

std::string colour_text(Rgb c) {
    return "#" + hex2(c.r) + hex2(c.g) + hex2(c.b);
}

base::Result<Palette, std::string> Palette::with_overrides(
    const std::map<std::string, std::string>& overrides) {
    Palette p;
    for (const auto& [name, value] : overrides) {
        const auto code = surface_by_name(name);
        if (!code) {
            std::string list;
            for (const auto& s : rules::map::SURFACES) {
                if (!list.empty()) list += ", ";
                list += s.key;
            }
            return base::err("`" + name + "` is not a terrain kind: use one of " + list);
        }
        const auto colour = parse_hex(value);
        if (!colour)
            return base::err("`" + value +
                             "` is not a colour: write it as #rrggbb, e.g. \"#60a040\"");
        p.colours[*code] = *colour;
    }
    for (std::size_t later = 1; later < p.colours.size(); ++later)
        for (std::size_t earlier = 0; earlier < later; ++earlier)
            if (p.colours[later] == p.colours[earlier])
                return base::err(std::string(rules::map::SURFACES[later].key) + " and " +
                                 std::string(rules::map::SURFACES[earlier].key) +
                                 " have the same colour " + colour_text(p.colours[later]) +
                                 ": give each terrain kind its own");
    return p;
}

base::Result<TerrainGrid, std::vector<TerrainProblem>> decode(std::span<const std::uint8_t> bytes,
                                                              const Palette& palette) {
    Reader r;
    r.data = bytes.data();
    r.size = bytes.size();
    try {
        r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, on_error, on_warning);
        if (r.png) r.info = png_create_info_struct(r.png);
        if (!r.info) {
            png_destroy_read_struct(r.png ? &r.png : nullptr, nullptr, nullptr);
            return base::err(std::vector{whole("terrain.png is not a PNG picture (out of memory)",
                                               "save the terrain as a PNG")});
        }
        auto out = decode_with(r, palette);
        png_destroy_read_struct(&r.png, &r.info, nullptr);
        return out;
    } catch (const std::bad_alloc&) {
        if (r.png) png_destroy_read_struct(&r.png, r.info ? &r.info : nullptr, nullptr);
        return base::err(std::vector{whole("terrain.png cannot be read (out of memory)",
                                           "save the terrain as an 8-bit RGB or indexed PNG")});
    }
}

base::Result<std::vector<std::uint8_t>, std::string> encode(const TerrainGrid& grid,
                                                            const Palette& palette) {
    if (grid.width == 0 || grid.height == 0 ||
        grid.codes.size() != std::size_t{grid.width} * grid.height)
        return base::err(std::string("the terrain grid does not hold width × height codes"));
    try {
        std::vector<std::uint8_t> rgb(grid.codes.size() * 3);
        for (std::size_t i = 0; i < grid.codes.size(); ++i) {
            const std::uint8_t code = grid.codes[i];
            const Rgb c = code < palette.colours.size() ? palette.colours[code] : Rgb{};
            rgb[3 * i] = c.r;
            rgb[3 * i + 1] = c.g;
            rgb[3 * i + 2] = c.b;
        }
        // The simplified writer keeps libpng's error jumps within itself.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = grid.width;
        image.height = grid.height;
        image.format = PNG_FORMAT_RGB;
        png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
        std::vector<std::uint8_t> out(size);
        if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr))
            return base::err(std::string(image.message));
        out.resize(size);
        return out;
    } catch (const std::bad_alloc&) {
        return base::err(std::string("out of memory"));
    }
}

}  // namespace pack::terrain
