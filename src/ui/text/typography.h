// Text roles, each drawing in an interface face, and the palette that turns
// the interface's standard text colours into the older game's while its
// bitmap fonts are on.
#pragma once

#include <cstdint>
#include <utility>

#include "gfx/types.h"
#include "ui/text/ka_font.h"

namespace ui::typography {

// The face of each role by number.
inline constexpr ka_font::Face ROLE_FACES[6] = {ka_font::Face::Sans,    ka_font::Face::SansBold,
                                                ka_font::Face::Caption, ka_font::Face::Body,
                                                ka_font::Face::Body,    ka_font::Face::Sans};

struct Role {
    std::uint8_t number = 0;

    ka_font::Face face() const { return number < 6 ? ROLE_FACES[number] : ka_font::Face::Sans; }
    // Runs the step with the role's face current, then puts the previous back.
    template <class F>
    decltype(auto) with(F&& step) const {
        return ka_font::with_face(face(), std::forward<F>(step));
    }
};

// The hint style.
inline constexpr Role HINT{5};

// The older game's colour for a standard one (exact red, green and blue,
// alpha kept) in the Original mode with native metrics; else unchanged.
gfx::Color color(gfx::Color colour);
// The palette rule for the given face, whatever the mode.
gfx::Color palette(gfx::Color colour, ka_font::Face face);

}  // namespace ui::typography
