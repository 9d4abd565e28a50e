/*
 * Checks the cache of save metadata, which answers by path and file stamp, and the reader threads
 * that fill it in the background. A request queues stamped files, the readers work through the
 * queue, and a result ends up as a cached entry or as a failure noted for that stamp. The queue
 * and the readers belong to the process, not to a test, so a test pauses them to inspect the queue
 * and waits for them before it checks results.
 */
#include <unistd.h>

#include "store_helpers.h"
#include "support/child.h"

namespace {

using namespace save_test;
using testing_support::write_file;

using SaveMetaCache = SaveRoot;

// Resumes the readers however the test ends.
struct Paused {
    Paused() { save::pause_meta_readers(true); }
    // Resuming has to come before waiting, as paused readers would not work off what is queued.
    ~Paused() {
        save::pause_meta_readers(false);
        save::wait_for_meta_readers();
    }
};

TEST_F(SaveMetaCache, HitsOnlyForTheSameStamp) {
    const fs::path f = root() / "a.mvsave";
    const save::FileStamp at{10, 5};
    save::remember_meta(f, at, meta("a"));
    EXPECT_EQ(save::cached_meta(f, at)->name, "a");
    // A hit needs both halves of the stamp to match: {11, 5} and {10, 6} each differ in one. A
    // missing second half is a value of its own, so it does not match 5.
    EXPECT_FALSE(save::cached_meta(f, {11, 5}));
    EXPECT_FALSE(save::cached_meta(f, {10, 6}));
    EXPECT_FALSE(save::cached_meta(f, {10, std::nullopt}));
    save::remember_meta(f, {10, std::nullopt}, meta("b"));
    EXPECT_EQ(save::cached_meta(f, {10, std::nullopt})->name, "b");
    EXPECT_FALSE(save::cached_meta(f, at)) << "the new entry replaced the old";

    // A file changed on disk is read again.
    write_small(f, meta("one"), 1);
    EXPECT_EQ(save::read_meta(f)->name, "one");
    write_small(f, meta("two, longer"), 2);
    EXPECT_EQ(save::read_meta(f)->name, "two, longer");
    EXPECT_EQ(save::cached_meta(f, *save::stamp_of(f))->name, "two, longer");
}

TEST_F(SaveMetaCache, ReadersReadADamagedFileOncePerStamp) {
    const fs::path bad = root() / "bad.mvsave";
    write_file(bad, "not a save");
    const auto stamp = *save::stamp_of(bad);
    const std::vector<save::StampedFile> files = {{bad, stamp}};
    // Capture starts before the request because the readers do the logging, and it ends after the
    // wait so that their line is in it.
    testing::internal::CaptureStderr();
    save::request_metas(files);
    save::wait_for_meta_readers();
    EXPECT_TRUE(save::failed_meta(bad, stamp));
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("saves: " + bad.string() + " is damaged and not listed: "),
              std::string::npos)
        << logged;
    {
        // With running readers an empty queue could just mean that the file had been taken
        // already.
        const Paused paused;
        save::request_metas(files);
        EXPECT_TRUE(save::queued_metas().empty()) << "failed at this stamp: not queued";
    }
    EXPECT_EQ(save::read_meta(bad).error().kind, save::SaveError::Kind::Damaged);
    // Rewritten, it is read again.
    write_small(bad, meta("mended"), 5);
    save::request_metas(std::vector<save::StampedFile>{{bad, *save::stamp_of(bad)}});
    save::wait_for_meta_readers();
    EXPECT_EQ(save::cached_meta(bad, *save::stamp_of(bad))->name, "mended");
}

TEST_F(SaveMetaCache, RequestsGoToTheFrontOnce) {
    const Paused paused;
    const auto item = [&](const char* name) {
        return save::StampedFile{root() / name, save::FileStamp{1, 1}};
    };
    save::remember_meta(root() / "cached", {1, 1}, meta("c"));
    // The queue is a, b after this call. The next one puts c and b in front in the order asked,
    // moves b instead of doubling it and drops the cached file, which gives c, b, a.
    save::request_metas(std::vector{item("a"), item("b")});
    save::request_metas(std::vector{item("c"), item("b"), item("cached")});
    EXPECT_EQ(save::queued_metas(), (std::vector{item("c"), item("b"), item("a")}));
    save::request_metas(std::vector{item("cached")});
    EXPECT_EQ(save::queued_metas().size(), 3u);
}

TEST_F(SaveMetaCache, WarmUpQueuesTheNewestAutosaveFirst) {
    // The manual save has the latest time, 50, and still comes last: autosaves go first, and time
    // decides only among them.
    write_small(root() / "manual" / "m.mvsave", meta("m"), 50);
    write_small(root() / "auto" / "old.mvsave", meta("old"), 10);
    write_small(root() / "auto" / "new.mvsave", meta("new"), 20);
    std::vector<save::StampedFile> queued;
    {
        const Paused paused;
        save::warm_meta_cache();
        save::join_warm_up();
        queued = save::queued_metas();
    }
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].first.filename(), "new.mvsave");
    EXPECT_EQ(queued[1].first.filename(), "old.mvsave");
    EXPECT_EQ(queued[2].first.filename(), "m.mvsave");
    // Leaving the block resumed the readers and waited for them, so the queued files are cached by
    // now.
    for (const auto& [path, stamp] : queued) EXPECT_TRUE(save::cached_meta(path, stamp));
}

// A child forked after this process's readers and save list thread ran (a
// test's second program) warms up and reads through readers of its own.
TEST_F(SaveMetaCache, AForkedChildReadsThroughItsOwnReaders) {
    write_small(root() / "auto" / "first.mvsave", meta("first"), 10);
    save::warm_meta_cache();
    save::wait_for_meta_readers();
    write_small(root() / "manual" / "later.mvsave", meta("later"), 20);
    const auto child = testing_support::in_child({}, [&](std::string& out) {
        alarm(20);  // a wait on a thread the child lacks ends it
        save::warm_meta_cache();
        save::join_warm_up();
        save::wait_for_meta_readers();
        const auto later = root() / "manual" / "later.mvsave";
        const auto meta = save::cached_meta(later, *save::stamp_of(later));
        out = meta ? meta->name : "not read";
        return 0;
    });
    // SIGALRM ends a process by default, so a hang in the child shows up here as a signal.
    EXPECT_EQ(child.signal, 0);
    EXPECT_EQ(child.code, 0) << child.err;
    EXPECT_EQ(child.out, "later");
}

}  // namespace
