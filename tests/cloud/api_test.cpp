/*
 * Drives the cloud client against a scripted local HTTPS server and checks both ends: the text a
 * call gives back and the request the server recorded. A test queues replies, makes calls through
 * an Api built by the fixture, and reduces each result to a string with outcome(). Replies are
 * matched to calls by position, so a script and the calls under it have to stay in the same order.
 * A bad request and a bad reply go through similar field checks but surface differently, as
 * "refused: ..." before sending and "bad answer: ..." after receiving.
 */
#include "cloud/api.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/http/sha256.h"
#include "record/record.h"
#include "support/https_server.h"
#include "wire/frame.h"
#include "wire/samples.h"

namespace {
namespace api_tests {

namespace api = cloud::api;
namespace wire = morvek_wire::cloud;
using test_https::Scripted;

// KEY is what the client holds or sends, OTHER_KEY is what the server answers with. Both are 64
// lowercase hex digits, so both pass the key check, and a call that returned its own argument
// instead of the reply would be caught.
const std::string KEY = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string OTHER_KEY(64, 'e');

// The span borrows the string's storage, so the text must outlive its use. A temporary is fine
// only within the full expression that makes it, as in bytes_of("hello") passed straight to a
// call.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// "ok", or the display text of the call's error.
template <class T>
std::string outcome(const api::Reply<T>& reply) {
    // Success drops the value, so a test that cares about the value has to read the reply itself.
    return reply ? std::string("ok") : api::display(reply.error());
}

// The frame of a save body under a header that names its size and digest.
std::string save_frame(const std::string& body, std::size_t size, const std::string& sha) {
    // Size and digest are written as given and never computed from the body, which lets a test
    // build a header that contradicts its body. An encode failure gives an empty string.
    auto meta = wire_samples::save_meta();
    meta.size = size;
    meta.sha256 = sha;
    const auto frame = morvek_wire::frame::encode(meta, bytes_of(body));
    return frame ? std::string(frame->begin(), frame->end()) : std::string();
}

// GoogleTest builds a new fixture for each test, so the server starts with no recorded requests
// and no replies left from another test. The two clients differ only in holding a key.
class CloudApi : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so a server that did not start shows
    // up once and not as a row of transport errors.
    void SetUp() override { ASSERT_TRUE(server_.up()); }
    api::Api keyed() const { return api::Api(net_, server_.url(""), KEY); }
    api::Api keyless() const { return api::Api(net_, server_.url(""), std::nullopt); }

