// Region copy, clear, cut and paste on temporary packages: clipping to the
// map, locked layers, entries taken by their cell, fresh ids, and a failed
// paste leaving nothing behind.
#include "studio/region.h"

#include <gtest/gtest.h>

#include "studio/workspace.h"
#include "support/support.h"

namespace {
namespace region_test {

namespace fs = std::filesystem;
using namespace studio;
using region::Clip;
using region::ClipTable;
using region::Target;
using select::Mask;

const std::string MAP = "maps/a/map.toml";

// The positions are chosen around the patch at (10, 5) to (13, 7): village_1, the point and the
// trees lie in it, the raiders one row below it, and village_2 and the stones well away. The hero
// lies in it too, but is not among the entries a copy takes.
const std::string ENTRIES =
    "title = \"t\"\n\n[hero]\ncell = [11, 6]\n\n"
    "[[building]]\nid = \"village_1\"\ntype = \"village\"\ncell = [12, 7]\n\n"
    "[[building]]\nid = \"village_2\"\ntype = \"village\"\ncell = [16, 9]\n\n"
    "[[army]]\nid = \"raiders\"\ncell = [11, 8]\nleader = { unit = \"u\" }\n\n"
    "[[point]]\ncell = [10, 5]\n\n"
    "[[object]]\nkind = \"trees\"\ncell = [13, 6]\n\n"
    "[[object]]\nkind = \"stones\"\ncell = [30, 30]\n";

// A map of 50 × 50 cells of code 1 but a 4 × 3 patch of code 9 at (10, 5).
struct Fixture {
    testing_support::TempDir tmp;
    Workspace ws;
    // `map` replaces only the text of map "a"; map "b" always starts with village_1 and village_2,
    // which the tests of fresh ids count on.
    explicit Fixture(const std::string& map = ENTRIES) {
        put("package.toml", "id = \"p\"\n");
        put(MAP, map);
        put("maps/b/map.toml",
            "title = \"b\"\n\n[[building]]\nid = \"village_1\"\ntype = "
            "\"village\"\ncell = [1, 1]\n\n[[building]]\nid = \"village_2\"\n"
            "type = \"village\"\ncell = [2, 2]\n");
        pack::terrain::TerrainGrid g{50, 50, std::vector<std::uint8_t>(2500, 1)};
        for (std::uint32_t y = 5; y < 8; ++y)
            for (std::uint32_t x = 10; x < 14; ++x) g.codes[y * 50 + x] = 9;
        const auto png = *pack::terrain::encode(g, {});
        // Both maps get the same terrain, so "b" has the patch of code 9 as well.
        for (const std::string id : {"a", "b"})
            put("maps/" + id + "/terrain.png", std::string(png.begin(), png.end()));
        ws = std::move(*Workspace::open(tmp.path()));
    }
    void put(const std::string& rel, const std::string& text) {
        fs::create_directories((tmp / rel).parent_path());
        testing_support::write_file(tmp / rel, text);
    }
    // Reads the text held by the workspace, so edits that were not saved are seen.
    std::string text(const std::string& rel = MAP) { return *ws.text_of(rel); }
    // Returns 255 after a recorded failure, a code these tests neither write nor expect, so the
    // comparison in the caller fails too.
    std::uint8_t code(const std::string& id, std::uint32_t x, std::uint32_t y) {
        const auto index = ws.open_terrain(id);
        if (!index) ADD_FAILURE() << index.error();
        return index ? ws.terrain[*index].rect(x, y, 1, 1)[0] : 255;
    }
};

// Both corners are included. The mask is always 50 high, but `w` can make it wider than the map,
// which is how selections past the right edge are made.
Mask rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::uint32_t w = 50) {
    return Mask::of_rect(w, 50, {l, t, r, b});
}

std::vector<std::string> texts(const Clip& clip) {
    std::vector<std::string> out;
    for (const ClipTable& t : clip.tables) out.push_back(t.text);
    return out;
}

TEST(StudioRegion, ACopyTakesTheEntriesWhoseCellIsSelected) {
    Fixture f;
    // Bounds (10, 5) to (13, 7); the village at (16, 9) covers none of it.
    const auto clip = region::copy_selection(f.ws, "a", rect(10, 5, 13, 7), Target{});
    ASSERT_TRUE(clip) << clip.error();
    EXPECT_EQ(std::tie(clip->width, clip->height), std::make_tuple(4u, 3u));
    EXPECT_EQ(clip->terrain, std::vector<std::uint8_t>(12, 9));
    EXPECT_EQ(clip->mask, std::vector<std::uint8_t>(12, 1));
    // Entries come in the order of the file, with cells counted from the corner of the selection:
    // (12, 7) - (10, 5) gives [2, 2], and the trees at (13, 6) give [3, 1].
    EXPECT_EQ(texts(*clip),
              (std::vector<std::string>{
                  "[[building]]\nid = \"village_1\"\ntype = \"village\"\ncell = [2, 2]\n",
                  "[[point]]\ncell = [0, 0]\n", "[[object]]\nkind = \"trees\"\ncell = [3, 1]\n"}));
    EXPECT_EQ(clip->tables[0].kind, 1);
    EXPECT_EQ(clip->tables[2].kind, 4);
    // A copy only reads, so it must leave no undo step.
    EXPECT_TRUE(f.ws.history.undo.empty());
    // Only the village's footprint reaches into this selection: not copied.
    const auto none = region::copy_selection(f.ws, "a", rect(15, 8, 15, 8), Target{});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->tables.empty());
}

