// The catalogue's records: what they read and write in both layouts, and
// the queries the rest of the hub uses.
#include "hub/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "record/record.h"

namespace {
namespace hub_catalog_tests {

using hub::Catalog;
using hub::Entry;
using hub::FileRef;
using hub::Kind;
using hub::Rating;
using hub::Text;

// Builds catalogues in memory, writes and reads them as JSON, and asks them the questions the hub
// needs answered. The helpers file and entry give minimal valid records; full_catalog fills in the
// optional parts, so a round trip compares them all. The record tests pin the exact text, key
// order and handling of absent values. The query tests build small entries of their own and check
// language choice, dates, map counts, rating order and address joining.
const std::string DIGEST(64, 'c');

FileRef file(std::string name, std::optional<std::string> lang = std::nullopt) {
    FileRef f;
    // The path is built before the name is moved from on the next line; the other order would read
    // a moved-from string.
    f.path = "maps/" + name;
    f.name = std::move(name);
    f.lang = std::move(lang);
    f.size = 10;
    f.sha256 = DIGEST;
    return f;
}

// Sets four fields and leaves the rest at their defaults, which is what the exact text in
// KeysInTableOrderAndOptionalsLeftOut relies on.
Entry entry(std::string id) {
    Entry e;
    e.id = std::move(id);
    e.title = {"Карта", "Map"};
    e.author = "Ауртин";
    e.version = "1.0";
    return e;
}

// Every key of every record given.
Catalog full_catalog() {
    Entry e = entry("varnel-mock");
    e.kind = Kind::Mod;
    e.description = {"Пост автора", "The author's post"};
    e.about = {"О моде", ""};
    e.languages = {"ru", "en"};
    e.machine_translated = true;
    e.requires_ = {"base-mod"};
    e.source_url = "https://forum.example/t/1";
    e.added = "2026-09-02";
    e.status = hub::Status::Partial;
    e.status_note = {"Битвы не работают", "Battles fail"};
    e.preview = file("preview.png");
    e.picture = file("picture.png");
    e.base = "ka";
    e.rating = Rating{20, 2};
    e.visible_from = "2026-09-02";
    FileRef wrapped = file("data/units.ini", "ru");
    // This file is delivered inside a zip: size and sha256 describe the member, while archive_size
    // and archive_sha256 describe the archive around it.
    wrapped.wrapped = "zip";
    wrapped.member = "units.ini";
    wrapped.archive_size = 300;
    wrapped.archive_sha256 = DIGEST;
    wrapped.mirrors = {"https://mirror.example/units.zip"};
    FileRef zip = file("mod.zip");
    zip.archive = true;
    e.files = {wrapped, zip};

    Catalog c;
    c.format = 1;
    // The full entry has to stay first, since later tests take it as entries[0].
    c.entries = {e, entry("plain")};
    c.game = hub::GameRef{"games/ka.7z", {"https://m.example/ka.7z"}, 5, DIGEST, "ka.7z"};
    c.ad =
        hub::AdRef{"spring", 2, "ads/a.png", 4, DIGEST, "https://example.org", "Весна", "Spring"};
    c.holiday = hub::HolidayRef{"winter",
                                1,
                                "holiday/menu.ogg",
                                6,
                                DIGEST,
                                "varnel-mock",
                                hub::HolidayFile{"hover.ogg", "holiday/hover.ogg", 7, DIGEST, {}},
                                std::vector<hub::HolidayFile>{}};
    return c;
}

TEST(HubCatalogRecords, RoundTripInBothLayouts) {
    Catalog bare;
    bare.format = 1;
    bare.entries = {entry("plain")};
    for (const Catalog& c : {full_catalog(), bare}) {
        for (const bool pretty : {false, true}) {
            const std::string text = record::to_text(c, {.pretty = pretty});
            // Absent optionals are left out of the text and not written as null, in both layouts.
            EXPECT_EQ(text.find("null"), std::string::npos) << text;
            const auto back = record::from_text<Catalog>(text);
            ASSERT_TRUE(back) << record::message(back.error()) << "\n" << text;
            EXPECT_EQ(*back, c) << text;
        }
    }
    const std::string compact = record::to_text(full_catalog());
    EXPECT_EQ(compact.find('\n'), std::string::npos);
    // The compact layout puts no space after a key's colon, so the sequence of quote, colon and
    // space must not occur.
    EXPECT_EQ(compact.find("\": "), std::string::npos);
}

TEST(HubCatalogRecords, KeysInTableOrderAndOptionalsLeftOut) {
    EXPECT_EQ(record::to_text(entry("plain")),
              R"({"id":"plain","kind":"map","title":{"ru":"Карта","en":"Map"},"author":"Ауртин",)"
              R"("version":"1.0","description":{"ru":"","en":""},"about":{"ru":"","en":""},)"
              R"("languages":[],"machine_translated":false,"requires":[],"source_url":"",)"
              R"("added":"","status":"unknown","status_note":{"ru":"","en":""},"base":"",)"
              R"("files":[]})");
    // An unset archive flag is left out here, although the entry above writes machine_translated
    // even when it is false.
    EXPECT_EQ(record::to_text(file("a.KAm")),
              R"({"path":"maps/a.KAm","name":"a.KAm","size":10,"sha256":")" + DIGEST + R"("})");
    const Catalog catalog = full_catalog();
    const Entry& full = catalog.entries[0];
    EXPECT_EQ(
        record::to_text(full.files[0]),
        R"({"path":"maps/data/units.ini","name":"data/units.ini","lang":"ru","size":10,)"
        R"("sha256":")" +
            DIGEST +
            R"(","wrapped":"zip","member":"units.ini","archive_size":300,"archive_sha256":")" +
            DIGEST + R"(","mirrors":["https://mirror.example/units.zip"]})");
    EXPECT_NE(record::to_text(full.files[1]).find(R"("archive":true)"), std::string::npos);
    const std::string e = record::to_text(full);
    std::size_t at = 0;
    for (const char* key : {"\"status_note\"", "\"preview\"", "\"picture\"", "\"base\"",
                            "\"rating\"", "\"visible_from\"", "\"files\""}) {
        // Each search starts where the previous key was found, so a key written too early is not
        // found and the test fails.
        const std::size_t next = e.find(key, at);
        ASSERT_NE(next, std::string::npos) << key;
        at = next;
    }
    EXPECT_EQ(record::to_text(Rating{5, 1}, {.pretty = true}), "{\n  \"up\": 5,\n  \"down\": 1\n}");
}

