// Unpacking zips made by the real `zip`, hostile names patched into them
// byte for byte, and the damage check and file operations of the store.
#include "hub/mods/unpack.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "hub/mods/store.h"
#include "ka/stored/compress.h"
#include "net/http/sha256.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace unpack_tests {

namespace fs = std::filesystem;
using hub::mods::unpack_zip;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using Names = std::vector<std::string>;

// Wraps a word in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'.
std::string sh_quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Runs `zip` in `folder` with the words after it; true when it succeeds.
bool zip_in(const fs::path& folder, const std::string& words) {
    // The words reach the shell as they are, so callers quote paths themselves. Changing into the
    // folder first keeps the stored names relative to it.
    return test_https::run_quietly(
        {"sh", "-c", "cd " + sh_quoted(folder.string()) + " && zip -q -X " + words});
}

// A zip made in a fresh folder of `work` from (name, content) files, stored
// without compression, each name then replaced in the archive's bytes by
// its final spelling (the placeholder is as long as the final name).
fs::path zip_named(const fs::path& work,
                   const std::vector<std::pair<std::string, std::string>>& files,
                   const std::string& out_name = "out.zip") {
    // The counter lasts for the whole run, so repeated calls with the same work folder never mix
    // their source files.
    static int serial = 0;
    const fs::path folder = work / ("src" + std::to_string(++serial));
    std::string list;
    std::vector<std::pair<std::string, std::string>> renames;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& [name, content] = files[i];
        // The placeholder has the name's length in bytes and ends in its index: "../x" as the
        // second file becomes "QQQ1". Headers store name lengths and offsets, so a longer or
        // shorter name would break the archive. A one-byte name has no room for an index and stays
        // "Q", so one call can take just one of those.
        std::string holder(name.size(), 'Q');
        const std::string tag = std::to_string(i);
        if (holder.size() > tag.size()) holder.replace(holder.size() - tag.size(), tag.size(), tag);
        write_file(folder / holder, content);
        list += " " + sh_quoted(holder);
        renames.emplace_back(holder, name);
    }
    const fs::path out = work / out_name;
    // zip adds to an archive that already exists, so an earlier one of the same name has to go
    // first.
    fs::remove(out);
    EXPECT_TRUE(zip_in(folder, "-0 " + sh_quoted(out.string()) + list));
    std::string bytes = read_file(out);
    for (const auto& [from, to] : renames) {
        // A name stands both in the local header and in the central directory, so all its
        // occurrences are replaced. The checksum covers the content alone and stays valid. Content
        // must not contain a placeholder, or it would be changed as well.
        for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
            bytes.replace(at, from.size(), to);
    }
    write_file(out, bytes);
    return out;
}

// Sets the declared unpacked size of every member of a one-member zip.
void declare_size(const fs::path& zip, std::uint32_t size) {
    std::string bytes = read_file(zip);
    // Copies the four bytes in the host's order, which matches the format on a little-endian
    // machine.
    const auto put = [&](std::size_t at) { std::memcpy(bytes.data() + at, &size, 4); };
    put(22);  // the local header's
    // This signature opens each central directory entry, where the unpacked size lies 24 bytes in.
    // Both copies are changed so that they agree.
    const std::string central("PK\x01\x02", 4);
    for (auto at = bytes.find(central); at != std::string::npos; at = bytes.find(central, at + 1))
        put(at + 24);
    write_file(zip, bytes);
}

