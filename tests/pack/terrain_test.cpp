/*
 * Builds terrain pictures in memory, feeds them to decode and compares the grid of surface codes,
 * or the full list of problems, with exact expected values. Ordinary pictures come from libpng's
 * simplified writer, interlaced ones from its row writer through a fixed-size sink, and headers
 * with huge or zero sizes are assembled chunk by chunk. Failing decodes go through one helper that
 * returns the problem list, while small builders produce the expected entries, so wording, hint,
 * cell and order are all checked. Later tests send grids through encode and back, and check how
 * palette overrides are parsed and refused.
 */
#include "pack/terrain/terrain.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

namespace {
namespace terrain_test {

using namespace pack::terrain;
using Bytes = std::vector<std::uint8_t>;

const std::string STRAY_HINT =
    "use one of the palette's colours (docs/reference/mvpack-format.md) or set this kind's "
    "colour under [terrain_palette]";
const std::string SIZE_HINT =
    "resize the picture to 50×50, 100×100 or 200×200 (one pixel is one cell)";
const std::string GREY_HINT =
    "save it as RGB or indexed colour (a palette), one colour per terrain kind";
constexpr Rgb GRASS{0x6f, 0xa8, 0x4a};  // grass_plain, code 6
constexpr Rgb ROAD{0xb0, 0x88, 0x50};   // code 4

// A PNG written by libpng's simplified writer: `format` is a PNG_FORMAT_…
// value, `pixels` its samples, `colormap` the entries of an indexed format.
Bytes write_png(std::uint32_t w, std::uint32_t h, std::uint32_t format, const void* pixels,
                const Bytes& colormap = {}, std::uint32_t entries = 0) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = format;
    image.colormap_entries = entries;
    // An upper bound on the file's length; the write call replaces it with the length used, and
    // the resize below drops the rest.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    Bytes out(size);
    // The zero after the size keeps 16-bit samples of a linear format from being reduced to 8
    // bits; the zero after the pixels means rows without padding.
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0,
                                          colormap.empty() ? nullptr : colormap.data()))
        << image.message;
    out.resize(size);
    return out;
}

Bytes rgb_pixels(std::uint32_t w, std::uint32_t h, Rgb c) {
    Bytes px;
    for (std::size_t i = 0; i < std::size_t{w} * h; ++i) px.insert(px.end(), {c.r, c.g, c.b});
    return px;
}

Bytes rgb_png(std::uint32_t w, std::uint32_t h, Rgb c) {
    const Bytes px = rgb_pixels(w, h, c);
    return write_png(w, h, PNG_FORMAT_RGB, px.data());
}

// A memory sink for libpng's writer; plain data, as libpng may longjmp over
// the frames that use it.
struct Sink {
    std::uint8_t* data;
    // size never exceeds capacity, which sink_write relies on: it finds the free space by an
    // unsigned subtraction.
    std::size_t size, capacity;
};

// Does not return when the data does not fit: png_error jumps back to the setjmp in
// write_interlaced, which then reports false.
void sink_write(png_structp png, png_bytep p, std::size_t n) {
    auto* s = static_cast<Sink*>(png_get_io_ptr(png));
    if (n > s->capacity - s->size) png_error(png, "sink full");
    std::memcpy(s->data + s->size, p, n);
    s->size += n;
}

// Memory needs no flushing, but a null pointer in its place would make libpng fall back to its own
// flush for stdio files.
void sink_flush(png_structp) {}

// Holds no object with a destructor, so a jump out of libpng skips none here. The caller owns the
// buffers and destroys the png structures on either outcome.
bool write_interlaced(png_structp png, png_infop info, Sink* sink, std::uint32_t w, std::uint32_t h,
                      png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, sink, sink_write, sink_flush);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// An Adam7-interlaced 8-bit RGB picture of `pixels`.
