/*
 * Tests how a game folder is compared with a manifest of paths, lengths and SHA-256 digests, and
 * how missing or broken files are restored from a zip. Most tests write a small game into a
 * temporary folder, derive the manifest from the same path and content pairs, then rename, remove
 * or rewrite files and look at the outcome. check gives the full report on a folder;
 * check_game_files works from the same rules, but logs its findings and returns just the missing
 * files that the game needs. GAME is shared and const, so a test alters the folder or a copy, not
 * the list.
 */
#include "ka/integrity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ka/stored.h"
#include "ka/stored/compress.h"
#include "net/http/sha256.h"
#include "support/support.h"

namespace {
namespace integrity_tests {

namespace fs = std::filesystem;
using ka::integrity::FileEntry;
using ka::integrity::Manifest;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

std::string digest(const std::string& content) {
    return update::sha256_hex(std::vector<std::uint8_t>(content.begin(), content.end()));
}

// A game of named files and their contents, and its manifest.
struct Game {
    // The order counts: the manifest keeps it, reports name files in it, and one test drops the
    // last entry with pop_back.
    std::vector<std::pair<std::string, std::string>> files;

    // Lengths and digests come from these strings and not from the disk, so a file altered after
    // write_to stands out against the manifest.
    Manifest manifest() const {
        Manifest m;
        // The repair test zips its files under this same Top folder.
        m.archive = {"game.zip", 1, std::string(64, 'a'), "Top"};
        for (const auto& [path, content] : files)
            m.files.push_back({path, content.size(), digest(content)});
        return m;
    }
    // Relies on write_file to create parent folders: the repair test passes staging/Top before
    // that folder exists.
    void write_to(const fs::path& root) const {
        for (const auto& [path, content] : files) write_file(root / path, content);
    }
};

// Nine entries that mix files needed to play, such as pictures and the map, with ones that are
// not, such as the icon and the help. Adding or removing one shifts the more-than-half sums in the
// tests below.
const Game GAME{{
    {"KovendarAges.exe", "MZ the right executable"},
    {"Graphics/Windows/Pic.ugs", "picture one"},
    {"Graphics/Units/Unit.lit", "picture two"},
    {"Maps_Rus/First.kam", "map"},
    {"Rus_Units.ini", "[units]"},
    {"help.ico", "icon"},
    {"License.txt", "licence"},
    {"Help/index.html", "help"},
    {"Дополнительные файлы/readme.txt", "extras"},
}};

TEST(Integrity, ParseRefusesBadManifestsWithTheirTexts) {
    const std::string good = R"({"archive":{"name":"g.zip","size":1,"sha256":"","top":"Top"},
        "files":[{"path":"a/b.ugs","size":3,"sha256":")" +
                             std::string(64, 'F') + R"(","extra":1}]})";
    // Also shows what parse tolerates: the unknown field extra is skipped, and upper-case hex
    // digits are accepted and kept as written.
    const auto parsed = ka::integrity::parse(good);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->files, (std::vector<FileEntry>{{"a/b.ugs", 3, std::string(64, 'F')}}));

    // Breaks one part of the good manifest and gives the error from parse. The searched text must
    // occur in it, or find gives npos and replace throws. The edit must also be one that parse
    // refuses, since the error is taken without testing for success.
    const auto with = [&](std::string_view from, std::string_view to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return ka::integrity::parse(s).error();
    };
    EXPECT_THAT(ka::integrity::parse("{").error(),
                testing::StartsWith("the game manifest is unreadable: "));
    // The archive's own size is 1, so this text matches the file entry alone.
    EXPECT_THAT(with(R"("size":3,)", ""),
                testing::StartsWith("the game manifest is unreadable: missing field `size`"));
    // Well-formed JSON with every field present is still refused when the file list is empty.
    EXPECT_EQ(ka::integrity::parse(
                  R"({"archive":{"name":"g","size":1,"sha256":"","top":"T"},"files":[]})")
                  .error(),
              "the game manifest lists no files");
    EXPECT_EQ(with(R"("top":"Top")", R"("top":"a/b")"),
              "the game manifest's archive folder is not a name");
    EXPECT_EQ(with(R"("top":"Top")", R"("top":"")"),
              "the game manifest's archive folder is not a name");
    // The double slash leaves an empty part between its slashes, and the message quotes the path
    // as it was given.
    EXPECT_EQ(with("a/b.ugs", "a//b.ugs"), "the game manifest has an unsafe path: a//b.ugs");
    // 63 digits and a g keep the length at 64, so it is the character that is refused and not the
    // length.
    EXPECT_EQ(with(std::string(64, 'F'), std::string(63, 'F') + "g"),
              "the game manifest has a bad SHA-256 for a/b.ugs");
    // The placeholder built in lists no files: installs load unchecked.
    EXPECT_EQ(ka::integrity::builtin().error(), "the game manifest lists no files");
}

