// Crash reports, battle uploads and deletion requests: their golden texts,
// the upload's value tree with its keys sorted at every level and its frame,
// and the order and limits of their checks.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "record/record.h"
#include "wire/analytics.h"
#include "wire/analytics_samples.h"
#include "wire/frame.h"
#include "wire/helpers.h"

namespace {

namespace analytics = morvek_wire::analytics;
using analytics::BattleUpload;
using analytics::CrashReport;
using wire_test::outcome;
using wire_test::repeat;

std::string upload_text(const BattleUpload& u) {
    // The upload is written through its value tree, the same tree that goes into the frame, so the
    // text tests and the frame test cover one form.
    return record::to_text(analytics::to_value(u));
}

TEST(CrashReport, GoldenTextAndDeletionRequest) {
    const CrashReport report = analytics_samples::crash_report();
    EXPECT_EQ(record::to_text(report), wire_test::seed("crash_report.json"));
    EXPECT_EQ(outcome(report.validate()), "ok");
    // A save left out as too large is named; the report reads back.
    CrashReport left_out = report;
    // The two flags go together in this direction only: a report that has a save and also says it
    // was too large is refused by `validate()`.
    left_out.has_save = false;
    left_out.save_too_large = true;
    const std::string text = record::to_text(left_out);
    // The two save flags are the last keys of the report, in this order.
    EXPECT_TRUE(text.ends_with(R"("has_save":false,"save_too_large":true})")) << text;
    EXPECT_EQ(record::from_text<CrashReport>(text), left_out);
    const analytics::InstallDelete del{1, analytics_samples::INSTALL};
    EXPECT_EQ(record::to_text(del), wire_test::seed("install_delete.json"));
    EXPECT_EQ(outcome(del.validate()), "ok");

    // The id has exactly 32 lowercase hex digits. With schema 2 and an empty id, the schema error
    // is the one reported.
    const struct {
        analytics::InstallDelete del;
        const char* result;
    } cases[] = {
        {{2, analytics_samples::INSTALL}, "schema: unsupported schema version"},
        {{2, ""}, "schema: unsupported schema version"},
        {{1, ""}, "install_id: too short"},
        {{1, analytics_samples::INSTALL + "0"}, "install_id: 33 is over the limit 32"},
        {{1, std::string(32, 'G')}, "install_id: not lowercase hex"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.del.validate()), c.result);
}

TEST(CrashReport, ChecksInTheirOrder) {
    using Change = void (*)(CrashReport&);
    // Panic text and log lines take control characters, since line breaks, tabs and colour codes
    // belong in them; they are limited in length alone and may be empty. Lengths are in
    // characters, so 65536 two-byte letters fit though they fill 131072 bytes. A line feed counts
    // too: 2000 letters and "\n" make 2001. The screen, in contrast, may not be empty.
    const struct {
        Change change;
        const char* result;
    } cases[] = {
        {[](CrashReport& r) { r.at = 0; }, "ok"},
        {[](CrashReport& r) { r.at = 4102444800; }, "ok"},
        {[](CrashReport& r) { r.at = 4102444801; }, "at: 4102444801 is over the limit 4102444800"},
        {[](CrashReport& r) { r.panic_text = repeat("ж", 65536); }, "ok"},
        {[](CrashReport& r) { r.panic_text = std::string(65537, 'p'); },
         "panic_text: 65537 is over the limit 65536"},
        {[](CrashReport& r) { r.panic_text = repeat("ж", 65537); },
         "panic_text: 65537 is over the limit 65536"},
        {[](CrashReport& r) { r.panic_text = ""; }, "ok"},
        {[](CrashReport& r) { r.panic_text = "line\nline\tcell\x01\u0085"; }, "ok"},
        {[](CrashReport& r) { r.log.assign(200, std::string(2000, 'l')); }, "ok"},
        {[](CrashReport& r) { r.log.assign(201, ""); }, "log: 201 is over the limit 200"},
        {[](CrashReport& r) { r.log[1] = std::string(2001, 'l'); },
         "log line: 2001 is over the limit 2000"},
        {[](CrashReport& r) { r.log[1] = repeat("ё", 2000) + "\n"; },
         "log line: 2001 is over the limit 2000"},
        {[](CrashReport& r) {
             r.log = {"", "\x1b[31mred\x1b[0m", ""};
         },
         "ok"},
        {[](CrashReport& r) { r.log.clear(); }, "ok"},
        {[](CrashReport& r) { r.settings["a/b"] = ""; }, "settings: path separator in a key"},
        {[](CrashReport& r) { r.settings.clear(); }, "ok"},
        {[](CrashReport& r) { r.screen = ""; }, "screen: empty"},
        {[](CrashReport& r) { r.screen = "unknown"; }, "ok"},
        {[](CrashReport& r) {
             // The flag for a save that was too large is valid once the report has no save.
             r.has_save = false;
             r.save_too_large = true;
         },
         "ok"},
        {[](CrashReport& r) { r.save_too_large = true; }, "save_too_large: set with has_save"},
        // Several faults: the first in the rows' order.
        {[](CrashReport& r) {
             // Both fields are empty and would give the same kind of error, so the field name in
             // the text shows which was checked first.
             r.platform = "";
             r.game = "";
         },
         "platform: empty"},
        {[](CrashReport& r) {
             r.game = "a\\b";
             r.screen = "";
         },
         "game: path separator in a key"},
        {[](CrashReport& r) {
             // The screen is checked before the time, and the next rows continue the chain: time,
             // settings, panic text, log.
             r.screen = "";
             r.at = 4102444801;
         },
         "screen: empty"},
        {[](CrashReport& r) {
             r.at = 4102444801;
             // Naming the key is enough: `operator[]` inserts it with an empty value, and the
             // slash in the key is the fault.
             r.settings["a/b"];
         },
         "at: 4102444801 is over the limit 4102444800"},
        {[](CrashReport& r) {
             r.settings["a/b"];
             r.panic_text = std::string(65537, 'p');
         },
         "settings: path separator in a key"},
        {[](CrashReport& r) {
             // The long panic text hides the log's fault. The row after this one has too many
             // lines that are also too long, and reports the number of lines first.
             r.panic_text = std::string(65537, 'p');
             r.log.assign(201, "");
         },
         "panic_text: 65537 is over the limit 65536"},
        {[](CrashReport& r) { r.log.assign(201, std::string(2001, 'l')); },
         "log: 201 is over the limit 200"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Rows that set `log[1]` rely on the sample having at least two log lines.
        auto r = analytics_samples::crash_report();
        cases[i].change(r);
        EXPECT_EQ(outcome(r.validate()), cases[i].result) << "case " << i;
    }
}

TEST(BattleUpload, ValueTreeKeysSortedAtEveryLevel) {
    BattleUpload u = analytics_samples::battle_upload();
    EXPECT_EQ(upload_text(u), wire_test::seed("battle_upload.json"));
    EXPECT_EQ(outcome(u.validate()), "ok");
    // The largest u64 must come out digit for digit. As a signed number it would print as -1, and
    // as a double it would be rounded to 18446744073709551616.
    EXPECT_NE(upload_text(u).find(R"("rules":18446744073709551615,)"), std::string::npos);
    // Sorting applies inside nested objects as well: `foe_losses` comes first and `winner` last,
    // whatever the order of the struct's fields.
    EXPECT_NE(upload_text(u).find(
                  R"("outcome":{"foe_losses":120,"player_losses":41,"turns":9,"winner":"player"})"),
              std::string::npos);

    // The header's first key: `ai`, else `commit`, else `ended_at`.
    EXPECT_EQ(upload_text(u).rfind(R"({"ai":{"improved":true,"max":false,"max_guard":true},)", 0),
              0u);
    // Searching backwards from position 0 can match at the very start alone, so these lines test a
    // prefix. Removing `ai` and then `commit` brings the next key in sorted order to the front.
    u.ai.reset();
    EXPECT_EQ(upload_text(u).rfind(R"({"commit":"909de07","ended_at":)", 0), 0u);
    u.commit.reset();
    EXPECT_EQ(upload_text(u).rfind(R"({"ended_at":1767225900,)", 0), 0u);

    // Absent optional fields have no key; an empty list is written.
    u.mod_hash.reset();
    // Unlike the optional fields, the lists stay in the text as `[]`, so a reader can count on
    // their keys.
    u.tags.clear();
    u.experiments.clear();
    const std::string bare = upload_text(u);
    // The search for "null" makes sure that an absent field is left out and not written with a
    // null value.
    for (const char* key : {"\"ai\"", "\"commit\"", "\"mod_hash\"", "null"}) {
        EXPECT_EQ(bare.find(key), std::string::npos) << key;
    }
    EXPECT_NE(bare.find(R"("experiments":[],)"), std::string::npos);
    // The closing brace is part of the search: `tags` sorts last, so nothing follows it in the
    // object.
    EXPECT_NE(bare.find(R"("tags":[]})"), std::string::npos);
    // Absent optional fields and empty lists are valid as well as writable.
    EXPECT_EQ(outcome(u.validate()), "ok");
}

TEST(BattleUpload, TravelsAsTheFramesHeaderWithTheExcerptAsBody) {
    const BattleUpload u = analytics_samples::battle_upload();
    const std::vector<std::uint8_t> excerpt{'h', 'e', 'l', 'l', 'o'};
    const auto frame = morvek_wire::frame::encode(analytics::to_value(u), excerpt);
    // The frame is dereferenced and indexed below, so a failed encode has to end the test here.
    ASSERT_TRUE(frame);
    const std::string header = wire_test::seed("battle_upload.json");
    // The layout is a four-byte header length, the header's JSON, then the body, with nothing
    // between or after them. A wrong size ends the test before the offsets below are used.
    ASSERT_EQ(frame->size(), 4 + header.size() + excerpt.size());
    // The length is little-endian: the first byte is the low one. A header of 300 bytes would
    // begin 44, 1, since 44 + 1 * 256 = 300. The bytes are widened before the shift so that the
    // comparison is made in `size_t`.
    EXPECT_EQ(std::size_t{(*frame)[0]} | std::size_t{(*frame)[1]} << 8, header.size());
    // The two high bytes are zero because this header is shorter than 65536 bytes.
    EXPECT_EQ((*frame)[2], 0);
    EXPECT_EQ((*frame)[3], 0);
    EXPECT_EQ(std::string(frame->begin() + 4, frame->begin() + 4 + header.size()), header);
    // The excerpt is five bytes long, so the frame's last five must be the body unchanged.
    EXPECT_EQ(std::vector<std::uint8_t>(frame->end() - 5, frame->end()), excerpt);
}

TEST(BattleUpload, ChecksInTheirOrder) {
    using Change = void (*)(BattleUpload&);
    // A commit is either the exact word "unknown" or lowercase hex: seven and forty digits pass,
    // three and forty-one fail, and "unknown0" is judged as hex. Tags may repeat, as eight equal
    // ones pass. A battle may end in the second it started, and zero is valid for both times and
    // for `rules`.
    const struct {
        Change change;
        const char* result;
    } cases[] = {
        {[](BattleUpload& u) { u.ended_at = u.started_at; }, "ok"},
        {[](BattleUpload& u) { u.ended_at = u.started_at - 1; }, "ended_at: before the start"},
        {[](BattleUpload& u) { u.started_at = u.ended_at = 0; }, "ok"},
        {[](BattleUpload& u) { u.started_at = 4102444801; },
         "started_at: 4102444801 is over the limit 4102444800"},
        {[](BattleUpload& u) {
             // Three rules are broken: both times are over the ceiling and the end is before the
             // start. The start's ceiling is reported, so it is checked first.
             u.started_at = 4102444802;
             u.ended_at = 4102444801;
         },
         "started_at: 4102444802 is over the limit 4102444800"},
        {[](BattleUpload& u) { u.ended_at = 4102444801; },
         "ended_at: 4102444801 is over the limit 4102444800"},
        {[](BattleUpload& u) { u.record_sha256.pop_back(); }, "record_sha256: too short"},
        {[](BattleUpload& u) { u.record_sha256 += "0"; }, "record_sha256: 65 is over the limit 64"},
        {[](BattleUpload& u) {
             // Digits are unchanged by `toupper`, so the row relies on the sample hash having at
             // least one letter. The length stays right, which leaves the alphabet as the fault.
             for (char& c : u.record_sha256) c = static_cast<char>(std::toupper(c));
         },
         "record_sha256: not lowercase hex"},
        {[](BattleUpload& u) { u.record_len = 4194304; }, "ok"},
        {[](BattleUpload& u) { u.record_len = 4194305; },
         "record_len: 4194305 is over the limit 4194304"},
        {[](BattleUpload& u) { u.commit = "unknown"; }, "ok"},
        {[](BattleUpload& u) { u.commit = "909de07"; }, "ok"},
        {[](BattleUpload& u) { u.commit = std::string(40, 'f'); }, "ok"},
        {[](BattleUpload& u) { u.commit = "abc"; }, "commit: too short"},
        {[](BattleUpload& u) { u.commit = ""; }, "commit: too short"},
        {[](BattleUpload& u) { u.commit = std::string(41, 'a'); },
         "commit: 41 is over the limit 40"},
        {[](BattleUpload& u) { u.commit = "UNKNOWN"; }, "commit: not lowercase hex"},
        {[](BattleUpload& u) { u.commit = "unknown0"; }, "commit: not lowercase hex"},
        {[](BattleUpload& u) { u.commit.reset(); }, "ok"},
        {[](BattleUpload& u) { u.tags.assign(8, analytics::BattleTag::Autobattle); }, "ok"},
        {[](BattleUpload& u) { u.tags.assign(9, analytics::BattleTag::Autobattle); },
         "tags: 9 is over the limit 8"},
        {[](BattleUpload& u) { u.mod_hash.reset(); }, "ok"},
        {[](BattleUpload& u) { u.mod_hash->pop_back(); }, "mod_hash: too short"},
        {[](BattleUpload& u) { u.map_hash = "0123456789ABCDEF"; }, "map_hash: not lowercase hex"},
        {[](BattleUpload& u) { u.experiments.assign(65, "x"); },
         "experiments: 65 is over the limit 64"},
        {[](BattleUpload& u) { u.outcome.turns = 100001; },
         "turns: 100001 is over the limit 100000"},
        {[](BattleUpload& u) { u.outcome.foe_losses = 1000001; },
         "foe_losses: 1000001 is over the limit 1000000"},
        {[](BattleUpload& u) { u.rules = 0; }, "ok"},
        // Several faults: the first in the rows' order.
        {[](BattleUpload& u) {
             // From here each row pairs two faults, and together they follow the upload from its
             // version to its commit.
             u.morvek = "";
             u.platform = "";
         },
         "morvek: empty"},
        {[](BattleUpload& u) {
             u.game = "";
             u.map = "";
         },
         "game: empty"},
        {[](BattleUpload& u) {
             u.map = "a/b";
             u.map_hash = "";
         },
         "map: path separator in a key"},
        {[](BattleUpload& u) {
             // The optional `mod_hash` is checked when it is present, and an empty string counts
             // as present; it comes after the map's hash.
             u.map_hash = "";
             u.mod_hash = "";
         },
         "map_hash: too short"},
        {[](BattleUpload& u) {
             // The list holds one empty name. That is an error of the entry, reported under the
             // list's field in the following row, where nothing earlier hides it.
             u.mod_hash = "";
             u.experiments = {""};
         },
         "mod_hash: too short"},
        {[](BattleUpload& u) {
             // Nine tags are one over the limit, but the experiments are checked earlier, entries
             // included.
             u.experiments = {""};
             u.tags.resize(9);
         },
         "experiments: empty"},
        {[](BattleUpload& u) {
             u.tags.resize(9);
             u.outcome.turns = 100001;
         },
         "tags: 9 is over the limit 8"},
        {[](BattleUpload& u) {
             // The outcome's numbers are checked before the times.
             u.outcome.turns = 100001;
             u.started_at = 4102444801;
         },
         "turns: 100001 is over the limit 100000"},
        {[](BattleUpload& u) {
             // An end of 0 is before the sample's start, and this relation is checked before the
             // record's hash.
             u.ended_at = 0;
             u.record_sha256 = "";
         },
         "ended_at: before the start"},
        {[](BattleUpload& u) {
             u.record_sha256 = "";
             u.record_len = 4194305;
         },
         "record_sha256: too short"},
        {[](BattleUpload& u) {
             // The commit is checked after the record's length, although its key sorts near the
             // front of the written text: check order and key order are independent.
             u.record_len = 4194305;
             u.commit = "abc";
         },
         "record_len: 4194305 is over the limit 4194304"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Several rows need the sample to have `mod_hash` set, because they change it through
        // `->`. A new sample per row also restores what an earlier row reset.
        auto u = analytics_samples::battle_upload();
        cases[i].change(u);
        EXPECT_EQ(outcome(u.validate()), cases[i].result) << "case " << i;
    }
}

}  // namespace
