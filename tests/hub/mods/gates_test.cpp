// The map gates over a hub folder of the test's own.
#include "hub/mods/gates.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hub/fetch.h"
#include "hub/installed.h"
#include "hub/mods/store.h"
#include "support/support.h"

namespace {
namespace gates_tests {

namespace fs = std::filesystem;
using hub::mods::MapGate;
using hub::mods::MapGroup;
using hub::mods::MapOrigin;
using testing_support::TempDir;
using testing_support::write_file;

// Saves a record of installed entries in a temporary hub folder, reads map gates back from it and
// checks the group each map falls in; a second test compares map files by name, size and content.
// A gate joins the chain of the active mod, needed mods first, with the needs of maps keyed by
// file stem in small letters. It is a snapshot: the one read before a mod becomes active keeps its
// empty chain, and the table of cases uses it beside the later one.
hub::InstalledEntry item(hub::Kind kind, std::vector<std::string> needs,
                         std::vector<std::string> files) {
    hub::InstalledEntry e;
    e.kind = kind;
    e.requires_ = std::move(needs);
    e.files = std::move(files);
    return e;
}

TEST(HubMapGate, Groups) {
    const TempDir hub;
    hub::Installed installed;
    installed.entries["A"] = item(hub::Kind::Mod, {"B"}, {"maps/OwnMap.KAm"});
    installed.entries["B"] = item(hub::Kind::Mod, {}, {});
    installed.entries["C"] = item(hub::Kind::Mod, {}, {});
    // Foo.KAm here and sub/foo.kam below share the stem "foo", whatever their folder or case. The
    // file "x" is no map and leaves no key.
    installed.entries["for-b"] = item(hub::Kind::Campaign, {"B"}, {"maps/Foo.KAm", "x"});
    installed.entries["for-c"] =
        item(hub::Kind::Map, {"C"}, {"maps/sub/foo.kam", "maps/OnlyC.KAm"});
    installed.entries["plain"] = item(hub::Kind::Map, {}, {"maps/Plain.KAm"});
    ASSERT_TRUE(hub::Hub::save_installed(hub.path(), installed));

    MapGate gate = MapGate::read(hub.path());
    EXPECT_EQ(gate.chain, std::vector<std::string>{});
    // Two entries' files of one stem share their needs; a mod's own maps add none.
    EXPECT_EQ(gate.needs, (std::map<std::string, std::vector<std::string>>{{"foo", {"B", "C"}},
                                                                           {"onlyc", {"C"}}}));

    ASSERT_TRUE(hub::mods::write_active(hub.path(), "A"));
    const MapGate active = MapGate::read(hub.path());
    // A needs B, so B comes first and the active mod last.
    EXPECT_EQ(active.chain, (std::vector<std::string>{"B", "A"}));

    struct Case {
        // Held by reference, so both gates must outlive the table.
        const MapGate& gate;
        const char* map;
        bool same;
        MapGroup group;
    };
    // One need met is enough: "foo" needs B or C, and the chain B, A has B. OnlyC finds no C in
    // either chain and is hidden. A map without needs, or not in the record, is Current when no
    // mod is active and BaseGame under one. The flag `same` hides a map whatever its needs.
    for (const Case& c : {
             Case{gate, "maps/OnlyC.KAm", false, MapGroup::Hidden},
             Case{gate, "maps/Plain.KAm", false, MapGroup::Current},
             Case{gate, "maps/Plain.KAm", true, MapGroup::Hidden},
             Case{gate, "maps/Unknown.KAm", false, MapGroup::Current},
             Case{active, "maps/FOO.kam", false, MapGroup::Current},
             Case{active, "maps/OnlyC.KAm", false, MapGroup::Hidden},
             Case{active, "maps/Plain.KAm", false, MapGroup::BaseGame},
             Case{active, "maps/FOO.kam", true, MapGroup::Hidden},
             Case{active, "maps/OwnMap.KAm", false, MapGroup::BaseGame},
         })
        EXPECT_EQ(c.gate.group(c.map, c.same), c.group) << c.map << (c.same ? " same" : "");

    // A chain that cannot be built is no chain.
    installed.entries["A"].requires_ = {"gone"};
    // A is still the active mod, but it now needs an entry that is not installed.
    ASSERT_TRUE(hub::Hub::save_installed(hub.path(), installed));
    EXPECT_EQ(MapGate::read(hub.path()).chain, std::vector<std::string>{});
    // Nor is a record that does not read.
    write_file(hub / "installed.json", "{");
    EXPECT_EQ(MapGate::read(hub.path()).needs.size(), 0u);
}

TEST(HubMapGate, SameMapsAndOrigins) {
    const TempDir dir;
    write_file(dir / "install/Maps/One.KAm", "one");
    write_file(dir / "install/Maps/Two.KAm", "two!");
    write_file(dir / "hub/Copy.KAm", "one");
    write_file(dir / "hub/Same size.KAm", "uno");
    write_file(dir / "hub/Other.KAm", "other");
    const auto install = hub::mods::InstallMaps::make(
        {dir / "install/Maps/One.KAm", dir / "install/Maps/Two.KAm", dir / "install/missing.KAm"});
    // The path that does not exist is dropped without an error.
    EXPECT_EQ(install.maps.size(), 2u);
    EXPECT_TRUE(install.has_same(dir / "hub/Copy.KAm"));
    // "uno" has the three bytes of "one", so only the contents tell them apart; Copy.KAm above
    // matches under another name.
    EXPECT_FALSE(install.has_same(dir / "hub/Same size.KAm"));
    EXPECT_FALSE(install.has_same(dir / "hub/Other.KAm"));
    EXPECT_FALSE(install.has_same(dir / "hub/missing.KAm"));

    write_file(dir / "base/Maps/one.kam", "one");
    write_file(dir / "base/Maps/Big.KAm", "the base game's");
    const auto base =
        hub::mods::BaseMaps::make({dir / "base/Maps/one.kam", dir / "base/Maps/Big.KAm"});
    // One.KAm finds one.kam, as names are matched without regard to case, and the contents agree.
    EXPECT_EQ(base.origin(dir / "install/Maps/One.KAm"), MapOrigin::Base);
    // The base has no map of this name, which counts as changed, as does the missing file below.
    EXPECT_EQ(base.origin(dir / "install/Maps/Two.KAm"), MapOrigin::Changed);
    EXPECT_EQ(base.origin(dir / "install/missing.KAm"), MapOrigin::Changed);
    // A same-named map of another size is told apart by its size alone: the
    // base map is now a pipe that would block whoever opened it.
    write_file(dir / "mod/big.kam", "a much longer map of the mod");
    fs::remove(dir / "base/Maps/Big.KAm");
    // Reading the pipe with no writer would hang the test instead of failing it. The sizes differ
    // already: 28 bytes in the mod's file against 15 in the base map when `base` was made.
    ASSERT_EQ(::mkfifo((dir / "base/Maps/Big.KAm").c_str(), 0600), 0);
    EXPECT_EQ(base.origin(dir / "mod/big.kam"), MapOrigin::Changed);
}

}  // namespace gates_tests
}  // namespace
