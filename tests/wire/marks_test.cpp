// The marks, hub list, settings and benchmark messages and the device
// record: the tolerant level reader, the ordered maps, and every limit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "record/record.h"
#include "wire/analytics.h"
#include "wire/cloud.h"
#include "wire/helpers.h"
#include "wire/samples.h"

namespace {

namespace cloud = morvek_wire::cloud;
using morvek_wire::analytics::DeviceInfo;
using wire_test::outcome;
using wire_test::repeat;

TEST(MarkLevel, FourNamesReadAsNamedAndEveryOtherValueAsYellow) {
    using L = cloud::MarkLevel;
    const struct {
        const char* json;
        L level;
    } cases[] = {
        {R"("green")", L::Green}, {R"("fixes")", L::Fixes},    {R"("grey")", L::Grey},
        {R"("red")", L::Red},     {R"("yellow")", L::Yellow},  {R"("purple")", L::Yellow},
        {R"("Red")", L::Yellow},  {R"("")", L::Yellow},        {"3", L::Yellow},
        {"-2.5e3", L::Yellow},    {"null", L::Yellow},         {"true", L::Yellow},
        {"[1,[2]]", L::Yellow},   {R"({"red":1})", L::Yellow},
    };
    // Only the level changes between cases; the rest of the record is fixed and valid. Names match
    // by exact case, so "Red" falls to Yellow, and numbers, arrays and objects are skipped whole,
    // so that the keys after them still read.
    for (const auto& c : cases) {
        const std::string text = std::string(R"({"level":)") + c.json + R"(,"date":"","mark":0})";
        const auto r = record::from_text<cloud::MarkRecord>(text);
        ASSERT_TRUE(r) << text << ": " << record::message(r.error());
        EXPECT_EQ(r->level, c.level) << c.json;
    }
    // The tolerance covers unknown values, not broken JSON: a trailing comma, a cut word, an
    // object key with no value, an unknown escape or a leading zero fails the whole record.
    for (const char* bad : {"[1,]", "nul", R"({"red"})", R"("a\q")", "01"}) {
        const std::string text = std::string(R"({"level":)") + bad + R"(,"date":"","mark":0})";
        EXPECT_FALSE(record::from_text<cloud::MarkRecord>(text)) << bad;
    }
    const struct {
        L level;
        const char* name;
    } names[] = {{L::Green, "green"},
                 {L::Fixes, "fixes"},
                 {L::Grey, "grey"},
                 {L::Yellow, "yellow"},
                 {L::Red, "red"}};
    // Yellow is written under its own name, so a level that came in as "purple" goes out as
    // "yellow"; the received word is not kept. A nullptr mark is written as null.
    for (const auto& n : names) {
        EXPECT_EQ(record::to_text(cloud::MarkRecord{n.level, "", nullptr}),
                  std::string(R"({"level":")") + n.name + R"(","date":"","mark":null})");
    }
}

// Marks whose one map is read from `record_text`.
base::Result<cloud::Marks, record::Error> marks_of(const std::string& maps_text) {
    // Schema and time are fixed to plain values, so a failure comes from `maps_text`. The result
    // is only parsed; callers run validate() themselves.
    return record::from_text<cloud::Marks>(R"({"schema":1,"updated_at":0,"maps":)" + maps_text +
                                           "}");
}

TEST(Marks, RepeatedMapKeysKeepTheLastRepeatedRecordKeysAreRefused) {
    const auto last = marks_of(R"({"a":{"level":"green","date":"","mark":1},)"
                               R"("b":{"level":"grey","date":"","mark":2},)"
                               R"("a":{"level":"red","date":"x","mark":3}})");
    ASSERT_TRUE(last) << record::message(last.error());
    // Three entries were sent but two remain, because the second "a" takes the place of the first.
    ASSERT_EQ(last->maps.size(), 2u);
    // The later record replaces the earlier one whole, date and mark included; the two are not
    // merged.
    EXPECT_EQ(last->maps.at("a"), (cloud::MarkRecord{cloud::MarkLevel::Red, "x", 3}));
    EXPECT_EQ(outcome(last->validate()), "ok");

    // Inside a record the keys are fixed fields, so a second `level` is an error instead of an
    // overwrite. The same holds for `maps` itself below.
    const auto twice = marks_of(R"({"a":{"level":"green","date":"","level":"red","mark":1}})");
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().text, "duplicate field `level`");
    EXPECT_FALSE(
        record::from_text<cloud::Marks>(R"({"schema":1,"updated_at":0,"maps":{},"maps":{}})"));
    // `mark` has no default: leaving it out fails the read.
    EXPECT_EQ(marks_of(R"({"a":{"level":"green","date":""}})").error().text,
              "missing field `mark`");

    // The settings map follows the same rule as the marks map: the last "k" wins, with its own
    // time.
    const auto settings = record::from_text<cloud::SyncedSettings>(
        R"({"schema":1,"values":{"k":{"value":"1","changed_at":1},"k":{"value":"2","changed_at":2}}})");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->values.at("k"), (cloud::SettingValue{"2", 2}));
}

