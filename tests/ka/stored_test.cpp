/*
 * Checks how a logical file name leads to bytes, whether the file lies there plain or as a
 * compressed copy. Lookup tests create files in a temporary folder and compare the handle they
 * get, then read through it; decoding tests take a valid frame from the encoder and damage chosen
 * bytes, so that one check at a time is reached. The last groups exchange files with the lz4
 * command, which must be installed, and compare folder spellings and ownership markers.
 */
#include "ka/stored.h"
#include "ka/files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ka/install/lookup.h"
#include "support/support.h"

namespace {
namespace stored_tests {

namespace fs = std::filesystem;
using ka::stored::decode;
using ka::stored::encode;
using ka::stored::find;
using ka::stored::find_path;
using ka::stored::IoError;
using ka::stored::list_here;
using ka::stored::Stored;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

std::vector<std::uint8_t> bytes_of(const std::string& s) {
    return {s.begin(), s.end()};
}

std::string text_of(const std::vector<std::uint8_t>& b) {
    return {b.begin(), b.end()};
}

// Picture-like content: runs and noise, so that the frame has real blocks.
std::string picture(std::size_t size, unsigned seed = 1) {
    std::string out(size, '\0');
    unsigned x = seed;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // 64 bytes of noise in every 192; the rest keeps one value for 512 bytes at a time.
        out[i] = (i / 64) % 3 == 0 ? static_cast<char>(x >> 24) : static_cast<char>(i / 512);
    }
    return out;
}

void write_copy(const fs::path& path, const std::string& logical) {
    const auto frame = encode(bytes_of(logical));
    write_file(path, text_of(frame));
}

int run(const std::string& command) {
    return std::system(command.c_str());
}

// The frame header checksum: the second byte of XXH32 (seed 0) of the
// descriptor; the descriptors here are shorter than 16 bytes.
std::uint8_t header_checksum(const std::uint8_t* p, std::size_t n) {
    constexpr std::uint32_t P1 = 2654435761u, P2 = 2246822519u, P3 = 3266489917u, P4 = 668265263u,
                            P5 = 374761393u;
    const auto rotl = [](std::uint32_t v, int r) { return (v << r) | (v >> (32 - r)); };
    // Inputs under 16 bytes skip the four-lane part of the hash and start from this sum.
    std::uint32_t h = P5 + static_cast<std::uint32_t>(n);
    std::size_t i = 0;
    // Whole little-endian words first, then the single bytes left over: a 10-byte descriptor gives
    // two words and two bytes.
    for (; i + 4 <= n; i += 4) {
        const std::uint32_t w = std::uint32_t(p[i]) | std::uint32_t(p[i + 1]) << 8 |
                                std::uint32_t(p[i + 2]) << 16 | std::uint32_t(p[i + 3]) << 24;
        h = rotl(h + w * P3, 17) * P4;
    }
    for (; i < n; ++i) h = rotl(h + p[i] * P5, 11) * P1;
    // The final mixing; its shifts and multiplications must run in this order to match the value
    // in the header.
    h ^= h >> 15;
    h *= P2;
    h ^= h >> 13;
    h *= P3;
    h ^= h >> 16;
    return static_cast<std::uint8_t>(h >> 8);
}

TEST(StoredNames, CompressibleAndCopySuffix) {
    struct Case {
        std::string_view name;
        bool compressible;
    };
    // The ending counts in any case but needs a name before it, and it must be the very end: a
    // bare ".ugs", a copy's name and a trailing space all fail.
    for (const Case& c : {Case{".ugs", false}, Case{"a.LiT", true}, Case{"x.UGS", true},
                          Case{"x.ugs.lz4", false}, Case{"ugs", false}, Case{"a.lit ", false}})
        EXPECT_EQ(ka::stored::is_compressible(c.name), c.compressible) << c.name;
    // An empty rest is still a match, and differs from nullopt, which means that the ending was
    // absent.
    EXPECT_EQ(ka::stored::strip_lz4(".lz4"), std::optional<std::string_view>(""));
    EXPECT_EQ(ka::stored::strip_lz4("lz4"), std::nullopt);
    EXPECT_EQ(ka::stored::strip_lz4("A.ugs.LZ4"), std::optional<std::string_view>("A.ugs"));
}

TEST(StoredFind, PlainBeatsCopyAndCopiesAreFoundInAnyCase) {
    const TempDir dir;
    write_file(dir / "X.ugs", "plain");
    write_copy(dir / "X.ugs.lz4", "copy");
    // Differs from X.ugs.lz4 only in letter case, so both stand for the same logical picture.
    write_copy(dir / "x.UGS.LZ4", "lone");
    write_file(dir / "Y.lit.lz4.part", "half");
    write_copy(dir / "notes.txt.lz4", "notes");
    fs::create_directories(dir / "Sub");

    const auto plain = find(dir.path(), "X.ugs");
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, (Stored{dir / "X.ugs", false}));
    EXPECT_EQ(text_of(*plain->read(ka::files::GAME_FILE_CAP)), "plain");