std::vector<std::string> entries_of(const fs::path& folder) {
    std::vector<std::string> out;
    // A missing folder and an empty one give the same empty list, so a test that must tell them
    // apart checks for existence as well.
    if (!fs::exists(folder)) return out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out.push_back(fs::relative(e.path(), folder).generic_string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(HubUnpack, NamesAModMayUse) {
    const TempDir dir;
    struct Case {
        std::string name;
        bool usable;
    };
    // Refused are paths that climb, start at the root or a drive, or have empty or "." parts, and
    // parts that Windows reserves or would alter: device names in any case and with any extension,
    // a dot at the end, a space at either end. "console.txt" merely begins like a device name, and
    // inner spaces and Cyrillic letters are fine.
    for (const Case& c : {
             Case{"../x", false},
             Case{"/x", false},
             Case{"a//b", false},
             Case{"a/./b", false},
             Case{"C:/x", false},
             Case{"a/aux.txt", false},
             Case{"a/Con", false},
             Case{"a/b.", false},
             Case{"a/ b", false},
             Case{"a/b ", false},
             Case{"a/console.txt", true},
             Case{"Карты/Старая карта.KAm", true},
         }) {
        // The tested name comes second, so a refusal shows what happens to a member already
        // unpacked.
        const fs::path zip = zip_named(dir.path(), {{"first.txt", "1"}, {c.name, "data"}});
        const fs::path target = dir / "out";
        // The target is shared by all cases, and leftovers of the previous one would spoil the
        // listing below.
        fs::remove_all(target);
        const auto got = unpack_zip(zip, target);
        if (c.usable) {
            ASSERT_TRUE(got) << c.name << ": " << got.error();
            EXPECT_EQ(*got, (Names{"first.txt", c.name}));
            EXPECT_EQ(read_file(target / c.name), "data");
        } else {
            ASSERT_FALSE(got) << c.name;
            // The refusal comes when its member is reached, so first.txt stays on disk and
            // cleaning up is left to the caller.
            EXPECT_EQ(got.error(), c.name + ": not a file name a mod may use");
            // Nothing lands beside or above the target.
            EXPECT_EQ(entries_of(target), (Names{"first.txt"})) << c.name;
            // This is where "../x" would have landed.
            EXPECT_FALSE(fs::exists(dir / "x")) << c.name;
        }
    }
}

TEST(HubUnpack, BackslashesFoldersAndRepeats) {
    const TempDir dir;
    // A name holding a backslash, as archives made on Windows store it.
    write_file(dir / "bs/maps\\x.KAm", "map");
    // The single quotes keep the shell from taking the backslash as an escape.
    ASSERT_TRUE(zip_in(dir / "bs", sh_quoted((dir / "bs.zip").string()) + " 'maps\\x.KAm'"));
    auto got = unpack_zip(dir / "bs.zip", dir / "bs-out");
    ASSERT_TRUE(got) << got.error();
    // The backslash is treated as a separator, so the file lands in a folder named maps and is
    // listed with a forward slash.
    EXPECT_EQ(*got, (Names{"maps/x.KAm"}));
    EXPECT_EQ(read_file(dir / "bs-out/maps/x.KAm"), "map");

    // A lone folder entry: nothing listed, no folder made.
    fs::create_directories(dir / "lone/maps");
    // Without -r, zip stores just the entry of the folder itself.
    ASSERT_TRUE(zip_in(dir / "lone", sh_quoted((dir / "lone.zip").string()) + " maps"));
    got = unpack_zip(dir / "lone.zip", dir / "lone-out");
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, Names{});
    EXPECT_FALSE(fs::exists(dir / "lone-out/maps"));

    // The same name twice: the second wins and both are listed.
    const fs::path twice =
        zip_named(dir.path(), {{"dup", "first"}, {"dup", "second"}}, "twice.zip");
    got = unpack_zip(twice, dir / "twice-out");
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, (Names{"dup", "dup"}));
    EXPECT_EQ(read_file(dir / "twice-out/dup"), "second");
}

