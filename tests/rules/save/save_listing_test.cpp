/*
 * Checks what the store does with many saves at once: listing and sorting them, pinning, deleting,
 * and moving them into the folder of an install. Saves are small files with a chosen saved_at and
 * modification time, so each expected order is exact. In the claim tests set_install only names
 * the install, and the next games_dir call does the moving, from the shared root and from the
 * folders listed in moved.txt. That happens once per run until forget_claims is called, so the
 * order of these calls decides what a test sees.
 */
#include "store_helpers.h"

#include <thread>

namespace {

using namespace save_test;
using testing_support::read_file;
using testing_support::write_file;

// Keeps the order of the files, so a comparison checks the sorting as well as the selection.
std::vector<std::string> names_of(const std::vector<save::StampedFile>& files) {
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(f.first.filename().string());
    return out;
}
std::vector<std::string> names_of(const std::vector<save::SaveEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.path.filename().string());
    return out;
}

using SaveListing = SaveRoot;

TEST_F(SaveListing, OnlyMvsaveFilesAreSavesNewestFirst) {
    const fs::path m = root() / "manual";
    write_small(m / "old.mvsave", meta("old"), 10);
    write_small(m / "a.mvsave", meta("a"), 20);
    write_small(m / "b.mvsave", meta("b"), 20);
    write_small(m / "new.mvsave", meta("new"), 30);
    // Near misses: the suffix must be exactly ".mvsave", in lower case and at the end of the name.
    for (const char* other : {"a.MVSAVE", "a.mvsave.tmp", "session.tmp", "pinned.txt", "mvsave"}) {
        write_file(m / other, "x");
    }
    // a and b share the time 20, and the tie goes to the later path, so b comes first.
    EXPECT_EQ(names_of(save::files_of(root(), save::SaveKind::Manual)),
              (std::vector<std::string>{"new.mvsave", "b.mvsave", "a.mvsave", "old.mvsave"}));
    // Four saves are present, and the five other files add nothing to the count.
    EXPECT_EQ(save::remaining(root()), 4u);
    // A folder that does not exist gives an empty list and no error.
    EXPECT_TRUE(save::files_of(root() / "none", save::SaveKind::Auto).empty());
}

TEST_F(SaveListing, ByTimeOrdersBySavedAtThenTimeThenPath) {
    const fs::path a = root() / "auto";
    write_small(a / "late.mvsave", meta("late", 500), 1);
    write_small(a / "a.mvsave", meta("a", 100), 50);
    write_small(a / "b.mvsave", meta("b", 100), 50);
    write_small(a / "c.mvsave", meta("c", 100), 60);
    write_small(a / "early.mvsave", meta("early", 50), 99);
    write_file(a / "broken.mvsave", "not bzip2");
    save::set_pinned(a / "a.mvsave", true);
    const auto entries = save::by_time(root(), save::SaveKind::Auto);
    // late leads with saved_at 500 although its file is the oldest, and early comes last although
    // its file is the newest. Among the three at 100, c wins by time, 60 against 50, and b goes
    // before a by path. The broken file is left out.
    EXPECT_EQ(names_of(entries), (std::vector<std::string>{"late.mvsave", "c.mvsave", "b.mvsave",
                                                           "a.mvsave", "early.mvsave"}));
    // by_time marks a pinned save but leaves it in its place; list below moves it to the front and
    // keeps the rest in the same order.
    EXPECT_TRUE(entries[3].pinned);
    EXPECT_EQ(entries[0].meta.name, "late");
    EXPECT_EQ(names_of(save::list(root(), save::SaveKind::Auto)),
              (std::vector<std::string>{"a.mvsave", "late.mvsave", "c.mvsave", "b.mvsave",
                                        "early.mvsave"}));
}

TEST_F(SaveListing, ByTimeReadsManySavesInParallel) {
    const fs::path m = root() / "manual";
    for (int i = 0; i < 40; ++i) {
        // saved_at runs from 1000 to 1039, so the first entry shows whether results from several
        // readers were put in order afterwards.
        write_small(m / ("s" + std::to_string(i) + ".mvsave"), meta("s", 1000 + i), i);
    }
    const auto entries = save::by_time(root(), save::SaveKind::Manual);
    ASSERT_EQ(entries.size(), 40u);
    EXPECT_EQ(entries.front().meta.saved_at, 1039u);
    // After by_time each header is in the cache under its path and stamp, so a later look at an
    // unchanged file need not unpack it.
    for (const auto& [path, stamp] : save::files_of(root(), save::SaveKind::Manual)) {
        EXPECT_TRUE(save::cached_meta(path, stamp)) << path;
    }
}

