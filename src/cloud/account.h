// The cloud account's state on this device: the account key ("account.key"),
// the key of an account being created ("pending.key") and the device id
// ("device.id"), three small files of the cloud folder and nothing in memory;
// and the recovery phrase that carries the key to another device.
//
// Every operation takes the cloud folder as its first argument and touches
// nothing outside it. Key files are readable by their owner alone and are
// replaced whole, so a reader sees the old key or the new one. The key never
// appears in an error text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "base/result.h"
#include "runtime/platform.h"

namespace cloud::account {

using Path = std::filesystem::path;

inline constexpr std::string_view KEY_FILE = "account.key";
inline constexpr std::string_view PENDING_FILE = "pending.key";
inline constexpr std::string_view DEVICE_FILE = "device.id";

// The recovery phrase's characters; a character's value is its position.
inline constexpr std::string_view ALPHABET = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
inline constexpr std::size_t PHRASE_DIGITS = 53;  // 52 for the key, then the check digit

// A failed file operation: the system's error, or std::errc::invalid_argument
// (invalid data) with the wire check's text for a text that is no account key.
struct FileError {
    std::error_code code;
    std::string text;
    bool operator==(const FileError&) const = default;
};
using FileResult = base::Result<void, FileError>;

// "cloud" inside the program's data folder; none when the system gives no
// configuration folder.
std::optional<Path> cloud_dir(const platform::System& sys = platform::System::current());

// The key of `account.key`, trimmed, when it is a valid account key; none
// when the file is missing, unreadable or invalid.
std::optional<std::string> load_key(const Path& folder);
FileResult store_key(const Path& folder, std::string_view key);
// Removing a file that is not there succeeds.
FileResult forget_key(const Path& folder);
FileResult forget_pending(const Path& folder);

// The key of `pending.key`; a missing, unreadable or invalid file is replaced
// by a new random key first. Fails with "the pending key file: " and the
// file error's text.
base::Result<std::string, std::string> pending_key(const Path& folder);

// Writes `key` as the file `name` of the folder (made with its parents when
// missing) through the temporary sibling `name` + ".tmp", created new with
// mode 0600, flushed and renamed over `name`. A text that is no account key
// is refused before anything is touched.
FileResult write_key_file(const Path& folder, std::string_view name, std::string_view key);

// The device id of `device.id` (32 lower-case hexadecimal digits); any other
// content is replaced by a new random id. Fails with the file error's text.
base::Result<std::string, std::string> device_id(const Path& folder);

// The recovery phrase of a 32-byte key (64 hexadecimal digits of either
// case): 53 characters of ALPHABET in groups of four joined by "-".
base::Result<std::string, std::string> phrase(std::string_view key);
// The key of a phrase as typed (case, white space and hyphens do not
// matter), as 64 lower-case hexadecimal digits.
base::Result<std::string, std::string> key_from_phrase(std::string_view typed);
// The first byte of the SHA-256 of `bytes`, modulo 31.
std::uint8_t check_digit(std::span<const std::uint8_t> bytes);

}  // namespace cloud::account