    test_https::Server server_;
    std::shared_ptr<cloud::http::Net> net_ = cloud::http::platform_net(30);
};

// The rows pin the edges of the groups: 408, 429 and 500 to 599 read as offline, while their
// neighbours 430 and 600 are refused. The third value of a reply is its retry delay in seconds, 0
// when left out; it is shown for offline and ignored elsewhere, as with 410 and its 30. An error
// text is taken only from a JSON object whose "error" is a string, so an HTML page, a number or an
// array gives an empty text after "conflict: " or "refused: ".
TEST_F(CloudApi, FailedStatusesAndTheirTexts) {
    const struct {
        Scripted reply;
        const char* shown;
    } cases[] = {
        {{429, "", 120}, "offline: HTTP 429 (retry after 120 s)"},
        {{503, ""}, "offline: HTTP 503 (retry after 0 s)"},
        {{408, ""}, "offline: HTTP 408 (retry after 0 s)"},
        {{500, R"({"error":"down"})", 7}, "offline: HTTP 500 (retry after 7 s)"},
        {{599, ""}, "offline: HTTP 599 (retry after 0 s)"},
        {{409, R"({"error":"x"})"}, "conflict: x"},
        {{409, "<html><body>Conflict</body></html>"}, "conflict: "},
        {{409, R"({"error":5})"}, "conflict: "},
        {{413, R"({"error":"quota"})"}, "the cloud is full"},
        {{404, R"({"error":"no such account"})"}, "not found"},
        {{401, ""}, "unauthorized"},
        {{403, R"({"error":"wrong key"})"}, "unauthorized"},
        {{400, R"({"error":"map: empty"})"}, "refused: map: empty"},
        {{400, R"(["error"])"}, "refused: "},
        {{302, ""}, "refused: "},
        {{410, R"({"error":"gone"})", 30}, "refused: gone"},
        {{430, ""}, "refused: "},
        {{600, ""}, "refused: "},
    };
    // The script is built from the same table in the same order as the calls below, so the nth
    // reply meets the nth row.
    std::vector<Scripted> script;
    for (const auto& c : cases) script.push_back(c.reply);
    server_.script(script);
    auto api = keyed();
    for (const auto& c : cases) EXPECT_EQ(outcome(api.get_marks()), c.shown) << c.reply.status;
    // One request per row means a failed call is not repeated by the client, not even for the
    // offline statuses. A silent retry would also eat the next row's reply and shift all later
    // results.
    EXPECT_EQ(server_.requests().size(), std::size(cases));
}

// The replies have success statuses, 201 included, so only reading the body can fail. In the
// fourth, the object closes at column 37, a space follows, and the stray x is at column 39. The
// last shows that whitespace after the value is accepted.
TEST_F(CloudApi, RepliesThatDoNotReadAsTheirMessage) {
    // The header inside is valid, so the slash in the id is the one thing left to object to.
    const auto bad_id = R"({"saves":[{"id":"a/b","meta":)" +
                        record::to_text(wire_samples::save_meta()) +
                        R"(}],"used_bytes":0,"quota_bytes":0})";
    server_.script({{200, "not json"},
                    {200, record::to_text(wire_samples::hub_list())},
                    {200, R"({"schema":2,"updated_at":0,"maps":{}})"},
                    {201, R"({"schema":1,"updated_at":0,"maps":{}} x)"},
                    {200, bad_id},
                    {200, "{\"ok\":true}\n "}});
    auto api = keyed();
    EXPECT_EQ(outcome(api.get_marks()), "bad answer: expected ident at line 1 column 2");
    // The hub list is sound JSON of the wrong kind, so the missing field is noticed only at the
    // closing brace. Column 136 is therefore the length of the sample's text and moves when the
    // sample changes.
    EXPECT_EQ(outcome(api.get_marks()), "bad answer: missing field `maps` at line 1 column 136");
    EXPECT_EQ(outcome(api.get_marks()), "bad answer: schema: unsupported schema version");
    EXPECT_EQ(outcome(api.get_marks()), "bad answer: trailing characters at line 1 column 39");
    EXPECT_EQ(outcome(api.list_saves()), "bad answer: id: path separator in a key");
    EXPECT_EQ(outcome(api.delete_account()), "ok");
}

TEST_F(CloudApi, TransportFailureIsOffline) {
    // Nothing is expected to listen on port 1, so the connection is refused. Exit code 7 is curl's
    // failure to connect.
    api::Api api(net_, "https://127.0.0.1:1", KEY);
    EXPECT_EQ(outcome(api.get_hub()), "offline: curl: exit 7");
}

// Every endpoint: its method, path, key and body on the wire, and the value
// it gives back.
TEST_F(CloudApi, EveryEndpoint) {
    const auto meta = wire_samples::save_meta();
    const std::string save_body = "hello";  // the sample header's size and digest
    // Serves twice: as the reply get_save has to take apart, and as the exact bytes put_save has
    // to send.
    const std::string frame = save_frame(save_body, 5, wire_samples::SHA);
    const std::string settings = record::to_text(wire_samples::synced_settings());
    const std::string marks = record::to_text(wire_samples::marks());
    const std::string hub = record::to_text(wire_samples::hub_list());
    const std::string ack = R"({"id":"b-7","ok":true})";
    struct Case {
        const char* name;
        const char* method;
        std::string path;
        // Whether the endpoint needs the account key. It decides the header expected with a key
        // and, without one, whether the call may go out at all.
        bool keyed;
        std::string reply;
        std::string sent;  // the request's body
        // Makes the call and turns its result into text: the value where there is one to compare,
        // otherwise outcome(), so a failure shows its error in the same comparison.
        std::function<std::string(api::Api&)> call;
    };
    const std::vector<Case> cases = {
        {"create_account", "POST", "/v1/account", false, R"({"key":")" + OTHER_KEY + "\"}",
         R"({"schema":1,"key":")" + KEY + "\"}",
         [](api::Api& a) {
             auto r = a.create_account(KEY);
             return r ? *r : outcome(r);
         }},
        {"delete_account", "DELETE", "/v1/account", true, ack, "",
         [](api::Api& a) { return outcome(a.delete_account()); }},
        {"link_issue", "POST", "/v1/link", true, R"({"code":"ABCD-EFGH","expires_at":1767225600})",
         "",
         [](api::Api& a) {
             auto r = a.link_issue();
             return r ? r->code + " " + std::to_string(r->expires_at) : outcome(r);
         }},
        {"link_redeem", "POST", "/v1/link/redeem", false, R"({"key":")" + OTHER_KEY + "\"}",
         R"({"schema":1,"code":"abcd efgh"})",
         [](api::Api& a) {
             // The code goes out as typed, in lower case and with its space; the client does not
             // rewrite it to the ABCD-EFGH form.
             auto r = a.link_redeem("abcd efgh");
             return r ? *r : outcome(r);
         }},
        {"list_saves", "GET", "/v1/saves", true, record::to_text(wire_samples::save_list()), "",
         [](api::Api& a) {
             auto r = a.list_saves();
             return r ? std::string(r == wire_samples::save_list() ? "same" : "other") : outcome(r);
         }},
        {"get_save", "GET", "/v1/saves/a%2F..%3F", true, frame, "",
         [&](api::Api& a) {
             // The id has to stay one path segment: its slash becomes %2F and its question mark
             // %3F, while the dots are left alone. Unescaped, it would change the path or start a
             // query.
             auto r = a.get_save("a/..?");
             return r ? std::string(r->meta == meta ? "same " : "other ") + text_of(r->body)
                      : outcome(r);
         }},
        {"put_save", "PUT", "/v1/saves", true, R"({"id":"s-9","used_bytes":12})", frame,
         [&](api::Api& a) {
             auto r = a.put_save(meta, bytes_of(save_body));
             return r ? r->id + " " + std::to_string(r->used_bytes) : outcome(r);
         }},
        {"delete_save", "DELETE", "/v1/saves/s-1", true, R"({"id":null,"ok":true})", "",
         [](api::Api& a) { return outcome(a.delete_save("s-1")); }},
        {"get_settings", "GET", "/v1/settings", true, settings, "",
         [](api::Api& a) {
             auto r = a.get_settings();
             return r ? record::to_text(*r) : outcome(r);
         }},
        {"put_settings", "PUT", "/v1/settings", true, R"({"schema":1,"values":{}})", settings,
         [](api::Api& a) {
             // The scripted answer differs from what is sent, so the result proves that the
             // server's copy is returned and not the argument. put_marks and put_hub are set up
             // the same way.
             auto r = a.put_settings(wire_samples::synced_settings());
             return r ? record::to_text(*r) : outcome(r);
         }},
        {"get_marks", "GET", "/v1/marks", true, marks, "",
         [](api::Api& a) {
             auto r = a.get_marks();
             return r ? record::to_text(*r) : outcome(r);
         }},
        {"put_marks", "PUT", "/v1/marks", true, R"({"schema":1,"updated_at":5,"maps":{}})", marks,
         [](api::Api& a) {
             auto r = a.put_marks(wire_samples::marks());
             return r ? record::to_text(*r) : outcome(r);
         }},
        {"get_hub", "GET", "/v1/hub", true, hub, "",
         [](api::Api& a) {
             auto r = a.get_hub();
             return r ? record::to_text(*r) : outcome(r);
         }},
        {"put_hub", "PUT", "/v1/hub", true, R"({"schema":1,"updated_at":0,"items":[]})", hub,
         [](api::Api& a) {
             auto r = a.put_hub(wire_samples::hub_list());
             return r ? record::to_text(*r) : outcome(r);
         }},
        {"post_bench", "POST", "/v1/bench", true, ack,
         record::to_text(wire_samples::bench_report()),
         [](api::Api& a) { return outcome(a.post_bench(wire_samples::bench_report())); }},
    };
    // Expected results by case name. Cases left out, the two deletes and post_bench, only
    // acknowledge, and their expected text is "ok". A case that needs no key must be listed,
    // because the second loop looks it up with at(), which throws on a missing name.
    const std::map<std::string, std::string> values = {
        {"create_account", OTHER_KEY},
        {"link_issue", "ABCD-EFGH 1767225600"},
        {"link_redeem", OTHER_KEY},
        {"list_saves", "same"},
        {"get_save", "same hello"},
        {"put_save", "s-9 12"},
        {"get_settings", settings},
        {"put_settings", R"({"schema":1,"values":{}})"},
        {"get_marks", marks},
        {"put_marks", R"({"schema":1,"updated_at":5,"maps":{}})"},
        {"get_hub", hub},
        {"put_hub", R"({"schema":1,"updated_at":0,"items":[]})"},
    };

    // With a key: every call is sent, the key only where the endpoint needs it.
    auto with_key = keyed();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.script({{200, c.reply}});
        // The server keeps its requests across the loop, so the check is on growth by one and not
        // on a total.
        const auto before = server_.requests().size();
        const auto found = values.find(c.name);
        EXPECT_EQ(c.call(with_key), found == values.end() ? "ok" : found->second);
        const auto requests = server_.requests();
        // Has to be fatal: back() on an empty list is undefined, and a stale last request would
        // make the checks below judge the previous case.
        ASSERT_EQ(requests.size(), before + 1);
        const auto& sent = requests.back();
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.path, c.path);
        // Checks absence as well as presence: for account creation and code redemption the key
        // header must be missing even though this client holds a key.
        EXPECT_EQ(sent.header("x-morvek-key"), c.keyed ? std::optional(KEY) : std::nullopt);
        EXPECT_EQ(sent.body, c.sent);
        EXPECT_EQ(sent.header("content-type"), "application/octet-stream");
        EXPECT_EQ(sent.header("x-morvek-version"), "1.7.1");
    }

    // Without one: the keyed calls fail before sending anything.
    auto without_key = keyless();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A keyed call stops inside the client here, so a reply scripted for it would have no
        // request to take it.
        if (!c.keyed) server_.script({{200, c.reply}});
        const auto before = server_.requests().size();
        const auto got = c.call(without_key);
        const auto requests = server_.requests();
        if (c.keyed) {
            EXPECT_EQ(got, "unauthorized");
            EXPECT_EQ(requests.size(), before);
        } else {
            EXPECT_EQ(got, values.at(c.name));
            ASSERT_EQ(requests.size(), before + 1);
            EXPECT_FALSE(requests.back().header("x-morvek-key"));
        }
    }
}

