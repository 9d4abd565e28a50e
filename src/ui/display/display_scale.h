// The interface scale steps, the text and bar size labels, the scale reset
// key and the short notice at the top of the screen.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "settings/choices.h"

namespace ui::display {

inline constexpr std::array<float, 10> SCALE_STEPS = {0.0f, 1.0f, 1.25f, 1.5f, 1.75f,
                                                      2.0f, 2.5f, 3.0f,  3.5f, 4.0f};
inline constexpr std::array<float, 3> TEXT_SIZES = {1.0f, 1.25f, 1.5f};

// The scale after `current` among the steps the fit factor allows.
float next_scale(float current, float fit);
std::string scale_label(float value, float fit);
std::string text_size_label(float size);
std::string bar_size_label(BarSize size);

struct Notice {
    std::string text;
    double shown_at = 0.0;  // UI clock seconds
};
inline constexpr double NOTICE_SECS = 2.0;
// This thread's notice.
std::optional<Notice>& notice_slot();
// Shows `text` now, replacing any notice.
void set_notice(std::string text);
// "Screen: " and the mode's label.
void notice(DisplayMode mode);
// The notice's opacity at UI time `now`: 0 once expired.
float notice_alpha(const Notice& n, double now);
// Draws the notice, or clears it once expired.
void draw_notice();

// The handheld density before the first follow step: DP, else MORVEK_DP.
std::optional<float> startup_dp_px();

}  // namespace ui::display
