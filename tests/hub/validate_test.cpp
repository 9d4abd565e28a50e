// Reading a whole catalogue file, the validation every catalogue passes in
// its order with its messages, the address rule and the file check.
#include "hub/validate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "record/record.h"
#include "support/support.h"

namespace {
namespace hub_validate_tests {

using hub::Catalog;
using hub::Entry;
using hub::FileRef;
using hub::HolidayFile;
using hub::Kind;

// Already in lower case, so validation leaves it alone and a valid catalogue comes out equal to
// what went in.
const std::string DIGEST(64, 'd');

// The log lines that `body` wrote, without their time stamps.
std::vector<std::string> log_of(const std::function<void()>& body) {
    ::testing::internal::CaptureStderr();
    // Runs between the start and the end of the capture, so only what it writes to standard error
    // is collected.
    body();
    std::istringstream in(::testing::internal::GetCapturedStderr());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        const auto stamp = line.find("] ");
        // Cuts a leading bracketed stamp up to and including "] ": "[12:00] game" becomes "game".
        // A line that does not start with a bracket, or never closes it, is kept whole, so
        // unexpected output still shows up in a comparison.
        if (line.starts_with("[") && stamp != std::string::npos) line = line.substr(stamp + 2);
        lines.push_back(line);
    }
    return lines;
}

FileRef file(std::string name) {
    FileRef f;
    // The path must be built before the next line moves `name` away. For "a.KAm" it becomes
    // "files/a.KAm".
    f.path = "files/" + name;
    f.name = std::move(name);
    f.size = 10;
    f.sha256 = DIGEST;
    return f;
}

HolidayFile holiday_file(std::string name) {
    // The size of 100 lies well inside the limit, so a case has to change it to get a size fault.
    return HolidayFile{name, "holiday/" + name, 100, DIGEST, {}};
}

// A catalogue that passes, with every record that validation looks at.
Catalog valid() {
    // The map comes first in the list and the mod second; the accessors below and the cases about
    // which fault is reported first depend on that.
    Entry map;
    map.id = "map-a";
    map.kind = Kind::Map;
    // The second title is empty and the catalogue still passes.
    map.title = {"Карта", ""};
    map.files = {file("a.KAm")};
    map.preview = file("preview.png");
    map.picture = file("picture.png");
    Entry mod;
    mod.id = "mod-a";
    mod.kind = Kind::Mod;
    mod.title = {"Мод", ""};
    // A requirement only has to be a well-formed id. It may name a map, or something the hub does
    // not have.
    mod.requires_ = {"map-a", "not-in-the-hub"};
    // A mod's file name may contain folders; the same name in a map is refused.
    mod.files = {file("data/units.ini"), file("mod.zip")};
    // Only a mod's file may carry this flag.
    mod.files[1].archive = true;
    Catalog c;
    c.format = 1;
    c.entries = {map, mod};
    // The size is the largest allowed: 268435456 is 256 * 1024 * 1024, and one byte more is
    // refused in the cases below.
    c.game = hub::GameRef{"games/ka.7z", {}, 268435456, DIGEST, "ka.7z"};
    c.ad = hub::AdRef{"spring", 1,           "ads/a.png",           2097152,
                      DIGEST,   "http://ab", std::string(200, 'r'), "Spring"};
    // The music has its largest size, 16777216 bytes or 16 MiB. "mod-a" must stay the id of a mod
    // in `entries`, or the holiday itself becomes the fault.
    c.holiday =
        hub::HolidayRef{"winter",
                        1,
                        "holiday/menu.ogg",
                        16777216,
                        DIGEST,
                        "mod-a",
                        holiday_file("hover.ogg"),
                        std::vector{holiday_file("frame-0.png"), holiday_file("present.png")}};
    return c;
}

// This and the two accessors below return references into the `entries` vector. Adding an entry
// can move them, so do not keep one across a push_back or an insert.
Entry& map_entry(Catalog& c) {
    return c.entries[0];
}
Entry& mod_entry(Catalog& c) {
    return c.entries[1];
}
FileRef& map_file(Catalog& c) {
    return c.entries[0].files[0];
}

std::string json_of(const Catalog& c) {
    return record::to_text(c);
}

TEST(HubCatalogParse, StrictReadFailuresNameTheFaultAndWhere) {
    // Kept on one line without spaces, because the expected messages give exact columns. These
    // count bytes: the Cyrillic letter in the title takes two, so a change to this text shifts the
    // columns of most cases after it.
    const std::string entry =
        R"({"id":"a","kind":"map","title":{"ru":"Т"},"author":"","version":"","files":[]})";
    // The wrapper puts 23 bytes in front of the entry. The value "Mod" ends at byte 22 of the
    // entry, which gives column 45.
    const auto with_entry = [](const std::string& e) {
        return R"({"format":1,"entries":[)" + e + "]}";
    };
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string e = entry;
        // Replaces the first occurrence only. `from` must occur in the entry text; if find
        // returned npos, replace would throw std::out_of_range.
        e.replace(e.find(from), from.size(), to);
        return with_entry(e);
    };
    // Left without its closing brace, so that a case can add one more key to the file.
    const std::string file = R"({"path":"p","name":"n.KAm","size":1,"sha256":"s")";
    // The version is 4294967296, one more than an unsigned 32-bit number can hold. It stands last,
    // so the keys before it have been read without a fault.
    const std::string ad = R"({"id":"x","image":"i","size":1,"sha256":"s","url":"u",)"
                           R"("caption_ru":"","caption_en":"","version":4294967296})";
    const std::string holiday =
        R"({"id":"x","music":"m","size":1,"sha256":"s","version":4294967296})";
    struct Case {
        std::string text;
        std::string message;
    };
    // Each fault is placed where the reader notices it. A missing key is noticed at the end of its
    // object, so "{}" gives column 2 and a title without "ru" gives the column of the title's
    // closing brace. A duplicate is noticed at the end of the second key, before its value. A
    // wrong number is placed at its last digit. Empty text and a top-level array both give column
    // 0.
    const Case cases[] = {
        {"{}", "index.json: missing field `format` at line 1 column 2"},
        {"", "index.json: EOF while parsing a value at line 1 column 0"},
        {replaced(R"("author":"")", R"("author":"","author":"")"),
         "index.json: duplicate field `author` at line 1 column 86"},
        {replaced(R"("kind":"map")", R"("kind":"Mod")"),
         "index.json: unknown variant `Mod`, expected one of `map`, `campaign`, `mod` at line 1 "
         "column 45"},
        {replaced(R"("files":[])", R"("files":[)" + file + R"(,"archive":null}])"),
         "index.json: invalid type: null, expected a boolean at line 1 column 163"},
        {replaced(R"("version":"")", R"("version":"","rating":{"up":1})"),
         "index.json: missing field `down` at line 1 column 108"},
        {R"({"format":1,"ad":)" + ad + "}",
         "index.json: invalid value: integer `4294967296`, expected u32 at line 1 column 123"},
        {R"({"format":1,"holiday":)" + holiday + "}",
         "index.json: invalid value: integer `4294967296`, expected u32 at line 1 column 86"},
        {replaced(R"("version":"")", R"("version":1)"),
         "index.json: invalid type: integer `1`, expected a string at line 1 column 89"},
        {replaced(R"("files":[])", R"("files":[{"path":"p","name":"n","size":1.5,"sha256":"s"}])"),
         "index.json: invalid type: floating point `1.5`, expected u64 at line 1 column 133"},
        {replaced(R"("ru":"Т")", "\"ru\":\"\xff\""),
         "index.json: invalid UTF-8 in string at line 1 column 62"},
        {R"({"format":1} {"format":1})", "index.json: trailing characters at line 1 column 14"},
        {replaced(R"({"ru":"Т"})", R"({"en":"T"})"),
         "index.json: missing field `ru` at line 1 column 64"},
        {R"({"format":1,"entries":[{"id":"a"}]})",
         "index.json: missing field `kind` at line 1 column 33"},
        {"[1]", "index.json: invalid type: sequence, expected struct Catalog at line 1 column 0"},
        // Any key given twice, unknown ones too, at every level.
        {R"({"format":1,"zz":1,"zz":2})", "index.json: duplicate field `zz` at line 1 column 23"},
        {replaced(R"("files":[])", R"("files":[],"x":{},"x":{})"),
         "index.json: duplicate field `x` at line 1 column 112"},
    };
    for (const auto& c : cases) {
        const auto read = Catalog::parse(c.text);
        // Without this stop the next line would ask a successful read for its error.
        ASSERT_FALSE(read) << c.text;
        EXPECT_EQ(read.error(), c.message) << c.text;
    }
    // White space around the object is allowed, while a second value after it is not. Only
    // `format` is required at the top level; the other members come out empty.
    const auto ok = Catalog::parse(" {\"format\":1}\n ");
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(*ok, (Catalog{1, {}, {}, {}, {}}));
}

