// New games on install maps, over a temporary install holding the built-in
// demo tables and maps written by the project's own map writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ka/install.h"
#include "ka/kam.h"
#include "rules/content/content.h"
#include "rules/difftest/runner.h"
#include "rules/hook/hook.h"
#include "rules/world/world_helpers.h"
#include "support/support.h"

namespace runner_install_test {

using difftest::Runner;

// Each test passes the address of `install` to its own local Runner, so that Runner has to die
// before the fixture does. Members are destroyed in reverse order, so the map table goes before
// the directory its paths point into.
class RunnerInstall : public testing::Test {
  protected:
    void SetUp() override {
        // The hook slot outlives a single test, so it is put back to its default here. Otherwise a
        // recorder left by an earlier test would still be in place.
        rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
        const auto c = rules::content::Content::builtin();
        install.root = dir.path();
        install.units = c.units();
        install.artefacts = c.items();
        install.spells = c.spells();
        install.options = c.globals();
        install.options.drain_rule_a = true;
        auto s = world_test::scenario(20, 20);
        s.header.clock_start = 1000;  // map events fire an hour after their last firing
        // All class blocks get the same start cell, so the start is (6, 6) whichever class is
        // played. The fog check in CarriedGames relies on this being far from the corner (19, 19).
        for (auto& block : s.header.classes) {
            block.start_x = 6;
            block.start_y = 6;
        }
        const auto payload = s.to_payload();
        ASSERT_TRUE(payload);
        // The names are chosen for the lookup test. "Isles" is a whole name and also a prefix of
        // "Isles2", "Islan" fits just "Islands", and "Isl" fits all three.
        for (const std::string name : {"Isles", "Isles2", "Islands"}) {
            const auto path = dir / (name + ".KAm");
            // The string is built from an iterator range, so zero bytes in the payload are kept.
            testing_support::write_file(path, std::string(payload->begin(), payload->end()));
            install.maps.push_back(ka::install::MapEntry{name, path});
        }
        // Maps whose first map event shows a message, or asks a question.
        for (const bool ask : {false, true}) {
            ka::kam::Event e;
            e.kind = 1;
            e.title = "Start";
            e.message = "The road begins.";
            if (ask) {
                e.conditions.confirm_question = 1;
                e.question = "Rest a while?";
            }
            // The event goes into a copy, so `s` stays without events for the next turn of the
            // loop.
            auto told = s;
            told.events = {e};
            const auto bytes = told.to_payload();
            ASSERT_TRUE(bytes);
            const std::string name = ask ? "Ask" : "Tale";
            testing_support::write_file(dir / (name + ".KAm"),
                                        std::string(bytes->begin(), bytes->end()));
            install.maps.push_back(ka::install::MapEntry{name, dir / (name + ".KAm")});
        }
        // "Broken" is listed like the other maps, so finding it by name works and the failure
        // comes from reading its content.
        install.maps.push_back(ka::install::MapEntry{"Broken", dir / "Broken.KAm"});
        testing_support::write_file(dir / "Broken.KAm", "not a map");
    }

    difftest::NewGame on(std::string map, std::optional<difftest::Carry> carry = std::nullopt) {
        return difftest::NewGame{std::move(map), 1, std::move(carry)};
    }

