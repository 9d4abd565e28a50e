/*
 * Answers whether the embedded faces alone can draw a character. One shared object parses them
 * when it is first asked for, then goes through them under its mutex until one has the glyph.
 */
#include "ui/text/own_glyphs.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "gfx/text.h"
#include "ui/text/fonts.h"

namespace ui::text {

namespace {

std::atomic<std::size_t> parsed{0};

class OwnGlyphs final : public pack::check::Glyphs {
  public:
    OwnGlyphs() {
        std::vector<std::span<const std::uint8_t>> faces;
        for (std::size_t i = 0; i < 4; ++i) faces.push_back(fonts::face(i));
        faces.push_back(fonts::main_face());
        faces.push_back(fonts::noto_sans());
        faces.push_back(fonts::noto_devanagari());
        for (const auto bytes : faces) {
            // Counted before the parse, so a face that is then left out counts too.
            ++parsed;
            // A face that does not parse is left out.
            if (auto font = gfx::Font::from_bytes(bytes)) fonts_.push_back(std::move(*font));
        }
    }

    bool draws(char32_t c) const override {
        // A FreeType face answers one caller at a time.
        const std::lock_guard hold(lock_);
        for (const gfx::Font& font : fonts_)
            if (gfx::has_glyph(font, c)) return true;
        return false;
    }

  private:
    std::vector<gfx::Font> fonts_;
    mutable std::mutex lock_;
};

}  // namespace

const pack::check::Glyphs& own_glyphs() {
    // A local static is built once, even when several threads make the first call together.
    static const OwnGlyphs glyphs;
    return glyphs;
}

std::size_t own_faces_parsed() {
    return parsed.load();
}

}  // namespace ui::text
