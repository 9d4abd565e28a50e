/*
 * Exercises the editor's document from opening a map to saving it, with the undo history and the
 * lookups in between. The opening and saving tests serialise a small scenario, write it to a
 * temporary folder and go through EditorDoc::open and save_to. The history tests take a snapshot
 * of a list, change the scenario directly and then record the step, and undo and redo swap such
 * snapshots in and out. Stamps tie the two halves together: a step keeps its number for life, and
 * the document compares as clean when it stands at the step that was last saved.
 */
#include "editor/doc.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "editor/defaults.h"
#include "editor/palette.h"
#include "editor/validate/self_check.h"
#include "ka/container.h"
#include "ka/files.h"
#include "support/hostile_maps.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
namespace d = editor::doc;
namespace cmd = editor::command;
using d::EditorDoc;
using d::Entry;
using ka::kam::Scenario;
using testing_support::TempDir;

const editor::palette::Names NAMES{};
// The saved stamp of a map that has never been written. Steps are numbered upwards from 1, so no
// step reaches this value and the map stays dirty whatever is undone or redone.
constexpr std::uint64_t NEVER_SAVED = std::numeric_limits<std::uint64_t>::max();

std::string text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> payload_of(const Scenario& s) {
    auto payload = s.to_payload();
    EXPECT_TRUE(payload);
    return *payload;
}

std::vector<std::uint8_t> container_of(const Scenario& s, std::uint16_t kind) {
    auto file = ka::container::encode(kind, payload_of(s));
    EXPECT_TRUE(file);
    return *file;
}

// Equal sides keep the warning about maps that are not square out of the tests that save this one.
// The title differs from the file names used below, so a name taken from the wrong source shows.
Scenario square(std::uint32_t side = 12) {
    Scenario s = editor::defaults::new_scenario({side, side, 5});
    s.title = "Castle Gorn";
    return s;
}

// An entry holding the terrain as it is, after a change of cell 0 to `code`.
Entry paint(EditorDoc& doc, std::uint8_t code, std::optional<std::string> key = {}) {
    // The stamp 0 is only a placeholder: push gives the entry the document's next stamp, which is
    // 1 for the first step.
    Entry e{"Paint terrain", {}, std::move(key), 0};
    // The snapshot has to come before the write to cell 0. Taken after it, it would hold the new
    // terrain, and undo would put back what is already there.
    e.snaps.push_back(doc.take(cmd::TERRAIN));
    doc.scenario.terrain[0] = code;
    return e;
}

std::vector<std::uint64_t> stamps(const std::vector<Entry>& list) {
    std::vector<std::uint64_t> out;
    for (const Entry& e : list) out.push_back(e.stamp);
    return out;
}

// --- Opening ------------------------------------------------------------------------

