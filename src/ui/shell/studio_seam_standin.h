// Stand-in for the studio seam until the studio screen lands: it carries
// only the start page (kept while it is shown, fed the recent list, its
// answers handed to the app, the app's errors shown on it); opening a
// package still answers the default seam's refusal.
#pragma once

#include <optional>

#include "ui/shell/app/seams.h"
#include "ui/studio/commands.h"
#include "ui/studio/start.h"

namespace ui {

class StudioSeamStandin : public seams::Studio {
  public:
    Answer start_page(App& app) override;
    void report(App& app, std::string_view text) override;

  private:
    std::optional<studio::start::StartPage> page_;
    studio::commands::Keys keys_;
};

}  // namespace ui
