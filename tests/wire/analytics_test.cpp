// The daily ping, play events and link-outs: their golden texts, the flat
// form of an event, the three forms of a battle outcome and its tolerant
// reader, and the order and limits of every check.
#include "wire/analytics.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "record/record.h"
#include "wire/analytics_samples.h"
#include "wire/helpers.h"

namespace {

namespace analytics = morvek_wire::analytics;
using analytics::Event;
using analytics::EventKind;
using wire_test::outcome;
using wire_test::repeat;
using wire_test::seed;

// The value writes the golden text and passes its checks.
template <class T>
void writes_golden(const std::string& file, const T& value) {
    // Puts the file's name into any failure below, as one test may call this for several files.
    SCOPED_TRACE(file);
    // The whole text is compared, so the order of the fields, the spacing and the form of each
    // number all count.
    EXPECT_EQ(record::to_text(value), seed(file));
    EXPECT_EQ(outcome(value.validate()), "ok");
}

TEST(AnalyticsPing, GoldenTextsDayLeftOutWhenAbsentWrittenWhenZero) {
    auto ping = analytics_samples::ping();
    writes_golden("ping.json", ping);
    // Zero is a day like any other and has to be written; only an absent day leaves the field out.
    ping.day = 0;
    writes_golden("ping_day_zero.json", ping);
    ping.day = 20454;
    writes_golden("ping_day.json", ping);
    // The day is signed. The searched text runs up to the closing brace, which also shows that the
    // day is the last field.
    ping.day = -3;
    EXPECT_NE(record::to_text(ping).find(R"("lang":"ru","day":-3})"), std::string::npos);
}

TEST(AnalyticsEvents, EachKindWrittenFlatAtThenKindThenItsFields) {
    // The texts follow the order of the samples. In the last one "army" comes before "spell book",
    // although the sample names them the other way round, because the windows are written in key
    // order.
    const char* texts[] = {
        R"({"at":1767225600,"kind":"session_start","screen_w":1920,"screen_h":1080,"graphics":"high"})",
        R"({"at":1767229200,"kind":"session_end","seconds":3600})",
        R"({"at":1767225700,"kind":"map_start","map":"Green Vale","map_hash":"0123456789abcdef",)"
        R"("difficulty":"normal","ai_strength":"strong","experiments":["new-ai","fast-paths"]})",
        R"({"at":1767225800,"kind":"progress","day":12,"hero_level":7,"army_size":340})",
        R"({"at":1767231100,"kind":"map_end","map":"Green Vale","outcome":"win","last_day":31,)"
        R"("last_screen":"world map","last_battle":{"winner":"player","turns":9,)"
        R"("player_losses":41,"foe_losses":120},"seconds_in_map":5400})",
        R"({"at":1767225650,"kind":"older_save_loaded","source":"quick","save_version":250})",
        R"({"at":1767225660,"kind":"settings_changed","changed":[{"name":"audio.music",)"
        R"("value":"0.8"},{"name":"ui.lang","value":"ru"}]})",
        R"({"at":1767229190,"kind":"ui_counters","windows":{"army":3,"spell book":1},"hints":12})",
    };
    const auto events = analytics_samples::events();
    // Fatal, since the loop below uses the events' count to index `texts`.
    ASSERT_EQ(events.size(), std::size(texts));
    for (std::size_t i = 0; i < events.size(); ++i) {
        // The position in the sample list equals the variant's index, which holds the samples to
        // the order of `EventKind`'s alternatives.
        EXPECT_EQ(events[i].kind.index(), i);
        EXPECT_EQ(record::to_text(events[i]), texts[i]);
        EXPECT_EQ(outcome(events[i].validate()), "ok") << texts[i];
    }

    Event no_battle{1767231100, analytics::MapEnd{"Isle", analytics::Outcome::Abandoned, 0,
                                                  "battle", std::nullopt, 0}};
    // An absent battle is written as `null`, unlike the absent day of a ping, which leaves no
    // field at all.
    EXPECT_EQ(record::to_text(no_battle),
              R"({"at":1767231100,"kind":"map_end","map":"Isle","outcome":"abandoned",)"
              R"("last_day":0,"last_screen":"battle","last_battle":null,"seconds_in_map":0})");
    EXPECT_EQ(outcome(no_battle.validate()), "ok");
    // Texts escaped as JSON strings, the rest of UTF-8 as it is.
    Event quoted{1, analytics::SessionStart{0, 0, "a\"b\\c\u00e9"}};
    EXPECT_EQ(record::to_text(quoted),
              "{\"at\":1,\"kind\":\"session_start\",\"screen_w\":0,\"screen_h\":0,"
              "\"graphics\":\"a\\\"b\\\\c\u00e9\"}");
}

TEST(AnalyticsEvents, EmptyAndFullBatches) {
    auto batch = analytics_samples::batch();
    writes_golden("events_full.json", batch);
    // A batch without events is still valid, as `writes_golden` also runs the checks.
    batch.events.clear();
    writes_golden("events_empty.json", batch);
}

TEST(AnalyticsEvents, BatchCountsEventsBeforeCheckingAny) {
    auto batch = analytics_samples::batch();
    // 500 events is the most a batch may hold, and it passes.
    batch.events.assign(500, analytics_samples::events()[0]);
    EXPECT_EQ(outcome(batch.validate()), "ok");
    // Only the last of the 500 is broken, so the error shows that the checks reach the end of the
    // list.
    batch.events.back().at = 0;
    EXPECT_EQ(outcome(batch.validate()), "at: no time");
    // The event without a time is still in the list at position 499, yet the count is reported: it
    // is checked before any event is looked at.
    batch.events.push_back(analytics_samples::events()[1]);
    EXPECT_EQ(outcome(batch.validate()), "events: 501 is over the limit 500");
    // An empty `morvek` wins over the 501 events, so the head's fields come before the count.
    batch.morvek = "";
    EXPECT_EQ(outcome(batch.validate()), "morvek: empty");
    batch.events = analytics_samples::events();
    batch.morvek = "1.7.1";
    // Two events are broken here, numbers 3 and 1. The error names the seconds of number 1, since
    // events are checked in list order and the first failure ends the check. `std::get` would
    // throw if a sample stood at another position.
    std::get<analytics::Progress>(batch.events[3].kind).hero_level = 1001;
    std::get<analytics::SessionEnd>(batch.events[1].kind).seconds = 10000001;
    EXPECT_EQ(outcome(batch.validate()), "seconds: 10000001 is over the limit 10000000");
}

// The sample event of kind K, changed.
template <class K>
Event changed(void (*change)(K&)) {
    // `e` is a copy out of a freshly built list, so a change made for one case never reaches
    // another.
    for (Event e : analytics_samples::events()) {
        if (auto* k = std::get_if<K>(&e.kind)) {
            change(*k);
            return e;
        }
    }
    // The function returns a value, so the fatal macros, which need a void function, cannot be
    // used; the failure is recorded and an empty event handed back.
    ADD_FAILURE() << "no sample of this kind";
    return {};
}

TEST(AnalyticsEvents, TimeThenTheKindsChecksInTheirOrder) {
    using namespace analytics;
    const std::string hash16 = "0123456789abcdef";
    // Many cases break two fields at once, and the expected text names the one that is checked
    // first. Those pairs fix the order of the checks, while the cases on either side of a limit,
    // such as 10000000 and 10000001, fix that the limit itself is allowed.
    const struct {
        Event event;
        const char* result;
    } cases[] = {
        {{0, SessionEnd{1}}, "at: no time"},
        {{0, SessionEnd{10000001}}, "at: no time"},
        {{1, SessionEnd{10000000}}, "ok"},
        {{4102444800, SessionEnd{1}}, "ok"},
        {{4102444801, SessionEnd{10000001}}, "at: 4102444801 is over the limit 4102444800"},
        {{1, SessionEnd{10000001}}, "seconds: 10000001 is over the limit 10000000"},
        // session_start
        {{1, SessionStart{16384, 16384, "low"}}, "ok"},
        {{1, SessionStart{16385, 0, ""}}, "screen_w: 16385 is over the limit 16384"},
        {{1, SessionStart{0, 16385, ""}}, "screen_h: 16385 is over the limit 16384"},
        {{1, SessionStart{0, 0, ""}}, "graphics: empty"},
        {{1, SessionStart{0, 0, std::string(129, 'g')}}, "graphics: 129 is over the limit 128"},
        // map_start
        {changed<MapStart>([](MapStart& k) { k.map_hash.pop_back(); }), "map_hash: too short"},
        {changed<MapStart>([](MapStart& k) { k.map_hash += "0"; }),
         "map_hash: 17 is over the limit 16"},
        {changed<MapStart>([](MapStart& k) { k.map_hash[3] = 'A'; }),
         "map_hash: not lowercase hex"},
        {changed<MapStart>([](MapStart& k) {
             // Both fields are wrong, and the map is reported because it comes before its hash.
             k.map = "";
             k.map_hash = "";
         }),
         "map: empty"},
        {changed<MapStart>([](MapStart& k) {
             // The hash is checked before the difficulty.
             k.map_hash = "";
             k.difficulty = "";
         }),
         "map_hash: too short"},
        {changed<MapStart>([](MapStart& k) {
             // A slash in the difficulty is found before the empty AI strength is looked at.
             k.difficulty = "a/b";
             k.ai_strength = "";
         }),
         "difficulty: path separator in a key"},
        {changed<MapStart>([](MapStart& k) {
             // Two dots are refused with the same message as a separator, and ahead of the
             // experiments.
             k.ai_strength = "..";
             k.experiments = {""};
         }),
         "ai_strength: path separator in a key"},
        {changed<MapStart>([](MapStart& k) { k.experiments.assign(64, "x"); }), "ok"},
        {changed<MapStart>([](MapStart& k) { k.experiments.assign(65, ""); }),
         "experiments: 65 is over the limit 64"},
        {changed<MapStart>([](MapStart& k) {
             // The list is read from the front: "a" passes, the backslash in the second entry is
             // reported, and the empty third entry is never reached.
             k.experiments = {"a", "b\\c", ""};
         }),
         "experiments: path separator in a key"},
        {changed<MapStart>([](MapStart& k) { k.experiments.clear(); }), "ok"},
        // progress
        {{1, Progress{1000000, 1000, 100000}}, "ok"},
        {{1, Progress{1000001, 1001, 100001}}, "day: 1000001 is over the limit 1000000"},
        {{1, Progress{0, 1001, 100001}}, "hero_level: 1001 is over the limit 1000"},
        {{1, Progress{0, 0, 100001}}, "army_size: 100001 is over the limit 100000"},
        // map_end
        {changed<MapEnd>([](MapEnd& k) { k.last_battle.reset(); }), "ok"},
        {changed<MapEnd>([](MapEnd& k) { k.last_battle->turns = 100000; }), "ok"},
        {changed<MapEnd>([](MapEnd& k) { k.last_battle->turns = 100001; }),
         "turns: 100001 is over the limit 100000"},
        {changed<MapEnd>([](MapEnd& k) { k.last_battle->player_losses = 1000001; }),
         "player_losses: 1000001 is over the limit 1000000"},
        {changed<MapEnd>([](MapEnd& k) { k.last_battle->foe_losses = 1000001; }),
         "foe_losses: 1000001 is over the limit 1000000"},
        {changed<MapEnd>([](MapEnd& k) {
             // The map's name comes before the last day.
             k.map = "";
             k.last_day = 1000001;
         }),
         "map: empty"},
        {changed<MapEnd>([](MapEnd& k) {
             // The last day comes before the last screen.
             k.last_day = 1000001;
             k.last_screen = "";
         }),
         "last_day: 1000001 is over the limit 1000000"},
        {changed<MapEnd>([](MapEnd& k) {
             // The last screen comes before the fields of the battle.
             k.last_screen = "";
             k.last_battle->turns = 100001;
         }),
         "last_screen: empty"},
        {changed<MapEnd>([](MapEnd& k) {
             // The nested battle is checked before the seconds, and its error carries the bare
             // field name `turns` with no mention of the battle.
             k.last_battle->turns = 100001;
             k.seconds_in_map = 10000001;
         }),
         "turns: 100001 is over the limit 100000"},
        {changed<MapEnd>([](MapEnd& k) { k.seconds_in_map = 10000001; }),
         "seconds_in_map: 10000001 is over the limit 10000000"},
        // older_save_loaded
        {{1, OlderSaveLoaded{SaveSource::Session, 10000}}, "ok"},
        {{1, OlderSaveLoaded{SaveSource::Auto, 10001}},
         "save_version: 10001 is over the limit 10000"},
        // settings_changed
        {{1, SettingsChanged{}}, "ok"},
        {changed<SettingsChanged>([](SettingsChanged& k) {
             // The letter takes two bytes in UTF-8, so 128 of them are 256 bytes; that they pass
             // shows the limit of 128 counts characters and not bytes. The 64 entries with one
             // shared name also pass.
             k.changed.assign(64, {"a", repeat("ж", 128)});
         }),
         "ok"},
        {changed<SettingsChanged>([](SettingsChanged& k) {
             // All 65 entries are empty, yet the count is what gets reported, so it is checked
             // before the entries.
             k.changed.assign(65, {"", ""});
         }),
         "changed: 65 is over the limit 64"},
        {changed<SettingsChanged>([](SettingsChanged& k) { k.changed[1].name = "a/b"; }),
         "setting: path separator in a key"},
        {changed<SettingsChanged>([](SettingsChanged& k) {
             // Entry 0 is checked through to its value before the name of entry 1 is looked at.
             k.changed[0].value = "";
             k.changed[1].name = "";
         }),
         "setting value: empty"},
        {changed<SettingsChanged>(
             [](SettingsChanged& k) { k.changed[1].value = std::string(129, 'v'); }),
         "setting value: 129 is over the limit 128"},
        // ui_counters
        {changed<UiCounters>([](UiCounters& k) { k.windows["a/b"] = 1; }),
         "window: path separator in a key"},
        {changed<UiCounters>([](UiCounters& k) { k.windows["army"] = 1000000; }), "ok"},
        {changed<UiCounters>([](UiCounters& k) { k.windows["army"] = 1000001; }),
         "window count: 1000001 is over the limit 1000000"},
        // In key order: "Zed" before "army".
        {changed<UiCounters>([](UiCounters& k) {
             // Uppercase letters sort before lowercase ones, so the tab in the second name is
             // reported and the count over the limit is not, whichever was added first.
             k.windows["army"] = 1000001;
             k.windows["Zed\t"] = 0;
         }),
         "window: control character"},
        {changed<UiCounters>([](UiCounters& k) {
             // The sample already has two windows, so 255 more make 257. Their counts are over the
             // limit as well, but the number of windows is checked first.
             for (int i = 0; i < 255; ++i) k.windows["w" + std::to_string(i)] = 2000000;
         }),
         "windows: 257 is over the limit 256"},
        {changed<UiCounters>([](UiCounters& k) {
             // 254 and the sample's two make 256, exactly the limit.
             for (int i = 0; i < 254; ++i) k.windows["w" + std::to_string(i)] = 1;
         }),
         "ok"},
        {changed<UiCounters>([](UiCounters& k) { k.hints = 1000001; }),
         "hints: 1000001 is over the limit 1000000"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(outcome(cases[i].event.validate()), cases[i].result)
            << "case " << i << " " << record::to_text(cases[i].event);
        // The free `validate` sees only the kind and knows no time. The two results can be
        // compared only where the time itself passes, from 1 up to 4102444800.
        if (cases[i].event.at != 0 && cases[i].event.at <= 4102444800) {
            EXPECT_EQ(outcome(analytics::validate(cases[i].event.kind)),
                      outcome(cases[i].event.validate()))
                << "case " << i;
        }
    }
}

TEST(AnalyticsHead, FieldsInOrderWithTheirRules) {
    using Change = void (*)(analytics::Ping&);
    const struct {
        Change change;
        const char* result;
    } cases[] = {
        {[](analytics::Ping& p) { p.morvek = repeat("в", 32); }, "ok"},
        {[](analytics::Ping& p) { p.morvek = std::string(33, '1'); },
         "morvek: 33 is over the limit 32"},
        {[](analytics::Ping& p) { p.morvek = "1.7\n"; }, "morvek: control character"},
        {[](analytics::Ping& p) {
             // The schema is checked before anything else, so an unknown version is reported as
             // such and not as a broken field.
             p.schema = 2;
             p.install_id = "";
         },
         "schema: unsupported schema version"},
        {[](analytics::Ping& p) {
             // The install id, cut to 31 digits, comes before the empty `morvek`.
             p.install_id.pop_back();
             p.morvek = "";
         },
         "install_id: too short"},
        {[](analytics::Ping& p) { p.install_id += "0"; }, "install_id: 33 is over the limit 32"},
        {[](analytics::Ping& p) { p.install_id[0] = 'F'; }, "install_id: not lowercase hex"},
        {[](analytics::Ping& p) {
             // Next in order is `morvek`, ahead of the platform.
             p.morvek = "";
             p.platform = "";
         },
         "morvek: empty"},
        {[](analytics::Ping& p) {
             // The platform comes before the game.
             p.platform = "";
             p.game = "";
         },
         "platform: empty"},
        {[](analytics::Ping& p) { p.platform = "linux/x86_64 " + std::string(241, 'p'); }, "ok"},
        {[](analytics::Ping& p) { p.platform = std::string(257, 'p'); },
         "platform: 257 is over the limit 256"},
        {[](analytics::Ping& p) {
             // The game is a key and takes no slash, though the platform does, as the case with
             // "linux/x86_64" above shows. The language is checked after it.
             p.game = "a/b";
             p.lang = "";
         },
         "game: path separator in a key"},
        {[](analytics::Ping& p) { p.game = std::string(129, 'g'); },
         "game: 129 is over the limit 128"},
        {[](analytics::Ping& p) { p.lang = ""; }, "lang: empty"},
        {[](analytics::Ping& p) { p.lang = std::string(32, 'l'); }, "ok"},
        {[](analytics::Ping& p) { p.lang = std::string(33, 'l'); },
         "lang: 33 is over the limit 32"},
        {[](analytics::Ping& p) { p.day = -1; }, "ok"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A fresh ping for each case, so that only the fields changed there can fail.
        auto ping = analytics_samples::ping();
        cases[i].change(ping);
        EXPECT_EQ(outcome(ping.validate()), cases[i].result) << "case " << i;
    }
}

TEST(AnalyticsBattleOutcome, CompactIndentedAndNested) {
    const auto battle = analytics_samples::battle();
    EXPECT_EQ(record::to_text(battle), seed("battle_outcome.json"));
    EXPECT_EQ(record::to_text(battle, {.pretty = true}), seed("battle_outcome_run.json"));
    // Spelled out beside the golden file to show the form: two spaces for each level, a space
    // after the colon and no line break at the end.
    EXPECT_EQ(record::to_text(battle, {.pretty = true}),
              "{\n"
              "  \"winner\": \"player\",\n"
              "  \"turns\": 9,\n"
              "  \"player_losses\": 41,\n"
              "  \"foe_losses\": 120\n"
              "}");
    // One level down in the run store, the closing brace at its entry's indent.
    const std::map<std::string, analytics::BattleOutcome> store{{"last_battle", battle}};
    EXPECT_EQ(record::to_text(store, {.pretty = true}),
              "{\n"
              "  \"last_battle\": {\n"
              "    \"winner\": \"player\",\n"
              "    \"turns\": 9,\n"
              "    \"player_losses\": 41,\n"
              "    \"foe_losses\": 120\n"
              "  }\n"
              "}");
}

TEST(AnalyticsBattleOutcome, ReaderTakesAnyKeyOrderOrTheArrayAndNamesWhatIsWrong) {
    const auto battle = analytics_samples::battle();
    const struct {
        // The object form may have its keys in any order and may hold unknown ones, even nested,
        // which are skipped; a missing or repeated key is an error. The array form goes by
        // position and needs exactly four elements: three give a length error, a fifth counts as
        // trailing characters. Names of sides are matched with their case.
        std::string text;
        const char* error;  // nullptr: reads as the sample
    } cases[] = {
        {seed("battle_outcome.json"), nullptr},
        {seed("battle_outcome_run.json"), nullptr},
        {R"({"foe_losses":120,"turns":9,"winner":"player","player_losses":41})", nullptr},
        {R"(["player",9,41,120])", nullptr},
        {R"({"winner":"player","turns":9,"extra":{"a":[1]},"player_losses":41,"foe_losses":120})",
         nullptr},
        {R"(["player",9,41])", "invalid length 3, expected struct BattleOutcome with 4 elements"},
        {R"(["player",9,41,120,0])", "trailing characters"},
        {R"({"winner":"player","turns":9,"player_losses":41})", "missing field `foe_losses`"},
        {R"({"turns":9,"player_losses":41,"foe_losses":120})", "missing field `winner`"},
        {R"({"winner":"Player","turns":9,"player_losses":41,"foe_losses":120})",
         "unknown variant `Player`, expected one of `player`, `foe`, `draw`, `none`"},
        {R"({"winner":"player","turns":9,"turns":9,"player_losses":41,"foe_losses":120})",
         "duplicate field `turns`"},
        {R"({"winner":"player","turns":-9,"player_losses":41,"foe_losses":120})",
         "invalid value: integer `-9`, expected u32"},
        {R"({"winner":"player","turns":9,"player_losses":41,"foe_losses":null})",
         "invalid type: null, expected u32"},
        {R"("player")", "invalid type: string \"player\", expected struct BattleOutcome"},
        {R"([1,9,41,120])", "invalid type: integer `1`, expected variant identifier"},
    };
    for (const auto& c : cases) {
        const auto r = record::from_text<analytics::BattleOutcome>(c.text);
        if (c.error == nullptr) {
            // Fatal, because the next line reads the value out of `r`.
            ASSERT_TRUE(r) << c.text << ": " << record::message(r.error());
            EXPECT_EQ(*r, battle) << c.text;
        } else {
            ASSERT_FALSE(r) << c.text;
            EXPECT_EQ(r.error().text, c.error) << c.text;
        }
    }
    // Every side reads back, and a read outcome is not checked.
    for (const auto side : {analytics::Side::Player, analytics::Side::Foe, analytics::Side::Draw,
                            analytics::Side::None}) {
        // 100001 turns is one over the limit, yet the outcome reads back whole and only `validate`
        // refuses it. Code that reads an outcome therefore has to run the checks itself.
        const analytics::BattleOutcome b{side, 100001, 0, 0};
        const auto back = record::from_text<analytics::BattleOutcome>(record::to_text(b));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, b);
        EXPECT_EQ(outcome(back->validate()), "turns: 100001 is over the limit 100000");
    }
}

// What a receiver reads back of each message is what was written; an
// event's tag picks its kind, and a broken event names what it lacks.
template <class T>
void reads_back(const T& value) {
    // Writing and reading are tested against each other here, so a mistake made alike in both
    // would go unseen; the golden texts pin the written form.
    const std::string text = record::to_text(value);
    const auto back = record::from_text<T>(text);
    ASSERT_TRUE(back) << text << ": " << record::message(back.error());
    EXPECT_EQ(*back, value) << text;
}

TEST(AnalyticsReaders, EveryMessageReadsBackAsWritten) {
    reads_back(analytics_samples::ping());
    reads_back(analytics_samples::batch());
    reads_back(analytics_samples::link_out());
    reads_back(analytics_samples::perf_report());
    reads_back(analytics_samples::crash_report());
    reads_back(analytics::InstallDelete{1, analytics_samples::INSTALL});
    // The upload is turned into a value by `to_value` first and then into text, unlike the
    // messages above, so it does not go through `reads_back`.
    const auto upload = analytics_samples::battle_upload();
    const auto back =
        record::from_text<analytics::BattleUpload>(record::to_text(analytics::to_value(upload)));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, upload);

    const struct {
        const char* text;
        const char* error;
    } broken[] = {
        {R"({"kind":"session_end","seconds":1})", "an event needs `at`, an unsigned number"},
        {R"({"at":1,"kind":"lunch","seconds":1})", "an event needs `kind`, one of the event tags"},
        {R"({"at":1,"seconds":1})", "an event needs `kind`, one of the event tags"},
        {R"({"at":1,"kind":"session_end"})", "missing field `seconds`"},
    };
    for (const auto& c : broken) {
        const auto r = record::from_text<Event>(c.text);
        ASSERT_FALSE(r) << c.text;
        // The expected words need only occur somewhere in the error. A missing kind and an unknown
        // one such as "lunch" share one message, while a known kind goes on to name the field it
        // lacks.
        EXPECT_NE(r.error().text.find(c.error), std::string::npos) << r.error().text;
    }
}

TEST(AnalyticsLinkOut, LinkRuleThenThePlaces) {
    writes_golden("link_out.json", analytics_samples::link_out());
    auto link = analytics_samples::link_out();
    // An absent day leaves its field out, while `first` is written even when it is false.
    link.day.reset();
    link.first = false;
    EXPECT_EQ(record::to_text(link), R"({"link":"discord","from":"game-desktop","first":false})");

    const char* bad_link = "link: not [a-z0-9-]{1,32}";
    // The link's name is checked first, so an empty link from the unknown "site-home" reports the
    // link. A place has to match a known one in full: "site-home-list" passes, but "site-home", a
    // capital letter or a trailing space does not.
    const struct {
        std::string link;
        std::string from;
        const char* result;
    } cases[] = {
        {"", "site-popup", bad_link},
        {std::string(32, 'a'), "site-popup", "ok"},
        {std::string(33, 'a'), "site-popup", bad_link},
        {"store-2026", "site-footer", "ok"},
        {"Discord", "site-popup", bad_link},
        {"dis_cord", "site-popup", bad_link},
        {"dis cord", "site-popup", bad_link},
        {"d\u00e9", "site-popup", bad_link},
        {"", "site-home", bad_link},
        {"a", "site-home", "from: unknown place"},
        {"a", "", "from: unknown place"},
        {"a", "Site-popup", "from: unknown place"},
        {"a", "site-popup ", "from: unknown place"},
        {"a", "site-home-list", "ok"},
        {"a", "site-home-button", "ok"},
        {"a", "game-phone-upright", "ok"},
        {"a", "game-phone-sideways", "ok"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(analytics::LinkOut{c.link, c.from, true, std::nullopt}.validate()),
                  c.result)
            << c.link << " " << c.from;
    }
}

}  // namespace
