// The catalogue's side records: the older game's archive, the promo picture
// and the seasonal holiday pack.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "record/fwd.h"

namespace hub {

// The older game's archive as the hub offers it.
struct GameRef {
    std::string url;                   // an https address or a location relative to the hub
    std::vector<std::string> mirrors;  // further addresses of the same archive
    std::uint64_t size = 0;
    std::string sha256;
    std::string name;  // the archive's file name
    bool operator==(const GameRef&) const = default;
};

// The promo picture and the link it opens.
struct AdRef {
    std::string id;
    std::uint32_t version = 0;
    std::string image;  // where the picture is fetched
    std::uint64_t size = 0;
    std::string sha256;
    std::string url;  // the link
    std::string caption_ru;
    std::string caption_en;
    bool operator==(const AdRef&) const = default;
};

// One hover or sleigh file of the holiday pack.
struct HolidayFile {
    std::string name;  // its name within the pack
    std::string path;  // where it is fetched
    std::uint64_t size = 0;
    std::string sha256;
    std::vector<std::string> mirrors;
    bool operator==(const HolidayFile&) const = default;
};

// The holiday pack: the menu music, and optionally a hover sound, sleigh
// pictures and a mod of the hub. An absent sleigh list and a present empty
// one are different states.
struct HolidayRef {
    std::string id;
    std::uint32_t version = 0;
    std::string music;  // where the menu music is fetched
    std::uint64_t size = 0;
    std::string sha256;
    std::optional<std::string> mod;  // the id of a mod entry of the same catalogue
    std::optional<HolidayFile> hover;
    std::optional<std::vector<HolidayFile>> sleigh;
    bool operator==(const HolidayRef&) const = default;
};

void to_json(record::Writer& out, const GameRef& v);
bool from_json(record::Reader& in, GameRef& v);
void to_json(record::Writer& out, const AdRef& v);
bool from_json(record::Reader& in, AdRef& v);
void to_json(record::Writer& out, const HolidayFile& v);
bool from_json(record::Reader& in, HolidayFile& v);
void to_json(record::Writer& out, const HolidayRef& v);
bool from_json(record::Reader& in, HolidayRef& v);

}  // namespace hub
