#include "hub/export.h"

#include <fmt/format.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/atomic_file.h"
#include "hub/png.h"
#include "ka/gfx.h"
#include "ka/kam.h"

namespace hub {

std::optional<int> export_cli(const std::vector<std::string>& args, std::FILE* err) {
    if (args.empty() || args[0] != "--map-picture") return std::nullopt;
    const auto fail = [err](const std::string& line) {
        std::fputs((line + "\n").c_str(), err);
        return 1;
    };
    if (args.size() < 3) return fail("--map-picture needs a map file and a PNG file to write");
    const std::string& map = args[1];
    const std::string& out = args[2];
    std::error_code same_ec;
    if (std::filesystem::equivalent(map, out, same_ec))
        return fail(fmt::format("{}: the PNG file would replace the map itself", map));
    auto scenario = ka::kam::Scenario::load(map);
    if (!scenario) return fail(fmt::format("{}: {}", map, scenario.error().message()));
    if (!scenario->picture) return 2;
    // The bound is checked on the header: the pixels would be decoded in memory first.
    if (const auto size = ka::gfx::lit_size(*scenario->picture);
        size && !ka::gfx::map_picture_fits(*size)) {
        return fail(fmt::format("{}: the picture is {} × {}, larger than {} × {}", map, size->width,
                                size->height, ka::gfx::MAP_PICTURE_SIDE,
                                ka::gfx::MAP_PICTURE_SIDE));
    }
    auto picture = ka::gfx::decode_lit(*scenario->picture);
    if (!picture) return fail(fmt::format("{}: the picture: {}", map, picture.error().message()));
    // Width × height × 4 checked in 64 bits.
    const std::uint64_t w = picture->width;
    const std::uint64_t h = picture->height;
    if (w == 0 || h == 0 || picture->rgba.size() != w * h * 4)
        return fail(fmt::format("{}: the picture has no pixels", map));
    const std::vector<std::uint8_t> png = png_rgba(picture->width, picture->height, picture->rgba);
    // Replaced whole or not at all: a failed write leaves an older file as it was.
    if (auto written = base::write_atomically(out, png); !written) {
        const base::WriteError& e = written.error();
        return fail(fmt::format("{}: {}: {}", map, out,
                                e.code != 0 ? std::string(std::strerror(e.code)) : e.text));
    }
    return 0;
}

}  // namespace hub
