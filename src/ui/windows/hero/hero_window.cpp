#include "ui/windows/hero/hero_window.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "rules/game/game.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/draw/pan.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/keymap.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/cursor.h"
#include "ui/kit/paint.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/windows/hero/diary.h"
#include "ui/windows/hero/hero_panes.h"

namespace ui::items_view {

namespace {

// The older game's text of `key` in the section "Hero" while the interface
// is Russian, else the English literal's translation.
std::string hero_text(std::string_view key, std::string_view english) {
    if (i18n::lang() == i18n::Lang::Ru)
        if (auto text = chrome::window_text("Hero", key)) return *text;
    return std::string(i18n::tr(english));
}

bool closing_keys() {
    if (widgets::BLOCKED.slot() || widgets::SWALLOWED.slot()) return false;
    if (widgets::esc_pressed()) return true;
    const auto journal = static_cast<input::KeyCode>(keymap::key(keymap::Action::Journal));
    return input::is_key_pressed(journal);
}

// The screens around the window, the backdrop drawn at the window scale 0.
struct Behind final : HeroSide {
    explicit Behind(HeroSide& side) : side(side) {}
    std::optional<Screen> backdrop() override {
        const display::WindowScale zero(0.0f);
        return side.backdrop();
    }
    std::optional<Screen> summary(const screens::Hero& back) override { return side.summary(back); }
    base::Result<Screen, std::string> watch(const screens::Hero& back) override {
        return side.watch(back);
    }
    HeroSide& side;
};

// The carried item's icon at the pointer, above every pane, and no cursor.
void carried_item(const HeroFrame& in, float k) {
    if (!in.game.held_item) return;
    const gfx::Vec2 at = widgets::pointer();
    const float side = 55 * k;
    in.assets.draw_item(*in.game.held_item, at.x - side / 2, at.y - side / 2, side);
    cursor::slots().want = cursor::NONE;
}

// The notice line under the window, as the building window shows its own:
// a dark box centred under the window, kept on the screen and wholly above
// the game bar.
void notice_box(const std::string& text, const gfx::Rect& window) {
    const float w = widgets::measure(text, 20).width;
    const float y =
        pan::above_bar(std::min(window.y + window.h + 6, frame_state::screen_h() - 30), 30);
    const gfx::Rect box{window.x + window.w / 2 - (w + 40) / 2, y, w + 40, 30};
    paint::fill(box, gfx::Color{0.12f, 0.11f, 0.10f, 0.92f});
    widgets::text_centered(text, window.x + window.w / 2, box.y + 21, 20,
                           gfx::Color{0.95f, 0.78f, 0.3f, 1.0f});
}

// Closing, else the screen the game bar asked for; either clears the notice.
std::optional<Screen> finish(HeroFrame& in, bool close_clicked, std::optional<Screen> bar) {
    if (close_clicked || closing_keys()) {
        in.notice.reset();
        return Screen(screens::WorldMap{});
    }
    if (bar) in.notice.reset();
    return bar;
}

}  // namespace

float text_scale(float s, float text_size) {
    if (text_size == 1.0f) return s;
    const float t = s * text_size;
    const float r = std::round(t);
    if (r >= 1.0f && r >= 0.85f * t && r <= 1.12f * t) return r;
    return t;
}

HeroLayout hero_layout() {
    HeroLayout out;
    out.k = chrome::k();
    out.s = out.k * S_PER_K;
    out.t = text_scale(out.s, display::TEXT_SIZE.load());
    out.window = window_layout::window();
    out.right = gfx::Vec2{out.window.x + 248 * out.k, out.window.y + 28 * out.k};
    return out;
}

float face_size(std::size_t face, float x) {
    float native = 11.0f;
    if (face < ka_font::FACE_COUNT) {
        auto cache = ka_font::FONTS.slot().borrow();
        const auto& font = ka_font::look_up(*cache, static_cast<ka_font::Face>(face), false);
        if (font && font->cap_height > 0.0f) native = font->cap_height;
    }
    return native * x / 0.72f;
}

std::optional<Screen> hero_window(HeroFrame in, screens::Hero& page) {
    // The content tables stay alive for the frame whatever the clicks do.
    const std::shared_ptr<const rules::content::Content> content = in.game.content;
    Behind behind(in.side);

    // 1. The touch screens' diary page.
    if (display::DP.load() > 0.0f) {
        PageSteps steps;
        steps.carried = [&] { carried_item(in, chrome::k()); };
        steps.finish = [&](bool close_clicked, std::optional<Screen> bar) {
            return finish(in, close_clicked, std::move(bar));
        };
        return diary_page(in.game, page, behind, steps);
    }

    // 2. The map and the game bar behind the window.
    std::optional<Screen> bar = behind.backdrop();

    // 3 to 5. The frame.
    const HeroLayout l = hero_layout();
    const std::string title = hero_text("Title", "The hero's characteristics and inventory");
    const chrome::Lifted lifted = chrome::lifted_title(l.window, chrome::grown_title_factor());
    const chrome::Styled styled =
        chrome::window_styled(lifted.rect, title, 0, true, std::nullopt, lifted.grow);

    // 6, 7. The sheet, the pack, the item description and the treasury.
    std::optional<std::uint32_t> hovered;
    sheet_and_pack(in, page, l, hovered);
    description_box(in, l, hovered);
    treasury(in.game, l);

    // 8. The diary; "Summary" ends the frame.
    if (auto summary = diary_pane(in.game, page, behind, PanePlace{l.right, l.k, l.s, l.t}))
        return summary;

    // 9 to 11, with the notice line (the refusal of the last item click).
    if (in.notice) notice_box(*in.notice, l.window);
    carried_item(in, l.k);
    return finish(in, styled.closed, std::move(bar));
}

}  // namespace ui::items_view
