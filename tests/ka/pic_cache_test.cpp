/*
 * Exercises an on-disk cache of decoded pictures from the bottom up: hash and key first, then the
 * byte form of an entry, then files and folders. A key names the entry's file and is also written
 * inside the entry, so decode can refuse bytes that belong to another key. encode and decode deal
 * in bytes, while store and read add the folder, and store also charges a Budget that the caller
 * passes in. Tests that write files do so in a TempDir of their own.
 */
#include "ka/pic_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ka/stored.h"
#include "support/support.h"

namespace pc = ka::picture_cache;
namespace fs = std::filesystem;
using ka::gfx::Image;

namespace {

// The empty Image in the middle makes the round trip cover a picture with no pixels between two
// that have some. The 3 by 2 one holds 0, 7, 14 up to 161, so shifted bytes would show.
std::vector<Image> sample_pictures() {
    Image a = Image::blank(3, 2);
    for (std::size_t i = 0; i < a.rgba.size(); ++i) a.rgba[i] = static_cast<std::uint8_t>(i * 7);
    Image b = Image::blank(16, 16);
    return {a, Image{}, b};
}

std::vector<std::uint8_t> bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

// An entry with its count and pictures written by hand, and a good checksum.
std::vector<std::uint8_t> hand_entry(std::uint64_t key, std::uint32_t width, std::uint32_t height,
                                     std::vector<std::uint8_t> block) {
    std::vector<std::uint8_t> e = bytes_of("MVPC");
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) e.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put64 = [&](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) e.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(3);
    put64(key);
    put32(1);
    put32(width);
    put32(height);
    put32(static_cast<std::uint32_t>(block.size()));
    e.insert(e.end(), block.begin(), block.end());
    // The hash is computed before put64 appends to e, so it covers the bytes ahead of the checksum
    // and not the checksum itself. With it correct, a refusal has to come from the sizes or the
    // block.
    put64(pc::hash(e));
    return e;
}

}  // namespace

TEST(PictureCache, HashOfKnownInputs) {
    // Empty: the offset basis xor 0; one byte: one FNV-1a step xor 1.
    EXPECT_EQ(pc::hash({}), 0xcbf29ce484222325ULL);
    std::vector<std::uint8_t> a = bytes_of("a");
    EXPECT_EQ(pc::hash(a), ((0xcbf29ce484222325ULL ^ 'a') * 0x100000001b3ULL) ^ 1);
    std::vector<std::uint8_t> eight = bytes_of("abcdefgh");
    std::uint64_t word = 0;
    // Going from the last byte to the first puts 'a' in the lowest byte, giving
    // 0x6867666564636261. Eight bytes are thus one hash step, not eight, and the length is mixed
    // in at the end.
    for (int i = 7; i >= 0; --i) word = (word << 8) | eight[i];
    EXPECT_EQ(pc::hash(eight), ((0xcbf29ce484222325ULL ^ word) * 0x100000001b3ULL) ^ 8);
}

