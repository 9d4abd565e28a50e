// The undo history: its bound, no-op steps, typing, edit groups and their
// de-duplicated text members.
#include <gtest/gtest.h>

#include "studio/workspace.h"
#include "support/support.h"

namespace {
namespace history_test {

namespace fs = std::filesystem;
using namespace studio;

// A workspace over a temporary package with two small text files. Members are destroyed in reverse
// order, so tmp must stay declared before ws: the directory then outlives the workspace that reads
// it.
struct Fixture {
    testing_support::TempDir tmp;
    Workspace ws;
    Fixture() {
        testing_support::write_file(tmp / "package.toml", "id = \"p\"\n");
        testing_support::write_file(tmp / "a.toml", "a\n");
        testing_support::write_file(tmp / "b.toml", "b\n");
        ws = std::move(*Workspace::open(tmp.path()));
    }
    // Gives the live text of the document, opening it if need be. A write through the reference
    // changes the text without recording a step, so the tests record by hand or go through
    // begin_text_edit.
    std::string& text(const std::string& path) { return ws.docs[*ws.open_doc(path)].text; }
};

TEST(StudioHistory, TheBoundAndNoOpSteps) {
    Fixture f;
    // Step i goes from text i to i + 1. The 201st record drops the oldest step, s0, and undoing
    // s200 writes its stored before text, "200".
    for (int i = 0; i < 201; ++i)
        f.ws.record(history::Step::text("s" + std::to_string(i), "a.toml", std::to_string(i),
                                        std::to_string(i + 1)));
    ASSERT_EQ(f.ws.history.undo.size(), 200u);
    EXPECT_EQ(f.ws.history.undo.front().label, "s1");
    EXPECT_EQ(*f.ws.undo(), "s200");
    EXPECT_EQ(f.text("a.toml"), "200");
    // Recorded while s200 waits in the redo list: a step that changes something would clear that
    // list, as the typing test shows.
    f.ws.record(history::Step::text("same", "a.toml", "x", "x"));
    f.ws.record(history::Step{"empty group", history::Change(history::Group{})});
    EXPECT_EQ(f.ws.history.redo.size(), 1u) << "a no-op step leaves the redo list";
    EXPECT_EQ(f.ws.history.undo.size(), 199u);
    EXPECT_EQ(*f.ws.redo(), "s200");
    EXPECT_EQ(f.text("a.toml"), "201");
    EXPECT_EQ(f.ws.history.undo.size(), 200u);

    Fixture empty;
    // Two layers: the outer result says that the undo did not fail, the inner one is empty because
    // there was no step to name.
    const auto nothing = empty.ws.undo();
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(*nothing);
}

TEST(StudioHistory, TypingMergesIntoOneStep) {
    Fixture f;
    for (const char c : std::string("xyz")) {
        // Called before each change with the text as it stands. Calls for the same path join the
        // open edit, so the step keeps the first text, "a\n". The undo below closes the edit
        // itself, without end_text_edit.
        f.ws.begin_text_edit("a.toml", f.text("a.toml"));
        f.text("a.toml") += c;
    }
    EXPECT_EQ(*f.ws.undo(), "edit a.toml");
    EXPECT_EQ(f.text("a.toml"), "a\n");
    EXPECT_TRUE(f.ws.history.undo.empty());
    f.ws.begin_text_edit("a.toml", f.text("a.toml"));
    f.text("a.toml") += "1";
    // Starting on another path closes the edit of a.toml as its own step.
    f.ws.begin_text_edit("b.toml", f.text("b.toml"));
    f.text("b.toml") += "2";
    f.ws.end_text_edit();
    ASSERT_EQ(f.ws.history.undo.size(), 2u);
    EXPECT_EQ(f.ws.history.undo[1].label, "edit b.toml");
    EXPECT_TRUE(f.ws.history.redo.empty());
}

TEST(StudioHistory, AGroupWritesEachDocumentOnce) {
    Fixture f;
    f.ws.begin_group();
    f.text("a.toml") = "y";
    f.ws.record(history::Step::text("one", "a.toml", "x", "y"));
    f.text("a.toml") = "z";
    f.ws.record(history::Step::text("two", "a.toml", "y", "z"));
    f.ws.record(history::Step::text("noop", "b.toml", "b\n", "b\n"));
    f.ws.end_group("paste");
    // Three steps were recorded, but the group holds two members. Undo must reach the first before
    // text, x, and redo the last after text, z, never the y between them.
    ASSERT_EQ(f.ws.history.undo.size(), 1u);
    EXPECT_EQ(std::get<history::Group>(f.ws.history.undo[0].change.kind).members.size(), 2u);
    EXPECT_EQ(*f.ws.undo(), "paste");
    EXPECT_EQ(f.text("a.toml"), "x");
    EXPECT_EQ(*f.ws.redo(), "paste");
    EXPECT_EQ(f.text("a.toml"), "z");

    f.ws.begin_group();
    f.ws.end_group("nothing");
    EXPECT_EQ(f.ws.history.undo.size(), 1u);
}

TEST(StudioHistory, CancellingAGroupRestoresTheDocuments) {
    Fixture f;
    // Recorded and undone to leave one step in the redo list, which the cancelled group must not
    // clear.
    f.ws.record(history::Step::text("first", "b.toml", "b\n", "c\n"));
    ASSERT_TRUE(f.ws.undo());
    f.ws.begin_group();
    f.text("a.toml") = "pasted";
    f.ws.record(history::Step::text("paste", "a.toml", "a\n", "pasted"));
    f.ws.cancel_group();
    EXPECT_EQ(f.text("a.toml"), "a\n");
    EXPECT_TRUE(f.ws.history.undo.empty());
    EXPECT_EQ(f.ws.history.redo.size(), 1u) << "the redo list stays";
}

TEST(StudioHistory, AFailingUndoKeepsItsStep) {
    Fixture f;
    // No terrain picture is open here, so the undo has nothing to paint back into and must return
    // an error with the step still listed.
    f.ws.record(history::Step{
        "paint m1 terrain",
        history::Change(history::Terrain{"maps/m1/terrain.png", {1}, {2}, 0, 0, 1, 1})});
    const auto r = f.ws.undo();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "maps/m1/terrain.png is not open for painting");
    EXPECT_EQ(f.ws.history.undo.size(), 1u);
    // Recording does not check that the file exists; the failure first shows when undo has to read
    // it.
    f.ws.record(history::Step::text("gone", "missing.toml", "", "x"));
    EXPECT_TRUE(f.ws.undo().error().starts_with("cannot read missing.toml"));
}

}  // namespace history_test
}  // namespace
