// The studio's icons: every code point the studio names an icon by, mapped
// to the icon face's glyph of the same meaning (distinct states keep
// distinct glyphs). The one table of the mapping.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ui::studio::icons {

struct Icon {
    char32_t code;        // the code point the studio names
    std::uint16_t glyph;  // the icon face's code point
};

inline constexpr std::array<Icon, 67> TABLE{{
    {0xE036, 0xE15A},  // redo
    {0xE038, 0xE166},  // undo
    {0xE06C, 0xE5C8},  // arrow to a target
    {0xE094, 0xF053},  // reset (a counter-clockwise arrow)
    {0xE0A0, 0xE8D4},  // swap left and right
    {0xE0E6, 0xEA19},  // story (an open book)
    {0xE102, 0xE7EE},  // building
    {0xE136, 0xE313},  // bottom panel expanded (down)
    {0xE13C, 0xE316},  // bottom panel collapsed (up)
    {0xE182, 0xE5CA},  // saved, commit (a check mark)
    {0xE18A, 0xEF4A},  // round brush, brush size
    {0xE196, 0xE14F},  // paste
    {0xE198, 0xEA8E},  // paste in place
    {0xE1CA, 0xE14D},  // copy
    {0xE1D4, 0xE400},  // zoom 100 %
    {0xE1DA, 0xE9FE},  // object, stones (a cube)
    {0xE1DC, 0xE569},  // select and move (a pointer)
    {0xE21E, 0xE664},  // eraser
    {0xE220, 0xE8F4},  // layer shown
    {0xE224, 0xE8F5},  // layer hidden
    {0xE236, 0xE89C},  // new package (a file with a plus)
    {0xE244, 0xE97A},  // triggers (a flow of steps)
    {0xE248, 0xE161},  // save
    {0xE256, 0xE2C8},  // open folder
    {0xE270, 0xE8B8},  // settings
    {0xE298, 0xE925},  // hand
    {0xE2C2, 0xE88A},  // start page (a house)
    {0xE308, 0xE897},  // layer locked
    {0xE30A, 0xE898},  // layer unlocked
    {0xE30C, 0xE8B6},  // search, command palette
    {0xE30E, 0xE900},  // zoom out
    {0xE310, 0xE8FF},  // zoom in
    {0xE316, 0xE55F},  // point (a pin)
    {0xE31A, 0xE55B},  // map
    {0xE32A, 0xE15B},  // smaller, less
    {0xE392, 0xE23A},  // fill
    {0xE3D0, 0xE037},  // play
    {0xE3D4, 0xE145},  // larger, more
    {0xE40C, 0xF0C5},  // check
    {0xE42A, 0xE9BA},  // exit
    {0xE45E, 0xE3C6},  // square brush
    {0xE466, 0xE1A1},  // example package
    {0xE4A6, 0xE872},  // delete
    {0xE4C2, 0xE7FD},  // hero
    {0xE4F6, 0xE5CD},  // cancel, clear
    {0xE568, 0xE3B8},  // eyedropper
    {0xE5BA, 0xE9E0},  // army
    {0xE5DE, 0xE89E},  // show elsewhere
    {0xE626, 0xEA10},  // fit to the view
    {0xE69A, 0xE3C2},  // marquee, replace the selection
    {0xE69C, 0xE146},  // add to the selection
    {0xE69E, 0xE909},  // subtract from the selection
    {0xE6B6, 0xE663},  // magic wand
    {0xE6D0, 0xEA0B},  // trigger zone
    {0xE6DA, 0xEA63},  // trees
    {0xE6F0, 0xE3AE},  // brush
    {0xE744, 0xE3E8},  // invert the selection
    {0xE746, 0xE162},  // select all
    {0xE7AE, 0xE564},  // hills, mountains
    {0xE9D0, 0xEAB1},  // castle building
    {0xEA48, 0xE982},  // stamp
    {0xEAE0, 0xE14E},  // cut
    {0xEAF4, 0xEB60},  // save all
    {0xEAF8, 0xEBB6},  // deselect
    {0xEBAE, 0xF205},  // thicket
    {0xEC24, 0xF114},  // side panels
    {0xEDC6, 0xE155},  // lasso
}};

// The icon face's glyph for a code point; none (0) for a code point the
// table does not hold.
std::uint16_t glyph(char32_t code);
// The glyph as UTF-8 text, empty for an unknown code point.
std::string text(char32_t code);

// The toolkit's text drawn `points` high (times the studio's zoom) until
// `pop_size`: an icon's size on its button. Each push is popped in the same
// window.
void push_size(float points);
void pop_size();

}  // namespace ui::studio::icons
