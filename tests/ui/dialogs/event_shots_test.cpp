// The event window and the game bar drawn for real under the offscreen
// driver with the embedded faces: fixture art (BMP under .lit names) and
// every drawn fallback, read back and compared with reviewed screenshots.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "ui/art/assets.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/dialogs/event_window.h"
#include "ui/dialogs/game_bar.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/piece_fixture.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/widgets/button.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"
#include "ui/text/text_probe.h"

namespace {

namespace dialog = ui::dialog;
using chrome_test::Px;
using dialog::Dialog;

constexpr int SW = 800;
constexpr int SH = 600;

// One window serves the whole suite, while everything a test may change is set again in SetUp and
// put back in TearDown.
class Shots : public chrome_test::ChromeWindow {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(SW, SH));
        // A newly opened window brings a new drawing context, so this has to follow the opening.
        sharp_test::reset_context();
    }
    void SetUp() override {
        ChromeWindow::SetUp();
        // Held by pointer so that the fixed window scale of 1 ends at a chosen point in TearDown,
        // before the base class is taken down, and not later with the fixture object.
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {float(SW), float(SH), 1.0f};
        ui::display::TEXT_SIZE.store(1.0f);
        ui::display::LARGE_WINDOWS.store(false);
        ui::display::DP.store(0.0f);
        chrome_test::builtin_faces(ui::ka_font::FontMode::Modern);
        ui::widgets::BUTTON_CAPTURE.slot().reset();
        // An empty value stands for a screen without insets or rounded corners, so the bar takes
        // its plain layout.
        ui::game_bar::SAFE_AREA.slot() = std::optional<ui::game_bar::SafeArea>{};
        ui::game_bar::TIME_ART.slot().clear();
        game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
        // Gold and mana are fixed numbers, so that whatever is drawn from them stays equal to the
        // reviewed pictures.
        game.gold = 1500;
        game.mana = 40;
    }
    void TearDown() override {
        ui::game_bar::SAFE_AREA.slot().reset();
        ui::game_bar::TIME_ART.slot().clear();
        *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
        for (auto& f : ui::widgets::FACE_FONTS.slot()) f.reset();
        ui::widgets::FONT.slot().reset();
        ui::frame_state::SCREEN.slot() = {};
        ui::display::TEXT_SIZE.store(1.0f);
        scale.reset();
        // Queued drawing goes out before the base class takes down its part.
        gfx::batcher().flush();
        ChromeWindow::TearDown();
    }
    // A white screen with the dialog drawn on it; kept as a screenshot.
    gfx::Image shot(Dialog& d, const std::string& name) {
        gfx::next_frame();
        // Opaque white makes the veil easy to compute: any darkening away from the window comes
        // from the veil alone.
        gfx::clear_background({1, 1, 1, 1});
        ui::chrome::BIGGEST.slot().reset();  // the shell clears it each frame
        dialog::draw_content(d, assets, &game);
        return keep(name);
    }
    static gfx::Image keep(const std::string& name) {
        // Drawing is queued, so without the flush the last shapes could be absent from the picture
        // that is read back.
        gfx::flush();
        gfx::Image img = gfx::read_screen();
        gfx_test::same_as_reviewed(img, "ui/dialogs/" + name + ".png");
        return img;
    }
    static Px at(const gfx::Image& img, int x, int y) {
        // A pixel is packed with red in the highest byte, then green, blue and alpha: 0xA6A6A6FF
        // becomes 166, 166, 166, 255.
        const std::uint32_t v = img.pixel(x, y);
        return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                std::uint8_t(v)};
    }
    // Tells whether a colour stands anywhere in the picture, not where. Each of the three channels
    // may differ by the tolerance, alpha is ignored, and the search ends at the first match.
    static bool has_colour(const gfx::Image& img, Px want, int tolerance) {
        for (std::uint32_t y = 0; y < img.height; ++y) {
            for (std::uint32_t x = 0; x < img.width; ++x) {
                const Px p = at(img, int(x), int(y));
                if (std::abs(p[0] - want[0]) <= tolerance &&
                    std::abs(p[1] - want[1]) <= tolerance && std::abs(p[2] - want[2]) <= tolerance)
                    return true;
            }
        }
        return false;
    }
    void use_install() { ui::chrome::set_install(install.path()); }
    // Writes one flat-coloured picture below the install's Windows folder. The tests write all
    // their art first and call use_install afterwards.
    void art(const std::string& name, std::uint32_t w, std::uint32_t h, Px px) {
        put(install.path(), "Windows/" + name + ".lit", chrome_test::bmp(w, h, px));
    }
    std::unique_ptr<ui::display::WindowScale> scale;
    ui::assets::Assets assets;
    rules::game::Game game;
};

// Shared by three pictures, so a change here alters all of them. The blue line at the end of the
// text supplies the colour the fallback test searches for.
Dialog event_dialog() {
    Dialog d = Dialog::make("The old well");
    d.text =
        "^*The well is deep.\r\nYou lower a bucket and find |gold| at the bottom, with a "
        "note.\r\n^|Blue words for the wise.";
    d.picture = dialog::Picture{dialog::Picture::Unit{1}};
    d.caption = "Keeper of the well";
    d.resources = {{dialog::Resource::Gold, "Gold + 50"},
                   {dialog::Resource::Experience, "Experience + 5"}};
    d.items = {1, 2};
    d.note = "Quest added to the journal";
    d.event = 3;
    return d;
}

TEST_F(Shots, EventDialogWithFallbacksVeilAndMarkupColour) {
    Dialog d = event_dialog();
    const gfx::Image img = shot(d, "event-fallbacks");
    // The 35 % veil over white, away from the window.
    EXPECT_TRUE(chrome_test::near(at(img, 2, 2), {166, 166, 166, 255}));
    // Style 2 rows in 55, 180, 255.
    EXPECT_TRUE(has_colour(img, {55, 180, 255, 255}, 24));
}