TEST(HubCatalogRecords, ReadsDefaultsNullsAndUnknownKeys) {
    const auto only_format = record::from_text<Catalog>(R"({"format":1})");
    ASSERT_TRUE(only_format);
    EXPECT_EQ(*only_format, (Catalog{1, {}, {}, {}, {}}));

    // Mixes the three cases a reader must accept: unknown keys at several depths, null for
    // optional values, and keys that are missing altogether.
    const auto read = record::from_text<Catalog>(
        R"({"format":1,"extra":[1,{"x":null}],"entries":[{"id":"a","kind":"campaign",)"
        R"("title":{"ru":"Т","more":1},"author":"","version":"","rating":null,)"
        R"("visible_from":null,"files":[{"path":"p","name":"n","size":1,"sha256":"s",)"
        R"("archive_size":null,"wrapped":null,"lang":null,"extra":true}]}],"game":null})");
    ASSERT_TRUE(read) << record::message(read.error());
    const Entry& e = read->entries.at(0);
    EXPECT_EQ(e.kind, Kind::Campaign);
    // The text has no status, so the default Unknown applies, just as the missing English title
    // becomes empty.
    EXPECT_EQ(e.status, hub::Status::Unknown);
    EXPECT_EQ(e.title, (Text{"Т", ""}));
    EXPECT_FALSE(e.rating || e.visible_from || e.files.at(0).archive_size ||
                 e.files.at(0).wrapped || e.files.at(0).lang || read->game);
    // Unknown keys are skipped on reading and not kept, so writing the record again loses them.
    const std::string back = record::to_text(*read);
    EXPECT_EQ(back.find("extra"), std::string::npos) << back;
    EXPECT_EQ(back.find("more"), std::string::npos) << back;

    // An empty files list reads; the queries give nothing.
    Entry empty = entry("e");
    EXPECT_TRUE(empty.files_for("ru").empty());
    EXPECT_EQ(empty.map_count(), 0U);
}