TEST(Marks, AMarkIsMeasuredAsItsCompactText) {
    // A string mark of `n` bytes written compactly: its quotes and n - 2 letters.
    const auto mark_of = [](std::size_t n) { return record::Value(std::string(n - 2, 'm')); };
    cloud::Marks m;
    // 4094 letters and two quotes make 4096 bytes, exactly the limit; the next mark has one letter
    // more.
    m.maps["a"] = {cloud::MarkLevel::Green, "", mark_of(4096)};
    EXPECT_EQ(outcome(m.validate()), "ok");
    m.maps["a"].mark = mark_of(4097);
    EXPECT_EQ(outcome(m.validate()), "mark: 4097 is over the limit 4096");

    // Received with white space: ["mmm…"] is 4096 bytes written compactly.
    const std::string spaced = R"({"level":"grey","date":"","mark":[ )" + std::string(100, ' ') +
                               "\"" + std::string(4092, 'm') + "\"\n ]}";
    // The compact form is [ + quote + 4092 letters + quote + ] = 4096 bytes. As received, the mark
    // has another 103 bytes of white space, 4199 in all, so it passes only if the white space is
    // not counted.
    const auto received = marks_of(R"({"a":)" + spaced + "}");
    ASSERT_TRUE(received) << record::message(received.error());
    EXPECT_EQ(outcome(received->validate()), "ok");
}

