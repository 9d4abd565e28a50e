/*
 * Covers the writes that shape a chapter (merged counts, route steps and first visits), then the
 * journal's chapter titles and the cost of moving over land and sea.
 */
#include "rules/events/chronicle.h"
#include "rules/events/journal.h"
#include "rules/game/ships.h"
#include "rules/world/world.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace rules::chronicle {
namespace {

// An entry is merged only when minute, kind and unit all equal those of the last entry: Hired{5,
// 1} and Hired{5, 2} become Hired{5, 3}. The sum saturates, so Fell{6, 1} plus UINT32_MAX stays at
// the maximum instead of wrapping to 0.
TEST(ChronicleWrites, RecordMergesOnlyIntoTheLastEntry) {
    Chronicle c;
    c.record(10, Hired{5, 1});  // opens an untitled chapter from minute 10
    ASSERT_EQ(c.chapters.size(), 1u);
    EXPECT_EQ(c.chapters[0].from_minutes, 10u);
    c.record(10, Hired{5, 2});
    c.record(10, Hired{6, 1});  // another unit
    c.record(10, Fell{6, 1});   // another kind
    c.record(10, Fell{6, UINT32_MAX});
    c.record(11, Fell{6, 1});  // another minute
    c.record(11, ArtefactBought{3});
    c.record(11, ArtefactBought{3});  // not a counted kind
    EXPECT_EQ(c.chapters[0].entries, (std::vector<Entry>{{10, Hired{5, 3}},
                                                         {10, Hired{6, 1}},
                                                         {10, Fell{6, UINT32_MAX}},
                                                         {11, Fell{6, 1}},
                                                         {11, ArtefactBought{3}},
                                                         {11, ArtefactBought{3}}}));
    c.start("Next", 20);
    c.record(20, Dismissed{5, 1});
    c.record(20, Dismissed{5, 1});
    ASSERT_EQ(c.chapters.size(), 2u);
    EXPECT_EQ(c.chapters[1].title, "Next");
    EXPECT_EQ(c.chapters[1].entries, (std::vector<Entry>{{20, Dismissed{5, 2}}}));
}

TEST(ChronicleWrites, RouteStepsAndFirstVisits) {
    Chronicle c;
    // This minute lies on day 2 and the two later counted steps on day 3, hence one step and two.
    // Only the previous cell is compared, so a return to an older cell is a step.
    c.route_step(1440 * 2 + 5, 3, 4);
    c.route_step(1440 * 2 + 6, 3, 4);  // the same cell: nothing
    c.route_step(1440 * 3, 4, 4);
    c.route_step(1440 * 3 + 1, 3, 4);  // back again counts
    ASSERT_EQ(c.chapters.size(), 1u);
    EXPECT_EQ(c.chapters[0].route, (std::vector<Tile>{{3, 4}, {4, 4}, {3, 4}}));
    EXPECT_EQ(c.chapters[0].walk_days, (std::map<std::uint64_t, std::uint32_t>{{2, 1}, {3, 2}}));
    c.note_first_visit(50, 7);
    c.note_first_visit(60, 7);
    EXPECT_EQ(c.chapters[0].entries, (std::vector<Entry>{{50, FirstVisit{7}}}));
    c.start("", 70);
    c.note_first_visit(80, 7);  // a new chapter notes it again
    EXPECT_EQ(c.chapters[1].entries, (std::vector<Entry>{{80, FirstVisit{7}}}));
}

TEST(JournalChapters, NameTheCurrentChapter) {
    journal::History h;
    h.chapter = 2;
    h.name_chapter("  North  ");
    // Chapter 2 needs index 2, so the list grows to three with empty titles in front. The name is
    // stored trimmed.
    EXPECT_EQ(h.titles, (std::vector<std::string>{"", "", "North"}));
    // A blank name clears the title but keeps its slot.
    h.name_chapter("   ");
    EXPECT_EQ(h.titles, (std::vector<std::string>{"", "", ""}));
    h.chapter = 0;
    h.name_chapter("First");
    EXPECT_EQ(h.titles, (std::vector<std::string>{"First", "", ""}));
}

TEST(MixedCost, SeaLandAndBuildings) {
    // Codes: grass (walk 5), coastal water (sail 1), lava (walk 0), a code
    // above 15 (sailing cost 0), a water cell under a building.
    world::World w = world::World::empty(
        "t", map::TileMap::from_codes(map::Grid::Square, 5, 1, {5, 1, 3, 20, 1}, {}), 0);
    world::Location l;
    l.kind = world::LocationKind::Shipyard;
    l.anchor = {4, 0};
    w.locations = {l};
    // Runs after the locations are set, so that the shipyard covers cell 4 when the costs are
    // read.
    w.place_buildings();
    struct Case {
        std::int32_t x, y;
        std::uint16_t cost;
    };
    // Grass costs 25, five times its walk 5. Coastal water costs its sail 1, but the same water
    // under the shipyard costs 6. Lava, code 20 and cells off the map give 0.
    for (const Case c : {Case{0, 0, 25}, Case{1, 0, 1}, Case{2, 0, 0}, Case{3, 0, 0}, Case{4, 0, 6},
                         Case{-1, 0, 0}, Case{5, 0, 0}, Case{0, 1, 0}}) {
        EXPECT_EQ(ships::mixed_cost(w, c.x, c.y), c.cost) << c.x << "," << c.y;
    }
}

}  // namespace
}  // namespace rules::chronicle
