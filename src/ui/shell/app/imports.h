// The imports as the app's frame drives them.
#pragma once

#include "ui/shell/app/seams.h"

namespace ui {

class InstallImports final : public seams::Imports {
  public:
    bool present() const override { return true; }
    void tick(App& app) override;
    bool holds_screen() override;
    void windows(App& app) override;
};

}  // namespace ui
