/*
 * Takes saves through the whole format and back: header and game become compact JSON, the JSON is
 * packed with bzip2, and the bytes reach the target by way of a temporary sibling. Bad input at
 * each of these layers must come back as a SaveError of a certain kind. Key order and white space
 * are checked by small scanners over the raw text, since a parsed tree would no longer show them.
 * The played mod and the language are shared state, so the tests that set them do so for a short
 * stretch only.
 */
#include "store_helpers.h"

#include "rules/recording/record.h"
#include "rules/save/save_in.h"

#include "../helpers.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

using namespace save_test;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using K = save::SaveError::Kind;

// Returns what the command prints to standard output. The exit status is not reported, and a
// command that cannot start gives an empty string, so callers must check the text. The shell reads
// the command, which is why callers quote their paths.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
}

// The keys of the object that starts at `at` (its '{'), in written order.
std::vector<std::string> keys_at(const std::string& json, std::size_t at) {
    // A key is a string at depth 1 that follows a brace or comma and has a colon right behind it,
    // which relies on compact JSON. For {"a":{"b":1},"c":"d"} the result is a, c: b sits at depth
    // 2, and d follows a colon.
    std::vector<std::string> keys;
    int depth = 0;
    bool in_string = false;
    std::string current;
    bool after_brace_or_comma = false;
    for (std::size_t i = at; i < json.size(); ++i) {
        const char c = json[i];
        if (in_string) {
            if (c == '\\') {
                // The character after a backslash is taken as it is, so an escaped quote does not
                // end the string.
                current += json[++i];
            } else if (c == '"') {
                in_string = false;
                if (depth == 1 && after_brace_or_comma && json[i + 1] == ':')
                    keys.push_back(current);
                // Cleared after each string, so the value that follows a key is not taken for
                // another key.
                after_brace_or_comma = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
            current.clear();
        } else if (c == '{' || c == '[') {
            ++depth;
            after_brace_or_comma = c == '{';
        } else if (c == '}' || c == ']') {
            // Back at depth 0 the starting object has closed, and whatever follows it in the text
            // is ignored.
            if (--depth == 0) break;
        } else if (c == ',') {
            after_brace_or_comma = true;
        }
    }
    return keys;
}

// Whether white space stands anywhere outside the text values.
bool spaced(const std::string& json) {
    bool in_string = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (in_string) {
            // Skips the escaped character. c still holds the backslash, so the next check cannot
            // take an escaped quote for the end of the string.
            if (c == '\\') ++i;
            if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            return true;
        }
    }
    return false;
}

// Sets battle_foe, mod and replay, which are left out of the JSON when empty, so all twelve header
// keys appear. The scenario hash needs more than 53 bits, so a reader that went through a double
// would change it.
save::SaveMeta full_meta() {
    auto m = meta("Before the bridge", 1700000000, save::SaveKind::Auto);
    m.scenario = save::MapRef{"Isles", 0xFEDCBA9876543210ull};
    m.cheats = true;
    m.mod = save::SaveMod{"gold", "1.2"};
    m.battle_foe = "army:300";
    m.replay = rules::recording::file::ReplayRef{"replay-17.mvreplay", 4096, 77};
    return m;
}

TEST(SaveFormat, MetaKeysAreSortedAndEmptyOnesLeftOut) {
    const auto& game = demo_game();
    const std::string json = *save::encode_json(full_meta(), game);
    EXPECT_FALSE(spaced(json)) << "compact JSON";
    EXPECT_EQ(keys_at(json, 0), (std::vector<std::string>{"game", "meta"}));
    // The text searched for is 8 characters long, so adding 7 lands on its opening brace, where
    // keys_at has to start.
    EXPECT_EQ(
        keys_at(json, json.find("\"meta\":{") + 7),
        (std::vector<std::string>{"battle_foe", "cheats", "date", "hero", "kind", "mod", "name",
                                  "replay", "saved_at", "scenario", "title", "version"}));
    // The game's own objects are sorted too.
    const auto game_keys = keys_at(json, json.find("\"game\":{") + 7);
    EXPECT_TRUE(std::is_sorted(game_keys.begin(), game_keys.end()));
    EXPECT_GT(game_keys.size(), 20u);

    // Without the optional parts, battle_foe, mod and replay vanish, but cheats stays although it
    // is false.
    const std::string bare = *save::encode_json(meta("x"), game);
    const auto bare_keys = keys_at(bare, bare.find("\"meta\":{") + 7);
    EXPECT_EQ(bare_keys, (std::vector<std::string>{"cheats", "date", "hero", "kind", "name",
                                                   "saved_at", "scenario", "title", "version"}));
    // The false mark is written out, because a reader treats a missing mark as a third answer,
    // different from false.
    EXPECT_NE(bare.find("\"keep_xp\":false"), std::string::npos);
}

