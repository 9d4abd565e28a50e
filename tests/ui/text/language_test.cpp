// "settings.json" in a temporary save folder, and the language choice.
#include "ui/text/language.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "rules/save/files.h"
#include "runtime/i18n.h"
#include "support/support.h"

namespace {

namespace lang = ui::language;
using testing_support::EnvVar;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Runs the settings record and the language choice against a real file in a temporary folder,
// which MORVEK_SAVE_DIR points at. Most tests write settings.json by hand, go through load, save,
// update, mark_completed or choose, then compare both the record and the raw text. The language
// state is process-wide, so it is reset before and after each test. Later tests add an install
// folder with translation files, where a prefix such as "Pol" names a data set and an empty prefix
// stands for Russian.
class LanguageFile : public ::testing::Test {
  protected:
    void SetUp() override { lang::reset_for_tests(); }
    // Init and choose also switch the i18n language, which would otherwise stay set for later
    // tests in the same process; English is put back here.
    void TearDown() override {
        lang::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
    }
    std::filesystem::path file() const { return dir / "settings.json"; }
    std::string text() const { return read_file(file()); }
    bool exists() const { return std::filesystem::exists(file()); }
    // Writes the older setting that load consults for keep_xp. With false, load gives plain
    // defaults and leaves settings.json alone; with true, the first load turns keep_xp on and
    // writes the file itself. Tests that compare against defaults therefore pass false first.
    void keep_xp_setting(bool on) {
        write_file(dir / "audio.json",
                   std::string("{\"keep_xp_on_promotion\":") + (on ? "true" : "false") + "}");
    }

    TempDir dir;
    // Must stay below dir: members are built in declaration order, and this initialiser reads
    // dir.path().
    EnvVar save_dir{"MORVEK_SAVE_DIR", dir.path().string()};
};

// The written form of the default record: sorted keys at every level, two
// spaces a level, no final line break.
constexpr std::string_view DEFAULT_TEXT = R"({
  "completed_by_mod": {},
  "completed_scenarios": [],
  "experimental_rules": {
    "auto_promotion": false,
    "bless_once": false,
    "building_store": false,
    "death_curse_counter": false,
    "fast_ai": false,
    "free_units": false,
    "keep_xp": false,
    "merchant_item": false,
    "rear_service_flat": false,
    "simultaneous_bonuses": false,
    "six_cells": false,
    "two_potions": false,
    "undead_poison_immune": false,
    "undying_units": false,
    "unlimited_items": false,
    "unlimited_spells": false
  },
  "favourite_scenarios": [],
  "language": "",
  "scenario_lang": null,
  "scenario_order": 0,
  "scenario_show": 0,
  "tutorial_completed": false
})";

TEST_F(LanguageFile, DefaultRecordIsWrittenByteExact) {
    keep_xp_setting(false);
    lang::Settings::save(lang::Settings{});
    EXPECT_EQ(text(), DEFAULT_TEXT);
    EXPECT_EQ(lang::Settings::load(), lang::Settings{});
}

TEST_F(LanguageFile, LanguageOnlyLoadsAndWritesNothing) {
    keep_xp_setting(false);
    write_file(file(), R"({"language":"en"})");
    lang::Settings s = lang::Settings::load();
    EXPECT_EQ(s.language, "en");
    // Clearing the one key that was given lets the rest of the record be compared with the
    // defaults in a single step.
    s.language.clear();
    EXPECT_EQ(s, lang::Settings{});
    EXPECT_EQ(text(), R"({"language":"en"})");
}

