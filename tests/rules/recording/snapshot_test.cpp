// Game snapshots: the body's forms, what the state hashes see, capture's
// refusals, and rebuilding a game from a packed body.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "record/record.h"
#include "rules/events/engine.h"
#include "rules/game/pause.h"
#include "rules/helpers.h"
#include "rules/recording/record.h"
#include "rules/recording/snapshot.h"
#include "rules/save/load_helpers.h"
#include "support/hostile_maps.h"

namespace snapshot_test {
namespace {

using namespace rules::recording::snapshot;
using load_test::Bytes;
using load_test::demo_content;
using load_test::Game;
namespace save = rules::save;

// Events built here differ only in their day number, which is enough for a list of held or
// finished events to change when one of them is swapped or moved.
rules::game::Event day(std::uint32_t n) {
    rules::game::DayReport d;
    d.day = n;
    return d;
}

// A demo game with something in every part the snapshot adds.
Game busy_game() {
    // The values need only differ from those of a fresh game, with one exception: 0.25 has an
    // exact float form, so the round-trip test can look for it as text in the body.
    Game g = load_test::demo_game();
    g.asks = 3;
    g.stretches = 12;
    g.music_wait = 91000;
    g.event_rng = 4242;
    g.step_elapsed = 0.25f;
    g.since_step = 0.1f;
    g.hero_glide = {{1.0f, 2.0f}, {3.5f, 4.0f}};
    g.snap_due = true;
    // Held and finished events carry running ids, with the finished one (9) before the held ones
    // (10, 11).
    g.held = {{10, day(1)}, {11, day(2)}};
    g.finished_events = {{9, day(0)}};
    g.walk_pace = 1.5f;
    g.max_guard = true;
    g.step_from = rules::map::Tile{3, 4};
    return g;
}

// Snapshot::restore takes a packed body while capture gives plain text, so each round trip passes
// through here.
std::string pack(const std::string& body) {
    return *save::pack_with(body, 2);
}

TEST(Snapshot, CaptureAndRestoreGiveTheSameState) {
    const Game g = busy_game();
    // The patch globals live outside the game, in a slot of their own. They are set before the
    // capture, which must pick them up from there.
    rules::battle::PATCH.slot() = rules::battle::PatchGlobals{{4, 5}, 6, 7, 8};
    const auto snap = capture(g);
    ASSERT_TRUE(snap) << snap.error();
    EXPECT_EQ(snap->hash, state_hash(g));
    EXPECT_NE(snap->body.find("\"timing\":{\"step_elapsed\":0.25,"), std::string::npos);
    // A search with rfind from position 0 is a prefix test: the version has to open the body,
    // followed directly by the game.
    EXPECT_EQ(snap->body.rfind("{\"version\":1,\"game\":{", 0), 0u);
    EXPECT_EQ(HASHING.slot(), Hashing::None);

    // Cleared between capture and restore, so the later comparison with {4, 5}, 6, 7, 8 can hold
    // only if restore wrote the values back from the body.
    rules::battle::PATCH.slot() = rules::battle::PatchGlobals{};
    const auto back = Snapshot::restore(pack(snap->body), demo_content(), std::nullopt, nullptr);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(state_hash(*back), snap->hash);
    EXPECT_EQ(recorded_state_hash(*back), recorded_state_hash(g));
    EXPECT_EQ(rules::battle::PATCH.slot(), (rules::battle::PatchGlobals{{4, 5}, 6, 7, 8}));
    // Equal state hashes say nothing about the timing, which they do not see, so the records are
    // compared directly. The same goes for asks below.
    EXPECT_EQ(Timing::of(*back), Timing::of(g));
    EXPECT_EQ(Rules::of(*back), Rules::of(g));
    EXPECT_EQ(back->asks, 3u);
    EXPECT_FALSE(back->map_bytes);
    ASSERT_TRUE(back->content);
    // The slot outlives this test, so the default values go back in for the tests that follow.
    rules::battle::PATCH.slot() = rules::battle::PatchGlobals{};
}

TEST(Snapshot, AnEmptyGameWritesEmptyListsAndNulls) {
    // A default game has no content, no map and no armies. Its lists must still be written as []
    // and its unset optionals as null, not left out.
    const Game g;
    const auto body = body_json(g, Form::Full);
    ASSERT_TRUE(body);
    for (const char* part : {"\"held\":[]", "\"armies\":[]", "\"music_wait\":null",
                             "\"reading\":null", "\"step_from\":null", "\"hero_glide\":null"}) {
        EXPECT_NE(body->find(part), std::string::npos) << part;
    }
    // The state form drops the timing part altogether, which is why changes to timing cannot move
    // the state hash.
    const auto state = body_json(g, Form::State);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->find("timing"), std::string::npos);
}

TEST(Snapshot, WhatTheHashesSee) {
    Game base = busy_game();
    // One case below writes to armies[0], so there has to be at least one army whatever the demo
    // holds.
    base.world.armies.resize(std::max<std::size_t>(base.world.armies.size(), 1));
    // Three held events are needed so that one of them is neither first nor last. The finished
    // list starts empty, because the cases fill it themselves.
    base.held = {{10, day(1)}, {11, day(2)}, {12, day(3)}};
    base.finished_events.clear();
    // Each case makes one change and says whether state_hash and recorded_state_hash should stay
    // as they were. True means the hash is blind to the change.
    struct Case {
        const char* what;
        std::function<void(Game&)> change;
        bool state_same;
        bool recorded_same;
    };
    const std::vector<Case> cases = {
        {"asks", [](Game& g) { g.asks = 99; }, true, true},
        {"music wait", [](Game& g) { g.music_wait.reset(); }, true, false},
        {"idle offset", [](Game& g) { g.world.armies[0].idle_offset = 1234; }, true, false},
        {"timing",
         [](Game& g) { g.step_elapsed = 9.0f, g.snapped = !g.snapped, g.hero_glide.reset(); }, true,
         true},
        {"back_to",
         [](Game& g) {
             g.back_to = rules::map::Tile{1, 1};
         },
         true, true},
        {"run mark",
         [](Game& g) {
             g.run_mark = rules::marks::RunMark{};
             g.run_mark->level = rules::marks::Level::Red;
         },
         true, false},
        {"last held event finished",
         [](Game& g) {
             // Held 10, 11, 12 becomes held 10, 11 and finished 12. Read one after the other, the
             // two lists still give 10, 11, 12, and both hashes stay the same.
             g.finished_events = {g.held.back()};
             g.held.pop_back();
         },
         true, true},
        {"middle held event finished",
         [](Game& g) {
             // Here held becomes 10, 12 and finished 11. Read one after the other they give 10,
             // 12, 11, and both hashes must change. The event is copied before the erase, which
             // would otherwise destroy it.
             g.finished_events = {g.held[1]};
             g.held.erase(g.held.begin() + 1);
         },
         false, false},
        {"stretches", [](Game& g) { g.stretches += 1; }, false, false},
        {"pace", [](Game& g) { g.walk_pace = 2.0f; }, false, false},
    };
    const std::uint64_t state = state_hash(base);
    const std::uint64_t recorded = recorded_state_hash(base);
    for (const auto& c : cases) {
        // A fresh copy for each case keeps the changes from adding up, so a difference belongs to
        // that case alone.
        Game g = base;
        c.change(g);
        EXPECT_EQ(state_hash(g) == state, c.state_same) << c.what;
        EXPECT_EQ(recorded_state_hash(g) == recorded, c.recorded_same) << c.what;
    }
}

TEST(Snapshot, HashingEndsWithTheHash) {
    Game g = busy_game();
    // Both fields are ones that state_hash passes over. They are set here so that the save written
    // after hashing has something to lose if the hashing mode stayed on.
    g.back_to = rules::map::Tile{2, 3};
    g.run_mark = rules::marks::RunMark{};
    (void)state_hash(g);
    EXPECT_EQ(HASHING.slot(), Hashing::None);
    (void)recorded_state_hash(g);
    EXPECT_EQ(HASHING.slot(), Hashing::None);
    const auto meta = save::meta_of(g, save::SaveKind::Manual, "x");
    ASSERT_TRUE(meta);
    const auto json = save::encode_json(*meta, g);
    ASSERT_TRUE(json);
    // A save is written by the same kind of serialization but must be complete. Finding both keys
    // shows that the mode ended with the hash calls.
    EXPECT_NE(json->find("\"back_to\":"), std::string::npos);
    EXPECT_NE(json->find("\"run_mark\":"), std::string::npos);
}

TEST(Snapshot, AtRestRefusals) {
    Game g = busy_game();
    EXPECT_EQ(at_rest(g), std::nullopt);
    // The reasons are added one on top of the other. With a held reveal and a pause both present,
    // the pause is reported, so it has to be checked first.
    g.held_reveals.push_back({1, {}});
    EXPECT_EQ(at_rest(g), "an event's flight is held for its window");
    g.pause.emplace();
    EXPECT_EQ(at_rest(g), "the game is mid-step (its AI moves are unfinished)");
    // capture makes the same check and passes its text on as the error, so no hash or body comes
    // out of a game in mid-step.
    const auto snap = capture(g);
    ASSERT_FALSE(snap);
    EXPECT_EQ(snap.error(), "the game is mid-step (its AI moves are unfinished)");
}

// A body of the game's full form with its records edited.
std::string body_with(const Game& g, const std::function<void(Rules&)>& edit,
                      std::uint32_t version = 1, bool timing = true) {
    // The body is put together by hand in the order version, game, rules, timing, so a test can
    // spoil one part and keep the rest well formed. A null edit leaves the records as they are.
    Rules rules = Rules::of(g);
    if (edit) edit(rules);
    std::string out = "{\"version\":" + std::to_string(version) + ",\"game\":";
    rules::game::serialize(g, out);
    out += ",\"rules\":" + record::to_text(rules);
    if (timing) out += ",\"timing\":" + record::to_text(Timing::of(g));
    return out + "}";
}

TEST(Snapshot, RestoreRefusals) {
    Game g = load_test::demo_game();
    // The records cover active, inactive and respawning armies together, so the expected number is
    // the sum of the three lists. The count is unsigned, and the case with one record less relies
    // on there being an army.
    const std::size_t armies =
        g.world.armies.size() + g.world.inactive.size() + g.world.respawns.size();
    Game with_events = g;
    // The demo has no event script, so a body that carries an engine does not fit it and must be
    // refused.
    with_events.script.emplace(rules::events::EventEngine{});
    const auto records = [](std::size_t n) { return [n](Rules& r) { r.armies.resize(n); }; };
    struct Case {
        const char* what;
        std::string packed;
        std::string error;  // the start of the error
    };
    const std::vector<Case> cases = {
        {"not bzip2", "plain", ""},
        {"version 2", pack(body_with(g, nullptr, 2)), "a snapshot of version 2"},
        {"no timing", pack(body_with(g, nullptr, 1, false)), "missing field `timing`"},
        {"one record short", pack(body_with(g, records(armies - 1))),
         std::to_string(armies - 1) + " army records for " + std::to_string(armies) + " armies"},
        {"one record more", pack(body_with(g, records(armies + 1))),
         std::to_string(armies + 1) + " army records for " + std::to_string(armies) + " armies"},
        {"demo events", pack(body_with(with_events, nullptr)), "events saved for the demo"},
        {"trailing text", pack(body_with(g, nullptr) + "x"), "trailing characters"},
    };
    ASSERT_GE(armies, 1u);
    const rules::battle::PatchGlobals before{{1, 2}, 3, 4, 5};
    for (const auto& c : cases) {
        // Set anew for each case. A refused restore must leave the patch globals as they were,
        // even where the body was readable up to the fault, as with the trailing text.
        rules::battle::PATCH.slot() = before;
        const auto r = Snapshot::restore(c.packed, demo_content(), std::nullopt, nullptr);
        ASSERT_FALSE(r) << c.what;
        EXPECT_TRUE(r.error().starts_with(c.error)) << c.what << ": " << r.error();
        EXPECT_FALSE(r.error().empty()) << c.what;
        EXPECT_EQ(rules::battle::PATCH.slot(), before) << c.what;
    }
    rules::battle::PATCH.slot() = rules::battle::PatchGlobals{};
}

TEST(Snapshot, KeepXpOfTheSnapshotRebuildsTheContent) {
    Game g = load_test::demo_game();
    // The setting is off in the live game, so finding it on after the restore can come only from
    // the edited rules record. It has to reach both the game's flag and the rules of its content.
    ASSERT_FALSE(g.experimental.keep_xp);
    const std::string packed =
        pack(body_with(g, [](Rules& r) { r.settings.keep_xp_on_promotion = true; }));
    const auto back = Snapshot::restore(packed, demo_content(), std::nullopt, nullptr);
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(back->experimental.keep_xp);
    EXPECT_TRUE(back->content->rules().keep_xp);
}

// --- Map snapshots --------------------------------------------------------

class MapSnapshots : public load_test::MapInstall {
  protected:
    std::string packed() {
        // The game is captured at the moment of the call, so a test's earlier changes to it are in
        // the body. The check is an EXPECT because an ASSERT returns without a value and cannot
        // stand in a function that returns a string.
        const auto snap = capture(game);
        EXPECT_TRUE(snap) << snap.error();
        return pack(snap ? snap->body : "");
    }
    base::Result<Game, std::string> restore(std::shared_ptr<const Bytes> bytes,
                                            bool with_install = true) {
        // The content argument stays null for a map game, because its content comes with the
        // install. Leaving the install empty is a case of its own.
        std::optional<Install> in;
        if (with_install) in = Install{dir.path(), demo_content()};
        return Snapshot::restore(packed(), nullptr, in, std::move(bytes));
    }
};

TEST_F(MapSnapshots, FromTheInstallOrTheCallersBytes) {
    const auto ok = restore(nullptr);
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(state_hash(*ok), state_hash(game));
    ASSERT_TRUE(ok->map_bytes);
    EXPECT_EQ(*ok->map_bytes, map);
    EXPECT_TRUE(ok->script);
    EXPECT_EQ(ok->world.armies.size() + ok->world.inactive.size(), 3u);

    // One set of bytes matches the hash in the snapshot and one does not. Both are tried against a
    // changed file and then against a missing one.
    const auto mine = std::make_shared<const Bytes>(map);
    const auto wrong = std::make_shared<const Bytes>(changed());
    for (const bool gone : {false, true}) {
        if (gone) {
            std::filesystem::remove(file());
        } else {
            load_test::write_bytes(file(), changed());
        }
        const std::string why =
            gone ? "map Isles is not in the install" : "map Isles has changed since the snapshot";
        // Bytes from the caller that match are enough by themselves, whatever has become of the
        // file.
        const auto from_bytes = restore(mine);
        ASSERT_TRUE(from_bytes) << from_bytes.error();
        EXPECT_EQ(*from_bytes->map_bytes, map);
        EXPECT_EQ(state_hash(*from_bytes), state_hash(game));
        // Without bytes, or with bytes that do not match, the error tells the state of the
        // install's file and not that of the bytes handed in.
        for (const auto& bytes : {std::shared_ptr<const Bytes>{}, wrong}) {
            const auto r = restore(bytes);
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), why);
        }
    }
    // Letter case counts.
    load_test::write_bytes(dir / "Maps_Rus/isles.KAm", map);
    // The right file was removed in the last round above, so the only candidate has the right
    // contents under a name that differs in case.
    const auto other_case = restore(nullptr);
    ASSERT_FALSE(other_case);
    EXPECT_EQ(other_case.error(), "map Isles is not in the install");
}

