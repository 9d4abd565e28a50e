// The walks' own server refuses what the wire refuses: each request below
// as the server would have logged it, and the reason it gives or none.
#include "support/api_server.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "record/record.h"
#include "wire/analytics_samples.h"
#include "wire/frame.h"
#include "wire/samples.h"

namespace {
namespace api_server_tests {

namespace analytics = morvek_wire::analytics;
namespace cloud = morvek_wire::cloud;

// The key header is added just when a key is given, so a request without one differs from a
// request whose key is malformed, and the table below has rows for both.
test_https::Request request(std::string method, std::string path, std::string body,
                            std::optional<std::string> key = std::nullopt) {
    test_https::Request r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.status = 200;
    r.body = std::move(body);
    if (key) r.headers.emplace_back("X-Morvek-Key", *key);
    return r;
}

std::string framed(const cloud::SaveMeta& meta, const std::string& body) {
    // The span views the bytes of `body` without copying them, so `body` has to live until
    // `encode` returns.
    const auto bytes = morvek_wire::frame::encode(
        meta, std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    // A failed encode turns into an empty body instead of a dereference of an empty result, so the
    // row using it goes on to the refusal check with no frame in it.
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Unlike the save overload, the upload goes through `to_value` before it is framed. Its
// `record_len` comes from the sample and not from `body`: the sample fits the five bytes of
// "hello", so the six bytes of "hello!" contradict it.
std::string framed(const analytics::BattleUpload& upload, const std::string& body) {
    const auto bytes = morvek_wire::frame::encode(
        analytics::to_value(upload),
        std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(ApiServer, RefusesWhatTheWireRefuses) {
    const std::string key = wire_samples::KEY;
    auto short_id = analytics_samples::ping();
    short_id.install_id = "fedcba98";
    auto other_hash = wire_samples::save_meta();
    // The frame is still built with this digest, as the row using it expects the mismatch with
    // "hello" to be named as the reason for refusal.
    other_hash.sha256 = wire_samples::RAW;
    // Several refusals sit beside a row that passes and differs in one thing, such as the ping
    // with and without a key, which ties the reason to that one difference.
    const struct {
        test_https::Request request;
        const char* why;  // nullptr: passed
    } cases[] = {
        {request("POST", "/v1/ping", record::to_text(analytics_samples::ping())), nullptr},
        {request("POST", "/v1/ping", record::to_text(analytics_samples::ping()), key),
         "telemetry carries the account key"},
        {request("POST", "/v1/ping", record::to_text(short_id)), "invalid: install_id"},
        {request("POST", "/v1/events?try=2", record::to_text(analytics_samples::batch())), nullptr},
        {request("POST", "/v1/events",
                 R"({"schema":1,"install_id":")" + analytics_samples::INSTALL +
                     R"(","morvek":"1.7.1","events":[{"at":1,"kind":"lunch"}]})"),
         "unreadable: an event needs `kind`"},
        {request("POST", "/v1/crash", record::to_text(analytics_samples::crash_report())), nullptr},
        {request("POST", "/v1/battles", framed(analytics_samples::battle_upload(), "hello")),
         nullptr},
        {request("POST", "/v1/battles", framed(analytics_samples::battle_upload(), "hello!")),
         "record_len is not the body's size"},
        {request("PUT", "/v1/saves", framed(wire_samples::save_meta(), "hello"), key), nullptr},
        {request("PUT", "/v1/saves", framed(other_hash, "hello"), key),
         "sha256 is not the body's digest"},
        {request("PUT", "/v1/saves", framed(wire_samples::save_meta(), "hello")), "no account key"},
        {request("GET", "/v1/saves", "", "NOT-A-KEY"), "a malformed account key"},
        {request("GET", "/v1/saves/up-1", "", key), nullptr},
        {request("POST", "/v1/account", R"({"schema":1})"), nullptr},
        {request("POST", "/v1/account", R"({"schema":2})"), "invalid: schema"},
        {request("POST", "/v1/link/redeem", R"({"schema":1,"code":"ABCD-EFGH"})"), nullptr},
        {request("PUT", "/v1/marks", R"({"schema":1,"updated_at":0})", key),
         "unreadable: missing field `maps`"},
        {request("GET", "/v1/elsewhere", "", key), "no such route"},
    };
    // `*why` in the first branch is evaluated just when the expectation fails, which is when a
    // reason exists. The second branch needs ASSERT, since going on with an empty result would
    // dereference it in `find`. The expected text may be a part of the reason, so a reason can
    // carry more detail.
    for (const auto& c : cases) {
        const auto why = test_api::refusal(c.request);
        if (c.why == nullptr) {
            EXPECT_FALSE(why) << c.request.path << ": " << *why;
        } else {
            ASSERT_TRUE(why) << c.request.path << " passed";
            EXPECT_NE(why->find(c.why), std::string::npos) << *why;
        }
    }
}

}  // namespace api_server_tests
}  // namespace
