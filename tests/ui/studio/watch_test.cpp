// The outside-change watcher on real temporary folders with real inotify:
// saves, renames, new subfolders, other programs' changes and an overflow
// of the system's queue.
#include "ui/studio/watch.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "support/support.h"

// Declared outside the unnamed namespace, because inside it the name would mean a separate
// variable and not the C library's environment.
extern char** environ;

namespace {
namespace watch_test {

namespace fs = std::filesystem;
using ui::studio::watch::Watch;
using namespace std::chrono_literals;

void save(const fs::path& p, const std::string& text) {
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // and the events of a save are complete when the function returns.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// Polls like the frames do until every wanted path came or five seconds
// passed; everything seen.
std::set<std::string> seen_until(Watch& w, const std::set<std::string>& wanted) {
    // Each call of changed() hands over its paths once, so they are gathered here across polls.
    // Running out of time is no failure in itself: the caller has to check the result. Both sets
    // are sorted, as std::includes requires.
    std::set<std::string> seen;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end) {
        for (std::string& p : w.changed()) seen.insert(std::move(p));
        if (std::includes(seen.begin(), seen.end(), wanted.begin(), wanted.end())) break;
        std::this_thread::sleep_for(10ms);
    }
    // What trails the wanted paths closely is seen too.
    std::this_thread::sleep_for(50ms);
    for (std::string& p : w.changed()) seen.insert(std::move(p));
    return seen;
}

// The arguments are taken by value because argv holds writable pointers into these strings, which
// must live until the spawn. A failed ASSERT leaves only this helper, and the calling test runs
// on.
void run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    // Waiting here means the program has finished its changes before the next step starts, so a mv
    // can rely on the cp before it.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args[0];
}

// The order of the members matters: root is built from tmp, and w, declared last, is destroyed
// first, so watching ends before the temporary folder goes.
struct Fixture {
    testing_support::TempDir tmp;
    fs::path root = tmp / "pack";
    std::optional<Watch> w;
    Fixture() {
        // Folders and file are made before the watch starts, so that making them is not among the
        // changes a test sees.
        fs::create_directories(root / "maps" / "main");
        fs::create_directories(root / ".editor");
        save(root / "a.toml", "a");
        auto started = Watch::start(root);
        // A constructor cannot use ASSERT, which returns a value-less result, so w stays empty on
        // failure and each test that uses the fixture checks it first.
        EXPECT_TRUE(started) << (started ? "" : started.error());
        if (started) w.emplace(std::move(*started));
    }
};

TEST(StudioWatch, StartingNeedsAFolder) {
    testing_support::TempDir tmp;
    const auto r = Watch::start(tmp / "missing");
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("cannot read " + (tmp / "missing").string() + ": "))
        << r.error();
}

TEST(StudioWatch, ASaveThreeTimesGivesOnePath) {
    Fixture f;
    ASSERT_TRUE(f.w);
    for (int i = 0; i < 3; ++i) save(f.root / "maps/main/map.toml", std::to_string(i));
    // The pause lets the events of all three saves arrive before the single call below, whose
    // vector would show a repeated path. The second call must be empty, since the first took
    // everything.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(f.w->changed(), std::vector<std::string>{"maps/main/map.toml"});
    EXPECT_TRUE(f.w->changed().empty());
}

