/*
 * Follows synced settings both ways between the store and the settings files. set_settings applies
 * pulled values to the audio and language files, queues them for take_pulled and records each text
 * with its time in synced.json. settings() reads the files back and compares them with that
 * record, so an unchanged value keeps its old time and a value new to the record is stamped with
 * the present. The smaller cases cover the JSON texts themselves: which ones are accepted and
 * which leave a setting alone.
 */
#include "ui/cloud/synced.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "settings/settings.h"
#include "store_fixture.h"
#include "telemetry/hub.h"
#include "ui/audio/file.h"
#include "ui/text/language.h"

namespace {
namespace cloud_synced_tests {

using namespace cloud_store_test;
using namespace std::chrono_literals;
namespace store = ui::cloud_store;
using morvek_wire::cloud::SettingValue;
using morvek_wire::cloud::SyncedSettings;

class CloudSynced : public Folders {
  protected:
    // The queue behind take_pulled outlives a single store, so leftovers from an earlier test are
    // drained first. The settings file starts with just a language, which leaves the other synced
    // keys at their unset values.
    void SetUp() override {
        (void)store::take_pulled();
        write_file(saves() / "settings.json", R"({"language":"en"})");
    }
    static SyncedSettings of(std::map<std::string, SettingValue> values) {
        SyncedSettings s;
        s.values = std::move(values);
        return s;
    }
};

TEST_F(CloudSynced, TheFirstSyncStampsAllSevenKeysNow) {
    store::Store s;
    // The clock is read on both sides of the call, so the stamps are held to a range and a
    // second's turn in between does no harm.
    const std::uint64_t before = telemetry::now_secs();
    const SyncedSettings got = s.settings();
    const std::uint64_t after = telemetry::now_secs();
    // Values are JSON texts: an unset number is null, a string keeps its quotes, and ai_strength
    // joins two fields in one array, the optional expert flag and then the max flag.
    const std::map<std::string, std::string> want = {
        {"ai_strength", "[null,false]"}, {"anim_speed", "null"},
        {"hints_off", "null"},           {"keys", "[]"},
        {"language", "\"en\""},          {"scroll_speed", "null"},
        {"walk_speed", "null"}};
    ASSERT_EQ(got.values.size(), want.size());
    EXPECT_EQ(got.schema, 1u);
    for (const auto& [key, text] : want) {
        const SettingValue& v = got.values.at(key);
        EXPECT_EQ(v.value, text) << key;
        EXPECT_GE(v.changed_at, before) << key;
        EXPECT_LE(v.changed_at, after) << key;
    }
    const auto state = store::SyncState::load();
    EXPECT_EQ(state.values.size(), 7u);
    EXPECT_EQ(state.values.at("language").value, "\"en\"");
}

TEST_F(CloudSynced, APulledValueKeepsItsTimeAndReachesTheFiles) {
    store::Store s;
    // The times 1000 to 1003 lie far before the present, so a value stamped anew would show at
    // once; anim_speed, which is not in the pull, does get the present time.
    s.set_settings(of({{"walk_speed", {"1.5", 1000}},
                       {"language", {"\"ru\"", 1001}},
                       {"keys", {R"([["end_turn","E"],["map","M"]])", 1002}},
                       {"ai_strength", {"[true,true]", 1003}}}));
    const auto audio = ui::audio::Settings::load();
    EXPECT_EQ(audio.walk_speed, 1.5f);
    EXPECT_EQ(audio.keys,
              (std::vector<std::pair<std::string, std::string>>{{"end_turn", "E"}, {"map", "M"}}));
    EXPECT_EQ(audio.expert_ai, true);
    EXPECT_TRUE(audio.max_ai);
    EXPECT_EQ(ui::language::Settings::load().language, "ru");

    const SyncedSettings got = s.settings();
    EXPECT_EQ(got.values.at("walk_speed"), (SettingValue{"1.5", 1000}));
    EXPECT_EQ(got.values.at("language"), (SettingValue{"\"ru\"", 1001}));
    EXPECT_EQ(got.values.at("keys"), (SettingValue{R"([["end_turn","E"],["map","M"]])", 1002}));
    EXPECT_EQ(got.values.at("ai_strength"), (SettingValue{"[true,true]", 1003}));
    EXPECT_GT(got.values.at("anim_speed").changed_at, 1003u);

    // Changed and changed back between two syncs: the old time stays.
    auto changed = ui::audio::Settings::load();
    // Each save writes the file, but settings() sees only the value at the time of the sync, which
    // is 1.5 again and equals the recorded text.
    changed.walk_speed = 2.0f;
    ui::audio::Settings::save(changed);
    changed.walk_speed = 1.5f;
    ui::audio::Settings::save(changed);
    EXPECT_EQ(s.settings().values.at("walk_speed"), (SettingValue{"1.5", 1000}));
}

TEST(CloudSyncedTexts, NumbersAsTextAndBack) {
    EXPECT_EQ(store::js(std::nullopt), "null");
    // JSON has no text for NaN or infinity, so they are written as null like an unset value.
    EXPECT_EQ(store::js(std::numeric_limits<float>::quiet_NaN()), "null");
    EXPECT_EQ(store::js(std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(store::js(1.5f), "1.5");
    EXPECT_EQ(store::js(0.1f), "0.1");
    struct Case {
        std::string text;
        std::optional<float> want;
    };
    for (const Case& c : std::vector<Case>{{"null", std::nullopt},
                                           {"2", 2.0f},
                                           {" 0.25 ", 0.25f},
                                           {"\"3\"", 7.0f},
                                           {"true", 7.0f},
                                           {"1.5 x", 7.0f},
                                           {"", 7.0f}}) {
        // 7 marks a field left alone: null clears it, a number with or without blanks around it
        // replaces it, and a quoted number, a bool, trailing text or an empty text leave the 7.
        std::optional<float> field = 7.0f;
        store::set_json(c.text, field);
        EXPECT_EQ(field, c.want) << c.text;
    }
}

TEST(CloudSyncedTexts, OneValueOnTheSettingsRecord) {
    struct Case {
        std::string key, value;
        std::optional<bool> expert, hints;
        bool max;
        std::optional<float> anim;
    };
    // Start: expert true, max true, hints false, anim 2.
    const std::vector<Case> cases = {
        {"ai_strength", "[null,false]", std::nullopt, false, false, 2.0f},
        {"ai_strength", "[false, true]", false, false, true, 2.0f},
        {"ai_strength", "[true]", true, false, true, 2.0f},
        {"ai_strength", "[true,false,true]", true, false, true, 2.0f},
        {"ai_strength", "[true,null]", true, false, true, 2.0f},
        {"ai_strength", "[null,false] x", true, false, true, 2.0f},
        {"hints_off", "null", true, std::nullopt, true, 2.0f},
        {"hints_off", "true", true, true, true, 2.0f},
        {"hints_off", "1", true, false, true, 2.0f},
        {"anim_speed", "null", true, false, true, std::nullopt},
        {"anim_speed", "0.5", true, false, true, 0.5f},
        {"future_key", "null", true, false, true, 2.0f},
        {"language", "\"ru\"", true, false, true, 2.0f},
    };
    for (const Case& c : cases) {
        ui::audio::Settings s;
        s.expert_ai = true;
        s.max_ai = true;
        s.hints_off = false;
        s.anim_speed = 2.0f;
        // ai_strength is taken whole or not at all: it needs two entries, the first a bool or null
        // and the second a bool, so [true,null] and [true,false,true] leave both fields as they
        // were. A wrong type, an unknown key and language, which is not part of this record,
        // change nothing either.
        store::apply_synced_audio(s, c.key, c.value);
        SCOPED_TRACE(c.key + " = " + c.value);
        EXPECT_EQ(s.expert_ai, c.expert);
        EXPECT_EQ(s.max_ai, c.max);
        EXPECT_EQ(s.hints_off, c.hints);
        EXPECT_EQ(s.anim_speed, c.anim);
    }
    ui::audio::Settings s;
    s.keys = {{"a", "A"}};
    store::apply_synced_audio(s, "keys", R"([["b","B"]])");
    EXPECT_EQ(s.keys, (std::vector<std::pair<std::string, std::string>>{{"b", "B"}}));
    // One bad pair rejects the new list as a whole, so the keys set before stay.
    store::apply_synced_audio(s, "keys", R"([["c"]])");
    EXPECT_EQ(s.keys, (std::vector<std::pair<std::string, std::string>>{{"b", "B"}}));
    EXPECT_EQ(store::synced_values(s, {}).at("keys"), R"([["b","B"]])");
}

TEST(CloudSyncedTexts, TheStateFileReadsTolerantly) {
    using Values = std::map<std::string, store::Seen>;
    const Values one = {{"walk_speed", {"1.5", 7}}};
    struct Case {
        std::string text;
        std::optional<Values> want;
    };
    // The state may come bare or wrapped in an array, and extra keys are skipped. A missing values
    // key gives an empty state, while a missing changed_at, text after the end or an empty array
    // gives none, so a caller can tell the two apart.
    for (const Case& c : std::vector<Case>{
             {R"({"values":{"walk_speed":{"value":"1.5","changed_at":7}}})", one},
             {R"([{"values":{"walk_speed":{"value":"1.5","changed_at":7}},"x":1}])", one},
             {R"({"other":1})", Values{}},
             {R"({"values":{"walk_speed":{"value":"1.5"}}})", std::nullopt},
             {R"({"values":{}} x)", std::nullopt},
             {"[]", std::nullopt},
             {"", std::nullopt}}) {
        const auto got = store::SyncState::parse(c.text);
        EXPECT_EQ(got ? std::optional<Values>(got->values) : std::nullopt, c.want) << c.text;
    }
    store::SyncState state{one};
    EXPECT_EQ(state.text(), R"({"values":{"walk_speed":{"value":"1.5","changed_at":7}}})");
}

TEST_F(CloudSynced, ABareLanguageAndAnUnknownKey) {
    store::Store s;
    // The text ru has no quotes and so is not a JSON string: the language file keeps en, but the
    // record and the queue below still take the raw text.
    s.set_settings(of({{"language", {"ru", 5}}, {"zz_future", {"{\"a\":1}", 6}}}));
    EXPECT_EQ(ui::language::Settings::load().language, "en");
    const auto state = store::SyncState::load();
    EXPECT_EQ(state.values.at("language"), (store::Seen{"ru", 5}));
    EXPECT_EQ(state.values.at("zz_future"), (store::Seen{"{\"a\":1}", 6}));
    EXPECT_EQ(store::take_pulled(), (std::vector<std::pair<std::string, std::string>>{
                                        {"language", "ru"}, {"zz_future", "{\"a\":1}"}}));
    EXPECT_TRUE(store::take_pulled().empty());
    // Not reported again, but kept in the file.
    const SyncedSettings got = s.settings();
    EXPECT_EQ(got.values.count("zz_future"), 0u);
    EXPECT_EQ(store::SyncState::load().values.count("zz_future"), 1u);
    // A second pull queues behind what is still waiting.
    s.set_settings(of({{"hints_off", {"true", 8}}}));
    s.set_settings(of({{"hints_off", {"false", 9}}}));
    EXPECT_EQ(store::take_pulled(), (std::vector<std::pair<std::string, std::string>>{
                                        {"hints_off", "true"}, {"hints_off", "false"}}));
}

// A "synced.json" that cannot be written (a folder in its place) is logged;
// the next sync keeps the times the last one saw and writes the file then.
TEST_F(CloudSynced, AFailedWriteKeepsTheTimesAndIsWrittenAtTheNextSync) {
    store::Store s;
    // A folder at that path makes the write fail whatever the user's rights are.
    fs::create_directories(cloud() / "synced.json");
    testing::internal::CaptureStderr();
    s.set_settings(of({{"walk_speed", {"1.5", 1000}}, {"language", {"\"en\"", 1001}}}));
    const SyncedSettings got = s.settings();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cloud: synced.json is not written ("), std::string::npos) << err;
    EXPECT_NE(err.find("the next sync writes it again"), std::string::npos) << err;
    EXPECT_EQ(got.values.at("walk_speed"), (SettingValue{"1.5", 1000}));
    EXPECT_EQ(got.values.at("language"), (SettingValue{"\"en\"", 1001}));
    // This stamp was given while the file could not be written, so it lives only in memory; the
    // next sync must repeat it instead of stamping anew.
    const std::uint64_t anim = got.values.at("anim_speed").changed_at;

    fs::remove(cloud() / "synced.json");
    const SyncedSettings next = s.settings();
    EXPECT_EQ(next.values.at("walk_speed"), (SettingValue{"1.5", 1000}));
    EXPECT_EQ(next.values.at("anim_speed").changed_at, anim);
    // The file is read directly, so times held in memory cannot hide a write that did not happen.
    const auto kept = store::SyncState::parse(read_file(cloud() / "synced.json"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->values.at("walk_speed"), (store::Seen{"1.5", 1000}));
    EXPECT_EQ(kept->values.at("language"), (store::Seen{"\"en\"", 1001}));
    EXPECT_EQ(kept->values.at("anim_speed").changed_at, anim);
}

// A change the player makes while a pull waits for the file is kept beside
// the pulled value: the pull reads the file under its lock.
TEST_F(CloudSynced, AUiSaveBeforeAPullsReadLosesNothing) {
    store::Store s;
    {
        std::unique_lock language_lock(ui::language::file_lock());
        std::thread pull([&] { s.set_settings(of({{"language", {"\"ru\"", 11}}})); });
        // The wait gives the pull time to reach the lock. Had it read the file before taking the
        // lock, it would later write back a state without tutorial_completed and undo the change
        // below.
        std::this_thread::sleep_for(50ms);
        ui::language::update([](ui::language::Settings& l) {
            l.tutorial_completed = true;
            return true;
        });
        // The lock must go before the join: the pull waits for it, so joining first would hang
        // both threads.
        language_lock.unlock();
        pull.join();
    }
    {
        std::unique_lock audio_lock(ui::audio::file_lock());
        std::thread pull([&] { s.set_settings(of({{"walk_speed", {"1.5", 12}}})); });
        std::this_thread::sleep_for(50ms);
        auto mine = ui::audio::Settings::load();
        mine.music_volume = 0.25f;
        ui::audio::Settings::save(mine);
        audio_lock.unlock();
        pull.join();
    }
    const auto audio = ui::audio::Settings::load();
    EXPECT_EQ(audio.music_volume, 0.25f);
    EXPECT_EQ(audio.walk_speed, 1.5f);
    const auto language = ui::language::Settings::load();
    EXPECT_TRUE(language.tutorial_completed);
    EXPECT_EQ(language.language, "ru");
}

}  // namespace cloud_synced_tests
}  // namespace