// The key is the hash of one text joined with bars. It includes the format number and the program
// version, so a change of either gives new keys. File names pad the key to 16 hex digits.
TEST(PictureCache, KeyTextAndFolders) {
    std::string text = "a/b.lit|12|345|format 3|morvek 1.7.1";
    EXPECT_EQ(pc::key_for("a/b.lit", 12, "345"),
              pc::hash({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    EXPECT_EQ(pc::version_folder_name(), "1.7.1-f3");
    EXPECT_EQ(pc::entry_path("/c", 0xab), fs::path("/c/00000000000000ab.mvpc"));
}

TEST(PictureCache, SwitchOffRules) {
    struct Case {
        std::optional<std::string_view> no_cache, snapshot, drop;
        bool off;
    };
    // Being set is enough for the first switch, so an empty text and 0 both turn the cache off. A
    // snapshot of 1 turns it off too, unless drop is 1 as well.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, false},
        {"", std::nullopt, std::nullopt, true},
        {"0", std::nullopt, std::nullopt, true},
        {std::nullopt, "1", std::nullopt, true},
        {std::nullopt, "1", "1", false},
        {std::nullopt, "", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::switched_off(c.no_cache, c.snapshot, c.drop), c.off);
    testing_support::EnvVar off("MORVEK_NO_PICTURE_CACHE", "");
    EXPECT_TRUE(pc::switched_off());
    EXPECT_FALSE(pc::root_dir());
    EXPECT_FALSE(pc::cache_dir());
}

TEST(PictureCache, RoundTripAndDamage) {
    const auto pics = sample_pictures();
    const auto entry = pc::encode(77, pics);
    auto back = pc::decode(77, entry);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, pics);
    EXPECT_FALSE(pc::decode(78, entry));
    // Flips the lowest bit of each byte in turn, so magic, key, sizes, pixels and checksum are all
    // hit. One changed bit must make decode give nothing rather than wrong pictures.
    for (std::size_t i = 0; i < entry.size(); ++i) {
        auto bad = entry;
        bad[i] ^= 0x01;
        EXPECT_FALSE(pc::decode(77, bad)) << "byte " << i;
    }
    EXPECT_FALSE(pc::decode(77, std::span(entry).first(entry.size() - 1)));
}

TEST(PictureCache, HandMadeEntries) {
    // Header, count 0, checksum: an empty list.
    std::vector<std::uint8_t> empty = bytes_of("MVPC");
    empty.insert(empty.end(), {3, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    auto sum = pc::hash(empty);
    for (int i = 0; i < 8; ++i) empty.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));
    ASSERT_EQ(empty.size(), 28u);
    auto none = pc::decode(5, empty);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    EXPECT_FALSE(pc::decode(5, hand_entry(5, 1, 1, {})));            // pixels need a block
    EXPECT_FALSE(pc::decode(5, hand_entry(5, 0, 0, {1, 2, 3, 4})));  // no pixels, some block
    // A 0 by 0 picture with an empty block is valid. In the last case below, 0xFFFFFFFF squared
    // wraps to 1 in 32 bits, or 4 bytes of pixels, which a 2-byte block could well hold; only
    // wider arithmetic sees the real size.
    EXPECT_TRUE(pc::decode(5, hand_entry(5, 0, 0, {})));
    // A ratio beyond 256 is refused before anything is allocated.
    EXPECT_FALSE(pc::decode(5, hand_entry(5, 65536, 65536, {0})));
    // Sizes whose products overflow 32 bits.
    EXPECT_FALSE(pc::decode(5, hand_entry(5, 0xFFFFFFFF, 0xFFFFFFFF, {1, 2})));
}

TEST(PictureCache, ReadWriteAndCopiedEntry) {
    testing_support::TempDir dir;
    const fs::path folder = dir / "v";
    const auto pics = sample_pictures();
    pc::Budget budget;
    ASSERT_TRUE(pc::store(budget, folder, 1, pc::encode(1, pics)));
    auto back = pc::read(folder, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, pics);
    EXPECT_EQ(budget.total, fs::file_size(pc::entry_path(folder, 1)));
    EXPECT_FALSE(pc::read(folder, 2));
    // The copy is intact, checksum included, but it carries key 1 under the file name of key 2, so
    // read has to compare the key inside.
    fs::copy_file(pc::entry_path(folder, 1), pc::entry_path(folder, 2));
    EXPECT_FALSE(pc::read(folder, 2));
    // No temporary file remains.
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(folder)) files += e.path().extension() == ".tmp";
    EXPECT_EQ(files, 0u);
}

TEST(PictureCache, BudgetCapAndFailedWrite) {
    testing_support::TempDir dir;
    pc::Budget budget;
    // The cap is inclusive: 20 more bytes would pass it and are refused with the total untouched,
    // while 10 bytes land exactly on CAP and are written.
    budget.total = pc::CAP - 10;
    std::vector<std::uint8_t> twenty(20, 1);
    EXPECT_FALSE(pc::store(budget, dir / "v", 9, twenty));
    EXPECT_EQ(budget.total, pc::CAP - 10);
    EXPECT_FALSE(fs::exists(pc::entry_path(dir / "v", 9)));
    EXPECT_TRUE(pc::store(budget, dir / "v", 9, std::span(twenty).first(10)));
    EXPECT_EQ(budget.total, pc::CAP);

    // A rename onto a folder fails: the space is given back.
    pc::Budget other;
    fs::create_directories(pc::entry_path(dir / "w", 4) / "x");
    EXPECT_FALSE(pc::store(other, dir / "w", 4, twenty));
    EXPECT_EQ(other.total, 0u);
    for (const auto& e : fs::directory_iterator(dir / "w")) {
        EXPECT_NE(e.path().extension(), ".tmp");
    }
}

TEST(PictureCache, SourceKeysByPathSpelling) {
    testing_support::TempDir dir;
    testing_support::write_file(dir / "Pic.lit", "abc");
    auto key = pc::source_key(dir / "Pic.lit");
    ASSERT_TRUE(key);
    EXPECT_EQ(pc::source_key(dir / "Pic.lit"), key);
    auto doubled = pc::source_key(fs::path(dir.path().string() + "//Pic.lit"));
    ASSERT_TRUE(doubled);
    // The key follows the path text, not the file it leads to, so a doubled slash yields a second
    // entry for the same file.
    EXPECT_NE(*doubled, *key);
    EXPECT_NE(pc::entry_path("/c", *doubled), pc::entry_path("/c", *key));
    EXPECT_FALSE(pc::source_key(dir / "missing.lit"));
    // An LZ4 copy is keyed by its logical name and length.
    testing_support::write_file(dir / "Big.ugs.lz4", "");
    {
        auto frame = ka::stored::encode(std::vector<std::uint8_t>(1000, 7));
        std::ofstream(dir / "Big.ugs.lz4", std::ios::binary)
            .write(reinterpret_cast<const char*>(frame.data()),
                   static_cast<std::streamsize>(frame.size()));
    }
    // Only Big.ugs.lz4 is on disk, yet asking for Big.ugs must give a key.
    auto copy = pc::source_key(dir / "Big.ugs");
    ASSERT_TRUE(copy);
}

TEST(PictureCache, PruneKeepsOnlyTheCurrentFolder) {
    testing_support::TempDir dir;
    const fs::path root = dir / "pictures";
    const fs::path current = root / "1.7.1-f3";
    fs::create_directories(current);
    fs::create_directories(root / "1.7.0-f3" / "inner");
    testing_support::write_file(root / "1.7.0-f3" / "inner" / "a.mvpc", "x");
    testing_support::write_file(root / "loose.mvpc", "x");
    fs::create_directories(dir / "outside");
    testing_support::write_file(dir / "outside" / "keep.txt", "x");
    fs::create_directory_symlink(dir / "outside", root / "link");
    fs::create_directory_symlink(dir / "outside", current / "inner-link");
    testing_support::write_file(current / "0000000000000001.mvpc", "x");
    // The number after the key in a temporary name is matched against the second argument of
    // prune_in: with 7 the 4242 file goes and the 7 file stays, and the later call with 4242
    // removes the 7 file.
    testing_support::write_file(current / ".0000000000000001.4242.99.tmp", "x");
    testing_support::write_file(current / ".0000000000000002.7.99.tmp", "x");

    pc::prune_in(root, 7);
    EXPECT_TRUE(fs::exists(current / "0000000000000001.mvpc"));
    EXPECT_FALSE(fs::exists(root / "1.7.0-f3"));
    EXPECT_FALSE(fs::exists(root / "loose.mvpc"));
    // symlink_status looks at the link itself; plain exists would follow it and report a dangling
    // link as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "link")));
    EXPECT_TRUE(fs::exists(dir / "outside" / "keep.txt"));
    EXPECT_FALSE(fs::exists(current / ".0000000000000001.4242.99.tmp"));
    EXPECT_TRUE(fs::exists(current / ".0000000000000002.7.99.tmp"));

    pc::prune_in(root, 4242);
    EXPECT_FALSE(fs::exists(current / ".0000000000000002.7.99.tmp"));
}