TEST(Marks, ChecksInOrderAndTheirLimits) {
    using Change = void (*)(cloud::Marks&);
    // Each case changes a fresh sample and names the first error validate() should give. Where a
    // case breaks two things, the message shows which check runs first. The lambdas capture
    // nothing, which lets them convert to the plain function pointer `Change`.
    const struct {
        Change change;
        const char* result;
    } cases[] = {
        {[](cloud::Marks&) {}, "ok"},
        {[](cloud::Marks& m) { m.maps["Isle"].date = ""; }, "ok"},
        {[](cloud::Marks& m) { m.maps["Isle"].date = std::string(16, '1'); }, "ok"},
        {[](cloud::Marks& m) { m.maps["Isle"].date = std::string(17, '1'); },
         "date: 17 is over the limit 16"},
        {[](cloud::Marks& m) { m.maps["Isle"].date = "1\t2"; }, "date: control character"},
        {[](cloud::Marks& m) { m.maps["a/b"]; }, "map: path separator in a key"},
        {[](cloud::Marks& m) { m.maps[""]; }, "map: empty"},
        {[](cloud::Marks& m) { m.updated_at = 4102444801; },
         "updated_at: 4102444801 is over the limit 4102444800"},
        {[](cloud::Marks& m) {
             // Both fields are wrong and the schema is reported, so the version is checked before
             // the time.
             m.schema = 0;
             m.updated_at = 4102444801;
         },
         "schema: unsupported schema version"},
        // Ascending key order: "Alpha" is checked before "Isle".
        {[](cloud::Marks& m) {
             m.maps["Isle"].date = std::string(17, '1');
             m.maps["Alpha\n"];
         },
         "map: control character"},
        // A record's date before its mark.
        {[](cloud::Marks& m) {
             // The mark is over its limit as well, at 5000 letters and two quotes, yet the date is
             // what gets reported.
             m.maps["Isle"] = {cloud::MarkLevel::Red, "\n", std::string(5000, 'm')};
         },
         "date: control character"},
    };
    // The cases have no names, so a failure prints the index in the table, counted from 0.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A new sample each time keeps one case's change from leaking into the next.
        auto m = wire_samples::marks();
        cases[i].change(m);
        EXPECT_EQ(outcome(m.validate()), cases[i].result) << "case " << i;
    }

    cloud::Marks many;
    // Indexing with a new key creates a default record, and the check below shows that such a
    // record is valid. The keys map0 to map4999 fill the map to its limit.
    for (int i = 0; i < 5000; ++i) many.maps["map" + std::to_string(i)];
    EXPECT_EQ(outcome(many.validate()), "ok");
    // One bad date among 5000 records is still found: a full map has its records checked too.
    many.maps["map9"].date = std::string(17, '1');
    EXPECT_EQ(outcome(many.validate()), "date: 17 is over the limit 16");
    // This is entry 5001, while map9 still has its bad date. The count is reported, so the size is
    // checked before any record is looked at.
    many.maps["."];
    EXPECT_EQ(outcome(many.validate()), "maps: 5001 is over the limit 5000");
}