TEST(HubCatalogQueries, TextInTheInterfaceLanguage) {
    // An English text of nothing but white space, the ideographic space included, counts as
    // missing and gives way to the Russian one.
    EXPECT_EQ((Text{"Карта", " \u3000"}).get(i18n::Lang::En), "Карта");
    // Trimming decides only whether the text is blank; the text returned keeps its own spaces.
    EXPECT_EQ((Text{"Карта", " Map "}).get(i18n::Lang::En), " Map ");
    // There is no fallback the other way: an empty Russian text stays empty although an English
    // one exists.
    EXPECT_EQ((Text{"", "Map"}).get(i18n::Lang::Ru), "");
    EXPECT_EQ((Text{"Карта", "Map"}).get(i18n::Lang::Ru), "Карта");
}

TEST(HubCatalogQueries, VisibleFromItsDayOnAndFirstEntryById) {
    Catalog c;
    c.format = 1;
    c.entries = {entry("a"), entry("b"), entry("a")};
    c.entries[0].visible_from = "2026-09-02";
    c.entries[0].author = "first";
    c.entries[2].author = "second";
    EXPECT_FALSE(c.entries[0].visible_on({2026, 9, 1}));
    // The first day itself counts as visible. An entry without a date, such as the second, is
    // visible even in year 1.
    EXPECT_TRUE(c.entries[0].visible_on({2026, 9, 2}));
    EXPECT_TRUE(c.entries[0].visible_on({2027, 1, 1}));
    EXPECT_TRUE(c.entries[1].visible_on({1, 1, 1}));

    ASSERT_NE(c.entry("a"), nullptr);
    // With a repeated id the first entry wins, and ids are compared with regard to case.
    EXPECT_EQ(c.entry("a")->author, "first");
    EXPECT_EQ(c.entry("A"), nullptr);

    const Catalog listed = c.listed_on({2026, 9, 1});
    ASSERT_EQ(listed.entries.size(), 2U);
    EXPECT_EQ(listed.entries[0].id, "b");
    // The first "a" is not listed before its day, so the same lookup now reaches the second one.
    EXPECT_EQ(listed.entry("a")->author, "second");
    // From that day on nothing is dropped, and the listing equals the whole catalogue, order
    // included.
    EXPECT_EQ(c.listed_on({2026, 9, 2}), c);
}

TEST(HubCatalogQueries, FilesForALanguage) {
    Entry e = entry("e");
    e.files = {file("all.KAm"), file("ru.KAm", "ru"), file("en.KAm", "en"), file("de.KAm", "de")};
    const auto names = [&](std::string_view lang) {
        std::vector<std::string> out;
        for (const FileRef* f : e.files_for(lang)) out.push_back(f->name);
        return out;
    };
    // A file without a language goes to everyone, and the files of the requested language are
    // added to it.
    EXPECT_EQ(names("en"), (std::vector<std::string>{"all.KAm", "en.KAm"}));
    // Language codes must match exactly. "EN" matches no file, so the Russian files stand in, as
    // they do for "fr".
    EXPECT_EQ(names("EN"), (std::vector<std::string>{"all.KAm", "ru.KAm"}));
    EXPECT_EQ(names("fr"), (std::vector<std::string>{"all.KAm", "ru.KAm"}));
    // Removes en.KAm. The file without a language still matches, yet it does not prevent the
    // fallback to Russian.
    e.files.erase(e.files.begin() + 2);
    EXPECT_EQ(names("en"), (std::vector<std::string>{"all.KAm", "ru.KAm"}));
}

