// The remote configuration: where the release feed, the hub, the older
// game's archive and the own server's API live, what is switched on, how many
// cloud saves a device keeps and when the holiday look shows. Fetched once a
// run on a thread of its own, kept in the cache folder for the next start,
// and built into the program as the fallback; every reader gets a whole,
// checked copy.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "net/http/requests.h"
#include "net/mirror/first_ok.h"

namespace remote_config {

struct Date {
    std::int64_t year = 0;
    std::uint32_t month = 1;  // 1 to 12
    std::uint32_t day = 1;    // 1 to 31, not checked against the month
    auto operator<=>(const Date&) const = default;
};
using Window = std::pair<Date, Date>;  // first not later than last, both included

// The older game's community archive.
struct Game {
    std::vector<std::string> links;  // not empty, each a good address
    std::string sha256;              // 64 lower-case hexadecimal digits (empty until published)
    std::string name;                // a safe file name
    std::uint64_t size = 0;          // 1 to 256 MiB
    bool operator==(const Game&) const = default;
};

struct Holiday {
    std::optional<Window> window;
    bool on = true;
    bool operator==(const Holiday&) const = default;
};

inline constexpr std::uint64_t GAME_SIZE_CAP = 268'435'456;

// The checked configuration. Every list holds only good addresses and is
// not empty, except that the API list is empty in a build without an own
// server.
struct Config {
    Holiday holiday;
    std::vector<std::string> update_feed;
    std::vector<std::string> hub;
    Game game;
    std::vector<std::string> api;
    std::uint32_t saves_per_device = 100;  // 1 to 100
    bool telemetry_allowed = false;
    bool cloud_allowed = false;

    // Checks a document; entries that fail are dropped or fall back to the
    // built-in values, each with its log line. The error of a document that
    // cannot be used.
    static base::Result<Config, std::string> parse(std::span<const std::uint8_t> bytes);
    // From the build's settings.
    static Config builtin();

    bool operator==(const Config&) const = default;
};

// "https://" and at least one more byte, without white space, control
// characters or backslashes.
bool good_address(std::string_view text);
// "year-month-day" with white space around it; month 1 to 12, day 1 to 31.
std::optional<Date> parse_date(std::string_view text);

// The outcome of one start: the configuration, where it came from, and the
// fresh body to cache.
struct Pick {
    Config config;
    std::string label;
    std::optional<update::Bytes> to_cache;
};
using Fetched = base::Result<mirror::Served<Config>, std::string>;

// Installs the cached document when it is usable, then starts the thread
// "remote config", which fetches the document once and installs the fresh,
// the cached or the built-in configuration. Never waits for the network.
// The process's exit stops the fetch (as `stop`) before its static objects
// go.
void start();
// Ends the fetches under way at once (curl is killed, no other address is
// tried, nothing is installed or cached) and waits until their threads are
// done with this library.
void stop();

Pick pick_from(Fetched fetched, const std::optional<update::Bytes>& cached);
// "remote-config.json" of the cache folder; failures are logged.
void write_cache(std::span<const std::uint8_t> bytes);
void install(Pick pick);

// Copies of the current configuration (the built-in one until one is installed).
Config current();
std::vector<std::string> update_feed();
std::vector<std::string> hub();
std::vector<std::string> api();
Game game_info();
Holiday holiday();
bool telemetry_allowed();
// True while MORVEK_SCENE_CLOUD_ALLOWED is set, whatever its value.
bool cloud_allowed();
std::uint32_t cloud_saves_per_device();

// The two addresses of the document: the own server's copy, then the maker's
// Pages site.
std::vector<std::string> document_addresses();

namespace testing {
// Empties the slot and puts back the build's document addresses.
void reset();
void set_document_addresses(std::vector<std::string> addresses);
// How many configurations were installed since the last reset.
std::uint32_t installs();
}  // namespace testing

}  // namespace remote_config
