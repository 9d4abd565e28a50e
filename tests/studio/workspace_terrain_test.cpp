// The workspace's terrain documents: strokes as undo steps over the touched
// rectangle, palettes from the map file, saving, and pictures changed on
// disk, on temporary packages with pictures the tests make.
#include <gtest/gtest.h>

#include "studio/workspace.h"
#include "support/support.h"

namespace {
namespace workspace_terrain_test {

namespace fs = std::filesystem;
using namespace studio;
namespace terrain = pack::terrain;

using Cells = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Builds a square picture with the same code in every cell, so a test can tell pictures apart by
// size and code alone. The encode result is dereferenced unchecked, so the palette must be one
// that can draw `code`. The bytes come back as a string because `put` and `write_file` take one.
std::string png(std::uint32_t size, std::uint8_t code, const terrain::Palette& palette = {}) {
    terrain::TerrainGrid g{size, size, std::vector<std::uint8_t>(std::size_t{size} * size, code)};
    const auto bytes = *terrain::encode(g, palette);
    return std::string(bytes.begin(), bytes.end());
}

// The workspace takes picture bytes as a vector of `std::uint8_t`, while `png` and `read_file`
// give strings; this bridges the two.
std::vector<std::uint8_t> as_bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// A package with two maps, a and b, each with a 50 by 50 picture of code 6, so a 6 read later
// means an untouched or restored cell. `tmp` is declared before `ws`, so the folder is removed
// after the workspace is destroyed.
struct Fixture {
    testing_support::TempDir tmp;
    Workspace ws;
    Fixture() {
        put("package.toml", "id = \"p\"\n");
        for (const std::string id : {"a", "b"}) {
            put("maps/" + id + "/map.toml", "title = \"t\"\n");
            put("maps/" + id + "/terrain.png", png(50, 6));
        }
        // Opened last, once the files are in place: the workspace needs package.toml to accept the
        // folder.
        ws = std::move(*Workspace::open(tmp.path()));
    }
    void put(const std::string& rel, const std::string& bytes) {
        fs::create_directories((tmp / rel).parent_path());
        testing_support::write_file(tmp / rel, bytes);
    }
    // Opens the picture if need be and hands back its document. For one already open,
    // `open_terrain` gives the index of the same document, so unsaved painting is visible through
    // this call.
    paint::TerrainDoc& doc(const std::string& id) { return ws.terrain[*ws.open_terrain(id)]; }
    // Reads a cell as a rectangle of 1 by 1; x and y must lie on the map.
    std::uint8_t at(const std::string& id, std::uint32_t x, std::uint32_t y) {
        return doc(id).rect(x, y, 1, 1)[0];
    }
};

TEST(StudioTerrain, AStrokeIsOneStepOverTheRectangleItTouched) {
    Fixture f;
    // The cells span x from 2 to 7 and y from 1 to 5, so the step must cover a rectangle at (2,
    // 1), 6 wide and 5 high, although just two of its 30 cells change.
    ASSERT_TRUE(f.ws.paint("a", Cells{{2, 5}, {7, 1}}, 1));
    f.ws.paint_end();
    // An assertion that stops the test, since `back()` on an empty undo list is undefined.
    ASSERT_EQ(f.ws.history.undo.size(), 1u);
    const auto& step = f.ws.history.undo.back();
    EXPECT_EQ(step.label, "paint a terrain");
    const auto& t = std::get<history::Terrain>(step.change.kind);
    EXPECT_EQ(t.path, "maps/a/terrain.png");
    EXPECT_EQ(std::tie(t.x, t.y, t.w, t.h), std::make_tuple(2u, 1u, 6u, 5u));
    for (std::uint32_t row = 0; row < 5; ++row)
        for (std::uint32_t col = 0; col < 6; ++col) {
            // The step stores its cells row by row, relative to the rectangle's corner. Cell (2,
            // 5) is column 0, row 4, index 24; cell (7, 1) is column 5, row 0, index 5. The other
            // cells carry 6 both before and after.
            const std::size_t i = col + row * 6u;
            const bool painted = (col == 0 && row == 4) || (col == 5 && row == 0);
            EXPECT_EQ(t.before[i], 6) << col << "," << row;
            EXPECT_EQ(t.after[i], painted ? 1 : 6) << col << "," << row;
        }
    EXPECT_TRUE(f.ws.any_dirty());
    ASSERT_TRUE(f.ws.undo());
    EXPECT_EQ(f.at("a", 2, 5), 6);
    // Dirtiness follows the content compared with what was saved, not the number of edits made:
    // undoing the one stroke makes the document clean again.
    EXPECT_FALSE(f.ws.any_dirty());
    ASSERT_TRUE(f.ws.redo());
    EXPECT_EQ(f.at("a", 7, 1), 1);
}

TEST(StudioTerrain, StrokeCases) {
    {
        SCOPED_TRACE("one cell painted three times, then undone");
        Fixture f;
        // Three calls with no `paint_end` between them are one stroke. Its step must remember the
        // code from before the first call, so undo gives 6 and not the 2 that the last call
        // painted over.
        for (std::uint8_t code : {1, 2, 3}) ASSERT_TRUE(f.ws.paint("a", Cells{{3, 3}}, code));
        f.ws.paint_end();
        EXPECT_EQ(f.ws.history.undo.size(), 1u);
        ASSERT_TRUE(f.ws.undo());
        EXPECT_EQ(f.at("a", 3, 3), 6);
    }
    {
        SCOPED_TRACE("two maps give two steps");
        Fixture f;
        ASSERT_TRUE(f.ws.paint("a", Cells{{1, 1}}, 2));
        // `paint_codes` takes x, y and a code for each cell, so one call can paint several codes.
        // No `paint_end` comes before it: painting another map has to close the stroke on a by
        // itself, or the cells of two pictures would share a step.
        ASSERT_TRUE(f.ws.paint_codes("b", {{4, 4, 3}, {5, 4, 9}}));
        EXPECT_EQ(f.ws.history.undo.size(), 1u) << "the stroke on a ends when b is painted";
        f.ws.paint_end();
        ASSERT_EQ(f.ws.history.undo.size(), 2u);
        EXPECT_EQ(f.ws.history.undo[0].label, "paint a terrain");
        EXPECT_EQ(f.ws.history.undo[1].label, "paint b terrain");
        EXPECT_EQ(f.at("b", 5, 4), 9);
    }
    {
        SCOPED_TRACE("cells off the map are passed over");
        Fixture f;
        // Columns and rows run from 0 to 49, so 50 is the first one outside. The negative and the
        // largest 64-bit values check that the range test comes before any narrowing to the
        // picture's unsigned coordinates. The call still succeeds, as a brush over the edge is no
        // error.
        ASSERT_TRUE(f.ws.paint("a", Cells{{-1, 0}, {0, -1}, {50, 0}, {0, 50}, {INT64_MAX, 0}}, 1));
        f.ws.paint_end();
        EXPECT_TRUE(f.ws.history.undo.empty());
        EXPECT_FALSE(f.ws.any_dirty());
    }
    {
        SCOPED_TRACE("a stroke painting every cell back leaves no step");
        Fixture f;
        ASSERT_TRUE(f.ws.paint("a", Cells{{1, 1}}, 2));
        // Code 6 is what the cell held before the stroke, so at its end nothing differs and an
        // undo step would do nothing.
        ASSERT_TRUE(f.ws.paint("a", Cells{{1, 1}}, 6));
        f.ws.paint_end();
        EXPECT_TRUE(f.ws.history.undo.empty());
    }
    {
        SCOPED_TRACE("undo closes a running stroke first");
        Fixture f;
        // The stroke is left running on purpose. Undo has to turn it into a step first and then
        // take that step back, otherwise there would be nothing to undo here.
        ASSERT_TRUE(f.ws.paint("a", Cells{{1, 1}}, 2));
        EXPECT_EQ(*f.ws.undo(), "paint a terrain");
        EXPECT_EQ(f.at("a", 1, 1), 6);
        EXPECT_FALSE(f.ws.stroke);
    }
    {
        SCOPED_TRACE("a stroke inside an edit group joins it");
        Fixture f;
        f.ws.begin_group();
        ASSERT_TRUE(f.ws.paint("a", Cells{{1, 1}}, 2));
        // No `paint_end` here either: closing the group takes in the running stroke, and the
        // group's label replaces "paint a terrain".
        f.ws.end_group("tool");
        ASSERT_EQ(f.ws.history.undo.size(), 1u);
        EXPECT_EQ(f.ws.history.undo[0].label, "tool");
        ASSERT_TRUE(f.ws.undo());
        EXPECT_EQ(f.at("a", 1, 1), 6);
    }
}

TEST(StudioTerrain, APictureThatCannotBeOpenedPaintsNothing) {
    Fixture f;
    // Starts a stroke on a and leaves it running, to see whether the failure on c disturbs it.
    ASSERT_TRUE(f.ws.paint("a", Cells{{1, 1}}, 2));
    f.put("maps/c/map.toml", "");
    // Map c is added after the workspace was opened, and its map.toml is readable, so the picture
    // is what the refusal is about.
    f.put("maps/c/terrain.png", "not a picture");
    const auto r = f.ws.paint("c", Cells{{1, 1}}, 2);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("maps/c/terrain.png cannot be painted: ")) << r.error();
    ASSERT_TRUE(f.ws.stroke) << "the running stroke is left as it was";
    EXPECT_EQ(f.ws.stroke->path, "maps/a/terrain.png");
    EXPECT_FALSE(f.ws.paint("none", Cells{{1, 1}}, 2));
    // Neither failed call leaves a half-opened document behind; a's is the one there.
    EXPECT_EQ(f.ws.terrain.size(), 1u);
}

TEST(StudioTerrain, PalettesComeFromTheMapFileUnsavedEditsIncluded) {
    Fixture f;
    terrain::Palette odd;
    // The picture of b draws code 6 in a colour the default palette does not give that code, so
    // decoding it depends on b's map file.
    odd.colours[6] = {1, 2, 3};
    f.put("maps/b/terrain.png", png(50, 6, odd));
    // One value of the wrong type beside a good one: the number for `grass_plain` leaves code 6 at
    // its default, while `road` sets code 4 to hex 0a, 0b, 0c, that is 10, 11, 12.
    f.put("maps/a/map.toml", "[terrain_palette]\ngrass_plain = 7\nroad = \"#0a0b0c\"\n");
    auto a = f.ws.palette_of("a");
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->colours[4], (terrain::Rgb{10, 11, 12}));
    EXPECT_EQ(a->colours[6], terrain::DEFAULT_COLOURS[6]) << "a value that is no text is ignored";
    ASSERT_TRUE(f.ws.open_terrain("a"));

