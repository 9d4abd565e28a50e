// The scenario list from map files written by the map writer: the install's
// maps in order with unreadable ones left out, the hub's maps through the
// gate, damaged files and catalogue languages, and the install's content.
#include "ui/games/scenarios.h"

#include <gtest/gtest.h>

#include <set>

#include "ka/install.h"
#include "ka/kam.h"
#include "rules/content/content.h"
#include "rules/save/load_helpers.h"
#include "support/support.h"

namespace {
namespace scenarios_tests {

namespace fs = std::filesystem;

ka::kam::Scenario titled(std::string title, std::string description = {}) {
    auto s = load_test::small_map();
    s.title = std::move(title);
    s.description = std::move(description);
    return s;
}

void write_map(const fs::path& file, const ka::kam::Scenario& s) {
    load_test::write_bytes(file, load_test::bytes_of(s));
}

std::vector<std::string> names(const std::vector<ui::ScenarioEntry>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.name + (e.from_mod ? "+" : ""));
    return out;
}

const std::string RUSSIAN = "Разбойники держат перевал у старой крепости на севере";
const std::string ENGLISH = "The bandits hold the pass by the old fortress in the north";

struct FakeGate : ui::hub_maps::Gate {
    std::size_t listed = 1;
    std::size_t maps() const override { return listed; }
    std::uint8_t group(std::string_view file, bool) const override {
        if (file == "Hidden.KAm") return 2;
        if (file == "Modded.KAm") return 1;
        return 0;
    }
};

struct FakeHub : ui::hub_maps::Source {
    fs::path dir;
    std::vector<fs::path> broken;
    std::map<std::string, std::string> langs;
    bool gated = true;
    std::optional<fs::path> local_dir() const override { return dir; }
    std::unique_ptr<ui::hub_maps::Gate> gate(const fs::path&) const override {
        if (!gated) return nullptr;
        return std::make_unique<FakeGate>();
    }
    std::vector<fs::path> damaged(const fs::path&) const override { return broken; }
    std::map<std::string, std::string> cached_langs(const fs::path&) const override {
        return langs;
    }
};

class ScenarioList : public testing::Test {
  protected:
    ScenarioList() {
        write_map(dir / "Maps_Rus/Alpha.KAm", titled("Alpha", RUSSIAN));
        load_test::write_bytes(dir / "Maps_Rus/Broken.KAm", {1, 2, 3, 4});
        write_map(dir / "Maps_Rus/Beta.KAm", titled("Beta", ENGLISH));
        install.maps = {{"Alpha", dir / "Maps_Rus/Alpha.KAm"},
                        {"Broken", dir / "Maps_Rus/Broken.KAm"},
                        {"Beta", dir / "Maps_Rus/Beta.KAm"}};
        hub.dir = dir / "hub";
    }
    ~ScenarioList() override { ui::hub_maps::set_source(nullptr); }

    testing_support::TempDir dir;
    ka::install::KaInstall install;
    FakeHub hub;
};

TEST_F(ScenarioList, TheInstallsMapsInOrderWithoutTheUnreadable) {
    const auto list = ui::scenarios_of(&install);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Alpha", "Beta"}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].path, dir / "Maps_Rus/Alpha.KAm");
    ASSERT_TRUE(list[0].scenario);
    EXPECT_EQ(list[0].scenario->title, "Alpha");
    EXPECT_EQ(list[0].lang, i18n::Lang::Ru);
    EXPECT_EQ(list[1].lang, i18n::Lang::En);
    // No install and no hub folder: nothing.
    EXPECT_TRUE(ui::scenarios_of(nullptr).empty());
    install.maps.clear();
    EXPECT_TRUE(ui::scenarios_of(&install).empty());
}

TEST_F(ScenarioList, AGateWithoutABaseMapTableMarksNoInstallMap) {
    ui::hub_maps::set_source(&hub);
    const auto list = ui::scenarios_of(&install);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Alpha", "Beta"}));
}

TEST_F(ScenarioList, TheHubsMapsAfterTheInstalls) {
    write_map(hub.dir / "maps/Damaged.KAm", titled("Damaged"));
    write_map(hub.dir / "maps/Hidden.KAm", titled("Hidden"));
    write_map(hub.dir / "maps/Modded.KAm", titled("Modded", RUSSIAN));
    write_map(hub.dir / "maps/Plain.KAm", titled("Plain"));
    load_test::write_bytes(hub.dir / "maps/Torn.KAm", {9, 9});
    hub.broken = {hub.dir / "maps/Damaged.KAm"};
    // The catalogue's language wins over the texts'.
    hub.langs = {{"modded.kam", "en"}};
    ui::hub_maps::set_source(&hub);

    const auto list = ui::scenarios_of(&install);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Alpha", "Beta", "Modded+", "Plain"}));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[2].lang, i18n::Lang::En);
    EXPECT_EQ(names(ui::hub_entries(&install)), (std::vector<std::string>{"Modded+", "Plain"}));

    // Without a gate every hub map shows, none the mod's.
    hub.gated = false;
    EXPECT_EQ(names(ui::hub_entries(nullptr)),
              (std::vector<std::string>{"Hidden", "Modded", "Plain"}));
}

TEST(InstallContent, TheImpossibleSettingSetsTheDifficulty) {
    EXPECT_EQ(ui::ka_content_of(nullptr, std::nullopt, true), nullptr);
    ka::install::KaInstall install;
    install.options.price_percent = 110;
    const struct {
        std::optional<bool> impossible;
        std::int32_t want;
    } cases[] = {{std::nullopt, 110}, {true, 100}, {false, 120}};
    for (const auto& c : cases) {
        const auto content = ui::ka_content_of(&install, std::nullopt, c.impossible);
        ASSERT_TRUE(content);
        EXPECT_EQ(content->globals().price_percent, c.want);
    }
}

}  // namespace scenarios_tests
}  // namespace
