/*
 * Drives a preloader that decodes picture files ahead of use on worker threads, with a fake seam
 * in place of disk, cache and decoder. preload queues paths for the workers, decode_shared gets
 * one file for its caller or joins a decode already running, and wait_idle lets the workers finish
 * before their results are checked. To fix the order of threads, a test calls hold_back before the
 * work starts, wait_for_held to know a decode is inside the seam, and open to let it go on.
 */
#include "ka/preload.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace pl = ka::preload;
using ka::gfx::Image;
using Path = std::filesystem::path;

namespace {

// A decoder that counts its calls and can hold chosen files until opened,
// over an in-memory cache.
class CountingSeam : public pl::Seam {
  public:
    explicit CountingSeam(bool with_cache = false, bool snapshot = false)
        : with_cache_(with_cache), snapshot_(snapshot) {}

    // The count goes up before the hold and before the bad.lit error, so blocked and failed calls
    // count too. A good file gives one 2 by 2 picture of 16 bytes, the unit behind the byte totals
    // and the small cap in the tests.
    base::Result<std::vector<Image>, ka::KaError> decode(const Path& path) override {
        std::unique_lock lock(mutex_);
        ++decodes_[path];
        decoders_.insert(std::this_thread::get_id());
        if (held_.contains(path)) {
            ++waiting_;
            changed_.notify_all();
            // The wait gives up the mutex while it sleeps; otherwise a second worker could not
            // enter decode and open could not set the flag. The flag stays set, so later held
            // files pass straight through.
            changed_.wait(lock, [&] { return open_; });
        }
        if (path.filename() == "bad.lit") {
            return base::err(ka::KaError(ka::KaError::BadMagic{"picture"}));
        }
        Image img = Image::blank(2, 2);
        img.rgba[0] = static_cast<std::uint8_t>(path.string().size());
        return std::vector<Image>{img};
    }
    std::optional<Path> cache_dir() override {
        if (!with_cache_) return std::nullopt;
        return Path("/cache");
    }
    std::optional<std::uint64_t> source_key(const Path& path) override {
        return std::hash<std::string>{}(path.string());
    }
    std::optional<std::vector<Image>> read(const Path&, std::uint64_t key) override {
        std::lock_guard lock(mutex_);
        ++reads_;
        auto it = entries_.find(key);
        if (it == entries_.end()) return std::nullopt;
        return it->second;
    }
    void write(const Path&, std::uint64_t key, std::span<const Image> pictures) override {
        std::lock_guard lock(mutex_);
        entries_[key] = {pictures.begin(), pictures.end()};
    }
    bool entry_exists(const Path&, std::uint64_t key) override {
        std::lock_guard lock(mutex_);
        return entries_.contains(key);
    }
    bool snapshot() override { return snapshot_; }

    void hold_back(const Path& path) {
        std::lock_guard lock(mutex_);
        held_.insert(path);
    }
    // Counts arrivals, since waiting_ is not lowered again. It blocks for good if fewer than n
    // held files reach decode, so n must not exceed the threads that can be busy with them.
    void wait_for_held(int n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ >= n; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        // wait_for_held and the blocked decodes sleep on one condition variable, so all are woken
        // to test their own condition.
        changed_.notify_all();
    }
    int decodes(const Path& path) {
        std::lock_guard lock(mutex_);
        return decodes_[path];
    }
    int reads() {
        std::lock_guard lock(mutex_);
        return reads_;
    }
    bool decoded_on(std::thread::id id) {
        std::lock_guard lock(mutex_);
        return decoders_.contains(id);
    }

