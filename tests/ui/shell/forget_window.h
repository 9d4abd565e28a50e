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

void forget_window();
// Forgets the faces a program loaded (own, face and script fonts), so a
// later test draws its text in the faces it sets up itself.
void forget_faces();

}  // namespace ui_test
