// The font test overlay of snapshot runs: a specimen of the text faces and
// the fallback chain, drawn over the whole screen in every frame while
// FONTS_SCENE is set (the "fonts" scene sets it).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "runtime/local.h"
#include "ui/core/host.h"

namespace ui::snapshot {

inline constinit local::Local<bool> FONTS_SCENE{[] { return false; }};

// The specimen's eight sample lines, in order.
inline constexpr std::array<std::string_view, 8> SAMPLE_LINES{
    "English: The hero enters the town of Ravenhold.",
    "Русский: Герой входит в город «Вороний холм» — 120 золота.",
    "Deutsch: Größere Übermacht, schöne Grüße aus Köln.",
    "Ελληνικά: Ο ήρωας μπαίνει στην πόλη.",
    "हिन्दी: नायक शहर में प्रवेश करता है।",
    "中文: 英雄进入了城镇。",
    "日本語: 勇者は町に入った。カタカナ",
    "Tiếng Việt: Người anh hùng vào thành phố.",
};

// The header line: the font mode and the chain's face names.
std::string header_line();

// Draws the overlay when FONTS_SCENE is set; called once a frame.
void draw_overlay(Host& host);

}  // namespace ui::snapshot
