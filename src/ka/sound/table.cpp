// The install's sound table, the WAV and raw decoders and the lookup of one
// sound inside the install.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#include "base/text_case.h"
#include "base/utf8.h"
#include "ka/files.h"
#include "ka/install/lookup.h"
#include "ka/sound.h"
#include "ka/text.h"

namespace ka::sound {

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t DEFAULT_RAW_RATE = 22050;
// The sample rates a WAV file may declare.
constexpr std::uint32_t MIN_WAV_RATE = 4000;
constexpr std::uint32_t MAX_WAV_RATE = 384000;

// Reads little-endian without a bounds check: the caller must know that at + 1 is inside the
// bytes.
std::uint16_t u16(Bytes b, std::uint64_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t u32(Bytes b, std::uint64_t at) {
    return static_cast<std::uint32_t>(u16(b, at)) |
           (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}

bool same_ascii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (base::ascii::lower(a[i]) != base::ascii::lower(b[i])) return false;
    }
    return true;
}

// When a name is listed twice, the first entry wins.
std::optional<std::string> lookup(const std::vector<SoundEntry>& list, std::string_view name) {
    for (const SoundEntry& e : list) {
        if (same_ascii(e.name, name)) return e.file;
    }
    return std::nullopt;
}

// A missing section gives an empty list, and keys with an empty value are dropped, so a lookup
// treats them as absent.
std::vector<SoundEntry> entries(const ini::Ini& ini, std::string_view name) {
    std::vector<SoundEntry> out;
    if (const ini::Section* section = ini.section(name)) {
        for (const ini::Field& f : section->fields) {
            if (!f.value.empty()) out.push_back({f.key, f.value});
        }
    }
    return out;
}

// The extension of the name's last component, without its dot.
std::string extension(std::string_view file) {
    const std::string dotted = fs::path(std::string(file)).extension().string();
    return dotted.empty() ? dotted : dotted.substr(1);
}

}  // namespace

KaError bad(std::string message) {
    return KaError(KaError::Sound{std::move(message)});
}

// Walks the chunks from offset 12, remembers the format and returns at the first data chunk, so
// the format must come before the data. Unknown chunks are skipped and the size in the RIFF header
// is not consulted.
base::Result<Pcm, KaError> parse_wav(Bytes bytes) {
    const std::uint64_t len = bytes.size();
    if (len <= 11 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return base::err(KaError(KaError::BadMagic{"WAV file"}));
    }
    std::optional<Pcm> format;
    std::uint64_t h = 12;
    for (;;) {
        // A chunk header takes 8 bytes. `h` grows by at least that much per round, so the walk
        // ends even on chunks of size 0.
        if (h + 8 > len) return base::err(bad("WAV has no data"));
        const std::string_view id(reinterpret_cast<const char*>(bytes.data() + h), 4);
        const std::uint64_t size = u32(bytes, h + 4);
        const std::uint64_t body = h + 8;
        // A chunk that claims more than the file holds is cut at the end of the file, so a
        // truncated sound still plays as far as it goes.
        const std::uint64_t end = std::min(len, body + size);
        if (id == "data") {
            if (!format) return base::err(bad("WAV data before its format"));
            Pcm out = std::move(*format);
            const std::uint64_t frame = out.frame_size();
            // Drops a partial last frame: 10 bytes of 16-bit stereo, at 4 bytes a frame, keep 8.
            const std::uint64_t kept = (end - body) / frame * frame;
            out.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                             bytes.begin() + static_cast<std::ptrdiff_t>(body + kept));
            return out;
        }
        // A format chunk shorter than 16 bytes is passed over like an unknown one; without
        // another, the data chunk then fails for lack of a format.
        if (id == "fmt " && end - body >= 16) {
            // Only format tag 1 is taken, so the extensible form is refused even when it wraps
            // PCM.
            if (u16(bytes, body) != 1) return base::err(bad("WAV is not plain PCM"));
            const std::uint16_t channels = u16(bytes, body + 2);
            const std::uint32_t rate = u32(bytes, body + 4);
            const std::uint16_t bits = u16(bytes, body + 14);
            // A rate outside these bounds is a broken header, and resampling it
            // would ask for memory out of all proportion to the file.
            if ((channels != 1 && channels != 2) || rate < MIN_WAV_RATE || rate > MAX_WAV_RATE ||
                (bits != 8 && bits != 16)) {
                return base::err(bad("unsupported WAV format"));
            }
            format = Pcm{{}, rate, channels, bits};
        }
        // Odd chunks are followed by a pad byte that their size leaves out: a chunk at 12 with
        // size 5 ends at 25, and the next starts at 26.
        h = end + (size % 2);
    }
}