TEST_F(SaveListing, ScreenRowsAndTheirOrder) {
    const fs::path m = root() / "manual";
    write_small(m / "x.mvsave", meta("x", 100), 10);
    write_small(m / "y.mvsave", meta("y", 100), 10);
    write_small(m / "pin.mvsave", meta("pin", 1), 1);
    write_file(m / "bad.mvsave", "bad");
    save::set_pinned(m / "pin.mvsave", true);
    auto rows = save::list_files(root(), save::SaveKind::Manual);
    // The bad file has a row too, because its contents have not been looked at yet.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].path.filename(), "pin.mvsave");
    for (const auto& r : rows) EXPECT_FALSE(r.meta) << "rows never read a save";
    // Headers arrive in the background: ask for them, wait for the readers, then let fill put each
    // result into its row. Without the wait some rows could still be pending, and the counts below
    // would vary.
    save::want_metas(rows);
    save::wait_for_meta_readers();
    std::vector<save::MetaState> states;
    for (auto& r : rows) states.push_back(r.fill());
    // Drops the row that failed, which leaves the three good saves for the sorting check at the
    // end.
    std::erase_if(rows, [](const save::ListedSave& r) { return !r.meta; });
    EXPECT_EQ(std::count(states.begin(), states.end(), save::MetaState::Failed), 1);
    EXPECT_EQ(std::count(states.begin(), states.end(), save::MetaState::Ready), 3);
    // A file that failed at its stamp is left out from now on, and counted
    // with a dangling link.
    fs::create_symlink(m / "gone.mvsave", m / "link.mvsave");
    std::size_t unlisted = 0;
    EXPECT_EQ(save::list_files(root(), save::SaveKind::Manual, &unlisted).size(), 3u);
    // One for bad.mvsave, which has failed at its present stamp, and one for the link whose target
    // does not exist.
    EXPECT_EQ(unlisted, 2u);
    // A dangling link has no file to take a stamp from, so its failure is looked up under an empty
    // stamp.
    EXPECT_TRUE(save::failed_meta(m / "link.mvsave", {}));

    // Pinned first, then saved_at (or the modification second), time, path.
    save::ListedSave pending;
    // This row has no header yet, so its modification second stands in for saved_at. As 50 is less
    // than 100, z goes below x and y, which tie on both times and fall back to the later path
    // first.
    pending.path = m / "z.mvsave";
    pending.modified_secs = 50;
    pending.stamp.modified_ns = 50;
    rows.push_back(pending);
    save::sort_listed(rows);
    std::vector<std::string> order;
    for (const auto& r : rows) order.push_back(r.path.filename().string());
    EXPECT_EQ(order, (std::vector<std::string>{"pin.mvsave", "y.mvsave", "x.mvsave", "z.mvsave"}));
}

TEST_F(SaveListing, PinnedTxtBytes) {
    const fs::path m = root() / "manual";
    write_small(m / "a.mvsave", meta("a"));
    write_small(m / "b.mvsave", meta("b"));
    // The list may have been edited by hand: a carriage return and a blank line do no harm, and a
    // name without a file is not reported as a pin.
    write_file(m / "pinned.txt", "a.mvsave\r\n\n  ghost.mvsave\n");
    EXPECT_EQ(save::pins(m), (std::set<std::string>{"a.mvsave"}));
    // The call returns an error if there is one, so false means success. It writes the whole list
    // anew, with plain newlines and without the ghost.
    EXPECT_FALSE(save::set_pinned(m / "b.mvsave", true));
    EXPECT_EQ(read_file(m / "pinned.txt"), "a.mvsave\nb.mvsave\n");
    EXPECT_TRUE(save::is_pinned(m / "b.mvsave"));
    save::set_pinned(m / "a.mvsave", false);
    save::set_pinned(m / "b.mvsave", false);
    EXPECT_EQ(read_file(m / "pinned.txt"), "");
    // A pin of a file deleted by hand vanishes, and comes back when pinned again.
    save::set_pinned(m / "a.mvsave", true);
    fs::remove(m / "a.mvsave");
    // Pins are checked against the files present, so a deleted save is no longer reported as
    // pinned.
    EXPECT_TRUE(save::pins(m).empty());
    write_small(m / "a.mvsave", meta("a"));
    save::set_pinned(m / "a.mvsave", true);
    EXPECT_TRUE(save::is_pinned(m / "a.mvsave"));
}

