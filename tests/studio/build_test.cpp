// The real fast and slow stages on packages the tests write, without an
// install (nothing compiled) and over a small one made here, the
// workspace's snapshot and the installation of results.
#include "studio/build.h"

#include <gtest/gtest.h>

#include "ka/install.h"
#include "pack/load/package.h"
#include "studio/newpkg.h"
#include "studio/workspace.h"
#include "support/support.h"

namespace {
namespace build_test {

namespace fs = std::filesystem;
using namespace studio;

// Copies a text byte for byte, so malformed UTF-8 such as `\xff` reaches the code under test
// unchanged.
build::Bytes bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Each fixture creates package `p` in a temporary folder of its own, so edits, paint and deleted
// files of one fixture never reach another. `tmp` is declared first and therefore destroyed last:
// the folder outlives the workspace opened in it.
struct Fixture {
    testing_support::TempDir tmp;
    fs::path root;
    Workspace ws;
    Fixture() {
        root = *newpkg::create(tmp.path(), "p");
        ws = std::move(*Workspace::open(root));
    }
    // Runs the fast stage on a snapshot taken at the moment of the call, so edits made before it
    // count and later ones do not. A failure is recorded with its message and gives an empty
    // `Fast`, which is why tests check the optional parts before they read them.
    build::Fast fast(std::optional<std::string> map = "main",
                     std::shared_ptr<const ka::install::KaInstall> install = nullptr) {
        auto r = build::run_fast(ws.job(std::move(map), "en", std::move(install)));
        EXPECT_TRUE(r) << (r ? "" : r.error().message);
        return r ? std::move(*r) : build::Fast{};
    }
    // Opens the document if needed and hands out its text inside the workspace: writing through
    // the reference is an unsaved edit that the next job carries. Tests fetch it anew for each use
    // instead of keeping a reference into `docs`.
    std::string& text(const std::string& path) { return ws.docs[*ws.open_doc(path)].text; }
};

TEST(StudioBuild, TheSnapshot) {
    Fixture f;
    (void)f.ws.open_doc("texts/en.toml");
    f.text("maps/main/map.toml") += "# more\n";
    const std::vector<std::pair<std::int64_t, std::int64_t>> cell{{1, 1}};
    ASSERT_TRUE(f.ws.paint("main", cell, 2));
    // Taken while the stroke is still open, as `paint_end` comes later: a picture being painted is
    // already part of the snapshot.
    const build::Job job = f.ws.job("main", "ru", nullptr);
    EXPECT_EQ(job.root, f.root);
    ASSERT_EQ(job.overlays.size(), 3u);
    // This document was opened but never edited, and it is overlaid all the same. The two
    // documents come in the order they were opened, the painted picture after them.
    EXPECT_EQ(job.overlays[0].first, "texts/en.toml");
    EXPECT_EQ(job.overlays[1],
              (std::pair{std::string("maps/main/map.toml"), bytes(f.text("maps/main/map.toml"))}));
    EXPECT_EQ(job.overlays[2].first, "maps/main/terrain.png");
    EXPECT_EQ(job.lang, "ru");
    EXPECT_EQ(job.map, "main");
    f.ws.paint_end();
    ASSERT_TRUE(f.ws.undo());
    // The undo takes back the stroke but not the text edit, which was made directly in the
    // document, so three overlays become two.
    EXPECT_EQ(f.ws.job(std::nullopt, "en", nullptr).overlays.size(), 2u)
        << "a picture painted back is not overlaid";
}

TEST(StudioBuild, TheFastStage) {
    Fixture f;
    f.text("maps/main/map.toml") += "[[point]]\nid = \"p1\"\ncell = [1, 1]\n";
    const build::Fast fast = f.fast();
    EXPECT_TRUE(fast.stale.empty());
    EXPECT_EQ(fast.map, "main");
    EXPECT_FALSE(fast.compiled) << "no install: nothing compiled";
    ASSERT_TRUE(fast.package);
    EXPECT_TRUE(fast.package->maps.count("main"));
    ASSERT_TRUE(fast.spans);
    // The point `p1` exists only in the workspace, so this equality shows that the stage worked on
    // the overlay and not on the file on disk.
    EXPECT_EQ(fast.spans->text, f.text("maps/main/map.toml"));
    EXPECT_EQ(fast.spans->spans, *f.ws.spans("maps/main/map.toml"));

    // Without a map there is nothing to make spans for, yet the stage itself still succeeds.
    const build::Fast none = f.fast(std::nullopt);
    EXPECT_FALSE(none.spans);
    EXPECT_FALSE(none.compiled);

    // Not overlaid: read from disk and parsed for the spans.
    Fixture g;
    ASSERT_TRUE(g.ws.docs.empty());
    EXPECT_FALSE(g.fast().spans->spans.empty());

    // Called directly, because the fixture's `fast` would record the expected failure as a test
    // failure.
    const auto missing = build::run_fast(build::Job{g.tmp / "nowhere", {}, "en", "main", nullptr});
    EXPECT_FALSE(missing);
}

TEST(StudioBuild, OverlaysThatDoNotParse) {
    // Three ways to be unparsable. Only `a.toml` gets a stale record, for the doubled `=` on its
    // third line, counted from 1. `notes.md` is not TOML and leaves neither a record nor a
    // document entry.
    const auto [stale, docs] = build::parse_overlays({
        {"a.toml", bytes("a = 1\nb = 2\nc = = 3\n")},
        {"bad.toml", bytes("x = \"\xff\"\n")},
        {"notes.md", bytes("= = =")},
    });
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale[0].path, "a.toml");
    EXPECT_EQ(stale[0].line, 3u);
    EXPECT_FALSE(stale[0].message.empty());
    // A file that failed keeps its key with an empty document, so a lookup can tell "did not
    // parse" from "not overlaid".
    EXPECT_EQ(docs.size(), 2u);
    EXPECT_FALSE(docs.at("a.toml"));
    EXPECT_FALSE(docs.at("bad.toml")) << "not UTF-8: no document and no stale record";