TEST(HubCatalogParse, ReadsThenValidates) {
    Catalog c = valid();
    // The text goes through both reading and validation, and nothing in a valid catalogue is
    // changed on the way.
    EXPECT_EQ(Catalog::parse(json_of(c)), c);
    // The number itself reads well, so the refusal comes from validation, and its message
    // therefore has no line and column.
    c.format = 2;
    EXPECT_EQ(Catalog::parse(json_of(c)).error(), "index.json: format 2 is not known");
}

// One row of a validation table: an edit to the valid catalogue and the exact outcome expected
// from it.
struct Fault {
    // Printed when the row fails, to tell the rows apart, as they all run in one loop.
    const char* what;
    std::function<void(Catalog&)> change;
    std::optional<std::string> message;  // none: the catalogue passes
};

void run(const std::vector<Fault>& faults) {
    for (const auto& f : faults) {
        // Every row starts from a fresh valid catalogue, so edits do not add up and a message can
        // come only from the row's own change.
        Catalog c = valid();
        f.change(c);
        const auto checked = Catalog::checked(c);
        if (f.message) {
            EXPECT_FALSE(checked) << f.what;
            // EXPECT does not stop the loop, so the later rows still run; this test keeps error()
            // from being asked of a result that passed.
            if (!checked) {
                EXPECT_EQ(checked.error(), *f.message) << f.what;
            }
        } else {
            // The text after << is evaluated only when the expectation fails, so error() is not
            // touched for a catalogue that passes.
            EXPECT_TRUE(checked) << f.what << ": " << checked.error();
        }
    }
}