Bytes interlaced_png(std::uint32_t w, std::uint32_t h, Bytes pixels) {
    // Raw size plus 4096 bytes for headers and chunk overhead: 11,596 bytes for 50 × 50. Were that
    // too little, the sink would fail the write rather than overrun.
    Bytes out(std::size_t{w} * h * 3 + 4096);
    Sink sink{out.data(), 0, out.size()};
    std::vector<png_bytep> rows(h);
    for (std::uint32_t y = 0; y < h; ++y) rows[y] = pixels.data() + std::size_t{y} * w * 3;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    EXPECT_TRUE(write_interlaced(png, info, &sink, w, h, rows.data()));
    png_destroy_write_struct(&png, &info);
    out.resize(sink.size);
    return out;
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the constant is
        // mixed in only for a set bit.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Highest byte first, as PNG stores its integers: 50 becomes 0, 0, 0, 50.
void put32(Bytes& out, std::uint32_t v) {
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

// The length counts the data alone, while the checksum covers type and data; start is therefore
// taken after the length is written.
void chunk(Bytes& out, const char* type, const Bytes& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// A picture made by hand whose header claims `w` × `h` 8-bit RGB pixels and
// whose image data is a few bytes.
Bytes claimed_png(std::uint32_t w, std::uint32_t h) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    chunk(out, "IEND", {});
    return out;
}

// On an unexpected success the check fails and an empty list is returned, since a result with a
// value has no error to read.
std::vector<TerrainProblem> problems_of(const Bytes& png, const Palette& palette = {}) {
    auto r = decode(png, palette);
    EXPECT_FALSE(r) << "decoded";
    return r ? std::vector<TerrainProblem>{} : r.error();
}

TerrainProblem stray(std::uint32_t x, std::uint32_t y, const std::string& what) {
    return {"pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + what +
                ": not a terrain colour",
            STRAY_HINT, std::pair{x, y}};
}

TerrainProblem size_problem(std::uint32_t w, std::uint32_t h) {
    return {"terrain is " + std::to_string(w) + "×" + std::to_string(h) +
                " cells: a map is 50, 100 or 200 cells on each side",
            SIZE_HINT, std::nullopt};
}

TEST(PackTerrainDecode, AnRgbPictureOfOneSurface) {
    const auto g = decode(rgb_png(50, 50, GRASS), Palette{});
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width, 50u);
    EXPECT_EQ(g->height, 50u);
    EXPECT_EQ(g->codes, Bytes(2500, 6));
    const auto wide = decode(rgb_png(100, 50, ROAD), Palette{});
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width, 100u);
    EXPECT_EQ(wide->codes.size(), 5000u);
    EXPECT_TRUE(decode(rgb_png(50, 200, ROAD), Palette{}));
}

TEST(PackTerrainDecode, TheHeaderIsJudgedBeforeTheRows) {
    EXPECT_EQ(problems_of(rgb_png(64, 64, GRASS)),
              (std::vector<TerrainProblem>{size_problem(64, 64)}));
    // Every size a header can hold reaches the size test.
    EXPECT_EQ(problems_of(rgb_png(300, 300, GRASS)),
              (std::vector<TerrainProblem>{size_problem(300, 300)}));
    // RGB rows of this size would take 30 GB, so only the header claims it; the problem expected
    // is the size, not the few bytes of image data.
    EXPECT_EQ(problems_of(claimed_png(100000, 100000)),
              (std::vector<TerrainProblem>{size_problem(100000, 100000)}));
    // Wider than libpng's default limit of 1,000,000 pixels a side, and still expected as a size
    // problem.
    EXPECT_EQ(problems_of(claimed_png(2000000, 50)),
              (std::vector<TerrainProblem>{size_problem(2000000, 50)}));
    const Bytes grey(64 * 64, 0x80);
    const TerrainProblem grayscale{
        "terrain.png is Grayscale: the terrain must be an RGB or an indexed picture", GREY_HINT,
        std::nullopt};
    EXPECT_EQ(problems_of(write_png(64, 64, PNG_FORMAT_GRAY, grey.data())),
              (std::vector<TerrainProblem>{size_problem(64, 64), grayscale}));
    EXPECT_EQ(problems_of(write_png(50, 50, PNG_FORMAT_GRAY, grey.data())),
              (std::vector<TerrainProblem>{grayscale}));
    const Bytes grey_alpha(50 * 50 * 2, 0xff);
    EXPECT_EQ(problems_of(write_png(50, 50, PNG_FORMAT_GA, grey_alpha.data())),
              (std::vector<TerrainProblem>{
                  {"terrain.png is GrayscaleAlpha: the terrain must be an RGB or an indexed "
                   "picture",
                   GREY_HINT, std::nullopt}}));
}