TEST(HubUnpack, EntryCountIsCheckedBeforeAnythingIsWritten) {
    const TempDir dir;
    const fs::path files = dir / "many";
    fs::create_directories(files);
    // 20000 is exactly the limit, so this archive must still unpack.
    for (int i = 0; i < 20000; ++i) write_file(files / ("f" + std::to_string(i)), "");
    // The -D option leaves out folder entries, which would otherwise add to the count.
    ASSERT_TRUE(zip_in(files, "-0 -r -D " + sh_quoted((dir / "full.zip").string()) + " ."));
    auto got = unpack_zip(dir / "full.zip", dir / "full-out");
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->size(), 20000u);
    EXPECT_TRUE(fs::is_regular_file(dir / "full-out/f19999"));

    // zip adds one entry to a copy of the full archive, which gives 20001 without packing
    // everything again.
    fs::copy_file(dir / "full.zip", dir / "over.zip");
    write_file(dir / "extra/one-more", "");
    ASSERT_TRUE(zip_in(dir / "extra", sh_quoted((dir / "over.zip").string()) + " one-more"));
    got = unpack_zip(dir / "over.zip", dir / "over-out");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), (dir / "over.zip").string() + ": 20001 entries, at most 20000");
    // The target folder itself is not made, so the count is known before any work on disk.
    EXPECT_FALSE(fs::exists(dir / "over-out"));
}

TEST(HubUnpack, TheByteBudget) {
    const TempDir dir;
    // The two members unpack to 600 + 400 = 1000 bytes.
    const fs::path zip = zip_named(
        dir.path(), {{"part-a", std::string(600, 'a')}, {"part-b", std::string(400, 'b')}});
    // The message names 2048 MiB even when a call passes a smaller budget, as the ones here do.
    const std::string too_big = zip.string() + ": unpacks to more than 2048 MiB";
    // A budget equal to the total is enough.
    auto got = unpack_zip(zip, dir / "exact", 1000);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, (Names{"part-a", "part-b"}));
    // After the first 600 bytes 399 remain, one too few for the 400 of part-b.
    got = unpack_zip(zip, dir / "short", 999);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), too_big);
    EXPECT_FALSE(fs::exists(dir / "short/part-b"));

    // A member that declares 10 bytes and holds 4 MiB is stopped one byte
    // past the budget, and its file is not kept.
    write_file(dir / "liar/big", std::string(4 << 20, 'x'));
    ASSERT_TRUE(zip_in(dir / "liar", "-9 " + sh_quoted((dir / "liar.zip").string()) + " big"));
    // The declared 10 bytes would fit into the budget of 1000, so the real output has to be
    // counted while it is unpacked.
    declare_size(dir / "liar.zip", 10);
    got = unpack_zip(dir / "liar.zip", dir / "liar-out", 1000);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), (dir / "liar.zip").string() + ": unpacks to more than 2048 MiB");
    // The list would also be empty if the folder were never made; what matters is that no partial
    // file stays.
    EXPECT_EQ(entries_of(dir / "liar-out"), Names{});
}

TEST(HubUnpack, NeverALink) {
    const TempDir dir;
    write_file(dir / "outside/secret", "keep");
    fs::create_directories(dir / "link-src");
    fs::create_symlink("../outside/secret", dir / "link-src/pointer");
    // The -y option stores the link itself instead of the file it points to.
    ASSERT_TRUE(
        zip_in(dir / "link-src", "-y " + sh_quoted((dir / "link.zip").string()) + " pointer"));
    auto got = unpack_zip(dir / "link.zip", dir / "link-out");
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, (Names{"pointer"}));
    // The member comes out as a regular file whose content is the link's target text, so nothing
    // in the archive can create a link on disk.
    EXPECT_FALSE(fs::is_symlink(dir / "link-out/pointer"));
    EXPECT_EQ(read_file(dir / "link-out/pointer"), "../outside/secret");

    // A link planted at a member's name is replaced, not written through;
    // one planted at a folder on the way stops the unpacking.
    const fs::path zip = zip_named(dir.path(), {{"planted", "new"}, {"dir/file", "new"}}, "p.zip");
    fs::create_directories(dir / "planted-out");
    // Both links are in place before unpacking starts, one at the name of a file and one at the
    // name of a folder.
    fs::create_symlink(dir / "outside/secret", dir / "planted-out/planted");
    fs::create_symlink(dir / "outside", dir / "planted-out/dir");
    got = unpack_zip(zip, dir / "planted-out");
    ASSERT_FALSE(got);
    // The link does lead to a real folder, yet it is refused as not being one, because links on
    // the way are not followed.
    EXPECT_EQ(got.error(), "dir/file: " + std::string(std::strerror(ENOTDIR)));
    EXPECT_EQ(read_file(dir / "outside/secret"), "keep");
    EXPECT_FALSE(fs::is_symlink(dir / "planted-out/planted"));
    // "planted" comes before "dir/file" in the archive, so it has already been replaced when the
    // unpacking stops.
    EXPECT_EQ(read_file(dir / "planted-out/planted"), "new");
    EXPECT_FALSE(fs::exists(dir / "outside/file"));
}

