// The scenario list from map files written by the map writer: the install's
// maps in order with unreadable ones left out, the hub's maps through the
// gate, damaged files and the installed files' languages, and the install's content.
#include "ui/games/scenarios.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>

#include "hub/installed.h"
#include "hub/mods/store.h"
#include "hub/source.h"
#include "ka/install.h"
#include "ka/kam.h"
#include "net/http/sha256.h"
#include "rules/content/content.h"
#include "rules/save/format.h"
#include "rules/save/load_helpers.h"
#include "support/hostile_maps.h"
#include "support/support.h"
#include "ui/games/entry_map.h"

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

// The hub folder's records: the active mod "m" with a campaign for it and
// one for the mod "n" not in play (with `gated`; else neither mod nor the
// campaigns' needs), and a map whose file does not match its record. The
// campaign's installed file names its language, which wins over the texts'.
void write_hub(const fs::path& hub, bool gated) {
    hub::Installed installed;
    if (gated) installed.entries["m"].kind = hub::Kind::Mod;
    auto& hidden = installed.entries["hidden"];
    hidden.kind = hub::Kind::Campaign;
    hidden.files = {"maps/Hidden.KAm"};
    auto& modded = installed.entries["modded"];
    modded.kind = hub::Kind::Campaign;
    modded.files = {"maps/Modded.KAm"};
    const std::string text = testing_support::read_file(hub / "maps/Modded.KAm");
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    hub::FileRef ref;
    ref.name = "Modded.KAm";
    ref.lang = "en";
    ref.size = bytes.size();
    ref.sha256 = update::sha256_hex(bytes);
    modded.sources = {ref};
    if (gated) {
        hidden.requires_ = {"n"};
        modded.requires_ = {"m"};
    }
    auto& damaged = installed.entries["damaged"];
    damaged.files = {"maps/Damaged.KAm"};
    hub::FileRef wrong;
    wrong.name = "Damaged.KAm";
    wrong.size = 1;
    wrong.sha256 = std::string(64, '0');
    damaged.sources = {wrong};
    ASSERT_TRUE(hub::Hub::save_installed(hub, installed));
    ASSERT_TRUE(
        hub::mods::write_active(hub, gated ? std::optional<std::string_view>("m") : std::nullopt));
}

class ScenarioList : public testing::Test {
  protected:
    ScenarioList() {
        write_map(dir / "Maps_Rus/Alpha.KAm", titled("Alpha", RUSSIAN));
        load_test::write_bytes(dir / "Maps_Rus/Broken.KAm", {1, 2, 3, 4});
        write_map(dir / "Maps_Rus/Beta.KAm", titled("Beta", ENGLISH));
        install.maps = {{"Alpha", dir / "Maps_Rus/Alpha.KAm"},
                        {"Broken", dir / "Maps_Rus/Broken.KAm"},
                        {"Beta", dir / "Maps_Rus/Beta.KAm"}};
    }

    testing_support::TempDir dir;
    const fs::path hub = dir / "hub";
    testing_support::EnvVar hub_env{"MORVEK_HUB_DIR", hub.string()};
    ka::install::KaInstall install;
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
    // The gate alone: no hub map listed.
    write_map(hub / "maps/Modded.KAm", titled("Modded", RUSSIAN));
    write_hub(hub, true);
    fs::remove(hub / "maps/Modded.KAm");
    const auto list = ui::scenarios_of(&install);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Alpha", "Beta"}));
}

TEST_F(ScenarioList, TheHubsMapsAfterTheInstalls) {
    write_map(hub / "maps/Damaged.KAm", titled("Damaged"));
    write_map(hub / "maps/Hidden.KAm", titled("Hidden"));
    write_map(hub / "maps/Modded.KAm", titled("Modded", RUSSIAN));
    write_map(hub / "maps/Plain.KAm", titled("Plain"));
    load_test::write_bytes(hub / "maps/Torn.KAm", {9, 9});
    write_hub(hub, true);

    const auto list = ui::scenarios_of(&install);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Alpha", "Beta", "Modded+", "Plain"}));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[2].lang, i18n::Lang::En);
    EXPECT_EQ(names(ui::hub_entries(&install)), (std::vector<std::string>{"Modded+", "Plain"}));

    // Without a gate every hub map shows, none the mod's.
    write_hub(hub, false);
    EXPECT_EQ(names(ui::hub_entries(nullptr)),
              (std::vector<std::string>{"Hidden", "Modded", "Plain"}));
}

