// Loading saves: decoding with its refusals, the scenario rebuilt from the
// demo, an install map or a package, and the fixes applied to older saves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <set>
#include <string>

#include "ka/kam.h"
#include "record/record.h"
#include "rules/events/chronicle_text.h"
#include "rules/events/engine.h"
#include "rules/helpers.h"
#include "rules/recording/snapshot.h"
#include "rules/save/files.h"
#include "rules/save/load_helpers.h"
#include "rules/save/meta_cache.h"
#include "runtime/i18n.h"
#include "support/hostile_maps.h"

namespace load_test {
namespace {

using rules::recording::snapshot::state_hash;
using K = save::SaveError::Kind;

// The failure is recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value. An empty header then stands in, so the caller runs on and the test still fails.
save::SaveMeta meta_for(const Game& g) {
    auto m = save::meta_of(g, save::SaveKind::Manual, "Test");
    EXPECT_TRUE(m);
    return m ? *m : save::SaveMeta{};
}

std::string json_of(const Game& g) {
    auto j = save::encode_json(meta_for(g), g);
    EXPECT_TRUE(j);
    return j ? *j : std::string{};
}

// Takes JSON rather than a game, so that a test can edit the text between encoding and packing.
std::string packed(const std::string& json) {
    return *save::pack_with(json, save::SAVE_LEVEL);
}

// The save's JSON with its value tree edited.
std::string edited(const std::string& json, const std::function<void(record::Value&)>& edit) {
    // The edit works on the parsed tree, so a test changes one key without depending on how the
    // text is spaced or ordered.
    auto v = record::parse(json);
    EXPECT_TRUE(v);
    edit(*v);
    return record::to_text(*v);
}

// The format number sits inside "meta", not at the top level, and both the key and the header must
// already be there.
void set_version(record::Value& v, std::uint32_t version) {
    v.find("meta")->set("version", version);
}

// Runs the two stages of a load in memory: decode yields the header and the saved game, restore
// takes the game by move and rebuilds it. A decode error is returned before restore is reached, so
// tests can tell the refusals of either stage by kind.
save::SaveResult<Game> load_bytes(const std::string& bytes,
                                  const std::optional<save::LoadInstall>& install = std::nullopt) {
    auto d = save::decode(bytes);
    if (!d) return base::err(d.error());
    return save::restore(d->first, std::move(d->second), demo_content(), install);
}

// Hashes are compared between loaded games and not with g0, because a load draws a new event seed:
// g1 holds 77 whatever g0 had.
TEST(SaveLoad, DemoSavedAndLoadedKeepsItsStateHash) {
    const Game g0 = demo_game();
    // One seed for each of the three loads that succeed, all equal so that their hashes can match.
    // This must come after demo_game, which replaces the whole hook and would drop the queued
    // starts.
    fixed_seeds({77, 77, 77});
    auto g1 = load_bytes(packed(json_of(g0)));
    ASSERT_TRUE(g1) << save::message(g1.error());
    EXPECT_EQ(g1->event_rng, 77u);
    ASSERT_TRUE(g1->music_wait);
    EXPECT_GE(*g1->music_wait, 90000u);
    EXPECT_EQ(g1->origin, save::ScenarioRef(save::Demo{}));
    EXPECT_FALSE(g1->map_bytes);
    EXPECT_FALSE(g1->keep_xp_pending);
    ASSERT_TRUE(g1->content);
    // A load has to leave the hook's depth counter where it began, or what runs next would count
    // as nested.
    EXPECT_EQ(rules::recording::hook::HOOK.slot().engine_depth, 0u);

    auto g2 = load_bytes(packed(json_of(*g1)));
    ASSERT_TRUE(g2) << save::message(g2.error());
    EXPECT_EQ(state_hash(*g2), state_hash(*g1));

    // The same through a file.
    const testing_support::TempDir dir;
    testing_support::write_file(dir / "a.mvsave", packed(json_of(*g1)));
    auto g3 = save::load(dir / "a.mvsave", demo_content(), std::nullopt);
    ASSERT_TRUE(g3) << save::message(g3.error());
    EXPECT_EQ(state_hash(*g3), state_hash(*g1));
    // A missing file is an Io error, kept apart from Damaged, which is for bytes that were read
    // and made no sense.
    const auto gone = save::load(dir / "b.mvsave", demo_content(), std::nullopt);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().kind, K::Io);
}

// A pipe with no writer, a folder and a file past the save bound are refused
// before anything is read, loading and reading the header alike, each with
// its reason; the file stays as it was.
TEST(SaveLoad, WhatIsNoSaveFileIsRefusedUnread) {
    const testing_support::TempDir dir;
    const fs::path pipe = dir / "pipe.mvsave";
    // Opening a pipe for reading normally blocks until a writer appears, so a loader that opened
    // it before checking its type would hang here instead of failing.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path folder = dir / "folder.mvsave";
    fs::create_directories(folder);
    const fs::path past = dir / "past.mvsave";
    testing_support::write_file(past, "");
    // Growing an empty file sets its length without writing the content. One byte over the cap is
    // the smallest size that must be refused.
    fs::resize_file(past, save::SAVE_FILE_CAP + 1);
    struct Case {
        fs::path file;
        const char* reason;
    };
    for (const Case& c : {Case{pipe, "not a regular file"}, Case{folder, "not a regular file"},
                          Case{past, "the file is too long"}}) {
        SCOPED_TRACE(c.file.filename().string());
        const std::string told =
            i18n::fill(i18n::tr("cannot read or write the save: {e}"), {{"e", c.reason}});
        const auto loaded = save::load(c.file, demo_content(), std::nullopt);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().kind, K::Io);
        EXPECT_EQ(save::message(loaded.error()), told);
        const auto meta = save::read_meta_uncached(c.file);
        ASSERT_FALSE(meta);
        EXPECT_EQ(save::message(meta.error()), told);
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(fs::file_size(past), save::SAVE_FILE_CAP + 1);
}

// The demo's places have their own ids; a save of the earlier demo, whose
// places were all 0, is renumbered, and its battles against a garrison name
// the place fought at, not the first one.
TEST(SaveLoad, EarlierDemoSaveGetsThePlacesIds) {
    // A set drops duplicates, so its size equals the number of places only when no two share an
    // id.
    std::set<std::uint16_t> ids;
    for (const auto& l : demo_game().world.locations) ids.insert(l.id);
    EXPECT_EQ(ids.size(), demo_game().world.locations.size());
    EXPECT_FALSE(ids.contains(0));

    // The expected highlight line below is English, so the language is fixed for the whole test.
    const rules_test::LangOverride en(i18n::Lang::En);
    fixed_seeds({77, 77, 77});
    auto g = save::load(testing_support::data_dir() / "rules/save/old_demo/garrison_battles.mvsave",
                        demo_content(), std::nullopt);
    ASSERT_TRUE(g) << save::message(g.error());
    for (std::size_t i = 0; i < g->world.locations.size(); ++i)
        EXPECT_EQ(g->world.locations[i].id, demo_game().world.locations[i].id);
    // The minute range is wide enough to take in the day 1 battle that the expected line names.
    const auto summary = g->chronicle.summary(0, 100000, false);
    ASSERT_TRUE(summary);
    const auto lines = rules::chronicle_text::highlight_lines(*g, *summary);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Biggest battle — day 1: against Bandit camp, won (losses 7 : 31)");
    std::vector<std::string> foes;
    // Collects the name of each place whose id matches a battle's garrison, in entry order. Were
    // ids shared, one battle would add several names, so the exact list of two also shows that
    // each battle points at a single place.
    for (const auto& e : g->chronicle.chapters.back().entries) {
        const auto* b = std::get_if<rules::chronicle::Battle>(&e.kind);
        if (!b || !b->foe) continue;
        const auto* at = std::get_if<rules::chronicle::Garrison>(&*b->foe);
        ASSERT_TRUE(at);
        for (const auto& l : g->world.locations)
            if (l.id == at->location) foes.push_back(l.name);
    }
    EXPECT_EQ(foes, (std::vector<std::string>{"Bandit camp", "Bandit lair"}));

    // Saved again, it loads back to the same state.
    fixed_seeds({77, 77, 77});
    // The queue was filled afresh just above, so this load draws 77 as the first one did. A
    // different seed would change the state hash.
    auto again = load_bytes(packed(json_of(*g)));
    ASSERT_TRUE(again) << save::message(again.error());
    EXPECT_EQ(state_hash(*again), state_hash(*g));
}

// The cases break a save one layer at a time: the compressed bytes, the JSON, the format number,
// the base64 map and the game itself. Every case must end in an error value of the right kind.
TEST(SaveLoad, DecodeRefusals) {
    const std::string json = json_of(demo_game());
    const std::string body = packed(json);
    // The map copy is a top-level text beside "meta" and "game". The demo's own save has no map,
    // so this puts one into an otherwise sound save.
    const auto with_map = [&](std::string map) {
        return packed(edited(json, [&](record::Value& v) { v.set("map", map); }));
    };
    struct Case {
        const char* what;
        std::string bytes;
        K kind;
        std::string text;  // the message's start
    };
    // Format 12 is the one being written, so 13 is the first number too new. The map texts each
    // break one base64 rule: "abc" is not a multiple of four long, "ab=c" has a letter after the
    // padding, and "ab==abcd" is padded in its first group although a second follows.
    const std::vector<Case> cases = {
        {"empty", "", K::Damaged, "the save is damaged: "},
        {"plain json", json, K::Damaged, "the save is damaged: "},
        {"cut bzip2", body.substr(0, body.size() / 2), K::Damaged, "the save is damaged: "},
        {"version 0", packed(edited(json, [](auto& v) { set_version(v, 0); })), K::Version,
         "the save is from another version (format 0, this one reads 12)"},
        {"version 13", packed(edited(json, [](auto& v) { set_version(v, 13); })), K::Version,
         "the save is from another version (format 13, this one reads 12)"},
        {"map of 3", with_map("abc"), K::Damaged,
         "the save is damaged: the save's map is not base64"},
        {"= inside", with_map("ab=c"), K::Damaged,
         "the save is damaged: the save's map is not base64"},
        {"= before the end", with_map("ab==abcd"), K::Damaged,
         "the save is damaged: the save's map is not base64"},
        {"no game", packed(edited(json, [](auto& v) { v.set("game", 1); })), K::Damaged,
         "the save is damaged: "},
    };
    for (const auto& c : cases) {
        const auto d = save::decode(c.bytes);
        ASSERT_FALSE(d) << c.what;
        EXPECT_EQ(d.error().kind, c.kind) << c.what;
        // Only the start is compared, because the damaged cases may go on with details from the
        // unpacker or parser.
        EXPECT_TRUE(save::message(d.error()).starts_with(c.text))
            << c.what << ": " << save::message(d.error());
    }
    // An empty map text is an empty copy.
    const auto empty = save::decode(with_map(""));
    ASSERT_TRUE(empty);
    // An empty copy must stay distinct from no copy at all, so the pointer is set and the bytes
    // behind it are empty.
    ASSERT_TRUE(empty->second.map_bytes);
    EXPECT_TRUE(empty->second.map_bytes->empty());
    // Set unused bits in the last group are dropped.
    const auto loose = save::decode(with_map("QR=="));
    ASSERT_TRUE(loose) << save::message(loose.error());
    ASSERT_TRUE(loose->second.map_bytes);
    // Q is 16 (010000) and R is 17 (010001). The first eight bits, 01000001, give 0x41, and the
    // remaining 0001 is ignored rather than refused.
    EXPECT_EQ(*loose->second.map_bytes, std::vector<std::uint8_t>{0x41});
}

// A save without the keep_xp key decodes with keep_xp_pending set, while an explicit false leaves
// it clear. Absent and false must therefore not be merged.
TEST(SaveLoad, KeepXpProbe) {
    const std::string json = json_of(demo_game());
    std::string drop = json;
    // The key may stand first in its object or after another key, so the comma is removed on
    // whichever side it is; leaving it would make the JSON invalid and the decode fail for the
    // wrong reason.
    for (const std::string key : {",\"keep_xp\":false", "\"keep_xp\":false,"}) {
        if (const auto at = drop.find(key); at != std::string::npos) drop.erase(at, key.size());
    }
    // Guards the probe itself: if the key were spelled or spaced otherwise, nothing would be
    // erased and the next check would test the wrong save.
    ASSERT_EQ(drop.find("keep_xp"), std::string::npos);
    const auto without = save::decode(packed(drop));
    ASSERT_TRUE(without);
    EXPECT_TRUE(without->second.keep_xp_pending);
    const auto with = save::decode(packed(json));
    ASSERT_TRUE(with);
    EXPECT_FALSE(with->second.keep_xp_pending);
}

TEST(SaveLoad, DemoAndPackageRefusals) {
    const Game base = demo_game();
    struct Case {
        const char* what;
        std::function<void(Game&)> change;
        std::function<void(record::Value&)> edit;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"events", [](Game& g) { g.script.emplace(rules::events::EventEngine{}); }, nullptr,
         "the save does not fit the map or the data: events saved for the demo"},
        {"fog", [](Game& g) { g.fog.width += 1; }, nullptr,
         "the save does not fit the map or the data: the map's size differs"},
        {"package without install",
         [](Game& g) {
             g.origin = save::PackRef{"pk", "2.0", 5, "p", "m"};
         },
         nullptr, "this save needs your Kovendar Ages install: set MORVEK_KA_DIR"},
    };
    for (const auto& c : cases) {
        // Each case changes its own copy, so one case's misfit cannot cause the next one's
        // message.
        Game g = base;
        c.change(g);
        std::string json = json_of(g);
        if (c.edit) json = edited(json, c.edit);
        const auto loaded = load_bytes(packed(json));
        ASSERT_FALSE(loaded) << c.what;
        EXPECT_EQ(save::message(loaded.error()), c.message) << c.what;
    }