TEST(HubCatalogQueries, MapCountOfTheRussianFiles) {
    Entry e = entry("e");
    e.files = {file("a.KAm"), file("b.kam"),       file("c.KAm.bak"),  file("dKAm"),
               file("e"),     file("f.KAM", "en"), file("g.kAm", "ru")};
    // Counted are a.KAm, b.kam and g.kAm: the extension matches in any case, but has to be a real
    // ending after a dot. f.KAM is left out because it is English; dropping g.kAm then leaves 2.
    EXPECT_EQ(e.map_count(), 3U);
    e.files.pop_back();
    EXPECT_EQ(e.map_count(), 2U);
}

TEST(HubCatalogQueries, ByRatingOrder) {
    const auto rated = [](std::string title, std::uint32_t up, std::uint32_t down) {
        Entry e = entry(title);
        e.title.ru = std::move(title);
        e.rating = Rating{up, down};
        return e;
    };
    const auto unrated = [](std::string title) {
        Entry e = entry("x");
        e.title.ru = std::move(title);
        return e;
    };
    // by_rating gives a three-way result, and the sort needs a strict "comes before", hence the
    // comparison with zero.
    const auto before = [](const Entry& a, const Entry& b) { return hub::by_rating(a, b) < 0; };
    // The balance of votes decides first: 5 - 1 = 4 goes before 10 - 7 = 3, despite fewer votes in
    // favour.
    EXPECT_TRUE(before(rated("a", 5, 1), rated("b", 10, 7)));
    // Both balances are 2, so the entry with more votes in favour goes first.
    EXPECT_TRUE(before(rated("a", 4, 2), rated("b", 3, 1)));
    // Any rating goes before none, even a balance of minus four billion, which does not fit a
    // signed 32-bit number.
    EXPECT_TRUE(before(rated("я", 0, 4000000000U), unrated("а")));
    EXPECT_TRUE(before(rated("a", 4294967295U, 0), rated("b", 4294967295U, 1)));
    EXPECT_TRUE(before(rated("b", 4294967295U, 4294967295U), rated("a", 0, 0)));
    // With equal votes the title decides, and case is ignored there: the next line finds the two
    // spellings equal.
    EXPECT_TRUE(before(rated("a", 3, 3), rated("b", 3, 3)));
    EXPECT_TRUE(hub::by_rating(unrated("Замок"), unrated("замок")) == 0);
    EXPECT_TRUE(before(unrated("Альфа"), unrated("бета")));

    std::vector<Entry> list = {unrated("бета"),  unrated("Замок"), rated("r1", 10, 7),
                               unrated("Альфа"), unrated("замок"), rated("r2", 5, 1)};
    // The two titles differ only in case and compare equal, so these ids are what tells them apart
    // after sorting.
    list[1].id = "upper";
    list[4].id = "lower";
    // A stable sort keeps equal entries in their given order, so "upper", which stood earlier,
    // must come out before "lower".
    std::stable_sort(list.begin(), list.end(), before);
    std::vector<std::string> order;
    for (const auto& e : list) order.push_back(e.id);
    EXPECT_EQ(order, (std::vector<std::string>{"r2", "r1", "x", "x", "upper", "lower"}));
    // Both entries with the id "x" look alike in the order above, so the title shows which of them
    // came first.
    EXPECT_EQ(list[2].title.ru, "Альфа");
}

TEST(HubCatalogQueries, Resolve) {
    struct Case {
        const char* base;
        const char* path;
        const char* want;
    };
    for (const Case& c : {
             Case{"https://h/hub//", "//maps/a.KAm", "https://h/hub/maps/a.KAm"},
             Case{"https://h/hub", "maps/a.KAm", "https://h/hub/maps/a.KAm"},
             Case{"https://h/hub", "https://other/x", "https://other/x"},
             Case{"https://h/hub", "https://", "https://"},
             Case{"https://h/hub", "HTTPS://other/x", "https://h/hub/HTTPS://other/x"},
             Case{"https://h/hub", "http://other/x", "https://h/hub/http://other/x"},
             Case{"https://h/hub", "", "https://h/hub/"},
             Case{"/srv/hub/", "a\\b", "/srv/hub/a\\b"},
         })
        EXPECT_EQ(hub::resolve(c.base, c.path), c.want) << c.base << " + " << c.path;
}

}  // namespace hub_catalog_tests
}  // namespace