TEST(Integrity, SafeRelativePaths) {
    // Split at slashes, /a, a//b and a/ each give an empty part. The others hold a backslash, a
    // dot part or a parent part, even where, as in a/../b, the path would stay inside the folder.
    for (const std::string_view bad : {"", "/a", "a//b", "a/", "a\\b", "./a", "a/../b", ".."})
        EXPECT_FALSE(ka::integrity::safe_rel(bad)) << bad;
    EXPECT_TRUE(ka::integrity::safe_rel("Graphics/a.ugs"));
    EXPECT_TRUE(ka::integrity::safe_rel("a"));
}

TEST(Integrity, WhatTheGameNeedsToPlay) {
    struct Case {
        std::string_view path;
        bool needed;
    };
    // Pairs that fix the limits of the rule. Letter case is ignored, in Cyrillic too. An icon is
    // not needed at any depth, while a DLL is skipped at the top but needed in Sounds. Helpers is
    // needed although it begins like Help, so folder names are compared whole.
    for (const Case& c : {
             Case{"help.ico", false},
             Case{"Graphics/Windows/Cursor.ICO", false},
             Case{"License.txt", false},
             Case{"KAMapEdit_Rus.Ini", false},
             Case{"ddraw.dll", false},
             Case{"KovendarAges.exe", false},
             Case{"HELP/index.html", false},
             Case{"дополнительные ФАЙЛЫ/readme.txt", false},
             Case{"Graphics/Windows/Pic.ugs", true},
             Case{"Maps_Rus/First.kam", true},
             Case{"Rus_Units.ini", true},
             Case{"Logo/logo.ugs", true},
             Case{"Sounds/x.dll", true},
             Case{"Helpers/a.txt", true},
         })
        EXPECT_EQ(ka::integrity::needed_to_play(c.path), c.needed) << c.path;
}

TEST(Integrity, CheckCountsTheBuildByItsExecutableOrMoreThanHalfTheFiles) {
    const TempDir dir;
    const Manifest m = GAME.manifest();
    GAME.write_to(dir.path());
    // Letter case and compressed copies do not matter.
    fs::rename(dir / "Graphics", dir / "graphics");
    fs::rename(dir / "Rus_Units.ini", dir / "RUS_UNITS.INI");
    // The manifest lists the length and digest of the plain bytes, so check has to see through the
    // compression or this picture would not match.
    ASSERT_TRUE(ka::stored::compress_file(dir / "graphics/Units/Unit.lit"));
    // With true as the last argument contents are compared, not just lengths.
    auto report = ka::integrity::check(dir.path(), m, true);
    EXPECT_TRUE(report.is_build);
    EXPECT_TRUE(report.missing.empty()) << testing::PrintToString(report.missing);
    EXPECT_TRUE(report.differing.empty());

    // The right executable with pictures gone and one file changed.
    fs::remove(dir / "graphics/Windows/Pic.ugs");
    // The icon is not needed to play, yet check still reports it; leaving such files out is left
    // to check_game_files.
    fs::remove(dir / "help.ico");
    // mop has the same three bytes in length as map, so the check by length below misses the
    // change and the check by contents after it finds it.
    write_file(dir / "Maps_Rus/First.kam", "mop");
    report = ka::integrity::check(dir.path(), m, false);
    EXPECT_TRUE(report.is_build);
    EXPECT_THAT(report.missing, testing::ElementsAre("Graphics/Windows/Pic.ugs", "help.ico"));
    EXPECT_TRUE(report.differing.empty());
    report = ka::integrity::check(dir.path(), m, true);
    EXPECT_THAT(report.differing, testing::ElementsAre("Maps_Rus/First.kam"));

    // Another executable: 6 of 9 files match, then exactly half of 8.
    write_file(dir / "KovendarAges.exe", "MZ another executable!");
    // The new executable is 22 bytes long against 23 listed, so its length gives it away. Two
    // files are missing and one differs, which leaves 6 of 9, and that is enough without the right
    // executable.
    report = ka::integrity::check(dir.path(), m, false);
    EXPECT_TRUE(report.is_build);
    EXPECT_THAT(report.differing, testing::ElementsAre("KovendarAges.exe"));
    Manifest eight = m;
    // Drops the extras entry, which matched. With License.txt gone as well, the picture, the map,
    // the table and the help page match: 4 of 8, and half is not enough.
    eight.files.pop_back();
    fs::remove(dir / "License.txt");
    report = ka::integrity::check(dir.path(), eight, false);
    EXPECT_FALSE(report.is_build);
    // For a folder that is not the build both lists stay empty, although files are in fact
    // missing. missing_files keeps to the same rule.
    EXPECT_TRUE(report.missing.empty());
    EXPECT_TRUE(report.differing.empty());
    EXPECT_TRUE(ka::integrity::missing_files(dir.path(), eight).empty());
}

