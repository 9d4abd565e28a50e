// Finding and restoring damaged hub maps and mods over the mock hub.
#include "hub/repair.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hub/fetch.h"
#include "hub/install.h"
#include "hub/mods/store.h"
#include "support/support.h"

namespace {
namespace hub_repair_tests {

namespace fs = std::filesystem;
using hub::Hub;
using hub::MapRepair;
using hub::Source;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using Paths = std::vector<fs::path>;

// Gives back what body wrote to the standard error stream. The capture is global to the process,
// so calls must not be nested.
std::string logged(const std::function<void()>& body) {
    ::testing::internal::CaptureStderr();
    body();
    return ::testing::internal::GetCapturedStderr();
}

// Each test starts with two maps and one mod installed from the mock hub into a fresh folder. dir_
// is declared before hub_, which is built from its path.
class HubRepair : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto catalog = hub_.catalog();
        ASSERT_TRUE(catalog) << catalog.error();
        for (const char* id : {"black-wood", "ford-outpost", "varnel-mock"})
            ASSERT_TRUE(hub_.install(*catalog, id, true)) << id;
    }
    fs::path at(const std::string& rel) const { return dir_ / rel; }

    TempDir dir_;
    Hub hub_{dir_.path(), {Source::Mock{}}};
};

TEST_F(HubRepair, DamagedMapsAreRestored) {
    const std::string ford = read_file(at("maps/Hub_Ford.KAm"));
    const std::string wood = read_file(at("maps/Hub_BlackWood.KAm"));
    // An intact installation first: no damage is found and the repair reports nothing, so the
    // later findings come from the changes below.
    EXPECT_EQ(hub::damaged_map_files(dir_.path()), Paths{});
    EXPECT_EQ(hub_.repair_maps(), MapRepair{});

    // Two kinds of damage, changed content and a missing file. Both must be found, and the list
    // comes in path order, not in the order of the changes.
    write_file(at("maps/Hub_Ford.KAm"), "spoilt");
    fs::remove(at("maps/Hub_BlackWood.KAm"));
    // A mod's files are never a map's.
    fs::remove(at("mods/varnel-mock/files/mod.json"));
    EXPECT_EQ(hub::damaged_map_files(dir_.path()),
              (Paths{at("maps/Hub_BlackWood.KAm"), at("maps/Hub_Ford.KAm")}));
    const MapRepair repair = hub_.repair_maps();
    // The first list holds the repaired ids, the second the failures.
    EXPECT_EQ(repair, (MapRepair{{"black-wood", "ford-outpost"}, {}}));
    EXPECT_EQ(read_file(at("maps/Hub_Ford.KAm")), ford);
    EXPECT_EQ(read_file(at("maps/Hub_BlackWood.KAm")), wood);
    EXPECT_EQ(hub::damaged_map_files(dir_.path()), Paths{});
    // The mod's missing file is still missing: repairing maps leaves mods alone.
    EXPECT_FALSE(fs::exists(at("mods/varnel-mock/files/mod.json")));
    // The download folder must be gone once the repair is done.
    EXPECT_FALSE(fs::exists(at("downloads")));
}

TEST_F(HubRepair, AnOlderEntryGoesThroughTheCatalogue) {
    hub::Installed installed = hub::read_installed(dir_.path());
    auto& ford = installed.entries.at("ford-outpost");
    // A copy, taken before the records are cleared, to compare with what the repair writes back.
    const auto sources = ford.sources;
    ford.sources.clear();
    auto& wood = installed.entries.at("black-wood");
    wood.sources.clear();
    // The catalogue offers 1.0, so its files must not be used to restore this map.
    wood.version = "0.1";
    ASSERT_TRUE(Hub::save_installed(dir_.path(), installed));
    // Without records only files that do not read through are damaged.
    write_file(at("maps/Hub_Ford.KAm"), "spoilt but readable");
    EXPECT_EQ(hub::damaged_map_files(dir_.path()), Paths{});
    fs::remove(at("maps/Hub_Ford.KAm"));
    fs::remove(at("maps/Hub_BlackWood.KAm"));
    EXPECT_EQ(hub::damaged_map_files(dir_.path()),
              (Paths{at("maps/Hub_BlackWood.KAm"), at("maps/Hub_Ford.KAm")}));

    // The first fails on its version; the second is still restored and
    // recorded with its catalogue files.
    const MapRepair repair = hub_.repair_maps();
    // Stops here unless there is exactly one failure, as the next check reads the first element.
    ASSERT_EQ(repair.failed.size(), 1u);
    EXPECT_EQ(repair.failed[0],
              "black-wood: black-wood: the hub has version 1.0, 0.1 is installed");
    EXPECT_EQ(repair.repaired, std::vector<std::string>{"ford-outpost"});
    EXPECT_TRUE(fs::is_regular_file(at("maps/Hub_Ford.KAm")));
    EXPECT_FALSE(fs::exists(at("maps/Hub_BlackWood.KAm")));
    // The repair also refills the cleared records, so later damage to this map can again be found
    // by content.
    EXPECT_EQ(hub::read_installed(dir_.path()).entries.at("ford-outpost").sources, sources);
}

TEST_F(HubRepair, AMod) {
    std::string log;
    // Starts as true, so the false expected below has to come from the call. True means that files
    // were restored, false that nothing was damaged.
    base::Result<bool, std::string> got = true;
    log = logged([&] { got = hub_.repair_mod("varnel-mock"); });
    ASSERT_TRUE(got) << got.error();
    EXPECT_FALSE(*got);
    EXPECT_EQ(log, "");

    const std::string content = read_file(at("mods/varnel-mock/files/mod.json"));
    write_file(at("mods/varnel-mock/files/mod.json"), "spoilt");
    // A file in the mod's game folder, which the repair is expected to remove along with restoring
    // the content.
    write_file(at("mods/varnel-mock/game/stamp.json"), "{}");
    hub::Installed installed = hub::read_installed(dir_.path());
    // Kept so that the same record can be put back after the refusals.
    const auto kept = installed;
    // The mod's files stay on disk, but without a record the repair must refuse.
    installed.entries.erase("varnel-mock");
    ASSERT_TRUE(Hub::save_installed(dir_.path(), installed));
    got = hub_.repair_mod("varnel-mock");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "varnel-mock: not installed");
    // A store folder under a map's id is no installed mod.
    hub::mods::Manifest stray;
    // The listed file does not exist, so this would count as damage if the folder were taken for a
    // mod. The id belongs to an installed map, and that must decide.
    stray.files = {{"gone.txt", 1, std::string(64, '0')}};
    ASSERT_TRUE(hub::mods::write_manifest(dir_.path(), "ford-outpost", stray));
    got = hub_.repair_mod("ford-outpost");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "ford-outpost: not installed");

    // With the record back, the damage made above is still there to be repaired.
    ASSERT_TRUE(Hub::save_installed(dir_.path(), kept));
    log = logged([&] { got = hub_.repair_mod("varnel-mock"); });
    ASSERT_TRUE(got) << got.error();
    EXPECT_TRUE(*got);
    EXPECT_EQ(read_file(at("mods/varnel-mock/files/mod.json")), content);
    EXPECT_FALSE(fs::exists(at("mods/varnel-mock/game")));
    // The log names both the mod and the restored file.
    EXPECT_NE(log.find("hub: restored the damaged files of mod varnel-mock: mod.json"),
              std::string::npos)
        << log;
    EXPECT_FALSE(fs::exists(at("downloads")));
}

}  // namespace hub_repair_tests
}  // namespace
