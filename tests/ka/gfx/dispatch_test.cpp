/*
 * Checks how a picture file's name picks its decoder and how a path inside an installation is
 * found on disk. Small files made by the encoders are written to a temporary folder, read back
 * through decode_uncached, and reduced by describe to one line of text, so pictures and errors can
 * be compared in the same table. The second test goes through file and map_objects, which start
 * from the install root.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ka/gfx.h"
#include "ka/gfx/encoders.h"
#include "ka/install.h"
#include "ka/stored.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using namespace gfx_encoders;
using testing_support::TempDir;

void write_bytes(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    testing_support::write_file(path, std::string(bytes.begin(), bytes.end()));
}

// The smallest coded picture: one 8 × 8 block per plane, luma 100 and both colour planes at the
// neutral 128, so it decodes to grey 100 with alpha 255.
Bytes tiny_lit() {
    Bytes file = lit_header(1, 1, 0);
    append(file, flat_plane({100}));
    append(file, flat_plane({128}));
    append(file, flat_plane({128}));
    return file;
}

// "frames: first pixel" or the error text.
std::string describe(const base::Result<std::vector<ka::gfx::Image>, ka::KaError>& r) {
    if (!r) return r.error().message();
    std::string out = std::to_string(r->size()) + ":";
    for (const auto& img : *r) {
        out += " " + img.debug();
        // pixel panics outside the picture, so an empty image gets no "#" part.
        if (img.width > 0 && img.height > 0) out += "#" + std::to_string(img.pixel(0, 0));
    }
    return out;
}

TEST(GfxDispatch, DecoderByName) {
    TempDir dir;
    // One still of two pixels is stored under several names below, and its first pixel shows which
    // decoder read it.
    const Bytes still = ugs_still(2, 1, {0x01, 0x00, 0x00, 0x10});
    // Read as pairs of grey and level, the first pixel is grey 1 with level 0.
    const std::uint32_t grey = rgba(1, 1, 1, 0);
    // Read as the word 0x0001, the lowest four bits are blue: 1 × 17 = 17, and the alpha bits are
    // 0.
    const std::uint32_t texture = rgba(0, 0, 17, 0);
    // The same word, but this decoder gives a coloured pixel with alpha bits 0 the alpha 65.
    const std::uint32_t argb = rgba(0, 0, 17, 65);
    // As a sheet word, 0x0001 rotated right by 3 is 0x2000, and XOR 0x5555 makes 0x7555: alpha 7 ×
    // 17 = 119 and 85 for the three colours.
    const std::uint32_t sheet = ka::gfx::ugs_pixels(Bytes{1, 0}, 0, 1, 1).pixel(0, 0);
    Bytes objects = object_record(1, 2, 3, 1, 1, {}, {0x5555});
    append(objects, object_record(4, 5, 6, 2, 1, {}, {0xAAAA, 0}));
    const std::string tiny = "1: Image(1x1)#" + std::to_string(rgba(100, 100, 100, 255));
    auto one = [](std::uint32_t w, std::uint32_t colour) {
        return "1: Image(" + std::to_string(w) + "x1)#" + std::to_string(colour);
    };
    const std::string unknown = "not a known graphics file (.ugs/.lit/.spi/.bmp) (bad magic bytes)";

    // Case does not matter and a ".lz4" ending is unpacked first. "xstnd-1.ugs" is read as a
    // sheet, so "stnd-" has to stand at the start. Valid .lit bytes under an unknown ending are
    // refused: the name decides, not the content.
    const std::vector<std::tuple<std::string, Bytes, std::string>> cases = {
        {"FOO.LIT", tiny_lit(), tiny},
        {"foo.lit.lz4", ka::stored::encode(tiny_lit()), tiny},
        {"a.Spi", {3, 2, 1, 4}, one(1, rgba(1, 2, 3, 4))},
        {"a.bmp", bmp_direct(1, 1, 24, {{1, 2, 3}}), one(1, rgba(3, 2, 1, 255))},
        {"objects.UGS", objects,
         "2: Image(1x1)#" + std::to_string(rgba(255, 255, 255, 255)) + " Image(2x1)#0"},
        {"MM_Icons.ugs", still, one(2, grey)},
        {"title_rus.ugs", still, one(2, grey)},
        {"mb2.ugs", still, one(2, texture)},
        {"stnd-1.ugs", still, one(2, argb)},
        {"STND-2.UGS", still, one(2, argb)},
        {"xstnd-1.ugs", still, one(2, sheet)},
        {"picture.png", tiny_lit(), unknown},
        {"noext", tiny_lit(), unknown},
        {"a.lits", tiny_lit(), unknown},
    };
    for (const auto& [name, bytes, text] : cases) {
        write_bytes(dir / name, bytes);
        EXPECT_EQ(describe(ka::gfx::decode_uncached(dir / name)), text) << name;
    }
    const std::string missing = describe(ka::gfx::decode_uncached(dir / "gone.lit"));
    // rfind with position 0 tests for a prefix; the rest of the message comes from the system and
    // differs between platforms.
    EXPECT_EQ(missing.rfind("cannot read " + (dir / "gone.lit").string() + ": ", 0), 0u) << missing;
    // A failure in one frame fails the whole file.
    Bytes bad_sheet = ugs_frame(1, 1, {0});
    // The first frame takes 4 + 2 = 6 bytes, so the frame of width 0 begins at 0x6, the offset in
    // the message.
    append(bad_sheet, ugs_frame(0, 1, {}));
    write_bytes(dir / "bad.ugs", bad_sheet);
    EXPECT_EQ(describe(ka::gfx::decode_uncached(dir / "bad.ugs")), "bad UGS frame at offset 0x6");
}

TEST(GfxDispatch, InstallLookups) {
    TempDir plain;
    write_bytes(plain / "GRAPHICS" / "windows" / "WIN-PAPER.LIT", tiny_lit());
    ka::install::KaInstall install;
    install.root = plain.path();
    const auto found = ka::gfx::file(install, "Graphics/Windows/Win-paper.lit");
    ASSERT_TRUE(found) << found.error();
    // The answer carries the spelling found on disk, not the one asked for; on a file system that
    // respects case the asked one could not be opened.
    EXPECT_EQ(*found, plain / "GRAPHICS" / "windows" / "WIN-PAPER.LIT");
    const auto other = ka::gfx::file(install, "Graphics/Windows/Other.lit");
    ASSERT_FALSE(other);
    // For a missing file the message has the folders as they are on disk and the last part as it
    // was asked for.
    EXPECT_EQ(
        other.error().message().rfind(
            "cannot read " + (plain / "GRAPHICS" / "windows" / "Other.lit").string() + ": ", 0),
        0u)
        << other.error();

    TempDir packed;
    // Only the packed copy exists. A request for the plain name must return the ".lz4" path, which
    // decode_uncached can read directly.
    write_bytes(packed / "Graphics" / "Windows" / "win-paper.lit.lz4",
                ka::stored::encode(tiny_lit()));
    install.root = packed.path();
    const auto copy = ka::gfx::file(install, "Graphics/Windows/Win-paper.lit");
    ASSERT_TRUE(copy) << copy.error();
    EXPECT_EQ(*copy, packed / "Graphics" / "Windows" / "win-paper.lit.lz4");
    EXPECT_EQ(describe(ka::gfx::decode_uncached(*copy)),
              "1: Image(1x1)#" + std::to_string(rgba(100, 100, 100, 255)));

    EXPECT_FALSE(ka::gfx::map_objects(install));
    // Four zero bytes form an empty slot before the first record, which the reader has to step
    // over.
    Bytes objects = {0, 0, 0, 0};
    append(objects, object_record(5, 2, 0, 1, 1, {9, 9, 9, 9}, {0x5555}));
    write_bytes(packed / "Graphics" / "OBJECTS" / "objects.UGS", objects);
    install.root = packed.path();
    const auto sprites = ka::gfx::map_objects(install);
    ASSERT_TRUE(sprites) << sprites.error();
    ASSERT_EQ(sprites->sprites.size(), 1u);
    EXPECT_EQ(sprites->sprites[0].extra, (Bytes{9, 9, 9, 9}));
    EXPECT_NE(sprites->decoration(5, 2), nullptr);
}

}  // namespace