TEST(HubList, ItemsAndTheirLimits) {
    using Change = void (*)(cloud::HubList&);
    const struct {
        Change change;
        const char* result;
    } cases[] = {
        {[](cloud::HubList&) {}, "ok"},
        {[](cloud::HubList& h) { h.items[0].version = std::string(32, 'v'); }, "ok"},
        {[](cloud::HubList& h) { h.items[0].version = std::string(33, 'v'); },
         "hub version: 33 is over the limit 32"},
        {[](cloud::HubList& h) { h.items[0].version = "1\u0080"; },
         "hub version: control character"},
        {[](cloud::HubList& h) { h.items[1].id = ".."; }, "hub id: path separator in a key"},
        {[](cloud::HubList& h) { h.items[1].id = ""; }, "hub id: empty"},
        {[](cloud::HubList& h) {
             // Item 0's version is reported before item 1's empty id: the items are checked in
             // list order, each one finished before the next.
             h.items[1].id = "";
             h.items[0].version = "\n";
         },
         "hub version: control character"},
        {[](cloud::HubList& h) { h.updated_at = 4102444801; },
         "updated_at: 4102444801 is over the limit 4102444800"},
        {[](cloud::HubList& h) { h.items.assign(1000, h.items[0]); }, "ok"},
        {[](cloud::HubList& h) {
             // Every item here has a bad id and a bad version, but the count is checked first and
             // hides them.
             h.items.assign(1001, {"..", cloud::HubKind::Map, "\n"});
         },
         "items: 1001 is over the limit 1000"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto h = wire_samples::hub_list();
        cases[i].change(h);
        EXPECT_EQ(outcome(h.validate()), cases[i].result) << "case " << i;
    }
}

TEST(SyncedSettings, ValuesAndTheirLimits) {
    using Change = void (*)(cloud::SyncedSettings&);
    const struct {
        Change change;
        const char* result;
    } cases[] = {
        {[](cloud::SyncedSettings&) {}, "ok"},
        {[](cloud::SyncedSettings& s) {
             // The limit counts characters, not bytes: 512 of these two-byte letters are 1024
             // bytes and still pass.
             s.values["a"] = {repeat("щ", 512), 0};
         },
         "ok"},
        {[](cloud::SyncedSettings& s) {
             // Line breaks and tabs are allowed in a setting's value, unlike in a mark's date or a
             // hub version.
             s.values["a"] = {"line\nfeed\t", 0};
         },
         "ok"},
        {[](cloud::SyncedSettings& s) {
             // An empty value is a valid setting; only the key has to pass the key rules.
             s.values["a"] = {"", 0};
         },
         "ok"},
        {[](cloud::SyncedSettings& s) {
             s.values["a"] = {repeat("щ", 513), 0};
         },
         "setting value: 513 is over the limit 512"},
        {[](cloud::SyncedSettings& s) {
             s.values["a"] = {"", 4102444801};
         },
         "changed_at: 4102444801 is over the limit 4102444800"},
        {[](cloud::SyncedSettings& s) {
             // Value and time are both over their limits; the value is checked first.
             s.values["a"] = {std::string(513, 'v'), 4102444801};
         },
         "setting value: 513 is over the limit 512"},
        {[](cloud::SyncedSettings& s) { s.values["a\\b"]; }, "setting: path separator in a key"},
        {[](cloud::SyncedSettings& s) { s.values[std::string(129, 'k')]; },
         "setting: 129 is over the limit 128"},
        {[](cloud::SyncedSettings& s) { s.schema = 2; }, "schema: unsupported schema version"},
        {[](cloud::SyncedSettings& s) {
             // 255 new keys give 257 because the sample already holds two others. Changing the
             // number of settings in the sample changes this result.
             for (int i = 0; i < 255; ++i) s.values["k" + std::to_string(i)];
         },
         "values: 257 is over the limit 256"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto s = wire_samples::synced_settings();
        cases[i].change(s);
        EXPECT_EQ(outcome(s.validate()), cases[i].result) << "case " << i;
    }
}

TEST(BenchReport, ChecksInOrderAndTheirLimits) {
    using Change = void (*)(cloud::BenchReport&);
    const struct {
        Change change;
        const char* result;
    } cases[] = {
        {[](cloud::BenchReport&) {}, "ok"},
        {[](cloud::BenchReport& r) {
             // The version is reported under the name `morvek`, and before the device, whose os is
             // empty here as well.
             r.version = "";
             r.device.os = "";
         },
         "morvek: empty"},
        {[](cloud::BenchReport& r) { r.version = std::string(33, '1'); },
         "morvek: 33 is over the limit 32"},
        {[](cloud::BenchReport& r) {
             // The time also comes before the device.
             r.at = 4102444801;
             r.device.os = "";
         },
         "at: 4102444801 is over the limit 4102444800"},
        {[](cloud::BenchReport& r) {
             // The device comes before the settings, whose key "a/b" is refused when it is the
             // only fault.
             r.device.os = "";
             r.settings["a/b"];
         },
         "os: empty"},
        {[](cloud::BenchReport& r) {
             // Forty scenes are over the limit of 32, but the settings are checked first.
             r.settings["a/b"];
             r.scenes.resize(40);
         },
         "settings: path separator in a key"},
        {[](cloud::BenchReport& r) { r.scenes.resize(32, r.scenes[0]); }, "ok"},
        {[](cloud::BenchReport& r) { r.scenes.resize(33); }, "scenes: 33 is over the limit 32"},
        {[](cloud::BenchReport& r) {
             // The report is about scene 0's frames, the last of its fields to be checked,
             // although scene 1's name was changed too.
             r.scenes[1].name = "a/b";
             r.scenes[0].frames = 10000001;
         },
         "frames: 10000001 is over the limit 10000000"},
        {[](cloud::BenchReport& r) {
             // Within a scene the name is checked before the times.
             r.scenes[1].name = "";
             r.scenes[1].median_ms = -1;
         },
         "scene: empty"},
        {[](cloud::BenchReport& r) { r.scenes[0].median_ms = 600000.0f; }, "ok"},
        {[](cloud::BenchReport& r) { r.scenes[0].median_ms = -0.0f; }, "ok"},
        {[](cloud::BenchReport& r) { r.scenes[0].median_ms = 600000.1f; },
         "median_ms: not a finite number in range"},
        {[](cloud::BenchReport& r) { r.scenes[0].median_ms = std::nanf(""); },
         "median_ms: not a finite number in range"},
        {[](cloud::BenchReport& r) {
             // p99_ms is checked before frames, which is one over its limit here.
             r.scenes[0].p99_ms = -0.5f;
             r.scenes[0].frames = 10000001;
         },
         "p99_ms: not a finite number in range"},
        {[](cloud::BenchReport& r) { r.scenes[0].p99_ms = std::numeric_limits<float>::infinity(); },
         "p99_ms: not a finite number in range"},
    };
    // Times run from 0 to 600000, both ends included. Negative zero passes because it compares
    // equal to 0. Floats near 600000 are 0.0625 apart, so 600000.1f is stored as 600000.125 and is
    // truly over the limit. NaN and infinity get the same message as a value out of range.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto r = wire_samples::bench_report();
        cases[i].change(r);
        EXPECT_EQ(outcome(r.validate()), cases[i].result) << "case " << i;
    }
}

TEST(DeviceInfo, ChecksInKeyOrder) {
    using Change = void (*)(DeviceInfo&);
    // Of the strings, os must not be empty, while os_version, gpu, gpu_driver and phone may be.
    // Lengths count characters: 256 two-byte letters pass as a gpu, though they take 512 bytes.
    const struct {
        Change change;
        const char* result;
    } cases[] = {
        {[](DeviceInfo& d) { d.os_version = d.gpu = d.gpu_driver = ""; }, "ok"},
        {[](DeviceInfo& d) { d.os = ""; }, "os: empty"},
        {[](DeviceInfo& d) { d.os = std::string(257, 'o'); }, "os: 257 is over the limit 256"},
        {[](DeviceInfo& d) { d.gpu = repeat("г", 256); }, "ok"},
        {[](DeviceInfo& d) { d.gpu = std::string(257, 'g'); }, "gpu: 257 is over the limit 256"},
        {[](DeviceInfo& d) { d.gpu = "a\nb"; }, "gpu: control character"},
        {[](DeviceInfo& d) {
             // Both fields are wrong; gpu_driver stands before cpu_cores in the key order and is
             // reported.
             d.gpu_driver = "\x01";
             d.cpu_cores = 2000;
         },
         "gpu_driver: control character"},
        {[](DeviceInfo& d) { d.cpu_cores = 1024; }, "ok"},
        {[](DeviceInfo& d) { d.cpu_cores = 1025; }, "cpu_cores: 1025 is over the limit 1024"},
        {[](DeviceInfo& d) { d.ram_mb = 4000000; }, "ok"},
        {[](DeviceInfo& d) { d.ram_mb = 4000001; }, "ram_mb: 4000001 is over the limit 4000000"},
        {[](DeviceInfo& d) { d.screen_w = 16385; }, "screen_w: 16385 is over the limit 16384"},
        {[](DeviceInfo& d) { d.screen_h = 16385; }, "screen_h: 16385 is over the limit 16384"},
        {[](DeviceInfo& d) { d.scale_pct = 1001; }, "scale_pct: 1001 is over the limit 1000"},
        {[](DeviceInfo& d) { d.phone = ""; }, "ok"},
        {[](DeviceInfo& d) { d.phone = std::string(257, 'p'); },
         "phone: 257 is over the limit 256"},
        {[](DeviceInfo& d) {
             // phone is checked last, after scale_pct, although both are wrong here.
             d.phone = "\t";
             d.scale_pct = 1001;
         },
         "scale_pct: 1001 is over the limit 1000"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto d = wire_samples::device();
        cases[i].change(d);
        EXPECT_EQ(outcome(d.validate()), cases[i].result) << "case " << i;
    }
}

TEST(DeviceInfo, ReadWithoutChecksPhoneAbsentWhenMissingOrNull) {
    const std::string golden = wire_test::seed("device_info.json");
    const std::string without = record::to_text(wire_samples::device());
    // The sample has no phone, and an absent phone is left out of the text instead of being
    // written as null.
    EXPECT_EQ(without.find("phone"), std::string::npos);
    EXPECT_EQ(record::from_text<DeviceInfo>(without)->phone, std::nullopt);
    std::string null_phone = golden;
    // The 9 bytes are the seven of Pixel 8 and its two quotes. The quotes have to go too, or the
    // value would be the string "null" and not a JSON null.
    null_phone.replace(null_phone.find("\"Pixel 8\""), 9, "null");
    EXPECT_EQ(*record::from_text<DeviceInfo>(null_phone), wire_samples::device());

    DeviceInfo empty_phone = wire_samples::device();
    // An empty phone differs from an absent one: it is written as "" and reads back as "".
    empty_phone.phone = "";
    // Dropping the closing brace and adding the key at the end also fixes the order: phone is
    // written last.
    EXPECT_EQ(record::to_text(empty_phone),
              without.substr(0, without.size() - 1) + R"(,"phone":""})");
    EXPECT_EQ(*record::from_text<DeviceInfo>(record::to_text(empty_phone)), empty_phone);

    // Not validated while read: an empty os reads.
    const auto unchecked = record::from_text<DeviceInfo>(
        R"({"os":"","os_version":"","gpu":"","gpu_driver":"","cpu_cores":5000,"ram_mb":0,)"
        R"("screen_w":0,"screen_h":0,"scale_pct":0})");
    // cpu_cores is 5000, over its limit of 1024, and os is empty, yet the read succeeds. Only
    // validate() applies the limits, and it stops at os, the first in key order.
    ASSERT_TRUE(unchecked);
    EXPECT_EQ(outcome(unchecked->validate()), "os: empty");

    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {R"({"os":"linux"})", "missing field `os_version`"},
        {golden.substr(0, golden.size() - 1) + R"(,"os":"again"})", "duplicate field `os`"},
        {R"([])", "invalid length 0, expected struct DeviceInfo with 10 elements"},
        {R"(1)", "invalid type: integer `1`, expected struct DeviceInfo"},
    };
    // The first missing key is the one named. The count of 10 elements includes the optional
    // phone. The second `os` is added by cutting the golden's closing brace and writing a new end.
    for (const auto& c : cases) {
        const auto r = record::from_text<DeviceInfo>(c.text);
        ASSERT_FALSE(r) << c.text;
        // `text` is the message without its position; record::message() adds the line and column.
        EXPECT_EQ(r.error().text, c.error) << c.text;
    }
}

TEST(Widths, RamAndFramesAreThirtyTwoBitsWide) {
    std::string device = wire_test::seed("device_info.json");
    // 4294967296 is 2^32, one more than 32 bits can hold. It has to be refused while reading, as a
    // silent wrap would turn it into 0, which is within the limit. The replacement takes the first
    // 16384 in the golden text, so it depends on that text's values and order.
    device.replace(device.find("16384"), 5, "4294967296");
    EXPECT_EQ(record::from_text<DeviceInfo>(device).error().text,
              "invalid value: integer `4294967296`, expected u32");
    EXPECT_EQ(record::from_text<cloud::BenchScene>(
                  R"({"name":"a","median_ms":1,"p99_ms":1,"frames":4294967296})")
                  .error()
                  .text,
              "invalid value: integer `4294967296`, expected u32");
    // 4294967295 is 2^32 - 1, the largest value that fits. It reads although validate() allows at
    // most 10000000 frames: reading checks the width, validate() the limit.
    EXPECT_EQ(record::from_text<cloud::BenchScene>(
                  R"({"name":"a","median_ms":1,"p99_ms":1,"frames":4294967295})")
                  ->frames,
              4294967295u);
}

}  // namespace
