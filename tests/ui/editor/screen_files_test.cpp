// The editor screen's file actions in a temporary maps folder: a new map's
// quick save asks for a name, a map in a subfolder is written back onto
// itself, a failed open keeps the map, and a test play is stopped by an
// error and otherwise hands over a copy later edits leave alone; the game
// folder's questions in turn, a replace question, blocked and failed saves,
// an outside file written back in place and the staged opening's search.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <variant>

#include "editor/command.h"
#include "editor/doc.h"
#include "rules/content/content.h"
#include "support/support.h"
#include "ui/editor/screen.h"

namespace {

namespace fs = std::filesystem;
namespace ed = ui::editor;
using testing_support::EnvVar;
using testing_support::TempDir;

// Calls the open, save and test-play methods of an editor screen directly, with no frame drawn,
// and judges them by the status line, the open modal, the document and the files on disk. Most
// tests first place an army, so that the map has an unsaved change the save must write. Where a
// save stops at a question, `question` reads it from the modal and `yes` runs its follow-up, which
// may save or ask again. The built-in content is made once and shared, so a test can compare the
// pointer a test play hands over.
std::shared_ptr<const rules::content::Content> builtin() {
    static const auto c =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    return c;
}

// The members depend on their order: the folder comes first, then the variable that points into
// it, then the screen. They go in reverse, so the folder outlives both. The maps folder itself is
// not created here, which lets tests check that nothing made it.
class EditorFiles : public ::testing::Test {
  protected:
    TempDir dir;
    EnvVar maps{"MORVEK_MAPS_DIR", (dir / "maps").string()};
    ed::EditorScreen screen{nullptr, nullptr, builtin()};