TEST_F(SaveListing, PinsFromManyThreadsAreAllKept) {
    const fs::path m = root() / "manual";
    // All threads change the same pinned.txt. If reading and rewriting it were not one locked
    // step, two threads could start from the same list and one pin would be lost, leaving fewer
    // than 16.
    constexpr int N = 16;
    for (int i = 0; i < N; ++i) write_small(m / ("p" + std::to_string(i) + ".mvsave"), meta("p"));
    std::vector<std::thread> threads;
    for (int i = 0; i < N; ++i) {
        // i is copied because the loop goes on changing it. The rest can be captured by reference,
        // since the threads are joined before it goes out of scope.
        threads.emplace_back(
            [&, i] { save::set_pinned(m / ("p" + std::to_string(i) + ".mvsave"), true); });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(save::pins(m).size(), static_cast<std::size_t>(N));
}

TEST_F(SaveListing, DeleteKeepsAReplayAnotherSaveLinks) {
    const fs::path replays = root() / "replays";
    fs::create_directories(replays);
    // Builds a header that links the given replay, so that two saves can be made to share one
    // file.
    const auto linked = [](std::string name, std::string replay) {
        auto m = meta(std::move(name));
        m.replay = rules::recording::file::ReplayRef{std::move(replay), 10, std::nullopt};
        return m;
    };
    write_file(replays / "replay-1.mvreplay", "r1");
    write_file(replays / "replay-2.mvreplay", "r2");
    write_file(replays / "replay-3.mvreplay", "r3");
    write_file(root() / "x.mvreplay", "x");
    write_small(root() / "manual" / "a.mvsave", linked("a", "replay-1.mvreplay"));
    write_small(root() / "auto" / "b.mvsave", linked("b", "replay-1.mvreplay"));
    write_small(root() / "manual" / "c.mvsave", linked("c", "replay-2.mvreplay"));
    // A map slot is not in a listed folder such as manual or auto, yet its link has to count as
    // well.
    write_small(root() / "maps" / "isles.mvsave", linked("slot", "replay-2.mvreplay"));
    write_small(root() / "manual" / "d.mvsave", linked("d", "replay-3.mvreplay"));
    // This link points outside the replays folder. It is dropped when the header is read, so
    // deleting the save must leave x.mvreplay alone.
    write_small(root() / "manual" / "e.mvsave", linked("e", "../x.mvreplay"));
    save::set_pinned(root() / "manual" / "d.mvsave", true);

    // False means no error. A replay goes only with the last save that links it.
    EXPECT_FALSE(save::delete_save(root() / "manual" / "a.mvsave"));
    EXPECT_TRUE(fs::exists(replays / "replay-1.mvreplay")) << "b still links it";
    EXPECT_FALSE(save::delete_save(root() / "manual" / "c.mvsave"));
    EXPECT_TRUE(fs::exists(replays / "replay-2.mvreplay")) << "the map slot still links it";
    // Pinning does not stop an explicit delete. The save, its pin and its unshared replay all go.
    EXPECT_FALSE(save::delete_save(root() / "manual" / "d.mvsave"));
    EXPECT_FALSE(fs::exists(replays / "replay-3.mvreplay"));
    EXPECT_FALSE(fs::exists(root() / "manual" / "d.mvsave"));
    EXPECT_TRUE(save::pins(root() / "manual").empty());
    EXPECT_FALSE(save::delete_save(root() / "manual" / "e.mvsave"));
    EXPECT_TRUE(fs::exists(root() / "x.mvreplay"));
    // Deleting a file that is not there is reported as an error.
    EXPECT_TRUE(save::delete_save(root() / "manual" / "gone.mvsave"));
}

// Saves of an install's map, a demo and a package; a map list for the install.
struct Shared {
    save::SaveMeta map_save = meta("on the map");
    save::SaveMeta other_map = meta("other map");
    save::SaveMeta demo = meta("demo");
    save::SaveMeta pack = meta("pack");
    // other_map differs from map_save only in its hash, and pack has the same name and hash but
    // another kind of reference. Neither may count as a save of the install's map.
    Shared() {
        map_save.scenario = save::MapRef{"Isles", 42};
        other_map.scenario = save::MapRef{"Isles", 43};
        pack.scenario = save::PackRef{"p", "1", 42, "/p", "Isles"};
        // The lister replaces the look into the install folder for the whole process. It captures
        // nothing, so it may outlive this object.
        save::set_map_lister([](const fs::path&) { return save::MapHashes{{"Isles", 42}}; });
    }
};

TEST_F(SaveListing, ClaimMovesTheInstallsSavesIntoANewGamesFolder) {
    const Shared s;
    const fs::path m = root() / "manual";
    write_small(m / "map.mvsave", s.map_save);
    write_small(m / "other.mvsave", s.other_map);
    write_small(root() / "auto" / "demo.mvsave", s.demo);
    write_small(m / "pack.mvsave", s.pack);
    save::set_pinned(m / "map.mvsave", true);
    testing_support::TempDir install;
    save::set_install(install.path());
    // This call does the claim. The demo save and the one with hash 42 move, and the pin moves
    // along. The save with hash 43 and the package save stay in the shared folder.
    const auto games = save::games_dir();
    ASSERT_TRUE(games);
    EXPECT_TRUE(fs::exists(*games / "manual" / "map.mvsave"));
    EXPECT_TRUE(fs::exists(*games / "auto" / "demo.mvsave"));
    EXPECT_TRUE(save::is_pinned(*games / "manual" / "map.mvsave"));
    EXPECT_TRUE(fs::exists(m / "pack.mvsave"));
    EXPECT_TRUE(fs::exists(m / "other.mvsave"));
    EXPECT_FALSE(fs::exists(m / "map.mvsave"));
    // Once only: a save put back into the shared folder stays there.
    write_small(m / "map2.mvsave", s.map_save);
    // The second call finds the claim made and returns the same folder without moving anything.
    EXPECT_EQ(save::games_dir(), games);
    EXPECT_TRUE(fs::exists(m / "map2.mvsave"));
}

TEST_F(SaveListing, ClaimMatchesTheInstallsMapFilesByNameAndHash) {
    testing_support::TempDir install;
    // No lister is set in this test, so the maps come from real files, one folder down in the
    // install.
    write_file(install / "Maps_Rus" / "Isles.KAm", "isles map");
    write_file(install / "Maps_Rus" / "Notes.txt", "not a map");
    auto same = meta("same map");
    same.scenario = save::MapRef{"Isles", save::fnv1a("isles map")};
    auto changed = meta("changed map");
    changed.scenario = save::MapRef{"Isles", save::fnv1a("older isles map")};
    auto notes = meta("notes");
    // Name and hash both fit Notes.txt, so only the extension keeps this save from being claimed.
    notes.scenario = save::MapRef{"Notes", save::fnv1a("not a map")};
    write_small(root() / "manual" / "same.mvsave", same);
    write_small(root() / "manual" / "changed.mvsave", changed);
    write_small(root() / "auto" / "notes.mvsave", notes);
    EXPECT_EQ(save::install_maps(install.path()),
              (save::MapHashes{{"Isles", save::fnv1a("isles map")}}));
    save::set_install(install.path());
    const auto games = save::games_dir();
    ASSERT_TRUE(games);
    EXPECT_TRUE(fs::exists(*games / "manual" / "same.mvsave"));
    EXPECT_TRUE(fs::exists(root() / "manual" / "changed.mvsave"));
    EXPECT_TRUE(fs::exists(root() / "auto" / "notes.mvsave"));
}

TEST_F(SaveListing, AdoptionNumbersCopiesAndRemovesDuplicates) {
    const Shared s;
    testing_support::TempDir install;
    const fs::path games = save::saves_dir_of(root(), install.path());
    const fs::path gm = games / "manual";
    // a and a (2) are taken before the move, so the incoming a.mvsave has to become a (3) and must
    // not overwrite either.
    write_small(gm / "a.mvsave", meta("mine"));
    write_small(gm / "a (2).mvsave", meta("mine too"));
    // Byte for byte the same save on both sides: the incoming one is dropped and gets no number.
    const std::string same = small_body(s.demo);
    write_file(gm / "same.mvsave", same);

    const fs::path old = root() / "old";
    write_small(old / "manual" / "a.mvsave", s.map_save);
    write_file(old / "manual" / "same.mvsave", same);
    write_small(old / "auto" / "pinned.mvsave", s.demo);
    save::set_pinned(old / "auto" / "pinned.mvsave", true);
    const fs::path kept = root() / "kept";
    // A package save is not claimed, so this folder still holds a save and stays on the waiting
    // list.
    write_small(kept / "manual" / "pack.mvsave", s.pack);
    // Holds the bytes of a save, but without the extension it is not treated as one.
    write_small(kept / "manual" / "extra.txt", s.pack);
    const std::string games_line = games.filename().string();
    // The games folder itself is listed too. It is not adopted into itself, and its line stays for
    // later.
    write_file(root() / "moved.txt", "old\r\nkept\n" + games_line + "\n");

    save::set_install(install.path());
    ASSERT_EQ(save::games_dir(), games);
    EXPECT_EQ(read_file(gm / "a (3).mvsave"), small_body(s.map_save));
    EXPECT_EQ(save::read_meta(gm / "a.mvsave")->name, "mine");
    EXPECT_EQ(read_file(gm / "same.mvsave"), same);
    EXPECT_TRUE(save::is_pinned(games / "auto" / "pinned.mvsave"));
    EXPECT_FALSE(fs::exists(old)) << "emptied and removed";
    EXPECT_TRUE(fs::exists(kept / "manual" / "pack.mvsave"));
    // Only the line of the emptied folder is gone, and the rest is written back with plain
    // newlines.
    EXPECT_EQ(read_file(root() / "moved.txt"), "kept\n" + games_line + "\n");

    // Once per run: a new waiting folder is not looked at again.
    write_small(root() / "later" / "manual" / "l.mvsave", s.demo);
    write_file(root() / "moved.txt", "later\n");
    // Called for its effect alone: it must not read the new list in this run.
    save::games_dir();
    EXPECT_TRUE(fs::exists(root() / "later" / "manual" / "l.mvsave"));
    // In a later run it is; an empty line stands for the root, which stays.
    save::forget_claims();
    write_small(root() / "auto" / "root.mvsave", s.demo);
    write_file(root() / "moved.txt", "later\n\n");
    save::games_dir();
    EXPECT_TRUE(fs::exists(gm / "l.mvsave"));
    EXPECT_TRUE(fs::exists(games / "auto" / "root.mvsave"));
    EXPECT_FALSE(fs::exists(root() / "later"));
    EXPECT_TRUE(fs::exists(root()));
    // With no folder left waiting, the list file itself is removed.
    EXPECT_FALSE(fs::exists(root() / "moved.txt"));
}

TEST_F(SaveListing, AdoptionNeverRemovesAFolderThatHoldsOtherFiles) {
    const Shared s;
    testing_support::TempDir install;
    const fs::path w = root() / "w";
    write_small(w / "manual" / "a.mvsave", s.demo);
    write_file(w / "manual" / "notes.txt", "mine");
    write_file(w / "keep.txt", "mine");
    // A folder leaves the list once it holds no more saves to move, even if other files keep it on
    // disk.
    write_file(root() / "moved.txt", "w\n");
    save::set_install(install.path());
    save::games_dir();
    EXPECT_TRUE(fs::exists(w / "manual" / "notes.txt"));
    EXPECT_TRUE(fs::exists(w / "keep.txt"));
    EXPECT_FALSE(fs::exists(w / "manual" / "a.mvsave"));
    EXPECT_FALSE(fs::exists(root() / "moved.txt"));
}

TEST_F(SaveListing, WaitingListFormat) {
    write_file(root() / "moved.txt", "a\r\n\nb");
    // The carriage return is cut off, the blank line counts as an entry, and the last line needs
    // no newline.
    EXPECT_EQ(save::waiting_folders(root()), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_FALSE(save::write_waiting(root(), {"one"}));
    EXPECT_EQ(read_file(root() / "moved.txt"), "one\n");
    // An empty list removes the file. Doing so again, with no file there, is no error either.
    EXPECT_FALSE(save::write_waiting(root(), {}));
    EXPECT_FALSE(fs::exists(root() / "moved.txt"));
    EXPECT_FALSE(save::write_waiting(root(), {}));
}

TEST_F(SaveListing, GamesFolderFromTwoThreadsClaimsOnce) {
    const Shared s;
    for (int i = 0; i < 20; ++i) {
        write_small(root() / "manual" / ("d" + std::to_string(i) + ".mvsave"), s.demo);
    }
    save::set_pinned(root() / "manual" / "d3.mvsave", true);
    testing_support::TempDir install;
    save::set_install(install.path());
    // Each result is written by one thread and read only after both joins, so it needs no lock.
    std::optional<fs::path> a, b;
    std::thread t1([&] { a = save::games_dir(); });
    std::thread t2([&] { b = save::games_dir(); });
    t1.join();
    t2.join();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    // Twenty means the claim ran once: no save was lost between the threads, and none was moved
    // twice into a numbered copy.
    EXPECT_EQ(save::files_of(*a, save::SaveKind::Manual).size(), 20u);
    EXPECT_TRUE(save::is_pinned(*a / "manual" / "d3.mvsave"));
}

}  // namespace
