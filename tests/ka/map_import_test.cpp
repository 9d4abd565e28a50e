/*
 * Takes picked files through the import path: a name is made safe, the bytes are read as one map
 * or a zip of maps, and the result is written into a maps folder. Maps are built from real
 * scenarios and zips are packed in memory or by the zip tool, so valid and refused input differ by
 * a known detail. Names are compared without regard to case, and the spelling already on disk
 * wins. The tests that touch the disk work in a temporary directory of their own.
 */
#include "ka/map_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ka/unpack/zip_support.h"
#include "support/support.h"

namespace {
namespace map_import_tests {

namespace fs = std::filesystem;
using ka::map_import::ImportError;
using ka::map_import::map_file_name;
using ka::map_import::read_picked;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using Bytes = std::vector<std::uint8_t>;

// Only the title differs between the maps made here, so two titles give two distinguishable byte
// strings. The tests rely on that to tell which copy was kept.
std::string map_bytes(const std::string& title) {
    ka::kam::Scenario s;
    s.title = title;
    const auto payload = s.to_payload();
    EXPECT_TRUE(payload);
    return {payload->begin(), payload->end()};
}

Bytes bytes_of(const std::string& s) {
    return {s.begin(), s.end()};
}

// The result is the shell's raw status, zero only if the whole `&&` chain succeeded. Output is
// discarded.
int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// The files written under `dir`, zipped by the real tool.
Bytes zip_dir(const fs::path& dir, const fs::path& out) {
    // Changing into `dir` first makes the member names relative to it, and the single quotes keep
    // a path with spaces in one piece. `out` must lie outside `dir`, or the archive would be among
    // the files being packed.
    EXPECT_EQ(run("cd '" + dir.string() + "' && zip -q -r '" + out.string() + "' ."), 0);
    return bytes_of(read_file(out));
}

std::vector<std::string> names_of(const std::vector<ka::map_import::Map>& maps) {
    std::vector<std::string> out;
    for (const auto& m : maps) out.push_back(m.file_name);
    return out;
}

TEST(MapImportNames, SafeFileNames) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
    };
    // Folders are cut at either slash, spaces around the stem go, and the ending becomes `.KAm`:
    // `x/Stem .KAM` gives `Stem.KAm`. A space or dot after the ending is not trimmed but refused.
    // Device names are matched on the part before the first dot, so `Con.old.kam` fails, while
    // `com10` is no device and passes.
    const std::vector<Case> cases = {
        {"C:\\maps\\My Map.kam", "My Map.KAm"},
        {"  My Map.kam", "My Map.KAm"},
        {"x/Stem .KAM", "Stem.KAm"},
        {"com10.kam", "com10.KAm"},
        {"name.kam ", std::nullopt},
        {"name.kam.", std::nullopt},
        {".kam", std::nullopt},
        {" .kam", std::nullopt},
        {"..x.kam", std::nullopt},
        {"a:b.kam", std::nullopt},
        {"a?.kam", std::nullopt},
        {"tab\t.kam", std::nullopt},
        {"con.kam", std::nullopt},
        {"Con.old.kam", std::nullopt},
        {"lpt9.kam", std::nullopt},
        {"a.kam.zip", std::nullopt},
        {"a.kamx", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(map_file_name(c.name), c.file) << c.name;
    // The last ending picks the limit, in either case: 67,108,864 bytes for a zip, 16,777,216 for
    // a map. `maps.zip.kam` therefore counts as a map.
    EXPECT_EQ(ka::map_import::picked_limit("maps.Zip"), 64u << 20);
    EXPECT_EQ(ka::map_import::picked_limit("maps.zip.kam"), 16u << 20);
}

TEST(MapImportRead, PickedFiles) {
    const Bytes map = bytes_of(map_bytes("One"));
    auto one = read_picked("a/My.kam", map);
    ASSERT_TRUE(one);
    EXPECT_EQ(names_of(*one), std::vector<std::string>{"My.KAm"});
    // The bytes are a valid map, so the refusal comes from the name alone.
    EXPECT_EQ(read_picked("notes.txt", map).error().kind, ImportError::Kind::WrongKind);
    // Comparing the whole error also pins its detail, here the name of the file.
    EXPECT_EQ(read_picked("broken.kam", bytes_of("no map")).error(),
              (ImportError{ImportError::Kind::NotMap, "broken.kam"}));
    EXPECT_EQ(read_picked("x.zip", bytes_of("not a zip")).error().kind,
              ImportError::Kind::BadArchive);
}

TEST(MapImportRead, ZipOfMaps) {
    TempDir tmp;
    write_file(tmp / "in" / "x" / "One.kam", map_bytes("first"));
    write_file(tmp / "in" / "two.KAM", map_bytes("two"));
    write_file(tmp / "in" / "notes.txt", "text");
    write_file(tmp / "in" / "bad.kam", "no map");
    // This archive also holds a text file and a broken map, which are to be passed over without
    // failing the rest. The order in which the tool packs a directory is not fixed, so only the
    // number of maps is checked for it.
    const Bytes zip = zip_dir(tmp / "in", tmp / "a.zip");
    // A duplicate in another case: only the first counts.
    const std::string first = map_bytes("first");
    // Folders do not keep names apart: `x/One.kam` and `ONE.kam` both come down to the same name
    // once case is ignored. The differing titles show that the bytes kept are those of the first.
    const Bytes with_dup = bytes_of(zip_support::zip_of(
        {zip_support::stored("x/One.kam", first), zip_support::stored("two.KAM", map_bytes("two")),
         zip_support::stored("ONE.kam", map_bytes("second"))}));
    auto maps = read_picked("map.ZIP", with_dup);
    ASSERT_TRUE(maps);
    EXPECT_EQ(names_of(*maps), (std::vector<std::string>{"One.KAm", "two.KAm"}));
    EXPECT_EQ((*maps)[0].bytes, bytes_of(first));
    auto real = read_picked("a.zip", zip);
    ASSERT_TRUE(real);
    EXPECT_EQ(real->size(), 2u);
}

TEST(MapImportRead, ZipLimits) {
    const std::string map = map_bytes("m");
    // Numbered names keep the maps from being dropped as duplicates, so `n` members count as `n`
    // maps although their bytes are equal.
    const auto maps_zip = [&](int n) {
        std::vector<zip_support::Member> members;
        for (int i = 0; i < n; ++i)
            members.push_back(zip_support::stored("m" + std::to_string(i) + ".kam", map));
        return bytes_of(zip_support::zip_of(members));
    };
    EXPECT_EQ(read_picked("a.zip", maps_zip(256))->size(), 256u);
    EXPECT_EQ(read_picked("a.zip", maps_zip(257)).error(),
              (ImportError{ImportError::Kind::BadArchive, "more than 256 maps"}));

    std::vector<zip_support::Member> many;
    // None of these names ends in `.kam`, so the limit applies to members of every kind, not just
    // to maps.
    for (int i = 0; i < 4097; ++i) many.push_back(zip_support::stored("f" + std::to_string(i), ""));
    EXPECT_EQ(read_picked("a.zip", bytes_of(zip_support::zip_of(many))).error(),
              (ImportError{ImportError::Kind::BadArchive, "4097 files"}));

    // 17 MiB is over the 16 MiB limit for one map. A single such member is skipped, which leaves
    // nothing to import and gives `NoMaps`, not `BadArchive`.
    const std::string big(17 << 20, 'x');
    EXPECT_EQ(
        read_picked("a.zip", bytes_of(zip_support::zip_of({zip_support::stored("big.kam", big)})))
            .error()
            .kind,
        ImportError::Kind::NoMaps);

    // Oversized members are read (16 MiB + 1 byte each) and skipped; four
    // together they pass 64 MiB.
    std::vector<zip_support::Member> heavy(4, zip_support::stored("", big));
    // Distinct names again rule out duplicates. Four reads of 16,777,217 bytes make 67,108,868,
    // just 4 over 64 MiB, so three members would not reach the limit.
    for (int i = 0; i < 4; ++i) heavy[i].name = "h" + std::to_string(i) + ".kam";
    EXPECT_EQ(read_picked("a.zip", bytes_of(zip_support::zip_of(heavy))).error(),
              (ImportError{ImportError::Kind::BadArchive, "the maps inside are more than 64 MiB"}));
}

TEST(MapImportWrite, ConflictsKeepTheDiskSpelling) {
    TempDir tmp;
    // With no such folder on disk yet, the default spelling comes back.
    const fs::path folder = ka::map_import::maps_folder(tmp.path());
    EXPECT_EQ(folder, tmp / "Maps_Rus");
    write_file(tmp / "MAPS_RUS" / "ONE.KAm", "old");
    // Asked again after the folder was made, the lookup must find it under its own spelling; the
    // earlier `folder` would name a second one.
    const fs::path maps = ka::map_import::maps_folder(tmp.path());
    EXPECT_EQ(maps, tmp / "MAPS_RUS");
    auto picked = read_picked(
        "x.zip", bytes_of(zip_support::zip_of({zip_support::stored("One.kam", map_bytes("new")),
                                               zip_support::stored("Two.kam", map_bytes("two"))})));
    ASSERT_TRUE(picked);
    // The conflict is reported as `ONE.KAm`, the name on disk, not as the picked `One.KAm`.
    EXPECT_EQ(ka::map_import::conflicts(maps, *picked), std::vector<std::string>{"ONE.KAm"});

    // With `false` an existing map is left alone, and the returned names are just those written.
    auto kept = ka::map_import::write_maps(maps, *picked, false);
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_EQ(*kept, std::vector<std::string>{"Two.KAm"});
    EXPECT_EQ(read_file(maps / "ONE.KAm"), "old");

    auto replaced = ka::map_import::write_maps(maps, *picked, true);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(*replaced, (std::vector<std::string>{"ONE.KAm", "Two.KAm"}));
    EXPECT_EQ(read_file(maps / "ONE.KAm"), map_bytes("new"));
    // Replacing must not add a second file beside the old one. The check needs a case-sensitive
    // file system, where the two spellings are separate files.
    EXPECT_FALSE(fs::exists(maps / "One.KAm"));

    // A rename that fails (a folder in the way) leaves no temporary file.
    write_file(tmp / "MAPS_RUS" / "Three.KAm" / "inside", "x");
    auto three = read_picked("Three.kam", bytes_of(map_bytes("3")));
    ASSERT_TRUE(three);
    const auto failed = ka::map_import::write_maps(maps, *three, true);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with("Three.KAm: ")) << failed.error();
    for (const auto& name : ka::map_import::existing_names(maps))
        EXPECT_FALSE(name.starts_with(".") && name.ends_with(".tmp")) << name;
}

TEST(MapImportRead, LimitedReads) {
    TempDir tmp;
    write_file(tmp / "f", "12345");
    // The limit is inclusive: 5 bytes fit a limit of 5. A file over it is a success holding
    // `nullopt`, whereas a missing file is an error, so callers must test both levels.
    EXPECT_EQ(ka::map_import::read_limited(tmp / "f", 5).value(), bytes_of("12345"));
    EXPECT_EQ(ka::map_import::read_limited(tmp / "f", 4).value(), std::nullopt);
    EXPECT_FALSE(ka::map_import::read_limited(tmp / "missing", 4));

    // A pipe and a folder are refused without waiting; a 3 GiB file is past
    // the limit by its size, before any of it is read.
    ::alarm(30);
    // Opening a pipe to read normally blocks until a writer comes, and none does here. The alarm
    // set above ends the process after 30 seconds instead of letting the run hang.
    ASSERT_EQ(::mkfifo((tmp / "pipe.KAm").c_str(), 0600), 0);
    EXPECT_EQ(ka::map_import::read_limited(tmp / "pipe.KAm", 16 << 20).error(),
              "not a regular file");
    fs::create_directories(tmp / "folder.zip");
    EXPECT_EQ(ka::map_import::read_limited(tmp / "folder.zip", 64 << 20).error(),
              "not a regular file");
    write_file(tmp / "huge.KAm", "");
    // Growing an empty file sets its size without writing the data. The wide type is needed
    // because 3 << 30 does not fit a 32-bit `int`.
    fs::resize_file(tmp / "huge.KAm", std::uintmax_t{3} << 30);
    // The count is taken right before the call so that the difference covers this read alone.
    // Reading up to the limit would add 16 MiB, far over the 1 MiB allowed below.
    const std::uint64_t before = testing_support::bytes_read();
    EXPECT_EQ(ka::map_import::read_limited(tmp / "huge.KAm", 16 << 20).value(), std::nullopt);
    EXPECT_LT(testing_support::bytes_read() - before, std::uint64_t{1} << 20);
    ::alarm(0);
}

}  // namespace map_import_tests
}  // namespace
