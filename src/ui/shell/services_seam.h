// The app shell's services seam: the play analytics' frame hook, the
// updater's per-frame rules, the update window on the screens that allow it,
// and its staged offer.
#pragma once

#include "ui/shell/app/seams.h"

namespace ui {

class ServicesSeam : public seams::Services {
  public:
    bool present() const override { return true; }
    void analytics_frame(App& app) override;
    void modals(App& app) override;
    bool modals_up(App& app) override;
    void update_poll(App& app) override;
    bool update_window_up(App& app) override;
    void update_window(App& app) override;
    void stage_offer(App& app) override;
    void ads_tick(App& app) override;
};

// Whether the screen and what lies over it let the update window show.
bool update_window_allowed(App& app);

}  // namespace ui
