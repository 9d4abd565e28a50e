// The promo copy: the local picture name, the copy from a folder hub whose
// catalogue the test writes, and the same over the loopback HTTPS server.
#include "hub/ads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hub/catalog.h"
#include "hub/fetch.h"
#include "hub/source.h"
#include "net/http/sha256.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace hub_ads_tests {

namespace fs = std::filesystem;
using hub::AdRef;
using hub::Hub;
using hub::Source;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Follows an ad record through install_ad to the copied picture and the "ad.ini" beside it, from a
// folder source and then over HTTPS. In the folder tests serve writes the picture and a catalogue
// that describes it, ad reads the record back, and install_ad copies into a folder named by the
// id. After another serve the record has to be read again, or it describes the earlier files.
// Sizes and digests are computed from the bytes served, so a mismatch has to be set on purpose.
std::string digest(const std::string& bytes) {
    return update::sha256_hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    // With the error code a missing folder gives an empty list instead of an exception. The names
    // are sorted because directory order is unspecified.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(HubAdPictureName, TheExtensionOfOneToFourLettersOrDigits) {
    struct Case {
        const char* image;
        const char* name;
    };
    // What follows the last dot is kept in lower case if it is one to four ASCII letters or
    // digits; otherwise the name falls back to png. "a.jpeg2" has five characters, and in
    // "dir.v2/picture" the last dot belongs to the folder, so a slash follows it.
    const Case cases[] = {
        {"promo/winter.png", "picture.png"},
        {"promo/winter.JPG", "picture.jpg"},
        {"https://cdn.example/a.WebP", "picture.webp"},
        {"a.j2", "picture.j2"},
        {"a.jpeg2", "picture.png"},
        {"a.png?v=2", "picture.png"},
        {"picture", "picture.png"},
        {"a.", "picture.png"},
        {"a.p-g", "picture.png"},
        {"dir.v2/picture", "picture.png"},
        {"a.\xd0\xb6", "picture.png"},
    };
    for (const Case& c : cases) {
        AdRef ad;
        ad.image = c.image;
        EXPECT_EQ(hub::ad_picture_name(ad), c.name) << c.image;
    }
}

// A folder hub with an "ad" record in its catalogue.
class HubAdsFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // These bytes are no decodable picture, so the copy has to work from size and digest
        // alone.
        picture_ = "\x89PNG fake picture bytes";
        serve(picture_, 1, "winter");
    }
    // Writes the picture first and then a catalogue whose size and digest match it. The upper-case
    // extension lets the tests see that the installed name is lowered.
    void serve(const std::string& bytes, std::uint32_t version, const std::string& id) {
        write_file(files_ / "promo/winter.PNG", bytes);
        write_file(
            files_ / "index.json",
            R"({"format":1,"ad":{"id":")" + id + R"(","version":)" + std::to_string(version) +
                R"(,"image":"promo/winter.PNG","size":)" + std::to_string(bytes.size()) +
                R"(,"sha256":")" + digest(bytes) +
                R"(","url":"https://example.org/winter","caption_ru":"Зима","caption_en":"Winter"}})");
    }
    AdRef ad() const {
        const auto catalog = hub().catalog();
        EXPECT_TRUE(catalog) << catalog.error();
        EXPECT_TRUE(catalog && catalog->ad);
        // EXPECT does not stop the helper, so a failed parse or a missing ad gives an empty record
        // instead of a dereference.
        return catalog && catalog->ad ? *catalog->ad : AdRef{};
    }
    // A new Hub for each call keeps nothing in memory between installs, so what a test sees
    // carried over must come from the disk.
    Hub hub() const { return Hub{dir_ / "hub", {Source::Folder{files_}}, {}, {}}; }

    // The two paths below are initialised from this member, so it has to stay declared first.
    TempDir dir_;
    fs::path files_ = dir_ / "files";
    fs::path root_ = dir_ / "app/ads";
    std::string picture_;
};

TEST_F(HubAdsFolder, CopiesOnceAndKnowsACurrentCopyByItsText) {
    const AdRef record = ad();
    const auto got = hub().install_ad(record, root_);
    ASSERT_TRUE(got) << got.error();
    // The result tells whether a copy was made: true here, false for the repeated calls below,
    // which are successes too.
    EXPECT_TRUE(*got);
    EXPECT_EQ(read_file(root_ / "winter/ad.ini"),
              "url=https://example.org/winter\nimage=picture.png\ncaption_ru=Зима\n"
              "caption_en=Winter\nversion=1\nsha256=" +
                  digest(picture_) + "\n");
    EXPECT_EQ(read_file(root_ / "winter/picture.png"), picture_);
    // The exact listing also shows that no temporary file is left beside the two.
    EXPECT_EQ(names_in(root_ / "winter"), (std::vector<std::string>{"ad.ini", "picture.png"}));

    const auto again = hub().install_ad(record, root_);
    ASSERT_TRUE(again) << again.error();
    EXPECT_FALSE(*again);
    // Neither the picture nor the network is looked at while "ad.ini" matches.
    fs::remove(root_ / "winter/picture.png");
    fs::remove(files_ / "promo/winter.PNG");
    const auto deleted = hub().install_ad(record, root_);
    ASSERT_TRUE(deleted) << deleted.error();
    EXPECT_FALSE(*deleted);
    // The missing picture is not restored, since the matching text alone makes the copy count as
    // current.
    EXPECT_FALSE(fs::exists(root_ / "winter/picture.png"));
}