TEST(SaveFormat, WholeSaveReadsBackWithItsKeepXpMark) {
    auto game = demo_game();
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    // The reference has to carry the hash of these very bytes, or the map would not be put into
    // the save.
    game.origin = save::MapRef{"m", save::fnv1a(bytes)};
    game.map_bytes = std::make_shared<const std::vector<std::uint8_t>>(bytes);
    const std::string json = *save::encode_json(full_meta(), game);
    const auto whole = save::read_save_json(json);
    ASSERT_TRUE(whole) << save::message(whole.error());
    EXPECT_EQ(whole->meta, full_meta());
    // The bytes 1, 2, 3 split into the six-bit values 0, 16, 8, 3, which are the letters A, Q, I,
    // D.
    EXPECT_EQ(whole->map, std::optional<std::string>("AQID"));
    std::string a, b;
    // The two games are compared through their serialized text, which covers whatever serialize
    // writes.
    rules::game::serialize(whole->game, a);
    rules::game::serialize(game, b);
    EXPECT_EQ(a, b);
    // The outer result tells whether the JSON could be read, the inner optional whether the mark
    // is there. An experimental object without the mark is fine; a game without that object is
    // damaged.
    EXPECT_EQ(*save::keep_xp_in(json), std::optional<bool>(false));
    EXPECT_EQ(*save::keep_xp_in(R"({"game":{"experimental":{}}})"), std::optional<bool>());
    EXPECT_EQ(*save::keep_xp_in(R"({"game":{"experimental":{"keep_xp":true}}})"),
              std::optional<bool>(true));
    EXPECT_EQ(save::keep_xp_in(R"({"game":{}})").error().kind, K::Damaged);
    EXPECT_EQ(save::read_save_json(R"({"meta":{}})").error().kind, K::Damaged);
}

TEST(SaveFormat, HeaderReadsBackWithAHashAbove2To53) {
    const auto m = full_meta();
    const std::string json = *save::encode_json(m, demo_game());
    // The hash stands in the text as a plain decimal integer with all its digits.
    EXPECT_NE(json.find("18364758544493064720"), std::string::npos);
    const auto back = save::read_meta_json(json);
    ASSERT_TRUE(back) << save::message(back.error());
    EXPECT_EQ(*back, m);
}

TEST(SaveFormat, MetaOfTakesTheGame) {
    auto game = demo_game();
    game.cheats.used = true;
    save::set_played_mod(save::SaveMod{"m", "2"});
    const auto m = save::meta_of(game, save::SaveKind::Auto, "Name");
    // The played mod is shared by the process, so it is reset before the first assertion that
    // could end the test early.
    save::set_played_mod(std::nullopt);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->version, 12u);
    EXPECT_EQ(m->kind, save::SaveKind::Auto);
    EXPECT_EQ(m->scenario, save::ScenarioRef(save::Demo{}));
    EXPECT_EQ(m->title, game.world.title);
    // The hero shown in the header is the unit type of the first squad member.
    EXPECT_EQ(m->hero, game.content->unit(game.squad[0].def).name);
    EXPECT_EQ(m->date, game.clock.label());
    EXPECT_TRUE(m->cheats);
    EXPECT_EQ(m->mod, (save::SaveMod{"m", "2"}));
    EXPECT_GT(m->saved_at, 1'600'000'000u);
    EXPECT_FALSE(m->replay);

    // With no origin there is nothing to refer to as the scenario, so meta_of fails and returns no
    // header.
    game.origin.reset();
    EXPECT_EQ(save::meta_of(game, save::SaveKind::Manual, "x").error().kind, K::NoScenario);
}