// The start's check with a manifest that lists the executable and the tables,
// the executable a pipe with no writer, a 3 GiB sparse file or a folder: each
// returns at once having read none of it, the executable's test failed, and
// the folder is the build only while more than half of the files match.
TEST(Integrity, AnExecutableThatIsNoFileFailsItsTestAtOnce) {
    const Game game{{
        {"KovendarAges.exe", "MZ the right executable"},
        {"_Global.ini", "[GlobalOptions]"},
        {"Rus_Units.ini", "[units]"},
        {"Rus_Spells.ini", "[spells]"},
    }};
    const Manifest m = game.manifest();
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        // Chooses the list in which the executable is expected: differing when true, missing when
        // false.
        bool differs;  // the executable is there as a file of another length
    } cases[] = {
        {"a pipe with no writer",
         [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, false},
        {"a 3 GiB sparse file",
         [](const fs::path& f) {
             // resize_file works on a file that exists, so an empty one is made first. Growing it
             // stores no data, and the shift is done in uintmax_t because 3 << 30 does not fit a
             // 32-bit int.
             write_file(f, "");
             fs::resize_file(f, std::uintmax_t{3} << 30);
         },
         true},
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, false},
    };
    ::alarm(60);  // an open that waits for a writer ends the run
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        game.write_to(dir.path());
        // The regular file has to go first, since mkfifo and create_directories both fail on a
        // name that is taken by a file.
        fs::remove(dir / "KovendarAges.exe");
        c.make(dir / "KovendarAges.exe");

        // Three of the four files match.
        const std::uint64_t before = testing_support::bytes_read();
        testing::internal::CaptureStderr();
        const auto needed = ka::install::check_game_files(dir.path(), m);
        std::string log = testing::internal::GetCapturedStderr();
        const auto report = ka::integrity::check(dir.path(), m, false);
        EXPECT_LT(testing_support::bytes_read() - before, 65536u);
        // The executable is not needed to play, so even when it counts as missing nothing is
        // returned.
        EXPECT_EQ(needed, std::nullopt);
        EXPECT_TRUE(report.is_build);
        const std::vector<std::string> exe{"KovendarAges.exe"};
        // A pipe or a folder under the executable's name counts as missing, as it is no regular
        // file. The sparse file is there but has the wrong length.
        EXPECT_EQ(report.missing, c.differs ? std::vector<std::string>{} : exe);
        EXPECT_EQ(report.differing, c.differs ? exe : std::vector<std::string>{});
        EXPECT_THAT(log, testing::HasSubstr(
                             c.differs ? "install: KovendarAges.exe differs from the community "
                                         "archive (kept)\n"
                                       : "install: KovendarAges.exe is missing, and Morvek does "
                                         "not read it (not required)\n"));

        // Two of the four: not more than half.
        write_file(dir / "Rus_Spells.ini", "[spells] changed");
        testing::internal::CaptureStderr();
        EXPECT_EQ(ka::install::check_game_files(dir.path(), m), std::nullopt);
        log = testing::internal::GetCapturedStderr();
        // A default Report is no build with both lists empty.
        EXPECT_EQ(ka::integrity::check(dir.path(), m, false), ka::integrity::Report{});
        EXPECT_THAT(log, testing::HasSubstr(" is not the Hearth Update build: its files are not "
                                            "checked\n"));
    }
    ::alarm(0);
}