TEST(DocOpen, ContainerOrRawPayload) {
    TempDir dir;
    const Scenario s = square();
    std::vector<std::uint8_t> raw = payload_of(s);
    // The first four bytes of a payload do not show in the parsed scenario, so they can be
    // overwritten here and the "APpX" case still expects a map equal to `s`.
    raw[0] = 'A';
    raw[1] = 'P';
    raw[2] = 'p';
    raw[3] = 'X';
    std::vector<std::uint8_t> odd = container_of(s, 0x0013);
    odd[1] = 'X';
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool opens;
        std::uint16_t kind;
    } cases[] = {
        {"container", container_of(s, 0x0007), true, 0x0007},
        {"scrambled", container_of(s, 0x0113), true, 0x0113},
        {"raw", payload_of(s), true, d::PLAIN_KIND},
        // Byte 1 is not looked at: a container, and not a readable one.
        {"AXpf", odd, false, 0},
        // Byte 3 is not 'f': read as a raw payload.
        {"APpX", raw, true, d::PLAIN_KIND},
        {"three bytes", {'A', 'I', 'p'}, false, 0},
    };
    for (const auto& c : cases) {
        const fs::path path = dir / (std::string(c.name) + ".KAm");
        testing_support::write_file(path, text(c.bytes));
        auto doc = EditorDoc::open(path, std::nullopt);
        ASSERT_EQ(bool(doc), c.opens) << c.name;
        if (!c.opens) continue;
        EXPECT_EQ(doc->container_kind, c.kind) << c.name;
        EXPECT_EQ(doc->scenario, s) << c.name;
        EXPECT_EQ(doc->origin, d::Origin{d::origin::File{path}}) << c.name;
        EXPECT_EQ(doc->save_path, path) << c.name;
        EXPECT_FALSE(doc->dirty()) << c.name;
        // Stamp 0 stands for the state before any step. An opened file matches that state, so it
        // is clean with an empty history, and the first recorded step gets 1.
        EXPECT_EQ(doc->saved_stamp, 0u);
        EXPECT_EQ(doc->next_stamp, 1u);
        EXPECT_EQ(doc->revision, 0u);
    }
    // The failures are the container's and the payload's own.
    EXPECT_EQ(EditorDoc::open(dir / "AXpf.KAm", std::nullopt).error(),
              ka::container::decode(odd).error());
    // Three bytes are too few to hold the container's mark, which reaches to byte 3, so the file
    // goes to the payload parser and fails with that parser's error.
    const std::vector<std::uint8_t> three{'A', 'I', 'p'};
    EXPECT_EQ(EditorDoc::open(dir / "three bytes.KAm", std::nullopt).error(),
              Scenario::parse_payload(three).error());
    const auto missing = EditorDoc::open(dir / "missing.KAm", std::nullopt);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), ka::KaError::Kind::Io);
}

TEST(DocOpen, AMapPastItsBoundsIsRefusedBeforeItIsUnpacked) {
    TempDir dir;
    // 1.3 KB that would unpack to a 16384 × 16384 picture.
    const fs::path huge = dir / "huge.KAm";
    testing_support::write_file(huge, text(hostile_maps::raw_picture_map()));
    const auto opened = EditorDoc::open(huge, std::nullopt);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message(), "the picture is larger than 4096 × 4096");
    // A file past 256 MiB is not read whole.
    const fs::path long_file = dir / "long.KAm";
    testing_support::write_file(long_file, "");
    // 256u << 20 is 268435456, so the file is a single byte over the limit. Growing an empty file
    // sets its length without the test having to build that much data in memory.
    fs::resize_file(long_file, (256u << 20) + 1);
    const auto too_long = EditorDoc::open(long_file, std::nullopt);
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error().message(), "cannot read " + long_file.string() +
                                              ": the file is larger than 256 MiB, more than a map");
}

TEST(DocOpen, FromTheGameFolderWithoutASavePath) {
    TempDir dir;
    fs::create_directories(dir / "game/maps");
    const fs::path path = dir / "game/maps/Castle.KAm";
    testing_support::write_file(path, text(container_of(square(), 0x13)));
    // The second argument names the game's own map folder. A map inside it opens without a save
    // path, so a quick save has no target there. The suggested name is the file's stem, "Castle",
    // and not the title "Castle Gorn".
    auto doc = EditorDoc::open(path, dir / "game/maps");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->origin, d::Origin{d::origin::GameFolder{path}});
    EXPECT_EQ(doc->save_path, std::nullopt);
    EXPECT_EQ(doc->suggested_name(), "Castle");

    // After a save elsewhere, quick saves go there; the origin stays.
    ASSERT_TRUE(doc->save_to(dir / "mine/Fort.KAm", nullptr, NAMES));
    // The test never creates the folder "mine", so this also relies on save_to making missing
    // parent folders.
    EXPECT_EQ(doc->save_path, dir / "mine/Fort.KAm");
    EXPECT_EQ(doc->origin, d::Origin{d::origin::GameFolder{path}});
    EXPECT_EQ(doc->suggested_name(), "Fort");
}

