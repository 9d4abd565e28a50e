/*
 * Covers account keys, the phrases people type for them, and the files that hold keys and the
 * device id. A key turns into a phrase and back, with a check character guarding against typos.
 * The file tests work in temporary folders and look at contents, permission bits and leftover
 * temporary files after each call. Stored values are read back through the same folder, so the
 * order of writing, loading and forgetting within a test matters.
 */
#include "cloud/account.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/support.h"

namespace {
namespace account_tests {

namespace account = cloud::account;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

const std::string ZERO_KEY(64, '0');
// A zero digit is written as '2'; the closing B is the check character, not part of the number.
const std::string ZERO_PHRASE =
    "2222-2222-2222-2222-2222-2222-2222-2222-2222-2222-2222-2222-2222-B";
const std::string COUNTING_KEY = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
const std::string COUNTING_PHRASE =
    "2226-NEX7-ZB6B-FF77-EQRK-KZCK-URH7-ZVFY-MBCW-EXQY-JDBK-MKPU-QT4C-8";
const std::string TOP_KEY(64, 'f');  // 2^256 - 1
const std::string TOP_PHRASE = "C535-JMQS-TGMM-GPYB-77BD-VZ9K-AUDK-6BS8-7QYB-GP76-GT3E-89S2-8DB3-P";

// Gives 0 when the path can't be read, which matches none of the expected modes, so a missing file
// fails the check. The mask drops the file type bits.
unsigned mode_of(const std::filesystem::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

// Both the exact length and the alphabet count: upper-case digits are refused.
bool is_lower_hex(const std::string& text, std::size_t size) {
    if (text.size() != size) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string random_key(std::mt19937_64& rng) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string key;
    // 16 divides the generator's range evenly, so each digit is equally likely.
    for (int i = 0; i < 64; ++i) key.push_back(HEX[rng() % 16]);
    return key;
}

TEST(Phrase, KnownKeys) {
    struct Case {
        std::string key;
        std::string phrase;
    };
    const std::vector<Case> cases = {
        {ZERO_KEY, ZERO_PHRASE},
        {COUNTING_KEY, COUNTING_PHRASE},
        {TOP_KEY, TOP_PHRASE},
        {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", TOP_PHRASE},
    };
    for (const auto& c : cases) {
        const auto shown = account::phrase(c.key);
        ASSERT_TRUE(shown) << c.key << ": " << shown.error();
        EXPECT_EQ(*shown, c.phrase);
        // 52 digits and one check character make 53, in thirteen groups of four and a single one;
        // the 13 hyphens between them bring it to 66.
        EXPECT_EQ(shown->size(), 66U);
        const auto back = account::key_from_phrase(*shown);
        ASSERT_TRUE(back) << back.error();
        std::string lower = c.key;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(*back, lower);
    }
}

TEST(Phrase, RandomKeysComeBack) {
    // The fixed seed gives the same 300 keys on each run, so a failure can be repeated.
    std::mt19937_64 rng(1453);
    for (int i = 0; i < 300; ++i) {
        const std::string key = random_key(rng);
        const auto shown = account::phrase(key);
        ASSERT_TRUE(shown) << key;
        const auto back = account::key_from_phrase(*shown);
        ASSERT_TRUE(back) << *shown << ": " << back.error();
        EXPECT_EQ(*back, key);
    }
}

TEST(Phrase, TypedForms) {
    // Hyphens and white space may be missing, doubled or mixed, and letters may be in either case;
    // what remains after dropping the separators must be the same 53 characters.
    const std::vector<std::string> typed = {
        COUNTING_PHRASE,
        "2226-nex7-zb6b-ff77-eqrk-kzck-urh7-zvfy-mbcw-exqy-jdbk-mkpu-qt4c-8",
        "2226 NEX7 ZB6B FF77 EQRK KZCK URH7 ZVFY MBCW EXQY JDBK MKPU QT4C 8",
        "2226NEX7ZB6BFF77EQRKKZCKURH7ZVFYMBCWEXQYJDBKMKPUQT4C8",
        "2226-NEX7-ZB6B-FF77-EQRK\nKZCK-URH7-ZVFY-MBCW-EXQY\r\nJDBK-MKPU-QT4C-8\n",
        "  2226\t-NEX7--ZB6B-FF77-EQRK-KZCK-URH7-ZVFY-MBCW-EXQY-JDBK-MKPU-QT4C-8  ",
        // U+00A0, U+3000 and U+2028 are white space too.
        "2226\xC2\xA0NEX7\xE3\x80\x80ZB6B\xE2\x80\xA8"
        "FF77-EQRK-KZCK-URH7-ZVFY-MBCW-EXQY-JDBK-MKPU-QT4C-8",
    };
    for (const auto& t : typed) {
        const auto key = account::key_from_phrase(t);
        ASSERT_TRUE(key) << t << ": " << key.error();
        EXPECT_EQ(*key, COUNTING_KEY) << t;
    }
}

TEST(Phrase, RefusedPhrases) {
    std::string typo = COUNTING_PHRASE;
    typo.back() = '9';
    std::string with_o = COUNTING_PHRASE;
    // Index 5 is the first letter after the first hyphen. Replacing it keeps the length at 53, so
    // the error is about the character and not the count.
    with_o[5] = 'O';
    std::string with_zero = COUNTING_PHRASE;
    with_zero[5] = '0';
    std::string with_i = COUNTING_PHRASE;
    with_i[5] = 'i';  // upper-cased first
    const struct {
        std::string typed;
        std::string error;
    } cases[] = {
        {COUNTING_PHRASE.substr(0, 65), "the phrase has 52 characters, 53 expected"},
        {COUNTING_PHRASE + "2", "the phrase has 54 characters, 53 expected"},
        {"", "the phrase has 0 characters, 53 expected"},
        {"O0I", "the phrase has 3 characters, 53 expected"},  // the length is told first
        {with_o, "'O' is not in a phrase"},
        {with_zero, "'0' is not in a phrase"},
        {with_i, "'I' is not in a phrase"},
        {"\xD0\x96" + COUNTING_PHRASE.substr(1), "'\xD0\x96' is not in a phrase"},
        {std::string(53, 'Z'), "the phrase is out of range"},
        // 2^256 itself, with any check character.
        {"C535JMQSTGMMGPYB77BDVZ9KAUDK6BS87QYBGP76GT3E89S28DB42", "the phrase is out of range"},
        {typo, "the phrase has a typo (its check digit does not match)"},
    };
    for (const auto& c : cases) {
        const auto key = account::key_from_phrase(c.typed);
        ASSERT_FALSE(key) << c.typed;
        EXPECT_EQ(key.error(), c.error) << c.typed;
    }
}

TEST(Phrase, OnlyOf32ByteKeys) {
    // 66 digits are 33 bytes, 63 are not whole bytes, and the last but one has the right length
    // with a letter that is not hex.
    for (const std::string& key :
         {std::string(40, 'a'), std::string(62, 'a'), std::string(63, 'a'), std::string(66, 'a'),
          std::string(63, 'a') + "g", std::string()}) {
        const auto shown = account::phrase(key);
        ASSERT_FALSE(shown) << key;
        EXPECT_EQ(shown.error(), "the key is not 32 bytes");
    }
}

TEST(Phrase, CheckDigit) {
    const std::vector<std::uint8_t> zero(32, 0);
    // The check value is the first byte of the SHA-256 modulo 31: 0x66 is 102, and 102 - 93 = 9,
    // which ZERO_PHRASE shows as B.
    EXPECT_EQ(account::check_digit(zero), 9);  // SHA-256 begins 0x66
    const std::vector<std::uint8_t> empty;
    EXPECT_EQ(account::check_digit(empty), 0xE3 % 31);
}

TEST(KeyFiles, StoredPrivatelyAndLoaded) {
    const TempDir tmp;
    // Neither level exists yet, so storing has to create both.
    const auto folder = tmp / "morvek" / "cloud";
    ASSERT_TRUE(account::store_key(folder, COUNTING_KEY));
    EXPECT_EQ(mode_of(folder / "account.key"), 0600U);
    EXPECT_EQ(mode_of(folder), 0700U);
    // The trailing slash leaves an empty last path element; the private mode must still land on
    // the folder itself.
    ASSERT_TRUE(account::store_key(tmp / "other" / "", COUNTING_KEY));
    EXPECT_EQ(mode_of(tmp / "other"), 0700U);
    EXPECT_EQ(read_file(folder / "account.key"), COUNTING_KEY);
    // The key is written under a temporary name first; none may be left once it is in place.
    EXPECT_FALSE(std::filesystem::exists(folder / "account.key.tmp"));
    EXPECT_EQ(account::load_key(folder), COUNTING_KEY);

    // A key of 40 digits is an account key, though it has no phrase.
    const std::string short_key(40, 'c');
    // Stored over the earlier key, so this also shows that a second store replaces the first.
    ASSERT_TRUE(account::store_key(folder, short_key));
    EXPECT_EQ(account::load_key(folder), short_key);
    EXPECT_EQ(account::phrase(short_key).error(), "the key is not 32 bytes");
}

TEST(KeyFiles, ReadTrimmedAndCheckedQuietly) {
    const TempDir tmp;
    struct Case {
        std::string content;
        std::optional<std::string> key;
    };
    // White space around the key is dropped, U+00A0 included, but the rest is not repaired: upper
    // case or a wrong length loads as no key at all.
    const std::vector<Case> cases = {
        {COUNTING_KEY + "\n", COUNTING_KEY},
        {" \t" + COUNTING_KEY + "\r\n\xC2\xA0", COUNTING_KEY},
        {"0123456789ABCDEF0123456789ABCDEF", std::nullopt},  // upper case
        {std::string(30, 'a'), std::nullopt},
        {std::string(65, 'a'), std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        write_file(tmp / "account.key", c.content);
        EXPECT_EQ(account::load_key(tmp.path()), c.key) << c.content;
    }
    // The name must be free before mkfifo can take it.
    std::filesystem::remove(tmp / "account.key");
    EXPECT_EQ(account::load_key(tmp.path()), std::nullopt);
    // A pipe in the file's place is not waited on.
    ASSERT_EQ(mkfifo((tmp / "account.key").c_str(), 0600), 0);
    EXPECT_EQ(account::load_key(tmp.path()), std::nullopt);
    EXPECT_EQ(account::load_key(tmp / "missing"), std::nullopt);
}

TEST(KeyFiles, ARefusedKeyTouchesNothing) {
    const TempDir tmp;
    const auto folder = tmp / "cloud";
    for (const std::string& key : {std::string(64, 'A'), std::string(20, 'a'), std::string("")}) {
        const auto stored = account::write_key_file(folder, "account.key", key);
        ASSERT_FALSE(stored) << key;
        EXPECT_EQ(stored.error().code, std::make_error_code(std::errc::invalid_argument));
        EXPECT_TRUE(stored.error().text.starts_with("account_key: ")) << stored.error().text;
        // Searching for an empty string always succeeds at position 0, so the empty key is left
        // out. For the others the error text must not repeat the key, as errors tend to end up in
        // logs.
        if (!key.empty()) {
            EXPECT_EQ(stored.error().text.find(key), std::string::npos);
        }
    }
    // The key is checked before the folder is made, so a refusal leaves no trace on disk.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(KeyFiles, ALeftTemporaryOrLinkIsReplacedNotFollowed) {
    const TempDir tmp;
    const auto folder = tmp / "cloud";
    std::filesystem::create_directories(folder);
    write_file(tmp / "elsewhere", "keep");
    // A plain open of the temporary name would follow this link and write the key into the other
    // file.
    std::filesystem::create_symlink(tmp / "elsewhere", folder / "account.key.tmp");
    ASSERT_TRUE(account::store_key(folder, ZERO_KEY));
    EXPECT_EQ(read_file(tmp / "elsewhere"), "keep");
    EXPECT_EQ(read_file(folder / "account.key"), ZERO_KEY);
    EXPECT_EQ(mode_of(folder / "account.key"), 0600U);

    write_file(folder / "pending.key.tmp", "half a key");
    // The mode given to open applies only when a file is created. Reusing this leftover would
    // carry its 0777 over to the finished key file.
    std::filesystem::permissions(folder / "pending.key.tmp", std::filesystem::perms::all);
    ASSERT_TRUE(account::write_key_file(folder, "pending.key", COUNTING_KEY));
    EXPECT_EQ(mode_of(folder / "pending.key"), 0600U);
    EXPECT_FALSE(std::filesystem::exists(folder / "pending.key.tmp"));
}

TEST(KeyFiles, PendingKeyMadeOnceAndReplacedWhenBad) {
    const TempDir tmp;
    const auto folder = tmp / "cloud";
    const auto first = account::pending_key(folder);
    ASSERT_TRUE(first) << first.error();
    EXPECT_TRUE(is_lower_hex(*first, 64)) << *first;
    EXPECT_EQ(mode_of(folder / "pending.key"), 0600U);
    EXPECT_EQ(read_file(folder / "pending.key"), *first);
    // A second call returns the stored key; making a new one each time would lose the key still
    // pending.
    EXPECT_EQ(account::pending_key(folder), *first);

    ASSERT_TRUE(account::forget_pending(folder));
    EXPECT_FALSE(std::filesystem::exists(folder / "pending.key"));
    const auto second = account::pending_key(folder);
    ASSERT_TRUE(second);
    // Two random 256-bit keys practically never match, so equality would mean the old one had been
    // kept.
    EXPECT_NE(*second, *first);

    write_file(folder / "pending.key", "not a key");
    const auto third = account::pending_key(folder);
    ASSERT_TRUE(third);
    EXPECT_TRUE(is_lower_hex(*third, 64));
    EXPECT_EQ(read_file(folder / "pending.key"), *third);

    // A valid key with a line break after it is kept, not replaced as the bad content above was.
    write_file(folder / "pending.key", COUNTING_KEY + "\n");
    EXPECT_EQ(account::pending_key(folder), COUNTING_KEY);
}

TEST(KeyFiles, ForgettingWhatIsNotThere) {
    const TempDir tmp;
    // Forgetting ends in the same state whether or not the file was there, so a missing file or
    // folder counts as success.
    EXPECT_TRUE(account::forget_key(tmp.path()));
    EXPECT_TRUE(account::forget_pending(tmp.path()));
    EXPECT_TRUE(account::forget_key(tmp / "missing"));

    ASSERT_TRUE(account::store_key(tmp.path(), ZERO_KEY));
    ASSERT_TRUE(account::forget_key(tmp.path()));
    EXPECT_EQ(account::load_key(tmp.path()), std::nullopt);

    // Not a missing file: a folder in its place.
    std::filesystem::create_directories(tmp / "pending.key" / "inside");
    const auto forgotten = account::forget_pending(tmp.path());
    ASSERT_FALSE(forgotten);
    EXPECT_FALSE(forgotten.error().text.empty());
}

TEST(KeyFiles, FolderThatCannotBeMade) {
    const TempDir tmp;
    write_file(tmp / "file", "");
    // A regular file stands where a parent folder is needed, so creating the path fails with
    // ENOTDIR for any user, root included.
    const auto folder = tmp / "file" / "cloud";
    const auto pending = account::pending_key(folder);
    ASSERT_FALSE(pending);
    // The pending key's error names the file it was for, while the device id's error further down
    // is the bare system text.
    EXPECT_EQ(pending.error(), "the pending key file: Not a directory");
    const auto stored = account::store_key(folder, ZERO_KEY);
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error().code, std::make_error_code(std::errc::not_a_directory));
    EXPECT_EQ(stored.error().text.find(ZERO_KEY), std::string::npos);
    const auto id = account::device_id(folder);
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error(), "Not a directory");
}

TEST(DeviceId, MadeOnceAndReplacedWhenNotLowerHex) {
    const TempDir tmp;
    const auto folder = tmp / "cloud";
    const auto first = account::device_id(folder);
    ASSERT_TRUE(first) << first.error();
    EXPECT_TRUE(is_lower_hex(*first, 32)) << *first;
    EXPECT_EQ(read_file(folder / "device.id"), *first);
    EXPECT_EQ(account::device_id(folder), *first);

    // The line break is trimmed, so this id is accepted as it stands.
    write_file(folder / "device.id", "0123456789abcdef0123456789abcdef\n");
    EXPECT_EQ(account::device_id(folder), "0123456789abcdef0123456789abcdef");

    for (const std::string& bad :
         {std::string("0123456789ABCDEF0123456789ABCDEF"), std::string(31, 'a'),
          std::string(33, 'a'), std::string(32, 'g'), std::string()}) {
        // Each bad content replaces the id made in the round before, so each round must produce
        // and store a new one.
        write_file(folder / "device.id", bad);
        const auto id = account::device_id(folder);
        ASSERT_TRUE(id);
        EXPECT_TRUE(is_lower_hex(*id, 32)) << *id;
        // The id accepted earlier must not come back: it is no longer in the file, so seeing it
        // would mean it was remembered elsewhere.
        EXPECT_NE(*id, "0123456789abcdef0123456789abcdef");
        EXPECT_EQ(read_file(folder / "device.id"), *id);
    }
}

TEST(CloudDir, InsideTheProgramsFolder) {
    platform::System sys;
    // With no config folder set there is no cloud folder either, and no other place is
    // substituted.
    EXPECT_EQ(account::cloud_dir(sys), std::nullopt);
    sys.config = "/home/u/.config";
    EXPECT_EQ(account::cloud_dir(sys), std::filesystem::path("/home/u/.config/morvek/cloud"));
}

}  // namespace account_tests
}  // namespace
