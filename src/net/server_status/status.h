// The state of the main menu's line about the own server: the result of the
// last request that went there (fed by the telemetry sender and by one probe
// a run), combined with the cloud client's view and the player's choices, or
// forced by MORVEK_SERVER_STATUS.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server_status {

// The line's status, the result of `mark` and `forced`.
inline constexpr std::uint8_t ONLINE = 0;   // "Server: online"
inline constexpr std::uint8_t NO_LINK = 1;  // "Server: no link"
inline constexpr std::uint8_t OFF = 2;      // "Server: off"
inline constexpr std::uint8_t UNKNOWN = 3;  // no line
inline constexpr std::uint8_t NOT_FORCED = 4;

// Starts the one probe of the run on the thread "server status probe":
// only while telemetry is active, the player has an account or the remote
// configuration allows telemetry, and nothing is known yet; to the first API
// base whose host is not paused. Later calls start nothing.
void start_probe(bool telemetry_active, bool has_account);
// The probe itself, on the calling thread: a GET of the base's "/healthz"
// within `limit_seconds`, noted as failed without an answer below 500.
void probe(std::string_view base, std::uint32_t limit_seconds = 10);
// The base without its trailing "/", then "/healthz".
std::string probe_address(std::string_view base);

// The last request to the own server failed (no answer, or 500 and above).
void note(bool failed);
// 0 answered, 1 failed, 2 nothing known yet.
std::uint8_t last();

// The line's status from the remote configuration's telemetry permission,
// the account flag and the cloud client's link code.
std::uint8_t mark(bool telemetry_allowed, bool has_account, std::uint8_t link_code);
// MORVEK_SERVER_STATUS: "online", "offline", "off", "unknown", else NOT_FORCED.
std::uint8_t forced();
std::uint8_t forced_from(std::optional<std::string_view> value);

namespace testing {
// Forgets the result and lets a probe start again.
void reset();
}  // namespace testing

}  // namespace server_status
