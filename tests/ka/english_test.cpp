/*
 * Checks how translated game texts are found, paired and applied, using small ini files written to
 * a temporary directory. A translated twin is looked up in the install first and, for English,
 * among the built-in files next. `Dictionary::load_prefix` then pairs each Russian table with its
 * twin section by section, and `apply` puts the translations into units, items and spells. Files
 * are read at load time, so a test that rewrites one has to load again. Mismatches show up as a
 * line on stderr, which the tests capture around the load.
 */
#include "ka/english.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ka/text.h"
#include "support/support.h"

namespace {

using ka::english::DataLanguage;
using ka::english::Dictionary;
using ka::ini::Ini;
using testing_support::TempDir;

// Searched for verbatim in the captured log. The checks that expect no such line mean something
// only while this wording equals the logged one, which the checks expecting exactly one prove.
const std::string MISMATCH =
    "english: a file's sections do not match its Russian file; it is not used";

// Writes an ini file as the older game keeps it: Windows-1251, CR LF.
void write_ini(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    // Lines come in as UTF-8 without line ends, and an empty list writes an empty file.
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    const auto bytes = ka::text::encode_any(text);
    testing_support::write_file(path, std::string(bytes.begin(), bytes.end()));
}

// Counts matches by searching again one character after the start of the last one, so overlapping
// matches would count too: "aa" occurs twice in "aaa".
int count(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (auto at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

TEST(English, FileNames) {
    // A leading "Rus" gives way to the new prefix and later underscores are left alone. A name
    // without it gets the prefix and an underscore put in front, and an empty prefix still leaves
    // the underscore.
    EXPECT_EQ(ka::english::data_file("Eng", "Rus_Units.ini"), "Eng_Units.ini");
    EXPECT_EQ(ka::english::data_file("", "Rus_Units.ini"), "_Units.ini");
    EXPECT_EQ(ka::english::data_file("Ger", "Rus_Kovendar_Ages.ini"), "Ger_Kovendar_Ages.ini");
    EXPECT_EQ(ka::english::data_file("Eng", "Units.ini"), "Eng_Units.ini");

    // The way back: what stands before "_Units.ini" is the language prefix, returned in its own
    // letter case although the ending matches in any case. "A_B_Units.ini" gives "A_B". Rus in any
    // case, an empty prefix, a missing underscore or text after the ending give none.
    const std::vector<std::pair<std::string, std::optional<std::string>>> prefixes = {
        {"Ger_Units.ini", "Ger"},        {"ger_UNITS.INI", "ger"},
        {"Eng_Units.ini", "Eng"},        {"A_B_Units.ini", "A_B"},
        {"Rus_Units.ini", std::nullopt}, {"RUS_units.ini", std::nullopt},
        {"_Units.ini", std::nullopt},    {"Ger_Units.ini.bak", std::nullopt},
        {"GerUnits.ini", std::nullopt},
    };
    for (const auto& [name, want] : prefixes) {
        EXPECT_EQ(ka::english::units_prefix(name), want) << name;
    }
}

TEST(English, HeaderName) {
    // The marker must match exactly, including its letter case and the blank after the semicolon.
    // Blanks around the line and the name are trimmed, and UTF-8 byte order marks in front are
    // skipped even when doubled. A marker with no name after it counts as no header.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"; Morvek translation: Deutsch", "Deutsch"},
        {"  ; Morvek translation:   Français  ", "Français"},
        {"\xEF\xBB\xBF; Morvek translation: Deutsch", "Deutsch"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF ; Morvek translation: Deutsch", "Deutsch"},
        {"; Morvek translation:", std::nullopt},
        {"; Morvek translation:   ", std::nullopt},
        {"; morvek translation: Deutsch", std::nullopt},
        {";Morvek translation: Deutsch", std::nullopt},
        {"[Units]", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [line, want] : cases) EXPECT_EQ(ka::english::header_name(line), want) << line;
}

TEST(English, BuiltInTwins) {
    // File name, expected number of sections, and the Name of the first section; an empty third
    // value means that this section has no Name to show.
    const std::vector<std::tuple<std::string, std::size_t, std::string>> twins = {
        {"Eng_Units.ini", 10, "Knight"},          {"ENG_UNITS.INI", 10, "Knight"},
        {"eng_artefacts.ini", 15, "Short sword"}, {"Eng_Spells.ini", 5, "Mending"},
        {"Eng_KovendarAges.ini", 1, ""},
    };
    for (const auto& [name, sections, first_name] : twins) {
        const auto bytes = ka::english::builtin_twin(name);
        ASSERT_TRUE(bytes) << name;
        const std::string raw(bytes->begin(), bytes->end());
        EXPECT_TRUE(raw.starts_with(
            "; English texts for Morvek, made by morvek-translate from the Russian file.\r\n"))
            << name;
        // Windows-1251 throughout: no byte sequence that only UTF-8 could hold.
        EXPECT_EQ(ka::text::encode_any(ka::text::decode(raw)),
                  std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
        // Equal counts mean that no line feed stands without its carriage return.
        EXPECT_EQ(count(raw, "\n"), count(raw, "\r\n")) << name;
        const Ini ini = Ini::from_cp1251(*bytes);
        ASSERT_EQ(ini.sections.size(), sections) << name;
        EXPECT_EQ(ini.sections[0].get_nonempty("Name").value_or(""), first_name) << name;
    }
    EXPECT_EQ(Ini::from_cp1251(*ka::english::builtin_twin("Eng_KovendarAges.ini")).sections[0].name,
              "Buttons");
    // The lookup ignores case but needs the full file name, and the German units file has no
    // built-in twin.
    EXPECT_FALSE(ka::english::builtin_twin("Eng_Units.txt"));
    EXPECT_FALSE(ka::english::builtin_twin("Ger_Units.ini"));
}

TEST(English, TwinPreference) {
    const TempDir dir;
    // No twin in the install: the built-in one.
    auto builtin = ka::english::english_ini(dir.path(), "Rus_Units.ini");
    ASSERT_TRUE(builtin);
    // Ten sections is the size of the built-in units twin, which tells it apart from the
    // one-section file written below.
    EXPECT_EQ(builtin->sections.size(), 10u);
    // The built-in files stand in for English; another prefix without a file in the install gives
    // nothing.
    EXPECT_FALSE(ka::english::data_ini(dir.path(), "Ger", "Rus_Units.ini"));
    EXPECT_FALSE(ka::english::english_ini(dir.path(), "Rus_Other.ini"));

    // The install's own twin wins, matched ignoring case, whatever it holds.
    write_ini(dir / "ENG_UNITS.INI", {"[Only]", "Name=Mine"});
    auto own = ka::english::english_ini(dir.path(), "Rus_Units.ini");
    ASSERT_TRUE(own);
    ASSERT_EQ(own->sections.size(), 1u);
    EXPECT_EQ(own->sections[0].name, "Only");
    EXPECT_FALSE(ka::english::read(dir.path(), "Missing.ini"));
}

// A Russian table of the demo's content, as the built-in twins pair with.
void write_demo_tables(const TempDir& dir) {
    // The section names, their order and their number have to equal those of the built-in twins,
    // or the loader leaves the table aside and the tests built on it lose their pairs.
    write_ini(dir / "Rus_Units.ini", {"[1 Витязь]",          "GlobalIndex=1",
                                      "Name=Витязь",         "Descript=Конный владетель в латах.",
                                      "[2 Чародей]",         "Name=Чародей",
                                      "[3 Лесничий]",        "Name=Лесничий",
                                      "[4 Копейщик]",        "Name=Копейщик",
                                      "[5 Стрелец]",         "Name=Стрелец",
                                      "[6 Рубака]",          "Name=Рубака",
                                      "[7 Травница]",        "Name=Травница",
                                      "[8 Головорез]",       "Name=Головорез",
                                      "[9 Лиходей-стрелок]", "Name=Лиходей-стрелок",
                                      "[10 Вожак шайки]",    "Name=Вожак шайки"});
    write_ini(dir / "Rus_Spells.ini",
              {"[1 Заживление]", "Name=Заживление", "[2 Дубовая кожа]", "Name=Дубовая кожа",
               "[3 Лёгкий шаг]", "Name=Лёгкий шаг", "[4 Головня]", "Name=Головня", "[5 Ржавчина]",
               "Name=Ржавчина"});
}

TEST(Dictionary, BuiltInTwinsTranslateTheDemoContent) {
    const TempDir dir;
    write_demo_tables(dir);
    // Capturing has to start before the load, which does the logging. The text is fetched before
    // the first assertion, so stderr is restored even if that assertion ends the test.
    testing::internal::CaptureStderr();
    const auto d = Dictionary::load_prefix(dir.path(), "Eng");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(d);
    EXPECT_EQ(count(log, MISMATCH), 0);
    ASSERT_TRUE(d->texts);
    EXPECT_EQ(d->texts->sections.at(0).name, "Buttons");
    EXPECT_EQ(d->english("Витязь"), "Knight");
    EXPECT_EQ(d->english("Лиходей-стрелок"), "Bandit archer");
    EXPECT_EQ(d->english("Головня"), "Firebrand");
    // The Russian description was shortened: it still pairs by key.
    EXPECT_EQ(d->english("Конный владетель в латах."),
              "A mounted lord in plate. His men take less damage from blows and arrows.");
    // A text without a pair gives no value, not the Russian text back.
    EXPECT_EQ(d->english("Сталь"), std::nullopt);
}

TEST(Dictionary, MismatchedTwinIsLeftAsideWithOneLogLine) {
    const TempDir dir;
    write_demo_tables(dir);
    // Six sections against five in the Russian file. The whole twin is dropped, so even the first
    // section, which does match, gives no translation, while the units table still pairs.
    write_ini(dir / "Eng_Spells.ini",
              {"[1 Заживление]", "Name=Mending", "[2 Дубовая кожа]", "Name=Oak skin",
               "[3 Лёгкий шаг]", "[4 Головня]", "[5 Ржавчина]", "[6 Лишняя]", "Name=Extra"});
    testing::internal::CaptureStderr();
    const auto d = Dictionary::load_prefix(dir.path(), "Eng");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(d);
    EXPECT_EQ(count(log, MISMATCH), 1) << log;
    EXPECT_EQ(d->english("Заживление"), std::nullopt);
    EXPECT_EQ(d->english("Витязь"), "Knight");

    // A section renamed at one position also leaves the file aside.
    write_ini(dir / "Eng_Spells.ini", {"[1 Заживление]", "Name=Mending", "[2 Дубовая Кожа]",
                                       "[3 Лёгкий шаг]", "[4 Головня]", "[5 Ржавчина]"});
    // The section count now agrees, and one letter's case in the second name is the difference, so
    // names are compared exactly.
    testing::internal::CaptureStderr();
    const auto again = Dictionary::load_prefix(dir.path(), "Eng");
    EXPECT_EQ(count(testing::internal::GetCapturedStderr(), MISMATCH), 1);
    EXPECT_EQ(again->english("Заживление"), std::nullopt);
}

TEST(Dictionary, PairsAreTrimmedAndTheLaterWins) {
    const TempDir dir;
    // Section a pairs Страж with Watchman, then section b pairs the same trimmed name with Guard,
    // which replaces it. In b the Russian Descript is empty, so "Ignored" is never entered.
    write_ini(dir / "Rus_Units.ini", {"[a]", "Name=  Страж  ", "Descript=Описание", "Cost=5", "[b]",
                                      "Name=Страж", "Descript=", "[c]", "Name=Пустой"});
    write_ini(dir / "Eng_Units.ini", {"[a]", "Name=Watchman", "Descript= Text ", "Extra=1", "[b]",
                                      "Name=  Guard ", "Descript=Ignored", "[c]", "Name="});
    const auto d = Dictionary::load_prefix(dir.path(), "Eng");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->english("Страж"), "Guard");
    EXPECT_EQ(d->english("   Страж "), "Guard");
    EXPECT_EQ(d->english("Описание"), "Text");
    // An empty translation is a real pair and differs from having none.
    EXPECT_EQ(d->english("Пустой"), "");
    EXPECT_EQ(d->english("Ignored"), std::nullopt);
    // Three keys remain: Страж, Описание and Пустой. Cost and Extra add nothing.
    EXPECT_EQ(d->map.size(), 3u);

    // `apply` looks texts up in one shared map, whatever table or field they came from: the item
    // description "Пустой" was paired as a unit name, and the spell name "Описание" as a
    // description. A text without a pair is left as it is.
    std::vector<ka::data::UnitDef> units(2);
    units[0].name = " Страж ";
    units[0].descript = "Описание";
    units[1].name = "Пустой";
    units[1].descript = "Без перевода";
    std::vector<ka::data::ArtefactDef> items(1);
    items[0].name = "Страж";
    items[0].descript = "Пустой";
    std::vector<ka::data::SpellDef> spells(1);
    spells[0].name = "Описание";
    d->apply(units, items, spells);
    EXPECT_EQ(units[0].name, "Guard");
    EXPECT_EQ(units[0].descript, "Text");
    EXPECT_EQ(units[1].name, "");
    EXPECT_EQ(units[1].descript, "Без перевода");
    EXPECT_EQ(items[0].name, "Guard");
    EXPECT_EQ(items[0].descript, "");
    EXPECT_EQ(spells[0].name, "Text");
}

TEST(Dictionary, NoneWithoutTextsOrPairs) {
    const TempDir dir;
    EXPECT_FALSE(Dictionary::load_prefix(dir.path(), "Ger"));
    // The built-in main twin alone makes an English dictionary with no pairs.
    const auto eng = Dictionary::load_prefix(dir.path(), "Eng");
    // The built-in button texts are enough for a dictionary, but pairs also need a Russian table,
    // and this directory has none.
    ASSERT_TRUE(eng);
    EXPECT_TRUE(eng->map.empty());
    EXPECT_EQ(eng->english("Витязь"), std::nullopt);

    // Empty tables on both sides are passed over without a log line.
    write_ini(dir / "Rus_Units.ini", {"no sections"});
    write_ini(dir / "Ger_Units.ini", {});
    testing::internal::CaptureStderr();
    // Neither file has a section, so there is no mismatch to report, but also no pair and no text
    // to build a dictionary from.
    EXPECT_FALSE(Dictionary::load_prefix(dir.path(), "Ger"));
    EXPECT_EQ(count(testing::internal::GetCapturedStderr(), MISMATCH), 0);
}

TEST(Discover, FindsLanguagesByTheirFirstLine) {
    const TempDir dir;
    // Writes the bytes untouched, unlike `write_ini`, so each file can choose its own encoding and
    // line ends.
    const auto put = [&](const std::string& name, const std::string& bytes) {
        testing_support::write_file(dir / name, bytes);
    };
    put("Ger_Units.ini", "; Morvek translation: Deutsch\r\n[x]\r\n");
    put("fra_units.INI", "\xEF\xBB\xBF; Morvek translation: Français\n[x]\r\n");
    // The name is in Windows-1251 here and in UTF-8 in the other files; both must decode to
    // readable text.
    put("Ukr_Units.ini", "; Morvek translation: \xF3\xea\xf0\xe0\xbf\xed\xf1\xfc\xea\xe0\r\n");
    put("Bel_Units.ini", "; Morvek translation: deutsch\r\n");
    put("Eng_Units.ini", "; Morvek translation: English\r\n");
    put("Rus_Units.ini", "; Morvek translation: Русский\r\n");
    put("_Units.ini", "; Morvek translation: Nobody\r\n");
    put("Pol_Units.ini", "[x]\r\n; Morvek translation: Polski\r\n");
    put("Ita_Spells.ini", "; Morvek translation: Italiano\r\n");
    put("Esp_Units.ini", "");
    // A directory with a fitting name must not be taken for a language file.
    std::filesystem::create_directory(dir / "Dir_Units.ini");

    // Sorted by language name without regard to case; by bytes "deutsch" would come after
    // "Français". Left out are English, Russian, the empty prefix, a marker on the second line, a
    // file other than the units table, and an empty file.
    const std::vector<DataLanguage> want = {
        {"Bel", "deutsch"}, {"Ger", "Deutsch"}, {"fra", "Français"}, {"Ukr", "українська"}};
    EXPECT_EQ(ka::english::discover(dir.path()), want);
    EXPECT_TRUE(ka::english::discover(dir / "absent").empty());
}

}  // namespace