    // A package save with an install: that package not open, another one or
    // another version of it open, or it open but changed since the save.
    Game g = base;
    // Id pk, version 2.0, hash 5 and map m are what the cases below vary one at a time. A wrong id
    // or version asks for the package to be opened, while a wrong hash or map name says that it
    // has changed.
    g.origin = save::PackRef{"pk", "2.0", 5, "p", "m"};
    // An empty scenario is enough, since each of these saves is refused over the package's
    // identity.
    const auto scenario = std::make_shared<const ka::kam::Scenario>();
    const auto opened = [&](std::string id, std::string version, std::string map,
                            std::uint64_t hash) {
        return save::OpenedPack{
            std::move(id), std::move(version), std::move(map), hash, scenario, nullptr, nullptr};
    };
    const std::string needs = "this save needs the package pk 2.0: open it and load the save again";
    const std::string changed = "the package pk 2.0 has changed since the game was saved";
    const struct {
        const char* what;
        std::optional<save::OpenedPack> pack;
        std::string message;
    } packs[] = {
        {"none open", std::nullopt, needs},
        {"another open", opened("other", "2.0", "m", 5), needs},
        {"another version open", opened("pk", "2.1", "m", 5), needs},
        {"its content changed", opened("pk", "2.0", "m", 6), changed},
        {"its map gone", opened("pk", "2.0", "n", 5), changed},
    };
    for (const auto& c : packs) {
        // The folder does not exist, so the expected messages must come from comparing the open
        // package and not from reading install files.
        const save::LoadInstall install{"/nonexistent", demo_content(), c.pack};
        const auto loaded = load_bytes(packed(json_of(g)), install);
        ASSERT_FALSE(loaded) << c.what;
        EXPECT_EQ(save::message(loaded.error()), c.message) << c.what;
    }

