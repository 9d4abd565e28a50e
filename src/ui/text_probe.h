// The text probe's records: every text drawn this frame with its geometry,
// kept while the probe is on (MORVEK_TEXT_PROBE names its file).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "local.h"

namespace ui::text_probe {

struct Drawn {
    std::string text;
    float x = 0;  // the left edge
    float y = 0;
    float width = 0;   // as measured
    float size = 0;    // the font size
    float height = 0;  // a capital letter's measured height
    bool operator==(const Drawn&) const = default;
};

inline constinit local::Local<std::vector<Drawn>> LOG{[] { return std::vector<Drawn>{}; }};

// Whether the probe is on (its file is named).
bool on();
// Appends a record while the probe is on; the text drawing code calls it.
void record(std::string_view text, float x, float y, float width, float size, float height);

}  // namespace ui::text_probe
