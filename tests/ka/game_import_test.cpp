/*
 * Drives the installer for a found game archive through its main entry points, with real zip and
 * 7z files built in a temporary folder. Fixture packs a small tree and runs it through examine,
 * and the resulting Found goes to import with the target folder beside it. The tests then look at
 * the target and its neighbours KA.new (staging) and KA.old (previous game), which must be gone
 * after an import, whether it worked or not. Later tests call the helpers directly: classify,
 * sibling, recover, collect_files, target and repair_allowed.
 */
#include "ka/game_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ka/stored.h"
#include "support/support.h"

namespace {
namespace game_import_tests {

namespace fs = std::filesystem;
using ka::game_import::Done;
using ka::game_import::Error;
using ka::unpack::Found;
using ka::unpack::FoundKind;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Returns the shell's status, 0 on success. The redirection is put at the end of the string, so in
// "cd x && zip y" it covers the zip command and not the cd.
int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

struct Fixture {
    // Must stay declared before dest, whose initialiser uses it; members are built in the order of
    // declaration.
    TempDir tmp;
    // Not created here, so a test starts with a missing target folder unless it writes into dest
    // itself.
    fs::path dest = tmp / "KA";

    // Zips the tree `files` (path, content) below a top folder "Game".
    Found archive(const std::string& name,
                  const std::vector<std::pair<std::string, std::string>>& files) {
        // A source folder per archive name keeps the files of one archive out of another made by
        // the same fixture.
        const fs::path src = tmp / ("src-" + name);
        for (const auto& [path, content] : files) write_file(src / "Game" / path, content);
        const fs::path out = tmp / name;
        const std::string tool = out.extension() == ".7z" ? "7z a" : "zip -q -r";
        // Packing from inside src makes the entries start with "Game/" instead of the temporary
        // path, so the importer has to find the game below a top folder.
        EXPECT_EQ(run("cd '" + src.string() + "' && " + tool + " '" + out.string() + "' Game"), 0);
        auto found = ka::game_import::examine(out, name);
        // EXPECT and not ASSERT, because ASSERT macros return without a value and this function
        // returns a Found.
        EXPECT_TRUE(found) << found.error().text;
        return *found;
    }
    // Maps_Rus together with Rus_Units.ini is examined as a WholeGame; the archive of maps alone
    // in the patch test comes out as a Patch.
    Found whole(const std::string& name = "game.zip") {
        return archive(name, {{"Maps_Rus/a.KAm", "new map"}, {"Rus_Units.ini", "new units"}});
    }
};

TEST(GameImport, WholeGameIntoMissingAndExistingFolders) {
    Fixture f;
    const Found game = f.whole();
    EXPECT_EQ(game.kind, FoundKind::WholeGame);
    // The last argument names the program's own folder. With std::nullopt the target belongs to
    // the user, so no marker file is written, as checked below.
    ASSERT_EQ(ka::game_import::import(game, f.dest, {}, std::nullopt), Done::installed());
    EXPECT_EQ(read_file(f.dest / "Rus_Units.ini"), "new units");
    EXPECT_FALSE(fs::exists(f.tmp / "KA.old"));
    EXPECT_FALSE(fs::exists(f.tmp / "KA.new"));
    EXPECT_FALSE(fs::exists(f.dest / ".morvek-owned"));

    // Leftovers of an interrupted run go; the old game is replaced whole.
    write_file(f.dest / "stale.txt", "old");
    // Both neighbours already exist with junk in them, so the import has to clear them before it
    // can stage into KA.new and move the old game to KA.old.
    write_file(f.tmp / "KA.new" / "junk", "x");
    write_file(f.tmp / "KA.old" / "junk", "x");
    const Found game7 = f.archive("game.7z", {{"Maps_Rus/b.KAm", "b"}, {"Rus_Units.ini", "seven"}});
    ASSERT_EQ(ka::game_import::import(game7, f.dest, {}, std::nullopt), Done::installed());
    EXPECT_EQ(read_file(f.dest / "Rus_Units.ini"), "seven");
    // The archive has no stale.txt, so a merge into the old folder would leave it behind; its
    // absence shows that the folder was swapped.
    EXPECT_FALSE(fs::exists(f.dest / "stale.txt"));
    EXPECT_FALSE(fs::exists(f.tmp / "KA.old"));
    EXPECT_FALSE(fs::exists(f.tmp / "KA.new"));
}

TEST(GameImport, OwnFolderGetsTheMarkerAndCompressedPictures) {
    Fixture f;
    const Found game = f.archive(
        "game.zip",
        {{"Maps_Rus/a.KAm", "m"}, {"Rus_Units.ini", "u"}, {"Pics/x.ugs", std::string(4000, 'p')}});
    // Target and own folder are the same path here, which turns on both the marker and the packing
    // of pictures.
    ASSERT_EQ(ka::game_import::import(game, f.dest, {}, f.dest), Done::installed());
    EXPECT_EQ(read_file(f.dest / ".morvek-owned"), ka::stored::OWNED_MARKER_TEXT);
    EXPECT_TRUE(fs::exists(f.dest / "Pics" / "x.ugs.lz4"));
    // The packed copy takes the place of the plain picture; the two do not stay side by side.
    EXPECT_FALSE(fs::exists(f.dest / "Pics" / "x.ugs"));
}

TEST(GameImport, PatchesLayOverTheGame) {
    Fixture f;
    const Found patch =
        f.archive("patch.zip", {{"Maps_Rus/a.KAm", "patched"}, {"Maps_Rus/p.KAm", "patch map"}});
    EXPECT_EQ(patch.kind, FoundKind::Patch);
    // dest does not exist yet, so there is nothing to patch, and the refusal must leave no staging
    // folder behind.
    EXPECT_EQ(ka::game_import::import(patch, f.dest, {}, std::nullopt).error(),
              Error::of(Error::Kind::PatchWithoutGame));
    EXPECT_FALSE(fs::exists(f.tmp / "KA.new"));

    ASSERT_TRUE(ka::game_import::import(f.whole(), f.dest, {}, std::nullopt));
    // The 2 counts the files laid over the game: a.KAm replaces the installed "new map" and p.KAm
    // is added. Rus_Units.ini is not in the patch and keeps its text.
    ASSERT_EQ(ka::game_import::import(patch, f.dest, {}, std::nullopt), Done::patched(2));
    EXPECT_EQ(read_file(f.dest / "Maps_Rus" / "a.KAm"), "patched");
    EXPECT_EQ(read_file(f.dest / "Maps_Rus" / "p.KAm"), "patch map");
    EXPECT_EQ(read_file(f.dest / "Rus_Units.ini"), "new units");
    EXPECT_FALSE(fs::exists(f.tmp / "KA.new"));

    // A move that fails (a folder in the way) stops the patch; a file moved
    // before it stays.
    fs::remove(f.dest / "Maps_Rus" / "a.KAm");
    // Writing a file below a.KAm turns that name into a folder that is not empty, which a plain
    // file cannot replace by a rename.
    write_file(f.dest / "Maps_Rus" / "a.KAm" / "blocker", "x");
    // Removed so that a p.KAm found after the failed run must come from that run and not from the
    // earlier patch.
    fs::remove(f.dest / "Maps_Rus" / "p.KAm");
    const auto failed = ka::game_import::import(patch, f.dest, {}, std::nullopt);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, Error::Kind::ApplyFailed);
    EXPECT_FALSE(failed.error().text.empty());
    EXPECT_EQ(read_file(f.dest / "Maps_Rus" / "a.KAm" / "blocker"), "x");
    // The order of the moves is not fixed by the test: p.KAm may have been moved before a.KAm
    // failed or not reached at all. Either is accepted, but if it is there it must be complete.
    if (fs::exists(f.dest / "Maps_Rus" / "p.KAm")) {
        EXPECT_EQ(read_file(f.dest / "Maps_Rus" / "p.KAm"), "patch map");
    }
    EXPECT_FALSE(fs::exists(f.tmp / "KA.new"));
}

TEST(GameImport, FailuresLeaveTheFolderAlone) {
    Fixture f;
    write_file(f.dest / "Rus_Units.ini", "old");
    Found not_install = f.archive("maps.zip", {{"Maps_Rus/a.KAm", "m"}});
    // Forcing the kind gets a maps-only archive past the choice between patch and game, so the
    // check of the unpacked content has to catch it.
    not_install.kind = FoundKind::WholeGame;
    EXPECT_EQ(ka::game_import::import(not_install, f.dest, {}, std::nullopt).error(),
              Error::of(Error::Kind::NotAnInstall));
    EXPECT_EQ(read_file(f.dest / "Rus_Units.ini"), "old");
    EXPECT_FALSE(fs::exists(f.tmp / "KA.new"));

    // Too little room on the staging volume fails before anything is unpacked.
    bool unpacked = false;
    // Takes the place of the real unpacking and records that it was called; it reports success, so
    // a failure below can come only from the check of free room.
    const auto step =
        [&](const fs::path&,
            const ka::unpack::Progress&) -> base::Result<void, ka::unpack::UnpackError> {
        unpacked = true;
        return {};
    };
    // The last argument reports the free room. It says 10 bytes, while the two files hold 7 + 9 =
    // 16, so the import must stop before the unpack step.
    const auto full = ka::game_import::stage_and_apply(
        f.whole(), f.dest, step, {}, std::nullopt,
        [](const fs::path&) { return std::optional<std::uint64_t>(10); });
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().kind, Error::Kind::Unpack);
    // The error names the staging folder KA.new, the place where the room is missing, and not the
    // target.
    EXPECT_EQ(full.error().unpack, ka::unpack::UnpackError::no_room(f.tmp / "KA.new"));
    EXPECT_FALSE(unpacked);
    EXPECT_EQ(read_file(f.dest / "Rus_Units.ini"), "old");
}

