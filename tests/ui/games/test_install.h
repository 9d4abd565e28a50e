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
    for (std::size_t i = 0; i < in.units.size(); ++i)
        units += "[" + std::to_string(i + 1) + " " + in.units[i] +
                 "]\r\nGlobalIndex=" + std::to_string(i + 1) + "\r\nName=" + in.units[i] +
                 "\r\nStartExpirience=10\r\nHits=40\r\nAttackBlow=6\r\nInitiative=5\r\nManevres="
                 "1\r\nCost=100\r\n";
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

}  // namespace test_install
