// The catalogue's side records: what their JSON holds when keys are left
// out, what is written back, and what makes them unreadable.
#include "hub/side_records.h"

#include <gtest/gtest.h>

#include <string>

#include "record/record.h"

namespace {
namespace hub_side_records_tests {

using hub::AdRef;
using hub::GameRef;
using hub::HolidayFile;
using hub::HolidayRef;

// Has the length of a SHA-256 in hex. Reading a record compares it as plain text; no file is
// hashed in these tests.
const std::string DIGEST(64, 'a');

// `more` goes right behind the closing quote of the digest, so it must be empty or begin with a
// comma. The fixed part already holds id, version, music, size and sha256; naming one of them
// again in `more` makes a duplicate key.
std::string holiday_json(const std::string& more) {
    return R"({"id":"winter","version":3,"music":"holiday/menu.ogg","size":10,"sha256":")" +
           DIGEST + "\"" + more + "}";
}

TEST(HubSideRecords, HolidayOptionalFields) {
    // An unknown key such as "title" is accepted on reading and is gone when the record is written
    // back.
    const auto bare = record::from_text<HolidayRef>(holiday_json(R"(,"title":"ignored")"));
    ASSERT_TRUE(bare) << record::message(bare.error());
    EXPECT_EQ(*bare, (HolidayRef{"winter", 3, "holiday/menu.ogg", 10, DIGEST, {}, {}, {}}));
    EXPECT_EQ(record::to_text(*bare), holiday_json(""));

    // For the optional keys null means the same as leaving the key out, so this record equals the
    // bare one.
    const auto nulls =
        record::from_text<HolidayRef>(holiday_json(R"(,"mod":null,"hover":null,"sleigh":null)"));
    ASSERT_TRUE(nulls) << record::message(nulls.error());
    EXPECT_EQ(*nulls, *bare);

    // An empty list is not the same as no list: `sleigh` has a value here, differs from the bare
    // record, and "[]" survives the way back to text.
    const auto empty = record::from_text<HolidayRef>(holiday_json(R"(,"sleigh":[])"));
    ASSERT_TRUE(empty) << record::message(empty.error());
    ASSERT_TRUE(empty->sleigh.has_value());
    EXPECT_TRUE(empty->sleigh->empty());
    EXPECT_NE(*empty, *bare);
    EXPECT_EQ(record::to_text(*empty), holiday_json(R"(,"sleigh":[])"));
}

TEST(HubSideRecords, FullHolidayRoundTripsAndSleighOrderCounts) {
    // One file has a mirror and the other has none, so the round trip meets both forms of the
    // list.
    const HolidayFile frame0{"frame-0.png", "holiday/f0.png", 5, DIGEST, {"https://m/f0.png"}};
    const HolidayFile present{"present.png", "https://h/p.png", 6, DIGEST, {}};
    HolidayRef holiday{"winter",
                       3,
                       "holiday/menu.ogg",
                       10,
                       DIGEST,
                       "winter-mod",
                       HolidayFile{"hover.ogg", "holiday/hover.ogg", 7, DIGEST, {}},
                       std::vector{frame0, present}};
    // Compact and indented text must both read back to an equal record.
    for (const bool pretty : {false, true}) {
        const std::string text = record::to_text(holiday, {.pretty = pretty});
        const auto back = record::from_text<HolidayRef>(text);
        ASSERT_TRUE(back) << record::message(back.error());
        EXPECT_EQ(*back, holiday) << text;
    }
    // The empty mirrors list of a holiday file is left out of the text, unlike an empty sleigh,
    // which is written.
    EXPECT_EQ(record::to_text(present), R"({"name":"present.png","path":"https://h/p.png",)"
                                        R"("size":6,"sha256":")" +
                                            DIGEST + "\"}");
    HolidayRef swapped = holiday;
    // Same two files, other order: the records must differ, because the order of the frames is
    // part of the data.
    std::swap((*swapped.sleigh)[0], (*swapped.sleigh)[1]);
    EXPECT_NE(swapped, holiday);
}

