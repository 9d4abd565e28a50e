#include "hub/files.h"

#include <system_error>

#include "base/atomic_file.h"

namespace hub {

base::Result<void, std::string> write_file(const std::filesystem::path& target,
                                           std::string_view bytes) {
    if (target.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) return base::err(target.parent_path().string() + ": " + ec.message());
    }
    if (auto written = base::write_atomically(target, bytes); !written) {
        return base::err(std::move(written.error().text));
    }
    return {};
}

base::Result<void, std::string> write_file(const std::filesystem::path& target,
                                           std::span<const std::uint8_t> bytes) {
    return write_file(target,
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void remove_tree(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace hub
