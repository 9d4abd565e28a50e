/*
 * Puts the thread's drawing slots back to their empty values between tests. One function drops
 * what was made for a window, the other the loaded fonts, and neither calls the other, so a test
 * can keep its fonts over a closed window.
 */
#include "ui/shell/forget_window.h"

#include "ui/text/font_slots.h"
#include "ui/text/script_font.h"

namespace ui_test {

void forget_window() {
    sharp_test::reset_context();
    chrome_test::reset_chrome();
    *ui::chrome::MENU_FRAME.slot().borrow() = std::nullopt;
    ui::menu_backdrop::STATE.slot() = ui::menu_backdrop::State{};
    ui::crt::ACTIVE.slot() = false;
    ui::crt::TARGET.slot().reset();
    ui::crt::GLOW.slot().reset();
    ui::crt::DOWN.slot().reset();
    ui::crt::MATERIALS.slot() = {};
    *ui::render_cache::FILLING.slot().borrow() = std::nullopt;
    *ui::render_cache::BASE.slot().borrow() = std::nullopt;
    *ui::render_cache::SCREEN.slot().borrow() = std::nullopt;
    ui::render_cache::COPY.slot().reset();
    *ui::pan::PAN.slot().borrow() = ui::pan::Pan{};
    ui::pan::ON.slot() = false;
    ui::pan::COVER.slot() = false;
    ui::chrome::NOISE.slot().reset();
    ui::frame_state::SCREEN.slot() = {};
}

void forget_faces() {
    // The loops empty the elements in place, so the containers keep their size and their indexes
    // stay valid.
    for (auto& f : ui::widgets::OWN_FONTS.slot()) f.reset();
    for (auto& d : ui::widgets::OWN_DATA.slot()) d.reset();
    for (auto& f : ui::widgets::FACE_FONTS.slot()) f.reset();
    ui::widgets::FONT.slot().reset();
    *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
}

}  // namespace ui_test
