/*
 * Checks two limits on texture making: a queue worked through until its time is spent, and a frame
 * budget that carries overspending into later frames. The first group runs upload_within_budget
 * against a real preloader with a fake decoder and a clock that moves only in the maker, so
 * elapsed time is exact. The second group gives FrameBudget callbacks that merely report a cost,
 * so it needs neither textures nor a clock.
 */
#include "ui/draw/upload.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace up = ui::upload;
using Path = std::filesystem::path;

namespace {

class FakeDecoder : public ka::preload::Seam {
  public:
    base::Result<std::vector<ka::gfx::Image>, ka::KaError> decode(const Path&) override {
        return std::vector<ka::gfx::Image>{ka::gfx::Image::blank(1, 1)};
    }
    std::optional<Path> cache_dir() override { return std::nullopt; }
    bool snapshot() override { return true; }
};

struct Entry {
    Path path;
    int id = 0;
};

// A clock that moves only when a texture is made, by a set cost.
struct UploadRig {
    UploadRig() : store(std::make_shared<FakeDecoder>(), false) {}

    // Decodes ahead, so that a later run finds these paths ready. A failed assert leaves only this
    // helper, not the calling test.
    void ready(const std::vector<Path>& paths) {
        for (const Path& p : paths) ASSERT_TRUE(store.decode_shared(p));
    }
    std::size_t run(std::deque<Entry>& queue, double budget_ms) {
        up::Maker<Entry> maker{[&](const Entry& e) {
                                   made.push_back(e.id);
                                   time += std::chrono::milliseconds(cost_ms);
                               },
                               [](const Entry& e) { return e.path.string(); }};
        // Time counts from Instant{}, where the rig's clock starts; the clock is not reset between
        // runs.
        return up::upload_within_budget(queue, up::Instant{}, budget_ms, maker, store,
                                        [&] { return time; });
    }
    static std::vector<int> ids(const std::deque<Entry>& q) {
        std::vector<int> out;
        for (const Entry& e : q) out.push_back(e.id);
        return out;
    }

    ka::preload::Preloader store;
    up::Instant time{};
    int cost_ms = 1;
    std::vector<int> made;
};

}  // namespace

TEST(UploadWithinBudget, NotReadyEntriesKeepTheirPlace) {
    UploadRig rig;
    rig.ready({"b"});
    std::deque<Entry> queue = {{"a", 1}, {"b", 2}};
    EXPECT_EQ(rig.run(queue, 4.0), 1u);
    EXPECT_EQ(rig.made, std::vector<int>{2});
    EXPECT_EQ(UploadRig::ids(queue), std::vector<int>{1});
}

TEST(UploadWithinBudget, ZeroBudgetMakesNothing) {
    UploadRig rig;
    rig.ready({"b", "c"});
    std::deque<Entry> queue = {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
    // With 0 ms the budget is spent before the first upload, so even the ready entries 2 and 3
    // stay queued, in order.
    EXPECT_EQ(rig.run(queue, 0.0), 0u);
    EXPECT_TRUE(rig.made.empty());
    EXPECT_EQ(UploadRig::ids(queue), (std::vector<int>{1, 2, 3, 4}));
}

TEST(UploadWithinBudget, OneUploadSpendsTheBudget) {
    UploadRig rig;
    rig.ready({"a", "b", "c"});
    rig.cost_ms = 4;
    std::deque<Entry> queue = {{"a", 1}, {"b", 2}, {"c", 3}};
    EXPECT_EQ(rig.run(queue, 4.0), 1u);
    EXPECT_EQ(UploadRig::ids(queue), (std::vector<int>{2, 3}));
    // The clock stands at 4 ms after the first run, so without this reset the second would start
    // with its budget spent. Now two uploads take 1 + 1 = 2 of 4 ms.
    rig.time = {};
    rig.cost_ms = 1;
    EXPECT_EQ(rig.run(queue, 4.0), 2u);
    EXPECT_TRUE(queue.empty());
}

TEST(UploadWithinBudget, ReleasesOneHold) {
    UploadRig rig;
    rig.ready({"a"});
    // The same path twice means two holds; one upload gives back one, leaving 1.
    const std::vector<Path> paths = {"a", "a"};
    rig.store.hold(paths);
    std::deque<Entry> queue = {{"a", 1}};
    EXPECT_EQ(rig.run(queue, 4.0), 1u);
    EXPECT_EQ(rig.store.view().holds.at("a"), 1u);
}

TEST(FrameBudget, ChromeFirstThenArtAndDebt) {
    up::FrameBudget budget;
    std::vector<double> art_budgets;
    auto chrome = [](double spent) { return [spent](double) { return spent; }; };
    auto art = [&](double spent) {
        return [&art_budgets, spent](double b) {
            art_budgets.push_back(b);
            return spent;
        };
    };
    EXPECT_TRUE(budget.frame(chrome(1.5), art(2.0)));
    // A frame has 4 ms: chrome took 1.5, so art is offered 2.5.
    EXPECT_EQ(art_budgets.back(), 2.5);
    EXPECT_EQ(budget.debt(), 0.0);
    EXPECT_TRUE(budget.frame(chrome(4.5), art(0.0)));  // 0.5 owed: one frame skipped
    EXPECT_FALSE(budget.frame(chrome(0), art(0)));
    // Chrome alone overspent, and art was offered 0 rather than -0.5.
    EXPECT_EQ(art_budgets.back(), 0.0);
    // 11 ms spent: 7 owed after this frame, then two frames skipped.
    EXPECT_TRUE(budget.frame(chrome(1.0), art(10.0)));
    EXPECT_EQ(budget.debt(), 7.0);
    // Each skipped frame pays back 4 ms: 7 falls to 3, then to 0 and not below.
    EXPECT_FALSE(budget.frame(chrome(0), art(0)));
    EXPECT_FALSE(budget.frame(chrome(0), art(0)));
    EXPECT_EQ(budget.debt(), 0.0);
    EXPECT_TRUE(budget.frame(chrome(0), art(0)));
}
