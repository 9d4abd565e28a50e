// The cloud messages: their golden texts both ways, the strict readers, and
// the order of each message's checks.
#include "wire/cloud.h"

#include <gtest/gtest.h>

#include <string>

#include "record/record.h"
#include "wire/helpers.h"
#include "wire/samples.h"

namespace {

namespace cloud = morvek_wire::cloud;
using wire_test::outcome;
using wire_test::seed;

// The value writes its golden text, the text reads back as the value, and
// the value passes its checks.
template <class T>
void golden(const std::string& file, const T& value) {
    // The checks below run for many files, so a failure needs the file's name to be traced to its
    // message.
    SCOPED_TRACE(file);
    const std::string text = seed(file);
    // The comparison is on the exact text, so key order, spacing and number format are part of
    // what is fixed here.
    EXPECT_EQ(record::to_text(value), text);
    const auto back = record::from_text<T>(text);
    // A failed read has no value, so the helper must return before `*back` is used. It returns
    // from this helper alone; the caller goes on with the next file.
    ASSERT_TRUE(back) << record::message(back.error());
    EXPECT_TRUE(*back == value);
    // Some messages have no checks of their own. The branch is discarded at compile time for them,
    // because `value.validate()` would not compile.
    if constexpr (morvek_wire::Validate<T>) {
        EXPECT_EQ(outcome(value.validate()), "ok");
    }
}

TEST(CloudMessages, GoldenTextsBothWays) {
    golden("account_new.json", cloud::AccountNew{});
    golden("account_new_key.json", cloud::AccountNew{1, wire_samples::KEY});
    golden("account_created.json", cloud::AccountCreated{wire_samples::KEY});
    golden("link_issued.json", cloud::LinkIssued{"ABCD-EFGH", 4102444800});
    // The spaces, dashes and lower case are deliberate input: writing and reading must both keep
    // the code untouched.
    golden("link_redeem.json", cloud::LinkRedeem{1, " ab-cd-ef-gh "});
    golden("link_redeemed.json", cloud::LinkRedeemed{wire_samples::KEY + wire_samples::DEVICE_ID});
    golden("save_meta.json", wire_samples::save_meta());
    golden("save_list.json", wire_samples::save_list());
    golden("save_put.json", cloud::SavePut{"s-1", 5});
    golden("ack.json", morvek_wire::Ack{"c-7", true});
    golden("marks.json", wire_samples::marks());
    golden("hub_list.json", wire_samples::hub_list());
    golden("synced_settings.json", wire_samples::synced_settings());
    golden("bench_report.json", wire_samples::bench_report());
    golden("device_info.json", wire_samples::phone_device());
}

// The golden save header with one key's value replaced, or left out when
// `value` is empty.
std::string meta_with(std::string_view key, std::string_view value) {
    // The key must occur in the golden text, since the search result is used without a test for
    // "not found".
    std::string text = seed("save_meta.json");
    // The opening quote is part of the search, so looking for `sha256` does not stop inside
    // `raw_sha256`. The colon keeps a string value with the same spelling from matching.
    const std::string quoted = "\"" + std::string(key) + "\":";
    const std::size_t at = text.find(quoted);
    // A number, boolean or null ends at the next comma or closing brace.
    std::size_t end = text.find_first_of(",}", at + quoted.size());
    // A string value may itself hold a comma or brace, so its end is the closing quote plus one.
    // The search begins after the opening quote and takes the next quote as the end, so the value
    // must not contain an escaped one.
    if (text[at + quoted.size()] == '"') end = text.find('"', at + quoted.size() + 1) + 1;
    if (value.empty()) {
        // With its comma: the one after it, or before the last key.
        if (text[end] == ',') {
            text.erase(at, end + 1 - at);
        } else {
            // The last key has no comma after it, so the one before it goes. In `{"a":1,"b":2}`
            // the key `b` starts at 7 and its value ends at 12: six characters from position 6 are
            // erased, leaving `{"a":1}`.
            text.erase(at - 1, end - at + 1);
        }
    } else {
        // The new value goes in as raw JSON: a string needs its own quotes, and the text may carry
        // further keys, which is how the duplicate-field rows are built.
        text.replace(at + quoted.size(), end - at - quoted.size(), value);
    }
    return text;
}

TEST(CloudMessages, StrictReaders) {
    // This covers reading alone. `validate()` is not called, so a result of "read" says nothing
    // about the limits on the fields.
    const auto meta_error = [](const std::string& text) {
        const auto r = record::from_text<cloud::SaveMeta>(text);
        return r ? std::string("read") : r.error().text;
    };
    // Numbers are not converted: 5.0 is refused for an integer although it is whole, and
    // 4294967296 is one past the largest u32. A repeated known field is an error, but unknown
    // fields are skipped, even when repeated. An array is taken as the fields in order, so `[1]`
    // fails on its length and not on its type.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {meta_with("pinned", ""), "missing field `pinned`"},
        {meta_with("raw_sha256", ""), "missing field `raw_sha256`"},
        {meta_with("kind", "\"Manual\""),
         "unknown variant `Manual`, expected one of `manual`, `quick`, `session`"},
        {meta_with("kind", "2"), "invalid type: integer `2`, expected variant identifier"},
        {meta_with("size", "-1"), "invalid value: integer `-1`, expected u64"},
        {meta_with("size", "5.5"), "invalid type: floating point `5.5`, expected u64"},
        {meta_with("size", "5.0"), "invalid type: floating point `5.0`, expected u64"},
        {meta_with("schema", "4294967296"), "invalid value: integer `4294967296`, expected u32"},
        {meta_with("pinned", "1"), "invalid type: integer `1`, expected a boolean"},
        {meta_with("game", "null"), "invalid type: null, expected a string"},
        {meta_with("game", "\"a\",\"game\":\"b\""), "duplicate field `game`"},
        {meta_with("game", "\"a\",\"extra\":{\"x\":[1]},\"extra\":2"), "read"},
        {"[1]", "invalid length 1, expected struct SaveMeta with 13 elements"},
        {"\"save\"", "invalid type: string \"save\", expected struct SaveMeta"},
    };
    for (const auto& c : cases) EXPECT_EQ(meta_error(c.text), c.error) << c.text;

