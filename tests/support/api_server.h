// The program's own server for the walks through the window: the stateful
// cloud of cloud_server.h (account, device links, saves, marks, settings,
// hub list, benchmark reports), the telemetry endpoints it acknowledges and
// the release feed with its SHA256SUMS, all on the one loopback HTTPS server.
//
// Every /v1/ request it saw is read back through the wire library: its
// route, its key header (keyed routes carry a well-formed account key,
// telemetry carries none) and its message decoded and validated as the
// wire's own readers and checks take it. What passes is kept for the test
// to read (`pings`, `battles`, `crashes`, ...); what fails is a reject with
// its reason, and a walk ends by expecting none.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/http/sha256.h"
#include "record/record.h"
#include "support/cloud_server.h"
#include "support/https_server.h"
#include "wire/analytics.h"
#include "wire/cloud.h"
#include "wire/frame.h"
#include "wire/ids.h"

namespace test_api {

namespace analytics = morvek_wire::analytics;
namespace cloud = morvek_wire::cloud;

// A request the wire's checks refused, with the reason.
struct Reject {
    std::string method;
    std::string path;
    std::string why;
};

// The frame's JSON header and body, without reading the header.
struct Split {
    std::string header;
    std::string body;
};

inline std::optional<Split> split_frame(const std::string& bytes) {
    if (bytes.size() < 4) return std::nullopt;
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(bytes[i]);
    if (n > morvek_wire::frame::HEADER_MAX || bytes.size() - 4 < n) return std::nullopt;
    return Split{bytes.substr(4, n), bytes.substr(4 + n)};
}

// Reads `text` as T and runs its checks: the reason of a failure, or none.
template <class T>
std::optional<std::string> refused_as(const std::string& text, T* out = nullptr) {
    auto read = record::from_text<T>(text);
    if (!read) return "unreadable: " + record::message(read.error());
    if (auto ok = read->validate(); !ok) return "invalid: " + morvek_wire::error::text(ok.error());
    if (out) *out = std::move(*read);
    return std::nullopt;
}

inline std::string path_of(const test_https::Request& r) {
    return r.path.substr(0, r.path.find('?'));
}

inline bool telemetry_path(std::string_view path) {
    for (const std::string_view p :
         {analytics::PING_PATH, analytics::OUT_PATH, analytics::EVENTS_PATH, analytics::PERF_PATH,
          analytics::CRASH_PATH, analytics::BATTLES_PATH, analytics::DELETE_PATH})
        if (path == p) return true;
    return false;
}

// The reason the wire refuses this /v1/ request, or none.
inline std::optional<std::string> refusal(const test_https::Request& r) {
    const std::string path = path_of(r);
    const std::string& m = r.method;
    const auto key = r.header("x-morvek-key");
    if (telemetry_path(path)) {
        if (key) return "telemetry carries the account key";
        if (m != "POST") return "not a POST";
        if (path == analytics::PING_PATH) return refused_as<analytics::Ping>(r.body);
        if (path == analytics::OUT_PATH) return refused_as<analytics::LinkOut>(r.body);
        if (path == analytics::EVENTS_PATH) return refused_as<analytics::EventBatch>(r.body);
        if (path == analytics::PERF_PATH) return refused_as<analytics::PerfReport>(r.body);
        if (path == analytics::CRASH_PATH) return refused_as<analytics::CrashReport>(r.body);
        if (path == analytics::DELETE_PATH) return refused_as<analytics::InstallDelete>(r.body);
        const auto frame = split_frame(r.body);
        if (!frame) return "not a frame";
        analytics::BattleUpload upload;
        if (auto why = refused_as(frame->header, &upload)) return why;
        if (upload.record_len != frame->body.size()) return "record_len is not the body's size";
        const auto sha = update::sha256_hex(std::span(
            reinterpret_cast<const std::uint8_t*>(frame->body.data()), frame->body.size()));
        if (upload.record_sha256 != sha) return "record_sha256 is not the body's digest";
        return std::nullopt;
    }
    const bool unkeyed =
        (m == cloud::api::ACCOUNT_NEW.method && path == cloud::api::ACCOUNT_NEW.path) ||
        (m == cloud::api::LINK_REDEEM.method && path == cloud::api::LINK_REDEEM.path);
    if (!unkeyed) {
        if (!key) return "no account key";
        if (!morvek_wire::ids::AccountKey::parse(*key)) return "a malformed account key";
    }
    const auto route = [&](const cloud::api::Route& want) {
        return m == want.method && path == want.path;
    };
    if (route(cloud::api::ACCOUNT_NEW)) return refused_as<cloud::AccountNew>(r.body);
    if (route(cloud::api::LINK_REDEEM)) return refused_as<cloud::LinkRedeem>(r.body);
    if (route(cloud::api::MARKS_PUT)) return refused_as<cloud::Marks>(r.body);
    if (route(cloud::api::HUB_PUT)) return refused_as<cloud::HubList>(r.body);
    if (route(cloud::api::SETTINGS_PUT)) return refused_as<cloud::SyncedSettings>(r.body);
    if (route(cloud::api::BENCH)) return refused_as<cloud::BenchReport>(r.body);
    if (route(cloud::api::SAVE_PUT)) {
        const auto frame = morvek_wire::frame::decode(
            std::span(reinterpret_cast<const std::uint8_t*>(r.body.data()), r.body.size()));
        if (!frame) return "invalid: " + morvek_wire::error::text(frame.error());
        if (auto ok = frame->header.validate(); !ok)
            return "invalid: " + morvek_wire::error::text(ok.error());
        if (frame->header.size != frame->body.size()) return "size is not the body's size";
        if (frame->header.sha256 != update::sha256_hex(frame->body))
            return "sha256 is not the body's digest";
        return std::nullopt;
    }
    for (const auto& plain :
         {cloud::api::ACCOUNT_DELETE, cloud::api::LINK_ISSUE, cloud::api::SAVES_LIST,
          cloud::api::MARKS_GET, cloud::api::HUB_GET, cloud::api::SETTINGS_GET}) {
        if (route(plain)) return std::nullopt;
    }
    constexpr std::string_view SAVES = "/v1/saves/";
    if (path.starts_with(SAVES) && path.size() > SAVES.size() &&
        (m == cloud::api::SAVE_FETCH || m == cloud::api::SAVE_DELETE))
        return std::nullopt;
    return "no such route";
}

class Server : public test_cloud::Server {
  public:
    using test_cloud::Server::Server;

