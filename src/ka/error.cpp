/*
 * Builds the player's text for a KaError by visiting its variant with one overload of Describe per
 * alternative. Counts are printed in decimal and byte offsets in hexadecimal through hex; the
 * stream operator prints the same text as message().
 */
#include "ka/error.h"

#include <fmt/format.h>

#include <ostream>

namespace ka {

namespace {

// Lower-case hexadecimal with a "0x" prefix and no leading zeros.
std::string hex(std::uint64_t at) {
    return fmt::format("{:#x}", at);
}

// std::visit needs a matching overload for each alternative of KaError::Detail, so a new
// alternative does not compile until it has one here.
struct Describe {
    std::string operator()(const KaError::Io& e) const {
        return fmt::format("cannot read {}: {}", e.path, e.error);
    }
    std::string operator()(const KaError::NoInstall&) const {
        return "no Kovendar Ages install found (set MORVEK_KA_DIR once, or put the game in "
               "~/Games)";
    }
    std::string operator()(const KaError::BadMagic& e) const {
        return fmt::format("not a {} (bad magic bytes)", e.what);
    }
    std::string operator()(const KaError::Truncated& e) const {
        return fmt::format("{} truncated at offset {}", e.what, hex(e.at));
    }
    std::string operator()(const KaError::Bzip2& e) const { return "bzip2: " + e.message; }
    std::string operator()(const KaError::Terrain& e) const { return "terrain: " + e.message; }
    // A count of 3 at offset 26 reads "3 trailing bytes at 0x1a".
    std::string operator()(const KaError::Trailing& e) const {
        return fmt::format("{} trailing bytes at {}", e.count, hex(e.at));
    }
    // Section Units, key Cost and value abc give "[Units] Cost=abc: bad value".
    std::string operator()(const KaError::BadValue& e) const {
        return fmt::format("[{}] {}={}: bad value", e.section, e.key, e.value);
    }
    std::string operator()(const KaError::Missing& e) const {
        return fmt::format("[{}] {} is missing", e.section, e.key);
    }
    std::string operator()(const KaError::BadAt& e) const {
        return fmt::format("bad {} at offset {}", e.what, hex(e.at));
    }
    std::string operator()(const KaError::Sound& e) const { return "sound: " + e.message; }
    std::string operator()(const KaError::MissingFiles& e) const {
        // fmt::join puts the comma between names only, so a single name stands without one.
        return fmt::format("missing game files: {}", fmt::join(e.names, ", "));
    }
    std::string operator()(const KaError::Picture& e) const { return e.message; }
};

}  // namespace

std::string KaError::message() const {
    return std::visit(Describe{}, detail_);
}

std::ostream& operator<<(std::ostream& out, const KaError& e) {
    return out << e.message();
}

}  // namespace ka
