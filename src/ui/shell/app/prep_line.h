// The start-up preparation line: the install is read on a thread of its own
// while a centred panel says "Preparing the game files…" over a progress bar.
#pragma once

#include <memory>
#include <optional>
#include <variant>

#include "base/channel.h"
#include "ka/install/startup.h"
#include "ui/art/ka_art/ka_art.h"

namespace ui::prep_line {

// The receiving end of the "install-load" thread's one message.
using InstallReceiver = std::shared_ptr<base::Channel<ka::install::LoadResult>>;

// Locates the install early; when loading must wait, starts "install-load"
// and gives its channel (closed when the thread ends), else the art made at
// once (none when the install is not usable).
std::variant<InstallReceiver, std::optional<ka_art::KaArt>> start();

// The panel's geometry in pixels for a window of w x h.
struct Layout {
    float font = 0;
    float text_y = 0;  // baseline
    float panel_x = 0, panel_y = 0, panel_w = 0, panel_h = 0;
    float bar_x = 0, bar_y = 0, bar_w = 0, bar_h = 0;
};
// `dp`: the start-up density, `k`: the chrome scale, `text_w`: the text's
// measured width at the layout's font size (NaN when unknown).
Layout layout(float w, float h, std::optional<float> dp, float k, float text_w);
// done / total of the compression, 0 without counts or a total of 0.
float progress(std::optional<std::pair<unsigned, unsigned>> counts);

// Draws the panel over the frame; once a frame while start-up waits.
void draw_line_and_bar();

}  // namespace ui::prep_line