TEST(DocNew, StartsDirty) {
    EditorDoc doc = EditorDoc::new_map({50, 40, 6});
    EXPECT_EQ(doc.origin, d::Origin{d::origin::New{}});
    EXPECT_EQ(doc.scenario, editor::defaults::new_scenario({50, 40, 6}));
    EXPECT_TRUE(doc.dirty());
    // A new map has no steps and is dirty all the same, because its saved stamp is the one no step
    // can have, not 0 as for an opened file.
    EXPECT_EQ(doc.saved_stamp, NEVER_SAVED);
    EXPECT_EQ(doc.container_kind, 19);
    EXPECT_EQ(doc.suggested_name(), "New scenario");
    // With no file to name it after, the suggestion is the title with the spaces around it cut
    // off, and "New map" when nothing is left.
    doc.scenario.title = "  ";
    EXPECT_EQ(doc.suggested_name(), "New map");
    doc.scenario.title = "  Gorn ";
    EXPECT_EQ(doc.suggested_name(), "Gorn");
}

// --- Saving ---------------------------------------------------------------------------

TEST(DocSave, KindLowByteAndTheSelfCheckedPayload) {
    TempDir dir;
    const fs::path path = dir / "a.KAm";
    testing_support::write_file(path, text(container_of(square(), 0x0113)));
    auto doc = EditorDoc::open(path, std::nullopt);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->container_kind, 0x0113);

    auto bytes = doc->file_bytes(nullptr, NAMES);
    ASSERT_TRUE(bytes);
    auto decoded = ka::container::decode(*bytes);
    ASSERT_TRUE(decoded);
    // Only the low byte of the kind is written: 0x0113 & 0xFF = 0x13. The map itself must survive
    // that change, which the second opening below confirms.
    EXPECT_EQ(decoded->flags, 0x0013);
    EXPECT_EQ(decoded->payload, *editor::validate::self_check(doc->scenario));

    ASSERT_TRUE(doc->save_to(path, nullptr, NAMES));
    auto again = EditorDoc::open(path, std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->container_kind, 0x0013);
    EXPECT_EQ(again->scenario, doc->scenario);
}

TEST(DocSave, ARawPayloadSavesAsAContainer) {
    TempDir dir;
    const fs::path path = dir / "raw.KAm";
    testing_support::write_file(path, text(payload_of(square())));
    auto doc = EditorDoc::open(path, std::nullopt);
    ASSERT_TRUE(doc);
    // The document was opened as PLAIN_KIND, which is not written back: the same path now holds a
    // container of kind 19, the kind a new map has too.
    ASSERT_TRUE(doc->save_to(path, nullptr, NAMES));
    auto decoded = ka::container::decode(*ka::files::read_bytes(path, ka::files::GAME_FILE_CAP));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->flags, 19);
}

TEST(DocSave, AFailedWriteKeepsTheDocumentDirty) {
    TempDir dir;
    EditorDoc doc = EditorDoc::new_map({12, 12, 5});
    doc.push(paint(doc, 3));
    // A folder with something in it stands where the file should go, so the write cannot succeed.
    // The entry inside lets the last check see that the failed save did not clear the folder away.
    fs::create_directories(dir / "taken.KAm/inside");
    const auto saved = doc.save_to(dir / "taken.KAm", nullptr, NAMES);
    ASSERT_FALSE(saved);
    ASSERT_TRUE(std::holds_alternative<d::save_error::Write>(saved.error()));
    // rfind with position 0 tests for a prefix. The rest of the text is the cause of the failure
    // and is left open, since it can differ between systems.
    EXPECT_EQ(d::display(saved.error()).rfind("cannot write the map: ", 0), 0u);
    EXPECT_EQ(doc.save_path, std::nullopt);
    EXPECT_EQ(doc.saved_stamp, NEVER_SAVED);
    EXPECT_TRUE(doc.dirty());
    EXPECT_EQ(fs::directory_iterator(dir / "taken.KAm")->path().filename(), "inside");
}

