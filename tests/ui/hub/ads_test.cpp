// The promo search over temporary roots, its ini reader and tag rule, and the
// once-a-launch copy of the catalogue's promo.
#include "ui/hub/ads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../../gfx/gl_fixture.h"
#include "gfx/image.h"
#include "net/http/sha256.h"
#include "support/support.h"

namespace {
namespace ui_ads_tests {

namespace fs = std::filesystem;
using testing_support::EnvVar;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using ui::ads::AdText;

// Builds a w by h picture with every byte set to 200 and returns its PNG bytes as a string, the
// form write_file takes. A failed encode marks the test failed but doesn't stop it, so the caller
// then gets an empty string.
std::string png(std::uint32_t w, std::uint32_t h) {
    // Four bytes a pixel, so png(4, 2) fills 32 bytes. The product is widened to size_t before
    // multiplying, so it isn't computed in 32 bits.
    gfx::Image image{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 200)};
    const auto bytes = gfx::encode_png(image);
    EXPECT_TRUE(bytes);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// A promo folder with a picture of w pixels' width.
void promo(const fs::path& folder, const std::string& url, std::uint32_t w = 4) {
    // Calling this again on the same folder puts both files back to a usable state, which the
    // spoiling loop below relies on. The width is what tells one promo's picture from another's.
    write_file(folder / "ad.ini", "url=" + url + "\nimage=p.png\ncaption_en=Go\n");
    write_file(folder / "p.png", png(w, 2));
}

// Parsing and judging are checked apart: parse_ad_ini keeps a bad value as written, and usable is
// what refuses it.
TEST(UiAdsIni, ReadsKeysAsTheFolderGivesThem) {
    // want lists url, image, caption_ru and caption_en. For url and image, nullopt means the key
    // was absent and "" that it was there with no value; an absent caption is just "".
    struct Case {
        const char* name;
        std::string text;
        AdText want;
        bool usable;
    };
    const std::string bom = "\xef\xbb\xbf";
    const Case cases[] = {
        {"plain",
         "url=https://a.org\nimage=p.png\ncaption_ru=Привет\ncaption_en=Hi\n",
         {"https://a.org", "p.png", "Привет", "Hi"},
         true},
        {"byte-order marks and carriage returns",
         bom + "url=http://a.org\r\n" + bom + bom + "image=p.png\r\n",
         {"http://a.org", "p.png", "", ""},
         true},
        {"comments",
         "# url=https://x\n; image=x.png\n  #image=y\nurl=https://a\nimage=p\n",
         {"https://a", "p", "", ""},
         true},
        {"trimmed",
         "  url  =  https://a.org/x  \n\timage\t= p.png\ncaption_en =  Two words \n",
         {"https://a.org/x", "p.png", "", "Two words"},
         true},
        {"a later key wins",
         "url=https://a\nurl=https://b\nimage=p\nimage=q\n",
         {"https://b", "q", "", ""},
         true},
        {"no equals sign, other keys, a case",
         "url https://a\nURL=https://a\nsha256=x\nimage=p",
         {std::nullopt, "p", "", ""},
         false},
        {"value with '='", "url=https://a/?x=1\nimage=p\n", {"https://a/?x=1", "p", "", ""}, true},
        {"no image", "url=https://a\n", {"https://a", std::nullopt, "", ""}, false},
        {"an empty image", "url=https://a\nimage=\n", {"https://a", "", "", ""}, false},
        {"a path in image",
         "url=https://a\nimage=sub/p.png\n",
         {"https://a", "sub/p.png", "", ""},
         false},
        {"a backslash in image",
         "url=https://a\nimage=..\\p.png\n",
         {"https://a", "..\\p.png", "", ""},
         false},
        {"image ..", "url=https://a\nimage=..\n", {"https://a", "..", "", ""}, false},
        {"ftp", "url=ftp://a.org/x\nimage=p\n", {"ftp://a.org/x", "p", "", ""}, false},
        {"a script link",
         "url=javascript:alert(1)\nimage=p\n",
         {"javascript:alert(1)", "p", "", ""},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AdText got = ui::ads::parse_ad_ini(c.text);
        EXPECT_EQ(got, c.want);
        // A promo needs an http or https link and an image that is a bare file name: empty, "..",
        // or anything with a slash or backslash is refused. Captions may be missing.
        EXPECT_EQ(ui::ads::usable(got), c.usable);
    }
}

TEST(UiAdsTag, LowerCaseLettersDigitsAndDashes) {
    struct Case {
        std::string name;
        std::string tag;
    };
    // Spaces and underscores become dashes, and other characters outside ASCII letters, digits and
    // dashes are dropped. "Зимняя распродажа" loses its letters and keeps the dash from its space,
    // while "Зима" keeps nothing and falls back to "ad". Forty letters are cut to 32.
    const Case cases[] = {
        {"Winter Sale", "winter-sale"},
        {"spring_2027", "spring-2027"},
        {"Big! Sale, (now).", "big-sale-now"},
        {"Зимняя распродажа", "-"},
        {"Зима", "ad"},
        {"!!!...", "ad"},
        {"", "ad"},
        {std::string(40, 'A'), std::string(32, 'a')},
        {"a-b", "a-b"},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::ads::promo_tag(c.name), c.tag) << c.name;
}

TEST(UiAdsSearch, TheRootsFollowMorvekAdsDir) {
    const TempDir dir;
    // Set before the first promo_roots call, because the default root is built from this variable.
    const EnvVar config("XDG_CONFIG_HOME", dir.path().string());
    {
        // An empty value counts as unset, so the default roots come back with the configuration
        // folder first. The rest of the list isn't pinned here.
        const EnvVar empty("MORVEK_ADS_DIR", "");
        const auto roots = ui::ads::promo_roots();
        // Fatal, because front() on an empty vector is undefined.
        ASSERT_FALSE(roots.empty());
        EXPECT_EQ(roots.front(), dir / "morvek/ads");
    }
    const EnvVar set("MORVEK_ADS_DIR", (dir / "fixture").string());
    // A set variable replaces the whole list instead of adding a root to it.
    EXPECT_EQ(ui::ads::promo_roots(), std::vector<fs::path>{dir / "fixture"});
    // Only that folder: the program's own copy is not shown.
    promo(dir / "morvek/ads/own", "https://own.org");
    promo(dir / "fixture/Given One", "https://given.org");
    const auto found = ui::ads::first_promo(ui::ads::promo_roots());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->url, "https://given.org");
    // The tag comes from the folder's name, "Given One", and not from anything in ad.ini.
    EXPECT_EQ(found->tag, "given-one");
}

TEST(UiAdsSearch, TheFirstUsableFolderByNameThenRoot) {
    const TempDir dir;
    const fs::path first = dir / "first", second = dir / "second";
    // Written in the reverse of the expected order, so a search that took folders as they were
    // created would fail. The widths 6, 5 and 3 identify the pictures.
    promo(second / "a", "https://second.org", 6);
    promo(first / "b", "https://b.org", 5);
    promo(first / "a", "https://a.org", 3);
    // Each call searches the disk anew, so changes between calls are seen. The leading root
    // doesn't exist and must be passed over without ending the search.
    const auto pick = [&] { return ui::ads::first_promo({dir / "missing", first, second}); };
    ASSERT_TRUE(pick());
    EXPECT_EQ(pick()->url, "https://a.org");
    // Width 3 shows that the picture came from the same folder as the link.
    EXPECT_EQ(pick()->image.width, 3u);
    EXPECT_EQ(pick()->caption_en, "Go");

    struct Spoil {
        const char* name;
        std::function<void()> spoil;
    };
    // One fault for each stage a folder has to pass: its link, its picture, the presence of ad.ini
    // and its encoding. The byte 0xff can't occur in UTF-8, so it spoils the file even though the
    // lines before it are good.
    const Spoil spoils[] = {
        {"a bad link", [&] { promo(first / "a", "file:///etc/passwd"); }},
        {"not a picture", [&] { write_file(first / "a/p.png", "not a png"); }},
        {"no ad.ini", [&] { fs::remove(first / "a/ad.ini"); }},
        {"not UTF-8",
         [&] { write_file(first / "a/ad.ini", "url=https://a.org\nimage=p.png\n\xff"); }},
    };
    for (const Spoil& s : spoils) {
        SCOPED_TRACE(s.name);
        // Restores the folder first, so that each row has only its own fault. Without this, the
        // ad.ini removed by one row would still be missing in the next.
        promo(first / "a", "https://a.org", 3);
        s.spoil();
        ASSERT_TRUE(pick());
        // A spoiled folder gives way to the next name in the same root before the second root is
        // tried.
        EXPECT_EQ(pick()->url, "https://b.org");
    }
    fs::remove_all(first);
    ASSERT_TRUE(pick());
    EXPECT_EQ(pick()->url, "https://second.org");
    fs::remove_all(second);
    EXPECT_FALSE(pick());
}

// The shown promo holds a texture, so this test runs on the GL fixture.
class UiAdsTexture : public gfx_test::GlTest {};

TEST_F(UiAdsTexture, TheShownPromoIsSearchedOnceAndLinear) {
    const TempDir dir;
    const EnvVar set("MORVEK_ADS_DIR", dir.path().string());
    promo(dir / "x", "https://x.org", 7);
    // The slot is shared by the whole program, so an earlier search must be forgotten for this one
    // to look in the new folder.
    ui::ads::PROMO.slot() = {};
    const auto shown = ui::ads::shown_promo();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->picture.width(), 7u);
    EXPECT_EQ(shown->picture.filter(), gfx::Filter::Linear);
    // With the folder gone, only a kept result can make the next call return the same promo.
    fs::remove_all(dir / "x");
    EXPECT_EQ(ui::ads::shown_promo(), shown) << "cached";
    ui::ads::PROMO.slot() = {};
    EXPECT_FALSE(ui::ads::shown_promo());
    // A search that found nothing is remembered too: searched tells "nothing there" from "not
    // looked yet".
    EXPECT_TRUE(ui::ads::PROMO.slot().searched);
}

// The copy with the catalogue handed in, over a folder hub.
class UiAdsSync : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::ads::SYNC.slot() = ui::ads::NotStarted{};
        // Marked as searched with nothing found, so that a reset by the copy shows up as searched
        // turning false.
        ui::ads::PROMO.slot() = {true, nullptr};
    }
    // Both slots outlive the fixture, so they are cleared to keep one test's state from reaching
    // the next.
    void TearDown() override {
        ui::ads::SYNC.slot() = ui::ads::NotStarted{};
        ui::ads::PROMO.slot() = {};
    }
    // Writes the picture into the folder MORVEK_HUB names and returns a catalogue whose size and
    // hash are taken from those same bytes, so the copy's checks pass.
    hub::Catalog with_ad() const {
        const std::string bytes = png(4, 2);
        write_file(dir_ / "files/ad.png", bytes);
        hub::AdRef ad;
        ad.id = "winter";
        ad.version = 1;
        ad.image = "ad.png";
        ad.size = bytes.size();
        ad.sha256 =
            update::sha256_hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        ad.url = "https://example.org";
        hub::Catalog catalog;
        catalog.ad = ad;
        return catalog;
    }
    // Ticks until the copy finishes.
    void finish(const ui::ads::Outcome& outcome) const {
        // Up to 2000 ticks with 5 ms between them, so at least ten seconds pass before giving up.
        for (int i = 0; i < 2000; ++i) {
            ui::ads::sync_tick(&outcome);
            if (std::holds_alternative<ui::ads::Finished>(ui::ads::SYNC.slot())) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // FAIL returns from this helper only; the calling test goes on to its next line.
        FAIL() << "the copy never finished";
    }

    // Declared before the variables below, since members are built in order and their values are
    // paths inside it.
    TempDir dir_;
    EnvVar config_{"XDG_CONFIG_HOME", (dir_ / "config").string()};
    EnvVar hub_dir_{"MORVEK_HUB_DIR", (dir_ / "hub").string()};
    EnvVar hub_{"MORVEK_HUB", (dir_ / "files").string()};
};