TEST(GameImport, ExamineAndClassify) {
    Fixture f;
    write_file(f.tmp / "game.tar", "plain text, not an archive");
    EXPECT_EQ(ka::game_import::examine(f.tmp / "game.tar", "game.tar").error(),
              Error::of(Error::Kind::Unreadable, "not a 7z or zip archive"));
    // The same file goes in as an open descriptor. This entry point answers NotArchive, where
    // examine by path answers Unreadable with a text.
    const int fd = ::open((f.tmp / "game.tar").c_str(), O_RDONLY);
    EXPECT_EQ(ka::game_import::examine_file(fd, "game.tar").error(),
              Error::of(Error::Kind::NotArchive));
    ::close(fd);
    EXPECT_EQ(ka::game_import::examine(f.tmp / "missing.zip", "m").error().kind,
              Error::Kind::Unreadable);
    // A pipe or a folder by an archive's name is refused before it is opened.
    ::alarm(30);
    // Opening a pipe for reading blocks until a writer comes. The alarm set above ends the process
    // after 30 seconds if examine does open it, and it is cancelled after the loop.
    ASSERT_EQ(::mkfifo((f.tmp / "pipe.zip").c_str(), 0600), 0);
    std::filesystem::create_directories(f.tmp / "folder.7z");
    for (const char* name : {"pipe.zip", "folder.7z"}) {
        EXPECT_EQ(ka::game_import::examine(f.tmp / name, name).error(),
                  Error::of(Error::Kind::Unreadable, "not a regular file"))
            << name;
    }
    ::alarm(0);

    const Found found{"a.zip", "a.zip", "", 0, FoundKind::WholeGame};
    // Builds the result of a successful search with a chosen size. classify also takes an empty
    // optional (nothing found) and an error text, both tried below.
    const auto with_size = [&](std::uint64_t size) {
        Found copy = found;
        copy.size = size;
        return base::Result<std::optional<Found>, std::string>(copy);
    };
    constexpr std::uint64_t GIB = 1ull << 30;
    // Both limits are inclusive: a found size of 4 GiB passes and one byte more fails, and the
    // second argument passes at 2 GiB and fails one byte above. On success the shown name replaces
    // "a.zip".
    EXPECT_EQ(ka::game_import::classify(with_size(4 * GIB), 2 * GIB, "Shown")->name, "Shown");
    EXPECT_EQ(ka::game_import::classify(with_size(4 * GIB + 1), 2 * GIB, "Shown").error(),
              Error::of(Error::Kind::ArchiveTooBig, "Shown"));
    EXPECT_EQ(ka::game_import::classify(with_size(1), 2 * GIB + 1, "Shown").error().kind,
              Error::Kind::ArchiveTooBig);
    EXPECT_EQ(ka::game_import::classify(std::optional<Found>(), 1, "Shown").error(),
              Error::of(Error::Kind::NotGame, "Shown"));
    // An error keeps the text of the search, "bad", where the other refusals carry the shown name.
    EXPECT_EQ(ka::game_import::classify(base::err(std::string("bad")), 1, "Shown").error(),
              Error::of(Error::Kind::Unreadable, "bad"));
}

