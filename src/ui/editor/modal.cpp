// The editor's modal windows as far as the screen needs them today: the
// confirmation question and the hero choice of a test play, and a plain
// window with "Cancel" for the windows that come with their own files.
#include <string>
#include <utility>
#include <variant>

#include "runtime/i18n.h"
#include "ui/core/frame_state.h"
#include "ui/editor/form.h"
#include "ui/editor/screen.h"
#include "ui/input/focus.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/wrap.h"

namespace ui::editor {

namespace {

constexpr gfx::Color DIM{0.0f, 0.0f, 0.0f, 0.55f};
constexpr gfx::Color WINDOW{0.10f, 0.095f, 0.09f, 0.98f};

// The dimmed screen and a centred window; its rectangle.
gfx::Rect window(float w, float h, std::string_view title) {
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float k = form::scale();
    paint::fill({0.0f, 0.0f, sw, sh}, DIM);
    const gfx::Rect r{(sw - w * k) / 2.0f, (sh - h * k) / 2.0f, w * k, h * k};
    paint::fill(r, WINDOW);
    paint::outline(r, 1.0f, form::LABEL);
    widgets::text_fit(title, r.x + 16.0f, r.y + 30.0f * k, r.w - 32.0f, 22.0f, form::GOLD);
    return r;
}

bool cancel_button(gfx::Rect r) {
    return foot_button(r, i18n::tr_ctx("button", "Cancel"));
}

// Escape counts only with no focused field and no open list.
bool escape() {
    return !widgets::FOCUS.slot() && !widgets::POPUP.slot() && widgets::esc_pressed();
}

std::string_view title_of(const Modal& m) {
    return std::visit(
        [](const auto& v) -> std::string_view {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, modal::NewMap>) return "New map";
            if constexpr (std::is_same_v<V, modal::Open>) return "Open a map";
            if constexpr (std::is_same_v<V, modal::SaveAs>) return "Save as";
            if constexpr (std::is_same_v<V, modal::Confirm>) return "Please confirm";
            if constexpr (std::is_same_v<V, modal::Check>) return "Map check";
            if constexpr (std::is_same_v<V, modal::Settings>) return "Scenario settings";
            if constexpr (std::is_same_v<V, modal::Events>) return "Events";
            return "Test play";
        },
        m);
}

}  // namespace

EditorAction modal_frame(EditorScreen& screen, const ka_art::KaArt* /*art*/) {
    if (!screen.modal) return action::Stay{};
    // The window's state is taken out for its frame; an action it starts may
    // open another window, so it closes itself first.
    Modal m = std::move(*screen.modal);
    screen.modal.reset();
    const float k = form::scale();
    bool keep = true;
    EditorAction out = action::Stay{};
    if (auto* confirm = std::get_if<modal::Confirm>(&m)) {
        const gfx::Rect r = window(560.0f, 220.0f, i18n::tr(title_of(m)));
        float y = r.y + 64.0f * k;
        for (const std::string& line : widgets::wrap(confirm->question, r.w - 32.0f, 17.0f)) {
            widgets::text_fit(line, r.x + 16.0f, y, r.w - 32.0f, 17.0f, form::BRIGHT);
            y += 22.0f;
        }
        const bool yes = widgets::button(r.x + 20.0f, r.y + r.h - 14.0f - 40.0f * k, 120.0f * k,
                                         40.0f * k, i18n::tr_ctx("button", "Yes"), true);
        if (yes) {
            const Then then = confirm->then;
            keep = false;
            if (screen.run(then)) out = action::Exit{};
        } else if (cancel_button(r) || escape()) {
            keep = false;
            screen.status = std::string(i18n::tr("Cancelled."));
        }
    } else if (std::holds_alternative<modal::TestPlay>(m)) {
        const gfx::Rect r = window(560.0f, 220.0f, i18n::tr(title_of(m)));
        const char* const heroes[] = {"Knight", "Archmage", "Ranger"};
        for (std::uint8_t c = 0; c < 3; ++c) {
            if (widgets::button(r.x + 20.0f + static_cast<float>(c) * 130.0f * k, r.y + 70.0f * k,
                                120.0f * k, 40.0f * k, i18n::tr_ctx("button", heroes[c]), true)) {
                keep = false;
                out = screen.start_test_play(c);
                break;
            }
        }
        if (keep && (cancel_button(r) || escape())) keep = false;
    } else {
        const gfx::Rect r = window(560.0f, 220.0f, i18n::tr(title_of(m)));
        if (cancel_button(r) || escape()) keep = false;
    }
    // Put back unless it closed itself or another window opened.
    if (keep && !screen.modal) screen.modal = std::move(m);
    return out;
}

}  // namespace ui::editor
