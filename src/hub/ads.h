// The catalogue's promo copied into the program's own promo root: the
// picture under a local name, reaching it only by a rename after its size
// and digest passed, then "ad.ini" written last. The `Hub` member is
// declared in hub/source.h.
#pragma once

#include <cstdint>
#include <string>

#include "hub/side_records.h"

namespace hub {

// The most a promo picture download may take (2 MiB).
inline constexpr std::uint64_t AD_CAP = 2'097'152;

// "picture." and the lower-case extension of the record's `image` address
// when it is 1 to 4 ASCII letters or digits, else "picture.png".
std::string ad_picture_name(const AdRef& ad);

// The exact "ad.ini" text the copy of the record holds.
std::string ad_ini(const AdRef& ad);

}  // namespace hub