TEST(GameImport, SiblingsAndRecovery) {
    EXPECT_EQ(ka::game_import::sibling("/games/KA", "new"), fs::path("/games/KA.new"));
    // The trailing slash must go first; appending to "/games/KA/" would give "/games/KA/.old", a
    // folder inside the game instead of beside it.
    EXPECT_EQ(ka::game_import::sibling("/games/KA/", "old"), fs::path("/games/KA.old"));
    EXPECT_EQ(ka::game_import::sibling("KA", "new"), fs::path("KA.new"));

    TempDir tmp;
    const fs::path d = tmp / "KA";
    // KA.old without KA is the state of a run that stopped between its two renames; recover has to
    // move the old game back.
    write_file(tmp / "KA.old" / "Rus_Units.ini", "old");
    ka::game_import::recover(d);
    EXPECT_EQ(read_file(d / "Rus_Units.ini"), "old");
    EXPECT_FALSE(fs::exists(tmp / "KA.old"));

    // Now both folders exist. recover must not overwrite the game in place, so it leaves KA.old
    // where it is.
    write_file(tmp / "KA.old" / "Rus_Units.ini", "older");
    ka::game_import::recover(d);
    EXPECT_EQ(read_file(d / "Rus_Units.ini"), "old");
    EXPECT_TRUE(fs::exists(tmp / "KA.old"));
}

