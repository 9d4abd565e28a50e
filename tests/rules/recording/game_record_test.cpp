/*
 * Checks that a game survives being written as text or as a value tree and read back, and that a
 * refused record is refused with the right message. Most tests start from full(), turn the game
 * into text with text_of or tree_text, alter either the game or the text, and pass the result to
 * read or error_of. The hashing mode is shared state kept per thread: it decides which keys are
 * written, so it has to be set through a HashingScope before the text is made. The hook slot is
 * shared too, and demo() resets it before it builds a game.
 */
#include "rules/recording/record.h"

#include <gtest/gtest.h>

#include "support/record_support.h"
#include "support/support.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "record/record.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/hook/hook.h"
#include "rules/recording/snapshot.h"

namespace rules::game {
namespace {

using recording::snapshot::Hashing;
using recording::snapshot::HashingScope;

// The keys a record can't be read without. minimal() keeps just these, and
// MissingRequiredKeysFailInDeclaredOrder drops them one at a time, so a newly required field has
// to be added here or the minimal record stops reading.
constexpr std::string_view REQUIRED[] = {
    "squad",      "gold",          "mana",     "clock",         "pos",
    "path",       "world",         "pack",     "spells",        "fog",
    "start_day",  "battles",       "pending",  "effect_events", "pending_reveals",
    "met_armies", "beaten_armies", "archetype"};

// The content is built once and handed out as a shared pointer, so the games made here refer to
// the same content object.
std::shared_ptr<const content::Content> builtin() {
    static const auto c = std::make_shared<const content::Content>(content::Content::builtin());
    return c;
}

// Each call makes a new game, so a test may change its own freely. The hook is reset first so that
// one set by an earlier test can't affect new_game.
Game demo() {
    recording::hook::HOOK.slot() = recording::hook::Hook{};
    return new_game(builtin(), 0);
}

// The demo game with every saved field away from its blank value.
Game full() {
    Game g = demo();
    // 0.1f has no exact binary form, which makes it show how the two forms write a float. 2.5 is
    // exact and looks the same in both.
    g.pos = {0.1f, 2.5f};
    g.path = {{1, 2}, {2, 2}};
    // Indexes into the world's lists stay at 0 or 1 throughout this function, because reading
    // refuses an index past the end of its list. StoredIndexesMustNameSomething asserts that the
    // world has at least two locations and one army.
    g.location = 0;
    g.bridge_stood_on = 1;
    g.foe = Army{0};
    g.back_to = map::Tile{3, 4};
    g.held_item = 7;
    g.goal = map::Tile{5, 6};
    g.start_day = 2;
    g.battles = 4;
    events::EventEngine engine;
    // A 0xC0 byte is not valid UTF-8, so these flags can't pass through as ordinary text.
    engine.saved.flags = "ab\xc0";
    engine.saved.state.push_back({.times = 2});
    engine.saved.edits.push_back({.event = 1, .field = 2, .value = -1});
    g.script.emplace(engine);
    g.pending = {Arrived{0}};
    g.effect_events = {EventSpell{3}};
    g.pending_reveals = {{1, 2, 3}};
    // Given out of order on purpose: the set holds 3 before 5, and SetsCollapseAndSort looks for
    // exactly [3,5] in the text.
    g.met_armies = {5, 3};
    // 300 doesn't fit in eight bits, so a narrower field on the way out or back would change it.
    g.talk_to = 300;
    g.point_zeroed = true;
    g.beaten_armies = {9};
    g.ai_beaten = {4};
    g.ai_stats.battles = 2;
    g.ai_log = {{.text = "news", .tile = {1, 1}, .at = 60}};
    g.archetype = 2;
    g.map_start = 90;
    g.origin = save::ScenarioRef{save::MapRef{.file = "Map1", .hash = 12}};
    g.campaign = "Saga";
    script::NextMap next;
    next.name = "Map2";
    next.branch = std::pair<std::int16_t, std::int16_t>{3, -1};
    next.gold = 150;
    // Needs the demo squad to have a first member.
    next.hero = g.squad.at(0);
    next.flags = "flags";
    next.hero_name = "Arn";
    g.carried.emplace(next);
    g.wide_row = true;
    g.ship = ships::Ship{.tile = {2, 3}, .aboard = true};
    g.ship_bought = true;
    g.ship_yard = 1;
    g.noon_due = 3;
    g.speed_set = 5;
    g.hero_figure = 2;
    g.step_flag = true;
    g.hero_strength_bd = 40;
    g.facing = std::pair{1, -1};
    g.noon_from = 2;
    g.scan_on_close = true;
    g.hero_name = "Arn \"the\" \t\x01 Bold";
    g.journal.chapter = 1;
    g.journal.titles = {"One"};
    g.offer = std::pair{LocationIndex{1}, economy::VillageOffer::Witch};
    g.offer_roll = 3;
    g.offer_mana_due = 10;
    g.offered_at = 1;
    g.last_offer = economy::VillageOffer::Witch;
    g.stored_income = 35;
    g.mana_short = true;
    g.cheats.used = true;
    g.cheats.speed = 2;
    // The mark holds blank values but is present, so the key is written with a value and not as
    // null.
    g.run_mark = marks::RunMark{};
    // One variable is enough to make the trigger state differ from a blank one. With a blank state
    // the key would be left out.
    g.triggers.vars["x"] = ::pack::triggers::VarValue{std::int64_t{1}};
    return g;
}

// Writes under the calling thread's hashing mode, so the same game gives a different text inside a
// HashingScope.
std::string text_of(const Game& g) {
    std::string out;
    serialize(g, out);
    return out;
}

// The second way to text, through the value tree. Its key order and float digits differ from
// text_of, so the two strings can't be compared directly; read one back first.
std::string tree_text(const Game& g) {
    return record::to_text(serialize_value(g));
}

// A failed read is reported as a test failure and yields a blank Game, so the test goes on and its
// later comparisons fail as well.
Game read(std::string_view text) {
    auto r = deserialize(text);
    // gtest evaluates the streamed message just when the check fails, so error() isn't called on a
    // result that holds a game.
    EXPECT_TRUE(r) << record::message(r.error());
    return r ? std::move(*r) : Game{};
}

// An empty string means the text was read without error, which is why callers compare with "" to
// expect success.
std::string error_of(std::string_view text) {
    auto r = deserialize(text);
    return r ? std::string() : record::message(r.error());
}

// A key whose value is null still counts as present; the run_mark checks depend on that. The text
// has to parse, since value() is taken unchecked here.
bool has_key(const std::string& text, std::string_view key) {
    return record::parse(text).value().find(key) != nullptr;
}

// Filters the tree down to the required keys and leaves them in the tree's order, so the result
// also shows that reading doesn't need declared order.
record::Value minimal(const Game& g) {
    const record::Value all = serialize_value(g);
    record::Value::Object members;
    for (const auto& m : *all.as_object()) {
        if (std::find(std::begin(REQUIRED), std::end(REQUIRED), m.key) != std::end(REQUIRED)) {
            members.push_back(m);
        }
    }
    return record::Value(std::move(members));
}

// Works on its own copy, so the caller's value stays whole for the next use. `v` must be an
// object; a name that isn't in it is passed over silently.
record::Value without(record::Value v, std::initializer_list<std::string_view> drop) {
    record::Value::Object members;
    for (const auto& m : *v.as_object()) {
        if (std::find(drop.begin(), drop.end(), m.key) == drop.end()) members.push_back(m);
    }
    return record::Value(std::move(members));
}

TEST(GameRecord, WriteReadWriteGivesTheSameText) {
    // demo() covers optional fields left blank, full() covers them filled in.
    for (const Game& g : {demo(), full()}) {
        const std::string text = text_of(g);
        EXPECT_EQ(text_of(read(text)), text);
        const std::string tree = tree_text(g);
        // Each form is compared with itself, since the tree's text sorts its keys and widens its
        // floats.
        EXPECT_EQ(tree_text(read(tree)), tree);
        // Both forms read back into the same game.
        EXPECT_EQ(text_of(read(tree)), text);
    }
}

TEST(GameRecord, GoldenTextReadsAndWritesBackUnchanged) {
    const std::string golden =
        testing_support::read_file(testing_support::data_path("rules/save/seeds/game_full.json"));
    // Stops here on an empty file, because the comparison below would then say nothing about the
    // format.
    ASSERT_FALSE(golden.empty());
    std::string trimmed = golden;
    // The writer ends at the closing brace, while a file may end in line breaks. Without this
    // trimming the byte-for-byte comparison would fail on them.
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) {
        trimmed.pop_back();
    }
    EXPECT_EQ(text_of(read(trimmed)), trimmed);
}

TEST(GameRecord, TextKeepsDeclaredOrderAndTreeSortsKeys) {
    const Game g = full();
    const std::string text = text_of(g);
    // The quotes and the colon make this match a key and not a string value. It returns the first
    // match at any depth, nested objects included.
    const auto at = [&](const std::string& s, std::string_view key) {
        return s.find("\"" + std::string(key) + "\":");
    };
    // rfind with position 0 can match just at the start, so a result of 0 means "begins with". The
    // same idiom is used for the error messages below.
    EXPECT_EQ(text.rfind("{\"experimental\":{", 0), 0u);
    EXPECT_LT(at(text, "squad"), at(text, "gold"));
    EXPECT_LT(at(text, "archetype"), at(text, "map_start"));
    EXPECT_LT(at(text, "run_mark"), at(text, "triggers"));
    const std::string tree = tree_text(g);
    EXPECT_EQ(tree.rfind("{\"ai_beaten\":", 0), 0u);
    EXPECT_LT(at(tree, "wide_row"), at(tree, "world"));
    // 32-bit floats: shortest in the text, widened in the tree.
    EXPECT_NE(text.find("\"pos\":[0.1,2.5]"), std::string::npos);
    // These digits are 0.1f widened to a double. Reading narrows them back to the same float, so
    // the tree form loses nothing, as the next check shows.
    EXPECT_NE(tree.find("\"pos\":[0.10000000149011612,2.5]"), std::string::npos);
    EXPECT_EQ(read(tree).pos, g.pos);
    // Only the quotation mark, the backslash and controls are escaped.
    EXPECT_NE(text.find(R"("hero_name":"Arn \"the\" \t\u0001 Bold")"), std::string::npos);
    EXPECT_NE(text.find(R"("offer":[1,"Witch"])"), std::string::npos);
    EXPECT_NE(text.find(R"("last_offer":"Witch")"), std::string::npos);
    // The script edit with event 1, field 2 and value -1. The value is written as an unsigned
    // 64-bit number, so -1 becomes 2^64 - 1.
    EXPECT_NE(text.find(R"([1,2,18446744073709551615])"), std::string::npos);
    EXPECT_EQ(text.find("\"effects\""), std::string::npos);
}

// What one hashing mode does to the two keys that depend on it. They differ when the game has no
// value: back_to is then left out, while run_mark is written as null wherever the mode allows it.
struct ModeCase {
    const char* name;
    Hashing mode;
    bool back_to;   // the key appears while back_to is set
    bool run_mark;  // the key appears (null when the game has none)
};

TEST(GameRecord, HashingModesLeaveOutTheirKeys) {
    const ModeCase cases[] = {
        {"save or full snapshot", Hashing::None, true, true},
        {"state hash", Hashing::StateHash, false, false},
        {"recorded state hash", Hashing::RecordedStateHash, false, true},
    };
    for (const ModeCase& c : cases) {
        for (const bool set : {false, true}) {
            // Starts again from full() so that the resets of one round don't reach the next.
            Game g = full();
            if (!set) {
                g.back_to.reset();
                g.run_mark.reset();
            }
            std::string text;
            std::string tree;
            {
                // The mode matters while the text is being written, so both strings are made
                // inside this block. They are checked after the scope has ended.
                const HashingScope scope(c.mode);
                text = text_of(g);
                tree = tree_text(g);
            }
            for (const std::string& s : {text, tree}) {
                // For example, with Hashing::None and set false, back_to is expected to be absent
                // (true && false), but run_mark is still expected because its null is written.
                EXPECT_EQ(has_key(s, "back_to"), c.back_to && set) << c.name << " set=" << set;
                EXPECT_EQ(has_key(s, "run_mark"), c.run_mark) << c.name << " set=" << set;
            }
            if (c.run_mark && !set) {
                EXPECT_NE(text.find("\"run_mark\":null"), std::string::npos) << c.name;
            }
        }
    }
    // The scope puts the mode back.
    EXPECT_EQ(recording::snapshot::HASHING.slot(), Hashing::None);
}

TEST(GameRecord, HashingModeIsPerThread) {
    const Game g = full();
    const HashingScope scope(Hashing::StateHash);
    std::string other;
    // The new thread starts with the mode at None, so its text has back_to although this thread is
    // hashing. join() finishes the write to `other` before it is read below.
    std::thread([&] { other = text_of(g); }).join();
    EXPECT_TRUE(has_key(other, "back_to"));
    EXPECT_FALSE(has_key(text_of(g), "back_to"));
}

TEST(GameRecord, TriggersWrittenOnlyWhenTheStoryHasState) {
    Game g = full();
    EXPECT_TRUE(has_key(text_of(g), "triggers"));
    // A blank state drops the key altogether. Setting rng alone, with no variables, brings it back
    // below.
    g.triggers = triggers::TriggerState{};
    EXPECT_FALSE(has_key(text_of(g), "triggers"));
    g.triggers.rng = 5;
    EXPECT_TRUE(has_key(text_of(g), "triggers"));
}

TEST(GameRecord, MinimalRecordTakesEveryDefault) {
    const Game g = read(record::to_text(minimal(full())));
    // A record without `experimental` gets the rules that a blank RulesWire gives, and the next
    // line shows these differ from a default ExperimentalRules. Using the struct's own defaults
    // when reading would therefore change the rules of such a record.
    EXPECT_EQ(g.experimental, content::RulesWire{}.rules());
    EXPECT_NE(g.experimental, content::ExperimentalRules{});
    // minimal() dropped this key, so the true here is the reader's default and not the value set
    // by full(). It is the one flag here that defaults to true.
    EXPECT_TRUE(g.wide_row);
    EXPECT_FALSE(g.location || g.bridge_stood_on || g.foe || g.back_to || g.held_item || g.goal ||
                 g.script || g.talk_to || g.map_start || g.origin || g.campaign || g.carried ||
                 g.ship || g.ship_yard || g.noon_due || g.speed_set || g.hero_figure || g.facing ||
                 g.noon_from || g.hero_name || g.offer || g.offered_at || g.last_offer ||
                 g.run_mark);
    EXPECT_FALSE(g.point_zeroed || g.ship_bought || g.step_flag || g.scan_on_close || g.mana_short);
    EXPECT_TRUE(g.ai_beaten.empty() && g.ai_log.empty() && g.effects.empty());
    EXPECT_EQ(g.ai_stats, ai::AiStats{});
    EXPECT_EQ(g.hero_strength_bd, 0);
    EXPECT_EQ(g.offer_roll, 0);
    EXPECT_EQ(g.offer_mana_due, 0);
    EXPECT_EQ(g.stored_income, 0);
    EXPECT_EQ(g.journal, journal::History{});
    EXPECT_EQ(g.chronicle, chronicle::Chronicle{});
    EXPECT_EQ(g.cheats, cheats::CheatState{});
    EXPECT_EQ(g.triggers, triggers::TriggerState{});
    // The required ones keep their values.
    EXPECT_EQ(g.met_armies, (std::set<std::uint8_t>{3, 5}));
    EXPECT_EQ(g.archetype, 2);
}

TEST(GameRecord, MissingRequiredKeysFailInDeclaredOrder) {
    const record::Value base = minimal(full());
    // One key is dropped per round and the other required keys stay, so the message can be about
    // no other field. The text after the field name isn't compared.
    for (std::string_view k : REQUIRED) {
        EXPECT_EQ(error_of(record::to_text(without(base, {k})))
                      .rfind("missing field `" + std::string(k) + "`", 0),
                  0u)
            << k;
    }
    // The first missing in declared order wins, wherever the keys stand.
    EXPECT_EQ(error_of(record::to_text(without(base, {"gold", "squad"})))
                  .rfind("missing field `squad`", 0),
              0u);
    // The tree puts "archetype" ahead of "fog" alphabetically, but fog is declared first and is
    // the one reported. The squad and gold case works the same way.
    EXPECT_EQ(error_of(record::to_text(without(base, {"archetype", "fog"})))
                  .rfind("missing field `fog`", 0),
              0u);
}

struct TextCase {
    const char* name;
    std::function<std::string(const std::string&)> edit;  // of the full text
    const char* error;                                    // a part of it; "" reads
};

// Changes the first match and no later one. If `from` isn't found the test fails and the text
// comes back unchanged, so a case can't pass unnoticed after the record's format changes.
std::string replace(std::string s, std::string_view from, std::string_view to) {
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

TEST(GameRecord, ReadingErrors) {
    const TextCase cases[] = {
        {"capital key is unknown",
         [](const std::string& t) { return replace(t, "\"gold\":", "\"Gold\":"); },
         "missing field `gold`"},
        {"known key twice",
         [](const std::string& t) { return replace(t, "\"mana\":", "\"gold\":0,\"mana\":"); },
         "duplicate field `gold`"},
        {"unknown key twice",
         [](const std::string& t) {
             // Unknown keys are skipped whatever their value, even twice and with different types.
             // Just the fields the game knows are checked for duplicates.
             return replace(t, "\"mana\":", "\"x\":[1],\"x\":{},\"mana\":");
         },
         ""},
        {"null for a required value",
         [](const std::string& t) { return replace(t, "\"archetype\":2", "\"archetype\":null"); },
         "invalid type: null"},
        {"neither object nor array", [](const std::string&) { return std::string("\"game\""); },
         "expected struct Game"},
        {"gold out of range",
         [](const std::string& t) {
             // 2147483648 is 2^31, one past the largest signed 32-bit number. It must be refused
             // and not wrap to a negative roll.
             return replace(t, "\"offer_roll\":3", "\"offer_roll\":2147483648");
         },
         "invalid value"},
        {"an effects list reads",
         [](const std::string& t) {
             // The writer doesn't produce this key, but a record that has it must still be
             // accepted.
             return replace(t, "\"map_start\":", "\"effects\":[],\"map_start\":");
         },
         ""},
    };
    const std::string text = text_of(full());
    for (const TextCase& c : cases) {
        // Each edit gets the same unaltered text, so the cases don't depend on their order.
        const std::string e = error_of(c.edit(text));
        // Success is compared exactly here, because find("") would match any message and let a
        // failed read pass.
        if (*c.error == '\0') {
            EXPECT_EQ(e, "") << c.name;
        } else {
            EXPECT_NE(e.find(c.error), std::string::npos) << c.name << " gave: " << e;
        }
    }
}

TEST(GameRecord, SetsCollapseAndSort) {
    // The edited list is unsorted and has 5 twice. Reading it into a set and writing it again
    // gives [3,5].
    const std::string text =
        replace(text_of(full()), "\"met_armies\":[3,5]", "\"met_armies\":[5,3,5]");
    EXPECT_NE(text_of(read(text)).find("\"met_armies\":[3,5]"), std::string::npos);
}

// The full game's values as an array of `n` elements, `effects` at 31.
std::string array_of(std::size_t n) {
    // The array form has no keys, so a value is recognised by its position alone. Parsing the text
    // gives lookup by name, and the list below must follow the declared order exactly.
    const record::Value tree = record::parse(text_of(full())).value();
    const char* order[] = {
        "experimental",
        "squad",
        "gold",
        "mana",
        "clock",
        "pos",
        "path",
        "world",
        "location",
        "bridge_stood_on",
        "foe",
        "back_to",
        "pack",
        "held_item",
        "spells",
        "fog",
        "goal",
        "start_day",
        "battles",
        "script",
        "pending",
        "effect_events",
        "pending_reveals",
        "met_armies",
        "talk_to",
        "point_zeroed",
        "beaten_armies",
        "ai_beaten",
        "ai_stats",
        "ai_log",
        "archetype",
        "effects",
        "map_start",
        "origin",
        "campaign",
        "carried",
        "wide_row",
        "ship",
        "ship_bought",
        "ship_yard",
        "noon_due",
        "speed_set",
        "hero_figure",
        "step_flag",
        "hero_strength_bd",
        "facing",
        "noon_from",
        "scan_on_close",
        "hero_name",
        "journal",
        "chronicle",
        "offer",
        "offer_roll",
        "offer_mana_due",
        "offered_at",
        "last_offer",
        "stored_income",
        "mana_short",
        "cheats",
        "run_mark",
        "triggers",
    };
    // A new field changes this count, the list above, and the lengths and "61 elements" messages
    // expected in ArrayForm.
    static_assert(std::size(order) == 61);
    record::Value::Array elements;
    for (std::size_t i = 0; i < n; ++i) {
        // Past the last field there is nothing to copy, so null fills the place. With n = 62 this
        // makes one element too many.
        if (i >= std::size(order)) {
            elements.emplace_back(nullptr);
        } else if (const record::Value* v = tree.find(order[i])) {
            elements.push_back(*v);
        } else {
            // An empty list is what a game without effects holds, so it keeps the later fields at
            // their right positions.
            elements.emplace_back(record::Value::Array{});  // `effects`
        }
    }
    return record::to_text(record::Value(std::move(elements)));
}

TEST(GameRecord, ArrayForm) {
    EXPECT_EQ(text_of(read(array_of(61))), text_of(full()));
    // Elements 0 to 33 end with origin, the last one that an array must have. From campaign at 34
    // on, missing elements take their defaults.
    const Game short_one = read(array_of(34));
    EXPECT_TRUE(short_one.wide_row);
    EXPECT_FALSE(short_one.campaign || short_one.hero_name);
    EXPECT_EQ(short_one.origin, full().origin);
    // The length in the message is the index of the first missing element that has no default.
    // With 33 elements that is origin, with 10 it is foe. An empty array gives 1, because
    // experimental at 0 can be defaulted and squad at 1 can't.
    struct Case {
        std::size_t n;
        const char* error;
    } const cases[] = {
        {33, "invalid length 33, expected struct Game with 61 elements"},
        {10, "invalid length 10, expected struct Game with 61 elements"},
        {0, "invalid length 1, expected struct Game with 61 elements"},
        {62, "trailing characters"},
    };
    for (const Case& c : cases) {
        const std::string e = error_of(array_of(c.n));
        EXPECT_NE(e.find(c.error), std::string::npos) << c.n << " gave: " << e;
    }
}

// `spoil` damages the game in memory. Writing it still succeeds, so the error has to come from
// reading the text back.
struct IndexCase {
    const char* name;
    std::function<void(Game&)> spoil;
    const char* error;
};

TEST(GameRecord, StoredIndexesMustNameSomething) {
    const Game base = full();
    // The cases below touch locations[1] and armies[0] directly, so a smaller world has to stop
    // the test before they run.
    ASSERT_GE(base.world.locations.size(), 2u);
    ASSERT_GE(base.world.armies.size(), 1u);
    // The size is the first index that names nothing, so most cases test the exact edge of the
    // list.
    const std::uint64_t places = base.world.locations.size();
    const std::uint64_t armies = base.world.armies.size();
    const IndexCase cases[] = {
        {"location", [&](Game& g) { g.location = places; }, "`location`"},
        {"bridge", [&](Game& g) { g.bridge_stood_on = places + 5; }, "`bridge_stood_on`"},
        {"ship yard", [&](Game& g) { g.ship_yard = places; }, "`ship_yard`"},
        {"offered at", [&](Game& g) { g.offered_at = places; }, "`offered_at`"},
        {"offer", [&](Game& g) { g.offer->first = places; }, "`offer`"},
        {"garrison foe", [&](Game& g) { g.foe = Garrison{places}; }, "`foe` garrison"},
        {"army foe", [&](Game& g) { g.foe = Army{armies}; }, "`foe` army"},
        {"army home", [&](Game& g) { g.world.armies[0].home = places; }, "the home of army 0"},
        {"army standing", [&](Game& g) { g.world.armies[0].mind.standing = places; },
         "the standing of army 0"},
        {"respawning army",
         [&](Game& g) {
             // A respawning army is kept outside world.armies, so its home needs its own check.
             // The message counts within the respawn list, and index 0 holds because this is the
             // list's first entry.
             ai::Respawn r;
             r.army.home = ~std::uint64_t{0};
             g.world.respawns.push_back(r);
         },
         "the home of respawning army 0"},
        {"linked building", [&](Game& g) { g.world.locations[1].linked = places; },
         "the link of location 1"},
    };
    for (const IndexCase& c : cases) {
        // A fresh game per case, so that the reported error comes from this case's change and not
        // an earlier one.
        Game g = full();
        c.spoil(g);
        const std::string e = error_of(text_of(g));
        // The message has to name the bad field as well as say what is wrong with it.
        EXPECT_NE(e.find(c.error), std::string::npos) << c.name << " gave: " << e;
        EXPECT_NE(e.find("past the end"), std::string::npos) << c.name << " gave: " << e;
    }
    // The last index of each list is fine.
    Game g = full();
    // With 10 places, index 9 is accepted and 10 is refused.
    g.location = places - 1;
    g.foe = Army{armies - 1};
    EXPECT_EQ(error_of(text_of(g)), "");
}

TEST(GameRecord, EffectsAreReadNeverWritten) {
    magic::ActiveSpell spell;
    Game with = full();
    with.effects.push_back(spell);
    // The spell's own record is spliced into the text by hand, since writing a game that has
    // effects wouldn't put them there.
    const std::string written = record::to_text(record::to_value(spell));
    const std::string text =
        replace(text_of(full()), "\"map_start\":", "\"effects\":[" + written + "],\"map_start\":");
    const Game g = read(text);
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(g.effects.size(), 1u);
    EXPECT_EQ(g.effects[0], spell);
    // The game read here holds one effect, yet its text equals that of a game with none.
    EXPECT_EQ(text_of(g), text_of(full()));
}

TEST(GameRecord, HashOfTheSameGameIsStable) {
    const Game g = full();
    const HashingScope scope(Hashing::StateHash);
    const std::uint64_t h = record::fnv1a64(text_of(g));
    std::uint64_t other = 0;
    std::thread([&] {
        // The mode is per thread, so this thread needs its own scope. Without it the text would
        // include back_to and run_mark and the hash would differ.
        const HashingScope s(Hashing::StateHash);
        // Hashes a copy of the game, made on another thread, so the result must depend on the
        // values alone.
        other = record::fnv1a64(text_of(Game(g)));
    }).join();
    EXPECT_EQ(other, h);
    Game moved = g;
    moved.back_to = map::Tile{9, 9};  // left out of the hashed text
    EXPECT_EQ(record::fnv1a64(text_of(moved)), h);
    // One more gold is enough to change the hash, which shows that the equality above isn't there
    // because changes go unnoticed.
    moved.gold += 1;
    EXPECT_NE(record::fnv1a64(text_of(moved)), h);
}

}  // namespace
}  // namespace rules::game