    // The translated texts reach the message.
    const rules_test::LangOverride ru(i18n::Lang::Ru);
    // The same misfit as the "events" case above, now refused under Russian.
    Game events = base;
    events.script.emplace(rules::events::EventEngine{});
    const auto refused = load_bytes(packed(json_of(events)));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, i18n::tr("events saved for the demo"));
    // The equality above would also hold if both sides had stayed English, so this line and the
    // next two prove that a translation exists.
    EXPECT_NE(refused.error().text, "events saved for the demo");
    EXPECT_NE(i18n::tr("the map's size differs"), "the map's size differs");
    EXPECT_NE(i18n::tr("no hero"), "no hero");
    const save::LoadInstall install{"/nonexistent", demo_content(), opened("pk", "2.0", "m", 6)};
    const auto edited_pack = load_bytes(packed(json_of(g)), install);
    ASSERT_FALSE(edited_pack);
    EXPECT_EQ(save::message(edited_pack.error()),
              "пакет pk 2.0 изменился с тех пор, как игра была сохранена");
}

// A refused load must have no side effects: the patch globals stay as they were and the recorded
// start stays in the queue for the next game.
TEST(SaveLoad, NoHeroKeepsThePatchAndTheRecordedStart) {
    Game g = demo_game();
    // The header is taken while the hero is still in the squad, so the game part alone lacks one.
    const save::SaveMeta meta = meta_for(g);
    g.squad.clear();
    const std::string bytes = packed(*save::encode_json(meta, g));
    const rules::battle::PatchGlobals before{{1, 2}, 3, 4, 5};
    // The order of the next three lines matters. The patch is set to nines, fixed_seeds copies it
    // into the recorded start, then the old values return. If the load applied that start before
    // finding that there is no hero, the patch would read nines below.
    rules::battle::PATCH.slot() = rules::battle::PatchGlobals{{9, 9}, 9, 9, 9};
    fixed_seeds({31});  // its start carries the patch in force now
    rules::battle::PATCH.slot() = before;
    const auto loaded = load_bytes(bytes);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(save::message(loaded.error()), "the save does not fit the map or the data: no hero");
    EXPECT_EQ(rules::battle::PATCH.slot(), before);
    ASSERT_TRUE(rules::recording::hook::HOOK.slot().playback);
    // The single queued start is still there, so the refusal came before any start was drawn.
    EXPECT_EQ(rules::recording::hook::HOOK.slot().playback->starts.size(), 1u);
    // The patch is global, so it is put back to its defaults for the tests that run after this
    // one.
    rules::battle::PATCH.slot() = rules::battle::PatchGlobals{};
}