// One bad value rejects the whole record, not just its own field. Most bodies carry a valid
// "language":"ru" beside the fault, so a load that kept the good fields would differ from the
// defaults and fail.
TEST_F(LanguageFile, UnreadableFilesGiveTheDefaultRecord) {
    keep_xp_setting(false);
    struct Case {
        const char* what;
        std::string body;
    };
    const Case cases[] = {
        {"a string for a number", R"({"scenario_show":"3","language":"ru"})"},
        {"a fraction", R"({"scenario_order":1.5,"language":"ru"})"},
        {"out of range", R"({"scenario_show":9223372036854775808,"language":"ru"})"},
        {"a key twice", R"({"language":"ru","language":"en"})"},
        {"null rules", R"({"language":"ru","experimental_rules":null})"},
        {"rules of a wrong type", R"({"language":"ru","experimental_rules":{"fast_ai":1}})"},
        {"trailing text", R"({"language":"ru"} x)"},
        {"not JSON", "{language"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(file(), c.body);
        EXPECT_EQ(lang::Settings::load(), lang::Settings{});
    }
}

// The bad file is still valid JSON with a wrong type in it. Load gives defaults, while save merges
// into the old object: "cloud" and "zeta" survive, reindented, and "scenario_show" goes from "x"
// to 0. The original bytes land in settings.json.bad.
TEST_F(LanguageFile, SaveKeepsUnknownMembersAndCopiesAnUnreadableFileOnce) {
    keep_xp_setting(false);
    const std::string bad = R"({"scenario_show":"x","cloud":{"b":1},"zeta":[1,2]})";
    write_file(file(), bad);
    lang::Settings s = lang::Settings::load();
    EXPECT_EQ(s, lang::Settings{});
    s.language = "ru";
    lang::Settings::save(s);
    EXPECT_EQ(read_file(dir / "settings.json.bad"), bad);
    const std::string saved = text();
    EXPECT_NE(saved.find("\"cloud\": {\n    \"b\": 1\n  }"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"zeta\": [\n    1,\n    2\n  ]"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"scenario_show\": 0"), std::string::npos);
    EXPECT_EQ(lang::Settings::load().language, "ru");
    // The file now reads: the copy is not made again.
    std::filesystem::remove(dir / "settings.json.bad");
    // The copy was deleted just before, so its absence after this save shows that only an
    // unreadable file triggers one.
    lang::Settings::save(s);
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.json.bad"));
}

// A file past the settings' bound (sparse: no disk) is not read: the
// defaults hold, and the first save moves it aside whole.
TEST_F(LanguageFile, AFilePastTheBoundIsMovedAsideAtTheSave) {
    keep_xp_setting(false);
    write_file(file(), "");
    // One byte over the cap is the smallest size that must be refused.
    std::filesystem::resize_file(file(), rules::save::SETTINGS_CAP + 1);
    lang::Settings s = lang::Settings::load();
    EXPECT_EQ(s, lang::Settings{});
    s.language = "ru";
    lang::Settings::save(s);
    // The size matches to the byte, so the old file was kept whole and not cut at the cap.
    EXPECT_EQ(std::filesystem::file_size(dir / "settings.json.bad"), rules::save::SETTINGS_CAP + 1);
    EXPECT_EQ(lang::Settings::load().language, "ru");
}

// An array is valid JSON but has no members to carry over, so the saved text is exactly the
// default one.
TEST_F(LanguageFile, AnArrayIsReplacedByTheKnownKeys) {
    keep_xp_setting(false);
    write_file(file(), "[1,2]");
    lang::Settings::save(lang::Settings::load());
    EXPECT_EQ(text(), DEFAULT_TEXT);
}

// A file with only the flat list is converted on load: "A","a","B" becomes A and B under "none",
// since names differing only in letter case count as one and the first spelling wins. The flat
// field of the record is left empty, yet the saved file holds the cleaned list in both places.
TEST_F(LanguageFile, OlderCompletionsMoveUnderNone) {
    keep_xp_setting(false);
    write_file(file(), R"({"completed_scenarios":["A","a","B"]})");
    lang::Settings s = lang::Settings::load();
    EXPECT_TRUE(s.completed_scenarios.empty());
    ASSERT_EQ(s.completed_by_mod.size(), 1u);
    EXPECT_EQ(s.completed_by_mod["none"], (std::vector<std::string>{"A", "B"}));
    lang::Settings::save(s);
    const std::string saved = text();
    EXPECT_NE(saved.find("\"completed_by_mod\": {\n    \"none\": [\n      \"A\",\n      \"B\"\n"
                         "    ]\n  },\n  \"completed_scenarios\": [\n    \"A\",\n    \"B\"\n  ]"),
              std::string::npos)
        << saved;
}

TEST_F(LanguageFile, RememberedRulesAndNull) {
    keep_xp_setting(false);
    write_file(file(), R"({"experimental_rules":{"fast_ai":true},"scenario_lang":null})");
    lang::Settings s = lang::Settings::load();
    EXPECT_TRUE(s.experimental_rules.fast_ai);
    EXPECT_FALSE(s.experimental_rules.bless_once);
    EXPECT_FALSE(s.experimental_rules.building_store);
    EXPECT_FALSE(s.scenario_lang);
    // Unknown names inside experimental_rules load without error but are dropped at the next save,
    // unlike unknown members at the top level, which are kept.
    write_file(file(), R"({"experimental_rules":{"bless_once":true,"old_rule":true}})");
    s = lang::Settings::load();
    EXPECT_TRUE(s.experimental_rules.bless_once);
    s.scenario_lang = 3;
    lang::Settings::save(s);
    const std::string saved = text();
    EXPECT_EQ(saved.find("old_rule"), std::string::npos);
    EXPECT_NE(saved.find("\"scenario_lang\": 3"), std::string::npos);
    EXPECT_EQ(lang::Settings::load().scenario_lang, 3);
}

// The carry-over happens while settings.json has no keep_xp. It makes load write the file, which
// is why the test first checks that none exists.
TEST_F(LanguageFile, KeepXpCarriesOverOnce) {
    keep_xp_setting(true);
    ASSERT_FALSE(exists());
    EXPECT_TRUE(lang::Settings::load().experimental_rules.keep_xp);
    ASSERT_TRUE(exists());
    const auto written = std::filesystem::last_write_time(file());
    const std::string first = text();
    EXPECT_NE(first.find("\"keep_xp\": true"), std::string::npos);
    // The file holds keep_xp now: a second load saves nothing.
    std::filesystem::remove(file());
    write_file(file(), first);
    // Puts the old time stamp back on the rewritten file, so that a write by the next load would
    // show up as a changed time.
    std::filesystem::last_write_time(file(), written);
    EXPECT_TRUE(lang::Settings::load().experimental_rules.keep_xp);
    EXPECT_EQ(std::filesystem::last_write_time(file()), written);
}

// A win without a mod is filed under "none". Each mod has its own list, so the same scenario name
// can stand under both "none" and "hills".
TEST_F(LanguageFile, MarkCompleted) {
    keep_xp_setting(false);
    lang::mark_completed(std::nullopt, "Крепость");
    ASSERT_TRUE(exists());
    const std::string once = text();
    std::filesystem::remove(file());
    write_file(file(), once);
    // Another letter case (full Unicode) and the empty name change nothing.
    lang::mark_completed(std::nullopt, "КРЕПОСТЬ");
    lang::mark_completed(std::nullopt, "");
    EXPECT_EQ(text(), once);
    lang::mark_completed(std::string("hills"), "Крепость");
    const lang::Settings s = lang::Settings::load();
    EXPECT_EQ(s.completed_by_mod.at("none"), std::vector<std::string>{"Крепость"});
    EXPECT_EQ(s.completed_by_mod.at("hills"), std::vector<std::string>{"Крепость"});
}

TEST_F(LanguageFile, FailedWriteKeepsTheOldFile) {
    keep_xp_setting(false);
    write_file(file(), R"({"language":"en"})");
    // The temporary file cannot be made: the write fails before any rename.
    std::filesystem::create_directories(dir / "settings.json.tmp" / "x");
    lang::Settings s;
    s.language = "ru";
    // The failure does not reach the caller as an exception; the old text staying in place is what
    // the test can observe.
    lang::Settings::save(s);
    EXPECT_EQ(text(), R"({"language":"en"})");
}

TEST_F(LanguageFile, ALinkAtTheTemporaryIsRemovedNotFollowed) {
    keep_xp_setting(false);
    write_file(file(), R"({"language":"en"})");
    TempDir other;
    write_file(other / "victim", "not settings");
    // A save that opened the temporary path as it stands would write through this link into the
    // victim file.
    std::filesystem::create_symlink(other / "victim", dir / "settings.json.tmp");
    lang::Settings s;
    s.language = "ru";
    lang::Settings::save(s);
    EXPECT_EQ(read_file(other / "victim"), "not settings");
    // symlink_status looks at the link itself. A plain exists() would follow it and report on the
    // target instead.
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(dir / "settings.json.tmp")));
    EXPECT_EQ(lang::Settings::load().language, "ru");
}