TEST(HubCatalogChecked, EntriesAndTheirFiles) {
    // One lambda below captures this by reference, which holds because run finishes before the
    // test function returns.
    const std::string big = std::string(64, 'A');
    run({
        {"the valid catalogue", [](Catalog&) {}, std::nullopt},
        {"format 2", [](Catalog& c) { c.format = 2; }, "index.json: format 2 is not known"},
        {"format 0 with a bad entry",
         [](Catalog& c) {
             // Two faults at once: the format is checked before any entry, so the bad id is not
             // mentioned.
             c.format = 0;
             map_entry(c).id = "!";
         },
         "index.json: format 0 is not known"},
        {"two entries with one id", [](Catalog& c) { c.entries.push_back(c.entries[0]); },
         std::nullopt},
        {"a bad required id", [](Catalog& c) { mod_entry(c).requires_.push_back("wow!"); },
         "index.json: bad id \"mod-a\""},
        {"an empty id", [](Catalog& c) { map_entry(c).id = ""; }, "index.json: bad id \"\""},
        {"a 65-byte id", [](Catalog& c) { map_entry(c).id = std::string(65, 'x'); },
         "index.json: bad id \"" + std::string(65, 'x') + "\""},
        {"an id with controls",
         [](Catalog& c) { map_entry(c).id = "a\"b\\c\td\ne\rf\x01g\u0085h\x7f"; },
         "index.json: bad id \"a\\\"b\\\\c\\td\\ne\\rf\\u{1}g\\u{85}h\\u{7f}\""},
        {"2024-02-31", [](Catalog& c) { map_entry(c).visible_from = "2024-02-31"; }, std::nullopt},
        {"2024-12-01", [](Catalog& c) { map_entry(c).visible_from = "2024-12-01"; }, std::nullopt},
        {"2024-13-01", [](Catalog& c) { map_entry(c).visible_from = "2024-13-01"; },
         "index.json: map-a: bad visible_from \"2024-13-01\""},
        {"2024-1-01", [](Catalog& c) { map_entry(c).visible_from = "2024-1-01"; },
         "index.json: map-a: bad visible_from \"2024-1-01\""},
        {"2024-01-00", [](Catalog& c) { map_entry(c).visible_from = "2024-01-00"; },
         "index.json: map-a: bad visible_from \"2024-01-00\""},
        {"2024-01-32", [](Catalog& c) { map_entry(c).visible_from = "2024-01-32"; },
         "index.json: map-a: bad visible_from \"2024-01-32\""},
        {"٢٠٢٤-01-01", [](Catalog& c) { map_entry(c).visible_from = "2024-01-0١"; },
         "index.json: map-a: bad visible_from \"2024-01-0١\""},
        {"the date before the files",
         [](Catalog& c) {
             // The date is checked before the files. An empty date is a bad one; leaving it unset
             // is the way to have none.
             map_entry(c).visible_from = "";
             map_file(c).name = "";
         },
         "index.json: map-a: bad visible_from \"\""},
        {"a folder in a map's name", [](Catalog& c) { map_file(c).name = "data/units.ini"; },
         "index.json: map-a: bad file name \"data/units.ini\""},
        {"data//units.ini in a mod",
         [](Catalog& c) { mod_entry(c).files[0].name = "data//units.ini"; },
         "index.json: mod-a: bad file name \"data//units.ini\""},
        {"/units.ini in a mod", [](Catalog& c) { mod_entry(c).files[0].name = "/units.ini"; },
         "index.json: mod-a: bad file name \"/units.ini\""},
        {"data/ in a mod", [](Catalog& c) { mod_entry(c).files[0].name = "data/"; },
         "index.json: mod-a: bad file name \"data/\""},
        {"data/../x in a mod", [](Catalog& c) { mod_entry(c).files[0].name = "data/../x"; },
         "index.json: mod-a: bad file name \"data/../x\""},
        {"an empty mod file name", [](Catalog& c) { mod_entry(c).files[0].name = ""; },
         "index.json: mod-a: bad file name \"\""},
        {"an http path", [](Catalog& c) { map_file(c).path = "http://h/a.KAm"; },
         "index.json: map-a: a.KAm: bad path \"http://h/a.KAm\""},
        {"an https path", [](Catalog& c) { map_file(c).path = "https://h/a.KAm"; }, std::nullopt},
        {"a path of the scheme only", [](Catalog& c) { map_file(c).path = "https://"; },
         "index.json: map-a: a.KAm: bad path \"https://\""},
        {"a path out of the folder", [](Catalog& c) { map_file(c).path = "../Evil.KAm"; },
         "index.json: map-a: a.KAm: bad path \"../Evil.KAm\""},
        {"an absolute path", [](Catalog& c) { map_file(c).path = "/etc/passwd"; },
         "index.json: map-a: a.KAm: bad path \"/etc/passwd\""},
        {"a bad name before a bad path",
         [](Catalog& c) {
             // The name is checked before the path, because messages about a path quote the file
             // name to say which file is meant.
             map_file(c).name = "a/b.KAm";
             map_file(c).path = "/etc/passwd";
         },
         "index.json: map-a: bad file name \"a/b.KAm\""},
        {"63 digits", [](Catalog& c) { map_file(c).sha256.pop_back(); },
         "index.json: map-a: a.KAm: the SHA-256 is not 64 hex digits"},
        {"65 digits", [](Catalog& c) { map_file(c).sha256 += "d"; },
         "index.json: map-a: a.KAm: the SHA-256 is not 64 hex digits"},
        {"a letter past f", [](Catalog& c) { map_file(c).sha256[3] = 'g'; },
         "index.json: map-a: a.KAm: the SHA-256 is not 64 hex digits"},
        {"64 upper-case digits", [&](Catalog& c) { map_file(c).sha256 = big; }, std::nullopt},
        {"a map's archive", [](Catalog& c) { map_file(c).archive = true; },
         "index.json: map-a: only a mod may be an archive"},
        {"member without wrapped", [](Catalog& c) { map_file(c).member = "a.KAm"; },
         "index.json: map-a: a.KAm: the archive's fields need \"wrapped\""},
        {"archive_size without wrapped", [](Catalog& c) { map_file(c).archive_size = 1; },
         "index.json: map-a: a.KAm: the archive's fields need \"wrapped\""},
        {"ZIP", [](Catalog& c) { map_file(c).wrapped = "ZIP"; },
         "index.json: map-a: a.KAm: the archive \"ZIP\" is not a zip"},
        {"a wrapped mod zip", [](Catalog& c) { mod_entry(c).files[1].wrapped = "zip"; },
         "index.json: mod-a: mod.zip: a mod's zip is not wrapped again"},
        {"wrapped without a member", [](Catalog& c) { map_file(c).wrapped = "zip"; },
         "index.json: map-a: a.KAm: the file's name in the archive is not a safe file name"},
    });
}

