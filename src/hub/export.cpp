#include "hub/export.h"

#include <fmt/format.h>

#include <cerrno>
#include <fstream>
#include <system_error>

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
    auto scenario = ka::kam::Scenario::load(map);
    if (!scenario) return fail(fmt::format("{}: {}", map, scenario.error().message()));
    if (!scenario->picture) return 2;
    auto picture = ka::gfx::decode_lit(*scenario->picture);
    if (!picture) return fail(fmt::format("{}: the picture: {}", map, picture.error().message()));
    // Width × height × 4 checked in 64 bits.
    const std::uint64_t w = picture->width;
    const std::uint64_t h = picture->height;
    if (w == 0 || h == 0 || picture->rgba.size() != w * h * 4)
        return fail(fmt::format("{}: the picture has no pixels", map));
    const std::vector<std::uint8_t> png = png_rgba(picture->width, picture->height, picture->rgba);
    // The caller's output file, written where it was asked for.
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
    if (file) file.close();
    if (!file) {
        return fail(fmt::format("{}: {}: {}", map, out,
                                std::error_code(errno, std::generic_category()).message()));
    }
    return 0;
}

}  // namespace hub