TEST(Integrity, StartUpGuardLogsAndGivesTheNeededMissingFiles) {
    const TempDir dir;
    const Manifest m = GAME.manifest();
    GAME.write_to(dir.path());
    fs::remove(dir / "help.ico");
    fs::remove(dir / "Help/index.html");
    write_file(dir / "Rus_Units.ini", "[units] changed");
    // One capture spans both calls, so the log checks below see the lines of either.
    testing::internal::CaptureStderr();
    // The right executable makes this the build. The icon and help page are missing but not
    // needed, and a differing table is only logged, so nothing is returned.
    EXPECT_EQ(ka::install::check_game_files(dir.path(), m), std::nullopt);
    fs::remove(dir / "Graphics/Units/Unit.lit");
    fs::remove(dir / "Дополнительные файлы/readme.txt");
    const auto needed = ka::install::check_game_files(dir.path(), m);
    std::string log = testing::internal::GetCapturedStderr();
    // Two more files are gone, but the extras are not needed, so the picture alone is returned.
    EXPECT_EQ(needed, (std::vector<std::string>{"Graphics/Units/Unit.lit"}));
    EXPECT_THAT(log, testing::HasSubstr(
                         "install: Rus_Units.ini differs from the community archive (kept)\n"));
    EXPECT_THAT(log,
                testing::HasSubstr(
                    "install: help.ico is missing, and Morvek does not read it (not required)\n"));
    EXPECT_THAT(log, testing::HasSubstr("install: Дополнительные файлы/readme.txt is missing, and "
                                        "Morvek does not read it (not required)\n"));

    // One of nine files is present, with the wrong length, so this folder is not the build.
    const TempDir other;
    write_file(other / "Rus_Units.ini", "x");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ka::install::check_game_files(other.path(), m), std::nullopt);
    // Takes no manifest from the caller; with an empty list it logs the reason and returns
    // nothing, so the start goes on.
    EXPECT_EQ(ka::install::guard_game_files(other.path()), std::nullopt);
    log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log,
                testing::HasSubstr("install: " + other.path().string() +
                                   " is not the Hearth Update build: its files are not checked\n"));
    EXPECT_THAT(log, testing::HasSubstr("install: the game manifest lists no files\n"));
}

TEST(Integrity, RepairRestoresFromAZipAndRefusesAWrongMember) {
    const TempDir dir;
    Game game = GAME;
    game.write_to(dir / "staging/Top");
    // The archive's copy of the unit picture is one byte longer than listed.
    write_file(dir / "staging/Top/Graphics/Units/Unit.lit", "picture two!");
    // Needs the zip tool on the PATH. The cd happens in the shell that system starts, so the
    // test's own working folder stays as it is.
    ASSERT_EQ(std::system(
                  ("cd '" + (dir / "staging").string() + "' && zip -q -r ../game.zip Top").c_str()),
              0);
    const fs::path zip = dir / "game.zip";
    // Built from the strings in memory, so it still lists the 11-byte picture and not the 12-byte
    // copy that went into the zip.
    const Manifest m = game.manifest();

    const fs::path folder = dir / "game";
    // The folder spells both names in lower case, unlike the manifest. The checks that no second
    // spelling appears need a file system that tells letter case apart.
    fs::create_directories(folder / "graphics");
    write_file(folder / "graphics/old.txt", "");
    write_file(folder / "rus_units.ini", "broken");
    const auto restored =
        ka::integrity::repair(folder, m, {"Graphics/Windows/Pic.ugs", "Rus_Units.ini"}, zip);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(*restored, 2u);
    // Written into the existing spelling.
    EXPECT_EQ(read_file(folder / "graphics/Windows/Pic.ugs"), "picture one");
    EXPECT_EQ(read_file(folder / "rus_units.ini"), "[units]");
    EXPECT_FALSE(fs::exists(folder / "Graphics"));
    EXPECT_FALSE(fs::exists(folder / "Rus_Units.ini"));

    EXPECT_EQ(ka::integrity::repair(folder, m, {"Graphics/Units/Unit.lit"}, zip).error(),
              "the archive's copy of Graphics/Units/Unit.lit is not the expected file");
    // A refused member leaves neither the file nor its partial copy behind.
    EXPECT_FALSE(fs::exists(folder / "graphics/Units/Unit.lit"));
    EXPECT_FALSE(fs::exists(folder / "graphics/Units/Unit.lit.morvek-part"));

    EXPECT_EQ(ka::integrity::repair(folder, m, {"nope.txt"}, zip).error(),
              "nope.txt is not in the game manifest");
    // With nothing to restore the archive is not opened, so its absence is no error.
    EXPECT_EQ(*ka::integrity::repair(folder, m, {}, dir / "absent.zip"), 0u);
    EXPECT_EQ(ka::integrity::repair(folder, m, {"Rus_Units.ini"}, dir / "absent.zip").error(),
              (dir / "absent.zip").string() + ": No such file or directory");
    write_file(dir / "bad.zip", "not a zip at all");
    EXPECT_THAT(ka::integrity::repair(folder, m, {"Rus_Units.ini"}, dir / "bad.zip").error(),
                testing::StartsWith("the archive cannot be read: "));
    Manifest unsafe = m;
    // The path is listed in the manifest so that the lookup succeeds and the path check is what
    // refuses it.
    unsafe.files.push_back({"../escape.txt", 1, std::string(64, '0')});
    EXPECT_EQ(ka::integrity::repair(folder, unsafe, {"../escape.txt"}, zip).error(),
              "../escape.txt is not a safe path");
}

}  // namespace integrity_tests
}  // namespace