    EXPECT_FALSE(f.ws.open_terrain("b")) << "the picture's colour is not in b's palette";
    const std::size_t b_map = *f.ws.open_doc("maps/b/map.toml");
    // The edit is made in the open document and not saved, yet it is enough for b's picture to
    // open: the palette is read from the studio's text before the disk's.
    f.ws.docs[b_map].text = "terrain_palette = { grass_plain = \"#010203\" }\n";
    ASSERT_TRUE(f.ws.open_terrain("b"));
    EXPECT_EQ(f.ws.palette_of("b")->colours[6], (terrain::Rgb{1, 2, 3}));

    const std::size_t a_map = *f.ws.open_doc("maps/a/map.toml");
    // a's picture was opened while road was (10, 11, 12). Its cells were decoded with that
    // palette, so a later edit of the map file must not change the palette under them.
    f.ws.docs[a_map].text = "terrain_palette = { road = \"#000001\" }\n";
    EXPECT_EQ(f.doc("a").palette.colours[4], (terrain::Rgb{10, 11, 12}))
        << "an open document keeps its palette";
    // An unclosed array is not valid TOML. The palette is then an error and does not fall back to
    // the default colours, which could misread a picture.
    f.ws.docs[a_map].text = "terrain_palette = [\n";
    EXPECT_FALSE(f.ws.palette_of("a"));
}