TEST_F(MapSnapshots, AGivenMapPastItsBoundsIsARestoreError) {
    // 1.3 KB that would unpack to a 16384 × 16384 picture.
    const auto huge = std::make_shared<const Bytes>(hostile_maps::raw_picture_map());
    // The reference carries the hash of these very bytes, so they pass the check for a changed map
    // and the failure comes from the picture's size limit.
    rules::game::set_map(game, save::MapRef{"Isles", save::fnv1a(*huge)}, huge);
    const auto r = restore(huge);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "the picture is larger than 4096 × 4096");
}

TEST_F(MapSnapshots, NeedTheInstallEvenWithBytes) {
    // The bytes are the right ones, so the refusal is due to the install alone.
    const auto r = restore(std::make_shared<const Bytes>(map), false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "a map snapshot needs the install");
}

TEST_F(MapSnapshots, ArmyCountIsChecked) {
    ASSERT_EQ(game.world.armies.size() + game.world.inactive.size() + game.world.respawns.size(),
              3u);
    // One record too few and one too many, this time on the path that builds the world from a map
    // and not from the demo.
    for (const std::size_t n : {2u, 4u}) {
        const std::string body = body_with(game, [n](Rules& r) { r.armies.resize(n); });
        const auto r =
            Snapshot::restore(pack(body), nullptr, Install{dir.path(), demo_content()}, nullptr);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), std::to_string(n) + " army records for 3 armies");
    }
}

// A record watched on a content without its hero's unit is not rebuilt on it.
TEST_F(MapSnapshots, AContentLackingWhatTheRecordNamesIsARestoreError) {
    // The content has units 2 and 3 only, while the record also names unit 1. The test compares
    // just the start of the message, which names the missing unit.
    const auto cut = std::make_shared<const rules::content::Content>(
        rules_test::content_of({rules_test::unit(2), rules_test::unit(3)}));
    const auto r = Snapshot::restore(packed(), nullptr, Install{dir.path(), cut}, nullptr);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("the record names units or items the content lacks (units 1"))
        << r.error();
}

}  // namespace
}  // namespace snapshot_test