TEST(HubUnpack, ArchivesThatDoNotOpen) {
    const TempDir dir;
    auto got = unpack_zip(dir / "missing.zip", dir / "out");
    ASSERT_FALSE(got);
    // A file that cannot be opened gives the system's reason, while one that opens but is no
    // archive gets a message of its own, below.
    EXPECT_EQ(got.error(), (dir / "missing.zip").string() + ": " + std::strerror(ENOENT));
    write_file(dir / "text.zip", "not an archive at all");
    got = unpack_zip(dir / "text.zip", dir / "out");
    ASSERT_FALSE(got);
    EXPECT_TRUE(got.error().starts_with((dir / "text.zip").string() + ": not a zip ("))
        << got.error();
}

// Gives the SHA-256 of a text as hex, for manifest entries.
std::string digest(const std::string& s) {
    return update::sha256_hex(std::vector<std::uint8_t>(s.begin(), s.end()));
}

TEST(HubModDamage, WithAndWithoutAManifest) {
    const TempDir hub;
    const fs::path files = hub::mods::mod_files_dir(hub.path(), "m");
    write_file(files / "data/units.ini", "[units]");
    write_file(files / "Graphics/Big.ugs", "a picture");
    // The manifest below still lists the picture under its plain name and its unpacked size of 9
    // bytes.
    ASSERT_TRUE(ka::stored::compress_file(files / "Graphics/Big.ugs"));
    std::string upper = digest("[units]");
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    hub::mods::Manifest manifest;
    // The first two entries are sound, one with its hash in upper case and one through its
    // compressed copy. The other three are a file that is gone, an empty path and a path that
    // leaves the folder.
    manifest.files = {{"data/units.ini", 7, upper},
                      {"Graphics/Big.ugs", 9, digest("a picture")},
                      {"gone.txt", 1, digest("x")},
                      {"", 0, digest("")},
                      {"../data/units.ini", 7, digest("[units]")}};
    ASSERT_TRUE(hub::mods::write_manifest(hub.path(), "m", manifest));
    auto damaged = hub::mods::damaged_files(hub.path(), "m");
    ASSERT_TRUE(damaged) << damaged.error();
    // Damaged entries are reported in manifest order and spelled as the manifest spells them, even
    // when the path is unusable.
    EXPECT_EQ(*damaged, (Names{"gone.txt", "", "../data/units.ini"}));

    // Without one, only files that do not read through count.
    fs::remove(hub::mods::mod_dir(hub.path(), "m") / "manifest.json");
    // The content is no LZ4 frame, so it cannot be unpacked, and the report uses the plain name
    // without .lz4. gone.txt is no longer reported, as nothing now says that it should exist.
    write_file(files / "Graphics/Bad.lit.lz4", "not a frame");
    damaged = hub::mods::damaged_files(hub.path(), "m");
    ASSERT_TRUE(damaged) << damaged.error();
    EXPECT_EQ(*damaged, (Names{"Graphics/Bad.lit"}));

    // Without a manifest the names come from the folder itself, and one unusable name fails the
    // whole call instead of joining the list. Bad.lit is still there but goes unreported.
    write_file(files / "bad:name", "x");
    damaged = hub::mods::damaged_files(hub.path(), "m");
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error(), "bad:name: not a file name a mod may use");
}