    // Removing the plain file and the copy with the exact name leaves only the copy in other
    // letter case to be found.
    fs::remove(dir / "X.ugs");
    fs::remove(dir / "X.ugs.lz4");
    const auto lone = find(dir.path(), "X.ugs");
    ASSERT_TRUE(lone);
    EXPECT_EQ(*lone, (Stored{dir / "x.UGS.LZ4", true}));
    // The logical name keeps the spelling on disk, not the one asked for.
    EXPECT_EQ(lone->logical_name(), "x.UGS");
    EXPECT_EQ(text_of(*lone->read(ka::files::GAME_FILE_CAP)), "lone");
    EXPECT_EQ(*lone->logical_len(), 4u);

    // An unfinished part is not a copy, and notes.txt is no picture, so a compressed file beside
    // it does not stand in for it. Asked for by its full name, that file counts as an ordinary
    // plain one.
    EXPECT_FALSE(find(dir.path(), "Y.lit"));
    EXPECT_FALSE(find(dir.path(), "notes.txt"));
    const auto notes = find(dir.path(), "notes.txt.lz4");
    ASSERT_TRUE(notes);
    EXPECT_FALSE(notes->compressed);

    const auto listed = list_here(dir.path());
    std::vector<std::string> names;
    for (const auto& [name, stored] : listed) names.push_back(name);
    // The part, the folder and notes.txt.lz4 are all left out of the listing.
    EXPECT_THAT(names, testing::ElementsAre("x.UGS"));
    EXPECT_TRUE(listed[0].second.compressed);
}

TEST(StoredFind, ListingKeepsThePlainFileAndSortsByBytes) {
    const TempDir dir;
    write_copy(dir / "b.ugs.lz4", "copy");
    write_file(dir / "B.UGS", "plain");
    write_file(dir / "a.txt", "a");
    write_file(dir / "Z.lit", "z");
    const auto listed = list_here(dir.path());
    ASSERT_EQ(listed.size(), 3u);
    // Byte order puts B (66) before Z (90) and a (97). The first entry also shows that B.UGS hides
    // the copy b.ugs.lz4.
    EXPECT_EQ(listed[0].first, "B.UGS");
    EXPECT_FALSE(listed[0].second.compressed);
    EXPECT_EQ(listed[1].first, "Z.lit");
    EXPECT_EQ(listed[2].first, "a.txt");
    EXPECT_TRUE(list_here(dir / "absent").empty());
}

TEST(StoredFind, OverlayFallsBackToTheBaseGame) {
    const TempDir dir;
    write_file(dir / "base/Graphics/Pic.ugs", "base");
    write_file(dir / "base/Graphics/Both.ugs", "base");
    write_file(dir / "mod/Graphics/Both.ugs", "mod");
    // From here on a lookup in the mod folder can reach the base folder, although the calls below
    // name only the mod.
    ka::install::set_overlay(dir / "mod", dir / "base");
    EXPECT_EQ(text_of(*find(dir / "mod/Graphics", "Pic.ugs")->read(ka::files::GAME_FILE_CAP)),
              "base");
    EXPECT_EQ(text_of(*find(dir / "mod/Graphics", "Both.ugs")->read(ka::files::GAME_FILE_CAP)),
              "mod");
    const auto listed = ka::stored::list(dir / "mod/Graphics");
    // Both.ugs exists in both folders but is listed once, with the mod's path.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].second.path, dir / "mod/Graphics/Both.ugs");
    EXPECT_EQ(listed[1].second.path, dir / "base/Graphics/Pic.ugs");
}

