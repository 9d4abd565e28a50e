/*
 * Checks which file each kind of save is written to, and what happens to the files already there.
 * The tests fill a temporary games folder with small saves of chosen names, times and pins, call a
 * writer, and then compare the returned path, the metadata read back and the files left. Manual
 * and quick saves go to `manual`, autosaves and the session save to `auto`, and games started from
 * a map also fill a map slot. Age decides which save is overwritten, so the helpers give the files
 * rising times.
 */
#include "store_helpers.h"

#include <cstdio>

namespace {

using namespace save_test;
using testing_support::read_file;
using testing_support::write_file;
using K = save::SaveError::Kind;

using SaveWriters = SaveRoot;

std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> out;
    // The error code makes a folder that cannot be opened count as empty. The names are sorted
    // because directory iteration has no fixed order.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

// `unpinned` quick saves Quick_save-1.. (1 the oldest) and one pinned one.
void quick_saves(const fs::path& games, int unpinned) {
    const fs::path m = games / "manual";
    for (int i = 1; i <= unpinned; ++i) {
        write_small(m / ("Quick_save-" + std::to_string(i) + ".mvsave"),
                    meta("Quick save", 100 + i), i);
    }
    // The pinned save has the same name and the earliest time, so it would be the first to go if
    // pins were ignored.
    write_small(m / "kept.mvsave", meta("Quick save", 1), 0);
    save::set_pinned(m / "kept.mvsave", true);
}

TEST_F(SaveWriters, QuickSaveLimits) {
    struct Case {
        int unpinned;
        std::string target;
        std::vector<std::string> gone;
    };
    // Five unpinned quick saves are kept. With 4 there is room for a new file; with 5 the oldest
    // is overwritten; with 7 the two oldest are deleted and the third is overwritten, which leaves
    // 3 to 7.
    for (const auto& c : {
             Case{4, "Quick_save-5.mvsave", {}},
             Case{5, "Quick_save-1.mvsave", {}},
             Case{7, "Quick_save-3.mvsave", {"Quick_save-1.mvsave", "Quick_save-2.mvsave"}},
         }) {
        testing_support::TempDir games;
        quick_saves(games.path(), c.unpinned);
        const auto path = save::quick_save(games.path(), demo_game());
        ASSERT_TRUE(path) << save::message(path.error());
        EXPECT_EQ(path->filename(), c.target) << c.unpinned;
        EXPECT_EQ(save::read_meta(*path)->name, "Quick save");
        for (const auto& g : c.gone) EXPECT_FALSE(fs::exists(games / "manual" / g)) << g;
        EXPECT_TRUE(fs::exists(games / "manual" / "kept.mvsave"));
        int unpinned = 0;
        for (const auto& e : save::by_time(games.path(), save::SaveKind::Manual)) {
            unpinned += !e.pinned;
        }
        EXPECT_EQ(unpinned, std::min(c.unpinned + 1, 5));
        // The quick save path is the one just written, not the highest number: in the second case
        // it is Quick_save-1, although 2 to 5 exist.
        EXPECT_EQ(save::quick_save_path(games.path()), std::optional<fs::path>(*path));
    }
}

TEST_F(SaveWriters, QuickSaveSkipsANameInUse) {
    // The file name is the one a quick save would take, but the name stored inside is another, so
    // the file counts as taken and the number moves on to 2.
    write_small(root() / "manual" / "Quick_save-1.mvsave", meta("Someone else's"));
    const auto path = save::write(root(), false, "Quick save", demo_game());
    ASSERT_TRUE(path);
    EXPECT_EQ(path->filename(), "Quick_save-2.mvsave");
    EXPECT_EQ(save::read_meta(root() / "manual" / "Quick_save-1.mvsave")->name, "Someone else's");
}

TEST_F(SaveWriters, ManualSavesPinsAndTooMany) {
    const fs::path m = root() / "manual";
    // These 49 are the saves that count towards the limit of 50.
    for (int i = 0; i < 49; ++i) {
        const std::string name = "s" + std::to_string(i);
        write_small(m / (name + ".mvsave"), meta(name));
    }
    // Neither this quick save nor the pinned one counts. The folder holds 51 files after them, and
    // "Fiftieth" is still accepted.
    write_small(m / "q.mvsave", meta("Quick save"));
    write_small(m / "pinned.mvsave", meta("pinned"));
    save::set_pinned(m / "pinned.mvsave", true);
    // A 50th unpinned save is still accepted.
    const auto fiftieth = save::write(root(), false, "Fiftieth", demo_game());
    ASSERT_TRUE(fiftieth) << save::message(fiftieth.error());
    EXPECT_EQ(fiftieth->filename(), "Fiftieth.mvsave");
    const auto more = save::write(root(), false, "One more", demo_game());
    ASSERT_FALSE(more);
    EXPECT_EQ(more.error().kind, K::TooMany);
    // The refusal must come before anything is written.
    EXPECT_FALSE(fs::exists(m / "One_more.mvsave"));
    // Saving over an existing one is allowed at any count; a pinned one is not.
    EXPECT_TRUE(save::write(root(), false, "s7", demo_game()));
    EXPECT_EQ(save::read_meta(m / "s7.mvsave")->name, "s7");
    const auto pinned = save::write(root(), false, "pinned", demo_game());
    ASSERT_FALSE(pinned);
    EXPECT_EQ(pinned.error().kind, K::Pinned);
}

// Names that slug alike each keep their own file; a save goes over the file
// that holds its own name, never over another save or a file that does not
// read as one.
TEST_F(SaveWriters, AManualSaveNeverReplacesAnotherSave) {
    const fs::path m = root() / "manual";
    testing_support::write_file(m / "Broken.mvsave", "not a save");
    // File names are cut to 60 characters before the extension. The 61 character name ending in
    // "!" becomes 60 x's, and the one ending in "?" gives up two more x's to make room for "-2".
    const std::string x60(60, 'x');
    struct Step {
        std::string name, file;
    };
    // The steps share one folder, so their order matters: the second "Run A?" finds its name in
    // the -2 file and goes back there, though the first candidate belongs to "Run A!".
    for (const auto& [name, file] : {
             Step{"Run A!", "Run_A_.mvsave"},
             Step{"Run A?", "Run_A_-2.mvsave"},
             Step{"Run A.", "Run_A_-3.mvsave"},
             Step{"Run A?", "Run_A_-2.mvsave"},
             Step{"Run A!", "Run_A_.mvsave"},
             Step{"Broken", "Broken-2.mvsave"},
             Step{x60 + "!", x60 + ".mvsave"},
             Step{x60 + "?", std::string(58, 'x') + "-2.mvsave"},
         }) {
        const auto path = save::write(root(), false, name, demo_game());
        ASSERT_TRUE(path) << name << ": " << save::message(path.error());
        EXPECT_EQ(path->filename(), file) << name;
    }
    for (const auto& [file, name] : std::vector<std::pair<std::string, std::string>>{
             {"Run_A_.mvsave", "Run A!"},
             {"Run_A_-2.mvsave", "Run A?"},
             {"Run_A_-3.mvsave", "Run A."},
             {"Broken-2.mvsave", "Broken"},
             {x60 + ".mvsave", x60 + "!"},
             {std::string(58, 'x') + "-2.mvsave", x60 + "?"},
         }) {
        // The full name is kept inside the save, so names that were cut or had characters replaced
        // can still be told apart.
        const auto read = save::read_meta(m / file);
        ASSERT_TRUE(read) << file;
        EXPECT_EQ(read->name, name) << file;
    }
    EXPECT_EQ(read_file(m / "Broken.mvsave"), "not a save");
}

TEST_F(SaveWriters, AutosaveTargets) {
    // One autosave situation: `saves` are on disk beforehand, those at the `pinned` indices are
    // pinned, and `next` is then stored. `battle` makes the foe part of the match.
    struct Case {
        const char* what;
        std::vector<save::SaveMeta> saves;  // newest last
        std::vector<int> pinned;
        save::SaveMeta next;
        bool battle;
        std::optional<int> target;  // index into saves; none for a new file
    };
    auto named = [](std::string name, std::optional<std::string> foe = std::nullopt,
                    std::string title = "Realm") {
        auto m = meta(std::move(name), 0, save::SaveKind::Auto, std::move(title));
        m.battle_foe = std::move(foe);
        return m;
    };
    std::vector<save::SaveMeta> many;
    for (int i = 0; i < 35; ++i) many.push_back(named("n" + std::to_string(i)));
    // The match is put in front, at index 0. The limit alone picks index 5 out of 35, so an answer
    // of 0 shows that the match was tried first.
    std::vector<save::SaveMeta> many_and_same = many;
    many_and_same.insert(many_and_same.begin(), named("Day"));
    // Among several matches the oldest is taken. For foe F, index 0 is passed over because its foe
    // is G; both index 1 (foe F) and index 2 (no foe) would do, and 1 is older. A save without a
    // foe takes only one without a foe.
    const std::vector<Case> cases = {
        {"same name and title", {named("Day"), named("Day")}, {}, named("Day"), false, 0},
        {"another title", {named("Day", {}, "Other")}, {}, named("Day"), false, std::nullopt},
        {"pinned never", {named("Day")}, {0}, named("Day"), false, std::nullopt},
        {"foe F or none",
         {named("B", "G"), named("B", "F"), named("B")},
         {},
         named("B", "F"),
         true,
         1},
        {"foe G untouched", {named("B", "G")}, {}, named("B", "F"), true, std::nullopt},
        {"no foe, no foe", {named("B", "F"), named("B")}, {}, named("B"), true, 1},
        {"35 unpinned", many, {}, named("new"), false, 5},
        {"a match beats the limit", many_and_same, {}, named("Day"), false, 0},
        {"session never", {named("Last session")}, {}, named("Last session"), false, std::nullopt},
    };
    for (const auto& c : cases) {
        testing_support::TempDir games;
        std::vector<fs::path> paths;
        for (std::size_t i = 0; i < c.saves.size(); ++i) {
            auto m = c.saves[i];
            // The stored time and the file's own time rise together with the index, so both agree
            // on which save is oldest.
            m.saved_at = 1000 + i;
            paths.push_back(write_small(games / "auto" / ("s" + std::to_string(i) + ".mvsave"), m,
                                        static_cast<std::int64_t>(i)));
        }
        for (int p : c.pinned) save::set_pinned(paths[p], true);
        auto next = c.next;
        // Later than all the others, and the value by which the check at the end knows that the
        // returned file holds the new save.
        next.saved_at = 5000;
        const auto path = save::store_autosave(games.path(), next, small_body(next), c.battle);
        ASSERT_TRUE(path) << c.what;
        if (c.target) {
            EXPECT_EQ(*path, paths[*c.target]) << c.what;
        } else {
            // A new file is named with 15 digits, a dash and two digits, 25 characters with the
            // extension. The time in it is not known here, so only the length is compared; the
            // prepared names, such as s0.mvsave, are shorter.
            EXPECT_EQ(path->filename().string().size(),
                      std::string("000000000000000-00.mvsave").size())
                << c.what;
        }
        EXPECT_EQ(save::read_meta(*path)->saved_at, 5000u) << c.what;
    }
}

TEST_F(SaveWriters, AutosavesInOneMillisecondAreNumbered) {
    // Every "-00" name of the next seconds is taken already.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // The names must cover the millisecond at which the autosave is stored, so the three seconds
    // include the time this loop takes. Folders serve as well as files, since a name counts as
    // taken whatever holds it.
    for (long long ms = now; ms < now + 3000; ++ms) {
        char name[64];
        std::snprintf(name, sizeof name, "%015lld-00.mvsave", ms);
        fs::create_directories(root() / "auto" / name);
    }
    const auto m = meta("n", 0, save::SaveKind::Auto);
    const std::string name = save::store_autosave(root(), m, small_body(m), false)->filename();
    // Checked first because substr throws if the name is shorter than the start position.
    ASSERT_EQ(name.size(), 25u) << name;
    EXPECT_EQ(name.substr(15), "-01.mvsave");
    EXPECT_GE(std::stoll(name.substr(0, 15)), now);
}

TEST_F(SaveWriters, AutosaveWritesTheMapSlot) {
    auto game = demo_game();
    // The demo game has no map origin yet, and without one there is no slot to write. The save
    // below succeeds all the same and creates no `maps` folder.
    EXPECT_EQ(save::write_map_slot(root(), "slot", game).error().kind, K::NoScenario);
    const auto demo = save::write(root(), true, "Day", game);
    ASSERT_TRUE(demo);
    EXPECT_FALSE(fs::exists(root() / "maps"));

    game.origin = save::MapRef{"Isles", 7};
    const auto path = save::write_autosave(root(), "Battle - Lorn", game, "army:300");
    ASSERT_TRUE(path);
    const auto m = save::read_meta(*path);
    EXPECT_EQ(m->battle_foe, std::optional<std::string>("army:300"));
    EXPECT_EQ(m->kind, save::SaveKind::Auto);
    // The slot is found as "isles" although the origin says "Isles": its key is in lower case.
    const auto slot = save::map_slot(root(), "isles");
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->second.name, "Battle - Lorn");
    // The slot holds the same bytes as the autosave, not a second encoding of the game.
    EXPECT_EQ(read_file(slot->first), read_file(*path));
    EXPECT_FALSE(save::map_slot(root(), "none"));
}

