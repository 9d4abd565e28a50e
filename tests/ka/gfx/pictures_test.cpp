/*
 * Checks the picture decoders on files built in memory: .lit, the .ugs family, .spi and .bmp,
 * together with the helpers that work on a decoded Image. The encoders make a valid file, and the
 * error tables then cut or overwrite single bytes of it, so most expected offsets follow from the
 * sizes of the parts before them. Expected colours are written with rgba, whose lowest byte is
 * red, the same order that pixel returns. Failures come back as result values with a text, except
 * a pixel outside the picture, which panics.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/panic.h"
#include "ka/gfx.h"
#include "ka/gfx/encoders.h"
#include "ka/install.h"

namespace {

using ka::gfx::Image;
using namespace gfx_encoders;

// Gives a text for success as well, so a decode that should have failed shows up as a plain
// mismatch in a table.
std::string error_text(const auto& result) {
    return result ? std::string("(no error)") : result.error().message();
}

// Fills the picture row by row from words with red in the lowest byte; pixels may be shorter than
// the picture but not longer.
Image picture(std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& pixels) {
    Image img = Image::blank(w, h);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        for (int c = 0; c < 4; ++c)
            img.rgba[i * 4 + c] = static_cast<std::uint8_t>(pixels[i] >> (8 * c));
    }
    return img;
}

// --- The decoded picture ------------------------------------------------------

TEST(GfxImage, PixelAndDebugText) {
    const Image img = picture(2, 1, {rgba(1, 2, 3, 4), rgba(5, 6, 7, 8)});
    EXPECT_EQ(img.pixel(1, 0), rgba(5, 6, 7, 8));
    EXPECT_EQ(Image::blank(64, 32).debug(), "Image(64x32)");
    // A panic arrives here as an exception whose message names the position and the picture, so
    // both can be checked.
    try {
        (void)img.pixel(2, 0);
        ADD_FAILURE() << "no panic";
    } catch (const base::Panic& p) {
        EXPECT_EQ(p.info().message, "pixel (2, 0) outside Image(2x1)");
    }
    // y is checked separately from x; in a picture one row high (0, 1) is already outside.
    EXPECT_THROW((void)img.pixel(0, 1), base::Panic);
}

TEST(GfxImage, IsAdditive) {
    // Additive means that some pixel has colour with alpha 0 and no pixel has any alpha. Two empty
    // pixels do not count, and a single alpha of 1 is enough to refuse.
    const std::vector<std::pair<std::vector<std::uint32_t>, bool>> cases = {
        {{0, 0}, false},
        {{0, rgba(1, 0, 0, 0)}, true},
        {{rgba(0, 0, 9, 0), rgba(1, 0, 0, 1)}, false},
        {{rgba(0, 0, 0, 1)}, false},
    };
    for (const auto& [pixels, additive] : cases) {
        const std::vector<Image> images = {
            picture(static_cast<std::uint32_t>(pixels.size()), 1, pixels)};
        EXPECT_EQ(ka::gfx::is_additive(images), additive) << pixels.size();
    }
    // Every picture of the list counts.
    const std::vector<Image> two = {picture(1, 1, {rgba(3, 0, 0, 0)}),
                                    picture(1, 1, {rgba(0, 0, 0, 5)})};
    EXPECT_FALSE(ka::gfx::is_additive(two));
    // An empty list has no coloured pixel, so the answer is false.
    EXPECT_FALSE(ka::gfx::is_additive({}));
}

TEST(GfxImage, Quantize565AndBottomLeftKey) {
    Image q = picture(1, 1, {rgba(0xFF, 0x47, 0x0B, 0x33)});
    ka::gfx::quantize_565(q);
    // Green keeps 6 bits: 0x47 >> 2 = 0x11, and with its top bits repeated below that is 0x45.
    // Blue keeps 5: 0x0B >> 3 = 1 becomes 0x08. Alpha is left as it was.
    EXPECT_EQ(q.pixel(0, 0), rgba(0xFF, 0x45, 0x08, 0x33));

    // The key is the bottom-left colour after quantizing; near colours match.
    Image k = picture(
        2, 2,
        {rgba(10, 20, 30, 255), rgba(200, 0, 0, 255), rgba(11, 21, 31, 200), rgba(10, 20, 30, 9)});
    ka::gfx::key_bottom_left_565(k);
    // The key comes from (11, 21, 31). With 5, 6 and 5 bits it is (1, 5, 3), the same as for (10,
    // 20, 30), so those pixels are cleared although their alphas differ.
    EXPECT_EQ(k.pixel(0, 0), 0u);
    // A pixel that is not the key is still quantised: 200 >> 3 = 25, which widens to 200 + 6 =
    // 206.
    EXPECT_EQ(k.pixel(1, 0), rgba(206, 0, 0, 255));
    EXPECT_EQ(k.pixel(0, 1), 0u);
    EXPECT_EQ(k.pixel(1, 1), 0u);

    Image all = picture(2, 1, {rgba(50, 60, 70, 255), rgba(50, 60, 70, 1)});
    ka::gfx::key_bottom_left_565(all);
    EXPECT_EQ(all.rgba, std::vector<std::uint8_t>(8, 0));

    // With width 0 there is no bottom-left pixel to read, so the call must return without touching
    // the data.
    Image empty = Image::blank(0, 3);
    ka::gfx::key_bottom_left_565(empty);
    EXPECT_TRUE(empty.rgba.empty());
}

// --- .lit -------------------------------------------------------------------

TEST(GfxLit, OnePixelFromOneBlock) {
    Bytes file = lit_header(1, 1, 0);
    append(file, flat_plane({100}));
    // Colour planes at 128 mean no colour, so the three channels equal the luma value.
    append(file, flat_plane({128}));
    append(file, flat_plane({128}));
    const auto img = ka::gfx::decode_lit(file);
    ASSERT_TRUE(img) << img.error();
    EXPECT_EQ(img->debug(), "Image(1x1)");
    // The luma block stores 50 with step 16. The transform of a lone DC value divides by 8: 50 ×
    // 16 / 8 = 100.
    EXPECT_EQ(img->pixel(0, 0), rgba(100, 100, 100, 255));
}

TEST(GfxLit, HalfChromaSeventeenWide) {
    // bx = 2, W = 32: luma 32 × 16, chroma 16 × 8 with a vertical block edge.
    Bytes file = lit_header(17, 3, 2);
    // Width 17 and height 3 round up to 32 × 16, which is 4 × 2 luma blocks.
    append(file, flat_plane({128, 128, 128, 128, 128, 128, 128, 128}));
    // The two Cb blocks differ by 40 at their common edge, and that edge is what the decoder
    // smooths.
    append(file, flat_plane({100, 140}));
    append(file, flat_plane({128, 128}));
    const auto img = ka::gfx::decode_lit(file);
    ASSERT_TRUE(img) << img.error();
    // Smoothed to 100 … 110 | 130 … 140, doubled, then filtered 1-2-1.
    const std::vector<std::pair<std::uint32_t, int>> cb = {{0, 100},  {12, 100}, {13, 102},
                                                           {14, 107}, {15, 115}, {16, 125}};
    for (const auto& [x, value] : cb) {
        // With Cr at 128 only Cb moves the colour. At x = 0 it is 100, so d = -28: green is 137.6,
        // rounded to 138, and blue 78.4, rounded to 78.
        const double d = value - 128;
        const auto expect = rgba(128, static_cast<std::uint8_t>(std::nearbyint(128 - 0.344136 * d)),
                                 static_cast<std::uint8_t>(std::nearbyint(128 + 1.772 * d)), 255);
        // The edge is vertical, so the three rows must agree.
        for (std::uint32_t y = 0; y < 3; ++y) EXPECT_EQ(img->pixel(x, y), expect) << x << "," << y;
    }
}

TEST(GfxLit, RawPixels) {
    // Flag 4 means raw pixels of three bytes (Y, Cb, Cr). The half-size and alpha flags set beside
    // it change neither the layout nor the alpha of 255.
    Bytes file = lit_header(2, 1, 4 | 2 | 8);
    // Unlike a coded file, where one extra byte is an error, raw pixels may be followed by more
    // bytes.
    append(file, {100, 128, 128, 50, 228, 28, 7, 7});  // two extra bytes
    const auto img = ka::gfx::decode_lit(file);
    ASSERT_TRUE(img) << img.error();
    EXPECT_EQ(img->pixel(0, 0), rgba(100, 100, 100, 255));
    const float cb = 100, cr = -100;
    // Red would be 50 - 140.2 and is clamped to 0; blue is 50 + 177.2 = 227.2, rounded to 227.
    EXPECT_EQ(
        img->pixel(1, 0),
        rgba(0, static_cast<std::uint8_t>(std::nearbyint(50 - 0.344136f * cb - 0.714136f * cr)),
             227, 255));
}

TEST(GfxLit, RoundTripsThroughTheEncoder) {
    // Neither side is a multiple of 8, so the encoder pads to 24 × 24, or to 32 × 32 with
    // half-size colour, and the decoder has to cut back to 21 × 19.
    const Image src = gradient(21, 19);
    for (const bool half : {false, true}) {
        for (const bool alpha : {false, true}) {
            // The two seeds shuffle the coefficient slots differently, so the rank table must
            // really be used.
            const auto img = ka::gfx::decode_lit(encode_lit(src, half, alpha, half ? 7 : 3));
            ASSERT_TRUE(img) << img.error();
            ASSERT_EQ(img->debug(), "Image(21x19)");
            int worst = 0;
            for (std::size_t i = 0; i < src.rgba.size(); ++i) {
                // Without an alpha plane the decoder fills in 255, so the source's alpha ramp
                // cannot be compared.
                if (i % 4 == 3 && !alpha) {
                    ASSERT_EQ(img->rgba[i], 255);
                    continue;
                }
                worst = std::max(worst, std::abs(int(img->rgba[i]) - int(src.rgba[i])));
            }
            // Quantisation and the halved colour lose detail; a difference of up to 8 levels in a
            // channel is accepted.
            EXPECT_LE(worst, 8) << "half " << half << " alpha " << alpha;
        }
    }
}

TEST(GfxLit, Errors) {
    // A header of 16 bytes and three planes of 128 + 64 bytes make 592 = 0x250 bytes, the end
    // offset used in the table below.
    Bytes coded = lit_header(1, 1, 0);
    for (int i = 0; i < 3; ++i) append(coded, flat_plane({128}));
    Bytes trailing = coded;
    trailing.push_back(0);
    Bytes rank = coded;
    // Entry 5 of the first plane's rank table, at 16 + 64 + 5 = 0x55. Valid ranks are 0 to 63; 64
    // would address a slot behind the plane.
    rank[16 + 64 + 5] = 64;
    Bytes short_alpha = coded;
    // Sets the alpha flag without adding a plane, so the decoder looks for a fourth plane at the
    // end of the data.
    set32(short_alpha, 12, 8);
    // 2 × 2 raw pixels need 12 bytes, one more than is added.
    Bytes raw_short = lit_header(2, 2, 4);
    append(raw_short, Bytes(11, 0));
    // The last plane starts at 16 + 2 × 192 = 0x190, and the message names the start of the plane
    // that is cut.
    Bytes short_cr = coded;
    short_cr.pop_back();

    // Data that begins with "BM" goes on to the bitmap reader, hence the BMP message. The largest
    // side is 16384, and the size is checked before the pixels, so these files need no data behind
    // the header.
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {{}, "not a LIT image (bad magic bytes)"},
        {{'L'}, "not a LIT image (bad magic bytes)"},
        {{'L', 'I', 'T'}, "not a LIT image (bad magic bytes)"},
        {{'L', 'I', 'T', 1, 0, 0, 0, 0}, "not a LIT image (bad magic bytes)"},
        {{'B', 'M', 0, 0}, "BMP header truncated at offset 0x0"},
        {{'L', 'I', 'T', 0, 1, 0, 0, 0, 1, 0, 0}, "LIT header truncated at offset 0x0"},
        {lit_header(0, 5, 0), "bad LIT size at offset 0x4"},
        {lit_header(16385, 5, 0), "bad LIT size at offset 0x4"},
        {lit_header(5, 16385, 4), "bad LIT size at offset 0x4"},
        {raw_short, "LIT raw pixels truncated at offset 0x10"},
        {lit_header(1, 1, 0), "LIT plane truncated at offset 0x10"},
        {short_cr, "LIT plane truncated at offset 0x190"},
        {short_alpha, "LIT plane truncated at offset 0x250"},
        {trailing, "1 trailing bytes at 0x250"},
        {rank, "bad LIT coefficient rank at offset 0x55"},
    };
    for (const auto& [file, text] : cases) {
        EXPECT_EQ(error_text(ka::gfx::decode_lit(file)), text) << text;
    }
}

TEST(GfxLit, SparseTransformMatchesTheBasis) {
    // One AC coefficient: value(y, x) = C[v][y] × F × C[u][x].
    std::array<std::uint8_t, 64> q{};
    q.fill(3);
    std::vector<std::array<std::int8_t, 64>> blocks(1);
    blocks[0].fill(0);
    // Row frequency 2, column frequency 5. The stored -7 times the step 3 gives the -21 expected
    // below.
    blocks[0][8 * 2 + 5] = -7;
    const Bytes plane = lit_plane_bytes(q, identity_rank(), blocks);
    const auto out = ka::gfx::lit_plane(plane, 0, 8, 8, ka::gfx::lit_basis());
    ASSERT_TRUE(out) << out.error();
    // end is the offset just behind the plane, where the next one would begin.
    EXPECT_EQ(out->end, plane.size());
    const auto& c = ka::gfx::lit_basis();
    EXPECT_EQ(c[0][3], 0.3535533905932738);
    for (int y = 0; y < 8; ++y) {
        // EXPECT_EQ on doubles is exact, so the sparse path has to give the very same bits as this
        // product, not merely a close value.
        for (int x = 0; x < 8; ++x) EXPECT_EQ(out->samples[y * 8 + x], c[2][y] * -21.0 * c[5][x]);
    }
}

// --- .ugs -------------------------------------------------------------------

TEST(GfxUgs, SheetPixelWords) {
    // A word is rotated right by 3 and XORed with 0x5555, then each group of four bits is
    // multiplied by 17. So 0x0000 becomes 0x5555 and four channels of 5 × 17 = 85.
    const std::vector<std::pair<std::uint16_t, std::uint32_t>> cases = {
        {0xAAAA, rgba(0, 0, 0, 0)},
        {0x5555, rgba(255, 255, 255, 255)},
        {0x0000, rgba(85, 85, 85, 85)},
        {ugs_word(15, 1, 2, 3), rgba(17, 34, 51, 255)},
    };
    for (const auto& [word, colour] : cases) {
        const Bytes bytes = ugs_frame(1, 1, {word});
        EXPECT_EQ(ka::gfx::ugs_pixels(bytes, 4, 1, 1).pixel(0, 0), colour) << word;
    }
}

TEST(GfxUgs, HeaderSizeChoice) {
    const std::uint16_t a = ugs_word(15, 1, 0, 0);
    const std::uint16_t b = ugs_word(15, 0, 2, 0);
    // Sheets do not say whether their headers have 4 or 8 bytes, so each case gives the number of
    // frames and the first pixel that the right choice leads to.
    struct Case {
        std::string name;
        Bytes file;
        std::size_t frames;
        std::uint32_t first_pixel;
    };
    Bytes eight = ugs_frame(2, 1, {a, b}, 8);
    append(eight, ugs_frame(2, 1, {b, a}, 8));
    // The first frame's last two words repeat the size: reading with 4-byte
    // headers finds a second frame of the same size.
    Bytes eight_lookalike = ugs_frame(2, 1, {2, 1}, 8);
    // 16 bytes in all. With 4-byte headers they split into two frames of 8 bytes; with 8-byte
    // headers the first frame takes 12 and the 4 left over are no frame. The reading that uses up
    // the file wins.
    append(eight_lookalike, {0, 0, 0, 0});
    // 4-byte headers whose first pixel words repeat the size.
    Bytes four_lookalike = ugs_frame(2, 1, {2, 1});
    // Here the pixels (2, 1) look like the repeated size of an 8-byte header, but that reading
    // leaves 4 bytes over, while 4-byte headers give two whole frames.
    append(four_lookalike, ugs_frame(2, 1, {a, b}));
    Bytes two_trailing = ugs_frame(1, 1, {a}, 8);
    // Two bytes after the last frame are tolerated, whereas four in the error test below are taken
    // for another frame.
    append(two_trailing, {9, 9});
    const std::vector<Case> cases = {
        {"one frame, nothing after", ugs_frame(2, 1, {2, 1}), 1,
         ka::gfx::ugs_pixels(ugs_frame(1, 1, {2}), 4, 1, 1).pixel(0, 0)},
        {"8-byte headers", eight, 2, rgba(17, 0, 0, 255)},
        {"8-byte lookalike", eight_lookalike, 2,
         ka::gfx::ugs_pixels(ugs_frame(1, 1, {2}), 4, 1, 1).pixel(0, 0)},
        {"4-byte lookalike", four_lookalike, 2,
         ka::gfx::ugs_pixels(ugs_frame(1, 1, {2}), 4, 1, 1).pixel(0, 0)},
        {"two trailing bytes", two_trailing, 1, rgba(17, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        const auto frames = ka::gfx::decode_ugs(c.file);
        ASSERT_TRUE(frames) << c.name << ": " << frames.error();
        ASSERT_EQ(frames->size(), c.frames) << c.name;
        EXPECT_EQ((*frames)[0].pixel(0, 0), c.first_pixel) << c.name;
    }
    // Checks that the second frame starts at the right place: its first word is b, green 2 × 17 =
    // 34.
    EXPECT_EQ((*ka::gfx::decode_ugs(eight))[1].pixel(0, 0), rgba(0, 34, 0, 255));
}

TEST(GfxUgs, SheetErrors) {
    Bytes four_trailing = ugs_frame(1, 1, {0});
    // The four zero bytes read as a frame of size 0 × 0, which is refused at offset 6, behind the
    // first frame.
    append(four_trailing, {0, 0, 0, 0});
    Bytes overrun = ugs_frame(1, 1, {0});
    // A 3 × 3 frame needs 18 bytes of pixels and has 4.
    append(overrun, ugs_frame(3, 3, {0, 0}));
    // The 65535 × 65535 frame would need 8589672450 bytes, more than 32 bits can count; the size
    // must be refused and not wrap to a small number.
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {{1, 0, 1}, "UGS frame header truncated at offset 0x0"},
        {ugs_frame(0, 4, {}), "bad UGS frame at offset 0x0"},
        {ugs_frame(4, 0, {}), "bad UGS frame at offset 0x0"},
        {four_trailing, "bad UGS frame at offset 0x6"},
        {overrun, "bad UGS frame at offset 0x6"},
        {ugs_frame(0xFFFF, 0xFFFF, {1, 2}), "bad UGS frame at offset 0x0"},
    };
    for (const auto& [file, text] : cases)
        EXPECT_EQ(error_text(ka::gfx::decode_ugs(file)), text) << text;
}

TEST(GfxUgs, Stills) {
    const auto argb = ka::gfx::decode_ugs_argb4444(
        ugs_still(4, 1, {0x01, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01}));
    ASSERT_TRUE(argb) << argb.error();
    // Word 0x0001: blue 1 × 17. A pixel with colour but alpha bits 0 gets alpha 65, while the
    // empty pixel after it stays 0 and one with alpha bits 1 gets 17.
    EXPECT_EQ(argb->pixel(0, 0), rgba(0, 0, 17, 65));
    EXPECT_EQ(argb->pixel(1, 0), rgba(0, 0, 0, 0));
    EXPECT_EQ(argb->pixel(2, 0), rgba(0, 0, 0, 17));
    EXPECT_EQ(argb->pixel(3, 0), rgba(17, 0, 0, 65));

    // The bytes 0x21, 0x43 are the word 0x4321: alpha 4, red 3, green 2, blue 1, each times 17.
    // The single byte behind the pixels is ignored.
    const auto tex = ka::gfx::decode_ugs_texture(ugs_still(2, 1, {0x21, 0x43, 0x01, 0x00, 0xFF}));
    ASSERT_TRUE(tex) << tex.error();
    EXPECT_EQ(tex->pixel(0, 0), rgba(51, 34, 17, 68));
    EXPECT_EQ(tex->pixel(1, 0), rgba(0, 0, 17, 0));

    // The first pixel's level 255 is capped to k = 254.
    const auto grey = ka::gfx::decode_ugs_grey(ugs_still(3, 1, {7, 255, 8, 254, 9, 0}));
    ASSERT_TRUE(grey) << grey.error();
    // Alpha is (level - k) × 255 / (255 - k), with k from the first pixel. With k = 254, level 255
    // gives 255 and level 254 gives 0; levels below k also give 0. The cap avoids a division by
    // zero.
    EXPECT_EQ(grey->pixel(0, 0), rgba(7, 7, 7, 255));
    EXPECT_EQ(grey->pixel(1, 0), rgba(8, 8, 8, 0));
    EXPECT_EQ(grey->pixel(2, 0), rgba(9, 9, 9, 0));
    const auto ramp = ka::gfx::decode_ugs_grey(ugs_still(2, 1, {1, 100, 2, 200}));
    // Here k = 100, so level 200 gives 100 × 255 / 155 = 164 in whole numbers.
    EXPECT_EQ(ramp->pixel(1, 0), rgba(2, 2, 2, 100 * 255 / 155));
    // A still without pixels has no first level to read and must still decode.
    EXPECT_EQ(ka::gfx::decode_ugs_grey(ugs_still(0, 9, {}))->debug(), "Image(0x9)");

    // The three readers share the layout and so the two errors; 2 × 2 pixels need 8 bytes and get
    // 7.
    for (auto decode :
         {ka::gfx::decode_ugs_grey, ka::gfx::decode_ugs_texture, ka::gfx::decode_ugs_argb4444}) {
        EXPECT_EQ(error_text(decode(Bytes{1, 0, 1})), "UGS still header truncated at offset 0x0");
        EXPECT_EQ(error_text(decode(ugs_still(2, 2, Bytes(7, 0)))),
                  "UGS still pixels truncated at offset 0x4");
    }
}

TEST(GfxUgs, MapObjects) {
    const std::uint16_t red = ugs_word(15, 15, 0, 0);
    // A zero slot at the very start, before any record; the sprites after it still have kind 0.
    Bytes file = {0, 0, 0, 0};
    append(file, object_record(1, 1, 99, 1, 1, {10, 20, 30, 40}, {red}));
    append(file, object_record(7, 3, 0, 2, 1, {1, 2, 3, 4}, {red, red}));
    // Two zero slots between records; the sprites behind them have kind 1.
    append(file, {0, 0, 0, 0, 0, 0, 0, 0});
    append(file, object_record(5, 2, 0, 1, 2, {}, {red, red}));
    append(file, object_record(5, 3, 0, 0, 0, {}, {}));
    const auto objects = ka::gfx::decode_objects_ugs(file);
    ASSERT_TRUE(objects) << objects.error();
    const auto& s = objects->sprites;
    ASSERT_EQ(s.size(), 4u);
    // A record does not store the length of its extra bytes. They end where the frame header
    // repeats the record's width and height.
    EXPECT_EQ(s[0].extra, (Bytes{10, 20, 30, 40}));
    EXPECT_EQ(s[0].third_code, 99u);
    EXPECT_EQ(s[0].image.pixel(0, 0), rgba(255, 0, 0, 255));
    EXPECT_EQ(s[1].kind, 0u);
    EXPECT_EQ(s[1].image.debug(), "Image(2x1)");
    EXPECT_EQ(s[2].kind, 1u);
    EXPECT_EQ(s[3].kind, 1u);
    // A record of size 0 × 0 is accepted, unlike a sheet frame with a zero side.
    EXPECT_EQ(s[3].image.debug(), "Image(0x0)");
    EXPECT_EQ(objects->decoration(7, 3), &s[1]);
    // A sprite with the codes 5 and 2 exists but has kind 1, and decoration looks among kind 0.
    // The next check shows that the order of the codes matters.
    EXPECT_EQ(objects->decoration(5, 2), nullptr);
    EXPECT_EQ(objects->decoration(3, 7), nullptr);

    // A code above a byte never matches a byte argument.
    const auto wide = ka::gfx::decode_objects_ugs(object_record(0x105, 2, 0, 1, 1, {}, {red}));
    ASSERT_TRUE(wide);
    // 0x105 ends in the byte 5, so comparing a code cut to 8 bits would find this sprite by
    // mistake.
    EXPECT_EQ(wide->decoration(5, 2), nullptr);
}

TEST(GfxUgs, MapObjectErrors) {
    const Bytes good = object_record(1, 2, 3, 1, 1, {}, {0});
    Bytes slot = good;
    // The record is 20 + 4 + 2 = 26 bytes long, so the two extra bytes start at 0x1a, too few for
    // a slot of four.
    append(slot, {0, 0});
    Bytes mismatch = object_record(1, 2, 3, 1, 1, {}, {0});
    mismatch[20] = 2;  // the frame header's width
    Bytes huge = object_record(1, 2, 3, 0, 0, {}, {});
    set32(huge, 12, 0xFFFFFFFF);
    set32(huge, 16, 0xFFFFFFFF);
    // The low 16 bits of the size now agree with the frame header, but the full 32-bit values do
    // not, so the comparison must not cut them.
    huge[20] = huge[21] = huge[22] = huge[23] = 0xFF;
    // The repeated size lies 36 bytes further on than usual; the search for it stops earlier and
    // the record is refused.
    Bytes too_much_extra = object_record(1, 2, 3, 1, 1, Bytes(36, 0), {0});
    Bytes short_pixels = object_record(4, 0, 0, 2, 2, {}, {0, 0, 0});
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {slot, "bad Objects.ugs slot at offset 0x1a"},
        {{0, 0, 0, 0, 1}, "bad Objects.ugs slot at offset 0x4"},
        {{1, 0, 0, 0, 0, 0, 0, 0}, "bad Objects.ugs record at offset 0x0"},
        {mismatch, "bad Objects.ugs record at offset 0x0"},
        {huge, "bad Objects.ugs record at offset 0x0"},
        {too_much_extra, "bad Objects.ugs record at offset 0x0"},
        {short_pixels, "bad Objects.ugs record at offset 0x0"},
    };
    for (const auto& [file, text] : cases) {
        EXPECT_EQ(error_text(ka::gfx::decode_objects_ugs(file)), text) << text;
    }
}

// --- .spi and .bmp ---------------------------------------------------------

TEST(GfxSpi, SideFromTheLength) {
    // Counting bytes make a pixel's position readable from its values.
    auto spi = [](std::size_t n) {
        Bytes b(n);
        for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i);
        return b;
    };
    // The format has no header, so the side follows from the length at 4 bytes per pixel. 100
    // bytes are 25 pixels, 5 × 5. 48 bytes are 12 pixels and give 3 × 3 with 12 bytes unused,
    // while 56 are refused.
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {100, "Image(5x5)"},
        {48, "Image(3x3)"},
        {4, "Image(1x1)"},
        {56, "bad SPI size at offset 0x0"},
        {0, "bad SPI size at offset 0x0"},
        {3, "bad SPI size at offset 0x0"},
    };
    for (const auto& [n, text] : cases) {
        const auto img = ka::gfx::decode_spi(spi(n));
        EXPECT_EQ(img ? img->debug() : img.error().message(), text) << n;
    }
    // Pixel 8 starts at byte 32 and is stored as blue, green, red, alpha.
    EXPECT_EQ(ka::gfx::decode_spi(spi(48))->pixel(2, 2), rgba(34, 33, 32, 35));
}

TEST(GfxBmp, RowOrdersAndStride) {
    const Bytes top = {1, 2, 3, 4, 5, 6};
    const Bytes bottom = {7, 8, 9, 10, 11, 12};
    // A negative height means that the top row is stored first, a positive one that the bottom row
    // is; the same picture in both orders must decode alike.
    const auto down = ka::gfx::decode_bmp(bmp_direct(2, -2, 24, {top, bottom}));
    const auto up = ka::gfx::decode_bmp(bmp_direct(2, 2, 24, {bottom, top}));
    ASSERT_TRUE(down) << down.error();
    ASSERT_TRUE(up) << up.error();
    EXPECT_EQ(*down, *up);
    EXPECT_EQ(down->pixel(1, 0), rgba(6, 5, 4, 255));
    EXPECT_EQ(down->pixel(0, 1), rgba(9, 8, 7, 255));

    // Width 1: 3 data bytes and 1 padding byte per row.
    const Bytes narrow = bmp_direct(1, 2, 24, {{1, 2, 3}, {4, 5, 6}});
    ASSERT_EQ(narrow.size(), 54u + 8);
    EXPECT_EQ(ka::gfx::decode_bmp(narrow)->pixel(0, 0), rgba(6, 5, 4, 255));
    // The missing byte is padding of the last row, yet it counts: rows are measured at their full
    // stride of 4.
    EXPECT_EQ(error_text(ka::gfx::decode_bmp(Bytes(narrow.begin(), narrow.end() - 1))),
              "BMP pixels truncated at offset 0x36");

    // 32-bit: the fourth byte is not alpha; the data offset is honoured.
    const auto wide = ka::gfx::decode_bmp(bmp_direct(1, 1, 32, {{1, 2, 3, 0}}, 60));
    ASSERT_TRUE(wide) << wide.error();
    // The stored fourth byte is 0, but the picture comes out opaque.
    EXPECT_EQ(wide->pixel(0, 0), rgba(3, 2, 1, 255));
}

TEST(GfxBmp, Indexed) {
    // Entries are stored blue first, so 0x00112233 is red 0x11, green 0x22, blue 0x33.
    const std::vector<std::uint32_t> palette = {0x00112233, 0x00445566};
    // The data offset field says 999, far behind the end, and is not used for 8-bit files: the
    // rows are read right behind the palette.
    const auto img = ka::gfx::decode_bmp(bmp_indexed(3, 1, palette, 2, {{1, 0, 5}}, 999));
    ASSERT_TRUE(img) << img.error();
    EXPECT_EQ(img->pixel(0, 0), rgba(0x44, 0x55, 0x66, 255));
    EXPECT_EQ(img->pixel(1, 0), rgba(0x11, 0x22, 0x33, 255));
    // Index 5 lies outside the palette of two and becomes opaque black instead of reading further.
    EXPECT_EQ(img->pixel(2, 0), rgba(0, 0, 0, 255));

    // Colours used 0 means a palette of 256.
    const auto full = ka::gfx::decode_bmp(
        bmp_indexed(1, 1, std::vector<std::uint32_t>(256, 0x000000FF), 0, {{200}}));
    ASSERT_TRUE(full) << full.error();
    EXPECT_EQ(full->pixel(0, 0), rgba(0, 0, 0xFF, 255));
}

TEST(GfxBmp, Errors) {
    // Takes the file by value, so a case can change one field without touching ok.
    auto with = [](Bytes b, std::size_t at, std::uint32_t v) {
        set32(b, at, v);
        return b;
    };
    const Bytes ok = bmp_direct(1, 1, 24, {{1, 2, 3}});
    Bytes sixteen = ok;
    sixteen[28] = 16;
    Bytes palette_short = bmp_indexed(1, 1, {1, 2}, 2, {});
    palette_short.pop_back();
    Bytes short_indexed = bmp_indexed(1, 1, {1, 2}, 2, {{0}});
    // Cuts the file inside the field for the number of colours (bytes 46 to 49), which 8-bit files
    // need in addition to the common header.
    short_indexed.resize(49);
    const std::string refused = "bad BMP (only uncompressed 8/24/32-bit) at offset 0x0";
    // Widths of 0 and -1 and a height of 0 are refused as a kind of file, while sides above 16384
    // are a size error. Height 0x80000000 is the lowest 32-bit number, which has no positive
    // counterpart in 32 bits. The last case has one row of 4 bytes where two are needed, behind 54
    // + 8 = 0x3e bytes.
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {{'B'}, "not a BMP image (bad magic bytes)"},
        {{'M', 'B', 0}, "not a BMP image (bad magic bytes)"},
        {Bytes(ok.begin(), ok.begin() + 33), "BMP header truncated at offset 0x0"},
        {sixteen, refused},
        {bmp_direct(1, 1, 24, {{1, 2, 3}}, 54, 1), refused},
        {with(ok, 18, 0), refused},
        {with(ok, 18, 0xFFFFFFFF), refused},
        {with(ok, 22, 0), refused},
        {with(ok, 18, 16385), "bad BMP size at offset 0x12"},
        {with(ok, 22, static_cast<std::uint32_t>(-16385)), "bad BMP size at offset 0x12"},
        {with(ok, 22, 0x80000000), "bad BMP size at offset 0x12"},
        {with(ok, 10, 0xFFFFFFF0), "BMP pixels truncated at offset 0xfffffff0"},
        {short_indexed, "BMP header truncated at offset 0x0"},
        {palette_short, "BMP palette truncated at offset 0x36"},
        {bmp_indexed(2, 2, {1, 2}, 2, {{0, 0}}), "BMP pixels truncated at offset 0x3e"},
    };
    for (const auto& [file, text] : cases)
        EXPECT_EQ(error_text(ka::gfx::decode_bmp(file)), text) << text;
}

}  // namespace

namespace {

TEST(GfxInstall, ArtefactIconFrame) {
    ka::install::KaInstall install;
    // The ids have gaps, so an artefact must be looked up by its global_index and not by its place
    // in the list.
    for (const std::uint32_t id : {0u, 1u, 7u}) {
        ka::data::ArtefactDef a;
        a.global_index = id;
        install.artefacts.push_back(a);
    }
    EXPECT_EQ(ka::gfx::artefact_icon_frame(install, 0), std::nullopt);
    EXPECT_EQ(ka::gfx::artefact_icon_frame(install, 1), 0u);
    // The icon frame is the id minus one. Id 0 has no frame although it is in the list, and id 2
    // is not in the list at all.
    EXPECT_EQ(ka::gfx::artefact_icon_frame(install, 7), 6u);
    EXPECT_EQ(ka::gfx::artefact_icon_frame(install, 2), std::nullopt);
}

}  // namespace
