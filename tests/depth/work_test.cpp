/*
 * Checks how pictures become cards: through a direct call, through the cache on disk, and through
 * a service with its own worker threads. A fake model and a fake cutter stand in for the real
 * ones, so the results can be worked out from the first byte of a picture. The fake model passes a
 * gate, then notes each run in a shared record. Tests hold workers back with the gate and read the
 * record to see what ran and on which thread. Since the workers run on their own, the service
 * tests poll with a time limit.
 */
#include "depth/work.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/thread.h"
#include "depth/cache.h"
#include "support/support.h"

namespace {
namespace depth_work_tests {

namespace fs = std::filesystem;
using depth::Cards;
using depth::queue::Job;
using depth::queue::Triple;
using ka::cards::Card;
using testing_support::TempDir;
using testing_support::write_file;

// Both fake_cut and the expected values use this one card, so an equality check shows that the
// list came through unchanged.
const Card CARD{{{0, 0}, {2, 0}, {2, 2}}, {0, 1, 2}, {1, 2}, false};

// A door that workers wait at until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    // Starts open, so a test that never calls close() gets a model that runs at once.
    bool open = true;
    void close() {
        std::lock_guard lock(mutex);
        open = false;
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        // Wakes the whole crowd, as several workers may wait here; the lock is already given back,
        // so they don't wake just to block on it.
        cv.notify_all();
    }
    void pass() {
        std::unique_lock lock(mutex);
        // The condition is tested before the first sleep, so a release() that came before pass()
        // is not missed.
        cv.wait(lock, [&] { return open; });
    }
};

// Held by shared pointer from both the test and the model, so it can still be read after the model
// is destroyed.
struct Record {
    std::mutex mutex;
    std::vector<std::string> threads;
    std::vector<int> priorities;
    int runs = 0;
    bool gone = false;
};

// Depth maps of the right size (or none when `fails`), noting who asked.
class FakeDepth final : public depth::DepthSource {
  public:
    FakeDepth(std::shared_ptr<Record> record, std::shared_ptr<Gate> gate, bool fails = false)
        : record_(std::move(record)), gate_(std::move(gate)), fails_(fails) {}
    // The members are destroyed only after this body has run, so record_ can still be used here.
    ~FakeDepth() override {
        std::lock_guard lock(record_->mutex);
        record_->gone = true;
    }
    std::vector<float> depth(const ka::gfx::Image& picture) const override {
        // Must come before the lock: a worker held at the gate would otherwise keep the record
        // locked and block the test that reads it.
        gate_->pass();
        std::lock_guard lock(record_->mutex);
        ++record_->runs;
        record_->threads.push_back(base::thread_name().value_or("?"));
        errno = 0;
        // On Linux the nice value belongs to the thread, so the thread id gives the value of this
        // very worker.
        record_->priorities.push_back(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
        // Comes after the notes, so a failed run is counted in `runs` as well.
        if (fails_) return {};
        return std::vector<float>(std::size_t{picture.width} * picture.height, 1.0f);
    }

  private:
    std::shared_ptr<Record> record_;
    std::shared_ptr<Gate> gate_;
    bool fails_;
};

// One card for every picture whose first byte is not 0.
Cards fake_cut(const ka::gfx::Image& picture, std::span<const float> /*depth*/) {
    if (picture.rgba.empty() || picture.rgba[0] == 0) return {};
    return {CARD};
}

ka::gfx::Image picture(std::uint32_t w, std::uint32_t h, std::uint8_t first) {
    auto image = ka::gfx::Image::blank(w, h);
    // A picture of 0 × 0 has no first byte to set.
    if (!image.rgba.empty()) image.rgba[0] = first;
    return image;
}

template <class F>
bool eventually(F&& f) {
    // Tries up to 400 times with 10 ms between, about 4 seconds in all. The function may have side
    // effects, such as collecting results.
    for (int i = 0; i < 400; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(DepthWork, WorkerCount) {
    // Half the threads, rounded down and kept within 1 to 4: 7 gives 3, 0 still gives 1, and 64
    // stops at 4.
    const std::vector<std::pair<unsigned, std::size_t>> cases = {
        {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 4}, {9, 4}, {64, 4}};
    for (const auto& [threads, workers] : cases) {
        EXPECT_EQ(depth::work::worker_count(threads), workers) << threads;
    }
}

TEST(DepthWork, CardsOfAPictureGoThroughTheCache) {
    const TempDir dir;
    const auto folder = dir / "cards";
    auto record = std::make_shared<Record>();
    const FakeDepth model(record, std::make_shared<Gate>());

    EXPECT_TRUE(depth::cards_for(model, picture(0, 0, 1), folder, fake_cut).empty());
    // An empty picture must not even create the cache folder.
    EXPECT_FALSE(fs::exists(folder));

    const auto pic = picture(3, 2, 1);
    EXPECT_EQ(depth::cards_for(model, pic, folder, fake_cut), Cards{CARD});
    EXPECT_EQ(depth::cards_for(model, pic, folder, fake_cut), Cards{CARD});
    EXPECT_EQ(record->runs, 1);  // the second came from the cache

    // A known empty list is returned as it is, without the model.
    const auto bare = picture(3, 2, 7);
    // The first byte is 7, so a real run would give one card. An empty answer can therefore only
    // come from this stored list.
    ASSERT_TRUE(depth::cache::write(folder, ka::cards::sprite_key(bare), 3, 2, {}));
    EXPECT_TRUE(depth::cards_for(model, bare, folder, fake_cut).empty());
    EXPECT_EQ(record->runs, 1);

    // A failed run is tried again next time: nothing is cached for it.
    const FakeDepth failing(record, std::make_shared<Gate>(), true);
    const auto other = picture(4, 4, 1);
    EXPECT_TRUE(depth::cards_for(failing, other, folder, fake_cut).empty());
    EXPECT_FALSE(depth::cache::read(folder, ka::cards::sprite_key(other), 4, 4));
    EXPECT_EQ(depth::cards_for(model, other, folder, fake_cut), Cards{CARD});

    // A cache that cannot be written still gives the cards.
    write_file(dir / "file", "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(depth::cards_for(model, picture(5, 5, 1), dir / "file", fake_cut), Cards{CARD});
    const auto said = testing::internal::GetCapturedStderr();
    // rfind with position 0 only matches at the start, so this checks the beginning of the message
    // and leaves the reason after it open.
    EXPECT_EQ(said.rfind("depth cache " + (dir / "file").string() + ": ", 0), 0U) << said;
    EXPECT_EQ(depth::cards_for(model, picture(5, 5, 1), std::nullopt, fake_cut), Cards{CARD});
}

TEST(DepthWork, CachedLooksOnlyAtTheCacheFolder) {
    const TempDir dir;
    // Puts the cache folder inside the temporary directory, so the test does not touch the user's
    // own cache.
    const testing_support::EnvVar config("XDG_CONFIG_HOME", dir.path().string());
    EXPECT_EQ(depth::cache_folder(), dir / "morvek" / "cache" / "cards");
    const auto pic = picture(2, 2, 1);
    EXPECT_FALSE(depth::cached(pic));
    ASSERT_TRUE(depth::cache::write(*depth::cache_folder(), ka::cards::sprite_key(pic), 2, 2,
                                    std::vector<Card>{CARD}));
    EXPECT_EQ(depth::cached(pic), Cards{CARD});
}

TEST(DepthWork, OverlayKeepsOnlyLists) {
    depth::queue::Overlay overlay;
    const Triple t{1, 2, 3};
    EXPECT_EQ(overlay.get(t), nullptr);
    overlay.insert(t, {CARD});
    // An empty list must not replace the one already there, while the longer list further down
    // does.
    overlay.insert(t, {});
    ASSERT_NE(overlay.get(t), nullptr);
    EXPECT_EQ(*overlay.get(t), Cards{CARD});
    overlay.insert(t, {CARD, CARD});
    EXPECT_EQ(overlay.get(t)->size(), 2U);
    EXPECT_EQ(overlay.get({1, 2, 4}), nullptr);
    depth::set_unknown(7);
    EXPECT_EQ(depth::unknown(), 7U);
    // The number is kept outside the overlay, so it is put back for the tests that follow.
    depth::set_unknown(0);
}

depth::work::Engine engine(const std::shared_ptr<const depth::DepthSource>& model,
                           std::size_t workers) {
    // The loader ignores the path and hands out the given model. Its captured pointer also keeps
    // the model alive as long as the loader exists.
    return {[model](const fs::path&) { return model; }, fake_cut, workers};
}

TEST(DepthWork, ServiceComputesAtTheLowestPriority) {
    auto record = std::make_shared<Record>();
    auto gate = std::make_shared<Gate>();
    auto service = depth::work::Service::start(
        "m.onnx", std::nullopt, engine(std::make_shared<FakeDepth>(record, gate), 3));
    ASSERT_TRUE(service);
    EXPECT_EQ(service->limit(), 6U);
    EXPECT_TRUE(service->drain().empty());
    EXPECT_EQ(service->in_flight(), 0U);
    for (std::uint32_t i = 0; i < 5; ++i) {
        // The first byte is i % 2, so jobs 1 and 3 get one card and jobs 0, 2 and 4 get none.
        ASSERT_TRUE(
            service->submit(Job{picture(2, 2, static_cast<std::uint8_t>(i % 2)), {i, 0, 0}}));
    }
    // The gate is open and some jobs may be finished by now, yet they count as in flight until
    // drain() hands them over.
    EXPECT_EQ(service->in_flight(), 5U);
    std::vector<depth::queue::Done> done;
    ASSERT_TRUE(eventually([&] {
        for (auto& d : service->drain()) done.push_back(std::move(d));
        return done.size() == 5;
    }));
    EXPECT_EQ(service->in_flight(), 0U);
    EXPECT_TRUE(service->drain().empty());
    EXPECT_EQ(service->in_flight(), 0U);
    // Results may arrive in any order, so the expected size is worked out from the triple, not
    // from the position.
    for (const auto& d : done) EXPECT_EQ(d.cards.size(), d.triple.kind % 2) << d.triple.kind;

    std::lock_guard lock(record->mutex);
    for (const auto& name : record->threads) {
        EXPECT_TRUE(name == "depth-0" || name == "depth-1" || name == "depth-2") << name;
    }
    // 19 is the weakest nice value on Linux.
    for (const int priority : record->priorities) EXPECT_EQ(priority, 19);
}

TEST(DepthWork, DeadLoaderRefusesJobs) {
    auto service = depth::work::Service::start(
        "m.onnx", std::nullopt,
        {[](const fs::path&) { return std::shared_ptr<const depth::DepthSource>(); }, fake_cut, 2});
    ASSERT_TRUE(service);
    // The null model is noticed on a worker's side some time after start(), hence the polling.
    ASSERT_TRUE(eventually([&] { return !service->alive(); }));
    EXPECT_FALSE(service->submit(Job{picture(2, 2, 1), {}}));
    EXPECT_FALSE(service->submit(Job{picture(2, 2, 1), {}}));
    EXPECT_EQ(service->in_flight(), 0U);
    EXPECT_TRUE(service->drain().empty());
}

TEST(DepthWork, DroppingTheServiceDoesNotWait) {
    auto record = std::make_shared<Record>();
    auto gate = std::make_shared<Gate>();
    gate->close();
    {
        auto service = depth::work::Service::start(
            "m.onnx", std::nullopt, engine(std::make_shared<FakeDepth>(record, gate), 1));
        ASSERT_TRUE(service);
        ASSERT_TRUE(service->submit(Job{picture(2, 2, 1), {1, 0, 0}}));
        ASSERT_TRUE(service->submit(Job{picture(2, 2, 1), {2, 0, 0}}));
    }  // the one worker still waits at the gate with the first job
    // Reached only if the service's destructor did not wait, since its worker could not have
    // passed the closed gate.
    gate->release();
    // The queued job is still worked off; then the worker ends and lets the model go.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(record->mutex);
        return record->gone;
    }));
    EXPECT_EQ(record->runs, 2);
}

}  // namespace depth_work_tests
}  // namespace