// All three variables that can lead to a folder are unset, the fixture's own included. Load then
// gives defaults, and save must return quietly with nowhere to write.
TEST_F(LanguageFile, NoSaveFolderMeansNoFile) {
    EnvVar none("MORVEK_SAVE_DIR", std::nullopt);
    EnvVar home("HOME", std::nullopt);
    EnvVar config("XDG_CONFIG_HOME", std::nullopt);
    if (lang::file_path()) GTEST_SKIP() << "a configuration folder is still found";
    EXPECT_EQ(lang::Settings::load(), lang::Settings{});
    lang::Settings::save(lang::Settings{});
}

// The UI thread marks wins while the cloud thread writes the language: the
// lock over each load–modify–save loses neither.
TEST_F(LanguageFile, TwoThreadsLoseNothing) {
    keep_xp_setting(false);
    constexpr int N = 40;
    std::thread marks([] {
        for (int i = 0; i < N; ++i) lang::mark_completed(std::nullopt, "map" + std::to_string(i));
    });
    std::thread choices([] {
        for (int i = 0; i < N; ++i) {
            lang::update([&](lang::Settings& s) {
                s.favourite_scenarios.push_back("fav" + std::to_string(i));
                return true;
            });
            // Alternates between entry 0, Russian, and entry 1, English. The last round has i =
            // 39, and 39 % 2 = 1, so the file must end with "en".
            lang::choose(static_cast<std::size_t>(i % 2));
        }
    });
    marks.join();
    choices.join();
    const lang::Settings s = lang::Settings::load();
    // Had one thread saved over a record the other had just changed, a list would hold fewer than
    // 40 names.
    EXPECT_EQ(s.completed_by_mod.at("none").size(), static_cast<std::size_t>(N));
    EXPECT_EQ(s.favourite_scenarios.size(), static_cast<std::size_t>(N));
    EXPECT_EQ(s.language, "en");
}