TEST_F(CloudApi, TrailingSlashesOfTheBase) {
    // All three spellings must give the same base, or "//" would lead to a path such as ///v1/hub
    // instead of /v1/hub.
    for (const char* tail : {"", "/", "//"}) {
        api::Api api(net_, server_.url(tail), KEY);
        EXPECT_EQ(api.base(), server_.url(""));
        server_.script({{200, R"({"schema":1,"updated_at":0,"items":[]})"}});
        EXPECT_EQ(outcome(api.get_hub()), "ok") << tail;
        EXPECT_EQ(server_.requests().back().path, "/v1/hub") << tail;
    }
}

// Each value starts from a valid sample and has one thing spoiled, so the field named in the error
// can only come from that change.
TEST_F(CloudApi, BadRequestsAreNotSent) {
    auto marks = wire_samples::marks();
    marks.maps["a/b"] = {};
    auto meta = wire_samples::save_meta();
    meta.sha256 = "abc";
    auto settings = wire_samples::synced_settings();
    settings.values[""] = {};
    auto hub = wire_samples::hub_list();
    hub.schema = 2;
    auto report = wire_samples::bench_report();
    report.scenes[0].median_ms = 700000.0f;

    auto api = keyed();
    EXPECT_EQ(outcome(api.put_marks(marks)), "refused: map: path separator in a key");
    EXPECT_EQ(outcome(api.put_save(meta, bytes_of("hello"))), "refused: sha256: too short");
    EXPECT_EQ(outcome(api.put_settings(settings)), "refused: setting: empty");
    EXPECT_EQ(outcome(api.put_hub(hub)), "refused: schema: unsupported schema version");
    EXPECT_TRUE(outcome(api.post_bench(report)).starts_with("refused: median_ms: "));
    EXPECT_EQ(outcome(api.create_account("0123")), "refused: account_key: too short");
    // The length is right and A is a hex digit, so this isolates the rule that keys are lowercase.
    EXPECT_EQ(outcome(api.create_account(std::string(64, 'A'))),
              "refused: account_key: not lowercase hex");
    EXPECT_TRUE(outcome(api.link_redeem("ABCD-EFG")).starts_with("refused: link_code: "));
    // Eight calls were made and none reached the server, which shows that the checks run before
    // the transport.
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(CloudApi, TheSaveMustMatchItsHeader) {
    const std::string other_sha = update::sha256_hex(bytes_of("hellp"));
    // In order: a body one byte short of its size, a body of the right size with a wrong digest, a
    // matching pair, a digest in upper case, and bytes that are no frame. The first two show that
    // size and digest both count; the fourth fails on the header's own form, before any comparison
    // with the body.
    server_.script({
        {200, save_frame("hell", 5, wire_samples::SHA)},
        {200, save_frame("hellp", 5, wire_samples::SHA)},
        {200, save_frame("hellp", 5, other_sha)},
        {200, save_frame("hello", 5, std::string(64, 'A'))},
        {200, "\x05\x00"},
    });
    auto api = keyed();
    EXPECT_EQ(outcome(api.get_save("s-1")), "bad answer: the save's body differs from its header");
    EXPECT_EQ(outcome(api.get_save("s-1")), "bad answer: the save's body differs from its header");
    const auto right = api.get_save("s-1");
    ASSERT_TRUE(right) << outcome(right);
    EXPECT_EQ(text_of(right->body), "hellp");
    EXPECT_TRUE(outcome(api.get_save("s-1")).starts_with("bad answer: sha256: "));
    EXPECT_TRUE(outcome(api.get_save("s-1")).starts_with("bad answer: framed body: "));
}

// A 200 status alone does not confirm a write. A missing "ok" counts the same as false and gives
// the offline text, while an "ok" of the wrong type makes the reply unreadable.
TEST_F(CloudApi, AnAckThatSaysNo) {
    server_.script({{200, R"({"id":"x","ok":false})"}, {200, R"({})"}, {200, R"({"ok":1})"}});
    auto api = keyed();
    EXPECT_EQ(outcome(api.delete_save("s-1")), "offline: the server did not confirm the write");
    EXPECT_EQ(outcome(api.post_bench(wire_samples::bench_report())),
              "offline: the server did not confirm the write");
    EXPECT_TRUE(outcome(api.delete_account()).starts_with("bad answer: invalid type: integer"));
}

TEST_F(CloudApi, AKeyInABadReplyStaysOutOfTheText) {
    // A bare string where an object belongs, then a key of 65 digits. Both would tempt an error
    // text to quote the value it rejects.
    server_.script({{200, "\"" + OTHER_KEY + "\""}, {200, R"({"key":")" + OTHER_KEY + "0\"}"}});
    auto api = keyless();
    const auto bare = outcome(api.create_account(KEY));
    // The quoted value is replaced by an ellipsis, but the position still counts the real text: 64
    // digits and two quotes make column 66.
    EXPECT_EQ(bare,
              "bad answer: invalid type: string \"…\", expected struct AccountCreated at line 1 "
              "column 66");
    const auto long_key = outcome(api.link_redeem("ABCD-EFGH"));
    EXPECT_TRUE(long_key.starts_with("bad answer: account_key: ")) << long_key;
    EXPECT_EQ(long_key.find(OTHER_KEY), std::string::npos);
}

}  // namespace api_tests
}  // namespace
