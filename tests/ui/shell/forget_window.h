// Forgets this thread's drawing state made for a window now closed, so the
// next test's program starts as on a fresh window.
#pragma once

#include "ui/core/frame_state.h"
#include "ui/draw/crt.h"
#include "ui/draw/pan.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/surface.h"
#include "ui/menu/menu_backdrop.h"

namespace ui_test {

inline void forget_window() {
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