TEST_F(Shots, EventDialogWithFixtureArt) {
    // The resource picture exists in two sizes with one colour, so the colour check holds
    // whichever size the dialog picks.
    art("res0", 70, 70, {250, 200, 30, 255});
    art("res0-44", 44, 44, {250, 200, 30, 255});
    art("Scene", 120, 90, {40, 160, 90, 255});
    use_install();
    Dialog d = event_dialog();
    // The lookup goes through the install, so it has to come after use_install. The picture set by
    // event_dialog is then replaced by this texture.
    const std::optional<gfx::Texture> scene = ui::chrome::win("Scene");
    ASSERT_TRUE(scene);
    d.picture = dialog::Picture{dialog::Picture::WindowLit{*scene}};
    const gfx::Image img = shot(d, "event-art");
    // Flat art keeps its colour when drawn, so a tolerance of 4 is enough here, against 24 for
    // text.
    EXPECT_TRUE(has_colour(img, {250, 200, 30, 255}, 4));
    EXPECT_TRUE(has_colour(img, {40, 160, 90, 255}, 4));
}

// The dialogs are named variables because shot takes a reference that can be changed, to which a
// temporary cannot bind. Each one gets a frame of its own.
TEST_F(Shots, ReportQuestionCompactAndDefeat) {
    // Wages of 150 against an income of 50 give a day that loses 100.
    Dialog report = Dialog::day_report(game, {.income = 50, .wages = 150, .gold = 100});
    shot(report, "event-report");
    Dialog question = Dialog::make("A question");
    question.lines = {"Will you pay the ferryman?"};
    question.question = true;
    shot(question, "event-question");
    Dialog offer = Dialog::make("The village");
    offer.text = "^The elder offers you a guide for 100 gold.";
    // A compact offer is a question too; both flags are set, and unlike the plain question it has
    // marked-up text and a resource.
    offer.question = true;
    offer.compact = true;
    offer.resources = {{dialog::Resource::Gold, "Gold - 100"}};
    shot(offer, "event-compact-offer");
    Dialog lost = Dialog::defeat_dialog(false);
    shot(lost, "event-defeat");
}

// The same game is drawn twice, first without art and then with it. The order matters, since
// use_install changes the lookup for the rest of the test.
TEST_F(Shots, TheBarOverADemoGame) {
    const auto look = [](std::uint8_t i) {
        ui::game_bar::CallerState st;
        st.idle = true;
        return ui::game_bar::caller_look(ui::game_bar::Caller::WorldMap, st, i);
    };
    gfx::next_frame();
    // This green is about 26, 77, 26, far from both the brown and the purple searched for below,
    // so the background cannot satisfy either check.
    gfx::clear_background({0.1f, 0.3f, 0.1f, 1});
    ui::game_bar::draw_bar(game, look, true);
    const gfx::Image plain = keep("bar-fallbacks");
    // The brown fallback panel.
    EXPECT_TRUE(has_colour(plain, {107, 56, 25, 255}, 3));
    art("Win2a", 1024, 60, {120, 60, 200, 255});
    use_install();
    gfx::next_frame();
    gfx::clear_background({0.1f, 0.3f, 0.1f, 1});
    ui::game_bar::draw_bar(game, look, true);
    const gfx::Image with_art = keep("bar-art");
    EXPECT_TRUE(has_colour(with_art, {120, 60, 200, 255}, 3));
}

// An upright phone in the large-windows mode: spell cards under the title,
// a big marble OK.
class UprightShots : public Shots {
  protected:
    static constexpr int UW = 480;
    static constexpr int UH = 800;
    // Hides the static function of the same name in Shots. The test framework calls the one of the
    // fixture it runs, so this suite opens only the upright window.
    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(UW, UH));
        sharp_test::reset_context();
    }
    void SetUp() override {
        // The base has to run first: it stores the 800 x 600 screen, density 0 and ordinary
        // windows, which the lines below then replace.
        Shots::SetUp();
        ui::frame_state::SCREEN.slot() = {float(UW), float(UH), 1.0f};
        ui::display::DP.store(1.5f);
        ui::display::LARGE_WINDOWS.store(true);
    }
    void TearDown() override {
        // Shots::TearDown does not touch this flag or the density, so they are put back here.
        ui::display::LARGE_WINDOWS.store(false);
        ui::display::DP.store(0.0f);
        Shots::TearDown();
    }
};

TEST_F(UprightShots, SpellCardsAndTheBigButton) {
    Dialog spells = Dialog::make("New magic");
    for (const auto& s : game.content->spells()) {
        // Takes the first three spells of the content; the loop runs on to the end but adds no
        // more.
        if (spells.spells.size() < 3) spells.spells.push_back(s.id);
    }
    ui::text_probe::detail::FORCE_ON.slot() = true;
    // Emptied right before the shot, so that the search below finds only texts from this drawing.
    ui::text_probe::LOG.slot().clear();
    shot(spells, "event-upright-spells");
    // The first spell's card shows its text down to its last line, the
    // duration, within the card's margin.
    bool last_line = false;
    for (const auto& d : ui::text_probe::LOG.slot())
        last_line = last_line || d.text == "Instant effect" || d.text.starts_with("Lasts:");
    // Recording ends before the second dialog is drawn, since only the spell cards are searched
    // for text.
    ui::text_probe::detail::FORCE_ON.slot() = false;
    EXPECT_TRUE(last_line);
    Dialog found = event_dialog();
    shot(found, "event-upright");
}

}  // namespace
