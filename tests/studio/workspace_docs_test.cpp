// Document edits through the workspace: one undo step for all the files of
// a list, nothing changed when any file fails.
#include <gtest/gtest.h>

#include "studio/workspace.h"
#include "support/support.h"

namespace {
namespace workspace_docs_test {

using namespace studio;
using studio::toml::Value;

struct Fixture {
    testing_support::TempDir tmp;
    Workspace ws;
    Fixture() {
        // The trailing comment is there to show that an edit of the value keeps the rest of the
        // line.
        testing_support::write_file(tmp / "package.toml", "title = \"t\"  # shown\n");
        testing_support::write_file(tmp / "a.toml", "x = 1\n");
        testing_support::write_file(tmp / "b.toml", "y = 1\n");
        testing_support::write_file(tmp / "broken.toml", "a = 1\nb = [\n");
        ws = std::move(*Workspace::open(tmp.path()));
    }
    std::string text(const std::string& path) { return *ws.text_of(path); }
};

// The empty first member addresses the top level of the file, where the keys of the fixture stand.
doc::DocEdit set(std::string key, std::int64_t v) {
    return doc::Set{{}, std::move(key), Value::of_integer(v)};
}

TEST(StudioWorkspaceDocs, TwoFilesMakeOneStep) {
    Fixture f;
    ASSERT_TRUE(f.ws.apply_docs("rename", {{"a.toml", {set("x", 2)}}, {"b.toml", {set("y", 2)}}}));
    ASSERT_EQ(f.ws.history.undo.size(), 1u);
    // A step over several files is a `Group`, while a step over one file is a plain `Text`.
    EXPECT_TRUE(std::holds_alternative<history::Group>(f.ws.history.undo[0].change.kind));
    EXPECT_EQ(f.text("a.toml"), "x = 2\n");
    // `undo` returns the label of the step it took back, and one call restores both files.
    EXPECT_EQ(*f.ws.undo(), "rename");
    EXPECT_EQ(f.text("a.toml"), "x = 1\n");
    EXPECT_EQ(f.text("b.toml"), "y = 1\n");
    // A list that changes one file of two makes a plain text step.
    ASSERT_TRUE(f.ws.apply_docs("one", {{"a.toml", {set("x", 3)}}, {"b.toml", {set("y", 1)}}}));
    EXPECT_TRUE(std::holds_alternative<history::Text>(f.ws.history.undo.back().change.kind));
    ASSERT_TRUE(
        f.ws.apply_doc("package.toml", "title", {doc::Set{{}, "title", Value::of_string("new")}}));
    EXPECT_EQ(f.text("package.toml"), "title = \"new\"  # shown\n");
}

// In each list the good edit of `a.toml` comes first, so a workspace that applied files one by one
// would leave `x = 2` or `x = 9` behind.
TEST(StudioWorkspaceDocs, AFailingFileChangesNothing) {
    Fixture f;
    // This failure comes from the edit itself: `b.toml` parses, but has no key `zz`.
    const auto missing =
        f.ws.apply_docs("x", {{"a.toml", {set("x", 2)}}, {"b.toml", {doc::Remove{{}, "zz"}}}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "no `zz` to remove");
    // Here the text does not parse, and the error names the file and line rather than the edit.
    const auto stale =
        f.ws.apply_docs("x", {{"a.toml", {set("x", 2)}}, {"broken.toml", {set("a", 2)}}});
    ASSERT_FALSE(stale);
    EXPECT_TRUE(stale.error().starts_with("stale: broken.toml line 3: ")) << stale.error();
    EXPECT_EQ(f.text("a.toml"), "x = 1\n");
    EXPECT_TRUE(f.ws.history.undo.empty());

    // A file that cannot be opened fails the list before any text changes.
    const auto unopened = f.ws.set_texts("x", {{"a.toml", "x = 9\n"}, {"../out.toml", "y\n"}});
    ASSERT_FALSE(unopened);
    EXPECT_TRUE(unopened.error().starts_with("not a package path: "));
    EXPECT_EQ(f.text("a.toml"), "x = 1\n");
    EXPECT_TRUE(f.ws.history.undo.empty());
}

TEST(StudioWorkspaceDocs, SetTextsOfThreeFiles) {
    Fixture f;
    ASSERT_TRUE(f.ws.set_texts(
        "all", {{"a.toml", "x = 5\n"}, {"b.toml", "y = 5\n"}, {"package.toml", "t = 1\n"}}));
    // Three files still give one step, which the single undo below takes back whole.
    ASSERT_EQ(f.ws.history.undo.size(), 1u);
    EXPECT_EQ(*f.ws.undo(), "all");
    EXPECT_EQ(f.text("a.toml"), "x = 1\n");
    EXPECT_EQ(f.text("b.toml"), "y = 1\n");
    EXPECT_EQ(f.text("package.toml"), "title = \"t\"  # shown\n");
    // The text equals the current one, so the call succeeds without a step. The undone step also
    // stays available for redo, which a recorded step would be expected to discard.
    ASSERT_TRUE(f.ws.set_texts("none", {{"a.toml", "x = 1\n"}}));
    EXPECT_TRUE(f.ws.history.undo.empty());
    EXPECT_EQ(f.ws.history.redo.size(), 1u);
}

}  // namespace workspace_docs_test
}  // namespace
