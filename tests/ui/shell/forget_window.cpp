#include "ui/shell/forget_window.h"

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

}  // namespace ui_test