// The extension alone picks the decoder, in either case of letters, and a name that is neither ogg
// nor raw goes to the WAV parser. `raw_rate` matters only for raw files, which carry no header and
// are read as 16-bit mono.
base::Result<Pcm, KaError> decode(std::string_view file, Bytes bytes, std::uint32_t raw_rate) {
    const std::string ext = extension(file);
    if (same_ascii(ext, "ogg")) return parse_ogg(bytes);
    if (same_ascii(ext, "raw")) {
        return Pcm{
            {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2 * 2)},
            raw_rate,
            1,
            16};
    }
    return parse_wav(bytes);
}

// Falls back to the default for a value that is unset, malformed or outside 4,000 to 192,000.
// "+44100" gives 44,100, while "44100Hz" and "3000" give 22,050.
std::uint32_t raw_rate_from_env() {
    const char* value = std::getenv("MORVEK_MUSIC_RATE");
    if (value == nullptr) return DEFAULT_RAW_RATE;
    std::string_view text = base::unicode::trim(value);
    // from_chars does not accept a leading plus sign, so one is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::uint32_t rate = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rate);
    // The end check refuses trailing text, which from_chars would otherwise leave unread without
    // an error.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return DEFAULT_RAW_RATE;
    return rate >= 4000 && rate <= 192000 ? rate : DEFAULT_RAW_RATE;
}

SoundTable SoundTable::from_ini(const ini::Ini& ini) {
    return {entries(ini, "Backgrounds"), entries(ini, "SFX-Effects")};
}

std::optional<std::string> SoundTable::background(std::string_view name) const {
    return lookup(backgrounds, name);
}

std::optional<std::string> SoundTable::effect(std::string_view name) const {
    return lookup(effects, name);
}

base::Result<SoundTable, KaError> read_table(const fs::path& install) {
    auto path = install::find_path(install, "_Sounds.ini");
    if (!path) return base::err(path.error());
    auto bytes = files::read_bytes(*path, files::TABLE_CAP);
    if (!bytes) return base::err(bytes.error());
    return SoundTable::from_ini(ini::Ini::from_cp1251(std::span<const std::uint8_t>(*bytes)));
}

base::Result<Pcm, KaError> read_sound(const fs::path& install, std::string_view file,
                                      std::uint32_t raw_rate) {
    std::string stem = fs::path(std::string(file)).stem().string();
    // If the stem is not valid UTF-8, the whole name takes its place in the Ogg lookup.
    if (!base::unicode::is_valid(stem)) stem = std::string(file);
    if (auto ogg = install::find_path(install, "Sounds/" + stem + ".ogg")) {
        auto bytes = files::read_bytes(*ogg, files::SOUND_CAP);
        if (!bytes) return base::err(bytes.error());
        return parse_ogg(*bytes);
    }
    // The failed Ogg lookup is forgotten, so an error from here on concerns the file that was
    // asked for.
    auto path = install::find_path(install, "Sounds/" + std::string(file));
    if (!path) return base::err(path.error());
    auto bytes = files::read_bytes(*path, files::SOUND_CAP);
    if (!bytes) return base::err(bytes.error());
    return decode(file, *bytes, raw_rate);
}

}  // namespace ka::sound
