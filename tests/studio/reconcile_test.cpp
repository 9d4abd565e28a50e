// Outside changes of open documents (same, reloaded, pending and the two
// answers), the stale-file record, and the unified line diff against
// reviewed texts.
#include "studio/reconcile.h"

#include <gtest/gtest.h>

#include <random>

#include "studio/workspace.h"
#include "support/support.h"

namespace {
namespace reconcile_test {

using namespace studio;
using Kind = DiskChange::Kind;

// Each block below builds its own fixture, so edits, undo steps and unanswered paths never carry
// over from one case to the next. `tmp` is declared before `ws` and so is destroyed after it: the
// directory outlives the workspace opened on it.
struct Fixture {
    testing_support::TempDir tmp;
    Workspace ws;
    std::size_t doc = 0;
    Fixture() {
        testing_support::write_file(tmp / "package.toml", "id = \"p\"\n");
        testing_support::write_file(tmp / "a.toml", "a = 1\n");
        // Both files have to be on disk before this call, since the workspace is opened on the
        // directory as it stands.
        ws = std::move(*Workspace::open(tmp.path()));
        doc = *ws.open_doc("a.toml");
    }
    // Looks the document up by index at each call, so no reference into `ws.docs` is kept across
    // workspace calls.
    Doc& d() { return ws.docs[doc]; }
};

TEST(StudioReconcile, OutsideChanges) {
    {
        SCOPED_TRACE("the studio's own save seen again");
        Fixture f;
        EXPECT_EQ(f.ws.on_disk_change("a.toml", "a = 1\n").kind, Kind::Same);
        // A path with no open document counts as Same too: there is no text here that could differ
        // from the disk.
        EXPECT_EQ(f.ws.on_disk_change("other.toml", "x").kind, Kind::Same);
        EXPECT_TRUE(f.ws.history.undo.empty());
    }
    {
        SCOPED_TRACE("a clean document reloads as one undoable step");
        Fixture f;
        // The new text comes in as the argument. The file in the temporary directory still reads
        // "a = 1", so the result can't come from reading it again.
        EXPECT_EQ(f.ws.on_disk_change("a.toml", "a = 2\n").kind, Kind::Reloaded);
        EXPECT_EQ(f.d().text, "a = 2\n");
        // The reload moves `saved` along with `text`; moving `text` alone would leave the document
        // dirty.
        EXPECT_FALSE(f.d().is_dirty());
        ASSERT_EQ(f.ws.history.undo.size(), 1u);
        EXPECT_EQ(f.ws.history.undo[0].label, "outside change: a.toml");
        ASSERT_TRUE(f.ws.undo());
        EXPECT_EQ(f.d().text, "a = 1\n");
        // Undo puts back `text` but not `saved`, which stays at "a = 2", the disk's content. The
        // two differ, so the document is dirty.
        EXPECT_TRUE(f.d().is_dirty()) << "the old text shows as unsaved";
    }
    {
        SCOPED_TRACE("typing and the reload are two steps");
        Fixture f;
        // Opens a typing step that records the text before the edit. The outside change has to
        // close that step before it adds its own, or a single undo would take back both.
        f.ws.begin_text_edit("a.toml", f.d().text);
        f.d().text = "a = 12\n";
        // With `saved` equal to `text` the document is clean, which leads to Reloaded; without
        // this line the change would be Pending.
        f.d().saved = f.d().text;  // as if saved while typing
        EXPECT_EQ(f.ws.on_disk_change("a.toml", "a = 3\n").kind, Kind::Reloaded);
        ASSERT_EQ(f.ws.history.undo.size(), 2u);
        EXPECT_EQ(f.ws.history.undo[0].label, "edit a.toml");
        EXPECT_EQ(f.ws.history.undo[1].label, "outside change: a.toml");
        EXPECT_FALSE(f.ws.typing);
    }
    {
        SCOPED_TRACE("unsaved edits: pending once, keep mine, then the save overwrites");
        Fixture f;
        // Written straight into the document, so `saved` stays at "a = 1" and the document is
        // dirty, with no undo step for the edit.
        f.d().text = "a = 5\n";
        const DiskChange first = f.ws.on_disk_change("a.toml", "a = 2\n");
        EXPECT_EQ(first, (DiskChange{Kind::Pending, "a.toml", "a = 2\n"}));
        // A second outside change before any answer is reported as Pending again, but the path is
        // listed only once in `unanswered`, and the user's text stays as it was.
        EXPECT_EQ(f.ws.on_disk_change("a.toml", "a = 3\n").kind, Kind::Pending);
        EXPECT_EQ(f.ws.unanswered, std::vector<std::string>{"a.toml"});
        EXPECT_EQ(f.d().text, "a = 5\n");
        // While the path is unanswered a save is refused, so the disk's version can't be
        // overwritten before a choice is made.
        EXPECT_FALSE(f.ws.save(f.doc));
        testing_support::write_file(f.tmp / "a.toml", "a = 3\n");
        // Keeping mine records the disk's text as `saved` and leaves `text` alone. The document is
        // then still dirty ("a = 5" against "a = 3"), which is why `save_all` has something to
        // write.
        ASSERT_TRUE(f.ws.keep_mine("a.toml", "a = 3\n"));
        EXPECT_TRUE(f.ws.unanswered.empty());
        EXPECT_EQ(f.d().saved, "a = 3\n");
        ASSERT_TRUE(f.ws.save_all());
        EXPECT_EQ(testing_support::read_file(f.tmp / "a.toml"), "a = 5\n");
    }
    {
        SCOPED_TRACE("reload answers a conflict, undoably");
        Fixture f;
        f.d().text = "a = 5\n";
        (void)f.ws.on_disk_change("a.toml", "a = 2\n");
        ASSERT_TRUE(f.ws.take_disk("a.toml", "a = 2\n"));
        EXPECT_EQ(f.d().text, "a = 2\n");
        EXPECT_TRUE(f.ws.unanswered.empty());
        // The step recorded by `take_disk` holds the unsaved text, so undo returns to "a = 5" and
        // not to the "a = 1" first loaded.
        ASSERT_TRUE(f.ws.undo());
        EXPECT_EQ(f.d().text, "a = 5\n");
        // Both answers return false for a path that has no open document.
        EXPECT_FALSE(f.ws.take_disk("missing.toml", "x"));
        EXPECT_FALSE(f.ws.keep_mine("missing.toml", "x"));
    }
    {
        SCOPED_TRACE("a clean document listed while its file could not be read, reloaded");
        Fixture f;
        // Listed by hand, because a clean document doesn't get onto the list through
        // `on_disk_change`: it would be reloaded instead.
        f.ws.unanswered = {"a.toml"};
        EXPECT_EQ(f.ws.on_disk_change("a.toml", "a = 2\n").kind, Kind::Reloaded);
        // The reload has to take the path off the list as well, or the save at the end of this
        // block would be refused like the one during a conflict.
        EXPECT_TRUE(f.ws.unanswered.empty());
        testing_support::write_file(f.tmp / "a.toml", "a = 2\n");
        f.d().text = "a = 3\n";
        EXPECT_TRUE(f.ws.save(f.doc));
    }
    {
        SCOPED_TRACE("a conflict cleared by the disk");
        Fixture f;
        f.d().text = "a = 5\n";
        (void)f.ws.on_disk_change("a.toml", "a = 2\n");
        // The disk now holds what the user typed. The comparison is with `text`, not with `saved`
        // (still "a = 1"), so this is Same. It also settles the conflict and brings `saved` up to
        // date, and as `text` never changed there is no undo step.
        EXPECT_EQ(f.ws.on_disk_change("a.toml", "a = 5\n").kind, Kind::Same);
        EXPECT_TRUE(f.ws.unanswered.empty());
        EXPECT_FALSE(f.d().is_dirty());
        EXPECT_TRUE(f.ws.history.undo.empty());
    }
}

TEST(StudioReconcile, StaleFiles) {
    const Stale s{"texts/en.toml", "expected a value", 4};
    EXPECT_EQ(s.banner(), "stale: texts/en.toml line 4: expected a value");
    // File, line and message are passed on from the record; the code, the hint and the severity
    // don't come from its three values.
    const auto d = s.diagnostic();
    EXPECT_EQ(d.code, "P001");
    EXPECT_EQ(d.file, "texts/en.toml");
    EXPECT_EQ(d.line, 4u);
    EXPECT_EQ(d.message, "expected a value");
    EXPECT_EQ(d.hint,
              "the file does not parse: the screens show its last good state until it does");
    EXPECT_EQ(d.severity, pack::diag::Severity::Error);
    EXPECT_FALSE(d.key);
}

// Builds the lines "1" to "n", with the lines named in `changes` replaced. Positions count from 1:
// numbers(3, {{2, "x"}}) gives "1\nx\n3\n". If a position is listed twice, the later text wins.
std::string numbers(int n, std::initializer_list<std::pair<int, const char*>> changes) {
    std::string s;
    for (int i = 1; i <= n; ++i) {
        std::string line = std::to_string(i);
        for (const auto& [at, text] : changes)
            if (at == i) line = text;
        s += line + "\n";
    }
    return s;
}

TEST(StudioReconcile, UnifiedDiffs) {
    struct Case {
        const char* name;
        std::string studio, disk, want;
    };
    const Case cases[] = {
        {"three lines, the middle changed", "a\nb\nc\n", "a\nB\nc\n",
         "--- studio\n+++ disk\n@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n"},
        {"no newline at the end", "a\nb", "a\nc",
         "--- studio\n+++ disk\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n"
         "\\ No newline at end of file\n"},
        {"only the line end differs", "a\n", "a",
         "--- studio\n+++ disk\n@@ -1 +1 @@\n-a\n+a\n\\ No newline at end of file\n"},
        {"into an empty text", "", "x\n", "--- studio\n+++ disk\n@@ -0,0 +1 @@\n+x\n"},
        {"two hunks", numbers(30, {}), numbers(30, {{5, "five"}, {25, "twenty-five"}}),
         "--- studio\n+++ disk\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"
         "@@ -22,7 +22,7 @@\n 22\n 23\n 24\n-25\n+twenty-five\n 26\n 27\n 28\n"},
        {"one hunk where the contexts overlap", numbers(20, {}),
         numbers(20, {{5, "five"}, {11, "eleven"}}),
         "--- studio\n+++ disk\n@@ -2,13 +2,13 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n 9\n"
         " 10\n-11\n+eleven\n 12\n 13\n 14\n"},
        {"a line removed and one added", "a\nb\nc\nd\n", "a\nc\nd\ne\n",
         "--- studio\n+++ disk\n@@ -1,4 +1,4 @@\n a\n-b\n c\n d\n+e\n"},
        {"equal texts", "a\n", "a\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(reconcile::unified(c.studio, c.disk), c.want) << c.name;
    // `diff_lines` returns the same diff as separate lines without their ends; the carriage return
    // of "a\r\n" is dropped as well.
    EXPECT_EQ(
        reconcile::diff_lines("a\r\nb\n", "a\r\nc\n"),
        (std::vector<std::string>{"--- studio", "+++ disk", "@@ -1,2 +1,2 @@", " a", "-b", "+c"}));
}

// Splits a text so that each line keeps its newline, and joining the parts gives the text back:
// "a\nb" becomes "a\n" and "b". An empty text has no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t nl = text.find('\n', i);
        // The missing newline is handled before adding 1, because npos + 1 wraps to 0 and would
        // send the loop back to the start of the text.
        const std::size_t e = nl == std::string::npos ? text.size() : nl + 1;
        out.push_back(text.substr(i, e - i));
        i = e;
    }
    return out;
}

// One side of the comparison rebuilt from the studio's text and the diff:
// `own` is '-' for the studio's side, '+' for the disk's.
std::string rebuild(const std::string& studio, const std::string& diff, char own) {
    const std::vector<std::string> from = lines_of(studio);
    std::string out;
    std::size_t next = 0;  // the studio's next line not yet passed
    bool last_ours = false;
    for (const std::string& l : lines_of(diff)) {
        // Skips the two file headers. This relies on the test texts having no line that begins
        // with "--" or "++", since with its marker such a line could look like a header.
        if (l.starts_with("---") || l.starts_with("+++")) continue;
        if (l.starts_with("@@ -")) {
            const std::size_t start = std::stoul(l.substr(4));
            const std::size_t comma = l.find(',');
            // The first comma belongs to the studio's range only if it comes before the space that
            // ends it; in "@@ -1 +1,2 @@" it belongs to the disk's. A studio count of 0 means the
            // hunk adds lines without using any of the studio's.
            const bool empty = comma < l.find(' ', 4) && l[comma + 1] == '0';
            for (const std::size_t first = empty ? start : start - 1; next < first; ++next)
                out += from[next];
            continue;
        }
        if (l.starts_with("\\")) {
            // The marker refers to the diff line just before it, whose newline was added to `out`
            // along with it. It is taken off only if that line went to the wanted side.
            if (last_ours) out.pop_back();
            continue;
        }
        // Context and removed lines both use up one of the studio's lines; an added line exists
        // only on the disk's side.
        if (l[0] == ' ' || l[0] == '-') ++next;
        last_ours = l[0] == ' ' || l[0] == own;
        if (last_ours) out += l.substr(1);
    }
    // Copies the tail after the last hunk. For equal texts the diff is empty and this loop alone
    // returns the whole text.
    for (; next < from.size(); ++next) out += from[next];
    return out;
}

// Random texts: the diff gives back both sides, so no change is lost and
// no hunk misplaced.
TEST(StudioReconcile, UnifiedDiffsRebuildBothSides) {
    // The fixed seed repeats the same 500 pairs on every run, so a failing pair can be reproduced.
    std::mt19937 rng(7);
    // Gives 0 to 39 one-letter lines from a to d. With so few different lines there are many ways
    // to match the two texts up. About one text in four ends in a "z" without a newline, which
    // brings in the marker for a missing line end.
    const auto text = [&]() {
        std::string s;
        const int n = static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) s += std::string(1, static_cast<char>('a' + rng() % 4)) + "\n";
        if (rng() % 4 == 0) s += "z";
        return s;
    };
    for (int round = 0; round < 500; ++round) {
        const std::string a = text(), b = text();
        const std::string diff = reconcile::unified(a, b);
        EXPECT_EQ(rebuild(a, diff, '-'), a) << diff;
        EXPECT_EQ(rebuild(a, diff, '+'), b) << diff;
    }
}

// Texts far apart: the diff stays correct and its memory bounded. Wholly
// different texts; a tenth of the lines replaced (still the shortest
// script: 10,000 lines out and 10,000 in); the lines in reverse order.
TEST(StudioReconcile, UnifiedDiffsOfLargeTexts) {
    const auto text = [](const char* prefix, auto&& order) {
        std::string s;
        for (int i = 0; i < 100000; ++i) s += prefix + std::to_string(order(i)) + "\n";
        return s;
    };
    const auto same = [](int i) { return i; };
    const std::string a = text("line ", same);
    struct Case {
        const char* name;
        std::string disk;
        std::size_t out, in;
    };
    // In the reversed text two common lines never keep their order, so the longest common part is
    // a single line: 99,999 go out and 99,999 come in.
    const Case cases[] = {
        {"wholly different", text("other ", same), 100000, 100000},
        {"a tenth replaced",
         [&] {
             std::string s;
             for (int i = 0; i < 100000; ++i)
                 s += (i % 10 == 3 ? "new " : "line ") + std::to_string(i) + "\n";
             return s;
         }(),
         10000, 10000},
        {"reversed", text("line ", [](int i) { return 99999 - i; }), 99999, 99999},
    };
    for (const Case& c : cases) {
        const std::string diff = reconcile::unified(a, c.disk);
        std::size_t out = 0, in = 0;
        for (const std::string& l : lines_of(diff)) {
            // Without this skip the two file headers would be counted as a removed and an added
            // line.
            if (l.starts_with("---") || l.starts_with("+++")) continue;
            out += l[0] == '-';
            in += l[0] == '+';
        }
        EXPECT_EQ(out, c.out) << c.name;
        EXPECT_EQ(in, c.in) << c.name;
        // The counts alone would also accept a misplaced hunk; rebuilding both sides checks the
        // positions too.
        EXPECT_EQ(rebuild(a, diff, '-'), a) << c.name;
        EXPECT_EQ(rebuild(a, diff, '+'), c.disk) << c.name;
    }
}

}  // namespace reconcile_test
}  // namespace