  private:
    bool with_cache_;
    bool snapshot_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<Path, int> decodes_;
    std::set<std::thread::id> decoders_;
    std::set<Path> held_;
    int waiting_ = 0;
    bool open_ = false;
    int reads_ = 0;
    std::map<std::uint64_t, std::vector<Image>> entries_;
};

// Keeps its own pointer to the seam so a test can read the counters while the store uses it. seam
// is declared first because store is built from it.
struct Rig {
    explicit Rig(bool drop = false, bool with_cache = false, std::uint64_t cap = pl::MEMORY_CAP,
                 bool snapshot = false)
        : seam(std::make_shared<CountingSeam>(with_cache, snapshot)), store(seam, drop, cap) {}
    std::shared_ptr<CountingSeam> seam;
    pl::Preloader store;
};

}  // namespace

TEST(Preload, QueuedOnceAndDecodedOnce) {
    Rig rig;
    // a.lit comes twice in the list and the list is queued twice, so repeats must be skipped
    // whether the file is waiting, being decoded or ready. Two files of 16 bytes make the 32
    // below.
    const std::vector<Path> paths = {"a.lit", "b.lit", "a.lit"};
    rig.store.preload(paths);
    rig.store.preload(paths);
    rig.store.wait_idle();
    EXPECT_EQ(rig.seam->decodes("a.lit"), 1);
    EXPECT_EQ(rig.seam->decodes("b.lit"), 1);
    EXPECT_TRUE(rig.store.is_ready("a.lit"));
    auto view = rig.store.view();
    EXPECT_EQ(view.workers, 2u);
    EXPECT_EQ(view.decoded, 2u);
    EXPECT_EQ(view.bytes, 32u);
}

TEST(Preload, TwoCallersShareOneDecode) {
    Rig rig;
    rig.seam->hold_back("a.lit");
    pl::Pictures first;
    std::thread other([&] { first = *rig.store.decode_shared("a.lit"); });
    rig.seam->wait_for_held(1);
    pl::Pictures second;
    // This thread may arrive while the first decode is still held or after it has ended; both ways
    // it must get the same pictures with no second decode.
    std::thread late([&] { second = *rig.store.decode_shared("a.lit"); });
    rig.seam->open();
    other.join();
    late.join();
    EXPECT_EQ(first, second);
    EXPECT_EQ(rig.seam->decodes("a.lit"), 1);
    EXPECT_EQ(rig.store.decode_file("a.lit"), *first);
}

TEST(Preload, DecodeSharedTakesAQueuedPath) {
    Rig rig;
    rig.seam->hold_back("x.lit");
    rig.seam->hold_back("y.lit");
    const std::vector<Path> paths = {"x.lit", "y.lit", "a.lit", "a.lit"};
    rig.store.preload(paths);
    rig.seam->wait_for_held(2);  // both workers busy
    // With both workers stuck, nobody else can take a.lit, so the calling thread decodes it and it
    // leaves the queue. Once let go, the workers must not decode it again.
    ASSERT_TRUE(rig.store.decode_shared("a.lit"));
    EXPECT_TRUE(rig.seam->decoded_on(std::this_thread::get_id()));
    auto view = rig.store.view();
    EXPECT_TRUE(view.queue.empty());
    EXPECT_FALSE(view.pending.contains("a.lit"));
    rig.seam->open();
    rig.store.wait_idle();
    EXPECT_EQ(rig.seam->decodes("a.lit"), 1);
}

TEST(Preload, ErrorsReachTheCaller) {
    Rig rig;
    auto r = rig.store.decode_shared("bad.lit");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), ka::KaError(ka::KaError::BadMagic{"picture"}));
    // A failure is not kept: the second request decodes again, hence the count of 2, and no
    // pending mark may stay behind.
    EXPECT_FALSE(rig.store.decode_shared("bad.lit"));
    EXPECT_EQ(rig.seam->decodes("bad.lit"), 2);
    EXPECT_TRUE(rig.store.view().pending.empty());
}

