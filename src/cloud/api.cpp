/*
 * Sends the cloud requests over HTTP and turns each outcome into a value or a CloudError. A JSON
 * message is checked and written by encode, passed to send, and its reply read by decode, or by
 * confirmed where only an acknowledgement is due; saves travel as binary frames instead. send
 * attaches the account key where the call needs one and gives transport failures and non-2xx
 * statuses their error kinds, so the code after it sees only 2xx bodies. create_account and
 * link_redeem hand the key they receive to the caller and leave key_ as it was.
 */
#include "cloud/api.h"

#include <fmt/format.h>

#include "base/overload.h"
#include "net/http/sha256.h"
#include "record/record.h"
#include "wire/error.h"
#include "wire/frame.h"
#include "wire/ids.h"
#include "wire/paths.h"

namespace cloud::api {
namespace {

namespace wire = morvek_wire::cloud;
namespace routes = morvek_wire::cloud::api;

// Only a first capacity; a longer message makes the string grow.
constexpr std::size_t JSON_START = 128;

// A view of the same memory, not a copy: the bytes must outlive it. The same holds for bytes_of,
// which is why each request string stays a local until send returns.
std::string_view text_of(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string wire_text(const morvek_wire::WireError& e) {
    return morvek_wire::error::text(e);
}

// A reader's message with the text it quotes left out: the replies that
// carry an account key must not bring it into an error text.
std::string without_quoted(std::string text) {
    const auto first = text.find('"');
    const auto last = text.rfind('"');
    // With fewer than two quotation marks there is nothing to cut. Otherwise all from the first to
    // the last goes, as the quoted text may hold marks of its own: expected "key", got "ab"
    // becomes expected "…".
    if (first == std::string::npos || last == first) return text;
    return text.replace(first, last - first + 1, "\"…\"");
}

// A JSON request body: the message checked, then written compactly.
template <class T>
Reply<std::string> encode(const T& message) {
    if (auto ok = message.validate(); !ok) return base::err(Refused{wire_text(ok.error())});
    std::string out;
    out.reserve(JSON_START);
    record::append_text(out, message);
    return out;
}

enum class Secret : bool { No, Yes };

// A 2xx JSON reply read as the expected message and checked.
template <class T>
Reply<T> decode(const http::Bytes& body, Secret secret = Secret::No) {
    auto read = record::from_text<T>(text_of(body));
    if (!read) {
        std::string text = record::message(read.error());
        if (secret == Secret::Yes) text = without_quoted(std::move(text));
        return base::err(BadAnswer{std::move(text)});
    }
    // Text that parses into the right fields can still break the message's own rules, and callers
    // are not meant to see such a message.
    if (auto ok = read->validate(); !ok) return base::err(BadAnswer{wire_text(ok.error())});
    return std::move(*read);
}

}  // namespace

std::string display(const CloudError& e) {
    // There is no catch-all case, so a new kind of CloudError does not compile until it is given a
    // text here.
    return std::visit(base::Overload{
                          [](const Offline& v) { return "offline: " + v.text; },
                          [](const Busy& v) {
                              // Starts like Offline, with the wait added: "offline: HTTP 503
                              // (retry after 30 s)". The wait is 0 when the reply named none.
                              return fmt::format("offline: {} (retry after {} s)", v.text,
                                                 v.seconds);
                          },
                          [](const Full&) { return std::string("the cloud is full"); },
                          [](const Conflict& v) { return "conflict: " + v.text; },
                          [](const NotFound&) { return std::string("not found"); },
                          [](const Unauthorized&) { return std::string("unauthorized"); },
                          [](const Refused& v) { return "refused: " + v.text; },
                          [](const BadAnswer& v) { return "bad answer: " + v.text; },
                      },
                      e);
}

// The text under "error" in a failed reply. A body that is not JSON, has no such field or holds
// something other than a string there gives an empty text, so status_error can pass on whatever
// body came.
std::string message(std::span<const std::uint8_t> body) {
    const auto tree = record::parse(text_of(body));
    if (!tree) return {};
    const record::Value* error = tree->find("error");
    if (error == nullptr) return {};
    const std::string* text = error->as_string();
    return text != nullptr ? *text : std::string();
}

Reply<void> confirmed(std::span<const std::uint8_t> body) {
    const auto ack = record::from_text<morvek_wire::Ack>(text_of(body));
    if (!ack) return base::err(BadAnswer{record::message(ack.error())});
    // A well-formed reply that says no is Offline, not BadAnswer: the server was understood, but
    // the write cannot be counted as done.
    if (!ack->ok) return base::err(Offline{"the server did not confirm the write"});
    return {};
}

// None means success. What no test below names, such as 302 or 400, ends as Refused with the
// server's own text. 408, 429 and the 5xx range are Busy: a 429 that asks for 30 seconds gives
// "HTTP 429" and 30.
std::optional<CloudError> status_error(const http::Response& reply) {
    const std::uint16_t s = reply.status;
    if (s >= 200 && s <= 299) return std::nullopt;
    if (s == 401 || s == 403) return Unauthorized{};
    if (s == 404) return NotFound{};
    if (s == 408 || s == 429 || (s >= 500 && s <= 599)) {
        return Busy{fmt::format("HTTP {}", s), reply.retry_after.value_or(0)};
    }
    if (s == 409) return Conflict{message(reply.body)};
    if (s == 413) return Full{};
    return Refused{message(reply.body)};
}

Api::Api(std::shared_ptr<http::Net> net, std::string_view base, std::optional<std::string> key)
    : net_(std::move(net)), key_(std::move(key)) {
    while (base.ends_with('/')) base.remove_suffix(1);
    // send joins base and path by plain concatenation, so slashes left at the end of the base
    // would be doubled before a path that starts with one.
    base_ = std::string(base);
}

Reply<http::Bytes> Api::send(std::string_view method, std::string_view path,
                             std::optional<std::span<const std::uint8_t>> body, bool keyed) {
    // Fails without touching the network, and with the same error as a 401 or 403, so callers
    // handle a missing key and a rejected one alike.
    if (keyed && !key_) return base::err(Unauthorized{});
    std::optional<std::string_view> key;
    // Filled only for keyed calls: create_account and link_redeem go out without a key even when
    // this object holds one.
    if (keyed) key = *key_;
    auto reply = net_->send(method, base_ + std::string(path), key, body);
    if (!reply) return base::err(Offline{std::move(reply.error())});
    if (auto failed = status_error(*reply)) return base::err(std::move(*failed));
    return std::move(reply->body);
}

Reply<std::string> Api::create_account(std::string_view key) {
    if (auto parsed = morvek_wire::ids::AccountKey::parse(key); !parsed) {
        return base::err(Refused{wire_text(parsed.error())});
    }
    const auto request = encode(wire::AccountNew{1, std::string(key)});
    if (!request) return base::err(request.error());
    const auto body =
        send(routes::ACCOUNT_NEW.method, routes::ACCOUNT_NEW.path, bytes_of(*request), false);
    if (!body) return base::err(body.error());
    // Secret::Yes because this reply holds the account key, which a parse error could otherwise
    // quote. The key returned is the one read from the reply, not the argument.
    auto created = decode<wire::AccountCreated>(*body, Secret::Yes);
    if (!created) return base::err(std::move(created.error()));
    return std::move(created->key);
}

Reply<void> Api::delete_account() {
    const auto body =
        send(routes::ACCOUNT_DELETE.method, routes::ACCOUNT_DELETE.path, std::nullopt, true);
    if (!body) return base::err(body.error());
    // A 2xx status alone is not taken as proof of the deletion; the body must acknowledge it too.
    // delete_save and post_bench end the same way.
    return confirmed(*body);
}

Reply<wire::LinkIssued> Api::link_issue() {
    const auto body = send(routes::LINK_ISSUE.method, routes::LINK_ISSUE.path, std::nullopt, true);
    if (!body) return base::err(body.error());
    return decode<wire::LinkIssued>(*body);
}

Reply<std::string> Api::link_redeem(std::string_view code) {
    const auto request = encode(wire::LinkRedeem{1, std::string(code)});
    if (!request) return base::err(request.error());
    const auto body =
        send(routes::LINK_REDEEM.method, routes::LINK_REDEEM.path, bytes_of(*request), false);
    if (!body) return base::err(body.error());
    auto redeemed = decode<wire::LinkRedeemed>(*body, Secret::Yes);
    if (!redeemed) return base::err(std::move(redeemed.error()));
    return std::move(redeemed->key);
}

Reply<wire::SaveList> Api::list_saves() {
    const auto body = send(routes::SAVES_LIST.method, routes::SAVES_LIST.path, std::nullopt, true);
    if (!body) return base::err(body.error());
    return decode<wire::SaveList>(*body);
}

Reply<Save> Api::get_save(std::string_view id) {
    // The path depends on the id, so this route is a bare method and the path is built for each
    // call, unlike the routes that carry both.
    const auto body = send(routes::SAVE_FETCH, morvek_wire::paths::save(id), std::nullopt, true);
    if (!body) return base::err(body.error());
    const auto frame = morvek_wire::frame::decode(*body);
    if (!frame) return base::err(BadAnswer{wire_text(frame.error())});
    if (auto ok = frame->header.validate(); !ok) return base::err(BadAnswer{wire_text(ok.error())});
    // The length is compared first, so a body of the wrong size is refused without being hashed.
    // One of the right size must still match the header's digest.
    if (frame->body.size() != frame->header.size ||
        update::sha256_hex(frame->body) != frame->header.sha256) {
        return base::err(BadAnswer{"the save's body differs from its header"});
    }
    return Save{frame->header, http::Bytes(frame->body.begin(), frame->body.end())};
}

Reply<wire::SavePut> Api::put_save(const wire::SaveMeta& meta, std::span<const std::uint8_t> body) {
    // Faults in the metadata, or in building the frame, are Refused because they are found on this
    // side, before anything is sent.
    if (auto ok = meta.validate(); !ok) return base::err(Refused{wire_text(ok.error())});
    const auto frame = morvek_wire::frame::encode(meta, body);
    if (!frame) return base::err(Refused{wire_text(frame.error())});
    const auto reply = send(routes::SAVE_PUT.method, routes::SAVE_PUT.path,
                            std::span<const std::uint8_t>(*frame), true);
    if (!reply) return base::err(reply.error());
    return decode<wire::SavePut>(*reply);
}

Reply<void> Api::delete_save(std::string_view id) {
    const auto body = send(routes::SAVE_DELETE, morvek_wire::paths::save(id), std::nullopt, true);
    if (!body) return base::err(body.error());
    return confirmed(*body);
}

Reply<wire::SyncedSettings> Api::get_settings() {
    const auto body =
        send(routes::SETTINGS_GET.method, routes::SETTINGS_GET.path, std::nullopt, true);
    if (!body) return base::err(body.error());
    return decode<wire::SyncedSettings>(*body);
}

Reply<wire::SyncedSettings> Api::put_settings(const wire::SyncedSettings& settings) {
    const auto request = encode(settings);
    if (!request) return base::err(request.error());
    const auto body =
        send(routes::SETTINGS_PUT.method, routes::SETTINGS_PUT.path, bytes_of(*request), true);
    if (!body) return base::err(body.error());
    // The settings returned are those of the reply, not a copy of the argument, so the caller sees
    // what the server answered with. put_marks and put_hub do the same.
    return decode<wire::SyncedSettings>(*body);
}

Reply<wire::Marks> Api::get_marks() {
    const auto body = send(routes::MARKS_GET.method, routes::MARKS_GET.path, std::nullopt, true);
    if (!body) return base::err(body.error());
    return decode<wire::Marks>(*body);
}

Reply<wire::Marks> Api::put_marks(const wire::Marks& marks) {
    const auto request = encode(marks);
    if (!request) return base::err(request.error());
    const auto body =
        send(routes::MARKS_PUT.method, routes::MARKS_PUT.path, bytes_of(*request), true);
    if (!body) return base::err(body.error());
    return decode<wire::Marks>(*body);
}

Reply<wire::HubList> Api::get_hub() {
    const auto body = send(routes::HUB_GET.method, routes::HUB_GET.path, std::nullopt, true);
    if (!body) return base::err(body.error());
    return decode<wire::HubList>(*body);
}

Reply<wire::HubList> Api::put_hub(const wire::HubList& list) {
    const auto request = encode(list);
    if (!request) return base::err(request.error());
    const auto body = send(routes::HUB_PUT.method, routes::HUB_PUT.path, bytes_of(*request), true);
    if (!body) return base::err(body.error());
    return decode<wire::HubList>(*body);
}

Reply<void> Api::post_bench(const wire::BenchReport& report) {
    // A report that fails its own check comes back as Refused and is not sent.
    const auto request = encode(report);
    if (!request) return base::err(request.error());
    const auto body = send(routes::BENCH.method, routes::BENCH.path, bytes_of(*request), true);
    if (!body) return base::err(body.error());
    return confirmed(*body);
}

}  // namespace cloud::api
