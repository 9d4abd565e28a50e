// The touch probe's records: one per touch target the widget kit tested this
// frame, kept while the probe is on (MORVEK_TOUCH_PROBE names its file).
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"

namespace ui::touch_probe {

struct Touch {
    std::string label;  // the call site: "file.cpp:123"
    std::string name;   // "button" or "tap"
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    std::int32_t state = 0;
    bool operator==(const Touch&) const = default;
};

inline constinit local::Local<std::vector<Touch>> LOG{[] { return std::vector<Touch>{}; }};
// Keeps records without a probe file (tests); the probe is also on while
// MORVEK_TOUCH_PROBE names a file.
inline constinit local::Local<bool> ON{[] { return false; }};

// Appends a record while the probe is on; the label is the file's name
// without its folders.
void record(std::string_view name, gfx::Rect rect, std::int32_t state,
            std::source_location where = std::source_location::current());

}  // namespace ui::touch_probe
