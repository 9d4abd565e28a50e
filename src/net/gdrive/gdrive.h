// The older game's community archive: its description, the download of that
// one file over its addresses with resumption, progress and cancel, the check
// against the known size and SHA-256, and the move of the checked file into
// place.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "net/remote_config/config.h"

namespace gdrive {

using Path = std::filesystem::path;

struct Archive {
    std::vector<std::string> urls;  // in order
    std::string sha256;             // 64 lower-case hexadecimal digits
    std::string name;               // the archive's file name
    std::uint64_t size = 0;

    static Archive at_urls(std::vector<std::string> urls, std::uint64_t size, std::string sha256,
                           std::string name);
    bool operator==(const Archive&) const = default;
};

// The four fields of the remote configuration's game record.
Archive archive_from(const remote_config::Game& game);
// The game archive of the current remote configuration.
Archive game();
// The first address, or an empty text.
std::string file_page(const Archive& archive);

// Shared between the download thread and the screen.
class Progress {
  public:
    std::uint64_t bytes() const { return bytes_.load(); }
    void set_bytes(std::uint64_t n) { bytes_.store(n); }
    bool downloaded() const { return downloaded_.load(); }
    void set_downloaded() { downloaded_.store(true); }
    bool cancelled() const { return cancelled_.load(); }
    void cancel() { cancelled_.store(true); }

  private:
    std::atomic<std::uint64_t> bytes_{0};
    std::atomic<bool> downloaded_{false};
    std::atomic<bool> cancelled_{false};
};

using OnBytes = std::function<void(std::uint64_t)>;
using IsCancelled = std::function<bool()>;

// A download transport.
class Net {
  public:
    virtual ~Net() = default;
    // Whether a partial file can be continued.
    virtual bool resumes() const = 0;
    // Fetches `address` into `file` from `resume` bytes on; the HTTP status
    // or an error text ("stalled" when no data came for too long).
    virtual base::Result<std::uint16_t, std::string> get(std::string_view address, const Path& file,
                                                         std::uint64_t resume, bool floored,
                                                         std::uint64_t speed_floor,
                                                         const OnBytes& progress,
                                                         const IsCancelled& cancel) = 0;
};

// Over curl, within an hour.
class Http final : public Net {
  public:
    bool resumes() const override { return true; }
    base::Result<std::uint16_t, std::string> get(std::string_view address, const Path& file,
                                                 std::uint64_t resume, bool floored,
                                                 std::uint64_t speed_floor, const OnBytes& progress,
                                                 const IsCancelled& cancel) override;
};

inline constexpr std::uint32_t LIMIT_SECONDS = 3600;
inline constexpr std::uint64_t SPEED_FLOOR = 204'800;
inline constexpr std::uint64_t PAGE_PROBE = 1'048'576;

struct Outcome {
    struct Cancelled {
        bool operator==(const Cancelled&) const = default;
    };
    struct NotPlaced {
        std::string error;
        bool operator==(const NotPlaced&) const = default;
    };
    struct Failed {
        std::string error;
        bool operator==(const Failed&) const = default;
    };
    struct Done {
        bool operator==(const Done&) const = default;
    };
    std::variant<Cancelled, NotPlaced, Failed, Done> value;
    bool operator==(const Outcome&) const = default;
};

// The file against the description's size and digest.
base::Result<void, std::string> verify(const Archive& archive, const Path& file);

// Downloads the archive into `destination` (through `destination` + ".part")
// from each address's mirror list, GitHub first, repeats dropped and held-back
// hosts last; each failed address goes to the host record.
Outcome download_game(Net& net, const Archive& archive, const Path& destination,
                      Progress& progress);

}  // namespace gdrive
