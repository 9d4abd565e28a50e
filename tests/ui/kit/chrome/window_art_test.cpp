// The window art cache on a temporary install: slots, failures logged once,
// letter case, install switches and warming.
#include "ui/kit/chrome/window_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "base/panic.h"
#include "ka/gfx/encoders.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/treat.h"
#include "ui/text/ka_font.h"

namespace {

namespace chrome = ui::chrome;
using chrome_test::bmp;
using chrome_test::Px;
using chrome_test::texel;

// Counts occurrences, stepping one character past each hit, so overlapping hits would count too.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Copies the keys in queue order; the front is the next picture to be warmed.
std::vector<std::string> queued_keys() {
    std::vector<std::string> keys;
    for (const chrome::WarmEntry& e : chrome::WARM.slot()) keys.push_back(e.key);
    return keys;
}

class WindowArt : public chrome_test::ChromeWindow {};

TEST_F(WindowArt, NoInstallAnswersAbsentQuietly) {
    // Capturing starts before the first lookup, because a failed lookup would log during the call
    // itself.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(chrome::win("Win-paper"));
    EXPECT_FALSE(chrome::win_fx("Win-paper", 3));
    EXPECT_FALSE(chrome::image("Windows/Win-paper.lit"));
    chrome::warm(4.0);
    EXPECT_TRUE(chrome::WARM.slot().empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(WindowArt, SlotsShareOneDecode) {
    // The file has to exist before set_install, which builds the warm queue from what it finds in
    // the folder.
    put(install.path(), "Windows/Win-paper.lit", bmp(4, 3, {200, 100, 50, 255}));
    chrome::set_install(install.path());
    const auto first = chrome::win("Win-paper");
    ASSERT_TRUE(first);
    const auto again = chrome::win("Win-paper");
    ASSERT_TRUE(again);
    // Equal ids mean the second lookup handed out the stored texture and did not upload another.
    EXPECT_EQ(first->id(), again->id());
    EXPECT_EQ(first->filter(), gfx::Filter::Nearest);
    EXPECT_EQ(texel(*first, 1, 1), (Px{200, 100, 50, 255}));

    const auto grey = chrome::win_fx("Win-paper", 3);
    ASSERT_TRUE(grey);
    EXPECT_NE(grey->id(), first->id());
    EXPECT_EQ(texel(*grey, 0, 0), (Px{111, 111, 111, 255}));
    EXPECT_EQ(chrome::win("Win-paper")->id(), first->id());
    // The plain and the grey texture both come from one decode, so asking for a second effect does
    // not read the file again.
    EXPECT_EQ(seam->decodes("Win-paper.lit"), 1);

    // One key, its slots 0 and 3 filled.
    auto c = chrome::CHROME.slot().borrow();
    // The borrow lasts until the end of the test. No lookup may follow it, since win borrows the
    // same record and a nested borrow panics.
    const chrome::ArtSlots& slots = (*c)->art.at("Windows/Win-paper.lit");
    // A slot nests two optionals: the first test asks whether it was filled, the second whether it
    // was filled with a texture. Effect 1 was not asked for, so its slot stays unfilled.
    EXPECT_TRUE(slots[0] && *slots[0]);
    EXPECT_TRUE(slots[3] && *slots[3]);
    EXPECT_FALSE(slots[1]);
}

TEST_F(WindowArt, MissingNameLogsOnceAndCaseIsIgnored) {
    put(install.path(), "WINDOWS/WIN-PAPER.LIT", bmp(2, 2, {1, 2, 3, 255}));
    chrome::set_install(install.path());
    EXPECT_TRUE(chrome::win("win-paper"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(chrome::win("Nowhere"));
    EXPECT_FALSE(chrome::win("Nowhere"));
    // Effect 0 is the plain picture and shares win's slot, so the miss recorded there answers this
    // call without another log line.
    EXPECT_FALSE(chrome::win_fx("Nowhere", 0));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(log, "Kovendar Ages art: Windows/Nowhere.lit: "), 1) << log;
}

TEST_F(WindowArt, ScaledAndAdjustedKeys) {
    // The key spells out factors and offsets, so two different adjustments of one picture cannot
    // share an entry.
    EXPECT_EQ(chrome::scaled_key("Win-red", {1024, 1024, 1024}, {-20, -40, -100}),
              "Windows/Win-red.lit#[1024, 1024, 1024][-20, -40, -100]");
    put(install.path(), "Windows/Win-red.lit", bmp(2, 2, {77, 140, 151, 255}));
    put(install.path(), "Windows/Win-marble.lit", bmp(2, 2, {9, 255, 9, 255}));
    chrome::set_install(install.path());
    const auto scaled = chrome::win_scaled("Win-red", {512, 1024, 2048}, {0, 0, -300});
    ASSERT_TRUE(scaled);
    // Red is 77 * 512 / 1024 = 38 and blue 151 * 2 - 300 = 2.
    EXPECT_EQ(texel(*scaled, 0, 0), (Px{38, 140, 2, 255}));
    const auto plain = chrome::win("Win-red");
    ASSERT_TRUE(plain);
    EXPECT_NE(plain->id(), scaled->id());
    // The scaled lookup came first and the plain one needed no second decode, although they are
    // stored under different keys.
    EXPECT_EQ(seam->decodes("Win-red.lit"), 1);

    const auto tip = chrome::win_adjusted("Win-marble", "neutral-tip", chrome::neutral_tip);
    ASSERT_TRUE(tip);
    EXPECT_EQ(texel(*tip, 1, 0), (Px{255, 169, 113, 255}));
    // The null function proves that a stored key is answered without running the adjustment. It
    // also means that the tag must name the adjustment: the same tag with another function would
    // still return the first result.
    EXPECT_EQ(chrome::win_adjusted("Win-marble", "neutral-tip", nullptr)->id(), tip->id());
    auto c = chrome::CHROME.slot().borrow();
    EXPECT_TRUE((*c)->art.contains("Windows/Win-marble.lit#neutral-tip"));
    EXPECT_TRUE((*c)->art.contains("Windows/Win-red.lit#[512, 1024, 2048][0, 0, -300]"));
}

TEST_F(WindowArt, SheetsAndMaskedPictures) {
    put(install.path(), "Windows/Menu.lit", bmp(2, 2, {10, 20, 30, 255}));
    put(install.path(), "Windows/Menu-mask.lit", bmp(2, 2, {5, 90, 40, 255}));
    put(install.path(), "Windows/Small.lit", bmp(1, 1, {5, 90, 40, 255}));
    chrome::set_install(install.path());
    const auto masked = chrome::masked("menu", "Menu", "Menu-mask");
    ASSERT_TRUE(masked);
    ASSERT_EQ(masked->size(), 1u);
    // Colour comes from the first picture and alpha from the mask, whose pixel (5, 90, 40) yields
    // 90.
    EXPECT_EQ(texel(masked->front(), 0, 0), (Px{10, 20, 30, 90}));
    // The first argument is the cache key. Neither x nor y has a file, so the answer can only come
    // from the stored entry.
    EXPECT_EQ(chrome::masked("menu", "x", "y")->front().id(), masked->front().id());
    testing::internal::CaptureStderr();
    // The mask is 1 x 1 against a 2 x 2 picture. A size mismatch gives no result and, unlike a
    // missing file, no log line.
    EXPECT_FALSE(chrome::masked("odd", "Menu", "Small"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const auto sheet = chrome::sheet("Windows/Menu.lit");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->size(), 1u);
}

TEST_F(WindowArt, UgsSheets) {
    using gfx_encoders::ugs_frame;
    using gfx_encoders::ugs_word;
    // Words take alpha, red, green and blue in 4 bits each, and 15 reads back as 255: the first
    // frame is opaque red, the second opaque green. A sheet is simply its frames one after
    // another.
    gfx_encoders::Bytes sheet = ugs_frame(1, 1, {ugs_word(15, 15, 0, 0)}, 8);
    const gfx_encoders::Bytes second = ugs_frame(1, 1, {ugs_word(15, 0, 15, 0)}, 8);
    sheet.insert(sheet.end(), second.begin(), second.end());
    // Built from iterators, so zero bytes inside the frames do not end the string.
    const std::string bytes(sheet.begin(), sheet.end());
    put(install.path(), "Windows/Swords.ugs", bytes);
    put(install.path(), "Battle/--PAR.ugs", bytes);
    chrome::set_install(install.path());
    const auto first = chrome::win_ugs("Swords");
    ASSERT_TRUE(first);
    // win_ugs answers with the first frame, red, while battle_sheet below keeps both.
    EXPECT_EQ(chrome_test::texel(*first, 0, 0), (Px{255, 0, 0, 255}));
    EXPECT_EQ(chrome::win_ugs("Swords")->id(), first->id());
    const auto frames = chrome::battle_sheet("--PAR");
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 2u);
    EXPECT_EQ(chrome_test::texel((*frames)[1], 0, 0), (Px{0, 255, 0, 255}));
    EXPECT_EQ(chrome::battle_sheet("--PAR")->front().id(), frames->front().id());
}

TEST_F(WindowArt, ImageAnswersTheFirstFrame) {
    put(install.path(), "Windows/Win-paper.lit", bmp(3, 2, {4, 5, 6, 255}));
    EXPECT_FALSE(ui::ka_font::SHEETS.slot()) << "no install, no bitmap face sheets";
    chrome::set_install(install.path());
    const auto img = chrome::image("Windows/Win-paper.lit");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 3u);
    // The bitmap faces read their sheets from the install set.
    ASSERT_TRUE(ui::ka_font::SHEETS.slot());
    // The slot holds a function: the first pair of brackets fetches it, the second calls it with
    // the path.
    const auto sheet = ui::ka_font::SHEETS.slot()("Windows/Win-paper.lit");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->width, 3u);
    // A pixel packs red in the lowest byte, so (4, 5, 6) reads as 0x060504. The mask drops the
    // alpha byte.
    EXPECT_EQ(img->pixel(2, 1) & 0xffffffu, 0x060504u);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(chrome::image("Windows/None.lit"));
    EXPECT_FALSE(chrome::image("Windows/None.lit"));
    // Nothing is cached: each miss logs.
    EXPECT_EQ(
        count(testing::internal::GetCapturedStderr(), "Kovendar Ages art: Windows/None.lit: "), 2);
}

TEST_F(WindowArt, SetInstallStartsAFreshRecord) {
    testing_support::TempDir other;
    put(install.path(), "Windows/Win-paper.lit", bmp(2, 2, {10, 10, 10, 255}));
    put(other.path(), "Windows/Win-paper.lit", bmp(2, 2, {90, 90, 90, 255}));
    chrome::set_install(install.path());
    // Taken as a starting value, because the counter need not begin at zero in this test.
    const std::uint64_t generation = chrome::INSTALL_GENERATION.slot();
    ASSERT_TRUE(chrome::win("Win-paper"));
    EXPECT_EQ(texel(*chrome::win("Win-paper"), 0, 0)[0], 10);
    // win has already loaded this picture, yet it is still at the front of the queue and still
    // held: a lookup does not remove the warm entry.
    const std::filesystem::path old_path = chrome::WARM.slot().front().path;
    EXPECT_EQ(store.view().holds.count(old_path), 1u);

    chrome::set_install(other.path());
    EXPECT_EQ(chrome::INSTALL_GENERATION.slot(), generation + 1);
    {
        auto c = chrome::CHROME.slot().borrow();
        EXPECT_TRUE((*c)->art.empty());
        EXPECT_EQ((*c)->root, other.path());
    }
    // The same name now gives 90, so no texture of the first folder survives the switch. The block
    // above ends the borrow first, or this lookup would panic.
    EXPECT_EQ(texel(*chrome::win("Win-paper"), 0, 0)[0], 90);
    // The old queue's picture is no longer held.
    EXPECT_EQ(store.view().holds.count(old_path), 0u);
}

TEST_F(WindowArt, WarmOrder) {
    put(install.path(), "Windows/Win-marble.lit", bmp(1, 1, {1, 1, 1, 255}));
    put(install.path(), "Windows/Win-paper.lit", bmp(1, 1, {1, 1, 1, 255}));
    put(install.path(), "Windows/Extra.LIT", bmp(1, 1, {1, 1, 1, 255}));
    put(install.path(), "Windows/Another.lit", bmp(1, 1, {1, 1, 1, 255}));
    put(install.path(), "Windows/notes.txt", "x");
    // The content is no valid sheet, yet the file is queued: the queue is built from names,
    // without waiting for a decode.
    put(install.path(), "Battle/--PAR.ugs", "not a sheet");
    chrome::set_install(install.path());
    // Known pictures come first in the order of KNOWN_ART, which is why paper precedes marble. The
    // other .lit files follow by name, with the extension matched in either case, and the text
    // file is left out.
    EXPECT_EQ(queued_keys(), (std::vector<std::string>{
                                 "Windows/Win-paper.lit", "Windows/Win-marble.lit",
                                 "Battle/--PAR.ugs", "Windows/Another.lit", "Windows/Extra.LIT"}));
    // Held, and the known ones being decoded ahead.
    const ka::preload::Store view = store.view();
    EXPECT_EQ(view.holds.size(), 5u);
    // These pins must be changed together with the table: its length, its first entry and its
    // last.
    EXPECT_EQ(chrome::KNOWN_ART.size(), 116u);
    EXPECT_EQ(chrome::KNOWN_ART.front(), "Windows/Win-paper.lit");
    EXPECT_EQ(chrome::KNOWN_ART.back(), "Windows/TBd6_RUS.lit");
}

TEST_F(WindowArt, WarmWithinBudget) {
    for (const char* name : {"Win-paper", "Win-marble", "Win-red", "Win2a"}) {
        put(install.path(), std::string("Windows/") + name + ".lit", bmp(2, 2, {3, 3, 3, 255}));
    }
    chrome::set_install(install.path());
    // Lets the background decodes finish, so the counts below do not depend on thread timing.
    store.wait_idle();
    // Every reading of the fake clock is 1 ms later: the start, then three
    // readings a picture (the budget check, before and after), so the third
    // check finds 7 ms spent.
    auto t = std::make_shared<ui::upload::Instant>();
    // The lambda keeps its own share of t, so the clock goes on counting for as long as the slot
    // holds it.
    chrome::detail::NOW.slot() = [t] {
        *t += std::chrono::milliseconds(1);
        return *t;
    };
    // Readings 2, 5 and 8 are the budget checks and find 1, 4 and 7 ms spent. The last is not
    // below 7, so two pictures are done, and one closing reading makes the returned time 8.
    EXPECT_EQ(chrome::warm(7.0), 8.0);
    EXPECT_EQ(queued_keys(),
              (std::vector<std::string>{"Windows/Win-red.lit", "Windows/Win2a.lit"}));
    {
        auto c = chrome::CHROME.slot().borrow();
        EXPECT_TRUE((*c)->art.contains("Windows/Win-paper.lit"));
        EXPECT_TRUE((*c)->art.contains("Windows/Win-marble.lit"));
        EXPECT_FALSE((*c)->art.contains("Windows/Win-red.lit"));
    }
    // A warmed picture's hold is released along with its queue entry.
    EXPECT_EQ(store.view().holds.count(install.path() / "Graphics/Windows/Win-paper.lit"), 0u);

    // In snapshot mode warm returns at once with no time spent and leaves the queue as it was.
    chrome::detail::SNAPSHOT.slot() = true;
    EXPECT_EQ(chrome::warm(4.0), 0.0);
    EXPECT_EQ(chrome::WARM.slot().size(), 2u);
    chrome::detail::SNAPSHOT.slot() = false;
    // Puts the real clock back, so the next budget is measured in true time and is ample for the
    // two pictures left.
    chrome::detail::NOW.slot() = ui::upload::steady_now;
    chrome::warm(1000.0);
    EXPECT_TRUE(chrome::WARM.slot().empty());
    // Warming used the decode made ahead by the store and did not decode the file a second time.
    EXPECT_EQ(seam->decodes("Win-red.lit"), 1);
}

TEST(WindowArtRecord, OversizedFramesAreAbsent) {
    ka::gfx::Image wide;
    // 65536 is one more than 16 bits can hold. The picture has no pixel data, so the size must be
    // refused before any pixel is read.
    wide.width = 65536;
    EXPECT_FALSE(chrome::texture_of(wide));
    ka::gfx::Image tall;
    tall.height = 70000;
    EXPECT_FALSE(chrome::texture_of(tall));
}

TEST(WindowArtRecord, NestedBorrowPanics) {
    *chrome::CHROME.slot().borrow() = chrome::Chrome{};
    {
        // Holding the borrow stands for a caller that does a lookup while still reading the
        // record. The inner block releases it before the record is cleared, which borrows again.
        auto held = chrome::CHROME.slot().borrow();
        EXPECT_THROW(chrome::win("Win-paper"), base::Panic);
    }
    *chrome::CHROME.slot().borrow() = std::nullopt;
}

}  // namespace