TEST(SaveFormat, MapIsKeptOnlyWhenItsBytesMatchTheReference) {
    // The zero byte and the byte above 127 would be lost or changed if the map were handled as
    // text.
    const std::vector<std::uint8_t> bytes = {'K', 'A', 'm', 0, 1, 2, 250};
    const auto hash = save::fnv1a(bytes);
    struct Case {
        save::ScenarioRef origin;
        bool with_bytes;
        bool kept;
    };
    // The map goes in only for a MapRef whose hash fits the bytes at hand. The PackRef holds the
    // right hash and still gets none, and a wrong hash drops the map without failing the save.
    for (const auto& c : {
             Case{save::MapRef{"m", hash}, true, true},
             Case{save::MapRef{"m", hash + 1}, true, false},
             Case{save::MapRef{"m", hash}, false, false},
             Case{save::Demo{}, true, false},
             Case{save::PackRef{"p", "1", hash, "/x", "m"}, true, false},
         }) {
        auto game = demo_game();
        game.origin = c.origin;
        game.map_bytes =
            c.with_bytes ? std::make_shared<const std::vector<std::uint8_t>>(bytes) : nullptr;
        const std::string json = *save::encode_json(meta("x"), game);
        const auto tree = record::parse(json);
        ASSERT_TRUE(tree);
        const record::Value* map = tree->find("map");
        // Stops here on a mismatch, with the start of the JSON as a hint.
        ASSERT_EQ(map != nullptr, c.kept) << json.substr(0, 80);
        if (map != nullptr) {
            const auto decoded = save::base64_decode(*map->as_string());
            ASSERT_TRUE(decoded);
            EXPECT_EQ(*decoded, std::string(bytes.begin(), bytes.end()));
        }
    }
}

TEST(SaveFormat, Base64DecoderIsStrict) {
    // The lengths leave one, two or no bytes over in the last group of three, so both paddings and
    // the unpadded form make the round trip.
    for (const std::string s : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
        EXPECT_EQ(save::base64_decode(save::base64_encode(s)), s);
    }
    EXPECT_EQ(save::base64_encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(save::base64_encode("fo"), "Zm8=");
    // Refused are missing padding, padding too early or too long, data after padding, a newline,
    // and the '-' of the URL alphabet.
    for (const char* bad : {"Zm8", "Zm=8", "Z===", "Zm8=Zm8=", "Zm9v\n", "Zm9-", "Zg=a"}) {
        EXPECT_FALSE(save::base64_decode(bad)) << bad;
    }
    // The unused bits of the last group may be set; they are dropped.
    const std::pair<const char*, const char*> loose[] = {
        {"QR==", "A"}, {"Zh==", "f"}, {"Zm9=", "fo"}, {"Zm9vZm9=", "foofo"}};
    // "QR==" holds the values 16 and 17, in bits 010000 010001. The first eight bits are 65, the
    // letter A, and the last four, 0001, are dropped.
    for (const auto& [text, bytes] : loose) EXPECT_EQ(save::base64_decode(text), bytes) << text;
}

TEST(SaveFormat, FoeIds) {
    const auto& world = demo_game().world;
    ASSERT_FALSE(world.armies.empty());
    // One past the last army, so Army{n} is out of range and its id falls back to the index.
    const std::uint64_t n = world.armies.size();
    // The size serves as "none found", since no location has that index. The checks below skip a
    // sort of location that the demo world lacks.
    std::uint64_t zero_id = world.locations.size();
    std::uint64_t with_id = world.locations.size();
    for (std::uint64_t i = 0; i < world.locations.size(); ++i) {
        (world.locations[i].id == 0 ? zero_id : with_id) = i;
    }
    using rules::game::Army;
    using rules::game::Garrison;
    EXPECT_EQ(save::foe_id(world, std::nullopt), "");
    EXPECT_EQ(save::foe_id(world, Army{0}), "army:" + std::to_string(world.armies[0].uid));
    EXPECT_EQ(save::foe_id(world, Army{n}), "army:index:" + std::to_string(n));
    // A location whose id is 0 is named by its index, one with an id by that id, under different
    // prefixes so that the two numbers cannot be confused.
    if (zero_id < world.locations.size()) {
        EXPECT_EQ(save::foe_id(world, Garrison{zero_id}), "location:" + std::to_string(zero_id));
    }
    if (with_id < world.locations.size()) {
        EXPECT_EQ(save::foe_id(world, Garrison{with_id}),
                  "building:" + std::to_string(world.locations[with_id].id));
    }
    // An index beyond the list still gives a name and is not used to look anything up.
    EXPECT_EQ(save::foe_id(world, Garrison{999999}), "location:999999");
}

TEST(SaveFormat, ReplayLinksOfOtherNamesAreDropped) {
    for (const char* ok : {"replay-1.mvreplay", "replay-0012345.mvreplay"}) {
        EXPECT_TRUE(save::replay_name_ok(ok)) << ok;
    }
    // Between the fixed prefix and suffix only digits may stand, at least one, with case
    // respected. Such a name has no room for a path separator, so it cannot lead out of its
    // folder.
    for (const char* bad :
         {"replay-.mvreplay", "../x.mvreplay", "replay-1.MVREPLAY", "Replay-1.mvreplay",
          "replay-1a.mvreplay", "replay-1/../2.mvreplay", "replay-1.mvreplay.tmp", ""}) {
        EXPECT_FALSE(save::replay_name_ok(bad)) << bad;
    }
    auto m = meta("x");
    m.replay = rules::recording::file::ReplayRef{"../x.mvreplay", 10, std::nullopt};
    // The header is put together by hand to carry a link that fails the name check. Only the link
    // is lost; the rest of the header still reads.
    const std::string json = "{\"meta\":" + record::to_text(m) + "}";
    const auto back = save::read_meta_json(json);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->replay);
    const std::string null_link = R"({"meta":{"version":12,"kind":{"Manual":null},"name":"n",)"
                                  R"("scenario":"Demo","title":"t","hero":"h","date":"d",)"
                                  R"("saved_at":1,"replay":null,"mod":null}})";
    // A null replay or mod reads as absent, and a header without the cheats key reads as false.
    const auto read = save::read_meta_json(null_link);
    ASSERT_TRUE(read) << save::message(read.error());
    EXPECT_FALSE(read->replay);
    EXPECT_FALSE(read->mod);
    EXPECT_FALSE(read->cheats);
}