// --- the language choice -------------------------------------------------------------

TEST(LanguageInit, CodesAndLocales) {
    struct Case {
        const char* stored;
        std::optional<const char*> locale;
        bool font;
        // Empty means the Russian data, not a missing answer.
        std::optional<std::string> prefix;
    };
    const Case cases[] = {
        {" EN ", std::nullopt, true, "Eng"},
        {"en", "ru_RU.UTF-8", true, "Eng"},
        {"ru", std::nullopt, false, std::nullopt},
        {"Pol", std::nullopt, true, "Pol"},
        {"", "uk_UA.UTF-8", true, std::nullopt},
        {"", "ru-RU", false, "Eng"},
        {"", "rus", true, "Eng"},
        {"", "en-US", true, "Eng"},
        {"", "Be@latin", true, std::nullopt},
        {"", std::nullopt, true, "Eng"},
        // A stored code names files: one that could leave the folder is refused.
        {"../Rus", std::nullopt, true, "Eng"},
        {"a\\b", std::nullopt, true, "Eng"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::optional<std::string_view> locale =
            c.locale ? std::optional<std::string_view>(*c.locale) : std::nullopt;
        EXPECT_EQ(lang::initial_prefix(c.stored, locale, c.font), c.prefix);
    }
    // Kept out of the table because a const char* would end at the zero byte; the explicit length
    // 4 keeps it inside the view. Such a code is refused like the path-like ones above.
    EXPECT_EQ(lang::initial_prefix(std::string_view("Po\0l", 4), std::nullopt, true), "Eng");
}

TEST_F(LanguageFile, InitReadsTheFileAndSetsBothLanguages) {
    keep_xp_setting(false);
    EnvVar all("LC_ALL", std::nullopt);
    EnvVar messages("LC_MESSAGES", std::nullopt);
    // An English locale, with the two other locale variables unset, means the Russian result below
    // can only come from the file.
    EnvVar lang_var("LANG", "en_GB.UTF-8");
    write_file(file(), R"({"language":"ru"})");
    lang::init();
    EXPECT_EQ(lang::data_prefix(), std::nullopt);
    EXPECT_EQ(i18n::lang(), i18n::Lang::Ru);
    write_file(file(), R"({"language":" EN "})");
    lang::init();
    EXPECT_EQ(lang::data_prefix(), "Eng");
    EXPECT_EQ(i18n::lang(), i18n::Lang::En);
    EXPECT_EQ(lang::current_label(), "English");
}

// Adds an install folder with two unit files. The part before "_Units.ini" is the prefix, and the
// translation line at the top of the file supplies the label shown for it.
class Install : public LanguageFile {
  protected:
    void SetUp() override {
        LanguageFile::SetUp();
        keep_xp_setting(false);
        // "; Morvek translation: Polski" in cp1251 (all ASCII but the name).
        write_file(install / "Pol_Units.ini", "; Morvek translation: Polski\r\n[Units]\r\n");
        write_file(install / "Rus_Units.ini", "[Units]\r\n");
    }
    TempDir install;
};

// Before an install is known, a prefix is taken as given and its label is just its code.
// set_install then looks it up without regard to case and takes the install's spelling, so "pol"
// becomes "Pol" and its label "Polski".
TEST_F(Install, SetInstallRevalidatesThePrefix) {
    lang::set(std::string("Pol"));
    EXPECT_EQ(lang::current_label(), "Pol");
    lang::set(std::string("pol"));
    lang::set_install(install.path());
    EXPECT_EQ(lang::data_prefix(), "Pol");
    EXPECT_EQ(lang::current_label(), "Polski");
    const std::vector<lang::Choice> list = lang::choices();
    // Russian and English come first, English even though this folder has no Eng file. The Rus
    // file adds no fourth entry.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (lang::Choice{"Русский", std::nullopt}));
    EXPECT_EQ(list[1], (lang::Choice{"English", std::string("Eng")}));
    EXPECT_EQ(list[2], (lang::Choice{"Polski", std::string("Pol")}));
    // A prefix the install does not offer turns English, the file untouched.
    lang::set(std::string("Ger"));
    lang::set_install(install.path());
    EXPECT_EQ(lang::data_prefix(), "Eng");
    EXPECT_FALSE(exists());
    // Lower-case "eng" matches English here but not in the exact lookups.
    lang::set(std::string("eng"));
    EXPECT_EQ(lang::current_label(), "en");
    lang::set_install(install.path());
    EXPECT_EQ(lang::data_prefix(), "Eng");
    lang::set(std::nullopt);
    lang::set_install(install.path());
    EXPECT_EQ(lang::data_prefix(), std::nullopt);
}

// Choose and cycle both save the new code. The list is Russian, English, Polski, so from entry 1
// the first cycle goes to Polski and the second wraps round to Russian, stored as "ru".
TEST_F(Install, ChooseCycleAndPulledCodes) {
    lang::set_install(install.path());
    lang::choose(1);
    EXPECT_EQ(lang::Settings::load().language, "en");
    EXPECT_EQ(i18n::lang(), i18n::Lang::En);
    lang::cycle();
    EXPECT_EQ(lang::data_prefix(), "Pol");
    EXPECT_EQ(lang::Settings::load().language, "Pol");
    lang::cycle();
    EXPECT_EQ(lang::data_prefix(), std::nullopt);
    EXPECT_EQ(lang::Settings::load().language, "ru");
    EXPECT_EQ(i18n::lang(), i18n::Lang::Ru);
    // Past the end: nothing at all.
    const std::string before = text();
    // The three entries have indexes 0 to 2, so 3 is the first one outside the list.
    lang::choose(3);
    EXPECT_EQ(text(), before);
    // An unmatched prefix cycles to English.
    lang::set(std::string("eng"));
    lang::cycle();
    EXPECT_EQ(lang::data_prefix(), "Eng");
    // Pulled codes: JSON strings naming a choice only; the file is not written.
    lang::apply_pulled_code("\"Pol\"");
    EXPECT_EQ(lang::data_prefix(), "Pol");
    lang::apply_pulled_code("\"ru\"");
    EXPECT_EQ(lang::data_prefix(), std::nullopt);
    // None of these three changes the choice: the first lacks JSON quotes, the second names no
    // entry, and the third is a number.
    lang::apply_pulled_code("en");
    lang::apply_pulled_code("\"../x\"");
    lang::apply_pulled_code("42");
    EXPECT_EQ(lang::data_prefix(), std::nullopt);
    // Still the code saved by the cycle to English above; the pulled "Pol" and "ru" changed only
    // the running choice.
    EXPECT_EQ(lang::Settings::load().language, "en");
}

// No prefix gives "ru", and "Eng" in any letter case gives "en". Another prefix is its own code,
// unchanged.
TEST(LanguageCode, OfPrefixes) {
    EXPECT_EQ(lang::code_of(std::nullopt), "ru");
    EXPECT_EQ(lang::code_of(std::string("Eng")), "en");
    EXPECT_EQ(lang::code_of(std::string("eNG")), "en");
    EXPECT_EQ(lang::code_of(std::string("Pol")), "Pol");
}

}  // namespace