TEST(StudioRegion, CopyErrorsAndTheClippedEdge) {
    Fixture f;
    EXPECT_EQ(region::copy_selection(f.ws, "a", Mask::empty(50, 50), Target{}).error(),
              "nothing is selected");
    // The mask is 60 wide, so it does hold these cells; it is the map, 50 wide, that has none of
    // them.
    EXPECT_EQ(region::copy_selection(f.ws, "a", rect(52, 3, 55, 4, 60), Target{}).error(),
              "the selection is outside the map");
    // Columns 47 to 55 are cut to 47 to 49, which with rows 3 and 4 leaves 3 x 2 = 6 codes.
    const auto clip = region::copy_selection(f.ws, "a", rect(47, 3, 55, 4, 60), Target{});
    ASSERT_TRUE(clip);
    EXPECT_EQ(std::tie(clip->width, clip->height), std::make_tuple(3u, 2u));
    EXPECT_EQ(clip->terrain.size(), 6u);
}

TEST(StudioRegion, ALockedTerrainLayerKeepsTheTerrainOut) {
    Fixture f;
    Target locked;
    locked.terrain = false;
    const auto clip = region::copy_selection(f.ws, "a", rect(10, 5, 13, 7), locked);
    ASSERT_TRUE(clip);
    // The lock shows in the mask: all twelve cells are marked as not taken, so a later paste with
    // an open target still writes no terrain.
    EXPECT_EQ(clip->mask, std::vector<std::uint8_t>(12, 0));
    ASSERT_TRUE(region::paste_to(f.ws, "a", *clip, 0, 0, Target{}));
    EXPECT_EQ(f.code("a", 0, 0), 1);
    ASSERT_TRUE(region::clear(f.ws, "a", rect(10, 5, 13, 7), locked, "delete"));
    // Clearing would have set another code here; 9 shows that the locked layer was left alone.
    EXPECT_EQ(f.code("a", 10, 5), 9);
}

TEST(StudioRegion, APasteGivesFreshIdsAndMovesTheCells) {
    Fixture f;
    // One row more than the patch, which brings in the raiders at (11, 8) and a last row of code
    // 1.
    const auto clip = region::copy_selection(f.ws, "a", rect(10, 5, 13, 8), Target{});
    ASSERT_TRUE(clip);
    const auto n = region::paste_to(f.ws, "b", *clip, 40, 30, Target{});
    ASSERT_TRUE(n) << n.error();
    EXPECT_EQ(*n, 4u);
    EXPECT_EQ(f.code("b", 42, 32), 9);
    EXPECT_EQ(f.code("b", 42, 33), 1) << "row 8 is of code 1";
    // Pasting a second time on the same cells is allowed. The ids must then go on from those the
    // first paste used.
    ASSERT_TRUE(region::paste_to(f.ws, "b", *clip, 40, 30, Target{}));
    const std::string b = f.text("maps/b/map.toml");
    // The villages continue after the two that "b" has already. The army doesn't keep the id
    // "raiders" but gets a numbered one, while its other keys are kept. The two points stand next
    // to each other, so the second paste put its point right after the first one's.
    for (const std::string piece :
         {"[[building]]\nid = \"village_3\"\ntype = \"village\"\ncell = [42, 32]\n",
          "[[army]]\nid = \"army_1\"\ncell = [41, 33]\nleader = { unit = \"u\" }\n",
          "[[point]]\ncell = [40, 30]\n\n[[point]]\ncell = [40, 30]\n",
          "[[object]]\nkind = \"trees\"\ncell = [43, 31]\n"})
        EXPECT_NE(b.find(piece), std::string::npos) << piece << " in\n" << b;
    EXPECT_NE(b.find("id = \"village_4\""), std::string::npos) << b;
    EXPECT_NE(b.find("id = \"army_2\""), std::string::npos) << b;
    // Each paste is one step, although it writes terrain and four entries.
    ASSERT_EQ(f.ws.history.undo.size(), 2u);
    EXPECT_EQ(f.ws.history.undo.back().label, "paste");
}

