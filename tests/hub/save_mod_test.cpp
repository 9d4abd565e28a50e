// The save-to-mod decisions: coverage, the need and the offer tables, the
// download size over the install plan, and the installed mods read without
// a record.
#include "hub/save_mod.h"

#include <gtest/gtest.h>

#include "hub/catalog.h"
#include "hub/installed.h"
#include "hub/mods/store.h"
#include "hub/source.h"
#include "ka/text.h"
#include "support/support.h"

namespace {
namespace hub_save_mod_tests {

namespace sm = hub::save_mod;
using rules::save::SaveMod;

// An Ids pair lists unit ids first and item ids second, so `has` stands for units 1, 2, 3 and item
// 10.
TEST(SaveMod, Covers) {
    const sm::Ids has{{1, 2, 3}, {10}};
    // Asking for nothing is covered by anything, so a save without ids rules no mod out.
    EXPECT_TRUE(sm::covers(has, {}));
    // Order and repeats in the wanted list do not count: 3, 1, 3 is covered by 1, 2, 3.
    EXPECT_TRUE(sm::covers(has, {{3, 1, 3}, {10}}));
    EXPECT_FALSE(sm::covers(has, {{4}, {}}));
    // Units and items apart: an item id among the units is no item.
    EXPECT_FALSE(sm::covers(has, {{}, {1}}));
    EXPECT_FALSE(sm::covers(has, {{10}, {}}));
}

TEST(SaveMod, NeedAndOffer) {
    const SaveMod mod{"varnel-mock", "1.2"};
    // A recorded mod decides alone. The two matches passed beside it would otherwise give Unknown,
    // as the last line of this group shows.
    EXPECT_EQ(sm::need(mod, {"a", "b"}), (sm::Need{sm::Need::Recorded{mod}}));
    // Without a record a mod is named only if exactly one matches; zero and two matches both end
    // as Unknown.
    EXPECT_EQ(sm::need(std::nullopt, {"a"}), (sm::Need{sm::Need::OnlyMatch{"a"}}));
    EXPECT_EQ(sm::need(std::nullopt, {}), (sm::Need{sm::Need::Unknown{}}));
    EXPECT_EQ(sm::need(std::nullopt, {"a", "b"}), (sm::Need{sm::Need::Unknown{}}));

    struct Case {
        sm::Need need;
        bool installed;
        std::optional<std::uint64_t> size;
        sm::Offer offer;
    };
    const sm::Need recorded{sm::Need::Recorded{mod}};
    // The installed flag and the catalogue size count only for a recorded mod, and installed wins
    // over a known size. The OnlyMatch row says not installed and has no size, yet gives
    // UseInstalled, since such a match is taken from the installed mods to begin with. Unknown
    // stays Unknown even with both at hand.
    const Case cases[] = {
        {recorded, true, 5, {sm::Offer::UseInstalled{"varnel-mock"}}},
        {recorded, false, 5, {sm::Offer::Download{"varnel-mock", 5}}},
        {recorded, false, std::nullopt, {sm::Offer::NotInCatalog{"varnel-mock"}}},
        {{sm::Need::OnlyMatch{"a"}}, false, std::nullopt, {sm::Offer::UseInstalled{"a"}}},
        {{sm::Need::Unknown{}}, true, 5, {sm::Offer::Unknown{}}},
    };
    for (const auto& c : cases) EXPECT_EQ(sm::offer(c.need, c.installed, c.size), c.offer);
}

// Sets only what the size sum needs. A file without `lang` belongs to every language.
hub::FileRef file(std::uint64_t size, std::optional<std::string> lang = std::nullopt) {
    hub::FileRef f;
    f.size = size;
    f.lang = std::move(lang);
    f.archive_size = 99999;  // never counted
    return f;
}

// The needs list holds ids of other entries, which the plan has to follow.
hub::Entry entry(std::string id, hub::Kind kind, std::vector<hub::FileRef> files,
                 std::vector<std::string> needs = {}) {
    hub::Entry e;
    e.id = std::move(id);
    e.kind = kind;
    e.files = std::move(files);
    e.requires_ = std::move(needs);
    return e;
}

TEST(SaveMod, DownloadSizeOverThePlan) {
    hub::Catalog catalog;
    catalog.entries = {
        entry("mod", hub::Kind::Mod, {file(1000), file(250, "en"), file(150, "ru")}, {"base"}),
        entry("base", hub::Kind::Mod, {file(500)}),
        entry("map", hub::Kind::Map, {file(7)}),
        entry("orphan", hub::Kind::Mod, {file(1)}, {"gone"}),
    };
    hub::Installed none;
    hub::Installed base;
    base.entries["base"].kind = hub::Kind::Mod;
    // The shared file, the Russian file and the required mod add up: 1000 + 150 + 500 = 1650. The
    // English 250 stays out.
    EXPECT_EQ(sm::download_size(catalog, none, "mod", "ru"), 1650u);
    // With "base" installed its 500 bytes drop out: 1000 + 150 = 1150.
    EXPECT_EQ(sm::download_size(catalog, base, "mod", "ru"), 1150u);
    EXPECT_EQ(sm::download_size(catalog, base, "mod", "en"), 1250u);
    // No file in that language: the Russian ones.
    EXPECT_EQ(sm::download_size(catalog, base, "mod", "de"), 1150u);
    // A map gives no size although it is in the catalogue with a file of 7 bytes; only mods are
    // measured.
    EXPECT_EQ(sm::download_size(catalog, none, "map", "ru"), std::nullopt);
    EXPECT_EQ(sm::download_size(catalog, none, "nothing", "ru"), std::nullopt);
    // A requirement missing from the catalogue voids the whole size; the 1 byte of "orphan" itself
    // is not given as a partial sum.
    EXPECT_EQ(sm::download_size(catalog, none, "orphan", "ru"), std::nullopt);
    // The id is a key: no trimming, no case folding.
    EXPECT_EQ(sm::download_size(catalog, none, "Mod", "ru"), std::nullopt);
    EXPECT_EQ(sm::download_size(catalog, none, "mod ", "ru"), std::nullopt);
}

namespace fs = std::filesystem;

// A Windows-1251 table, as the older game writes it.
void write_table(const fs::path& path, const std::vector<std::string>& lines) {
    std::string text;
    // Each line ends in CR LF, the last one too.
    for (const auto& l : lines) text += l + "\r\n";
    const auto bytes = ka::text::encode_any(text);
    testing_support::write_file(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<std::string> units(const std::vector<int>& ids) {
    std::vector<std::string> out;
    for (const int id : ids) {
        const std::string n = std::to_string(id);
        // Every unit is a section of five lines, and its id stands both in the header and in
        // GlobalIndex.
        for (const std::string& l :
             std::vector<std::string>{"[" + n + " Витязь]", "GlobalIndex=" + n, "Name=Витязь",
                                      "StartExpirience=10", "Cost=100"})
            out.push_back(l);
    }
    return out;
}

std::vector<std::string> items(int id) {
    const std::string n = std::to_string(id);
    return {"[" + n + " Меч]", "GlobalIndex=" + n, "Icon=sword.bmp",
            "Name=Меч",        "Type=Weapon",      "Cost=10"};
}

TEST(SaveMod, InstalledModsWhoseLayeredTablesCoverTheSave) {
    testing_support::TempDir hub_dir;
    testing_support::TempDir base;
    // Nothing is installed yet, so the result is empty even though an empty request is covered by
    // any table.
    EXPECT_TRUE(sm::installed_matching(hub_dir.path(), base.path(), {}).empty());

    write_table(base / "_Global.ini", {"[GlobalOptions]", "MinSpellLife=15"});
    write_table(base / "Rus_Units.ini", units({1, 2}));
    write_table(base / "Rus_Artefacts.ini", items(1));
    // "low" adds unit 7; "top" on it adds item 9; "alone" has item 9 but not
    // unit 7; "broken" needs a mod that is not installed; a map never counts.
    write_table(hub::mods::mod_files_dir(hub_dir.path(), "low") / "Rus_Units.ini",
                units({1, 2, 7}));
    write_table(hub::mods::mod_files_dir(hub_dir.path(), "top") / "Rus_Artefacts.ini", items(9));
    write_table(hub::mods::mod_files_dir(hub_dir.path(), "alone") / "Rus_Artefacts.ini", items(9));
    write_table(hub::mods::mod_files_dir(hub_dir.path(), "broken") / "Rus_Units.ini", units({7}));
    hub::Installed installed;
    for (const char* id : {"low", "top", "alone", "broken"})
        installed.entries[id].kind = hub::Kind::Mod;
    // The requirement is what lays "top" over "low"; its own folder holds only the items table, so
    // unit 7 reaches it through "low" alone.
    installed.entries["top"].requires_ = {"low"};
    installed.entries["broken"].requires_ = {"gone"};
    installed.entries["a-map"].kind = hub::Kind::Map;
    // The matcher gets folders and no Installed value, so the record has to be on disk before the
    // calls below.
    ASSERT_TRUE(hub::Hub::save_installed(hub_dir.path(), installed));

    // "low" lacks item 9 and "alone" lacks unit 7, which leaves "top".
    EXPECT_EQ(sm::installed_matching(hub_dir.path(), base.path(), {{7}, {9}}),
              (std::vector<std::string>{"top"}));
    // Two mods hold unit 7: no single one can be named.
    const auto two = sm::installed_matching(hub_dir.path(), base.path(), {{7}, {}});
    EXPECT_EQ(two, (std::vector<std::string>{"low", "top"}));
    EXPECT_EQ(sm::need(std::nullopt, two), (sm::Need{sm::Need::Unknown{}}));
    // The names come in id order: "alone" precedes "top" although it was added after it.
    EXPECT_EQ(sm::installed_matching(hub_dir.path(), base.path(), {{}, {9}}),
              (std::vector<std::string>{"alone", "top"}));
}

}  // namespace hub_save_mod_tests
}  // namespace