// A wrapped map file, changed by `more`.
std::function<void(Catalog&)> wrapped(std::function<void(FileRef&)> more) {
    // Captures `more` by value: the returned function is called later, from run, when the argument
    // of this call is gone.
    return [more](Catalog& c) {
        FileRef& f = map_file(c);
        // All the archive's fields are first given good values, and `more` runs last, so a case
        // can spoil or remove just one of them.
        f.wrapped = "zip";
        f.member = "a.KAm";
        f.archive_size = 1000;
        f.archive_sha256 = DIGEST;
        more(f);
    };
}

TEST(HubCatalogChecked, WrappingPicturesAndMirrors) {
    // The archive may have from 1 to 268435456 bytes; 0, a missing size and 268435457 share one
    // message. The member must be a bare file name, so "x/a.KAm" is refused. The archive's digest
    // is required as well, and its message differs from the one for the file's own digest.
    run({
        {"a wrapped file", wrapped([](FileRef&) {}), std::nullopt},
        {"a member in a folder", wrapped([](FileRef& f) { f.member = "x/a.KAm"; }),
         "index.json: map-a: a.KAm: the file's name in the archive is not a safe file name"},
        {"268435456", wrapped([](FileRef& f) { f.archive_size = 268435456; }), std::nullopt},
        {"268435457", wrapped([](FileRef& f) { f.archive_size = 268435457; }),
         "index.json: map-a: a.KAm: the archive's size is missing or too big"},
        {"archive size 0", wrapped([](FileRef& f) { f.archive_size = 0; }),
         "index.json: map-a: a.KAm: the archive's size is missing or too big"},
        {"no archive size", wrapped([](FileRef& f) { f.archive_size.reset(); }),
         "index.json: map-a: a.KAm: the archive's size is missing or too big"},
        {"no archive digest", wrapped([](FileRef& f) { f.archive_sha256.reset(); }),
         "index.json: map-a: a.KAm: the archive's SHA-256 is not 64 hex digits"},
        {"a short archive digest", wrapped([](FileRef& f) { f.archive_sha256->pop_back(); }),
         "index.json: map-a: a.KAm: the archive's SHA-256 is not 64 hex digits"},
        {"a file fault before the preview's",
         [](Catalog& c) {
             // Both the file and the preview are at fault; the entry's files are checked before
             // its pictures.
             map_file(c).sha256.clear();
             map_entry(c).preview->path = "/p";
         },
         "index.json: map-a: a.KAm: the SHA-256 is not 64 hex digits"},
        {"a preview path", [](Catalog& c) { map_entry(c).preview->path = "a//p.png"; },
         "index.json: map-a: bad preview path"},
        {"a preview digest", [](Catalog& c) { map_entry(c).preview->sha256 = "x"; },
         "index.json: map-a: the preview's SHA-256 is not 64 hex digits"},
        {"a preview's name is not looked at",
         [](Catalog& c) {
             // For pictures only the path and the digest are checked. A name and a `wrapped` value
             // that would be refused in a map's file pass here.
             map_entry(c).preview->name = "a/b:c";
             map_entry(c).preview->wrapped = "rar";
         },
         std::nullopt},
        {"a picture path", [](Catalog& c) { map_entry(c).picture->path = "http://h/p.png"; },
         "index.json: map-a: bad picture path"},
        {"a picture digest", [](Catalog& c) { map_entry(c).picture->sha256 = ""; },
         "index.json: map-a: the picture's SHA-256 is not 64 hex digits"},
        {"the first entry's fault first",
         [](Catalog& c) {
             // An entry is checked to its end before the next begins, so the last check of "map-a"
             // still precedes the id of the second entry.
             map_entry(c).picture->sha256 = "";
             mod_entry(c).id = "!";
         },
         "index.json: map-a: the picture's SHA-256 is not 64 hex digits"},
    });
}