// --- Older saves ---------------------------------------------------------

constexpr std::uint32_t SPELL = 5;

// A squad of three that sets the older-save fixes apart: the demo's leader, a unit never paid and
// with empty spell slots, and a unit already paid whose four slots are full.
class OlderSaves : public testing::Test {
  protected:
    OlderSaves() : g(demo_game()) {
        auto second = g.squad[0];
        // Zero stands for never paid, which is what the pay fix looks for; the third unit gets 33
        // instead.
        second.last_paid = 0;
        second.spells = {};
        g.squad.push_back(second);
        auto full = second;
        // Slots hold spells 100 to 103, none of them SPELL, so there is neither a free slot nor
        // one to renew.
        for (std::uint32_t i = 0; i < 4; ++i) full.spells[i] = rules::units::SpellSlot{100 + i, 9};
        full.last_paid = 33;
        g.squad.push_back(full);
        g.start_day = 2;
        g.map_start.reset();  // the default end then counts from the start day
    }

    // The save at a version, with the legacy effects of the game.
    Game load_at(std::uint32_t version, std::string effects) {
        // The JSON is written in today's format, then only the number and the "effects" list are
        // replaced. What differs between two versions in these tests is thus the fixes chosen by
        // that number.
        const std::string json = edited(json_of(g), [&](record::Value& v) {
            set_version(v, version);
            v.find("game")->set("effects", *record::parse(effects));
        });
        auto loaded = load_bytes(packed(json));
        EXPECT_TRUE(loaded) << save::message(loaded.error());
        return loaded ? *loaded : Game{};
    }

