// Facts about the machine for the performance test's report and the
// performance log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui::bench {

// The program's version as reports give it.
inline constexpr std::string_view VERSION = "1.7.1";

// The machine a test measured on.
struct Device {
    std::string version;
    std::string gpu;  // the renderer's name
    std::string os;
    std::string vsync;
    std::uint32_t screen_w = 0;
    std::uint32_t screen_h = 0;
    bool operator==(const Device&) const = default;
};

// The device of a renderer name and a window size in pixels (rounded, below
// 0 as 0, above the 32-bit range as its maximum); the vsync word from
// __GL_SYNC_TO_VBLANK.
Device device(std::string gpu, double width, double height);
// The made-up device of staged pictures.
Device fake_device();
// "device", or "device (__GL_SYNC_TO_VBLANK=…)" with a valid value.
std::string vsync_text(const char* sync_to_vblank);

// The text between double quotes, each double quote inside turned into a
// single one.
std::string quoted(std::string_view text);

// The operating system's name from "/etc/os-release" (its PRETTY_NAME line),
// else "linux".
std::string os_name();
// The same from the file's text; none without such a line.
std::optional<std::string> os_name_from(std::string_view os_release);

}  // namespace ui::bench
