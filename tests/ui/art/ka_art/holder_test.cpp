// The art holder on a written install: the preload list and warm queue, the
// budgeted warm-up, failures logged once and the Graphics walk.
#include <gtest/gtest.h>

#include <algorithm>

#include "ka/install/startup.h"
#include "ka/stored.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"

namespace ka_art_holder_test {

using namespace art_test;
using ui::ka_art::KaArt;
using ui::ka_art::Warm;
using ui::ka_art::WarmEntry;

class Holder : public ArtTest {};

// The install is complete here, so the empty store and texture list show that making a holder
// reads nothing by itself. The queue stays empty until preload_all() is called, and warming an
// empty queue costs 0.
TEST_F(Holder, LoadReadsNothingAndWarmsNothing) {
    write_full();
    const KaArt art = holder();
    EXPECT_TRUE(art.warm_queue().empty());
    EXPECT_EQ(art.warm(4.0), 0.0);
    EXPECT_TRUE(textures->made.empty());
    EXPECT_TRUE(store.view().ready.empty());
    EXPECT_FALSE(art.has_depth_service());
}

TEST_F(Holder, FromEnvWithoutAnInstallGivesNoneAndSaysWhy) {
    // Both variables are redirected into the temporary folder, so an install that the machine
    // running the test happens to have cannot be found.
    testing_support::EnvVar home("HOME", tmp.path().string());
    testing_support::EnvVar ka_dir("MORVEK_KA_DIR", (tmp.path() / "nowhere").string());
    // The problem is state shared by the whole process. It is cleared before the call for a known
    // start and again at the end so that later tests do not inherit it.
    ka::install::set_problem(std::nullopt);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(KaArt::from_env());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(log, "Kovendar Ages install not usable, using placeholders: "), 1) << log;
    ka::install::set_problem(std::nullopt);
}

TEST_F(Holder, PreloadListAndWarmQueueInOrder) {
    write_full();
    // A picture the walk finds on disk and listed, and one it leaves out.
    put("Graphics/Extra/b.spi", {1, 2, 3, 4});
    put("Graphics/Extra/note.png", {1});
    const KaArt art = holder();
    const auto plan = art.preload_plan();
    const fs::path g = root / "Graphics";

    std::vector<fs::path> want;
    // The order matters: the queue expected below takes its terrain paths from the first 16
    // entries of this list.
    for (std::string_view file : ka::atlas::TERRAIN_FILES)
        want.push_back(g / "Textures" / std::string(file));
    for (std::uint32_t i = 0; i < 32; ++i) want.push_back(root / ka::atlas::water_frame_file(i));
    // The Units listing is sorted by bytes.
    want.push_back(g / "Units" / "Knight.ugs");
    // By bytes 'K' (0x4B) comes before 'a' (0x61), so Knight precedes archer, and the upper-case
    // extension is accepted too.
    want.push_back(g / "Units" / "archer.UGS");
    want.push_back(g / "Objects" / "Objects.ugs");
    want.push_back(g / "Objects" / "Icons.ugs");
    want.push_back(g / "Objects" / "Persones.ugs");
    want.push_back(g / "Objects" / "Items.ugs");
    // Stops the test if the list is too short, because the iterators below would otherwise run
    // past its end.
    ASSERT_GE(plan.list.size(), want.size());
    EXPECT_EQ(std::vector<fs::path>(plan.list.begin(), plan.list.begin() + want.size()), want);
    // Then the walk: every picture again, with its repeats.
    const std::vector<fs::path> walk(plan.list.begin() + want.size(), plan.list.end());
    // Twice because the picture is found both on disk and in the listing, and the merge does not
    // drop repeats.
    EXPECT_EQ(std::count(walk.begin(), walk.end(), g / "Extra" / "b.spi"), 2);
    EXPECT_EQ(std::count(walk.begin(), walk.end(), g / "Extra" / "note.png"), 0);
    EXPECT_TRUE(std::is_sorted(walk.begin(), walk.end()));

    std::deque<WarmEntry> queue;
    // A terrain entry's code is also its position in the file list, so code 6 goes with the
    // seventh file.
    for (std::uint8_t code = 0; code < 16; ++code)
        queue.push_back({want[code], Warm::terrain(code)});
    const fs::path icons = g / "Objects" / "Icons.ugs";
    const fs::path items = g / "Objects" / "Items.ugs";
    // Id 99 is queued although the sheet has no frame for it. That only shows when the entry is
    // warmed.
    for (std::uint32_t id : {21u, 26u, 99u}) queue.push_back({icons, Warm::portrait(id)});
    for (std::uint32_t id : {1u, 2u}) queue.push_back({items, Warm::item_icon(id)});
    EXPECT_EQ(plan.queue, queue);
}