TEST(HubModFilesOps, SameBytesAndDeletions) {
    const TempDir dir;
    write_file(dir / "a", "same");
    write_file(dir / "b", "same");
    write_file(dir / "c", "other");
    write_file(dir / "e1", "");
    write_file(dir / "e2", "");
    EXPECT_TRUE(hub::mods::same_bytes(dir / "a", dir / "a"));
    EXPECT_TRUE(hub::mods::same_bytes(dir / "a", dir / "b"));
    EXPECT_TRUE(hub::mods::same_bytes(dir / "e1", dir / "e2"));
    EXPECT_FALSE(hub::mods::same_bytes(dir / "a", dir / "c"));
    EXPECT_FALSE(hub::mods::same_bytes(dir / "a", dir / "missing"));
    // A missing file equals nothing, not even itself, so a true result implies that both files
    // could be read.
    EXPECT_FALSE(hub::mods::same_bytes(dir / "missing", dir / "missing"));

    const fs::path hub = dir / "hub";
    // Just "one" is a valid id: a dot and a space both break the id rule. Each mod gets the same
    // four folders, so what remains shows what each call removed.
    for (const char* id : {"one", "two.x", "bad id"}) {
        write_file(hub / "mods" / id / "archives/a.zip", "zip");
        write_file(hub / "mods" / id / "game/x", "x");
        write_file(hub / "mods" / id / "game.tmp/x", "x");
        write_file(hub / "mods" / id / "files/x", "x");
    }
    // A plain file among the mod folders must not upset the walk over them.
    write_file(hub / "mods/loose-file", "");
    hub::mods::drop_all_kept_archives(hub);
    // A hub that does not exist is passed over quietly.
    hub::mods::drop_all_kept_archives(dir / "no-hub");
    for (const char* id : {"one", "two.x", "bad id"}) {
        // Archives go from each folder under mods, whether or not its name is a valid id.
        EXPECT_FALSE(fs::exists(hub / "mods" / id / "archives")) << id;
        EXPECT_TRUE(fs::exists(hub / "mods" / id / "files/x")) << id;
    }
    hub::mods::drop_game_folder(hub, "one");
    hub::mods::drop_game_folder(hub, "two.x");
    // An empty id would point at the mods folder itself, and 65 characters are one over the limit;
    // both calls must do nothing.
    hub::mods::drop_game_folder(hub, "");
    hub::mods::drop_game_folder(hub, std::string(65, 'a'));
    EXPECT_FALSE(fs::exists(hub / "mods/one/game"));
    // The temporary folder goes together with the game folder.
    EXPECT_FALSE(fs::exists(hub / "mods/one/game.tmp"));
    EXPECT_TRUE(fs::exists(hub / "mods/one/files/x"));
    // The id "two.x" breaks the rule, so its folders stay, unlike with the archives above.
    EXPECT_TRUE(fs::exists(hub / "mods/two.x/game/x"));
    EXPECT_TRUE(fs::exists(hub / "mods/two.x/game.tmp/x"));
}

TEST(HubModFilesOps, CompressPictures) {
    const TempDir dir;
    // 4000 equal bytes compress well, so the stored copy is sure to be smaller than the picture.
    write_file(dir / "files/Graphics/Hero.ugs", std::string(4000, 'h'));
    write_file(dir / "files/data.ini", "[a]");
    hub::mods::compress_pictures(dir / "files");
    // A missing folder is neither an error nor created.
    hub::mods::compress_pictures(dir / "missing");
    EXPECT_FALSE(fs::exists(dir / "missing"));
    // The compressed copy takes the picture's place, so the plain file must be gone, while the ini
    // file beside it keeps its form.
    EXPECT_FALSE(fs::exists(dir / "files/Graphics/Hero.ugs"));
    EXPECT_TRUE(fs::is_regular_file(dir / "files/Graphics/Hero.ugs.lz4"));
    EXPECT_EQ(read_file(dir / "files/data.ini"), "[a]");
}

}  // namespace unpack_tests
}  // namespace
