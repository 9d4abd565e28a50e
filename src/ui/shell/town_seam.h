// The app shell's town seam: the building window over the app's game,
// message line and dialog queue, with the world map behind it through the
// map's seam.
#pragma once

#include "ui/shell/app/seams.h"

namespace ui {

class TownSeam : public seams::Town {
  public:
    bool present() const override { return true; }
    std::optional<Screen> building(App& app, screens::Building& screen) override;
    std::vector<std::uint8_t> tabs_here(App& app) override;
    std::optional<screens::Building> building_at(App& app, std::uint64_t location) override;
    std::optional<dialog::Dialog> offer_dialog(App& app) override;
    std::optional<Screen> answer_offer(App& app, bool accepted) override;
};

}  // namespace ui