TEST(HubCatalogChecked, DigestsAreLowerCasedAndMirrorsCleanedSilently) {
    // The result of `checked` carries the changes, so the expectations below look at that
    // catalogue and not at `c`.
    Catalog c = valid();
    FileRef& f = map_file(c);
    const std::string upper(64, 'F');
    // The file is made a wrapped one so that its archive digest is lower-cased too.
    f.sha256 = upper;
    f.wrapped = "zip";
    f.member = "a.KAm";
    f.archive_size = 5;
    f.archive_sha256 = "ABCDEF" + std::string(58, '0');
    map_entry(c).preview->sha256 = upper;
    f.mirrors = {f.path,        "https://m/a",   "https://m/a",     "http://m/b",
                 "https://",    "https://m/c d", "https://m/\x01",  "https://m/\u00a0",
                 "HTTPS://m/f", "https://m/e",   "files/a.KAm.bak", "https://m/\\"};
    // The same cleaning applies to holiday files: the relative path, the repeat and the ftp
    // address go, and one mirror is left.
    c.holiday->hover->mirrors = {"holiday/hover.ogg", "https://m/h", "https://m/h", "ftp://m"};
    c.holiday->sleigh->at(0).sha256 = upper;
    c.game->sha256 = upper;
    c.ad->sha256 = upper;
    c.holiday->sha256 = upper;
    // An ASSERT inside the lambda leaves only the lambda. The optional stays empty in that case,
    // and the check after the call stops the test.
    std::optional<Catalog> checked;
    const auto lines = log_of([&] {
        auto r = Catalog::checked(c);
        ASSERT_TRUE(r) << r.error();
        checked = std::move(*r);
    });
    // Mirrors of entry and holiday files are dropped without a word, unlike those of the game.
    EXPECT_TRUE(lines.empty());
    ASSERT_TRUE(checked);
    const std::string lower(64, 'f');
    const FileRef& g = map_file(*checked);
    EXPECT_EQ(g.sha256, lower);
    EXPECT_EQ(g.archive_sha256, "abcdef" + std::string(58, '0'));
    EXPECT_EQ(g.mirrors, (std::vector<std::string>{"https://m/a", "https://m/e"}));
    EXPECT_EQ(map_entry(*checked).preview->sha256, lower);
    EXPECT_EQ(checked->holiday->hover->mirrors, (std::vector<std::string>{"https://m/h"}));
    EXPECT_EQ(checked->holiday->sleigh->at(0).sha256, lower);
    EXPECT_EQ(checked->game->sha256, lower);
    EXPECT_EQ(checked->ad->sha256, lower);
    EXPECT_EQ(checked->holiday->sha256, lower);
}

