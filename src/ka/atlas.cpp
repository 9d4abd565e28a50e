/*
 * Lays pictures out on shelves in a new image, and loads the terrain and water surfaces through
 * the preloader. Packing runs in two passes: the first assigns positions from the sizes alone and
 * can give up before the atlas image is created, the second copies the pixels with their frames.
 * The texture loaders take the first picture of a file and turn a file without pictures into an
 * error. The water frame number is plain arithmetic on the time and needs no install.
 */
#include "ka/atlas.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

#include "ka/install.h"
#include "ka/preload.h"

namespace ka::atlas {

std::optional<Atlas> pack_atlas(
    const std::vector<std::reference_wrapper<const gfx::Image>>& pictures, std::uint32_t width) {
    std::vector<std::size_t> order(pictures.size());
    // Sorting indices instead of pictures lets `positions` stay in input order. The stable sort
    // keeps pictures of equal size in the order given, so the same input gives the same layout.
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const gfx::Image& pa = pictures[a];
        const gfx::Image& pb = pictures[b];
        if (pa.height != pb.height) return pa.height > pb.height;
        return pa.width > pb.width;
    });
    const std::uint64_t W = width;
    std::uint64_t x = 0, y = 0, s = 0;
    std::vector<Position> positions(pictures.size());
    for (std::size_t i : order) {
        const gfx::Image& p = pictures[i];
        const std::uint64_t w = p.width, h = p.height;
        if (w + 2 > W) return std::nullopt;
        // A cell is w + 2 wide because of the frame on both sides. With width 10, a 4×4 picture
        // lands at (1, 1); a 4×3 one would need 6 + 6 = 12, so it opens a shelf at y = 6 and lands
        // at (1, 7). The atlas is then 6 + 3 + 2 = 11 high.
        if (x + w + 2 > W) {
            y += s + 2;
            x = 0;
            s = h;
        } else {
            s = std::max(s, h);
        }
        if (y + 1 > UINT32_MAX) return std::nullopt;
        positions[i] = {static_cast<std::uint32_t>(x + 1), static_cast<std::uint32_t>(y + 1)};
        x += w + 2;
    }
    const std::uint64_t height = std::max<std::uint64_t>(y + s + 2, 1);
    if (height > UINT32_MAX) return std::nullopt;
    Atlas out{gfx::Image::blank(width, static_cast<std::uint32_t>(height)), std::move(positions)};
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const gfx::Image& p = pictures[i];
        // An empty picture keeps its position but has no edge pixel to repeat: the clamps below
        // would get an upper bound of -1.
        if (p.width == 0 || p.height == 0) continue;
        const std::int64_t px = out.positions[i].x, py = out.positions[i].y;
        const std::int64_t w = p.width, h = p.height;
        // Both loops run one pixel past each edge, and the clamp maps those steps to the nearest
        // edge pixel. They start at -1, hence the signed arithmetic.
        for (std::int64_t t = -1; t <= h; ++t) {
            const std::int64_t sy = std::clamp<std::int64_t>(t, 0, h - 1);
            for (std::int64_t k = -1; k <= w; ++k) {
                const std::int64_t sx = std::clamp<std::int64_t>(k, 0, w - 1);
                const std::size_t from = static_cast<std::size_t>((sy * w + sx) * 4);
                const std::size_t to = static_cast<std::size_t>(
                    ((py + t) * static_cast<std::int64_t>(W) + px + k) * 4);
                std::copy_n(p.rgba.begin() + static_cast<std::ptrdiff_t>(from), 4,
                            out.image.rgba.begin() + static_cast<std::ptrdiff_t>(to));
            }
        }
    }
    return out;
}

base::Result<gfx::Image, KaError> terrain_texture(const install::KaInstall& install,
                                                  std::uint8_t code) {
    if (code >= TERRAIN_FILES.size())
        return base::err(KaError(KaError::BadAt{"terrain code", code}));
    auto pictures = preload::graphic(install, fmt::format("{}/{}", TEXTURES, TERRAIN_FILES[code]));
    if (!pictures) return base::err(pictures.error());
    if (pictures->empty()) return base::err(KaError(KaError::BadAt{"terrain texture", code}));
    return std::move(pictures->front());
}

std::uint32_t water_frame(std::int64_t time_ms) {
    std::int64_t q = time_ms / WATER_FRAME_MS;
    // Division truncates toward zero, so a negative time with a remainder needs one step down: -1
    // ms gives q = -1, then r = -1 + 32 = 31.
    if (time_ms % WATER_FRAME_MS != 0 && time_ms < 0) --q;
    std::int64_t r = q % static_cast<std::int64_t>(WATER_FRAMES);
    if (r < 0) r += WATER_FRAMES;
    return static_cast<std::uint32_t>(r);
}

std::string water_frame_file(std::uint32_t i) {
    return fmt::format("{}/Water/TEXTURE{:03}.BMP", TEXTURES, i);
}

base::Result<std::vector<gfx::Image>, KaError> water_frames(const install::KaInstall& install) {
    std::vector<gfx::Image> out;
    out.reserve(WATER_FRAMES);
    for (std::uint32_t i = 0; i < WATER_FRAMES; ++i) {
        auto pictures = preload::graphic(install, water_frame_file(i));
        if (!pictures) return base::err(pictures.error());
        if (pictures->empty()) return base::err(KaError(KaError::BadAt{"water frame", i}));
        out.push_back(std::move(pictures->front()));
    }
    return out;
}

}  // namespace ka::atlas