TEST(StudioTerrain, Saving) {
    Fixture f;
    const std::size_t a = *f.ws.open_terrain("a");
    // Another picture on disk shows whether the clean document wrote.
    f.put("maps/a/terrain.png", png(100, 5));
    // Saving a clean document succeeds without touching the file, so the picture of 100 by 100
    // must still be there.
    ASSERT_TRUE(f.ws.save_terrain(a));
    EXPECT_EQ(testing_support::read_file(f.tmp / "maps/a/terrain.png"), png(100, 5));
    // One document is open, at index 0; an index past the end is an error with a message, not an
    // access out of range.
    EXPECT_EQ(f.ws.save_terrain(7).error(), "no open terrain 7");

    ASSERT_TRUE(f.ws.paint("a", Cells{{0, 0}}, 2));
    f.ws.paint_end();
    ASSERT_TRUE(f.ws.save_all());
    EXPECT_FALSE(f.ws.any_dirty());
    const std::string written = testing_support::read_file(f.tmp / "maps/a/terrain.png");
    const auto grid = terrain::decode(as_bytes(written), terrain::Palette{});
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->codes[0], 2);
    // Code 6, not the 5 that lay on disk: the file now holds the document's own cells.
    EXPECT_EQ(grid->codes[1], 6);
    // After a save the document remembers exactly the bytes it wrote. `on_disk_terrain` relies on
    // this to recognise the studio's own file as no outside change.
    EXPECT_EQ(f.doc("a").saved_bytes, as_bytes(written));
}