TEST_F(UiAdsSync, WaitsForTheCatalogThenLogsAnErrorOnce) {
    ui::ads::sync_tick(nullptr);
    // A null outcome means the catalogue hasn't arrived yet, so the state must not move.
    EXPECT_TRUE(std::holds_alternative<ui::ads::NotStarted>(ui::ads::SYNC.slot()));
    const ui::ads::Outcome failed = base::err(std::string("offline"));
    ::testing::internal::CaptureStderr();
    ui::ads::sync_tick(&failed);
    ui::ads::sync_tick(&failed);
    const ui::ads::Outcome good = with_ad();
    // The failure has already ended this launch's attempt, so a good catalogue arriving later must
    // be ignored.
    ui::ads::sync_tick(&good);
    const std::string log = ::testing::internal::GetCapturedStderr();
    const std::string line = "ads: no catalog this launch: offline";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // The first and last positions being equal proves the line was logged exactly once.
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
    EXPECT_FALSE(fs::exists(dir_ / "config/morvek/ads"));
    EXPECT_TRUE(ui::ads::PROMO.slot().searched);
}

TEST_F(UiAdsSync, ANewCopyResetsThePromoOnceALaunch) {
    const ui::ads::Outcome good = with_ad();
    ::testing::internal::CaptureStderr();
    finish(good);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ads: the promo is updated from the catalog"), std::string::npos) << log;
    // Clearing the flag is what makes the next shown_promo call search again and find the new
    // copy.
    EXPECT_FALSE(ui::ads::PROMO.slot().searched);
    // The folder is named by the ad's id, and the picture is stored as picture.png although the
    // catalogue calls it ad.png.
    EXPECT_TRUE(fs::exists(dir_ / "config/morvek/ads/winter/picture.png"));
    // 24 characters are exactly the url line with its newline: 4 for "url=", 19 for the address
    // and 1 for the newline.
    EXPECT_EQ(read_file(dir_ / "config/morvek/ads/winter/ad.ini").substr(0, 24),
              "url=https://example.org\n");

    // Finished: not again this launch, even with the copy gone.
    fs::remove_all(dir_ / "config/morvek/ads");
    ui::ads::PROMO.slot() = {true, nullptr};
    ui::ads::sync_tick(&good);
    EXPECT_FALSE(fs::exists(dir_ / "config/morvek/ads"));
    EXPECT_TRUE(ui::ads::PROMO.slot().searched);

    // A new launch with a current copy: finished silently, nothing reset.
    ui::ads::SYNC.slot() = ui::ads::NotStarted{};
    // Puts back the copy removed above, so that the captured run below meets one that is already
    // current.
    finish(good);
    ui::ads::SYNC.slot() = ui::ads::NotStarted{};
    // Marked as searched again because the run just before has reset it.
    ui::ads::PROMO.slot() = {true, nullptr};
    ::testing::internal::CaptureStderr();
    finish(good);
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("ads: "), std::string::npos) << log;
    EXPECT_TRUE(ui::ads::PROMO.slot().searched);
}

TEST_F(UiAdsSync, AFailedCopyIsLoggedAndACatalogWithoutAdDoesNothing) {
    hub::Catalog bad = with_ad();
    // The right length for a hash but not this picture's; the size still matches, so the hash is
    // the one thing wrong.
    bad.ad->sha256 = std::string(64, 'a');
    ::testing::internal::CaptureStderr();
    // The temporary outcome lives until the call returns, so the pointer finish passes to each
    // tick stays valid.
    finish(ui::ads::Outcome(bad));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ads: ad.png: "), std::string::npos) << log;
    EXPECT_TRUE(ui::ads::PROMO.slot().searched);

    ui::ads::SYNC.slot() = ui::ads::NotStarted{};
    const ui::ads::Outcome none = hub::Catalog{};
    // One tick is enough here: with no ad there is nothing to wait for.
    ui::ads::sync_tick(&none);
    EXPECT_TRUE(std::holds_alternative<ui::ads::Finished>(ui::ads::SYNC.slot()));
}

}  // namespace ui_ads_tests
}  // namespace