TEST_F(Holder, NoPortraitOrItemEntriesWithoutTheirSheets) {
    write_full();
    fs::remove(root / "Graphics/Objects/Icons.ugs");
    fs::remove(root / "Graphics/Objects/Items.ugs");
    fs::remove(root / "Graphics/Textures/Rock.lit");
    const auto plan = holder().preload_plan();
    // Of the 16 terrains one file is gone, and no portrait or item is planned without its sheet:
    // 16 - 1 = 15.
    EXPECT_EQ(plan.queue.size(), 15u);
    EXPECT_TRUE(std::all_of(plan.queue.begin(), plan.queue.end(),
                            [](const WarmEntry& e) { return e.warm.kind == Warm::Kind::Terrain; }));
    // The missing file's code is left out and the others keep theirs; the codes are not closed up.
    EXPECT_EQ(std::count_if(plan.queue.begin(), plan.queue.end(),
                            [](const WarmEntry& e) { return e.warm.id == 12; }),
              0);
}

TEST_F(Holder, PreloadHoldsTheQueueAndASecondOneReleasesTheOld) {
    write_full();
    const KaArt art = holder();
    art.preload_all();
    // The holds and the ready files are looked at only once the store has nothing left to do, or
    // the result would depend on timing.
    store.wait_idle();
    const fs::path icons = root / "Graphics/Objects/Icons.ugs";
    // One hold for each queue entry, not for each file: 21, 26 and 99 all need this sheet.
    EXPECT_EQ(store.view().holds.at(icons), 3u);
    EXPECT_TRUE(store.is_ready(root / "Graphics/Units/Knight.ugs"));
    art.preload_all();
    store.wait_idle();
    // Still 3 and not 6: the second preload gives back the holds of the queue it replaces.
    EXPECT_EQ(store.view().holds.at(icons), 3u);
    // 16 terrains, 3 portraits and 2 item icons. The queue is replaced, not extended to 42.
    EXPECT_EQ(art.warm_queue().size(), 21u);
}

TEST_F(Holder, WarmKeepsToTheBudget) {
    write_full();
    const KaArt art = holder();
    art.preload_all();
    store.wait_idle();
    const auto before = art.warm_queue();
    {
        // An empty value still counts as a snapshot run: it matters that the variable is set, not
        // what it holds. Even a large budget then warms nothing and leaves the queue as it was.
        testing_support::EnvVar snapshot("MORVEK_SNAPSHOT", "");
        EXPECT_EQ(art.warm(100.0), 0.0);
        EXPECT_EQ(art.warm_queue(), before);
        EXPECT_TRUE(textures->made.empty());
    }
    // The stepping clock moves 1 ms a reading, three readings an entry.
    const double spent = art.warm(8.0);
    EXPECT_GT(spent, 0.0);
    EXPECT_EQ(textures->made.size(), 3u);
    ASSERT_EQ(art.warm_queue().size(), before.size() - 3);
    // Entries are taken from the front in plan order, so after three the fourth is next.
    EXPECT_EQ(art.warm_queue().front(), before[3]);
    // The made entries' holds are given back.
    const auto holds = store.view().holds;
    // The store may drop a path with no holds or keep it at zero; both mean released. The first
    // entry is a terrain file with a single hold, so warming it once frees it.
    const auto held = holds.find(before[0].path);
    EXPECT_TRUE(held == holds.end() || held->second == 0);
    while (!art.warm_queue().empty()) art.warm(1000.0);
    // Terrain 16, portraits of frames 0 and 1 (99 has none), items 1 and 2.
    EXPECT_EQ(textures->made.size(), 20u);
    EXPECT_EQ(art.warm(4.0), 0.0);
}