TEST(StoredFindPath, SplitsAtSlashesOnly) {
    const TempDir dir;
    write_file(dir / "graphics/pic.UGS", "p");
    write_file(dir / "top.ini", "t");
    // Here the backslash is part of a file name, so splitting at it would make the file impossible
    // to find.
    write_file(dir / "a\\b", "back");

    // Empty pieces from leading, doubled and trailing slashes are ignored, and each remaining
    // piece matches in any letter case.
    const auto pic = find_path(dir.path(), "/Graphics//Pic.ugs/");
    ASSERT_TRUE(pic) << pic.error();
    EXPECT_EQ(pic->path, dir / "graphics/pic.UGS");
    EXPECT_EQ(find_path(dir.path(), "top.ini")->path, dir / "top.ini");
    EXPECT_EQ(ka::stored::find_file(dir.path(), "a\\b")->path, dir / "a\\b");

    // With no pieces left there is no file to look for, and the error names the folder itself.
    const auto empty = find_path(dir.path(), "//");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message(),
              "cannot read " + dir.path().string() + ": No such file or directory");
    const auto missing = find_path(dir.path(), "graphics/none.ugs");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "cannot read " + (dir / "graphics/none.ugs").string() +
                                             ": No such file or directory");
    // Names that would leave the folder are not found.
    EXPECT_FALSE(find_path(dir / "graphics", ".."));
    EXPECT_FALSE(find_path(dir.path(), "graphics/.."));
    // Seven characters and a zero byte. Cut at the zero, the name would wrongly match top.ini.
    EXPECT_FALSE(find_path(dir.path(), std::string("top.ini\0", 8)));
    EXPECT_FALSE(find_path(dir.path(), "nowhere/top.ini"));
}

TEST(StoredRead, HandleOfAConvertedFileReadsItsCopy) {
    const TempDir dir;
    write_file(dir / "p.ugs", "plain bytes");
    // Stands for a handle obtained before a conversion and used after it.
    const Stored handle{dir / "p.ugs", false};
    EXPECT_FALSE(handle.converted());
    // The copy is written before the plain file goes, so at each moment one of the two can be
    // read.
    write_copy(dir / "p.ugs.lz4", "plain bytes");
    fs::remove(dir / "p.ugs");
    EXPECT_EQ(text_of(*handle.read(ka::files::PICTURE_CAP)), "plain bytes");
    EXPECT_EQ(*handle.logical_len(), 11u);
    // A plain file that is not a picture has no copy to fall back to.
    const Stored other{dir / "gone.txt", false};
    EXPECT_TRUE(other.read(ka::files::PICTURE_CAP).error().not_found());
    EXPECT_TRUE(other.logical_len().error().not_found());
}

TEST(StoredDecode, RefusesBadFramesBeforeDecompressing) {
    const std::string content = picture(100000);
    const auto good = encode(bytes_of(content));
    ASSERT_EQ(text_of(*decode(good)), content);

    // FLG without the content-size bit.
    auto no_size = good;
    // Byte 4 follows the four magic bytes and holds the flags; bit 3 announces the content size.
    // The header checksum no longer matches either, yet the missing size is what must be reported.
    no_size[4] &= static_cast<std::uint8_t>(~0x08);
    EXPECT_EQ(decode(no_size).error(), IoError::invalid("no content size in the frame header"));
    // Three bytes are too few even for the magic number, and give the same error.
    EXPECT_EQ(decode(bytes_of("\x04\x22\x4d")).error().text, "no content size in the frame header");

    auto extra = good;
    extra.push_back(0);
    EXPECT_EQ(decode(extra).error(),
              IoError::invalid("the frame is truncated or has bytes after its end"));
    auto truncated = good;
    truncated.pop_back();
    EXPECT_EQ(decode(truncated).error().text, "the frame is truncated or has bytes after its end");

    // A header claiming a terabyte more than its blocks hold fails without
    // reserving it (with ASan an allocation that size would abort).
    for (const std::uint64_t claimed :
         {std::uint64_t(content.size() + 1), std::uint64_t(1) << 40}) {
        auto liar = good;
        // The content size takes bytes 6 to 13, lowest byte first, after the magic number and two
        // descriptor bytes.
        for (int i = 0; i < 8; ++i) liar[6 + i] = static_cast<std::uint8_t>(claimed >> (8 * i));
        // The checksum covers the ten bytes from 4 to 13. Without a new one the frame would be
        // refused for its checksum, and the false size would never be tested.
        liar[14] = header_checksum(liar.data() + 4, 10);
        const auto refused = decode(liar);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, IoError::Kind::InvalidData);
        // Either the decoder's own count or the LZ4 library's frame size error may catch the
        // mismatch first.
        EXPECT_THAT(refused.error().text, testing::AnyOf("decoded 100000 bytes, the frame says " +
                                                             std::to_string(claimed),
                                                         testing::HasSubstr("frameSize")));
    }
}