TEST_F(HubAdsFolder, ANewIdPrunesOnlyTheOwnRoot) {
    ASSERT_TRUE(hub().install_ad(ad(), root_));
    const fs::path beside = dir_ / "program/ads";
    write_file(beside / "bundled/ad.ini", "url=https://example.org\n");
    write_file(root_ / "notes.txt", "a plain file stays");
    serve("\x89PNG the spring picture", 2, "spring");
    const auto got = hub().install_ad(ad(), root_);
    ASSERT_TRUE(got) << got.error();
    EXPECT_TRUE(*got);
    // Installing "spring" removes the "winter" folder but leaves the plain file, and the
    // neighbouring ads folder lies outside the root given.
    EXPECT_EQ(names_in(root_), (std::vector<std::string>{"notes.txt", "spring"}));
    EXPECT_NE(read_file(root_ / "spring/ad.ini").find("version=2\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(beside / "bundled/ad.ini"));
}

TEST_F(HubAdsFolder, AChangedVersionCopiesAgainInPlace) {
    ASSERT_TRUE(hub().install_ad(ad(), root_));
    // Id and picture stay the same. The version line alone makes the stored text differ, and that
    // is enough for a new copy.
    serve(picture_, 3, "winter");
    const auto got = hub().install_ad(ad(), root_);
    ASSERT_TRUE(got) << got.error();
    EXPECT_TRUE(*got);
    EXPECT_NE(read_file(root_ / "winter/ad.ini").find("version=3\n"), std::string::npos);
}

TEST_F(HubAdsFolder, AFolderThatCannotBeMadeIsAnAdsError) {
    // This path is the same as root_, so the root cannot be created as a directory.
    write_file(dir_ / "app/ads", "a file where the root should be");
    const auto got = hub().install_ad(ad(), root_);
    ASSERT_FALSE(got);
    EXPECT_TRUE(got.error().starts_with("ads: ")) << got.error();
}

class HubAdsRemote : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server_.up()); }
    // Builds the record by hand instead of reading it from a catalogue, so these tests cover the
    // download alone.
    AdRef serve(const std::string& bytes) const {
        write_file(server_.root() / "ads/sale.jpg", bytes);
        AdRef ad;
        ad.id = "sale_2";
        ad.version = 7;
        ad.image = "ads/sale.jpg";
        ad.size = bytes.size();
        ad.sha256 = digest(bytes);
        ad.url = "https://example.org/sale";
        ad.caption_en = "Sale";
        return ad;
    }

    // The hub's initialiser uses both the server's address and the temporary folder, so these two
    // must be declared before it.
    test_https::Server server_;
    TempDir dir_;
    Hub hub_{dir_ / "hub", {Source::Url{server_.url("")}}, {}, {}};
};

TEST_F(HubAdsRemote, CopiesAPictureOverHttps) {
    const AdRef ad = serve("jpeg bytes");
    const auto got = hub_.install_ad(ad, dir_ / "ads");
    ASSERT_TRUE(got) << got.error();
    EXPECT_TRUE(*got);
    EXPECT_EQ(read_file(dir_ / "ads/sale_2/picture.jpg"), "jpeg bytes");
    EXPECT_EQ(read_file(dir_ / "ads/sale_2/ad.ini"),
              "url=https://example.org/sale\nimage=picture.jpg\ncaption_ru=\ncaption_en=Sale\n"
              "version=7\nsha256=" +
                  ad.sha256 + "\n");
}

TEST_F(HubAdsRemote, ABadDigestLeavesNoPartOrText) {
    AdRef ad = serve("jpeg bytes");
    // The digest is well formed, 64 hex digits, but does not fit the bytes, so the failure comes
    // from comparing and not from parsing.
    ad.sha256 = std::string(64, 'a');
    const auto got = hub_.install_ad(ad, dir_ / "ads");
    ASSERT_FALSE(got);
    EXPECT_TRUE(got.error().starts_with("ads/sale.jpg: ")) << got.error();
    // An absent folder and an empty one both pass, as names_in gives an empty list for either.
    EXPECT_TRUE(names_in(dir_ / "ads/sale_2").empty());
}

}  // namespace hub_ads_tests
}  // namespace