TEST(HubCatalogChecked, GameMirrorsAreDroppedWithALogLine) {
    Catalog c = valid();
    c.game->mirrors = {"http://m/a",  "https://m/b", "https://m/b",
                       "games/ka.7z", "https://",    "https://m/\x01"};
    std::optional<Catalog> checked;
    const auto lines = log_of([&] {
        auto r = Catalog::checked(c);
        ASSERT_TRUE(r) << r.error();
        checked = std::move(*r);
    });
    ASSERT_TRUE(checked);
    // Three of the six remain, in the order given, with the repeat still in place.
    EXPECT_EQ(checked->game->mirrors,
              (std::vector<std::string>{"https://m/b", "https://m/b", "https://m/\x01"}));
    // One line for each dropped mirror, in list order. The catalogue still passes, so the log is
    // the only trace of them.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "index.json: game: mirror \"http://m/a\" is dropped (not an https "
                         "address)",
                         "index.json: game: mirror \"games/ka.7z\" is dropped (not an https "
                         "address)",
                         "index.json: game: mirror \"https://\" is dropped (not an https "
                         "address)"}));
}

TEST(HubCatalogChecked, SideRecords) {
    // Sizes run from 1 to their limit. The length of a caption is counted in bytes: 190 letters
    // "e" and the five Cyrillic letters of "Весна", two bytes each, make exactly 200 and pass.
    // Control characters are refused in captions and links, line breaks and U+0085 included. The
    // ad's link may be http, while the game's address may not. Holiday files must bear one of a
    // fixed set of names, matched with case, and a name belongs to one list: "hover.ogg" is
    // refused in the sleigh.
    run({
        {"a game name", [](Catalog& c) { c.game->name = "a/b"; },
         "index.json: game: bad file name \"a/b\""},
        {"an http game address", [](Catalog& c) { c.game->url = "http://h/ka.7z"; },
         "index.json: game: the address must be https"},
        {"an https game address", [](Catalog& c) { c.game->url = "https://h/ka.7z"; },
         std::nullopt},
        {"a game address of the scheme", [](Catalog& c) { c.game->url = "https://"; },
         "index.json: game: bad address \"https://\""},
        {"a game digest", [](Catalog& c) { c.game->sha256 = "x"; },
         "index.json: game: the SHA-256 is not 64 hex digits"},
        {"game size 268435457", [](Catalog& c) { c.game->size = 268435457; },
         "index.json: game: bad size 268435457"},
        {"game size 0", [](Catalog& c) { c.game->size = 0; }, "index.json: game: bad size 0"},
        {"an entry fault before the game's",
         [](Catalog& c) {
             // Entries are checked before the game, so its size of 0 goes unreported here.
             c.game->size = 0;
             map_file(c).archive = true;
         },
         "index.json: map-a: only a mod may be an archive"},
        {"an ad id", [](Catalog& c) { c.ad->id = "a d"; }, "index.json: ad: bad id \"a d\""},
        {"an ad picture", [](Catalog& c) { c.ad->image = "../a.png"; },
         "index.json: ad: bad picture address \"../a.png\""},
        {"an ad digest", [](Catalog& c) { c.ad->sha256 = ""; },
         "index.json: ad: the SHA-256 is not 64 hex digits"},
        {"ad size 0", [](Catalog& c) { c.ad->size = 0; }, "index.json: ad: bad size 0"},
        {"ad size 2097153", [](Catalog& c) { c.ad->size = 2097153; },
         "index.json: ad: bad size 2097153"},
        {"an 8-byte link", [](Catalog& c) { c.ad->url = "http://a"; },
         "index.json: ad: bad link \"http://a\""},
        {"https:// as a link", [](Catalog& c) { c.ad->url = "https://"; },
         "index.json: ad: bad link \"https://\""},
        {"a link with a space", [](Catalog& c) { c.ad->url = "https://a b"; },
         "index.json: ad: bad link \"https://a b\""},
        {"a link with U+2028", [](Catalog& c) { c.ad->url = "https://a\u2028"; },
         "index.json: ad: bad link \"https://a\u2028\""},
        {"a link with a control", [](Catalog& c) { c.ad->url = "https://a\x1b"; },
         "index.json: ad: bad link \"https://a\\u{1b}\""},
        {"a link of another scheme", [](Catalog& c) { c.ad->url = "ftp://example"; },
         "index.json: ad: bad link \"ftp://example\""},
        {"a 201-byte caption", [](Catalog& c) { c.ad->caption_ru += "r"; },
         "index.json: ad: bad caption_ru"},
        {"a 200-byte Cyrillic caption",
         [](Catalog& c) { c.ad->caption_en = std::string(190, 'e') + "Весна"; }, std::nullopt},
        {"a two-line caption", [](Catalog& c) { c.ad->caption_en = "Spring\nsale"; },
         "index.json: ad: bad caption_en"},
        {"a caption with U+0085", [](Catalog& c) { c.ad->caption_en = "Spring\u0085"; },
         "index.json: ad: bad caption_en"},
        {"a holiday id", [](Catalog& c) { c.holiday->id = ""; },
         "index.json: holiday: bad id \"\""},
        {"holiday music", [](Catalog& c) { c.holiday->music = "C:/menu.ogg"; },
         "index.json: holiday: bad music address \"C:/menu.ogg\""},
        {"a holiday digest", [](Catalog& c) { c.holiday->sha256 = "D"; },
         "index.json: holiday: the SHA-256 is not 64 hex digits"},
        {"music of 16777217 bytes", [](Catalog& c) { c.holiday->size = 16777217; },
         "index.json: holiday: bad size 16777217"},
        {"a bad mod id", [](Catalog& c) { c.holiday->mod = "мод"; },
         "index.json: holiday: bad mod id \"мод\""},
        {"a holiday mod naming a map", [](Catalog& c) { c.holiday->mod = "map-a"; },
         "index.json: holiday: mod \"map-a\" is not a mod of the hub"},
        {"a holiday mod not in the hub", [](Catalog& c) { c.holiday->mod = "gone"; },
         "index.json: holiday: mod \"gone\" is not a mod of the hub"},
        {"a second entry of the id that is the mod",
         [](Catalog& c) {
             // A map with the id "mod-a" now stands before the real mod. The holiday's mod must be
             // sought among all entries by id and kind; taking the first entry of that id would
             // find the map and refuse the catalogue.
             Entry map = c.entries[0];
             map.id = "mod-a";
             c.entries.insert(c.entries.begin() + 1, map);
         },
         std::nullopt},
        {"a hover name", [](Catalog& c) { c.holiday->hover->name = "Hover.ogg"; },
         "index.json: holiday: hover: \"Hover.ogg\" is not one of its names"},
        {"a hover address", [](Catalog& c) { c.holiday->hover->path = "a\\b"; },
         "index.json: holiday: hover: bad address \"a\\\\b\""},
        {"a hover digest", [](Catalog& c) { c.holiday->hover->sha256 = ""; },
         "index.json: holiday: hover: the SHA-256 is not 64 hex digits"},
        {"a 4194305-byte hover file", [](Catalog& c) { c.holiday->hover->size = 4194305; },
         "index.json: holiday: hover: bad size 4194305"},
        {"a 4194304-byte hover file", [](Catalog& c) { c.holiday->hover->size = 4194304; },
         std::nullopt},
        {"an empty hover file", [](Catalog& c) { c.holiday->hover->size = 0; },
         "index.json: holiday: hover: bad size 0"},
        {"frame-0.png twice",
         [](Catalog& c) { c.holiday->sleigh->push_back(holiday_file("frame-0.png")); },
         "index.json: holiday: sleigh: \"frame-0.png\" is named twice"},
        {"frame-4.png", [](Catalog& c) { c.holiday->sleigh->at(1).name = "frame-4.png"; },
         "index.json: holiday: sleigh: \"frame-4.png\" is not one of its names"},
        {"hover.ogg in the sleigh",
         [](Catalog& c) { c.holiday->sleigh->push_back(holiday_file("hover.ogg")); },
         "index.json: holiday: sleigh: \"hover.ogg\" is not one of its names"},
        {"an empty sleigh", [](Catalog& c) { c.holiday->sleigh->clear(); }, std::nullopt},
        {"a holiday with its required fields only",
         [](Catalog& c) {
             // Absent optional fields are skipped, so nothing has to be filled in for a holiday
             // that has only music.
             c.holiday->mod.reset();
             c.holiday->hover.reset();
             c.holiday->sleigh.reset();
         },
         std::nullopt},
        {"the ad's fault before the holiday's",
         [](Catalog& c) {
             // A tab is a control character and spoils the caption. The ad is checked before the
             // holiday, so the empty holiday id is not reached.
             c.ad->caption_en = "\t";
             c.holiday->id = "";
         },
         "index.json: ad: bad caption_en"},
        {"the version of the ad and the holiday is not looked at",
         [](Catalog& c) {
             // Zero passes for both, so code that uses the versions cannot count on a positive
             // number.
             c.ad->version = 0;
             c.holiday->version = 0;
         },
         std::nullopt},
    });
}