TEST(DocSave, AnInvalidMapCountsOnlyItsErrors) {
    TempDir dir;
    // Not square: a warning. Terrain codes past 15: one error.
    EditorDoc doc = EditorDoc::new_map({12, 10, 5});
    doc.scenario.terrain[4] = 20;
    const auto saved = doc.save_to(dir / "bad.KAm", nullptr, NAMES);
    ASSERT_FALSE(saved);
    const auto& invalid = std::get<d::save_error::Invalid>(saved.error());
    // The error carries the full list, warnings included, while its text counts the errors alone:
    // more than one issue here, yet "(1)". The map is refused before anything is written, so
    // neither a file nor a save path appears.
    EXPECT_EQ(invalid.issues, doc.issues(nullptr, NAMES));
    EXPECT_GT(invalid.issues.size(), 1u);
    EXPECT_EQ(d::display(saved.error()), "the map has errors (1); fix them first");
    EXPECT_FALSE(fs::exists(dir / "bad.KAm"));
    EXPECT_EQ(doc.save_path, std::nullopt);
    EXPECT_TRUE(doc.dirty());
}

// --- History ------------------------------------------------------------------------------

TEST(DocHistory, StampsAndDirty) {
    TempDir dir;
    const fs::path path = dir / "a.KAm";
    testing_support::write_file(path, text(container_of(square(), 0x13)));
    EditorDoc doc = *EditorDoc::open(path, std::nullopt);
    const Scenario start = doc.scenario;

    doc.push(paint(doc, 1));
    EXPECT_TRUE(doc.dirty());
    ASSERT_TRUE(doc.save_to(path, nullptr, NAMES));
    // The save notes the stamp of the latest step, here 1. Undo then leaves the document before
    // step 1, which no longer matches the file, and redo returns to step 1 and so to clean.
    EXPECT_EQ(doc.saved_stamp, 1u);
    EXPECT_FALSE(doc.dirty());

    // Undo: dirty; redo: clean again, the entry keeping its stamp.
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(doc.scenario, start);
    EXPECT_TRUE(doc.dirty());
    // The revision was 0 when the file was opened, and neither the push nor the save moved it; the
    // undo did.
    EXPECT_EQ(doc.revision, 1u);
    EXPECT_TRUE(doc.redo());
    EXPECT_FALSE(doc.dirty());
    EXPECT_EQ(doc.revision, 2u);
    EXPECT_EQ(stamps(doc.undo_list), std::vector<std::uint64_t>{1});
    EXPECT_EQ(doc.scenario.terrain[0], 1);

    // Undo then a new step: the undone step is gone.
    EXPECT_TRUE(doc.undo());
    doc.push(paint(doc, 2));
    EXPECT_TRUE(doc.redo_list.empty());
    EXPECT_EQ(stamps(doc.undo_list), std::vector<std::uint64_t>{2});
    EXPECT_FALSE(doc.redo());
    EXPECT_EQ(doc.revision, 3u);
    // The dropped step's number is not handed out again. If the new step had received 1, it would
    // match the saved stamp, and the document would look clean while holding a terrain that was
    // never saved.
    EXPECT_EQ(doc.next_stamp, 3u);
}

TEST(DocHistory, KeepsTwoHundredSteps) {
    EditorDoc doc = EditorDoc::new_map({12, 12, 5});
    const Scenario start = doc.scenario;
    // Push 0 changes cell 0 from 5 to 0 and gets stamp 1; push 200 is one step too many and drops
    // it. The oldest step left is stamp 2, whose snapshot holds the 0, so undoing everything ends
    // at 0 and not at 5.
    for (int i = 0; i < 201; ++i) doc.push(paint(doc, static_cast<std::uint8_t>(i % 16)));
    ASSERT_EQ(doc.undo_list.size(), 200u);
    EXPECT_EQ(doc.undo_list.front().stamp, 2u);
    int undone = 0;
    while (doc.undo()) ++undone;
    EXPECT_EQ(undone, 200);
    // The first change cannot be undone any more.
    EXPECT_EQ(doc.scenario.terrain[0], 0);
    EXPECT_NE(doc.scenario, start);
}

