#include "net/parts/fetch.h"

namespace parts {

base::Result<Sized, std::string> fetch_sized(
    const update::Ranged& /*net*/, std::string_view /*address*/,
    const std::filesystem::path& /*destination*/, std::uint64_t /*size_limit*/,
    std::optional<std::uint64_t> /*expected*/, bool /*floored*/, std::uint64_t /*speed_floor*/,
    const update::Progress& /*progress*/, const update::Cancel& /*cancel*/,
    const Hedging& /*hedging*/) {
    return Sized::OneStream;
}

}  // namespace parts
