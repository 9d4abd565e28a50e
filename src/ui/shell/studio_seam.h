// The app shell's studio seam: the studio screen the app runs while a
// package is open, its messages and preselection, and playing a package's
// saved files: opened, checked, compiled and started under the package's
// origin with its story.
#pragma once

#include <memory>
#include <string>

#include <optional>

#include "ui/shell/app/seams.h"
#include "ui/studio/commands.h"
#include "ui/studio/screen.h"
#include "ui/studio/start.h"

namespace ui {

class StudioSeam : public seams::Studio {
  public:
    StudioSeam();
    ~StudioSeam() override;
    bool present() const override { return true; }
    base::Result<void, std::string> open(App& app, const std::string& folder) override;
    Answer frame(App& app) override;
    void report(App& app, std::string_view text) override;
    Answer start_page(App& app) override;
    base::Result<rules::game::Game, std::string> play(App& app, const std::string& folder,
                                                      const std::string& map) override;
    base::Result<void, std::string> preselect(App& app, const Preselection& selection) override;

    studio::StudioScreen* screen() { return screen_.get(); }
    // The screen's time, watcher and build stages (tests replace them).
    studio::ScreenHooks hooks;

  private:
    std::unique_ptr<studio::StudioScreen> screen_;
    // The start page while it is shown, and its frame's keys.
    std::optional<studio::start::StartPage> page_;
    studio::commands::Keys keys_;
};

}  // namespace ui
