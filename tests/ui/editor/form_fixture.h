// Frames of the editor's forms and panels with scripted input, the text
// faces stood in for by the kit's seam (10 pixels a character) and every
// shape in the paint log.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../input/input_fixture.h"
#include "../kit/kit_seam.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/wrap.h"

namespace editor_test {

class FormTest : public kit_test::KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        ui::paint::LOG.slot().emplace();
        ui::widgets::FOCUS.slot().reset();
    }
    void TearDown() override {
        // Wraps measured by the seam's stand-in faces are no use to a later test.
        ui::widgets::WRAPS.slot().clear();
        ui::paint::LOG.slot().reset();
        ui::widgets::FOCUS.slot().reset();
        KitTest::TearDown();
    }

    // One frame: the pointer at (x, y), the left button as given, then the
    // rows, then the open list as the app shell runs it.
    void frame(const std::function<void()>& rows, gfx::Vec2 at = {-100, -100},
               std::optional<bool> down = {}) {
        next();
        in().mouse = at;
        if (down) button(gfx::MouseButton::Left, *down);
        if (!typing.empty()) in().chars = std::exchange(typing, {});
        in().wheel = {0, std::exchange(wheel_notches, 0.0f)};
        for (gfx::Key k : keys) press(k);
        ui::input::begin_frame({});
        ui::widgets::track_held_key();
        seam_.drawn.clear();
        ui::paint::LOG.slot()->clear();
        rows();
        for (gfx::Key k : std::exchange(keys, {})) release(k);
        if (ui::widgets::popup_open() && ui::widgets::popup_frame()) {
            ui::widgets::POPUP.slot().reset();
            ui::widgets::CLAIMED.slot() = true;
        }
    }
    // A press and a release at (x, y), the rows run in both frames.
    void click(const std::function<void()>& rows, gfx::Vec2 at) {
        frame(rows, at, true);
        frame(rows, at, false);
    }
    // The list picks `value` for the control `identity`: seen on the next frame.
    static void pick(std::string_view identity, std::int64_t value) {
        ui::widgets::PICKED.slot() = ui::widgets::Picked{ui::widgets::field_id(identity), value};
    }
    // Typed into the control under (x, y) and committed with Enter, over three frames.
    void type_into(const std::function<void()>& rows, gfx::Vec2 at, const std::u32string& text) {
        click(rows, at);
        typing = text;
        frame(rows, at);
        keys = {gfx::Key::Enter};
        frame(rows, at);
    }

    bool drew(std::string_view text) const {
        return std::any_of(seam_.drawn.begin(), seam_.drawn.end(),
                           [&](const kit_test::Drawn& d) { return d.text == text; });
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& d : seam_.drawn) out.push_back(d.text);
        return out;
    }
    static const std::vector<ui::paint::Shape>& shapes() { return *ui::paint::LOG.slot(); }

    // The first text drawn that starts so.
    std::string texts_starting(std::string_view start) const {
        for (const auto& d : seam_.drawn) {
            if (d.text.starts_with(start)) return d.text;
        }
        return {};
    }

    std::u32string typing;
    float wheel_notches = 0.0f;
    std::vector<gfx::Key> keys;
};

}  // namespace editor_test
