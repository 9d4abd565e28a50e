// The package check's glyph step against the faces the program embeds.
#include "ui/text/own_glyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "pack/check/check.h"
#include "pack/load/package.h"
#include "support/support.h"

namespace {

// Checks which characters of a package's texts the embedded faces can draw. The helper builds a
// package in memory from an English and a Russian text file and runs only the glyph step, so a
// report holds nothing from other checks. The last test runs the full check on a package from
// disk.
pack::diag::Report glyph_report(const std::string& en, const std::string& ru) {
    pack::files::Files f;
    f.insert("texts/en.toml", pack::files::Bytes(en.begin(), en.end()));
    f.insert("texts/ru.toml", pack::files::Bytes(ru.begin(), ru.end()));
    const auto p = pack::load::Package::parse(std::move(f)).first;
    pack::diag::Report r;
    pack::check::check_glyphs(p, ui::text::own_glyphs(), r);
    return r;
}

TEST(OwnGlyphs, RussianAndEnglishNeedNoSystemFont) {
    const auto r = glyph_report(
        "title = \"The Elves' Road \u2014 \u00abchapter\u00bb 1: 50% & more!\"\n",
        "title = \"\u0414\u043e\u0440\u043e\u0433\u0430 \u044d\u043b\u044c\u0444\u043e\u0432 "
        "\u2116 1 \u0401\u0436\u0438\u043a\"\n[dialog]\nhi = "
        "\"\u0939\u093f\u0928\u094d\u0926\u0940\"\n");
    EXPECT_TRUE(r.items.empty()) << r.to_text();
}

TEST(OwnGlyphs, CjkIsReportedAndTheFacesAreParsedOnce) {
    const auto r = glyph_report("[a]\nb = \"\u6f22\u5b57 ok\"\n", "x = \"y\"\n");
    ASSERT_EQ(r.items.size(), 1u) << r.to_text();
    EXPECT_EQ(r.items[0].file, "texts/en.toml");
    EXPECT_EQ(r.items[0].line, 2u);
    // The text is named by table and key, "a.b", and only the two missing characters are listed,
    // not the "ok" after them.
    EXPECT_EQ(r.items[0].message,
              "text \"a.b\" uses characters Morvek's own fonts lack (\u6f22\u5b57): they need a "
              "system font and may not show on every device");
    // Read after a check has run, so the faces are already parsed; the count must then stay the
    // same for the whole process.
    const std::size_t parsed = ui::text::own_faces_parsed();
    EXPECT_EQ(parsed, 7u);
    // Another check, on another thread, parses nothing more.
    std::thread other([] { glyph_report("x = \"\u6f22\"\n", "x = \"y\"\n"); });
    other.join();
    EXPECT_EQ(ui::text::own_faces_parsed(), parsed);
}

TEST(OwnGlyphs, TheExamplePackageChecksCleanWithTheFaces) {
    const auto files =
        pack::files::Files::load(testing_support::source_dir() / "examples/packs/hello-story");
    ASSERT_TRUE(files) << files.error().message;
    const auto package = pack::load::Package::parse(*files).first;
    // Comparing the full summary makes a single warning fail the test too.
    EXPECT_EQ(pack::check::check(package, &ui::text::own_glyphs()).to_text(),
              "0 errors, 0 warnings\n");
}

}  // namespace