TEST(PackTerrainDecode, APictureThatDoesNotReadIsOneProblem) {
    // Returns a blank problem for an empty list, so p[0] is not read out of range and the caller's
    // own comparison fails as well.
    const auto one = [](const Bytes& png) {
        const auto p = problems_of(png);
        EXPECT_EQ(p.size(), 1u);
        return p.empty() ? TerrainProblem{} : p[0];
    };
    const std::string text = "not a picture";
    EXPECT_EQ(one(Bytes(text.begin(), text.end())),
              (TerrainProblem{"terrain.png is not a PNG picture (Not a PNG file)",
                              "save the terrain as a PNG", std::nullopt}));
    EXPECT_EQ(one({}).message, "terrain.png is not a PNG picture (unexpected end of data)");
    Bytes bad_crc = claimed_png(50, 50);
    // 8 signature bytes, 4 of length, 4 of type and 13 of data put the checksum at indices 29 to
    // 32, so the flip leaves the size and colour type as they were.
    bad_crc[29] ^= 1;  // the last byte of IHDR's CRC
    EXPECT_EQ(one(bad_crc).message.rfind("terrain.png is not a PNG picture (", 0), 0u);
    EXPECT_EQ(one(claimed_png(0, 50)).hint, "save the terrain as a PNG");
    // Cut in the middle of its image data.
    Bytes px;
    for (std::size_t i = 0; i < 200 * 200; ++i) {
        // Scatters the colours so that the image data is long and the middle of the file falls
        // inside it: i = 1 gives 2654435761 >> 7 = 20737779, and 20737779 % 16 = 3.
        const Rgb& c = DEFAULT_COLOURS[(i * 2654435761u >> 7) % 16];
        px.insert(px.end(), {c.r, c.g, c.b});
    }
    Bytes cut = write_png(200, 200, PNG_FORMAT_RGB, px.data());
    ASSERT_TRUE(decode(cut, Palette{}));
    cut.resize(cut.size() / 2);
    const TerrainProblem p = one(cut);
    // Here the header was read and the rows ran out, hence another message and hint than for a
    // file that is no PNG.
    EXPECT_EQ(p.message, "terrain.png cannot be read (unexpected end of data)");
    EXPECT_EQ(p.hint, "save the terrain as an 8-bit RGB or indexed PNG");
    EXPECT_EQ(p.cell, std::nullopt);
}

TEST(PackTerrainDecode, StrayColoursAreNotedAtTheirFirstPixelsUpToEight) {
    Bytes px = rgb_pixels(50, 50, GRASS);
    const auto paint = [&](std::uint32_t x, std::uint32_t y, Rgb c) {
        std::memcpy(&px[(std::size_t{y} * 50 + x) * 3], &c, 3);
    };
    // Ten colours, painted out of row order; the first is spread wide.
    for (std::uint32_t x = 0; x < 50; ++x) paint(x, 40, {1, 0, 0});
    paint(49, 2, {1, 0, 0});
    // Colour k lands on row 30 - 3k: 10 on row 0, 9 on row 3, down to 2 on row 24, so later paints
    // lie higher up.
    for (std::uint8_t k = 2; k <= 10; ++k) paint(10, 30 - 3 * k, {k, 0, 0});
    const auto red = [](std::uint8_t k) {
        return "#0" + std::string(1, "0123456789a"[k]) + "0000";
    };
    std::vector<TerrainProblem> want = {stray(10, 0, red(10)), stray(49, 2, red(1))};
    // Colours 10 and 1 take two of the eight places, 9 to 4 the other six; 3 and 2, first met on
    // rows 21 and 24, are left out.
    for (std::uint8_t k = 9; k >= 4; --k) want.push_back(stray(10, 30u - 3u * k, red(k)));
    EXPECT_EQ(problems_of(write_png(50, 50, PNG_FORMAT_RGB, px.data())), want);
}

TEST(PackTerrainDecode, AlphaOtherThan255IsAProblemOfItsOwn) {
    Bytes px;
    for (std::size_t i = 0; i < 50 * 50; ++i) px.insert(px.end(), {GRASS.r, GRASS.g, GRASS.b, 255});
    const auto rgba = write_png(50, 50, PNG_FORMAT_RGBA, px.data());
    const auto g = decode(rgba, Palette{});
    ASSERT_TRUE(g);
    EXPECT_EQ(g->codes, Bytes(2500, 6));
    // The alpha byte of pixel (3, 1). Its colour is still in the palette, so the alpha alone makes
    // it a stray.
    px[(1 * 50 + 3) * 4 + 3] = 254;
    // Colour and alpha together tell strays apart: these four pixels share one colour yet give
    // three problems, as the two with alpha 10 count once, at the first.
    std::memcpy(&px[(2 * 50 + 0) * 4], "\x01\x02\x03\x00", 4);
    std::memcpy(&px[(2 * 50 + 1) * 4], "\x01\x02\x03\x0a", 4);
    std::memcpy(&px[(2 * 50 + 2) * 4], "\x01\x02\x03\x0a", 4);
    std::memcpy(&px[(2 * 50 + 3) * 4], "\x01\x02\x03\xff", 4);
    EXPECT_EQ(problems_of(write_png(50, 50, PNG_FORMAT_RGBA, px.data())),
              (std::vector<TerrainProblem>{
                  stray(3, 1, "#6fa84a with alpha 254"), stray(0, 2, "#010203 with alpha 0"),
                  stray(1, 2, "#010203 with alpha 10"), stray(3, 2, "#010203")}));
}