    Game g;
};

TEST_F(OlderSaves, SpellEffectsMoveIntoSlotsUpToVersion6) {
    // With no "until" in the effect, its end is counted from the start day: day 2 is 2880 minutes,
    // and adding 156588 gives 159468.
    const std::uint64_t end = 2 * 1440 + 156588;
    // "leader": true reaches the first unit only, so the second one's slot must stay empty. The
    // old list is emptied once its spells are in slots.
    const Game v6 = load_at(6, "[{\"spell\":5,\"leader\":true}]");
    ASSERT_EQ(v6.squad.size(), 3u);
    EXPECT_TRUE(v6.effects.empty());
    EXPECT_EQ(v6.squad[0].spells[0], (rules::units::SpellSlot{SPELL, end}));
    EXPECT_FALSE(v6.squad[1].spells[0]);

    // "leader": false gives the spell to the whole squad, and a written "until" of 700 is used as
    // it is in place of the computed end.
    const Game all = load_at(6, "[{\"spell\":5,\"leader\":false,\"until\":700}]");
    EXPECT_EQ(all.squad[0].spells[0], (rules::units::SpellSlot{SPELL, 700}));
    EXPECT_EQ(all.squad[1].spells[0], (rules::units::SpellSlot{SPELL, 700}));
    for (std::uint32_t i = 0; i < 4; ++i) {  // four other spells: nothing given
        EXPECT_EQ(all.squad[2].spells[i], (rules::units::SpellSlot{100 + i, 9}));
    }

    // Version 7 and later keep their slots as saved.
    const Game v11 = load_at(11, "[{\"spell\":5,\"leader\":false}]");
    // The effect is still in the save's list, yet at this version it must not fill a slot.
    EXPECT_FALSE(v11.squad[0].spells[0]);
    EXPECT_FALSE(v11.squad[1].spells[0]);
}