TEST(Preload, ForgetReadyKeepsAnEarlierDecodeOut) {
    Rig rig;
    rig.seam->hold_back("a.lit");
    const std::vector<Path> paths = {"a.lit"};
    rig.store.preload(paths);
    rig.seam->wait_for_held(1);
    // The decode began before forget_ready and ends after it, so its result must not enter memory
    // as ready.
    rig.store.forget_ready();
    rig.seam->open();
    rig.store.wait_idle();
    EXPECT_FALSE(rig.store.is_ready("a.lit"));
    EXPECT_EQ(rig.store.view().bytes, 0u);
}

TEST(Preload, DropModeRereadsFromTheCache) {
    Rig rig(/*drop=*/true, /*with_cache=*/true);
    ASSERT_TRUE(rig.store.decode_shared("a.lit"));
    rig.store.wait_idle();
    EXPECT_FALSE(rig.store.is_ready("a.lit"));
    EXPECT_TRUE(rig.store.view().dropped.contains("a.lit"));
    // The pictures left memory but were written to the cache, so this request is met from there
    // and the decode count stays 1.
    auto again = rig.store.decode_shared("a.lit");
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)->size(), 1u);
    EXPECT_EQ(rig.seam->decodes("a.lit"), 1);

    // A held file stays until its last release.
    const std::vector<Path> held = {"b.lit"};
    rig.store.hold(held);
    ASSERT_TRUE(rig.store.decode_shared("b.lit"));
    rig.store.wait_idle();
    EXPECT_TRUE(rig.store.is_ready("b.lit"));
    rig.store.release("b.lit");
    EXPECT_FALSE(rig.store.is_ready("b.lit"));
}

TEST(Preload, ReleaseNeverDropsWithoutDropMode) {
    Rig rig(/*drop=*/false, /*with_cache=*/true);
    const std::vector<Path> held = {"a.lit"};
    rig.store.hold(held);
    ASSERT_TRUE(rig.store.decode_shared("a.lit"));
    rig.store.wait_idle();
    rig.store.release("a.lit");
    rig.store.release("a.lit");
    EXPECT_TRUE(rig.store.is_ready("a.lit"));
    EXPECT_TRUE(rig.store.view().holds.empty());
}

TEST(Preload, MemoryCapStopsTheQueue) {
    // The cap holds one 16-byte picture, and full.lit fills it. A worker that then finishes a
    // decode finds no room, so its result is not kept and the rest of the queue is given up:
    // decoded stays 0 and one file is ready.
    Rig rig(false, false, /*cap=*/16);
    ASSERT_TRUE(rig.store.decode_shared("full.lit"));  // on demand: not capped
    const std::vector<Path> paths = {"b.lit", "c.lit", "d.lit", "e.lit"};
    testing::internal::CaptureStderr();
    rig.store.preload(paths);
    rig.store.wait_idle();
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line =
        "art ahead: the 1024 MiB cap is reached, the rest of the queue decodes on demand";
    std::size_t lines = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++lines;
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, 2u);  // one per worker decode that meets the cap
    EXPECT_EQ(log.find("queue done"), std::string::npos);
    auto view = rig.store.view();
    EXPECT_EQ(view.ready.size(), 1u);
    EXPECT_EQ(view.decoded, 0u);
    EXPECT_LE(rig.seam->decodes("d.lit") + rig.seam->decodes("e.lit"), 1);
    // Asked for later, a file still decodes and stays.
    ASSERT_TRUE(rig.store.decode_shared("e.lit"));
    EXPECT_TRUE(rig.store.is_ready("e.lit"));
}

TEST(Preload, SnapshotRunQueuesNothing) {
    Rig rig(false, false, pl::MEMORY_CAP, /*snapshot=*/true);
    const std::vector<Path> paths = {"a.lit"};
    // Nothing is queued and no worker starts, so the view can be read without wait_idle. A direct
    // request still decodes.
    rig.store.preload(paths);
    auto view = rig.store.view();
    EXPECT_TRUE(view.queue.empty());
    EXPECT_EQ(view.workers, 0u);
    EXPECT_TRUE(rig.store.decode_shared("a.lit"));
}