TEST(PackTerrainDecode, IndexedAndSixteenBitPicturesDecodeLikeRgb) {
    // Two entries: written at one bit a pixel.
    Bytes index(50 * 50, 0);
    for (std::size_t i = 0; i < index.size(); i += 7) index[i] = 1;
    const Bytes map2 = {GRASS.r, GRASS.g, GRASS.b, ROAD.r, ROAD.g, ROAD.b};
    const auto indexed =
        decode(write_png(50, 50, PNG_FORMAT_RGB_COLORMAP, index.data(), map2, 2), Palette{});
    ASSERT_TRUE(indexed);
    Bytes rgb;
    for (const std::uint8_t i : index) {
        const Rgb c = i ? ROAD : GRASS;
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
    const auto same = decode(write_png(50, 50, PNG_FORMAT_RGB, rgb.data()), Palette{});
    ASSERT_TRUE(same);
    EXPECT_EQ(*indexed, *same);
    EXPECT_EQ(indexed->codes[7], 4);
    EXPECT_EQ(indexed->codes[8], 6);

    // A transparent entry in use: alpha 0.
    const Bytes map3 = {GRASS.r, GRASS.g, GRASS.b, 255,  ROAD.r, ROAD.g,
                        ROAD.b,  255,     0x3a,    0x7f, 0xbf,   0};
    // Cell 105 is the only one to use the third entry, hence a single problem at (5, 2).
    index[2 * 50 + 5] = 2;
    EXPECT_EQ(problems_of(write_png(50, 50, PNG_FORMAT_RGBA_COLORMAP, index.data(), map3, 3)),
              (std::vector<TerrainProblem>{stray(5, 2, "#3a7fbf with alpha 0")}));

    // 16-bit channels: the upper bytes count.
    std::vector<std::uint16_t> wide;
    // The lower bytes vary from pixel to pixel; for i = 1 the red sample is 0x6f25. If they
    // changed the 8-bit value, colours would leave the palette.
    for (std::size_t i = 0; i < 50 * 50; ++i)
        for (const std::uint8_t c : {GRASS.r, GRASS.g, GRASS.b})
            wide.push_back(static_cast<std::uint16_t>(c << 8 | (i * 37 & 0xff)));
    const auto deep = decode(write_png(50, 50, PNG_FORMAT_LINEAR_RGB, wide.data()), Palette{});
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->codes, Bytes(2500, 6));
}

TEST(PackTerrainDecode, AnInterlacedPictureDecodesLikeAPlainOne) {
    Bytes px;
    for (std::size_t i = 0; i < 50 * 50; ++i) {
        // 11 and 16 share no factor, so any 16 pixels in a row show all sixteen colours: 0, 11, 6,
        // 1 and so on.
        const Rgb& c = DEFAULT_COLOURS[i * 11 % 16];
        px.insert(px.end(), {c.r, c.g, c.b});
    }
    const auto plain = decode(write_png(50, 50, PNG_FORMAT_RGB, px.data()), Palette{});
    ASSERT_TRUE(plain);
    EXPECT_EQ(decode(interlaced_png(50, 50, px), Palette{}), *plain);
    // Row 3 is odd, so this pixel arrives in the last Adam7 pass; the problem must name its place
    // in the picture, not in the pass.
    std::memcpy(&px[(3 * 50 + 7) * 3], "\x01\x02\x03", 3);
    EXPECT_EQ(problems_of(interlaced_png(50, 50, px)),
              (std::vector<TerrainProblem>{stray(7, 3, "#010203")}));
}

