// The client of the own server's cloud API: one method per endpoint, each
// checking its request before anything is sent, sending it through
// `cloud::http::Net`, and turning the transport's failure or the reply's
// status into exactly one CloudError, or decoding and checking the reply. It
// keeps no state between calls, never retries and starts no thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "net/cloud_http/http.h"
#include "wire/cloud.h"

namespace cloud::api {

// --- Errors ---

// The transport failed, or the server did not confirm a write.
struct Offline {
    std::string text;
    bool operator==(const Offline&) const = default;
};
// HTTP 408, 429 and 5xx: "HTTP " and the status, and the reply's Retry-After
// seconds (0 without one).
struct Busy {
    std::string text;
    std::uint64_t seconds = 0;
    bool operator==(const Busy&) const = default;
};
// HTTP 413.
struct Full {
    bool operator==(const Full&) const = default;
};
// HTTP 409, with the reply's error message.
struct Conflict {
    std::string text;
    bool operator==(const Conflict&) const = default;
};
// HTTP 404.
struct NotFound {
    bool operator==(const NotFound&) const = default;
};
// HTTP 401 and 403, and a call that needs the key on an Api without one.
struct Unauthorized {
    bool operator==(const Unauthorized&) const = default;
};
// Every other status (with the reply's error message), and a request refused
// before sending.
struct Refused {
    std::string text;
    bool operator==(const Refused&) const = default;
};
// A 2xx reply that does not decode, fails its check, or whose save body
// differs from its header.
struct BadAnswer {
    std::string text;
    bool operator==(const BadAnswer&) const = default;
};

using CloudError =
    std::variant<Offline, Busy, Full, Conflict, NotFound, Unauthorized, Refused, BadAnswer>;

// "offline: HTTP 429 (retry after 120 s)", "the cloud is full", "conflict: x",
// "not found", "unauthorized", "refused: …", "bad answer: …".
std::string display(const CloudError& e);

template <class T>
using Reply = base::Result<T, CloudError>;

// --- Replies ---

// The "error" member of a JSON object body when it is a text; empty
// otherwise.
std::string message(std::span<const std::uint8_t> body);

// An Ack body: success when `ok`, Offline "the server did not confirm the
// write" when not, BadAnswer when it does not read as an Ack.
Reply<void> confirmed(std::span<const std::uint8_t> body);

// The error of a reply's status; none for 200 to 299.
std::optional<CloudError> status_error(const http::Response& reply);

// A save as the server gave it: its header and its packed body.
struct Save {
    morvek_wire::cloud::SaveMeta meta;
    std::vector<std::uint8_t> body;
    bool operator==(const Save&) const = default;
};

// --- The client ---

class Api {
  public:
    // `base` is kept without its trailing "/"s; without a key only
    // create_account and link_redeem can succeed.
    Api(std::shared_ptr<http::Net> net, std::string_view base, std::optional<std::string> key);

    const std::string& base() const { return base_; }

    // POST /v1/account with the device's key; the key the server holds.
    Reply<std::string> create_account(std::string_view key);
    Reply<void> delete_account();
    Reply<morvek_wire::cloud::LinkIssued> link_issue();
    // POST /v1/link/redeem; the key of the linked account.
    Reply<std::string> link_redeem(std::string_view code);
    Reply<morvek_wire::cloud::SaveList> list_saves();
    // The body's length and digest checked against the header.
    Reply<Save> get_save(std::string_view id);
    Reply<morvek_wire::cloud::SavePut> put_save(const morvek_wire::cloud::SaveMeta& meta,
                                                std::span<const std::uint8_t> body);
    Reply<void> delete_save(std::string_view id);
    Reply<morvek_wire::cloud::SyncedSettings> get_settings();
    Reply<morvek_wire::cloud::SyncedSettings> put_settings(
        const morvek_wire::cloud::SyncedSettings& settings);
    Reply<morvek_wire::cloud::Marks> get_marks();
    Reply<morvek_wire::cloud::Marks> put_marks(const morvek_wire::cloud::Marks& marks);
    Reply<morvek_wire::cloud::HubList> get_hub();
    Reply<morvek_wire::cloud::HubList> put_hub(const morvek_wire::cloud::HubList& list);
    Reply<void> post_bench(const morvek_wire::cloud::BenchReport& report);

  private:
    // One exchange: Unauthorized without sending when the key is needed and
    // missing; the transport's failure as Offline; a status outside 2xx as
    // its error. The body of a 2xx reply.
    Reply<http::Bytes> send(std::string_view method, std::string_view path,
                            std::optional<std::span<const std::uint8_t>> body, bool keyed);

    std::shared_ptr<http::Net> net_;
    std::string base_;
    std::optional<std::string> key_;
};

}  // namespace cloud::api