    EXPECT_FALSE(record::from_text<cloud::HubItem>(R"({"id":"a","kind":"Mod","version":""})"));
    EXPECT_FALSE(record::from_text<cloud::LinkIssued>(R"({"code":"ABCD-EFGH","expires_at":-1})"));
    EXPECT_FALSE(record::from_text<cloud::AccountNew>(R"({"schema":1,"schema":1})"));
    // Null reads as absent for an optional field, whereas null for the required `game` above is an
    // error.
    EXPECT_EQ(record::from_text<cloud::AccountNew>(R"({"schema":1,"key":null})")->key,
              std::nullopt);
}

TEST(CloudMessages, AccountAndLinkChecks) {
    // One character outside each end of the account key's range of 32 to 64.
    const std::string k31(31, 'a'), k65(65, 'a');
    // An absent account key is fine, but a present empty one is too short. An issued code must
    // already be in the form XXXX-XXXX in upper case; a redeemed one may have spaces and lower
    // case, and its characters are counted without the spaces, so "ab cd ef g" has seven. Schema
    // is checked before key or code, and code before expiry.
    const struct {
        morvek_wire::Checked checked;
        const char* result;
    } cases[] = {
        {cloud::AccountNew{}.validate(), "ok"},
        {cloud::AccountNew{2, k31}.validate(), "schema: unsupported schema version"},
        {cloud::AccountNew{1, k31}.validate(), "account_key: too short"},
        {cloud::AccountNew{1, ""}.validate(), "account_key: too short"},
        {cloud::AccountCreated{k31}.validate(), "account_key: too short"},
        {cloud::AccountCreated{k65}.validate(), "account_key: 65 is over the limit 64"},
        {cloud::LinkRedeemed{k31}.validate(), "account_key: too short"},
        {cloud::LinkRedeemed{std::string(32, 'E')}.validate(), "account_key: not lowercase hex"},
        {cloud::LinkIssued{"abcd-efgh", 0}.validate(),
         "link_code: character outside the code alphabet"},
        {cloud::LinkIssued{"ABCDEFGH", 0}.validate(), "link_code: not XXXX-XXXX"},
        {cloud::LinkIssued{"ABCD-EFGH", 4102444800}.validate(), "ok"},
        {cloud::LinkIssued{"ABCD-EFGH", 4102444801}.validate(),
         "expires_at: 4102444801 is over the limit 4102444800"},
        {cloud::LinkIssued{"abcd", 4102444801}.validate(), "link_code: not XXXX-XXXX"},
        {cloud::LinkRedeem{1, "ab cd ef gh"}.validate(), "ok"},
        {cloud::LinkRedeem{1, "ab cd ef g"}.validate(), "link_code: a code has 8 characters"},
        {cloud::LinkRedeem{0, "ab cd ef g"}.validate(), "schema: unsupported schema version"},
    };
    // The rows hold finished results and not the messages, so the index is what identifies a
    // failing row.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(outcome(cases[i].checked), cases[i].result) << "case " << i;
    }
    // The code goes out as it was typed.
    EXPECT_EQ(record::to_text(cloud::LinkRedeem{1, "ab cd ef gh"}),
              R"({"schema":1,"code":"ab cd ef gh"})");
}

