// The unit sheet drawn for real under the offscreen driver with the embedded
// faces: the hero and a caster with many traits, without an install (the
// silhouette and drawn cells) and with a fixture install's figures and item
// icons; each compared with its reviewed picture.
#include <gtest/gtest.h>

#include <memory>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "sheet_fixture.h"
#include "ui/art/assets.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/battle/sheet/sheet.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/widgets/button.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"

namespace sheet_shots_test {

namespace us = ui::unit_sheet;
using sheet_test::Stat;
using sheet_test::Unit;

// Draws two unit sheets side by side into a test window and compares the screen with a stored
// picture. SetUp pins what could change the pixels, such as scale, text size, faces, pointer,
// language and scroll positions, and TearDown releases it. Pair supplies the two sheets, with_art
// optionally builds a small install on disk, and shot draws and compares. The window is opened
// once for the suite, so the state around it has to be restored between tests.
constexpr int SW = 600;
constexpr int SH = 640;
// Two panels of 280 with a gap of 12: 14 + 280 = 294, the second starts at 306 and ends at 586,
// leaving 14 at the right edge of 600.
constexpr gfx::Rect LEFT{14, 10, 280, 620};
constexpr gfx::Rect RIGHT{306, 10, 280, 620};

// A figure of 4-bit pixels: a shaded body in a clear field.
art_test::enc::Bytes figure(std::uint16_t w, std::uint16_t h, unsigned tint) {
    // dx runs from -1 to about 1 across the frame and dy from 0 to about 1 down it. The head is a
    // flat ellipse around dy 0.12; the body starts at dy 0.22 and widens from a half-width of
    // about 0.34 to 0.65.
    return art_test::frame(w, h, [=](std::uint32_t x, std::uint32_t y) {
        const float dx = (static_cast<float>(x) - w / 2.0f) / (w / 2.0f);
        const float dy = static_cast<float>(y) / h;
        const bool head = dx * dx + (dy - 0.12f) * (dy - 0.12f) * 30.0f < 0.12f;
        const bool body = dy > 0.22f && std::abs(dx) < 0.25f + 0.4f * dy;
        const unsigned a = head || body ? 15u : 0u;
        // Four bits allow 0 to 15 per channel. The shading term stays within that: y * 6 / h is at
        // most 5, so it runs from 6 to 11.
        return std::array<unsigned, 4>{a, head ? 13u : tint, 6u + (y * 6u) / h, 4u};
    });
}

class SheetShots : public chrome_test::ChromeWindow {
  protected:
    // Runs once before the first test of the suite, so the tests share one window and context.
    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(SW, SH));
        sharp_test::reset_context();
    }
    void SetUp() override {
        ChromeWindow::SetUp();
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {float(SW), float(SH), 1.0f};
        ui::display::TEXT_SIZE.store(1.0f);
        ui::display::DP.store(0.0f);
        chrome_test::builtin_faces(ui::ka_font::FontMode::Modern);
        ui::widgets::BUTTON_CAPTURE.slot().reset();
        // Outside both panels, so no button or cell is drawn as hovered.
        ui::widgets::POINTER.slot() = gfx::Vec2{-100, -100};
        i18n::OVERRIDE.slot() = i18n::Lang::En;
        gfx::input_mut() = {};
        // Scroll positions live in a process-wide slot; a position left by another test would
        // shift the trait list in the picture.
        us::TRAIT_SCROLL.slot().borrow()->clear();
    }
    void TearDown() override {
        us::TRAIT_SCROLL.slot().borrow()->clear();
        ui::widgets::POINTER.slot().reset();
        i18n::OVERRIDE.slot().reset();
        *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
        for (auto& f : ui::widgets::FACE_FONTS.slot()) f.reset();
        ui::widgets::FONT.slot().reset();
        ui::frame_state::SCREEN.slot() = {};
        scale.reset();
        // Pending drawing is flushed and the art store left to finish before the base class takes
        // its own state down.
        gfx::batcher().flush();
        art_store.wait_idle();
        ChromeWindow::TearDown();
    }

    // The fixture install's figures (hero 1, shaman 8) and three item icons.
    ui::assets::Assets with_art(std::shared_ptr<const rules::content::Content> content) {
        const std::filesystem::path root = art_dir.path() / "Kovendar";
        // Creates the parent folders first, since the paths are nested and the temporary folder
        // starts out empty.
        const auto put = [&](const std::string& relative, const art_test::enc::Bytes& bytes) {
            const std::filesystem::path at = root / relative;
            std::filesystem::create_directories(at.parent_path());
            testing_support::write_file(at, std::string(bytes.begin(), bytes.end()));
        };
        // Both figures go into one file, one after the other; unit_frames below refers to them by
        // position, unit 1 to frame 0 and the shaman to frame 1.
        art_test::enc::Bytes figures = figure(150, 380, 5);
        art_test::enc::append(figures, figure(170, 360, 10));
        put("Graphics/Objects/Persones.ugs", figures);
        art_test::enc::Bytes items;
        for (unsigned k = 0; k < 3; ++k) {
            art_test::enc::append(items,
                                  art_test::frame(40, 40, [k](std::uint32_t x, std::uint32_t y) {
                                      // A border three pixels wide: 0 to 2 and 37 to 39 of 40.
                                      // Inside it, k changes two channels (4, 8, 12 and 12, 9, 6),
                                      // so the three icons can be told apart.
                                      const bool edge = x < 3 || y < 3 || x > 36 || y > 36;
                                      return std::array<unsigned, 4>{15u, edge ? 2u : 4u + 4 * k,
                                                                     edge ? 2u : 12u - 3 * k,
                                                                     edge ? 2u : 3u + (x + y) % 5};
                                  }));
        }
        put("Graphics/Objects/Items.ugs", items);
        ka::install::KaInstall install;
        install.root = root;
        install.unit_frames = {{1, 0}, {sheet_test::SHAMAN, 1}};
        install.artefacts.resize(3);
        // Indices count from 1, matching the item numbers that Pair puts into the worn cells.
        for (std::uint32_t i = 0; i < 3; ++i) install.artefacts[i].global_index = i + 1;
        ui::ka_art::Ports ports;
        ports.store = &art_store;
        ui::assets::Assets a;
        a.art = ui::ka_art::KaArt::load(install, ports);
        a.content = std::move(content);
        return a;
    }

    void shot(const std::string& name, const ui::assets::Assets& assets,
              const rules::content::Content& c, const us::Sheet& left, const us::Sheet& right) {
        // Two frames are drawn and the screen is read after the second, so whatever the first
        // leaves for the next is already in the picture.
        for (int i = 0; i < 2; ++i) {
            gfx::next_frame();
            gfx::clear_background({0.23f, 0.25f, 0.28f, 1.0f});
            ui::widgets::SWALLOWED.slot() = false;
            std::optional<std::uint32_t> hovered;
            us::draw(assets, c, LEFT, left, true, hovered);
            us::draw(assets, c, RIGHT, right, true, hovered);
        }
        // Drawing is batched; without the flush the last shapes could be missing from the pixels
        // read.
        gfx::flush();
        gfx_test::same_as_reviewed(gfx::read_screen(), "ui/battle/sheet/" + name + ".png");
    }

    std::unique_ptr<ui::display::WindowScale> scale;
    testing_support::TempDir art_dir;
    // Declared before the store, so the variable is set up before the store is built and outlives
    // it.
    testing_support::EnvVar no_cache{"MORVEK_NO_PICTURE_CACHE", "1"};
    ka::preload::Preloader art_store{std::make_shared<art_test::PlainSeam>(), false};
};