TEST(HubSafeLocation, HttpsAddressesOrSafePaths) {
    // An https address may hold control characters such as 0x01 and 0x7f. A relative path may have
    // a "." segment and letters outside ASCII.
    for (const char* good :
         {"https://a", "https://h/a\x01?", "maps/a.KAm", "a/./b", "https://h/\x7f", "ф/й"}) {
        EXPECT_TRUE(hub::safe_location(good)) << good;
    }
    for (const char* bad :
         {"https://", "https://h/a b", "https://h/a\\b", "https://h/\u00a0", "https://h/\u3000",
          "http://h/a", "HTTPS://h/a", "/a", "a//b", "", "..", "https:", "C:x"}) {
        EXPECT_FALSE(hub::safe_location(bad)) << bad;
    }
    // A tab is refused as white space, although the control character 0x01 passes above.
    EXPECT_TRUE(hub::safe_location("https://h/a\tb") == false);
}

TEST(HubCheckSum, FileAgainstItsCatalogueSizeAndDigest) {
    const testing_support::TempDir dir;
    testing_support::write_file(dir / "a.bin", "hello");
    // SHA-256 of "hello".
    const std::string digest = "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824";
    // The digest is compared without regard to case, so a caller may pass one that validation has
    // not lower-cased.
    std::string upper = digest;
    // The cast to unsigned char matters because toupper is undefined for negative values other
    // than EOF, and plain char may be signed.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // An empty optional means the file matches; otherwise it holds the message to show.
    EXPECT_EQ(hub::check_sum(dir / "a.bin", 5, digest, "a.bin"), std::nullopt);
    EXPECT_EQ(hub::check_sum(dir / "a.bin", 5, upper, "a.bin"), std::nullopt);
    testing_support::write_file(dir / "b.bin", "hello!");
    // The file has 6 bytes where 5 are expected. The message starts with the name given last,
    // "maps/b.bin", not with the place on disk.
    EXPECT_EQ(hub::check_sum(dir / "b.bin", 5, digest, "maps/b.bin"),
              "maps/b.bin: the file does not match the catalog");
    // The content and the digest agree, but the size is wrong, and that alone refuses the file.
    EXPECT_EQ(hub::check_sum(dir / "a.bin", 6, digest, "a.bin"),
              "a.bin: the file does not match the catalog");
    // Here the size is right and the digest is not. The message is the same, so a caller cannot
    // tell the two causes apart by it.
    EXPECT_EQ(hub::check_sum(dir / "a.bin", 5, std::string(64, '0'), "a.bin"),
              "a.bin: the file does not match the catalog");
    // A file that cannot be found gives the system's error text instead of the mismatch message.
    EXPECT_EQ(hub::check_sum(dir / "none.bin", 5, digest, "none.bin"),
              "none.bin: No such file or directory");
}

