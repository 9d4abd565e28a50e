/*
 * Turns the texts and touch targets logged during a frame into tab-separated rows and replaces the
 * probe's file with them. A frame starts with begin_frame, which clears what the last one logged,
 * and ends with write, which formats the LOG filled in between. A probe without a path writes
 * nothing. Both kinds of file share the header line, the one-decimal numbers and the cleaning of
 * text fields.
 */
#include "ui/shell/app/probes.h"

#include <fmt/format.h>

#include <cmath>

#include "base/atomic_file.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/switches.h"

namespace ui::probes {

namespace {

// One field of text: tabs, line feeds and carriage returns become spaces.
std::string field(std::string_view text) {
    // Characters are swapped one for one, so a CR LF pair becomes two spaces. A raw tab would
    // shift the columns after it and a raw line feed would split the row.
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

std::string one(float v) {
    return fmt::format("{:.1f}", v);
}

float dp_now() {
    // A zero or negative density is reported as 0.
    const float dp = display::DP.load();
    return dp > 0 ? dp : 0.0f;
}

}  // namespace

// Width and height are rounded to whole numbers, dp is not: 1279.6 by 720.2 gives 1280x720.
std::string header(float dp, float width, float height) {
    return fmt::format("# dp\t{}\tscreen\t{}x{}\n", dp, static_cast<long long>(std::round(width)),
                       static_cast<long long>(std::round(height)));
}

std::string text_file(float dp, float width, float height,
                      const std::vector<text_probe::Drawn>& log) {
    // An empty log still yields the header, so the file then shows a frame without texts instead
    // of old rows.
    std::string out = header(dp, width, height);
    for (const auto& d : log)
        out += fmt::format("{}\t{}\t{}\t{}\t{}\t{}\n", one(d.size), one(d.ascent), one(d.x),
                           one(d.y), one(d.width), field(d.text));
    return out;
}

std::string touch_file(float dp, float width, float height,
                       const std::vector<touch_probe::Touch>& log) {
    std::string out = header(dp, width, height);
    for (const auto& t : log)
        out += fmt::format("{}\t{}\t{}\t{}\t{}\t{}\t{}\n", field(t.name), one(t.x), one(t.y),
                           one(t.width), one(t.height), t.state, field(t.label));
    return out;
}

bool write_file(const std::filesystem::path& path, const std::string& text) {
    // Rewritten every frame: atomic for the reader, not flushed to disk.
    return bool(base::write_atomically(path, text, {.sync = false}));
}

}  // namespace ui::probes

namespace ui::text_probe {

void begin_frame() {
    if (!on()) return;
    LOG.slot().clear();
    WIDGETS.slot().clear();
}
void write() {
    const auto& path = path::PATH.get();
    if (!path) return;
    (void)probes::write_file(*path, probes::text_file(probes::dp_now(), frame_state::screen_w(),
                                                      frame_state::screen_h(), LOG.slot()));
}

}  // namespace ui::text_probe

namespace ui::touch_probe {

void begin_frame() {
    if (path::PATH.get()) LOG.slot().clear();
}
void write() {
    const auto& path = path::PATH.get();
    if (!path) return;
    (void)probes::write_file(*path, probes::touch_file(probes::dp_now(), frame_state::screen_w(),
                                                       frame_state::screen_h(), LOG.slot()));
}

}  // namespace ui::touch_probe
