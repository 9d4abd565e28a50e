// The identifiers, the path of one save and the write confirmation.
#include "wire/ids.h"

#include <gtest/gtest.h>

#include "record/record.h"
#include "wire/helpers.h"
#include "wire/paths.h"
#include "wire/wire.h"

namespace {

namespace ids = morvek_wire::ids;

// "ok <text>", or the error's text.
template <class Id>
std::string parsed(const base::Result<Id, morvek_wire::WireError>& r) {
    // Works for any Id with a text() method. The text is copied into a std::string so that it can
    // be joined to the prefix.
    return r ? "ok " + std::string(r->text()) : morvek_wire::error::text(r.error());
}

TEST(AccountKey, ThirtyTwoToSixtyFourLowercaseHexBytes) {
    const struct {
        std::string text;
        const char* result;
    } cases[] = {
        {"", "account_key: too short"},
        {std::string(31, 'a'), "account_key: too short"},
        {std::string(32, 'a'), "ok"},
        {std::string(40, '7'), "ok"},
        {std::string(64, 'f'), "ok"},
        {std::string(65, '0'), "account_key: 65 is over the limit 64"},
        {std::string(40, 'A'), "account_key: not lowercase hex"},
        {std::string(39, 'a') + "g", "account_key: not lowercase hex"},
        {std::string(39, 'a') + " ", "account_key: not lowercase hex"},
    };
    // The cases sit on both sides of each bound: 31 and 32, 64 and 65. The refused 40-byte keys
    // have a valid length, so only their characters can be at fault: an upper-case letter, a "g"
    // or a space, none of which is corrected or trimmed.
    for (const auto& c : cases) {
        const auto key = ids::AccountKey::parse(c.text);
        // A valid key gives a bare "ok" here, as its text is compared separately below; parsed()
        // is reached only for an error.
        EXPECT_EQ(key ? "ok" : parsed(key), c.result) << c.text;
        if (key) {
            EXPECT_EQ(key->text(), c.text);
            EXPECT_TRUE(key->validate());
        }
    }
}

TEST(InstallId, ExactlyThirtyTwoLowercaseHexBytes) {
    EXPECT_EQ(parsed(ids::InstallId::parse(std::string(32, 'c'))), "ok " + std::string(32, 'c'));
    EXPECT_EQ(parsed(ids::InstallId::parse(std::string(31, 'c'))), "install_id: too short");
    EXPECT_EQ(parsed(ids::InstallId::parse(std::string(33, 'c'))),
              "install_id: 33 is over the limit 32");
    // 31 + 1 bytes is the right length, so the upper-case "C" alone causes the refusal.
    EXPECT_EQ(parsed(ids::InstallId::parse(std::string(31, 'c') + "C")),
              "install_id: not lowercase hex");
}

TEST(LinkCode, TypedFormsReadAsTheNormalForm) {
    const struct {
        std::string typed;
        const char* result;
    } cases[] = {
        {"ABCD-EFGH", "ok ABCD-EFGH"},
        {"abcd efgh", "ok ABCD-EFGH"},
        {" ab-cd-ef-gh ", "ok ABCD-EFGH"},
        {"\tab\u00a0cd\u3000ef\u2028gh\u0085\r\n", "ok ABCD-EFGH"},
        {"2345--6789", "ok 2345-6789"},
        {"ABCD-EFG", "link_code: a code has 8 characters"},
        {"ABCD-EFGHJ", "link_code: a code has 8 characters"},
        {"", "link_code: a code has 8 characters"},
        // Only U+002D is dropped: the en dash stays and makes nine characters.
        {"ABCD\u2013EFGH", "link_code: a code has 8 characters"},
        {"0000-1111", "link_code: character outside the code alphabet"},
        {"ABCD-EFGI", "link_code: character outside the code alphabet"},
        {"abcd_efg", "link_code: character outside the code alphabet"},
        // Eight characters, one of them two bytes long: ten bytes joined.
        {"ABCD-EFGÉ", "link_code: not XXXX-XXXX"},
    };
    // Parsing drops white space, Unicode kinds included, and hyphens wherever they stand, raises
    // the letters to upper case, then puts one hyphen in the middle: " ab-cd-ef-gh " becomes
    // ABCDEFGH and then ABCD-EFGH. The count of 8 is taken after the dropping, so "2345--6789"
    // passes.
    for (const auto& c : cases) {
        EXPECT_EQ(parsed(ids::LinkCode::parse(c.typed)), c.result) << c.typed;
    }
}

TEST(LinkCode, TheNormalFormsRule) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"ABCD-EFGH", "ok"},
        {"ZZZZ-2222", "ok"},
        {"abcd-efgh", "link_code: character outside the code alphabet"},
        {"ABCDEFGH", "link_code: not XXXX-XXXX"},
        {"ABCD_EFGH", "link_code: not XXXX-XXXX"},
        {"ABC-DEFGH", "link_code: not XXXX-XXXX"},
        {"ABCD-EFGH-", "link_code: not XXXX-XXXX"},
        {"ABCD-LMNO", "link_code: character outside the code alphabet"},
    };
    // check() normalises nothing, unlike parse(): lower-case letters and a missing hyphen are
    // errors here, though parse() takes "abcd efgh".
    for (const auto& c : cases) {
        EXPECT_EQ(wire_test::outcome(ids::LinkCode::check(c.text)), c.result) << c.text;
    }
}

