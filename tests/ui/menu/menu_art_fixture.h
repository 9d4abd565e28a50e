// Made-up menu art for the program's menu-art folder: a castle scene, the
// oval frames, both flame sheets, a lettered title, the marble, two tile
// icons and the credits picture pair. Bitmaps under ".lit" names, sheets in
// the ".ugs" form.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ka/gfx/encoders.h"
#include "support/support.h"

namespace menu_art {

using Rgb = std::array<std::uint8_t, 3>;

// A top-down 24-bit bitmap whose pixel (x, y) is colour(x, y).
template <class F>
std::string bitmap(std::uint32_t w, std::uint32_t h, F colour) {
    std::vector<gfx_encoders::Bytes> rows;
    for (std::uint32_t y = 0; y < h; ++y) {
        gfx_encoders::Bytes row;
        for (std::uint32_t x = 0; x < w; ++x) {
            const Rgb c = colour(x, y);
            row.push_back(c[2]);
            row.push_back(c[1]);
            row.push_back(c[0]);
        }
        rows.push_back(std::move(row));
    }
    const auto bytes = gfx_encoders::bmp_direct(static_cast<std::int32_t>(w),
                                                -static_cast<std::int32_t>(h), 24, rows);
    return std::string(bytes.begin(), bytes.end());
}

// A sheet's header: its width and height, 16-bit little-endian.
inline std::string sheet_header(std::uint16_t w, std::uint16_t h) {
    return {static_cast<char>(w & 0xff), static_cast<char>(w >> 8), static_cast<char>(h & 0xff),
            static_cast<char>(h >> 8)};
}

// A still sheet whose pixel (x, y) is argb(x, y), 4 bits a channel: each
// pixel's low byte green and blue, its high byte alpha and red.
template <class F>
std::string still(std::uint16_t w, std::uint16_t h, F argb) {
    std::string out = sheet_header(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::array<unsigned, 4> p = argb(x, y);
            out += static_cast<char>((p[2] << 4) | p[3]);
            out += static_cast<char>((p[0] << 4) | p[1]);
        }
    return out;
}

// A grey still whose pixel (x, y) is (grey, alpha); the first pixel's alpha
// is the file's alpha floor and stays 0.
template <class F>
std::string grey(std::uint16_t w, std::uint16_t h, F ga) {
    std::string out = sheet_header(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::array<std::uint8_t, 2> p = ga(x, y);
            out += static_cast<char>(p[0]);
            out += static_cast<char>(x == 0 && y == 0 ? 0 : p[1]);
        }
    return out;
}

inline std::uint8_t mix(double a, double b, double t) {
    return static_cast<std::uint8_t>(std::clamp(a + (b - a) * t, 0.0, 255.0));
}

// Distance from the ellipse's outline in units of its radii (0 on it).
inline double ring(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return std::abs(std::sqrt(dx * dx + dy * dy) - 1.0);
}

// A dusk sky, hills and a grey castle of three towers.
inline Rgb castle(std::uint32_t x, std::uint32_t y) {
    const double fx = x, fy = y;
    const double hill = 170 + 14 * std::sin(fx / 37.0) + 8 * std::sin(fx / 13.0);
    const bool tower = (x >= 70 && x < 100 && y >= 80) || (x >= 145 && x < 175 && y >= 55) ||
                       (x >= 220 && x < 250 && y >= 80);
    const bool wall = x >= 70 && x < 250 && y >= 115;
    const bool merlon = (y >= 72 && y < 80 && (x >= 70 && x < 100) && (x / 6) % 2 == 0) ||
                        (y >= 47 && y < 55 && (x >= 145 && x < 175) && (x / 6) % 2 == 0) ||
                        (y >= 72 && y < 80 && (x >= 220 && x < 250) && (x / 6) % 2 == 0);
    const bool window = (y >= 95 && y < 107 && (x == 84 || x == 85 || x == 234 || x == 235)) ||
                        (y >= 70 && y < 84 && (x == 159 || x == 160));
    const bool gate = x >= 148 && x < 172 && y >= 150 && y < 185 &&
                      (y > 160 || std::hypot(fx - 160, fy - 160) < 12);
    if (window) return {255, 200, 90};
    if (gate) return {40, 26, 20};
    if (tower || wall || merlon) {
        const std::uint8_t v =
            static_cast<std::uint8_t>(120 + ((x / 10 + y / 6) % 2) * 14 - (y % 6 == 0 ? 25 : 0));
        return {v, static_cast<std::uint8_t>(v - 6), static_cast<std::uint8_t>(v - 14)};
    }
    if (fy > hill) return {mix(60, 25, (fy - hill) / 70), mix(80, 40, (fy - hill) / 70), 30};
    const double t = fy / 240.0;
    return {mix(40, 210, t), mix(40, 110, t), mix(90, 70, t)};
}

// Five-by-seven letters for the title.
inline const std::array<std::uint8_t, 7>& glyph(char c) {
    static const std::array<std::uint8_t, 7> A{14, 17, 17, 31, 17, 17, 17},
        D{30, 17, 17, 17, 17, 17, 30}, E{31, 16, 16, 30, 16, 16, 31}, K{17, 18, 20, 24, 20, 18, 17},
        N{17, 25, 21, 19, 17, 17, 17}, O{14, 17, 17, 17, 17, 17, 14}, R{30, 17, 17, 30, 20, 18, 17},
        V{17, 17, 17, 17, 10, 10, 4}, blank{};
    switch (c) {
        case 'A':
            return A;
        case 'D':
            return D;
        case 'E':
            return E;
        case 'K':
            return K;
        case 'N':
            return N;
        case 'O':
            return O;
        case 'R':
            return R;
        case 'V':
            return V;
        default:
            return blank;
    }
}

// Writes the art under `root`/Graphics/Windows; `credits`: the credits pair too.
inline void write(const std::filesystem::path& root, bool credits) {
    const auto put = [&](std::string_view name, const std::string& bytes) {
        testing_support::write_file(root / "Graphics" / "Windows" / name, bytes);
    };
    put("Castle.lit", bitmap(320, 240, castle));
    put("Win-marble.lit", bitmap(64, 64, [](std::uint32_t x, std::uint32_t y) {
            const double v = 70 + 18 * std::sin(x / 5.0 + y / 9.0) + 10 * std::sin(y / 3.0);
            return Rgb{mix(v, 0, 0), mix(v - 8, 0, 0), mix(v - 16, 0, 0)};
        }));
    // The ovals: items 0 to 3 from the top 120 rows, Exit from the 140 below.
    put("mb2.ugs", still(256, 260, [](std::uint32_t x, std::uint32_t y) {
            const bool exit = y >= 120;
            const double cx = exit ? 112 : 128, cy = exit ? 120 + 56 : 46;
            const double d = ring(x, y, cx, cy, 110, 44);
            if (d < 0.05) return std::array<unsigned, 4>{15, 14, 11, 4};
            if (d < 0.09) return std::array<unsigned, 4>{15, 8, 5, 2};
            if (std::hypot((x - cx) / 110.0, (y - cy) / 44.0) < 1.0)
                return std::array<unsigned, 4>{10, 2, 2, 4};
            return std::array<unsigned, 4>{0, 0, 0, 0};
        }));
    // Flames: a bright tongue a cell, swaying from cell to cell.
    const auto tongue = [](double u, double v, double sway) {
        const double w = (1.0 - v) * 0.35 + 0.05;
        const double d = std::abs(u - 0.5 - sway * v * (1.0 - v)) / w;
        return std::clamp((1.0 - d) * (0.3 + 0.7 * v), 0.0, 1.0);
    };
    put("MenuFlame.lit", bitmap(512, 512, [&](std::uint32_t x, std::uint32_t y) {
            const std::uint32_t n = (x / 128) * 4 + (y / 128);
            const double u = (x % 128) / 128.0, v = (y % 128) / 128.0;
            // A faint glow at the sides of the column, flickering by cell.
            const double side = std::max(0.0, std::abs(u - 0.5) * 2 - 0.7) / 0.3;
            const double b = side * (0.4 + 0.3 * std::sin(v * 9 + n)) * 0.8;
            return Rgb{mix(0, 255, b), mix(0, 170, b * b), mix(0, 60, b * b * b)};
        }));
    // The title's flames: a row of tongues a cell, two columns of nine cells.
    put("TitleFlame_RUS.lit", bitmap(512, 576, [&](std::uint32_t x, std::uint32_t y) {
            const std::uint32_t n = y / 64;
            const double u = (x % 256) / 256.0 * 5, v = (y % 64) / 64.0;
            const double b = tongue(u - std::floor(u), v, std::sin(n * 1.1 + std::floor(u)) * 0.8);
            return Rgb{mix(0, 255, b), mix(0, 180, b * b), mix(0, 60, b * b * b)};
        }));
    // The title: light letters on a dark band.
    const std::string word = "KOVENDAR";
    put("Title_RUS.ugs", grey(448, 64, [&](std::uint32_t x, std::uint32_t y) {
            const std::uint32_t cell = 6;
            const std::uint32_t left = (448 - word.size() * 6 * cell) / 2, top = 11;
            if (x >= left && y >= top && y < top + 7 * cell) {
                const std::uint32_t i = (x - left) / (6 * cell);
                const std::uint32_t gx = ((x - left) % (6 * cell)) / cell;
                if (i < word.size() && gx < 5 && (glyph(word[i])[(y - top) / cell] >> (4 - gx)) & 1)
                    return std::array<std::uint8_t, 2>{235, 255};
            }
            if (y < 2 || y >= 62) return std::array<std::uint8_t, 2>{0, 0};
            if (y < 4 || y >= 60) return std::array<std::uint8_t, 2>{150, 255};
            return std::array<std::uint8_t, 2>{30, 190};
        }));
    // Tile icons: a ring and a diamond, white on black.
    put("button-icon-6.lit", bitmap(32, 32, [](std::uint32_t x, std::uint32_t y) {
            const std::uint8_t v = ring(x, y, 15.5, 15.5, 12, 12) < 0.15 ? 255 : 0;
            return Rgb{v, v, v};
        }));
    put("button-icon-8.lit", bitmap(32, 32, [](std::uint32_t x, std::uint32_t y) {
            const int d = std::abs(int(x) - 16) + std::abs(int(y) - 16);
            const std::uint8_t v = d < 13 && d > 8 ? 255 : 0;
            return Rgb{v, v, v};
        }));
    if (!credits) return;
    // A tall credits picture: bands of light on a shaded ground.
    const auto band = [](std::uint32_t, std::uint32_t y) {
        const std::uint8_t v = (y / 24) % 3 == 0 ? 230 : 40;
        return Rgb{v, v, static_cast<std::uint8_t>(v / 2)};
    };
    put("Credits_Color.lit", bitmap(200, 1600, band));
    put("Credits_Alpha.lit", bitmap(200, 1600, band));
}

}  // namespace menu_art
