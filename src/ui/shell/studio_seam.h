// The app shell's studio seam: playing a package's saved files, the package
// opened, checked and compiled, and its map started as a game under the
// package's origin with its story.
#pragma once

#include <string>

#include "ui/shell/app/seams.h"

namespace ui {

class StudioSeam : public seams::Studio {
  public:
    base::Result<rules::game::Game, std::string> play(App& app, const std::string& folder,
                                                      const std::string& map) override;
};

}  // namespace ui