TEST(SaveFormat, HeaderReadingErrorsAreDamaged) {
    // The header is missing or empty, the top level is an array, the text is cut short, more text
    // follows the object, or a key is repeated. One kind covers them all, and the error's text
    // tells more.
    for (const char* bad : {R"({"game":{}})", R"({"meta":{}})", R"([])", R"({"meta":)",
                            R"({"meta":{"version":12}} x)", R"({"meta":1,"meta":2})"}) {
        const auto r = save::read_meta_json(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().kind, K::Damaged) << bad;
    }
    EXPECT_NE(save::read_meta_json(R"({"game":{}})").error().text.find("missing field `meta`"),
              std::string::npos);
}

TEST(SaveFormat, MessagesAreFilledAndTranslated) {
    EXPECT_EQ(save::message(save::SaveError::of(K::TooMany)),
              "there are 50 unpinned saves already: save over one, delete one or pin one");
    save::SaveError v = save::SaveError::of(K::Version);
    // The message names both the format found in the save and the one this code reads.
    v.version = 13;
    EXPECT_EQ(save::message(v), "the save is from another version (format 13, this one reads 12)");
    EXPECT_EQ(save::message(save::SaveError::io("No space left on device")),
              "cannot read or write the save: No space left on device");
    const rules_test::LangOverride ru(i18n::Lang::Ru);
    // Walks the kinds by number up to Pinned, so a kind added after Pinned needs a new upper bound
    // here.
    for (int k = 0; k <= static_cast<int>(K::Pinned); ++k) {
        save::SaveError e = save::SaveError::of(static_cast<K>(k));
        // A Latin filler, so that inserted text cannot pass for a translation.
        e.text = "x";
        const std::string text = save::message(e);
        bool cyrillic = false;
        // Russian letters in UTF-8 start with the byte D0 or D1, so one such byte is enough. The
        // last byte may be skipped, as a leading byte has another after it.
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            cyrillic = cyrillic || static_cast<unsigned char>(text[i]) == 0xD0 ||
                       static_cast<unsigned char>(text[i]) == 0xD1;
        }
        EXPECT_TRUE(cyrillic) << text;
    }
}

TEST(SaveFormat, WrittenSavesUnpackWithTheBzip2Tool) {
    TempDir dir;
    const auto& game = demo_game();
    const auto path = save::put(dir / "a.mvsave", "A", game);
    ASSERT_TRUE(path);
    EXPECT_FALSE(fs::exists(dir / "a.tmp"));
    // Needs the bzip2 program. Without it the output is empty and the next assertion stops the
    // test.
    const std::string text = run("bzip2 -dc '" + path->string() + "'");
    ASSERT_FALSE(text.empty());
    EXPECT_FALSE(spaced(text));
    const auto m = save::read_meta_json(text);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, "A");
    EXPECT_EQ(*save::unpack(read_file(*path)), text);

    // And the other way: JSON packed by the tool reads.
    write_file(dir / "plain.json", "{\"meta\":" + record::to_text(meta("Tool")) + "}");
    run("bzip2 -6 -c '" + (dir / "plain.json").string() + "' > '" + (dir / "tool.mvsave").string() +
        "'");
    const auto tool = save::read_meta_uncached(dir / "tool.mvsave");
    ASSERT_TRUE(tool) << save::message(tool.error());
    EXPECT_EQ(tool->name, "Tool");
}