TEST_F(ScenarioList, AMapTooBigForTheMemoryLeftIsThatMapRefused) {
    // 192 MiB to read; a large picture is no longer read for the list.
    const auto big = hostile_maps::largest_terrain_map();
    load_test::write_bytes(dir / "Maps_Rus/Big.KAm", big);
    install.maps.insert(install.maps.begin() + 1, {"Big", dir / "Maps_Rus/Big.KAm"});
    // In a child whose address space has 32 MiB left: reading the big map
    // runs out of memory; the list goes on without it.
    const auto read_short_of_memory = [&] {
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t left = rlim_t(pages) * ::sysconf(_SC_PAGESIZE) + (32u << 20);
        const rlimit limit{left, left};
        ::setrlimit(RLIMIT_AS, &limit);
        const auto list = ui::scenarios_of(&install);
        std::_Exit(names(list) == std::vector<std::string>{"Alpha", "Beta"} ? 0 : 1);
    };
    EXPECT_EXIT(read_short_of_memory(), ::testing::ExitedWithCode(0), "");
}

// A map whose picture is larger than an event's is listed without the
// event pictures that follow that picture; a game starts on the map read
// again, with them and without the picture.
TEST_F(ScenarioList, AGameStartsOnALargelyPicturedMapWithItsEventPictures) {
    load_test::write_bytes(dir / "Maps_Rus/Big.KAm", hostile_maps::largest_picture_map());
    install.maps = {{"Big", dir / "Maps_Rus/Big.KAm"}};
    const auto list = ui::scenarios_of(&install);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_TRUE(list[0].scenario);
    EXPECT_TRUE(list[0].has_picture);
    const auto event_pictures = [](const ka::kam::Scenario& s) {
        return std::count_if(s.events.begin(), s.events.end(),
                             [](const auto& e) { return e.picture.has_value(); });
    };
    EXPECT_EQ(event_pictures(*list[0].scenario), 0);
    const auto map = ui::read_game_map(list[0]);
    ASSERT_TRUE(map) << map.error();
    ASSERT_TRUE(map->scenario);
    EXPECT_EQ(event_pictures(*map->scenario), 1);
    EXPECT_FALSE(map->scenario->picture);
    EXPECT_EQ(map->scenario->title, list[0].scenario->title);
}

// The listed map's file as it is at the game's start: its bytes are read
// once and are the game's map, parsed and referenced by their hash; a file
// that no longer reads as a map starts nothing; one that cannot be read at
// all (gone, a pipe, past the map bound) plays the listed map unreferenced,
// without waiting on the pipe.
TEST_F(ScenarioList, AGameReadsItsMapOnceAndKeepsThoseBytes) {
    const auto list = ui::scenarios_of(&install);
    ASSERT_EQ(names(list), (std::vector<std::string>{"Alpha", "Beta"}));
    const ui::ScenarioEntry& alpha = list[0];
    const auto edited = load_test::bytes_of(titled("Alpha, edited", RUSSIAN));
    enum class Want : std::uint8_t { Read, Refused, Listed };
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        Want want;
    } cases[] = {
        {"as listed", [](const fs::path&) {}, Want::Read},
        {"rewritten since", [&](const fs::path& f) { load_test::write_bytes(f, edited); },
         Want::Read},
        {"damaged since",
         [](const fs::path& f) {
             load_test::write_bytes(f, {1, 2, 3, 4});
         },
         Want::Refused},
        {"gone", [](const fs::path& f) { fs::remove(f); }, Want::Listed},
        {"a pipe",
         [](const fs::path& f) {
             fs::remove(f);
             ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
         },
         Want::Listed},
        {"past the map bound",
         [](const fs::path& f) { fs::resize_file(f, std::uintmax_t{3} << 30); }, Want::Listed},
    };
    const auto original = testing_support::read_file(alpha.path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(alpha.path);
        testing_support::write_file(alpha.path, original);
        c.make(alpha.path);
        const auto map = ui::read_game_map(alpha);
        if (c.want == Want::Refused) {
            EXPECT_FALSE(map);
            continue;
        }
        ASSERT_TRUE(map) << map.error();
        ASSERT_TRUE(map->scenario);
        EXPECT_EQ(map->name, "Alpha");
        if (c.want == Want::Listed) {
            EXPECT_EQ(map->scenario, alpha.scenario);
            EXPECT_FALSE(map->ref);
            EXPECT_FALSE(map->bytes);
            continue;
        }
        const std::string file = testing_support::read_file(alpha.path);
        ASSERT_TRUE(map->bytes && map->ref);
        EXPECT_EQ(std::string(map->bytes->begin(), map->bytes->end()), file);
        EXPECT_EQ(*map->ref,
                  rules::save::ScenarioRef(rules::save::MapRef{"Alpha", rules::save::fnv1a(file)}));
        const auto parsed = ka::kam::Scenario::from_file_bytes(*map->bytes);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(map->scenario->title, parsed->title);
    }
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
