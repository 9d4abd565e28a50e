// Unit kinds and a fixture texts file for the unit sheet's tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ka/data/units.h"
#include "ka/preload.h"
#include "ka/text.h"
#include "rules/content/content.h"
#include "rules/content/units.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/battle/sheet/record.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/text/language.h"

namespace sheet_test {

using ka::data::Stat;
using rules::units::Stats;

// Supplies the tests with a small set of unit kinds, a content built from them, and a sheet tied
// to its own two stats blocks. A test builds the content, makes a Unit from it and then changes
// shown, stats or sheet; the sheet reads the blocks through pointers, so changes are seen at once.
// The Texts fixture puts process-wide slots for language, window texts and preloader into a known
// state before a test and empties them afterwards.
inline constexpr std::uint32_t SWORDSMAN = 5;
inline constexpr std::uint32_t NECROMANT = 7;  // Death, to all
inline constexpr std::uint32_t SHAMAN = 8;     // Elemental, to all, power 7
inline constexpr std::uint32_t PRIEST = 9;     // Life, to allies

// The tests' expected values rest on these numbers, among them 20 hits, defences 5 and 3,
// initiative 4 and one action. Changing one here changes results elsewhere.
inline ka::data::UnitDef kind(std::uint32_t id, std::string name) {
    ka::data::UnitDef d;
    d.global_index = id;
    d.name = std::move(name);
    d.descript = "A plain soldier of the line who does what he is told.";
    d.hits = 20;
    d.attack_blow = 5;
    d.defence_blow = 5;
    d.defence_shot = 3;
    d.initiative = 4;
    d.manevres = 1;
    d.cost = 10;
    d.level_multipler = 100;
    d.start_expirience = 10;
    return d;
}

inline ka::data::UnitDef caster(std::uint32_t id, std::string name, ka::data::MagicSchool school,
                                ka::data::MagicDirection direction, std::int32_t power) {
    ka::data::UnitDef d = kind(id, std::move(name));
    // Takes away the melee attack that kind() gives, leaving magic as the caster's attack.
    d.attack_blow = 0;
    d.magic_power = power;
    d.magic = school;
    d.magic_direction = direction;
    return d;
}

// The Knight (1), the Swordsman and three casters.
inline std::vector<ka::data::UnitDef> kinds() {
    using ka::data::MagicDirection;
    using ka::data::MagicSchool;
    // The first entry's id is written as a bare 1, the same number the tests use to build a hero.
    return {
        kind(1, "Knight"),
        kind(SWORDSMAN, "Swordsman"),
        caster(NECROMANT, "Necromant", MagicSchool::Death, MagicDirection::ToAll, 5),
        caster(SHAMAN, "Shaman", MagicSchool::Elemental, MagicDirection::ToAll, 7),
        caster(PRIEST, "Priest", MagicSchool::Life, MagicDirection::ToAlly, 6),
    };
}

inline std::shared_ptr<const rules::content::Content> content(
    rules::content::ExperimentalRules rules = {}, std::vector<ka::data::UnitDef> defs = kinds()) {
    rules::content::Content c(std::move(defs), {}, {}, {}, true, 6);
    return std::make_shared<const rules::content::Content>(c.with_experimental(rules));
}

// A sheet of the kind at level 1, unhurt, its own stats shown; the caller
// keeps the stats blocks alive.
struct Unit {
    Stats shown;
    Stats stats;
    ui::unit_sheet::Sheet sheet;

    Unit(const rules::content::Content& c, std::uint32_t id, std::string_view name = "Unit") {
        stats = Stats::of_level(c, rules::content::UnitId(id), 1);
        // Starting with equal blocks means no stat counts as raised or lowered until a test
        // changes one side.
        shown = stats;
        sheet.name = name;
        sheet.unit = id;
        sheet.level = 1;
        sheet.xp_next = 10;
        sheet.hp = stats.max_hp();
        sheet.power = stats[Stat::MagicPower];
        point();
    }
    // A memberwise copy would leave the new sheet pointing at the source's blocks, so the pointers
    // are aimed again after copying. Assignment is deleted, as it would need the same step.
    Unit(const Unit& o) : shown(o.shown), stats(o.stats), sheet(o.sheet) { point(); }
    Unit& operator=(const Unit&) = delete;
    void point() {
        sheet.shown = &shown;
        sheet.stats = &stats;
    }
};

// cp1251 bytes of a UTF-8 text.
inline std::string cp1251(std::string_view text) {
    const std::vector<std::uint8_t> b = ka::text::encode_any(text);
    return std::string(b.begin(), b.end());
}

// The older game's window texts of a temporary install, and the language.
class Texts : public ::testing::Test {
  protected:
    void SetUp() override {
        *ui::chrome::CHROME.slot().borrow() = std::nullopt;
        ui::language::reset_for_tests();
        // The slot holds a plain pointer to a member of this fixture; TearDown clears it while the
        // store is still alive.
        ui::chrome::detail::PRELOADER.slot() = &store;
        i18n::OVERRIDE.slot() = i18n::Lang::En;
    }
    void TearDown() override {
        *ui::chrome::CHROME.slot().borrow() = std::nullopt;
        ui::chrome::WARM.slot().clear();
        ui::language::reset_for_tests();
        ui::chrome::detail::PRELOADER.slot() = nullptr;
        i18n::OVERRIDE.slot().reset();
    }
    // Rus_KovendarAges.ini of the fixture install, written from UTF-8.
    void older_texts(std::string_view utf8) {
        // The file is written first, so it is already there when the install is set.
        testing_support::write_file(install / "Rus_KovendarAges.ini", cp1251(utf8));
        ui::chrome::set_install(install.path());
    }

    testing_support::TempDir install;
    ka::preload::Preloader store{std::make_shared<ka::preload::Seam>(), false};
};

}  // namespace sheet_test