TEST(SaveMeta, EachRuleAndTheirOrder) {
    using Change = void (*)(cloud::SaveMeta&);
    // Each row spoils a valid sample, so the error can come from nothing but the change.
    // `device_id`, `name` and `raw_sha256` may be empty, but when filled the two hex fields must
    // have their full length. The name's limit counts characters: 201 two-byte letters report 201.
    const struct {
        Change change;
        const char* result;
    } cases[] = {
        {[](cloud::SaveMeta& m) { m.device_id = m.name = m.raw_sha256 = ""; }, "ok"},
        {[](cloud::SaveMeta& m) { m.device = ""; }, "device: empty"},
        {[](cloud::SaveMeta& m) { m.morvek = ""; }, "morvek: empty"},
        {[](cloud::SaveMeta& m) { m.name = std::string(200, 'n'); }, "ok"},
        {[](cloud::SaveMeta& m) { m.name = wire_test::repeat("я", 201); },
         "name: 201 is over the limit 200"},
        {[](cloud::SaveMeta& m) { m.name = "a\nb"; }, "name: control character"},
        {[](cloud::SaveMeta& m) { m.device = std::string(257, 'd'); },
         "device: 257 is over the limit 256"},
        {[](cloud::SaveMeta& m) { m.morvek = std::string(33, '1'); },
         "morvek: 33 is over the limit 32"},
        {[](cloud::SaveMeta& m) { m.size = 8388608; }, "ok"},
        {[](cloud::SaveMeta& m) { m.size = 8388609; }, "size: 8388609 is over the limit 8388608"},
        {[](cloud::SaveMeta& m) { m.sha256 = ""; }, "sha256: too short"},
        {[](cloud::SaveMeta& m) { m.sha256.pop_back(); }, "sha256: too short"},
        {[](cloud::SaveMeta& m) { m.sha256 += "0"; }, "sha256: 65 is over the limit 64"},
        {[](cloud::SaveMeta& m) { m.sha256[10] = 'B'; }, "sha256: not lowercase hex"},
        {[](cloud::SaveMeta& m) { m.raw_sha256 = "abc"; }, "raw_sha256: too short"},
        {[](cloud::SaveMeta& m) { m.device_id = "abc"; }, "device_id: too short"},
        {[](cloud::SaveMeta& m) { m.device_id += "0"; }, "device_id: 33 is over the limit 32"},
        {[](cloud::SaveMeta& m) { m.saved_at = 4102444801; },
         "saved_at: 4102444801 is over the limit 4102444800"},
        {[](cloud::SaveMeta& m) { m.game = "."; }, "game: path separator in a key"},
        {[](cloud::SaveMeta& m) { m.map = std::string(129, 'm'); },
         "map: 129 is over the limit 128"},
        // Several faults: the first in the checks' order, not the keys'.
        {[](cloud::SaveMeta& m) {
             // Validation returns the first error it meets, so a pair of faults shows which of the
             // two checks runs earlier.
             m.schema = 2;
             m.game = "";
         },
         "schema: unsupported schema version"},
        {[](cloud::SaveMeta& m) {
             m.game = "";
             m.map = "";
         },
         "game: empty"},
        {[](cloud::SaveMeta& m) {
             // Here "x" is too short for an id, yet the map is reported: the keys are checked
             // before the device id.
             m.device_id = "x";
             m.map = "a/b";
         },
         "map: path separator in a key"},
        {[](cloud::SaveMeta& m) {
             m.device = "";
             m.device_id = "x";
         },
         "device_id: too short"},
        {[](cloud::SaveMeta& m) {
             m.morvek = "";
             m.saved_at = 4102444801;
         },
         "saved_at: 4102444801 is over the limit 4102444800"},
        {[](cloud::SaveMeta& m) {
             // An empty hash is a fault of its own, so seeing the size error proves that size is
             // checked first.
             m.sha256 = "";
             m.size = 8388609;
         },
         "size: 8388609 is over the limit 8388608"},
        {[](cloud::SaveMeta& m) {
             m.raw_sha256 = "x";
             m.sha256 = "x";
         },
         "sha256: too short"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A fresh sample for each row keeps one row's faults out of the next.
        auto meta = wire_samples::save_meta();
        cases[i].change(meta);
        EXPECT_EQ(outcome(meta.validate()), cases[i].result) << "case " << i;
    }
}

TEST(SaveList, CountFirstThenEachEntrysIdBeforeItsMeta) {
    cloud::SaveList list;
    // The entries share the id "s" and still pass: the list's checks don't ask for unique ids.
    list.saves.assign(10000, {"s", wire_samples::save_meta()});
    EXPECT_EQ(outcome(list.validate()), "ok");
    // Spoiling the last of 10000 entries shows that the checks reach the end of the list.
    list.saves.back().meta.device = "";
    EXPECT_EQ(outcome(list.validate()), "device: empty");
    // The list now has a bad device, an empty id and one entry too many; the count is reported
    // before any entry is looked at.
    list.saves.push_back({"", {}});
    EXPECT_EQ(outcome(list.validate()), "saves: 10001 is over the limit 10000");

    // The second entry has both a bad id and a default meta that would fail by itself, so this
    // error shows the id going first.
    list.saves = {{"a", wire_samples::save_meta()}, {"..", {}}, {"b/c", {}}};
    EXPECT_EQ(outcome(list.validate()), "id: path separator in a key");
    // With its id repaired, the second entry fails on its meta, although the third still has a bad
    // id. Entries are therefore finished one by one, rather than all ids first. The default meta
    // gets as far as `game`, so its schema is already valid.
    list.saves[1].id = "b";
    EXPECT_EQ(outcome(list.validate()), "game: empty");
    // A single upload's id follows the same key rule as the ids in a list.
    EXPECT_EQ(outcome(cloud::SavePut{"x/y", 0}.validate()), "id: path separator in a key");
    EXPECT_EQ(outcome(cloud::SavePut{"", 0}.validate()), "id: empty");
}

}  // namespace
