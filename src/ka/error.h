// The error value of the readers of the older game's files.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace ka {

// Holds one of the detail structs; the kind is not stored but read from which one is active. A new
// error therefore takes a struct, a Kind entry and a Detail alternative at the same position, and
// a text in error.cpp.
class KaError {
  public:
    // The position of each entry matters, since kind() casts the variant's index to it: Bzip2 is
    // entry 4 and must be alternative 4 of Detail, counting from 0.
    enum class Kind : std::uint8_t {
        Io,
        NoInstall,
        BadMagic,
        Truncated,
        Bzip2,
        Terrain,
        Trailing,
        BadValue,
        Missing,
        BadAt,
        Sound,
        MissingFiles,
        Picture,
    };

    struct Io {
        std::string path;
        std::string error;  // the system's description of the failure
        // Each detail struct needs its own equality, because comparing two variants compares the
        // active alternatives.
        bool operator==(const Io&) const = default;
    };
    struct NoInstall {
        bool operator==(const NoInstall&) const = default;
    };
    struct BadMagic {
        std::string what;
        bool operator==(const BadMagic&) const = default;
    };
    struct Truncated {
        std::string what;
        // Byte offset, shown in hexadecimal in the message.
        std::uint64_t at = 0;
        bool operator==(const Truncated&) const = default;
    };
    struct Bzip2 {
        std::string message;
        bool operator==(const Bzip2&) const = default;
    };
    struct Terrain {
        std::string message;
        bool operator==(const Terrain&) const = default;
    };
    struct Trailing {
        std::uint64_t count = 0;
        std::uint64_t at = 0;
        bool operator==(const Trailing&) const = default;
    };
    struct BadValue {
        std::string section;
        std::string key;
        std::string value;
        bool operator==(const BadValue&) const = default;
    };
    struct Missing {
        std::string section;
        std::string key;
        bool operator==(const Missing&) const = default;
    };
    struct BadAt {
        std::string what;
        std::uint64_t at = 0;
        bool operator==(const BadAt&) const = default;
    };
    struct Sound {
        std::string message;
        bool operator==(const Sound&) const = default;
    };
    struct MissingFiles {
        std::vector<std::string> names;
        bool operator==(const MissingFiles&) const = default;
    };
    // A map's picture past the bounds it is shown within; the message is
    // shown as it is.
    struct Picture {
        std::string message;
        bool operator==(const Picture&) const = default;
    };

    // Alternatives in the order of `Kind`.
    using Detail = std::variant<Io, NoInstall, BadMagic, Truncated, Bzip2, Terrain, Trailing,
                                BadValue, Missing, BadAt, Sound, MissingFiles, Picture>;

    // Not explicit, so a detail struct converts to a KaError where one is expected; the constraint
    // removes the constructor for types that Detail cannot be built from.
    template <class D>
    requires std::is_constructible_v<Detail, D> KaError(D detail) : detail_(std::move(detail)) {}

    Kind kind() const { return static_cast<Kind>(detail_.index()); }
    const Detail& detail() const { return detail_; }

    // The text shown to the player.
    std::string message() const;

    // Two errors are equal when the same alternative is active and its fields match, so Sound and
    // Terrain with the same message differ.
    bool operator==(const KaError&) const = default;

  private:
    Detail detail_;
};

std::ostream& operator<<(std::ostream& out, const KaError& e);

}  // namespace ka