    Fixture f;
    // Called for its effect: the map becomes the first open document, which the next line
    // overwrites by index.
    f.text("maps/main/map.toml");
    f.ws.docs[0].text = "title = \"\xff\"\n";
    const build::Fast fast = f.fast();
    EXPECT_TRUE(fast.stale.empty());
    ASSERT_TRUE(fast.spans);
    // The map still gets a spans record, but with an empty list and without a text it could belong
    // to.
    EXPECT_TRUE(fast.spans->spans.empty());
    EXPECT_FALSE(fast.spans->text);
}

TEST(StudioBuild, AStaleMapKeepsTheLastGoodPackage) {
    Fixture f;
    // One old finding on the map that is about to break and one on another file, to show which of
    // them a stale map replaces.
    f.ws.diagnostics = {pack::diag::Diagnostic{"maps/main/map.toml", "old"},
                        pack::diag::Diagnostic{"texts/en.toml", "kept"}};
    auto good = f.ws.install_fast(f.fast());
    ASSERT_TRUE(good);
    ASSERT_TRUE(good->spans);
    EXPECT_FALSE(good->spans->text) << "the span cache took the text";
    EXPECT_FALSE(good->spans->spans.empty());
    // Kept for comparison: the refused installation below must leave this package in place.
    const auto installed = f.ws.package;
    ASSERT_TRUE(installed);

    f.text("maps/main/map.toml") = "title = \"t\"\ndescription = \"d\"\nstart_date = \n";
    EXPECT_FALSE(f.ws.install_fast(f.fast()));
    EXPECT_EQ(f.ws.package, installed);
    ASSERT_EQ(f.ws.stale.size(), 1u);
    EXPECT_EQ(f.ws.stale[0].line, 3u);
    ASSERT_EQ(f.ws.diagnostics.size(), 2u);
    // The parse error takes the place of the map's old finding; the one on the other file stays.
    EXPECT_EQ(f.ws.diagnostics[0].code, "P001");
    EXPECT_EQ(f.ws.diagnostics[0].line, 3u);
    EXPECT_EQ(f.ws.diagnostics[1].message, "kept");

    // The slow stage's list replaces the whole list, the parse error included: two entries become
    // one.
    f.ws.install_slow({pack::diag::Diagnostic{"x", "new"}});
    EXPECT_EQ(f.ws.diagnostics.size(), 1u);
}

TEST(StudioBuild, TheSpanCacheKeepsObjectRowsOfAnUnchangedText) {
    Fixture f;
    (void)f.ws.install_fast(f.fast());
    // Asking for the rows stores them in the span cache. The second installation brings a new
    // result for the same text and must not throw them away.
    const auto rows = *f.ws.object_rows("maps/main/map.toml");
    (void)f.ws.install_fast(f.fast());
    EXPECT_EQ(f.ws.span_cache.at("maps/main/map.toml").rows, rows);
    f.text("maps/main/map.toml") += "# changed\n";
    (void)f.ws.install_fast(f.fast());
    // The added comment line makes no entry, yet the changed text is enough to drop the rows.
    EXPECT_FALSE(f.ws.span_cache.at("maps/main/map.toml").rows);
}

TEST(StudioBuild, TheFastStageCompilesOverTheInstall) {
    Fixture f;
    const auto install = std::make_shared<const ka::install::KaInstall>();
    f.text("maps/main/map.toml") += "[[object]]\nkind = \"trees\"\ncell = [3, 4]\n";
    const build::Fast fast = f.fast("main", install);
    ASSERT_TRUE(fast.compiled);
    // `compiled` is an optional around a variant. `get_if` gives null when the variant holds the
    // problem list, and the failure message then prints that list's first problem.
    const auto* compiled = std::get_if<build::Compiled>(&*fast.compiled);
    ASSERT_TRUE(compiled) << std::get<1>(*fast.compiled).at(0).message;
    EXPECT_EQ(compiled->names.armies.at("raiders"), 1u);
    ASSERT_EQ(compiled->scenario.objects.size(), 1u);
    EXPECT_EQ(compiled->scenario.objects[0].x, 3u);
    EXPECT_EQ(compiled->object_order.text, f.text("maps/main/map.toml"))
        << "the objects' order is tied to the unsaved text";
    EXPECT_FALSE(f.fast(std::nullopt, install).compiled) << "no map, nothing compiled";

    // A refused compile: its problems, with the package and spans still made.
    f.text("maps/main/map.toml") +=
        "[[building]]\nid = \"k\"\nname = \"n\"\ncell = [9, 9]\nfaction = \"ally\"\n"
        "type = \"fort\"\nsize = [10, 1]\n";
    // The added building is valid TOML, so the refusal comes from the compile and not from the
    // parser.
    build::Fast refused = f.fast("main", install);
    ASSERT_TRUE(refused.compiled);
    const auto* problems = std::get_if<std::vector<pack::diag::Diagnostic>>(&*refused.compiled);
    ASSERT_TRUE(problems);
    ASSERT_EQ(problems->size(), 1u);
    EXPECT_EQ((*problems)[0].message, "building `k`: its footprint 10\u00d71 cannot be laid out");
    const auto installed = f.ws.install_fast(std::move(refused));
    ASSERT_TRUE(installed);
    EXPECT_TRUE(f.ws.package);
    ASSERT_TRUE(installed->spans);
    // The object and the building appended here, plus two entries the new package's map came with.
    EXPECT_EQ(installed->spans->spans.size(), 4u);
    // Set for a refusal as well: the variant inside, not the optional, tells a scenario from a
    // list of problems.
    EXPECT_TRUE(installed->compiled);
}

TEST(StudioBuild, TheUnreachedStage) {
    Fixture f;
    const build::Fast fast = f.fast();
    // An empty optional means that the search could not be made, here for an unknown map. An
    // optional holding an empty list, as below, means that nothing is cut off.
    EXPECT_FALSE(build::unreached_stage(*fast.package, "nowhere"));
    const auto open = build::unreached_stage(*fast.package, "main");
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->empty());