// `on_disk_terrain` gives true when it reloaded the document, false when it left it alone, and an
// error when the picture cannot be read. It works on the bytes handed to it, so most cases never
// put the new picture on disk.
TEST(StudioTerrain, PicturesChangedOnDisk) {
    const std::string path = "maps/a/terrain.png";
    {
        SCOPED_TRACE("not open, or the same bytes");
        Fixture f;
        EXPECT_FALSE(*f.ws.on_disk_terrain(path, as_bytes(png(50, 5))));
        (void)f.ws.open_terrain("a");
        // These are the bytes the document was opened from, so there is nothing to reload and no
        // undo step.
        EXPECT_FALSE(*f.ws.on_disk_terrain(path, as_bytes(png(50, 6))));
        EXPECT_TRUE(f.ws.history.undo.empty());
    }
    {
        SCOPED_TRACE("unsaved painting stays and the change waits for an answer");
        Fixture f;
        ASSERT_TRUE(f.ws.paint("a", Cells{{0, 0}}, 2));
        f.ws.paint_end();
        // A dirty document is not overwritten. False here means the change was set aside: the path
        // goes into `unanswered`, and both ways of saving refuse until it is answered.
        EXPECT_FALSE(*f.ws.on_disk_terrain(path, as_bytes(png(50, 5))));
        EXPECT_EQ(f.at("a", 0, 0), 2);
        EXPECT_EQ(f.at("a", 1, 0), 6);
        EXPECT_EQ(f.ws.history.undo.size(), 1u);
        EXPECT_EQ(f.ws.unanswered, std::vector<std::string>{path});
        const std::string refused =
            "cannot save " + path + ": it changed on disk, and the change is not answered yet";
        EXPECT_EQ(f.ws.save_terrain(0).error(), refused);
        EXPECT_EQ(f.ws.save_all().error(), refused);
        // The refused saves wrote nothing, so the disk still has the fixture's first picture.
        EXPECT_EQ(testing_support::read_file(f.tmp / path), png(50, 6));
    }
    {
        SCOPED_TRACE("kept: the next save writes the painting");
        Fixture f;
        ASSERT_TRUE(f.ws.paint("a", Cells{{0, 0}}, 2));
        f.ws.paint_end();
        // Unlike the case above, the new picture is really on disk, because this case goes on to
        // save over it.
        f.put(path, png(50, 5));
        EXPECT_FALSE(*f.ws.on_disk_terrain(path, as_bytes(png(50, 5))));
        // Keeping the painting records the disk's bytes as the saved ones and leaves the cells
        // alone. The same bytes reported again are then no news, and the question does not return.
        ASSERT_TRUE(f.ws.keep_mine_terrain(path, as_bytes(png(50, 5))));
        EXPECT_TRUE(f.ws.unanswered.empty());
        EXPECT_FALSE(*f.ws.on_disk_terrain(path, as_bytes(png(50, 5))));
        EXPECT_TRUE(f.ws.unanswered.empty()) << "the kept bytes are the saved ones";
        ASSERT_TRUE(f.ws.save_all());
        const auto grid =
            terrain::decode(as_bytes(testing_support::read_file(f.tmp / path)), terrain::Palette{});
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->codes[0], 2);
        // Cell 1 was never painted: 6 shows that the whole document was written, 5 would mean the
        // disk's picture was mixed in.
        EXPECT_EQ(grid->codes[1], 6);
    }
    {
        SCOPED_TRACE("reloaded: the disk's picture, the painting one undo away");
        Fixture f;
        ASSERT_TRUE(f.ws.paint("a", Cells{{0, 0}}, 2));
        f.ws.paint_end();
        EXPECT_FALSE(*f.ws.on_disk_terrain(path, as_bytes(png(50, 5))));
        // The reload is a step of its own on top of the stroke. One undo therefore brings back the
        // painted 2, not the 6 from before the painting.
        ASSERT_TRUE(f.ws.take_disk_terrain(path, as_bytes(png(50, 5))));
        EXPECT_TRUE(f.ws.unanswered.empty());
        EXPECT_EQ(f.at("a", 0, 0), 5);
        EXPECT_FALSE(f.ws.any_dirty());
        ASSERT_TRUE(f.ws.undo());
        EXPECT_EQ(f.at("a", 0, 0), 2);
    }
    {
        SCOPED_TRACE("a clean picture reloads; undo brings the old one back unsaved");
        Fixture f;
        (void)f.ws.open_terrain("a");
        EXPECT_TRUE(*f.ws.on_disk_terrain(path, as_bytes(png(50, 5))));
        EXPECT_EQ(f.ws.history.undo.back().label, "outside change: maps/a/terrain.png");
        EXPECT_EQ(f.at("a", 3, 3), 5);
        EXPECT_FALSE(f.ws.any_dirty());
        ASSERT_TRUE(f.ws.undo());
        EXPECT_EQ(f.at("a", 3, 3), 6);
        // The reload made the disk's picture the saved one, so the old cells brought back by undo
        // now differ from it and count as unsaved.
        EXPECT_TRUE(f.ws.any_dirty());
    }
    {
        SCOPED_TRACE("an enlarged picture undone: code 0 where the old one had no cells");
        Fixture f;
        (void)f.ws.open_terrain("a");
        // The document grows from 50 to 100 cells a side. Undo puts the old cells back without
        // shrinking it: (49, 49) is the last cell the old picture had, and (50, 0) the first
        // column it lacked.
        EXPECT_TRUE(*f.ws.on_disk_terrain(path, as_bytes(png(100, 5))));
        EXPECT_EQ(f.doc("a").width(), 100u);
        ASSERT_TRUE(f.ws.undo());
        EXPECT_EQ(f.at("a", 49, 49), 6);
        EXPECT_EQ(f.at("a", 50, 0), 0);
        EXPECT_EQ(f.at("a", 99, 99), 0);
    }
    {
        SCOPED_TRACE("a shrunk picture undone within its new size");
        Fixture f;
        // Replaced before it is opened, so the document starts 100 wide and the reload shrinks it
        // to 50. Undo restores the old codes that fit and keeps the new width.
        f.put(path, png(100, 6));
        (void)f.ws.open_terrain("a");
        EXPECT_TRUE(*f.ws.on_disk_terrain(path, as_bytes(png(50, 5))));
        ASSERT_TRUE(f.ws.undo());
        EXPECT_EQ(f.doc("a").width(), 50u);
        EXPECT_EQ(f.at("a", 49, 49), 6);
    }
    {
        SCOPED_TRACE("a picture that does not decode keeps the old document");
        Fixture f;
        (void)f.ws.open_terrain("a");
        // The result itself is tested here, not the bool inside it: junk is an error, unlike the
        // plain false of a change that was set aside.
        EXPECT_FALSE(f.ws.on_disk_terrain(path, as_bytes("junk")));
        EXPECT_EQ(f.at("a", 0, 0), 6);
        EXPECT_TRUE(f.ws.history.undo.empty());
    }
}