TEST_F(Holder, TerrainTexturesAndAFailureLoggedOnce) {
    write_full();
    put("Graphics/Textures/Water.lit", {'L', 'I', 'T', 0, 9});
    const KaArt art = holder();
    const auto land = art.terrain(6);
    ASSERT_TRUE(land);
    EXPECT_EQ(land->width(), 16u);
    // The expected colour is the column, the row and the terrain code, so a swapped axis or a
    // wrong file would show.
    EXPECT_EQ(texel(made(*land), 3, 2), (std::array<std::uint8_t, 4>{3, 2, 6, 255}));
    EXPECT_EQ(art.terrain(6)->id(), land->id());

    testing::internal::CaptureStderr();
    EXPECT_FALSE(art.terrain(1));
    EXPECT_FALSE(art.terrain(1));
    EXPECT_FALSE(art.terrain(200));
    const std::string log = testing::internal::GetCapturedStderr();
    // Code 1 fails twice but is logged once; code 200, which has no file, adds the second line.
    EXPECT_EQ(count(log, "Kovendar Ages art: terrain texture: "), 2) << log;
    EXPECT_EQ(textures->made.size(), 1u);
}

TEST_F(Holder, SheetOfAMissingFileIsEmptyAndLogged) {
    const KaArt art = holder();
    testing::internal::CaptureStderr();
    const auto frames = art.sheet("unit portraits", "Graphics/Objects/Icons.ugs");
    const std::string log = testing::internal::GetCapturedStderr();
    // A failure gives an empty sheet and not a null pointer, so callers have to test the size
    // before they index.
    ASSERT_TRUE(frames);
    EXPECT_TRUE(frames->empty());
    EXPECT_EQ(count(log, "Kovendar Ages art: unit portraits: "), 1) << log;
}

TEST_F(Holder, GraphicsWalkMergesTheListingAndKeepsPictureFiles) {
    const fs::path g = root / "Graphics";
    // The extension is matched without regard to case, so .LIT and .Ugs count, while .png and a
    // name with no extension are left out.
    put("Graphics/A/one.LIT", {1});
    put("Graphics/A/two.Ugs", {1});
    put("Graphics/A/skip.png", {1});
    put("Graphics/A/noext", {1});
    put("Graphics/B.bmp", {1});
    put("Graphics/B/inner.spi", {1});
    // A stored copy is listed under its logical name only.
    const std::vector<std::uint8_t> packed = ka::stored::encode(std::vector<std::uint8_t>(64, 7));
    put("Graphics/C/big.ugs.lz4", packed);
    // A folder sorts before a listed file of the same path.
    put("Graphics/D.lit/in.bmp", {1});
    put("Graphics/D.lit.lz4", packed);
    std::vector<fs::path> out = {"already"};
    KaArt::graphics_files(g, out);
    // Plain files appear twice, from the disk and from the listing. The stored copies appear once,
    // as only the listing gives their logical name. B/inner.spi comes before B.bmp because paths
    // compare part by part and "B" is less than "B.bmp"; as plain text the '.' would sort before
    // the '/'.
    const std::vector<fs::path> want = {
        "already",          g / "A/one.LIT",    g / "A/one.LIT", g / "A/two.Ugs", g / "A/two.Ugs",
        g / "B/inner.spi",  g / "B/inner.spi",  g / "B.bmp",     g / "B.bmp",     g / "C/big.ugs",
        g / "D.lit/in.bmp", g / "D.lit/in.bmp", g / "D.lit",
    };
    EXPECT_EQ(out, want);
    // Results are appended to what the caller passed in, and a missing folder leaves that
    // untouched.
    KaArt::graphics_files(root / "nowhere", out);
    EXPECT_EQ(out, want);
}

}  // namespace ka_art_holder_test