TEST(GameImport, CollectFilesKeepsLinksUnfollowed) {
    TempDir tmp;
    write_file(tmp / "s" / "a" / "b.txt", "b");
    write_file(tmp / "s" / "c.txt", "c");
    write_file(tmp / "elsewhere" / "x.txt", "x");
    // A link to a folder counts as one entry: "a/link" is listed and x.txt behind it is not, so a
    // walk cannot leave the tree.
    fs::create_directory_symlink(tmp / "elsewhere", tmp / "s" / "a" / "link");
    std::vector<fs::path> files;
    // The listed paths are relative to the first folder, and the second is where the walk starts.
    // The walk gives no fixed order, hence the sort.
    ASSERT_TRUE(ka::game_import::collect_files(tmp / "s", tmp / "s", files));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<fs::path>{"a/b.txt", "a/link", "c.txt"}));
    EXPECT_FALSE(ka::game_import::collect_files(tmp / "s", tmp / "missing", files));
}

TEST(GameImport, TargetAndRepair) {
    TempDir tmp;
    const fs::path own = tmp / "own";
    fs::create_directories(own);
    fs::create_directories(tmp / "mine");
    EXPECT_EQ(ka::game_import::target(own, std::nullopt), std::nullopt);
    EXPECT_EQ(ka::game_import::target(std::nullopt, own), own);
    // The chosen path is spelled with a detour through "..", so the two are compared as folders
    // and not as text. A different folder gives no target.
    EXPECT_EQ(ka::game_import::target(tmp / "own" / ".." / "own", own), own);
    EXPECT_EQ(ka::game_import::target(tmp / "mine", own), std::nullopt);
    // Being the own folder is not enough for a repair: until the marker file is written the answer
    // is no.
    EXPECT_FALSE(ka::game_import::repair_allowed(own, own));
    write_file(own / ".morvek-owned", std::string(ka::stored::OWNED_MARKER_TEXT));
    EXPECT_TRUE(ka::game_import::repair_allowed(own, own));
    EXPECT_FALSE(ka::game_import::repair_allowed(std::nullopt, own));
}

}  // namespace game_import_tests
}  // namespace
