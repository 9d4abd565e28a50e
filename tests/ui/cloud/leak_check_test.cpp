// The walks' search for secrets finds them where they do not belong and
// only there.
#include "support/leak_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace leak_check_tests {

namespace fs = std::filesystem;

const std::string KEY = "5f3a9c0e1b7d2468ace013579bdf2468a1c3e5f7092b4d6f8e0a1c3b5d7f9e11";
// Three lines of twelve characters joined by dashes. The search looks for the whole phrase and
// also for each line alone.
const std::string PHRASE = "k7mwq2xz9pft-h3nv8rbc4ldg-2s6jy5tqw9ex";
const std::string HOME = "/home/player";

// Turns each find into one text and keeps the order of the finds, so a test can compare the whole
// list at once.
std::vector<std::string> found(const leak_check::Search& search) {
    std::vector<std::string> out;
    for (const auto& f : search.found()) out.push_back(f.what + " in " + f.where);
    return out;
}

// The same secrets are searched for twice: first in places where they belong, which must give no
// finds, then in places where they do not. The first half guards against false alarms, the second
// against misses.
TEST(LeakCheck, FindsSecretsOutsideTheirPlaces) {
    testing_support::TempDir dir;
    auto secrets = leak_check::account(KEY, PHRASE);
    for (auto& h : leak_check::home(HOME)) secrets.push_back(h);

    // The kept places: the key file, the home folder in a log on the machine.
    testing_support::write_file(dir / "cloud" / "account.key", KEY);
    testing_support::write_file(dir / "morvek.log", "saves: " + HOME + "/saves/a.mvsave");
    // The key may stand in the body that creates the account and in the key header of later
    // requests. The header is written in lower case here and must still be recognised.
    test_https::Request creation{
        "POST", "/v1/account", 200, {}, R"({"schema":1,"key":")" + KEY + "\"}"};
    test_https::Request keyed{"GET", "/v1/saves", 200, {{"x-morvek-key", KEY}}, ""};
    leak_check::Search kept(secrets);
    kept.files(dir.path()).received({creation, keyed}).log("stderr", "open " + HOME + "/x");
    EXPECT_EQ(found(kept), std::vector<std::string>{});
    // The key file is not a find, but it is listed separately, so a caller can tell where the key
    // is kept.
    EXPECT_EQ(kept.key_files(), std::vector<fs::path>{dir / "cloud" / "account.key"});

    // Everywhere else.
    testing_support::TempDir other;
    testing_support::write_file(other / "cloud" / "device.json", "{\"key\":\"" + KEY + "\"}");
    test_https::Request crash{"POST", "/v1/crash", 200, {}, "panic in " + HOME + "/src"};
    // Carries just the middle line of the phrase, in a header: a part of the phrase counts as a
    // leak too, and the find names the header.
    test_https::Request linked{"POST", "/v1/link/redeem", 200, {{"x-note", "h3nv8rbc4ldg"}}, ""};
    leak_check::Search leaked(secrets);
    leaked.files(other.path())
        .received({crash, linked})
        .log("stderr", "restored from " + PHRASE)
        .picture("rows.png.txt", "Synced\n" + HOME);
    // The comparison depends on order: files, requests, logs, then pictures, as the calls were
    // chained. The phrase in stderr gives four finds, one for the whole and one for each of its
    // three lines. The home folder counts in a crash request and in a picture, though it was
    // accepted in the logs above.
    EXPECT_EQ(found(leaked),
              (std::vector<std::string>{
                  "the account key in " + (other / "cloud" / "device.json").string(),
                  "the home folder in POST /v1/crash",
                  "a line of the recovery phrase in POST /v1/link/redeem header x-note",
                  "the recovery phrase in stderr",
                  "a line of the recovery phrase in stderr",
                  "a line of the recovery phrase in stderr",
                  "a line of the recovery phrase in stderr",
                  "the home folder in rows.png.txt",
              }));
}

}  // namespace leak_check_tests
}  // namespace
