// The install-problem box's content: the problem line, the download and
// archive lines, the manual steps after a failed download, the button rows
// on both layouts, the breaking of over-long words and the link actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../kit/fake_text.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "ka/install/startup.h"
#include "ka/stored.h"
#include "net/gdrive/gdrive.h"
#include "net/gdrive/links.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/input/mobile.h"
#include "ui/install/game_import.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/not_found.h"

namespace {
namespace not_found_tests {

namespace gi = ui::game_import;
namespace sc = ui::screens;
using testing_support::TempDir;

// A desktop by default; the text measures half its size a character.
struct InstallBox : ::testing::Test {
    paint_test::FakeText text;
    TempDir tmp;
    // Takes the place of the system's opener and notes each launch, which LinkActions compares
    // with what it expects.
    testing_support::FakeOpener opener;

    // The box reads its state from process-wide slots, so each one these tests change is put to a
    // known value first; otherwise a result would depend on the test that ran before.
    void SetUp() override {
        // Zero is the desktop layout; the touch tests store 2.0 here.
        ui::display::DP.store(0.0f);
        ui::display::TEXT_SIZE.store(1.0f);
        ui::frame_state::SCREEN.slot() = {1280.0f, 720.0f, 1.0f};
        ka::install::set_problem(std::nullopt);
        // Unpacking is pointed into the test's own temporary folder, away from any real install.
        gi::REACH.slot().unpack_dir = std::optional<std::filesystem::path>(tmp / "KA");
        // No base folder means no copy of the program's own, so no repair is offered until
        // own_copy() is called.
        gi::REACH.slot().base_dir = [] { return std::optional<std::filesystem::path>{}; };
        gi::DOWNLOAD_FAILURE.slot().reset();
        gi::REPAIR_FAILED.slot() = false;
        ui::mobile::ARCHIVES.slot().clear();
        ui::mobile::UNPACK.slot() = ui::mobile::Idle{};
    }
    void TearDown() override {
        ui::display::DP.store(0.0f);
        ui::frame_state::SCREEN.slot() = {};
        ka::install::set_problem(std::nullopt);
        // The reach set above names the temporary folder, which goes away with the fixture, so the
        // default one is put back.
        gi::REACH.slot() = gi::default_reach();
        gi::DOWNLOAD_FAILURE.slot().reset();
        ui::mobile::ARCHIVES.slot().clear();
        ui::mobile::UNPACK.slot() = ui::mobile::Idle{};
        // Some tests switch to Russian; the override would otherwise reach later tests.
        i18n::OVERRIDE.slot().reset();
    }
    // The install folder as the program's own copy, so a repair is offered.
    void own_copy() {
        // A repair is offered for a folder that carries the ownership marker. The marker is
        // written first, then base_dir is pointed at the folder.
        const auto dir = tmp / "KA";
        testing_support::write_file(dir / ".morvek-owned",
                                    std::string(ka::stored::OWNED_MARKER_TEXT));
        // The folder is captured by value because the function is called long after own_copy() has
        // returned.
        gi::REACH.slot().base_dir = [dir] { return std::optional<std::filesystem::path>(dir); };
        ASSERT_TRUE(gi::repair_offered());
    }
    // Reduces the button rows to their labels and keeps the grouping, so a test can compare the
    // whole layout at once.
    static std::vector<std::vector<std::string>> labels(const sc::Block& b) {
        std::vector<std::vector<std::string>> out;
        for (const auto& row : b.rows) {
            out.emplace_back();
            for (const auto& button : row) out.back().push_back(button.label);
        }
        return out;
    }
    // Joins the lines so that a search finds a phrase whichever line it is on.
    static std::string all(const sc::Block& b) {
        std::string out;
        for (const auto& l : b.lines) out += l + "\n";
        return out;
    }
};

TEST_F(InstallBox, ProblemLines) {
    EXPECT_EQ(sc::install_problem(), std::nullopt);
    // Six missing files: the line names the first five and ends with an ellipsis. With two files,
    // below, both are named and there is no ellipsis.
    ka::install::set_problem(
        ka::install::MissingFiles{"/g", {"a.ini", "b.ini", "c.ini", "d.ini", "e.ini", "f.ini"}});
    EXPECT_EQ(sc::install_problem(), "Missing game files: a.ini, b.ini, c.ini, d.ini, e.ini …");
    ka::install::set_problem(ka::install::MissingFiles{"/g", {"a.ini", "b.ini"}});
    EXPECT_EQ(sc::install_problem(), "Missing game files: a.ini, b.ini");
    ka::install::set_problem(ka::install::LoadFailed{"the units table is damaged"});
    EXPECT_EQ(sc::install_problem(), "the units table is damaged");
    ka::install::set_problem(ka::install::NoInstall{"/home/p/KA", {"Maps", "Graphics"}});
    EXPECT_EQ(sc::install_problem(), "This folder has no Maps, Graphics: /home/p/KA");

    // On a touch layout only the missing files are told.
    ui::display::DP.store(2.0f);
    // The NoInstall problem is still set, but the touch layout keeps silent about it.
    EXPECT_EQ(sc::install_problem(), std::nullopt);
    ka::install::set_problem(ka::install::MissingFiles{"/g", {"a.ini"}});
    EXPECT_EQ(sc::install_problem(), "Missing game files: a.ini");

    // The text is put together at each call, so a change of language shows without setting the
    // problem again.
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    EXPECT_EQ(sc::install_problem(), "Не хватает файлов игры: a.ini");
}

TEST_F(InstallBox, OfferThenManualStepsAfterAFailedDownload) {
    // The arguments are the scale, the width for the lines, the bottom of the room above, whether
    // the layout is touch, and its DP. No failure is set yet, so this is the plain offer.
    const auto offer = sc::block(1.0f, 600.0f, 700.0f, false, 0.0f);
    EXPECT_NE(all(offer).find("Press «Download the game»"), std::string::npos);
    EXPECT_EQ(labels(offer), (std::vector<std::vector<std::string>>{{"Download the game"},
                                                                    {"Pick the game archive…"},
                                                                    {"How to install"},
                                                                    {"Help in the chat"}}));

    gi::DOWNLOAD_FAILURE.slot() = "The download failed: no network.";
    // The width of 2000 keeps even the longest step on one line, so the list can be compared
    // without any wrapping.
    const auto failed = sc::block(1.0f, 2000.0f, 700.0f, false, 0.0f);
    const std::string link = gdrive::file_page(gdrive::game());
    EXPECT_EQ(
        failed.lines,
        (std::vector<std::string>{
            "Morvek plays your own copy of Kovendar Ages: version 1.8 with Hearth Update 1.2.",
            "The download failed: no network.", "Download it by hand:", "The file: " + link,
            "1. Open the link («Open the link» button) and download the file: one .zip.",
            "2. Do not unpack it: Morvek reads the .zip itself.",
            "3. Press «Pick the game archive…» and choose the .zip.",
            "4. The game is in place when the main menu opens without «Kovendar Ages not "
            "found»."}));
    const auto rows = labels(failed);
    // Stops the test before rows 2 and 3 are indexed if the link buttons are missing.
    ASSERT_GE(rows.size(), 4u);
    // The failure adds the two link buttons after the archive button, each in a row of its own.
    EXPECT_EQ(rows[2], std::vector<std::string>{"Open the link"});
    EXPECT_EQ(rows[3], std::vector<std::string>{"Copy the link"});
    // Too little room above the rows: the guide and the chat share one row.
    const auto low = sc::block(1.0f, 2000.0f, 300.0f, false, 0.0f);
    // Only the room shrank, from 700 to 300, so the merged last row comes from the height and not
    // from the width.
    EXPECT_EQ(labels(low).back(), (std::vector<std::string>{"How to install", "Help in the chat"}));
}

TEST_F(InstallBox, RepairRowsAndTheirFailure) {
    own_copy();
    ka::install::set_problem(ka::install::MissingFiles{"/g", {"a.ini"}});
    auto b = sc::block(1.0f, 600.0f, 700.0f, false, 0.0f);
    ASSERT_GE(b.rows.size(), 2u);
    // With an own copy the repair comes first, and the download below it is worded as a second
    // one.
    EXPECT_EQ(b.rows[0][0].label, "Restore the game files");
    EXPECT_TRUE(b.rows[0][0].enabled);
    EXPECT_EQ(b.rows[1][0].label, "Download again");
    // No offer line while a repair is offered and nothing failed.
    EXPECT_EQ(all(b).find("Press «Download"), std::string::npos);

    gi::REPAIR_FAILED.slot() = true;
    gi::DOWNLOAD_FAILURE.slot() = "no network";
    b = sc::block(1.0f, 600.0f, 700.0f, false, 0.0f);
    // After a failed repair the button stays in its row but cannot be pressed, so the rows do not
    // shift.
    EXPECT_FALSE(b.rows[0][0].enabled);
    EXPECT_NE(all(b).find("Download failed: no network."), std::string::npos);
    // The manual steps stay out while a repair is offered, even though a download failed; without
    // an own copy the same failure brings them.
    EXPECT_EQ(all(b).find("Download it by hand:"), std::string::npos);
}

TEST_F(InstallBox, ArchiveLines) {
    // The names come as one comma-separated string with empty entries in it. The next line treats
    // index 1 as patch.zip, so the empty entries must not take up places in the list.
    ui::mobile::snapshot_archives(",game.zip,,patch.zip", false, 0);
    ui::mobile::ARCHIVES.slot()[1].kind = ka::unpack::FoundKind::Patch;
    ui::mobile::FAKED.slot() = false;
    const auto found = [] { return sc::block(1.0f, 2000.0f, 700.0f, false, 0.0f).lines; };
    EXPECT_NE(std::find(found().begin(), found().end(), "Found: game.zip"), found().end());

    // A fresh job has made no progress, hence the 0% below.
    ui::mobile::Job job;
    ui::mobile::UNPACK.slot() = ui::mobile::Running{std::move(job)};
    EXPECT_EQ(found()[3], "Unpacking… 0%");
    // The two failures read differently: lack of room names the folder, any other failure gives
    // its own reason. Both take the place of the progress line, index 3.
    ui::mobile::UNPACK.slot() = ui::mobile::Failed{ka::unpack::UnpackError::no_room("/sd/KA")};
    EXPECT_EQ(found()[3], "Could not unpack: no room or no access to the folder /sd/KA");
    ui::mobile::UNPACK.slot() = ui::mobile::Failed{ka::unpack::UnpackError::failed("bad crc")};
    EXPECT_EQ(found()[3], "Could not unpack: bad crc");
}

TEST_F(InstallBox, TouchRowsOfTwoOrOne) {
    ui::display::DP.store(2.0f);
    gi::DOWNLOAD_FAILURE.slot() = "no network";
    // 800 px at DP 2 is 400 DP, wide enough for two buttons side by side.
    const auto wide = sc::block(1.0f, 800.0f, 700.0f, true, 2.0f);
    EXPECT_EQ(labels(wide),
              (std::vector<std::vector<std::string>>{{"Download the game", "Choose the archive…"},
                                                     {"Open the link", "Copy the link"}}));
    EXPECT_FLOAT_EQ(wide.button_height, 88.0f);
    // The gap counts in the limit for pairs: 300 x 2 + 32 = 632, so 631 px below gives single
    // buttons and 632 px gives pairs again.
    EXPECT_FLOAT_EQ(wide.gap, 32.0f);
    EXPECT_FLOAT_EQ(wide.text_size, 16.0f * 2.1f);
    // The touch layout opens with a shorter version line than the desktop's.
    EXPECT_EQ(wide.lines.front(), "Version 1.8 with Hearth Update 1.2.");

    // Below 300 DP + gap every button stands alone.
    const auto narrow = sc::block(1.0f, 631.0f, 700.0f, true, 2.0f);
    EXPECT_EQ(narrow.rows.size(), 4u);
    for (const auto& row : narrow.rows) EXPECT_EQ(row.size(), 1u);
    EXPECT_EQ(sc::block(1.0f, 632.0f, 700.0f, true, 2.0f).rows.size(), 2u);
}

// The upright menu's budget: what its ovals, title and tiles leave over.
TEST_F(InstallBox, ATooTallTouchBoxKeepsToItsBudget) {
    ui::display::DP.store(2.0f);
    ui::frame_state::SCREEN.slot() = {720.0f, 1280.0f, 1.0f};
    gi::DOWNLOAD_FAILURE.slot() = "no network";
    const float k = 0.75f;
    const auto b = sc::block(k, 600.0f, 1200.0f, true, 2.0f);
    // Worked out: 1280 - 96 - 1186 x 0.75 = 1280 - 96 - 889.5 = 294.5 px.
    EXPECT_FLOAT_EQ(b.budget, 1280.0f - 48.0f * 2 - 1186.0f * k);
    // The content is taller than the budget, so the box is cut to exactly the budget.
    EXPECT_FLOAT_EQ(b.total_height(), b.budget);
    // Wrapped again within 28 units less.
    for (const auto& line : b.lines)
        EXPECT_LE(paint_test::fake_measure(line, b.text_size).width, 600.0f - 28 * k) << line;
    // A larger text size leaves less.
    ui::display::TEXT_SIZE.store(1.5f);
    // The 96 px part grows with the text size to 144, so the budget falls from 294.5 to 246.5 px.
    EXPECT_FLOAT_EQ(sc::block(k, 600.0f, 1200.0f, true, 2.0f).budget,
                    1280.0f - 48.0f * 2 * 1.5f - 1186.0f * k);
    ui::display::TEXT_SIZE.store(1.0f);
    // Sideways there is no limit.
    ui::frame_state::SCREEN.slot() = {1280.0f, 720.0f, 1.0f};
    // A landscape screen gets a huge number in place of a budget, so the box is never cut there.
    EXPECT_GT(sc::block(k, 600.0f, 700.0f, true, 2.0f).budget, 1e30f);
}

TEST_F(InstallBox, ATooTallBoxScrollsByTheWheelOverItsLines) {
    // draw_not_found draws for real, so it needs an open window, unlike the tests that only ask
    // for the block.
    ASSERT_TRUE(gfx_test::open_test_window(360, 640));
    ui::display::DP.store(2.0f);
    ui::frame_state::SCREEN.slot() = {720.0f, 1280.0f, 1.0f};
    gi::DOWNLOAD_FAILURE.slot() = "no network";
    // Taken after the screen size is set, because the scale and the box's place follow from it.
    const float k = ui::chrome::k();
    const auto place = ui::main_menu::not_found_box(k);
    const auto b = sc::block(k, place.width, place.bottom, true, 2.0f);
    // Adds up what stands above the lines: 8 and 10 units, the heading, and 10 units stretched by
    // the text factor. The pointer then goes 4 px below that, over the first line.
    const float area_top = 8.0f * k + 10.0f * k + b.heading_size + 10.0f * k * b.text_factor;
    // Draws one frame with the wheel turned and returns the scroll it left. The input is cleared
    // before and after, so a notch counts for this frame only.
    const auto wheel = [&](float notches) {
        gfx::input_mut() = {};
        gfx::input_mut().mouse = {place.left + 10.0f, area_top + 4.0f};
        gfx::input_mut().wheel = {0.0f, notches};
        sc::draw_not_found();
        gfx::input_mut() = {};
        return sc::NOT_FOUND_SCROLL.slot();
    };
    sc::NOT_FOUND_SCROLL.slot() = 0.0f;
    const float down = wheel(-1.0f);
    // One notch towards the user moves the lines on by 40 units.
    EXPECT_FLOAT_EQ(down, 40.0f * k);
    // Three notches back would lead to 40k - 120k, below the start, so the scroll stops at 0.
    EXPECT_FLOAT_EQ(wheel(3.0f), 0.0f);
    // Scroll and drag outlive the test in their slots, so they are reset for the next one.
    sc::NOT_FOUND_SCROLL.slot() = 0.0f;
    sc::NOT_FOUND_DRAG.slot() = {};
    gfx::close_window();
}

// A desktop box is as tall as its lines: whatever the window's scale, they
// fit, so there is no scrollbar over their ends and the wheel moves nothing.
TEST_F(InstallBox, ADesktopBoxThatFitsItsLinesDoesNotScroll) {
    ASSERT_TRUE(gfx_test::open_test_window(640, 400));
    // Wide and narrower aspects, small and large, so that a rounding difference between box and
    // lines at one scale would show.
    const gfx::Vec2 sizes[] = {{1280, 720}, {1280, 800},  {1366, 768}, {1440, 900},
                               {1600, 900}, {1920, 1080}, {1024, 768}, {800, 600}};
    for (const gfx::Vec2 size : sizes) {
        ui::frame_state::SCREEN.slot() = {size.x, size.y, 1.0f};
        const float k = ui::chrome::k();
        const auto place = ui::main_menu::not_found_box(k);
        const auto b = sc::block(k, place.width, place.bottom, false, 0.0f);
        // The box is placed by its bottom edge, so its top follows from the total height. The
        // pointer must be over the lines, or the wheel would be ignored and the test would prove
        // nothing.
        const float top = place.bottom - b.total_height() + 10.0f * k;
        sc::NOT_FOUND_SCROLL.slot() = 0.0f;
        gfx::input_mut() = {};
        gfx::input_mut().mouse = {place.left + 10.0f, top + b.heading_size + 30.0f * k};
        // The same notch that moves the touch box by 40 units must leave this one at 0.
        gfx::input_mut().wheel = {0.0f, -1.0f};
        sc::draw_not_found();
        gfx::input_mut() = {};
        EXPECT_EQ(sc::NOT_FOUND_SCROLL.slot(), 0.0f) << size.x << " x " << size.y;
    }
    sc::NOT_FOUND_SCROLL.slot() = 0.0f;
    sc::NOT_FOUND_DRAG.slot() = {};
    gfx::close_window();
}

TEST_F(InstallBox, BreakWide) {
    // 10 px a character at size 20.
    const std::string address = "https://github.com/quillane/morvek-community/releases/x.zip";
    const auto pieces = sc::break_wide(address, 95.0f, 20.0f);
    std::string joined;
    for (const auto& p : pieces) {
        EXPECT_LE(paint_test::fake_measure(p, 20.0f).width, 95.0f) << p;
        EXPECT_FALSE(p.empty());
        joined += p;
    }
    // The pieces put together give the address back: nothing is lost and no hyphen is added.
    EXPECT_EQ(joined, address);
    // Nine characters take 90 px; a tenth would make 100, over the 95 allowed.
    EXPECT_EQ(pieces.front().size(), 9u);
    // Narrower than one character: a character a piece, never split inside one.
    EXPECT_EQ(sc::break_wide("аб", 3.0f, 20.0f), (std::vector<std::string>{"а", "б"}));
    // Four characters take 40 px, so the word comes back whole as a single piece.
    EXPECT_EQ(sc::break_wide("fits", 95.0f, 20.0f), (std::vector<std::string>{"fits"}));

    // In the box the address line comes broken, each piece within the width.
    gi::DOWNLOAD_FAILURE.slot() = "x";
    // The failure brings the manual steps, whose link line has no spaces to wrap at and is far
    // wider than 200 px.
    const auto b = sc::block(1.0f, 200.0f, 700.0f, false, 0.0f);
    for (const auto& line : b.lines)
        EXPECT_LE(paint_test::fake_measure(line, b.text_size).width, 200.0f) << line;
}

// Each link starts the system's opener with its address alone.
TEST_F(InstallBox, LinkActions) {
    std::vector<std::vector<std::string>> want;
    // Runs an action and compares the full list of launches so far, so an extra launch fails as
    // surely as a missing one. Each entry is the number of arguments, 1, and then the argument.
    const auto opens = [&](void (*action)(), std::string address) {
        action();
        want.push_back({"1", std::move(address)});
        EXPECT_EQ(opener.calls(want.size()), want);
    };
    opens(sc::open_guide, std::string(gdrive::links::guide(false)));
    i18n::OVERRIDE.slot() = i18n::Lang::Ru;
    opens(sc::open_guide, std::string(gdrive::links::guide(true)));
    opens(sc::open_chat, std::string(gdrive::links::chat_invite()));
    opens(sc::open_folder_link, gdrive::file_page(gdrive::game()));
    // If both languages had the same address, the two guide checks above could not tell whether
    // the language was followed.
    EXPECT_NE(gdrive::links::guide(false), gdrive::links::guide(true));
    sc::copy_folder_link();
    // An empty clipboard turns into an empty string, so the check fails with a message instead of
    // reading a missing value.
    EXPECT_EQ(gfx::clipboard_text().value_or(""), gdrive::file_page(gdrive::game()));
}

TEST_F(InstallBox, ReserveOnlyOnAPortraitTouchLayout) {
    // Three cases in turn: a desktop reserves nothing, a touch screen on its side nothing either,
    // and only the upright one below asks for room.
    EXPECT_EQ(sc::upright_reserve(1.0f), 0.0f);
    ui::display::DP.store(2.0f);
    EXPECT_EQ(sc::upright_reserve(1.0f), 0.0f);
    ui::frame_state::SCREEN.slot() = {720.0f, 1280.0f, 1.0f};
    const float k = 0.75f;
    // The expected value comes from a block of the same width the reserve has to assume: 720 - 32
    // x 0.75 = 696 px.
    const auto b = sc::block(k, 720.0f - 32.0f * k, 0.0f, true, 2.0f);
    // A box over its budget is cut to it, so the reserve takes the smaller of the two heights.
    const float t = std::min(b.budget, b.total_height());
    EXPECT_FLOAT_EQ(sc::upright_reserve(k), 24.0f * k + t);
    // Without this the comparison above would also hold for an empty box.
    EXPECT_GT(t, 0.0f);
}

}  // namespace not_found_tests
}  // namespace
