// The probe files: each frame the text probe and the touch probe rewrite a
// tab-separated file listing the texts or the touch targets the frame drew.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ui/input/touch_probe.h"
#include "ui/text/text_probe.h"

namespace ui::probes {

// The header line: "# dp", density, "screen", width "x" height.
std::string header(float dp, float width, float height);
std::string text_file(float dp, float width, float height,
                      const std::vector<text_probe::Drawn>& log);
std::string touch_file(float dp, float width, float height,
                       const std::vector<touch_probe::Touch>& log);
// Writes the whole file over the old one (through the atomic writer, not
// flushed to disk: the file is rewritten every frame); false when it could
// not be written.
bool write_file(const std::filesystem::path& path, const std::string& text);

}  // namespace ui::probes

namespace ui::text_probe {
// Start of a frame: empties LOG while the probe is on.
void begin_frame();
// End of a frame: rewrites the probe's file while it is on.
void write();
}  // namespace ui::text_probe

namespace ui::touch_probe {
void begin_frame();
void write();
}  // namespace ui::touch_probe