TEST(StoredDecode, CopyWithoutContentSizeFailsLengthAndRead) {
    const TempDir dir;
    auto frame = encode(bytes_of("abc"));
    frame[4] &= static_cast<std::uint8_t>(~0x08);
    write_file(dir / "a.ugs.lz4", text_of(frame));
    const Stored copy{dir / "a.ugs.lz4", true};
    const std::string shown = (dir / "a.ugs.lz4").string();
    // Errors from a stored file carry its path in front of the decoder's text, for the length as
    // well as for the read.
    EXPECT_EQ(copy.logical_len().error(),
              IoError::invalid(shown + ": no content size in the frame header"));
    EXPECT_EQ(copy.read(ka::files::PICTURE_CAP).error(),
              IoError::invalid(shown + ": no content size in the frame header"));
}

TEST(StoredDecode, InteroperatesWithTheLz4Tool) {
    const TempDir dir;
    for (const std::size_t size :
         {std::size_t(0), std::size_t(1000), std::size_t(200000), std::size_t(3000000)}) {
        const std::string content = picture(size, static_cast<unsigned>(size));
        const fs::path copy = dir / ("p" + std::to_string(size) + ".ugs.lz4");
        write_copy(copy, content);
        const fs::path out = dir / "out.bin";
        ASSERT_EQ(run("lz4 -q -d -f '" + copy.string() + "' '" + out.string() + "'"), 0);
        EXPECT_EQ(read_file(out), content) << size;
        // The block size follows the whole length: 64 KiB, 256 KiB, 4 MiB.
        const std::uint8_t bd = static_cast<std::uint8_t>(read_file(copy)[5]);
        // The upper bits hold the block size code: 4 for sizes 0 and 1000, 5 for 200000 and 7 for
        // 3000000. Code 6, 1 MiB, is not used.
        EXPECT_EQ(bd >> 4, size <= 65536 ? 4 : (size <= 262144 ? 5 : 7)) << size;
        // 0x6C is binary 01101100: format version 1, independent blocks, content size present and
        // content checksum present.
        EXPECT_EQ(static_cast<std::uint8_t>(read_file(copy)[4]), 0x6C) << size;
    }
    const std::string content = picture(300000, 7);
    write_file(dir / "in.ugs", content);
    // The tool leaves out the content size unless asked, and a frame without it would be refused.
    ASSERT_EQ(run("lz4 -q -f --content-size '" + (dir / "in.ugs").string() + "' '" +
                  (dir / "t.ugs.lz4").string() + "'"),
              0);
    const Stored tool{dir / "t.ugs.lz4", true};
    EXPECT_EQ(*tool.logical_len(), content.size());
    EXPECT_EQ(text_of(*tool.read(ka::files::PICTURE_CAP)), content);
}

TEST(StoredFolders, SameDirAndOwnership) {
    const TempDir dir;
    fs::create_directories(dir / "game/sub");
    fs::create_directories(dir / "other");
    EXPECT_TRUE(ka::stored::same_dir(dir / "game", dir / "game/./sub/.."));
    EXPECT_TRUE(ka::stored::same_dir(dir / "game/", dir / "./game"));
    EXPECT_FALSE(ka::stored::same_dir(dir / "game", dir / "other"));
    // Paths that do not exist compare as written.
    EXPECT_TRUE(ka::stored::same_dir(dir / "none/./x", dir / "none/x"));
    // For missing paths a single dot is dropped but ".." is kept, so these two stay different.
    EXPECT_FALSE(ka::stored::same_dir(dir / "none/y/../x", dir / "none/x"));
    EXPECT_EQ(ka::stored::folder_key(dir / "game/sub/.."), ka::stored::folder_key(dir / "game"));

    write_file(dir / "game/.morvek-owned", std::string(ka::stored::OWNED_MARKER_TEXT));
    write_file(dir / "other/.morvek-owned", "");
    // A folder with the marker's name must not pass for the marker file.
    fs::create_directories(dir / "fake/.morvek-owned");
    EXPECT_EQ(ka::stored::OWNED_MARKER_TEXT.size(), 79u);
    // Ownership needs both the matching folder, in any spelling, and the marker with its text.
    // Each refusal below lacks at least one of these.
    EXPECT_TRUE(ka::stored::owned_in(dir / "game", dir / "game/sub/.."));
    EXPECT_FALSE(ka::stored::owned_in(dir / "game", std::nullopt));
    EXPECT_FALSE(ka::stored::owned_in(dir / "other", dir / "game"));
    EXPECT_FALSE(ka::stored::owned_in(dir / "fake", dir / "fake"));
    EXPECT_FALSE(ka::stored::owned_in(dir / "sub", dir / "sub"));
}

}  // namespace stored_tests
}  // namespace
