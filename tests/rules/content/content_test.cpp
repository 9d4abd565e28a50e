/*
 * Checks the Content that holds unit, item and spell definitions: finding them by id or key,
 * layering packages on top, deriving item sources, caching costs, and taking names from an
 * install. Most tests build a content in memory from a few definitions and look at what the
 * lookups return. The with_ methods give a new content and leave the old one alone, so tests chain
 * them and compare both. The install tests work in a temporary directory, where the presence of a
 * language file changes the outcome, so the order in which files are written matters.
 */
#include "rules/content/content.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../helpers.h"
#include "ka/install.h"
#include "ka/text.h"
#include "support/support.h"

namespace rules::content {
// Reaches the cost cache, which nothing else shows.
struct ContentProbe {
    static std::size_t cached(const Content& c) { return c.cost_cache_.size(); }
};
}  // namespace rules::content

namespace {

using ka::data::ArtefactType;
using rules::content::Content;
using rules::content::ContentProbe;
using rules::content::ItemId;
using rules::content::ItemSource;
using rules::content::UnitId;
using rules_test::content_of;
using rules_test::item;
using rules_test::panic_of;
using rules_test::unit;

TEST(Content, DefaultIsEmptyWithThreeRowsOfSix) {
    const Content c;
    EXPECT_TRUE(c.units().empty());
    EXPECT_TRUE(c.items().empty());
    EXPECT_TRUE(c.spells().empty());
    EXPECT_EQ(c.globals(), ka::data::GlobalOptions{});
    EXPECT_EQ(c.rules(), rules::content::ExperimentalRules{});
    EXPECT_TRUE(c.three_rows());
    EXPECT_EQ(c.columns(), 6);
    // The try_ lookups answer an unknown id with null, while unit() stops with a message.
    // panic_of() catches that message, or gives nothing when the call goes through.
    EXPECT_EQ(c.try_unit(UnitId(1)), nullptr);
    EXPECT_EQ(c.try_item(ItemId(1)), nullptr);
    EXPECT_EQ(panic_of([&] { c.unit(UnitId(1)); }), "no unit 1");
}

TEST(Content, UnknownIdsStopTheStoppingLookups) {
    const Content c = content_of({unit(3, "a")}, {item(4, "b")});
    EXPECT_EQ(panic_of([&] { c.unit(UnitId(7)); }), "no unit 7");
    EXPECT_EQ(panic_of([&] { c.unit_key(UnitId(7)); }), "no unit 7");
    EXPECT_EQ(panic_of([&] { c.item(ItemId(9)); }), "no item 9");
    EXPECT_EQ(panic_of([&] { c.item_key(ItemId(9)); }), "no item 9");
    EXPECT_EQ(panic_of([&] { c.sources(ItemId(9)); }), "no item 9");
    EXPECT_EQ(panic_of([&] { c.unit(UnitId(3)); }), std::nullopt);
    // A key that is not found is an ordinary answer, not a stop, unlike an unknown id.
    EXPECT_EQ(c.unit_by_key("unit7"), std::nullopt);
}

TEST(Content, LaterDefinitionOfAnIdShadowsTheEarlier) {
    const Content c = content_of(
        {unit(5, "first", {{"Key", "old"}}), unit(6, "other"), unit(5, "second", {{"Key", "new"}})},
        {item(2, "first"), item(2, "second")});
    // The shadowed definition stays in the list, so a walk over units() meets id 5 twice, while a
    // lookup by id gives the last one.
    ASSERT_EQ(c.units().size(), 3u);
    EXPECT_EQ(c.units()[0].name, "first");
    EXPECT_EQ(c.unit(UnitId(5)).name, "second");
    EXPECT_EQ(c.item(ItemId(2)).name, "second");
    // The earlier definition's key is reached through the id, so it is the
    // later one's.
    EXPECT_EQ(c.unit_by_key("old"), std::nullopt);
    EXPECT_EQ(c.unit_by_key("new"), UnitId(5));
    EXPECT_EQ(c.unit_by_key("unit6"), UnitId(6));

    // Here both definitions share the key as well, and it still leads to the id.
    const Content same =
        content_of({unit(5, "first", {{"Key", "k"}}), unit(5, "second", {{"Key", "k"}})});
    EXPECT_EQ(same.unit_by_key("k"), UnitId(5));
}

TEST(Content, WithPackageAppendsAndShadows) {
    Content base = content_of({unit(4, "base four"), unit(5, "base five")}, {item(1, "sword")});
    rules::content::ExperimentalRules rules;
    rules.free_units = true;
    // Both settings differ from the defaults, so the checks below show that with_package() carries
    // the rules and the formation along.
    base = base.with_experimental(rules).with_formation(false, 4);

    const Content c = base.with_package({unit(5, "package five"), unit(9, "package nine")},
                                        {item(1, "package sword")});
    // Two base units and two from the package: unit 5 is listed twice, once for each definition.
    EXPECT_EQ(c.units().size(), 4u);
    EXPECT_EQ(c.unit(UnitId(5)).name, "package five");
    EXPECT_EQ(c.unit(UnitId(4)).name, "base four");
    EXPECT_EQ(c.unit(UnitId(9)).name, "package nine");
    EXPECT_EQ(c.item(ItemId(1)).name, "package sword");
    EXPECT_EQ(c.rules(), rules);
    EXPECT_FALSE(c.three_rows());
    EXPECT_EQ(c.columns(), 4);
    // The base content is untouched.
    EXPECT_EQ(base.unit(UnitId(5)).name, "base five");
}

TEST(Content, Keys) {
    const Content c = content_of({unit(12), unit(3, "", {{"Key", "archer"}})},
                                 {item(7), item(8, "", {{"Key", "ring"}})});
    // Without a Key entry the key is the word unit or item followed by the id.
    EXPECT_EQ(c.unit_key(UnitId(12)), "unit12");
    EXPECT_EQ(c.unit_key(UnitId(3)), "archer");
    EXPECT_EQ(c.item_key(ItemId(7)), "item7");
    EXPECT_EQ(c.item_key(ItemId(8)), "ring");
    EXPECT_EQ(c.unit_by_key("unit12"), UnitId(12));
    EXPECT_EQ(c.unit_by_key("archer"), UnitId(3));
    // A unit with a key of its own no longer answers to the built-in form. The match is exact, so
    // a capital letter or a leading space misses.
    EXPECT_EQ(c.unit_by_key("unit3"), std::nullopt);
    EXPECT_EQ(c.unit_by_key("Archer"), std::nullopt);
    EXPECT_EQ(c.unit_by_key(" archer"), std::nullopt);
}

TEST(Content, Sources) {
    using S = ItemSource;
    struct Case {
        const char* what;
        std::optional<std::string> sources;
        std::int32_t cost;
        ArtefactType type;
        std::vector<S> want;
    };
    // A Sources value is split into words and read in order, repeats included. Without one, the
    // cost and type decide: a cost of zero or less gives no source, a potion gets all three, a
    // trade good loot alone, and armour and weapons market and loot.
    const std::vector<Case> cases = {
        {"repeats stay", "market market", 10, ArtefactType::Ring, {S::Market, S::Market}},
        {"order stays",
         "tribute loot market",
         10,
         ArtefactType::Ring,
         {S::Tribute, S::Loot, S::Market}},
        {"empty value, no default", "", 10, ArtefactType::Potion, {}},
        {"letter case counts", "Market", 10, ArtefactType::Potion, {}},
        {"unknown words skipped", "shop loot", 10, ArtefactType::Ring, {S::Loot}},
        {"any white space",
         "\tmarket\u00a0 loot\u3000tribute\n",
         10,
         ArtefactType::Ring,
         {S::Market, S::Loot, S::Tribute}},
        {"free potion", std::nullopt, 0, ArtefactType::Potion, {}},
        {"negative cost", std::nullopt, -5, ArtefactType::Ring, {}},
        {"potion", std::nullopt, 1, ArtefactType::Potion, {S::Market, S::Loot, S::Tribute}},
        {"trade good", std::nullopt, 1, ArtefactType::Item, {S::Loot}},
        {"armour", std::nullopt, 1, ArtefactType::Armor, {S::Market, S::Loot}},
        {"weapon", std::nullopt, 1, ArtefactType::BlowWeapon, {S::Market, S::Loot}},
    };
    for (const Case& k : cases) {
        auto a = item(1);
        a.cost = k.cost;
        a.artefact_type = k.type;
        // The entry is left out when the case has no value. An empty text is different: it counts
        // as given and so switches the defaults off.
        if (k.sources) a.extra["Sources"] = *k.sources;
        const Content c = content_of({}, {a});
        EXPECT_EQ(c.sources(ItemId(1)), k.want) << k.what;
    }
}

TEST(Content, SpellsAreFoundByScanning) {
    ka::data::SpellDef a;
    a.id = 3;
    a.name = "first three";
    ka::data::SpellDef b = a;
    b.name = "second three";
    const Content c({}, {}, {a, b}, {}, true, 6);
    ASSERT_NE(c.spell(3), nullptr);
    // With spells the first definition of an id wins, the opposite of units and items, where the
    // last one does.
    EXPECT_EQ(c.spell(3)->name, "first three");
    EXPECT_EQ(c.spell(4), nullptr);
}

TEST(Content, EveryCopyStartsWithAnEmptyCostCache) {
    auto u = unit(1, "fighter");
    u.hits = 10;
    u.attack_blow = 5;
    u.cost_multipler = 100;
    const Content c = content_of({u});
    const std::int32_t cost = c.tactical_cost(UnitId(1), 1);
    // Levels below 1 are priced as level 1 and share its entry. Three calls with levels 1, 0 and
    // -7 therefore leave one cached cost, and level 2 adds the second.
    EXPECT_EQ(c.tactical_cost(UnitId(1), 0), cost);
    EXPECT_EQ(c.tactical_cost(UnitId(1), -7), cost);
    EXPECT_EQ(ContentProbe::cached(c), 1u);
    c.tactical_cost(UnitId(1), 2);
    EXPECT_EQ(ContentProbe::cached(c), 2u);

    const Content copy = c;
    EXPECT_EQ(ContentProbe::cached(copy), 0u);
    EXPECT_EQ(ContentProbe::cached(c.with_formation(true, 4)), 0u);
    EXPECT_EQ(ContentProbe::cached(c.with_experimental({})), 0u);
    EXPECT_EQ(ContentProbe::cached(c.with_package({}, {})), 0u);
    // The copy works its cost out afresh and must arrive at the same number.
    EXPECT_EQ(copy.tactical_cost(UnitId(1), 1), cost);

    // Assigning another content drops what was cached for the old one.
    Content reused = c;
    // Fills the cache with the old cost first. Were it kept across the assignment, the last check
    // would get that cost back instead of the higher one for 100 hit points.
    reused.tactical_cost(UnitId(1), 1);
    u.hits = 100;
    reused = content_of({u});
    EXPECT_EQ(ContentProbe::cached(reused), 0u);
    EXPECT_GT(reused.tactical_cost(UnitId(1), 1), cost);
}

// --- Install content ---------------------------------------------------------

void write_ini(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    const auto bytes = ka::text::encode_any(text);
    testing_support::write_file(path, std::string(bytes.begin(), bytes.end()));
}

// The first of each pair is the text to look up, the second its English replacement.
ka::english::Dictionary dictionary(std::vector<std::pair<std::string, std::string>> pairs) {
    ka::english::Dictionary d;
    for (auto& [ru, en] : pairs) d.map.emplace(ru, en);
    return d;
}

// An install whose tables hold Russian names, with an English dictionary for
// some of them.
ka::install::KaInstall install_at(const std::filesystem::path& root) {
    // The install is filled in memory and nothing is written to disk. The root matters only to the
    // tests that later put language files there.
    ka::install::KaInstall in;
    in.root = root;
    auto spearman = unit(1, "Копейщик");
    spearman.descript = "Ратник";
    in.units = {spearman, unit(2, "Лучник")};
    in.artefacts = {item(1, "Меч")};
    ka::data::SpellDef heal;
    heal.id = 1;
    heal.name = "Лечение";
    in.spells = {heal};
    in.options.cost_recrut_div = 3;
    in.play.wide_row = false;
    in.english = dictionary({{"Копейщик", "Spearman"},
                             {"Ратник", "Levy"},
                             {"Лучник", "Archer"},
                             {"Меч", "Sword"},
                             {"Лечение", "Heal"}});
    return in;
}

TEST(Content, FromInstall) {
    testing_support::TempDir dir;
    ka::install::KaInstall in = install_at(dir.path());
    // from_ka() leaves the names as the tables have them, even though this install carries an
    // English dictionary. The four columns follow from wide_row being off.
    Content four = Content::from_ka(in);
    EXPECT_EQ(four.columns(), 4);
    EXPECT_TRUE(four.three_rows());
    EXPECT_EQ(four.unit(UnitId(1)).name, "Копейщик");
    EXPECT_EQ(four.item(ItemId(1)).name, "Меч");
    EXPECT_EQ(four.globals().cost_recrut_div, 3);
    EXPECT_EQ(four.rules(), rules::content::ExperimentalRules{});

    in.play.wide_row = true;
    EXPECT_EQ(Content::from_ka(in).columns(), 6);

    // This setter changes the content in place, unlike the with_ methods.
    four.set_price_percent(100);
    EXPECT_EQ(four.globals().price_percent, 100);
}

TEST(Content, FormationWidthOfALoadedInstall) {
    testing_support::TempDir dir;
    write_ini(dir / "_Global.ini", {"[GlobalOptions]"});
    write_ini(dir / "Rus_Units.ini",
              {"[1 Копейщик]", "GlobalIndex=1", "Name=Копейщик", "StartExpirience=1", "Cost=5"});
    write_ini(dir / "Rus_Artefacts.ini", {});
    write_ini(dir / "Rus_Spells.ini", {});
    std::filesystem::create_directories(dir / "Maps_Rus");
    // With no ages file in the directory yet, the loaded install comes out with the wide row of
    // six.
    const auto wide = ka::install::KaInstall::load(dir.path());
    ASSERT_TRUE(wide) << wide.error();
    EXPECT_EQ(Content::from_ka(*wide).columns(), 6);
    EXPECT_EQ(Content::from_ka(*wide).unit(UnitId(1)).name, "Копейщик");

    // An option value of 0 narrows the row to four columns. The install has to be loaded again, as
    // the first one was read before this file existed.
    write_ini(dir / "Rus_KovendarAges.ini", {"[Options]", "OptValue11=0"});
    const auto narrow = ka::install::KaInstall::load(dir.path());
    ASSERT_TRUE(narrow) << narrow.error();
    EXPECT_EQ(Content::from_ka(*narrow).columns(), 4);
}

TEST(Content, TranslateData) {
    testing_support::TempDir dir;
    const ka::install::KaInstall in = install_at(dir.path());

    // No prefix: nothing changes.
    EXPECT_EQ(Content::from_ka_in(in, std::nullopt).unit(UnitId(1)).name, "Копейщик");

    // "eng" in any letter case applies the English dictionary alone.
    for (const char* eng : {"eng", "ENG", "Eng"}) {
        // The heal spell and the description are translated along with the names, so the
        // dictionary is applied to more than the name field.
        const Content c = Content::from_ka_in(in, eng);
        EXPECT_EQ(c.unit(UnitId(1)).name, "Spearman") << eng;
        EXPECT_EQ(c.unit(UnitId(1)).descript, "Levy") << eng;
        EXPECT_EQ(c.item(ItemId(1)).name, "Sword") << eng;
        EXPECT_EQ(c.spell(1)->name, "Heal") << eng;
    }

    // Another prefix without its files: the English dictionary still applies.
    EXPECT_EQ(Content::from_ka_in(in, "Ger").unit(UnitId(2)).name, "Archer");

    // With its files: that language first, English for what it leaves.
    write_ini(dir / "Rus_Units.ini",
              {"[1 Копейщик]", "Name=Копейщик", "Descript=Ратник", "[2 Лучник]", "Name=Лучник"});
    // The German entries are matched to the Russian file written just above. Unit 1 gets its
    // German name, but its description is absent and falls back to the English Levy. Unit 2 has a
    // section without a name, so it becomes Archer. Writing this file earlier would spoil the
    // check for a prefix without files.
    write_ini(dir / "Ger_Units.ini", {"[1 Копейщик]", "Name=Speertraeger", "[2 Лучник]"});
    const Content ger = Content::from_ka_in(in, "Ger");
    EXPECT_EQ(ger.unit(UnitId(1)).name, "Speertraeger");
    EXPECT_EQ(ger.unit(UnitId(1)).descript, "Levy");
    EXPECT_EQ(ger.unit(UnitId(2)).name, "Archer");
    // "eng" never looks for files of its own.
    write_ini(dir / "Eng_Units.ini", {"[1 Копейщик]", "Name=Pikeman", "[2 Лучник]"});
    // The name Pikeman from the file just written would show up here if it were read; Spearman
    // comes from the dictionary.
    EXPECT_EQ(Content::from_ka_in(in, "eng").unit(UnitId(1)).name, "Spearman");
}

TEST(Content, RetitledTakesNamesFromTheInstallAgain) {
    testing_support::TempDir dir;
    const ka::install::KaInstall in = install_at(dir.path());
    // Unit 50 comes from a package and has no entry in the install, so there is no other name to
    // take for it.
    const Content english = Content::from_ka_in(in, "eng").with_package({unit(50, "Gryphon")}, {});
    // The content already holds English names at this point, so the Russian ones have to come from
    // the install's tables. Gryphon must pass through both changes of language untouched.
    const Content russian = english.retitled(in, std::nullopt);
    EXPECT_EQ(russian.unit(UnitId(1)).name, "Копейщик");
    EXPECT_EQ(russian.unit(UnitId(1)).descript, "Ратник");
    EXPECT_EQ(russian.item(ItemId(1)).name, "Меч");
    EXPECT_EQ(russian.spell(1)->name, "Лечение");
    EXPECT_EQ(russian.unit(UnitId(50)).name, "Gryphon");
    // Going back to English shows that a content can be retitled again and again from the same
    // install.
    const Content back = russian.retitled(in, "eng");
    EXPECT_EQ(back.unit(UnitId(2)).name, "Archer");
    EXPECT_EQ(back.unit(UnitId(50)).name, "Gryphon");
}

}  // namespace
