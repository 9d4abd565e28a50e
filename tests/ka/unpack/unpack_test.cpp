/*
 * Checks finding, listing and unpacking of game archives in zip and 7z form. The zip and 7z
 * programs make the real archives, and zip_support builds those where a test sets names or header
 * fields itself. inspect gives an error, nothing, or a Found with top folder, size and kind;
 * unpack_within takes a list of these, a destination, a progress callback and a limit in bytes.
 * Some tests pass the Found from one to the other, while others write it by hand to test unpacking
 * alone.
 */
#include "ka/unpack.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "ka/unpack/zip_support.h"
#include "support/support.h"

namespace {
namespace unpack_tests {

namespace fs = std::filesystem;
using ka::unpack::ArchiveFormat;
using ka::unpack::Entry;
using ka::unpack::Found;
using ka::unpack::FoundKind;
using ka::unpack::Plan;
using ka::unpack::UnpackError;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// The tree below `root` as sorted "path" or "path/" lines.
std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        std::string rel = fs::relative(it->path(), root).generic_string();
        // is_directory follows links, hence the extra test: a link to a folder gets no slash and,
        // as the iterator does not follow links by default, is not entered.
        if (it->is_directory() && !it->is_symlink()) rel += '/';
        out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A game tree below `dir/top` (or `dir` itself when top is empty).
void game_tree(const fs::path& dir, const std::string& top) {
    const fs::path base = top.empty() ? dir : dir / top;
    // The two files hold 9 and 5 bytes, the 14 that later tests expect as the size.
    write_file(base / "Maps_Rus" / "a.KAm", "map bytes");
    write_file(base / "Rus_Units.ini", "units");
}

// Builds archives from the tree in src. The tools run inside src so that member names are relative
// to it. The arguments what and flags go into the command unquoted, so "Maps_Rus Rus_Units.ini" is
// two arguments. tmp is declared before src because src is initialized from it.
struct Archives {
    TempDir tmp;
    fs::path src = tmp / "src";
    fs::path zip(const std::string& name, const std::string& what, const std::string& flags = "") {
        const fs::path out = tmp / name;
        EXPECT_EQ(run("cd '" + src.string() + "' && zip -q -r " + flags + " '" + out.string() +
                      "' " + what),
                  0);
        return out;
    }
    fs::path sevenz(const std::string& name, const std::string& what,
                    const std::string& flags = "") {
        const fs::path out = tmp / name;
        EXPECT_EQ(
            run("cd '" + src.string() + "' && 7z a " + flags + " '" + out.string() + "' " + what),
            0);
        return out;
    }
};

// The name decides first, whatever its case: 7z data called named.zip counts as zip. A name
// without an extension is settled by the content.
TEST(UnpackFormat, ByNameAndByContent) {
    Archives a;
    game_tree(a.src, "Game");
    const fs::path zip = a.zip("g.zip", "Game");
    const fs::path seven = a.sevenz("g.7z", "Game");
    EXPECT_EQ(ka::unpack::format_of("x/Y.ZIP"), ArchiveFormat::FmtZip);
    EXPECT_EQ(ka::unpack::format_of("Y.7Z"), ArchiveFormat::Fmt7z);
    EXPECT_EQ(ka::unpack::format_of("Y.tar"), std::nullopt);
    EXPECT_EQ(ka::unpack::format_of("zip"), std::nullopt);

    const auto sniff = [&](const fs::path& p, const fs::path& name) {
        const int fd = ::open(p.c_str(), O_RDONLY);
        const auto f = ka::unpack::format_for(fd, name);
        // format_for must leave the descriptor at the start; a reader given the same descriptor
        // next would otherwise begin in mid-file.
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        ::close(fd);
        EXPECT_EQ(at, 0);
        return f;
    };
    EXPECT_EQ(sniff(zip, "noext"), ArchiveFormat::FmtZip);
    EXPECT_EQ(sniff(seven, "noext"), ArchiveFormat::Fmt7z);
    EXPECT_EQ(sniff(seven, "named.zip"), ArchiveFormat::FmtZip);
    write_file(a.tmp / "empty", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    write_file(a.tmp / "short", "PK\x03");
    EXPECT_EQ(sniff(a.tmp / "empty", "empty"), std::nullopt);
    EXPECT_EQ(sniff(a.tmp / "short", "short"), std::nullopt);

    // 7z data named .zip goes to the zip reader and fails there.
    fs::copy_file(seven, a.tmp / "seven.zip");
    const auto wrong = ka::unpack::inspect(a.tmp / "seven.zip");
    ASSERT_FALSE(wrong);
    EXPECT_NE(wrong.error(), ka::unpack::NOT_ARCHIVE);
    // .tar is refused by name, without being opened.
    EXPECT_EQ(ka::unpack::inspect(a.tmp / "missing.tar").error(), ka::unpack::NOT_ARCHIVE);
}

// components splits at both kinds of slash and drops empty and "." parts. "./" therefore gives an
// empty list, which is a valid answer, while nullopt means refused. A ".." is refused even in
// a/../x, which would stay inside, and so are a leading slash and a colon.
TEST(UnpackComponents, UnsafeNamesAreRefused) {
    using V = std::vector<std::string>;
    EXPECT_EQ(ka::unpack::components("./a//b/"), V({"a", "b"}));
    EXPECT_EQ(ka::unpack::components("a\\b"), V({"a", "b"}));
    EXPECT_EQ(ka::unpack::components("./"), V());
    for (const char* bad : {"../x", "a/../x", "/x", "\\x", "C:/x", "a/b:c"})
        EXPECT_EQ(ka::unpack::components(bad), std::nullopt) << bad;
}

// The game may lie below one shared top folder or at the root. Maps and units together make a
// WholeGame, maps alone a Patch, and neither gives nullopt. Names match in any case, and unsafe
// names add nothing to the size: 10 + 5 stays 15.
TEST(UnpackPlan, TopFolderKindAndSize) {
    const Entry map{"Game/Maps_Rus/a.KAm", 10, false};
    const Entry units{"Game/Rus_Units.ini", 5, false};
    const Entry game_dir{"Game/", 0, true};
    const Entry maps_dir{"Game/Maps_Rus/", 0, true};
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::optional<Plan> plan;
    };
    const std::vector<Case> cases = {
        {"with folders", {game_dir, maps_dir, map, units}, Plan{"Game", 15, FoundKind::WholeGame}},
        {"without folders", {map, units}, Plan{"Game", 15, FoundKind::WholeGame}},
        {"no top",
         {{"Maps_Rus/a.KAm", 10, false}, {"Rus_Units.ini", 5, false}},
         Plan{"", 15, FoundKind::WholeGame}},
        {"maps only",
         {{"Maps_Rus/x.KAm", 1, false}, {"Maps_Rus/y.KAm", 2, false}},
         Plan{"", 3, FoundKind::Patch}},
        {"readme at the root", {map, units, {"readme.txt", 1, false}}, std::nullopt},
        {"case-blind kind",
         {{"MAPS_RUS/X.KAM", 1, false}, {"RUS_UNITS.INI", 1, false}},
         Plan{"", 2, FoundKind::WholeGame}},
        {"A beside a", {{"A/x", 1, false}, {"a/y", 1, false}}, std::nullopt},
        {"unsafe names skipped",
         {map, units, {"../x", 1, false}, {"/x", 1, false}, {"C:/x", 1, false}, {"\\x", 1, false}},
         Plan{"Game", 15, FoundKind::WholeGame}},
        {"nothing of the game", {{"a/b.txt", 1, false}}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ka::unpack::plan(c.entries), c.plan) << c.what;
}

TEST(UnpackInspect, RealArchives) {
    Archives a;
    game_tree(a.src, "Game");
    for (const fs::path& p : {a.zip("g.ZIP", "Game"), a.sevenz("g.7Z", "Game")}) {
        const auto found = ka::unpack::inspect(p);
        ASSERT_TRUE(found) << found.error();
        ASSERT_TRUE(*found);
        EXPECT_EQ(**found, (Found{p, p.filename().string(), "Game", 14, FoundKind::WholeGame}));
    }
    write_file(a.src / "notes.txt", "x");
    const fs::path other = a.zip("other.zip", "notes.txt");
    const auto none = ka::unpack::inspect(other);
    // The outer result says whether the archive could be read, the inner optional whether it holds
    // a game; a readable zip with only notes.txt is no error.
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    // An extensionless zip is told by its bytes.
    fs::copy_file(a.tmp / "g.ZIP", a.tmp / "plain");
    const int fd = ::open((a.tmp / "plain").c_str(), O_RDONLY);
    const auto by_bytes = ka::unpack::inspect_file(fd, a.tmp / "plain");
    ::close(fd);
    ASSERT_TRUE(by_bytes && *by_bytes);
    EXPECT_EQ((*by_bytes)->top, "Game");

    // find_archives: the found ones in name order, others passed over.
    const auto all = ka::unpack::find_archives({a.tmp.path(), a.tmp / "missing"});
    // Four archives lie in the folder. other.zip holds no game and plain has no extension, so
    // neither is listed, though inspect_file read plain by its bytes. The missing folder is passed
    // over without an error.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, "g.7Z");
    EXPECT_EQ(all[1].name, "g.ZIP");
}

TEST(UnpackInspect, EncryptedMembersFail) {
    Archives a;
    game_tree(a.src, "Game");
    const auto zip = ka::unpack::inspect(a.zip("enc.zip", "Game", "-P secret"));
    ASSERT_FALSE(zip);
    EXPECT_TRUE(zip.error().ends_with(": the member is encrypted")) << zip.error();
    const auto seven = ka::unpack::inspect(a.sevenz("enc.7z", "Game", "-psecret"));
    ASSERT_FALSE(seven);
    EXPECT_TRUE(seven.error().ends_with(": the member is encrypted")) << seven.error();
    // -mhe=on encrypts the header too, so not even the names can be listed. Only the failure is
    // checked here, not its text.
    const auto hidden = ka::unpack::inspect(a.sevenz("hdr.7z", "Game", "-psecret -mhe=on"));
    EXPECT_FALSE(hidden);
}

// A name is read as UTF-8 if it is valid UTF-8, flagged or not, and as code page 437 if it is
// unflagged and invalid. A flagged name that is invalid drops its member.
TEST(UnpackInspect, Cp437Names) {
    TempDir tmp;
    // Names marked as UTF-8 in their headers: one valid, one that is not.
    zip_support::Member flagged = zip_support::stored("Maps_Rus/\xD0\xAF.KAm", "ya");
    flagged.utf8_flag = true;
    zip_support::Member broken = zip_support::stored("Maps_Rus/\xFF.KAm", "ff");
    broken.utf8_flag = true;
    // 0x81 is u with diaeresis in code page 437 and invalid UTF-8.
    write_file(
        tmp / "n.zip",
        zip_support::zip_of({zip_support::stored("Maps_Rus/M\x81.KAm", "m"),
                             zip_support::stored("Maps_Rus/\xC3\xA9.KAm", "e"), flagged, broken}));
    const auto found = ka::unpack::inspect(tmp / "n.zip");
    ASSERT_TRUE(found && *found) << (found ? "" : found.error());
    // 1 + 1 + 2 bytes; the 2 of the broken member are not counted, and no file appears for it in
    // the listing.
    EXPECT_EQ((*found)->size, 4u);
    ASSERT_TRUE(ka::unpack::unpack_within({**found}, tmp / "out", {}, 100));
    EXPECT_EQ(tree(tmp / "out"),
              (std::vector<std::string>{"Maps_Rus/", "Maps_Rus/M\xC3\xBC.KAm",
                                        "Maps_Rus/\xC3\xA9.KAm", "Maps_Rus/\xD0\xAF.KAm"}));
}

// The program never sets a locale, so the readers run in the C locale, where
// the archive library cannot spell a Cyrillic name in the locale's charset.
TEST(UnpackInspect, CyrillicNamesInTheCLocale) {
    // A locale set by an earlier test in this process would hide the case, so the test stops here.
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    Archives a;
    const std::string map =
        "Maps_Rus/\xD0\x9F\xD0\xBE\xD0\xB4\xD0\xB7\xD0\xB5\xD0\xBC\xD0\xB5"
        "\xD0\xBB\xD1\x8C\xD0\xB5.KAm";  // Подземелье
    write_file(a.src / map, "abcde");
    write_file(a.src / "Rus_Units.ini", "1234567");
    const struct {
        fs::path archive;
        const char* made_by;
    } cases[] = {
        {a.zip("zip.zip", "Maps_Rus Rus_Units.ini"), "zip"},
        // 7z marks a zip's non-ASCII names as UTF-8.
        {a.sevenz("flagged.zip", "Maps_Rus Rus_Units.ini", "-tzip"), "7z -tzip"},
        {a.sevenz("names.7z", "Maps_Rus Rus_Units.ini"), "7z"},
    };
    for (const auto& c : cases) {
        const auto found = ka::unpack::inspect(c.archive);
        ASSERT_TRUE(found && *found) << c.made_by;
        EXPECT_EQ(**found,
                  (Found{c.archive, c.archive.filename().string(), "", 12, FoundKind::WholeGame}))
            << c.made_by;
        const fs::path out = a.tmp / ("out-" + c.archive.filename().string());
        // The limit is exactly the size that inspect gave, 5 + 7 = 12 bytes, so a size counted too
        // low would make unpacking fail.
        const auto r = ka::unpack::unpack_within({**found}, out, {}, (*found)->size);
        ASSERT_TRUE(r) << c.made_by << ": " << r.error().text();
        EXPECT_EQ(tree(out), (std::vector<std::string>{"Maps_Rus/", map, "Rus_Units.ini"}))
            << c.made_by;
        EXPECT_EQ(read_file(out / map), "abcde") << c.made_by;
        EXPECT_EQ(read_file(out / "Rus_Units.ini"), "1234567") << c.made_by;
    }
}

TEST(Unpack, LinksAreCountedAndWrittenAsPlainFiles) {
    Archives a;
    write_file(a.src / "Rus_Units.ini", "1234567");
    fs::create_directories(a.src / "Maps_Rus");
    // The link points to a name that does not exist. Its data is the target text, 3 bytes, which
    // with the 7 of Rus_Units.ini gives the size 10.
    fs::create_symlink("abc", a.src / "Maps_Rus" / "link.KAm");
    for (const fs::path& archive : {a.zip("l.zip", "Maps_Rus Rus_Units.ini", "-y"),
                                    a.sevenz("l.7z", "Maps_Rus Rus_Units.ini", "-snl")}) {
        const auto found = ka::unpack::inspect(archive);
        ASSERT_TRUE(found && *found) << archive;
        EXPECT_EQ((*found)->size, 10u) << archive;
        EXPECT_EQ((*found)->kind, FoundKind::WholeGame) << archive;
        const fs::path out = a.tmp / ("out-" + archive.filename().string());
        const auto r = ka::unpack::unpack_within({**found}, out, {}, (*found)->size);
        ASSERT_TRUE(r) << archive << ": " << r.error().text();
        const fs::path link = out / "Maps_Rus" / "link.KAm";
        EXPECT_FALSE(fs::is_symlink(link)) << archive;
        EXPECT_TRUE(fs::is_regular_file(link)) << archive;
        EXPECT_EQ(read_file(link), "abc") << archive;
    }
}

// Names that would lead outside are skipped without failing the rest, both below Game and at the
// root. other/x.txt is left out too, since only members below the top folder are written.
TEST(Unpack, WritesBelowTheDestinationOnly) {
    TempDir tmp;
    const std::string bad_names[] = {"../evil.txt", "/abs.txt", "C:/x.txt", "a/b:c.txt", "\\x"};
    std::vector<zip_support::Member> members = {
        zip_support::stored("Game/", ""), zip_support::stored("Game/Rus_Units.ini", "u"),
        zip_support::stored("Game/Maps_Rus/a.KAm", "m"), zip_support::stored("other/x.txt", "o"),
        zip_support::stored("Game/./a//b/", "")};
    for (const auto& n : {"../evil.txt", "C:/x.txt", "a/b:c.txt", "Maps_Rus/../../x"})
        members.push_back(zip_support::stored(std::string("Game/") + n, "bad"));
    for (const auto& n : bad_names) members.push_back(zip_support::stored(n, "bad"));
    write_file(tmp / "a.zip", zip_support::zip_of(members));
    const Found found{tmp / "a.zip", "a.zip", "Game", 2, FoundKind::WholeGame};
    // out lies one level down in x, so a member that climbed one step with .. would show up in the
    // listing of x.
    const auto r = ka::unpack::unpack_within({found}, tmp / "x" / "out", {}, 100);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(tree(tmp / "x"),
              (std::vector<std::string>{"out/", "out/Maps_Rus/", "out/Maps_Rus/a.KAm",
                                        "out/Rus_Units.ini", "out/a/", "out/a/b/"}));
    EXPECT_FALSE(fs::exists(tmp / "evil.txt"));
    EXPECT_FALSE(fs::exists("/abs.txt"));
}

// The first archive has a link to outside at Maps_Rus/link, the second a file below that same
// name. If the link were written as a link, x.KAm would land in outside.
TEST(Unpack, LinksLeaveNothingOutside) {
    Archives a;
    fs::create_directories(a.tmp / "outside");
    fs::create_directories(a.src / "Game" / "Maps_Rus");
    write_file(a.src / "Game" / "Rus_Units.ini", "u");
    fs::create_directory_symlink(a.tmp / "outside", a.src / "Game" / "Maps_Rus" / "link");
    const fs::path z = a.zip("l.zip", "Game", "-y");
    const fs::path s = a.sevenz("l.7z", "Game", "-snl");
    // A second archive holds a real folder under the link's name.
    fs::remove(a.src / "Game" / "Maps_Rus" / "link");
    // The link had to be removed first: writing through it would put x.KAm into outside and spoil
    // the check that it stays empty.
    write_file(a.src / "Game" / "Maps_Rus" / "link" / "x.KAm", "through");
    const fs::path z2 = a.zip("l2.zip", "Game");
    const fs::path s2 = a.sevenz("l2.7z", "Game");
    for (const auto& [first, second] : {std::pair{z, z2}, std::pair{s, s2}}) {
        const fs::path out = a.tmp / ("out-" + first.filename().string());
        const Found f1{first, "1", "Game", 10, FoundKind::WholeGame};
        const Found f2{second, "2", "Game", 10, FoundKind::Patch};
        (void)ka::unpack::unpack_within({f1, f2}, out, {}, 1000);
        EXPECT_TRUE(fs::is_empty(a.tmp / "outside")) << first;
        EXPECT_FALSE(fs::is_symlink(out / "Maps_Rus" / "link")) << first;
    }
}

TEST(Unpack, MemberLongerThanDeclared) {
    TempDir tmp;
    zip_support::Member liar = zip_support::stored("Rus_Units.ini", "01234567890");
    liar.declared = 10;
    write_file(tmp / "l.zip", zip_support::zip_of({liar}));
    const Found f{tmp / "l.zip", "l.zip", "", 10, FoundKind::Patch};
    const auto r = ka::unpack::unpack_within({f}, tmp / "out", {}, 1000);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "l.zip: Rus_Units.ini: an entry holds more bytes than it declares");
    EXPECT_LE(read_file(tmp / "out" / "Rus_Units.ini").size(), 10u);

    // 300 KiB declared as 100 KiB: at most 100 KiB and one byte are asked for.
    std::uint64_t asked = 0, left = 300 * 1024;
    // Hands out up to n bytes while some are left and adds up what was asked for, which shows how
    // far write_file reads.
    const auto reader = [&](std::uint8_t* into,
                            std::size_t n) -> base::Result<std::size_t, ka::unpack::IoError> {
        asked += n;
        const auto got = static_cast<std::size_t>(std::min<std::uint64_t>(n, left));
        std::fill(into, into + got, 'x');
        left -= got;
        return got;
    };
    const auto w = ka::unpack::write_file(
        reader, tmp / "big", 100 * 1024,
        [](std::uint64_t) -> base::Result<void, ka::unpack::IoError> { return {}; });
    ASSERT_FALSE(w);
    // 102400 bytes would still match the declared size; only one more byte proves there is too
    // much. The other 204799 are not requested.
    EXPECT_EQ(asked, 100u * 1024 + 1);
}

TEST(Unpack, LimitProgressAndOrder) {
    Archives a;
    game_tree(a.src, "Game");
    write_file(a.src / "Game" / "Rus_Units.ini", std::string(600 * 1024, 'u'));
    write_file(a.src / "Game" / "Maps_Rus" / "empty.KAm", "");
    const fs::path whole = a.zip("whole.zip", "Game");
    fs::remove_all(a.src);
    write_file(a.src / "Game" / "Rus_Units.ini", "patched");
    const fs::path patch = a.sevenz("patch.7z", "Game");
    const auto w = ka::unpack::inspect(whole);
    const auto p = ka::unpack::inspect(patch);
    ASSERT_TRUE(w && *w && p && *p);

    std::vector<std::pair<std::uint64_t, std::uint64_t>> steps;
    const auto progress = [&](std::uint64_t done, std::uint64_t total) {
        steps.push_back({done, total});
    };
    // The patch stands first in the list, yet its Rus_Units.ini must win: the whole game is
    // written before the patch, whatever the order given.
    const auto r = ka::unpack::unpack_within({**p, **w}, a.tmp / "out", progress, UINT64_MAX);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(read_file(a.tmp / "out" / "Rus_Units.ini"), "patched");
    ASSERT_FALSE(steps.empty());
    std::uint64_t last = 0;
    for (const auto& [done, total] : steps) {
        // A step covers at most 256 KiB, so the 600 KiB file takes three or more. The values are
        // unsigned, so a count that went back would wrap to a huge difference and fail. done must
        // grow with each call, which means empty.KAm may not report a step of its own.
        EXPECT_LE(done - last, 262144u);
        EXPECT_GT(done, last);
        EXPECT_EQ(total, (*w)->size + (*p)->size);
        last = done;
    }
    EXPECT_EQ(last, (*w)->size + (*p)->size);

    steps.clear();
    // The limit of 1000 is far below the 614400 bytes of Rus_Units.ini, so unpacking stops with an
    // error, and no reported count may pass the limit.
    const auto over = ka::unpack::unpack_within({**w}, a.tmp / "small", progress, 1000);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().text(),
              "whole.zip: Game/Rus_Units.ini: the archive unpacks to more than it declares");
    for (const auto& step : steps) EXPECT_LE(step.first, 1000u);
}

TEST(Unpack, SolidSevenZipSkipsMembers) {
    Archives a;
    game_tree(a.src, "Game");
    write_file(a.src / "Game" / "Maps_Rus" / "b.KAm", std::string(100000, 'b'));
    write_file(a.src / "readme.txt", std::string(50000, 'r'));
    // A solid archive packs members together into one stream, so the data of a skipped member may
    // have to be decoded to reach those behind it.
    const fs::path s = a.sevenz("s.7z", "readme.txt Game", "-ms=on");
    // readme.txt lies outside the top folder, so its data is passed over.
    const Found f{s, "s.7z", "Game", 100014, FoundKind::WholeGame};
    // The size 100014 is 9 + 5 + 100000 and leaves out the 50000 bytes of readme.txt.
    const auto r = ka::unpack::unpack_within({f}, a.tmp / "out", {}, 1 << 20);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(tree(a.tmp / "out"), (std::vector<std::string>{"Maps_Rus/", "Maps_Rus/a.KAm",
                                                             "Maps_Rus/b.KAm", "Rus_Units.ini"}));
    EXPECT_EQ(read_file(a.tmp / "out" / "Maps_Rus" / "b.KAm").size(), 100000u);
}

TEST(Unpack, FileWithoutExtension) {
    Archives a;
    game_tree(a.src, "Game");
    fs::copy_file(a.zip("g.zip", "Game"), a.tmp / "download");
    const Found f{a.tmp / "download", "download", "Game", 14, FoundKind::WholeGame};
    const int fd = ::open(f.path.c_str(), O_RDONLY);
    // unpack_file works on an open descriptor, which the caller closes, and can tell the format by
    // content. unpack_within goes by the path and its name, so the same Found fails there.
    const auto r = ka::unpack::unpack_file(fd, f, a.tmp / "out", {});
    ::close(fd);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(read_file(a.tmp / "out" / "Maps_Rus" / "a.KAm"), "map bytes");
    const auto by_name = ka::unpack::unpack_within({f}, a.tmp / "out2", {}, 100);
    ASSERT_FALSE(by_name);
    EXPECT_EQ(by_name.error().text(), "download: not a 7z or zip archive");
}

TEST(Unpack, NoRoomAndFailures) {
    using ka::unpack::IoError;
    const fs::path dest = "/games/KA.new";
    // Missing rights and missing space or quota end in one and the same error; ENOENT stays a
    // plain failure.
    for (const int code : {EACCES, EPERM, ENOSPC, EDQUOT})
        EXPECT_EQ(ka::unpack::write_error(IoError::from_errno(code), dest),
                  UnpackError::no_room(dest));
    EXPECT_EQ(ka::unpack::write_error(IoError::from_errno(ENOENT), dest).kind,
              UnpackError::Kind::Failed);
    EXPECT_EQ(UnpackError::no_room(dest).text(),
              "no room or no access to the folder /games/KA.new");

    // A full device: the write fails with the space error.
    const auto reader = [](std::uint8_t* into,
                           std::size_t n) -> base::Result<std::size_t, IoError> {
        std::fill(into, into + n, 'x');
        return n;
    };
    // /dev/full exists on Linux and answers writes with ENOSPC; where it is absent this part is
    // skipped.
    if (fs::exists("/dev/full")) {
        const auto w =
            ka::unpack::write_file(reader, "/dev/full", 1 << 20,
                                   [](std::uint64_t) -> base::Result<void, IoError> { return {}; });
        ASSERT_FALSE(w);
        // The reader never ends, so write_file could also fail over a source that is too long;
        // this check makes sure it was the write that failed.
        EXPECT_EQ(ka::unpack::write_error(w.error(), dest), UnpackError::no_room(dest));
    }
}

}  // namespace unpack_tests
}  // namespace