// The pay time is the clock cut to whole minutes, so 5000.7 gives 5000 and not 5001. The save is
// at version 12, so the fix does not depend on an old format number.
TEST_F(OlderSaves, UnpaidUnitsArePaidNow) {
    g.clock.minutes = 5000.7;
    const Game v = load_at(12, "[]");
    EXPECT_EQ(v.squad[1].last_paid, 5000u);
    EXPECT_EQ(v.squad[2].last_paid, 33u);
}

TEST_F(OlderSaves, WorldAiSetUpAsNewBelowVersion4) {
    ASSERT_FALSE(g.world.armies.empty());
    const std::size_t ai = 0;
    g.world.armies[ai].ai.enabled = true;
    g.world.armies[ai].mind.village_avg = 7;
    // At version 3 the saved 7 is replaced by the starting value 50; at version 4, the first that
    // keeps it, the 7 survives.
    EXPECT_EQ(load_at(3, "[]").world.armies[ai].mind.village_avg, 50);
    EXPECT_EQ(load_at(4, "[]").world.armies[ai].mind.village_avg, 7);
}

// --- Map saves over an install -------------------------------------------

class MapSaves : public MapInstall {
  protected:
    // The save of the game, with or without its map copy.
    std::string save_of(bool embedded) {
        // Works on a copy, so the fixture's game keeps its bytes. Without them the save carries
        // just the map's name and hash, and a load has to find the file.
        Game g = game;
        if (!embedded) g.map_bytes = nullptr;
        return packed(json_of(g));
    }
};

TEST_F(MapSaves, LoadsFromTheInstallOrTheEmbeddedCopy) {
    // The seeds go to a and b, whose hashes are compared. The later loads compare only map bytes,
    // so their seeds do not matter.
    fixed_seeds({5, 5});
    auto a = load_bytes(save_of(false), install());
    ASSERT_TRUE(a) << save::message(a.error());
    ASSERT_TRUE(a->map_bytes);
    EXPECT_EQ(*a->map_bytes, map);
    EXPECT_TRUE(a->script);
    // The first load had to fill map_bytes from the file, so this second save embeds a copy
    // although the first did not.
    auto b = load_bytes(packed(json_of(*a)), install());
    ASSERT_TRUE(b) << save::message(b.error());
    EXPECT_EQ(state_hash(*b), state_hash(*a));

    // The file is first present with another hash, then absent. In both states the embedded copy,
    // which has the saved hash, must be used.
    for (const bool gone : {false, true}) {
        if (gone) {
            fs::remove(file());
        } else {
            write_bytes(file(), changed());
        }
        auto c = load_bytes(save_of(true), install());
        ASSERT_TRUE(c) << save::message(c.error());
        ASSERT_TRUE(c->map_bytes);
        EXPECT_EQ(*c->map_bytes, map);
    }
}