TEST_F(SaveWriters, BackgroundAutosaveIsFinishedBeforeListings) {
    auto game = demo_game();
    game.origin = save::MapRef{"Isles", 7};
    save::finish_pending_writes();  // nothing pending: returns at once
    ASSERT_TRUE(save::write_autosave_in_background(root(), "Day", game));
    // Nothing here waits for the background write; the listing itself has to finish it first, or
    // it could come back empty.
    const auto autos = save::list(root(), save::SaveKind::Auto);
    ASSERT_EQ(autos.size(), 1u);
    EXPECT_EQ(autos[0].meta.name, "Day");
    EXPECT_TRUE(save::map_slot(root(), "isles"));
    // An error of the preparation is returned and nothing starts.
    game.origin.reset();
    EXPECT_EQ(save::write_autosave_in_background(root(), "Day", game).error().kind, K::NoScenario);
}

TEST_F(SaveWriters, SessionSave) {
    // Saving a session takes two steps: this one turns the game into metadata and JSON, and
    // write_session needs only those two, not the game.
    const auto parts = save::session_json(demo_game());
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->first.name, "Last session");
    const auto path = save::write_session(root(), parts->first, parts->second);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, save::session_path(root()));
    EXPECT_TRUE(fs::exists(save::session_marker(root())));
    // The exact list also shows that the temporary file is gone and that the marker lies outside
    // `auto`.
    EXPECT_EQ(files_in(root() / "auto"), (std::vector<std::string>{"session.mvsave"}));
    const auto stamp = save::stamp_of(*path);
    // Writing also leaves a cache entry under the new file's stamp. The uncached read after it
    // checks that the disk holds the same metadata.
    EXPECT_EQ(save::cached_meta(*path, *stamp), parts->first);
    EXPECT_EQ(save::read_meta_uncached(*path), parts->first);
    // A stray temporary file is never listed.
    write_file(root() / "auto" / "session.tmp", "half");
    EXPECT_EQ(save::list_files(root(), save::SaveKind::Auto).size(), 1u);
}