// A file that is not of the catalogue's size is refused before it is read:
// a 3 GiB sparse file said to hold 1,550 bytes, one byte too many, a pipe
// and a folder.
TEST(HubCheckSum, AFileOfAnotherSizeIsNotRead) {
    const testing_support::TempDir dir;
    const std::string digest(64, 'a');
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        // Compared as a prefix. For the pipe and the folder only the name is fixed, so the rest of
        // the message may differ.
        std::string refusal;
    } cases[] = {
        {"a 3 GiB sparse file",
         [](const std::filesystem::path& f) {
             testing_support::write_file(f, "");
             // Grows the empty file to 3 * 2^30 bytes without writing them, so the case is quick
             // to set up and takes little disk space where sparse files are supported.
             std::filesystem::resize_file(f, std::uintmax_t{3} << 30);
         },
         "t.zip: the file does not match the catalog"},
        {"one byte more",
         [](const std::filesystem::path& f) {
             // 1551 bytes against the 1550 that the check is told below.
             testing_support::write_file(f, std::string(1551, 'z'));
         },
         "t.zip: the file does not match the catalog"},
        {"a pipe", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         "t.zip: "},
        {"a folder",
         [](const std::filesystem::path& f) { std::filesystem::create_directories(f / "inside"); },
         "t.zip: "},
    };
    for (const auto& c : cases) {
        // Each case gets a folder named after it, so the file is always "t.zip" and the cases do
        // not meet.
        const std::filesystem::path file = dir / c.what / "t.zip";
        // Only the parent is created; `make` decides what "t.zip" itself is.
        std::filesystem::create_directories(file.parent_path());
        c.make(file);
        // Taken just before the call, so what the setup read is not counted.
        const std::uint64_t before = testing_support::bytes_read();
        // Opening a pipe for plain reading waits for a writer, and none exists here, so the check
        // has to refuse it without such a wait or the test hangs.
        const auto got = hub::check_sum(file, 1550, digest, "t.zip");
        // The bound is 1 MiB (1 << 20), far under the 3 GiB that hashing the sparse file would
        // read.
        EXPECT_LT(testing_support::bytes_read() - before, std::uint64_t{1} << 20) << c.what;
        // The message is dereferenced next, so the test must stop if the file was accepted.
        ASSERT_TRUE(got) << c.what;
        EXPECT_TRUE(got->starts_with(c.refusal)) << c.what << ": " << *got;
    }
}

}  // namespace hub_validate_tests
}  // namespace