TEST_F(MapSaves, Refusals) {
    // A failed ASSERT leaves only this lambda, so the refusals after it are still checked.
    const auto expect = [&](const std::string& bytes, K kind, const std::string& message,
                            std::optional<save::LoadInstall> in) {
        const auto r = load_bytes(bytes, in);
        ASSERT_FALSE(r) << message;
        EXPECT_EQ(r.error().kind, kind);
        EXPECT_EQ(save::message(r.error()), message);
    };
    write_bytes(file(), changed());
    expect(save_of(false), K::MapChanged, "the map \"Isles\" has changed since the game was saved",
           install());
    // An embedded copy that does not match its own hash does not help.
    const auto other = changed();
    // Only the copy is swapped; the saved hash still belongs to the original map, so the copy no
    // longer matches it.
    const std::string wrong = packed(edited(json_of(game), [&](record::Value& v) {
        v.set("map", save::base64_encode(std::string(other.begin(), other.end())));
    }));
    // A third variant goes on disk, so neither the file nor the copy has the saved hash, and the
    // two differ from each other as well.
    auto s = small_map();
    s.terrain[1] = 4;
    write_bytes(file(), bytes_of(s));
    expect(wrong, K::MapChanged, "the map \"Isles\" has changed since the game was saved",
           install());

    fs::remove(file());
    expect(save_of(false), K::MapMissing,
           "the scenario's map file \"Isles.KAm\" is missing from the game folder (Maps_Rus)",
           install());
    // Letter case counts.
    write_bytes(dir / "Maps_Rus/isles.KAm", map);
    expect(save_of(false), K::MapMissing,
           "the scenario's map file \"Isles.KAm\" is missing from the game folder (Maps_Rus)",
           install());
}

TEST_F(MapSaves, AnEmbeddedMapPastItsBoundsIsALoadError) {
    // 1.3 KB that would unpack to a 16384 × 16384 picture.
    const Bytes huge = hostile_maps::raw_picture_map();
    Game g = game;
    // The reference's hash is computed from these very bytes, so the copy passes the hash check
    // and the refusal has to come from reading the picture.
    rules::game::set_map(g, save::MapRef{"Isles", save::fnv1a(huge)},
                         std::make_shared<const Bytes>(huge));
    const auto r = load_bytes(packed(json_of(g)), install());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, K::DoesNotFit);
    EXPECT_EQ(save::message(r.error()),
              "the save does not fit the map or the data: the picture is larger than 4096 × 4096");
}

