// Stamps on temporary packages: the name rule, the files written, what the
// listing leaves out, and an old stamp kept whole by a failed save.
#include <png.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "pack/terrain/terrain.h"
#include "studio/region.h"
#include "support/support.h"

namespace {
namespace stamp_test {

namespace fs = std::filesystem;
using namespace studio::region;

// Three by two cells, row by row: six terrain codes and six mask flags. The flags 1, 1, 0 and 0,
// 1, 1 are what the saved text shows as "##." and ".##".
const Clip CLIP{
    3,
    2,
    {0, 6, 15, 13, 2, 9},
    std::vector<std::uint8_t>{1, 1, 0, 0, 1, 1},
    {{"[[point]]\ncell = [1, 0]\n", 3}, {"[[object]]\nkind = \"trees\"\ncell = [2, 1]\n", 4}}};

// A throwaway package with a minimal package.toml. The stamps folder does not exist until a test
// or `save_stamp` creates it, so saving into a fresh package is covered too.
struct Package {
    testing_support::TempDir tmp;
    Package() { testing_support::write_file(tmp / "package.toml", "id = \"p\"\n"); }
    fs::path stamps() const { return tmp / ".editor/stamps"; }
    // Bytes are written as given, without going through `save_stamp`, so that files it would not
    // produce can be planted.
    void put(const std::string& name, const std::string& bytes) {
        fs::create_directories(stamps());
        testing_support::write_file(stamps() / name, bytes);
    }
    // A stamp of the given text and a picture of the given codes.
    void put_stamp(const std::string& name, const std::string& text, std::uint32_t w,
                   std::uint32_t h, std::vector<std::uint8_t> codes,
                   const pack::terrain::Palette& palette = {}) {
        put(name + ".toml", text);
        // The result is dereferenced unchecked, so the size and the number of codes passed in must
        // agree with each other. Mismatches are made through the text instead.
        const auto png = *pack::terrain::encode({w, h, std::move(codes)}, palette);
        put(name + ".png", std::string(png.begin(), png.end()));
    }
};

std::string bytes_of(const std::vector<std::uint8_t>& v) {
    return {v.begin(), v.end()};
}

TEST(StudioStamp, Names) {
    // Forty Cyrillic letters take 80 bytes in UTF-8 and are still valid, while one letter more is
    // not: the limit counts characters and not bytes.
    const std::string cyr40 = [] {
        std::string s;
        for (int i = 0; i < 40; ++i) s += "ж";
        return s;
    }();
    // Spaces at the ends are accepted as long as something else remains. The byte 0xff cannot
    // occur in UTF-8, so that name is refused.
    const std::pair<std::string, bool> cases[] = {
        {"  Forest edge  ", true},
        {"a_b-c 9", true},
        {cyr40, true},
        {cyr40 + "я", false},
        {"a/b", false},
        {"x.y", false},
        {"", false},
        {"   ", false},
        {"\xff", false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(valid_name(name), valid) << name;
}

TEST(StudioStamp, SavedFilesReadBack) {
    Package p;
    ASSERT_EQ(save_stamp(p.tmp.path(), "  Forest edge  ", CLIP), std::nullopt);
    // The name is trimmed before it becomes a file name. The terrain is missing from the text
    // because it is kept only in the picture, so both files are needed to read a stamp.
    EXPECT_EQ(testing_support::read_file(p.stamps() / "Forest edge.toml"),
              "# A stamp of Morvek Studio: a copied part of a map. The engine ignores .editor/.\n"
              "width = 3\nheight = 2\nmask = [\"##.\", \".##\"]\n\n[[point]]\ncell = [1, 0]\n\n"
              "[[object]]\nkind = \"trees\"\ncell = [2, 1]\n");
    ASSERT_TRUE(fs::exists(p.stamps() / "Forest edge.png"));
    EXPECT_EQ(list_stamps(p.tmp.path()), (std::vector<Stamp>{{"Forest edge", CLIP}}));
    EXPECT_EQ(*save_stamp(p.tmp.path(), "x.y", CLIP),
              "\"x.y\" is not a stamp name: letters, digits, spaces, - and _ (up to 40)");
    // Five codes for six cells. The name is valid, so it is the size check that answers.
    Clip wrong = CLIP;
    wrong.terrain.pop_back();
    EXPECT_EQ(*save_stamp(p.tmp.path(), "w", wrong), "the stamp's terrain does not match its size");
}

TEST(StudioStamp, PicturesUseTheDefaultColoursWhateverTheCodes) {
    Package p;
    // Seventeen cells in one row hold the codes 0 to 16, one more than the last code with a colour
    // of its own.
    Clip clip{17, 1, {}, std::nullopt, {}};
    for (std::uint8_t c = 0; c < 17; ++c) clip.terrain.push_back(c);
    ASSERT_EQ(save_stamp(p.tmp.path(), "all", clip), std::nullopt);
    const auto png = testing_support::read_file(p.stamps() / "all.png");
    const std::uint8_t expected[] = {0x8f, 0xd0, 0xe0, 0x6f, 0xa8, 0x4a, 0xc8, 0xd8, 0xe8};
    const auto codes =
        decode_codes({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, 17, 1);
    ASSERT_TRUE(codes);
    std::vector<std::uint8_t> want(clip.terrain);
    // Code 16 is drawn in the colour of code 15, so the picture cannot give it back and it reads
    // as 15.
    want[16] = 15;
    EXPECT_EQ(*codes, want);
    // The default colours themselves, spot-checked: codes 0, 6 and 15.
    const auto& d = pack::terrain::DEFAULT_COLOURS;
    EXPECT_EQ(d[0], (pack::terrain::Rgb{expected[0], expected[1], expected[2]}));
    EXPECT_EQ(d[6], (pack::terrain::Rgb{expected[3], expected[4], expected[5]}));
    EXPECT_EQ(d[15], (pack::terrain::Rgb{expected[6], expected[7], expected[8]}));
}

TEST(StudioStamp, TheListingLeavesOutWhatDoesNotRead) {
    Package p;
    // With no mask line this is a complete text for a 2 × 2 stamp. The cases below add a mask or
    // pair it with a picture that does not fit.
    const std::string head = "width = 2\nheight = 2\n";
    const std::vector<std::uint8_t> codes = {6, 6, 1, 1};
    p.put_stamp("b", head, 2, 2, codes);
    p.put_stamp("A", head, 2, 2, codes);
    // The second character takes two bytes in UTF-8 but stands for one cell, so the row does have
    // width 2. Only # sets a cell, which gives 1, 0 for this row.
    p.put_stamp("a", head + "mask = [\"#\u00e9\", \"..\"]\n", 2, 2, codes);
    // One character for a width of 2; the next case has three rows for a height of 2, and the one
    // after it a picture of one row where the text says two.
    p.put_stamp("short", head + "mask = [\"#\", \"..\"]\n", 2, 2, codes);
    p.put_stamp("rows", head + "mask = [\"##\", \"..\", \"..\"]\n", 2, 2, codes);
    p.put_stamp("size", head, 2, 1, {6, 6});
    auto odd = pack::terrain::Palette{};
    // Code 6 gets a colour outside the default palette, so its pixels cannot be turned back into a
    // code.
    odd.colours[6] = {1, 2, 3};
    p.put_stamp("colour", head, 2, 2, codes, odd);
    p.put_stamp("nopicture", head, 2, 2, codes);
    fs::remove(p.stamps() / "nopicture.png");
    // Multiplied in 32 bits, these two sizes would wrap round to 1, so a cell count computed that
    // way would look harmless.
    p.put_stamp("huge", "width = 4294967295\nheight = 4294967295\n", 2, 2, codes);
    p.put_stamp("broken", "width = [\n", 2, 2, codes);
    p.put("upper.TOML", head);
    {
        // 16 bits a channel.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 2;
        image.height = 2;
        image.format = PNG_FORMAT_LINEAR_RGB;
        // Twelve samples are four pixels of three channels each.
        std::vector<std::uint16_t> pixels(12, 0);
        png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
        std::vector<std::uint8_t> out(size);
        // The buffer has the largest size the PNG could need. The call stores the real length in
        // `size`, so the buffer is cut to it afterwards. The zero after it keeps libpng from
        // reducing the samples to 8 bits.
        ASSERT_TRUE(
            png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
        out.resize(size);
        p.put("deep.toml", head);
        p.put("deep.png", bytes_of(out));
    }
    std::vector<std::string> names;
    for (const Stamp& s : list_stamps(p.tmp.path())) names.push_back(s.name);
    // The files were written as b, A, a, so the order comes from the listing, which puts the
    // capital first.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "a", "b"}));
    const auto stamps = list_stamps(p.tmp.path());
    EXPECT_EQ(stamps[1].clip.mask, (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(stamps[0].clip.mask, std::nullopt) << "no mask: every cell pastes";
    EXPECT_EQ(stamps[0].clip.terrain, codes);
}

TEST(StudioStamp, AHugeDeclaredFrameIsRefusedBeforeDecoding) {
    // A 300 × 200 picture read as a 3 × 2 stamp, and a size past the largest map.
    const auto big = *pack::terrain::encode({300, 200, std::vector<std::uint8_t>(60000, 6)}, {});
    // The first call asks for a smaller frame than the picture has. The second asks for the true
    // size and is still refused, because 300 × 200 is past the limit.
    EXPECT_FALSE(decode_codes(big, 3, 2));
    EXPECT_FALSE(decode_codes(big, 300, 200));
    EXPECT_FALSE(decode_codes(big, 4294967295u, 4294967295u));
    const auto small = *pack::terrain::encode({3, 2, std::vector<std::uint8_t>(6, 6)}, {});
    EXPECT_EQ(decode_codes(small, 3, 2), std::vector<std::uint8_t>(6, 6));
    // The last twelve bytes of a PNG are its end chunk, so cutting twenty also damages the data
    // before it.
    EXPECT_FALSE(decode_codes(std::span(small).first(small.size() - 20), 3, 2));
}

TEST(StudioStamp, ALinkedStampsFolderIsRefused) {
    Package p;
    testing_support::TempDir elsewhere;
    fs::create_directories(p.tmp / ".editor");
    // The link's target holds a readable stamp, so an empty listing below shows that the link is
    // not followed, not that there was nothing to find.
    ASSERT_EQ(save_stamp(elsewhere.path(), "s", CLIP), std::nullopt);
    fs::create_directory_symlink(elsewhere / ".editor/stamps", p.stamps());
    EXPECT_TRUE(list_stamps(p.tmp.path()).empty());
    // A returned value is an error message, so this expects the save to fail. The next check makes
    // sure nothing was written through the link before it did.
    EXPECT_TRUE(save_stamp(p.tmp.path(), "t", CLIP));
    EXPECT_FALSE(fs::exists(elsewhere / ".editor/stamps/t.toml"));
}

TEST(StudioStamp, AFailedSecondWriteLeavesTheOldStampWhole) {
    Package p;
    ASSERT_EQ(save_stamp(p.tmp.path(), "s", CLIP), std::nullopt);
    const std::string png = testing_support::read_file(p.stamps() / "s.png");
    Clip other{1, 1, {3}, std::nullopt, {}};
    // The text's temporary name is taken: its write fails after the picture's.
    fs::create_directory(p.stamps() / (".s.toml." + std::to_string(::getpid()) + ".tmp"));
    // A directory occupies the temporary name, so no file can be opened there. The name contains
    // the process id, which is why the test can predict it.
    const auto error = save_stamp(p.tmp.path(), "s", other);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->starts_with("cannot write the stamp: ")) << *error;
    // The new picture must not replace the old one until the text is written too; otherwise a 1 ×
    // 1 picture would sit beside a 3 × 2 text and the stamp would drop out of the listing.
    EXPECT_EQ(testing_support::read_file(p.stamps() / "s.png"), png);
    EXPECT_FALSE(fs::exists(p.stamps() / (".s.png." + std::to_string(::getpid()) + ".tmp")));
    EXPECT_EQ(list_stamps(p.tmp.path()), (std::vector<Stamp>{{"s", CLIP}}));
    // The picture's write failing is told apart, and also keeps the old pair.
    fs::create_directory(p.stamps() / (".s.png." + std::to_string(::getpid()) + ".tmp"));
    // Both temporary names are blocked now, and the message is the picture's because that file is
    // written first.
    const auto picture = save_stamp(p.tmp.path(), "s", other);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->starts_with("cannot write the stamp's picture: ")) << *picture;
    EXPECT_EQ(list_stamps(p.tmp.path()), (std::vector<Stamp>{{"s", CLIP}}));
    fs::remove(p.stamps() / (".s.png." + std::to_string(::getpid()) + ".tmp"));
    // Saving over it otherwise replaces both files.
    fs::remove(p.stamps() / (".s.toml." + std::to_string(::getpid()) + ".tmp"));
    ASSERT_EQ(save_stamp(p.tmp.path(), "s", other), std::nullopt);
    EXPECT_EQ(list_stamps(p.tmp.path()), (std::vector<Stamp>{{"s", other}}));
}

}  // namespace stamp_test
}  // namespace
