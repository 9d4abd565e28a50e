/*
 * Runs the map editor as a screen that exists from its first use until the user exits. Both frame
 * and open_for_snapshot build it when it is missing, and frame turns the action the screen returns
 * into an answer for the app. The notice window is separate and needs no screen.
 */
#include "ui/shell/editor_seam.h"

#include <utility>
#include <variant>

#include "rules/game/start.h"
#include "runtime/i18n.h"
#include "ui/core/frame_state.h"
#include "ui/editor/screen.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/shell/app/app.h"

namespace ui {

EditorSeam::EditorSeam() = default;
EditorSeam::~EditorSeam() = default;

// Replaces any screen already held, along with its state. Without art the install's content is
// withheld too, so the screen gets null there and has the built-in content beside it.
bool EditorSeam::create(App& app) {
    const ka_art::KaArt* art = app.assets.art ? &*app.assets.art : nullptr;
    editor::ContentRef install = art ? app.content : nullptr;
    screen_ = std::make_unique<editor::EditorScreen>(art, std::move(install), app.builtin);
    return true;
}

seams::Editor::Answer EditorSeam::frame(App& app) {
    if (!screen_) create(app);
    // Looked up each frame rather than kept, since the pointer leads into the app's optional.
    const ka_art::KaArt* art = app.assets.art ? &*app.assets.art : nullptr;
    editor::EditorAction action = screen_->frame(art);
    Answer answer;
    if (std::holds_alternative<editor::action::Exit>(action)) {
        // The next frame call after this would build a fresh screen.
        screen_.reset();
        answer.kind = Answer::Kind::Close;
    } else if (auto* play = std::get_if<editor::action::TestPlay>(&action)) {
        // The screen is kept here, so a later frame call goes on with the same editor.
        answer.kind = Answer::Kind::TestPlay;
        answer.game = rules::game::from_scenario(play->content ? play->content : app.builtin,
                                                 *play->scenario, play->hero_class);
    }
    return answer;
}

// Returns true in the frame the window is dismissed, by its button or its own close control. The
// height follows the wrapped text: on a 1280 wide screen the window is 560 wide, the text wraps at
// 500, and three lines give 150 + 72 = 222.
bool EditorSeam::notice_window(App&, std::string_view title, std::string_view text) {
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float w = std::min(560.0f, sw - 40.0f);
    const std::vector<std::string> lines = widgets::wrap(text, w - 60.0f, 18.0f);
    const float h = 150.0f + 24.0f * static_cast<float>(lines.size());
    const gfx::Rect rect{(sw - w) / 2.0f, (sh - h) / 2.0f, w, h};
    const chrome::Styled styled = chrome::window_grown(rect, title, 0, false);
    float y = styled.content.y + 24.0f;
    for (const std::string& line : lines) {
        widgets::text_fit(line, styled.content.x + 10.0f, y, styled.content.w - 20.0f, 18.0f,
                          {0.93f, 0.90f, 0.82f, 1.0f});
        y += 24.0f;
    }
    const float bw = 140.0f;
    // The button comes first in the condition so that it is still drawn in a frame where
    // styled.closed is already true.
    return widgets::button(rect.x + (w - bw) / 2.0f, rect.y + h - 60.0f, bw, 40.0f,
                           i18n::tr_ctx("button", "OK"), true) ||
           styled.closed;
}

void EditorSeam::open_for_snapshot(App& app, const std::filesystem::path& path,
                                   std::optional<std::string> search) {
    if (!screen_) create(app);
    screen_->open_for_snapshot(path, std::move(search));
}

}  // namespace ui