TEST(DocHistory, SwapInGivesBackWhatItReplaced) {
    EditorDoc doc = EditorDoc::new_map({12, 12, 5});
    doc.scenario.events.resize(3);
    doc.scenario.named_characters.push_back({"Gorn", 4});
    const Scenario before = doc.scenario;
    // Doubling visits each single-bit list flag from 1 up to SETTINGS, so a list added between
    // them is covered as well. The cast is there because the shift yields an int.
    for (std::uint8_t bit = 1; bit <= cmd::SETTINGS; bit = static_cast<std::uint8_t>(bit << 1)) {
        d::Snap snap = doc.take(bit);
        EXPECT_EQ(d::kind_bit(snap), bit);
        EXPECT_FALSE(doc.differs(snap));
    }
    d::Snap events = doc.take(cmd::EVENTS);
    d::Snap settings = doc.take(cmd::SETTINGS);
    doc.scenario.events.pop_back();
    doc.scenario.title = "changed";
    doc.scenario.header.victory_event = 2;
    EXPECT_TRUE(doc.differs(events));
    EXPECT_TRUE(doc.differs(settings));
    const Scenario after = doc.scenario;
    // swap_in returns a snapshot of what it replaced, so the same variable now holds the changed
    // events. Swapping it in once more brings the change back, which is how one entry can serve
    // both undo and redo.
    events = doc.swap_in(std::move(events));
    settings = doc.swap_in(std::move(settings));
    EXPECT_EQ(doc.scenario, before);
    doc.swap_in(std::move(events));
    doc.swap_in(std::move(settings));
    EXPECT_EQ(doc.scenario, after);
}

TEST(DocHistory, GroupsRecordOnlyChangedLists) {
    EditorDoc doc = EditorDoc::new_map({12, 12, 5});
    const Scenario start = doc.scenario;

    // A group that changes nothing leaves no step.
    doc.begin_group("Place objects");
    // Snapshots are added to the open group by hand here. end_group compares each with the
    // scenario as it then stands and drops those that do not differ; with none left, no step is
    // made and no stamp is used.
    doc.group->snaps.push_back(doc.take(cmd::OBJECTS));
    doc.end_group();
    EXPECT_TRUE(doc.undo_list.empty());

    // Terrain changed, objects not: only the terrain is recorded.
    doc.begin_group("Paint terrain");
    EXPECT_TRUE(doc.dirty());
    doc.group->snaps.push_back(doc.take(cmd::TERRAIN));
    doc.group->snaps.push_back(doc.take(cmd::OBJECTS));
    doc.scenario.terrain[5] = 9;
    doc.end_group();
    ASSERT_EQ(doc.undo_list.size(), 1u);
    EXPECT_EQ(doc.undo_list[0].label, "Paint terrain");
    ASSERT_EQ(doc.undo_list[0].snaps.size(), 1u);
    EXPECT_EQ(d::kind_bit(doc.undo_list[0].snaps[0]), cmd::TERRAIN);
    EXPECT_EQ(doc.group, std::nullopt);

    // Undo with an open group records the group, then undoes that very group.
    doc.begin_group("Paint terrain");
    doc.group->snaps.push_back(doc.take(cmd::TERRAIN));
    doc.scenario.terrain[6] = 9;
    const Scenario painted = doc.scenario;
    // The open group is closed first and becomes step 2, and that step is then undone. Cell 6 goes
    // back to 5, while cell 5 keeps the 9 from step 1, which remains the only entry to undo.
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(doc.undo_list.size(), 1u);
    EXPECT_EQ(stamps(doc.redo_list), std::vector<std::uint64_t>{2});
    EXPECT_EQ(doc.scenario.terrain[6], 5);
    EXPECT_EQ(doc.scenario.terrain[5], 9);

    // Redo with an open changed group records it, which empties the redo list.
    doc.begin_group("Paint terrain");
    doc.group->snaps.push_back(doc.take(cmd::TERRAIN));
    doc.scenario.terrain[7] = 9;
    // Closing the group records step 3, and a new step discards whatever could be redone. Step 2
    // is therefore lost before redo looks for it, which is why the call returns false and the
    // stamps left are 1 and 3.
    EXPECT_FALSE(doc.redo());
    EXPECT_TRUE(doc.redo_list.empty());
    EXPECT_EQ(stamps(doc.undo_list), (std::vector<std::uint64_t>{1, 3}));
    EXPECT_TRUE(doc.undo());
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(doc.scenario, start);
    EXPECT_NE(painted, start);
}