TEST_F(SaveWriters, SessionSaveNeverWritesThroughALink) {
    // Links planted at the temporary, the session and the marker: each is
    // replaced or removed, and the files they point at stay as they were.
    testing_support::TempDir other;
    for (const char* name : {"tmp-victim", "save-victim", "marker-victim"}) {
        // Each file contains its own name, so a write through any of the links would show as
        // changed content.
        write_file(other / name, name);
    }
    fs::create_directories(root() / "auto");
    fs::create_symlink(other / "tmp-victim", root() / "auto" / "session.tmp");
    fs::create_symlink(other / "save-victim", save::session_path(root()));
    fs::create_symlink(other / "marker-victim", save::session_marker(root()));
    const auto parts = save::session_json(demo_game());
    ASSERT_TRUE(parts);
    const auto path = save::write_session(root(), parts->first, parts->second);
    ASSERT_TRUE(path) << save::message(path.error());
    for (const char* name : {"tmp-victim", "save-victim", "marker-victim"}) {
        EXPECT_EQ(read_file(other / name), name);
    }
    EXPECT_EQ(files_in(root() / "auto"), (std::vector<std::string>{"session.mvsave"}));
    // symlink_status does not follow links, so this holds only if a real file has taken the link's
    // place; a plain status would report the file behind it.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(*path)));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(save::session_marker(root()))));
    EXPECT_EQ(save::read_meta_uncached(*path), parts->first);
}

}  // namespace
