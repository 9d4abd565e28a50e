// A full page of the spell book drawn for real under the offscreen driver
// with the embedded faces and fixture art, read back and compared with a
// reviewed screenshot: fifteen cards, some short of mana.
#include <gtest/gtest.h>

#include "ui/kit/chrome/styled_window.h"
#include "ui/windows/spellbook/book_fixture.h"
#include "ui/windows/town/shots_fixture.h"

namespace book_test {
namespace {

class BookShots : public town_test::ShotsWindow {
  protected:
    void SetUp() override {
        ShotsWindow::SetUp();
        gfx::input_mut().mouse = {2, 2};
        ui::input::begin_frame({});
    }
    void art(const std::string& name, std::uint32_t w, std::uint32_t h, chrome_test::Px px) {
        put(install.path(), "Windows/" + name + ".lit", chrome_test::bmp(w, h, px));
    }
    ui::assets::Assets assets;
    FakeSide side;
    std::optional<std::string> notice;
};

TEST_F(BookShots, AFullPage) {
    art("Win-paper", 326, 152, {200, 170, 120, 255});
    art("MSign", 100, 100, {120, 120, 120, 255});
    ui::chrome::set_install(install.path());
    std::vector<std::uint8_t> spells{MENDING, OAK_SKIN, BLIGHT, WORD, RUST};
    for (std::uint8_t id = FILLER; id < FILLER + 12; ++id) spells.push_back(id);
    rules::game::Game g = book_game(spells);
    g.mana = 22;  // Oak skin, Blight and Rust cost more
    ui::screens::SpellBook book;
    book.message = "Not enough mana.";

    gfx::next_frame();
    gfx::clear_background({0.1f, 0.25f, 0.12f, 1});
    ui::chrome::BIGGEST.slot().reset();
    EXPECT_FALSE(sb::frame(sb::BookFrame{g, assets, notice, side}, book));
    gfx::flush();
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/windows/book-page.png");
}

}  // namespace
}  // namespace book_test
