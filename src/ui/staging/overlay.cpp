/*
 * Paints the font specimen: a status line, three blocks of the sample lines in different faces,
 * and three rows of fitted and centred text in boxes. draw_overlay returns at once while the
 * scene's flag is off; otherwise it first fills the screen with an opaque colour, which hides what
 * was drawn before. Each underline is as long as width_of measures, so a wrong measure shows
 * beside the drawn text. header_line also builds the shared fallback chain if nothing has yet.
 */
#include "ui/staging/overlay.h"

#include "ui/core/frame_state.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"
#include "ui/text/text.h"

namespace ui::snapshot {

namespace {

constexpr gfx::Color BACKGROUND{0.08f, 0.07f, 0.06f, 1.0f};
constexpr gfx::Color MUTED{0.65f, 0.62f, 0.55f, 1.0f};
constexpr gfx::Color UNDERLINE{0.9f, 0.3f, 0.2f, 0.8f};
constexpr gfx::Color SAMPLE{0.93f, 0.9f, 0.82f, 1.0f};
constexpr gfx::Color BOXED{0.95f, 0.78f, 0.3f, 1.0f};

// A text in the current face at its native size for `size`.
void native_text(std::string_view text, float x, float y, float size, gfx::Color colour) {
    widgets::text_exact(text, x, y, ka_font::native_size(ka_font::FACE.slot(), size), colour);
}

// The width in the current face: its own metrics, else the TrueType measure.
float width_of(std::string_view text, float size) {
    if (auto m = ka_font::with_current(text, size)) return m->width;
    return widgets::measure_ttf(text, size).width;
}

}  // namespace

std::string header_line() {
    std::string line = "mode ";
    line += ka_font::MODE.slot() == ka_font::FontMode::Modern ? "Modern" : "Original";
    line += "; chain: ";
    // The borrow is held while the names are read, since the loop goes through the chain inside
    // the cell.
    auto cell = script_font::CHAIN.slot().borrow();
    if (!*cell) *cell = script_font::Chain::make();
    bool first = true;
    for (const std::string& name : (*cell)->fallback_names()) {
        if (!first) line += ", ";
        line += name;
        first = false;
    }
    return line;
}

void draw_overlay(Host&) {
    if (!FONTS_SCENE.slot()) return;
    paint::fill({0, 0, frame_state::screen_w(), frame_state::screen_h()}, BACKGROUND);
    native_text(header_line(), 10, 22, 13, MUTED);
    float y = 30;
    constexpr struct {
        ka_font::Face face;
        float size;
    } BLOCKS[] = {
        {ka_font::Face::Sans, 18}, {ka_font::Face::Caption, 18}, {ka_font::Face::Body, 16}};
    for (const auto& block : BLOCKS) {
        // width_of and native_text read the current face, so both must run inside this callback.
        ka_font::with_face(block.face, [&] {
            for (std::size_t i = 0; i < SAMPLE_LINES.size(); ++i) {
                const std::string_view line = SAMPLE_LINES[i];
                // y runs on through the blocks: eight lines of 18 × 1.35 = 24.3 take it from 30 to
                // 224.4, where the second block goes on.
                y += block.size * 1.35f;
                const float x = i % 2 == 0 ? 10.0f : 20.0f;
                const float w = width_of(line, block.size);
                paint::line(x, y + 3, x + w, y + 3, 1, UNDERLINE);
                if (block.face == ka_font::Face::Caption) {
                    chrome::shadow_text(line, x, y, block.size, SAMPLE);
                } else {
                    native_text(line, x, y, block.size, SAMPLE);
                }
            }
        });
    }
    const float y0 = y + 30;
    for (std::size_t row = 0; row < 3; ++row) {
        const std::string_view line = SAMPLE_LINES[4 + row];
        const float at = y0 + 26.0f * static_cast<float>(row);
        paint::outline({10, at - 18, 260, 24}, 1, MUTED);
        // The limit of 256 from x = 12 ends at 268, two units inside the box edge at 270. The
        // centred text uses 500, the middle of the box from 300 to 700.
        widgets::text_fit(line, 12, at, 256, 18, BOXED);
        paint::outline({300, at - 18, 400, 24}, 1, MUTED);
        widgets::text_centered(line, 500, at, 18, BOXED);
    }
}

}  // namespace ui::snapshot
