// The building-cards switch and the per-frame depth tick against a fake
// depth service.
#include <gtest/gtest.h>

#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/switches.h"

namespace ka_art_depth_tick_test {

using namespace art_test;
namespace art = ui::ka_art;

// The value is compared as text, not read as a number: once the blanks around it are trimmed, only
// the exact text 1 turns the switch on. So 01 and 1.0 stay off although they equal one, the blank
// inside "1 1" is not trimmed away, and an unset variable counts as off.
TEST(BuildingCards, OnlyATrimmedOneSwitchesOn) {
    struct Case {
        std::optional<std::string_view> value;
        bool on;
    };
    const Case cases[] = {
        {"1", true},     {" 1 ", true},  {"\t1\n", true}, {std::nullopt, false},
        {"", false},     {"0", false},   {"01", false},   {"1.0", false},
        {"true", false}, {"yes", false}, {"1 1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::ka_art::building_cards_on::parse(c.value), c.on)
            << c.value.value_or("(unset)");
    }
}

class DepthTick : public ArtTest {
  protected:
    // The base set-up and write_full() come first because the objects file is then written again
    // with one more building. Each test makes its own holder afterwards, so the holder meets the
    // finished install.
    void SetUp() override {
        ArtTest::SetUp();
        write_full();
        // Three buildings without cards: sprites 2, 3 and 4.
        std::vector<Object> objects = default_objects();
        // Appended last, so it gets index 4. That is the index the tests below find left in
        // pending once sprites 2 and 3 have been handed over.
        objects.push_back({4, 1, 6, 6, {0, 0, 6, 6}, 4, 11});
        put("Graphics/Objects/Objects.ugs", objects_file(objects));
        cards_switch = true;
    }
};

// Three conditions are checked one at a time: the cards switch, the caller's wish passed as the
// argument, and the snapshot variable. The other two are favourable each time, so an effect can
// only come from the one under test.
TEST_F(DepthTick, NothingWhileOffUnwantedOrInASnapshotRun) {
    {
        cards_switch = false;
        const art::KaArt art = holder();
        art.depth_tick(true);
        EXPECT_FALSE(art.has_depth_service());
        EXPECT_TRUE(textures->made.empty());  // not even the atlas
    }
    cards_switch = true;
    const art::KaArt art = holder();
    art.depth_tick(false);
    {
        // Set only for this inner block, so that just this tick runs as a snapshot run.
        testing_support::EnvVar snapshot("MORVEK_SNAPSHOT", "1");
        art.depth_tick(true);
    }
    EXPECT_TRUE(textures->made.empty());
    EXPECT_EQ(depth->starts, 0);
    // A blocked tick must stop before it asks for the model, not merely before it starts a
    // service.
    EXPECT_EQ(depth->model_asks, 0);
}

TEST_F(DepthTick, NoServiceWithoutWaitingBuildingsOrAModel) {
    {
        depth->model = std::nullopt;
        const art::KaArt art = holder();
        art.depth_tick(true);
        art.depth_tick(true);
        EXPECT_FALSE(art.has_depth_service());
        EXPECT_EQ(depth->model_asks, 2);  // asked again each tick
        // Without a model the buildings stay in the waiting list, so a later tick that does find
        // one can still feed all three.
        EXPECT_EQ(art.atlas()->pending.size(), 3u);
    }
    // Every building covered by cached cards: no model is even asked for.
    depth->model = fs::path("/models/depth.onnx");
    // The first holder already asked twice. The counter goes back to zero so that the check below
    // speaks for the second holder alone.
    depth->model_asks = 0;
    const auto sprites = ka::gfx::map_objects(install);
    // The cache is keyed by the picture, not by the building's codes. It is filled before the
    // second holder is made, whose atlas then finds cards for 2, 3 and 4 and leaves nothing
    // waiting.
    for (std::size_t i : {2, 3, 4})
        depth->cache[ka::cards::sprite_key(sprites->sprites[i].image)] = {one_card()};
    const art::KaArt covered = holder();
    covered.depth_tick(true);
    EXPECT_TRUE(covered.atlas()->pending.empty());
    EXPECT_FALSE(covered.has_depth_service());
    EXPECT_EQ(depth->model_asks, 0);
    EXPECT_EQ(depth->starts, 0);
}

TEST_F(DepthTick, ARefusedRequestStaysFirstAndTheCountIsReported) {
    // The fake service takes two requests and refuses the third: sprites 2 and 3 become jobs, and
    // 4 must remain in pending instead of being dropped with the refusal.
    depth->next_accept = 2;
    const art::KaArt art = holder();
    art.depth_tick(true);
    ASSERT_TRUE(art.has_depth_service());
    EXPECT_EQ(depth->starts, 1);
    FakeService& service = *depth->service;
    ASSERT_EQ(service.jobs.size(), 2u);
    const auto& sprites = art.object_sprites().sprites;
    EXPECT_EQ(service.jobs[0].triple, (art::Triple{1, 3, 1}));
    EXPECT_EQ(service.jobs[0].picture, sprites[2].image);
    EXPECT_EQ(service.jobs[1].triple, (art::Triple{1, 3, 2}));
    EXPECT_EQ(art.atlas()->pending, (std::deque<std::size_t>{4}));
    // The build's count, then in flight plus waiting.
    EXPECT_EQ(depth->unknown, (std::vector<std::uint64_t>{3, 3}));

    // Results arrive: their cards join the overlay and the building draws them.
    service.results.push_back({{1, 3, 1}, {one_card()}});
    service.accept = 5;
    // This tick both collects and feeds. The result for {1, 3, 1} leaves the flight and sprite 4
    // enters it, so three jobs have been sent in all, two are in flight and none waits: the count
    // reported is 2.
    art.depth_tick(true);
    EXPECT_EQ(depth->starts, 1);
    ASSERT_NE(art.atlas()->building_cards(3, 1), nullptr);
    EXPECT_EQ(art.atlas()->building_cards(3, 1)->size(), 1u);
    EXPECT_TRUE(art.atlas()->pending.empty());
    EXPECT_EQ(service.jobs.size(), 3u);
    EXPECT_EQ(depth->unknown.back(), 2u);
}

TEST_F(DepthTick, FeedingStopsAtTheServiceLimit) {
    // With a limit of one, the first tick sends one job and keeps two waiting, which is 1 + 2 = 3
    // unknown. No result arrives before the second tick, so the slot is still taken and nothing
    // more is sent.
    depth->next_cap = 1;
    const art::KaArt art = holder();
    art.depth_tick(true);
    EXPECT_EQ(depth->service->jobs.size(), 1u);
    EXPECT_EQ(art.atlas()->pending.size(), 2u);
    EXPECT_EQ(depth->unknown.back(), 3u);
    art.depth_tick(true);
    EXPECT_EQ(depth->service->jobs.size(), 1u);
}

TEST_F(DepthTick, ADeadServiceCountsOnlyTheWaitingBuildings) {
    depth->next_accept = 2;
    const art::KaArt art = holder();
    art.depth_tick(true);
    ASSERT_EQ(depth->unknown.back(), 3u);
    // The model failed to load: the two jobs in flight are gone for good.
    depth->service->living = false;
    art.depth_tick(true);
    EXPECT_EQ(depth->unknown.back(), 1u);
    EXPECT_EQ(art.atlas()->pending, (std::deque<std::size_t>{4}));
    EXPECT_EQ(depth->service->jobs.size(), 2u);
    EXPECT_EQ(depth->starts, 1);
}

}  // namespace ka_art_depth_tick_test
