/*
 * Holds a terrain picture as editable codes next to the codes and bytes last on disk. Opening
 * fills both sides alike, painting changes the current codes alone, and comparing the two decides
 * whether the old bytes can be reused or the picture must be encoded. After a write, `mark_saved`
 * brings the two sides level again.
 */
#include "studio/paint.h"

#include <algorithm>

namespace studio::paint {

std::string_view terrain_title(std::uint8_t code) {
    static constexpr std::string_view TITLES[16] = {"Shallow water and fords",
                                                    "Coastal water",
                                                    "Deep sea",
                                                    "Lava fields",
                                                    "Road",
                                                    "Lowland grass",
                                                    "Plain grass",
                                                    "Dry plain",
                                                    "Marsh",
                                                    "Impassable swamp",
                                                    "Sand dunes",
                                                    "Clay soil",
                                                    "Stony soil",
                                                    "Scorched land",
                                                    "Snowy ground",
                                                    "Impassable snowdrifts"};
    // The clamp keeps the index inside the 16 titles for any byte.
    return TITLES[code < 16 ? code : 15];
}

base::Result<TerrainDoc, std::string> TerrainDoc::open(std::string map_id,
                                                       std::vector<std::uint8_t> bytes,
                                                       const pack::terrain::Palette& palette) {
    // Built before `map_id` is moved from, and needed for the error text as well.
    const std::string path = "maps/" + map_id + "/terrain.png";
    auto grid = pack::terrain::decode(bytes, palette);
    if (!grid) {
        std::string text = path + " cannot be painted: ";
        for (std::size_t i = 0; i < grid.error().size(); ++i) {
            if (i > 0) text += "; ";
            text += grid.error()[i].message;
        }
        return base::err(std::move(text));
    }
    TerrainDoc doc;
    doc.map_id = std::move(map_id);
    doc.path = path;
    doc.terrain = std::move(*grid);
    // A copy of the fresh codes, so a newly opened document is not dirty.
    doc.saved = doc.terrain.codes;
    doc.saved_bytes = std::move(bytes);
    doc.palette = palette;
    return doc;
}

std::vector<std::uint8_t> TerrainDoc::rect(std::uint32_t x, std::uint32_t y, std::uint32_t w,
                                           std::uint32_t h) const {
    std::vector<std::uint8_t> out(std::size_t{w} * h, 0);
    if (out.empty()) return out;
    // Summed in 64 bits so that x + w cannot wrap. On a map 50 wide, x = 48 and w = 4 give an end
    // of 50: two codes are copied and the other two stay 0.
    const std::uint64_t x_end = std::min<std::uint64_t>(std::uint64_t{x} + w, terrain.width);
    for (std::uint32_t row = 0; row < h; ++row) {
        const std::uint64_t cy = std::uint64_t{y} + row;
        if (cy >= terrain.height) break;
        // When x lies at or beyond the right edge the end falls at or before the start, and
        // copying that range would be invalid.
        if (x >= x_end) continue;
        const auto* from = terrain.codes.data() + cy * terrain.width;
        std::copy(from + x, from + x_end, out.begin() + std::size_t{row} * w);
    }
    return out;
}

base::Result<std::vector<std::uint8_t>, std::string> TerrainDoc::bytes() const {
    // Painting a cell and then restoring it gives back the exact bytes of the file, without a new
    // encoding.
    if (terrain.codes == saved) return saved_bytes;
    return pack::terrain::encode(terrain, palette);
}

// Takes the current codes as the saved ones, so `written` must be the picture of these very codes;
// a cell painted between `bytes` and this call would count as saved.
void TerrainDoc::mark_saved(std::vector<std::uint8_t> written) {
    saved = terrain.codes;
    saved_bytes = std::move(written);
}

}  // namespace studio::paint