// A map game started without an install, on the base content: its save
// loads back on that content from the listed map file or its embedded copy,
// each only with the saved hash; what only the install could give needs it.
TEST_F(MapSaves, WithoutAnInstallOnTheBaseContent) {
    // Ford.KAm is listed first but never written, so the load must pick the entry by the saved
    // name rather than take the first.
    const std::vector<ka::install::MapEntry> listed = {{"Ford", dir / "Ford.KAm"},
                                                       {"Isles", file()}};
    const auto other = changed();
    const std::string wrong = packed(edited(json_of(game), [&](record::Value& v) {
        v.set("map", save::base64_encode(std::string(other.begin(), other.end())));
    }));
    const auto lacking = [&](const std::function<void(Game&)>& edit) {
        Game g = game;
        edit(g);
        return packed(json_of(g));
    };
    // The map names unit 250, which the base content lacks.
    auto strange = small_map();
    strange.armies[0].troops[0] = {250, 0, 1};
    const Bytes strange_bytes = bytes_of(strange);
    // The hash matches the altered map, so it is accepted as the right file and fails only when
    // its unit is looked up in the content.
    const std::string strange_map = lacking([&](Game& g) {
        rules::game::set_map(g, save::MapRef{"Isles", save::fnv1a(strange_bytes)},
                             std::make_shared<const Bytes>(strange_bytes));
    });
    const std::string held = lacking([](Game& g) { g.held_item = 9999; });
    // The map copy is dropped too, since a package reference stands in place of the map file's.
    const std::string pack = lacking([](Game& g) {
        g.origin = save::PackRef{"p", "1", 7, "p.mvpack", "m"};
        g.map_bytes = nullptr;
    });

    struct Case {
        const char* what;
        std::string save;
        bool listed;
        bool file_changed;
        std::optional<K> refused;  // none: loads with the map's bytes
    };
    // Sound saves load from either source, and a good copy wins over a changed file. Whatever else
    // goes wrong ends in NeedsInstall, because without an install that is the one remedy to offer.
    const std::vector<Case> cases = {
        {"embedded", save_of(true), false, false, std::nullopt},
        {"listed", save_of(false), true, false, std::nullopt},
        {"embedded, the listed file changed", save_of(true), true, true, std::nullopt},
        {"listed, the file changed", save_of(false), true, true, K::NeedsInstall},
        {"neither", save_of(false), false, false, K::NeedsInstall},
        {"an embedded copy of another hash", wrong, false, false, K::NeedsInstall},
        {"a map naming what the content lacks", strange_map, false, false, K::NeedsInstall},
        {"a game holding what the content lacks", held, true, false, K::NeedsInstall},
        {"a package", pack, true, false, K::NeedsInstall},
    };
    fixed_seeds({5, 5});
    // The reference state: the same save loaded over an install with the same first seed.
    const auto over_install = load_bytes(save_of(false), install());
    ASSERT_TRUE(over_install) << save::message(over_install.error());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is rewritten for each case, because the one before may have left the changed
        // map there.
        write_bytes(file(), c.file_changed ? changed() : map);
        // Refilling the queue makes each load draw 5 first, as the reference did; otherwise the
        // hashes below could not be equal.
        fixed_seeds({5, 5});
        auto d = save::decode(c.save);
        ASSERT_TRUE(d);
        const auto r = save::restore(d->first, std::move(d->second), demo_content(), std::nullopt,
                                     c.listed ? listed : std::vector<ka::install::MapEntry>{});
        if (c.refused) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().kind, *c.refused);
            EXPECT_EQ(save::message(r.error()),
                      "this save needs your Kovendar Ages install: set MORVEK_KA_DIR");
            continue;
        }
        ASSERT_TRUE(r) << save::message(r.error());
        ASSERT_TRUE(r->map_bytes);
        EXPECT_EQ(*r->map_bytes, map);
        EXPECT_EQ(r->origin, game.origin);
        EXPECT_TRUE(r->script);
        // Where the map came from must leave no trace in the game's state.
        EXPECT_EQ(state_hash(*r), state_hash(*over_install));
    }

    // Over an install the same lacks keep their own refusals.
    write_bytes(file(), map);
    // With an install present, asking for one would not help, so the same missing item is reported
    // as NeedsMod.
    const auto needs_mod = load_bytes(held, install());
    ASSERT_FALSE(needs_mod);
    EXPECT_EQ(needs_mod.error().kind, K::NeedsMod);
    const auto strange_over = load_bytes(strange_map, install());
    ASSERT_FALSE(strange_over);
    EXPECT_EQ(strange_over.error().kind, K::NeedsMod);

    // Through a file, loaded back after a second save.
    fixed_seeds({5, 5, 5});
    testing_support::write_file(dir / "a.mvsave", save_of(false));
    auto first = save::load(dir / "a.mvsave", demo_content(), std::nullopt, listed);
    ASSERT_TRUE(first) << save::message(first.error());
    testing_support::write_file(dir / "b.mvsave", packed(json_of(*first)));
    // With the listed file gone, only the copy embedded by the second save can supply the map.
    // This shows that a game loaded from a file can afterwards be loaded without it.
    fs::remove(file());
    auto second = save::load(dir / "b.mvsave", demo_content(), std::nullopt, listed);
    ASSERT_TRUE(second) << save::message(second.error());
    EXPECT_EQ(state_hash(*second), state_hash(*first));
}

}  // namespace
}  // namespace load_test
