// The plain types the settings record stores for other parts of the interface:
// the enumerations with their stored names and the camera tune. Free of
// drawing and window code, so the settings build without them; the owning
// modules include this header and take the types over.
#pragma once

#include <cstdint>

#include "record/fwd.h"
#include "record/names.h"

namespace ui::display {

enum class DisplayMode : std::uint8_t { Windowed, Borderless, Fullscreen };
constexpr auto record_names(const DisplayMode*) {
    return record::names("DisplayMode", "windowed", "borderless", "fullscreen");
}

enum class BarSize : std::uint8_t { Normal, Medium, Large };
constexpr auto record_names(const BarSize*) {
    return record::names("BarSize", "normal", "medium", "large");
}

// Screen orientation on devices that turn.
enum class Orientation : std::uint8_t { Landscape, Portrait };
constexpr auto record_names(const Orientation*) {
    return record::names("Orientation", "landscape", "portrait");
}

}  // namespace ui::display

namespace ui::minimap {

enum class Corner : std::uint8_t { TopRight, TopLeft, BottomLeft, BottomRight };
constexpr auto record_names(const Corner*) {
    return record::names("Corner", "top_right", "top_left", "bottom_left", "bottom_right");
}

}  // namespace ui::minimap

namespace ui::map_anim {

enum class Mode : std::uint8_t { On, Near, Off };
constexpr auto record_names(const Mode*) {
    return record::names("Mode", "On", "Near", "Off");
}

}  // namespace ui::map_anim

namespace update {

enum class Mode : std::uint8_t { Ask, Always, Off };
constexpr auto record_names(const Mode*) {
    return record::names("Mode", "ask", "always", "off");
}

}  // namespace update

namespace ui::daylight {

enum class LightMode : std::uint8_t { Off, GameClock, Cycle, Fixed };
constexpr auto record_names(const LightMode*) {
    return record::names("LightMode", "Off", "GameClock", "Cycle", "Fixed");
}

enum class ShadowMode : std::uint8_t { Painted, Sun };
constexpr auto record_names(const ShadowMode*) {
    return record::names("ShadowMode", "Painted", "Sun");
}

}  // namespace ui::daylight

namespace ui::lights {

enum class Quality : std::uint8_t { High, Medium, Low };
constexpr auto record_names(const Quality*) {
    return record::names("Quality", "High", "Medium", "Low");
}

}  // namespace ui::lights

namespace ui::mist {

enum class MistMode : std::uint8_t { Off, Flat, Clouds, Billows };
constexpr auto record_names(const MistMode*) {
    return record::names("MistMode", "Off", "Flat", "Clouds", "Billows");
}

// Reads a mist mode in any stored form: the older flag (true is Clouds, false
// Off), a name, or the value 0 to 3.
bool de_mode(record::Reader& in, MistMode& out);

}  // namespace ui::mist

namespace ui::terrain {

enum class NaturalGround : std::uint8_t { Off, Soft, Strong };
constexpr auto record_names(const NaturalGround*) {
    return record::names("NaturalGround", "Off", "Soft", "Strong");
}

}  // namespace ui::terrain

namespace ui::world_view::decor {

enum class DecorLevel : std::uint8_t { Off, Few, Normal };
constexpr auto record_names(const DecorLevel*) {
    return record::names("DecorLevel", "Off", "Few", "Normal");
}

}  // namespace ui::world_view::decor

namespace ui::crt {

enum class Strength : std::uint8_t { Off, Light, Normal, Strong };
constexpr auto record_names(const Strength*) {
    return record::names("Strength", "Off", "Light", "Normal", "Strong");
}

enum class Quality : std::uint8_t { Fast, Normal, High };
constexpr auto record_names(const Quality*) {
    return record::names("Quality", "Fast", "Normal", "High");
}

}  // namespace ui::crt

namespace ui::main_menu {

enum class MenuFrame : std::uint8_t { Stretched, Cropped };
constexpr auto record_names(const MenuFrame*) {
    return record::names("MenuFrame", "Stretched", "Cropped");
}

}  // namespace ui::main_menu

namespace ui::water {

enum class FrameRate : std::uint8_t { EveryFrame, EveryOther, EveryThird };
constexpr auto record_names(const FrameRate*) {
    return record::names("FrameRate", "EveryFrame", "EveryOther", "EveryThird");
}

enum class Quality : std::uint8_t { High, Medium, Low };
constexpr auto record_names(const Quality*) {
    return record::names("Quality", "High", "Medium", "Low");
}

}  // namespace ui::water

namespace ui::ka_font {

enum class FontMode : std::uint8_t { Modern, Original };
constexpr auto record_names(const FontMode*) {
    return record::names("FontMode", "modern", "original");
}

}  // namespace ui::ka_font

namespace ui::unit_drag {

enum class Controls : std::uint8_t { Clicks, Drag, Both };
constexpr auto record_names(const Controls*) {
    return record::names("Controls", "clicks", "drag", "both");
}
// Older settings stored the combined controls as "original".
constexpr auto record_aliases(const Controls*) {
    return record::aliases(record::Alias{"original", Controls::Both});
}

}  // namespace ui::unit_drag

namespace ui::view25 {

// The tilted view's camera. `height` is, in third person, how far and high
// the camera stands behind the hero (1.0 as in the older look), in first
// person the eyes' height in cells; `pitch` looks down in degrees (negative
// looks up); `fov` spans the frame's height in degrees.
struct CameraTune {
    float flat = 3.0f;      // ground in front of the hero that stays flat
    float strength = 1.0f;  // how fast the ground bends
    float height = 1.0f;
    float pitch = 12.0f;
    float fov = 55.0f;

    bool operator==(const CameraTune&) const = default;
};

inline constexpr CameraTune THIRD_PERSON{3.0f, 1.0f, 1.0f, 12.0f, 55.0f};
inline constexpr CameraTune FIRST_PERSON{2.5f, 1.0f, 0.7f, 2.0f, 55.0f};

}  // namespace ui::view25