// The wounded hero with two abilities, items in two cells; a shaman in the
// second row of its own building with six abilities, its list scrolling.
struct Pair {
    // Must stay the first member: members are initialised in order of declaration, and both units
    // are built from *content.
    std::shared_ptr<const rules::content::Content> content;
    Unit hero;
    Unit shaman;

    explicit Pair(std::shared_ptr<const rules::content::Content> c)
        : content(std::move(c)),
          hero(*content, 1, "Sir Aldric"),
          shaman(*content, sheet_test::SHAMAN, "Shaman of the Reeds") {
        hero.sheet.hero_class = rules::content::HeroClass::Knight;
        hero.sheet.named = true;
        hero.sheet.level = 4;
        hero.sheet.xp = 37;
        hero.sheet.xp_next = 80;
        hero.sheet.hp = 13;
        // Above the own 5, so the picture includes a raised value; 13 of 20 hits gives a lowered
        // one.
        hero.shown[Stat::AttackBlow] = 8;
        hero.stats.abilities = {ka::data::Bonus::SpearDefense, ka::data::Bonus::ArmyMedic};
        hero.sheet.worn[0] = 1;
        hero.sheet.worn[2] = 2;
        hero.sheet.lines = {{"Potion of strength: attack +2", us::HIGHER}};

        shaman.sheet.second_row = true;
        shaman.sheet.building_defence = 2;
        // The building's 2 is added to the shown defences by hand, because the lines take it out
        // again: melee 5 + 2 = 7 reads "5 + 2". Without this step the base would look lowered.
        shaman.shown[Stat::DefenceBlow] += 2;
        shaman.shown[Stat::DefenceShot] += 2;
        shaman.shown[Stat::Regen] = -10;
        shaman.sheet.power = 9;
        shaman.sheet.wage = 4;
        // Six abilities plus the second-row and building states make eight traits, enough to
        // overflow the list.
        shaman.stats.abilities = {ka::data::Bonus::Evasive, ka::data::Bonus::Counterblow,
                                  ka::data::Bonus::Poison,  ka::data::Bonus::Hunger,
                                  ka::data::Bonus::Flying,  ka::data::Bonus::Bastion};
        shaman.sheet.worn[3] = 3;
    }
};

rules::content::ExperimentalRules scrolling() {
    rules::content::ExperimentalRules r;
    r.simultaneous_bonuses = true;
    return r;
}

// Default assets hold neither art nor content, so the rules' content reaches the drawing through
// its own parameter.
TEST_F(SheetShots, WithoutAnInstall) {
    Pair p(sheet_test::content(scrolling()));
    ui::assets::Assets assets;
    shot("no_install", assets, *p.content, p.hero.sheet, p.shaman.sheet);
}

// The same two sheets as without an install, so the two pictures differ through the art alone.
TEST_F(SheetShots, WithTheFixtureArt) {
    Pair p(sheet_test::content(scrolling()));
    const ui::assets::Assets assets = with_art(p.content);
    shot("fixture_art", assets, *p.content, p.hero.sheet, p.shaman.sheet);
}

}  // namespace sheet_shots_test