TEST(StudioRegion, EntriesOffTheMapOrOutsideTheTargetAreDropped) {
    Fixture f;
    const auto clip = region::copy_selection(f.ws, "a", rect(10, 5, 13, 8), Target{});
    ASSERT_TRUE(clip);
    // Only the point (0, 0) and the trees (3, 1) land on the map.
    const auto n = region::paste_to(f.ws, "b", *clip, 46, 48, Target{});
    ASSERT_TRUE(n);
    // The village would land at (48, 50) and the army at (47, 51), both below the last row, 49.
    EXPECT_EQ(*n, 2u);
    // A target mask of the one cell (11, 21) takes only the army at (1, 3).
    Target one;
    // The target mask is in cells of the map pasted into, not of the clip: the army's (1, 3) plus
    // (10, 18) is (11, 21).
    one.mask = rect(11, 21, 11, 21);
    const auto m = region::paste_to(f.ws, "b", *clip, 10, 18, one);
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, 1u);
    EXPECT_EQ(f.code("b", 11, 21), 1);
    // The clip has code 9 for this cell, so 1 means that the mask held it back.
    EXPECT_EQ(f.code("b", 10, 18), 1) << "outside the target mask";
}

TEST(StudioRegion, AClearDeletesTheEntriesLastFirstInOneStep) {
    Fixture f(
        "title = \"t\"\n\n[[army]]\nid = \"x\"\ncell = [2, 2]\n\n"
        "[[object]]\nkind = \"trees\"\ncell = [1, 1]\n\n[[object]]\nkind = \"trees\"\ncell = "
        "[9, 9]\n\n[[object]]\nkind = \"stones\"\ncell = [3, 3]\n");
    // The objects have no ids, so they are told apart by position. Deleting object 0 first would
    // move the stones from position 2 to 1, which is why the order runs from the last to the
    // first.
    const auto n = region::clear(f.ws, "a", rect(0, 0, 4, 4), Target{}, "delete");
    ASSERT_TRUE(n) << n.error();
    EXPECT_EQ(*n, 3u);
    EXPECT_EQ(f.text(), "title = \"t\"\n\n[[object]]\nkind = \"trees\"\ncell = [9, 9]\n\n");
    // Clearing sets the terrain to code 6 in the selection, up to and including (4, 4).
    EXPECT_EQ(f.code("a", 4, 4), 6);
    EXPECT_EQ(f.code("a", 5, 5), 1);
    ASSERT_EQ(f.ws.history.undo.size(), 1u);
    EXPECT_EQ(f.ws.history.undo.back().label, "delete");
    // This single undo has to bring back the entries and the terrain together.
    ASSERT_TRUE(f.ws.undo());
    EXPECT_NE(f.text().find("stones"), std::string::npos);
    EXPECT_EQ(f.code("a", 4, 4), 1);
}

TEST(StudioRegion, ACutIsOneStep) {
    Fixture f;
    const auto clip = region::cut(f.ws, "a", rect(10, 5, 13, 7), Target{});
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->tables.size(), 3u);
    EXPECT_EQ(f.code("a", 10, 5), 6);
    EXPECT_EQ(f.text().find("village_1"), std::string::npos);
    // The cut removes entries and clears terrain, yet it leaves one step with its own label, not
    // the "delete" used for a plain clear.
    ASSERT_EQ(f.ws.history.undo.size(), 1u);
    EXPECT_EQ(f.ws.history.undo.back().label, "cut");
}

TEST(StudioRegion, ARejectedEntryUndoesTheWholePaste) {
    Fixture f;
    // The second entry, filed as an army, holds a point that redefines the
    // map's title: the workspace refuses the third on the broken file.
    Clip clip{2,
              1,
              {9, 9},
              std::nullopt,
              {{"[[point]]\ncell = [0, 0]\n", 3},
               {"[[point]]\ncell = [1, 0]\n\n[title]\nx = 1\n", 2},
               {"[[object]]\nkind = \"trees\"\ncell = [1, 0]\n", 4}}};
    // Kept for an exact comparison: by the time the third entry is refused, the first two have
    // already changed the text, and those changes must be taken back.
    const std::string before = f.text("maps/b/map.toml");
    const auto n = region::paste_to(f.ws, "b", clip, 20, 20, Target{});
    ASSERT_FALSE(n);
    EXPECT_EQ(f.text("maps/b/map.toml"), before);
    // The clip carries code 9, so 1 shows that no terrain of the failed paste is left either.
    EXPECT_EQ(f.code("b", 20, 20), 1);
    // The failed paste must not leave a step behind, or the next undo would appear to do nothing.
    EXPECT_TRUE(f.ws.history.undo.empty());
}

}  // namespace region_test
}  // namespace