TEST(HubSideRecords, GameMirrorsAreLeftOutWhenEmpty) {
    const std::string written =
        R"({"url":"games/archive.7z","size":5,"sha256":")" + DIGEST + R"(","name":"ka.7z"})";
    // A missing key and an empty list give the same record and the same text. The "mirrors" key is
    // put before "url" here, so the read does not depend on the order of keys either.
    for (const std::string& mirrors : {std::string(), std::string(R"("mirrors":[],)")}) {
        const auto game = record::from_text<GameRef>(R"({)" + mirrors +
                                                     R"("url":"games/archive.7z","size":5,)"
                                                     R"("sha256":")" +
                                                     DIGEST + R"(","name":"ka.7z"})");
        ASSERT_TRUE(game) << record::message(game.error());
        EXPECT_TRUE(game->mirrors.empty());
        EXPECT_EQ(record::to_text(*game), written);
    }
    // A list with something in it is written, between "url" and "size", whatever place it had when
    // read.
    const GameRef mirrored{"games/archive.7z", {"https://m/a.7z"}, 5, DIGEST, "ka.7z"};
    EXPECT_EQ(record::to_text(mirrored),
              R"({"url":"games/archive.7z","mirrors":["https://m/a.7z"],"size":5,"sha256":")" +
                  DIGEST + R"(","name":"ka.7z"})");
}

TEST(HubSideRecords, UnreadableRecords) {
    // The object is left open on purpose: each case appends its remaining keys and the closing
    // brace.
    const std::string ad = R"({"id":"spring","image":"ads/a.png","size":4,"sha256":")" + DIGEST +
                           R"(","url":"https://example.org","caption_ru":"Весна")";
    const auto ad_case = [&](const std::string& more) {
        return record::from_text<AdRef>(ad + more + "}");
    };
    const auto holiday_case = [&](const std::string& more) {
        return record::from_text<HolidayRef>(holiday_json(more));
    };
    // 4294967295 is the largest value of an unsigned 32-bit number, so it still reads.
    EXPECT_TRUE(ad_case(R"(,"caption_en":"Spring","version":4294967295)"));
    // The first 26 characters are exactly the quoted text, so whatever the message adds after it
    // is not compared.
    EXPECT_EQ(record::message(ad_case(R"(,"version":1)").error()).substr(0, 26),
              "missing field `caption_en`");
    // One past the 32-bit limit, a negative number, a fraction and a number in quotes: none is
    // rounded, wrapped or converted.
    for (const char* version : {"4294967296", "-1", "1.5", "\"1\""}) {
        EXPECT_FALSE(ad_case(std::string(R"(,"caption_en":"Spring","version":)") + version))
            << version;
    }
    // The first and last cases repeat keys that holiday_json has already written. The three
    // between give a value of the wrong type: a list for `hover`, an object for `sleigh`, a number
    // for `mod`.
    for (const char* more :
         {R"(,"version":1)", R"(,"hover":[])", R"(,"sleigh":{})", R"(,"mod":1)", R"(,"id":"w")"}) {
        EXPECT_FALSE(holiday_case(more)) << more;
    }
    // The holiday's own version key.
    const auto big = record::from_text<HolidayRef>(
        R"({"id":"w","version":4294967296,"music":"m","size":1,"sha256":"x"})");
    // The test must stop here if the read succeeded, since the next line takes the error out of
    // the result.
    ASSERT_FALSE(big);
    EXPECT_NE(record::message(big.error()).find("4294967296"), std::string::npos);
    // Only objects: the codec's array form is not a record here.
    const auto array =
        record::from_text<GameRef>(R"(["games/archive.7z",[],5,")" + DIGEST + R"(","ka.7z"])");
    ASSERT_FALSE(array);
    EXPECT_EQ(array.error().text, "invalid type: sequence, expected struct GameRef");
}

}  // namespace hub_side_records_tests
}  // namespace
