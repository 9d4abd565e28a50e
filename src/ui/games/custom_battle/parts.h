// The set-up screen's parts as the frame calls them, in drawing order, and
// the frame's geometry they share. Internal to custom_battle/.
#pragma once

#include <cmath>
#include <string>

#include "gfx/types.h"
#include "rules/battle/custom.h"
#include "rules/content/content.h"
#include "settings/settings.h"
#include "ui/art/assets.h"
#include "ui/core/custom_setup_view.h"
#include "ui/kit/widgets/tooltip.h"

namespace ui::custom_battle::parts {

// Pixels from UI units, and the window's inner corner and size in pixels.
struct Place {
    float k = 1.0f;
    float s = 1.0f;  // the text size, at least 1
    float X = 0.0f, Y = 0.0f, W = 0.0f, H = 0.0f;
    float T = 0.0f;  // the picker's and panels' top
    float B = 0.0f;  // the bottom row
    float C = 0.0f;  // the battle code row

    float u(float v) const { return v * k; }
    float size(float v) const { return std::round(v * k); }
    gfx::Rect rect(float x, float y, float w, float h) const { return {x, y, w * k, h * k}; }
};

struct Ctx {
    SetupView& view;
    rules::custom::Setup& setup;
    const rules::content::Content& content;
    const assets::Assets& assets;
    audio::Settings& settings;
    Place p;
    std::u32string typed;  // this frame's characters for the letter jump
    // The item tooltip, drawn over everything at the frame's end.
    widgets::TipLines tip;
    float tip_opacity = 0.0f;
};

// The picker column; true when its filter field took this frame's keys.
bool picker(Ctx& c);
void armies(Ctx& c);
void worn_strip(Ctx& c);
void code_row(Ctx& c);
void message_line(Ctx& c);

// The unit at `pick` names (or "?" past the content).
std::string unit_name(const rules::content::Content& content, std::int32_t unit);

// A filled, outlined small button with a face-2 label; true when clicked.
bool small_button(gfx::Rect rect, std::string_view label, bool enabled);

// The selected unit of army `side`, when it names one.
const rules::custom::Pick* wearer(const Ctx& c);

}  // namespace ui::custom_battle::parts
