// The own server's JSON API transport: one HTTP exchange through curl, the
// header files that carry the account key into curl and the reply headers out,
// and the build headers that go with every request to the own server.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/result.h"

namespace cloud::http {

using Bytes = std::vector<std::uint8_t>;

struct Response {
    std::uint16_t status = 0;
    Bytes body;
    std::optional<std::uint64_t> retry_after;  // seconds, at most 86400
    bool operator==(const Response&) const = default;
};

// One HTTP exchange with the own server. An HTTP error status is a reply; a
// failure is a text.
class Net {
  public:
    virtual ~Net() = default;
    virtual base::Result<Response, std::string> send(
        std::string_view method, std::string_view address, std::optional<std::string_view> key,
        std::optional<std::span<const std::uint8_t>> body) = 0;
};

// Over the bare "curl", bounded by `--max-time` alone. The key reaches curl
// through a header file, never on its command line.
class Curl final : public Net {
  public:
    explicit Curl(std::uint32_t limit_seconds) : limit_seconds_(limit_seconds) {}
    base::Result<Response, std::string> send(
        std::string_view method, std::string_view address, std::optional<std::string_view> key,
        std::optional<std::span<const std::uint8_t>> body) override;
    std::uint32_t limit_seconds() const { return limit_seconds_; }

  private:
    std::uint32_t limit_seconds_;
};

std::shared_ptr<Net> platform_net(std::uint32_t limit_seconds);

// The program's own folder for header files, "requests" in the app folder;
// none without an app folder.
std::optional<std::filesystem::path> header_folder();

// Removes the header files that ended processes left in `folder` (a process
// killed before its files went): those whose process no longer runs.
void remove_stale_header_files(const std::filesystem::path& folder);

// A file in header_folder(), "morvek-cloud-{pid}-{ns}-{n}.h", created new
// with mode 0600 (it may hold the account key) and deleted when the object
// goes. The folder is made with mode 0700 and refused when it is a link or
// not the user's own. Before a process's first file, the stale ones go, and
// any of its own id, an earlier process's.
class HeaderFile {
  public:
    static base::Result<HeaderFile, std::error_code> create(std::string_view contents);

    HeaderFile(HeaderFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    HeaderFile& operator=(HeaderFile&&) = delete;
    HeaderFile(const HeaderFile&) = delete;
    ~HeaderFile();

    const std::filesystem::path& path() const { return path_; }

  private:
    explicit HeaderFile(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

// The Retry-After seconds of the last reply in a dump of reply headers, at
// most 86400; none when that reply has none or it is no number.
std::optional<std::uint64_t> retry_after_of(std::string_view dump);

inline constexpr std::string_view VERSION = "1.7.1";

// ("x-morvek-version", the program's version), ("x-morvek-commit", the
// build's source revision in 7 hexadecimal digits).
std::array<std::pair<std::string_view, std::string_view>, 2> build_headers();

// The status that curl's "-w \n%{http_code}" put after the body, and the body
// before it.
enum class Tail : std::uint8_t {
    NoLine,     // no "\n" in the output
    NotNumber,  // the text after the last "\n" is no status
};
struct Split {
    std::uint16_t status = 0;
    std::string_view body;
};
base::Result<Split, Tail> split_status(std::string_view out);

}  // namespace cloud::http