// --- Questions -------------------------------------------------------------------------------

TEST(DocHit, ArmiesThenPointsThenBuildingsLatestFirst) {
    EditorDoc doc = EditorDoc::new_map({20, 20, 5});
    auto& s = doc.scenario;
    // A 3 × 2 building anchored at (6, 6) covers columns 4-6, rows 5-6 and its roof row 4.
    s.buildings.push_back(editor::defaults::new_building(s.header, 6, 6, 1, 1, 0, 3, 2));
    // The second building is a single cell on the first one's anchor, so (6, 6) belongs to both
    // and the later one wins. At (4, 5) only the first is present. Numbers in the answers count
    // from 1 in list order.
    s.buildings.push_back(editor::defaults::new_building(s.header, 6, 6, 1, 1, 0, 1, 1));
    s.armies.push_back(editor::defaults::new_army(s.header, 1, 5, 5));
    s.armies.push_back(editor::defaults::new_army(s.header, 2, 5, 5));
    ka::kam::Point p;
    p.x = 4;
    p.y = 6;
    s.points.push_back(p);
    const struct {
        std::int32_t x, y;
        std::optional<d::Placed> want;
    } cases[] = {
        {5, 5, d::placed::Army{2}},     {4, 6, d::placed::Point{1}},
        {6, 6, d::placed::Building{2}}, {4, 5, d::placed::Building{1}},
        {6, 4, d::placed::Building{1}}, {6, 3, std::nullopt},
        {3, 6, std::nullopt},           {-1, 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(doc.hit(c.x, c.y), c.want) << c.x << ", " << c.y;
}

// The anchor is the bottom right cell and must lie on the map, so a building can only stick out to
// the left or the top. It needs x - w + 1 >= 0 and, with the roof row, y - h >= 0. Size 3 × 2 at
// (2, 2) starts at column 0 with its roof in row 0 and fits; at (2, 1) the roof would be in row
// -1. An anchor off the map gets its own error, which names the cell.
TEST(DocCheckFootprint, OnlyTheLeftAndTopCanLeave) {
    using Refusal = std::optional<d::EditError>;
    const Refusal outside = d::EditError{d::edit_error::BuildingOutsideMap{}};
    const struct {
        std::int64_t x, y;
        std::uint8_t w, h;
        Refusal want;
    } cases[] = {
        {2, 1, 3, 2, outside},
        {2, 2, 3, 2, {}},
        {1, 1, 3, 2, outside},
        {0, 0, 0, 0, {}},
        {10, 3, 1, 1, d::EditError{d::edit_error::OutsideMap{10, 3}}},
        {3, 10, 1, 1, d::EditError{d::edit_error::OutsideMap{3, 10}}},
        {9, 9, 9, 9, {}},
    };
    for (const auto& c : cases) {
        const auto got = EditorDoc::check_footprint(10, 10, c.x, c.y, c.w, c.h);
        // Success carries no value to compare, so it is turned into an empty Refusal, and a
        // failure into one holding the error.
        EXPECT_EQ(got ? Refusal() : Refusal(got.error()), c.want) << c.x << ", " << c.y;
    }
}

TEST(DocEventList, BuildingsAndPointsOnly) {
    EditorDoc doc = EditorDoc::new_map({12, 12, 5});
    doc.scenario.buildings.push_back(
        editor::defaults::new_building(doc.scenario.header, 2, 2, 1, 1, 0, 1, 1));
    doc.scenario.points.emplace_back();
    auto b = doc.event_list(d::placed::Building{1});
    ASSERT_TRUE(b);
    EXPECT_EQ(b->slots.size(), 64u);
    // The pointers must lead into the scenario's own record: a copy would compare equal in
    // content, but edits made through it would not reach the map.
    EXPECT_EQ(b->count, &doc.scenario.buildings[0].local_event_count);
    auto p = doc.event_list(d::placed::Point{1});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->slots.size(), 5u);
    EXPECT_EQ(p->slots.data(), doc.scenario.points[0].events.data());
    // This map has no army at all, and still the answer is that armies have no local events: the
    // kind of object is judged before its number.
    EXPECT_EQ(doc.event_list(d::placed::Army{1}).error(),
              d::EditError{d::edit_error::NoLocalEvents{}});
    EXPECT_EQ(doc.event_list(d::placed::Building{0}).error(),
              d::EditError{d::edit_error::NoBuilding{0}});
    EXPECT_EQ(doc.event_list(d::placed::Point{2}).error(), d::EditError{d::edit_error::NoPoint{2}});
}

TEST(DocPushEvent, StopsAtFiveThousand) {
    EditorDoc doc = EditorDoc::new_map({12, 12, 5});
    doc.scenario.events.resize(4999);
    // The result is the new event's number counted from 1, so the last free place gives 5000. The
    // next call is refused and leaves the list at its size.
    EXPECT_EQ(doc.push_event({}), 5000);
    EXPECT_EQ(doc.push_event({}).error(), d::EditError{d::edit_error::NoRoom{d::ROOM_EVENTS}});
    EXPECT_EQ(doc.scenario.events.size(), 5000u);
}

TEST(DocSettings, CopiedOutAndBackWhole) {
    Scenario s = square();
    s.description = "d";
    s.campaign_name = "c";
    s.next_map = "n.KAm";
    s.named_characters.push_back({"Gorn", 3});
    s.header.victory_event = 7;
    const cmd::Settings settings = d::settings_of(s);
    EXPECT_EQ(settings, (cmd::Settings{"Castle Gorn", "d", "c", "n.KAm", {{"Gorn", 3}}, s.header}));
    Scenario other = editor::defaults::new_scenario({3, 3, 1});
    const Scenario ground = other;
    // The header is copied whole, size included: `other` now says 12 × 12 above a terrain of 3 × 3
    // = 9 cells. put_settings does not touch the terrain, so a caller must bring settings whose
    // size fits the map.
    d::put_settings(other, settings);
    EXPECT_EQ(d::settings_of(other), settings);
    EXPECT_EQ(other.terrain, ground.terrain);
}

TEST(DocErrors, Texts) {
    namespace e = d::edit_error;
    // The numbers go into the texts as they are given, negative coordinates and numbers past a
    // list's limit included, since these errors report just such input.
    const struct {
        d::EditError error;
        std::string want;
    } cases[] = {
        {e::OutsideMap{-3, 12}, "(-3, 12) is outside the map"},
        {e::BuildingOutsideMap{}, "the building would reach outside the map"},
        {e::NoBuilding{300}, "there is no building 300"},
        {e::NoArmy{4}, "there is no army 4"},
        {e::NoPoint{5}, "there is no point 5"},
        {e::NoNamedCharacter{6}, "there is no named character 6"},
        {e::NoEvent{5001}, "there is no event 5001"},
        {e::NoLocalEvents{}, "only buildings and points have local events"},
        {e::NoRoom{d::ROOM_LIST}, "no room for more events in this list"},
        {e::NoRoom{d::ROOM_NAMED}, "no room for more named characters (32)"},
        {e::SizeFixed{}, "the map size cannot change here"},
        {e::IdFixed{}, "a record's id is its position and cannot change"},
    };
    for (const auto& c : cases) EXPECT_EQ(d::display(c.error), c.want);
    EXPECT_EQ(d::display(d::SaveError{d::save_error::Write{"Is a directory"}}),
              "cannot write the map: Is a directory");
}

}  // namespace