TEST(SaveFormat, UnpackRefusesBadStreamsAndBombs) {
    // One MiB of spaces packs to under 4 KiB, so the packed size says little about the unpacked
    // one. With a limit of 64 KiB the result is an error, not the first 64 KiB.
    const std::string json(1 << 20, ' ');
    const std::string packed = *save::pack_with(json, 9);
    EXPECT_LT(packed.size(), 4096u);
    EXPECT_EQ(save::unpack(packed)->size(), json.size());
    const auto capped = save::unpack(packed, 1 << 16);
    ASSERT_FALSE(capped);
    EXPECT_EQ(capped.error().kind, K::Damaged);
    // Half a stream is refused as well, so a partly unpacked text is never handed on here.
    for (const std::string& bad :
         {std::string(), std::string("{\"meta\":1}"), packed.substr(0, packed.size() / 2)}) {
        const auto r = save::unpack(bad);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind, K::Damaged) << save::message(r.error());
    }
}

TEST(SaveFormat, AFailedWriteLeavesTheEarlierSave) {
    TempDir dir;
    const fs::path target = dir / "a.mvsave";
    ASSERT_TRUE(save::put_bytes(target, meta("old"), small_body(meta("old"))));
    const std::string before = read_file(target);
    // The temporary sibling cannot be made.
    fs::create_directories(dir / "a.tmp" / "x");
    const auto r = save::put_bytes(target, meta("new"), small_body(meta("new")));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, K::Io);
    EXPECT_EQ(read_file(target), before);
    EXPECT_EQ(save::read_meta(target)->name, "old");
}

TEST(SaveFormat, ALinkOrLeftoverAtTheTemporaryIsRemovedNotFollowed) {
    TempDir dir;
    const fs::path target = dir / "a.mvsave";
    write_file(dir / "victim", "not a save");
    fs::create_symlink(dir / "victim", dir / "a.tmp");
    ASSERT_TRUE(save::put_bytes(target, meta("new"), small_body(meta("new"))));
    EXPECT_EQ(read_file(dir / "victim"), "not a save");
    // symlink_status looks at the link itself; a plain exists would follow it and miss a dangling
    // one.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "a.tmp")));
    EXPECT_EQ(save::read_meta(target)->name, "new");
    // A killed write's leftover goes with the next write.
    write_file(dir / "a.tmp", "half a sa");
    ASSERT_TRUE(save::put_bytes(target, meta("next"), small_body(meta("next"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "a.tmp")));
    EXPECT_EQ(save::read_meta(target)->name, "next");
}

TEST(SaveFormat, OfMapHashesTheFile) {
    TempDir dir;
    write_file(dir / "Isles.KAm", "map bytes");
    const auto r = save::of_map(dir / "Isles.KAm", "Isles");
    ASSERT_TRUE(r);
    // The reference takes the name it was given and the hash of the contents. The bytes come back
    // too, nine of them here.
    EXPECT_EQ(r->first, save::ScenarioRef(save::MapRef{"Isles", save::fnv1a("map bytes")}));
    EXPECT_EQ(r->second.size(), 9u);
    EXPECT_FALSE(save::of_map(dir / "none.KAm", "none"));
    EXPECT_EQ(save::fnv1a(""), 14695981039346656037ull);
}

TEST(SaveFormat, CampaignOfAGame) {
    auto game = demo_game();
    // The demo belongs to no campaign, a map game falls back to the map's name, and a campaign set
    // on the game wins over both.
    EXPECT_EQ(save::campaign_of(game), std::nullopt);
    game.origin = save::MapRef{"Isles", 1};
    EXPECT_EQ(save::campaign_of(game), std::optional<std::string>("Isles"));
    game.campaign = "Saga";
    EXPECT_EQ(save::campaign_of(game), std::optional<std::string>("Saga"));
}

}  // namespace