TEST(StudioWatch, WhatIsReported) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        std::set<std::string> wanted;
    };
    const Case cases[] = {
        {"a rename gives both paths",
         [](const fs::path& r) { fs::rename(r / "a.toml", r / "b.toml"); },
         {"a.toml", "b.toml"}},
        {"a file in a new subfolder",
         [](const fs::path& r) {
             // inotify does not watch subfolders by itself, so the file may be written before its
             // new folder is watched. Its path has to be reported even then.
             fs::create_directories(r / "new" / "deeper");
             save(r / "new" / "deeper" / "x.toml", "x");
         },
         {"new", "new/deeper", "new/deeper/x.toml"}},
        {"the .editor folder like any other",
         [](const fs::path& r) { save(r / ".editor" / "stamp.txt", "s"); },
         {".editor/stamp.txt"}},
        {"a copy and a move by other programs",
         [](const fs::path& r) {
             // By the time of the first poll maps/c.toml may already be gone, yet its path is
             // still wanted.
             run({"cp", (r / "a.toml").string(), (r / "maps/c.toml").string()});
             run({"mv", (r / "maps/c.toml").string(), (r / "maps/main/d.toml").string()});
         },
         {"maps/c.toml", "maps/main/d.toml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.w);
        c.change(f.root);
        const auto seen = seen_until(*f.w, c.wanted);
        // Further paths are allowed here, as only the wanted ones are looked up. The empty path is
        // the exception, because it stands for a lost track.
        for (const std::string& p : c.wanted) EXPECT_TRUE(seen.count(p)) << p;
        EXPECT_FALSE(seen.count("")) << "no error";
    }
}

TEST(StudioWatch, TheFolderItselfAndAMovedSubfolder) {
    Fixture f;
    ASSERT_TRUE(f.w);
    // Only the mode of the root changes, and the owner keeps full access so the later steps still
    // work. Not even the empty path may come from it.
    fs::permissions(f.root, fs::perms::owner_all | fs::perms::group_read);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(f.w->changed().empty()) << "a change of the package folder itself";
    // A folder moved away and back in is watched under its new name.
    fs::rename(f.root / "maps", f.tmp / "away");
    // An inotify watch stays with the folder and not with its name, so a save below could still be
    // reported under maps/ if the old name were kept.
    fs::rename(f.tmp / "away", f.root / "back");
    (void)seen_until(*f.w, {"back"});
    save(f.root / "back" / "main" / "m.toml", "m");
    const auto seen = seen_until(*f.w, {"back/main/m.toml"});
    EXPECT_TRUE(seen.count("back/main/m.toml"));
    // The rename's own maps/ paths were taken by the earlier call, so one found here would belong
    // to the new save.
    for (const std::string& p : seen) EXPECT_FALSE(p.starts_with("maps/")) << p;
}

// The package folder removed, or moved away, and made again: the lost
// track is said, what the new folder holds is reported, and its changes are
// seen again; the folder moved away is no longer watched.
TEST(StudioWatch, TheFolderMadeAgain) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& root, const fs::path& away)> gone;
    };
    const Case cases[] = {
        {"removed", [](const fs::path& r, const fs::path&) { fs::remove_all(r); }},
        {"moved away", [](const fs::path& r, const fs::path& away) { fs::rename(r, away); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.w);
        const fs::path away = f.tmp / "away";
        c.gone(f.root, away);
        // The folder is made again only after the loss has been reported, so the two steps cannot
        // merge into one.
        EXPECT_TRUE(seen_until(*f.w, {""}).count("")) << "the lost track";
        fs::create_directories(f.root / "maps" / "main");
        save(f.root / "maps/main/map.toml", "m");
        const auto found = seen_until(*f.w, {"maps", "maps/main", "maps/main/map.toml"});
        EXPECT_TRUE(found.count("maps/main/map.toml"));
        save(f.root / "a.toml", "again");
        if (fs::exists(away)) save(away / "a.toml", "away");
        const auto seen = seen_until(*f.w, {"a.toml"});
        // The whole set is compared, so a late empty path or a leftover path from maps would fail
        // here.
        EXPECT_EQ(seen, std::set<std::string>{"a.toml"});
        if (!fs::exists(away)) continue;
        // Made again once more, by a copy of the folder moved away.
        fs::remove_all(f.root);
        (void)seen_until(*f.w, {""});
        // The root must not exist at this point: cp -r would otherwise put the copy inside it, as
        // pack/away.
        run({"cp", "-r", away.string(), f.root.string()});
        EXPECT_TRUE(seen_until(*f.w, {"a.toml", "maps/main"}).count("a.toml"));
        // Written after the copy has been reported, this file shows that the subfolder is being
        // watched again, beyond being listed once.
        save(f.root / "maps/main/b.toml", "b");
        EXPECT_TRUE(seen_until(*f.w, {"maps/main/b.toml"}).count("maps/main/b.toml"));
    }
}

TEST(StudioWatch, AnOverflowGivesTheEmptyPathFirst) {
    std::ifstream limit_file("/proc/sys/fs/inotify/max_queued_events");
    long limit = 0;
    limit_file >> limit;
    // An unreadable limit leaves 0 and skips the test, and a huge one would need too many files. A
    // limit of 16384 gives 8292 files and 16584 events, 200 more than fit.
    if (limit <= 0 || limit > 100000) GTEST_SKIP() << "queue limit " << limit;
    testing_support::TempDir tmp;
    const fs::path root = fs::canonical(tmp.path());
    auto reader = ui::studio::watch::Reader::open(root);
    ASSERT_TRUE(reader) << reader.error();
    // Two events a file (made, closed after writing), nothing read meanwhile.
    for (long i = 0; i < limit / 2 + 100; ++i) save(root / ("f" + std::to_string(i)), "");
    const auto notes = reader->drain();
    const auto paths = ui::studio::watch::package_paths(root, notes);
    ASSERT_FALSE(paths.empty());
    // The system adds its overflow event at the end of the queue, yet the empty path has to come
    // first, ahead of the paths that were still recorded. Those keep their order, so f0 follows.
    EXPECT_EQ(paths.front(), "");
    EXPECT_EQ(paths[1], "f0");
}

}  // namespace watch_test
}  // namespace
