// The app shell's services seam: the play analytics' frame hook.
#pragma once

#include "ui/shell/app/seams.h"

namespace ui {

class ServicesSeam : public seams::Services {
  public:
    bool present() const override { return true; }
    void analytics_frame(App& app) override;
};

}  // namespace ui
