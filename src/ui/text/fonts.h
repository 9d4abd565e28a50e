// The faces built into the program and the start-up's font step.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ui::fonts {

// The embedded TrueType faces, in the roles of the widget kit's slots 0 to 3:
// body (PT Serif), bold (PT Serif Bold), title (PT Sans Caption Bold),
// subtitle (PT Serif Caption); and the main fallback face (PT Sans).
std::span<const std::uint8_t> face(std::size_t index);
std::span<const std::uint8_t> main_face();
// The studio's icon face (Material Icons).
std::span<const std::uint8_t> icon_face();
// The fallback faces of other scripts: Noto Sans and Noto Sans Devanagari.
std::span<const std::uint8_t> noto_sans();
std::span<const std::uint8_t> noto_devanagari();

// The variables naming the player's font files for slots 0 to 3.
inline constexpr const char* VARIABLES[4] = {"MORVEK_FONT", "MORVEK_FONT_BOLD", "MORVEK_FONT_TITLE",
                                             "MORVEK_FONT_SUBTITLE"};
// The most a player's font file is read up to: far above any real face or
// collection.
inline constexpr std::uint64_t FONT_CAP = std::uint64_t{64} << 20;

// Fills this thread's font slots: the player's files named by the variables,
// then the embedded faces, then the main font; logs every failure. `env`
// answers a variable's value (none when unset).
void load(const std::function<std::optional<std::string>(const char*)>& env,
          const std::function<void(std::string_view)>& log);

}  // namespace ui::fonts
