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
// longjmp back to the setjmp of read_header or read_rows, over libpng's own
// frames and the callbacks below, none of which holds an object with a
// destructor.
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

// Reads the first image into `rows`, each `row_bytes` long: palettes and
// low depths expanded, transparency to alpha, 16-bit channels by their upper
// byte.
bool read_rows(Reader* r, png_bytep* rows, std::size_t row_bytes) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_set_expand(r->png);
    png_set_strip_16(r->png);
    (void)png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    if (png_get_rowbytes(r->png, r->info) != row_bytes) png_error(r->png, "unexpected row size");
    png_read_image(r->png, rows);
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

// The codes of the pixels; the first MAX_STRAY stray colours when there are
// any. `channels` is 3 or 4.
base::Result<TerrainGrid, std::vector<TerrainProblem>> match(const std::vector<png_byte>& pixels,
                                                             std::uint32_t w, std::uint32_t h,
                                                             std::size_t channels,
                                                             const Palette& palette) {
    TerrainGrid grid{w, h, std::vector<std::uint8_t>(std::size_t{w} * h)};
    std::vector<Stray> strays;
    const std::uint8_t* p = pixels.data();
    // The last colour matched, as a cheap first guess for the next pixel.
    Rgb last = palette.colours[0];
    std::uint8_t last_code = 0;
    for (std::uint32_t y = 0; y < h && strays.size() < MAX_STRAY; ++y) {
        for (std::uint32_t x = 0; x < w; ++x, p += channels) {
            const Rgb c{p[0], p[1], p[2]};
            const std::uint8_t a = channels == 4 ? p[3] : 255;
            int code = -1;
            if (a == 255) {
                if (c == last) {
                    code = last_code;
                } else {
                    for (std::size_t i = 0; i < palette.colours.size(); ++i)
                        if (palette.colours[i] == c) {
                            code = static_cast<int>(i);
                            break;
                        }
                    if (code >= 0) {
                        last = c;
                        last_code = static_cast<std::uint8_t>(code);
                    }
                }
            }
            if (code >= 0) {
                grid.codes[std::size_t{y} * w + x] = static_cast<std::uint8_t>(code);
                continue;
            }
            const bool noted = std::any_of(strays.begin(), strays.end(), [&](const Stray& s) {
                return s.r == c.r && s.g == c.g && s.b == c.b && s.a == a;
            });
            if (!noted) {
                strays.push_back({c.r, c.g, c.b, a, x, y});
                if (strays.size() == MAX_STRAY) break;
            }
        }
    }
    if (strays.empty()) return grid;
    std::vector<TerrainProblem> out;
    for (const Stray& s : strays) {
        std::string what = colour_text({s.r, s.g, s.b});
        if (channels == 4 && s.a != 255) what += " with alpha " + std::to_string(s.a);
        out.push_back({"pixel (" + std::to_string(s.x) + ", " + std::to_string(s.y) + ") is " +
                           what + ": not a terrain colour",
                       "use one of the palette's colours (docs/reference/mvpack-format.md) or set "
                       "this kind's colour under [terrain_palette]",
                       std::pair{s.x, s.y}});
    }
    return base::err(std::move(out));
}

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
    // At most 200 × 200 × 4 bytes, now that the size is known.
    const std::size_t channels = rgb ? 3 : 4;
    const std::size_t row_bytes = channels * h.width;
    std::vector<png_byte> pixels(row_bytes * h.height);
    std::vector<png_bytep> rows(h.height);
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.data() + y * row_bytes;
    if (!read_rows(&r, rows.data(), row_bytes))
        return base::err(
            std::vector{whole("terrain.png cannot be read (" + std::string(r.error) + ")",
                              "save the terrain as an 8-bit RGB or indexed PNG")});
    return match(pixels, h.width, h.height, channels, palette);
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
