// A small older-game install for the program tests: the tables in cp1251,
// a few hero units, maps from the project's map writer and plain window art.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ka/text.h"
#include "rules/world/world_helpers.h"
#include "support/support.h"
#include "ui/kit/chrome/chrome_fixture.h"

namespace test_install {

// Writes a table in the older game's encoding.
inline void table(const std::filesystem::path& path, const std::string& text) {
    const auto bytes = ka::text::encode_any(text);
    testing_support::write_file(path, std::string(bytes.begin(), bytes.end()));
}

struct Map {
    std::string file;  // without ".KAm"
    std::string title;
    // Events, campaign fields and the like put on the written map.
    std::function<void(ka::kam::Scenario&)> shape;
};

struct Install {
    std::vector<std::string> units{"Рыцарь", "Архимаг", "Следопыт"};
    // The units' ids, one per name; empty: 1, 2, 3 and so on.
    std::vector<std::uint32_t> ids;
    std::string game_ini;  // "Rus_KovendarAges.ini"
    std::vector<Map> maps;
    std::uint32_t map_width = 20;
    std::uint32_t map_height = 20;
    std::int32_t start = 6;  // every class starts on (start, start)
    std::vector<std::string> art{"Win-marble", "Win-paper", "MapImageFrame", "nameframe"};
};

inline void write(const std::filesystem::path& dir, const Install& in) {
    table(dir / "_Global.ini", "[GlobalOptions]\r\nBattleEndTurn=30\r\n");
    std::string units;
    for (std::size_t i = 0; i < in.units.size(); ++i) {
        const std::string id = std::to_string(in.ids.empty() ? i + 1 : in.ids[i]);
        units += "[" + id + " " + in.units[i] + "]\r\nGlobalIndex=" + id +
                 "\r\nName=" + in.units[i] +
                 "\r\nStartExpirience=10\r\nHits=40\r\nAttackBlow=6\r\nInitiative=5\r\nManevres="
                 "1\r\nCost=100\r\n";
    }
    table(dir / "Rus_Units.ini", units);
    table(dir / "Rus_Artefacts.ini", "");
    table(dir / "Rus_Spells.ini", "");
    table(dir / "Rus_KovendarAges.ini", in.game_ini);
    std::filesystem::create_directories(dir / "Maps_Rus");
    for (const Map& m : in.maps) {
        auto s = world_test::scenario(in.map_width, in.map_height);
        s.title = m.title;
        for (auto& block : s.header.classes) {
            block.start_x = in.start;
            block.start_y = in.start;
        }
        if (m.shape) m.shape(s);
        const auto bytes = s.to_payload();
        ASSERT_TRUE(bytes);
        testing_support::write_file(dir / "Maps_Rus" / (m.file + ".KAm"),
                                    std::string(bytes->begin(), bytes->end()));
    }
    for (const std::string& art : in.art)
        testing_support::write_file(dir / "Graphics" / "Windows" / (art + ".lit"),
                                    chrome_test::bmp(16, 16, {120, 122, 132, 255}));
}

// Three hero units, the tutorial named in the game's texts and two maps.
inline Install with_tutorial() {
    Install in;
    in.game_ini = "[Tutorial]\r\nTutorial_MapName=Tutorial\r\n";
    in.maps = {{"Tutorial", "The First Steps"}, {"Valley", "The Valley"}};
    return in;
}

// How a unit table is cut, as a partial copy, a mod's table or a download
// left half-way leaves it.
enum class Cut : std::uint8_t { None, Empty, NoHeroUnit, TwoUnits };

// Three hero units and a wolf (unit 4), the table cut as asked, and the map
// "Watch Test" (file "Watch"), whose army in a far corner is of wolves.
inline Install watch_test(Cut cut = Cut::None) {
    Install in;
    in.units = {"Рыцарь", "Архимаг", "Следопыт", "Волк"};
    in.ids = {1, 2, 3, 4};
    switch (cut) {
        case Cut::None:
            break;
        case Cut::Empty:
            in.units.clear();
            in.ids.clear();
            break;
        case Cut::NoHeroUnit:
            in.units.erase(in.units.begin());
            in.ids.erase(in.ids.begin());
            break;
        case Cut::TwoUnits:
            in.units.resize(2);
            in.ids.resize(2);
            break;
    }
    in.maps = {{"Watch Test", "Watch Test", [](ka::kam::Scenario& s) {
                    auto wolves = world_test::army(5, 16, 16);
                    wolves.troops[0] = {4, 0, 2};
                    s.armies.push_back(wolves);
                }}};
    return in;
}

// Each cut and the ids "Watch Test" then lacks (empty: the whole table, which
// plays it).
struct Lacking {
    Cut cut;
    std::string ids;
};
inline const Lacking WATCH_TEST_CUTS[] = {{Cut::None, ""},
                                          {Cut::Empty, "units 1, 4"},
                                          {Cut::NoHeroUnit, "units 1"},
                                          {Cut::TwoUnits, "units 4"}};

// New game's refusal of "Watch Test" for those ids.
inline std::string watch_test_refused(const std::string& ids) {
    return "The map «Watch Test» uses units or items that are not in your game (" + ids +
           "). It needs a mod, so it cannot be started.";
}

}  // namespace test_install
