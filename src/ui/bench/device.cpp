/*
 * Gathers what a report says about the machine, from the caller's renderer name and window size,
 * the environment and the system's release file. Whatever cannot be read falls back to a plain
 * word or zero, so building a Device reports no errors.
 */
#include "ui/bench/device.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "base/utf8.h"

namespace ui::bench {

namespace {

// The negated test also sends NaN to 0. The limit is checked before the cast, since converting a
// double outside the target's range is undefined.
std::uint32_t pixels(double v) {
    if (!(v > 0.0)) return 0;
    const double r = std::round(v);
    constexpr double MAX = std::numeric_limits<std::uint32_t>::max();
    return r >= MAX ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(r);
}

}  // namespace

// A value that is not valid UTF-8 is treated like an unset one, which keeps broken bytes out of
// the report.
std::string vsync_text(const char* sync_to_vblank) {
    if (!sync_to_vblank || !base::unicode::is_valid(sync_to_vblank)) return "device";
    return std::string("device (__GL_SYNC_TO_VBLANK=") + sync_to_vblank + ")";
}

Device device(std::string gpu, double width, double height) {
    return Device{std::string(VERSION),
                  std::move(gpu),
                  os_name(),
                  vsync_text(std::getenv("__GL_SYNC_TO_VBLANK")),
                  pixels(width),
                  pixels(height)};
}

Device fake_device() {
    return Device{std::string(VERSION),
                  "NVIDIA GeForce RTX 4060/PCIe/SSE2",
                  "Fedora Linux 44",
                  "device",
                  1920,
                  1080};
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) out += c == '"' ? '\'' : c;
    out += '"';
    return out;
}

// The first matching line wins, even with an empty value. PRETTY_NAME="Fedora Linux 44" gives
// Fedora Linux 44.
std::optional<std::string> os_name_from(std::string_view text) {
    constexpr std::string_view KEY = "PRETTY_NAME=";
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // A carriage return is dropped only from a line that ended in a newline.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (line.size() < 12 || !line.starts_with(KEY)) continue;
        std::string_view rest = line.substr(KEY.size());
        while (rest.starts_with('"')) rest.remove_prefix(1);
        while (rest.ends_with('"')) rest.remove_suffix(1);
        return std::string(rest);
    }
    return std::nullopt;
}

std::string os_name() {
    std::ifstream in("/etc/os-release", std::ios::binary);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        if (auto name = os_name_from(text.str())) return *name;
    }
    return "linux";
}

}  // namespace ui::bench