    testing_support::TempDir dir;
    ka::install::KaInstall install;
};

// One Runner serves all the cases, so a refused map must not stop a later one from loading. An
// exact name wins over prefixes, and a prefix counts when a single map fits it. The two suffix
// cases show that order matters: ".kam.KAm.KAm" comes off whole, ".KAm.kam" does not. "Demo" with
// a capital is looked up as a map and is not the built-in demo.
TEST_F(RunnerInstall, MapsByExactNameElseOnePrefix) {
    Runner r(&install);
    struct Case {
        std::string map;
        std::string expected;  // the map name, or the message
        bool ok;
    };
    const std::vector<Case> cases = {
        {"Isles", "Isles.KAm", true},
        {" Isles.kam.KAm.KAm ", "Isles.KAm", true},
        {"Isles.KAm.kam", "map Isles.KAm.kam: not in the install (or not one map)", false},
        {"Islan", "Islands.KAm", true},
        {"Isl", "map Isl: not in the install (or not one map)", false},
        {"Atlantis", "map Atlantis: not in the install (or not one map)", false},
        {"Demo", "map Demo: not in the install (or not one map)", false},
    };
    for (const auto& c : cases) {
        const auto done = r.apply(on(c.map));
        if (c.ok) {
            ASSERT_TRUE(done) << done.error();
            EXPECT_EQ(r.map_name, c.expected);
            ASSERT_TRUE(r.scenario);
            ASSERT_TRUE(r.game->origin);
            EXPECT_TRUE(r.game->map_bytes);
            EXPECT_TRUE(r.game->improved_ai);  // the rule variant
        } else {
            ASSERT_FALSE(done) << c.map;
            EXPECT_EQ(done.error(), c.expected);
        }
    }
    const auto broken = r.apply(on("Broken"));
    ASSERT_FALSE(broken);
    // Just the start is compared, because the rest of the text comes from the map reader.
    EXPECT_TRUE(broken.error().starts_with("map Broken: ")) << broken.error();
}

TEST_F(RunnerInstall, SecondGameKeepsTheContentAndEmptiesTheQueues) {
    Runner r(&install);
    ASSERT_TRUE(r.apply(on("Isles")));
    const auto content = r.content_cache;
    ASSERT_TRUE(content);
    // The queued entries and track 5 are leftovers planted by hand. The second new game must drop
    // both queues and set the track back to 1.
    r.dialogs.push_back({});
    r.shows.push_back({});
    r.music_track = 5;
    ASSERT_TRUE(r.apply(on("Islands")));
    EXPECT_EQ(r.content_cache, content);
    EXPECT_EQ(r.game->content, content);
    EXPECT_TRUE(r.dialogs.empty());
    EXPECT_TRUE(r.shows.empty());
    EXPECT_EQ(r.music_track, 1);
    EXPECT_EQ(r.map_name, "Islands.KAm");
    // The demo still needs no install.
    ASSERT_TRUE(r.apply(on("demo")));
    EXPECT_EQ(r.map_name, "demo");
    EXPECT_FALSE(r.scenario);
}

TEST_F(RunnerInstall, CarriedGames) {
    Runner r(&install);
    const auto c = rules::content::Content::builtin();
    const std::int32_t kind = static_cast<std::int32_t>(c.units().back().global_index);

    // More units than the formation holds: those that fit, in order.
    difftest::Carry many;
    // Levels run 0, 1, 2, 0 and so on, and the army stores them one higher: unit 0 gets level 1,
    // unit 1 gets level 2.
    for (int i = 0; i < 20; ++i) many.units.push_back({kind, i % 3});
    // The list runs parallel to the units. Unit 1 gets 7 and with it the Event wage, while the 0
    // of unit 0 leaves it a plain Recruit.
    many.named = {0, 7};
    many.book = {3, 261};
    many.gold = 500;
    many.flags = {"a", "bc"};
    many.reveal = true;
    ASSERT_TRUE(r.apply(on("Isles", many)));
    const auto& next = **r.game->carried;
    const rules::formation::Formation f{r.content_cache->three_rows(), r.content_cache->columns()};
    ASSERT_TRUE(next.army);
    // One cell of the formation is kept for the hero, who stands in the middle column, so the
    // carried units get one less than the capacity.
    EXPECT_EQ(next.army->size(), f.capacity() - 1);
    EXPECT_EQ((*next.army)[0].level, 1);
    EXPECT_EQ((*next.army)[1].level, 2);
    EXPECT_EQ((*next.army)[1].named, 7);
    EXPECT_EQ((*next.army)[1].wage_kind, rules::content::WageKind::Event);
    EXPECT_EQ((*next.army)[0].wage_kind, rules::content::WageKind::Recruit);
    EXPECT_EQ(next.hero.level, 1);
    EXPECT_EQ(next.hero.slot.col, f.cols / 2);
    EXPECT_EQ(next.spells, std::nullopt);  // a book without "hero_level"
    EXPECT_EQ(next.gold, 500);
    // The flags are joined without a separator: "a" and "bc" give "abc".
    EXPECT_EQ(next.flags, "abc");
    EXPECT_EQ(next.name, "Isles");
    // The corner of the 20 by 20 map is far from the start cell, so `reveal` is what explores it.
    EXPECT_TRUE(r.game->fog.explored(19, 19));

    difftest::Carry leveled;
    leveled.hero_level = 4;
    leveled.book = {3, 261};
    ASSERT_TRUE(r.apply(on("Isles", leveled)));
    // The hero's level is also stored one higher, so 4 becomes 5. With a level given the book is
    // carried too, and 261 = 256 + 5 comes out as spell 5.
    EXPECT_EQ((**r.game->carried).hero.level, 5);
    EXPECT_EQ((**r.game->carried).spells, (std::vector<std::uint8_t>{3, 5}));

    // Ids the content does not know end the run with a message.
    difftest::Carry bad_unit;
    // 99999 stands for an id outside the tables. The message names the map, the carry and the id,
    // for units and for items alike.
    bad_unit.units = {{99999, 0}};
    const auto u = r.apply(on("Isles", bad_unit));
    ASSERT_FALSE(u);
    EXPECT_EQ(u.error(), "map Isles: carry: no unit 99999");
    difftest::Carry bad_item;
    bad_item.pack = {99999};
    const auto i = r.apply(on("Isles", bad_item));
    ASSERT_FALSE(i);
    EXPECT_EQ(i.error(), "map Isles: carry: no item 99999");
}

TEST_F(RunnerInstall, MapEventWindowsQueueAndClose) {
    for (const bool ask : {false, true}) {
        Runner r(&install);
        ASSERT_TRUE(r.apply(on(ask ? "Ask" : "Tale")));
        ASSERT_EQ(r.dialogs.size(), 1u) << ask;
        // This is a copy, because closing the window removes the front entry and a reference to it
        // would dangle.
        const difftest::QueuedDialog d = r.dialogs.front();
        EXPECT_EQ(d.script_window, std::optional<std::uint16_t>(1));
        EXPECT_TRUE(d.chord);
        EXPECT_TRUE(d.cued);
        EXPECT_EQ(d.question, ask);
        const auto chords =
            std::count_if(r.av.events.begin(), r.av.events.end(),
                          [](const auto& e) { return e.name.starts_with("Global-Event-"); });
        EXPECT_EQ(chords, 1);
        r.av.events.clear();
        if (ask) {
            // "ok" does not close a question. It leaves a note, and the answer is what closes the
            // window.
            ASSERT_TRUE(r.apply(difftest::Ok{}));
            EXPECT_EQ(r.notes.back(), "ok: a question is shown (answer it)");
            ASSERT_TRUE(r.apply(difftest::Answer{true}));
        } else {
            ASSERT_TRUE(r.apply(difftest::Ok{}));
        }
        ASSERT_FALSE(r.av.events.empty());
        EXPECT_EQ(r.av.events.front().name, "InterfaceButtonDown");
        // Another window may have moved to the front by now, so the check accepts an empty queue
        // or a front entry that differs from the closed one.
        EXPECT_TRUE(r.dialogs.empty() || r.dialogs.front().script_window != d.script_window ||
                    r.dialogs.front().question != d.question)
            << ask;
    }
}

}  // namespace runner_install_test