TEST(SavePath, TheIdIsOnePercentEncodedSegment) {
    namespace paths = morvek_wire::paths;
    const struct {
        std::string id;
        const char* path;
    } cases[] = {
        {"s-1", "/v1/saves/s-1"},
        {"AZaz09-._~", "/v1/saves/AZaz09-._~"},
        {"...", "/v1/saves/..."},
        {"a b", "/v1/saves/a%20b"},
        {"x?delete=1#top", "/v1/saves/x%3Fdelete%3D1%23top"},
        {"%2e%2e", "/v1/saves/%252e%252e"},
        {"a/b\\c", "/v1/saves/a%2Fb%5Cc"},
        {"..", "/v1/saves/%2E%2E"},
        {".", "/v1/saves/%2E"},
        {"ключ", "/v1/saves/%D0%BA%D0%BB%D1%8E%D1%87"},
    };
    // Letters, digits and "-._~" stay; other characters are encoded byte by byte in UTF-8, so "к"
    // gives %D0%BA. A literal "%" becomes %25, which keeps "%2e%2e" from turning into "..". The
    // ids "." and ".." are encoded although dots are allowed, since URL handling would resolve
    // them as dot segments; "..." has no such meaning and stays.
    for (const auto& c : cases) EXPECT_EQ(paths::save(c.id), c.path) << c.id;
}

TEST(Ack, BothKeysOptionalAndOkFalseWhenMissing) {
    using morvek_wire::Ack;
    const struct {
        const char* text;
        Ack ack;
    } cases[] = {
        {"{}", {std::nullopt, false}},
        {R"({"ok":true,"extra":[1,{"x":2}]})", {std::nullopt, true}},
        {R"({"id":null,"ok":false})", {std::nullopt, false}},
        {R"({"id":"c-7"})", {"c-7", false}},
        {R"({"id":"c-7","ok":true})", {"c-7", true}},
    };
    for (const auto& c : cases) {
        const auto ack = record::from_text<Ack>(c.text);
        // Stops the test on a failed read, as the next line dereferences the result.
        ASSERT_TRUE(ack) << c.text << ": " << record::message(ack.error());
        EXPECT_EQ(*ack, c.ack) << c.text;
    }
    // A repeated key is refused even when both values agree, and a key of the wrong type is an
    // error, not treated as missing.
    for (const char* bad :
         {R"({"ok":1})", R"({"ok":true,"ok":true})", R"({"id":3})", "[]x", "null"}) {
        EXPECT_FALSE(record::from_text<Ack>(bad)) << bad;
    }
    // Column 15 is the closing quote of the second "ok": the duplicate is reported once its key is
    // read, before its value.
    EXPECT_EQ(record::message(record::from_text<Ack>(R"({"ok":true,"ok":false})").error()),
              "duplicate field `ok` at line 1 column 15");
    EXPECT_EQ(record::message(record::from_text<Ack>("7").error()),
              "invalid type: integer `7`, expected struct Ack at line 1 column 1");
}

}  // namespace