    // A river down column 30 cuts the raiders at (40, 40) off the hero at
    // (25, 25): the search and the check both see the painted terrain.
    std::vector<std::pair<std::int64_t, std::int64_t>> river;
    // Rows 0 to 49 without a break, since a gap could leave a way through.
    for (std::int64_t y = 0; y < 50; ++y) river.emplace_back(30, y);
    ASSERT_TRUE(f.ws.paint("main", river, 1));
    f.ws.paint_end();
    const build::Fast cut = f.fast();
    const auto sites = build::unreached_stage(*cut.package, "main");
    ASSERT_TRUE(sites);
    ASSERT_EQ(sites->size(), 1u);
    EXPECT_EQ((*sites)[0].label, "army `raiders`");
    const auto report = build::Real().check(*cut.package, nullptr);
    // The report may hold other findings too, so the test looks for this one message anywhere in
    // it.
    EXPECT_TRUE(std::any_of(report.begin(), report.end(), [](const pack::diag::Diagnostic& d) {
        return d.message == "army `raiders` cannot be reached on foot from the hero's start";
    }));

    fs::remove(f.root / "maps/main/terrain.png");
    // The painted picture would otherwise still be overlaid in place of the deleted file, and the
    // search would find its terrain.
    f.ws.terrain.clear();
    const build::Fast without = f.fast();
    EXPECT_FALSE(build::unreached_stage(*without.package, "main"));

    Fixture g;
    // An unclosed header makes the map stale, but the stage still delivers a package. The
    // temporary `Fast` lives until the end of the full expression, so its package can be read in
    // place.
    g.text("maps/main/map.toml") = "[hero\n";
    EXPECT_FALSE(build::unreached_stage(*g.fast().package, "main"))
        << "a map file that does not parse";
}

}  // namespace build_test
}  // namespace
