// The benchmarks' test install of the ground: the sixteen terrain textures
// (each terrain's plain colour, lightly dithered) and the 32 water frames.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ka/atlas.h"
#include "ka/gfx/encoders.h"
#include "ui/map/ground/terrain_layer.h"

namespace ground_art {

// Writes `bytes` to `at`, making its folders.
inline void write(const std::filesystem::path& at, const gfx_encoders::Bytes& bytes) {
    std::filesystem::create_directories(at.parent_path());
    std::FILE* f = std::fopen(at.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A top-down 24-bit bitmap whose pixel (x, y) is colour(x, y).
template <class F>
gfx_encoders::Bytes bitmap(std::uint32_t w, std::uint32_t h, F colour) {
    std::vector<gfx_encoders::Bytes> rows;
    for (std::uint32_t y = 0; y < h; ++y) {
        gfx_encoders::Bytes row;
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::array<std::uint8_t, 3> c = colour(x, y);
            row.insert(row.end(), {c[2], c[1], c[0]});
        }
        rows.push_back(row);
    }
    return gfx_encoders::bmp_direct(static_cast<std::int32_t>(w), -static_cast<std::int32_t>(h), 24,
                                    rows);
}

// The terrain textures and water frames under install root `root`.
inline void write_ground(const std::filesystem::path& root) {
    for (std::size_t code = 0; code < 16; ++code) {
        const std::uint32_t c = ui::terrain::FALLBACK_COLOURS[code];
        write(root / "Graphics/Textures" / std::string(ka::atlas::TERRAIN_FILES[code]),
              bitmap(64, 44, [c](std::uint32_t x, std::uint32_t y) {
                  const int d = static_cast<int>((x * 7 + y * 13) % 17) - 8;
                  const auto ch = [&](int s) {
                      return static_cast<std::uint8_t>(
                          std::clamp(static_cast<int>((c >> s) & 0xff) + d, 0, 255));
                  };
                  return std::array<std::uint8_t, 3>{ch(0), ch(8), ch(16)};
              }));
    }
    for (std::uint32_t i = 0; i < 32; ++i) {
        write(root / ka::atlas::water_frame_file(i),
              bitmap(32, 32, [i](std::uint32_t x, std::uint32_t y) {
                  return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(40 + (x + i) % 30),
                                                     static_cast<std::uint8_t>(90 + y), 190};
              }));
    }
}

}  // namespace ground_art