// The open picture deleted on disk counts as unsaved, so a save writes it
// again; the picture back is taken as before it went: the same one makes it
// clean unless painted since, another reloads it.
TEST(StudioTerrain, APictureGoneFromDiskIsUnsaved) {
    const std::string path = "maps/a/terrain.png";
    // Each case takes the picture away, may paint a cell, then either puts a picture back or
    // saves. Code 6 is the picture as it was, 5 a different one.
    struct Case {
        const char* name;
        bool painted;     // a cell painted once it was gone
        bool back;        // the picture put back, else Save all
        std::uint8_t as;  // the code of the picture back
    };
    for (const Case c : {Case{"back", false, true, 6}, Case{"painted, then back", true, true, 6},
                         Case{"another back", false, true, 5}, Case{"saved", false, false, 6},
                         Case{"painted, then saved", true, false, 6}}) {
        SCOPED_TRACE(c.name);
        Fixture f;
        (void)f.ws.open_terrain("a");
        EXPECT_TRUE(f.ws.gone_unmarked().empty());
        fs::remove(f.tmp / path);
        // `gone_unmarked` lists open pictures whose file is missing until `on_disk_gone` marks
        // them, so the same loss is reported once.
        EXPECT_EQ(f.ws.gone_unmarked(), std::vector<std::string>{path});
        EXPECT_TRUE(f.ws.on_disk_gone(path));
        EXPECT_FALSE(f.ws.on_disk_gone(path)) << "once";
        EXPECT_TRUE(f.ws.gone_unmarked().empty());
        EXPECT_TRUE(f.ws.any_dirty());
        if (c.painted) {
            ASSERT_TRUE(f.ws.paint("a", Cells{{0, 0}}, 2));
            f.ws.paint_end();
        }
        if (c.back) {
            f.put(path, png(50, c.as));
            // With code 6 the bytes equal the saved ones and nothing reloads; with 5 the picture
            // is reloaded at once. Being marked as gone must not count as painting, or that case
            // would wait for an answer instead.
            EXPECT_EQ(*f.ws.on_disk_terrain(path, as_bytes(png(50, c.as))), c.as != 6);
            EXPECT_EQ(f.ws.any_dirty(), c.painted);
            // Cell (1, 0) is left out of the painting, so it shows which picture the document
            // holds.
            EXPECT_EQ(f.at("a", 1, 0), c.as);
            continue;
        }
        // The unpainted case matters most: no cell changed, yet the missing file has to be written
        // again.
        ASSERT_TRUE(f.ws.save_all());
        EXPECT_FALSE(f.ws.any_dirty());
        const auto grid =
            terrain::decode(as_bytes(testing_support::read_file(f.tmp / path)), terrain::Palette{});
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->codes[0], c.painted ? 2 : 6);
        EXPECT_EQ(grid->codes[1], 6);
    }
}

}  // namespace workspace_terrain_test
}  // namespace
