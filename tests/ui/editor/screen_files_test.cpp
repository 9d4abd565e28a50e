// The editor screen's file actions in a temporary maps folder: a new map's
// quick save asks for a name, a map in a subfolder is written back onto
// itself, a failed open keeps the map, and a test play is stopped by an
// error and otherwise hands over a copy later edits leave alone.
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

std::shared_ptr<const rules::content::Content> builtin() {
    static const auto c =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    return c;
}

class EditorFiles : public ::testing::Test {
  protected:
    TempDir dir;
    EnvVar maps{"MORVEK_MAPS_DIR", (dir / "maps").string()};
    ed::EditorScreen screen{nullptr, nullptr, builtin()};

    // A map written where asked, then opened in the screen.
    void open_saved(const fs::path& path) {
        fs::create_directories(path.parent_path());
        editor::doc::EditorDoc doc = editor::doc::EditorDoc::new_map({20, 20, 6});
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
    EXPECT_FALSE(fs::exists(dir / "maps"));
}

TEST_F(EditorFiles, AMapInASubfolderIsWrittenBackOntoItself) {
    const fs::path path = dir / "maps" / "sub" / "Castle.KAm";
    open_saved(path);
    ASSERT_TRUE(screen.doc.apply_merging(editor::command::PlaceArmy{3, 3}, std::nullopt));
    const auto before = fs::file_size(path);
    screen.quick_save();
    EXPECT_FALSE(screen.modal) << "no question";
    EXPECT_EQ(screen.status, "Saved " + path.string() + ".");
    EXPECT_FALSE(fs::exists(dir / "maps" / "Castle.KAm")) << "nothing new in the folder itself";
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
    ASSERT_TRUE(screen.doc.apply_merging(editor::command::PlaceArmy{3, 3}, std::nullopt));
    screen.open_file("no/such.KAm");
    ASSERT_TRUE(screen.status);
    EXPECT_TRUE(screen.status->starts_with("Cannot open no/such.KAm: ")) << *screen.status;
    EXPECT_EQ(screen.doc.scenario.armies.size(), 1u);
}

TEST_F(EditorFiles, TestPlayStopsAtAnErrorAndOtherwiseHandsOverACopy) {
    // An army off the map is an error.
    ASSERT_TRUE(screen.doc.apply_merging(editor::command::PlaceArmy{3, 3}, std::nullopt));
    screen.doc.scenario.armies[0].x = 500;
    EXPECT_TRUE(std::holds_alternative<ed::action::Stay>(screen.start_test_play(0)));
    ASSERT_TRUE(screen.modal);
    EXPECT_TRUE(std::holds_alternative<ed::modal::Check>(*screen.modal));
    EXPECT_EQ(screen.status, "Fix the errors before test play.");

    screen.doc.scenario.armies[0].x = 3;
    screen.modal = ed::modal::TestPlay{};
    ed::EditorAction action = screen.start_test_play(2);
    const auto* play = std::get_if<ed::action::TestPlay>(&action);
    ASSERT_TRUE(play);
    EXPECT_FALSE(screen.modal);
    EXPECT_EQ(play->hero_class, 2);
    EXPECT_EQ(play->content, builtin());
    ASSERT_TRUE(play->scenario);
    EXPECT_EQ(play->scenario->terrain, screen.doc.scenario.terrain);
    EXPECT_EQ(play->scenario->armies, screen.doc.scenario.armies);
    ASSERT_TRUE(screen.doc.apply_merging(editor::command::PlaceArmy{5, 5}, std::nullopt));
    EXPECT_EQ(play->scenario->armies.size(), 1u) << "the copy is its own";
}

}  // namespace
