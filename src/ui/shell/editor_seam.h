// The app shell's editor seam: it owns the map editor screen while the
// editor is open (`App::editor` only says so), runs its frame with the
// install's art and turns its answer into the app's, and draws the notice
// the app shows over a freshly opened editor.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/shell/app/seams.h"

namespace ui::editor {
class EditorScreen;
}

namespace ui {

class EditorSeam : public seams::Editor {
  public:
    EditorSeam();
    ~EditorSeam() override;

    bool present() const override { return true; }
    bool create(App& app) override;
    Answer frame(App& app) override;
    bool notice_window(App& app, std::string_view title, std::string_view text) override;
    void open_for_snapshot(App& app, const std::filesystem::path& path,
                           std::optional<std::string> search) override;

    // The screen while the editor is open.
    editor::EditorScreen* screen() { return screen_.get(); }

  private:
    std::unique_ptr<editor::EditorScreen> screen_;
};

}  // namespace ui