TEST(PackTerrainEncode, DecodesToTheSameGrid) {
    TerrainGrid grid{100, 50, {}};
    for (std::size_t i = 0; i < 5000; ++i)
        grid.codes.push_back(static_cast<std::uint8_t>(i * 7 % 16));
    const auto palette = Palette::with_overrides({{"road", "#010203"}});
    ASSERT_TRUE(palette);
    for (const Palette& p : {Palette{}, *palette}) {
        const auto png = encode(grid, p);
        ASSERT_TRUE(png) << png.error();
        EXPECT_EQ(decode(*png, p), grid);
    }
    // Code 16 is written black.
    TerrainGrid grass{50, 50, Bytes(2500, 6)};
    // 120 = 2 × 50 + 20, hence pixel (20, 2) below.
    grass.codes[120] = 16;
    const auto png = encode(grass, Palette{});
    ASSERT_TRUE(png);
    EXPECT_EQ(problems_of(*png), (std::vector<TerrainProblem>{stray(20, 2, "#000000")}));
    // The same bytes decode once a surface is black: the cell comes back as deep_sea, code 2, not
    // the 16 it was written from.
    const auto black = Palette::with_overrides({{"deep_sea", "#000000"}});
    ASSERT_TRUE(black);
    const auto decoded = decode(*png, *black);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->codes[120], 2);
    // A grid is refused when its codes do not fill its size, here 10 for 2,500 cells, or when it
    // has no cells.
    EXPECT_FALSE(encode(TerrainGrid{50, 50, Bytes(10)}, Palette{}));
    EXPECT_FALSE(encode(TerrainGrid{}, Palette{}));
}

TEST(PackTerrainPalette, OverridesAndTheirErrors) {
    EXPECT_EQ(surface_by_name("road"), 4);
    EXPECT_EQ(surface_by_name("Road"), std::nullopt);
    EXPECT_EQ(parse_hex("#8fd0e0"), (Rgb{0x8f, 0xd0, 0xe0}));
    EXPECT_EQ(parse_hex("8FD0E0"), (Rgb{0x8f, 0xd0, 0xe0}));
    for (const char* bad :
         {"", "#", "#12345", "#1234567", "##123456", " #123456", "#123456 ", "#12345g", "0x1234"})
        EXPECT_EQ(parse_hex(bad), std::nullopt) << bad;
    EXPECT_EQ(colour_text({0x0a, 0xff, 0x00}), "#0aff00");

    const auto road = Palette::with_overrides({{"road", "b08851"}});
    ASSERT_TRUE(road);
    EXPECT_EQ(road->colours[4], (Rgb{0xb0, 0x88, 0x51}));
    EXPECT_EQ(decode(rgb_png(50, 50, {0xb0, 0x88, 0x51}), *road)->codes, Bytes(2500, 4));
    EXPECT_EQ(problems_of(rgb_png(50, 50, ROAD), *road),
              (std::vector<TerrainProblem>{stray(0, 0, "#b08850")}));
    EXPECT_EQ(Palette::with_overrides({})->colours, DEFAULT_COLOURS);
    // Of two surfaces of one colour, the lower code is found.
    Palette twice;
    // Set directly, because with_overrides refuses two surfaces of one colour.
    twice.colours[9] = GRASS;
    EXPECT_EQ(decode(rgb_png(50, 50, GRASS), twice)->codes, Bytes(2500, 6));

    // In code order, from 0 to 15.
    const std::string names =
        "shallows_fords, coastal_water, deep_sea, lava_fields, road, grass_lowland, grass_plain, "
        "dry_plain, marsh, impassable_swamp, sand_dunes, clay_soil, stony_soil, scorched_land, "
        "snowy_ground, impassable_snowdrifts";
    struct Case {
        std::map<std::string, std::string> overrides;
        std::string want;
    };
    // A std::map yields its keys in byte order, so the capital `Road` is met before marsh and its
    // error wins over the bad colour; coastal_water likewise precedes zzz. In a clash the higher
    // code is named first: road, 4, before deep_sea, 2.
    const std::vector<Case> cases = {
        {{{"road", "#8FD0E0"}},
         "road and shallows_fords have the same colour #8fd0e0: give each terrain kind its own"},
        {{{"marsh", "#6fa84a"}},
         "marsh and grass_plain have the same colour #6fa84a: give each terrain kind its own"},
        {{{"road", "#000000"}, {"deep_sea", "#000000"}},
         "road and deep_sea have the same colour #000000: give each terrain kind its own"},
        {{{"Road", "#000000"}}, "`Road` is not a terrain kind: use one of " + names},
        {{{"marsh", "#12345"}}, "`#12345` is not a colour: write it as #rrggbb, e.g. \"#60a040\""},
        {{{"marsh", " #123456"}},
         "` #123456` is not a colour: write it as #rrggbb, e.g. \"#60a040\""},
        {{{"marsh", "zz"}, {"Road", "#000000"}},
         "`Road` is not a terrain kind: use one of " + names},
        {{{"coastal_water", "bad"}, {"zzz", "#000000"}},
         "`bad` is not a colour: write it as #rrggbb, e.g. \"#60a040\""},
    };
    for (const Case& c : cases) {
        const auto p = Palette::with_overrides(c.overrides);
        ASSERT_FALSE(p) << c.want;
        EXPECT_EQ(p.error(), c.want);
    }
}

}  // namespace terrain_test
}  // namespace
