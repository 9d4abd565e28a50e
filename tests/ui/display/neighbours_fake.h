// The display follower's neighbours as a test sets them: no trailer frame, no
// environment overrides and not staged until told; the kept window mode is
// noted.
#pragma once

#include <optional>

#include "ui/display/display_follow.h"

namespace display_test {

struct FakeNeighbours : ui::display::Neighbours {
    std::optional<ui::display::FrameSize> phone_trailer() override { return phone; }
    std::optional<ui::mist::MistMode> mist_env() override { return mist; }
    std::optional<ui::lights::Quality> light_quality_env() override { return light; }
    bool water_env() override { return water; }
    bool living_env() override { return living; }
    bool staged() override { return is_staged; }
    void keep_mode(double, ui::display::DisplayMode mode) override { wanted = mode; }

    std::optional<ui::display::FrameSize> phone;
    std::optional<ui::mist::MistMode> mist;
    std::optional<ui::lights::Quality> light;
    bool water = false;
    bool living = false;
    bool is_staged = false;
    std::optional<ui::display::DisplayMode> wanted;
};

}  // namespace display_test