    // The /v1/ requests the wire refuses.
    std::vector<Reject> rejects() const {
        std::vector<Reject> out;
        for (const auto& r : requests()) {
            if (!path_of(r).starts_with("/v1/")) continue;
            if (auto why = refusal(r)) out.push_back({r.method, r.path, *why});
        }
        return out;
    }
    // The requests of one path (query left out), in order.
    std::vector<test_https::Request> to(std::string_view path) const {
        std::vector<test_https::Request> out;
        for (auto& r : requests())
            if (path_of(r) == path) out.push_back(std::move(r));
        return out;
    }
    // The telemetry requests, of every path.
    std::vector<test_https::Request> telemetry() const {
        std::vector<test_https::Request> out;
        for (auto& r : requests())
            if (telemetry_path(path_of(r))) out.push_back(std::move(r));
        return out;
    }
    // The messages received and passed at one telemetry path, read.
    template <class T>
    std::vector<T> messages(std::string_view path) const {
        std::vector<T> out;
        for (const auto& r : to(path)) {
            std::string text = r.body;
            if (path == analytics::BATTLES_PATH) {
                const auto frame = split_frame(r.body);
                if (!frame) continue;
                text = frame->header;
            }
            T read;
            if (!refusal(r) && !refused_as(text, &read)) out.push_back(std::move(read));
        }
        return out;
    }
    std::vector<analytics::Ping> pings() const {
        return messages<analytics::Ping>(analytics::PING_PATH);
    }
    std::vector<analytics::BattleUpload> battles() const {
        return messages<analytics::BattleUpload>(analytics::BATTLES_PATH);
    }
    std::vector<analytics::CrashReport> crashes() const {
        return messages<analytics::CrashReport>(analytics::CRASH_PATH);
    }

    // The release feed at /feed.json: one release of `tag` with `notes`,
    // its program at `asset` (a path of this server) and SHA256SUMS beside it.
    std::string feed_url() const { return url("/feed.json"); }
    void release(const std::string& tag, const std::string& notes, const std::string& asset) const {
        testing_support::write_file(
            root() / "feed.json",
            R"([{"tag_name":")" + tag + R"(","html_url":"https://example.com/r/)" + tag.substr(1) +
                R"(","body":)" + record::to_text(notes) +
                R"(,"assets":[{"name":"morvek","browser_download_url":")" + url(asset) +
                R"("},{"name":"SHA256SUMS","browser_download_url":")" + url("/SHA256SUMS") +
                R"("}]}])");
    }
    // SHA256SUMS listing `digest` for the program.
    void sums(const std::string& digest) const {
        testing_support::write_file(root() / "SHA256SUMS", digest + "  morvek\n");
    }
};

// A failure for each request the wire refused.
inline void expect_no_rejects(const Server& server) {
    for (const auto& r : server.rejects())
        ADD_FAILURE() << "the server refused " << r.method << " " << r.path << ": " << r.why;
}

}  // namespace test_api
