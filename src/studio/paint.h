// The codes of one map's terrain picture while the studio paints it, with
// what was last read from or written to disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "pack/terrain/terrain.h"

namespace studio::paint {

// The English title of a terrain code; 15 and above are snowdrifts.
std::string_view terrain_title(std::uint8_t code);

struct TerrainDoc {
    std::string map_id;
    std::string path;                       // "maps/<id>/terrain.png"
    pack::terrain::TerrainGrid terrain;     // the current codes
    std::vector<std::uint8_t> saved;        // the codes last read or written
    std::vector<std::uint8_t> saved_bytes;  // the picture last read or written
    pack::terrain::Palette palette;

    // The picture decoded with the palette; else
    // "maps/<id>/terrain.png cannot be painted: " and the problems.
    static base::Result<TerrainDoc, std::string> open(std::string map_id,
                                                      std::vector<std::uint8_t> bytes,
                                                      const pack::terrain::Palette& palette);

    std::uint32_t width() const { return terrain.width; }
    std::uint32_t height() const { return terrain.height; }
    bool is_dirty() const { return terrain.codes != saved; }

    // w × h codes row by row from (x, y); cells outside the map read 0.
    std::vector<std::uint8_t> rect(std::uint32_t x, std::uint32_t y, std::uint32_t w,
                                   std::uint32_t h) const;
    // The picture to write: the bytes last read or written while the codes
    // are unchanged, else the codes encoded (the encoder's error when it
    // fails).
    base::Result<std::vector<std::uint8_t>, std::string> bytes() const;
    void mark_saved(std::vector<std::uint8_t> written);
};

}  // namespace studio::paint