    // A map written where asked, then opened in the screen.
    void open_saved(const fs::path& path) {
        // The maps folder does not exist yet when a test starts, so the parents are made before
        // the save.
        fs::create_directories(path.parent_path());
        editor::doc::EditorDoc doc = editor::doc::EditorDoc::new_map({20, 20, 6});
        // A failed ASSERT leaves only this helper, and the calling test goes on from its next
        // line.
        ASSERT_TRUE(doc.save_to(path, nullptr, screen.names)) << "a new map saves";
        screen.open_file(path.string());
        ASSERT_EQ(screen.status, "Opened " + path.string() + ".");
    }
};

TEST_F(EditorFiles, QuickSaveOfANewMapAsksForAName) {
    screen.quick_save();
    ASSERT_TRUE(screen.modal);
    const auto* as = std::get_if<ed::modal::SaveAs>(&*screen.modal);
    ASSERT_TRUE(as);
    EXPECT_EQ(as->name, screen.doc.suggested_name());
    // Asking must leave the disk alone: not even the folder is made before a name is given.
    EXPECT_FALSE(fs::exists(dir / "maps"));
}

TEST_F(EditorFiles, AMapInASubfolderIsWrittenBackOntoItself) {
    const fs::path path = dir / "maps" / "sub" / "Castle.KAm";
    open_saved(path);
    ASSERT_TRUE(screen.doc.apply_merging(editor::command::PlaceArmy{3, 3}, std::nullopt));
    // The army is only in memory so far, so this is the size of the file without it.
    const auto before = fs::file_size(path);
    screen.quick_save();
    EXPECT_FALSE(screen.modal) << "no question";
    EXPECT_EQ(screen.status, "Saved " + path.string() + ".");
    // Catches a save that goes by the file's name alone and drops the subfolder.
    EXPECT_FALSE(fs::exists(dir / "maps" / "Castle.KAm")) << "nothing new in the folder itself";
    // The added army changes the length of the file, which proves that it was really written
    // again.
    EXPECT_NE(fs::file_size(path), before);
    EXPECT_FALSE(screen.doc.dirty());
}

TEST_F(EditorFiles, AMapInTheFolderItselfIsSavedByNameWithoutAQuestion) {
    const fs::path path = dir / "maps" / "Keep.KAm";
    open_saved(path);
    ASSERT_TRUE(screen.doc.apply_merging(editor::command::PlaceArmy{3, 3}, std::nullopt));
    screen.quick_save();
    EXPECT_FALSE(screen.modal);
    EXPECT_FALSE(screen.doc.dirty());
    ASSERT_TRUE(screen.status);
    EXPECT_TRUE(screen.status->starts_with("Saved ")) << *screen.status;
}

TEST_F(EditorFiles, AFailedOpenKeepsTheMap) {
    // The army marks this map: had the failed open put another in its place, the count at the end
    // would not be 1.
    ASSERT_TRUE(screen.doc.apply_merging(editor::command::PlaceArmy{3, 3}, std::nullopt));
    screen.open_file("no/such.KAm");
    ASSERT_TRUE(screen.status);
    // Only the start is compared, since the reason after it depends on the failure.
    EXPECT_TRUE(screen.status->starts_with("Cannot open no/such.KAm: ")) << *screen.status;
    EXPECT_EQ(screen.doc.scenario.armies.size(), 1u);
}

TEST_F(EditorFiles, TestPlayStopsAtAnErrorAndOtherwiseHandsOverACopy) {
    // An army off the map is an error.
    ASSERT_TRUE(screen.doc.apply_merging(editor::command::PlaceArmy{3, 3}, std::nullopt));
    // Written straight into the scenario, past the commands. A new screen's map is 50 cells wide,
    // so the columns end at 49 and 500 is off the map.
    screen.doc.scenario.armies[0].x = 500;
    EXPECT_TRUE(std::holds_alternative<ed::action::Stay>(screen.start_test_play(0)));
    ASSERT_TRUE(screen.modal);
    EXPECT_TRUE(std::holds_alternative<ed::modal::Check>(*screen.modal));
    EXPECT_EQ(screen.status, "Fix the errors before test play.");

    screen.doc.scenario.armies[0].x = 3;
    // Replaces the check window left by the first attempt, so that the test can see a successful
    // start close the modal.
    screen.modal = ed::modal::TestPlay{};
    ed::EditorAction action = screen.start_test_play(2);
    const auto* play = std::get_if<ed::action::TestPlay>(&action);
    ASSERT_TRUE(play);
    EXPECT_FALSE(screen.modal);
    EXPECT_EQ(play->hero_class, 2);
    // Compares shared pointers: the play must get the same content object, not an equal one.
    EXPECT_EQ(play->content, builtin());
    ASSERT_TRUE(play->scenario);
    EXPECT_EQ(play->scenario->terrain, screen.doc.scenario.terrain);
    EXPECT_EQ(play->scenario->armies, screen.doc.scenario.armies);
    ASSERT_TRUE(screen.doc.apply_merging(editor::command::PlaceArmy{5, 5}, std::nullopt));
    // The document now has two armies, the copy still the one it was made with.
    EXPECT_EQ(play->scenario->armies.size(), 1u) << "the copy is its own";
}

// The question the open window asks; Yes runs its follow-up as the window would.
const ed::modal::Confirm& question(const ed::EditorScreen& screen) {
    // Static, because the function returns a reference. With no question open a comparison in a
    // test fails on this blank one instead of reading through a null pointer.
    static const ed::modal::Confirm none{};
    if (!screen.modal) return none;
    const auto* c = std::get_if<ed::modal::Confirm>(&*screen.modal);
    return c ? *c : none;
}
void yes(ed::EditorScreen& screen) {
    // Copied before the reset, which destroys the question that owns it. The reset in turn comes
    // before `run`, because the follow-up may open the next question in the same place.
    const ed::Then then = question(screen).then;
    screen.modal.reset();
    screen.run(then);
}

TEST_F(EditorFiles, TheGameFolderAsksBothQuestionsInTurnEveryTime) {
    const fs::path game = dir / "game" / "maps_rus";
    fs::create_directories(game);
    screen.game_maps = game;
    editor::doc::EditorDoc shipped = editor::doc::EditorDoc::new_map({20, 20, 6});
    // The file must already be there, or the second question, about replacing it, would have no
    // cause.
    ASSERT_TRUE(shipped.save_to(game / "Isle.KAm", nullptr, screen.names));
    ASSERT_TRUE(screen.doc.apply_merging(editor::command::PlaceArmy{3, 3}, std::nullopt));
    screen.save("Isle", true, {});
    EXPECT_EQ(question(screen).question,
              "Save into the game's maps folder as " + (game / "Isle.KAm").string() + "?");
    // This answer only leads to the second question; the file is written after the next one.
    yes(screen);
    EXPECT_TRUE(question(screen).question.starts_with((game / "Isle.KAm").string() +
                                                      " already exists in the game's folder"))
        << question(screen).question;
    yes(screen);
    EXPECT_FALSE(screen.modal);
    EXPECT_EQ(screen.status, "Saved " + (game / "Isle.KAm").string() + ".");
    EXPECT_FALSE(screen.doc.dirty());
    // The next quick save asks the first question again.
    screen.quick_save();
    // The earlier consent is not remembered, even though the map now belongs to this file.
    EXPECT_TRUE(question(screen).question.starts_with("Save into the game's maps folder"));
    screen.modal.reset();
}

TEST_F(EditorFiles, SavingByNameAsksToReplaceAnotherFileOnly) {
    const fs::path other = dir / "maps" / "Other.KAm";
    open_saved(dir / "maps" / "Mine.KAm");
    editor::doc::EditorDoc doc = editor::doc::EditorDoc::new_map({20, 20, 6});
    ASSERT_TRUE(doc.save_to(other, nullptr, screen.names));
    ASSERT_TRUE(screen.doc.apply_merging(editor::command::PlaceArmy{3, 3}, std::nullopt));
    // The file exists, but it is the one the map was opened from, so no question is due.
    screen.save("Mine", false, {});
    EXPECT_FALSE(screen.modal) << "its own file";
    ASSERT_TRUE(screen.doc.apply_merging(editor::command::PlaceArmy{4, 4}, std::nullopt));
    screen.save("Other", false, {});
    EXPECT_EQ(question(screen).question, other.string() + " already exists. Replace it?");
    yes(screen);
    EXPECT_EQ(screen.status, "Saved " + other.string() + ".");
}

TEST_F(EditorFiles, BlockedOrFailedSavesSayWhyAndKeepTheMapChanged) {
    ASSERT_TRUE(screen.doc.apply_merging(editor::command::PlaceArmy{3, 3}, std::nullopt));
    screen.save("  ", false, {});
    EXPECT_EQ(screen.status, "Not saved: type a name for the map.");
    // A folder where the file should go.
    fs::create_directories(dir / "maps" / "Taken.KAm");
    // The replace question is answered in advance, so that the save gets as far as the write,
    // which fails on the folder. Should a question still come, the next line answers it.
    screen.save("Taken", false, {.replace_file = true});
    if (screen.modal) yes(screen);
    ASSERT_TRUE(screen.status);
    EXPECT_TRUE(screen.status->starts_with("Not saved: ")) << *screen.status;
    // The reason of a failed write closes the message without a full stop, unlike the blocked save
    // above.
    EXPECT_FALSE(screen.status->ends_with(".")) << *screen.status;
    EXPECT_TRUE(screen.doc.dirty());
}

TEST_F(EditorFiles, AnOutsideFileIsWrittenBackInPlaceAndErrorsKeepTheStatus) {
    const fs::path path = dir / "elsewhere" / "Far.KAm";
    open_saved(path);
    ASSERT_TRUE(screen.doc.apply_merging(editor::command::PlaceArmy{3, 3}, std::nullopt));
    screen.quick_save();
    EXPECT_FALSE(screen.modal);
    EXPECT_EQ(screen.status, "Saved " + path.string() + ".");
    // The maps folder was never made, so no copy went there.
    EXPECT_FALSE(fs::exists(dir / "maps"));
    // Off the 20-cell map, and set without a command, so the next line's army gives the document
    // its unsaved change.
    screen.doc.scenario.armies[0].x = 500;
    ASSERT_TRUE(screen.doc.apply_merging(editor::command::PlaceArmy{4, 4}, std::nullopt));
    // A marker: the check window must open without touching the status, where `start_test_play`
    // sets one of its own.
    screen.status = "before";
    screen.quick_save();
    ASSERT_TRUE(screen.modal);
    EXPECT_TRUE(std::holds_alternative<ed::modal::Check>(*screen.modal));
    EXPECT_EQ(screen.status, "before");
}

TEST_F(EditorFiles, TheStagedOpeningGoesToTheFirstHit) {
    const fs::path path = dir / "maps" / "Staged.KAm";
    fs::create_directories(path.parent_path());
    editor::doc::EditorDoc doc = editor::doc::EditorDoc::new_map({20, 20, 6});
    // The only army on the map, so the search for "army" has one hit.
    ASSERT_TRUE(doc.apply_merging(editor::command::PlaceArmy{7, 8}, std::nullopt));
    ASSERT_TRUE(doc.save_to(path, nullptr, screen.names));
    screen.open_for_snapshot(path, "army");
    EXPECT_EQ(screen.find_bar, std::optional<std::size_t>(0));
    // The hit is counted from 0 here and from 1 in the status: index 0 reads "1 of 1".
    EXPECT_EQ(screen.find_current, std::optional<std::size_t>(0));
    ASSERT_TRUE(screen.status);
    EXPECT_TRUE(screen.status->starts_with("Found 1 of 1: Army 1")) << *screen.status;
}

}  // namespace
